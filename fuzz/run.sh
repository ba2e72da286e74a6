#!/usr/bin/env bash
# Runs every harness of a fuzz build for the given seconds, as many side by
# side as the machine has cores (the window harnesses hold a few hundred MB
# each, so all at once would outgrow a small machine's memory), each
# seeded with a copy of its corpus and of the seeds the build made, and with
# inputs up to the length its source declares ("// max_len: <bytes>"). Prints
# each harness's executions a second and marks those under 50 ("SLOW"). Fails
# when a harness lacks that line, a full-length seed or its program, and when
# any harness finds a fault.
set -euo pipefail
build=$(cd "$1" && pwd)
secs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
seeds="$build/fuzz/seeds"
"$here/check_seeds.sh" "$here" "$seeds" || { echo "fuzz: harnesses without max_len or a full-length seed"; exit 1; }
work=$(mktemp -d)
shm=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "$work")")
trap 'rm -rf "$work" "$shm"' EXIT
export RQ_FUZZ_TMP=$shm
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
slots=${FUZZ_JOBS:-$(nproc)}
least_rate=50
# An input that leaves more allocations than it frees is run a second time to
# look for leaks; with LeakSanitizer off that second run finds nothing.
leaks=1
[[ "$ASAN_OPTIONS" == *detect_leaks=0* ]] && leaks=0
pids=()
for src in "$here"/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  h="$build/fuzz/$name"
  name=${name#fuzz_}
  [ -f "$h" ] && [ -x "$h" ] || { echo "fuzz $name: harness not built ($h)"; exit 1; }
  len=$("$here/check_seeds.sh" --max-len "$src")
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 0.5; done
  mkdir -p "$work/$name"
  for dir in "$here/corpus/$name" "$seeds/$name"; do
    if [ -d "$dir" ]; then cp -r "$dir/." "$work/$name/"; fi
  done
  (cd "$work" && exec "$h" -max_len="$len" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -detect_leaks=$leaks -print_final_stats=1 "$work/$name" >"$work/$name.log" 2>&1) &
  pids+=("$!:$name")
done
[ ${#pids[@]} -gt 0 ] || { echo "no fuzz harness in $here"; exit 1; }
# Executions a second from libFuzzer's closing lines: its average, else runs / seconds.
rate_of() {
  local avg done_line
  avg=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\).*/\1/p' "$1" | tail -1)
  if [ -z "$avg" ] && done_line=$(grep -o "Done [0-9]* runs in [0-9]* second(s)" "$1" | tail -1); then
    set -- $done_line
    [ "$5" -gt 0 ] && avg=$(($2 / $5))
  fi
  echo "${avg:-0}"
}
status=0
slow=()
for p in "${pids[@]}"; do
  name=${p#*:}
  if wait "${p%%:*}"; then
    rate=$(rate_of "$work/$name.log")
    runs=$(grep -o "Done [0-9]* runs in [0-9]* second(s)" "$work/$name.log" | tail -1 || true)
    mark=""
    if [ "$rate" -lt "$least_rate" ]; then
      mark="  SLOW (under $least_rate a second)"
      slow+=("$name")
    fi
    echo "fuzz $name: ${runs:-done}, $rate exec/s$mark"
  else
    echo "fuzz $name: FAULT FOUND"
    tail -60 "$work/$name.log"
    status=1
  fi
done
[ ${#slow[@]} -eq 0 ] || echo "fuzz: under $least_rate executions a second: ${slow[*]}"
exit $status
