#!/usr/bin/env python3
"""The browse session on a real X display: qxpro40 under Xvfb with the SDL
back end, on a fresh copy of the session's file (see session_check.py),
driven by xdotool as a user would: Tab and typing enter three records
(Ctrl+N between them); Ctrl+F, a click into City at the frame the window's
--log named for it, "Lyon" and Return find one record; its Name goes
through the X clipboard (copied and read by xclip, cut, accented text put
by xclip pasted and copied back, cleared; each change undone); a click into its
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
from xvfb_test import SKIP, check, failures, lacking, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xclip", "xwd", "xwininfo", "convert", "compare"]
GOLDEN = os.path.join(HERE, "golden", "found_record.png")
# Put on the X clipboard by xclip and pasted: accents of the Macintosh set.
ACCENTED = "Zoë Ærø-Müller, café"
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


def xclip_out():
    """The X clipboard's text as xclip reads it; None when it cannot."""
    try:
        out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                             timeout=10)
    except subprocess.TimeoutExpired:
        return None
    return out.stdout.decode("utf-8", "replace") if out.returncode == 0 else None


def xclip_in(text):
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode("utf-8"),
                   check=True, timeout=30)


def mac_shows(name, text):
    """The field holds text in the Macintosh set: the log writes those bytes
    as Windows ANSI characters in UTF-8."""
    return shows(name, text.encode("mac_roman").decode("cp1252"))


def through_the_clipboard(s, frames):
    """The found record's Name through the X clipboard: copied and read by
    xclip, cut and the cut undone; accented text put there by xclip pasted
    and copied back unchanged, the paste undone; cleared (Edit > Clear by
    its access keys) and that undone. The Name ends as it was."""
    name = session.RECORDS[1][0]
    s.after(s.click(centre(frames["Name"])), shows("Name", name), "a click enters Name")
    s.after(s.key("ctrl+a", "ctrl+c"), lambda l: l == "command 0x0304", "Ctrl+C is Copy")
    copied = run.wait_for(lambda: xclip_out() == name and name)
    check(copied == name, f"xclip reads the copied Name: {xclip_out()!r}")
    s.after(s.key("ctrl+x"), shows("Name", ""), "Ctrl+X cuts the Name")
    s.after(s.key("ctrl+z"), shows("Name", name), "Ctrl+Z undoes the cut")
    xclip_in(ACCENTED)
    s.after(s.key("ctrl+a", "ctrl+v"), mac_shows("Name", ACCENTED), "Ctrl+V pastes xclip's text")
    s.after(s.key("ctrl+a", "ctrl+c"), lambda l: l == "command 0x0304", "the pasted text copied")
    back = run.wait_for(lambda: xclip_out() == ACCENTED and ACCENTED)
    check(back == ACCENTED, f"the accented text comes back unchanged: {xclip_out()!r}")
    s.after(s.key("ctrl+z"), shows("Name", name), "Ctrl+Z undoes the paste")
    s.after(s.key("ctrl+a", "alt+e", "e"), shows("Name", ""), "Edit > Clear empties the Name")
    s.after(s.key("ctrl+z"), shows("Name", name), "Ctrl+Z undoes the clear")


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
    through_the_clipboard(s, frames)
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
    with run.XSession("qxbrowsesession-") as ending:
        work = ending.work
        env = dict(os.environ, QX_DISPLAY="sdl", QX_SCREEN=f"{run.SCREEN[0]}x{run.SCREEN[1]}",
                   QX_C_ROOT=root)
        env.pop("WAYLAND_DISPLAY", None)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        log = os.path.join(out_dir, "run.log")
        capture = os.path.join(work, "capture.png")
        ending.program = subprocess.Popen([os.path.join(bin_dir, "qxpro40"), "--log", log,
                                           "--capture", capture, session.WINDOWS_PATH], env=env,
                                          stdout=subprocess.DEVNULL)
        s = Session(log, ending.program, capture)
        try:
            drive(s, work, out_dir)
        except Failed:
            pass
        if not failures:
            ending.quit()
            if ending.program.returncode == 0:
                session.check_file(bin_dir, os.path.join(root, session.FILE_NAME), check)
    return ending.code


if __name__ == "__main__":
    sys.exit(main())
