#!/usr/bin/env python3
"""A peer of the sockets tests written on Python's own socket module, on
127.0.0.1 only.

  socket_peer.py echo-server
      Listens on a port of the host's choosing and prints it; echoes what one
      client sends until the client ends its stream, then closes.
  socket_peer.py client PORT TEXT
      Sends TEXT in pieces, ends its stream, and prints what comes back until
      the server closes.
  socket_peer.py stream PORT BYTES SEED
      Sends BYTES bytes of the pattern (byte i is PATTERN[i % 65521]) in
      pieces of random sizes (from SEED), then closes; prints the count.
"""
import random
import socket
import sys

PERIOD = 65521
PATTERN = bytes((j * 7 + j // 256) & 0xFF for j in range(PERIOD))


def echo_server():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        print(listener.getsockname()[1], flush=True)
        conn, _ = listener.accept()
        with conn:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                conn.sendall(data)


def client(port, text):
    data = text.encode()
    with socket.create_connection(("127.0.0.1", port)) as conn:
        for i in range(0, len(data), 3):
            conn.sendall(data[i:i + 3])
        conn.shutdown(socket.SHUT_WR)
        reply = b""
        while True:
            piece = conn.recv(65536)
            if not piece:
                break
            reply += piece
    print(reply.decode(), flush=True)


def stream(port, total, seed):
    rng = random.Random(seed)
    data = (PATTERN * (total // PERIOD + 1))[:total]
    sent = 0
    with socket.create_connection(("127.0.0.1", port)) as conn:
        while sent < total:
            size = rng.choice((1, 7, 100, 1460, 4096, 65536, rng.randint(1, 200000)))
            conn.sendall(data[sent:sent + size])
            sent = min(total, sent + size)
    print(sent, flush=True)


def main():
    mode = sys.argv[1]
    if mode == "echo-server":
        echo_server()
    elif mode == "client":
        client(int(sys.argv[2]), sys.argv[3])
    elif mode == "stream":
        stream(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
