#!/usr/bin/env python3
"""Whether two 8-bit paletted PNGs hold the same pixels and palette, however
each is compressed and filtered (libpng's on Linux, zlib's alone on Windows).
Usage: png_pixels.py A.png B.png   (exit 0 when equal)"""
import struct
import sys
import zlib


def decode(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            raise ValueError(f"{path}: bad CRC in {kind.decode()}")
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if (depth, colour) != (8, 3):
        raise ValueError(f"{path}: not 8-bit paletted")
    raw = zlib.decompress(idat)
    stride = width + 1
    rows, previous = [], bytearray(width)
    for y in range(height):
        kind, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(width):  # undo the filter (1 byte a pixel)
            left = line[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return (width, height), chunks[b"PLTE"], b"".join(rows)


a, b = decode(sys.argv[1]), decode(sys.argv[2])
for what, x, y in zip(("size", "palette", "pixels"), a, b):
    if x != y:
        print(f"      {sys.argv[2]}: {what} unlike {sys.argv[1]}")
        sys.exit(1)
