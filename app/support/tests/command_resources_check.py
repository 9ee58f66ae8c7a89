#!/usr/bin/env python3
"""Reads the command resources as the resource library holds them and checks
them against what the menu manager built and against the key lists.

Input (one record a line, tab-separated, bytes in hex):
  MENU  number  MAC_MENU bytes  MENU_STR_ bytes  then per item the text the
        menu manager gives for it (length-prefixed, Macintosh set)
  ACCEL name  the table's bytes
  STR   list  index  GetIndexedString's bytes for that entry
Prints one line per failure and exits 1 when there was any. With --list
FOLDER it prints instead, a line each, the list and index of every text
entry of the "STR_" lists of the resource scripts in FOLDER; in the check,
FOLDER's scripts give each entry's text (UTF-8 there, cp1252 compiled).

Layouts, little-endian: MAC_MENU = u16 id, u32 enable bits, u16 title
enabled, u16 item count, then per item u16 command key, u16 mark, u16 0.
A string list = u16 count, then length-prefixed texts (Windows set).
An accelerator entry here = u8 flags (0x01 virtual key, 0x04 Shift, 0x08
Ctrl, 0x10 Alt, 0x80 the last), u16 key, u16 command.
"""
import glob
import os
import re
import struct
import sys

VK = {"Backspace": 0x08, "Del": 0x2E, "Ins": 0x2D, "PgDn": 0x22, "PgUp": 0x21, "Down": 0x28,
      "Up": 0x26, "F4": 0x73, "F5": 0x74, ";": 0xBA, "=": 0xBB, ",": 0xBC, "-": 0xBD, ".": 0xBE,
      "[": 0xDB, "\\": 0xDC, "]": 0xDD, "'": 0xDE}

# The tables as the frame's key routing lists them.
COMMON = """Ctrl+O 0202; Ctrl+Shift+O 0211; Ctrl+W 0203; Ctrl+Shift+D 1C01; Ctrl+P 020A;
Ctrl+Shift+T 0212; Ctrl+Q 0210; Shift+F4 0801; Shift+F5 0802"""
BOTH = """Alt+Backspace 0301; Ctrl+Z 0301; Shift+Del 0303; Ctrl+X 0303; Ctrl+Ins 0304;
Ctrl+C 0304; Shift+Ins 0305; Ctrl+Shift+Ins 0305; Ctrl+V 0305; Ctrl+A 030A;
Ctrl+Shift+A 0311; Ctrl+Shift+V 0313; Ctrl+I 0A01; Ctrl+' 0A02; Ctrl+- 0A04; Ctrl+; 0A05;
Ctrl+Shift+N 0A06; Ctrl+Shift+' 0A0F; Ctrl+Shift+Y 0C05; Ctrl+Shift+P 0E01;
Ctrl+Shift+B 0E02; Ctrl+Shift+I 0E03; Ctrl+Shift+U 0E04; Ctrl+[ 0F01; Ctrl+Shift+L 0F01;
Ctrl+\\ 0F02; Ctrl+] 0F03; Ctrl+Shift+R 0F03; Ctrl+Shift+Z 0901; Ctrl+Shift+S 0902;
Shift+PgDn 0903; Ctrl+Down 0903; Shift+PgUp 0905; Ctrl+Up 0905; Ctrl+Shift+. 090B;
Ctrl+Shift+, 090C; Ctrl+. 090D; Ctrl+, 090E"""
BROWSE = """Ctrl+Shift+C 0312; Ctrl+B 0401; Ctrl+F 0402; Ctrl+L 0403; Ctrl+U 0404; Ctrl+N 0406;
Ctrl+D 0407; Ctrl+E 0408; Ctrl+S 040B; Ctrl+= 040C; Ctrl+Shift+E 0410; Ctrl+J 0501;
Ctrl+R 0503; Ctrl+M 0506; Ctrl+Shift+M 0507; Alt+N 090F; Shift+Alt+N 090F; Alt+O 0910;
Shift+Alt+O 0910; Alt+B 0911; Shift+Alt+B 0911"""
LAYOUT = """Ctrl+D 0309; Ctrl+M 0A0E; Ctrl+B 1701; Ctrl+F 1702; Ctrl+L 1703; Ctrl+U 1704;
Ctrl+N 1706; Ctrl+E 1708; Ctrl+T 1806; Ctrl+G 1901; Ctrl+Shift+G 1902; Ctrl+H 1903;
Ctrl+Shift+H 1904; Ctrl+Shift+F 1906; Ctrl+Shift+J 1908; Ctrl+K 190B; Ctrl+Shift+K 190C;
Ctrl+Y 190E; Ctrl+Shift+C 0F02"""
TABLES = {"BRWSACCELS": (COMMON, BOTH, BROWSE), "LAYOUTACCELS": (COMMON, BOTH, LAYOUT),
          "IPACCELS": (COMMON,)}
SIZES = {"BRWSACCELS": 68, "LAYOUTACCELS": 66, "IPACCELS": 9}

failures = []


def fail(text):
    failures.append(text)


def key_of(spec):
    *mods, key = spec.split("+")
    flags = 0x01
    for m in mods:
        flags |= {"Ctrl": 0x08, "Shift": 0x04, "Alt": 0x10}[m]
    return flags, VK.get(key, ord(key) if len(key) == 1 else None)


def expected_keys(name):
    keys = []
    for part in TABLES[name]:
        for spec, command in re.findall(r"(\S+) ([0-9A-F]{4})\b", part):
            flags, key = key_of(spec)
            keys.append((flags, key, int(command, 16)))
    return keys


def string_list(data):
    (count,) = struct.unpack_from("<H", data)
    texts, at = [], 2
    for _ in range(count):
        n = data[at]
        texts.append(data[at + 1:at + 1 + n])
        at += 1 + n
    return texts


def mac(text):
    return text.decode("cp1252").encode("mac_roman")


def check_menu(number, record, strings, built):
    ident, enable, title_on, count = struct.unpack_from("<HIHH", record)
    if ident != number or enable != 0xFFFFFFFF or title_on == 0:
        fail("menu %d: id %d, enable bits %08x, title %d" % (number, ident, enable, title_on))
    texts = string_list(strings)
    if len(texts) != 2 * count + 1 or len(built) != count:
        fail("menu %d: %d items, %d texts, %d built" % (number, count, len(texts), len(built)))
        return
    for k in range(count):
        want = mac(texts[1 + 2 * k])
        got = bytes.fromhex(built[k])[1:]
        if want != got:
            fail("menu %d item %d: resource %r, menu %r" % (number, k + 1, want, got))


def check_table(name, data):
    entries = [struct.unpack_from("<BHH", data, at) for at in range(0, len(data), 5)]
    if not entries or entries[-1][0] & 0x80 == 0 or any(e[0] & 0x80 for e in entries[:-1]):
        fail("%s: the last entry is not marked alone" % name)
    got = [(f & 0x7F, k, c) for f, k, c in entries]
    want = expected_keys(name)
    if len(got) != SIZES[name] or sorted(got) != sorted(want):
        fail("%s: %d entries; missing %s; extra %s" % (
            name, len(got), sorted(set(want) - set(got)), sorted(set(got) - set(want))))
    keys = [(f, k) for f, k, _ in got]
    if len(set(keys)) != len(keys):
        fail("%s: a key twice" % name)


ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "0": "\0", '"': '"', "\\": "\\"}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and text[i + 1] == "x":
            out.append(chr(int(text[i + 2:i + 4], 16)))
            i += 4
        elif c == "\\":
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def script_lists(folder):
    """{list id: {index: text}} of the PSTR entries of every "STR_" list."""
    lists = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.rc"))):
        source = open(path, encoding="utf-8").read()
        for m in re.finditer(r'(\d+)\s+"STR_"\s*\{\s*\d+\s*,', source):
            entries, index = {}, 0
            body = re.compile(r'\s*(?:PSTR\s+"((?:[^"\\]|\\.)*)"|BYTE\s+\d+|\$"[^"]*"|//[^\n]*)\s*,?')
            at = m.end()
            while True:
                item = body.match(source, at)
                if not item or item.end() == at:
                    break
                at = item.end()
                token = item.group(0).strip()
                if token.startswith("PSTR"):
                    index += 1
                    entries[index] = unescape(item.group(1))
                elif token.startswith("BYTE"):
                    index += 1
            lists[int(m.group(1))] = entries
    return lists


def main():
    if sys.argv[1] == "--list":
        for number, entries in sorted(script_lists(sys.argv[2]).items()):
            for index in sorted(entries):
                print("%d\t%d" % (number, index))
        return
    script = script_lists(sys.argv[1])
    for line in sys.stdin:
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "MENU":
            check_menu(int(fields[1]), bytes.fromhex(fields[2]), bytes.fromhex(fields[3]),
                       fields[4:])
        elif fields[0] == "ACCEL":
            check_table(fields[1], bytes.fromhex(fields[2]))
        elif fields[0] == "STR":
            index, got = int(fields[2]), bytes.fromhex(fields[3])
            want = mac(script[int(fields[1])][index].encode("cp1252"))
            if got[1:] != want or got[0] != len(want):
                fail("STR_ %s.%d: %r, read %r" % (fields[1], index, want, got))
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
