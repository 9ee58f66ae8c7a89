#!/usr/bin/env python3
"""The include graph of the main program's code, for reading, not a check.

A component is one name in one folder of app/: its source, its private header
and its public header (app/include/app/<folder>/<name>.h). The script prints
how many includes run from each layer to each other one, the cycles between
layers (there must be none: check_layering.py forbids every upward include),
and the cycles between components inside a layer, largest first.

    tools/layering/app_include_graph.py [ROOT]
"""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SKIPPED = {"tests", "testing", "fuzz", "loopback"}


def component_of_file(path):
    parts = path.relative_to(ROOT / "app").parts
    if SKIPPED & set(parts) or len(parts) < 2:
        return None
    folder = parts[2] if parts[0] == "include" else parts[0]
    return f"{folder}/{path.stem}"


def component_of_include(inc):
    parts = inc.split("/")
    if parts[0] == "app" and len(parts) == 3:
        return f"{parts[1]}/{pathlib.Path(parts[2]).stem}"
    if len(parts) == 2 and (ROOT / "app" / inc).exists():
        return f"{parts[0]}/{pathlib.Path(parts[1]).stem}"
    return None


def cycles(nodes, edges):
    """The strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return sorted(found, key=len, reverse=True)


def main():
    edges = collections.defaultdict(set)
    layer_edges = collections.defaultdict(set)
    counts = collections.Counter()
    for path in sorted((ROOT / "app").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        source = component_of_file(path)
        if not source:
            continue
        edges[source]
        for inc in INCLUDE.findall(path.read_text(errors="replace")):
            target = component_of_include(inc)
            if not target or target == source:
                continue
            edges[source].add(target)
            edges[target]
            a, b = source.split("/")[0], target.split("/")[0]
            if a != b:
                layer_edges[a].add(b)
                layer_edges[b]
                counts[(a, b)] += 1
    print(f"{len(edges)} components, {sum(counts.values())} includes between layers")
    for (a, b), n in sorted(counts.items()):
        print(f"  {a} -> {b}: {n}")
    between = cycles(layer_edges, layer_edges)
    print("cycles between layers:", "; ".join(" ".join(c) for c in between) or "none")
    within = cycles(edges, edges)
    print(f"cycles between components inside a layer: {len(within)}")
    for group in within:
        print(f"  {len(group)}: {' '.join(group)}")


if __name__ == "__main__":
    main()
