#!/usr/bin/env python3
"""The Sort dialog's field list of a file with 500 fields, driven by real X
keys (xdotool) on qxpro40 under Xvfb with the SDL back end.

The file is made first by the program itself, headless: an empty file of
qxt_make_databases opened with a script that creates the fields in Define
Fields as a user types them, and one record. Their names are twenty tree names in
alphabetical order, each numbered 01 to 25 ("Alder 01" ... "Teak 25"), so
that the list's order is the same whether it lists fields by creation or
by name.

Under Xvfb, Ctrl+S opens Sort; the run log names each list of the dialog
with its selected row, top row, row count, visible rows, its place and,
when the selected row is visible, that row's rectangle on the screen. A
click on the first row selects it and gives the list the keys; then
  - typing "te" selects Teak 01 (row 475: "t" first finds Tamarind 01, and
    "te" within the double-click time goes on to Teak);
  - Home, then Page Down, selects the row one page of visible rows below;
  - each selection is scrolled into view, and the X screen shows that row
    highlighted (mostly dark) where the log says, and equals the
    program's capture.

usage: sort_list_xvfb.py BIN_DIR MAKE_DATABASES OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
sys.path.insert(0, HERE)
from menu_help_xvfb import SCREEN, TITLE, log_lines, screen, still, until  # noqa: E402
from program_xvfb import XSession  # noqa: E402
from xvfb_test import (SKIP, check, framebuffer_matches, lacking, need, window_origin,  # noqa: E402
                       x)

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
TREES = ["Alder", "Birch", "Cedar", "Dogwood", "Elm", "Fir", "Ginkgo", "Hazel", "Ivy", "Juniper",
         "Kapok", "Larch", "Maple", "Nutmeg", "Oak", "Pine", "Quince", "Rowan", "Tamarind", "Teak"]
NAMES = [f"{tree} {n:02d}" for tree in TREES for n in range(1, 26)]
FIELDS_ITEM = 6  # the Sort dialog's field list
LIST = re.compile(r"list (\d+): row (-?\d+) top (\d+) of (\d+) visible (\d+)"
                  r" in (-?\d+) (-?\d+) \d+ \d+(?: at (\d+) (\d+) (\d+) (\d+))?$")
FILE = "C:\\TREES.QZ3"


def field_list(log):
    """The last state the log gives of the field list, as a dictionary."""
    for line in reversed(log_lines(log)):
        m = LIST.match(line)
        if m and int(m.group(1)) == FIELDS_ITEM:
            keys = ("item", "row", "top", "rows", "visible", "left", "top_edge", "x", "y", "w",
                    "h")
            return {k: int(v) if v is not None else None for k, v in zip(keys, m.groups())}
    return None


def make_file(bin_dir, make_databases, env, work):
    """The file of 500 fields and a record, made by the program headless
    from a script of Define Fields' keys (Alt+M into the name field, which
    keeps the keys; each name and Return) and Records > New Record."""
    subprocess.run([make_databases, FILE], env=env, check=True, timeout=60)
    script = ["expect Quindoral Pro", "command %d" % 0x1C01, "expect template 6000",
              "down 12", "key 4D", "up 12"]
    for name in NAMES:
        script += ["type " + name, "key 0D"]
    # A record, so that the Sort command is enabled; then File > Exit.
    script += ["key 1B", "expect Quindoral Pro", "command %d" % 0x0406, "expect Quindoral Pro",
               "command %d" % 0x0210]
    path = os.path.join(work, "fields.script")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    headless = {k: v for k, v in env.items() if k not in ("QX_DISPLAY", "DISPLAY")}
    made = subprocess.run([os.path.join(bin_dir, "qxpro40"), "--script", path, "--log",
                           os.path.join(work, "fields.log"), FILE], env=headless,
                          stdout=subprocess.DEVNULL, timeout=300)
    return made.returncode == 0


def dark_share(path, left, top, width, height):
    raw = x("convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage",
            "-colorspace", "gray", "-depth", "8", "gray:-")
    return sum(1 for v in raw if v < 128) / max(len(raw), 1)


def main():
    bin_dir, make_databases, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    if lacking(bin_dir, TOOLS):
        return SKIP
    with XSession("qxsortlist-") as session:
        work = session.work
        for name in ("sort.log", "fields.log"):
            session.keep(os.path.join(work, name), os.path.join(out_dir, "sort_list_" + name))
        root = os.path.join(work, "c")
        os.makedirs(os.path.join(root, "WINDOWS", "Orlesk"))
        env = dict(os.environ, QX_DISPLAY="sdl", QX_SCREEN=f"{SCREEN[0]}x{SCREEN[1]}",
                   QX_C_ROOT=root)
        env.pop("WAYLAND_DISPLAY", None)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        if not make_file(bin_dir, make_databases, env, work):
            need(False, "the file of 500 fields is made")
        log, capture = os.path.join(work, "sort.log"), os.path.join(work, "sort.png")
        session.program = subprocess.Popen([os.path.join(bin_dir, "qxpro40"), "--log", log,
                                            "--capture", capture, FILE], env=env,
                                           stdout=subprocess.DEVNULL)
        check(bool(until(lambda: "first idle tick" in log_lines(log), 60)),
              "the program with the file open is idle")
        window = x("xdotool", "search", "--sync", "--name", TITLE, timeout=30).decode().split()[0]
        x("xdotool", "windowfocus", "--sync", window)

        def key(*keys):
            x("xdotool", "key", "--window", window, *keys)

        def selected(row, what):
            """The field list selects row, scrolled into view, and the X
            screen shows the row highlighted where the log says."""
            state = until(lambda: (lambda s: s if s and s["row"] == row and s["x"] is not None
                                   else None)(field_list(log)))
            check(bool(state), f"{what}: row {row} selected and visible: {field_list(log)}")
            if not state:
                return
            check(state["top"] <= row < state["top"] + state["visible"],
                  f"{what}: row {row} lies in the rows shown: {state}")
            still(capture)
            check(bool(until(lambda: dark_share(screen(work, what.replace(" ", "_")), state["x"],
                                                state["y"], state["w"], state["h"]) > 0.5)),
                  f"{what}: the screen shows the row highlighted")
            check(bool(until(lambda: framebuffer_matches(
                      work, capture, 1, os.path.join(out_dir, "sort_list_" + what.replace(
                          " ", "_") + ".png"), SCREEN, TITLE))),
                  f"{what}: the X framebuffer is the program's capture")

        key("ctrl+s")
        opened = until(lambda: field_list(log))
        check(bool(opened) and opened["rows"] == len(NAMES),
              f"Sort lists the 500 fields: {opened}")
        if opened:
            # A click on the first row gives the list the keys.
            ox, oy = window_origin(TITLE)
            x("xdotool", "mousemove", str(ox + opened["left"] + 8),
              str(oy + opened["top_edge"] + 4), "click", "1")
            selected(0, "click")
            x("xdotool", "type", "--window", window, "--delay", "30", "te")
            selected(NAMES.index("Teak 01"), "typed te")
            key("Home")
            selected(0, "home")
            visible = field_list(log)["visible"]
            key("Next")
            selected(visible, "page down")
        key("Escape")
        session.quit(window=window)
    return session.code


if __name__ == "__main__":
    sys.exit(main())
