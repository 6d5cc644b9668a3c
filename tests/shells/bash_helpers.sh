#!/usr/bin/env bash
# Runs one helper of a generated bash completion script on each word given
# and prints its results, one line each, between < and >.
#   bash_helpers.sh SCRIPT dequote WORD...     the word without its quoting
#   bash_helpers.sh SCRIPT word_start WORD...  the text before readline's word
#                                              start, and the quote still open
set -u
source "$1"
mode=$2
shift 2
for word in "$@"; do
    case $mode in
        dequote)
            __orvo_dequote "$word"
            printf '<%s>\n' "$__orvo_dequoted"
            ;;
        word_start)
            __orvo_word_start "$word"
            printf '<%s><%s>\n' "$__orvo_lead" "$__orvo_open"
            ;;
    esac
done
