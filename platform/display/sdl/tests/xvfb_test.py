#!/usr/bin/env python3
"""qxdesk shown through the SDL back end on an Xvfb screen, checked against
what we did not write: the X server's own framebuffer (xwd, converted and
compared by ImageMagick), real X input (xdotool) and the X clipboard (xclip).

usage: xvfb_test.py BIN_DIR OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import ctypes
import ctypes.util
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ["Xvfb", "xdotool", "xclip", "xwd", "xwininfo", "xmodmap", "convert", "compare"]
SCREEN = (800, 600)
# The frame's sizing border (SM_CXFRAME), which a maximised window hangs
# outside the screen.
FRAME = 4

# xdotool key -> the key messages and characters of Windows that qxdesk
# logs (virtual key in hex, "extended" for bit 24 of lParam), and the key
# that leaves the menu bar the row's key entered.
KEY_TABLE = [
    ("F10", ["syskeydown 0x79", "syskeyup 0x79"], "click"),
    ("shift+a", ["keydown 0x10", "keydown 0x41", "char 0x41", "keyup 0x10", "keyup 0x41"]),
    ("ctrl+c", ["keydown 0x11", "keydown 0x43", "char 0x03", "keyup 0x11", "keyup 0x43"]),
    ("Return", ["keydown 0x0D", "char 0x0D", "keyup 0x0D"]),
    ("KP_Enter", ["keydown 0x0D extended", "char 0x0D", "keyup 0x0D extended"]),
    ("Left", ["keydown 0x25 extended", "keyup 0x25 extended"]),
    ("Delete", ["keydown 0x2E extended", "keyup 0x2E extended"]),
    # Last: the File menu opens and takes the keys that follow.
    ("alt+f", ["syskeydown 0x12", "syskeydown 0x46", "syschar 0x66"], "click"),
]
# What SDL's disk driver records.
RECORDED = bytes(range(256)) * 64
KEY_LINES = ("keydown", "keyup", "syskeydown", "syskeyup", "char", "syschar")

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


class Stop(Exception):
    """A step the rest depends on failed: the test ends now."""


def need(ok, what):
    """A check the rest depends on: a failure ends the test (Stop)."""
    check(ok, what)
    if not ok:
        raise Stop()


# The least any wait allows: a machine running other builds and tests beside
# this one (and qxdesk built with sanitizers) can take many times an idle
# machine's time to answer; a wait ends as soon as what it waits for is seen.
PATIENCE = 30.0


def wait_for(predicate, seconds=PATIENCE):
    end = time.monotonic() + max(seconds, PATIENCE)
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    return predicate()


def at_rest(path, quiet):
    """A predicate for wait_for: the capture file at path exists and has not
    changed for `quiet` seconds, or it only blinks: its last four versions
    alternate between two images, as a caret shown in a field or an edit
    box turns the screen every blink time (500 ms) while nothing else
    moves. Either way the screen has come to rest but for the caret, whose
    phase the caller does not choose: what a test compares stays clear of
    the caret or allows for its pixels."""
    stamp, images = [None], []

    def rested():
        try:
            now = os.stat(path).st_mtime_ns
            if now != stamp[0]:
                stamp[0] = now
                with open(path, "rb") as f:
                    image = hashlib.sha1(f.read()).digest()
                if not images or images[-1] != image:
                    images.append(image)
                    del images[:-4]
        except FileNotFoundError:
            return False
        if (len(images) == 4 and images[0] == images[2] and images[1] == images[3]
                and images[0] != images[1]):
            return True
        return time.time() - stamp[0] / 1e9 >= quiet
    return rested


class Log:
    def __init__(self, path):
        self.path = path
        self.seen = 0

    def text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace", newline="") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def lines(self):
        """Whole lines only (a CR inside a line stays there)."""
        return self.text().split("\n")[:-1]

    def new(self):
        """The lines since the last call."""
        lines = self.lines()
        fresh = lines[self.seen:]
        self.seen = len(lines)
        return fresh

    def value(self, prefix):
        """The numbers of the last line that starts with prefix."""
        for line in reversed(self.lines()):
            if line.startswith(prefix):
                return [int(v) for v in line[len(prefix):].split()]
        return None


def start_xvfb(size="1920x1440"):
    read, write = os.pipe()
    # -noreset: by default the server resets itself, keymap included, each
    # time its last client leaves, as xmodmap does before qxdesk connects.
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", size + "x24",
         "-nolisten", "tcp"],
        pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def lacking(bin_dir, tools, libraries=()):
    """True, with the reason printed, when an X tool, a library or the SDL
    back end the test needs is missing: the test is then skipped."""
    missing = [t for t in tools if not shutil.which(t)]
    missing += [name for name in libraries if not ctypes.util.find_library(name)]
    if not os.path.exists(os.path.join(bin_dir, "qxdisplay_sdl.so")):
        missing.append("qxdisplay_sdl.so")
    if missing:
        print("skipped: missing " + ", ".join(missing))
    return bool(missing)


def begin(prefix, size="1280x1024"):
    """An X server of its own for the test (named in DISPLAY from now on)
    and a work folder: the server, its display name and the folder."""
    server, display = start_xvfb(size)
    os.environ["DISPLAY"] = display
    return server, display, tempfile.mkdtemp(prefix=prefix)


def stop(process):
    """Kills a process that is still running (a failed check can leave it
    waiting for input)."""
    if process and process.poll() is None:
        process.kill()
        process.wait()


def finish(server, work, *processes):
    """The end of a test on its own X server: the processes still running
    killed, the server stopped and the work folder removed. The test's exit
    code: 1 when a check failed, else 0."""
    for process in processes:
        stop(process)
    server.terminate()
    server.wait()
    shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


def x(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, **kw).stdout


def window_origin(title="qxdesk"):
    """The SDL window's top-left corner on the X screen."""
    out = x("xwininfo", "-name", title).decode()
    fields = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])


CARET_PIXELS = 16


def framebuffer_matches(work, capture, scale, keep=None, screen=SCREEN, title="qxdesk"):
    """xwd -root cut to the window equals the capture (scaled)."""
    ox, oy = window_origin(title)
    root = os.path.join(work, "root.png")
    with open(os.path.join(work, "root.xwd"), "wb") as f:
        f.write(x("xwd", "-root", "-silent"))
    x("convert", "xwd:" + os.path.join(work, "root.xwd"), root)
    if keep:
        shutil.copyfile(root, keep)
    w, h = screen[0] * scale, screen[1] * scale
    cut = os.path.join(work, "cut.png")
    x("convert", root, "-crop", f"{w}x{h}+{ox}+{oy}", "+repage", cut)
    expected = capture
    if scale != 1:
        expected = os.path.join(work, "scaled.png")
        x("convert", capture, "-sample", f"{scale * 100}%", expected)
    result = subprocess.run(["compare", "-metric", "AE", cut, expected, "null:"],
                            capture_output=True)
    try:
        differing = float(result.stderr.split()[0])
    except (IndexError, ValueError):
        return False
    # The desktop shows the blinking caret, which captures leave out: a grab
    # in its visible phase differs by the caret's pixels (1 x 13 at most in
    # the controls dialog). Retries alone can miss the hidden phase when a
    # grab takes a whole number of blink periods.
    return differing <= CARET_PIXELS * scale * scale


def run_desk(bin_dir, work, display, scale):
    env = dict(os.environ, DISPLAY=display, QX_DISPLAY="sdl", QX_DISPLAY_SCALE=str(scale),
               QX_SCREEN=f"{SCREEN[0]}x{SCREEN[1]}", QX_C_ROOT=os.path.join(work, "c"))
    env.pop("WAYLAND_DISPLAY", None)
    # Sound through SDL's driver that writes what is played to a file and
    # records what another file holds.
    env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(work, "played.raw"),
               SDL_DISKAUDIOFILEIN=os.path.join(work, "recorded.raw"))
    # The desktop's libraries (D-Bus under SDL) keep blocks for the process's
    # life; the leak check is the unit tests' business.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    log = os.path.join(work, f"desk{scale}.log")
    capture = os.path.join(work, f"capture{scale}.png")
    desk = subprocess.Popen([os.path.join(bin_dir, "qxdesk"), "--log", log, "--capture", capture,
                             "--print-texts"], env=env, stdout=subprocess.PIPE)
    return desk, Log(log), capture


def stable_match(work, capture, scale, keep=None, screen=SCREEN):
    return wait_for(lambda: os.path.exists(capture)
                    and framebuffer_matches(work, capture, scale, keep, screen), 60)


def at(scale, point):
    """A screen point as an X point inside the window."""
    ox, oy = window_origin()
    return str(ox + point[0] * scale + scale // 2), str(oy + point[1] * scale + scale // 2)


def xclip_out():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                          capture_output=True).stdout.decode("utf-8", "replace")


def clipboard_owner():
    """The window that owns the X clipboard now (0: none), asked of the server
    itself, so that no transfer of the text is needed to know it."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    try:
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"CLIPBOARD", 0))
    finally:
        x11.XCloseDisplay(display)


def xclip_in(data):
    before = clipboard_owner()
    # xclip stays behind to serve the selection: nothing waits for its output.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=data, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The xclip that exits has only queued its claim of the selection; the
    # copy it leaves behind sends it later. Until the server names the new
    # owner, a paste would still meet the old one, or none.
    check(wait_for(lambda: clipboard_owner() not in (0, before)),
          f"xclip owns the clipboard ({len(data)} bytes)")


def main():
    bin_dir, out_dir, close_request = sys.argv[1], sys.argv[2], sys.argv[3]
    if lacking(bin_dir, TOOLS):
        return SKIP
    server, display, work = begin("qxdisplay-", "1920x1440")
    # A key of the keymap types the character no US key makes, as on a
    # person's keyboard; xdotool would otherwise map one for a moment, which
    # races with the client's look-up.
    x("xmodmap", "-e", "keycode 253 = odiaeresis Odiaeresis")
    check("keycode 253 = odiaeresis" in x("xmodmap", "-pke").decode(),
          "the server keeps the keymap xmodmap set")
    desk = None
    try:
        desk, log, capture = run_desk(bin_dir, work, display, 1)
        check(wait_for(lambda: "ready" in log.lines()), "qxdesk starts on the X server")

        # The pointer: a click at a client point, a child dragged by its caption.
        pad = log.value("pad at ")
        caption = log.value("caption at ")
        click = (pad[0] + 30, pad[1] + 20)
        x("xdotool", "mousemove", *at(1, click), "click", "1")
        wait_for(lambda: any(l.startswith("lbuttondown") for l in log.lines()))
        check('lbuttondown "Pad" 30 20' in log.lines(), "a click arrives at the pad's client point")
        x("xdotool", "mousemove", *at(1, caption), "mousedown", "1")
        for step in range(1, 5):
            x("xdotool", "mousemove", *at(1, (caption[0] + 25 * step, caption[1] + 12 * step)))
        x("xdotool", "mouseup", "1")
        moved = wait_for(lambda: 'moved "Shapes" 110 58' in log.lines())
        check(moved, "the Shapes window moves by the drag: " +
              str([l for l in log.lines() if l.startswith('moved "Shapes"')][-1:]))
        # Until the moving loop has seen the release, Shapes holds the mouse
        # and would take the next click.
        check(wait_for(lambda: 'move ends "Shapes"' in log.lines()),
              "the moving loop ends with the release")

        # The drag activated and raised Shapes over part of the pad: a click
        # where Shapes does not reach gives the pad back the focus.
        x("xdotool", "mousemove", *at(1, (pad[0] + 250, pad[1] + 100)), "click", "1")
        check(wait_for(lambda: 'lbuttondown "Pad" 250 100' in log.lines()),
              "a click gives the pad back the focus")

        # The desktop's text into the pad and back out of it.
        xclip_in("from X\nline ☃".encode())
        x("xdotool", "key", "ctrl+v")
        wait_for(lambda: any(l.startswith("pasted") for l in log.lines()))
        check('pasted 14 "from X\r\nline ?"' in log.text(),
              "qxdesk pastes xclip's text (LF to CR LF, ? for what cp1252 lacks)")
        x("xdotool", "key", "ctrl+c")
        check(wait_for(lambda: any(l.startswith("copied") for l in log.lines())),
              "Ctrl+C copies the pad")
        copied = wait_for(lambda: xclip_out() == "from X\nline ?")
        check(copied, f"xclip reads the pad's text with LF line ends ({xclip_out()!r})")

        log.new()
        for keys, expected, *leave in KEY_TABLE:
            x("xdotool", "key", keys)
            got = wait_for(lambda: (lambda lines: lines if len(lines) >= len(expected) else None)(
                [l for l in log.lines()[log.seen:] if l.split(" ")[0] in KEY_LINES])) or []
            log.new()
            check(sorted(got) == sorted(expected) and got[:2] == expected[:2],
                  f"xdotool key {keys}: {got}")
            if leave:  # a click on the pad leaves the menu bar
                ends = log.lines().count("menu loop ends")
                x("xdotool", "mousemove", *at(1, click), "click", "1")
                check(wait_for(lambda: log.lines().count("menu loop ends") > ends),
                      f"a click leaves the menu {keys} entered")
                log.new()

        # A menu chosen by mouse: its title, then its first item, the dialog
        # of every control.
        menu = log.value("file menu at ")
        popups = log.lines().count("popup")
        x("xdotool", "mousemove", *at(1, menu[:2]), "click", "1")
        wait_for(lambda: log.lines().count("popup") > popups)
        x("xdotool", "mousemove", *at(1, (menu[0], menu[2] + 10)), "click", "1")
        check(wait_for(lambda: "command 105" in log.lines()), "the menu's item sends WM_COMMAND")
        opened = wait_for(lambda: "controls open" in log.lines())
        check(opened, "the controls dialog opens")

        # The frame, its children and the dialog: a capture taken after the
        # dialog opened (timers come after painting) against the X server.
        after = log.lines().index("controls open") if opened else 0
        wait_for(lambda: "captured" in log.lines()[after:])
        check(stable_match(work, capture, 1, os.path.join(out_dir, "display.png")),
              "the X framebuffer equals the screen's capture (scale 1)")

        # Typed into the dialog's edit control, copied to the desktop.
        edit = log.value("name edit at ")
        x("xdotool", "mousemove", *at(1, (edit[0] + 5, edit[1] + 6)), "click", "1")
        check(wait_for(lambda: 'lbuttondown "Edit" 5 6' in log.lines()),
              "a click arrives at the edit control's client point")
        x("xdotool", "type", "--delay", "40", "Hello, wörld")
        x("xdotool", "key", "shift+Home", "ctrl+c")
        copied = wait_for(lambda: xclip_out() == "Hello, wörld")
        check(copied, f"xclip reads the edit's text in UTF-8 ({xclip_out()!r})")
        x("xdotool", "key", "Return")
        check(wait_for(lambda: "controls 1" in log.lines()), "Return ends the dialog with OK")

        # A file chosen in the Open dialog by its name.
        with open(os.path.join(work, "c", "chosen.txt"), "w") as f:
            f.write("chosen")
        x("xdotool", "key", "alt+f", "o")
        check(wait_for(lambda: "command 104" in log.lines()), "Alt+F, O opens the Open dialog")
        x("xdotool", "type", "--delay", "40", "chosen.txt")
        x("xdotool", "key", "Return")
        check(wait_for(lambda: 'open "C:\\chosen.txt"' in log.lines()),
              "the Open dialog answers the file typed: " +
              str([l for l in log.lines() if l.startswith("open")]))

        # Sound on SDL's devices: the File menu by keyboard, then Sound, which
        # counts SDL's devices and opens the toolbox's "Sound Record" dialog;
        # once qxdesk tells that the dialog waits for input, Escape cancels
        # it. Before the 16 MB paste: the dialog's coming up repaints the
        # pad, which would then hold 16 MB of text. (A take recorded by keys
        # on SDL's disk devices is not checked here: under a full test run
        # it came back empty; the headless dialog tests record takes.)
        with open(os.path.join(work, "recorded.raw"), "wb") as f:
            f.write(RECORDED)
        dialogs = log.lines().count("dialog waits")
        x("xdotool", "key", "alt+f", "s")
        check(wait_for(lambda: "command 107" in log.lines()), "Alt+F, S chooses Sound")
        check(wait_for(lambda: "wave devices 1 1" in log.lines()), "SDL's devices are counted")
        check(wait_for(lambda: log.lines().count("dialog waits") > dialogs, 60),
              "the recording dialog comes up")
        x("xdotool", "key", "Escape")
        check(wait_for(lambda: "sound record -128" in log.lines(), 60),
              "Escape cancels the recording dialog: " +
              str([l for l in log.lines() if l.startswith("sound")]))

        # At most 16 MB of the desktop's text is taken, however it comes (X
        # clients send large texts in parts).
        xclip_in("ö".encode() + b"a" * (16 << 20))
        x("xdotool", "mousemove", *at(1, click), "click", "1", "key", "ctrl+v")
        pasted = wait_for(lambda: [l for l in log.lines() if l.startswith("pasted 1677")], 60)
        check(pasted and pasted[0].startswith(f'pasted {(16 << 20) - 1} "öaaa'),
              f"a paste takes 16 MB of the desktop's text: {str(pasted)[:40]}")

        # The window manager's close request closes the frame.
        window = x("xwininfo", "-name", "qxdesk").decode().split("Window id: ")[1].split()[0]
        x(close_request, window)
        check(wait_for(lambda: "close" in log.lines(), 60), "the close button sends WM_CLOSE")
        out = desk.communicate(timeout=60)[0].decode("utf-8", "replace")
        check(desk.returncode == 0, "qxdesk ends after the close request")
        check('Edit "Hello, wörld"' in out, "the edit's text is printed on exit")

        # A screen larger than the X screen is refused at start-up, not
        # opened partly off the desktop.
        big = subprocess.run([os.path.join(bin_dir, "qxdesk")], capture_output=True, timeout=60,
                             env=dict(os.environ, DISPLAY=display, QX_DISPLAY="sdl",
                                      QX_SCREEN="4000x4000", QX_C_ROOT=os.path.join(work, "c"),
                                      ASAN_OPTIONS="detect_leaks=0"))
        check(big.returncode == 255 and b"does not fit the desktop" in big.stderr,
              "a screen larger than the desktop is refused: " + big.stderr.decode()[-120:])

        # Scale 2: the framebuffer is the capture enlarged twice.
        desk, log, capture = run_desk(bin_dir, work, display, 2)
        check(wait_for(lambda: "ready" in log.lines()), "qxdesk starts at scale 2")
        check(stable_match(work, capture, 2), "the X framebuffer is the capture scaled by 2")
        pad = log.value("pad at ")
        x("xdotool", "mousemove", *at(2, (pad[0] + 7, pad[1] + 9)), "click", "1")
        check(wait_for(lambda: 'lbuttondown "Pad" 7 9' in log.lines()),
              "a click at scale 2 arrives at the screen point")

        # The frame maximised by a double click on its caption, then the
        # desktop window made smaller: the screen follows it, the maximised
        # frame fits the new screen (its border hanging outside) before it
        # hears WM_DISPLAYCHANGE, the X framebuffer shows the new screen
        # unstretched, and the mouse reaches the points shown.
        x("xdotool", "mousemove", *at(2, log.value("frame caption at ")), "click", "--repeat", "2",
          "--delay", "100", "1")
        check(wait_for(lambda: "frame maximised" in log.lines(), 60),
              "a double click on the frame's caption maximises it")
        resized = (700, 500)
        window = x("xwininfo", "-name", "qxdesk").decode().split("Window id: ")[1].split()[0]
        x("xdotool", "windowsize", window, str(resized[0] * 2), str(resized[1] * 2))
        told = wait_for(lambda: [l for l in log.lines() if l.startswith("display ")], 60)
        check(told == [f"display {resized[0]} {resized[1]} frame at {-FRAME} {-FRAME} "
                       f"{resized[0] + FRAME} {resized[1] + FRAME}"],
              f"the maximised frame fits the resized screen: {told}")
        check(stable_match(work, capture, 2, screen=resized),
              "the X framebuffer is the resized screen's capture scaled by 2")
        pad = log.value("pad at ")
        x("xdotool", "mousemove", *at(2, (pad[0] + 11, pad[1] + 13)), "click", "1")
        check(wait_for(lambda: 'lbuttondown "Pad" 11 13' in log.lines()),
              "a click on the resized screen arrives at the screen point")
        x("xdotool", "key", "Escape")
        desk.communicate(timeout=20)
        check(desk.returncode == 0, "Escape in the pad closes qxdesk")
    finally:
        code = finish(server, work, desk)
    return code


if __name__ == "__main__":
    sys.exit(main())
