#!/usr/bin/env python3
"""A guest of the sharing protocol written from its request tables and
docs/NETWORKING.md's frames, against a file the peer program hosts.

  sharing_client_check.py PEER DISSECTOR WORKDIR

The peer program (PEER) hosts a new file of 20 records. Guest A opens it,
is admitted (request 57) and sends 5, 13, 8, 9 (a 600-byte value, read
back with 8), 11, 12, 18, 28, 30, 45, 2 and 1; guest B holds the same file
open, is told A's name when it asks for A's lock, and receives notices 1
and 4 for A's new record and edit. Every reply's length, offsets and
swapped words (big-endian on the wire, the rest in the sender's order) are
checked. A guest that skips 57 and reads is dropped; with a password on
the file, five wrong tries end a connection and the right one admits.

While the guests talk, tshark captures the loopback; the capture is then
read with the Lua dissector (DISSECTOR) and the guests' TLS key log, and
it must show every call's code and length, every reply's length and
swapped words, and every notice's kind, as the guests logged them. Where
tshark is missing or may not capture, the guests' checks still run and the
capture is reported as not checked. Every wait is bounded.
"""
import hashlib
import os
import shutil
import socket
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tcp_capture_check as capture  # noqa: E402
import tcp_peer_check as peer_check  # noqa: E402

HELLO, CALL, REPLY, NOTICE, LIST_Q, LIST_A, GOODBYE = range(1, 8)
WAIT = capture.WAIT
FILE = b"SHARE.QZ3"
NO_SLOT = b"\x80\x80"

# Reply words that travel big-endian, by request code: (offset, bytes).
REPLY_WORDS = {0: [(4, 2), (6, 2)], 8: [(0, 2)], 11: [(0, 2)], 12: [(0, 2)],
               23: [(0, 4), (4, 4)], 37: [(0, 4)], 38: [(4, 4)], 42: [(4, 2), (6, 4)],
               54: [(0, 4)], 55: [(0, 4)], 57: [(0, 2), (2, 2)]}
REQUEST_WORDS = {9: [(4, 2)], 38: [(4, 4)], 42: [(4, 2), (6, 4)]}


def fail(reason):
    peer_check.fail(reason)


def pstr(data):
    return bytes([len(data)]) + data


def path(*components):
    """A key path: a string of length-prefixed components."""
    return pstr(b"".join(pstr(c) for c in components))


def words(payload, table):
    """The swapped words that lie whole in the payload, as numbers."""
    return [int.from_bytes(payload[at:at + n], "big") for at, n in table if at + n <= len(payload)]


def summary(kind, code, payload):
    """One frame as the dissector must show it."""
    if kind == CALL:
        shown = words(payload, REQUEST_WORDS.get(code, []))
        return "C%d:%d:%s" % (code, len(payload), "/".join("%X" % w for w in shown))
    if kind == REPLY:
        shown = words(payload, REPLY_WORDS.get(code, []))
        return "R%d:%d:%s" % (code, len(payload), "/".join("%X" % w for w in shown))
    return "N%d:%d:" % (payload[2] if len(payload) > 2 else 0, len(payload))


class Guest:
    """One connection: calls answered in turn, notices kept as they come."""

    def __init__(self, number, port, fingerprint, ctx, log, user):
        self.number = number
        self.log = log
        self.notices = []
        raw = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        self.conn = ctx.wrap_socket(raw)
        seen = "sha256:" + hashlib.sha256(self.conn.getpeercert(binary_form=True)).hexdigest()
        if seen != fingerprint:
            fail("fingerprint %s, not %s" % (seen, fingerprint))
        self.send(HELLO, peer_check.hello_payload("PYSHARE%d" % number))
        kind, payload = self.take()
        peer_check.check_hello(kind, payload)
        self.slot = NO_SLOT
        reply = self.call(32, pstr(user) + pstr(b"Python client") + pstr(b"PYSHARE%d" % number))
        if reply != b"":
            fail("the hello (32) was refused: %s" % reply.hex())

    def send(self, kind, payload):
        self.conn.sendall(struct.pack(">BBH", kind, 0, len(payload)) + payload)

    def take(self):
        header = b""
        while len(header) < 4:
            part = self.conn.recv(4 - len(header))
            if not part:
                return None, None
            header += part
        kind, flags, length = struct.unpack(">BBH", header)
        if flags != 0 or length > peer_check.MAX_PAYLOAD:
            fail("bad frame header %d %d %d" % (kind, flags, length))
        payload = b""
        while len(payload) < length:
            part = self.conn.recv(length - len(payload))
            if not part:
                fail("the host closed inside a frame")
            payload += part
        if kind == NOTICE:
            self.notices.append(payload)
            self.log.append((self.number, summary(NOTICE, 0, payload)))
        return kind, payload

    def call(self, code, body=b"", byte3=0, slot=None, dropped=False):
        """Sends the request on the slot (the file's by default); its reply,
        or None when the host ended the connection instead."""
        request = (slot or self.slot) + bytes([code, byte3]) + body
        self.log.append((self.number, summary(CALL, code, request)))
        self.send(CALL, request)
        while True:
            try:
                kind, payload = self.take()
            except (ConnectionError, socket.timeout, OSError):
                kind = None
            if kind is None:
                if not dropped:
                    fail("the host ended the connection at request %d" % code)
                return None
            if kind == REPLY and dropped:
                # A refused request is answered with nothing, and the host
                # ends the connection right after.
                if payload:
                    fail("request %d was answered: %s" % (code, payload.hex()))
                self.log.append((self.number, summary(REPLY, code, payload)))
                continue
            if kind == GOODBYE and dropped:
                return None
            if kind == REPLY:
                self.log.append((self.number, summary(REPLY, code, payload)))
                return payload
            if kind != NOTICE:
                fail("frame %d while waiting for the reply to %d" % (kind, code))

    def notice(self, kind):
        """The next notice of the kind, waiting for it at most WAIT seconds."""
        while True:
            for at, n in enumerate(self.notices):
                if n[2] == kind:
                    return self.notices.pop(at)
            got, _ = self.take()
            if got is None:
                fail("no notice %d" % kind)

    def open_file(self):
        reply = self.call(0, pstr(FILE) + b"\x00")
        if len(reply) not in (6, 8) or reply[4:6] != b"\x00\x00":
            fail("open (0) answered %s" % reply.hex())
        self.slot = reply[0:2]
        return reply

    def admit(self, text=None, index=0):
        typed = 0x80 if text is not None else 0
        reply = self.call(57, bytes([index | typed]) + pstr(text or b""))
        result, bits = struct.unpack(">HH", reply[:4])
        return reply, result, bits

    def close(self):
        try:
            self.send(GOODBYE, b"")
        except OSError:
            pass
        self.conn.close()


def expect(what, got, wanted):
    if got != wanted:
        fail("%s: %r, not %r" % (what, got, wanted))


def record(i):
    return struct.pack(">I", i)


def exchanges(port, fingerprint, keylog, peer, lines):
    ctx = peer_check.context(False)
    ctx.keylog_filename = keylog
    log = []

    def guest(number, user):
        return Guest(number, port, fingerprint, ctx, log, user)

    a = guest(1, b"Alice")
    b = guest(2, b"Bob")
    for g in (a, b):
        g.open_file()
        reply, result, bits = g.admit()
        expect("automatic admission", (result, bits, reply[4:]), (0, 0x07FF, b"\x00"))

    # Cursors: one at the file's top level (5), one entered at the records (13).
    top = a.call(5, NO_SLOT)
    expect("5's reply length", len(top), 2)
    records = a.call(13, NO_SLOT + path(b"\x05"))
    expect("13's reply length", len(records), 2)
    if records == NO_SLOT:
        fail("13 found no records level")

    # Reads and a write of a long value.
    stored = a.call(8, path(b"\x05", record(3), b"\x03"))
    length = struct.unpack(">H", stored[:2])[0]
    expect("8's value length", (len(stored), 8 <= length <= 40), (4 + length, True))
    value = bytes((7 * i) % 251 for i in range(600))
    key = path(b"\x05", record(3), b"\x0b")
    expect("9's reply", a.call(9, struct.pack(">H", len(value)) + key + value), b"")
    back = a.call(8, key)
    expect("8 of the 600 bytes", (len(back), back[:2], back[4:]),
           (604, b"\x02\x58", value))

    # Steps over the records level: the first record twice forward, one back.
    first = a.call(11, slot=records)
    second = a.call(11, slot=records)
    again = a.call(12, slot=records)
    for name, reply, wanted in (("11", first, path(record(0))), ("11", second, path(record(1))),
                                ("12", again, path(record(0)))):
        vlength = struct.unpack(">H", reply[:2])[0]
        k = reply[2:3 + reply[2]]
        expect(name + "'s key", k, wanted)
        expect(name + "'s length", len(reply), len(k) + 2 + (vlength or 1))
    after = a.call(18, slot=records)
    expect("18's key", after, path(record(1)))

    # A's lock; B is told who holds it.
    lock = path(b"\x05", record(3))
    expect("28 granted", a.call(28, bytes([2, 0]) + lock), b"")
    expect("28 refused with the holder", b.call(28, bytes([2, 0]) + lock), pstr(b"Alice"))

    # A new record and an edit: B hears of both, A of neither.
    made = a.call(30, bytes([1, 0]) + pstr(b""))
    if len(made) != 1 + made[0] or made[0] == 0:
        fail("30 answered %s" % made.hex())
    new = b.notice(1)
    expect("notice 1's slot", new[:2], b.slot)
    expect("notice 1's record", new[4:5 + new[4]][-4:], made[-4:])
    expect("45 released", a.call(45, bytes([2, 0]) + lock, byte3=7), b"")
    edited = b.notice(4)
    # The record's id, then the byte that travelled with the release.
    expect("notice 4's slot and data", (edited[:2], edited[4:]),
           (b.slot, pstr(record(3) + b"\x07")))
    expect("28 granted after the release", b.call(28, bytes([2, 0]) + lock), b"")
    if a.notices:
        fail("A was told of its own changes: %r" % a.notices)

    # A cursor of the file closed (2), then the link ended (1).
    expect("2", a.call(2, slot=records), b"")
    expect("1", a.call(1), b"")
    a.close()
    b.close()

    # A guest that reads before its admission is dropped.
    c = guest(3, b"Carol")
    c.open_file()
    c.call(8, path(b"\x05", record(3), b"\x03"), dropped=True)
    c.close()

    # A password on the file: five wrong tries end the connection.
    if capture.ask(peer, lines, "password Boss 7ff", "passworded") != "passworded 1":
        fail("the peer could not add a password")
    d = guest(4, b"Dave")
    d.open_file()
    reply, result, _ = d.admit()
    expect("a password is needed", (result, reply[4:]), (1, b"\x00"))
    for i in range(4):
        _, result, _ = d.admit(b"guess%d" % i)
        expect("a wrong password", result, 3306)
    d.call(57, bytes([0x80]) + pstr(b"guess"), dropped=True)
    d.close()
    e = guest(5, b"Eve")
    e.open_file()
    reply, result, bits = e.admit(b"bOSS")
    expect("the right password", (result, bits, reply[4:]), (0, 0x07FF, b"\x01\x01"))
    expect("a read once admitted", len(e.call(8, path(b"\x05", record(3), b"\x03"))) > 4, True)
    expect("1", e.call(1), b"")
    e.close()
    return log


def decoded(rows, port):
    """(connection, summary) from the dissector's rows, connections numbered
    in the order their streams first show."""
    streams = {}
    frames = []
    for stream, _source, summaries in rows:
        number = streams.setdefault(stream, len(streams) + 1)
        for s in summaries.split("|"):
            if s:
                frames.append((number, s))
    return frames


def main():
    if len(sys.argv) != 4:
        fail("usage: PEER DISSECTOR WORKDIR")
    program, dissector, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    pcap = os.path.join(work, "capture.pcapng")
    keylog = os.path.join(work, "keylog.txt")
    for name in (pcap, keylog):
        if os.path.exists(name):
            os.remove(name)
    peer, lines = capture.start_peer(program, os.path.join(work, "host"))
    tshark = None
    why_not = None
    try:
        _, port, fingerprint = capture.ask(peer, lines, "host", "host ").split()
        port = int(port)
        if capture.ask(peer, lines, "open " + FILE.decode(), "opened") != "opened":
            fail("the peer could not open the file")
        if capture.ask(peer, lines, "fill 20", "filled") != "filled 20":
            fail("the peer could not fill the file")
        if shutil.which("tshark") is None:
            why_not = "tshark is not installed (tools/install-deps.sh installs it)"
        else:
            try:
                tshark, probe_seen = capture.start_capture(port, pcap)
            except SystemExit:
                why_not = "tshark may not capture on the loopback here"
        try:
            logged = exchanges(port, fingerprint, keylog, peer, lines)
        finally:
            if tshark:
                capture.stop_capture(tshark, probe_seen)
    finally:
        capture.stop_peer(peer)
    print("%d frames logged" % len(logged))
    if why_not:
        print("capture not checked: " + why_not)
        print("ok", flush=True)
        return
    rows = capture.read_capture(pcap, dissector, port, keylog,
                                ["tcp.stream", "tcp.srcport", "qxnet.summary"])
    rows = [(r + ["", "", ""])[:3] for r in rows]
    seen = decoded([(s, p, t.replace(",", "|")) for s, p, t in rows], port)
    # Each connection in its own order (the host's frames to two guests
    # may cross on the wire).
    seen.sort(key=lambda frame: frame[0])
    logged.sort(key=lambda frame: frame[0])
    if seen != logged:
        fail("the capture shows\n%s\nthe guests logged\n%s" % (seen, logged))
    print("the capture shows every code, length and swapped word as logged")
    print("ok", flush=True)


if __name__ == "__main__":
    main()
