#!/usr/bin/env python3
"""Checks the layers of the source tree: every quoted include of a library's file names a
file of the same library or of a library it builds on, and no two files include each other,
directly or round a loop. Prints what breaks the rules; exit code 1 when anything does."""
import os
import re
import sys

# Each folder and the folders it builds on directly (the build declares the same).
DEPENDS = {
    "outside": [],
    "outside/ffmpeg": ["outside"],
    "outside/sdl": ["outside"],
    "outside/cdio": ["outside"],
    "core": ["outside"],
    "metadata": ["core"],
    "filelist": ["metadata"],
    "encoding": ["metadata"],
    "playlists": ["filelist"],
    "session": ["encoding"],
    "cd": ["encoding", "playlists"],
    "player": ["filelist"],
    "core/ui": ["core"],
    "filelist/ui": ["filelist", "core/ui"],
    "metadata/ui": ["metadata", "filelist", "core/ui"],
    "encoding/ui": ["encoding", "filelist", "core/ui"],
    "playlists/ui": ["playlists", "core/ui"],
    "cd/ui": ["cd", "filelist/ui", "encoding/ui", "core/ui"],
    "player/ui": ["player", "filelist/ui", "core/ui"],
    "app": ["session", "filelist/ui", "metadata/ui", "encoding/ui", "playlists/ui", "cd/ui",
            "player/ui"],
    "cli": ["session", "playlists", "cd"],
    "companion": ["session", "playlists"],
    "companion/ui": ["companion", "core/ui"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def reachable(folder):
    seen, todo = set(), [folder]
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(DEPENDS[f])
    return seen


def main(top):
    files = {}
    for folder in DEPENDS:
        path = os.path.join(top, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp")):
                rel = folder + "/" + name
                with open(os.path.join(top, rel), encoding="utf-8") as f:
                    files[rel] = INCLUDE.findall(f.read())

    faults = []
    for rel, includes in files.items():
        folder = rel.rsplit("/", 1)[0]
        allowed = reachable(folder)
        for inc in includes:
            target = inc.rsplit("/", 1)[0]
            if target in DEPENDS and target not in allowed:
                faults.append(f"{rel}: includes {inc} ({folder} does not build on {target})")

    # Include loops between files: a depth-first walk that reports each back edge's loop.
    graph = {rel: [i for i in inc if i in files] for rel, inc in files.items()}
    state, stack = {}, []

    def walk(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph[node]:
            if state.get(nxt) == 1:
                loop = stack[stack.index(nxt):] + [nxt]
                faults.append("include loop: " + " -> ".join(loop))
            elif nxt not in state:
                walk(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            walk(node)

    for fault in faults:
        print(fault)
    print(f"{len(files)} files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.getcwd()))
