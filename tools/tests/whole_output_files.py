#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
"""Checks that every file in a tool's output folder is whole, as a crawler reading it would need.

Usage: whole_output_files.py OUT

Whole means: no file is empty, no temporary file of an unfinished write is left, every .json file parses and every
.csv file has a header line and only complete records. Prints "whole" or each problem, one a line; exit 1 then.
"""
import csv
import json
import os
import sys


def problems(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, root)
            if ".tmp-" in name:
                found.append(shown + ": a temporary file is left")
            elif os.path.getsize(path) == 0:
                found.append(shown + ": empty")
            elif name.endswith(".json"):
                try:
                    with open(path, encoding="utf-8") as f:
                        json.load(f)
                except ValueError as e:
                    found.append("%s: not JSON: %s" % (shown, e))
            elif name.endswith(".csv"):
                with open(path, newline="", encoding="utf-8") as f:
                    rows = list(csv.reader(f))
                if not rows or any(len(r) != len(rows[0]) for r in rows):
                    found.append(shown + ": not whole records under one header")
    return found


if __name__ == "__main__":
    listed = problems(sys.argv[1])
    print("\n".join(listed) if listed else "whole")
    sys.exit(1 if listed else 0)
