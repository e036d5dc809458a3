#!/usr/bin/python3
"""Regenerates PeerWkbFixtures.h: well-known binary as GDAL/OGR and Shapely write it, in every
flavour they write (ISO Z, M and ZM codes, the extended Z flag that is also the old 2.5D code,
an SRID, both byte orders, empty geometries), with the vertices each peer was given.

Needs python3-gdal and python3-shapely (Debian's, for the system python3) installed locally; it
is not part of the build and never runs in CI.
    /usr/bin/python3 tests/support/make_peer_wkb_fixtures.py > tests/support/PeerWkbFixtures.h
"""
import math
import struct
import sys

from osgeo import gdal, ogr
import shapely
from shapely import wkb as shapely_wkb
from shapely import wkt as shapely_wkt
from shapely.geos import lgeos

ogr.UseExceptions()

# The geometries given to the peers, in WKT with every attribute they carry. Polygon rings run
# clockwise for exterior rings and counter-clockwise for holes (the library's order), except
# where the name says otherwise.
GEOMETRIES = [
    ("Point", "POINT ({})", ["1.5 -2.25"], [3], [4]),
    ("Multipoint", "MULTIPOINT ({})", ["(1 2)", "(-3.5 4)", "(0.25 -8)"], [5, 6, -1], [7, 8, 9]),
    ("LineString", "LINESTRING ({})", ["0 0", "3 4", "7 1.5"], [1, 2, 3], [10, 20, 30]),
    ("MultiLineString", "MULTILINESTRING ({})", [["0 0", "3 4"], ["10 10", "11 12", "13 10"]],
     [1, 2, 3, 4, 5], [-1, -2, -3, -4, -5]),
    ("PolygonWithHole", "POLYGON ({})",
     [["0 0", "0 10", "10 10", "10 0", "0 0"], ["1 1", "3 1", "3 3", "1 3", "1 1"]],
     [5, 6, 7, 8, 5, 1, 1, 1, 1, 1], [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]),
    ("PolygonCounterClockwise", "POLYGON ({})", [["0 0", "10 0", "10 10", "0 10", "0 0"]],
     [1, 2, 3, 4, 1], [9, 8, 7, 6, 9]),
    ("MultiPolygon", "MULTIPOLYGON ({})",
     [[["0 0", "0 10", "10 10", "10 0", "0 0"]], [["20 0", "20 5", "25 5", "25 0", "20 0"]]],
     [0, 1, 2, 3, 0, 4, 5, 6, 7, 4], [1, 1, 1, 1, 1, 2, 2, 2, 2, 2]),
]
EMPTIES = ["POINT", "MULTIPOINT", "LINESTRING", "MULTILINESTRING", "POLYGON", "MULTIPOLYGON"]
FLAVOURS = ["", "Z", "M", "ZM"]


def with_values(text, z, m, counter):
    """A vertex text with its Z and M values appended."""
    if text.startswith("("):
        return "(" + with_values(text[1:-1], z, m, counter) + ")"
    i = counter[0]
    counter[0] += 1
    out = text
    if z is not None:
        out += " %s" % z[i]
    if m is not None:
        out += " %s" % m[i]
    return out


def nest(items, z, m, counter):
    if isinstance(items, str):
        return with_values(items, z, m, counter)
    return "(" + ", ".join(nest(i, z, m, counter) for i in items) + ")"


def wkt_of(template, items, zs, ms, flavour):
    z = zs if "Z" in flavour else None
    m = ms if "M" in flavour else None
    counter = [0]
    body = ", ".join(nest(i, z, m, counter) for i in items)
    head, _, rest = template.partition(" ")
    return (head + (" " + flavour if flavour else "") + " " + rest).format(body)


def vertices(geometry):
    """The parts of an OGR geometry as lists of (x, y, z, m); z, m None when not carried."""
    name = geometry.GetGeometryName()
    z, m = geometry.Is3D(), geometry.IsMeasured()
    if geometry.IsEmpty():
        return []
    if name in ("POINT", "LINESTRING", "LINEARRING"):
        n = geometry.GetPointCount()
        return [[(geometry.GetX(i), geometry.GetY(i), geometry.GetZ(i) if z else None,
                  geometry.GetM(i) if m else None) for i in range(n)]]
    parts = []
    for i in range(geometry.GetGeometryCount()):
        parts.extend(vertices(geometry.GetGeometryRef(i)))
    return parts


def c_double(v):
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "kNaN"
    r = repr(float(v))
    return r


class Header:
    def __init__(self):
        self.fixtures = []

    def add(self, name, writer, wkt, base, data, parts):
        data = bytes(data)
        z, m = carried(data)
        # A value the form does not carry is not there to compare.
        parts = [[(x, y, zv if z else None, mv if m else None) for (x, y, zv, mv) in p] for p in parts]
        # A writer whose bytes another wrote already for the same geometry adds nothing to read.
        for i, f in enumerate(self.fixtures):
            if f[2] == wkt and f[6] == data:
                self.fixtures[i] = f[:1] + (f[1] + ", alike " + writer,) + f[2:]
                return
        self.fixtures.append((name, writer, wkt, base, z, m, data, parts))

    def emit(self):
        out = []
        w = out.append
        w("// Well-known binary written by GDAL/OGR and Shapely (see make_peer_wkb_fixtures.py, which")
        w("// regenerates this file), with the vertices each peer was given: every part's vertices in")
        w("// order (a point or multipoint: one part per point, empty points left out), Z and M NaN")
        w("// where the form carries none. Generated; do not edit.")
        w("#pragma once")
        w("")
        w("#include <cstddef>")
        w("#include <limits>")
        w("")
        w("namespace peer_wkb {")
        w("")
        w("inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();")
        w("")
        w("struct Vertex {")
        w("  double x, y, z, m;")
        w("};")
        w("")
        w("struct Fixture {")
        w("  const char* name;")
        w("  const char* writer;  // the peer and the call that wrote the bytes")
        w("  const char* wkt;     // what the peer was given")
        w("  int type;            // the base type: 1 point ... 6 multipolygon")
        w("  bool z, m;           // what the form carries")
        w("  const unsigned char* bytes;")
        w("  size_t size;")
        w("  const int* partSizes;  // vertices in each part")
        w("  int parts;")
        w("  const Vertex* vertices;")
        w("};")
        w("")
        for name, writer, wkt, base, z, m, data, parts in self.fixtures:
            w("// %s: %s" % (writer, wkt))
            w("inline const unsigned char k%sBytes[] = {" % name)
            for i in range(0, len(data), 12):
                w("    " + ", ".join("0x%02X" % b for b in data[i:i + 12]) + ",")
            w("};")
            sizes = [len(p) for p in parts]
            if parts:
                w("inline const int k%sParts[] = {%s};" % (name, ", ".join(str(s) for s in sizes)))
                w("inline const Vertex k%sVertices[] = {" % name)
                for p in parts:
                    for (x, y, zv, mv) in p:
                        w("    {%s, %s, %s, %s}," % (c_double(x), c_double(y), c_double(zv), c_double(mv)))
                w("};")
            w("")
        w("inline const Fixture kFixtures[] = {")
        for name, writer, wkt, base, z, m, data, parts in self.fixtures:
            p = ("k%sParts" % name, "k%sVertices" % name) if parts else ("nullptr", "nullptr")
            w('    {"%s", "%s", "%s", %d, %s, %s, k%sBytes, sizeof k%sBytes, %s, %d, %s},' %
              (name, writer, wkt, base, "true" if z else "false", "true" if m else "false", name, name, p[0],
               len(parts), p[1]))
        w("};")
        w("")
        w("}  // namespace peer_wkb")
        return "\n".join(out) + "\n"


def carried(data):
    """The Z and M the form's type word says it carries."""
    (word,) = struct.unpack("<I" if data[0] == 1 else ">I", data[1:5])
    flags, low = word & 0xE0000000, word & 0x1FFFFFFF
    iso = low // 1000
    return bool(iso in (1, 3) or flags & 0x80000000), bool(iso in (2, 3) or flags & 0x40000000)


EMPTY_NAMES = {"POINT": "Point", "MULTIPOINT": "Multipoint", "LINESTRING": "LineString",
               "MULTILINESTRING": "MultiLineString", "POLYGON": "Polygon", "MULTIPOLYGON": "MultiPolygon"}

BASE = {"POINT": 1, "LINESTRING": 2, "POLYGON": 3, "MULTIPOINT": 4, "MULTILINESTRING": 5, "MULTIPOLYGON": 6}


def main():
    gdal_version = "GDAL " + gdal.__version__
    shapely_version = "Shapely %s (GEOS %s)" % (shapely.__version__, lgeos.GEOSversion().decode().split("-")[0])
    h = Header()
    cases = []
    for name, template, items, zs, ms in GEOMETRIES:
        for flavour in FLAVOURS:
            cases.append((name + flavour, flavour, wkt_of(template, items, zs, ms, flavour)))
    for kind in EMPTIES:
        for flavour in FLAVOURS:
            cases.append((EMPTY_NAMES[kind] + flavour + "Empty", flavour,
                          kind + (" " + flavour if flavour else "") + " EMPTY"))

    for name, flavour, wkt in cases:
        g = ogr.CreateGeometryFromWkt(wkt)
        base = BASE[g.GetGeometryName()]
        parts = vertices(g)
        h.add("OgrIso" + name, gdal_version + " ExportToIsoWkb(wkbNDR)", wkt, base, g.ExportToIsoWkb(ogr.wkbNDR),
              parts)
        h.add("OgrIsoBig" + name, gdal_version + " ExportToIsoWkb(wkbXDR)", wkt, base, g.ExportToIsoWkb(ogr.wkbXDR),
              parts)
        # The older export: the Z flag (the 2.5D code) for Z, ISO codes for M. It writes POINT
        # EMPTY as POINT (0 0), which no reader can tell from that point: left out.
        if not (base == 1 and g.IsEmpty()):
            h.add("OgrOld" + name, gdal_version + " ExportToWkb(wkbNDR)", wkt, base, g.ExportToWkb(ogr.wkbNDR), parts)

    # Shapely writes the extended flavour, two- and three-dimensional; M it does not keep.
    for name, flavour, wkt in cases:
        if "M" in flavour:
            continue
        g = shapely_wkt.loads(wkt)
        o = ogr.CreateGeometryFromWkt(wkt)
        base = BASE[o.GetGeometryName()]
        parts = vertices(o)
        dims = 3 if flavour else 2
        h.add("Shapely" + name, shapely_version + " wkb.dumps(output_dimension=%d)" % dims, wkt, base,
              shapely_wkb.dumps(g, output_dimension=dims), parts)
        if not g.is_empty:
            h.add("ShapelyBig" + name, shapely_version + " wkb.dumps(big_endian=True, output_dimension=%d)" % dims,
                  wkt, base, shapely_wkb.dumps(g, big_endian=True, output_dimension=dims), parts)
            h.add("ShapelySrid" + name, shapely_version + " wkb.dumps(srid=4326, output_dimension=%d)" % dims,
                  wkt, base, shapely_wkb.dumps(g, srid=4326, output_dimension=dims), parts)
    sys.stdout.write(h.emit())


if __name__ == "__main__":
    sys.exit(main())
