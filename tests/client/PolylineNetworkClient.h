// Polylines built segment by segment for the network and nearby-point client tests: each part
// is a list of lines x0 y0 x1 y1, added as they stand (so parts may run backwards or break),
// and the parts read back as vertex lists.
#pragma once

#include <array>
#include <vector>

#include "EditSplitClient.h"

using Lines = std::vector<std::array<double, 4>>;
using Vertices = std::vector<double>;  // x0 y0 x1 y1 ...

// Builds polylines through COM from plain coordinate lists and reads them back as coordinates, so
// a test can state its input and expected result as numbers. Network turns each list of lines into
// one path and gathers the paths in a new polyline; Parts walks the parts of a geometry in order,
// and KnownSimple asks for its simplicity flag. The helpers keep no state between calls. They
// check with EXPECT, since a fatal ASSERT needs a function returning void.
class NetworkClient : public EditClient {
 protected:
  ComPtr<IPolyline5> Network(const std::vector<Lines>& parts, ISpatialReference* sr = nullptr) {
    ComPtr<IGeometryCollection> polyline = New<IGeometryCollection>(CLSID_Polyline);
    for (const Lines& part : parts) {
      ComPtr<ISegmentCollection> path = New<ISegmentCollection>(CLSID_Path);
      for (const auto& l : part) {
        ComPtr<ILine> line = New<ILine>(CLSID_Line);
        EXPECT_EQ(line->PutCoords(NewPoint(l[0], l[1]).Get(), NewPoint(l[2], l[3]).Get()), S_OK);
        ComPtr<ISegment> segment;
        EXPECT_EQ(line->QueryInterface(IID_ISegment, segment.VoidAddress()), S_OK);
        EXPECT_EQ(path->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
      }
      ComPtr<IGeometry> g;
      EXPECT_EQ(path->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
      EXPECT_EQ(polyline->AddGeometry(g.Get(), nullptr, nullptr), S_OK);
    }
    ComPtr<IPolyline5> result;
    EXPECT_EQ(polyline->QueryInterface(IID_IPolyline5, result.VoidAddress()), S_OK);
    // Attached last, so the segments are already in place when the polyline gets its spatial
    // reference.
    if (sr) {
      EXPECT_EQ(result->putref_SpatialReference(sr), S_OK);
    }
    return result;
  }

  static std::vector<Vertices> Parts(IUnknown* g) {
    std::vector<Vertices> out;
    ComPtr<IGeometryCollection> parts;
    EXPECT_EQ(g->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    LONG n = 0;
    parts->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      EXPECT_EQ(parts->get_Geometry(i, part.Address()), S_OK);
      ComPtr<IPointCollection> points;
      EXPECT_EQ(part->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
      LONG count = 0;
      points->get_PointCount(&count);
      std::vector<WKSPoint> xy(static_cast<size_t>(count));
      // A part without points skips the query, as data() of an empty vector may be null. It still
      // adds an empty list below, so positions in the result match part indexes.
      if (count) {
        EXPECT_EQ(points->QueryWKSPoints(0, count, xy.data()), S_OK);
      }
      Vertices v;
      for (const WKSPoint& p : xy) v.push_back(p.X), v.push_back(p.Y);
      out.push_back(v);
    }
    return out;
  }

  static bool KnownSimple(IUnknown* g) {
    ComPtr<ITopologicalOperator> topology;
    EXPECT_EQ(g->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    VARIANT_BOOL known = VARIANT_FALSE;
    // VARIANT_TRUE is -1, so the flag is tested for nonzero. An answer other than S_OK counts as
    // not known simple.
    return topology->get_IsKnownSimple(&known) == S_OK && known;
  }
};
