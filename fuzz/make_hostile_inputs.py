#!/usr/bin/env python3
"""Writes the crafted inputs that claim far more memory than they hold.

    fuzz/make_hostile_inputs.py regressions   the small ones, into fuzz/regressions/TARGET
    fuzz/make_hostile_inputs.py large FOLDER  the large ones (megabytes to 256 MB), for
                                             measuring by hand (drop them on the editor)

The kept findings in fuzz/regressions were written by the first form; the
tests build the same kinds of input themselves.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def psd(width, height, channels, layer_info=b"", merged=b""):
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, 8, 3)
    out += struct.pack(">II", 0, 0)  # colour mode data, image resources
    if layer_info:
        out += struct.pack(">II", len(layer_info) + 4, len(layer_info)) + layer_info
    else:
        out += struct.pack(">I", 0)
    return out + merged


def psd_layers(count, side, channels):
    """`count` layers of side² pixels whose zip channels really inflate (zeros)."""
    zeros = zlib.compress(bytes(side * side), 9)
    info = struct.pack(">h", count)
    for _ in range(count):
        info += struct.pack(">iiiiH", 0, 0, side, side, channels)
        for c in range(channels):
            info += struct.pack(">hI", c, 2 + len(zeros))
        info += b"8BIMnorm" + bytes([255, 0, 0, 0]) + struct.pack(">IIII", 12, 0, 0, 0)
    info += (struct.pack(">H", 2) + zeros) * (count * channels)
    return psd(side, side, 3, info, struct.pack(">H", 0))


def noise(n, seed=12345):
    out = bytearray(n)
    state = seed
    for i in range(n):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out[i] = state >> 24
    return bytes(out)


def psd_merged_noise(side, noise_bytes):
    """No layer; noise claiming a zip-compressed merged image of 56 channels."""
    return psd(side, side, 56, merged=struct.pack(">H", 2) + noise(noise_bytes))


def svg_cubics(count):
    body = ("<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>"
            "<path fill='none' stroke='black' d='M0 0" + " c1 1 2 2 640 0" * count + "'/></svg>")
    return zlib.compress(body.encode(), 9, wbits=31)


def svg_text(megabytes):
    body = ("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><text x='0' y='10'>"
            + "a" * (megabytes << 20) + "</text></svg>")
    return zlib.compress(body.encode(), 9, wbits=31)


def rle_bitmap(width, height):
    """A BMP file whose run-length pixels end at once: every pixel skipped."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, 0, 2835, 2835, 0, 0)
    palette = b"".join(struct.pack("<I", i * 0x010101) for i in range(256))
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + 2, 0, 0, offset) + header + palette + b"\x00\x01"


def cube_past_count(total_bytes):
    line = b"0 0 0\n"
    return b"LUT_3D_SIZE 2\n" + line * (total_bytes // len(line))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{path}: {len(data)} bytes")


def regressions():
    r = os.path.join(HERE, "regressions")
    write(f"{r}/psd_reader_fuzz/three-layers-of-64-mpx-over-budget", psd_layers(3, 8000, 1))
    write(f"{r}/psd_reader_fuzz/merged-zip-56-channels-noise", psd_merged_noise(2000, 220_000))
    write(f"{r}/svg_import_fuzz/one-million-cubics-gzip", svg_cubics(1_000_000))
    write(f"{r}/clipboard_bitmap_fuzz/rle-64-mpx-ends-at-once", rle_bitmap(16000, 4000))
    write(f"{r}/cube_lut_fuzz/samples-past-declared-count", cube_past_count(64 << 10))


def large(folder):
    write(f"{folder}/sixteen-layers-of-64-mpx.psd", psd_layers(16, 8000, 3))
    write(f"{folder}/merged-zip-56-channels-noise.psd", psd_merged_noise(8000, 7 << 19))
    write(f"{folder}/one-million-cubics.svg", svg_cubics(1_000_000))
    write(f"{folder}/four-million-cubics.svg", svg_cubics(4_000_000))
    write(f"{folder}/text-of-80-mb.svg", svg_text(80))
    write(f"{folder}/rle-64-mpx.bmp", rle_bitmap(16000, 4000))
    write(f"{folder}/past-declared-count.cube", cube_past_count(256 << 20))


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "regressions":
        regressions()
    elif len(sys.argv) == 3 and sys.argv[1] == "large":
        large(sys.argv[2])
    else:
        sys.exit(__doc__)
