#!/usr/bin/python3
"""Writes the DXF fixtures of the DXF reader tests with ezdxf (Debian python3-ezdxf).

Run from this folder: /usr/bin/python3 make_fixtures.py (the Debian python). Each file shows one thing the reader must get
right; the expected triangle counts are in cadio/tests/CDXFReaderTest.cpp.
"""
import ezdxf


def new(version="R12"):
    doc = ezdxf.new(version)
    return doc, doc.modelspace()


def save(doc, name):
    doc.saveas(name)


# 3D faces: the fourth corner equal to the third makes a triangle.
doc, msp = new()
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 0)])
save(doc, "face_triangle.dxf")

doc, msp = new()
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0.5), (0, 1, 0)])
save(doc, "face_quad.dxf")


# Polygon meshes of 3 x 4 vertices on a bumpy surface, open and closed in both directions.
def mesh(closed, name, version="R12"):
    doc, msp = new(version)
    m = msp.add_polymesh(size=(3, 4))
    for i in range(3):
        for j in range(4):
            m.set_mesh_vertex((i, j), (j * 2.0, i * 3.0, (i * 7 + j * 5) % 3 * 0.5))
    if closed:
        m.close(True, True)
    save(doc, name)


mesh(False, "mesh_open.dxf")
mesh(True, "mesh_closed.dxf")
mesh(False, "mesh_open_r2010.dxf", "R2010")

# A polyface mesh with one face of three corners (its fourth index is 0).
doc, msp = new()
pf = msp.add_polyface()
pf.append_face([(0, 0, 0), (4, 0, 0), (0, 3, 1)])
save(doc, "polyface_triangle.dxf")

# Nested blocks: INNER holds a face with the corner (1, 0, 0); OUTER places INNER scaled by 2;
# the model places OUTER at (10, 0, 0). Both base points are at the origin.
for version, name in (("R12", "nested_blocks.dxf"), ("R2010", "nested_blocks_r2010.dxf")):
    doc, msp = new(version)
    inner = doc.blocks.new("INNER")
    inner.add_3dface([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 1, 0)])
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 0, 0), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2})
    msp.add_blockref("OUTER", (10, 0, 0))
    save(doc, name)

# Nothing to convert: a reference to a block that is not defined and a plain 2D polyline.
doc, msp = new()
msp.add_polyline2d([(0, 0), (5, 0), (5, 5)])
msp.add_blockref("NOWHERE", (1, 2, 3))
save(doc, "no_faces.dxf")

doc, msp = new()
msp.add_line((0, 0, 0), (10, 10, 0))
msp.add_circle((5, 5, 0), 2.5)
save(doc, "lines_circles.dxf")

# One drawing with every face-carrying kind, written with three kinds of line ends and blanks.
doc, msp = new()
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0.5), (0, 1, 0)])
pf = msp.add_polyface()
pf.append_face([(5, 0, 0), (6, 0, 0), (6, 1, 1), (5, 1, 0)])
blk = doc.blocks.new("B")
blk.add_3dface([(0, 0, 0), (2, 0, 0), (0, 2, 0), (0, 2, 0)])
msp.add_blockref("B", (20, 0, 0), dxfattribs={"rotation": 90})
save(doc, "mixed_lf.dxf")
with open("mixed_lf.dxf", newline="") as f:
    lines = f.read().split("\n")
with open("mixed_crlf.dxf", "w", newline="") as f:
    f.write("\r\n".join(lines))
with open("mixed_blanks.dxf", "w", newline="") as f:
    # every code line padded on both sides, every value line followed by blanks
    f.write("\n".join(("  " + l + " \t") if i % 2 == 0 else (l + "  ") for i, l in enumerate(lines)))
