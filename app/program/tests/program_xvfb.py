#!/usr/bin/env python3
"""qxpro40 on an Xvfb screen through the SDL back end, driven by real X
input (xdotool) and checked against the X server's own framebuffer (xwd,
converted and compared by ImageMagick): the start-up Open dialog cancelled
by Escape, the screen equal to the program's capture, Ctrl+Q ending the
program with 0, a second run ended by the window manager's close
request, and a first run on a machine of its own, which makes the sample
database and shows its first record in Browse: the X screen equals the
program's capture of the records. The X screenshots are kept as
program.png and program_records.png in the build folder.

usage: program_xvfb.py BIN_DIR OUT_DIR X_CLOSE_REQUEST
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import shutil
import subprocess
import sys
import time
import traceback

# The display test's Xvfb start, X tool runner and framebuffer comparison.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "platform", "display", "sdl", "tests"))
from xvfb_test import (SKIP, Stop, at_rest, begin, check, finish, framebuffer_matches,  # noqa: E402
                       lacking, need, x)

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
SCREEN = (800, 600)
TITLE = "Quindoral Pro"
# A machine running builds beside this test can take many times an idle
# machine's time; each wait ends as soon as what it waits for is seen.
PATIENCE = 60.0

def wait_for(predicate, seconds=PATIENCE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return predicate()


def window():
    """The SDL window's id and top-left corner on the X screen."""
    out = x("xwininfo", "-name", TITLE).decode()
    fields = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return (out.split("Window id: ")[1].split()[0], int(fields["Absolute upper-left X"]),
            int(fields["Absolute upper-left Y"]))


def settled(path, quiet=1.5):
    """The capture has come to rest (see at_rest)."""
    return wait_for(at_rest(path, quiet))


def start(bin_dir, work, name, sample_made=True, arguments=(), screen=SCREEN):
    env = dict(os.environ, QX_DISPLAY="sdl", QX_SCREEN=f"{screen[0]}x{screen[1]}",
               QX_C_ROOT=os.path.join(work, "c"))
    env.pop("WAYLAND_DISPLAY", None)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    os.makedirs(os.path.join(work, "c", "WINDOWS", "Orlesk"), exist_ok=True)
    if sample_made:
        # The sample database a first run makes stands there: the start
        # offers the Open dialog.
        os.makedirs(os.path.join(work, "c", "Samples"), exist_ok=True)
        open(os.path.join(work, "c", "Samples", "Contacts.QZ3"), "ab").close()
    log = os.path.join(work, name + ".log")
    capture = os.path.join(work, name + ".png")
    program = subprocess.Popen([os.path.join(bin_dir, "qxpro40"), "--log", log, "--capture",
                                capture, *arguments], env=env, stdout=subprocess.DEVNULL)
    return program, log, capture


def log_lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


class XSession:
    """A test's X server and work folder (begin), and the program it runs
    now (`program`: set by start, or by the test for a program it starts
    otherwise). Used as `with XSession(prefix) as session:`; leaving the
    block ends the test: a Stop (a needed check failed) ends it quietly, an
    X tool's failure counts as a failed check, the files kept are copied
    out, a program still running is killed, the server stopped and the work
    folder removed (finish). `code` is then the test's exit code."""

    def __init__(self, prefix, size="1280x1024"):
        self.server, self.display, self.work = begin(prefix, size)
        self.program = None
        self.kept = []
        self.code = None

    def start(self, bin_dir, work, name, **options):
        """start() with the program kept as the one running now."""
        self.program, log, capture = start(bin_dir, work, name, **options)
        return self.program, log, capture

    def keep(self, path, copy):
        """The file at path is copied to copy at the end, if it is there."""
        self.kept.append((path, copy))

    def ended(self, what, needed=False):
        """Waits for the program to end and checks that it ends with 0 (a
        needed check: the rest depends on its files)."""
        try:
            self.program.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            pass
        code = self.program.returncode
        (need if needed else check)(code == 0, f"{what} with 0, not {code}")

    def quit(self, what="Ctrl+Q ends the program", window=None, needed=False):
        """Ctrl+Q (to the window named, else where the pointer is), then
        ended()."""
        x("xdotool", "key", *(("--window", window) if window else ()), "ctrl+q")
        self.ended(what, needed)

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        handled = kind is not None and issubclass(kind, Stop)
        if kind is not None and issubclass(kind, subprocess.CalledProcessError):
            traceback.print_exception(kind, error, trace)
            check(False, f"an X tool failed: {error}")
            handled = True
        try:
            for path, copy in self.kept:
                if path and os.path.exists(path):
                    os.makedirs(os.path.dirname(copy), exist_ok=True)
                    shutil.copyfile(path, copy)
        finally:
            self.code = finish(self.server, self.work, self.program)
        return handled


def cancel_open_dialog(capture):
    """Waits for the start-up's Open dialog to stand still on the screen,
    presses a real Escape with the pointer in the window, and waits for the
    screen to change."""
    check(bool(settled(capture)), "the program's screen is captured")
    before = os.path.getmtime(capture)
    _, ox, oy = window()
    x("xdotool", "mousemove", str(ox + SCREEN[0] // 2), str(oy + 8))
    x("xdotool", "key", "Escape")
    check(bool(wait_for(lambda: os.path.getmtime(capture) > before)),
          "Escape cancels the Open dialog")


def main():
    bin_dir, out_dir, close_request = sys.argv[1], sys.argv[2], sys.argv[3]
    if lacking(bin_dir, TOOLS):
        return SKIP
    with XSession("qxprogram-") as session:
        work = session.work
        _, log, capture = session.start(bin_dir, work, "first")
        check(bool(wait_for(lambda: subprocess.run(["xwininfo", "-name", TITLE],
                                                   capture_output=True).returncode == 0)),
              "the program's window is mapped")
        cancel_open_dialog(capture)
        settled(capture)
        check(bool(wait_for(lambda: framebuffer_matches(
                  work, capture, 1, os.path.join(out_dir, "program.png"), SCREEN, TITLE))),
              "the X framebuffer is the program's capture")
        session.quit()
        check("command 0x0210" in log_lines(log), "Ctrl+Q is File > Exit")

        _, log, capture = session.start(bin_dir, work, "second")
        wait_for(lambda: subprocess.run(["xwininfo", "-name", TITLE],
                                        capture_output=True).returncode == 0)
        cancel_open_dialog(capture)
        x(close_request, window()[0])
        session.ended("the close request ends the program")

        first = os.path.join(work, "first-run")
        _, log, capture = session.start(bin_dir, first, "records", sample_made=False)
        check(bool(wait_for(lambda: "first idle tick" in "\n".join(log_lines(log)))),
              "a first run opens the sample it makes")
        settled(capture)
        check(bool(wait_for(lambda: framebuffer_matches(
                  first, capture, 1, os.path.join(out_dir, "program_records.png"), SCREEN,
                  TITLE))),
              "the X framebuffer is the program's capture of the sample's records")
        session.quit("Ctrl+Q ends the first run")
    return session.code

if __name__ == "__main__":
    sys.exit(main())
