#!/usr/bin/env bash
# orvo against real libvirt daemons with QEMU machines (the tests' private
# daemons, tests/support/libvirt_daemon.h), side by side with virsh:
#   1. `orvo list` and `virsh list --all` on one daemon with many machines, a
#      few of them running, and on one with twenty machines, all running, over
#      the daemon's socket and over ssh;
#   2. the requests orvo-libvirt sends the daemon for 10, for 20 running and
#      for many machines (from libvirt's client debug log), beside virsh's;
#   3. eight URIs at once against one, and virsh in a loop over the same eight;
#   4. the same listings 100 ms away (bench/delay_proxy.py holds each byte
#      50 ms in each direction in front of a daemon's socket): time over the
#      round trip is about the number of round trips one after another.
# It reports; it asserts nothing. Needs root, libvirtd, QEMU, sshd, hyperfine,
# python3.
#
# usage: bench/libvirt.sh [--build DIR] [--machines N] [--runs N] [--no-ssh]
#   --build DIR     a configured build tree (default: build/default); the
#                   programs needed are built in it first
#   --machines N    machines on the big daemon (default 1000), 3 of them running
#   --runs N        hyperfine runs per command (default 20)
#   --no-ssh        leave out the measurements over ssh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/default"
machines=1000
runs=20
ssh=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --machines) machines=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --no-ssh) ssh=0; shift ;;
    *) echo "libvirt.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done
for tool in hyperfine virsh python3; do
  command -v "$tool" >/dev/null || { echo "libvirt.sh: $tool is needed" >&2; exit 1; }
done

cmake --build "$build" --target orvo orvo-libvirt orvo-libvirt-fixture >/dev/null
orvo="$build/orvo"
helper="$build/libexec/orvo/orvo-libvirt"
fixture="$build/tests/support/orvo-libvirt-fixture"

work=$(mktemp -d)
fixtures=()
proxies=()
cleanup() {
  for pid in "${proxies[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A fixture stops its daemons when its standard input ends.
  for fd in "${fixtures[@]}"; do eval "exec $fd>&-"; done
  wait
  rm -rf "$work"
}
trap cleanup EXIT

# without_fixtures COMMAND...: runs it holding none of the fixtures' input
# pipes, so that every fixture ends as soon as this script does, whatever is
# still running.
without_fixtures() (
  for fd in "${fixtures[@]}"; do eval "exec $fd>&-"; done
  exec "$@"
)
# launch_fixture NAME ARGS...: starts a fixture; await_fixture NAME waits
# until it is ready.
pids=()
launch_fixture() {
  local name=$1
  shift
  mkfifo "$work/$name.in"
  without_fixtures "$fixture" "$@" <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=("$name=$!")
  local fd
  exec {fd}>"$work/$name.in"
  fixtures+=("$fd")
}
await_fixture() {
  local name=$1 entry pid=""
  for entry in "${pids[@]}"; do [[ ${entry%%=*} == "$name" ]] && pid=${entry#*=}; done
  until grep -qx ready "$work/$name.out" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "libvirt.sh: fixture $name failed:" >&2
      cat "$work/$name.err" >&2
      exit 1
    fi
    sleep 0.2
  done
}
# fixture_uri NAME KEY: the URI the fixture printed as KEY=URI.
fixture_uri() { sed -n "s/^$2=//p" "$work/$1.out"; }

ssh_flag=()
[[ $ssh -eq 1 ]] && ssh_flag=(--ssh)
echo "== starting daemons: $machines machines (3 running), 20 machines (all running), and nine of 10 machines (3 running)"
started=$SECONDS
launch_fixture big --machines "$machines" --running 3 "${ssh_flag[@]}"
launch_fixture small --machines 10 --running 3 "${ssh_flag[@]}"
launch_fixture busy --machines 20 --running 20 "${ssh_flag[@]}"
for h in 1 2 3 4 5 6 7 8; do launch_fixture "host$h" --machines 10 --running 3 "${ssh_flag[@]}"; done
for name in big small busy host1 host2 host3 host4 host5 host6 host7 host8; do await_fixture "$name"; done
echo "   up in $((SECONDS - started)) s"
big_uri=$(fixture_uri big uri)
big_ssh_uri=$(fixture_uri big ssh_uri)
small_uri=$(fixture_uri small uri)
busy_uri=$(fixture_uri busy uri)
busy_ssh_uri=$(fixture_uri busy ssh_uri)

hf() { without_fixtures hyperfine --style basic --warmup 2 --runs "$runs" -N "$@" 2>&1 | grep -v '^ *$'; }
hf_shell() { without_fixtures hyperfine --style basic --warmup 2 --runs "$runs" "$@" 2>&1 | grep -v '^ *$'; }

echo
echo "== 1. one daemon, $machines machines: orvo list and virsh list --all"
hf -n "orvo list (socket)" "env ORVO_CONNECT=$big_uri $orvo list" \
   -n "virsh list --all (socket)" "virsh -c $big_uri list --all"
if [[ $ssh -eq 1 ]]; then
  hf -n "orvo list (ssh)" "env ORVO_CONNECT=$big_ssh_uri $orvo list" \
     -n "virsh list --all (ssh)" "virsh -c $big_ssh_uri list --all"
fi
echo "-- twenty machines, all running"
hf -n "orvo list, 20 running (socket)" "env ORVO_CONNECT=$busy_uri $orvo list" \
   -n "virsh list --all, 20 running (socket)" "virsh -c $busy_uri list --all"
if [[ $ssh -eq 1 ]]; then
  hf -n "orvo list, 20 running (ssh)" "env ORVO_CONNECT=$busy_ssh_uri $orvo list" \
     -n "virsh list --all, 20 running (ssh)" "virsh -c $busy_ssh_uri list --all"
fi

# requests LOG: the calls in a libvirt client debug log (a message sent of
# type 0 is a call), each under the API function that sent it.
requests() {
  awk '/ debug : vir(Connect|Domain|StoragePool|StorageVol|Node|Network)[A-Za-z]*:/ {
         match($0, / debug : vir[A-Za-z]+:/); api[$3] = substr($0, RSTART + 9, RLENGTH - 10)
       }
       /RPC_CLIENT_MSG_TX_QUEUE/ && / type=0 / {
         match($0, /proc=[0-9]+/); print (api[$3] ? api[$3] : "?") " (" substr($0, RSTART, RLENGTH) ")"
       }' "$1" | sort | uniq -c
}
# count PROGRAM... : runs it with libvirt's client debug log and prints the
# number of calls it sent.
count() {
  local log="$work/debug.log"
  rm -f "$log"
  LIBVIRT_DEBUG=1 LIBVIRT_LOG_OUTPUTS="1:file:$log" without_fixtures "$@" >/dev/null 2>&1
  grep -c 'RPC_CLIENT_MSG_TX_QUEUE.* type=0 ' "$log"
}

echo
echo "== 2. requests to the daemon (libvirt client debug log)"
printf '%-26s %12s %12s %12s\n' "" "10 (3 run)" "20 (20 run)" "$machines (3 run)"
printf '%-26s %12s %12s %12s\n' "orvo-libvirt URI" "$(count "$helper" "$small_uri")" \
  "$(count "$helper" "$busy_uri")" "$(count "$helper" "$big_uri")"
printf '%-26s %12s %12s %12s\n' "virsh list --all" "$(count virsh -c "$small_uri" list --all)" \
  "$(count virsh -c "$busy_uri" list --all)" "$(count virsh -c "$big_uri" list --all)"
echo "orvo-libvirt's calls, 20 machines running:"
count "$helper" "$busy_uri" >/dev/null
requests "$work/debug.log"
echo "orvo-libvirt's calls, $machines machines:"
count "$helper" "$big_uri" >/dev/null
requests "$work/debug.log"

# ssh_true URI: the ssh wrapper, port and key of a fixture's ssh URI, for a
# plain "ssh true" beside the listings: what ssh alone costs.
ssh_true() {
  local uri=$1 port key wrapper
  port=${uri#*127.0.0.1:}; port=${port%%/*}
  key=${uri#*keyfile=}; key=${key%%&*}
  wrapper=${uri#*command=}; wrapper=${wrapper%%&*}
  printf '%s -p %s -i %s root@127.0.0.1 true' "$wrapper" "$port" "$key"
}
eight() { local u=$1 s=$1; for _ in 2 3 4 5 6 7 8; do s+=" $u"; done; printf '%s' "$s"; }
loop() {
  local uri script="true"
  for uri in "$@"; do script+="; virsh -c '$uri' list --all >/dev/null"; done
  printf '%s' "$script"
}
# compare_eight LABEL ONE EIGHT...: orvo list with the first URI, with all
# eight at once, and virsh over the eight one after another.
compare_eight() {
  local label=$1
  shift
  local all="$*"
  hf_shell -n "orvo list, 1 URI ($label)" "ORVO_CONNECT='$1' $orvo list" \
     -n "orvo list, 8 URIs ($label)" "ORVO_CONNECT='$all' $orvo list" \
     -n "virsh list --all, 8 in a loop ($label)" "$(loop "$@")"
}

echo
echo "== 3. eight URIs at once against one"
echo "   (the load average now: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors)"
hosts=() ssh_hosts=()
for h in 1 2 3 4 5 6 7 8; do
  hosts+=("$(fixture_uri "host$h" uri)")
  ssh_hosts+=("$(fixture_uri "host$h" ssh_uri)")
done
echo "-- eight daemons of 10 machines, socket"
compare_eight "8 daemons" "${hosts[@]}"
if [[ $ssh -eq 1 ]]; then
  echo "-- eight daemons of 10 machines, ssh (one sshd each)"
  compare_eight "8 daemons, ssh" "${ssh_hosts[@]}"
  plain=$(ssh_true "${ssh_hosts[0]}")
  hf_shell -n "ssh true, 1" "$plain" -n "ssh true, 8 at once" "for i in 1 2 3 4 5 6 7 8; do $plain & done; wait"
fi
echo "-- one daemon eight times, 10 machines and $machines machines"
read -r -a small_eight <<<"$(eight "$small_uri")"
read -r -a big_eight <<<"$(eight "$big_uri")"
compare_eight "10 machines" "${small_eight[@]}"
compare_eight "$machines machines" "${big_eight[@]}"

echo
echo "== 4. 100 ms away: a proxy holding each byte 50 ms each way in front of the daemon's socket"
hf_far() { without_fixtures hyperfine --style basic --warmup 1 --runs 5 -N "$@" 2>&1 | grep -v '^ *$'; }
# far NAME: starts a delaying proxy in front of the fixture's socket and sets
# far_uri to the URI through it.
far() {
  local name=$1 uri
  uri=$(fixture_uri "$name" uri)
  # A subshell of its own that becomes the proxy, so that $! is the proxy's
  # pid (a function run in the background would fork once more).
  (
    for fd in "${fixtures[@]}"; do eval "exec $fd>&-"; done
    exec python3 "$root/bench/delay_proxy.py" "$work/$name.far" "${uri#*socket=}" 50 >"$work/$name.far.log" 2>&1
  ) &
  proxies+=("$!")
  until [[ -S $work/$name.far ]]; do sleep 0.1; done
  far_uri="qemu+unix:///session?socket=$work/$name.far"
}
for name in small busy big; do
  far "$name"
  commands=(-n "orvo-libvirt, 100 ms ($name)" "$helper $far_uri"
            -n "orvo list, 100 ms ($name)" "env ORVO_CONNECT=$far_uri $orvo list")
  # virsh asks for each machine's state in turn: a thousand round trips.
  [[ $name == big ]] || commands+=(-n "virsh list --all, 100 ms ($name)" "virsh -c $far_uri list --all")
  hf_far "${commands[@]}"
done
