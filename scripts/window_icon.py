#!/usr/bin/env python3
"""Writes the largest icon an X window offers the window manager
(_NET_WM_ICON, as Wine sets it from a Windows window's icon) to a PNG file
and prints its size; exits 1 when the window offers none.

    window_icon.py WINDOW_ID OUT.png
"""
import subprocess
import sys
import zlib
import struct


def icons(window):
    out = subprocess.run(['xprop', '-id', str(window), '-notype', '-f', '_NET_WM_ICON', '32c', '_NET_WM_ICON'], capture_output=True, text=True)
    if '=' not in out.stdout:
        return []
    numbers = [int(n) for n in out.stdout.split('=', 1)[1].replace(',', ' ').split()
               if n.strip().lstrip('-').isdigit()]
    found, at = [], 0
    while at + 2 <= len(numbers):
        width, height = numbers[at], numbers[at + 1]
        pixels = numbers[at + 2:at + 2 + width * height]
        if width <= 0 or height <= 0 or len(pixels) < width * height:
            break
        found.append((width, height, pixels))
        at += 2 + width * height
    return found


def png(width, height, pixels):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for argb in pixels[y * width:(y + 1) * width]:
            argb &= 0xFFFFFFFF
            rows += bytes(((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(rows))) + chunk(b'IEND', b''))


found = icons(sys.argv[1])
if not found:
    sys.exit(1)
width, height, pixels = max(found, key=lambda icon: icon[0] * icon[1])
open(sys.argv[2], 'wb').write(png(width, height, pixels))
print(width)
