"""Checks dumped dependency lists against the field definitions alone.

Line 1: {"fields": [{"id", "uses": [fields it is computed from], "list":
[entries in order: field ids, "R<n>" for relationships]}], "relationships":
{"R<n>": match field}}. The last line's "checks": [field, list, answer]
triples, answer 1 when the check build let "field depends on list" stand.
Prints "ok" or the first disagreement.
"""
import graphlib
import json
import sys


def reachable(graph, start):
    seen, todo = set(), [start]
    while todo:
        for nxt in graph.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def main():
    lines = [json.loads(l) for l in sys.stdin if l.strip()]
    dump, checks = lines[0], lines[-1]["checks"]
    dependents = {}
    for f in dump["fields"]:
        for used in f["uses"]:
            dependents.setdefault(used, set()).add(f["id"])
    matches = dump["relationships"]
    for f in dump["fields"]:
        me = f["id"]
        reach = reachable(dependents, me)
        fields = [e for e in f["list"] if not isinstance(e, str)]
        relations = sorted(e for e in f["list"] if isinstance(e, str))
        if len(fields) != len(set(fields)) or set(fields) != reach:
            print(f"list of {me}: {sorted(fields)} is not {sorted(reach)}")
            return
        expected = sorted(r for r, m in matches.items() if m == me or m in reach)
        if relations != expected:
            print(f"list of {me}: relationships {relations}, expected {expected}")
            return
        # The induced subgraph must be acyclic and the list one of its orders.
        induced = {v: {u for u in fields if v in dependents.get(u, ())} for v in fields}
        graphlib.TopologicalSorter(induced).prepare()
        place = {v: i for i, v in enumerate(fields)}
        for v, before in induced.items():
            for u in before:
                if place[u] > place[v]:
                    print(f"list of {me}: {u} comes after its dependent {v}")
                    return
    for field, lst, answer in checks:
        closes = lst == field or lst in reachable(dependents, field)
        if answer != (0 if closes else 1):
            print(f"check {field} uses {lst}: answered {answer}")
            return
    print("ok")


main()
