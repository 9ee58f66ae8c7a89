#!/usr/bin/env python3
"""Setting a tab order as real X input (xdotool) on qxpro40 under Xvfb with
the SDL back end: a file of five text fields on its first layout, Layout
mode (Ctrl+L), Mode > Set Tab Order (Alt+M, T), "Create new tab order"
clicked, the five number boxes clicked in a chosen order (the run log's
"taborder:" line says where each box and button stands on the program's
screen, and the count), OK; then in
Browse (Ctrl+B) Tab visits the fields in that order (the run log's
"field:" lines). The screen with the five boxes numbered is compared with
its golden (QX_UPDATE_GOLDENS=1 writes it). Screenshots and the run log
are kept in the build folder's test-output/tab_order_xvfb.

usage: tab_order_xvfb.py BIN_DIR OUT_DIR MAKE_DATABASES

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import field_clicks_xvfb as clicks  # noqa: E402
import program_xvfb as program_check  # noqa: E402
from dialog_wait_xvfb import matches_golden  # noqa: E402
from xvfb_test import SKIP, check, lacking, need, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
NAMES = ["One", "Two", "Three", "Four", "Five"]
# The order the boxes are clicked in, by the fields' places on the layout.
CLICKED = [2, 4, 0, 3, 1]
MODE = re.compile(r"^taborder: submode (\d+) numbered (\d+) of (\d+) create (-?\d+) (-?\d+) "
                  r"ok (-?\d+) (-?\d+)((?: box -?\d+ -?\d+ -?\d+ at -?\d+ -?\d+)*)$")
BOX = re.compile(r" box (-?\d+) (-?\d+) (-?\d+) at (-?\d+) (-?\d+)")
FIELD = re.compile(r"^field: (\S+) record \d+ object (-?\d+) ")


def mode(log):
    """The last "taborder:" line as (submode, numbered, total, create, ok,
    [(object, repetition, number, x, y)]); None for none or "none"."""
    last = None
    for line in program_check.log_lines(log):
        if line.startswith("taborder: "):
            last = line
    m = MODE.match(last or "")
    if not m:
        return None
    g = [int(v) for v in m.groups()[:7]]
    boxes = [tuple(map(int, b)) for b in BOX.findall(m.group(8))]
    return g[0], g[1], g[2], (g[3], g[4]), (g[5], g[6]), boxes


def main():
    bin_dir, out_dir, make_databases = sys.argv[1], sys.argv[2], sys.argv[3]
    if lacking(bin_dir, TOOLS):
        return SKIP
    out_dir = os.path.join(out_dir, "test-output", "tab_order_xvfb")
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    with program_check.XSession("qxtaborder-") as session:
        work = session.work
        root = os.path.join(work, "c")
        os.makedirs(os.path.join(root, "WINDOWS", "Orlesk"), exist_ok=True)
        env = dict(os.environ, QX_C_ROOT=root)
        fields = ",".join(f"{n}:text" for n in NAMES)
        subprocess.run([make_databases, "--fields", fields, "C:\\TABS.QZ3"], env=env, check=True,
                       timeout=program_check.PATIENCE * 2)
        _, log, capture = session.start(bin_dir, work, "taborder",
                                        arguments=["C:\\TABS.QZ3"])
        session.keep(log, os.path.join(out_dir, "program.log"))
        clicks.capture_path[0] = capture
        need(bool(program_check.wait_for(
            lambda: "first idle tick" in "\n".join(program_check.log_lines(log)))),
            "the program opens the file")
        _, ox, oy = program_check.window()
        x("xdotool", "mousemove", str(ox + 400), str(oy + 300))
        x("xdotool", "key", "ctrl+l")
        need(bool(program_check.wait_for(
            lambda: any(l.startswith("view: mode 2") for l in program_check.log_lines(log)))),
            "Ctrl+L shows Layout mode")
        x("xdotool", "key", "alt+m")
        time.sleep(0.5)
        x("xdotool", "key", "t")
        opened = program_check.wait_for(lambda: mode(log))
        need(bool(opened) and len(opened[5]) == len(NAMES),
             f"Set Tab Order shows a box per field: {opened}")
        create = opened[3]
        x("xdotool", "mousemove", str(ox + create[0]), str(oy + create[1]), "click", "1")
        need(bool(program_check.wait_for(lambda: (mode(log) or (0,))[0] == 2)),
             "Create new tab order switches to clicking")
        clicks.screenshot(work, out_dir, "0_create", quiet=0.5)
        # The boxes by place: top to bottom, then left to right.
        boxes = sorted(mode(log)[5], key=lambda b: (b[4], b[3], b[0]))
        order = [boxes[i][0] for i in CLICKED]
        for n, i in enumerate(CLICKED, 1):
            b = boxes[i]
            x("xdotool", "mousemove", str(ox + b[3]), str(oy + b[4]), "click", "1")
            need(bool(program_check.wait_for(lambda: (mode(log) or (0, 0))[1] == n)),
                 f"click {n} numbers the box: {mode(log)}")
        numbers = {b[0]: b[2] for b in mode(log)[5]}
        check([numbers[o] for o in order] == [1, 2, 3, 4, 5],
              f"the boxes hold 1 to 5 in click order: {numbers}")
        check(matches_golden(clicks.screenshot(work, out_dir, "tab_order_boxes"),
                             "tab_order_boxes", out_dir),
              "the numbered boxes match their golden")
        ok = mode(log)[4]
        x("xdotool", "mousemove", str(ox + ok[0]), str(oy + ok[1]), "click", "1")
        need(bool(program_check.wait_for(
            lambda: program_check.log_lines(log)[-1:] != [] and mode(log) is None)),
            "OK ends the mode")
        x("xdotool", "mousemove", str(ox + 400), str(oy + 300))
        x("xdotool", "key", "ctrl+b")
        need(bool(program_check.wait_for(
            lambda: any(l.startswith("view: mode 0") for l in program_check.log_lines(log)[-5:]))),
            "Ctrl+B shows Browse mode")
        visited = []
        for _ in order:
            x("xdotool", "key", "Tab")
            step = program_check.wait_for(
                lambda: [int(m.group(2)) for m in map(FIELD.match, program_check.log_lines(log))
                         if m][len(visited):] or None)
            if not step:
                break
            visited.append(step[0])
        check(visited == order, f"Tab visits the fields in the order clicked: {visited}, {order}")
        session.quit()
    return session.code


if __name__ == "__main__":
    sys.exit(main())
