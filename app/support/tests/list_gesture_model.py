#!/usr/bin/env python3
"""A model of a list control's selection, check cycling, row dragging,
Control moves, navigation keys and type-ahead, written from the list's
description, replaying gesture sequences and comparing the state after
each gesture. Every row is visible (the lists are short). Input lines,
tab-separated:

    S  exchange checks left states fixed noMove  STATE
       a new list: exchange mode, a check column, a left column (0/1),
       the check states, per row "1" when its check state is fixed and
       when it cannot be moved; STATE as below
    G  gesture...  |  STATE
       click ROW ZONE      ZONE 0 the text, 1 the check column, 2 the left column
       drag FROM TO ZONE   pressed on FROM, moved a row at a time, released on TO
       control up|down N   Control held while the arrow is pressed N times
       key home|end|pageup|pagedown|up|down|space
       type CHAR soon|late a character, within or after the double-click time

STATE: the rows as text:checkState (comma-separated), selectedRow,
framedRow, changed, the last action.
Prints "N sequences, M differ" and exits 0 when all agree."""
import sys

VISIBLE = 12
TYPE_AHEAD_MOST = 10


class Entry:
    def __init__(self, text, fixed, no_move):
        self.text, self.check, self.fixed, self.no_move = text, 0, fixed, no_move

    def copy(self):
        e = Entry(self.text, self.fixed, self.no_move)
        e.check = self.check
        return e


class List:
    def __init__(self, exchange, checks, left, states, fixed, no_move, texts):
        self.exchange, self.checks, self.left, self.states = exchange, checks, left, states
        self.rows = [Entry(t, f == "1", m == "1") for t, f, m in zip(texts, fixed, no_move)]
        self.selected, self.framed, self.changed = -1, 0, 0

    def state(self):
        rows = ",".join("%s:%d" % (e.text, e.check) for e in self.rows)
        return [rows, str(self.selected), str(self.framed), str(self.changed)]

    def hilite(self, row):
        if self.framed != -1:
            self.framed = row


class Model:
    def __init__(self):
        self.action = 0
        self.typed = ""
        self.late = False  # more than the double-click time since the last input
        self.last_press = None  # a press a second one at its point makes a double click

    # ---- clicks and drags ----
    def press(self, l, row, zone, path):
        self.action = 0
        # The press's x: zone 0 40 pixels in, 1 4 pixels in, 2 4 pixels into
        # the left column's place.
        x = 40 if zone == 0 else 4 if zone == 1 else (14 if l.checks else 0) + 4
        if self.last_press == (row, x):
            # A double click: it counts for nothing here (no default button).
            self.last_press = None
            return
        self.last_press = (row, x)
        self.late = False  # the click's time is the list's last input
        if l.selected >= 0 and l.selected != row:
            l.selected = -1
        e = l.rows[row]
        # The check zone is the 14-pixel column (check option bit 2 lets it
        # count), the drag zone the 12-pixel left column after it.
        in_check = l.checks and x < 14
        left_from = 14 if l.checks else 0
        in_left = l.left and left_from <= x < left_from + 12
        checking = in_check and not e.fixed
        dragging = in_left and not e.no_move
        if dragging:
            checking = False
        state = 0
        if checking:
            state = (e.check + 1) % l.states
            e.check = state
            l.changed = 1
        self.action = 3 if dragging else 2 if checking else 4
        origin = row
        dragged = covered = None
        if dragging:
            dragged = e.copy()
            l.framed = -1
        l.selected = row
        l.hilite(row)
        tracked = row
        for target in path:
            to = tracked + (1 if target > tracked else -1)
            if dragging and l.rows[to].no_move:
                continue
            if checking:
                if not l.rows[to].fixed:
                    l.rows[to].check = state
            elif dragging and l.exchange:
                if tracked != origin:
                    l.rows[tracked] = covered
                if to != origin:
                    covered = l.rows[to]
                    l.rows[to] = dragged.copy()
            elif dragging:
                l.rows[tracked], l.rows[to] = l.rows[to], l.rows[tracked]
                l.changed = 1
            tracked = to
            l.selected = to
            l.hilite(to)
        if dragging:
            if l.exchange and tracked != origin:
                l.rows[origin] = covered
                l.changed = 1
            l.framed = tracked

    def drag_path(self, frm, to):
        step = 1 if to > frm else -1
        return [r for r in range(frm + step, to + step, step)] if to != frm else []

    # ---- keys ----
    def move_selection(self, l, row):
        l.selected = row
        l.hilite(row)

    def step_selection(self, l, by):
        n = len(l.rows)
        if not (0 <= l.selected < n):
            self.move_selection(l, min(max(l.framed, 0), n - 1))
            return
        to = l.selected + by
        if 0 <= to < n:
            l.selected = to
            l.framed = to

    def key(self, l, name):
        n = len(l.rows)
        last = n - 1
        framed = min(max(l.framed, 0), last)
        if name == "home":
            self.move_selection(l, 0)
        elif name == "end":
            self.move_selection(l, last)
        elif name == "pageup":
            self.move_selection(l, max(0, framed - VISIBLE))
        elif name == "pagedown":
            self.move_selection(l, min(last, framed + VISIBLE))
        elif name == "up":
            self.step_selection(l, -1)
        elif name == "down":
            self.step_selection(l, 1)
        elif name == "space":
            has = 0 <= l.selected < n
            if has and l.checks and not l.rows[l.selected].fixed:
                e = l.rows[l.selected]
                e.check = (e.check + 1) % l.states
                l.changed = 1
                self.action = 2
            elif not has:
                self.move_selection(l, framed)
            else:
                self.type_char(l, " ")

    def control(self, l, direction, times):
        n = len(l.rows)
        sel = l.selected
        if not (0 <= sel < n) or n < 2 or not l.left or l.rows[sel].no_move:
            for _ in range(times):  # the arrows move the selection
                self.key(l, direction)
            return
        self.action = 0
        origin = tracked = sel
        dragged = l.rows[sel].copy()
        covered = None
        l.framed = -1
        moved = False
        for _ in range(times):
            to = tracked + (-1 if direction == "up" else 1)
            if not (0 <= to < n) or l.rows[to].no_move:
                continue
            if l.exchange:
                if tracked != origin:
                    l.rows[tracked] = covered
                if to != origin:
                    covered = l.rows[to]
                    l.rows[to] = dragged.copy()
            else:
                l.rows[tracked], l.rows[to] = l.rows[to], l.rows[tracked]
                l.changed = 1
            tracked = to
            l.selected = to
            moved = True
        if l.exchange and tracked != origin:
            l.rows[origin] = covered
            l.changed = 1
        l.framed = tracked
        if moved:
            self.action = 3

    # ---- type-ahead ----
    def type_char(self, l, c):
        if self.late:
            self.typed = ""
        if len(self.typed) < TYPE_AHEAD_MOST:
            self.typed += c
        self.late = False
        n = len(l.rows)
        sel = l.selected if 0 <= l.selected < n else -1
        text = self.typed.lower()
        if sel < 0:
            order = list(range(n))
            end = n - 1
        else:
            start = (sel + 1) % n if len(self.typed) == 1 else sel
            order = [(start + k) % n for k in range(n)]
            end = sel
        found = end
        for r in order:
            if l.rows[r].text.lower().startswith(text):
                found = r
                break
        if found != l.selected:
            self.move_selection(l, found)


def main():
    sequences = differ = 0
    model = l = None
    shown = 0
    for line in sys.stdin:
        f = line.rstrip("\n").split("\t")
        if f[0] == "S":
            sequences += 1
            exchange, checks, left, states = (int(x) for x in f[1:5])
            fixed, no_move = f[5], f[6]
            texts = [r.split(":")[0] for r in f[7].split(",")]
            l = List(exchange, checks, left, states, fixed, no_move, texts)
            model = Model()
            got = f[7:11] + [f[11]]
            want = l.state() + ["0"]
            failed = False
        elif f[0] == "G":
            bar = f.index("|")
            g = f[1:bar]
            if g[0] == "click":
                model.press(l, int(g[1]), int(g[2]), [])
            elif g[0] == "drag":
                frm, to, zone = int(g[1]), int(g[2]), int(g[3])
                model.press(l, frm, zone, model.drag_path(frm, to))
            elif g[0] == "control":
                model.control(l, g[1], int(g[2]))
            elif g[0] == "key":
                model.key(l, g[1])
            elif g[0] == "type":
                if g[2] == "late":
                    model.late = True
                    model.last_press = None
                model.type_char(l, g[1])
            got = f[bar + 1:]
            want = l.state() + [str(model.action)]
        else:
            continue
        if got != want:
            if not failed:
                differ += 1
                failed = True
            if shown < 10:
                shown += 1
                print("sequence %d, %s: got %s, model %s" % (sequences, "\t".join(f[:f.index("|")] if "|" in f else f[:7]), got, want))
    print("%d sequences, %d differ" % (sequences, differ))
    sys.exit(1 if differ else 0)


main()
