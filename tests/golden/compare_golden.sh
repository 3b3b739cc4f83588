#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Runs the golden dump and fails unless its output equals the committed expected file byte for byte.
# Usage: compare_golden.sh <expected file> [emulator and its options] <tresk_golden_dump>
set -euo pipefail
expected="$1"
shift
actual="$(mktemp)"
trap 'rm -f "$actual"' EXIT
# The expected file holds every log line: the default level, whatever the caller's environment asks for.
TRESK_LOG_LEVEL= "$@" >"$actual"
if ! cmp -s "$expected" "$actual"; then
    echo "golden dump differs from $expected (first differences, expected <, actual >):" >&2
    diff "$expected" "$actual" | head -40 >&2
    echo "If the change of results is intended, regenerate the file (see docs/testing.md) and say so in the commit." >&2
    exit 1
fi
echo "golden dump: $(wc -l <"$actual") lines, identical to $expected"
