#!/usr/bin/env bash
# Every harness fuzz/fuzz_<name>.cpp declares the length of the real input it
# stands for in one line "// max_len: <bytes>", and one seed of exactly that
# length is there to start from: in fuzz/corpus/<name>/ or among the seeds
# the seed maker writes to <seeds>/<name>/.
#
#   check_seeds.sh <fuzz dir> <seeds dir>     checks against seeds made before
#   check_seeds.sh <fuzz dir> <seed maker>    runs the maker into a new folder first
#   check_seeds.sh --max-len <harness source> prints the declared length
# The checks print what is wrong and end with a failure.
set -euo pipefail

# The declared length of one harness source; fails when the line is missing,
# repeated or not a positive number.
max_len_of() {
  local lines
  lines=$(grep -E '^// max_len:' "$1" || true)
  if [ -z "$lines" ] || [ "$(printf '%s\n' "$lines" | wc -l)" -ne 1 ] ||
     ! [[ "$lines" =~ ^//\ max_len:\ ([1-9][0-9]*)$ ]]; then
    echo "$1: no single line '// max_len: <bytes>'" >&2
    return 1
  fi
  echo "${BASH_REMATCH[1]}"
}

if [ "${1:-}" = "--max-len" ]; then
  max_len_of "$2"
  exit
fi

fuzz=$(cd "$1" && pwd)
seeds=$2
if [ -f "$seeds" ] && [ -x "$seeds" ]; then
  made=$(mktemp -d)
  trap 'rm -rf "$made"' EXIT
  "$seeds" "$made"
  seeds=$made
fi

status=0
found=0
for src in "$fuzz"/fuzz_*.cpp; do
  [ -f "$src" ] || continue
  found=1
  name=$(basename "$src" .cpp)
  name=${name#fuzz_}
  if ! len=$(max_len_of "$src"); then
    status=1
    continue
  fi
  dirs=()
  for dir in "$fuzz/corpus/$name" "$seeds/$name"; do
    [ -d "$dir" ] && dirs+=("$dir")
  done
  if [ ${#dirs[@]} -eq 0 ] || [ -z "$(find "${dirs[@]}" -maxdepth 1 -type f -size "${len}c" -print -quit)" ]; then
    echo "fuzz_$name: no seed of its max_len $len bytes in corpus/$name or the made seeds" >&2
    status=1
  fi
done
[ $found -eq 1 ] || { echo "no fuzz harness in $fuzz" >&2; exit 1; }
exit $status
