#!/usr/bin/env python3
"""Checks the seeded settings sections against the template read by
configparser. Arguments: the template's bytes as a file, then the names of
the sections that were seeded. Input: one line per stored setting,
"section<TAB>key<TAB>value". With --crudini INI, each stored setting is also
read back from that ini file by `crudini --get`.

Prints "checked N" and exits 0 when every section holds exactly the
template's keys and values."""
import configparser
import subprocess
import sys


def main():
    args = sys.argv[1:]
    ini = None
    if args[0] == "--crudini":
        ini, args = args[1], args[2:]
    template, sections = args[0], args[1:]
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",), strict=False)
    parser.optionxform = str  # keys keep their case
    with open(template, "rb") as f:
        parser.read_string(f.read().decode("cp1252"))
    stored = {}
    for line in sys.stdin:
        section, key, value = line.rstrip("\n").split("\t")
        stored.setdefault(section, {})[key] = value
    faults, checked = [], 0
    for section in sections:
        want = {k: v[:47] for k, v in parser.items(section)}
        got = stored.get(section, {})
        if want != got:
            faults.append(f"{section}: template {want} stored {got}")
        for key, value in got.items():
            checked += 1
            if ini is None:
                continue
            read = subprocess.run(["crudini", "--get", ini, section, key],
                                  capture_output=True, text=True, encoding="cp1252")
            if read.returncode != 0 or read.stdout.rstrip("\n") != value:
                faults.append(f"crudini {section}/{key}: {read.stdout!r} {read.stderr.strip()}")
    for fault in faults:
        print(fault)
    print(f"checked {checked}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
