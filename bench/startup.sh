#!/usr/bin/env bash
# Start-up cost of orvo as a whole process, side by side with a static C
# program that writes the same bytes: wall time (hyperfine), instructions
# (callgrind, where valgrind runs) and peak resident memory, for `orvo list`,
# `orvo --help` and `orvo __complete ''`; /bin/true stands beside them as the
# cost of starting any process at all.
#
# usage: bench/startup.sh [--orvo PATH] [--runs N] [--max-ratio R]
#   --orvo PATH     measure this binary; default: build the release preset
#                   into build/startup and measure that
#   --runs N        hyperfine runs per command (default 500)
#   --max-ratio R   fail when orvo's median wall time exceeds R times the C
#                   program's for any command line
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
orvo=""
runs=500
max_ratio=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --orvo) orvo=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --max-ratio) max_ratio=$2; shift 2 ;;
    *) echo "startup.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done

for tool in hyperfine python3 cc; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is needed" >&2; exit 1; }
done
command -v valgrind >/dev/null ||
  echo "startup.sh: no valgrind; instruction counts are left out" >&2

if [[ -z "$orvo" ]]; then
  cmake --preset release -B "$root/build/startup" >/dev/null
  cmake --build "$root/build/startup" --target orvo -j 8 >/dev/null
  orvo="$root/build/startup/orvo"
fi
orvo=$(cd "$(dirname "$orvo")" && pwd)/$(basename "$orvo")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The command lines measured, one a line; the empty argument is written ''.
labels=("list" "--help" "__complete ''")
argvs=("list" "--help" "__complete|")  # "|" separates arguments

split_args() {  # $1: "|"-separated arguments -> global array `args`
  IFS='|' read -r -a args <<<"$1"
  [[ "$1" == *"|" ]] && args+=("")
  return 0
}

# Capture what orvo writes under this very environment (stdin /dev/null,
# stdout and stderr not terminals, as under hyperfine), so that the C program
# writes the same bytes.
for i in "${!labels[@]}"; do
  split_args "${argvs[$i]}"
  set +e
  "$orvo" "${args[@]}" </dev/null >"$work/out$i" 2>"$work/err$i"
  echo $? >"$work/status$i"
  set -e
done

python3 - "$work" "${#labels[@]}" <<'EOF'
import sys, pathlib
work, count = pathlib.Path(sys.argv[1]), int(sys.argv[2])
def array(name, data):
    body = ",".join(str(b) for b in data) or "0"
    return f"static const unsigned char {name}[] = {{{body}}};\n"
text = "struct ReferenceCase { const unsigned char* out; unsigned long outSize;" \
       " const unsigned char* err; unsigned long errSize; int status; };\n"
cases = []
for i in range(count):
    out = (work / f"out{i}").read_bytes()
    err = (work / f"err{i}").read_bytes()
    status = int((work / f"status{i}").read_text())
    text += array(f"kOut{i}", out) + array(f"kErr{i}", err)
    cases.append(f"{{kOut{i}, {len(out)}, kErr{i}, {len(err)}, {status}}}")
text += "static const struct ReferenceCase kCases[] = {" + ", ".join(cases) + "};\n"
(work / "startup_reference_data.h").write_text(text)
EOF

ref="$work/startup_reference"
if ! cc -O2 -static -I"$work" -o "$ref" "$root/bench/startup_reference.c" 2>/dev/null; then
  echo "startup.sh: no static C library; the reference is linked dynamically" >&2
  cc -O2 -I"$work" -o "$ref" "$root/bench/startup_reference.c"
fi

# The comparison means nothing unless both sides write the same bytes.
for i in "${!labels[@]}"; do
  set +e
  "$ref" "$i" </dev/null >"$work/refout" 2>"$work/referr"
  status=$?
  set -e
  if ! cmp -s "$work/refout" "$work/out$i" || ! cmp -s "$work/referr" "$work/err$i" ||
     [[ $status -ne $(cat "$work/status$i") ]]; then
    echo "startup.sh: the reference does not reproduce orvo ${labels[$i]}" >&2
    exit 1
  fi
done

hyperfine_args=(-N --style none --warmup 50 --runs "$runs" --export-json "$work/wall.json")
hyperfine_args+=(-n "true" "/bin/true")
for i in "${!labels[@]}"; do
  hyperfine_args+=(-n "orvo ${labels[$i]}" "'$orvo' ${labels[$i]}")
  hyperfine_args+=(-n "C ${labels[$i]}" "'$ref' $i")
done
# Outlier warnings are expected on a shared machine; the medians below show
# how much they matter.
hyperfine "${hyperfine_args[@]}" >/dev/null 2>"$work/hyperfine.err" ||
  { cat "$work/hyperfine.err" >&2; exit 1; }

instructions() {  # command... -> instructions executed, dynamic loader included
  if ! command -v valgrind >/dev/null; then echo 0; return; fi
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null >/dev/null 2>"$work/cg" || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg"
}

# Peak resident set through time(1), whose own small size is all the child
# carries before exec: GNU time on Linux, the BSD one on macOS.
if /usr/bin/time -f '%M' true >/dev/null 2>&1; then
  time_kind=gnu
elif /usr/bin/time -l true >/dev/null 2>&1; then
  time_kind=bsd
else
  time_kind=none
  echo "startup.sh: no time(1) that reports memory; peak memory is left out" >&2
fi

peak_kib() {  # command... -> the least peak resident set of 5 runs, KiB
  local best="" kib=0
  for _ in 1 2 3 4 5; do
    case $time_kind in
      gnu) /usr/bin/time -f '%M' -o "$work/rss" "$@" </dev/null >/dev/null 2>&1 || true
           kib=$(tail -n 1 "$work/rss") ;;
      bsd) /usr/bin/time -l "$@" </dev/null >/dev/null 2>"$work/rss" || true
           kib=$(( $(sed -n 's/^ *\([0-9]*\) *maximum resident set size.*/\1/p' "$work/rss") / 1024 )) ;;
      none) kib=0 ;;
    esac
    [[ -z "$best" || $kib -lt $best ]] && best=$kib
  done
  echo "$best"
}

: >"$work/counts"
for i in "${!labels[@]}"; do
  split_args "${argvs[$i]}"
  printf '%s\t%s\t%s\t%s\n' \
    "$(instructions "$orvo" "${args[@]}")" "$(instructions "$ref" "$i")" \
    "$(peak_kib "$orvo" "${args[@]}")" "$(peak_kib "$ref" "$i")" >>"$work/counts"
done

python3 - "$work" "$max_ratio" "${labels[@]}" <<'EOF'
import json, sys, pathlib
work, max_ratio, labels = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3:]
results = {r["command"]: r for r in json.loads((work / "wall.json").read_text())["results"]}
counts = [line.split("\t") for line in (work / "counts").read_text().splitlines()]
true_median = results["true"]["median"]
print(f"{'command line':<16} {'orvo ms':>14} {'C ms':>14} {'ratio':>6} {'median':>6}"
      f" {'/bin/true':>9} {'orvo instr':>11} {'C instr':>9} {'orvo KiB':>9} {'C KiB':>6}")
worst = 0.0
for label, (oi, ci, om, cm) in zip(labels, counts):
    o, c = results[f"orvo {label}"], results[f"C {label}"]
    ratio = o["mean"] / c["mean"]
    median = o["median"] / c["median"]
    worst = max(worst, median)
    wall = lambda r: f"{r['mean']*1e3:.3f}±{r['stddev']*1e3:.3f}"
    print(f"{label:<16} {wall(o):>14} {wall(c):>14} {ratio:>6.2f} {median:>6.2f}"
          f" {o['median'] / true_median:>9.2f} {int(oi):>11,} {int(ci):>9,} {int(om):>9} {int(cm):>6}")
# "ratio" and "median" compare orvo with the C program (mean and median
# wall time), "/bin/true" its median with that of /bin/true. Means swing with
# other load on a shared machine; medians hold still.
print(f"worst ratio of median wall times: {worst:.2f}")
if max_ratio and worst > float(max_ratio):
    print(f"startup.sh: above the allowed ratio {max_ratio}", file=sys.stderr)
    sys.exit(1)
EOF
