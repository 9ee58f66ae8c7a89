#!/usr/bin/env python3
"""The user name set in Edit > Preferences > Application as real X input
(xdotool) on qxpro40 under Xvfb: typed into the General panel and Done
pressed (Return), the registry file then holds it; a second start's panel
shows it: End and one more character typed give the name with that
character, which only a field holding the name can give.

usage: preferences_xvfb.py BIN_DIR

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
from regedit4 import read_registry  # noqa: E402
from xvfb_test import PATIENCE, at_rest, check, failures, start_xvfb, wait_for, x  # noqa: E402

SKIP = 77
TOOLS = ["Xvfb", "xdotool"]
TITLE = "Quindoral Pro"
PREFERENCES = "hkey_current_user\\software\\orlesk corp.\\quindoral pro\\4.0 preferences"
APPLICATION_PREFERENCES = "command 0x1D01"


def settled(path, quiet=1.0):
    return wait_for(at_rest(path, quiet))


def logged(log, line):
    return wait_for(lambda: os.path.exists(log) and line in open(log, errors="replace").read())


def cancel_open_dialog(window, log):
    """Escape for the start-up's Open dialog, again until the program's
    outermost loop ticks: on a loaded machine the dialog may not be up yet
    when the first Escape arrives, and keys meant for the menus would then
    go to it. An Escape with no dialog left changes nothing."""
    end = time.monotonic() + PATIENCE
    while time.monotonic() < end:
        x("xdotool", "key", "--window", window, "Escape")
        for _ in range(40):
            if os.path.exists(log) and "first idle tick" in open(log, errors="replace").read():
                return True
            time.sleep(0.1)
    return check(False, "the start-up's Open dialog is cancelled")


def stored_name(root):
    path = Path(root) / "WINDOWS" / "REGISTRY.TXT"
    return read_registry(path).get(PREFERENCES, {}).get("user name") if path.exists() else None


def run(bin_dir, work, env, keys):
    """One start: the Open dialog cancelled, the preferences opened by their
    access keys, the keys given pressed in the General panel, Return, and
    Ctrl+Q; whether the program ended with 0."""
    log, capture = os.path.join(work, "run.log"), os.path.join(work, "run.png")
    for stale in (log, capture):
        if os.path.exists(stale):
            os.remove(stale)
    program = subprocess.Popen([os.path.join(bin_dir, "qxpro40"), "--log", log, "--capture",
                                capture], env=env, stdout=subprocess.DEVNULL)
    try:
        window = x("xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid),
                   "--name", TITLE, timeout=60).decode().split()[0]
        x("xdotool", "windowfocus", "--sync", window)
        cancel_open_dialog(window, log)
        settled(capture)
        for key in ("alt", "e", "f", "a"):
            x("xdotool", "key", "--window", window, key)
        check(bool(logged(log, APPLICATION_PREFERENCES)), "Edit > Preferences > Application")
        settled(capture)
        for kind, value in keys:
            x("xdotool", kind, "--window", window, value)
        x("xdotool", "key", "--window", window, "Return")
        settled(capture, 2.0)
        x("xdotool", "windowfocus", "--sync", window)
        x("xdotool", "key", "--window", window, "ctrl+q")
        try:
            return program.wait(timeout=60) == 0
        except subprocess.TimeoutExpired:
            print(open(log, errors="replace").read()[-2000:])
            return False
    finally:
        if program.poll() is None:
            program.kill()


def main():
    bin_dir = sys.argv[1]
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing or not os.path.exists(os.path.join(bin_dir, "qxdisplay_sdl.so")):
        print("skipped: missing " + ", ".join(missing or ["qxdisplay_sdl.so"]))
        return SKIP
    server, display = start_xvfb("1280x1024")
    os.environ["DISPLAY"] = display
    work = tempfile.mkdtemp(prefix="qxprefs-")
    try:
        root = os.path.join(work, "c")
        os.makedirs(os.path.join(root, "WINDOWS", "Orlesk"))
        # The sample database a first run makes stands there: each start
        # offers the Open dialog.
        os.makedirs(os.path.join(root, "Samples"))
        open(os.path.join(root, "Samples", "Contacts.QZ3"), "wb").close()
        env = dict(os.environ, DISPLAY=display, QX_DISPLAY="sdl", QX_SCREEN="800x600",
                   QX_C_ROOT=root)
        env.pop("WAYLAND_DISPLAY", None)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        check(run(bin_dir, work, env, [("type", "Xvfb User")]), "first start ends with 0")
        check(stored_name(root) == "Xvfb User", f"the name stored: {stored_name(root)!r}")
        check(run(bin_dir, work, env, [("key", "End"), ("type", "2")]),
              "second start ends with 0")
        check(stored_name(root) == "Xvfb User2",
              f"the second start's panel showed the name: {stored_name(root)!r}")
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
