#!/usr/bin/env python3
"""The TCP/IP networking module's traffic as a capture tool sees it.

  tcp_capture_check.py PEER DISSECTOR WORKDIR

The peer program (PEER) hosts on 127.0.0.1 while tshark captures the
loopback; the Python guest of tcp_peer_check.py (written from
docs/NETWORKING.md) talks to it over two connections and logs every frame
it sends and takes, and keeps its TLS key log. Then tshark reads the
capture with the Lua dissector (DISSECTOR, written from the same page):
with the key log it must list every frame's type and length as the guest
logged them, and the names the guest sent must be readable; without it no
frame is seen and those names appear nowhere in the capture's bytes.

Exit 77 (skipped) when tshark is missing or may not capture here; 1 when
a check fails. Every wait is bounded.
"""
import hashlib
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tcp_peer_check as peer_check  # noqa: E402

HELLO, CALL, REPLY, NOTICE, LIST_Q, LIST_A, GOODBYE = range(1, 8)
SKIP = 77
WAIT = 20  # seconds any one step may take
IDENTITY = "PYCAPTURE"
USER = b"CaptureUser"


def skip(reason):
    print("skipped: " + reason, flush=True)
    sys.exit(SKIP)


class Lines:
    """Lines a child prints, read with a bound on every wait."""

    def __init__(self, stream):
        self.stream = stream
        self.pending = b""

    def until(self, test, seconds=WAIT, between=None):
        deadline = time.monotonic() + seconds
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                text = line.decode("utf-8", "replace")
                if test(text):
                    return text
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            if between:
                between()
            ready, _, _ = select.select([self.stream], [], [], min(left, 0.2))
            if ready:
                part = os.read(self.stream.fileno(), 65536)
                if not part:
                    return None
                self.pending += part


def start_peer(program, root):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    child = subprocess.Popen([program, root, str(3 * WAIT)], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE)
    return child, Lines(child.stdout)


def stop_peer(child):
    """Closes the peer's input (it then ends) and waits for it, bounded."""
    child.stdin.close()
    try:
        child.wait(WAIT)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()


def ask(child, lines, command, prefix):
    child.stdin.write((command + "\n").encode())
    child.stdin.flush()
    answer = lines.until(lambda line: line.startswith(prefix))
    if answer is None:
        peer_check.fail("the peer did not answer " + command)
    return answer


def start_capture(port, capture):
    """tshark on the loopback for the host's port and a probe port of ours,
    returned once a probe datagram was seen in the capture."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    probe_port = probe.getsockname()[1]
    tshark = subprocess.Popen(
        ["tshark", "-n", "-l", "-P", "-i", "lo", "-f",
         "tcp port %d or udp port %d" % (port, probe_port), "-w", capture,
         "-a", "duration:%d" % (6 * WAIT)],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seen = Lines(tshark.stdout)

    def probe_seen(marker):
        # A datagram of a length of its own, sent until the capture shows it.
        return seen.until(lambda line: "UDP" in line and "Len=%d" % len(marker) in line,
                          between=lambda: probe.sendto(marker, ("127.0.0.1", probe_port)))

    if probe_seen(b"start") is None:
        tshark.kill()
        reason = tshark.stderr.read().decode("utf-8", "replace").strip().splitlines()
        skip("tshark captured nothing on the loopback here: " + (reason[-1] if reason else "?"))
    return tshark, probe_seen


def stop_capture(tshark, probe_seen):
    # The last probe comes after every packet of the exchange.
    if probe_seen(b"the exchange is over") is None:
        peer_check.fail("the capture stopped early")
    tshark.send_signal(signal.SIGINT)
    try:
        tshark.wait(WAIT)
    except subprocess.TimeoutExpired:
        tshark.kill()
        tshark.wait()


def guest_exchanges(port, fingerprint, keylog, peer, peer_lines):
    """Two connections: calls and a notice, then the file-list question.
    Gives the frames as (connection, direction, type, length)."""
    frames = []
    connection = [0]

    def note(line):
        direction, kind, length = line.split()
        frames.append((connection[0], direction, int(kind), int(length)))

    peer_check.log = note
    ctx = peer_check.context(False)
    ctx.keylog_filename = keylog

    def connect():
        connection[0] += 1
        raw = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        conn = ctx.wrap_socket(raw)
        seen = "sha256:" + hashlib.sha256(conn.getpeercert(binary_form=True)).hexdigest()
        if seen != fingerprint:
            peer_check.fail("fingerprint %s, not %s" % (seen, fingerprint))
        peer_check.send_frame(conn, HELLO, peer_check.hello_payload(IDENTITY))
        peer_check.check_hello(*peer_check.read_frame(conn))
        return conn

    conn = connect()
    # The peer answers a call with its first byte raised by one.
    request = bytes([0x80, 0x80, 32, 0, len(USER)]) + USER + b"\x00\x00"
    for call in (request, bytes([7]) * peer_check.MAX_PAYLOAD):
        peer_check.send_frame(conn, CALL, call)
        kind, payload = peer_check.read_frame(conn)
        if kind != REPLY or payload != bytes([call[0] + 1]) + call[1:]:
            peer_check.fail("call answered %d with %d bytes" % (kind, len(payload)))
    if ask(peer, peer_lines, "notice 00010400036B6579", "sent ") != "sent 1":
        peer_check.fail("the notice went to no guest")
    kind, payload = peer_check.read_frame(conn)
    if kind != NOTICE or payload.hex().upper() != "00010400036B6579":
        peer_check.fail("no notice: %d" % kind)
    peer_check.send_frame(conn, GOODBYE)
    conn.close()

    conn = connect()
    peer_check.send_frame(conn, LIST_Q)
    kind, payload = peer_check.read_frame(conn)
    if kind != LIST_A or payload != b"\x00\x02":
        peer_check.fail("list answered %d with %s" % (kind, payload.hex()))
    peer_check.send_frame(conn, GOODBYE)
    conn.close()
    return frames


def read_capture(capture, dissector, port, keylog, fields):
    command = ["tshark", "-n", "-r", capture, "-X", "lua_script:" + dissector,
               "-o", "qxnet.port:%d" % port, "-Y", "qxnet", "-T", "fields",
               "-E", "occurrence=a", "-E", "aggregator=,"]
    if keylog:
        command += ["-o", "tls.keylog_file:" + keylog]
    for field in fields:
        command += ["-e", field]
    done = subprocess.run(command, capture_output=True, timeout=3 * WAIT)
    if done.returncode != 0:
        peer_check.fail("tshark could not read the capture: " + done.stderr.decode()[-500:])
    return [line.split("\t") for line in done.stdout.decode().splitlines() if line]


def decoded_frames(rows, port):
    """(connection, direction, type, length) from the dissector's rows,
    connections numbered in the order their streams first show."""
    streams = {}
    frames = []
    for stream, source, kinds, lengths, *_ in rows:
        number = streams.setdefault(stream, len(streams) + 1)
        direction = "<" if int(source) == port else ">"
        for kind, length in zip(kinds.split(","), lengths.split(",")):
            frames.append((number, direction, int(kind), int(length)))
    return frames


def main():
    if len(sys.argv) != 4:
        peer_check.fail("usage: PEER DISSECTOR WORKDIR")
    program, dissector, work = sys.argv[1:]
    if shutil.which("tshark") is None:
        skip("tshark is not installed (tools/install-deps.sh installs it)")
    os.makedirs(work, exist_ok=True)
    capture = os.path.join(work, "capture.pcapng")
    keylog = os.path.join(work, "keylog.txt")
    for name in (capture, keylog):
        if os.path.exists(name):
            os.remove(name)

    peer, peer_lines = start_peer(program, os.path.join(work, "host"))
    try:
        _, port, fingerprint = ask(peer, peer_lines, "host", "host ").split()
        port = int(port)
        tshark, probe_seen = start_capture(port, capture)
        try:
            logged = guest_exchanges(port, fingerprint, keylog, peer, peer_lines)
        finally:
            stop_capture(tshark, probe_seen)
    finally:
        stop_peer(peer)

    fields = ["tcp.stream", "tcp.srcport", "qxnet.type", "qxnet.length", "qxnet.identity",
              "qxnet.payload", "qxnet.format"]
    rows = read_capture(capture, dissector, port, keylog, fields)
    seen = decoded_frames(rows, port)
    if seen != logged:
        peer_check.fail("the capture shows\n%s\nthe guest logged\n%s" % (seen, logged))
    texts = "\t".join("\t".join(row) for row in rows)
    if IDENTITY not in texts or USER.hex() not in texts:
        peer_check.fail("the decrypted frames lack the guest's names")
    if "0x0200" not in [row[6] for row in rows if len(row) > 6 and row[6]]:
        peer_check.fail("no list answer of format 0x200")

    if read_capture(capture, dissector, port, None, fields[:4]):
        peer_check.fail("frames were read without the key log")
    with open(capture, "rb") as f:
        raw = f.read()
    if len(raw) < 1000 or IDENTITY.encode() in raw or USER in raw:
        peer_check.fail("the guest's names are readable in the capture")
    print("%d frames as logged" % len(logged))
    print("ok", flush=True)


if __name__ == "__main__":
    main()
