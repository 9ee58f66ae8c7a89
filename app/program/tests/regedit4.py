"""A reader of the REGEDIT4 text form of the registry file the platform
keeps (C:\\WINDOWS\\REGISTRY.TXT), written apart from the platform's own."""
import re


def read_registry(path):
    """{key path (lower case): {value name (lower case, '@' default): text}}
    of the REG_SZ values of a REGEDIT4-style text."""
    keys, current = {}, None
    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1].lower(), {})
            continue
        m = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
        if not m or current is None:
            continue
        name = "@" if m.group(1) == "@" else m.group(2)
        data = m.group(3)
        if data.startswith('"') and data.endswith('"'):
            text = re.sub(r"\\(.)", r"\1", data[1:-1])
            current[name.lower()] = text
    return keys
