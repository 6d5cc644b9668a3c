# shellcheck shell=bash disable=SC2154
# Test hosts behind delayed links, sourced by bench/fleet.sh.
#
# Host i is a network namespace "${tag}h$i" with one sshd on $net.(10+i). Its
# packets go eth0 -> veth -> bridge "${tag}b$i" -> tap "${tag}a$i" -> a
# vde_switch hub -> wirefilter (the delay, both ways) -> tap "${tag}c$i" -> the
# client's bridge "${tag}s" ($net.1) in the root namespace. The kernel here has
# no netem, hence the user-space delay. Neighbour and forwarding entries are
# static: with dozens of hosts, learning over delayed links loses packets.
#
# Everything made is recorded in $run (created.*, pid files), and hosts_down
# removes exactly that, so it is safe to call at any point of the set-up.

# hosts_prepare: the client's bridge, the ssh keys, the client configurations.
hosts_prepare() {
  mkdir -p "$run/ssh" "$run/cm" "$run/home"
  ip link add "${tag}s" type bridge
  echo "${tag}s" >>"$run/created.links"
  # Set explicitly, a bridge's address stays put; otherwise it follows its
  # ports, and the hosts' static entries for it go stale.
  client_mac=$(cat "/sys/class/net/${tag}s/address")
  ip link set "${tag}s" address "$client_mac"
  ip addr add "$net.1/24" dev "${tag}s"
  ip link set "${tag}s" up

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
  local i=$1 ns="${tag}h$1" br="${tag}b$1" tap_a="${tag}a$1" tap_b="${tag}c$1" veth="${tag}v$1"
  local ip dir
  ip=$(host_ip "$i")
  dir="$run/hosts/$i"
  mkdir -p "$dir/vde"

  ip netns add "$ns"
  echo "$ns" >>"$run/created.netns"
  ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
  ip link add "$veth" type veth peer name eth0 netns "$ns"
  echo "$veth" >>"$run/created.links"
  ip link add "$br" type bridge
  echo "$br" >>"$run/created.links"
  ip tuntap add "$tap_a" mode tap
  echo "$tap_a" >>"$run/created.links"
  ip tuntap add "$tap_b" mode tap
  echo "$tap_b" >>"$run/created.links"
  local link
  for link in "$veth" "$br" "$tap_a" "$tap_b"; do
    sysctl -qw "net.ipv6.conf.$link.disable_ipv6=1"
  done
  ip link set "$veth" master "$br"
  ip link set "$tap_a" master "$br"
  ip link set "$tap_b" master "${tag}s"
  for link in "$veth" "$br" "$tap_a" "$tap_b"; do ip link set "$link" up; done
  ip -n "$ns" addr add "$ip/24" dev eth0
  ip -n "$ns" link set lo up
  ip -n "$ns" link set eth0 up

  local host_mac
  host_mac=$(ip netns exec "$ns" cat /sys/class/net/eth0/address)
  ip -n "$ns" neigh replace "$net.1" lladdr "$client_mac" dev eth0 nud permanent
  ip neigh replace "$ip" lladdr "$host_mac" dev "${tag}s" nud permanent
  bridge fdb replace "$host_mac" dev "$tap_b" master static

  vde_switch --daemon --hub --tap "$tap_a" --sock "$dir/vde" --pidfile "$dir/vde.pid" \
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
    setsid -f sh -c 'echo $$ >"$1"; sleep infinity | "$2" "$3" "$4" "$5"' wire \
      "$dir/wire.group" "$fleet_dir/wire.sh" "$dir/wire.pid" "$dir/vde:tap://${tag}c$i" "$ms" \
      </dev/null >"$dir/wire.log" 2>&1
  done
  for ((i = 1; i <= count; i++)); do
    local ip tries=0
    ip=$(host_ip "$i")
    until timeout 2 bash -c "exec 3<>/dev/tcp/$ip/22" 2>/dev/null; do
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
  local name
  if [[ -f $run/created.netns ]]; then
    while read -r name; do ip netns del "$name" 2>/dev/null || true; done <"$run/created.netns"
    rm -f "$run/created.netns"
  fi
  if [[ -f $run/created.links ]]; then
    # The veths went with their namespaces; the rest goes here.
    while read -r name; do
      [[ -e /sys/class/net/$name ]] && ip link del "$name" 2>/dev/null
    done <"$run/created.links"
    rm -f "$run/created.links"
  fi
}
