#!/usr/bin/env python3
"""Reads the preferences back from the store the program wrote, apart from
the program: under Win32s the ini file with `crudini --get`, otherwise the
registry file with the REGEDIT4 reader of the program's process tests.

usage: preferences_store_check.py --crudini INI | --registry REGISTRY.TXT
Input: one line per setting, "section<TAB>key<TAB>value"; the value "-"
means the key must be absent. Prints "checked N"; exits 0 when all agree."""
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "program" / "tests"))
from regedit4 import read_registry  # noqa: E402

REGISTRY_ROOT = "hkey_current_user\\software\\orlesk corp.\\quindoral pro\\"


def crudini_reader(ini):
    def read(section, key):
        got = subprocess.run(["crudini", "--get", ini, section, key],
                             capture_output=True, text=True, encoding="cp1252")
        return got.stdout.rstrip("\n") if got.returncode == 0 else None
    return read


def registry_reader(path):
    keys = read_registry(Path(path))

    def read(section, key):
        return keys.get(REGISTRY_ROOT + section.lower(), {}).get(key.lower())
    return read


def main():
    kind, store = sys.argv[1], sys.argv[2]
    read = crudini_reader(store) if kind == "--crudini" else registry_reader(store)
    faults, checked = [], 0
    for line in sys.stdin:
        section, key, value = line.rstrip("\n").split("\t")
        got = read(section, key)
        want = None if value == "-" else value
        if got != want:
            faults.append(f"{section}/{key}: stored {got!r}, expected {want!r}")
        checked += 1
    for fault in faults:
        print(fault)
    print(f"checked {checked}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
