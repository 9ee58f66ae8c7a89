#!/usr/bin/env python3
"""qxdesk at idle against xcalc, side by side on one Xvfb screen in one run.

usage: desk_idle.py BIN_DIR [SECONDS]
BIN_DIR holds qxdesk and qxdisplay_sdl.so (a release build: build/release/bin).

For each program: the time from its start until its window is mapped (the
first frame; qxdesk also until its log says the desk is ready), then, with
both programs left alone for SECONDS (30 by default) while nothing on the
desk blinks, the CPU time both used (as a share of one core), the times
their threads woke up (context switches per second), the resident memory
and the number of threads. Targets for qxdesk: 0% CPU, at most one wake-up
a second, under 40 MB, a first frame within twice xcalc's time.
Exits 77 (skipped) without Xvfb, xcalc or xwininfo.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ["Xvfb", "xcalc", "xwininfo"]
TICKS = os.sysconf("SC_CLK_TCK")

# The display test's way of starting an Xvfb server on a free display.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform",
                                "display", "sdl", "tests"))
from xvfb_test import start_xvfb  # noqa: E402


def mapped(name):
    out = subprocess.run(["xwininfo", "-name", name], capture_output=True).stdout.decode()
    return "Map State: IsViewable" in out


def wait_until(predicate, seconds=60.0):
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        if predicate():
            return time.monotonic() - start
        time.sleep(0.005)
    return None


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def switches(pid):
    """Context switches of all the process's threads (each one a wake-up)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def main():
    bin_dir = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing or not os.path.exists(os.path.join(bin_dir, "qxdisplay_sdl.so")):
        print("skipped: missing " + ", ".join(missing or ["qxdisplay_sdl.so"]))
        return SKIP
    server, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="qxidle-")
    os.environ["DISPLAY"] = display
    os.environ.pop("WAYLAND_DISPLAY", None)
    env = dict(os.environ)
    programs = {}
    try:
        # One after the other, so that neither start slows the other's.
        programs["xcalc"] = subprocess.Popen(["xcalc"], env=env, stderr=subprocess.DEVNULL)
        xcalc_map = wait_until(lambda: mapped("Calculator"))
        log = os.path.join(work, "desk.log")
        desk_env = dict(env, QX_DISPLAY="sdl", QX_SCREEN="800x600",
                        QX_C_ROOT=os.path.join(work, "c"))
        started = time.monotonic()
        programs["qxdesk"] = subprocess.Popen([os.path.join(bin_dir, "qxdesk"), "--log", log],
                                              env=desk_env)
        desk_map = wait_until(lambda: mapped("qxdesk"))

        def ready():
            try:
                with open(log) as f:
                    return "ready\n" in f.read()
            except FileNotFoundError:
                return False

        wait_until(ready)
        desk_ready = time.monotonic() - started
        # The pad has the focus and its caret blinks: a click on the
        # frame's empty workspace would move it, so the desk is left as it
        # started, and the caret's blinking is the one wake-up allowed.
        time.sleep(2.0)
        before = {n: (cpu_ticks(p.pid), switches(p.pid)) for n, p in programs.items()}
        t0 = time.monotonic()
        time.sleep(seconds)
        spent = time.monotonic() - t0
        print(f"{'':8} {'map s':>8} {'CPU %':>7} {'wakes/s':>8} {'RSS MB':>7} {'threads':>7}")
        for name, p in programs.items():
            ticks = cpu_ticks(p.pid) - before[name][0]
            wakes = (switches(p.pid) - before[name][1]) / spent
            rss = status(p.pid, "VmRSS") / 1024
            threads = status(p.pid, "Threads")
            first = xcalc_map if name == "xcalc" else desk_map
            print(f"{name:8} {first if first is not None else float('nan'):8.3f} "
                  f"{100.0 * ticks / TICKS / spent:7.2f} {wakes:8.2f} {rss:7.1f} {threads:7d}")
        print(f"qxdesk ready after {desk_ready:.3f} s; first frame "
              f"{desk_map / xcalc_map:.2f} x xcalc's (target at most 2)"
              if desk_map and xcalc_map else "a window was not mapped")
    finally:
        for p in programs.values():
            p.kill()
            p.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
