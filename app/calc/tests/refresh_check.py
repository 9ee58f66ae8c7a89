"""Stored calculations recomputed from their data fields with Python's own
arithmetic. Reads "calc<TAB>name<TAB>expression" lines (names f10..,
c50..; each calculation names only data fields and calculations defined
before it), then "state<TAB>edit<TAB>name=value..." lines: a record's data
fields and stored calculations after an edit. Every calculation is
evaluated in order from the data fields and compared with the stored text.
Prints "checked N states, M disagree"; exits 1 on any disagreement."""
import sys

calcs = []
states = disagree = 0
for line in sys.stdin:
    parts = line.rstrip("\n").split("\t")
    if parts[0] == "calc":
        calcs.append((parts[1], parts[2]))
        continue
    states += 1
    stored = dict(p.split("=", 1) for p in parts[2:])
    values = {name: int(text) for name, text in stored.items() if name.startswith("f")}
    for name, expression in calcs:
        values[name] = eval(expression, {}, values)
        try:
            agrees = float(stored[name]) == values[name]
        except ValueError:  # empty, or no value stored
            agrees = False
        if not agrees:
            disagree += 1
            if disagree <= 10:
                print("edit %s: %s = %s stored, %s computed" % (parts[1], name, stored[name],
                                                                values[name]))
print("checked %d states, %d disagree" % (states, disagree))
sys.exit(1 if disagree else 0)
