#!/usr/bin/env python3
"""A peer of the TCP/IP networking module written from docs/NETWORKING.md
with Python's ssl module alone.

  tcp_peer_check.py guest PORT FINGERPRINT [KEYLOG]
      Opens a connection that sends bytes that are no TLS, then a real
      one: pins the host's certificate, sends the hello and a framed
      request 32 (a hello of the sharing protocol), expects an empty reply,
      and checks that the host closed the first connection.
  tcp_peer_check.py host PEMFILE
      Listens on 127.0.0.1 (the port is printed first), takes one guest,
      answers the hello and each call with "REPLY" and the call's first
      byte, until the goodbye.

Every frame is logged as "> type length" (sent) or "< type length"
(taken); the last line is "ok" or the reason of the failure (exit 1).
"""
import hashlib
import socket
import ssl
import struct
import sys
import time

HELLO, CALL, REPLY, NOTICE, LIST_Q, LIST_A, GOODBYE = range(1, 8)
MAX_PAYLOAD = 4624


def log(line):
    """Where the frame log goes; a script importing this one may replace it."""
    print(line, flush=True)


def fail(reason):
    print("fail: " + reason, flush=True)
    sys.exit(1)


def send_frame(conn, kind, payload=b""):
    conn.sendall(struct.pack(">BBH", kind, 0, len(payload)) + payload)
    log("> %d %d" % (kind, len(payload)))


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            fail("the peer closed inside a frame")
        data += part
    return data


def read_frame(conn):
    kind, flags, length = struct.unpack(">BBH", read_exact(conn, 4))
    if flags != 0 or length > MAX_PAYLOAD or not 1 <= kind <= 7:
        fail("bad frame header %d %d %d" % (kind, flags, length))
    payload = read_exact(conn, length)
    log("< %d %d" % (kind, length))
    return kind, payload


def hello_payload(identity):
    name = identity.encode("ascii")
    return struct.pack(">HB", 0x0100, len(name)) + name


def check_hello(kind, payload):
    if kind != HELLO or len(payload) < 3 or len(payload) != 3 + payload[2]:
        fail("no hello")


def context(server):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER if server else ssl.PROTOCOL_TLS_CLIENT)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_3
    ctx.maximum_version = ssl.TLSVersion.TLSv1_3
    if not server:
        # The host's key is pinned below instead of checked against a CA.
        ctx.check_hostname = False
        ctx.verify_mode = ssl.CERT_NONE
    return ctx


def guest(port, fingerprint, keylog=None):
    junk = socket.create_connection(("127.0.0.1", port), timeout=5)
    junk.sendall(b"\x16\x03\x01\x00\x05this is no handshake at all")

    ctx = context(False)
    if keylog:
        ctx.keylog_filename = keylog
    raw = socket.create_connection(("127.0.0.1", port), timeout=10)
    conn = ctx.wrap_socket(raw)
    if conn.version() != "TLSv1.3":
        fail("not TLS 1.3: %s" % conn.version())
    seen = "sha256:" + hashlib.sha256(conn.getpeercert(binary_form=True)).hexdigest()
    if seen != fingerprint:
        fail("fingerprint %s, not %s" % (seen, fingerprint))
    send_frame(conn, HELLO, hello_payload("PYPEER"))
    check_hello(*read_frame(conn))
    # Request 32 on the wire: the slot word 0x8080, the code, a zero byte,
    # then the user name, the product and the station identity.
    user = b"Python"
    request = bytes([0x80, 0x80, 32, 0, len(user)]) + user + b"\x00\x00"
    send_frame(conn, CALL, request)
    kind, payload = read_frame(conn)
    if kind != REPLY or payload:
        fail("request 32 answered %d with %d bytes" % (kind, len(payload)))

    junk.settimeout(0.2)
    deadline = time.monotonic() + 10
    while True:
        try:
            if not junk.recv(4096):
                break
        except socket.timeout:
            if time.monotonic() > deadline:
                fail("the connection of no TLS was kept")
        except OSError:
            break
    junk.close()
    send_frame(conn, GOODBYE)
    conn.close()
    print("ok", flush=True)


def host(pem):
    ctx = context(True)
    ctx.load_cert_chain(pem)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(20)
    print(listener.getsockname()[1], flush=True)
    raw, _ = listener.accept()
    raw.settimeout(20)
    conn = ctx.wrap_socket(raw, server_side=True)
    check_hello(*read_frame(conn))
    send_frame(conn, HELLO, hello_payload("PYHOST"))
    while True:
        kind, payload = read_frame(conn)
        if kind == GOODBYE:
            break
        if kind != CALL or not payload:
            fail("unexpected frame %d" % kind)
        send_frame(conn, REPLY, b"REPLY" + payload[:1])
    conn.close()
    print("ok", flush=True)


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "guest":
        guest(int(sys.argv[2]), sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    elif len(sys.argv) == 3 and sys.argv[1] == "host":
        host(sys.argv[2])
    else:
        fail("usage: guest PORT FINGERPRINT [KEYLOG] | host PEMFILE")
