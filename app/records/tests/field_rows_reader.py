#!/usr/bin/env python3
"""The Define Fields list's rows of a database file, composed from qxdump's
listing (qxdump --values 0 --no-verify FILE) by the rules of the list's
field-definition rows, written apart from the program's code from the file
format (docs/FILE_FORMAT.md: 3/3 the creation order, 3/5/F/1 the name,
3/5/F/2 the definition summary, 3/5/F/5 the summary record, 3/5/F/7 the
auto-enter record).

    qxdump --values 0 --no-verify FILE | field_rows_reader.py

Prints one line per field in creation order: its name, type and options
cells, each followed by a tab. Bytes are passed through as they are stored.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "layout", "tests"))
from layout_objects_reader import leaf_values  # noqa: E402

TYPE_NAMES = ["Text", "Number", "Date", "Time", "Container", "Calculation",
              "Summary", "Boolean", "Global"]
SUMMARY_NAMES = ["Total of ", "Average of ", "Count of ", "Minimum of ",
                 "Maximum of ", "Standard Deviation of ", "Fraction of Total of "]
SUMMARY_OPTION_WORDS = {1: " (running)", 2: ", weighted by ", 3: " (running)",
                        6: " (by population)", 7: ", when sorted by "}
VARIABLE_KINDS = ["Creation Date", "Creation Time", "Modification Date",
                  "Modification Time", "Creator Name", "Modifier Name"]
# Auto-enter option bits 1 to 10; bit 0 names the variable's kind.
AUTO_ENTER_WORDS = ["Auto-enter Serial", "Auto-enter Data", "Auto-enter Calculation",
                    "Auto-enter Previous", "Evaluate Always", "", "",
                    "Can't Modify Auto", "Repeating", "Lookup"]
# Validation option bits 0 to 8; bit 6 names the strict data type.
VALIDATION_WORDS = ["By Calculation", "By Value List", "Strict", "Required Value",
                    "Unique", "Existing", None, "Range", "Message"]
STRICT_TYPES = {2: "Number", 3: "Date", 4: "Time"}

DATA, STORED_CALC, SUMMARY, UNSTORED_CALC, GLOBAL = 1, 2, 3, 4, 5
OPTIONS_MOST = 254
ROW_MOST = 250


def compose_options(parts):
    """Parts joined by ", " while the text is shorter than 254 characters,
    each cut to the room left."""
    text = b""
    for part in parts:
        if not part or len(text) >= OPTIONS_MOST:
            continue
        joined = (b", " if text else b"") + part
        text += joined[:OPTIONS_MOST - len(text)]
    return text


def row_cells(cells):
    """The cells as a list row holds them: each with its length byte, the
    row's entry at most 250 bytes; a cell is cut to the room left."""
    out, used = [], 0
    for cell in cells:
        room = ROW_MOST - used
        if room < 1:
            break
        cell = cell[:room - 1]
        out.append(cell)
        used += 1 + len(cell)
    return out


def counted(value):
    """A stored key: its length byte, then its bytes."""
    return value[1:1 + value[0]] if value else b""


def main():
    values = leaf_values(sys.stdin.read())
    order = sorted((k[2], v) for k, v in values.items()
                   if len(k) == 3 and k[:2] == (b"\x03", b"\x03"))
    # The creation order's values: each field's key, counted.
    fields = [counted(v) for _, v in order]

    def record(field, kind):
        return values.get((b"\x03", b"\x05", field, bytes([kind])))

    def display_name(reference):
        # A field reference: a counted key path of one counted component,
        # the field's key.
        field = counted(counted(reference))
        return (record(field, 1) or b"") if field else b""

    out = sys.stdout.buffer
    for field in fields:
        summary = record(field, 2)
        if summary is None or len(summary) < 12:
            print("no definition", field.hex(), file=sys.stderr)
            return 1
        field_class, field_type, index_flags = summary[0], summary[1], summary[2]
        options1, options2, repetitions = struct.unpack(">HHH", summary[6:12])
        parts = []
        if field_class in (STORED_CALC, UNSTORED_CALC):
            type_name = 6
            if field_class == UNSTORED_CALC:
                parts.append(b"Unstored")
            if index_flags & 1:
                parts.append(b"Indexed")
        elif field_class == SUMMARY:
            type_name = 7
            s = record(field, 5)
            if s is not None and len(s) >= 2 and 1 <= s[0] <= 7:
                kind, option = s[0], s[1]
                part = SUMMARY_NAMES[kind - 1].encode() + display_name(s[2:18])
                if option:
                    part += SUMMARY_OPTION_WORDS.get(kind, "").encode()
                    if kind in (2, 7):
                        part += display_name(s[18:34])
                parts.append(part)
        elif field_class == GLOBAL:
            type_name = 9
            parts.append(TYPE_NAMES[field_type - 1].encode() if 1 <= field_type <= 9 else b"")
            if repetitions > 1:
                parts.append(b"Repeating")
        else:
            type_name = field_type if 1 <= field_type <= 5 else 0
            auto = record(field, 7)
            variable = auto[0] if auto and len(auto) >= 2 else 0
            strict = auto[1] if auto and len(auto) >= 2 else 2
            if index_flags & 1:
                parts.append(b"Indexed")
            for n in range(11):
                if options1 & (1 << n):
                    word = (VARIABLE_KINDS[variable] if variable < 6 else "") if n == 0 \
                        else AUTO_ENTER_WORDS[n - 1]
                    parts.append(word.encode())
            for n in range(9):
                if options2 & (1 << n):
                    word = STRICT_TYPES.get(strict, "") if n == 6 else VALIDATION_WORDS[n]
                    parts.append(word.encode())
        type_text = TYPE_NAMES[type_name - 1].encode() if type_name else b""
        cells = row_cells([record(field, 1) or b"", type_text, compose_options(parts)])
        out.write(b"".join(c + b"\t" for c in cells) + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
