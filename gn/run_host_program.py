#!/usr/bin/env python3
"""Runs a program built for the build machine, for a GN action (GN actions run Python scripts).

Usage: run_host_program.py PROGRAM [ARGUMENTS...]; PROGRAM is a path from the build directory, where GN runs
actions. Exits with the program's exit code.
"""
import os
import subprocess
import sys

sys.exit(subprocess.call([os.path.abspath(sys.argv[1])] + sys.argv[2:]))
