#!/usr/bin/env python3
"""Reference check of the error reporter's and the confirmations' alerts.

Reads the resource scripts (helpers/resources/*.rc: DIALOG templates,
"STR_" string lists and the STRINGTABLE) and a transcription of the two
code tables, and computes for each code what must appear: the alert id, the
icon kind, the visible buttons and the texts with ^0 to ^3 filled in. Its
input is one line per code as the test saw it:

    code|alert|icon|button;button...|text

(texts with "\\r" between items and for a return inside one, "\\n" for a
line feed). Prints each
line that differs, with what was expected, and exits 1 when any does.

Usage: error_alerts_reference.py RESOURCE_DIR < shown.txt
"""
import glob
import os
import re
import sys

STOP, NOTE, CAUTION = 0, 1, 2
# The caller's parameter texts the test sets before each report, the lock
# holder's name and the file an import step names.
CALLER = ["P0", "P1", "P2", "P3"]
HOLDER = "Holder"
IMPORT_FILE = "Imported.txt"

# The reporter's table: code -> (alert, icon, rule, list, index). Rules:
# caller (the alert's own text, the caller's texts), entry (^0 the entry,
# the others empty), entry1 (^1 the entry), holder (^0 the lock holder),
# subject (^0 the subject field's name), import (^0 the file, ^1
# the entry), numbered (^0 the numbered string), none (no alert). The
# test sets no error subject, so subject rows keep the caller's texts.
S, N = STOP, NOTE
REPORTER = {
    2: (9999, S, "entry", 49, 14), 100: (1003, S, "caller"), 104: (9999, S, "entry", 49, 21),
    200: (9999, S, "entry", 235, 3), 201: (9999, N, "entry", 236, 3),
    203: (10000, S, "entry", 238, 5), 204: (9999, S, "entry", 235, 4),
    205: (10000, CAUTION, "entry", 600, 30), 300: (9999, S, "entry", 237, 3),
    301: (1530, S, "holder"), 302: (1564, S, "caller"), 303: (1531, S, "caller"),
    304: (1563, S, "holder"), 305: (8201, S, "holder"), 402: (1533, S, "subject"),
    404: (10000, S, "entry", 239, 1), 405: (1525, S, "caller"), 407: (1573, S, "subject"),
    409: (10000, N, "entry", 600, 1), 410: (10000, N, "entry", 600, 2),
    411: (9999, S, "entry", 240, 6), 412: (24, S, "caller"), 507: None, 509: None,
    # Told by the validation alert already.
    101: None, 102: None,  # a record or field to go to is not there
    500: None, 501: None, 502: None, 503: None, 504: None, 505: None, 506: None, 508: None,
    510: (1570, S, "subject"), 600: (42, S, "caller"), 601: (10000, S, "entry", 238, 2),
    602: (10000, S, "entry", 238, 3), 603: (10000, S, "entry", 238, 4),
    700: (9999, S, "entry", 600, 26), 701: (10000, N, "entry", 620, 3),
    702: (10000, N, "entry", 620, 4), 706: (1340, S, "import", 600, 19),
    707: (1340, S, "import", 600, 18), 708: (1340, S, "import", 600, 17),
    709: (67, S, "caller"), 710: (10000, S, "entry", 240, 5), 711: (10000, N, "entry", 600, 34),
    712: (10000, N, "entry", 600, 7), 713: (1365, S, "caller"), 714: (10000, N, "entry", 49, 2),
    800: (1002, S, "caller"), 801: (1007, S, "caller"), 802: (1004, S, "caller"),
    803: (1005, S, "caller"), 804: (1539, S, "caller"), 805: (1528, S, "caller"),
    806: (21, S, "caller"), 807: (1001, S, "caller"), 808: (10000, S, "entry", 235, 1),
    809: (9999, S, "entry", 237, 1), 810: (9999, S, "entry", 237, 2), 811: (1556, S, "caller"),
    812: (1006, S, "caller"), 813: (3000, N, "caller"), 814: (1566, S, "caller"),
    815: (1565, S, "caller"), 816: (10000, S, "entry", 26897, 13),
    817: (10000, S, "entry", 237, 4), 903: (1578, S, "caller"),
    2000: (10000, S, "entry", 26897, 10), 2001: (1534, S, "caller"),
    2002: (10000, S, "entry", 240, 3), 2004: (1340, S, "import", 600, 20),
    2005: (9999, S, "entry", 240, 1), 2006: (9999, S, "entry", 240, 2),
    2007: (10000, S, "entry", 600, 22), 2008: (9999, N, "entry", 49, 23),
    2009: (9999, S, "entry", 238, 7), 2010: (10000, S, "entry", 238, 8),
    2011: (10000, S, "numbered", 0, 2000), 2012: (10000, S, "entry", 238, 6),
    2013: (9999, S, "entry", 238, 1), 2014: (10000, S, "entry", 26897, 17),
    2015: (10000, S, "entry", 26897, 16), 2017: (9999, S, "entry", 235, 6),
    3157: (1587, S, "caller"), 3400: (9999, S, "entry", 235, 3), 3401: (1559, S, "holder"),
    3402: (1555, S, "caller"), 3403: (9999, S, "entry", 234, 1),
    3404: (10000, S, "entry", 234, 2), 3405: (10000, S, "entry", 234, 3),
    3406: (10000, N, "entry", 234, 4), 3407: (10000, S, "entry", 234, 5),
    3408: (10000, N, "entry", 49, 16), 3409: (10000, N, "entry", 49, 15),
    3410: (9999, S, "entry", 234, 6), 3411: (10000, S, "entry", 234, 7),
    3412: (22607, N, "caller"), 3418: (9999, S, "entry", 234, 14),
    3450: (10000, S, "entry", 235, 2), 3550: (9999, N, "entry", 49, 24),
    3551: (9999, S, "entry", 235, 3), 3552: (9999, N, "entry", 49, 25),
    3600: (9999, N, "entry", 234, 11), 3601: (9999, N, "entry", 234, 12),
    3602: (9999, N, "entry", 234, 13), 3603: (9999, N, "entry", 234, 10),
    3701: (525, N, "caller"), 3702: (9999, S, "caller"), 3703: (9999, S, "caller"),
    3750: (9999, S, "entry", 233, 1), 3751: (9999, S, "entry", 233, 2),
    3752: (1503, S, "caller"), 3753: (100, N, "caller"), 3800: (12399, N, "caller"),
    3801: (10000, N, "entry", 234, 8), 3802: (10000, N, "entry", 234, 9),
    3850: (9999, N, "entry", 236, 2), 3851: (9999, S, "entry", 235, 5),
    3852: (10000, S, "entry", 238, 9), 3900: (10000, N, "entry", 600, 36),
    3901: (10000, N, "entry", 600, 8), 3902: (1521, N, "caller"), 3903: (1522, N, "caller"),
    3904: (9999, S, "entry", 600, 3), 3905: (9999, S, "entry", 600, 24),
    3906: (9999, S, "entry", 600, 35), 3907: (9999, S, "entry", 600, 37),
    3950: (9999, S, "entry", 240, 4), 3951: (18097, S, "caller"), 3952: (3001, S, "caller"),
    4000: (1580, S, "caller"), 4001: (10000, S, "entry", 26897, 11),
    4002: (10000, S, "entry", 26897, 12), 4003: (1000, S, "caller"),
    4004: (9999, S, "entry", 49, 22), 4005: (1581, S, "caller"),
    4050: (16, S, "entry1", 49, 5), 4051: (9999, S, "entry", 239, 2),
    4052: (9999, S, "entry", 239, 3), 4053: (9999, S, "entry", 239, 4),
    4100: (9999, S, "entry", 236, 1), 4154: (10000, N, "entry", 240, 7),
    4155: (10000, N, "entry", 240, 8), 4156: (10000, N, "entry", 240, 9),
}

# The confirmations (codes 3300 to 3754) and the three-button questions:
# code -> (alert, icon, list, index, buttons by control id).
C = CAUTION
ASKING = {
    3300: (18, C, 0, 0, 2), 3301: (19, C, 0, 0, 2), 3302: (1600, C, 241, 1, 2),
    3303: (1600, C, 241, 5, 2), 3304: (10002, C, 49, 13, 2), 3305: (1532, C, 0, 0, 2),
    3306: (10001, N, 49, 1, 2), 3307: (10001, N, 49, 2, 2), 3308: (1125, C, 0, 0, 2),
    3309: (11, C, 0, 0, 2), 3350: (10001, N, 600, 11, 2), 3351: (10001, N, 600, 12, 2),
    3352: (10001, N, 600, 16, 2), 3413: (1554, C, 0, 0, 2), 3414: (1600, C, 241, 2, 2),
    3415: (40, C, 0, 0, 2), 3416: (4469, C, 0, 0, 2), 3417: (10003, C, 241, 6, 2),
    3451: (1546, C, 0, 0, 2), 3452: (1546, C, 0, 0, 2), 3650: (1584, N, 0, 0, 2),
    3700: (1600, C, 241, 3, 2), 3754: (1600, C, 241, 4, 2),
    3500: (11076, C, 0, 0, 3), 3501: (8001, C, 0, 0, 3), 3502: (1502, C, 0, 0, 3),
}
# What the buttons of the asking alerts say, by control id (the Parts name
# them; 3417's first button is No).
BUTTON_WORDS = {
    18: ["Delete", "Cancel"], 19: ["Delete", "Cancel"], 1600: ["Delete", "Cancel"],
    10002: ["Yes", "No"], 1532: ["OK", "Cancel"], 10001: ["OK", "Cancel"],
    1125: ["OK", "Cancel"], 11: ["Revert", "Cancel"], 1554: ["OK", "Cancel"],
    40: ["Yes", "No"], 4469: ["OK", "Cancel"], 10003: ["No", "Yes"],
    1546: ["Delete", "Cancel"], 1584: ["Add", "Omit"],
    11076: ["Yes", "Cancel", "No"], 8001: ["Save", "Cancel", "Don't Save"],
    1502: ["Print Below", "Cancel", "Print Above"],
}
UNKNOWN = (9999, STOP, 620, 5)


def read_resources(folder):
    """Templates (id -> (buttons by id, static texts)), lists, strings."""
    templates, lists, strings = {}, {}, {}
    for path in sorted(glob.glob(os.path.join(folder, "*.rc"))):
        text = open(path, encoding="utf-8").read()
        for m in re.finditer(r'^(\d+) DIALOG[^\n]*\n(.*?)^END', text, re.S | re.M):
            buttons, statics = {}, []
            for line in m.group(2).split("\n"):
                s = re.match(r'\s*(DEFPUSHBUTTON|PUSHBUTTON|LTEXT)\s+"((?:[^"\\]|\\.)*)",\s*(\d+)',
                             line)
                if not s:
                    continue
                body = unescape(s.group(2))[1:]
                if s.group(1) == "LTEXT":
                    statics.append(body)
                else:
                    buttons[int(s.group(3))] = body
            templates[int(m.group(1))] = (buttons, statics)
        for m in re.finditer(r'^(\d+) "STR_"\s*\{\s*(\d+),(.*?)^\}', text, re.S | re.M):
            entries = [unescape(e) for e in re.findall(r'PSTR "((?:[^"\\]|\\.)*)"', m.group(3))]
            lists[int(m.group(1))] = entries
        for m in re.finditer(r'^\s*(\d+), "((?:[^"\\]|\\.)*)"', text, re.M):
            strings[int(m.group(1))] = unescape(m.group(2))
    return templates, lists, strings


def unescape(s):
    return s.replace('\\"', '"').replace("\\r", "\r").replace("\\n", "\n").replace("\\\\", "\\")


def entry(lists, lid, index):
    items = lists.get(lid, [])
    return items[index - 1] if 1 <= index <= len(items) else ""


def fill(text, params):
    return re.sub(r"\^([0-3])", lambda m: params[int(m.group(1))], text)


def expected_reporter(code, res):
    templates, lists, strings = res
    row = REPORTER.get(code)
    if code in REPORTER and row is None:
        return None
    if row is None:
        message = fill(entry(lists, UNKNOWN[2], UNKNOWN[3]), [str(code), "", "", ""])
        alert, icon, params = UNKNOWN[0], UNKNOWN[1], [message, "", "", ""]
    else:
        alert, icon, rule = row[:3]
        params = list(CALLER)
        if rule == "entry":
            params = [entry(lists, row[3], row[4]), "", "", ""]
        elif rule == "entry1":
            params = ["", entry(lists, row[3], row[4]), "", ""]
        elif rule == "holder":
            params = [HOLDER, "", "", ""]
        elif rule == "subject":
            pass  # no subject set: the caller's texts name the field
        elif rule == "import":
            params = [IMPORT_FILE, entry(lists, row[3], row[4]), "", ""]
        elif rule == "numbered":
            params[0] = strings[row[4]]
    buttons, statics = templates[alert]
    texts = [fill(t, params) for t in statics if t]
    return alert, icon, [buttons[b] for b in sorted(buttons)], "\r".join(texts)


def expected_asking(code, res):
    templates, lists, _ = res
    alert, icon, lid, index, count = ASKING[code]
    params = list(CALLER)
    if lid:
        params = [entry(lists, lid, index), "", "", ""]
    buttons, statics = templates[alert]
    labels = [buttons[b] for b in sorted(buttons)]
    words = [b.replace("&", "") for b in labels]
    if words != BUTTON_WORDS[alert] or len(labels) != count:
        return alert, icon, ["buttons should say " + ";".join(BUTTON_WORDS[alert])], ""
    return alert, icon, labels, "\r".join(fill(t, params) for t in statics if t)


def main():
    res = read_resources(sys.argv[1])
    faults = 0
    seen = set()
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        kind, code, alert, icon, buttons, text = line.split("|", 5)
        code = int(code)
        seen.add((kind, code))
        want = (expected_asking if kind == "ask" else expected_reporter)(code, res)
        got = (int(alert), int(icon), buttons.split(";") if buttons else [],
               text.replace("\\r", "\r").replace("\\n", "\n"))
        if want is None:
            want_line = "nothing shown"
            ok = int(alert) == 0
        else:
            ok = tuple(want) == got
            want_line = "%d|%d|%s|%s" % (want[0], want[1], ";".join(want[2]),
                                         want[3].replace("\r", "\\r").replace("\n", "\\n"))
        if not ok:
            faults += 1
            print("%s %d: shown %s\n   expected %s" % (kind, code, line, want_line))
    missing = [("report", c) for c in REPORTER] + [("ask", c) for c in ASKING]
    for m in missing:
        if m not in seen:
            faults += 1
            print("%s %d: not reported" % m)
    print("error alerts: %d faults" % faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
