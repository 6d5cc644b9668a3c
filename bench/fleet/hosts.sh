# shellcheck shell=bash disable=SC2154
# Test hosts behind delayed links, sourced by bench/fleet.sh.
#
# Nothing is made in the machine's own network namespace. The client side
# (orvo, virsh, ssh, ping) runs in a namespace of its own, "${tag}c", with
# $net.1 on the bridge "${tag}s"; host i is a namespace "${tag}h$i" with one
# sshd on $net.(10+i). A host's packets go eth0 -> veth "${tag}v$i" -> bridge
# "${tag}b$i" -> tap "${tag}a$i" -> a vde_switch hub -> wirefilter (the delay,
# both ways) -> tap "${tag}t$i" -> the client's bridge; all but eth0 are in
# the client's namespace. The kernel here has no netem, hence the user-space
# delay. Neighbour and forwarding entries are static: with dozens of hosts,
# learning over delayed links loses packets.
#
# Every namespace made is listed in $run/created.netns and every process
# started has a pid file in $run, and hosts_down stops and removes exactly
# those, so it is safe to call at any point of the set-up.

# in_client COMMAND...: runs it in the client's namespace (/sys as seen from
# there, too).
in_client() { ip netns exec "${tag}c" "$@"; }

# hosts_prepare: the client's namespace and bridge, the ssh keys, the client
# configurations.
hosts_prepare() {
  mkdir -p "$run/ssh" "$run/cm" "$run/home"
  ip netns add "${tag}c"
  echo "${tag}c" >>"$run/created.netns"
  in_client sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
  ip -n "${tag}c" link set lo up
  ip -n "${tag}c" link add "${tag}s" type bridge
  # Set explicitly, a bridge's address stays put; otherwise it follows its
  # ports, and the hosts' static entries for it go stale.
  client_mac=$(in_client cat "/sys/class/net/${tag}s/address")
  ip -n "${tag}c" link set "${tag}s" address "$client_mac"
  ip -n "${tag}c" addr add "$net.1/24" dev "${tag}s"
  ip -n "${tag}c" link set "${tag}s" up

  ssh-keygen -q -t ed25519 -N '' -C fleet-bench-host -f "$run/ssh/host_key"
  ssh-keygen -q -t ed25519 -N '' -C fleet-bench-client -f "$run/ssh/client_key"
  cp "$run/ssh/client_key.pub" "$run/ssh/authorized_keys"
  : >"$run/ssh/known_hosts"

  # Both configurations read nothing of the user's or the system's: no agent,
  # no other key, no prompt.
  cat >"$run/ssh/config" <<EOF
Host *
  User root
  IdentityFile $run/ssh/client_key
  IdentitiesOnly yes
  IdentityAgent none
  UserKnownHostsFile $run/ssh/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  UpdateHostKeys no
  BatchMode yes
  ConnectTimeout 30
EOF
  { cat "$run/ssh/config"; cat <<EOF; } >"$run/ssh/config.shared"
  ControlMaster auto
  ControlPath $run/cm/%C
  ControlPersist 15m
EOF
  local mode
  for mode in plain shared; do
    local config=$run/ssh/config
    [[ $mode == shared ]] && config=$run/ssh/config.shared
    printf '#!/bin/sh\nexec ssh -F %s "$@"\n' "$config" >"$run/ssh/ssh-$mode"
    chmod +x "$run/ssh/ssh-$mode"
  done
}

host_ip() { echo "$net.$((10 + $1))"; }

# host_up I: namespace, link, hub and sshd of host I, with no delay yet.
host_up() {
  local i=$1 ns="${tag}h$1" br="${tag}b$1" tap_a="${tag}a$1" tap_b="${tag}t$1" veth="${tag}v$1"
  local ip dir c="${tag}c"
  ip=$(host_ip "$i")
  dir="$run/hosts/$i"
  mkdir -p "$dir/vde"

  ip netns add "$ns"
  echo "$ns" >>"$run/created.netns"
  ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
  ip -n "$c" link add "$veth" type veth peer name eth0 netns "$ns"
  ip -n "$c" link add "$br" type bridge
  ip -n "$c" tuntap add "$tap_a" mode tap
  ip -n "$c" tuntap add "$tap_b" mode tap
  local link
  for link in "$veth" "$br" "$tap_a" "$tap_b"; do
    in_client sysctl -qw "net.ipv6.conf.$link.disable_ipv6=1"
  done
  ip -n "$c" link set "$veth" master "$br"
  ip -n "$c" link set "$tap_a" master "$br"
  ip -n "$c" link set "$tap_b" master "${tag}s"
  for link in "$veth" "$br" "$tap_a" "$tap_b"; do ip -n "$c" link set "$link" up; done
  ip -n "$ns" addr add "$ip/24" dev eth0
  ip -n "$ns" link set lo up
  ip -n "$ns" link set eth0 up

  local host_mac
  host_mac=$(ip netns exec "$ns" cat /sys/class/net/eth0/address)
  ip -n "$ns" neigh replace "$net.1" lladdr "$client_mac" dev eth0 nud permanent
  ip -n "$c" neigh replace "$ip" lladdr "$host_mac" dev "${tag}s" nud permanent
  bridge -n "$c" fdb replace "$host_mac" dev "$tap_b" master static

  in_client vde_switch --daemon --hub --tap "$tap_a" --sock "$dir/vde" --pidfile "$dir/vde.pid" \
    </dev/null >"$dir/vde.log" 2>&1

  cat >"$dir/sshd_config" <<EOF
ListenAddress $ip
Port 22
HostKey $run/ssh/host_key
AuthorizedKeysFile $run/ssh/authorized_keys
PidFile $dir/sshd.pid
UsePAM no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitUserRC no
StrictModes no
UseDNS no
PrintMotd no
MaxStartups 200
MaxSessions 200
LogLevel ERROR
EOF
  # `ip netns exec` replaces itself with sshd, so $! is sshd's own pid.
  ip netns exec "$ns" /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log" </dev/null &
  echo $! >"$dir/sshd.ownpid"
  echo "$ip $(cut -d' ' -f1-2 "$run/ssh/host_key.pub")" >>"$run/ssh/known_hosts"
}

# hosts_delay MS COUNT: (re)starts the delaying link of hosts 1..COUNT with a
# one-way delay of MS milliseconds, and waits until every sshd answers.
hosts_delay() {
  local ms=$1 count=$2 i dir
  for ((i = 1; i <= count; i++)); do
    dir="$run/hosts/$i"
    stop_group_file "$dir/wire.group"
    # setsid: a process group of its own, stopped as a whole by its id.
    # shellcheck disable=SC2016
    setsid -f ip netns exec "${tag}c" sh -c 'echo $$ >"$1"; sleep infinity | "$2" "$3" "$4" "$5"' wire \
      "$dir/wire.group" "$fleet_dir/wire.sh" "$dir/wire.pid" "$dir/vde:tap://${tag}t$i" "$ms" \
      </dev/null >"$dir/wire.log" 2>&1
  done
  for ((i = 1; i <= count; i++)); do
    local ip tries=0
    ip=$(host_ip "$i")
    until timeout 2 ip netns exec "${tag}c" bash -c "exec 3<>/dev/tcp/$ip/22" 2>/dev/null; do
      if ((++tries > 60)); then
        echo "fleet.sh: host $i ($ip) does not answer on port 22" >&2
        return 1
      fi
      sleep 0.1
    done
  done
}

# stop_group_file FILE: stops the process group whose id FILE holds.
stop_group_file() {
  [[ -s $1 ]] || return 0
  kill -TERM -- "-$(cat "$1")" 2>/dev/null || true
  rm -f "$1"
}

# stop_pid_file FILE: stops the process whose id FILE holds and waits for it.
stop_pid_file() {
  [[ -s $1 ]] || return 0
  local pid tries=0
  pid=$(cat "$1")
  kill -TERM "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && ((tries++ < 50)); do
    [[ $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) == Z ]] && break
    sleep 0.1
  done
  rm -f "$1"
}

# masters_stop: ends the shared ssh connections, asking each master over its
# own control socket (all of them are in $run/cm).
masters_stop() {
  local socket
  for socket in "$run"/cm/*; do
    [[ -S $socket ]] || continue
    ssh -F "$run/ssh/config.shared" -o ControlPath="$socket" -O exit placeholder >/dev/null 2>&1 || true
    rm -f "$socket"
  done
}

# hosts_down: stops and removes everything hosts_prepare and host_up made.
hosts_down() {
  [[ -d $run ]] || return 0
  masters_stop
  local dir
  for dir in "$run"/hosts/*; do
    [[ -d $dir ]] || continue
    stop_group_file "$dir/wire.group"
    stop_pid_file "$dir/vde.pid"
    stop_pid_file "$dir/sshd.ownpid"
  done
  # The links go with the client's namespace.
  local name
  if [[ -f $run/created.netns ]]; then
    while read -r name; do ip netns del "$name" 2>/dev/null || true; done <"$run/created.netns"
    rm -f "$run/created.netns"
  fi
}
