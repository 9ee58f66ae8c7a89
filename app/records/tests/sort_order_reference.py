"""Checks sorted record orders against SQLite's ORDER BY.

Reads tab-separated lines from stdin:
  R <id> <text> <number> <month/day/year>   a record
  S <columns> <ids...>                      a sort the record layer walked:
                                            columns joined by "," (text,
                                            number or date, "-" in front for
                                            descending), then the record ids
                                            in the order walked
Prints "ok" when every walk equals ORDER BY the columns, then the id; else
the first difference.
"""
import sqlite3
import sys

db = sqlite3.connect(":memory:")
db.execute("CREATE TABLE r (id INTEGER PRIMARY KEY, text TEXT, number REAL, date TEXT)")
sorts = []
for line in sys.stdin:
    parts = line.rstrip("\n").split("\t")
    if parts[0] == "R":
        m, d, y = (int(p) for p in parts[4].split("/"))
        db.execute("INSERT INTO r VALUES (?, ?, ?, ?)",
                   (int(parts[1]), parts[2], float(parts[3]), f"{y:04}-{m:02}-{d:02}"))
    elif parts[0] == "S":
        sorts.append((parts[1], [int(x) for x in parts[2].split()]))

for columns, ids in sorts:
    terms = [c[1:] + " DESC" if c.startswith("-") else c for c in columns.split(",")]
    rows = [r[0] for r in db.execute(f"SELECT id FROM r ORDER BY {', '.join(terms)}, id")]
    if ids != rows:
        at = next((i for i, (a, b) in enumerate(zip(ids, rows)) if a != b), len(rows))
        print(f"{columns}: position {at}: {ids[at:at + 5]} but SQLite gives {rows[at:at + 5]}"
              f" ({len(ids)} walked, {len(rows)} rows)")
        sys.exit(0)
print("ok")
