#!/usr/bin/env python3
"""Processes of one machine seen from outside: real processes of
qxmachine_peer started with subprocess, their locks read with lslocks, their
sockets with ss and their ends with ps.

usage: machine_processes.py <qxmachine_peer> <scratch folder>
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PEER = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what, flush=True)


def start(root, *words):
    return subprocess.Popen([PEER, root, *words], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)


def line(peer):
    return peer.stdout.readline().strip()


def stop(peer):
    peer.stdin.close()
    peer.wait(timeout=30)


def locks_of(path_part):
    """PIDs holding flocks on files whose path contains path_part."""
    out = subprocess.run(["lslocks", "--noheadings", "--raw", "--output", "PID,TYPE,PATH"],
                         capture_output=True, text=True, check=True).stdout
    return {int(l.split()[0]) for l in out.splitlines()
            if len(l.split()) >= 3 and l.split()[1] == "FLOCK" and path_part in l}


def locks_become(path_part, want, seconds=5.0):
    """Whether lslocks shows exactly the PIDs `want` on path_part within the
    time. One read of /proc/locks can skip an entry while other processes
    of the machine take or drop locks (it is read in chunks), so a single
    look is not an answer."""
    end = time.monotonic() + seconds
    while True:
        if locks_of(path_part) == want:
            return True
        if time.monotonic() > end:
            return False
        time.sleep(0.05)


def listeners():
    """Abstract socket names of the machine peers, with their PIDs."""
    out = subprocess.run(["ss", "-xlpn"], capture_output=True, text=True, check=True).stdout
    found = {}
    for l in out.splitlines():
        m = re.search(r"@(qxmachine\.\S+)", l)
        p = re.search(r"pid=(\d+)", l)
        if m and p:
            found[m.group(1)] = int(p.group(1))
    return found


def alive(pid):
    return subprocess.run(["ps", "-p", str(pid)], capture_output=True).returncode == 0


def semaphores(root):
    name = "QX one copy"
    peers = [start(root, "semaphore", name) for _ in range(20)]
    said = [line(p) for p in peers]
    firsts = [s for s in said if s.startswith("first ")]
    check(len(firsts) == 1 and all(s.startswith(("first ", "exists ")) for s in said),
          f"20 creations at once: exactly one first ({said})")
    pids = {p.pid for p in peers}
    slot = os.path.join(root, "WINDOWS", "OBJECTS", "SEM.")
    check(locks_become(slot, pids), "lslocks: every holder holds the semaphore's slot")

    holder = next(p for p, s in zip(peers, said) if s.startswith("first "))
    for p in peers:
        if p is not holder:
            stop(p)
    check(locks_become(slot, {holder.pid}), "lslocks: only the first left")
    holder.send_signal(signal.SIGKILL)
    holder.wait(timeout=30)
    check(locks_become(slot, set()), "lslocks: the killed holder's lock is gone")
    again = start(root, "semaphore", name)
    check(line(again).startswith("first "), "after kill -9 the next creation is the first")
    stop(again)


def windows(root):
    first = start(root, "frame")
    check(line(first).startswith("ready "), "the first copy made its frame")
    served = [n for n, pid in listeners().items() if pid == first.pid]
    check(len(served) == 1, "ss: the first copy serves its windows on one socket")

    second = subprocess.run([PEER, root, "find", "5F7"], capture_output=True, text=True,
                            timeout=30)
    m = re.match(r"sent (-?\d+) (\d+) (\d+)", second.stdout)
    check(m is not None and m.group(1) == "2005" and m.group(2) == "0",
          f"the second copy's send returns the first's result ({second.stdout!r})")
    check(line(first) == "posted 7 9", "the second copy's post reached the first once")

    # A first copy that stops answering: the second gives up after 5 s. Its
    # post may be taken before the send or only after the hang: a thread
    # runs the sends that reach it before the posts it has not taken yet.
    started = time.monotonic()
    second = subprocess.Popen([PEER, root, "find", "5F5"], stdout=subprocess.PIPE, text=True)
    said = [line(first)]
    if said[0] == "posted 7 9":
        said.append(line(first))
    check(said[-1] == "hanging", f"the first copy stopped answering ({said})")
    out = second.stdout.readline()
    second.wait(timeout=30)
    waited = time.monotonic() - started
    m = re.match(r"sent (-?\d+) (\d+) (\d+)", out)
    check(m is not None and m.group(2) == "1460" and 5000 <= int(m.group(3)) < 8000,
          f"the send failed with ERROR_TIMEOUT after 5 s ({out!r})")
    check(not alive(second.pid) and alive(first.pid) and waited < 20,
          "ps: the second copy exited while the first still hangs")

    first.send_signal(signal.SIGKILL)
    first.wait(timeout=30)
    check(not any(pid == first.pid for pid in listeners().values()),
          "ss: the killed copy's socket is gone")
    third = subprocess.run([PEER, root, "find", "5F7"], capture_output=True, text=True,
                           timeout=30)
    check(third.returncode == 2, "no window is found after the first copy was killed")


def main():
    scratch = tempfile.mkdtemp(dir=sys.argv[2] if len(sys.argv) > 2 else None)
    try:
        semaphores(os.path.join(scratch, "sem"))
        windows(os.path.join(scratch, "win"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("failures:", len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
