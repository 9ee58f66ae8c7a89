#!/usr/bin/env python3
"""Alerts of the dialog manager on an Xvfb screen through the SDL back end,
each in a process of its own (qxt_show_dialog) answered by real X keys:
the stop alert 9999 and the tall caution alert 10000 by Return and Escape
(both their OK, one beep each), and the database-file problem alert by
Return (Continue: the process goes on) and by its Exit button's access key
(the process ends with exit code 255, as the program does).

usage: alerts_xvfb.py SHOW_DIALOG BIN_DIR
Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
from xvfb_test import check, failures, start_xvfb, wait_for, x  # noqa: E402

SKIP = 77
TOOLS = ["Xvfb", "xdotool"]
TITLE = "Quindoral Pro"
PATIENCE = 60.0

# what is shown, ^0, the key, the lines the process must print, its exit code
CASES = [
    ("alert:9999:0", "The disk is full.", "Return", ["hit 1", "beeps 1"], 0),
    ("alert:10000:2", "A long caution.", "Escape", ["hit 1", "beeps 1"], 0),
    ("problem:10199", "Sales.QZ3", "Return", ["continued"], 0),
    ("problem:10199", "Sales.QZ3", "alt+e", [], 255),
]


def lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def run_case(show_dialog, env, work, number, case):
    what, text, key, said, code = case
    name = f"{what} {key}"
    output = os.path.join(work, f"case{number}.out")
    with open(output, "w") as out:
        program = subprocess.Popen([show_dialog, os.path.join(work, f"case{number}.png"), what,
                                    text], env=env, stdout=out)
    try:
        if not wait_for(lambda: "settled" in lines(output), PATIENCE):
            check(False, f"{name}: the alert is shown")
            return
        # The display's one X window shows every window of the process.
        window = x("xdotool", "search", "--sync", "--name", TITLE,
                   timeout=PATIENCE).decode().split()[0]
        x("xdotool", "windowfocus", "--sync", window)
        x("xdotool", "key", "--window", window, key)
        program.wait(timeout=PATIENCE)
        shown = lines(output)
        check(program.returncode == code and all(s in shown for s in said),
              f"{name}: exit {program.returncode} (expected {code}), printed {shown[1:]}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    show_dialog, bin_dir = sys.argv[1], sys.argv[2]
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing or not os.path.exists(os.path.join(bin_dir, "qxdisplay_sdl.so")):
        print("skipped: missing " + ", ".join(missing or ["qxdisplay_sdl.so"]))
        return SKIP
    server, display = start_xvfb("1280x1024")
    work = tempfile.mkdtemp(prefix="qxalerts-")
    try:
        os.makedirs(os.path.join(work, "c", "WINDOWS", "Orlesk"))
        env = dict(os.environ, DISPLAY=display, QX_DISPLAY="sdl", QX_SCREEN="800x600",
                   QX_C_ROOT=os.path.join(work, "c"))
        env.pop("WAYLAND_DISPLAY", None)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        os.environ["DISPLAY"] = display
        for number, case in enumerate(CASES):
            run_case(show_dialog, env, work, number, case)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
