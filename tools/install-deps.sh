#!/usr/bin/env bash
# Installs, from Debian's packages, what building and testing need and a fresh
# machine may lack. Does nothing when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libicu-dev unicode-data
  tmux zsh fish bash-completion hyperfine valgrind time groff-base
  # A private libvirt daemon with QEMU machines, and ssh to it on 127.0.0.1
  # (the remote end reaches a daemon's socket with nc). The -sysv variant keeps
  # apt from bringing in systemd.
  libvirt-dev libvirt-clients libvirt-daemon libvirt-daemon-system libvirt-daemon-system-sysv
  qemu-system-x86 qemu-utils openssh-server openssh-client netcat-openbsd
)

# The tests' private libvirt daemons run as this user, so that they can touch
# nothing of root's or of any other account's (without it they use nobody).
if ! id orvo-test >/dev/null 2>&1 && [[ $(id -u) -eq 0 ]]; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
    --user-group orvo-test || id orvo-test >/dev/null
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "not root and no sudo: install these packages first: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
