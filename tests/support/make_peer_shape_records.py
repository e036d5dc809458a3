#!/usr/bin/env python3
"""Regenerates PeerShapeRecords.h: shapefile records of points, multipoints and boxes as GDAL's
ogr2ogr and shapelib's shpcreate/shpadd write them, cut out of the .shp files (the record
without its 8-byte big-endian header: from the shape type to the record's end).

Needs gdal-bin and shapelib installed locally; it is not part of the build and never runs in CI.
    python3 tests/support/make_peer_shape_records.py > tests/support/PeerShapeRecords.h
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

# name, ogr2ogr -nlt, WKT given to ogr2ogr through a CSV ("" is a null geometry)
GDAL_CASES = [
    ("GdalPoint", "POINT", "POINT (1.5 -2.25)"),
    ("GdalPointZ", "POINTZ", "POINT Z (1.5 -2.25 3)"),
    ("GdalPointM", "POINTM", "POINT M (1.5 -2.25 4)"),
    ("GdalPointZM", "POINTZM", "POINT ZM (1.5 -2.25 3 4)"),
    ("GdalPointNull", "POINT", ""),
    ("GdalPointEmpty", "POINT", "POINT EMPTY"),
    ("GdalMultipoint", "MULTIPOINT", "MULTIPOINT ((1 2),(-3.5 4),(0.25 -8))"),
    ("GdalMultipointZ", "MULTIPOINTZ", "MULTIPOINT Z ((1 2 5),(-3.5 4 6),(0.25 -8 -1))"),
    ("GdalMultipointM", "MULTIPOINTM", "MULTIPOINT M ((1 2 7),(-3.5 4 8),(0.25 -8 9))"),
    ("GdalMultipointZM", "MULTIPOINTZM", "MULTIPOINT ZM ((1 2 5 7),(-3.5 4 6 8),(0.25 -8 -1 9))"),
    ("GdalMultipointEmpty", "MULTIPOINT", "MULTIPOINT EMPTY"),
    ("GdalBox", "POLYGON", "POLYGON ((-1.5 2,-1.5 4.25,3 4.25,3 2,-1.5 2))"),
    ("GdalBoxZ", "POLYGONZ", "POLYGON Z ((-1.5 2 5,-1.5 4.25 6,3 4.25 5,3 2 6,-1.5 2 5))"),
    ("GdalBoxM", "POLYGONM", "POLYGON M ((-1.5 2 7,-1.5 4.25 8,3 4.25 7,3 2 8,-1.5 2 7))"),
    ("GdalBoxZM", "POLYGONZM", "POLYGON ZM ((-1.5 2 5 7,-1.5 4.25 6 8,3 4.25 5 7,3 2 6 8,-1.5 2 5 7))"),
    ("GdalBoxCounterClockwise", "POLYGON", "POLYGON ((3 4.25,-1.5 4.25,-1.5 2,3 2,3 4.25))"),
    ("GdalBoxEmpty", "POLYGON", "POLYGON EMPTY"),
]

# name, shpcreate type, shpadd arguments
SHAPELIB_CASES = [
    # shpadd keeps a ring as given, where ogr2ogr turns it clockwise
    ("ShapelibBoxCounterClockwise", "polygon", ["3", "4.25", "-1.5", "4.25", "-1.5", "2", "3", "2", "3", "4.25"]),
    ("ShapelibBoxZMCounterClockwise", "polygonz",
     ["-zm", "3", "4.25", "5", "7", "-1.5", "4.25", "6", "8", "-1.5", "2", "5", "7", "3", "2", "6", "8",
      "3", "4.25", "5", "7"]),
]


def records(shp):
    with open(shp, "rb") as f:
        data = f.read()
    pos, out = 100, []
    while pos + 8 <= len(data):
        _, words = struct.unpack(">ii", data[pos:pos + 8])
        out.append(data[pos + 8:pos + 8 + 2 * words])
        pos += 8 + 2 * words
    return out


def version(cmd):
    if cmd == "gdal":
        return subprocess.run(["ogr2ogr", "--version"], capture_output=True, text=True).stdout.split(",")[0].strip()
    text = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "shapelib"], capture_output=True, text=True).stdout
    return "shapelib " + re.sub(r"[-+].*", "", text)


def emit(name, comment, record):
    print(f"// {comment}")
    print(f"inline const unsigned char k{name}[] = {{")
    for i in range(0, len(record), 12):
        print("    " + ", ".join(f"0x{b:02X}" for b in record[i:i + 12]) + ",")
    print("};")
    print()


def main():
    gdal, shapelib = version("gdal"), version("shapelib")
    print("// Shapefile records written by GDAL and shapelib (see make_peer_shape_records.py, which")
    print("// regenerates this file): each array is one .shp record without its 8-byte big-endian")
    print("// header, from the shape type to the record's end. Generated; do not edit.")
    print("#pragma once")
    print()
    print("namespace peer_records {")
    print()
    with tempfile.TemporaryDirectory() as tmp:
        for name, nlt, wkt in GDAL_CASES:
            csv = os.path.join(tmp, name + ".csv")
            with open(csv, "w") as f:
                f.write('id,WKT\n1,"%s"\n' % wkt if wkt else "id,WKT\n1,\n")
            shp = os.path.join(tmp, name + ".shp")
            subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", "-nlt", nlt, shp, csv], check=True)
            (rec,) = records(shp)
            given = wkt if wkt else "a null geometry"
            emit(name, f"{gdal} ogr2ogr -nlt {nlt} from {given}", rec)
        for name, kind, args in SHAPELIB_CASES:
            base = os.path.join(tmp, name)
            subprocess.run(["shpcreate", base, kind], check=True, capture_output=True)
            subprocess.run(["shpadd", base] + args, check=True, capture_output=True)
            (rec,) = records(base + ".shp")
            emit(name, f"{shapelib} shpcreate {kind}, shpadd {' '.join(args)}", rec)
    print("}  // namespace peer_records")


if __name__ == "__main__":
    sys.exit(main())
