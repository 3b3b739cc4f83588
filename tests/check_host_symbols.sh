#!/bin/sh
# Fails unless the host's window library defines exactly one global symbol, HalCamera::MatchWindowFor: the helpers
# it shares with the library are local, so a host's own symbols of the same names cannot meet them.
set -eu
archive="$1"
defined=$(nm -g -C --defined-only "$archive" | awk 'NF >= 3 {$1 = ""; $2 = ""; sub(/^  /, ""); print}' | sort)
expected='HalCamera::MatchWindowFor(HalCamera::CamParam const&, int, int)'
if [ "$defined" != "$expected" ]; then
    echo "unexpected global symbols in $archive:" >&2
    printf '%s\n' "$defined" >&2
    exit 1
fi
echo "global symbols of $archive: $defined"
