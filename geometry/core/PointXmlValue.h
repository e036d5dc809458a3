// A point's vertex as its XML element form writes it: the values the point class writes for
// itself and that point arrays written as plain values take, one rule for both.
#pragma once

#include "vexa/geometry.h"
#include "xml/XmlPointValues.h"

namespace KOVA {

class Point;

// The point's X and Y (NaN when empty), its M (NaN for no data), Z and ID where it is aware.
XmlPointValue g_PointXmlValue(Point& point);
// The same for a point of the library's own class; false for any other object.
bool g_PointXmlValue(IPoint* point, XmlPointValue& value);

}  // namespace KOVA
