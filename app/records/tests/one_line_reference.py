"""A Text field's values as they are after it became a Number field: the
text cut to its first 255 characters, then every return a blank.

Reads the fixture (one value per line, as hexadecimal bytes) from the file
named by the first argument and prints the expected values the same way."""
import sys

with open(sys.argv[1]) as fixture:
    for line in fixture:
        text = bytes.fromhex(line.strip())
        print(text[:255].replace(b"\r", b" ").hex())
