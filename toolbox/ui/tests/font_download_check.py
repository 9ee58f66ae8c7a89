#!/usr/bin/env python3
"""Checks a font download against the font program it came from.

Usage: font_download_check.py PFB DOWNLOAD FONTNAME WORKDIR

DOWNLOAD holds the pieces the program sent, joined. Two jobs that set
"Hello" in FONTNAME, one after the download and one after the PFB's own
Type 1 text (t1ascii), are rendered by Ghostscript (png16m) and must give
the same pixels; t1disasm of the PFB and of the download must agree.
Prints OK, or the first difference.
"""
import os
import subprocess
import sys

from PIL import Image

pfb, download, font, work = sys.argv[1:5]
job = ("\n/%s findfont 24 scalefont setfont 10 16 moveto (Hello) show showpage\n" % font).encode()


def render(program, name):
    ps = os.path.join(work, name + ".ps")
    png = os.path.join(work, name + ".png")
    with open(ps, "wb") as f:
        f.write(program + job)
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r72",
                    "-g120x48", "-sOutputFile=" + png, ps], check=True)
    return Image.open(png).convert("RGB")


original = subprocess.run(["t1ascii", pfb], check=True, capture_output=True).stdout
sent = open(download, "rb").read()
a, b = render(original, "original"), render(sent, "download")
if a.tobytes() != b.tobytes():
    print("renders differ")
    sys.exit(1)
if a.getextrema() == ((255, 255),) * 3:
    print("nothing was drawn")
    sys.exit(1)
sent_path = os.path.join(work, "download.pfa")
with open(sent_path, "wb") as f:
    f.write(sent)
dis_a = subprocess.run(["t1disasm", pfb], check=True, capture_output=True).stdout
dis_b = subprocess.run(["t1disasm", sent_path], check=True, capture_output=True).stdout
if b"/CharStrings" not in dis_a or dis_a != dis_b:
    print("t1disasm differs")
    sys.exit(1)
print("OK")
