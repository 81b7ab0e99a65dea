#!/usr/bin/env bash
# Start-up and file-info speed of zelvanore-cli against mutagen-inspect and a floor:
#   zelvanore-cli --help
#   zelvanore-cli info -r over 2,000 MP3 files
#   zelvanore-cli info -r over 2,000 mixed files (500 each of WAV, Ogg Vorbis, M4A, MP3)
# mutagen-inspect gets the same files in one process. The floor is a small C program built
# here: it walks the folder and per file does open, fstat, pread of the first 10 bytes and
# of 4 KB behind them, pread of the last 128 bytes, close; no program reads less and still
# knows a file's header and its ID3v1 tag.
# Then the window program: when its main window is mapped and first painted, measured by
# bench/firstpaint.c on an Xvfb of its own (black root, no window manager); left out without
# Xvfb or libxcb's headers.
# Every figure is the minimum and the median of several runs with a warm page cache.
# Usage: bench/startup-bench.sh [BUILD_DIR] [RUNS]   (default: build, 10). Needs cc, sox,
# ffmpeg, lame and python3-mutagen. Everything is made in a temporary folder, HOME
# included, so the user's settings are neither read nor changed. For the figures of a
# smaller machine run it on fewer cores: taskset -c 0,1 bench/startup-bench.sh
set -euo pipefail

build=${1:-build}
runs=${2:-10}
cli=$(cd "$build" && pwd)/zelvanore-cli
[ -x "$cli" ] || { echo "zelvanore-cli nicht gefunden: $cli" >&2; exit 2; }
missing=()
for tool in cc sox ffmpeg lame mutagen-inspect /usr/bin/python3; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] || { echo "Es fehlen: ${missing[*]}" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-startup-bench.XXXXXX")
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR XDG_MUSIC_DIR
mkdir -p "$HOME"

cat >"$work/floor.c" <<'C'
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static long files;

static void readOne(const char *path) {
    char head[10], window[4096], tail[128];
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (fstat(fd, &st) == 0 && pread(fd, head, sizeof head, 0) >= 0 &&
        pread(fd, window, sizeof window, sizeof head) >= 0 &&
        pread(fd, tail, sizeof tail, st.st_size > 128 ? st.st_size - 128 : 0) >= 0) {
        printf("%s\t%lld\t%02x%02x\n", path, (long long)st.st_size, (unsigned char)head[0],
               (unsigned char)tail[0]);
        ++files;
    }
    close(fd);
}

static void walk(const char *folder) {
    DIR *dir = opendir(folder);
    if (!dir)
        return;
    struct dirent *e;
    char path[4096];
    while ((e = readdir(dir))) {
        if (e->d_name[0] == '.')
            continue;
        snprintf(path, sizeof path, "%s/%s", folder, e->d_name);
        if (e->d_type == DT_DIR)
            walk(path);
        else if (e->d_type == DT_REG)
            readOne(path);
    }
    closedir(dir);
}

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        walk(argv[i]);
    fprintf(stderr, "%ld\n", files);
    return files > 0 ? 0 : 1;
}
C
cc -O2 -o "$work/floor" "$work/floor.c"

# 2,000 MP3 files, one short lame output copied with a different tag each, and 2,000 mixed
# files, a WAV, an Ogg Vorbis, an M4A and that MP3 in turn.
sox -n -r 44100 -c 2 -b 16 "$work/seed.wav" synth 3 sine 440
lame --quiet -b 128 "$work/seed.wav" "$work/seed.mp3"
ffmpeg -loglevel error -i "$work/seed.wav" -c:a libvorbis -q:a 4 "$work/seed.ogg"
ffmpeg -loglevel error -i "$work/seed.wav" -c:a aac -b:a 128k "$work/seed.m4a"
copies=$(dirname "$0")/tagged-copies.py
/usr/bin/python3 "$copies" "$work/mp3" 2000 "$work/seed.mp3"
/usr/bin/python3 "$copies" "$work/mixed" 2000 "$work/seed."{wav,ogg,m4a,mp3}

# Runs `command...` $runs times (output discarded) and prints the minimum and the median
# in milliseconds; a failing run ends the script.
timeRuns() {
  local label=$1 count=$2
  shift 2
  local times=() start end
  for ((i = 0; i < count; i++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>"$work/last.err" || { echo "$label fehlgeschlagen:" >&2; cat "$work/last.err" >&2; exit 1; }
    end=$EPOCHREALTIME
    times+=("$(echo "($end - $start) * 1000" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
    { t[NR] = $1 }
    END { printf "%-46s min %9.1f ms   median %9.1f ms\n", label, t[1], t[int((NR + 1) / 2)] }'
}

# The same files for every reader; checks that each one saw all of them.
checkCount() { # label, expected, actual
  [ "$2" = "$3" ] || { echo "$1: $3 statt $2 Dateien" >&2; exit 1; }
}

for set in mp3 mixed; do
  mapfile -d '' files < <(find "$work/$set" -type f -print0 | sort -z)
  checkCount "find $set" 2000 "${#files[@]}"
  # One unmeasured pass of each reader fills the page cache alike and checks the output.
  checkCount "zelvanore-cli $set" 2001 "$("$cli" info -r "$work/$set" 2>/dev/null | wc -l)"
  checkCount "floor $set" 2000 "$("$work/floor" "$work/$set" 2>/dev/null | wc -l)"
  mutagen-inspect "${files[@]}" >/dev/null
done

echo "$(nproc) CPU, $runs Läufe je Messung (Minimum und Median), Seiten-Cache warm"
timeRuns "zelvanore-cli --help" $((runs * 3)) "$cli" --help
for set in mp3 mixed; do
  mapfile -d '' files < <(find "$work/$set" -type f -print0 | sort -z)
  timeRuns "zelvanore-cli info -r ($set, 2.000)" "$runs" "$cli" info -r "$work/$set"
  timeRuns "mutagen-inspect ($set, 2.000, ein Prozess)" "$runs" mutagen-inspect "${files[@]}"
  timeRuns "C-Untergrenze ($set, 2.000)" "$runs" "$work/floor" "$work/$set"
done

if command -v Xvfb >/dev/null && pkg-config --exists xcb 2>/dev/null; then
  gui=$(cd "$build" && pwd)/zelvanore
  cc -O2 -o "$work/firstpaint" "$(dirname "$0")/firstpaint.c" $(pkg-config --cflags --libs xcb)
  screen=$((200 + RANDOM % 300))
  Xvfb ":$screen" -br -nolisten tcp -screen 0 1600x1000x24 >/dev/null 2>&1 &
  xvfb=$!
  for ((i = 0; i < 50; i++)); do
    [ -S "/tmp/.X11-unix/X$screen" ] && break
    sleep 0.1
  done
  export DISPLAY=:$screen XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # The first start makes the data folder and the settings; it is not measured.
  "$work/firstpaint" Zelvanore "$gui" >/dev/null 2>"$work/last.err" ||
    { echo "zelvanore fehlgeschlagen:" >&2; cat "$work/last.err" >&2; exit 1; }
  for ((i = 0; i < runs; i++)); do
    "$work/firstpaint" Zelvanore "$gui" 2>/dev/null
  done >"$work/gui.txt"
  for column in 1 2; do
    label=$([ $column = 1 ] && echo "zelvanore: Fenster sichtbar" || echo "zelvanore: Fenster gezeichnet")
    cut -d' ' -f$column "$work/gui.txt" | sort -n | awk -v label="$label" '
      { t[NR] = $1 }
      END { printf "%-46s min %9.1f ms   median %9.1f ms\n", label, t[1], t[int((NR + 1) / 2)] }'
  done
fi
