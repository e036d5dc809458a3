// What the client tests of the edit-mode segment and point collections share: polylines and
// polygons assembled from paths or rings (empty and one-point parts included) and switched to
// their edit representation, and readers of what a geometry holds part by part.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "PolycurveClient.h"
#include "vexa/results.h"

namespace vxtest::client {
inline namespace edit_segments_fixture_h {

using Points = std::vector<WKSPoint>;

// The error record a failing call left, taken with its code.
inline ::testing::AssertionResult Failed(HRESULT got, HRESULT expected, REFIID iid) {
  ErrorRecordTaken r = TakeErrorRecord(got);
  if (got != expected)
    return ::testing::AssertionFailure() << std::hex << "answered 0x" << static_cast<unsigned>(got) << ", not 0x"
                                         << static_cast<unsigned>(expected);
  if (r.iid != iid) return ::testing::AssertionFailure() << "the error record names another interface";
  if (r.description.empty()) return ::testing::AssertionFailure() << "the error record has no text";
  return ::testing::AssertionSuccess();
}

// The answer expected: S_OK itself, or a failure with its error record.
inline ::testing::AssertionResult Answered(HRESULT got, HRESULT expected, REFIID iid) {
  if (expected == S_OK) {
    if (got == S_OK) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "answered 0x" << static_cast<unsigned>(got);
  }
  return Failed(got, expected, iid);
}

// Optional positions as a caller passes them. A text holds a BSTR the caller clears.
inline VARIANT I4(LONG v) {
  VARIANT x;
  VariantInit(&x);
  V_VT(&x) = VT_I4;
  V_I4(&x) = v;
  return x;
}
inline VARIANT Missing() {
  VARIANT x;
  VariantInit(&x);
  V_VT(&x) = VT_ERROR;
  V_ERROR(&x) = DISP_E_PARAMNOTFOUND;
  return x;
}
inline VARIANT TextOf(const wchar_t* text) {
  VARIANT x;
  VariantInit(&x);
  V_VT(&x) = VT_BSTR;
  V_BSTR(&x) = SysAllocString(text);
  return x;
}

class EditCollectionsClient : public VexaClient {
 protected:
  // A polyline (paths) or polygon (rings) with one part per list of vertices, in edit mode. A
  // ring's list is given open; the ring closes it.
  ComPtr<IGeometryCollection> Make(bool polygon, const std::vector<Points>& parts) {
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(polygon ? CLSID_Polygon : CLSID_Polyline);
    ComPtr<IPolycurve> edit = As<IPolycurve>(g.Get());  // switches
    EXPECT_FALSE(PolycurveInShapeMode(g.Get()));
    for (const Points& vertices : parts) {
      ComPtr<IPointCollection> part = New<IPointCollection>(polygon ? CLSID_Ring : CLSID_Path);
      if (!vertices.empty()) {
        Points v = vertices;
        if (polygon && v.size() > 1) v.push_back(v.front());
        EXPECT_EQ(part->AddWKSPoints(static_cast<LONG>(v.size()), v.data()), S_OK);
      }
      EXPECT_EQ(g->AddGeometry(As<IGeometry>(part.Get()).Get(), nullptr, nullptr), S_OK);
    }
    return g;
  }
  ComPtr<IGeometryCollection> Polyline(const std::vector<Points>& parts) { return Make(false, parts); }
  ComPtr<IGeometryCollection> Polygon(const std::vector<Points>& parts) { return Make(true, parts); }

  // n + 1 vertices along y = row from x = 0: a part of n lines.
  static Points Row(int n, double row) {
    Points p;
    for (int i = 0; i <= n; ++i) p.push_back({static_cast<double>(i), row});
    return p;
  }

  ComPtr<ISegment> Line(double fx, double fy, double tx, double ty) {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    WKSPoint f{fx, fy}, t{tx, ty};
    EXPECT_EQ(line->PutWKSCoords(&f, &t), S_OK);
    return As<ISegment>(line.Get());
  }

  ComPtr<IPoint> PointAt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return p;
  }

  static LONG Parts(IUnknown* g) {
    LONG n = -1;
    EXPECT_EQ(As<IGeometryCollection>(g)->get_GeometryCount(&n), S_OK);
    return n;
  }

  static ComPtr<IGeometry> PartOf(IUnknown* g, LONG i) {
    ComPtr<IGeometry> part;
    EXPECT_EQ(As<IGeometryCollection>(g)->get_Geometry(i, part.Address()), S_OK);
    return part;
  }

  // Every part's vertices.
  static std::vector<Points> Vertices(IUnknown* g) {
    std::vector<Points> out;
    for (LONG i = 0, n = Parts(g); i < n; ++i) {
      ComPtr<IPointCollection> part = As<IPointCollection>(PartOf(g, i).Get());
      LONG count = 0;
      part->get_PointCount(&count);
      Points p(static_cast<size_t>(count));
      if (count > 0) {
        EXPECT_EQ(part->QueryWKSPoints(0, count, p.data()), S_OK);
      }
      out.push_back(p);
    }
    return out;
  }

  // Every part's segment count.
  static std::vector<LONG> SegmentCounts(IUnknown* g) {
    std::vector<LONG> out;
    for (LONG i = 0, n = Parts(g); i < n; ++i) {
      LONG count = -1;
      As<ISegmentCollection>(PartOf(g, i).Get())->get_SegmentCount(&count);
      out.push_back(count);
    }
    return out;
  }

  static WKSPoint From(ISegment* s) {
    WKSPoint p{NAN, NAN};
    if (s) s->QueryWKSFromPoint(&p);
    return p;
  }
  static WKSPoint To(ISegment* s) {
    WKSPoint p{NAN, NAN};
    if (s) s->QueryWKSToPoint(&p);
    return p;
  }
};

inline bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

inline bool Same(const Points& a, const Points& b) {
  if (a.size() != b.size()) return false;
  for (size_t j = 0; j < a.size(); ++j)
    if (!Same(a[j], b[j])) return false;
  return true;
}

inline bool Same(const std::vector<Points>& a, const std::vector<Points>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (size_t j = 0; j < a[i].size(); ++j)
      if (!Same(a[i][j], b[i][j])) return false;
  }
  return true;
}

inline std::string Text(const std::vector<Points>& parts) {
  std::string s;
  for (const Points& p : parts) {
    s += "[";
    for (const WKSPoint& q : p) s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ")";
    s += "]";
  }
  return s;
}

}  // namespace edit_segments_fixture_h
}  // namespace vxtest::client
