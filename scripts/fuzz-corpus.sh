#!/usr/bin/env bash
# Makes the seed files of the fuzz programs in tests/fuzz/corpus/<name>/: small real files
# from lame, ffmpeg and mutagen, and hand-written texts. Run it again after adding a
# program; the files are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"/{mpeginfo,id3v1,id3v2,asfheader,ogginfo,aacinfo,wavinfo,settings,playlist,lameoutput,cuesheet,disctexts,xmcdentry,cddbreply,localfreedb,freedbtextsearch,musicbrainz,accuraterip,wavnormalize,mp3gainoutput,conversion,renamepattern,renameplaylist,tagexport,playlistlocate}

ff() { ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=$1" "${@:2}"; }

# MPEG: constant and variable bitrate, MPEG-2.5 and MPEG-1.
ff 0.3 -ac 1 "$work/s8k.wav"
ff 0.2 -ar 44100 -ac 2 "$work/s44k.wav"
lame --quiet -b 8 "$work/s8k.wav" "$out/mpeginfo/cbr-8k.mp3"
lame --quiet -V 9 "$work/s8k.wav" "$out/mpeginfo/vbr-xing.mp3"
lame --quiet -b 32 "$work/s44k.wav" "$work/s44k.mp3"
head -c 3000 "$work/s44k.mp3" > "$out/mpeginfo/mpeg1-cut.mp3"

# Tags: ID3v1 (with and without a track), Lyrics3 v2, ID3v2.3 and 2.4 with several frame kinds.
cp "$out/mpeginfo/cbr-8k.mp3" "$work/tag.mp3"
/usr/bin/python3 - "$work" "$out" <<'PY'
import sys, shutil
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TCON, COMM, APIC, USLT, TXXX, TYER
work, out = sys.argv[1], sys.argv[2]
audio = open(work + '/tag.mp3', 'rb').read()[:600]
def v1(title, track):
    t = b'TAG' + title.ljust(30, b'\0') + b'Interpret'.ljust(30, b'\0') + b'Album'.ljust(30, b'\0') + b'1999'
    t += (b'Kommentar'.ljust(28, b'\0') + b'\0' + bytes([track])) if track else b'Kommentar'.ljust(30, b'\0')
    return t + bytes([17])
open(out + '/id3v1/v11.mp3', 'wb').write(audio + v1(b'Titel \xe4', 7))
open(out + '/id3v1/v10.mp3', 'wb').write(audio + v1(b'Nur Titel', 0))
lyr = b'IND0000210' + b'ETT00005Titel' + b'EAR00005Artis'
body = b'LYRICSBEGIN' + lyr
open(out + '/id3v1/lyrics3.mp3', 'wb').write(audio + body + str(len(body)).zfill(6).encode() + b'LYRICS200' + v1(b'Mit Lyrics', 3))
for version in (3, 4):
    path = '%s/v2%d.mp3' % (work, version)
    open(path, 'wb').write(audio)
    tags = ID3()
    tags.add(TIT2(encoding=1, text='Titel Ä'))
    tags.add(TPE1(encoding=3 if version == 4 else 1, text='Interpret'))
    tags.add(TALB(encoding=0, text='Album'))
    tags.add(TRCK(encoding=0, text='3/12'))
    tags.add(TCON(encoding=0, text='(17)Rock'))
    tags.add(TYER(encoding=0, text='1999'))
    tags.add(COMM(encoding=1, lang='deu', desc='', text='Kommentar'))
    tags.add(USLT(encoding=1, lang='deu', desc='', text='Text'))
    tags.add(TXXX(encoding=1, desc='Eigenes', text='Wert'))
    tags.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=b'\x89PNG\r\n\x1a\n' + b'\0' * 40))
    tags.save(path, v2_version=version, padding=lambda info: 64)
    shutil.copy(path, '%s/id3v2/v2%d.mp3' % (out, version))
PY

# Containers decoded by FFmpeg or walked by our own readers.
ff 0.1 -ac 1 -c:a wmav2 -b:a 32k -metadata title="Titel" -metadata artist="Interpret" \
  -metadata album="Album" -metadata track=4 "$out/asfheader/short.wma"
ff 0.1 -ac 1 -c:a libvorbis -metadata title="Titel" "$out/ogginfo/short.ogg"
ff 0.2 -ac 1 -c:a aac -b:a 16k -f adts "$out/aacinfo/short.aac"
# Conversions: a selector byte (0 Ogg, 1 WMA, 2 M4A, 3 AAC), then the source.
{ printf '\000'; cat "$out/ogginfo/short.ogg"; } > "$out/conversion/short.ogg"
{ printf '\001'; cat "$out/asfheader/short.wma"; } > "$out/conversion/short.wma"
ff 0.1 -ac 2 -c:a aac -b:a 16k "$work/short.m4a"
{ printf '\002'; cat "$work/short.m4a"; } > "$out/conversion/short.m4a"
{ printf '\003'; cat "$out/aacinfo/short.aac"; } > "$out/conversion/short.aac"
ff 0.05 -ac 1 -c:a pcm_s16le "$work/s.wav"
{ printf '\000'; cat "$work/s.wav"; } > "$out/wavinfo/s16.wav"
ff 0.05 -ac 2 -c:a pcm_u8 "$work/u8.wav"
{ printf '\000'; cat "$work/u8.wav"; } > "$out/wavinfo/u8.wav"
ff 0.05 -ac 1 -c:a pcm_s16be -f aiff "$work/s.aiff"
{ printf '\001'; cat "$work/s.aiff"; } > "$out/wavinfo/s16.aiff"
# AIFF as sox writes it (a comment chunk before COMM), and one with an odd chunk and its
# pad byte before SSND, an SSND offset and a chunk behind SSND.
sox -n -r 8000 -b 8 -c 2 "$work/s8.aiff" synth 0.02 sine 440
{ printf '\001'; cat "$work/s8.aiff"; } > "$out/wavinfo/sox-s8.aiff"
/usr/bin/python3 - "$out/wavinfo" <<'PY'
import struct, sys
def chunk(id, body):
    return id + struct.pack('>I', len(body)) + body + (b'\0' if len(body) % 2 else b'')
comm = chunk(b'COMM', struct.pack('>HIH', 2, 100, 24) + struct.pack('>HQ', 16383 + 15, 44100 << 48))
ssnd = chunk(b'SSND', struct.pack('>II', 4, 0) + bytes(4) + bytes((i * 37) & 0xFF for i in range(600)))
body = b'AIFF' + comm + chunk(b'ANNO', b'odd') + ssnd + chunk(b'NAME', b'Titel')
open(sys.argv[1] + '/chunks.aiff', 'wb').write(b'\001FORM' + struct.pack('>I', len(body)) + body)
PY

# Texts.
printf '[Ordner]\nToEncode=/home/benutzer/Musik/\n[Options]\nToolbarViewAs=2\nLamePrio=1\nCDROMNum=0\n[EditWindow]\nShow=1\nDockedPos=0\nDockedWidth=200\nEditorWriteTagFormat=2\n[FreeDBServer]\nServer1=http://gnudb.gnudb.org/~cddb\n[UserDefGenre]\nCount=2\nG1=Krautrock\nG2=Schlager\n[Window]\nShow=1\nLeft=10\nWidth=800\nTop=20\nHeigth=600\n[AutoUpdate]\nLastUpdateCheck=01.02.2026\n' > "$out/settings/typical.ini"
printf '[Options]\r\nToolbarViewAs=7\r\n[PlayList Favorites]\r\nCount=1\r\nItem1=/m/a.m3u\r\n' > "$out/settings/damaged-crlf.ini"
printf '[9A0B6C03]\nArtist=Die \xc4rzte\nTitle=Album\nGenre=rock\nYear=1998\nNumTracks=3\nNumPlay=3\n0=Eins\n1=Zwei/Drei\n2=..\n[FFFF0001]\nNumTracks=99\n' > "$out/disctexts/freedb.ini"
printf 'TITLE0=Album\0PERFORMER0=K\xc3\xbcnstler\0GENRE0=Pop\0TITLE1=Eins\0PERFORMER1=X\0TITLE2=..\0\0' > "$out/disctexts/cdtext.bin"
printf '210 rock 7a0a4a0a CD database entry follows\r\n# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t21052\r\n#\r\n# Disc length: 812 seconds\r\n#\r\nDISCID=7a0a4a0a,7b0a4a0b\r\nDTITLE=AC/DC / Back in \r\nDTITLE=Black\r\nDYEAR=1980\r\nDGENRE=Rock\r\nTTITLE0=Hells \\\\ Bells\\n\r\nTTITLE1=Part one \r\nTTITLE1=and two\r\nEXTD=YEAR: 1980\r\nEXTT0=\r\nPLAYORDER=\r\n.\r\n' > "$out/xmcdentry/server-utf8.txt"
printf '# xmcd\n# Track frame offsets:\n# 150\n# abc\nDISCID=0a0b0c0d\nDTITLE=Die \xc4rzte\nTTITLE0=\xdcber\nTTITLE98=Ende\nTTITLE99=zu viel\n' > "$out/xmcdentry/latin1.txt"
printf '210 Found exact matches, list follows (until terminating `.'"'"')\r\nrock 7a0a4a0a Band / Platte\r\nblues 7a0a4a0a Band / Platte (Live)\r\n.\r\n' > "$out/cddbreply/matches.txt"
printf '210 OK, site information follows (until terminating `.'"'"')\r\ngnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Random\r\ngnudb.gnudb.org cddbp 8880 - N000.00 W000.00 Random\r\nm.example http 8080 /~cddb/cddb.cgi N0 W0 M\r\n.\r\n' > "$out/cddbreply/sites.txt"
printf '202 No match for disc ID 7a0a4a0a.\r\n' > "$out/cddbreply/nomatch.txt"
printf '<!DOCTYPE html>\n<html><body>502</body></html>\n' > "$out/cddbreply/html.txt"
printf '/musik/a.mp3\n./b.ogg\n../c d.wav\n2\n' > "$out/playlist/own.zvt"
printf '#EXTM3U\n#EXTINF:123,Interpret - Titel\nlied.mp3\nC:\\Musik\\x.mp3\n' > "$out/playlist/list.m3u"
printf '[playlist]\nFile1=/musik/a.mp3\nTitle1=A\nLength1=60\nNumberOfEntries=1\nVersion=2\n' > "$out/playlist/list.pls"
printf '"Nr";"Datei";"Länge"\n1;"/musik/a.mp3";"1:00"\n' > "$out/playlist/list.csv"
printf 'REM GENRE Rock\nREM DATE 1999\nPERFORMER "K\xf6nig"\nTITLE "Platte"\nFILE "input.bin" BINARY\n  TRACK 01 AUDIO\n    TITLE "Eins"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    PREGAP 00:00:10\n    INDEX 00 00:00:20\n    INDEX 01 00:00:30\n  TRACK 03 MODE1/2352\n    INDEX 01 00:00:35\n' > "$out/cuesheet/latin1.cue"
printf 'FILE "a.bin" MOTOROLA\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\nPOSTGAP 00:00:05\r\nFILE "b.wav" WAVE\r\nTRACK 02 AUDIO\r\nINDEX 01 00:00:00\r\n' > "$out/cuesheet/two-files.cue"

# Replies of the MusicBrainz service: a search page, a release with its tracks, an error.
printf '{"created":"2024-03-01T10:00:00.000Z","count":2,"offset":0,"releases":[{"id":"0f6b2f8c-1b3e-4a4e-9d8b-6f3a5c1e2d4b","score":100,"title":"Platte","artist-credit":[{"name":"Band","joinphrase":" & ","artist":{"name":"Band"}},{"artist":{"name":"Gast"}}],"release-group":{"primary-type":"Album"},"date":"1999-05-10","country":"DE","track-count":24,"media":[{"format":"CD","track-count":12},{"format":"CD","track-count":12}]},{"id":"11111111-2222-4333-8444-555555555555","title":"Nur Titel"}]}\n' > "$out/musicbrainz/search.json"
printf '{"id":"0f6b2f8c-1b3e-4a4e-9d8b-6f3a5c1e2d4b","title":"Platte","artist-credit":[{"name":"Die \xc3\x84rzte","joinphrase":""}],"release-group":{"primary-type":"Single"},"date":"2001","country":"XE","media":[{"position":1,"format":"CD","track-count":2,"tracks":[{"title":"Eins"},{"recording":{"title":"Zwei"}}]},{"format":"DVD","tracks":[{"title":"Drei\\r\\nzeilig"}]}]}\n' > "$out/musicbrainz/release.json"
printf '{"error":"Invalid mbid.","help":"For usage, please see: https://musicbrainz.org/development/mmd"}\n' > "$out/musicbrainz/error.json"
# An id followed by a line break is no id.
printf '{"id":"0f6b2f8c-1b3e-4a4e-9d8b-6f3a5c1e2d4b\\n","title":"Platte","media":[{"tracks":[{"title":"Eins"}]}]}\n' > "$out/musicbrainz/id-with-line-break.json"
printf '%s\n' '{"id":"lwHl8fGzJyLXQR33ug60E8jhf4k-","offset-count":3,"sectors":812,"offsets":[150,21052,43000],"releases":[{"id":"1a2b3c4d-0000-4000-8000-000000000001","title":"Grüne Wiese","date":"1986-05-01","country":"DE","artist-credit":[{"name":"Die Ärzte","joinphrase":""}],"release-group":{"primary-type":"Album","genres":[{"name":"punk","count":3},{"name":"rock","count":1}]},"media":[{"format":"CD","track-count":2,"discs":[{"id":"other"}],"tracks":[{"title":"x"},{"title":"y"}]},{"format":"CD","track-count":3,"discs":[{"id":"lwHl8fGzJyLXQR33ug60E8jhf4k-"}],"tracks":[{"position":1,"title":"Schrei","artist-credit":[{"name":"Nena","joinphrase":" feat. "},{"name":"X"}]},{"position":2,"recording":{"title":"Part one","artist-credit":[{"name":"Y"}]}},{"position":3,"title":"[data track]"}]}]}]}' > "$out/musicbrainz/discid.json"
# AccurateRip replies: two pressings of a two-track disc, and one cut off in its last track.
printf '\x02\x19\x44\x16\x00\xe2\xf6\xb9\x00\x0b\x60\x11\x9e\x05\x11\x11\x11\x11\x50\x04\x00\x00\x03\x22\x22\x22\x22\x50\x04\x00\x00\x02\x19\x44\x16\x00\xe2\xf6\xb9\x00\x0b\x60\x11\x9e\x01\x33\x33\x33\x33\x50\x04\x00\x00\x00\x00\x00\x00\x00\x50\x04\x00\x00' > "$out/accuraterip/two-pressings.bin"
printf '\x02\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x05\x07\x00\x00\x00\x50\x04\x00\x00\x02\x09\x00\x00\x00\x50' > "$out/accuraterip/cut.bin"

# A local FreeDB database: data files of both layouts and an index file.
/usr/bin/python3 - "$out/localfreedb" <<'PY'
import sys
out = sys.argv[1] + '/'
def entry(id, offs, title, fn):
    t = ('#FILENAME=%s\n' % id) if fn else ''
    t += '# xmcd\n#\n# Track frame offsets:\n' + ''.join('#\t%d\n' % o for o in offs)
    t += '#\n# Disc length: 700 seconds\n#\nDISCID=%s\nDTITLE=%s\nDYEAR=1999\nDGENRE=Rock\n' % (id, title)
    t += ''.join('TTITLE%d=Lied %d\n' % (i, i + 1) for i in range(len(offs)))
    return t + 'EXTD=\nPLAYORDER=\n'
open(out + 'windows-data.txt', 'w').write(entry('0a0b0c03', [150, 20000, 40000], 'Band / Platte', True)
                                          + entry('0a0b0c04', [150, 20000, 40000, 50000], 'Andere / Vier', True))
open(out + 'unix-data.txt', 'w').write(entry('0a0b0c03', [150, 20000, 40000], 'Band / Platte', False).replace('\n', '\r\n'))
open(out + 'index.ndx', 'w').write('00toff#0a0b0c03#150#20000#40000#\n'
                                   '00toff#0a0b0c04#150#20000#40000#50000#Disc length: 700 seconds\n../x#1#2#\n')
PY

# The text search reads the same data files; one entry continues its titles and holds a
# data track.
cp "$out/localfreedb/windows-data.txt" "$out/localfreedb/unix-data.txt" "$out/freedbtextsearch/"
printf 'DISCID=0a0b0c05\nDISCID=0a0b0c06\nDTITLE=Die Band / Ein sehr lan\nDTITLE=ges Album\nDYEAR=1987\nTTITLE0=Lied mit la\nTTITLE0=ngem Namen\nTTITLE1=Data Track\nEXTD=\n' > "$out/freedbtextsearch/continued.txt"

# lame's output: each piece gets a control byte (length 127, standard error).
for f in tests/data/lame/*.stderr; do
  /usr/bin/python3 - "$f" "$out/lameoutput/$(basename "$f" .stderr)" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()[:4000]
out = bytearray()
for i in range(0, len(data), 127):
    piece = data[i:i + 127]
    out += bytes([0x80 | len(piece)]) + piece
open(sys.argv[2], 'wb').write(bytes(out))
PY
done
# The normaliser's header reader: 8- and 16-bit files, a fact chunk, a LIST chunk in front of
# the data (refused) and one after it (kept), a float file (refused).
ff 0.02 -ac 2 -c:a pcm_s16le "$out/wavnormalize/s16.wav"
ff 0.02 -ac 1 -c:a pcm_u8 "$out/wavnormalize/u8.wav"
ff 0.02 -ac 1 -c:a pcm_f32le "$out/wavnormalize/float.wav"
/usr/bin/python3 - "$out/wavnormalize" <<'PY'
import struct, sys
out = sys.argv[1] + '/'
def chunk(id, body, size=None):
    c = id + struct.pack('<I', len(body) if size is None else size) + body
    return c + (b'\0' if len(body) % 2 else b'')
fmt = chunk(b'fmt ', struct.pack('<HHIIHH', 1, 1, 8000, 16000, 2, 16))
data = struct.pack('<8h', 0, 1000, -32768, 32767, 5, -5, 200, -300)
riff = lambda body: b'RIFF' + struct.pack('<I', 4 + len(body)) + b'WAVE' + body
open(out + 'fact.wav', 'wb').write(riff(fmt + chunk(b'fact', struct.pack('<I', 8)) + chunk(b'data', data)))
open(out + 'list-before.wav', 'wb').write(riff(fmt + chunk(b'LIST', b'INFOtest') + chunk(b'data', data)))
open(out + 'list-after-odd.wav', 'wb').write(riff(fmt + chunk(b'data', data + b'\x01') + chunk(b'LIST', b'INFOtest')))
open(out + 'size-lies.wav', 'wb').write(riff(fmt + chunk(b'data', data, 0x7fffffff)))
PY

# mp3gain's recorded output, cut into pieces like lame's.
for f in tests/data/mp3gain/*.stdout tests/data/mp3gain/*.stderr; do
  [ -s "$f" ] || continue
  /usr/bin/python3 - "$f" "$out/mp3gainoutput/$(basename "$f" | tr . -)" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()[:4000]
err = sys.argv[1].endswith('.stderr')
out = bytearray()
for i in range(0, len(data), 61):
    piece = data[i:i + 61]
    out += bytes([(0x80 if err else 0) | len(piece)]) + piece
open(sys.argv[2], 'wb').write(bytes(out))
PY
done
# Renaming patterns: flags byte, then pattern, old name, title, artist, album, track, year,
# genre and length, separated by NUL bytes.
/usr/bin/python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
def seed(name, flags, *fields):
    open(out + '/renamepattern/' + name, 'wb').write(bytes([flags]) + b'\0'.join(f.encode() for f in fields))
seed('track-title', 0x2F, '%N2 - %T', 'x.mp3', 'Song', 'Band', 'Album', '5/12', '1999', 'Rock', '3:07')
seed('ranges', 0x00, '%T3-5 %I3 %A2- %D99999999999-1', 'Artist-Title.mp3', 'Abcdefg', 'Wer', 'Platte')
seed('offsets', 0x90, '%X- %Y-', 'Artist-Title.mp3')
seed('replace', 0x80, '%Rfoo=bar %R=x %R', 'foofoo.mp3', '%I%A%N2', '%T%C', '%D')
seed('counter', 0x4F, '%C_%M3_%B%S%O%Z %J%G%K%L', 'a', '', '', '', '', '', '', '1:02:03')
# Playlists the rename carries its names into (renames: /m/Alt.mp3, "/m/pl/a b.mp3", /x.mp3).
pl = out + '/renameplaylist/'
open(pl + 'own.zvt', 'wb').write(b'/m/Alt.mp3\r\n../alt.MP3\r\na b.mp3\r\n./a b.mp3\r\n1\r\n')
open(pl + 'list.m3u', 'wb').write(b'#EXTM3U\n#EXTINF:3,Alt\n../Alt.mp3\n#EXTINF:1,x\n/x.mp3\n')
open(pl + 'list.pls', 'wb').write(b'[playlist]\r\nFile1=/m/Alt.mp3\r\nTitle1=Alt\r\nFile2=a b.mp3\r\nNumberOfEntries=2\r\n')
open(pl + 'list.csv', 'wb').write(b'"Nr.";"Filename";"File Ordner";"Laenge"\r\n"1";"Alt";"/m/Alt.mp3";"3"\r\n"2";"a";"a b.mp3";"\r\n')
open(pl + 'latin1.m3u', 'wb').write(b'/m/pl/\xe4.mp3\n/m/Alt.mp3\n')
PY
# Tag export: the stored column order, then a path and the tag values one per line.
printf '3|8|0|6|2|5|7|0|0|0|1|4|0|0|0|0|0|\n/m/a.mp3\nTitel\nInterpret\nAlbum\n7\n1999\nJazz\nKommentar\nKomponist\nLame\nDeutsch\nexample.org\nArial\n' > "$out/tagexport/default.txt"
printf '1|0|0|0|2|0|0|0|3|0|0|0|0|0|0|0|4|\n/m/"a;b".mp3\n<script>x</script>\n{\\rtf1 \\par}\n\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80\n0\n\x01\x1f\nGenre\n"a;b"\n\n\n\njavascript:www.x/http\n}{Font;\n' > "$out/tagexport/nasty.txt"
printf '1|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0\n' > "$out/tagexport/damaged-order.txt"
# The manager's tools: "name|term" on the first line, then a playlist text.
printf 'Hardrock Rock.zvt|rock\n../Old/a.mp3\n/m/Old/b.wav\n1\n' > "$out/playlistlocate/relative.txt"
printf '/M/Old/A.MP3|rock\r\n#EXTM3U\r\n#EXTINF:3,a\r\n/m/Old/a.mp3\r\n' > "$out/playlistlocate/m3u.txt"
printf '\xc3\xa4\xc3\xa4 Rock Hits.ZVT|ROCK\n[playlist]\nFile1=..\\Old\\a.mp3\nNumberOfEntries=1\n' > "$out/playlistlocate/pls.txt"
du -sh "$out"
