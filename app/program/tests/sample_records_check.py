"""The sample database's records as the program copies them as text, against
the repository's comma-separated file read by Python's csv module.

Usage: sample_records_check.py CONTACTS.csv COPIED.txt

The copy has one line per record (returns or line feeds between them) and a
tab between fields, in the layout's order: the file's columns, then the
picture (the reference of the one stored picture, the same in every record)
and Total, the amount times 1.1. Prints "ok", or the first difference.
"""
import csv
import sys
from decimal import Decimal


def number_text(value):
    """A number as the program shows it typed: no exponent, no trailing
    zeros after the point."""
    return format(value.normalize(), "f")


def main():
    with open(sys.argv[1], newline="", encoding="ascii") as f:
        rows = list(csv.DictReader(f))
    with open(sys.argv[2], "rb") as f:
        copied = f.read().decode("latin-1")
    lines = [line for line in copied.replace("\r\n", "\n").replace("\r", "\n").split("\n")
             if line]
    columns = ["Name", "Company", "Phone", "Born", "Amount", "Notes"]
    if len(lines) != len(rows):
        print(f"{len(lines)} records copied, {len(rows)} in the file")
        return
    for number, (line, row) in enumerate(zip(lines, rows), start=1):
        cells = line.split("\t")
        if len(cells) != len(columns) + 2:
            print(f"record {number}: {len(cells)} fields: {line!r}")
            return
        for name, cell in zip(columns, cells):
            if cell != row[name]:
                print(f"record {number} {name}: {cell!r}, the file has {row[name]!r}")
                return
        # The picture is stored once (identical data is shared), so every
        # record's Photo holds the same reference.
        photo = cells[len(columns)]
        if photo == "" or photo != lines[0].split("\t")[len(columns)]:
            print(f"record {number} Photo: {photo!r}")
            return
        total = number_text(Decimal(row["Amount"]) * Decimal("1.1"))
        if cells[-1] != total:
            print(f"record {number} Total: {cells[-1]!r}, expected {total!r}")
            return
    print("ok")


main()
