#!/usr/bin/python3
"""qxdesk --pict: the Picture window opens in front of the other children and
draws the file (a red picture as PICT made by netpbm, as GIF made by PIL and
as JPEG made by cjpeg) in its left half and a recorded picture in its right
half. With the PICT, moved down by its caption, it uncovers the pad, and its
picture dragged onto the pad is drawn in the pad's lower half.

picture_window_test.py QXDESK FOLDER. Exits 77 (skipped) without netpbm or cjpeg."""
import os
import shutil
import subprocess
import sys

from PIL import Image

RED = (200, 30, 30)


def main():
    qxdesk, folder = sys.argv[1], sys.argv[2]
    if not all(shutil.which(p) for p in ("ppmmake", "ppmtopict", "cjpeg")):
        print("netpbm or libjpeg-turbo's programs are missing")
        return 77
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    pict = os.path.join(folder, "red.pict")
    ppm = subprocess.run(["ppmmake", "rgb:c8/1e/1e", "60", "40"], check=True, capture_output=True)
    with open(pict, "wb") as out:
        subprocess.run(["ppmtopict"], input=ppm.stdout, stdout=out, check=True,
                       stderr=subprocess.DEVNULL)
    red = Image.new("P", (60, 40), 0)
    red.putpalette(list(RED) + [0, 0, 0])
    red.save(os.path.join(folder, "red.gif"))
    with open(os.path.join(folder, "red.jpg"), "wb") as out:
        subprocess.run(["cjpeg", "-quality", "95"], input=ppm.stdout, stdout=out, check=True)
    failures = []
    for name, tolerance in (("red.pict", 0), ("red.gif", 0), ("red.jpg", 6)):
        failures += [name + ": " + f for f in check(qxdesk, folder, os.path.join(folder, name),
                                                   tolerance)]
    for f in failures:
        print(f)
    return 1 if failures else 0


def check(qxdesk, folder, picture, tolerance):
    script = os.path.join(folder, "script")
    capture, log = os.path.join(folder, "desk.png"), os.path.join(folder, "log")
    with open(script, "w") as out:
        out.write("capture %s\nquit\n" % capture)
    env = dict(os.environ, QX_C_ROOT=os.path.join(folder, "c"))
    subprocess.run([qxdesk, "--script", script, "--pict", picture, "--log", log], env=env,
                   check=True, timeout=120)
    lines = open(log).read().splitlines()
    x, y = next(map(int, line.split()[2:4]) for line in lines if line.startswith("picture at "))
    px, py = next(map(int, line.split()[2:4]) for line in lines if line.startswith("pad at "))
    image = Image.open(capture).convert("RGB")
    # The window is 420 x 260: its client area is some 410 wide and 230
    # high. The middle of the left half lies where the children made before
    # it (Toolbox text, Pad) would cover it.
    left = [image.getpixel((x + dx, y + dy)) for dx in (20, 100, 180) for dy in (20, 110, 200)]
    right = {image.getpixel((x + dx, y + dy)) for dx in range(215, 400, 3) for dy in range(5, 225, 3)}
    failures = []
    near = lambda p: all(abs(a - b) <= tolerance for a, b in zip(p, RED))
    if not all(near(p) for p in left):
        failures.append("left half not the picture's red: %s" % left)
    if (0, 0, 0) not in right or (255, 255, 255) not in right or RED in right:
        failures.append("right half not the recorded picture: %d colours" % len(right))
    if picture.endswith(".pict"):
        failures += dropped_on_pad(qxdesk, folder, picture, env, (x, y), (px, py))
    return failures


def dropped_on_pad(qxdesk, folder, picture, env, at, pad_at):
    (x, y), (px, py) = at, pad_at
    script, log = os.path.join(folder, "script"), os.path.join(folder, "log")
    dropped = os.path.join(folder, "dropped.png")
    # The caption lies just above the client area; 200 points down, the
    # Picture window's top 40 or so points stay inside the frame.
    with open(script, "w") as out:
        out.write("drag %d %d %d %d\n" % (x + 90, y - 10, x + 90, y + 190))
        out.write("drag %d %d %d %d\n" % (x + 30, y + 225, px + 60, py + 30))
        out.write("capture %s\nquit\n" % dropped)
    subprocess.run([qxdesk, "--script", script, "--pict", picture, "--log", log], env=env,
                   check=True, timeout=120)
    drop_log = open(log).read().splitlines()
    failures = []
    if not any(l.startswith("dropped PICT") and l.endswith("on the pad") for l in drop_log):
        failures.append("no picture dropped on the pad: %s" % drop_log[-4:])
    pad = Image.open(dropped).convert("RGB")
    lower = [pad.getpixel((px + dx, py + 100)) for dx in (20, 150, 300)]
    if any(p != RED for p in lower):
        failures.append("the pad's lower half is not the dropped picture's red: %s" % lower)
    return failures


if __name__ == "__main__":
    sys.exit(main())
