// The walks that read values instead of segment objects give one answer from a shape buffer and
// from the same buffer switched to the edit representation: the segments the enumerators hand
// out, the vertices with their attributes, and the nearest point with and without extensions,
// which in edit mode must also equal what the segments themselves answer one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/Polyline.h"
#include "support/PolyShapeBytes.h"
#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

using vxtest::Form;

struct Row {
  const char* name;
  Form form;
};

Form Lines(std::vector<int32_t> parts, std::vector<double> xy) {
  return vxtest::polycurves::Shape(false, std::move(parts), std::move(xy));
}

using vxtest::polycurves::AttributedPolyline;
using vxtest::polycurves::CurvedPolyline;

std::vector<Row> Rows() {
  return {
      {"TwoStraightParts", Lines({0, 3}, {0, 0, 3, 4, 3, 9, 10, 10, 12, 9, 15, 13.5})},
      {"ClosedPartAndOpenPart", Lines({0, 5}, {0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 6, 0, 8, 1})},
      {"Curves", CurvedPolyline()},
      {"ZMAndIDsWithEmptyValues", AttributedPolyline()},
  };
}

class Read : public vxtest::polycurves::Geometry {
 public:
  Read(const Row& row, bool edit) : Geometry(false, row.form, edit) {}
};

ComPtr<IPoint> NewPoint() {
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  return p;
}

using vxtest::polycurves::Bits;

using vxtest::polycurves::Describe;

// Every segment handed out, as text: part, index, kind, ends with their attributes.
std::vector<std::string> Segments(const Read& g) {
  std::vector<std::string> out;
  ComPtr<IEnumSegment> e;
  EXPECT_EQ(g.Face<ISegmentCollection>()->get_EnumSegments(e.Address()), S_OK);
  ComPtr<IPoint> from = NewPoint(), to = NewPoint();
  for (;;) {
    ComPtr<ISegment> s;
    LONG part = -1, index = -1;
    if (e->Next(s.Address(), &part, &index) != S_OK) break;
    kovaGeometryType type = kovaGeometryNull;
    s->get_GeometryType(&type);
    s->QueryFromPoint(from.Get());
    s->QueryToPoint(to.Get());
    double length = NAN;
    s->get_Length(&length);
    out.push_back(std::to_string(part) + ":" + std::to_string(index) + " type " + std::to_string(type) + " " +
                  Describe(from.Get()) + " -> " + Describe(to.Get()) + " length " + Bits(length));
  }
  return out;
}

std::vector<std::string> Vertices(IEnumVertex* e) {
  std::vector<std::string> out;
  ComPtr<IPoint> p = NewPoint();
  LONG part = -1, vertex = -1;
  while (e->QueryNext(p.Get(), &part, &vertex) == S_OK)
    out.push_back(std::to_string(part) + ":" + std::to_string(vertex) + " " + Describe(p.Get()));
  return out;
}

std::vector<std::string> Vertices(const Read& g) {
  ComPtr<IEnumVertex> e;
  EXPECT_EQ(g.Face<IPointCollection>()->get_EnumVertices(e.Address()), S_OK);
  return Vertices(e.Get());
}

// Each part's own vertex enumerator, the parts read through the geometry collection.
std::vector<std::string> PartVertices(const Read& g) {
  std::vector<std::string> out;
  LONG parts = 0;
  g.Face<IGeometryCollection>()->get_GeometryCount(&parts);
  for (LONG i = 0; i < parts; ++i) {
    ComPtr<IGeometry> part;
    EXPECT_EQ(g.Face<IGeometryCollection>()->get_Geometry(i, part.Address()), S_OK);
    ComPtr<IPointCollection> points;
    ComPtr<IEnumVertex> e;
    if (FAILED(points.QueryFrom(part.Get())) || FAILED(points->get_EnumVertices(e.Address()))) continue;
    for (const std::string& v : Vertices(e.Get())) out.push_back(std::to_string(i) + "/" + v);
  }
  return out;
}

std::string Nearest(const Read& g, const WKSPoint& q, kovaSegmentExtension extension) {
  ComPtr<IPoint> query = NewPoint(), nearest = NewPoint();
  query->PutCoords(q.X, q.Y);
  HRESULT hr = g.Face<IProximityOperator>()->QueryNearestPoint(query.Get(), extension, nearest.Get());
  double x = NAN, y = NAN;
  nearest->QueryCoords(&x, &y);
  return std::to_string(hr) + " " + Bits(x) + " " + Bits(y);
}

// What the segments answer one by one, with the walk's extension rule (the first segment of an
// open part takes the from-end bits, its last the to-end bits).
std::string NearestBySegments(const Read& g, const WKSPoint& q, kovaSegmentExtension extension) {
  ComPtr<IPoint> query = NewPoint(), candidate = NewPoint();
  query->PutCoords(q.X, q.Y);
  ComPtr<IEnumSegment> e;
  EXPECT_EQ(g.Face<ISegmentCollection>()->get_EnumSegments(e.Address()), S_OK);
  double best = std::numeric_limits<double>::infinity(), x = NAN, y = NAN;
  for (;;) {
    _kovaSegmentInfo info{};
    if (e->NextEx(&info) != S_OK) break;
    ComPtr<ISegment> s;
    s.Attach(info.segment);
    ComPtr<IGeometry> part;
    g.Face<IGeometryCollection>()->get_Geometry(info.partIndex, part.Address());
    ComPtr<ICurve> curve;
    VARIANT_BOOL closed = VARIANT_FALSE;
    const bool open = !(SUCCEEDED(curve.QueryFrom(part.Get())) && curve->get_IsClosed(&closed) == S_OK);
    LONG own = 0;
    if (open && info.segmentIndex == 0) own |= extension & 3;
    if (open && info.lastInPart) own |= extension & 12;
    double distance = NAN;
    EXPECT_EQ(s->QueryPointAndDistance(static_cast<kovaSegmentExtension>(own), query.Get(), VARIANT_FALSE,
                                       candidate.Get(), nullptr, &distance, nullptr),
              S_OK);
    if (distance < best) {
      best = distance;
      candidate->QueryCoords(&x, &y);
    }
  }
  return std::to_string(S_OK) + " " + Bits(x) + " " + Bits(y);
}

class SameAnswerWalks : public ::testing::TestWithParam<Row> {};

TEST_P(SameAnswerWalks, SegmentsHandedOutAreTheSame) {
  Read shape(GetParam(), false), edit(GetParam(), true);
  const std::vector<std::string> a = Segments(shape), b = Segments(edit);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_P(SameAnswerWalks, VerticesWithTheirAttributesAreTheSame) {
  Read shape(GetParam(), false), edit(GetParam(), true);
  const std::vector<std::string> a = Vertices(shape), b = Vertices(edit);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The parts' own enumerators read their records as the geometry's enumerator does.
  std::vector<std::string> flat;
  for (const std::string& v : PartVertices(edit)) flat.push_back(v.substr(v.find('/') + 1));
  std::vector<std::string> withPart0;
  for (const std::string& v : b) withPart0.push_back("0" + v.substr(v.find(':')));
  EXPECT_EQ(flat, withPart0);
  // And as the segment objects answer them (the parts' point reads, which promote).
  std::vector<std::string> bySegments;
  LONG parts = 0;
  edit.Face<IGeometryCollection>()->get_GeometryCount(&parts);
  ComPtr<IPoint> p = NewPoint();
  for (LONG i = 0; i < parts; ++i) {
    ComPtr<IGeometry> part;
    ASSERT_EQ(edit.Face<IGeometryCollection>()->get_Geometry(i, part.Address()), S_OK);
    ComPtr<IPointCollection> points;
    ASSERT_EQ(points.QueryFrom(part.Get()), S_OK);
    LONG n = 0;
    points->get_PointCount(&n);
    for (LONG v = 0; v < n; ++v) {
      ASSERT_EQ(points->QueryPoint(v, p.Get()), S_OK);
      bySegments.push_back(std::to_string(i) + ":" + std::to_string(v) + " " + Describe(p.Get()));
    }
  }
  EXPECT_EQ(b, bySegments);
}

TEST_P(SameAnswerWalks, NearestPointsAreTheSameAndTheSegmentsOwn) {
  Read shape(GetParam(), false), edit(GetParam(), true);
  const WKSPoint queries[] = {{-3, -1}, {5, 12}, {11, 1}, {40, 25}, {2.5, 2.5}};
  for (kovaSegmentExtension extension : {kovaNoExtension, kovaExtendTangents}) {
    for (const WKSPoint& q : queries) {
      SCOPED_TRACE(std::to_string(q.X) + " " + std::to_string(q.Y) + " extension " + std::to_string(extension));
      const std::string fromShape = Nearest(shape, q, extension), fromEdit = Nearest(edit, q, extension);
      EXPECT_EQ(fromShape, fromEdit);
      EXPECT_EQ(fromEdit, NearestBySegments(edit, q, extension));
    }
  }
}

// The answer the segments give pair by pair, as the walk of both enumerators compares them.
VARIANT_BOOL EqualBySegments(const Read& a, const Read& b) {
  ComPtr<IEnumSegment> left, right;
  EXPECT_EQ(a.Face<ISegmentCollection>()->get_EnumSegments(left.Address()), S_OK);
  EXPECT_EQ(b.Face<ISegmentCollection>()->get_EnumSegments(right.Address()), S_OK);
  for (;;) {
    ComPtr<ISegment> s, t;
    LONG ps = 0, is = 0, pt = 0, it = 0;
    const HRESULT hs = left->Next(s.Address(), &ps, &is), ht = right->Next(t.Address(), &pt, &it);
    if (hs != ht || (hs == S_OK && (ps != pt || is != it))) return VARIANT_FALSE;
    if (hs != S_OK) return VARIANT_TRUE;
    ComPtr<IClone> cs, ct;
    VARIANT_BOOL same = VARIANT_FALSE;
    if (FAILED(cs.QueryFrom(s.Get())) || FAILED(ct.QueryFrom(t.Get())) || FAILED(cs->IsEqual(ct.Get(), &same)) ||
        !same)
      return VARIANT_FALSE;
  }
}

VARIANT_BOOL IsEqual(const Read& a, const Read& b) {
  VARIANT_BOOL equal = VARIANT_FALSE;
  ComPtr<IClone> other = b.Face<IClone>();
  EXPECT_TRUE(SUCCEEDED(a.Face<IClone>()->IsEqual(other.Get(), &equal)));
  return equal;
}

// The row's form with one change: a vertex moved, or an attribute value changed.
Form Changed(const Form& f, bool attribute) {
  Form g = f;
  if (attribute && g.z)
    g.zs[1] = 42;
  else if (attribute && g.m)
    g.ms[2] = 42;
  else
    g.xy[2] += 0.5;
  return g;
}

TEST_P(SameAnswerWalks, EqualityIsTheSegmentsAnswerInEveryPairOfModes) {
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE(change == 0 ? "same" : change == 1 ? "a vertex moved" : "an attribute changed");
    Row other = GetParam();
    if (change) other.form = Changed(GetParam().form, change == 2);
    for (bool editA : {false, true})
      for (bool editB : {false, true}) {
        SCOPED_TRACE(std::string(editA ? "edit" : "shape") + " against " + (editB ? "edit" : "shape"));
        Read a(GetParam(), editA), b(other, editB);
        // The walk by segment objects first: in the edit representation it promotes, which the
        // comparison by values then meets as live lines.
        const VARIANT_BOOL bySegments = EqualBySegments(a, b);
        Read a2(GetParam(), editA), b2(other, editB);
        EXPECT_EQ(IsEqual(a2, b2), bySegments);
        EXPECT_EQ(IsEqual(a, b), bySegments);
        EXPECT_EQ(bySegments, change == 0 ? VARIANT_TRUE : VARIANT_FALSE);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SameAnswerWalks, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
