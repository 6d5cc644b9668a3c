#!/usr/bin/env bash
# `orvo list` as a whole process beside a C program that writes the same
# bytes (bench/list_reference.c): wall time with hyperfine and peak resident
# memory, in one run, and the ratio of the two.
#
# usage: bench/list_process.sh [--orvo PATH] [--runs N] [--goal R]
#   --orvo PATH   measure this binary; default: build the default preset into
#                 build/list-process and measure that
#   --runs N      hyperfine runs per command (default 1000)
#   --goal R      the ratio of median wall times aimed at (default 1.25);
#                 reported, and the exit status is 3 when it is missed
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
orvo=""
runs=1000
goal=1.25
while [[ $# -gt 0 ]]; do
  case "$1" in
    --orvo) orvo=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --goal) goal=$2; shift 2 ;;
    *) echo "list_process.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done

for tool in hyperfine python3 cc; do
  command -v "$tool" >/dev/null || { echo "list_process.sh: $tool is needed" >&2; exit 1; }
done

if [[ -z "$orvo" ]]; then
  cmake --preset default -B "$root/build/list-process" >/dev/null
  cmake --build "$root/build/list-process" --target orvo -j 8 >/dev/null
  orvo="$root/build/list-process/orvo"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ref="$work/list_reference"
if ! cc -O2 -static -o "$ref" "$root/bench/list_reference.c" 2>/dev/null; then
  echo "list_process.sh: no static C library; the reference is linked dynamically" >&2
  cc -O2 -o "$ref" "$root/bench/list_reference.c"
fi

# Timing means nothing unless both write the same screen.
env -i "$orvo" list </dev/null >"$work/orvo.out"
"$ref" </dev/null >"$work/ref.out"
if ! cmp -s "$work/orvo.out" "$work/ref.out"; then
  echo "list_process.sh: orvo list and the reference write different bytes:" >&2
  diff <(od -c "$work/orvo.out") <(od -c "$work/ref.out") >&2 || true
  exit 1
fi

# Outlier warnings are expected on a shared machine; medians are compared.
# Both run in an empty environment, so that no colour variable changes what
# orvo writes, and straight from hyperfine, without a shell or env in between.
env -i PATH="$PATH" hyperfine -N --style none --warmup 100 --runs "$runs" \
  --export-json "$work/wall.json" -n orvo "$orvo list" -n C "$ref" \
  >/dev/null 2>"$work/hyperfine.err" ||
  { cat "$work/hyperfine.err" >&2; exit 1; }

peak_kib() {  # command... -> the least peak resident set of 10 runs, KiB, in an empty environment
  if [[ -x /usr/bin/time ]]; then
    local best="" kib
    for _ in $(seq 10); do
      env -i /usr/bin/time -f '%M' -o "$work/rss" "$@" </dev/null >/dev/null 2>&1
      kib=$(tail -n 1 "$work/rss")
      [[ -z "$best" || $kib -lt $best ]] && best=$kib
    done
    echo "$best"
  else
    # getrusage of the children: ru_maxrss is in KiB on Linux.
    python3 -c 'import resource, subprocess, sys
best = None
for _ in range(10):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, env={})
    after = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    best = after if best is None else min(best, after)
print(best)' "$@"
  fi
}

python3 - "$work/wall.json" "$(peak_kib "$orvo" list)" "$(peak_kib "$ref")" "$goal" <<'PY'
import json, sys
wall, orvo_kib, c_kib, goal = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
r = {x["command"]: x for x in json.load(open(wall))["results"]}
o, c = r["orvo"], r["C"]
ms = lambda x, k: x[k] * 1e3
print(f"{'':10} {'mean ms':>9} {'median ms':>10} {'min ms':>8} {'peak KiB':>9}")
print(f"{'orvo list':10} {ms(o,'mean'):9.3f} {ms(o,'median'):10.3f} {ms(o,'min'):8.3f} {orvo_kib:9}")
print(f"{'C':10} {ms(c,'mean'):9.3f} {ms(c,'median'):10.3f} {ms(c,'min'):8.3f} {c_kib:9}")
ratio = o["median"] / c["median"]
print(f"ratio of medians {ratio:.2f} (goal {goal:.2f}), of means {o['mean']/c['mean']:.2f},"
      f" of peak memory {orvo_kib / c_kib:.2f}")
sys.exit(0 if ratio <= goal else 3)
PY
