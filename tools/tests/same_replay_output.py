#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
"""Compares two tresk-replay outputs of the same recordings: the printed text and every frames.csv and summary.json.

Usage: same_replay_output.py TEXT_A TEXT_B OUT_A OUT_B

The RANSAC stage's time is measured, so it differs between any two replays; it is left out, and so is the command
line (it names the output folder). Everything else must be equal. Prints "same" or the first difference; exit 1 then.
"""
import csv
import json
import os
import re
import sys

TIME = re.compile(r"RANSAC p50 \S+ p95 \S+ max \S+ us")


def text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return TIME.sub("RANSAC (time)", f.read())


def frames(path):
    with open(path, newline="", encoding="utf-8") as f:
        return [{k: v for k, v in row.items() if k != "ransac_time_us"} for row in csv.DictReader(f)]


def summary(value):
    if isinstance(value, dict):
        return {k: summary(v) for k, v in value.items() if k not in ("command_line", "ransac_time_us")}
    if isinstance(value, list):
        return [summary(v) for v in value]
    return value


def files(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(".csv") or name == "summary.json":
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def main(text_a, text_b, out_a, out_b):
    if text(text_a) != text(text_b):
        return "the printed text differs"
    if files(out_a) != files(out_b):
        return "the files differ: %s against %s" % (files(out_a), files(out_b))
    for name in files(out_a):
        a, b = os.path.join(out_a, name), os.path.join(out_b, name)
        if name.endswith(".csv") and frames(a) != frames(b):
            return name + " differs"
        if name.endswith(".json") and summary(json.load(open(a))) != summary(json.load(open(b))):
            return name + " differs"
    return "same"


if __name__ == "__main__":
    verdict = main(*sys.argv[1:5])
    print(verdict)
    sys.exit(0 if verdict == "same" else 1)
