#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time, one
# after the other, starting from its committed seed corpus. Fails when any
# target finds a crash, a sanitizer report, a leak, a timeout or a broken
# invariant; the input that did it is left in build/fuzz/findings/<target>/.
#
# Inputs that broke an invariant and still wait for a fix are kept in
# fuzz/reproducers/<target>/; replay one with build/fuzz/fuzz/<target> FILE.
# Once fixed, such a file moves into fuzz/corpus/<target>/ as a guard.
#
# usage: fuzz/run.sh SECONDS [TARGET...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
build="$root/build/fuzz"

cd "$root"
cmake --preset fuzz >/dev/null
# The configuration lists its own targets: some exist only where their
# libraries were found.
all=$(cat "$build/fuzz_targets.txt")
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || read -r -d '' -a targets <<<"$all" || true
cmake --build --preset fuzz --target "${targets[@]}"

failed=()
summary=()
for target in "${targets[@]}"; do
  # The committed corpus stays as it is; new inputs go to a scratch copy.
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$corpus" "$findings"
  mkdir -p "$corpus" "$findings"
  [[ -d "fuzz/corpus/$target" ]] && cp -r "fuzz/corpus/$target/." "$corpus/"
  log="$build/$target.log"
  echo "== $target: ${seconds}s"
  set +e
  # Standard output goes to the log, never to a terminal, so the programs
  # under test see the same plain stream on every machine.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 </dev/null
  status=$?
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  summary+=("$target: ${execs:-?} executions, exit status $status")
  if [[ $status -ne 0 ]] || compgen -G "$findings/*" >/dev/null; then
    failed+=("$target")
    grep -E 'ERROR|invariant broken|runtime error|Test unit written' "$log" | head -n 20 >&2 || true
    echo "   full log: $log" >&2
  fi
done

echo "== summary"
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz findings in: ${failed[*]}" >&2
  exit 1
fi
