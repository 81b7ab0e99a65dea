#!/bin/sh
# Runs one test program in a fresh HOME, headless, with SDL writing sound to a file.
set -e
home=$(mktemp -d "${TMPDIR:-/tmp}/zv-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR XDG_MUSIC_DIR
# A runtime folder of its own keeps programs started by parallel tests apart.
export XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIODELAY=0
export SDL_DISKAUDIOFILE="$home/sdlaudio.raw"
cd "$home"
"$@"
