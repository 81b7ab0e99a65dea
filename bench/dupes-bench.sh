#!/usr/bin/env bash
# Times the duplicate search by checksum: zelvanore-cli dupes --by crc against fdupes -r and
# jdupes -r on one generated tree of 2,000 MP3-named files (mixed sizes, 300 copied pairs,
# many files of equal size but other content, some differing only in their last byte), checks
# that all three find the same groups, and prints the times and their ratios.
# Usage: bench/dupes-bench.sh [BUILD_DIR]   (default: build; use a release build).
# Needs fdupes, jdupes, python3 and bc. Everything is made in a temporary folder, HOME
# included.
set -euo pipefail

build=${1:-build}
cli=$(cd "$build" && pwd)/zelvanore-cli
[ -x "$cli" ] || { echo "zelvanore-cli nicht gefunden: $cli" >&2; exit 2; }
for tool in fdupes jdupes python3 bc; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-dupes-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR XDG_MUSIC_DIR
mkdir -p "$HOME" "$work/tree"

python3 - "$work/tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(2026)
sizes = [rng.randrange(4000, 120000) for _ in range(250)]  # few sizes: many equal ones
def place(i):
    folder = os.path.join(root, "d%02d" % (i % 40), "e%d" % (i % 7))
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, "lied%04d.mp3" % i)
n = 0
for _ in range(1400):  # originals, sizes shared by about six files each
    data = bytearray(rng.randbytes(rng.choice(sizes)))
    open(place(n), "wb").write(data); n += 1
    if n <= 600 and n % 2 == 0:  # 300 copies of originals
        open(place(n), "wb").write(data); n += 1
while n < 2000:  # equal size and equal start, only the last byte differs
    data = bytearray(rng.randbytes(rng.choice(sizes)))
    open(place(n), "wb").write(data); n += 1
    data[-1] ^= 0xFF
    open(place(n), "wb").write(data); n += 1
PY

source "$(dirname "$0")/timing.sh"

# Each tool's groups in one form: the paths of a group sorted and joined by tabs, the
# groups sorted.
zv_groups() {
  "$cli" dupes --by crc --types mp3 "$work/tree" |
    awk -F'\t' '{ g[$1] = g[$1] ? g[$1] "\n" $2 : $2 } END { for (k in g) print g[k] "\n" }'
}
normalise() {
  python3 -c '
import sys
groups = [sorted(b.split("\n")) for b in sys.stdin.read().split("\n\n") if b.strip()]
for g in sorted(groups): print("\t".join(g))'
}
zv_groups | normalise >"$work/zelvanore.txt"
fdupes -q -r "$work/tree" | normalise >"$work/fdupes.txt"
jdupes -q -r "$work/tree" | normalise >"$work/jdupes.txt"
groups=$(wc -l <"$work/zelvanore.txt")
if cmp -s "$work/zelvanore.txt" "$work/fdupes.txt" && cmp -s "$work/zelvanore.txt" "$work/jdupes.txt"; then
  echo "Alle drei finden dieselben $groups Gruppen." >&2
else
  echo "Die Gruppen unterscheiden sich:" >&2
  diff "$work/zelvanore.txt" "$work/fdupes.txt" | head -5 >&2 || true
  diff "$work/zelvanore.txt" "$work/jdupes.txt" | head -5 >&2 || true
  exit 1
fi

echo "2.000 Dateien ($(du -sh "$work/tree" | cut -f1)), $(nproc) CPU" >&2
zv="" fd="" jd=""
# The three take turns, three runs each (the files stay in the page cache after the
# first); the fastest run of each counts.
for _ in 1 2 3; do
  zv=$(faster "$zv" "$(run_timed "$cli" dupes --by crc --types mp3 "$work/tree")")
  fd=$(faster "$fd" "$(run_timed fdupes -q -r "$work/tree")")
  jd=$(faster "$jd" "$(run_timed jdupes -q -r "$work/tree")")
done
printf '%-40s %8.3f s\n' "zelvanore-cli dupes --by crc" "$zv" "fdupes -r" "$fd" "jdupes -r" "$jd" >&2
printf 'Verhältnis zelvanore-cli / fdupes: %.2f\n' "$(echo "$zv / $fd" | bc -l)"
printf 'Verhältnis zelvanore-cli / jdupes: %.2f\n' "$(echo "$zv / $jd" | bc -l)"
