"""Rows of the lines of styled runs, modelled and found in their drawings.

Usage: text_rows.py IMAGE SPEC_FILE

IMAGE (PNG) holds one band per line of SPEC_FILE, each line
"style points top baseline ascent descent left right": a run of blanks
drawn from column `left` to just before `right`, so that only its lines
show. The model: superscript raises the baseline by ascent/2 and subscript
lowers it by ascent/4, both drawn at the half size (size/2 + 1 below 16
points, else size/2); strike-through is max(size/12, 1) rows from, raised,
baseline + (-1 below 12 points, else 1) - ascent/4 - size/12, lowered the
same with 2, else baseline + descent - (ascent + descent)/2 - size/12;
double underline is the rows 1 and 3 below the baseline. The rows found
are those inked at both ends of the run; every band must agree.
"""
import sys

from PIL import Image


def half(points):
    return points // 2 + 1 if points < 16 else points // 2


def expected_rows(style, points, baseline, ascent, descent):
    if style == "double":
        return {baseline + 1, baseline + 3}
    drawn = half(points) if style in ("superscript", "subscript") else points
    step = drawn // 12
    if style == "superscript":
        y = baseline - ascent // 2 + (-1 if drawn < 12 else 1) - ascent // 4 - step
    elif style == "subscript":
        y = baseline + ascent // 4 + (-2 if drawn < 12 else 2) - ascent // 4 - step
    else:
        y = baseline + descent - (ascent + descent) // 2 - step
    return set(range(y, y + max(step, 1)))


def main():
    image = Image.open(sys.argv[1]).convert("RGB")
    pixels = image.load()
    failures = 0
    bands = 0
    with open(sys.argv[2]) as spec:
        for line in spec:
            style, *numbers = line.split()
            points, top, baseline, ascent, descent, left, right = map(int, numbers)
            bottom = top + 100
            found = {y - top for y in range(top, bottom)
                     if pixels[left, y] != (255, 255, 255) and pixels[right - 1, y] != (255, 255, 255)}
            wanted = expected_rows(style, points, baseline, ascent, descent)
            bands += 1
            if found != wanted:
                failures += 1
                print(f"{style} {points}: rows {sorted(found)}, model {sorted(wanted)}")
    print(f"{bands} runs, {failures} disagree")
    return 1 if failures or bands == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
