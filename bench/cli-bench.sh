#!/usr/bin/env bash
# Times zelvanore-cli against the plain tools on one generated set of files:
#   info -r over 2,000 MP3 files   vs  mutagen-inspect reading them in one process
#   encode of ten WAV files        vs  lame on them one after the other
# Usage: bench/cli-bench.sh [BUILD_DIR]   (default: build). Needs lame, sox and
# python3-mutagen. Everything is made in a temporary folder, HOME included, so the
# user's settings are neither read nor changed.
set -euo pipefail

build=${1:-build}
cli=$(cd "$build" && pwd)/zelvanore-cli
[ -x "$cli" ] || { echo "zelvanore-cli nicht gefunden: $cli" >&2; exit 2; }
for tool in lame sox mutagen-inspect /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR XDG_MUSIC_DIR
mkdir -p "$HOME"

# 2,000 MP3 files: one short lame output, copied with a different tag each.
mp3dir="$work/mp3"
mkdir -p "$mp3dir"
sox -n -r 44100 -c 2 -b 16 "$work/seed.wav" synth 3 sine 440
lame --quiet -b 128 "$work/seed.wav" "$work/seed.mp3"
/usr/bin/python3 "$(dirname "$0")/tagged-copies.py" "$mp3dir" 2000 "$work/seed.mp3"
mapfile -d '' mp3s < <(find "$mp3dir" -name '*.mp3' -print0 | sort -z)

# Ten WAV files of 30 seconds and a profile whose switches lame gets as they stand.
wavdir="$work/wav"
mkdir -p "$wavdir" "$work/out-cli" "$work/out-lame"
for i in $(seq 1 10); do
  sox -n -r 44100 -c 2 -b 16 "$wavdir/stueck$i.wav" synth 30 sine $((200 + 40 * i))
done
switches="-b 192 -q 2"
printf '[TAB1]\nLAMECommandLineEnabled=1\nLAMECommandLine=%s\n' "$switches" >"$work/bench.zvs"

measure() { # label, command...
  local label=$1
  shift
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/last.err" || { echo "$label fehlgeschlagen:" >&2; cat "$work/last.err" >&2; exit 1; }
  end=$(date +%s.%N)
  printf '%-44s %8.2f s\n' "$label" "$(echo "$end - $start" | bc)"
}

lame_in_sequence() {
  for f in "$wavdir"/*.wav; do
    lame --quiet $switches "$f" "$work/out-lame/$(basename "${f%.wav}").mp3"
  done
}

echo "Dateien: ${#mp3s[@]} MP3, 10 WAV zu je 30 s; $(nproc) CPU"
# One unmeasured pass fills the page cache for both readers alike.
"$cli" info -r "$mp3dir" >/dev/null
measure "zelvanore-cli info -r (2.000 MP3)" "$cli" info -r "$mp3dir"
measure "mutagen-inspect (2.000 MP3, ein Prozess)" mutagen-inspect "${mp3s[@]}"
measure "zelvanore-cli encode (10 WAV)" \
  "$cli" encode --profile "$work/bench.zvs" --out "$work/out-cli" "$wavdir"
measure "lame nacheinander (10 WAV)" lame_in_sequence
