# Shared by the comparison scripts: sourced, never run. Needs bc and $work (a temporary
# folder of the script).

# Prints the seconds `command...` took; ends the script when it fails.
run_timed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/last.err" || { echo "fehlgeschlagen: $*" >&2; cat "$work/last.err" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# The smaller of two times; an empty first one counts as none yet.
faster() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
