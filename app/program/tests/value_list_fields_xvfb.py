#!/usr/bin/env python3
"""Value-list fields as real X input (xdotool) on qxpro40 under Xvfb with the
SDL back end, on a file made with a radio-button field (Size), a check-box
field (Extras), plain fields and, last, a pop-up list field (Colour) near
the bottom of a short screen, all showing one value list.

  Size      a click on the first button chooses Red; "b" focuses Blue and
            Shift+Space adds it as a second line
  Extras    a click on the first box checks Red; "g" and Space add Green;
            a Shift-click on the first box removes Red's line
  Colour    Tab into the field opens its list above the field (no room
            below), its bottom 3 pixels over the field: the X screen
            changes above the field only; Down twice and Return take Green
            and move on to the next field

Each field's text is followed in the run log ("field:" lines, returns
written as \\r) and each step's X screenshot (xwd, cut by ImageMagick) is
compared with the one before; with the list open the X framebuffer equals
the program's own capture (ImageMagick's compare). After Ctrl+Q, qxdump finds the file sound and
its listing holds the three stored values (a return shows as "."). The
screenshots, run log and listing are kept in the build folder's
test-output/value_list_fields_xvfb.

usage: value_list_fields_xvfb.py BIN_DIR OUT_DIR
Exits 77 (skipped) when Xvfb, the X tools or the back end are missing.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "platform", "display", "sdl", "tests"))
import program_xvfb as run  # noqa: E402
from field_typing_xvfb import dump_listing, output_folder  # noqa: E402
from xvfb_test import SKIP, check, framebuffer_matches, need, x  # noqa: E402

TOOLS = ["Xvfb", "xdotool", "xwd", "xwininfo", "convert", "compare"]
FILE = "C:\\CONTROLS.QZ3"
VALUES = "Red,Green,Blue,-,Amber"
FIELDS = ("Size:text/radio,Extras:text/check,Notes:text,Town:text,Country:text,Phone:text,"
          "Colour:text/list")
# Short enough that the list of the last field has no room below it.
SCREEN = (640, 330)
FIELD = re.compile(r'field: (\S+) record (\d+) object (-?\d+) selection \d+ \d+ frame '
                   r'(-?\d+) (-?\d+) (-?\d+) (-?\d+) text "(.*)"$')


def last_field(log):
    """The last field line: (name, frame (l, t, r, b), text); None for none."""
    found = None
    for line in run.log_lines(log):
        m = FIELD.match(line)
        if m:
            found = (m.group(1), tuple(int(v) for v in m.groups()[3:7]), m.group(8))
        elif line == "field: none":
            found = None
    return found


def field_shows(log, name, text):
    return run.wait_for(lambda: (f := last_field(log)) and f[0] == name and f[2] == text and f)


def grey(path):
    """The picture's grey levels as rows of bytes."""
    raw = x("convert", path, "-colorspace", "gray", "-depth", "8", "gray:-")
    return [raw[i * SCREEN[0]:(i + 1) * SCREEN[0]] for i in range(SCREEN[1])]


def changed_rows(before, after, left=0, right=SCREEN[0]):
    return [v for v in range(SCREEN[1]) if before[v][left:right] != after[v][left:right]]


def main():
    found = output_folder(sys.argv[1], sys.argv[2], "value_list_fields_xvfb", TOOLS)
    if not found:
        return SKIP
    bin_dir = sys.argv[1]
    qxdump, out_dir = found
    with run.XSession("qxvaluelists-") as session:
        work = session.work
        c_root = os.path.join(work, "c")
        os.makedirs(os.path.join(c_root, "WINDOWS", "Orlesk"), exist_ok=True)
        env = dict(os.environ, QX_C_ROOT=c_root)
        subprocess.run([os.path.join(bin_dir, "qxt_make_databases"), "--fields", FIELDS,
                        "--values", VALUES, FILE], env=env, check=True, timeout=120,
                       stdout=subprocess.DEVNULL)
        _, log, capture = session.start(bin_dir, work, "controls", sample_made=False,
                                        arguments=[FILE], screen=SCREEN)
        session.keep(log, os.path.join(out_dir, "program.log"))
        need(bool(run.wait_for(lambda: any(line.startswith("view:")
                                           for line in run.log_lines(log)))),
             "the file opens in its window")
        _, ox, oy = run.window()

        def at(h, v, *then):
            x("xdotool", "mousemove", str(ox + h), str(oy + v), *then)

        def shot(name):
            run.settled(capture, 0.5)
            root = os.path.join(work, "root.xwd")
            with open(root, "wb") as f:
                f.write(x("xwd", "-root", "-silent"))
            path = os.path.join(out_dir, name + ".png")
            x("convert", "xwd:" + root, "-crop", f"{SCREEN[0]}x{SCREEN[1]}+{ox}+{oy}",
              "+repage", path)
            return path

        def first_box(frame):
            # The first item's box sits at the field's left, its middle row.
            return frame[0] + 6, (frame[1] + frame[3]) // 2

        # Size: radio buttons.
        x("xdotool", "key", "Tab")
        size = run.wait_for(lambda: (f := last_field(log)) and f[0] == "Size" and f)
        need(bool(size), f"Tab enters the radio-button field: {last_field(log)}")
        plain = grey(shot("1_radio_entered"))
        at(*first_box(size[1]), "click", "1")
        need(bool(field_shows(log, "Size", "Red")),
             f"a click on the first button chooses Red: {last_field(log)}")
        x("xdotool", "type", "b")
        x("xdotool", "key", "shift+space")
        check(bool(field_shows(log, "Size", "Red\\rBlue")),
              f"Shift+Space adds the focused Blue as a line: {last_field(log)}")
        chosen = grey(shot("2_radio_chosen"))
        rows = changed_rows(plain, chosen)
        check(bool(rows) and min(rows) >= size[1][1] - 1 and max(rows) <= size[1][3] + 1,
              f"the buttons drawn chosen inside the field only: rows {rows[:1]}..{rows[-1:]}")

        # Extras: check boxes.
        x("xdotool", "key", "Tab")
        extras = run.wait_for(lambda: (f := last_field(log)) and f[0] == "Extras" and f)
        need(bool(extras), f"Tab enters the check-box field: {last_field(log)}")
        at(*first_box(extras[1]), "click", "1")
        need(bool(field_shows(log, "Extras", "Red")), f"a click checks Red: {last_field(log)}")
        x("xdotool", "type", "g")
        x("xdotool", "key", "space")
        need(bool(field_shows(log, "Extras", "Red\\rGreen")),
             f"g and Space check Green: {last_field(log)}")
        at(*first_box(extras[1]), "keydown", "shift", "click", "1", "keyup", "shift")
        check(bool(field_shows(log, "Extras", "Green")),
              f"a Shift-click on the checked box removes Red's line: {last_field(log)}")
        shot("3_boxes")

        # Colour: the pop-up list, opened above the field near the bottom.
        before = None
        for _ in range(5):
            if (f := last_field(log)) and f[0] == "Colour":
                break
            before = grey(shot("4_before_list"))
            x("xdotool", "key", "Tab")
            run.wait_for(lambda: (g := last_field(log)) and g != f)
        colour = last_field(log)
        need(bool(colour) and colour[0] == "Colour" and before is not None,
             f"Tab reaches the pop-up list field: {colour}")
        frame = colour[1]
        opened = grey(shot("5_list_open"))
        rows = changed_rows(before, opened)
        above = [v for v in rows if v < frame[1]]
        check(len(above) > 40, f"the list opens above the field ({len(above)} rows changed)")
        check(bool(above) and frame[1] - 4 <= max(above) <= frame[1] - 2,
              f"the list ends just over the field's top {frame[1]}: {above[-1:]}")
        check(not [v for v in rows if v > frame[3] + 1], "nothing changes below the field")
        check(bool(run.wait_for(lambda: framebuffer_matches(
                  work, capture, 1, os.path.join(out_dir, "list_open_x.png"), SCREEN,
                  run.TITLE))),
              "the X framebuffer with the list open is the program's capture")
        x("xdotool", "key", "Down")
        x("xdotool", "key", "Down")
        shot("6_list_down")
        x("xdotool", "key", "Return")
        # Return takes the row and moves on to the next field, as Tab does.
        check(bool(run.wait_for(lambda: (f := last_field(log)) and f[0] != "Colour")),
              f"Return takes the row and moves on: {last_field(log)}")
        closed = grey(shot("7_list_taken"))
        # Right of the fields, where only the list's bar was drawn.
        check(not changed_rows(before, closed, frame[2] + 2, SCREEN[0] - 40),
              "the list is gone once a row is taken")

        session.quit(needed=True)
        listing = dump_listing(qxdump, os.path.join(c_root, "CONTROLS.QZ3"), out_dir)
        for value in ("|Red.Blue|", "|Green|"):
            check(value in listing, f"the file holds {value}")
        check(listing.count("|Green|") == 2, "Extras and Colour both hold Green")
    return session.code


if __name__ == "__main__":
    sys.exit(main())
