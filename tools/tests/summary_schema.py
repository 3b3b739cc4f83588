#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
"""Checks written summaries against the schema of summary.json, and runs the manual's example on each.

Usage: summary_schema.py SCHEMA PATH...

Each PATH is a summary.json or a sweep.json, or a folder whose summary.json and sweep.json files (at any depth) are
all checked. Every summary must validate against SCHEMA (JSON Schema 2020-12, with Debian's python3-jsonschema), a
sweep.json against its definition "sweep", and the Python example of the summary.json (sweep.json) section of
docs/tools.md must run on it without an error. Prints "valid N" or each problem; exit 1 then.
"""
import contextlib
import io
import json
import os
import re
import sys

import jsonschema

MANUAL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "tools.md")


def manual_example(name):
    """The first Python block after the heading "## NAME" of the tools' manual."""
    with open(MANUAL, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("\n## " + name):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


FILES = ("summary.json", "sweep.json")


def summaries(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in sorted(os.walk(path)):
                for name in FILES:
                    if name in names:
                        yield os.path.join(folder, name)
        else:
            yield path


def problems(schema_path, paths):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    sweep = dict(schema, **{"$ref": "#/$defs/sweep"})
    for member in ("allOf", "required", "properties", "unevaluatedProperties"):
        sweep.pop(member)
    validators = {"summary.json": jsonschema.Draft202012Validator(schema),
                  "sweep.json": jsonschema.Draft202012Validator(sweep)}
    examples = {name: compile(manual_example(name), MANUAL, "exec") for name in FILES}
    found, checked = [], 0
    for path in summaries(paths):
        checked += 1
        kind = "sweep.json" if os.path.basename(path) == "sweep.json" else "summary.json"
        with open(path, encoding="utf-8") as f:
            summary = json.load(f)
        for error in sorted(validators[kind].iter_errors(summary), key=lambda e: list(e.absolute_path)):
            where = "/".join(str(p) for p in error.absolute_path)
            found.append("%s: %s: %s" % (path, where or "(top)", error.message[:300]))
        argv = sys.argv
        sys.argv = ["example", path]
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                exec(examples[kind], {"__name__": "__main__"})
        except Exception as e:  # the example failing is the finding, whatever it raised
            found.append("%s: the manual's example fails: %s: %s" % (path, type(e).__name__, e))
        finally:
            sys.argv = argv
    if checked == 0:
        found.append("no summary.json in " + " ".join(paths))
    return found, checked


if __name__ == "__main__":
    listed, count = problems(sys.argv[1], sys.argv[2:])
    print("\n".join(listed) if listed else "valid %d" % count)
    sys.exit(1 if listed else 0)
