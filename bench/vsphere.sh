#!/usr/bin/env bash
# orvo-vsphere against the tests' vSphere API simulator
# (tests/vsphere_simulator), side by side in one run with the other ways to
# list the same machines:
#   1. an ESXi model of many machines: orvo-vsphere, orvo-libvirt with esx://
#      (libvirt's ESX driver) and `virsh list --all` (the same driver, names
#      and states only);
#   2. a vCenter model of 10,000 machines: orvo-vsphere and Debian's pyVmomi
#      listing the same properties the efficient way (bench/vsphere_list.py);
#      orvo-vsphere's peak memory there;
#   3. the requests of one listing of 10 and of 10,000 machines (the
#      simulator's request log);
#   4. the round trips of one listing, 50 ms away in each direction
#      (bench/delay_proxy.py in front of the simulator): time over the round
#      trip, beside TCP + TLS + the requests.
# It reports; it asserts nothing. Needs hyperfine, virsh, python3-pyvmomi and
# the simulator (golang-go, golang-github-vmware-govmomi-dev).
#
# usage: bench/vsphere.sh [--build DIR] [--esx N] [--vcenter N] [--runs N] [--delay MS]
#   --build DIR   a configured build tree (default: build/default)
#   --esx N       machines of the ESXi model (default 500)
#   --vcenter N   machines of the vCenter model (default 10000)
#   --runs N      hyperfine runs per command (default 10)
#   --delay MS    one way, for the round trips (default 50)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/default"
esx=500
vcenter=10000
runs=10
delay=50
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --esx) esx=$2; shift 2 ;;
    --vcenter) vcenter=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    *) echo "vsphere.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done
for tool in hyperfine virsh python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "vsphere.sh: $tool is needed" >&2; exit 1; }
done

cmake --build "$build" --target orvo-libvirt orvo-vsphere orvo-vsphere-simulator >/dev/null
vsphere="$build/libexec/orvo/orvo-vsphere"
libvirt="$build/libexec/orvo/orvo-libvirt"
simulator="$build/tests/vsphere_simulator/bin/orvo-vsphere-simulator"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Credentials for both paths, readable by their owner only.
printf 'machine 127.0.0.1 login user password pass\n' >"$work/netrc"
printf '[credentials-sim]\nusername=user\npassword=pass\n\n[auth-esx-127.0.0.1]\ncredentials=sim\n' >"$work/auth.conf"
chmod 600 "$work/netrc" "$work/auth.conf"
export NETRC="$work/netrc" LIBVIRT_AUTH_FILE="$work/auth.conf"
unset https_proxy HTTPS_PROXY all_proxy ALL_PROXY

# start NAME MODEL MACHINES [ARGS...]: a simulator in $work/NAME; sets $port.
start() {
  local name=$1 model=$2 machines=$3
  shift 3
  local dir="$work/$name"
  mkdir -p "$dir/tmp"
  local args=(--url-file "$dir/url" --sessions-file "$dir/sessions" --tmpdir "$dir/tmp" --model "$model"
    --page-size 1000 --request-log "$dir/requests" "$@")
  if [[ $model == vcenter ]]; then
    # One standalone host and one cluster, each with half the machines.
    args+=(--hosts 1 --clusters 1 --machines $((machines / 2)))
  else
    args+=(--machines "$machines")
  fi
  "$simulator" "${args[@]}" </dev/null >"$dir/log" 2>&1 &
  pids+=($!)
  local waited=0
  until [[ -s "$dir/url" ]]; do
    sleep 0.1
    waited=$((waited + 1))
    [[ $waited -lt 1200 ]] || { echo "vsphere.sh: the simulator did not start:" >&2; cat "$dir/log" >&2; exit 1; }
  done
  port=$(sed 's|.*:\([0-9]*\)/sdk.*|\1|' "$dir/url")
}

# mean COMMAND...: hyperfine's mean in seconds.
mean() {
  hyperfine --runs "$runs" --warmup 1 -N --export-json "$work/h.json" "$@" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/h.json"
}

ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }

echo "== ESXi model, $esx machines"
start esx esx "$esx"
esx_port=$port
t_vsphere=$(mean "$vsphere vsphere://127.0.0.1:$esx_port?no_verify=1")
t_libvirt=$(mean "$libvirt esx://127.0.0.1:$esx_port/?no_verify=1")
t_virsh=$(mean "virsh -q -c esx://127.0.0.1:$esx_port/?no_verify=1 list --all")
echo "orvo-vsphere          ${t_vsphere} s   $(ratio "$t_vsphere" "$t_virsh")x virsh (goal: <= 0.3x)"
echo "orvo-libvirt esx://   ${t_libvirt} s   $(ratio "$t_libvirt" "$t_virsh")x virsh"
echo "virsh list --all      ${t_virsh} s"
lines_vsphere=$("$vsphere" "vsphere://127.0.0.1:$esx_port?no_verify=1" | wc -l)
lines_libvirt=$("$libvirt" "esx://127.0.0.1:$esx_port/?no_verify=1" 2>/dev/null | wc -l)
echo "machines listed: orvo-vsphere $lines_vsphere, orvo-libvirt $lines_libvirt"

echo "== vCenter model, $vcenter machines"
start vc vcenter "$vcenter"
vc_port=$port
t_vsphere=$(mean "$vsphere vsphere://127.0.0.1:$vc_port?no_verify=1")
t_pyvmomi=$(mean "/usr/bin/python3 $root/bench/vsphere_list.py $vc_port user pass")
echo "orvo-vsphere          ${t_vsphere} s   $(ratio "$t_vsphere" "$t_pyvmomi")x pyVmomi (goals: <= 0.5x, <= 1.5 s)"
echo "pyVmomi               ${t_pyvmomi} s"
lines_vsphere=$("$vsphere" "vsphere://127.0.0.1:$vc_port?no_verify=1" | wc -l)
lines_pyvmomi=$(/usr/bin/python3 "$root/bench/vsphere_list.py" "$vc_port" user pass | wc -l)
echo "machines listed: orvo-vsphere $lines_vsphere, pyVmomi $lines_pyvmomi"
peak=$( { /usr/bin/time -f '%M' "$vsphere" "vsphere://127.0.0.1:$vc_port?no_verify=1" >/dev/null; } 2>&1 | tail -1)
echo "orvo-vsphere peak memory: $((peak / 1024)) MiB ($peak KiB; goal: <= 64 MiB)"

echo "== requests of one listing"
# requests_of NAME URI: the methods one run sent, by the simulator's log.
requests_of() {
  local log="$work/$1/requests" before
  before=$(wc -l <"$log")
  "$vsphere" "$2" >/dev/null
  tail -n +$((before + 1)) "$log" | awk '!($1 in n) { order[++k] = $1 } { n[$1]++ } END { for (i = 1; i <= k; i++) printf "%s %d, ", order[i], n[order[i]] }' | sed 's/, $//'
  echo " (total $(($(wc -l <"$log") - before)))"
}
start small vcenter 10
small_port=$port
echo "10 machines:     $(requests_of small "vsphere://127.0.0.1:$small_port?no_verify=1")"
echo "$vcenter machines: $(requests_of vc "vsphere://127.0.0.1:$vc_port?no_verify=1")"

echo "== round trips, ${delay} ms one way"
proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$root/bench/delay_proxy.py" "127.0.0.1:$proxy_port" "127.0.0.1:$small_port" "$delay" </dev/null >/dev/null 2>&1 &
pids+=($!)
until python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$proxy_port" 2>/dev/null; do
  sleep 0.1
done
t_near=$(mean "$vsphere vsphere://127.0.0.1:$small_port?no_verify=1")
t_far=$(mean "$vsphere vsphere://127.0.0.1:$proxy_port?no_verify=1")
before=$(wc -l <"$work/small/requests")
"$vsphere" "vsphere://127.0.0.1:$proxy_port?no_verify=1" >/dev/null
sent=$(($(wc -l <"$work/small/requests") - before))
tls=$(openssl s_client -connect "127.0.0.1:$small_port" </dev/null 2>/dev/null | sed -n 's/^ *Protocol *: *//p;s/^New, \(TLSv[0-9.]*\),.*/\1/p' | head -1)
trips=$(python3 -c "import sys; print('%.1f' % ((float(sys.argv[1]) - float(sys.argv[2])) / (2 * float(sys.argv[3]) / 1000)))" "$t_far" "$t_near" "$delay")
# TCP costs one round trip (the proxy takes the connection at once, so its
# handshake is not delayed here); TLS 1.3 one, TLS 1.2 two.
handshake=$([[ $tls == TLSv1.3 ]] && echo 1 || echo 2)
echo "near ${t_near} s, far ${t_far} s: $trips round trips; TCP 1 + TLS ($tls) $handshake + requests $sent = $((1 + handshake + sent)) (goal: within 2)"
