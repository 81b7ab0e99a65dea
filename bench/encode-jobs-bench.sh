#!/usr/bin/env bash
# Times the encoding of eight WAV files of two minutes each: zelvanore-cli encode with one
# encoder, with one per core (--jobs $(nproc)), and lame itself on the same files with the
# same switches, run by xargs -P $(nproc); prints the times and their ratios.
# Usage: bench/encode-jobs-bench.sh [BUILD_DIR]   (default: build; use a release build).
# Needs sox, lame and bc. Everything is made in a temporary folder, HOME included.
set -euo pipefail

build=${1:-build}
cli=$(cd "$build" && pwd)/zelvanore-cli
[ -x "$cli" ] || { echo "zelvanore-cli nicht gefunden: $cli" >&2; exit 2; }
for tool in sox lame bc; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt" >&2; exit 2; }
done
cores=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-encode-jobs-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR XDG_MUSIC_DIR
mkdir -p "$HOME" "$work/in" "$work/out" "$work/probe" "$work/wrap"

# Eight different files of two minutes (a tone of its own plus pink noise), so lame has
# real work and no file is a copy of another.
for i in 1 2 3 4 5 6 7 8; do
  sox -n -r 44100 -c 2 -b 16 "$work/in/lied$i.wav" synth 120 sine $((200 + 50 * i)) pinknoise \
    vol 0.4
done

# The switches zelvanore-cli gives lame: one probe run through a lame on PATH that notes
# its arguments before it becomes the real one.
real_lame=$(command -v lame)
cat >"$work/wrap/lame" <<WRAP
#!/bin/sh
[ \$# -gt 2 ] && printf '%s\n' "\$@" >"$work/probe/args"
exec "$real_lame" "\$@"
WRAP
chmod +x "$work/wrap/lame"
sox -n -r 44100 -c 2 -b 16 "$work/probe/probe.wav" synth 0.2 sine 440
PATH="$work/wrap:$PATH" "$cli" encode --jobs 1 --overwrite --out "$work/probe" \
  "$work/probe/probe.wav" >/dev/null 2>&1
# The arguments without the program's own path, the input and the output.
mapfile -t switches < <(head -n -2 "$work/probe/args")
echo "lame-Schalter: ${switches[*]}" >&2

source "$(dirname "$0")/timing.sh"
xargs_lame() {
  printf '%s\n' "$work"/in/*.wav |
    xargs -P "$cores" -I{} sh -c 'f=$1; shift; exec lame "$@" "$f" "'"$work"'/out/$(basename "$f" .wav).mp3"' \
      _ {} "${switches[@]}"
}

echo "8 WAV-Dateien zu 2 Minuten ($(du -sh "$work/in" | cut -f1)); $cores CPU" >&2
one="" many="" xargs=""
# The three take turns, three runs each, so a busy machine hurts all alike; the fastest
# run of each counts.
for _ in 1 2 3; do
  one=$(faster "$one" "$(run_timed "$cli" encode --jobs 1 --overwrite --out "$work/out" "$work"/in/*.wav)")
  many=$(faster "$many" "$(run_timed "$cli" encode --jobs "$cores" --overwrite --out "$work/out" "$work"/in/*.wav)")
  xargs=$(faster "$xargs" "$(run_timed xargs_lame)")
done
printf '%-40s %8.2f s\n' "zelvanore-cli encode --jobs 1" "$one" \
  "zelvanore-cli encode --jobs $cores" "$many" "xargs -P $cores lame" "$xargs" >&2
printf 'Beschleunigung --jobs %s / --jobs 1: %.2f\n' "$cores" "$(echo "$one / $many" | bc -l)"
printf 'Verhältnis --jobs %s / xargs -P %s: %.3f\n' "$cores" "$cores" "$(echo "$many / $xargs" | bc -l)"
