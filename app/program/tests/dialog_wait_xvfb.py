#!/usr/bin/env python3
"""Dialogs of the dialog manager on an Xvfb screen through the SDL back end,
each in a process of its own (qxt_show_dialog) waiting in ModalDialog:
Omit Multiple of the record commands and the alert of a field that cannot
be modified until another is given a valid value. For each: the screen the program captured equals
its golden and the X server's own framebuffer (xwd, compared by
ImageMagick), a real key answers the item the dialog's default or cancel
button stands for. While Omit Multiple waits for 10 s of the machine's
clock, the processor time the kernel counts for the program (user and
system, /proc/PID/stat) stays below 2% of one processor.
Then alerts answered by real keys: the stop alert 9999 and the tall
caution alert 10000 by Return and Escape (both their OK, one beep each),
and the database-file problem alert by Return (Continue: the process goes
on) and by its Exit button's access key (the process ends with exit code
255, as the program does). Last, a progress display with nothing behind
it, UpdateProgress called without pause for 10 s of the machine's clock:
at most 10 real polls a second and a display update at most every 45
ticks, with the kernel's count of the processor time it took.

usage: dialog_wait_xvfb.py SHOW_DIALOG BIN_DIR OUT_DIR
QX_UPDATE_GOLDENS=1 writes the goldens from the captures. Exits 77
(skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
from xvfb_test import (SKIP, begin, check, finish, framebuffer_matches, lacking,  # noqa: E402
                       stop, wait_for, x)

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
SCREEN = (800, 600)
TITLE = "Quindoral Pro"
# A machine running builds beside this test can take many times an idle
# machine's time; each wait ends as soon as what it waits for is seen.
PATIENCE = 60.0
GOLDENS = os.path.join(HERE, "golden")
# What may differ from a golden: a channel by this share, this share of the
# pixels (font rasterisers of other versions).
CHANNEL_FUZZ = "2%"
DIFFERING_SHARE = 0.001
WAIT_SECONDS = 10.0
CPU_SHARE = 0.02

# name, template, ^0, the key pressed, the item it answers, the waiting
# dialog's processor time measured
CASES = [
    ("omit_multiple", 515, None, "Escape", 2, True),
    ("valid_value_alert", 1570, "Amount", "Return", 1, False),
]

# The progress display: the seconds it is polled for, the most real polls a
# second, the ticks between two updates of the display.
PROGRESS_SECONDS = 10.0
MOST_POLLS_A_SECOND = 10
DISPLAY_TICKS = 45

# what is shown, ^0, the key, the lines the process must print, its exit code
ALERT_CASES = [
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


def said(path, line):
    return line in lines(path)


def cpu_seconds(pid):
    """User and system time of the process, as the kernel counts them."""
    with open(f"/proc/{pid}/stat") as f:
        # The fields after the command's closing parenthesis: utime and
        # stime are the 14th and 15th of the line.
        rest = f.read().rsplit(")", 1)[1].split()
    return (int(rest[11]) + int(rest[12])) / os.sysconf("SC_CLK_TCK")


def matches_golden(capture, name, out_dir):
    golden = os.path.join(GOLDENS, name + ".png")
    if os.environ.get("QX_UPDATE_GOLDENS") == "1":
        os.makedirs(GOLDENS, exist_ok=True)
        shutil.copyfile(capture, golden)
        return True
    if not os.path.exists(golden):
        print(f"no golden {golden} (QX_UPDATE_GOLDENS=1 writes it)")
        return False
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", CHANNEL_FUZZ, capture, golden,
                             "null:"], capture_output=True)
    try:
        differing = float(result.stderr.split()[0])
    except (IndexError, ValueError):
        differing = float("inf")  # another size, or no image
    if differing <= DIFFERING_SHARE * SCREEN[0] * SCREEN[1]:
        return True
    os.makedirs(out_dir, exist_ok=True)
    shutil.copyfile(capture, os.path.join(out_dir, name + ".actual.png"))
    print(f"{name}: {differing} pixels differ from the golden; the capture is in {out_dir}")
    return False


def run_case(show_dialog, env, work, out_dir, case):
    name, template, text, key, item, measured = case
    capture = os.path.join(work, name + ".png")
    output = os.path.join(work, name + ".out")
    command = [show_dialog, capture, str(template)] + ([text] if text else [])
    with open(output, "w") as out:
        program = subprocess.Popen(command, env=env, stdout=out)
    try:
        if not wait_for(lambda: said(output, "settled"), PATIENCE):
            check(False, f"{name}: the dialog is shown and its screen captured")
            return
        check(bool(wait_for(lambda: framebuffer_matches(
                  work, capture, 1, os.path.join(out_dir, name + ".screen.png"), SCREEN,
                  TITLE), PATIENCE)), f"{name}: the X framebuffer is the program's capture")
        check(matches_golden(capture, name, out_dir), f"{name}: the capture is the golden")
        if measured:
            start, used = time.monotonic(), cpu_seconds(program.pid)
            time.sleep(WAIT_SECONDS)
            used = cpu_seconds(program.pid) - used
            elapsed = time.monotonic() - start
            check(used < CPU_SHARE * elapsed,
                  f"{name}: waiting {elapsed:.1f} s took {used:.2f} s of processor time")
        press(key)
        program.wait(timeout=PATIENCE)
        check(program.returncode == 0 and said(output, f"hit {item}"),
              f"{name}: {key} answers item {item} (exit {program.returncode})")
    finally:
        stop(program)


def press(key):
    # The display's one X window shows every window of the process.
    window = x("xdotool", "search", "--sync", "--name", TITLE,
               timeout=PATIENCE).decode().split()[0]
    x("xdotool", "windowfocus", "--sync", window)
    x("xdotool", "key", "--window", window, key)


def run_alert_case(show_dialog, env, work, number, case):
    what, text, key, printed, code = case
    name = f"{what} {key}"
    output = os.path.join(work, f"alert{number}.out")
    with open(output, "w") as out:
        program = subprocess.Popen([show_dialog, os.path.join(work, f"alert{number}.png"), what,
                                    text], env=env, stdout=out)
    try:
        if not wait_for(lambda: said(output, "settled"), PATIENCE):
            check(False, f"{name}: the alert is shown")
            return
        press(key)
        program.wait(timeout=PATIENCE)
        shown = lines(output)
        check(program.returncode == code and all(p in shown for p in printed),
              f"{name}: exit {program.returncode} (expected {code}), printed {shown[1:]}")
    finally:
        stop(program)


def uptime():
    """The kernel's clock: seconds since the machine started."""
    with open("/proc/uptime") as f:
        return float(f.read().split()[0])


def printed(path, prefix):
    """The number of the process's first line that starts with prefix."""
    for line in lines(path):
        if line.startswith(prefix):
            return int(line[len(prefix):])
    return None


def run_progress_case(show_dialog, env, work):
    output = os.path.join(work, "progress.out")
    with open(output, "w") as out:
        program = subprocess.Popen([show_dialog, os.path.join(work, "progress.png"),
                                    f"progress:{PROGRESS_SECONDS}"], env=env, stdout=out)
    try:
        if not wait_for(lambda: said(output, "polling"), PATIENCE):
            check(False, "progress: the display is shown")
            return
        start, used = uptime(), cpu_seconds(program.pid)
        # Until the process is waited for, its counts stay readable.
        wait_for(lambda: printed(output, "updates ") is not None, PATIENCE + PROGRESS_SECONDS)
        elapsed, used = uptime() - start, cpu_seconds(program.pid) - used
        polls, updates = printed(output, "polls "), printed(output, "updates ")
        program.wait(timeout=PATIENCE)
        check(polls is not None and 0 < polls <= MOST_POLLS_A_SECOND * elapsed,
              f"progress: {polls} real polls in {elapsed:.1f} s "
              f"({used:.1f} s of processor time)")
        check(updates is not None and 0 < updates <= elapsed * 60 / DISPLAY_TICKS + 1,
              f"progress: {updates} display updates in {elapsed:.1f} s")
        check(program.returncode == 0, f"progress: exit {program.returncode}")
    finally:
        stop(program)


def main():
    show_dialog, bin_dir, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    if lacking(bin_dir, TOOLS):
        return SKIP
    out_dir = os.path.join(out_dir, "test-output", "dialog_wait_xvfb")
    os.makedirs(out_dir, exist_ok=True)
    server, display, work = begin("qxdialog-")
    try:
        os.makedirs(os.path.join(work, "c", "WINDOWS", "Orlesk"))
        env = dict(os.environ, DISPLAY=display, QX_DISPLAY="sdl",
                   QX_SCREEN=f"{SCREEN[0]}x{SCREEN[1]}", QX_C_ROOT=os.path.join(work, "c"))
        env.pop("WAYLAND_DISPLAY", None)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        for case in CASES:
            run_case(show_dialog, env, work, out_dir, case)
        for number, case in enumerate(ALERT_CASES):
            run_alert_case(show_dialog, env, work, number, case)
        run_progress_case(show_dialog, env, work)
    finally:
        code = finish(server, work)
    return code


if __name__ == "__main__":
    sys.exit(main())
