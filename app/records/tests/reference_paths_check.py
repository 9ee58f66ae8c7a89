# Checks the paths the reference code made against Python's ntpath. Each
# line of the file named on the command line is one of
#   R <tab> referring file <tab> target file <tab> path from the relative form, or "-"
#   F <tab> target file <tab> path from the full (volume label) form
# A path must name the target (ntpath.normpath, either case); "-" is right
# only when the two files share no folder below a drive's root.
import ntpath
import sys


def same(a, b):
    return ntpath.normcase(ntpath.normpath(a)) == ntpath.normcase(ntpath.normpath(b))


def shares_a_folder(a, b):
    da, db = ntpath.splitdrive(a)[0].upper(), ntpath.splitdrive(b)[0].upper()
    if da != db:
        return False
    common = ntpath.commonpath([ntpath.normcase(ntpath.dirname(a)), ntpath.normcase(ntpath.dirname(b))])
    return not same(common, da + "\\")


failures = 0
checked = 0
relative = 0
with open(sys.argv[1], encoding="cp1252") as lines:
    for line in lines:
        fields = line.rstrip("\n").split("\t")
        checked += 1
        if fields[0] == "R":
            referring, target, made = fields[1:4]
            if made == "-":
                ok = not shares_a_folder(referring, target)
            else:
                relative += 1
                ok = shares_a_folder(referring, target) and same(made, target)
        elif fields[0] == "F":
            target, made = fields[1:3]
            ok = same(made, target)
        else:
            ok = False
        if not ok:
            failures += 1
            print("wrong:", line.rstrip("\n"))
if failures or relative == 0:
    print(f"{failures} of {checked} wrong, {relative} relative forms")
    sys.exit(1)
