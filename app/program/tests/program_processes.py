#!/usr/bin/env python3
"""The program started as real processes, seen from outside: the registry
file it leaves after a start (read with a reader of the REGEDIT4 text form
written here), and the ends of starts whose program folder lacks a library.

usage: program_processes.py <qxpro40> <scratch folder>
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

PROGRAM = Path(sys.argv[1]).resolve()
SCRATCH = Path(sys.argv[2])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what, flush=True)


def read_registry(path):
    """{key path (lower case): {value name (lower case, '@' default): text}}
    of the REG_SZ values of a REGEDIT4-style text."""
    keys, current = {}, None
    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1].lower(), {})
            continue
        m = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
        if not m or current is None:
            continue
        name = "@" if m.group(1) == "@" else m.group(2)
        data = m.group(3)
        if data.startswith('"') and data.endswith('"'):
            text = re.sub(r"\\(.)", r"\1", data[1:-1])
            current[name.lower()] = text
    return keys


def run(root, folder=None, arguments=()):
    env = dict(os.environ, QX_C_ROOT=str(root))
    env.pop("QX_DISPLAY", None)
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

sys.exit(1 if failures else 0)
