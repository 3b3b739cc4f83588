#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Fails unless the host's window library defines exactly one strong global symbol, HalCamera::MatchWindowFor, with
# hidden visibility: the helpers it shares with the library are local, so a host's own symbols of the same names
# cannot meet them, and a HAL's shared library that links the archive does not export MatchWindowFor. Weak
# definitions (W, V: inline functions, template instances, the type data a sanitizer build adds) and unique ones
# (u: inline variables such as the default tuning record) are merged with any equal one by the linker and do not
# count.
set -eu
archive="$1"
defined=$(nm -g --defined-only "$archive" | awk 'NF >= 3 && $2 !~ /^[WVwvu]$/ {print $3}' | c++filt | sort)
expected='HalCamera::MatchWindowFor(HalCamera::CamParam const&, int, int)'
if [ "$defined" != "$expected" ]; then
    echo "unexpected global symbols in $archive:" >&2
    printf '%s\n' "$defined" >&2
    exit 1
fi
if ! readelf -s -W "$archive" | grep 'GLOBAL.*HIDDEN.*MatchWindowFor' >/dev/null; then
    echo "$archive: MatchWindowFor is not hidden" >&2
    readelf -s -W "$archive" | grep MatchWindowFor >&2
    exit 1
fi
echo "global symbols of $archive: $defined (hidden)"
