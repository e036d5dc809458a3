// Geometries for the containment and spatial-index tests, made through the class factories of
// the linked archives and filled through their public interfaces.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/Line.h"
#include "support/SegmentPairs.h"
#include "support/ServeClass.h"
#include "vexa/clsid.h"

namespace vxtest::polycurves {
inline namespace containment_fixture_h {

template <class T, class I>
KOVA::ComPtr<I> Make() {
  KOVA::ComPtr<IClassFactory> factory;
  EXPECT_EQ(vxtest::ServeClass<T>(IID_IClassFactory, factory.VoidAddress()), S_OK);
  KOVA::ComPtr<I> object;
  EXPECT_EQ(factory->CreateInstance(nullptr, VX_IID_OF(I), object.VoidAddress()), S_OK);
  return object;
}

using Rings = std::vector<std::vector<WKSPoint>>;

// A polygon (or polyline) of the given parts, read from a shape buffer in shape mode.
inline KOVA::ComPtr<IGeometry> NewPoly(const Rings& parts, bool polygon = true, bool allowIndexing = true) {
  KOVA::ComPtr<IKOVAShape2> shape = polygon ? Make<KOVA::Polygon, IKOVAShape2>() : Make<KOVA::Polyline, IKOVAShape2>();
  EXPECT_EQ(vxtest::Fill(shape.Get(), parts, polygon, allowIndexing), S_OK);
  KOVA::ComPtr<IGeometry> g;
  EXPECT_EQ(shape->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
  return g;
}

inline KOVA::ComPtr<IGeometry> NewPoint(double x, double y) {
  KOVA::ComPtr<IPoint> p = Make<KOVA::Point, IPoint>();
  p->PutCoords(x, y);
  KOVA::ComPtr<IGeometry> g;
  p->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

inline KOVA::ComPtr<IGeometry> NewEmptyPoint() {
  KOVA::ComPtr<IGeometry> g = Make<KOVA::Point, IGeometry>();
  return g;
}

inline KOVA::ComPtr<IGeometry> NewLine(WKSPoint a, WKSPoint b) {
  KOVA::ComPtr<ILine> line = Make<KOVA::Line, ILine>();
  KOVA::ComPtr<IGeometry> from = NewPoint(a.X, a.Y), to = NewPoint(b.X, b.Y);
  KOVA::ComPtr<IPoint> pf, pt;
  from->QueryInterface(IID_IPoint, pf.VoidAddress());
  to->QueryInterface(IID_IPoint, pt.VoidAddress());
  EXPECT_EQ(line->PutCoords(pf.Get(), pt.Get()), S_OK);
  KOVA::ComPtr<IGeometry> g;
  line->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

inline KOVA::ComPtr<IGeometry> NewEnvelope(double x0, double y0, double x1, double y1) {
  KOVA::ComPtr<IEnvelope> e = Make<KOVA::Envelope, IEnvelope>();
  e->PutCoords(x0, y0, x1, y1);
  KOVA::ComPtr<IGeometry> g;
  e->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

// The facade behind a polygon or polyline made above.
inline KOVA::PolyBase* Facade(IGeometry* g) { return dynamic_cast<KOVA::PolyBase*>(g); }

// Puts an XY tolerance in force for the thread (NaN: none), as a caller's scope does.
class XYTolerance {
 public:
  explicit XYTolerance(double t) {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_saved = g->xyTolerance;
    m_savedSet = g->xyToleranceSet;
    g->xyTolerance = t;
    g->xyToleranceSet = t == t;
  }
  ~XYTolerance() {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = m_saved;
    g->xyToleranceSet = m_savedSet;
  }
  XYTolerance(const XYTolerance&) = delete;
  XYTolerance& operator=(const XYTolerance&) = delete;

 private:
  double m_saved;
  bool m_savedSet;
};

using vxtest::Pairs;
using vxtest::Walk;

// The clockwise square (x, y) to (x + d, y + d): sides left, top, right, bottom; the reverse
// (counter-clockwise, a hole) when hole.
inline std::vector<WKSPoint> Square(double x, double y, double d, bool hole = false) {
  std::vector<WKSPoint> r = {{x, y}, {x, y + d}, {x + d, y + d}, {x + d, y}, {x, y}};
  if (hole) r = {r[0], r[3], r[2], r[1], r[4]};
  return r;
}

}  // namespace containment_fixture_h
}  // namespace vxtest::polycurves
