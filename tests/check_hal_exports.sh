#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Fails unless a HAL's shared library built with hidden visibility that links the host's window library exports its
# own function and not MatchWindowFor (nm -D).
set -eu
lib="$1"
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt)
if ! printf '%s\n' "$exported" | grep -x 'HalProbeWindowWidth' >/dev/null; then
    echo "$lib does not export its own HalProbeWindowWidth:" >&2
    printf '%s\n' "$exported" >&2
    exit 1
fi
if printf '%s\n' "$exported" | grep 'MatchWindowFor' >/dev/null; then
    echo "$lib exports MatchWindowFor:" >&2
    printf '%s\n' "$exported" >&2
    exit 1
fi
echo "exports of $lib: HalProbeWindowWidth, no MatchWindowFor"
