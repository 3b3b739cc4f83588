#!/usr/bin/env python3
"""Writes the dump reader fuzzer's seed corpus from one simulator run's dumps.

Usage: fuzz/make_dump_seeds.py DUMP_ROOT FRAMES_CSV OUT_DIR
       fuzz/make_dump_seeds.py --check   (the format table below reads; prints it)
DUMP_ROOT is the --dump directory of a tresk-sim run (RUN/ and RUN.args), FRAMES_CSV the frames.csv of the same run.
Each seed is one kind byte (0: file name and image, 1: match-result text, 2: .args, 3: frames.csv) followed by the
file. Match-result texts are cut down to a few rows per section, with their counts rewritten, and the CSV to a few
rows, so the seeds stay small. Two CSV seeds are kept by hand beside them: frames_csv_first_format (a file written
before the frame trace's columns) and frames_csv_quoted (quoted fields and Windows line endings).

The file name prefixes and the match-result labels come from the library's table, diag/dump_format.h.
"""
import os
import re
import sys

KIND_NAME_AND_IMAGE = 0
KIND_MATCH_RESULT = 1
KIND_RUN_ARGS = 2
KIND_FRAMES_CSV = 3
CSV_ROWS_KEPT = 3
ROWS_KEPT = 6


FORMAT_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "diag", "dump_format.h")
ENTRY = re.compile(r'\{ResultEntry::(\w+),\s*ResultLayout::(\w+),\s*ResultEntry::(\w+),\s*"([^"]*)"\}')
PREFIX = re.compile(r'DUMP_(LEFT|RIGHT|RESULT)_PREFIX = "([^"]+)"')
# Rows kept of each section of host rows or pairs, in the order of the file.
SECTION_ROWS_KEPT = (ROWS_KEPT, ROWS_KEPT // 2, ROWS_KEPT // 3)


def read_format():
    """The name prefixes (left, right, result) and the entries (name, label, layout, counter) of the table."""
    with open(FORMAT_HEADER) as f:
        text = f.read()
    prefixes = dict(PREFIX.findall(text))
    entries = [(name, label, layout, counter) for name, layout, counter, label in ENTRY.findall(text)]
    enum = re.search(r"enum class ResultEntry[^{]*\{([^}]*)\}", text)
    names = re.findall(r"^\s*([A-Z_]+),", enum.group(1), re.M) if enum else []
    if sorted(prefixes) != ["LEFT", "RESULT", "RIGHT"] or [e[0] for e in entries] != names or not names:
        sys.exit(FORMAT_HEADER + ": the prefixes or the table of labels cannot be read")
    return [prefixes[k] for k in ("LEFT", "RIGHT", "RESULT")], entries


def shrink_result(text, entries):
    labels = {name: label for name, label, _, _ in entries}
    sections = [(label, labels[counter]) for _, label, layout, counter in entries if layout in ("ROWS", "PAIRS")]
    counts = {counter: kept for (_, counter), kept in zip(sections, SECTION_ROWS_KEPT)}
    section_rows = {label: kept for (label, _), kept in zip(sections, SECTION_ROWS_KEPT)}
    out = []
    keep = None
    for line in text.split("\n"):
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
    prefixes, entries = read_format()
    if sys.argv[1:] == ["--check"]:
        print("prefixes: " + ", ".join(prefixes))
        for name, label, layout, counter in entries:
            print("%s %s %r%s" % (name, layout, label, "" if counter == name else " counted by " + counter))
        return
    root, csv, out = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(out, exist_ok=True)
    run = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))[0]
    files = sorted(os.listdir(os.path.join(root, run)))
    for prefix, seed in zip(prefixes, ("name_left", "name_right", "name_res")):
        name = next(f for f in files if f.startswith(prefix))
        write(os.path.join(out, seed), KIND_NAME_AND_IMAGE, name.encode() + b"\n")
    # A name with a tiny image, so the size check sees a whole image, a padded one and a cut one.
    tiny = (prefixes[0] + "101010101_0007_0004x0008x2_0000x0000x0008x0004.yuv\n").encode()
    write(os.path.join(out, "image_whole"), KIND_NAME_AND_IMAGE, tiny + bytes(32))
    write(os.path.join(out, "image_padded"), KIND_NAME_AND_IMAGE, tiny + bytes(48))
    write(os.path.join(out, "image_cut"), KIND_NAME_AND_IMAGE, tiny + bytes(31))
    for i, name in enumerate(f for f in files if f.startswith(prefixes[2])):
        with open(os.path.join(root, run, name)) as f:
            write(os.path.join(out, "result_%d" % i), KIND_MATCH_RESULT, shrink_result(f.read(), entries).encode())
    with open(os.path.join(root, run + ".args"), "rb") as f:
        write(os.path.join(out, "args"), KIND_RUN_ARGS, f.read())
    with open(csv, "rb") as f:
        lines = f.read().split(b"\n")
    write(os.path.join(out, "frames_csv"), KIND_FRAMES_CSV, b"\n".join(lines[:1 + CSV_ROWS_KEPT]) + b"\n")


if __name__ == "__main__":
    main()
