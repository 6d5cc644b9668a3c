#!/usr/bin/env bash
# `orvo list` with many hosts that take the connection and never answer
# (qemu+ssh URIs to one listener on 127.0.0.1 that never sends a byte), beside
# test:///default: how long the run takes, and the peak memory of orvo and
# every process it started, sampled every 50 ms while it runs: the sum of
# their proportional set sizes (Pss, from /proc/PID/smaps_rollup, which
# shares each library page among the processes that map it) and the sum of
# their resident set sizes (RSS, which counts a shared page once per process).
# It reports; it asserts nothing. Linux only.
#
# usage: bench/silent_hosts.sh [--build DIR] [HOSTS...]   (default: 64 250)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/default"
if [[ ${1:-} == --build ]]; then
  build=$2
  shift 2
fi
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(64 250)

cmake --build "$build" --target orvo orvo-libvirt >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvo-silent-bench-XXXXXX")
listener=
cleanup() {
  [[ -n $listener ]] && kill "$listener" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# ssh with a known-hosts file of the benchmark's own and no configuration.
cat >"$scratch/ssh" <<WRAPPER
#!/bin/sh
exec ssh -F none -o UserKnownHostsFile=$scratch/known_hosts -o BatchMode=yes -o IdentityFile=none -o IdentitiesOnly=yes "\$@"
WRAPPER
chmod +x "$scratch/ssh"

python3 - "$scratch/port" <<'LISTENER' &
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1024)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(s.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
time.sleep(3600)
LISTENER
listener=$!
until [[ -s $scratch/port ]]; do sleep 0.05; done
port=$(cat "$scratch/port")

printf '%-6s %9s %10s %10s %10s\n' hosts seconds "peak Pss" "peak RSS" processes
for count in "${counts[@]}"; do
  connect=test:///default
  for ((i = 0; i < count; i++)); do
    connect+=" qemu+ssh://root@127.0.0.1:$port/system?command=$scratch/ssh"
  done
  python3 - "$build/orvo" "$connect" <<'SAMPLER'
import os, subprocess, sys, time

def stat(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[1]), int(fields[3])  # parent, session

def family(root):
    # orvo, its children, and everything in their sessions or below them.
    procs = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                procs[int(name)] = stat(name)
            except (OSError, ValueError):
                pass
    found = {root}
    children = {pid for pid, (parent, _) in procs.items() if parent == root}
    found |= children
    found |= {pid for pid, (_, session) in procs.items() if session in children}
    grew = True
    while grew:
        grew = False
        for pid, (parent, _) in procs.items():
            if pid not in found and parent in found:
                found.add(pid)
                grew = True
    return found

def memory(pid):
    pss = rss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
                elif line.startswith("Rss:"):
                    rss = int(line.split()[1])
    except OSError:
        pass
    return pss, rss

start = time.monotonic()
orvo = subprocess.Popen([sys.argv[1], "list"], env={"ORVO_CONNECT": sys.argv[2]},
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak_pss = peak_rss = peak_count = 0
while orvo.poll() is None:
    pids = family(orvo.pid)
    pss = rss = 0
    for pid in pids:
        p, r = memory(pid)
        pss += p
        rss += r
    peak_pss = max(peak_pss, pss)
    peak_rss = max(peak_rss, rss)
    peak_count = max(peak_count, len(pids))
    time.sleep(0.05)
seconds = time.monotonic() - start
hosts = sys.argv[2].count(" ")
print(f"{hosts:<6} {seconds:9.2f} {peak_pss / 1024:6.1f} MiB {peak_rss / 1024:6.1f} MiB {peak_count:10}")
SAMPLER
done
