// The edit representation's core, on the representation itself: building from shape buffers
// (empty, one-point and attribute-only parts, refused curve records), the cache bits of every
// invalidation kind, the flat-index lookups over empty and one-point parts, and the part
// replacement that checks every new part before it changes anything.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "PolyFacadeFixture.h"
#include "support/FakeSpatialReference.h"
#include "vexa/results.h"

using namespace KOVA;
using vxtest::polycurves::FacadeBuffer;
using vxtest::polycurves::FillShape;

namespace {

// A representation of class E built from a buffer, one reference, released at the end.
template <class E, class S>
struct Built {
  E* rep = nullptr;
  explicit Built(const FacadeBuffer& b) {
    S shape(nullptr);
    FillShape(&shape, b);
    shape.m_zRange[0] = shape.m_mRange[0] = 1.0;  // the blocks hold values
    shape.m_zRange[1] = shape.m_mRange[1] = 10.0;
    rep = new E(nullptr, shape);
  }
  Built() : rep(new E(nullptr)) {}
  ~Built() { rep->InternalRelease(); }
  Built(const Built&) = delete;
  Built& operator=(const Built&) = delete;
  E* operator->() const { return rep; }
};
using Line = Built<EditPolyline, ShapePolyline>;
using Area = Built<EditPolygon, ShapePolygon>;

// Parts of 3, 0, 1 and 4 points along the X axis.
FacadeBuffer MixedParts() {
  FacadeBuffer b;
  b.points = vxtest::polycurves::AlongX(8);
  b.parts = {0, 3, 3, 4};
  return b;
}

LONG PointsOf(IPath* part) {
  ComPtr<IPointCollection> points;
  LONG n = -1;
  if (SUCCEEDED(points.QueryFrom(part))) points->get_PointCount(&n);
  return n;
}

TEST(EditCoreBuild, OnePartPerBufferPartWithEmptyAndOnePointParts) {
  Line line(MixedParts());
  ASSERT_EQ(line->PartCount(), 4);
  const LONG expected[] = {3, 0, 1, 4};
  for (LONG i = 0; i < 4; ++i) {
    EXPECT_EQ(PointsOf(line->Part(i)), expected[i]) << i;
    EXPECT_NE(line->PartImpl(i), nullptr);
  }
  VARIANT_BOOL empty = VARIANT_TRUE;
  EXPECT_EQ(line->get_IsEmpty(&empty), S_FALSE);
  EXPECT_EQ(empty, VARIANT_FALSE);
  WKSEnvelope box{};
  EXPECT_EQ(line->QueryWKSEnvelope(&box), S_OK);
  EXPECT_EQ(box.XMin, 0);
  EXPECT_EQ(box.XMax, 7);
  // A trusted buffer is known simple; only that bit and the envelope's are set.
  EXPECT_EQ(line->m_flags, EditPolyBase::c_KnownSimple | EditPolyBase::c_EnvelopeValid);
}

TEST(EditCoreBuild, AwarenessComesFromTheBlocksAndEmptyBuffersFromTheTypeWord) {
  struct Case {
    uint32_t type;
    bool zs, ms;
    std::vector<int32_t> ids;
    bool empty;
    uint8_t awareness;
  } cases[] = {
      {kovaShapePolyline, false, false, {}, false, 0},
      {kovaShapePolylineZM, true, true, {}, false, kovaAttrZ | kovaAttrM},
      {kovaShapeGeneralPolyline | 0xD0000000u, true, false, {1, 2, 3}, false, kovaAttrZ | kovaAttrPointID},
      {kovaShapePolylineZ, true, false, {}, true, kovaAttrZ},
      {kovaShapePolylineM, false, true, {}, true, kovaAttrM},
      {kovaShapeGeneralPolyline | 0x50000000u, false, false, {}, true, kovaAttrM | kovaAttrPointID},
      // Bits the polycurves do not carry are dropped.
      {kovaShapeGeneralPolyline | 0x2F000000u, false, false, {}, true, 0},
  };
  for (const Case& c : cases) {
    FacadeBuffer b;
    b.typeWord = c.type;
    b.zs = c.zs;
    b.ms = c.ms;
    b.ids = c.ids;
    if (!c.empty) b.points = vxtest::polycurves::AlongX(3);
    Line line(b);
    EXPECT_EQ(line->Awareness(), c.awareness) << std::hex << c.type;
    ASSERT_EQ(line->PartCount(), c.empty ? 0 : 1);
    if (c.empty) continue;
    // One part leaves the buffer's points 4-byte aligned only: they are read all the same.
    ComPtr<IPointCollection> points;
    ASSERT_EQ(points.QueryFrom(line->Part(0)), S_OK);
    WKSPoint last{};
    EXPECT_EQ(points->QueryWKSPoints(2, 1, &last), S_OK);
    EXPECT_EQ(last.X, 2);
    if (c.zs) {
      ComPtr<IPoint> vertex;
      ASSERT_EQ(points->get_Point(2, vertex.Address()), S_OK);
      double z = 0;
      vertex->get_Z(&z);
      EXPECT_EQ(z, 3);
    }
  }
}

// A Z block of empty values still makes Z-aware parts, whose Zs are empty.
TEST(EditCoreBuild, EmptyZBlockGivesAwarePartsWithoutValues) {
  FacadeBuffer b;
  b.typeWord = kovaShapePolylineZ;
  b.zs = true;
  b.points = vxtest::polycurves::AlongX(3);
  b.zValues = {NAN, NAN, NAN};
  ShapePolyline shape(nullptr);
  FillShape(&shape, b);
  shape.m_zRange[0] = shape.m_zRange[1] = NAN;
  EditPolyline* line = new EditPolyline(nullptr, shape);
  EXPECT_EQ(line->Awareness(), kovaAttrZ);
  ASSERT_EQ(line->PartCount(), 1);
  ComPtr<IZAware> aware;
  ASSERT_EQ(aware.QueryFrom(line->Part(0)), S_OK);
  VARIANT_BOOL z = VARIANT_FALSE;
  EXPECT_EQ(aware->get_ZAware(&z), S_OK);
  EXPECT_EQ(z, VARIANT_TRUE);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(points.QueryFrom(line->Part(0)), S_OK);
  ComPtr<IPoint> vertex;
  ASSERT_EQ(points->get_Point(1, vertex.Address()), S_OK);
  double value = 0;
  vertex->get_Z(&value);
  EXPECT_TRUE(std::isnan(value));
  line->InternalRelease();
}

// Curve records that fit no segment refuse the build, and a representation that had parts
// keeps them: the parts are built aside.
TEST(EditCoreBuild, RefusedCurveRecordsLeaveTheRepresentationAsItWas) {
  Line line(MixedParts());
  FacadeBuffer bad;
  bad.typeWord = kovaShapeGeneralPolyline | 0x20000000u;
  bad.points = vxtest::polycurves::AlongX(4);
  bad.curveCount = 1;  // a record of zeros: no known curve kind
  ShapePolyline shape(nullptr);
  FillShape(&shape, bad);
  shape.m_zRange[0] = shape.m_mRange[0] = NAN;
  EXPECT_TRUE(FAILED(line->_Assign(shape)));
  EXPECT_EQ(line->PartCount(), 4);
  EXPECT_THROW(EditPolyline(nullptr, shape), EditPolyBase::BuildFailure);
}

// A copy carries every cache that was valid, but not the M index: that is bound to the
// representation that built it.
TEST(EditCoreBuild, ACopyKeepsTheCachesButNotTheMIndex) {
  FacadeBuffer b = MixedParts();
  Area area(b);
  area->m_area = 12.5;
  area->m_flags |= EditPolyBase::c_AreaValid;
  area->m_mIndex = new MIndexMgr(*area.rep);
  EditPolygon* copy = new EditPolygon(nullptr, *area.rep);
  EXPECT_EQ(copy->m_area, 12.5);
  EXPECT_EQ(copy->m_flags, area->m_flags);
  EXPECT_EQ(copy->m_mIndex, nullptr);
  ASSERT_EQ(copy->PartCount(), 4);
  for (LONG i = 0; i < 4; ++i) {
    EXPECT_NE(copy->Part(i), area->Part(i));
    EXPECT_EQ(PointsOf(copy->Part(i)), PointsOf(area->Part(i)));
  }
  copy->InternalRelease();
}

// ---- Invalidation ----------------------------------------------------------------------------

TEST(EditCoreInval, EachKindClearsItsBitsAndEveryKindDropsTheIndexMark) {
  constexpr uint16_t all = 0xFFFF;
  struct Case {
    int what;
    uint16_t clearedLine;     // bits a polyline loses
    uint16_t clearedPolygon;  // and a polygon
  } cases[] = {
      {0, 0x1 | 0x800, 0x1 | 0x800 | 0x1000 | 0x2000},
      {1, 0x1 | 0x4 | 0x800, 0x1 | 0x4 | 0x800 | 0x1000 | 0x2000 | 0x8000},
      {2, 0x2 | 0x100 | 0x800, 0x2 | 0x100 | 0x800 | 0x1000 | 0x2000},
      {3, 0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x800, 0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000},
      {7, 0x800, 0x800 | 0x1000 | 0x2000},
  };
  for (const Case& c : cases) {
    Line line;
    Area area;
    for (EditPolyBase* rep : {static_cast<EditPolyBase*>(line.rep), static_cast<EditPolyBase*>(area.rep)}) {
      rep->m_flags = all;
      rep->put_Changed(false);
      rep->InvalThis(static_cast<geometryInvalWhatEnum>(c.what), false);
      EXPECT_TRUE(rep->get_Changed()) << c.what;
      EXPECT_FALSE(rep->IndexChecked()) << c.what;
    }
    EXPECT_EQ(line->m_flags, static_cast<uint16_t>(all & ~c.clearedLine)) << c.what;
    EXPECT_EQ(area->m_flags, static_cast<uint16_t>(all & ~c.clearedPolygon)) << c.what;
  }
}

TEST(EditCoreInval, SetEmptyLeavesOnlyTheSimplicityOfAnEmptyGeometry) {
  Line line(MixedParts());
  Area area;
  line->m_flags = area->m_flags = 0xFFFF;
  EXPECT_EQ(line->SetEmpty(), S_OK);
  EXPECT_EQ(area->SetEmpty(), S_OK);
  EXPECT_EQ(line->PartCount(), 0);
  EXPECT_EQ(line->m_flags & (0x1 | 0x2 | 0x4 | 0x100 | 0x8), 0x8);
  EXPECT_EQ(area->m_flags & (0x1 | 0x2 | 0x4 | 0x100 | 0x1000 | 0x2000 | 0x8000 | 0x8 | 0x4000), 0x8 | 0x4000);
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(line->get_IsKnownSimple(&simple), S_OK);
}

TEST(EditCoreInval, KnownSimpleTakesAnyNonZeroFlag) {
  Line line(MixedParts());
  VARIANT_BOOL simple = VARIANT_TRUE;
  EXPECT_EQ(line->put_IsKnownSimple(0), S_OK);
  EXPECT_EQ(line->get_IsKnownSimple(&simple), S_FALSE);
  EXPECT_EQ(simple, VARIANT_FALSE);
  EXPECT_EQ(line->put_IsKnownSimple(1), S_OK);
  EXPECT_EQ(line->get_IsKnownSimple(&simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
}

// ---- Flat indexes -------------------------------------------------------------------------------

TEST(EditCoreIndexes, SegmentOfAPointAcrossEmptyAndOnePointParts) {
  Line line(MixedParts());  // points 0-2 | - | 3 | 4-7; segments 0-1 | - | - | 2-4
  struct Case {
    LONG point;
    HRESULT hr;
    LONG segment;
    bool end;
  } cases[] = {
      {0, S_OK, 0, false}, {1, S_OK, 1, false}, {2, S_OK, 1, true},
      {3, VX_E_EMPTY, -9, false},  // the one-point part holds no segment
      {4, S_OK, 2, false}, {6, S_OK, 4, false}, {7, S_OK, 4, true},
      {-1, S_OK, 4, true},
      {8, VX_E_INDEX_OUT_OF_RANGE, -9, false}, {-2, VX_E_INDEX_OUT_OF_RANGE, -9, false},
  };
  for (const Case& c : cases) {
    LONG segment = -9;
    bool end = false;
    EXPECT_EQ(line->FindSegmentIndexByPointIndex(c.point, &segment, &end), c.hr) << c.point;
    EXPECT_EQ(segment, c.segment) << c.point;
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(end, c.end) << c.point;
    }
  }
  // No part, or only a one-point one: the end has no segment either.
  Line none;
  LONG segment = -9;
  bool end = false;
  EXPECT_EQ(none->FindSegmentIndexByPointIndex(-1, &segment, &end), VX_E_EMPTY);
  EXPECT_EQ(segment, -9);
}

TEST(EditCoreIndexes, PartOfAFlatPointOrSegment) {
  Line line(MixedParts());
  struct Case {
    LONG flat;
    bool points;
    HRESULT hr;
    LONG part, index;
  } cases[] = {
      {0, true, S_OK, 0, 0}, {3, true, S_OK, 2, 0}, {5, true, S_OK, 3, 1}, {-1, true, S_OK, 3, -1},
      {8, true, VX_E_INDEX_OUT_OF_RANGE, -9, -9},
      {1, false, S_OK, 0, 1}, {2, false, S_OK, 3, 0}, {4, false, S_OK, 3, 2}, {-1, false, S_OK, 3, -1},
      {5, false, VX_E_INDEX_OUT_OF_RANGE, -9, -9}, {-3, false, VX_E_INDEX_OUT_OF_RANGE, -9, -9},
  };
  for (const Case& c : cases) {
    LONG part = -9, index = -9;
    const HRESULT hr = c.points ? line->FindPartIndexByPointIndex(c.flat, &part, &index)
                                : line->FindPartIndexBySegmentIndex(c.flat, &part, &index);
    EXPECT_EQ(hr, c.hr) << c.flat << " " << c.points;
    EXPECT_EQ(part, c.part) << c.flat << " " << c.points;
    EXPECT_EQ(index, c.index) << c.flat << " " << c.points;
  }
  Line none;
  LONG part = -9, index = -9;
  EXPECT_EQ(none->FindPartIndexByPointIndex(-1, &part, &index), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(none->FindPartIndexBySegmentIndex(-1, &part, &index), VX_E_INDEX_OUT_OF_RANGE);
}

// ---- Part replacement ------------------------------------------------------------------------------

TEST(EditCoreParts, EveryNewPartIsCheckedBeforeAnyIsTouched) {
  FacadeBuffer b;
  b.typeWord = kovaShapePolylineZ;
  b.zs = true;
  b.points = vxtest::polycurves::AlongX(3);
  Line line(b);
  FakeSpatialReference* sr = new FakeSpatialReference();
  line->putref_SpatialReference(sr);
  ComPtr<IPath> good;
  good.Attach(static_cast<IPath*>(new Path(nullptr)));
  ComPtr<IGeometry> ring;
  ring.Attach(static_cast<IGeometry*>(static_cast<IPath*>(static_cast<IRing2*>(new Ring(nullptr)))));
  IGeometry* incoming[] = {good.Get(), ring.Get()};
  EXPECT_EQ(line->InsertGeometries(0, 2, incoming), VX_E_WRONG_TYPE);
  EXPECT_EQ(line->PartCount(), 1);
  // The good part was not given the spatial reference nor the awareness.
  ComPtr<ISpatialReference> its;
  good->get_SpatialReference(its.Address());
  EXPECT_FALSE(its);
  ComPtr<IZAware> aware;
  ASSERT_EQ(aware.QueryFrom(good.Get()), S_OK);
  VARIANT_BOOL z = VARIANT_TRUE;
  EXPECT_EQ(aware->get_ZAware(&z), S_FALSE);
  // A refused call keeps the caches of the geometry it did not change.
  IGeometry* one[] = {good.Get()};
  EXPECT_EQ(line->InsertGeometries(0, 1, one), S_OK);
  EXPECT_EQ(line->PartCount(), 2);
  good->get_SpatialReference(its.Address());
  EXPECT_EQ(its.Get(), static_cast<ISpatialReference*>(sr));
  EXPECT_EQ(aware->get_ZAware(&z), S_OK);
  EXPECT_EQ(line->Part(0), good.Get());
  static_cast<ISpatialReference*>(sr)->Release();
}

// The array grows past its first room of 16 and keeps the order.
TEST(EditCoreParts, ManyPartsKeepTheirOrderAcrossGrowth) {
  Line line;
  std::vector<ComPtr<IPath>> made;
  for (int i = 0; i < 40; ++i) {
    ComPtr<IPath> p;
    p.Attach(line->CreatePart());
    made.push_back(p);
    IGeometry* g = p.Get();
    ASSERT_EQ(line->InsertGeometries(i % 2 ? -1 : 0, 1, &g), S_OK);
  }
  ASSERT_EQ(line->PartCount(), 40);
  for (int i = 0; i < 40; ++i) {
    const int at = i % 2 ? 20 + i / 2 : 19 - i / 2;
    EXPECT_EQ(line->Part(at), made[static_cast<size_t>(i)].Get()) << i;
  }
  EXPECT_EQ(line->RemoveGeometries(5, -1), S_OK);
  EXPECT_EQ(line->PartCount(), 5);
}

}  // namespace
