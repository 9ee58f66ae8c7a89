#!/usr/bin/env python3
"""Checks what the formula dialog stored, decoded from the layouts' tables
rather than from the program's code.

Dump lines, tab-separated (hex for bytes):
  names   SEPARATOR  DECIMAL         the file's list and decimal separators
  field   OPERAND    NAME            a field's reference operand (hex) and name
  run     LABEL                      a scripted run; the lines below belong to it
  typed   FORMULA                    the formula as typed (hex)
  numbers N1 N2 ...                  the numbers typed, in order
  summary HEX                        the stored definition (12 bytes)
  want    FIELD VALUE                a definition field the run chose
  marked  HEX                        the stored formula text
  code    HEX                        the byte code
  value   RECORD RESULT              the program's result for a record
  record  RECORD F1=V1 F2=V2 ...     a fixture record's field values (operand hex)

The definition: class, type, index flags, index language, code set, access,
option words 1 and 2 and repetitions (16-bit, most significant byte first).
The marked text renders, over the dumped names, to the typed formula (a
function's name is rendered without the blanks typed before its "("). Each
number constant (opcode 6, a big-endian double) is the typed number. The
code, run by a small postfix evaluator over the records, gives the
program's results. Usage: formula_record_check.py DUMP; exits 1 naming the
first disagreement."""
import re
import struct
import sys

# Opcodes of the instructions these formulas use.
BINARY = {
    0: lambda a, b: a + b,
    1: lambda a, b: a - b,
    2: lambda a, b: a * b,
    3: lambda a, b: a / b,
    17: lambda a, b: float(a == b),
    18: lambda a, b: float(a != b),
    19: lambda a, b: float(a > b),
    20: lambda a, b: float(a >= b),
    21: lambda a, b: float(a < b),
    22: lambda a, b: float(a <= b),
    23: lambda a, b: float(a != 0 and b != 0),
    24: lambda a, b: float(a != 0 or b != 0),
    26: lambda a, b: float((a != 0) != (b != 0)),
}
UNARY = {4: lambda a: -a, 25: lambda a: float(a == 0), 29: abs}
FUNCTION_NAMES = {29: "Abs", 51: "Int", 61: "Max", 64: "Min", 82: "Round", 86: "Sqrt"}
OPERATOR_WORDS = {1: "and", 2: "or", 3: "xor", 4: "not"}
# The definition's bytes, in order; the three words big-endian.
SUMMARY = struct.Struct(">BBBBBBHHH")
SUMMARY_FIELDS = ("class", "type", "indexFlags", "language", "codeSet", "access",
                  "options1", "options2", "repetitions")


class Fault(Exception):
    pass


def need(condition, what):
    if not condition:
        raise Fault(what)


def instructions(code):
    """(opcode, operand) pairs, stepping by the instruction lengths."""
    at = 0
    while at < len(code):
        op = code[at]
        if op in (5, 7, 8):
            need(at + 1 < len(code), f"operand length past the end at {at}")
            n = code[at + 1]
            need(at + 2 + n <= len(code), f"operand past the end at {at}")
            yield op, code[at + 2 : at + 2 + n]
            at += 2 + n
        elif op == 6:
            need(at + 9 <= len(code), f"number past the end at {at}")
            yield op, struct.unpack(">d", code[at + 1 : at + 9])[0]
            at += 9
        elif op == 9:
            yield op, code[at + 1]
            at += 2
        else:
            yield op, None
            at += 1


def render(marked, names, separator, decimal):
    out, at = bytearray(), 0
    while at < len(marked):
        b = marked[at]
        if b != 0:
            out.append(b)
            at += 1
            continue
        kind = marked[at + 1]
        if kind == 1:
            out += decimal
            at += 2
        elif kind == 0:
            n = marked[at + 2]
            out += separator if n == 0 else OPERATOR_WORDS[n].encode()
            at += 3
        elif kind == 2:
            n = marked[at + 2]
            operand = marked[at + 2 : at + 3 + n].hex()  # with its length byte
            need(operand in names, f"a field marker of no known field: {operand}")
            out += names[operand]
            at += 3 + n
        elif kind in (4, 5):
            op = marked[at + 2]
            need(op in FUNCTION_NAMES, f"function marker of opcode {op}")
            out += FUNCTION_NAMES[op].encode()
            at += 3
        else:
            at += 2
    return bytes(out)


def evaluate(code, record):
    stack = []
    for op, operand in instructions(code):
        if op == 6:
            stack.append(operand)
        elif op == 7:
            key = (bytes([len(operand)]) + operand).hex()
            need(key in record, f"field {key} not in the record")
            stack.append(record[key])
        elif op in BINARY:
            b, a = stack.pop(), stack.pop()
            stack.append(BINARY[op](a, b))
        elif op in UNARY:
            stack.append(UNARY[op](stack.pop()))
        else:
            raise Fault(f"opcode {op} not expected in these formulas")
    need(len(stack) == 1, f"{len(stack)} values left on the stack")
    return stack[0]


def check_run(run, names, separator, decimal, records):
    label = run["label"]
    values = SUMMARY.unpack(bytes.fromhex(run["summary"]))
    decoded = dict(zip(SUMMARY_FIELDS, values))
    for field, value in run["want"]:
        if ":" in field:  # FIELD:BIT, one bit of it
            word, bit = field.split(":")
            got = (decoded[word] >> int(bit)) & 1
        else:
            got = decoded[field]
        need(got == int(value), f"{label}: {field} is {got}, the run chose {value}")
    # A function's marker stands for its name and the blanks after it up to
    # the "(", which stays: "Abs ( x )" renders as "Abs( x )".
    typed = re.sub(rb"\b(" + b"|".join(n.encode() for n in FUNCTION_NAMES.values()) + rb") +\(",
                   rb"\1(", bytes.fromhex(run["typed"]))
    shown = render(bytes.fromhex(run["marked"]), names, separator, decimal)
    need(shown == typed, f"{label}: the marked text renders as {shown!r}, typed {typed!r}")
    code = bytes.fromhex(run["code"])
    constants = [x for op, x in instructions(code) if op == 6]
    need(constants == run["numbers"], f"{label}: constants {constants}, typed {run['numbers']}")
    for record, result in run["values"]:
        want = evaluate(code, records[record])
        got = float(result)
        need(abs(got - want) <= 1e-9 * max(1.0, abs(want)),
             f"{label}: record {record} gives {result}, Python {want!r}")
    return len(run["values"])


def main(path):
    names, records, runs = {}, {}, []
    separator = decimal = b""
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            kind, rest = parts[0], parts[1:]
            if kind == "names":
                separator, decimal = rest[0].encode(), rest[1].encode()
            elif kind == "field":
                names[rest[0]] = rest[1].encode()
            elif kind == "record":
                records[rest[0]] = {k: float(v) for k, v in (x.split("=") for x in rest[1:])}
            elif kind == "run":
                runs.append({"label": rest[0], "want": [], "values": [], "numbers": []})
            elif kind == "want":
                runs[-1]["want"].append((rest[0], rest[1]))
            elif kind == "numbers":
                runs[-1]["numbers"] = [float(x) for x in rest if x]
            elif kind == "value":
                runs[-1]["values"].append((rest[0], rest[1]))
            else:
                runs[-1][kind] = rest[0] if rest else ""
    try:
        need(runs, "no runs dumped")
        evaluated = sum(check_run(r, names, separator, decimal, records) for r in runs)
    except Fault as e:
        print("FAULT", e)
        return 1
    print(f"{len(runs)} runs, {evaluated} results agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
