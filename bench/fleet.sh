#!/usr/bin/env bash
# orvo against a fleet at a distance: test hosts in network namespaces of this
# run's own, each with its own sshd, behind links delayed both ways, each
# reaching a libvirt daemon with QEMU machines (a few running). For every
# one-way delay, machine count and host count it times, side by side:
#   orvo list           ORVO_CONNECT with every host's URI
#   virsh seq           `virsh list --all`, one host after another
#   virsh par           the same, every host at once
#   ssh alone           `ssh HOST true`, every host at once
#   least               the round trips a listing cannot avoid, times the
#                       round trip measured with ping
# once with plain ssh and once with ssh connection sharing (ControlMaster,
# warmed by a first untimed run). Every timed listing is checked (exit status,
# every host's every machine listed); one that is not right shows FAIL.
# It reports; it asserts nothing. Needs root, vde2, iproute2, iputils-ping,
# openssh-server, libvirtd and QEMU (tools/install-deps.sh).
#
# usage: bench/fleet.sh [options]
#   --build DIR       a build tree with orvo, orvo-libvirt and
#                     orvo-libvirt-fixture (default: build/default, or $ORVO_BUILD)
#   --delays "MS..."  one-way delays in ms (default: 50, a round trip of
#                     100 ms; "0 10 50" is the full run, and two or more
#                     give the round trips each figure grows by)
#   --hosts "N..."    host counts (default: "1 8 32 64")
#   --machines "N..." machines behind each host (default: "10 1000")
#   --running N       of which running, per daemon (default: 2)
#   --daemons FORM    per-host: a daemon for each host (default); shared: one
#                     daemon behind every host, the cheap form
#   --ssh "MODE..."   plain, shared or both (default: "plain shared")
#   --runs N          timed runs of orvo list and of ssh alone, the median
#                     shown (default: 3); virsh, the slow reference, runs once
#   --budget S        a virsh figure expected to take longer than S seconds is
#                     estimated instead of run, marked "~" (default: 30)
#   --all-virsh       run every virsh figure, whatever it takes
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
fleet_dir="$root/bench/fleet"
build=${ORVO_BUILD:-$root/build/default}
delays=50
host_counts="1 8 32 64"
machine_counts="10 1000"
running=2
form=per-host
ssh_modes="plain shared"
runs=3
budget=30
all_virsh=0
# usage STATUS: the usage lines above, on standard output after --help.
usage() {
  local text
  text=$(sed -n '/^# usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//')
  if [[ $1 -eq 0 ]]; then echo "$text"; else echo "$text" >&2; fi
  exit "$1"
}
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --delays) delays=$2; shift 2 ;;
    --hosts) host_counts=$2; shift 2 ;;
    --machines) machine_counts=$2; shift 2 ;;
    --running) running=$2; shift 2 ;;
    --daemons) form=$2; shift 2 ;;
    --ssh) ssh_modes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --budget) budget=$2; shift 2 ;;
    --all-virsh) all_virsh=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "fleet.sh: unknown argument: $1" >&2; usage 64 ;;
  esac
done
[[ $form == per-host || $form == shared ]] || { echo "fleet.sh: --daemons per-host or shared" >&2; exit 64; }
for mode in $ssh_modes; do
  [[ $mode == plain || $mode == shared ]] || { echo "fleet.sh: --ssh takes plain and shared" >&2; exit 64; }
done

if [[ $(id -u) -ne 0 ]]; then
  echo "fleet.sh: must run as root (network namespaces, taps, sshd as root)" >&2
  exit 1
fi
for tool in vde_switch wirefilter ip bridge ping ssh ssh-keygen /usr/sbin/sshd virsh libvirtd setsid nsenter; do
  command -v "$tool" >/dev/null || { echo "fleet.sh: $tool is needed (tools/install-deps.sh)" >&2; exit 1; }
done
orvo="$build/orvo"
helper="$build/libexec/orvo/orvo-libvirt"
fixture="$build/tests/support/orvo-libvirt-fixture"
for program in "$orvo" "$helper" "$fixture"; do
  if [[ ! -x $program ]]; then
    echo "fleet.sh: $program is missing: build it first" >&2
    echo "  (cmake --preset default && cmake --build --preset default --target orvo orvo-libvirt orvo-libvirt-fixture)" >&2
    exit 1
  fi
done

for n in $delays $host_counts $machine_counts $running $runs $budget; do
  [[ $n =~ ^[0-9]+$ ]] || { echo "fleet.sh: not a whole number: $n" >&2; exit 64; }
done
# Ascending, so that one host's figures come first and serve the estimates.
read -r -a list <<<"$host_counts"
host_counts=$(printf '%s\n' "${list[@]}" | sort -nu | tr '\n' ' ')
host_counts=${host_counts% }
max_hosts=${host_counts##* }
if ((${host_counts%% *} < 1 || max_hosts > 200)); then
  echo "fleet.sh: host counts must lie in 1..200" >&2
  exit 64
fi

# shellcheck source=bench/fleet/hosts.sh
source "$fleet_dir/hosts.sh"
# shellcheck source=bench/fleet/daemons.sh
source "$fleet_dir/daemons.sh"
# shellcheck source=bench/fleet/measure.sh
source "$fleet_dir/measure.sh"

# Names of this run's own: a tag no namespace has yet. The addresses are the
# same in every run: each run's network is in namespaces of its own.
tag=""
for _ in $(seq 50); do
  candidate="fb$(printf '%04d' $((RANDOM % 10000)))"
  if ! ip netns list | grep -q "^${candidate}[ch]"; then
    tag=$candidate
    break
  fi
done
[[ -n $tag ]] || { echo "fleet.sh: no free namespace names" >&2; exit 1; }
net=10.200.0

# A short path: it holds the ssh control sockets (at most 108 bytes).
run=$(mktemp -d /tmp/fleet.XXXXXX)
cleanup() {
  set +e
  trap '' INT TERM HUP
  local job
  for job in $(jobs -p); do kill -TERM "$job" 2>/dev/null; done
  daemons_down
  hosts_down
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The round trips a listing cannot avoid: TCP's handshake, ssh up to an open
# channel (banner, key exchange, new keys and service request, "none", the
# key query, the signature, the channel), and libvirt's: four to open the
# connection, the machine and pool listings together, then every machine's
# and pool's details together. Over a shared connection ssh needs only the
# channel. Large replies add TCP slow start (an initial window of ten
# segments, doubling each round trip).
least_ssh_plain=8 least_ssh_shared=1 least_libvirt=6
slow_start_rounds() { awk -v b="$1" 'BEGIN { k = 0; w = 10 * 1448; s = w; while (s < b) { w *= 2; s += w; k++ } print k }'; }

results="$run/results"
: >"$results"
# record MACHINES MODE DELAY RTT HOSTS KIND VALUE
record() { echo "$*" >>"$results"; }
# lookup MACHINES MODE DELAY HOSTS KIND: a recorded value ("" if none).
lookup() { awk -v k="$1 $2 $3 $4 $5" '$1" "$2" "$3" "$5" "$6 == k { v = $7 } END { print v }' "$results"; }

fmt_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    e = (a ~ /^~/ || b ~ /^~/) ? "~" : ""; sub(/^~/, "", a); sub(/^~/, "", b)
    if (a == "FAIL" || b == "FAIL" || a == "-" || b + 0 == 0) { print "-"; exit }
    printf "%s%.2fx\n", e, a / b }'
}
row_format='%7s %9s %8s %6s %5s %9s %10s %10s %9s %7s %8s %9s %9s\n'
header() {
  # shellcheck disable=SC2059
  printf "$row_format" one-way "rtt ms" machines ssh hosts "orvo list" "virsh seq" "virsh par" "ssh alone" least \
    orvo/ssh "par/ssh" "seq/ssh"
}

echo "== fleet.sh (scripts at $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')): the binaries of $build"
echo "   daemons: $form ($([[ $form == per-host ]] && echo "one libvirt daemon behind each host" ||
  echo "one libvirt daemon behind every host")), $running machines running in each"
echo "   hosts: $host_counts; one-way delays: $delays ms; machines: $machine_counts; ssh: $ssh_modes; runs: $runs"
echo "   network $net.0/24 in namespaces ${tag}*, files in $run; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"

started=$SECONDS
hosts_prepare
for ((i = 1; i <= max_hosts; i++)); do host_up "$i"; done
echo "   $max_hosts hosts up in $((SECONDS - started)) s"
mkdir -p "$run/out"

for machines in $machine_counts; do
  started=$SECONDS
  daemons_up "$machines" "$running" "$max_hosts" "$form"
  uris_up "$max_hosts"
  echo
  echo "== $machines machines behind each host: daemons up in $((SECONDS - started)) s"
  socket_uri="qemu+unix:///session?socket=$(cat "$run/hosts/1/socket")"
  calls_helper=$(calls "$helper" "$socket_uri")
  calls_virsh=$(calls virsh -c "$socket_uri" list --all)
  echo "   libvirt calls per host: orvo-libvirt $calls_helper, virsh list --all $calls_virsh"

  for delay in $delays; do
    masters_stop
    hosts_delay "$delay" "$max_hosts"
    read -r rtt_lo rtt rtt_hi < <(ping_hosts "$max_hosts")
    echo
    echo "-- one-way $delay ms: round trip $rtt ms (hosts from $rtt_lo to $rtt_hi ms, 20 pings each, all at once)"
    for mode in $ssh_modes; do
      # Untimed: starts the shared connections (with ControlMaster), and
      # measures what one listing carries back, for the slow-start rounds.
      run_ssh "$max_hosts" "$mode"
      check_ssh "$max_hosts" 0
      [[ -z $why ]] || echo "fleet.sh: warming ssh ($mode): $why" >&2
      rx0=$(in_client cat "/sys/class/net/${tag}v1/statistics/rx_bytes")
      run_orvo 1 "$mode"
      rx1=$(in_client cat "/sys/class/net/${tag}v1/statistics/rx_bytes")
      bytes=$((rx1 - rx0))
      slow=$(slow_start_rounds "$bytes")
      base=$least_ssh_plain
      [[ $mode == shared ]] && base=$least_ssh_shared
      least=$(awk -v r="$rtt" -v n="$((base + least_libvirt + slow))" 'BEGIN { printf "%.2f", n * r / 1000 }')
      echo "   ssh $mode: one listing brings $((bytes / 1024)) KiB back ($slow slow-start rounds);" \
        "least = ($base ssh + $least_libvirt libvirt + $slow) round trips = $least s"
      measure "$runs" ssh 1 "$mode" 0
      ssh_one=$figure
      header
      for hosts in $host_counts; do
        measure "$runs" orvo "$hosts" "$mode" "$machines"
        orvo_t=$figure
        ssh_t=$ssh_one
        if ((hosts > 1)); then
          measure "$runs" ssh "$hosts" "$mode" 0
          ssh_t=$figure
        fi
        # One host's `virsh list --all`: ssh, then its calls one after another.
        one=$(awk -v s="$ssh_one" -v c="$calls_virsh" -v r="$rtt" 'BEGIN { printf "%.2f", s + c * r / 1000 }')
        if [[ $all_virsh -eq 1 ]] || awk -v e="$one" -v b="$budget" 'BEGIN { exit !(e <= b) }'; then
          measure 1 virsh_par "$hosts" "$mode" "$machines"
          par_t=$figure
        else
          par_t="~$one"
        fi
        per_host=$(lookup "$machines" "$mode" "$delay" 1 virsh_seq)
        [[ -n $per_host && $per_host != FAIL && $per_host != ~* ]] || per_host=$one
        seq_est=$(awk -v p="$per_host" -v n="$hosts" 'BEGIN { printf "%.2f", p * n }')
        if [[ $all_virsh -eq 1 ]] || awk -v e="$seq_est" -v b="$budget" 'BEGIN { exit !(e <= b) }'; then
          measure 1 virsh_seq "$hosts" "$mode" "$machines"
          seq_t=$figure
        else
          seq_t="~$seq_est"
        fi
        for kind in orvo ssh virsh_par virsh_seq least; do
          case $kind in
            orvo) v=$orvo_t ;; ssh) v=$ssh_t ;; virsh_par) v=$par_t ;; virsh_seq) v=$seq_t ;; least) v=$least ;;
          esac
          record "$machines" "$mode" "$delay" "$rtt" "$hosts" "$kind" "$v"
        done
        # shellcheck disable=SC2059
        printf "$row_format" "$delay ms" "$rtt" "$machines" "$mode" "$hosts" "$orvo_t" "$seq_t" "$par_t" "$ssh_t" \
          "$least" "$(fmt_ratio "$orvo_t" "$ssh_t")" "$(fmt_ratio "$par_t" "$ssh_t")" "$(fmt_ratio "$seq_t" "$ssh_t")" \
          | tee -a "$run/table"
      done
      masters_stop
    done
  done
  daemons_down
done

echo
echo "== all figures (seconds; orvo and ssh alone the median of $runs runs, virsh one run; \"~\" estimated, not run:"
echo "   ssh alone plus virsh's calls times the round trip for one host, that times the hosts one after another;"
echo "   FAIL: a run did not list everything)"
header
cat "$run/table"

# Round trips each figure of one host grows by per round trip of delay,
# between the smallest and the largest delay measured; with one delay, the
# figure over the round trip, which counts local work as round trips too.
# With more hosts the cores they share, not the delay, set the figures.
read -r -a delay_list <<<"$delays"
lo=${delay_list[0]} hi=${delay_list[-1]}
echo
if ((${#delay_list[@]} > 1)); then
  echo "== round trips, one host: (figure at $hi ms - figure at $lo ms) / (round trip at $hi ms - at $lo ms)"
else
  echo "== round trips, one host, at most: figure / round trip (local work counted as round trips too)"
fi
awk -v lo="$lo" -v hi="$hi" '
  $5 != 1 { next }
  $3 == lo { t_lo[$1" "$2" "$6] = $7; r_lo[$1" "$2" "$6] = $4 }
  $3 == hi { t_hi[$1" "$2" "$6] = $7; r_hi[$1" "$2" "$6] = $4; order[++n] = $1" "$2" "$6 }
  END {
    printf "%8s %6s %10s %8s\n", "machines", "ssh", "command", "trips"
    for (i = 1; i <= n; i++) {
      k = order[i]; split(k, f, " ")
      a = t_lo[k]; b = t_hi[k]
      if (a ~ /^~|FAIL/ || b ~ /^~|FAIL/) continue
      if (lo == hi) trips = b * 1000 / r_hi[k]
      else if (r_hi[k] == r_lo[k]) continue
      else trips = (b - a) * 1000 / (r_hi[k] - r_lo[k])
      printf "%8s %6s %10s %8.1f\n", f[1], f[2], f[3], trips
    }
  }' "$results"
echo
echo "   finished in $((SECONDS / 60)) min $((SECONDS % 60)) s"
