#!/usr/bin/env bash
# Installs, from Debian's packages, what building and testing need and a fresh
# machine may lack. Does nothing when everything is present. With --program,
# only what building the program itself needs (`make run`).
set -euo pipefail

program_packages=(cmake make g++ nlohmann-json3-dev)
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libvirt-dev libxml2-dev pkg-config
  libicu-dev unicode-data
  tmux zsh fish bash-completion hyperfine valgrind time groff-base
)

if [[ "${1:-}" == "--program" ]]; then
  packages=("${program_packages[@]}")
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
