#!/usr/bin/env bash
# Fails where a C++ source of ours is not laid out as .clang-format says;
# tools/format.sh lays it out so.
exec "$(dirname "$0")/format.sh" --check "$@"
