#!/usr/bin/env bash
# `orvo __complete ''`, the request a shell sends on every Tab, as a whole
# process beside /bin/true and a minimal C program that writes the same
# answer (to standard output and standard error), timed by hyperfine in one
# run, with the ratio of orvo's median to the C program's.
#
# usage: bench/complete_process.sh [--orvo PATH] [--runs N] [--goal R]
#   --orvo PATH   measure this binary; default: build the default preset into
#                 build/complete-process and measure that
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
    *) echo "complete_process.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done

for tool in hyperfine python3 cc; do
  command -v "$tool" >/dev/null || { echo "complete_process.sh: $tool is needed" >&2; exit 1; }
done

if [[ -z "$orvo" ]]; then
  cmake --preset default -B "$root/build/complete-process" >/dev/null
  cmake --build "$root/build/complete-process" --target orvo -j 8 >/dev/null
  orvo="$root/build/complete-process/orvo"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The least a program can do to answer: write the two texts and exit.
cat >"$work/reference.c" <<'C'
#include <unistd.h>

static const char kOut[] =
    "help\tHelp about any command\n"
    "list\t\xd0\x92\xd1\x8b\xd0\xb2\xd0\xbe\xd0\xb4 \xd1\x81\xd0\xbf\xd0\xb8\xd1\x81\xd0\xba\xd0\xb0\n"
    ":4\n";
static const char kErr[] = "Completion ended with directive: ShellCompDirectiveNoFileComp\n";

static int put(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return 1;
    data += n;
    size -= (size_t)n;
  }
  return 0;
}

int main(void) { return put(1, kOut, sizeof kOut - 1) | put(2, kErr, sizeof kErr - 1); }
C
ref="$work/reference"
if ! cc -O2 -static -o "$ref" "$work/reference.c" 2>/dev/null; then
  echo "complete_process.sh: no static C library; the reference is linked dynamically" >&2
  cc -O2 -o "$ref" "$work/reference.c"
fi

# Timing means nothing unless both give the same answer on both streams.
env -i "$orvo" __complete '' </dev/null >"$work/orvo.out" 2>"$work/orvo.err"
"$ref" </dev/null >"$work/ref.out" 2>"$work/ref.err"
for stream in out err; do
  if ! cmp -s "$work/orvo.$stream" "$work/ref.$stream"; then
    echo "complete_process.sh: orvo and the reference write different standard $stream:" >&2
    diff <(od -c "$work/orvo.$stream") <(od -c "$work/ref.$stream") >&2 || true
    exit 1
  fi
done

# Outlier warnings are expected on a shared machine; medians are compared.
# Each runs straight from hyperfine in an empty environment, without a shell.
env -i PATH="$PATH" hyperfine -N --style none --warmup 100 --runs "$runs" \
  --export-json "$work/wall.json" -n true /bin/true -n C "$ref" -n orvo "$orvo __complete ''" \
  >/dev/null 2>"$work/hyperfine.err" ||
  { cat "$work/hyperfine.err" >&2; exit 1; }

python3 - "$work/wall.json" "$goal" <<'PY'
import json, sys
wall, goal = sys.argv[1], float(sys.argv[2])
r = {x["command"]: x for x in json.load(open(wall))["results"]}
ms = lambda x, k: x[k] * 1e3
print(f"{'':22} {'mean ms':>9} {'median ms':>10} {'min ms':>8}")
for name, label in (("true", "/bin/true"), ("C", "C reference"), ("orvo", "orvo __complete ''")):
    x = r[name]
    print(f"{label:22} {ms(x,'mean'):9.3f} {ms(x,'median'):10.3f} {ms(x,'min'):8.3f}")
o, c, t = r["orvo"], r["C"], r["true"]
ratio = o["median"] / c["median"]
print(f"ratio of medians to C {ratio:.2f} (goal {goal:.2f}), of means {o['mean']/c['mean']:.2f};"
      f" to /bin/true {o['median']/t['median']:.2f}")
sys.exit(0 if ratio <= goal else 3)
PY
