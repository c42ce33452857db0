#!/usr/bin/env python3
"""Writes the damaged target models beside this script: a 20 mm plate of two triangles with one
more triangle between them whose corner cannot be used (far out, infinite or not a number)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
good = [(0, 0, 1, 20, 0, 1, 20, 20, 1), (0, 0, 1, 20, 20, 1, 0, 20, 1)]


def facet(t):
    s = "  facet normal 0 0 1\n    outer loop\n"
    for i in range(3):
        s += "      vertex %s %s %s\n" % tuple(t[3 * i:3 * i + 3])
    return s + "    endloop\n  endfacet\n"


with open(os.path.join(here, "far-vertex.stl"), "w") as f:
    f.write("solid plate\n" + facet(good[0]) + facet(("1e200", 0, 0, 1, 1, 0, 0, 1, 0)) +
            facet(good[1]) + "endsolid plate\n")

data = b"binary plate with one corner at infinity".ljust(80, b" ") + struct.pack("<I", 3)
for t in [good[0], (2, float("inf"), 3, 4, 4, 3, 2, 5, 3), good[1]]:
    data += struct.pack("<3f", 0, 0, 1) + struct.pack("<9f", *t) + b"\0\0"
with open(os.path.join(here, "inf-corner.stl"), "wb") as f:
    f.write(data)

# Triangle model file: name, value, surface count, triangles, end.
data = struct.pack("<ii", 0, 5) + b"plate" + struct.pack("<iii", 1, 4, 1) + struct.pack("<ii", 1000, 3)
for t in [good[0], (2, 2, float("nan"), 4, 4, 3, 2, 5, 3), good[1]]:
    data += struct.pack("<i", 1001) + struct.pack("<9d", *t)
data += struct.pack("<ii", 10000, 8) + b"EndModel"
with open(os.path.join(here, "nan-point.mdl"), "wb") as f:
    f.write(data)
