# shellcheck shell=bash disable=SC2154,SC2317
# Timed commands against the test hosts, sourced by bench/fleet.sh. Every run
# is checked: a listing that missed a host or a machine, or failed, makes its
# figure "FAIL" (and the reason goes to standard error), never a number.

# uris_up COUNT: host I's daemon over ssh, through the run's own ssh wrapper,
# in ${uris_plain[I]} and ${uris_shared[I]}; its address in ${ips[I]}.
# shellcheck disable=SC2034 # read through a name reference, uris_$mode
uris_plain=() uris_shared=() ips=()
uris_up() {
  local i socket
  for ((i = 1; i <= $1; i++)); do
    ips[i]=$(host_ip "$i")
    socket=$(cat "$run/hosts/$i/socket")
    uris_plain[i]="qemu+ssh://root@${ips[i]}/session?socket=$socket&command=$run/ssh/ssh-plain"
    uris_shared[i]="qemu+ssh://root@${ips[i]}/session?socket=$socket&command=$run/ssh/ssh-shared"
  done
}

# client COMMAND...: runs it in the client's namespace with nothing of the
# user's: no configuration
# directory, no agent, no default URI; and ends it if it hangs, so that a
# broken link cannot hold the run (in the foreground: Ctrl-C reaches it).
client() {
  timeout --foreground 900 nsenter --net="/run/netns/${tag}c" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" \
    XDG_CACHE_HOME="$run/home/.cache" XDG_RUNTIME_DIR="$run/home/run" LC_ALL=C.UTF-8 "$@"
}


# table_rows FILE: the rows of orvo's table (the lines after its rule).
table_rows() { awk 'ruled && NF { n++ } /^─/ { ruled = 1 } END { print n + 0 }' "$1"; }

# check_listing FILE_BASE STATUS HOSTS MACHINES: "" when the listing shows every
# machine of every host and nothing failed, else why not.
check_listing() {
  local base=$1 status=$2 hosts=$3 machines=$4
  if [[ $status -ne 0 ]]; then
    echo "exit status $status: $(grep -m1 . "$base.err")"
    return
  fi
  if grep -q . "$base.err"; then
    echo "standard error: $(grep -m1 . "$base.err")"
    return
  fi
  local rows
  rows=$(table_rows "$base.out")
  if [[ $rows -ne $((hosts * machines)) ]]; then
    echo "$rows rows, not $((hosts * machines))"
    return
  fi
  # With one URI there is no Host column.
  ((hosts > 1)) || return 0
  local i n
  for ((i = 1; i <= hosts; i++)); do
    n=$(awk -v ip="${ips[i]}" 'ruled && $NF == ip { n++ } /^─/ { ruled = 1 } END { print n + 0 }' "$base.out")
    if [[ $n -ne $machines ]]; then
      echo "host ${ips[i]}: $n rows, not $machines"
      return
    fi
  done
}

# check_virsh FILE STATUS MACHINES
check_virsh() {
  if [[ $2 -ne 0 ]]; then
    echo "exit status $2: $(grep -m1 . "$1")"
    return
  fi
  local rows
  rows=$(grep -cE '^ *(-|[0-9]+) +vm-' "$1")
  [[ $rows -eq $3 ]] || echo "$rows machines, not $3"
}

# The commands timed: run_KIND HOSTS MODE runs, check_KIND HOSTS MACHINES
# then sets `why` to "" when every part did what it must. Whatever a run
# needs is made before it starts.
run_orvo() {
  local -n list="uris_$2"
  local all="${list[*]:1:$1}"
  statuses=(0)
  client ORVO_CONNECT="$all" "$orvo" list >"$run/out/orvo.out" 2>"$run/out/orvo.err" || statuses[0]=$?
}
check_orvo() { why=$(check_listing "$run/out/orvo" "${statuses[0]}" "$1" "$2"); }

# statuses[i] of each of the caller's background pids[1..N] (bash lets a
# function see its caller's locals).
wait_each() {
  local i
  statuses=()
  for ((i = 1; i <= $1; i++)); do
    statuses[i]=0
    wait "${pids[i]}" || statuses[i]=$?
  done
}

run_virsh_par() {
  local -n list="uris_$2"
  local i pids=()
  for ((i = 1; i <= $1; i++)); do
    client virsh -c "${list[i]}" list --all >"$run/out/virsh.$i" 2>&1 &
    pids[i]=$!
  done
  wait_each "$1"
}
run_virsh_seq() {
  local -n list="uris_$2"
  local i
  statuses=()
  for ((i = 1; i <= $1; i++)); do
    statuses[i]=0
    client virsh -c "${list[i]}" list --all >"$run/out/virsh.$i" 2>&1 || statuses[i]=$?
  done
}
check_virsh_par() {
  local i
  why=""
  for ((i = 1; i <= $1; i++)); do
    why=$(check_virsh "$run/out/virsh.$i" "${statuses[i]}" "$2")
    [[ -z $why ]] || { why="host ${ips[i]}: $why"; return; }
  done
}
check_virsh_seq() { check_virsh_par "$@"; }

# `ssh HOST true` to every host at once.
run_ssh() {
  local i pids=()
  for ((i = 1; i <= $1; i++)); do
    client "$run/ssh/ssh-$2" "root@${ips[i]}" true >"$run/out/ssh.$i" 2>&1 &
    pids[i]=$!
  done
  wait_each "$1"
}
check_ssh() {
  local i
  why=""
  for ((i = 1; i <= $1; i++)); do
    if [[ ${statuses[i]} -ne 0 ]]; then
      why="host ${ips[i]}: exit status ${statuses[i]}: $(grep -m1 . "$run/out/ssh.$i")"
      return
    fi
  done
}

# measure RUNS KIND HOSTS MODE MACHINES: runs KIND RUNS times and sets
# `figure` to the median in seconds, or to FAIL (the reason on standard
# error). In this shell, not a subshell, so that Ctrl-C ends the run at once.
measure() {
  local runs=$1 kind=$2 hosts=$3 mode=$4 machines=$5 r t0 t1 times=()
  for ((r = 0; r < runs; r++)); do
    t0=${EPOCHREALTIME/./}
    "run_$kind" "$hosts" "$mode"
    t1=${EPOCHREALTIME/./}
    "check_$kind" "$hosts" "$machines"
    if [[ -n $why ]]; then
      echo "fleet.sh: $kind, $hosts hosts, ssh $mode, $machines machines: $why" >&2
      figure=FAIL
      return
    fi
    times+=("$((t1 - t0))")
  done
  figure=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 }
    END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.2f\n", m / 1e6 }')
}

# ping_hosts COUNT: the round trip to hosts 1..COUNT, 20 echoes each, all at
# once; prints "min avg max" over the hosts' averages, in milliseconds.
ping_hosts() {
  local count=$1 i pids=()
  for ((i = 1; i <= count; i++)); do
    client ping -n -q -c 20 -i 0.2 "$(host_ip "$i")" >"$run/out/ping.$i" 2>&1 &
    pids+=("$!")
  done
  for ((i = 0; i < count; i++)); do wait "${pids[i]}" || true; done
  for ((i = 1; i <= count; i++)); do
    sed -n 's|^rtt [^=]*= [0-9.]*/\([0-9.]*\)/.*|\1|p' "$run/out/ping.$i"
  done | awk '{ if (NR == 1 || $1 < lo) lo = $1; if ($1 > hi) hi = $1; s += $1 }
    END { if (NR == 0) { print "0 0 0"; exit } printf "%.2f %.2f %.2f\n", lo, s / NR, hi }'
}

# calls PROGRAM...: the libvirt calls PROGRAM sends (libvirt's client debug log).
calls() {
  local log="$run/out/calls.log"
  rm -f "$log"
  client LIBVIRT_DEBUG=1 LIBVIRT_LOG_OUTPUTS="1:file:$log" "$@" >/dev/null 2>&1 || true
  grep -c 'RPC_CLIENT_MSG_TX_QUEUE.* type=0 ' "$log" || true
}
