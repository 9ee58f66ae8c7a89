"""Checks finds against SQLite.

Reads lines from stdin:
  V <id> <number> <yyyy-m-d> <words...>   a record
  R <query> <ids...>                      the records a find gave
Prints "ok" when every find gave exactly the rows of its query, else the
first difference.
"""
import sqlite3
import sys

db = sqlite3.connect(":memory:")
db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, number INTEGER, day TEXT, words TEXT)")
db.execute("CREATE INDEX t_number ON t (number)")
db.execute("CREATE INDEX t_day ON t (day)")
db.execute("CREATE VIRTUAL TABLE w USING fts5(words)")
results = []
for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    if parts[0] == "V":
        y, m, d = (int(x) for x in parts[3].split("-"))
        words = " ".join(parts[4:])
        rid = int(parts[1])
        db.execute("INSERT INTO t VALUES (?, ?, ?, ?)",
                   (rid, int(parts[2]), f"{y:04}-{m:02}-{d:02}", words))
        db.execute("INSERT INTO w (rowid, words) VALUES (?, ?)", (rid, words))
    elif parts[0] == "R":
        results.append((parts[1], [int(x) for x in parts[2:]]))

WORD = "SELECT rowid FROM w WHERE w MATCH 'garden*'"
QUERIES = {
    "word": WORD,
    "phrase": "SELECT rowid FROM w WHERE w MATCH '\"rose garden\" *'",
    "greater": "SELECT id FROM t WHERE number > 100",
    "range": "SELECT id FROM t WHERE number BETWEEN 10 AND 20",
    "duplicates": "SELECT id FROM t WHERE number IN "
                  "(SELECT number FROM t GROUP BY number HAVING COUNT(*) > 1)",
    "empty": "SELECT id FROM t WHERE words = ''",
    "and": WORD + " INTERSECT SELECT id FROM t WHERE day BETWEEN '1996-01-01' AND '1996-12-31'",
    "or": "SELECT rowid FROM w WHERE w MATCH 'tulip*' "
          "UNION SELECT id FROM t WHERE number BETWEEN 10 AND 20",
    "except": WORD + " EXCEPT SELECT id FROM t WHERE number > 100",
    "join": "SELECT DISTINCT a.id FROM t a JOIN t b ON a.number = b.number "
            "JOIN w ON w.rowid = b.id WHERE w MATCH 'oak*'",
}
for name, ids in results:
    rows = sorted(r[0] for r in db.execute(QUERIES[name]))
    if ids != rows:
        extra = sorted(set(ids) - set(rows))[:10]
        missing = sorted(set(rows) - set(ids))[:10]
        print(f"{name}: {len(ids)} found, SQLite {len(rows)}; extra {extra} missing {missing}")
        sys.exit(0)
    if not rows and name != "empty":
        print(f"{name}: SQLite finds nothing; the case checks nothing")
        sys.exit(0)
if len(results) != len(QUERIES):
    print(f"{len(results)} finds for {len(QUERIES)} queries")
    sys.exit(0)
print("ok")
