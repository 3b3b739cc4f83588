#!/usr/bin/env python3
"""Writes the dump reader fuzzer's seed corpus from one simulator run's dumps.

Usage: fuzz/make_dump_seeds.py DUMP_ROOT FRAMES_CSV OUT_DIR
DUMP_ROOT is the --dump directory of a tresk-sim run (RUN/ and RUN.args), FRAMES_CSV the frames.csv of the same run.
Each seed is one kind byte (0: file name and image, 1: match-result text, 2: .args, 3: frames.csv) followed by the
file. Match-result texts are cut down to a few rows per section, with their counts rewritten, and the CSV to a few
rows, so the seeds stay small. Two CSV seeds are kept by hand beside them: frames_csv_first_format (a file written
before the frame trace's columns) and frames_csv_quoted (quoted fields and Windows line endings).
"""
import os
import sys

KIND_NAME_AND_IMAGE = 0
KIND_MATCH_RESULT = 1
KIND_RUN_ARGS = 2
KIND_FRAMES_CSV = 3
CSV_ROWS_KEPT = 3
ROWS_KEPT = 6


def shrink_result(text):
    lines = text.split("\n")
    out = []
    counts = {"matchedKpsNum: ": ROWS_KEPT, "orbfilteredKpsNum: ": ROWS_KEPT // 2, "ransacedKpsNum:": ROWS_KEPT // 3}
    section_rows = {"matcherout:": ROWS_KEPT, "orbfiltered matchedout:": ROWS_KEPT // 2,
                    "ransaced matchedout:": ROWS_KEPT // 3}
    keep = None
    for line in lines:
        key = next((k for k in counts if line.startswith(k)), None)
        if key is not None:
            out.append(key + str(min(counts[key], int(line[len(key):]))))
            continue
        if line in section_rows:
            keep = section_rows[line]
            out.append(line)
            continue
        if keep is not None and "," in line:
            if keep > 0:
                out.append(line)
                keep -= 1
            continue
        out.append(line)
    return "\n".join(out)


def write(path, kind, payload):
    with open(path, "wb") as f:
        f.write(bytes([kind]) + payload)


def main():
    root, csv, out = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(out, exist_ok=True)
    run = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))[0]
    files = sorted(os.listdir(os.path.join(root, run)))
    for prefix in ("ORB_left", "ORB_right", "ORB_res"):
        name = next(f for f in files if f.startswith(prefix))
        write(os.path.join(out, "name_" + prefix[4:]), KIND_NAME_AND_IMAGE, name.encode() + b"\n")
    # A name with a tiny image, so the size check sees a whole image, a padded one and a cut one.
    tiny = b"ORB_left101010101_0007_0004x0008x2_0000x0000x0008x0004.yuv\n"
    write(os.path.join(out, "image_whole"), KIND_NAME_AND_IMAGE, tiny + bytes(32))
    write(os.path.join(out, "image_padded"), KIND_NAME_AND_IMAGE, tiny + bytes(48))
    write(os.path.join(out, "image_cut"), KIND_NAME_AND_IMAGE, tiny + bytes(31))
    for i, name in enumerate(f for f in files if f.startswith("ORB_res")):
        with open(os.path.join(root, run, name)) as f:
            write(os.path.join(out, "result_%d" % i), KIND_MATCH_RESULT, shrink_result(f.read()).encode())
    with open(os.path.join(root, run + ".args"), "rb") as f:
        write(os.path.join(out, "args"), KIND_RUN_ARGS, f.read())
    with open(csv, "rb") as f:
        lines = f.read().split(b"\n")
    write(os.path.join(out, "frames_csv"), KIND_FRAMES_CSV, b"\n".join(lines[:1 + CSV_ROWS_KEPT]) + b"\n")


if __name__ == "__main__":
    main()
