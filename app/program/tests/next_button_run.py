#!/usr/bin/env python3
"""A scripted run of the program on a file of ten records whose layout holds
a "Next" button over its body (qxt_make_databases --next-button): five
clicks on the button, then File > Exit. The window opens on record 1; the
run's log must show it on record 6 of 10 at the end, having passed through
2 to 5 in turn, and nothing but the frame may have waited.

usage: next_button_run.py <qxpro40> <scratch folder> <qxt_make_databases>
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

PROGRAM, SCRATCH, MAKE_DATABASES = (Path(a).resolve() for a in sys.argv[1:4])
FILE = "C:\\NEXT.QZ3"
# A point of the screen inside the document window's body, which the button
# covers from the header down.
BUTTON = (CLICK_X, CLICK_Y) = (320, 260)
VIEW = re.compile(r"^view: mode 0 .* record (\d+) of (\d+) ")


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    root = SCRATCH / "c"
    (root / "WINDOWS" / "Orlesk").mkdir(parents=True)
    env = dict(os.environ, QX_C_ROOT=str(root))
    subprocess.run([str(MAKE_DATABASES), "--fields", "Name:text", "--next-button", "10", FILE],
                   env=env, check=True, timeout=120)
    script = SCRATCH / "clicks.script"
    with open(script, "w") as out:
        for _ in range(5):
            out.write("expect class QXPRO3APP\n")
            out.write("click %d %d\n" % BUTTON)
        out.write("expect class QXPRO3APP\ncapture %s\n" % (SCRATCH / "after.png"))
        out.write("expect class QXPRO3APP\ndown 11\nkey 51\nup 11\n")
    log = SCRATCH / "run.log"
    run = subprocess.run([str(PROGRAM), "--script", str(script), "--log", str(log), FILE],
                         env=env, capture_output=True, text=True, timeout=120)
    lines = log.read_text(encoding="utf-8").splitlines()
    shown = []
    for line in lines:
        m = VIEW.match(line)
        if m and (not shown or shown[-1] != (int(m[1]), int(m[2]))):
            shown.append((int(m[1]), int(m[2])))
    waited = [l for l in lines if l.startswith("waiting: ") and "class QXPRO3APP" not in l]
    failures = []
    if run.returncode != 0:
        failures.append("exit code %d: %s" % (run.returncode, run.stderr.strip()))
    if shown != [(n, 10) for n in range(1, 7)]:
        failures.append("records shown: %s" % shown)
    if waited:
        failures.append("something else waited: %s" % waited)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
