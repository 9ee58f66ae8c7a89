"""Checks related sets against SQLite.

Reads lines from stdin:
  T <id> <value>                 a target record and its match value
  S <id> <line>|<line>...        a source record and its match value's lines
  R <id> <count> <ids...> / <positions...>
                                 the related set the record layer gave
Prints "ok" when every set, count and position agrees with SQLite, else the
first difference.
"""
import sqlite3
import sys

db = sqlite3.connect(":memory:")
db.execute("CREATE TABLE target (id INTEGER PRIMARY KEY, match TEXT)")
db.execute("CREATE INDEX target_match ON target (match)")
sources = {}
results = []
for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    if parts[0] == "T":
        db.execute("INSERT INTO target VALUES (?, ?)", (int(parts[1]), parts[2]))
    elif parts[0] == "S":
        sources[int(parts[1])] = parts[2].split("|") if len(parts) > 2 else []
    elif parts[0] == "R":
        at = parts.index("/")
        results.append((int(parts[1]), int(parts[2]), [int(x) for x in parts[3:at]],
                        [int(x) for x in parts[at + 1:]]))

for source, count, ids, positions in results:
    lines = sources[source]
    marks = ",".join("?" * len(lines))
    rows = [r[0] for r in db.execute(
        f"SELECT id FROM target WHERE match IN ({marks}) ORDER BY id", lines)]
    (sql_count,) = db.execute(
        f"SELECT COUNT(*) FROM target WHERE match IN ({marks})", lines).fetchone()
    if ids != rows:
        print(f"source {source}: keys {ids[:10]} but SQLite gives {rows[:10]}")
        sys.exit(0)
    if count != sql_count:
        print(f"source {source}: count {count} but SQLite counts {sql_count}")
        sys.exit(0)
    if positions != list(range(1, len(rows) + 1)):
        print(f"source {source}: positions {positions[:10]}")
        sys.exit(0)
if len(results) != len(sources):
    print(f"{len(results)} sets for {len(sources)} sources")
    sys.exit(0)
print("ok")
