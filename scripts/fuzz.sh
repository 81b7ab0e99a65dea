#!/usr/bin/env bash
# Runs every fuzz program for SECONDS (default 300) on its seed files in
# tests/fuzz/corpus/<name>/; what it learns stays in build-asan/fuzz-corpus/<name>/.
# A crash, leak or undefined behaviour leaves the input in build-asan/fuzz-crashes/ and
# fails the run: add that file to the seeds and a test for the fault.
# Usage: scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
bash scripts/asan-build.sh
source scripts/sanitizer-env.sh
mkdir -p build-asan/fuzz-crashes build-asan/fuzz-logs
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in build-asan/tests/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && names+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

run_one() {
  local name=$1 seconds=$2
  local work=build-asan/fuzz-corpus/$name log=build-asan/fuzz-logs/$name.log
  mkdir -p "$work"
  if build-asan/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=build-asan/fuzz-crashes/"$name"- \
      "$work" tests/fuzz/corpus/"$name" >"$log" 2>&1; then
    printf '%-12s %10s runs, %s files\n' "$name" \
      "$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')" \
      "$(ls "$work" | wc -l)"
  else
    echo "FEHLER: fuzz_$name, siehe $log"
    tail -40 "$log"
    return 1
  fi
}
export -f run_one

printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c "run_one {} $seconds"
