"""qxdesk under Xvfb through the SDL back end, for the Styled Text window's
checks: skips (77) without the tools or the back end, starts the X server
and the desk, waits for it, runs the check and stops both."""
import importlib.util
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))

_found = importlib.util.spec_from_file_location(
    "xvfb_desk", os.path.join(ROOT, "platform", "display", "sdl", "tests", "xvfb_test.py"))
desk = importlib.util.module_from_spec(_found)
_found.loader.exec_module(desk)


def run(bin_dir, work_root, name, tools, check):
    """check(log) runs with the desk ready; the exit status."""
    missing = [t for t in ["Xvfb", "xdotool", "xwininfo"] + tools if not shutil.which(t)]
    if missing or not os.path.exists(os.path.join(bin_dir, "qxdisplay_sdl.so")):
        print("skipped: missing " + ", ".join(missing or ["qxdisplay_sdl.so"]))
        return 77
    server, display = desk.start_xvfb()
    os.environ["DISPLAY"] = display
    work = os.path.join(work_root, name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    process = None
    try:
        process, log, _ = desk.run_desk(bin_dir, work, display, 1)
        desk.check(desk.wait_for(lambda: "ready" in log.lines()), "qxdesk starts on the X server")
        check(log)
    finally:
        if process:
            process.kill()
            process.wait()
        server.kill()
        server.wait()
    return 1 if desk.failures else 0
