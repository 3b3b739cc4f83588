#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
"""Compares two tresk-replay outputs of the same recordings: the printed text and every frames.csv and summary.json.

Usage: same_replay_output.py TEXT_A TEXT_B OUT_A OUT_B
       same_replay_output.py --figures OUT_A OUT_B

The RANSAC stage's time is measured, so it differs between any two replays; it is left out, and so is the command
line (it names the output folder). Everything else must be equal. With --figures only the output folders' own
frames.csv, frames-default.csv and summary.json are compared, as between one replay of a corpus and the merge of its
shards: what says how the output was made (a share, the folders merged) is left out too, and the warnings are
compared as a set. Prints "same" or the first difference; exit 1 then.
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


MADE = ("command_line", "ransac_time_us")
MADE_OF_PARTS = MADE + ("shard", "merged_from")


def summary(value, left_out=MADE):
    if isinstance(value, dict):
        kept = {k: summary(v, left_out) for k, v in value.items() if k not in left_out}
        if "warnings" in kept and left_out is MADE_OF_PARTS:
            kept["warnings"] = sorted(kept["warnings"])
        return kept
    if isinstance(value, list):
        return [summary(v, left_out) for v in value]
    return value


def figures(out_a, out_b):
    for name in ("frames.csv", "frames-default.csv"):
        a, b = os.path.join(out_a, name), os.path.join(out_b, name)
        if os.path.exists(a) != os.path.exists(b):
            return name + " is in one folder only"
        if os.path.exists(a) and frames(a) != frames(b):
            return name + " differs"
    a = summary(json.load(open(os.path.join(out_a, "summary.json"))), MADE_OF_PARTS)
    b = summary(json.load(open(os.path.join(out_b, "summary.json"))), MADE_OF_PARTS)
    for key in sorted(set(a) | set(b)):
        if a.get(key) != b.get(key):
            return "summary.json differs in " + key
    return "same"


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
    verdict = figures(*sys.argv[2:4]) if sys.argv[1] == "--figures" else main(*sys.argv[1:5])
    print(verdict)
    sys.exit(0 if verdict == "same" else 1)
