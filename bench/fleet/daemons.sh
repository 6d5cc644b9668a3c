# shellcheck shell=bash disable=SC2154
# libvirt daemons behind the test hosts, sourced by bench/fleet.sh.
#
# Each daemon is the tests' private session daemon with QEMU machines
# (orvo-libvirt-fixture), in a directory of its own and run as an unprivileged
# user. A host's sshd reaches it through its socket, which the file system
# shares across network namespaces; the URI names that socket. A fixture keeps
# its daemon up until its standard input ends, and then stops the daemon and
# its QEMU processes by pid. Its input is a pipe from a `sleep` of its own,
# so that no other process started later holds that pipe open.

fixture_pids=()

# daemon_launch NAME MACHINES RUNNING: starts a fixture in $run/daemons/NAME.
daemon_launch() {
  local dir="$run/daemons/$1"
  mkdir -p "$dir"
  (
    # The fixture's status is the job's, not that of the sleep ended at the end.
    set +o pipefail
    sh -c 'echo $$ >"$1"; exec sleep infinity' input "$dir/input.pid" |
      "$fixture" --machines "$2" --running "$3" >"$dir/out" 2>"$dir/err"
  ) </dev/null &
  fixture_pids+=("$!")
  echo $! >"$dir/pid"
}

# daemon_await NAME: waits until it is up; prints its socket.
daemon_await() {
  local dir="$run/daemons/$1" pid
  pid=$(cat "$dir/pid")
  until grep -qx ready "$dir/out" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "fleet.sh: daemon $1 did not start:" >&2
      cat "$dir/err" >&2
      return 1
    fi
    sleep 0.2
  done
  sed -n 's/^uri=.*socket=//p' "$dir/out"
}

# daemons_up MACHINES RUNNING COUNT FORM: a daemon per host ("per-host") or one
# for all ("shared"); writes each host's socket to $run/hosts/I/socket. At most
# as many daemons are being filled at once as there are processors.
daemons_up() {
  local machines=$1 running=$2 count=$3 form=$4 i socket
  if [[ $form == shared ]]; then
    daemon_launch "m$machines" "$machines" "$running"
    socket=$(daemon_await "m$machines") || return 1
    for ((i = 1; i <= count; i++)); do echo "$socket" >"$run/hosts/$i/socket"; done
    return 0
  fi
  local batch
  batch=$(nproc)
  local first last
  for ((first = 1; first <= count; first += batch)); do
    last=$((first + batch - 1 < count ? first + batch - 1 : count))
    for ((i = first; i <= last; i++)); do daemon_launch "m$machines-h$i" "$machines" "$running"; done
    for ((i = first; i <= last; i++)); do
      socket=$(daemon_await "m$machines-h$i") || return 1
      echo "$socket" >"$run/hosts/$i/socket"
    done
  done
}

# daemons_down: ends every fixture's input and waits for each to stop its
# daemon; one that does not within a minute is sent SIGTERM (its guardian
# then stops what it started).
daemons_down() {
  local dir pid
  for dir in "$run"/daemons/*; do
    [[ -s $dir/input.pid ]] && kill -TERM "$(cat "$dir/input.pid")" 2>/dev/null
    rm -f "$dir/input.pid"
  done
  local deadline=$((SECONDS + 60))
  for pid in "${fixture_pids[@]}"; do
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  fixture_pids=()
}
