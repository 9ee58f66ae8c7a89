"""How a context menu's choice maps back to the menu bar's command,
written out from its description apart from the program.

Each input line: context-menu-id menu item n, then n entries of three
numbers (menu id, menu number, item), entry 1 first. Output: the result
(1: a command for the dispatcher, 0: the caller's own item), the menu and
the item after the mapping, tab-separated.
"""
import sys

OWN, KEEP = -1, -2

for line in sys.stdin:
    v = [int(w) for w in line.split()]
    if not v:
        continue
    context, menu, item, n = v[0], v[1], v[2], v[3]
    entries = [tuple(v[4 + 3 * k:7 + 3 * k]) for k in range(n)]
    result = 1
    if menu == context:
        if 1 <= item <= n:
            menu_id, number, entry_item = entries[item - 1]
            if number == OWN:
                result = 0
            else:
                menu, item = number, entry_item
        else:
            result = 0  # no entry: nothing to carry out
    else:
        for menu_id, number, entry_item in entries:
            if menu_id != menu:
                continue
            if number == OWN:
                result = 0
            else:
                if number != KEEP:
                    menu = number
                if entry_item != KEEP:
                    item = entry_item
            break
    print("%d\t%d\t%d" % (result, menu, item))
