#!/usr/bin/env bash
# What building and testing need and a fresh machine may lack. On Debian it
# installs them from Debian's packages and does nothing when everything is
# present. Elsewhere it installs nothing: it says exactly what to install and
# exits 1 while something is missing. With --program: only what building the
# program itself needs (`make run`), on Debian; elsewhere CMake says what is
# missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libicu-dev
  tmux zsh fish bash-completion shellcheck hyperfine valgrind time groff-base
  pkg-config libvirt-dev libvirt-clients libxml2-dev
  clang-format-14
  # A private libvirt daemon with QEMU machines, and ssh to it on 127.0.0.1
  # (the remote end reaches a daemon's socket with nc). The -sysv variant keeps
  # apt from bringing in systemd.
  libvirt-daemon libvirt-daemon-system libvirt-daemon-system-sysv qemu-system-x86 qemu-utils
  openssh-server openssh-client netcat-openbsd
  # orvo-vsphere (libcurl, libxml2 above); its tests' vSphere API simulator
  # (a Go launcher over the Go library's simulator, built offline), openssl
  # for the tests' private CA, and an independent vSphere client that the
  # tests and bench/vsphere.sh read the simulator with.
  libcurl4-openssl-dev golang-go golang-github-vmware-govmomi-dev openssl python3-pyvmomi
  # bench/fleet.sh: test hosts in network namespaces behind links delayed in
  # user space (vde_switch and wirefilter; the kernel may lack netem).
  vde2 iproute2 iputils-ping
)

# macOS: the Homebrew formulae for the same. The compiler, make, the
# sanitizer runtimes and a BSD time(1) come with the Xcode command line tools;
# valgrind does not run there, and the start-up benchmark does without it.
# Bash 3.2 from the system is too old for bash-completion 2.
brew_formulae=(
  cmake ninja googletest google-benchmark icu4c nlohmann-json libvirt curl libxml2 pkg-config
  tmux zsh fish bash bash-completion@2 shellcheck hyperfine python3 groff
)

install_debian() {
  local missing=() p status
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0

  echo "installing: ${missing[*]}" >&2
  local sudo
  if [[ $(id -u) -eq 0 ]]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "not root and no sudo: install these packages first: ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

check_macos() {
  if ! command -v brew >/dev/null; then
    {
      echo "install-deps: this script installs nothing on macOS. Install the Xcode command line tools"
      echo "(xcode-select --install) and Homebrew (https://brew.sh), then:"
      echo "  brew install ${brew_formulae[*]}"
      echo "  export ICU_ROOT=\"\$(brew --prefix icu4c)\"    # icu4c is keg-only: this is how CMake finds it"
    } >&2
    return 1
  fi
  local missing=() f
  for f in "${brew_formulae[@]}"; do
    brew --prefix --installed "$f" >/dev/null 2>&1 || missing+=("$f")
  done
  local failed=0
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "install-deps: missing Homebrew formulae; install them with:" >&2
    echo "  brew install ${missing[*]}" >&2
    failed=1
  fi
  # icu4c is keg-only: CMake looks for it only where it is told to.
  if [[ -z "${ICU_ROOT:-}" && "${CMAKE_PREFIX_PATH:-}" != *icu4c* ]]; then
    echo "install-deps: CMake does not find Homebrew's icu4c on its own; before make, run" >&2
    echo "  export ICU_ROOT=\"\$(brew --prefix icu4c)\"" >&2
    failed=1
  fi
  return "$failed"
}

# Another system without apt: the names are Debian's; most systems package
# the same projects under similar names.
check_other() {
  local missing=() tool header
  for tool in cmake ninja g++ clang++ python3 tmux zsh fish shellcheck hyperfine groff; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  for header in gtest/gtest.h gmock/gmock.h benchmark/benchmark.h unicode/uchar.h nlohmann/json.hpp; do
    [[ -f "/usr/include/$header" || -f "/usr/local/include/$header" ]] || missing+=("<$header>")
  done
  [[ -f /usr/share/bash-completion/bash_completion ]] || missing+=(bash-completion)
  [[ ${#missing[@]} -eq 0 ]] && return 0
  {
    echo "install-deps: no apt here, so nothing is installed. Missing: ${missing[*]}"
    echo "Install your system's packages for: CMake 3.25 or later, Ninja, g++ 12 or later, clang 14 or later"
    echo "with its sanitizer runtimes, Python 3, GoogleTest and GoogleMock, Google Benchmark, ICU (headers),"
    echo "nlohmann's JSON headers, libvirt's and libxml2's development files with pkg-config,"
    echo "tmux, zsh, fish, bash-completion, shellcheck, hyperfine, valgrind, GNU time and groff."
    echo "Debian calls them: ${packages[*]}"
  } >&2
  return 1
}

# The tests' private libvirt daemons run as this user, so that they can touch
# nothing of root's or of any other account's (without it they use nobody).
test_user() {
  if ! id orvo-test >/dev/null 2>&1 && [[ $(id -u) -eq 0 ]]; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      --user-group orvo-test || id orvo-test >/dev/null
  fi
}

if [[ "${1:-}" == "--program" ]]; then
  packages=(cmake make g++ nlohmann-json3-dev)
  if command -v apt-get >/dev/null && command -v dpkg-query >/dev/null && [[ $(uname -s) != Darwin ]]; then
    install_debian
  fi
elif [[ $(uname -s) == Darwin ]]; then
  check_macos
elif command -v apt-get >/dev/null && command -v dpkg-query >/dev/null; then
  install_debian
  test_user
else
  check_other
fi
