// Point arrays of the element form as plain values: a geometry that holds its vertices as
// coordinates writes and reads the "ArrayOfPoint" element of its XML form straight from and
// into them, with no point object and no serializer call per vertex. The texts are those the
// point class and the point array write, byte for byte.
#pragma once

#include <vector>

#include "vexa/platform/windows.h"
#include "vexa/wks.h"
#include "vexa/xml.h"

namespace KOVA {

// A vertex as the element form of a point carries it: X and Y (NaN for an empty point), then
// M, Z and ID where the point is aware of them.
struct XmlPointValue {
  double x, y, z, m;
  LONG id;
  bool hasM, hasZ, hasID;
};

// Writes the element `name`: the point array of the vertices, each point in the element form
// without a spatial reference. S_FALSE when `data` is not the framework's own serialize data
// (nothing is written: the caller writes objects); the framework's limits as for objects.
HRESULT VxXmlWritePointValues(IXMLSerializeData* data, BSTR name, const XmlPointValue* points, size_t count);

// Reads the point array at `index` into X and Y values when it is one the point array would
// read as points of the element form holding X and Y only, each once, and nothing else: S_OK
// with the values, S_FALSE for any other content (the caller reads it as objects, which then
// decides, a text that is no number included).
HRESULT VxXmlReadPointXYs(IXMLSerializeData* data, LONG index, std::vector<WKSPoint>& points);

}  // namespace KOVA
