"""A reference formula compiler, written from the token rules and the
precedence letters, checked against the compiled formulas of the program.

Line 1: {"list": list separator, "decimal": decimal separator, "fields":
[{"name", "serial", "summary"}]}. Every further line: {"text": hex of the
typed text, "ok", "code": hex, "marked": hex, "error", "start", "end"}.

The reference compiles as the rules are written: the word not after an
operand is pushed like any operator. The program refuses it (3107); those
texts are counted apart and must be the only differences. Prints "ok" and
the counts, or the first disagreement.
"""
import json
import struct
import sys

# Opcode, name, arguments ("v1"/"v2": variadic with at least 1 or 2).
FUNCTIONS = """29 Abs 1|30 Atan 1|31 Average v1|32 Case v2|33 Choose v2|34 Cos 1|35 Count v1|
36 Date 3|37 DateToText 1|38 Day 1|39 DayName 1|40 DayofWeek 1|41 DayofYear 1|42 Degrees 1|
43 Exact 2|44 Exp 1|45 Extend 1|46 FV 3|47 GetRepetition 2|48 GetSummary 2|49 Hour 1|50 If 3|
51 Int 1|52 IsEmpty 1|53 IsValid 1|54 Last 1|55 Left 2|56 LeftWords 2|57 Length 1|58 Ln 1|
59 Log 1|60 Lower 1|61 Max v1|62 Middle 3|63 MiddleWords 3|64 Min v1|65 Minute 1|66 Mod 2|
67 Month 1|68 MonthName 1|69 NPV 2|70 NumToText 1|71 PatternCount 2|72 PI 0|73 PMT 3|
74 Position 4|75 Proper 1|76 PV 3|77 Radians 1|78 Random 0|79 Replace 4|80 Right 2|
81 RightWords 2|82 Round 2|83 Seconds 1|84 Sign 1|85 Sin 1|86 Sqrt 1|87 Status 1|88 StDev v1|
89 StDevP v1|90 Substitute 3|91 Sum v1|92 Tan 1|93 TextToDate 1|94 TextToNum 1|95 TextToTime 1|
96 Time 3|97 TimeToText 1|98 Today 0|99 Trim 1|100 Truncate 2|101 Upper 1|102 WeekofYear 1|
103 WeekofYearFiscal 2|104 WordCount 1|105 Year 1|124 External 2|125 DatabaseNames 0|
126 LayoutNames 1|127 FieldNames 2|128 ValueListNames 1|129 ValueListItems 2|130 ScriptNames 1|
131 RelationNames 1|132 RelationInfo 2|133 FieldType 2|134 FieldStyle 3|135 FieldRepetitions 3|
136 FieldBounds 3"""

STATUS = """CurrentAppVersion CurrentDate CurrentError CurrentFieldName CurrentFileName
CurrentFileSize CurrentFoundCount CurrentHostName CurrentLanguage CurrentLayoutCount
CurrentLayoutName CurrentLayoutNumber CurrentMessageChoice CurrentMode CurrentMultiUserStatus
CurrentPageNumber CurrentPlatform CurrentPortalRow CurrentPrinterName CurrentRecordCount
CurrentRecordNumber CurrentRepetitionNumber CurrentRequestCount CurrentScreenDepth
CurrentScreenHeight CurrentScreenWidth CurrentScriptName CurrentSortStatus CurrentSystemVersion
CurrentTime CurrentUserCount CurrentUserName CurrentGroups CurrentModifierKeys
CurrentNetworkChoice CurrentRecordID""".split()

# The precedence letters by row of the operator table.
INPUT, STACK = {}, {}
for ops, i, s in [((0, 1), "K", "K"), ((2, 3), "L", "L"), ((4,), "O", "M"), ((11,), "Q", "D"),
                  ((12,), "F", None), ((13,), "P", "B"), ((14,), "E", None), ((15,), None, "A"),
                  ((16,), "C", None), (range(17, 23), "J", "J"), ((23,), "H", "H"),
                  ((24, 26), "G", "G"), ((25,), "O", "I"), ((27,), "N", "N"), ((28,), "K", "K"),
                  (range(29, 137), "P", "P")]:
    for op in ops:
        if i:
            INPUT[op] = i
        if s:
            STACK[op] = s
FIELD_ALONE = {31, 35, 45, 47, 54, 61, 64, 69, 88, 89, 91}

OPCHARS = set(b"&*+-/<=>^") | {0xAD, 0xB2, 0xB3}
WORDS = ["AND", "OR", "XOR", "NOT"]


def upper(b):
    return bytes(c - 32 if 97 <= c <= 122 else c for c in b)


def canonical(b):
    out = bytearray()
    for c in upper(b):
        if c == 32 and out and out[-1] == 32:
            continue
        out.append(c)
    if out and out[-1] == 32:
        out.pop()
    return bytes(out)


class Func:
    def __init__(self, spec):
        op, name, args = spec.split()
        self.opcode, self.name = int(op), name.encode()
        self.variadic = args.startswith("v")
        n = int(args[1:]) if self.variadic else int(args)
        self.paren = n > 0
        self.separators = max(n - 1, 0)


FUNCS = [Func(s.strip()) for s in FUNCTIONS.replace("\n", "").split("|")]
STATUS_CODES = {canonical(n.encode()): i + 1 for i, n in enumerate(STATUS)}


class Error(Exception):
    def __init__(self, code):
        self.code = code


class Reference:
    def __init__(self, text, setup):
        self.text = bytearray(text)
        self.ls, self.ds = setup["list"].encode()[0], setup["decimal"].encode()[0]
        self.fields = {canonical(f["name"].encode("latin-1")): f for f in setup["fields"]}
        self.pos, self.offset = -1, 0
        self.status_pending = False
        self.in_call = self.pending = self.first_expected = False
        self.first = None
        self.not_after_operand = False

    # ---- reading characters
    def last(self):
        return len(self.text) - 1

    def read(self, i):
        c = self.text[i]
        return 32 if c == 13 else c

    def advance(self):
        self.pos += 1
        self.cur = self.read(self.pos)
        self.look = self.read(self.pos + 1) if self.pos < self.last() else 32

    def in_summary(self):
        return self.in_call and self.pending

    # ---- tokens
    def token(self, alone):
        """(kind, token bytes) or None at the end; sets self.start."""
        if self.pos >= self.last():
            return None
        self.advance()
        while self.cur == 32 and self.pos < self.last():
            self.advance()
        self.start = self.pos
        c = self.cur
        tok = bytearray([c])
        if c == self.ls or c in OPCHARS:
            if c != self.ls and self.in_summary():
                raise Error(102)
            pair = {(ord(">"), ord("=")): 0xB3, (ord("<"), ord("=")): 0xB2,
                    (ord("<"), ord(">")): 0xAD}.get((c, self.look))
            if pair:
                self.advance()
                tok = bytearray([pair])
            if c == self.ls:
                self.mark(0, bytes([0, 0, 0]))
            return 0, bytes(tok)
        if c in b"()":
            return 3, bytes(tok)
        if 48 <= c <= 57 or c == self.ds:
            if self.in_summary():
                raise Error(102)
            while (48 <= self.look <= 57 or self.look == self.ds) and len(tok) < 250:
                self.advance()
                if self.cur == self.ds and self.ds in tok:
                    raise Error(3109)
                tok.append(self.cur)
            if tok == bytes([self.ds]):
                raise Error(3109)
            if self.ds in tok:
                i = tok.index(self.ds)
                self.mark(1, bytes(tok[:i]) + b"\0\1" + bytes(tok[i + 1:]))
            return 1, bytes(tok)
        if c == ord('"'):
            if self.in_summary():
                raise Error(102)
            body = bytearray()
            while True:
                if self.pos >= self.last():
                    raise Error(3112)
                self.advance()
                ch = self.cur
                if ch == ord('"'):
                    if self.look != ord('"'):
                        break
                    self.advance()
                elif ch == 0xA6:
                    ch = 13
                if len(body) == 253:
                    raise Error(3112)
                body.append(ch)
            return 6, bytes([5, len(body)]) + bytes(body)
        return self.name(tok, alone)

    def name(self, tok, alone):
        kind = 2
        ends = OPCHARS | {self.ls, ord(")"), ord("(")}
        while self.pos < self.last() and self.look not in ends:
            self.advance()
            if len(tok) == 254:
                raise Error(102)
            tok.append(self.cur)
        if self.in_summary() and self.look in OPCHARS and self.look != self.ls:
            self.advance()
            raise Error(3101)
        if self.look == ord("("):
            kind = 4
        # Operator words.
        typed = len(tok)
        padded = b" " + upper(bytes(tok)) + b" "
        word = None
        for w in WORDS:
            i = padded.find(b" " + w.encode() + b" ")
            if i == 0:
                word = w.encode()
                break
            if i > 0:
                padded = padded[:i + 1]
                kind = 2
        if word:
            tok = word
        else:
            tok = padded[1:]
            if tok.endswith(b" "):
                tok = tok[:-1]
        if len(tok) != typed:
            self.pos = self.start + len(tok) - 1
        if word:
            n = WORDS.index(word.decode()) + 1
            self.mark(0, bytes([0, 0, n]))
            return 0, bytes([n])
        if kind == 2 and self.status_pending:
            self.status_pending = False
            code = STATUS_CODES.get(canonical(tok))
            if code is None:
                raise Error(3116)
            self.mark(7, bytes([0, 7, code]))
            return 7, bytes([code])
        f = self.function(tok, kind == 4)
        if kind == 2 and f:
            if self.in_summary():
                raise Error(102)
            self.mark(5, bytes([0, 5, f.opcode]))
            return 5, bytes([f.opcode, 0])
        if kind == 2:
            if not word and len(tok) == typed and self.read(self.pos) == 32:
                self.pos -= 1
            instr = self.field(tok, alone)
            self.mark(2, bytes([0, 2]) + instr[1:])
            return 2, instr
        if self.in_summary():
            raise Error(102)
        if not f:
            raise Error(3108)
        count = f.separators
        extra = b""
        if f.variadic:
            count = max(count, self.call_separators())
            extra = b"\x0a"
        self.advance()
        if f.opcode == 87:
            self.status_pending = True
        self.mark(4, bytes([0, 4, f.opcode]))
        return 4, bytes([f.opcode, min(count, 255)]) + extra

    def function(self, tok, paren):
        c = canonical(tok)
        for f in FUNCS:
            if canonical(f.name) == c and f.paren == paren:
                return f
        return None

    def call_separators(self):
        depth, quoted, count, i = 0, False, 0, self.pos + 1
        while i < len(self.text):
            c = self.text[i]
            if c == ord('"'):
                quoted = not quoted
            elif not quoted:
                if c == ord("("):
                    depth += 1
                elif c == ord(")"):
                    depth -= 1
                elif c == self.ls and depth == 1:
                    count += 1
            i += 1
            if depth <= 0:
                break
        return count

    def field(self, tok, alone):
        c = canonical(tok)
        f = self.fields.get(c) if 0 < len(c) <= 60 else None
        if f is None:
            raise Error(102)
        serial = f["serial"]
        if f["summary"] and self.in_call and self.pending:
            if self.first_expected:
                self.first, self.first_expected = serial, False
            elif serial != self.first:
                raise Error(3115)
            else:
                self.pending = False
        elif self.pending and self.first_expected:
            raise Error(3114)
        else:
            self.pending = False
        return bytes([8 if alone else 7, 1, serial])

    def mark(self, kind, marker):
        end = self.pos - (1 if kind == 4 else 0)
        old = end - self.start + 1
        self.text[self.start:end + 1] = marker
        self.pos = self.start + len(marker) - 1 + (1 if kind == 4 else 0)
        self.offset += old - len(marker)

    # ---- the compiler
    def compile(self):
        typed = len(self.text)
        while self.text and self.text[-1] <= 32:
            self.text.pop()
        if not self.text:
            return False, b"", 3106, 0, typed
        self.code = bytearray()
        self.stack = [15]
        self.operand = False
        self.alone = 0
        before = 0
        try:
            while True:
                before = self.offset
                self.start = self.pos + 1
                t = self.token(self.alone == 1)
                if t is None:
                    break
                self.step(*t)
            self.start, before = self.pos + 1, self.offset
            self.push(16, None)
            if not self.operand:
                raise Error(3106)
            if len(self.stack) > 1:
                raise Error(3105)
        except Error as e:
            return False, b"", e.code, self.start + before, self.pos + 1 + self.offset
        return True, bytes(self.code), 0, -1, -1

    def step(self, kind, tok):
        if self.alone == 1 and kind != 2:
            raise Error(3101)
        if self.alone == 2 and not ((kind == 0 and tok[0] == self.ls) or (kind == 3 and tok == b")")):
            raise Error(3101)
        if kind == 0:
            c = tok[0]
            is_word = len(tok) == 1 and 1 <= c <= 4
            if is_word and self.in_summary():
                raise Error(3101)
            if not self.operand and not (c == ord("-") or (is_word and c == 4)):
                raise Error(3106)
            if self.operand and is_word and c == 4:
                self.not_after_operand = True
            if is_word:
                op = [23, 24, 26, 25][c - 1]
            elif c == self.ls:
                op = 12
            elif c == ord("-"):
                op = 1 if self.operand else 4
            else:
                op = {ord("+"): 0, ord("*"): 2, ord("/"): 3, ord("="): 17, 0xAD: 18, ord(">"): 19,
                      0xB3: 20, ord("<"): 21, 0xB2: 22, ord("^"): 27, ord("&"): 28}[c]
            self.push(op, tok)
            self.operand = False
        elif kind in (1, 2, 5, 6, 7):
            if self.operand:
                raise Error(3107)
            if kind == 1:
                value = float(tok.replace(bytes([self.ds]), b".").decode())
                self.write(bytes([6]) + struct.pack(">d", value))
            elif kind in (2, 6):
                self.write(tok)
                if kind == 2 and self.alone == 1:
                    self.alone = 2
            elif kind == 7:
                self.write(bytes([9, tok[0]]))
            else:
                self.push(tok[0], tok)
                self.push(14, tok)
            self.operand = True
        elif kind == 3:
            if tok == b"(":
                if self.operand:
                    raise Error(3107)
                self.entry(13)
                self.operand = False
            else:
                if not self.operand:
                    raise Error(3106)
                self.push(14, tok)
        else:
            if self.operand:
                raise Error(3107)
            self.push(tok[0], tok)
            self.operand = False

    def write(self, b):
        self.code += b

    def entry(self, op):
        if len(self.stack) > 255:
            raise Error(3100)
        self.stack.append(op)

    def push(self, p, tok):
        while INPUT[p] <= STACK[self.stack[-1]]:
            if self.stack[-1] == 11:
                raise Error(3102)
            self.write(bytes([self.stack.pop()]))
        if p == 14:
            self.alone = 0
            top = self.stack[-1]
            if top == 13:
                self.stack.pop()
            else:
                raise Error(3102 if top == 11 else 3104)
        elif p == 12:
            self.alone = 0
            if self.stack[-1] == 11:
                self.stack.pop()
            else:
                raise Error(3103)
        elif p == 16:
            pass
        elif p == 48:
            self.write(bytes([48]))
            self.entry(13)
            for _ in range(tok[1]):
                self.entry(11)
            self.in_call = self.pending = self.first_expected = True
        elif 29 <= p <= 136:
            self.entry(p)
            self.entry(13)
            for _ in range(tok[1]):
                self.entry(11)
            if len(tok) > 2 and tok[1] >= 1:
                self.write(b"\x0a")
            if (p in FIELD_ALONE and tok[1] == 0) or p in (47, 69):
                self.alone = 1
        else:
            self.entry(p)


def main():
    lines = [json.loads(l) for l in sys.stdin if l.strip()]
    setup, cases = lines[0], lines[1:]
    differences = 0
    outcomes = {}
    for c in cases:
        outcomes[c["error"]] = outcomes.get(c["error"], 0) + 1
        text = bytes.fromhex(c["text"])
        r = Reference(text, setup)
        ok, code, error, start, end = r.compile()
        ours = (c["ok"], c["code"], c["error"], c["start"], c["end"])
        theirs = (ok, code.hex(), error, start, end)
        if ours == theirs and c["marked"] == bytes(r.text).hex():
            continue
        if r.not_after_operand and c["error"] == 3107:
            differences += 1
            continue
        print("differs at %r: ours %r, reference %r (marked %s / %s)" % (
            text, ours, theirs, c["marked"], bytes(r.text).hex()))
        return
    print("ok %d texts, %d refused for not after an operand; by error code %s" % (
        len(cases), differences, sorted(outcomes.items())))


if __name__ == "__main__":
    main()
