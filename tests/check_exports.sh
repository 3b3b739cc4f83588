#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Fails unless the shared library's exported (global, defined) dynamic symbols of our own are exactly Start, Process
# and Stop in the version node TRESK_ALGO_1.0 and TreskAlgoIdentity in TRESK_ALGO_1.1, each its default version
# (@@), with the two nodes themselves; GNU unique (u) and indirect (i) symbols are global too and count. Only the
# symbols the linker adds (_init, _fini, _edata, _end, __bss_start) may appear besides them.
set -eu
lib="$1"
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[A-Zui]$/ && $2 != "U" {print $3}' | sort)
expected=$(printf '%s\n' Process@@TRESK_ALGO_1.0 Start@@TRESK_ALGO_1.0 Stop@@TRESK_ALGO_1.0 TRESK_ALGO_1.0 \
    TRESK_ALGO_1.1 TreskAlgoIdentity@@TRESK_ALGO_1.1 | sort)
ours=$(printf '%s\n' "$exported" | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)(@@.*)?$' || true)
if [ "$ours" != "$expected" ]; then
    echo "unexpected exported symbols in $lib:" >&2
    printf '%s\n' "$exported" >&2
    exit 1
fi
echo "exports of $lib: $(printf '%s ' $ours)"
