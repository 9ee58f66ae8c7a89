#!/usr/bin/env python3
"""Checks the dialog templates of the resource library's scripts: the text of
every control of a dialog the program's dialog manager opens starts with the
item-type digit that fits the control's class, since the manager removes the
first character whatever it is. An empty text (a user item) is allowed,
except for an edit control, which must say "9". A static picture's text
names its picture and has no digit.

Usage: check_type_digits.py RC_FILE...   (exit 1 and one line per fault)

The templates of the standard file, font, sound and splash dialogs are the
toolbox's, which reads no digits; they are named in EXEMPT."""
import re
import sys

# Templates made by the toolbox, not by the dialog manager.
EXEMPT = {"4000", "4002", "4003", "4005", "4009", "4010", "4011", "4012", "5037",
          "3999", "128", "129", "FONTMENUDLG", "RECORDDLG"}

# Digits each statement's class allows ("0": a user item).
ALLOWED = {
    "PUSHBUTTON": "40", "DEFPUSHBUTTON": "40", "CHECKBOX": "50", "AUTOCHECKBOX": "50",
    "RADIOBUTTON": "60", "AUTORADIOBUTTON": "60", "GROUPBOX": "0",
    "LTEXT": "80", "CTEXT": "80", "RTEXT": "80",
}
CONTROL_CLASSES = {"EDIT": "9", "BUTTON": "4560", "STATIC": "80", "COMBOBOX": "0",
                   "LISTBOX": "0"}

HEADER = re.compile(r'^\s*(\w+)\s+DIALOG(EX)?\b')
STATEMENT = re.compile(r'^\s*([A-Z]+)\s+"((?:[^"]|"")*)"\s*,')
CONTROL = re.compile(r'^\s*CONTROL\s+"((?:[^"]|"")*)"\s*,\s*[^,]+,\s*"?(\w+)"?')


def check(path):
    faults = []
    name = None
    with open(path, encoding="cp1252") as f:
        for number, line in enumerate(f, 1):
            h = HEADER.match(line)
            if h:
                name = h.group(1)
                continue
            if name is None or name in EXEMPT:
                continue
            if re.match(r'^\s*(END|})\s*$', line):
                name = None
                continue
            where = f"{path}:{number}: dialog {name}"
            if re.match(r'^\s*EDITTEXT\b', line):
                faults.append(f"{where}: an edit control must be CONTROL \"9\", ..., \"EDIT\"")
                continue
            c = CONTROL.match(line)
            if c:
                text, cls = c.group(1), c.group(2).upper()
                if cls == "STATIC" and re.search(r"SS_(BITMAP|ICON)", line):
                    continue  # the text names the picture: no type
                allowed = CONTROL_CLASSES.get(cls, "0123456789")
                if (not text and cls == "EDIT") or (text and text[0] not in allowed):
                    faults.append(f"{where}: control text \"{text}\" needs one of \"{allowed}\"")
                continue
            s = STATEMENT.match(line)
            if s and s.group(1) in ALLOWED:
                text, allowed = s.group(2), ALLOWED[s.group(1)]
                if text and text[0] not in allowed:
                    faults.append(f"{where}: {s.group(1)} \"{text}\" needs one of \"{allowed}\"")
    return faults


def main():
    faults = [f for path in sys.argv[1:] for f in check(path)]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
