#!/usr/bin/env python3
"""Checks the dependency directions between the deliverables' folders.

- Only platform/ includes operating-system headers (sockets among them:
  the product reaches the network through win/winsock.h).
- The engine uses, of the toolbox library, only its types (the FileSpec
  record among them), memory manager and settings calls; the toolbox
  never includes the engine's headers (the engine links the toolbox).
- Nothing outside app/ includes app/ headers.
- The engine's layers (one folder each under engine/) include only headers of
  their own layer and of the layers below; its public headers
  (engine/include/engine/) belong to layers too.
- So do the main program's layers (one folder each under app/, their public
  headers under app/include/app/<folder>/); a layer that must call up does
  it through a services table the layer above installs at start-up.
- The platform's controls (platform/controls/) are written against the Win32
  headers (win/), the platform's own (plat/) and theirs (controls/) only: no
  header of the window manager or any other area, no operating-system
  header. The areas below them (the window manager's core in platform/user/,
  and kernel, gdi, fonts, ...) never include the controls' headers.
- The platform's kernel (platform/kernel/) includes, of the platform's own
  headers, only its own, the text area's and the public ones: the areas
  above it register what the kernel runs for them (their resets) instead.
Tests and tools may use what they need, so their folders (tests/, and testing/
with the fixtures tests share) are not checked, nor are the app's fuzz/
targets as to its layers.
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
ENGINE_TOOLBOX = {"toolbox/types.h", "toolbox/file_spec.h", "toolbox/memory.h", "toolbox/settings.h"}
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

# The main program's layers, bottom up (docs/ARCHITECTURE.md): a header is
# "app/<layer>/x.h" (public) or "<layer>/x.h" (private, beside its sources).
APP_LAYERS = ["support", "slots", "files", "records", "calc", "layout", "scripts", "exchange",
              "docwindow", "recover", "commands", "shell", "program"]

# The platform's areas below the controls, and what the controls may include.
PLATFORM_BELOW_CONTROLS = ["kernel", "registry", "resources", "text", "user", "gdi", "fonts",
                           "display", "winmm", "net"]
CONTROLS_MAY_INCLUDE = ("win/", "plat/", "controls/")
# What the kernel may include of the platform's headers; an area's header is
# "<area>/<name>.h" from platform/.
KERNEL_MAY_INCLUDE = ("kernel/", "text/", "win/", "plat/")


def sources(folder):
    for p in sorted((ROOT / folder).rglob("*")):
        parts = p.relative_to(ROOT).parts
        if p.suffix in (".cpp", ".h", ".hpp", ".cc") and not {"tests", "testing"} & set(parts):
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


def app_layer(rel):
    """The layer of a file of app/, or None for one outside the layer folders."""
    parts = rel.split("/")[1:]
    if parts[0] == "include":
        layer = parts[2] if len(parts) == 4 and parts[1] == "app" else None
    else:
        layer = parts[0] if len(parts) >= 2 else None
    return layer if layer in APP_LAYERS else None


def app_included_layer(inc):
    """The app layer of an included header, or None for a header of no layer."""
    parts = inc.split("/")
    if parts[0] == "app" and len(parts) == 3:
        return parts[1]
    return parts[0] if len(parts) == 2 and parts[0] in APP_LAYERS else None


def app_faults(rel, text):
    """A file outside the app's layer folders, and includes that run up."""
    if "fuzz" in rel.split("/"):
        return []
    layer = app_layer(rel)
    if layer is None:
        return [f"{rel}: outside the app's layer folders ({', '.join(APP_LAYERS)})"]
    faults = []
    for inc in INCLUDE.findall(text):
        used = app_included_layer(inc)
        if used is None:
            continue
        if used not in APP_LAYERS:
            faults.append(f"{rel}: {inc} is of no layer of the app")
        elif APP_LAYERS.index(used) > APP_LAYERS.index(layer):
            faults.append(f"{rel}: the {layer} layer includes {inc} of the {used} layer above it")
    return faults


def platform_faults():
    """Includes that break the rule between the platform's controls and the
    areas below them."""
    faults = []
    for area in ["controls"] + PLATFORM_BELOW_CONTROLS:
        if not (ROOT / "platform" / area).exists():
            continue
        for path in sources(f"platform/{area}"):
            rel = path.relative_to(ROOT).as_posix()
            for inc in INCLUDE.findall(path.read_text(errors="replace")):
                if area != "controls":
                    if inc.startswith("controls/"):
                        faults.append(f"{rel}: {inc} is a control's header, above {area}/")
                elif OS_HEADER.match(inc):
                    faults.append(f"{rel}: operating-system header <{inc}> in a control")
                elif "/" in inc and not inc.startswith(CONTROLS_MAY_INCLUDE):
                    faults.append(f"{rel}: a control includes {inc} (only win/, plat/, controls/)")
    faults += kernel_faults()
    return faults


def kernel_faults():
    """Includes from the platform's kernel into an area above it."""
    root = ROOT / "platform"
    if not (root / "kernel").exists():
        return []
    areas = {p.name for p in root.iterdir() if p.is_dir()}
    faults = []
    for path in sources("platform/kernel"):
        rel = path.relative_to(ROOT).as_posix()
        for inc in INCLUDE.findall(path.read_text(errors="replace")):
            if inc.split("/")[0] in areas and not inc.startswith(KERNEL_MAY_INCLUDE):
                faults.append(f"{rel}: the kernel includes {inc} of an area above it")
    return faults


def main():
    faults = platform_faults()
    for folder in PRODUCT:
        if not (ROOT / folder).exists():
            continue
        for path in sources(folder):
            rel = path.relative_to(ROOT).as_posix()
            text = path.read_text(errors="replace")
            if folder == "engine":
                faults += engine_faults(rel, text)
            if folder == "app":
                faults += app_faults(rel, text)
            for inc in INCLUDE.findall(text):
                if OS_HEADER.match(inc):
                    faults.append(f"{rel}: operating-system header <{inc}> outside platform/")
                if folder == "engine" and inc.startswith("toolbox/") and inc not in ENGINE_TOOLBOX:
                    faults.append(f"{rel}: the engine may use only {sorted(ENGINE_TOOLBOX)}, not {inc}")
                if folder == "toolbox" and inc.startswith("engine/"):
                    faults.append(f"{rel}: the toolbox is below the engine, not {inc}")
                if folder != "app" and inc.startswith("app/"):
                    faults.append(f"{rel}: {inc} is the main program's header")
    for f in faults:
        print(f)
    print(f"layering: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
