"""What the browse session enters and what the file must hold afterwards,
shared by the headless run (browse_session.py) and the run on a real X
display (browse_session_xvfb.py).

The session opens a fresh copy of a file with the fields Name, City, Amount
(number) and Joined (date), enters RECORDS by typing and Tab, finds the
record whose City is FIND_CITY, retypes its Amount as NEW_AMOUNT, and undoes
that (Undo, Redo, Undo: the old value stays). Afterwards qxdump finds the
file sound, and its listing (read by session_records.py) holds exactly the
three records; the same inserts with the same update inside a savepoint
rolled back to it, run by SQLite, give the same rows.
"""
import datetime
import os
import shutil
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import session_records  # noqa: E402

FIELDS = "Name:text,City:text,Amount:number,Joined:date"
FILE_NAME = "SESSION.QZ3"
WINDOWS_PATH = "C:\\" + FILE_NAME
RECORDS = [
    ("Ada Moreau", "Paris", "120", "3/14/1998"),
    ("Bruno Lefevre", "Lyon", "250", "7/2/1999"),
    ("Clara Stein", "Berlin", "75.5", "11/30/2001"),
]
FIND_CITY = "Lyon"
NEW_AMOUNT = "999"
# Whether the session undoes the retyped Amount (Edit > Undo, Redo, Undo).
UNDONE = True
# Any one step of a run waits at most this long (a machine running builds
# beside the test is slow); a run never waits on what cannot come.
STEP_SECONDS = 120


def machine(folder):
    """A fresh machine's C: root in folder: the maker's folder an
    installation makes, nothing else."""
    shutil.rmtree(folder, ignore_errors=True)
    root = os.path.join(folder, "c")
    os.makedirs(os.path.join(root, "WINDOWS", "Orlesk"))
    return root


def make_fixture(bin_dir, folder):
    """The session's file, made once by the program (File > New, the four
    fields): its Linux path."""
    root = machine(os.path.join(folder, "fixture"))
    env = dict(os.environ, QX_C_ROOT=root)
    env.pop("QX_DISPLAY", None)
    subprocess.run([os.path.join(bin_dir, "qxt_make_databases"), "--fields", FIELDS, WINDOWS_PATH],
                   env=env, check=True, timeout=STEP_SECONDS)
    return os.path.join(root, FILE_NAME)


def fresh_copy(fixture, folder):
    """A machine in folder holding a fresh copy of the fixture: its C:
    root."""
    root = machine(folder)
    shutil.copyfile(fixture, os.path.join(root, FILE_NAME))
    return root


def expected_rows(undone=UNDONE):
    """The rows SQLite holds after the same inserts, the update of the found
    record inside a savepoint, and the rollback to it (or its release)."""
    db = sqlite3.connect(":memory:")
    db.execute("CREATE TABLE people (name TEXT, city TEXT, amount REAL, joined DATE)")
    for name, city, amount, joined in RECORDS:
        db.execute("INSERT INTO people VALUES (?, ?, ?, ?)",
                   (name, city, float(amount), iso_date(joined)))
    db.execute("SAVEPOINT s")
    db.execute("UPDATE people SET amount = ? WHERE city = ?", (float(NEW_AMOUNT), FIND_CITY))
    db.execute("ROLLBACK TO s" if undone else "RELEASE s")
    rows = db.execute("SELECT name, city, amount, joined FROM people ORDER BY rowid").fetchall()
    db.close()
    return rows


def iso_date(typed):
    month, day, year = (int(p) for p in typed.split("/"))
    return datetime.date(year, month, day).isoformat()


def file_rows(bin_dir, path):
    """The verdict of qxdump on the file (exit code, its last lines) and the
    records its listing holds, as SQLite's rows."""
    qxdump = os.path.join(bin_dir, "qxdump")
    verdict = subprocess.run([qxdump, path], capture_output=True, text=True,
                             timeout=STEP_SECONDS, errors="replace")
    listing = subprocess.run([qxdump, "--values", "0", "--no-verify", path], capture_output=True,
                             text=True, timeout=STEP_SECONDS, check=True, errors="replace")
    rows = []
    for r in session_records.records(session_records.read_tree(listing.stdout.splitlines())):
        rows.append((r["Name"], r["City"], float(r["Amount"]) if r["Amount"] else None,
                     iso_date(r["Joined"]) if r["Joined"] else None))
    return verdict, rows


def check_file(bin_dir, path, check):
    """Runs the checks on the file after a session through check(ok, what)."""
    verdict, rows = file_rows(bin_dir, path)
    tail = verdict.stdout.splitlines()[-2:]
    check(verdict.returncode == 0 and tail == ["structure: sound", "LocalVerify: 0 (sound)"],
          f"qxdump finds the file sound: exit {verdict.returncode}, {tail}")
    want = expected_rows()
    check(rows == want, f"the file holds the three records as SQLite does: {rows} against {want}")
