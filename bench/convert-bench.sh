#!/usr/bin/env bash
# Times the conversion of ten minutes of Ogg Vorbis into WAV: zelvanore-cli convert against
# ffmpeg doing the same (decode, write 16-bit PCM WAV). Each side runs three times; the best
# run counts. Usage: bench/convert-bench.sh [BUILD_DIR]   (default: build; use a release
# build). Needs ffmpeg. Everything is made in a temporary folder, HOME included.
set -euo pipefail

build=${1:-build}
cli=$(cd "$build" && pwd)/zelvanore-cli
[ -x "$cli" ] || { echo "zelvanore-cli nicht gefunden: $cli" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg fehlt" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-convert-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR XDG_MUSIC_DIR
mkdir -p "$HOME" "$work/out-cli" "$work/out-ffmpeg"

# Ten minutes of stereo music-like sound (two tones and noise), so the decoder has real work.
ffmpeg -v error -y -f lavfi -i "sine=frequency=220:duration=600" \
  -f lavfi -i "anoisesrc=color=pink:amplitude=0.2:duration=600" \
  -filter_complex "[0][1]amix=inputs=2,aformat=channel_layouts=stereo" \
  -ar 44100 -c:a libvorbis -q:a 5 "$work/zehn.ogg"

best() { # label, command...
  local label=$1
  shift
  local fastest=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>"$work/last.err" || { echo "$label fehlgeschlagen:" >&2; cat "$work/last.err" >&2; exit 1; }
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc)
    if [ -z "$fastest" ] || [ "$(echo "$took < $fastest" | bc)" = 1 ]; then fastest=$took; fi
  done
  printf '%-40s %8.2f s\n' "$label" "$fastest" >&2
  echo "$fastest"
}

echo "10 Minuten Ogg Vorbis ($(du -h "$work/zehn.ogg" | cut -f1)) nach WAV; $(nproc) CPU" >&2
ours=$(best "zelvanore-cli convert --to wav" \
  "$cli" convert --to wav --overwrite --out "$work/out-cli" "$work/zehn.ogg")
theirs=$(best "ffmpeg -i zehn.ogg zehn.wav" \
  ffmpeg -v error -y -i "$work/zehn.ogg" "$work/out-ffmpeg/zehn.wav")
cmp -s "$work/out-cli/zehn.wav" "$work/out-ffmpeg/zehn.wav" &&
  echo "Beide WAV-Dateien sind gleich." >&2 ||
  echo "Die WAV-Dateien unterscheiden sich (Größen $(stat -c %s "$work/out-cli/zehn.wav") / $(stat -c %s "$work/out-ffmpeg/zehn.wav"))." >&2
printf 'Verhältnis zelvanore-cli / ffmpeg: %.2f\n' "$(echo "$ours / $theirs" | bc -l)"
