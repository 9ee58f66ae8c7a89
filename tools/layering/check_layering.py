#!/usr/bin/env python3
"""Checks the dependency directions between the deliverables' folders.

- Only platform/ includes operating-system headers (sockets among them:
  the product reaches the network through win/winsock.h).
- The engine uses, of the toolbox library, only its types, memory manager and
  settings calls.
- Nothing outside app/ includes app/ headers.
- The engine's layers (one folder each under engine/) include only headers of
  their own layer and of the layers below; its public headers
  (engine/include/engine/) belong to layers too.
Tests and tools may use what they need, so their folders are not checked.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1])
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
OS_HEADER = re.compile(
    r'^(unistd\.h|dlfcn\.h|fcntl\.h|dirent\.h|pthread\.h|signal\.h|iconv\.h|'
    r'langinfo\.h|locale\.h|termios\.h|poll\.h|netdb\.h|ifaddrs\.h|resolv\.h|sys/.*|netinet/.*|'
    r'arpa/.*|net/.*|linux/.*)$')
ENGINE_TOOLBOX = {"toolbox/types.h", "toolbox/memory.h", "toolbox/settings.h"}
PRODUCT = ["toolbox", "engine", "app", "web", "translators", "ole", "speller", "helpers"]

# The engine's layers, bottom up (docs/ARCHITECTURE.md).
ENGINE_LAYERS = ["base", "files", "cache", "database", "tree", "records", "values", "intl",
                 "index", "find", "rebuild"]
# The layer of each public header, by the code behind its calls and types.
# database_file.h holds FileRecord, by which the cache keeps its blocks, so it
# sits with the cache. A header not listed is taken as a plain type header of
# the bottom layer.
ENGINE_PUBLIC = {
    "file_spec.h": "base",
    "file_layer.h": "files",
    "block_cache.h": "cache", "database_file.h": "cache",
    "records.h": "records",
    "long_values.h": "values", "level_copy.h": "values", "pack.h": "values",
    "serial_numbers.h": "values", "field_defs.h": "values",
    "intl.h": "intl", "character_tables.h": "intl", "sort_keys.h": "intl",
    "index_scan.h": "intl",
    "indexes.h": "index",
    "find.h": "find",
    "convert.h": "rebuild", "rebuild.h": "rebuild",
}
# Folders of the engine that are not layers.
ENGINE_OTHER = {"include", "tests", "fuzz"}


def sources(folder):
    for p in (ROOT / folder).rglob("*"):
        if p.suffix in (".cpp", ".h", ".hpp", ".cc") and "tests" not in p.relative_to(ROOT).parts:
            yield p


def public_layer(name):
    return ENGINE_PUBLIC.get(name, ENGINE_LAYERS[0])


def included_layer(inc):
    """The engine layer of an included header ("tree/tree.h", "engine/records.h"),
    or None for a header of no layer."""
    parts = inc.split("/")
    if len(parts) != 2:
        return None
    if parts[0] == "engine":
        return public_layer(parts[1])
    return parts[0] if parts[0] in ENGINE_LAYERS else None


def engine_faults(rel, text):
    """A file outside the engine's layer folders, and includes that run up."""
    parts = rel.split("/")[1:]
    if parts[0] in ENGINE_OTHER - {"include"}:
        return []
    if parts[0] == "include":
        layer = public_layer(parts[-1])
    elif len(parts) == 2 and parts[0] in ENGINE_LAYERS:
        layer = parts[0]
    else:
        return [f"{rel}: outside the engine's layer folders ({', '.join(ENGINE_LAYERS)})"]
    faults = []
    for inc in INCLUDE.findall(text):
        used = included_layer(inc)
        if used and ENGINE_LAYERS.index(used) > ENGINE_LAYERS.index(layer):
            faults.append(f"{rel}: the {layer} layer includes {inc} of the {used} layer above it")
    return faults


def main():
    faults = []
    for folder in PRODUCT:
        if not (ROOT / folder).exists():
            continue
        for path in sources(folder):
            rel = path.relative_to(ROOT).as_posix()
            text = path.read_text(errors="replace")
            if folder == "engine":
                faults += engine_faults(rel, text)
            for inc in INCLUDE.findall(text):
                if OS_HEADER.match(inc):
                    faults.append(f"{rel}: operating-system header <{inc}> outside platform/")
                if folder == "engine" and inc.startswith("toolbox/") and inc not in ENGINE_TOOLBOX:
                    faults.append(f"{rel}: the engine may use only {sorted(ENGINE_TOOLBOX)}, not {inc}")
                if folder != "app" and inc.startswith("app/"):
                    faults.append(f"{rel}: {inc} is the main program's header")
    for f in faults:
        print(f)
    print(f"layering: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
