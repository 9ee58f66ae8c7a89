#!/usr/bin/env python3
"""Typing into the sample's records as real X input (xdotool) on qxpro40
under Xvfb with the SDL back end, on the sample database a first run makes.
In the first record a double click selects the Company field's second word
and a Shift-click before the first word selects from there to the word's
start; typing replaces the first word and Tab leaves the field. Ctrl+Down steps to the next
record, where a click at the end of the Company field and typing add a
word; so in the third record, left by Tab. Each step is shown twice: by an
X screenshot (a word selected is drawn inverted, mostly dark) and by the
window's --log ("field:" lines: the record, the field's object, the
editor's selection and its text, written when they change). After Ctrl+Q
the file is read by qxdump: it finds it sound and its listing holds the
three typed values. The screenshots, the run log and qxdump's listing
are kept in the build folder's test-output/field_typing_xvfb.

usage: field_typing_xvfb.py BIN_DIR OUT_DIR

Exits 77 (skipped) when Xvfb, xdotool or the back end are missing.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import field_clicks_xvfb as clicks  # noqa: E402
import program_xvfb as program_check  # noqa: E402
from xvfb_test import SKIP, check, lacking, need, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert"]
FIELD = re.compile(r'field: \S+ record (\d+) object (-?\d+) selection (\d+) (\d+) frame '
                   r'-?\d+ -?\d+ -?\d+ -?\d+ text "(.*)"$')
# What is typed, record by record: the first replaces the first word and
# its space (selected), the others follow the Company field's value.
TYPED = ["Typed One ", " Two", " Three"]
# Inside the Company field, right of every value typed (window pixels).
BEYOND_TEXT = (365, clicks.COMPANY[1] + 5, clicks.COMPANY[2] - 5, clicks.COMPANY[3] - 5)
# Where a click places the caret after the Company field's text.
COMPANY_END = (clicks.COMPANY[2] - 6, clicks.WORDS_LINE)


# A line saying no field is edited.
NO_FIELD = (0, -1, 0, 0, "")


def fields(log):
    """The log's field lines, oldest first, as (record, object, start, end,
    text); NO_FIELD for a line saying no field is edited."""
    seen = []
    for line in program_check.log_lines(log):
        m = FIELD.match(line)
        if m:
            seen.append(tuple(map(int, m.groups()[:4])) + (m.group(5),))
        elif line == "field: none":
            seen.append(NO_FIELD)
    return seen


def logged(log, predicate):
    """Waits until the last field line satisfies the predicate; that line."""
    def matching():
        seen = fields(log)
        return seen[-1] if seen and predicate(seen[-1]) else None
    return program_check.wait_for(matching)


def output_folder(bin_dir, out_dir, name, tools=TOOLS):
    """qxdump beside the program and the test's output folder, made empty;
    None when the tools or qxdump are missing (the test is skipped)."""
    if lacking(bin_dir, tools):
        return None
    qxdump = os.path.join(bin_dir, "qxdump")
    if not os.access(qxdump, os.X_OK):
        print(f"no qxdump in {bin_dir}")
        return None
    out_dir = os.path.join(out_dir, "test-output", name)
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    return qxdump, out_dir


def dump_listing(qxdump, path, out_dir):
    """qxdump's listing of the file with whole values, kept as listing.txt;
    checked to find the file sound."""
    dump = subprocess.run([qxdump, "--values", "0", path], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=program_check.PATIENCE)
    listing = dump.stdout.decode("latin-1")
    with open(os.path.join(out_dir, "listing.txt"), "w") as f:
        f.write(listing)
    check(dump.returncode == 0, f"qxdump finds the file sound (exit {dump.returncode})")
    return listing


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    found = output_folder(bin_dir, out_dir, "field_typing_xvfb")
    if not found:
        return SKIP
    qxdump, out_dir = found
    with program_check.XSession("qxfieldtyping-") as session:
        work = session.work
        first = os.path.join(work, "first-run")
        _, log, capture = session.start(bin_dir, first, "typing", sample_made=False)
        session.keep(log, os.path.join(out_dir, "program.log"))
        clicks.capture_path[0] = capture
        check(bool(program_check.wait_for(
                  lambda: "first idle tick" in "\n".join(program_check.log_lines(log)))),
              "a first run opens the sample it makes")
        _, ox, oy = program_check.window()

        def at(h, v, *then):
            x("xdotool", "mousemove", str(ox + h), str(oy + v), *then)

        def shot(name):
            # Shorter than the caret's blink (500 ms): a caret shows in most.
            return clicks.screenshot(work, out_dir, name, quiet=0.3)

        # Record 1: the second word double-clicked, a Shift-click before the
        # first selecting from there to the second's start, the selection
        # replaced by typing.
        at(COMPANY_END[0], COMPANY_END[1], "click", "1")
        entered = logged(log, lambda f: f != NO_FIELD and f[0] == 1)
        need(bool(entered), f"a click enters a field of record 1: {fields(log)[-1:]}")
        company, value = entered[1], entered[4]
        need(len(value.split()) >= 2, f"the Company field holds two words: {value!r}")
        words = value.split()
        second_start = value.find(words[1])
        at((clicks.SECOND_WORD[0] + clicks.SECOND_WORD[2]) // 2, clicks.WORDS_LINE, "sleep", "1",
           "click", "--repeat", "2", "--delay", "80", "1")
        word = logged(log, lambda f: f != NO_FIELD and f[2] != f[3])
        need(bool(word) and word[2:4] == (second_start, second_start + len(words[1])),
             f"the log shows the double-clicked word selected: {word}")
        check(clicks.dark_share(shot("1_double_click"), clicks.SECOND_WORD) > 0.6,
              "the double-clicked word is drawn selected")
        at(clicks.FIRST_WORD[0] - 1, clicks.WORDS_LINE, "sleep", "1", "keydown", "shift", "click",
           "1", "keyup", "shift")
        both = logged(log, lambda f: f != NO_FIELD and f[2] == 0 and f[3] > 0)
        need(bool(both) and both[3] == second_start,
             f"the log shows the Shift-click's selection from there to the word's start: {both}")
        extended = shot("2_shift_click")
        check(clicks.dark_share(extended, clicks.FIRST_WORD) > 0.6,
              "the first word is drawn selected after the Shift-click")
        x("xdotool", "type", "--delay", "5", TYPED[0])
        typed = logged(log, lambda f: f != NO_FIELD and f[4].startswith(TYPED[0]))
        need(bool(typed) and typed[2] == typed[3] == len(TYPED[0]),
             f"the typed text replaced the selection, the caret after it: {typed}")
        check(clicks.dark_share(shot("3_typed"), clicks.FIRST_WORD) < 0.4,
              "no selection is drawn once typed")
        x("xdotool", "key", "Tab")
        need(bool(logged(log, lambda f: f != NO_FIELD and f[1] != company)),
             "Tab leaves the Company field for the next one")
        stored = [TYPED[0] + value[second_start:]]

        # Records 2 and 3: a word added after the value.
        for record, text in ((2, TYPED[1]), (3, TYPED[2])):
            x("xdotool", "key", "ctrl+Down")
            need(bool(logged(log, lambda f: f == NO_FIELD or f[0] == record)),
                 f"Ctrl+Down steps to record {record}")
            at(COMPANY_END[0], COMPANY_END[1], "sleep", "1", "click", "1")
            entered = logged(log, lambda f: f != NO_FIELD and f[0] == record and f[1] == company)
            need(bool(entered), f"a click enters the Company field of record {record}")
            before = entered[4]
            x("xdotool", "type", "--delay", "5", text)
            done = logged(log, lambda f: f != NO_FIELD and f[4] == before + text)
            need(bool(done), f"record {record} shows what was typed: {fields(log)[-1:]}")
            # Nothing of the caret is left elsewhere in the field.
            typed_shot = shot(f"{record + 2}_record_{record}")
            check(clicks.dark_share(typed_shot, BEYOND_TEXT) == 0,
                  f"record {record}: the field is blank beyond its text")
            stored.append(before + text)
        x("xdotool", "key", "Tab")
        check(bool(logged(log, lambda f: f == NO_FIELD or f[1] != company)),
              "Tab leaves the third record's Company field")
        shot("6_left")

        session.quit(needed=True)

        sample = os.path.join(first, "c", "Samples", "Contacts.QZ3")
        listing = dump_listing(qxdump, sample, out_dir)
        for value in stored:
            check("|" + value + "|" in listing, f"the file holds the typed value {value!r}")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
