#!/usr/bin/env python3
"""Whether the first letter of "Invert Polarity" was drawn, in a picture of
the main window at its design size (ImageMagick's `import -window`).

The two check boxes on the Baud line, "Invert Polarity" and "Send Twice
Enable", stand their captions at the same distance from their boxes. When a
text path loses the capital I (as Qt's GDI path did with font smoothing off),
the first ink of "Invert Polarity" lies a whole letter further from its box
than the S of "Send Twice Enable" lies from its own.

    caption_glyphs.py PICTURE     exit 0 when the I is there, 1 when not
"""
import subprocess
import sys

DARK = 100      # ink of the caption text
FRAME = 200     # the box's frame: light grey, but not the background


def gray_pixels(picture):
    size = subprocess.run(["identify", "-format", "%w %h", picture], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", picture, "-colorspace", "gray", "-depth", "8", "gray:-"],
                         check=True, capture_output=True).stdout
    return width, height, raw


def box_and_first_ink(width, height, raw, left, right):
    """The box's top left corner between left and right on rows 90 to 200
    (ten frame pixels along, eight down, background to the left), and the
    first column of dark ink after the box on the box's rows."""
    def at(x, y):
        return raw[y * width + x]
    for y in range(90, min(200, height - 12)):
        for x in range(left, right):
            if (all(at(x + i, y) < FRAME for i in range(10)) and all(at(x, y + i) < FRAME for i in range(8))
                    and at(x - 1, y + 4) >= FRAME and at(x + 5, y - 1) >= FRAME):
                rows = range(y - 2, y + 12)
                for ink in range(x + 13, min(x + 60, width)):
                    if any(at(ink, r) < DARK for r in rows):
                        return x, ink
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, raw = gray_pixels(sys.argv[1])
    invert = box_and_first_ink(width, height, raw, 250, 340)
    send = box_and_first_ink(width, height, raw, 500, 600)
    if invert is None or send is None:
        print(f"{sys.argv[1]}: the Baud line's check boxes were not found", file=sys.stderr)
        return 1
    gap_invert = invert[1] - invert[0]
    gap_send = send[1] - send[0]
    if abs(gap_invert - gap_send) > 2:
        print(f"{sys.argv[1]}: \"Invert Polarity\" starts {gap_invert} px after its box, \"Send Twice Enable\" "
              f"{gap_send} px: its capital I was not drawn", file=sys.stderr)
        return 1
    print(f"   {sys.argv[1].rsplit('/', 1)[-1]}: the I of \"Invert Polarity\" is drawn")
    return 0


if __name__ == "__main__":
    sys.exit(main())
