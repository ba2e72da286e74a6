#!/usr/bin/env bash
# Runs every harness of a fuzz build side by side for the given seconds, each
# seeded with a copy of its corpus. Fails when any harness finds a fault.
set -euo pipefail
build=$(cd "$1" && pwd)
secs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
pids=()
for h in "$build"/fuzz/fuzz_*; do
  [ -f "$h" ] && [ -x "$h" ] || continue
  name=$(basename "$h")
  name=${name#fuzz_}
  mkdir -p "$work/$name"
  if [ -d "$here/corpus/$name" ]; then cp -r "$here/corpus/$name/." "$work/$name/"; fi
  (cd "$work" && exec "$h" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 "$work/$name" >"$work/$name.log" 2>&1) &
  pids+=("$!:$name")
done
[ ${#pids[@]} -gt 0 ] || { echo "no fuzz harness in $build/fuzz"; exit 1; }
status=0
for p in "${pids[@]}"; do
  if wait "${p%%:*}"; then
    echo "fuzz ${p#*:}: $(grep -o 'Done [0-9]* runs' "$work/${p#*:}.log" || echo done)"
  else
    echo "fuzz ${p#*:}: FAULT FOUND"
    tail -60 "$work/${p#*:}.log"
    status=1
  fi
done
exit $status
