#!/usr/bin/python3
"""Copies of sound files for the comparison scripts, spread over 20 sub-folders so that a
recursive search has something to walk: ROOT/OrdnerNN/Lied NNNN.<ext>, file i a copy of
the i-th seed in turn. Each MP3 copy gets an ID3v2.3 tag of its own (mutagen).

Usage: tagged-copies.py ROOT COUNT SEED..."""
import os
import shutil
import sys

from mutagen.id3 import ID3, TALB, TIT2, TPE1, TRCK

root, count, seeds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for i in range(count):
    seed = seeds[i % len(seeds)]
    folder = os.path.join(root, "Ordner%02d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "Lied %04d%s" % (i, os.path.splitext(seed)[1]))
    shutil.copyfile(seed, path)
    if path.endswith(".mp3"):
        t = ID3()
        t.add(TIT2(encoding=3, text="Titel %d" % i))
        t.add(TPE1(encoding=3, text="Interpret %d" % (i % 37)))
        t.add(TALB(encoding=3, text="Album %d" % (i % 11)))
        t.add(TRCK(encoding=3, text=str(i % 20 + 1)))
        t.save(path, v2_version=3)
