#!/usr/bin/env python3
"""The browse session headless, on the test clock: qxpro40 --script
browse_session.script on a fresh copy of the session's file (see
session_check.py), the run log showing each step, then the file checked by
qxdump, its records read from qxdump's listing and compared with SQLite's.

usage: browse_session.py BIN_DIR OUT_DIR
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "platform", "display", "sdl",
                                "tests"))
import session_check as session  # noqa: E402
from xvfb_test import check, failures  # noqa: E402

AMOUNT = re.compile(r'field: Amount record .* text "(.*)"$')
NAME = re.compile(r'field: Name record .* text "(.*)"$')


def changes(pattern, lines):
    """The field's text each time the log saw it change."""
    texts = []
    for line in lines:
        m = pattern.match(line)
        if m and (not texts or texts[-1] != m.group(1)):
            texts.append(m.group(1))
    return texts


def main():
    bin_dir, out_dir = sys.argv[1], os.path.join(sys.argv[2], "test-output", "browse_session")
    fixture = session.make_fixture(bin_dir, out_dir)
    root = session.fresh_copy(fixture, os.path.join(out_dir, "run"))
    log = os.path.join(out_dir, "run.log")
    env = dict(os.environ, QX_C_ROOT=root)
    env.pop("QX_DISPLAY", None)
    run = subprocess.run([os.path.join(bin_dir, "qxpro40"), "--script",
                          os.path.join(HERE, "browse_session.script"), "--log", log,
                          session.WINDOWS_PATH], env=env, timeout=session.STEP_SECONDS,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         errors="replace")
    check(run.returncode == 0, f"the session ends with exit code 0, not {run.returncode}: "
          f"{run.stdout[-2000:]}")
    with open(log, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    check("records: 3" in lines, "three records were entered")
    find = next((i for i, line in enumerate(lines) if line.startswith("view: mode 1 ")), 0)
    found = [i for i, line in enumerate(lines) if i > find and line.startswith("view: mode 0 ")
             and " record 1 of 1 " in line]
    check(bool(found), "the find leaves one record in Browse")
    after = lines[found[0]:] if found else []
    # The Amount's text as the log saw it change: entered, retyped, then
    # Undo, Redo and Undo.
    texts = changes(AMOUNT, after)
    old, new = session.RECORDS[1][2], session.NEW_AMOUNT
    want = [old, new, old, new, old] if session.UNDONE else [old, new]
    check(texts == want, f"the found record's Amount goes {want}: {texts}")
    # Its Name through the clipboard: cut, pasted twice, the second paste
    # undone, cleared, the clear undone.
    name = session.RECORDS[1][0]
    want = [name, "", name, name + name, name, "", name]
    texts = changes(NAME, after)
    check(texts == want, f"the found record's Name goes {want}: {texts}")
    commands = [line for line in lines if line.startswith("command ")]
    check(commands[-1:] == ["command 0x0210"], f"File > Exit ends the run: {commands[-1:]}")
    session.check_file(bin_dir, os.path.join(root, session.FILE_NAME), check)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
