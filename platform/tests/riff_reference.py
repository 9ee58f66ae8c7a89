"""Outside readings of RIFF files for the multimedia I/O tests.

  wave FILE         rate, channels, sample width and frames by the wave module
  chunks FILE       the form type, then each top-level chunk's id and size
                    inside the RIFF form, by the chunk module
  insert-list FILE  puts a LIST "INFO" chunk (one odd-sized ICMT) before "data"
"""
import struct
import sys
import warnings
import wave

warnings.simplefilter("ignore", DeprecationWarning)
import chunk  # noqa: E402  (deprecated, still the reference reader here)


def read_wave(path):
    with wave.open(path, "rb") as w:
        print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())


def read_chunks(path):
    with open(path, "rb") as f:
        riff = chunk.Chunk(f, bigendian=False)
        out = [riff.read(4).decode("latin-1")]
        while True:
            try:
                c = chunk.Chunk(riff, bigendian=False)
            except EOFError:
                break
            out.append("%s %d" % (c.getname().decode("latin-1"), c.getsize()))
            c.skip()
        print("|".join(out))


def insert_list(path):
    data = open(path, "rb").read()
    at = data.index(b"data")
    comment = b"made by sox\0"[:11]  # odd: padded
    icmt = b"ICMT" + struct.pack("<I", len(comment)) + comment + b"\0"
    body = b"INFO" + icmt
    lst = b"LIST" + struct.pack("<I", len(body)) + body
    data = data[:at] + lst + data[at:]
    data = data[:4] + struct.pack("<I", len(data) - 8) + data[8:]
    open(path, "wb").write(data)


{"wave": read_wave, "chunks": read_chunks, "insert-list": insert_list}[sys.argv[1]](sys.argv[2])
