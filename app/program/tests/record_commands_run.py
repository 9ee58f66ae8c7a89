#!/usr/bin/env python3
"""A scripted run of the program on a file of 20 records named on the
command line: New Record (Ctrl+N), Duplicate Record (Ctrl+D), Find All
(Ctrl+J) and Delete Record without a question (Shift+Ctrl+E), then File >
Exit. The run's log must hold each command followed by the record count
the document window shows after it, and no dialog or alert may have
waited.

usage: record_commands_run.py <qxpro40> <scratch folder> <qxt_make_databases> <script>
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

PROGRAM, SCRATCH, MAKE_DATABASES, SCRIPT = (Path(a).resolve() for a in sys.argv[1:5])
FILE = "C:\\RECORDS.QZ3"
EXPECTED = ["command 0x0406", "records: 21",  # Ctrl+N
            "command 0x0407", "records: 22",  # Ctrl+D
            "command 0x0501", "records: 22",  # Ctrl+J
            "command 0x0410", "records: 21",  # Shift+Ctrl+E
            "command 0x0210"]                 # Ctrl+Q


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    root = SCRATCH / "c"
    (root / "WINDOWS" / "Orlesk").mkdir(parents=True)
    env = dict(os.environ, QX_C_ROOT=str(root))
    subprocess.run([str(MAKE_DATABASES), "--records", "20", FILE], env=env, check=True,
                   timeout=120)
    log = SCRATCH / "run.log"
    run = subprocess.run([str(PROGRAM), "--script", str(SCRIPT), "--log", str(log), FILE],
                         env=env, capture_output=True, text=True, timeout=120)
    lines = log.read_text(encoding="utf-8").splitlines()
    seen = [l for l in lines if l.startswith("command ") or l.startswith("records: ")]
    waited = [l for l in lines if l.startswith("waiting: ") and "Quindoral Pro" not in l]
    failures = []
    if run.returncode != 0:
        failures.append("exit code %d: %s" % (run.returncode, run.stderr.strip()))
    if seen[:len(EXPECTED)] != EXPECTED:
        failures.append("commands and counts: %s" % seen)
    if waited:
        failures.append("something else waited: %s" % waited)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
