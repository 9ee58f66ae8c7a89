"""Checks values typed into new records against SQLite.

Reads lines from stdin:
  V <id> <kind> <hex>   a value typed into record <id> (Macintosh set):
                        kind text, number, date, time or empty
  C <hex>               the file's records copied as text: fields apart by
                        tabs, records by returns, in the order of the
                        columns name, match, number, picture, global, stamp,
                        date, time
Every value goes into an SQLite table; each row read back is formatted by
the rule of the file's formats (dates month/day/year without leading zeros,
"/" between, the year as typed; numbers and times as typed) and put in its
kind's column. Prints "ok" when the rows equal the copied records, else the
first difference.
"""
import re
import sqlite3
import sys

COLUMNS = ["name", "match", "number", "picture", "global", "stamp", "date", "time"]
KIND_COLUMN = {"text": "name", "number": "number", "date": "date", "time": "time",
               "empty": "name"}


def shown(kind, value):
    if kind == "date":
        m = re.fullmatch(r"(\d{1,2})[/\-.](\d{1,2})[/\-.](\d{2}|\d{4})", value)
        if m:
            return f"{int(m.group(1))}/{int(m.group(2))}/{m.group(3)}"
    return value


db = sqlite3.connect(":memory:")
db.execute("CREATE TABLE typed (id INTEGER PRIMARY KEY, kind TEXT, value TEXT)")
copied = None
for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    if parts[0] == "V":
        value = bytes.fromhex(parts[3]).decode("mac_roman") if len(parts) > 3 else ""
        db.execute("INSERT INTO typed VALUES (?, ?, ?)", (int(parts[1]), parts[2], value))
    elif parts[0] == "C":
        copied = bytes.fromhex(parts[1]).decode("mac_roman") if len(parts) > 1 else ""

if copied is None:
    print("no copied records")
    sys.exit(0)
expected = []
for rid, kind, value in db.execute("SELECT id, kind, value FROM typed ORDER BY id"):
    row = dict.fromkeys(COLUMNS, "")
    row[KIND_COLUMN[kind]] = shown(kind, value)
    expected.append("\t".join(row[c] for c in COLUMNS))
got = copied.split("\r")
if got == expected:
    print("ok")
else:
    for i, (a, b) in enumerate(zip(got, expected)):
        if a != b:
            print(f"record {i + 1}: copied {a!r}, SQLite row {b!r}")
            break
    else:
        print(f"{len(got)} records copied, {len(expected)} rows")
