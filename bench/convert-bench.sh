#!/usr/bin/env bash
# Times the conversion of ten minutes of Ogg Vorbis into WAV: zelvanore-cli convert against
# ffmpeg doing the same (decode, write 16-bit PCM WAV); prints their ratio.
# Usage: bench/convert-bench.sh [BUILD_DIR]   (default: build; use a release build).
# Needs ffmpeg and bc. Everything is made in a temporary folder, HOME included.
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

source "$(dirname "$0")/timing.sh"

echo "10 Minuten Ogg Vorbis ($(du -h "$work/zehn.ogg" | cut -f1)) nach WAV; $(nproc) CPU" >&2
ours="" theirs=""
# Both sides take turns, five runs each, so a busy machine hurts both alike; the fastest
# run of each counts.
for _ in 1 2 3 4 5; do
  ours=$(faster "$ours" "$(run_timed "$cli" convert --to wav --overwrite --out "$work/out-cli" "$work/zehn.ogg")")
  theirs=$(faster "$theirs" "$(run_timed ffmpeg -v error -y -i "$work/zehn.ogg" "$work/out-ffmpeg/zehn.wav")")
done
printf '%-40s %8.2f s\n' "zelvanore-cli convert --to wav" "$ours" "ffmpeg -i zehn.ogg zehn.wav" "$theirs" >&2
# The same samples: ffmpeg's header is longer (it adds a LIST chunk), the data is compared.
data=$(($(stat -c %s "$work/out-cli/zehn.wav") - 44))
if cmp -s <(tail -c "$data" "$work/out-cli/zehn.wav") <(tail -c "$data" "$work/out-ffmpeg/zehn.wav"); then
  echo "Beide WAV-Dateien enthalten dieselben Samples." >&2
else
  echo "Die Samples der WAV-Dateien unterscheiden sich!" >&2
fi
# zelvanore-cli syncs the new file to the disk before it renames it into place; ffmpeg
# leaves its file in the page cache.
printf 'Verhältnis zelvanore-cli / ffmpeg: %.2f\n' "$(echo "$ours / $theirs" | bc -l)"
