#!/usr/bin/env python3
"""The program started as real processes, seen from outside: the registry
file it leaves after a start (read with a reader of the REGEDIT4 text form
written here), a second copy handing its files to the first, two copies
started together, a start after the first copy was killed, and the ends of
starts whose program folder lacks a library. A first copy that must stay
running reads its script from a pipe this script writes: it waits for each
line.

usage: program_processes.py <qxpro40> <scratch folder> <qxt_make_databases>
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

from regedit4 import read_registry

PROGRAM = Path(sys.argv[1]).resolve()
SCRATCH = Path(sys.argv[2])
MAKE_DATABASES = Path(sys.argv[3]).resolve()
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what, flush=True)


def machine(root, sample=True):
    """The environment of a machine whose C: root is root, with the maker's
    folder an installation makes (so nothing is written beside the program,
    which other tests share) and, unless told, the sample database a first
    run makes (then a start without files offers the Open dialog)."""
    (root / "WINDOWS" / "Orlesk").mkdir(parents=True, exist_ok=True)
    if sample:
        (root / "Samples").mkdir(exist_ok=True)
        (root / "Samples" / "Contacts.QZ3").touch()
    env = dict(os.environ, QX_C_ROOT=str(root))
    env.pop("QX_DISPLAY", None)
    return env


def make_databases(root, paths):
    done = subprocess.run([str(MAKE_DATABASES), *paths], env=machine(root), capture_output=True,
                          text=True, timeout=120)
    check(done.returncode == 0, f"databases made: {done.stderr!r}")


def run(root, folder=None, arguments=(), sample=True):
    env = machine(root, sample)
    program = (folder / PROGRAM.name) if folder else PROGRAM
    return subprocess.run([str(program), *arguments], env=env, capture_output=True, text=True,
                          timeout=120)


def program_folder_without(name):
    """A copy of the program in a folder of its own, beside links to every
    library of its folder but one."""
    folder = SCRATCH / ("without_" + name)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    shutil.copy2(PROGRAM, folder / PROGRAM.name)
    for entry in PROGRAM.parent.iterdir():
        suffix = entry.suffix.upper()
        if entry.name != name and (suffix in (".DLL", ".SO", ".QXX", ".NET")
                                   or entry.name == "SYSTEM"):
            (folder / entry.name).symlink_to(entry)
    return folder



# A start: the registry's file types, another program's class left alone.
root = SCRATCH / "registry"
shutil.rmtree(root, ignore_errors=True)
(root / "WINDOWS").mkdir(parents=True)
(root / "WINDOWS" / "REGISTRY.TXT").write_text(
    "[HKEY_CLASSES_ROOT\\.net]\n@=\"OtherNET\"\n\n"
    "[HKEY_CLASSES_ROOT\\OtherNET\\DefaultIcon]\n@=\"C:\\\\OTHER.EXE,1\"\n", encoding="utf-8")
done = run(root)
check(done.returncode == 0, f"a plain start ends with 0, not {done.returncode}: {done.stderr}")
check("Open" in done.stdout, f"the Open dialog offered is printed: {done.stdout!r}")
registry = read_registry(root / "WINDOWS" / "REGISTRY.TXT")
classes = "hkey_classes_root\\"
for extension, cls, description, icon in [
        (".qz3", "QXPro30DB", "Quindoral Pro 4.0 Database", "2"),
        (".flt", "QXPro30FLT", "Quindoral Pro 4.0 Graphics Filter", "4"),
        (".imp", "QXPro30IMP", "Quindoral Pro 4.0 Data Filter", "5"),
        (".qxx", "QXPro30QXX", "Quindoral Pro 4.0 Plug-In", "6")]:
    check(registry.get(classes + extension, {}).get("@") == cls, f"{extension} names {cls}")
    key = registry.get(classes + cls.lower(), {})
    check(key.get("@") == description, f"{cls} is described as {description}")
    value = registry.get(classes + cls.lower() + "\\defaulticon", {}).get("@", "")
    check(value.endswith("qxpro40,-" + icon), f"{cls}'s icon is the program's {icon}: {value}")
check(registry.get(classes + ".qz3", {}).get("content type") == "application/quindoral",
      "the database extension's content type")
open_command = registry.get(classes + "qxpro30db\\shell\\open\\command", {}).get("@", "")
print_command = registry.get(classes + "qxpro30db\\shell\\print\\command", {}).get("@", "")
check(re.fullmatch(r'"[^"]*qxpro40" "%1"', open_command) is not None,
      f"the open command quotes the program and the file: {open_command}")
check(re.fullmatch(r'"[^"]*qxpro40" /p "%1"', print_command) is not None,
      f"the print command: {print_command}")
check(registry.get(classes + ".net", {}).get("@") == "OtherNET", "another program's .net stays")
check(registry.get(classes + "othernet\\defaulticon", {}).get("@") == "C:\\OTHER.EXE,1",
      "another program's class keeps its icon")
check(classes + "qxpro30net" not in registry, "no class of ours for an extension named elsewhere")

# A program folder without the resource library: 255 and nothing shown.
ended = run(SCRATCH / "no_resources", program_folder_without("QXRSRC.DLL"))
check(ended.returncode == 255, f"no resource library: 255, not {ended.returncode}")
check(ended.stdout == "", f"no resource library: nothing shown: {ended.stdout!r}")

# Without the spelling library: its message, then 255.
ended = run(SCRATCH / "no_speller", program_folder_without("LEXSPELL.DLL"))
check(ended.returncode == 255, f"no spelling library: 255, not {ended.returncode}")
check("Error" in ended.stdout, f"no spelling library: its message shown: {ended.stdout!r}")

# A first run on a fresh machine makes the sample database and opens it in
# Browse instead of offering the Open dialog; the second finds it, leaves
# it as it is and offers the Open dialog.
root = SCRATCH / "first_run"
shutil.rmtree(root, ignore_errors=True)
done = run(root, sample=False)
sample = root / "Samples" / "Contacts.QZ3"
check(done.returncode == 0, f"a first run ends with 0, not {done.returncode}: {done.stderr}")
check(done.stdout.splitlines()[:1] == ["Contacts.QZ3: 25 records, Browse, form view"],
      f"a first run opens the sample: {done.stdout!r}")
check("Open" not in done.stdout, f"a first run offers no Open dialog: {done.stdout!r}")
made = sample.read_bytes() if sample.exists() else b""
check(len(made) > 0, "the sample database is made")
done = run(root, sample=False)
check(done.returncode == 0 and "Open" in done.stdout and "records" not in done.stdout,
      f"a second run offers the Open dialog: {done.returncode} {done.stdout!r}")
check(sample.exists() and sample.read_bytes() == made, "a second run leaves the sample as it is")

PREFERENCES = "hkey_current_user\\software\\orlesk corp.\\quindoral pro\\4.0 preferences"


def file_dropped(root):
    path = root / "WINDOWS" / "REGISTRY.TXT"
    return read_registry(path).get(PREFERENCES, {}).get("file dropped", "") if path.exists() else ""


class FirstCopy:
    """A copy that runs until told: its script is a pipe, read a line at a
    time, and each line is written when this side wants it read."""

    def __init__(self, root, log, arguments=(), name=None):
        self.root = root
        pipe = root.parent / ((name or root.name) + ".script")
        if pipe.exists():
            pipe.unlink()
        os.mkfifo(pipe)
        env = machine(root)
        self.process = subprocess.Popen(
            [str(PROGRAM), "--script", str(pipe), "--log", str(log), *arguments], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.script = open(pipe, "w")
        self.log = log

    def line(self, text):
        # A copy that handed over and ended reads no more.
        if self.process.poll() is not None:
            return
        try:
            self.script.write(text + "\n")
            self.script.flush()
        except BrokenPipeError:
            pass

    def close(self):
        try:
            self.script.close()
        except BrokenPipeError:
            pass

    def wait_logged(self, text, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            if self.log.exists() and text in self.log.read_text(encoding="utf-8"):
                return True
            self.line("# waiting")
            time.sleep(0.05)
        return False

    def quit(self):
        self.line("quit")
        self.script.close()
        return self.process.wait(timeout=60)


def second_copy(root, arguments):
    """Starts a copy while the first waits: the first reads a line now and
    then, so that it answers what the second sends it."""
    env = machine(root)
    return subprocess.Popen([str(PROGRAM), *arguments], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def finish(process, first, seconds=60):
    end = time.time() + seconds
    while process.poll() is None and time.time() < end:
        first.line("# waiting")
        time.sleep(0.05)
    return process.wait(timeout=5)


# A second copy with two database paths: it ends with 0, and the first copy
# takes both paths from "File Dropped" and opens both files.
root = SCRATCH / "second_copy"
shutil.rmtree(root, ignore_errors=True)
root.mkdir(parents=True)
paths = ["C:\\One.QZ3", "C:\\Two Words.QZ3"]
make_databases(root, paths)
first = FirstCopy(root, SCRATCH / "second_copy.log")
first.line("expect Open")
first.line("key 1B")
check(first.wait_logged('of class QXPRO3APP'), "the first copy's frame waits")
code = finish(second_copy(root, paths), first)
check(code == 0, f"the second copy ends with 0, not {code}")
check(first.wait_logged('handed over: C:\\One.QZ3 "C:\\Two Words.QZ3"'),
      "the first copy took both paths")
check(first.wait_logged("open files: 2"), "the first copy opened both files")
check(file_dropped(root) == "", f"the paths were taken: {file_dropped(root)!r}")
code = finish(second_copy(root, []), first)
check(code == 0, f"a second copy without files ends with 0, not {code}")
check(file_dropped(root) == "", "a second copy without files appends nothing")

# The first copy killed: a new start runs normally.
os.kill(first.process.pid, signal.SIGKILL)
first.process.wait(timeout=30)
first.script.close()
done = run(root)
check(done.returncode == 0 and "Open" in done.stdout,
      f"a start after the first copy was killed runs: {done.returncode} {done.stdout!r}")

# Two copies started together: one runs, the other hands its file over and
# ends with 0 (also when the first is still starting: its name then waits
# in "File Dropped" until the first's start-up ends); both files end up open
# in the first.
root = SCRATCH / "together"
shutil.rmtree(root, ignore_errors=True)
root.mkdir(parents=True)
make_databases(root, ["C:\\Copy1.QZ3", "C:\\Copy2.QZ3"])
copies = [FirstCopy(root, SCRATCH / f"together{n}.log", [f"C:\\Copy{n}.QZ3"], f"together{n}")
          for n in (1, 2)]
end = time.time() + 60
while all(c.process.poll() is None for c in copies) and time.time() < end:
    for c in copies:
        c.line("# waiting")
    time.sleep(0.05)
second = [c for c in copies if c.process.poll() is not None]
check(len(second) == 1 and second[0].process.returncode == 0,
      f"one copy hands over and ends with 0: {[c.process.poll() for c in copies]}")
running = [c for c in copies if c.process.poll() is None]
if len(running) == 1:
    first = running[0]
    check(first.wait_logged("open files: 2"), "both copies' files are open in the first")
    check(first.quit() == 0, "the first copy ends with 0")
for c in copies:
    c.close()

sys.exit(1 if failures else 0)
