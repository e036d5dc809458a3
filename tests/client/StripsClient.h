// What the strip-index and containment client tests share: polylines and polygons read from
// shape buffers, points, lines and envelopes, and the pairs an enumerator delivers.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/SegmentPairs.h"

// Builds geometries through COM and turns enumerated segments into pairs a test can compare. Read,
// Point, Line and Box each create an object, fill it and return the one interface the test needs.
// Query asks a collection for its indexed enumerator and hands it to Walk. A failed EXPECT is
// recorded without ending the test, so the caller still gets a result to go on with.
class StripsClient : public VexaClient {
 protected:
  using Parts = vxtest::Parts;
  using Pairs = vxtest::Pairs;

  ComPtr<ISegmentCollection> Read(const Parts& parts, bool polygon, bool allowIndexing = true) {
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    EXPECT_EQ(vxtest::Fill(shape.Get(), parts, polygon, allowIndexing), S_OK);
    ComPtr<ISegmentCollection> segments;
    EXPECT_EQ(shape->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    return segments;
  }

  ComPtr<IGeometry> Point(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    ComPtr<IGeometry> g;
    p->QueryInterface(IID_IGeometry, g.VoidAddress());
    return g;
  }

  ComPtr<IGeometry> Line(WKSPoint a, WKSPoint b) {
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    ComPtr<IGeometry> from = Point(a.X, a.Y), to = Point(b.X, b.Y);
    ComPtr<IPoint> pf, pt;
    from->QueryInterface(IID_IPoint, pf.VoidAddress());
    to->QueryInterface(IID_IPoint, pt.VoidAddress());
    EXPECT_EQ(line->PutCoords(pf.Get(), pt.Get()), S_OK);
    ComPtr<IGeometry> g;
    line->QueryInterface(IID_IGeometry, g.VoidAddress());
    return g;
  }

  ComPtr<IGeometry> Box(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(x0, y0, x1, y1);
    ComPtr<IGeometry> g;
    e->QueryInterface(IID_IGeometry, g.VoidAddress());
    return g;
  }

  static Pairs Walk(IEnumSegment* e) { return vxtest::Walk(e); }

  static Pairs Query(ISegmentCollection* segments, IGeometry* query) {
    ComPtr<IEnumSegment> e;
    EXPECT_EQ(segments->get_IndexedEnumSegments(query, e.Address()), S_OK);
    // A null enumerator gives an empty list, so a refused query is reported by the EXPECT above
    // and Walk isn't called.
    return e ? Walk(e.Get()) : Pairs{};
  }

  // Clockwise square: sides left, top, right, bottom.
  static std::vector<WKSPoint> Square(double x, double y, double d) {
    // The first corner is repeated to close the ring: Square(0, 0, 2) gives (0,0), (0,2), (2,2),
    // (2,0), (0,0).
    return {{x, y}, {x, y + d}, {x + d, y + d}, {x + d, y}, {x, y}};
  }
};
