// The facade's segment walks (3D length, points at a 3D distance, nearest points with their
// end extensions) over a polyline whose segments come from an enumerator of lines built from
// its buffer, so the walks are checked apart from the shape enumerator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/segments/Line.h"
#include "PolyFacadeFixture.h"
#include "vexa/results.h"

using namespace KOVA;
using vxtest::polycurves::FacadeBuffer;

namespace {

// Delivers its lines in order, each with one new reference.
class LineEnum final : public IEnumSegment {
 public:
  struct Item {
    Line* line;
    LONG part, index;
    bool last;
  };
  explicit LineEnum(std::vector<Item> items) : m_items(std::move(items)) {}
  ~LineEnum() {
    for (Item& i : m_items) static_cast<ISegment*>(i.line)->Release();
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IEnumSegment)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG r = --m_refs;
    if (!r) delete this;
    return r;
  }
  HRESULT NextEx(_kovaSegmentInfo* info) override {
    info->segment = nullptr;
    if (m_next >= m_items.size()) return S_FALSE;
    const Item& i = m_items[m_next++];
    info->partIndex = i.part;
    info->segmentIndex = i.index;
    info->absSegmentIndex = static_cast<LONG>(m_next - 1);
    info->lastInPart = i.last ? VARIANT_TRUE : VARIANT_FALSE;
    info->segment = i.line;
    info->segment->AddRef();
    return S_OK;
  }
  HRESULT Next(ISegment** segment, LONG* part, LONG* index) override {
    _kovaSegmentInfo info{};
    HRESULT hr = NextEx(&info);
    *segment = info.segment;
    *part = info.partIndex;
    *index = info.segmentIndex;
    return hr;
  }
  HRESULT Skip(LONG) override { return E_NOTIMPL; }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumSegment**) override { return E_NOTIMPL; }
  HRESULT ResetToEnd() override { return E_NOTIMPL; }
  HRESULT Previous(ISegment**, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetAt(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT NextInPartEx(_kovaSegmentInfo*) override { return E_NOTIMPL; }
  HRESULT NextInPart(ISegment**, LONG*) override { return E_NOTIMPL; }
  HRESULT IsLastInPart(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_IsRecycling(VARIANT_BOOL* r) override {
    *r = VARIANT_FALSE;
    return S_OK;
  }

 private:
  std::vector<Item> m_items;
  size_t m_next = 0;
  ULONG m_refs = 1;
};

// A polyline whose segments are lines between its buffer's consecutive points.
class WalkedPolyline : public Polyline {
 public:
  explicit WalkedPolyline(IUnknown* outer) : Polyline(outer) {}
  HRESULT get_EnumSegments(IEnumSegment** out) override {
    ShapePolyBase* s = ShapeKind();
    std::vector<LineEnum::Item> items;
    for (int32_t part = 0; part < s->m_partCount; ++part) {
      const int32_t first = s->m_partStarts[part];
      const int32_t end = part + 1 < s->m_partCount ? s->m_partStarts[part + 1] : s->m_pointCount;
      for (int32_t i = first; i + 1 < end; ++i) {
        auto* line = new Line(vxtest::polycurves::PointAt(s, i), vxtest::polycurves::PointAt(s, i + 1), nullptr);
        if (s->m_zs) {
          line->put_AttributeAwareness(kovaAttrZ);
          line->SetZs(vxtest::polycurves::ZAt(s, i), vxtest::polycurves::ZAt(s, i + 1));
        }
        items.push_back({line, part, i - first, i + 2 == end});
      }
    }
    *out = new LineEnum(std::move(items));
    return S_OK;
  }
};

using Walked = vxtest::polycurves::Held<WalkedPolyline>;

WKSPointZ CoordsOf(Point& p) {
  WKSPointZ c{std::nan(""), std::nan(""), std::nan("")};
  p.QueryCoords(&c.X, &c.Y);
  p.get_Z(&c.Z);
  return c;
}

// (0, 0, 0) to (3, 4, 12) to (3, 4, 0): 3D lengths 13 and 12.
FacadeBuffer Spatial() {
  FacadeBuffer b;
  b.typeWord = kovaShapePolylineZ;
  b.points = {{0, 0}, {3, 4}, {3, 4}};
  b.zs = true;
  b.zValues = {0, 12, 0};
  return b;
}

TEST(PolyFacadeWalk, Length3DSumsTheSegments) {
  Walked line(Spatial());
  double length = 0;
  EXPECT_EQ(line->get_Length3D(&length), S_OK);
  EXPECT_DOUBLE_EQ(length, 25.0);
}

TEST(PolyFacadeWalk, QueryPoint3DFindsTheSegmentByRunningLength) {
  struct Case {
    double distance;
    bool asRatio;
    WKSPointZ expected;
  };
  const Case cases[] = {
      {6.5, false, {1.5, 2, 6}},   // inside the first segment
      {13, false, {3, 4, 12}},     // exactly at the vertex: the first segment answers
      {19, false, {3, 4, 6}},      // 6 into the second
      {0.6, true, {3, 4, 10}},     // 15 of 25: 2 into the second
      {40, false, {3, 4, 0}},      // past the end: the last segment, not extended
  };
  Walked line(Spatial());
  for (const Case& c : cases) {
    Point p(static_cast<IUnknown*>(nullptr));
    ASSERT_EQ(line->QueryPoint3D(kovaNoExtension, c.distance, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE, &p), S_OK)
        << c.distance;
    const WKSPointZ got = CoordsOf(p);
    EXPECT_NEAR(got.X, c.expected.X, 1e-12) << c.distance;
    EXPECT_NEAR(got.Y, c.expected.Y, 1e-12) << c.distance;
    EXPECT_NEAR(got.Z, c.expected.Z, 1e-12) << c.distance;
  }
}

// An open part (0,0)-(10,0)-(10,10) and a closed square ring from (20,0).
FacadeBuffer OpenAndClosed() {
  FacadeBuffer b;
  b.points = {{0, 0}, {10, 0}, {10, 10}, {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}};
  b.parts = {0, 3};
  return b;
}

TEST(PolyFacadeWalk, NearestPointExtendsOnlyTheOpenEndsOfOpenParts) {
  struct Case {
    WKSPoint query;
    kovaSegmentExtension extension;
    WKSPoint expected;
  };
  const Case cases[] = {
      {{-5, 0}, kovaNoExtension, {0, 0}},
      {{-5, 0}, kovaExtendTangents, {-5, 0}},       // the open part's first segment, extended back
      {{-5, 0}, kovaExtendTangentAtTo, {0, 0}},     // only the to end may extend
      {{10, 15}, kovaExtendTangentAtTo, {10, 15}},  // the open part's last segment, extended on
      {{16, 0}, kovaExtendTangents, {20, 0}},       // the closed ring is never extended
      {{25, 1}, kovaExtendTangents, {25, 0}},
  };
  Walked line(OpenAndClosed());
  for (const Case& c : cases) {
    Point in(static_cast<IUnknown*>(nullptr)), out(static_cast<IUnknown*>(nullptr));
    in.PutCoords(c.query.X, c.query.Y);
    ASSERT_EQ(line->QueryNearestPoint(&in, c.extension, &out), S_OK);
    const WKSPointZ got = CoordsOf(out);
    EXPECT_NEAR(got.X, c.expected.X, 1e-12) << c.query.X << "," << c.query.Y << " ext " << c.extension;
    EXPECT_NEAR(got.Y, c.expected.Y, 1e-12) << c.query.X << "," << c.query.Y << " ext " << c.extension;
  }
  // The Return form hands out a new point with the same answer.
  Point in(static_cast<IUnknown*>(nullptr));
  in.PutCoords(5, 3);
  IPoint* made = nullptr;
  ASSERT_EQ(line->ReturnNearestPoint(&in, kovaNoExtension, &made), S_OK);
  double x = 0, y = 0;
  made->QueryCoords(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 0);
  made->Release();
}

// The first smallest distance wins: from (5, 5) the ring's and the part's nearest points lie
// equally far; the part comes first.
TEST(PolyFacadeWalk, NearestPointTiesGoToTheFirstSegment) {
  FacadeBuffer b;
  b.points = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  b.parts = {0, 2};
  Walked line(b);
  Point in(static_cast<IUnknown*>(nullptr)), out(static_cast<IUnknown*>(nullptr));
  in.PutCoords(5, 5);
  ASSERT_EQ(line->QueryNearestPoint(&in, kovaNoExtension, &out), S_OK);
  const WKSPointZ got = CoordsOf(out);
  EXPECT_EQ(got.X, 5);
  EXPECT_EQ(got.Y, 0);
}

}  // namespace
