#!/usr/bin/env python3
"""Checks the dependency directions between the deliverables' folders.

- Only platform/ includes operating-system headers.
- The engine uses, of the toolbox library, only its types, memory manager and
  settings calls.
- Nothing outside app/ includes app/ headers.
Tests and tools may use what they need, so their folders are not checked.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1])
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
OS_HEADER = re.compile(
    r'^(unistd\.h|dlfcn\.h|fcntl\.h|dirent\.h|pthread\.h|signal\.h|iconv\.h|'
    r'langinfo\.h|locale\.h|termios\.h|poll\.h|netdb\.h|sys/.*|netinet/.*|arpa/.*|linux/.*)$')
ENGINE_TOOLBOX = {"toolbox/types.h", "toolbox/memory.h", "toolbox/settings.h"}
PRODUCT = ["toolbox", "engine", "app", "web", "translators", "ole", "speller", "helpers"]


def sources(folder):
    for p in (ROOT / folder).rglob("*"):
        if p.suffix in (".cpp", ".h", ".hpp", ".cc") and "tests" not in p.parts:
            yield p


def main():
    faults = []
    for folder in PRODUCT:
        if not (ROOT / folder).exists():
            continue
        for path in sources(folder):
            rel = path.relative_to(ROOT).as_posix()
            for inc in INCLUDE.findall(path.read_text(errors="replace")):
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
