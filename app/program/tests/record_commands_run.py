#!/usr/bin/env python3
"""A scripted run of the program on a database file named on the command
line: 20 records made by New Record (Ctrl+N), then New Record, Duplicate
Record (Ctrl+D), Find All (Ctrl+J: disabled while every record is found,
so it routes nothing) and Delete Record without a question (Shift+Ctrl+E),
then File > Exit. The run's log must hold each command
followed by the record count the document window shows after it, and no
dialog or alert may have waited. A second run opens a file made with
records (--records 3) the same way: it opens with its 3 records.

usage: record_commands_run.py <qxpro40> <scratch folder> <qxt_make_databases>
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

PROGRAM, SCRATCH, MAKE_DATABASES = (Path(a).resolve() for a in sys.argv[1:4])
FILE = "C:\\RECORDS.QZ3"
CTRL, SHIFT = "11", "10"
# Virtual keys of the letters, and the commands they give with Ctrl.
KEYS = [("4E", [CTRL])] * 20 + [("4E", [CTRL]), ("44", [CTRL]), ("4A", [CTRL]),
                                ("45", [CTRL, SHIFT]), ("51", [CTRL])]
EXPECTED = [line for n in range(1, 21) for line in ("command 0x0406", "records: %d" % n)]
EXPECTED += ["command 0x0406", "records: 21",  # Ctrl+N
            "command 0x0407", "records: 22",  # Ctrl+D
            # Ctrl+J: Find All is disabled with every record found.
            "command 0x0410", "records: 21",  # Shift+Ctrl+E
            "command 0x0210"]                 # Ctrl+Q


def run_keys(env, name, keys, expected, made_with=()):
    """Makes the file, runs the keys on it; the failures seen."""
    subprocess.run([str(MAKE_DATABASES), *made_with, name], env=env, check=True, timeout=120)
    script = SCRATCH / "keys.script"
    with open(script, "w") as out:
        for key, held in keys:
            # Each key meets the frame with nothing else waiting.
            out.write("expect class QXPRO3APP\n")
            out.writelines("down %s\n" % k for k in held)
            out.write("key %s\n" % key)
            out.writelines("up %s\n" % k for k in reversed(held))
    log = SCRATCH / "run.log"
    run = subprocess.run([str(PROGRAM), "--script", str(script), "--log", str(log), name],
                         env=env, capture_output=True, text=True, timeout=120)
    lines = log.read_text(encoding="utf-8").splitlines()
    seen = [l for l in lines if l.startswith("command ") or l.startswith("records: ")]
    waited = [l for l in lines if l.startswith("waiting: ") and "class QXPRO3APP" not in l]
    failures = []
    if run.returncode != 0:
        failures.append("exit code %d: %s" % (run.returncode, run.stderr.strip()))
    if seen[:len(expected)] != expected:
        failures.append("%s: commands and counts: %s" % (name, seen))
    if waited:
        failures.append("%s: something else waited: %s" % (name, waited))
    return failures


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    root = SCRATCH / "c"
    (root / "WINDOWS" / "Orlesk").mkdir(parents=True)
    env = dict(os.environ, QX_C_ROOT=str(root))
    failures = run_keys(env, FILE, KEYS, EXPECTED)
    failures += run_keys(env, "C:\\WITHRECS.QZ3", [("4E", [CTRL]), ("51", [CTRL])],
                         ["command 0x0406", "records: 4", "command 0x0210"],
                         ("--records", "3"))
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
