#!/usr/bin/env bash
# Checks the completion scripts in cmdline/scripts/ as the files they are:
# each parses in its own shell, and the bash one passes shellcheck. Their
# placeholders are plain names, so no filling in is needed first.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=cmdline/scripts
status=0

check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        status=1
    fi
}

check "bash -n $dir/completion.bash" bash -n "$dir/completion.bash"
check "zsh -n $dir/completion.zsh" zsh -n "$dir/completion.zsh"
check "fish --no-execute $dir/completion.fish" fish --no-execute "$dir/completion.fish"

# Left out, each on purpose:
#   SC1003  '\' is the backslash itself: the script compares characters with it
#   SC2088  '~' and '~/'* match the tilde as typed, before the script expands it
check "shellcheck $dir/completion.bash" \
    shellcheck --shell=bash --severity=info --exclude=SC1003,SC2088 "$dir/completion.bash"

# No PowerShell on this platform's package lists: completion.ps1 is checked
# only for its placeholders, below, like the others.
for file in "$dir"/completion.*; do
    # A placeholder is "TPL_" and a key; a misspelt one would reach the user.
    if grep -Eo 'TPL_[A-Z_]*' "$file" | grep -Evq '^TPL_(NAME|QNAME|FN|ZFN|REQUEST|MARKER|ACTIVE_HELP_VAR)'; then
        echo "FAILED: $file has an unknown placeholder:" >&2
        grep -Eon 'TPL_[A-Z_]*' "$file" | grep -Ev ':TPL_(NAME|QNAME|FN|ZFN|REQUEST|MARKER|ACTIVE_HELP_VAR)' >&2
        status=1
    fi
done

exit $status
