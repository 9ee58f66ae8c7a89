#!/usr/bin/env python3
"""The browse session on a real X display: qxpro40 under Xvfb with the SDL
back end, on a fresh copy of the session's file (see session_check.py),
driven by xdotool as a user would: Tab and typing enter three records
(Ctrl+N between them); Ctrl+F, a click into City at the frame the window's
--log named for it, "Lyon" and Return find one record; a click into its
Amount, Select All (Ctrl+A) and typing retype it, and Ctrl+Z, Ctrl+Z, Ctrl+Z
undo, redo and undo that; a click beside the fields leaves the field. The X
screen of the found record (xwd, cut to the program's window) is compared
by ImageMagick with the golden golden/found_record.png; Ctrl+Q ends the
program with exit code 0; then the file is checked as after the headless
session. The screenshot is kept as found_record.png in the build folder's
test-output/browse_session_xvfb.

Every wait ends as soon as the log shows what it waits for, and fails the
test after a bounded time: nothing waits on what cannot come.

usage: browse_session_xvfb.py BIN_DIR OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "platform", "display", "sdl",
                                "tests"))
import program_xvfb as run  # noqa: E402
import session_check as session  # noqa: E402
from xvfb_test import SKIP, begin, check, failures, finish, lacking, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
GOLDEN = os.path.join(HERE, "golden", "found_record.png")
FIELD = re.compile(r"field: (\w+) record .* frame (-?\d+) (-?\d+) (-?\d+) (-?\d+) ")


class Failed(Exception):
    pass


class Session:
    def __init__(self, log, program, capture):
        self.log = log
        self.program = program
        self.capture = capture
        self.origin = (0, 0)

    def lines(self):
        return run.log_lines(self.log)

    def after(self, action, predicate, what):
        """Runs the X action, then waits until a new line of the log
        satisfies predicate: the line. Stops the test when it does not come,
        at once when the program has ended."""
        seen = len(self.lines())
        action()

        def line_or_end():
            found = next((l for l in self.lines()[seen:] if predicate(l)), None)
            return found or (self.program.poll() is not None and "ended")

        found = run.wait_for(line_or_end)
        ok = bool(found) and found != "ended"
        check(ok, what if ok or found != "ended" else what + " (the program ended)")
        if not ok:
            raise Failed(what)
        return found

    def key(self, *keys):
        return lambda: x("xdotool", "key", "--delay", "60", *keys)

    def type(self, text):
        return lambda: x("xdotool", "type", "--delay", "60", text)

    def click(self, point):
        def act():
            x("xdotool", "mousemove", str(self.origin[0] + point[0]),
              str(self.origin[1] + point[1]), "click", "1")
        return act


def entered(name):
    return lambda line: line.startswith(f"field: {name} record ")


def shows(name, text):
    return lambda line: line.startswith(f"field: {name} record ") and line.endswith(f' text "{text}"')


def centre(line):
    left, top, right, bottom = (int(v) for v in FIELD.match(line).groups()[1:])
    return ((left + right) // 2, (top + bottom) // 2)


def screenshot(work, path):
    """The X screen cut to the program's window."""
    _, ox, oy = run.window()
    root = os.path.join(work, "root.xwd")
    with open(root, "wb") as f:
        f.write(x("xwd", "-root", "-silent"))
    x("convert", "xwd:" + root, "-crop", f"{run.SCREEN[0]}x{run.SCREEN[1]}+{ox}+{oy}", "+repage",
      path)


def differing_pixels(path, golden):
    result = subprocess.run(["compare", "-metric", "AE", path, golden, "null:"],
                            capture_output=True, text=True, timeout=60)
    try:
        return int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        return -1


def drive(s, work, out_dir):
    s.after(lambda: None, lambda l: l == "first idle tick", "the session's file opens in its window")
    _, ox, oy = run.window()
    s.origin = (ox, oy)
    frames = {}
    for n, record in enumerate(session.RECORDS):
        if n > 0:
            s.after(s.key("ctrl+n"), lambda l, n=n: l == f"records: {n + 1}",
                    f"Ctrl+N makes record {n + 1}")
        for i, (name, value) in enumerate(zip(("Name", "City", "Amount", "Joined"), record)):
            if n == 0 or i > 0:
                frames[name] = s.after(s.key("Tab"), entered(name), f"Tab enters {name}")
            # The typed text in the field before the next key goes.
            s.after(s.type(value), shows(name, value), f"{value} typed into {name}")
    s.after(s.key("ctrl+f"), lambda l: l.startswith("view: mode 1 "), "Ctrl+F is Find mode")
    s.after(s.click(centre(frames["City"])), entered("City"), "a click at City's frame enters it")
    s.after(s.type(session.FIND_CITY), shows("City", session.FIND_CITY),
            f"{session.FIND_CITY} typed into City")
    s.after(s.key("Return"), lambda l: l.startswith("view: mode 0 ") and " record 1 of 1 " in l,
            "Return finds one record")
    s.after(s.click(centre(frames["Amount"])), entered("Amount"), "a click enters Amount")
    s.after(s.key("ctrl+a"), lambda l: l == "command 0x030A", "Ctrl+A is Select All")
    old, new = session.RECORDS[1][2], session.NEW_AMOUNT
    s.after(s.type(new), shows("Amount", new), f"typing makes the Amount {new}")
    if session.UNDONE:
        for step, text in (("Undo", old), ("Redo", new), ("Undo", old)):
            s.after(s.key("ctrl+z"), shows("Amount", text), f"Ctrl+Z: {step} shows {text}")
    # Beside the fields, in the record's body: the field is left.
    frame = FIELD.match(frames["Joined"]).groups()
    s.after(s.click((int(frame[1]), int(frame[4]) + 40)), lambda l: l == "field: none",
            "a click beside the fields leaves the field")
    run.settled(s.capture)
    shot = os.path.join(out_dir, "found_record.png")
    screenshot(work, shot)
    if os.path.exists(GOLDEN):
        differ = differing_pixels(shot, GOLDEN)
        check(differ == 0, f"the found record's screen equals its golden ({differ} pixels differ)")
    else:
        check(False, "no golden yet: " + shot + " is the candidate")


def main():
    bin_dir = sys.argv[1]
    out_dir = os.path.join(sys.argv[2], "test-output", "browse_session_xvfb")
    if lacking(bin_dir, TOOLS):
        return SKIP
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    fixture = session.make_fixture(bin_dir, out_dir)
    root = session.fresh_copy(fixture, os.path.join(out_dir, "run"))
    server, _, work = begin("qxbrowsesession-")
    program = None
    try:
        env = dict(os.environ, QX_DISPLAY="sdl", QX_SCREEN=f"{run.SCREEN[0]}x{run.SCREEN[1]}",
                   QX_C_ROOT=root)
        env.pop("WAYLAND_DISPLAY", None)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        log = os.path.join(out_dir, "run.log")
        capture = os.path.join(work, "capture.png")
        program = subprocess.Popen([os.path.join(bin_dir, "qxpro40"), "--log", log, "--capture",
                                    capture, session.WINDOWS_PATH], env=env,
                                   stdout=subprocess.DEVNULL)
        s = Session(log, program, capture)
        try:
            drive(s, work, out_dir)
        except Failed:
            pass
        except subprocess.CalledProcessError as e:
            check(False, f"an X tool failed: {e}")
        if not failures:
            x("xdotool", "key", "ctrl+q")
            try:
                program.wait(timeout=run.PATIENCE)
            except subprocess.TimeoutExpired:
                pass
            check(program.returncode == 0,
                  f"Ctrl+Q ends the program with 0, not {program.returncode}")
            if program.returncode == 0:
                session.check_file(bin_dir, os.path.join(root, session.FILE_NAME), check)
    finally:
        code = finish(server, work, program)
    return code


if __name__ == "__main__":
    sys.exit(main())
