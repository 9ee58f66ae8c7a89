#!/usr/bin/env python3
"""A database server's administration side, written from the request table
of docs/NETWORKING.md ("Remote administration") with Python's ssl, over the
frames of the TCP/IP networking module (tcp_peer_check.py's).

  admin_server_check.py PEMFILE CAPTURE|-

Listens on 127.0.0.1 (a line "port N" tells where), takes one guest and
answers the sharing hello (32) and the slot's end (21) empty, and requests 49, 47, 48, 51 and 50
of the scenario below, checking
each request's bytes; every request is logged as "> CODE HEX". With a
capture file and tshark able to capture here, the loopback is captured
meanwhile and searched for the password's bytes, clear and scrambled.
The last line is "ok" or the reason of the failure (exit 1).

The scenario: the probe asks for the password (level 4, 50 guests); the
login admits "secret"; the first state comes in two parts of 60 databases
each; the server's files are A.QZ3 and B.QZ3; every command succeeds; the
second state's counts pass its bytes; the third state is refused (0x9D).
"""
import os
import shutil
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tcp_peer_check as peer  # noqa: E402

PASSWORD = b"secret"
SCRAMBLE_START = 0x5A


def scrambled(text, key=0):
    """The running exclusive-or of the characters with the key shifted by
    each position, starting from the fixed byte."""
    out = bytearray([len(text)])
    r = SCRAMBLE_START
    for i, c in enumerate(text, start=1):
        r ^= c ^ ((key >> (i % 32)) & 0xFF)
        out.append(r)
    return bytes(out)


def pstr(text):
    return bytes([len(text)]) + text


def read_pstr(b, at):
    n = b[at]
    if at + 1 + n > len(b):
        peer.fail("a string passes the request at %d" % at)
    return b[at + 1:at + 1 + n], at + 1 + n


def state(continuation, generation, databases, guests=(), usage=None):
    b = bytes([continuation & 0xFF, 0, len(databases), len(guests),
               generation >> 8, generation & 0xFF])
    for name, place in databases:
        b += pstr(name) + bytes([place])
    for g in guests:
        b += g
    if usage is not None:
        for u in usage:
            b += bytes([u >> 8, u & 0xFF])
    return b


def guest(name, connected, idle, bitmap, second):
    return (pstr(name) + bytes([connected >> 8, connected & 0xFF, idle >> 8, idle & 0xFF,
                                len(bitmap)]) + bitmap + bytes([len(second)]) + second)


class Server:
    def __init__(self):
        self.pw = scrambled(PASSWORD)
        self.states = [
            state(1, 7, [(b"DB%d" % i, 0) for i in range(60)]),
            state(0, 7, [(b"DB%d" % i, 0) for i in range(60, 120)],
                  [guest(b"Ann", 1500, 3, b"\x01", b"")], usage=(11, 12, 13)),
            # Counts that pass the bytes that follow.
            bytes([0, 90, 90, 90, 0, 7]) + pstr(b"F"),
            bytes([0x9D]),
        ]
        self.codes = []

    def expect(self, ok, what):
        if not ok:
            peer.fail(what)

    def password_at(self, b, at, code):
        text, after = read_pstr(b, at)
        self.expect(pstr(text) == self.pw, "request %d: not the scrambled password" % code)
        return after

    def answer(self, b):
        self.expect(len(b) >= 4, "a request shorter than its head")
        code = b[2]
        self.codes.append(code)
        peer.log("> %d %s" % (code, b.hex()))
        pw = len(self.pw) - 1
        if code in (32, 21):
            return b""  # the sharing hello, and the slot let go: nothing to say
        if code == 49 and b[3] == 2:
            self.expect(len(b) == 8 and b[6:8] == b"\0\0", "probe bytes")
            return bytes([3, 4, 0, 50])
        if code == 49 and b[3] == 1:
            self.expect(len(b) == pw + 8, "login length")
            after = self.password_at(b, 4, code)
            self.expect(b[after] == 0, "login: the zero byte")
            return b"\0"
        if code == 47:
            self.expect(len(b) == pw + 8, "state length")
            self.expect(64 <= b[3] <= 70, "state: the statistic with 64 for level 4")
            after = self.password_at(b, 6, code)
            self.expect(b[after] in (0, 1), "state: the continuation byte")
            return self.states.pop(0) if len(self.states) > 1 else self.states[0]
        if code == 51:
            self.expect(len(b) == pw + 7, "list length")
            self.password_at(b, 6, code)
            return bytes([2]) + pstr(b"A.QZ3") + pstr(b"B.QZ3")
        if code == 50:
            after = self.password_at(b, 4, code)
            name, _ = read_pstr(b, after)
            self.expect(len(b) == 8 + pw + len(name) and name == b"A.QZ3", "open: the file")
            return b"\0"
        if code == 48:
            after = self.password_at(b, 6, code)
            place, after = read_pstr(b, after)
            who, after = read_pstr(b, after)
            message, after = read_pstr(b, after)
            self.expect(b[3] == 1 and message == b"Hello" and after == len(b),
                        "message request")
            return b"\0"
        peer.fail("request %d (%d) not expected" % (code, b[3]))


def main(pem, capture):
    ctx = peer.context(True)
    ctx.load_cert_chain(pem)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(30)
    port = listener.getsockname()[1]
    tshark = None
    if capture != "-" and shutil.which("tshark"):
        import tcp_capture_check as cap
        try:
            tshark = cap.start_capture(port, capture)
        except SystemExit:
            tshark = None
            peer.log("capture skipped")
    print("port %d" % port, flush=True)
    raw, _ = listener.accept()
    raw.settimeout(30)
    conn = ctx.wrap_socket(raw, server_side=True)
    peer.check_hello(*peer.read_frame(conn))
    peer.send_frame(conn, peer.HELLO, peer.hello_payload("PYSERVER"))
    server = Server()
    while True:
        try:
            kind, payload = peer.read_frame(conn)
        except Exception:  # the guest closed without a goodbye
            break
        if kind == peer.GOODBYE:
            break
        if kind != peer.CALL:
            peer.fail("unexpected frame %d" % kind)
        peer.send_frame(conn, peer.REPLY, server.answer(payload))
    conn.close()
    for code in (49, 47, 51, 50, 48):
        if code not in server.codes:
            peer.fail("request %d never came" % code)
    if tshark:
        cap.stop_capture(*tshark)
        with open(capture, "rb") as f:
            data = f.read()
        for secret in (PASSWORD, server.pw[1:]):
            if secret in data:
                peer.fail("the capture holds the password's bytes")
        peer.log("capture clean")
    print("ok", flush=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        peer.fail("usage: admin_server_check.py PEMFILE CAPTURE|-")
    main(sys.argv[1], sys.argv[2])
