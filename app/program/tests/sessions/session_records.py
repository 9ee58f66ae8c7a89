#!/usr/bin/env python3
"""Reads the records of a database file from qxdump's listing (run with
--values 0, so that no value is cut), written from the listing's own format
rather than the program's reading code:

  - the leaf blocks ("block N: level 0") hold the tree; a line "( KEY" opens
    a level, ")" closes it, "~ ( KEY" reopens at the top of a block the
    level the previous block was in; "KEY = HEX |text|" is a value;
  - keys and values are hex bytes followed by their text between bars.

The file's field definitions stand under 03 05 FIELD (01 its name, 02 its
12-byte definition, whose second byte is the type: 1 text, 2 number, 3
date); its records under 05 RECORD FIELD, a value either there or, for a
value with style runs, under its key 01.

usage: session_records.py LISTING  prints one line per record, the fields'
values by name as JSON, in the order of the records' keys.
"""
import json
import re
import sys

HEX = re.compile(r"((?:[0-9A-F]{2} )+)")


def _hex_and_rest(text):
    """The bytes of a hex-and-bars item at the start of text, and what
    follows it."""
    if text.startswith("(empty)"):
        return b"", text[len("(empty)"):]
    m = HEX.match(text)
    if not m:
        raise ValueError("no hex item in: " + text)
    data = bytes.fromhex(m.group(1))
    rest = text[m.end():]
    # The text between bars has one character per byte.
    if not rest.startswith("|"):
        raise ValueError("no text after the bytes in: " + text)
    return data, rest[len(data) + 2:]


def read_tree(lines):
    """The leaf blocks' keys and values as nested dictionaries of bytes."""
    root = {}
    stack = [root]
    in_leaves = False
    for raw in lines:
        line = raw.strip()
        if line.startswith("block "):
            in_leaves = ": level 0," in line
            stack = [root]
            continue
        if not in_leaves or not line:
            continue
        if line in ("free:",) or line.startswith(("structure:", "LocalVerify:", "free ")):
            in_leaves = False
            continue
        if line == ")":
            stack.pop()
            continue
        reopen = line.startswith("~ ( ")
        if reopen or line.startswith("( "):
            key, _ = _hex_and_rest(line[4 if reopen else 2:])
            level = stack[-1].setdefault(key, {})
            if not isinstance(level, dict):
                raise ValueError("a value reopened as a level: " + line)
            stack.append(level)
            continue
        key, rest = _hex_and_rest(line)
        value = None
        if rest.startswith(" = "):
            value, _ = _hex_and_rest(rest[3:])
        stack[-1][key] = value
    return root


def records(tree):
    """The records as lists of (field name, text), in key order."""
    fields = {}
    for key, definition in tree.get(b"\x03", {}).get(b"\x05", {}).items():
        if isinstance(definition, dict) and definition.get(b"\x01") is not None:
            fields[key] = definition[b"\x01"].decode("latin-1")
    rows = []
    for _, record in sorted(tree.get(b"\x05", {}).items()):
        if not isinstance(record, dict):
            continue
        row = {}
        for key, name in fields.items():
            value = record.get(key)
            if isinstance(value, dict):
                value = value.get(b"\x01")
            row[name] = value.decode("latin-1") if value is not None else ""
        rows.append(row)
    return rows


def main():
    with open(sys.argv[1], encoding="latin-1") as f:
        for row in records(read_tree(f)):
            print(json.dumps(row, sort_keys=True))


if __name__ == "__main__":
    main()
