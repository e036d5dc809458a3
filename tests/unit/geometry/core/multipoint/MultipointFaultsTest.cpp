// The multipoint's readers and edits when something goes wrong or comes in an unusual form:
// the empty multipoint's WKB (ours and GEOS's), Z records with M written without their M part,
// one emptiness rule for every reader, refused edits that change nothing (flags included),
// and copies that fail whole when a point cannot be copied.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "unit/geometry/core/multipoint/MultipointTesting.h"
#include "support/GeosBuild.h"
#include "support/TestStreams.h"
#include "vexa/platform/windows.h"

namespace {

using KOVA::Multipoint;
using Bytes = std::vector<BYTE>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using vxtest::core::Coords;
using vxtest::core::Mp;

template <class T>
void Put(Bytes& b, T v) {
  BYTE t[sizeof(T)];
  std::memcpy(t, &v, sizeof(T));
  b.insert(b.end(), t, t + sizeof(T));
}

bool PointEmpty(Multipoint* mp, LONG i) {
  IPoint* p = nullptr;
  EXPECT_EQ(mp->get_Point(i, &p), S_OK);
  if (!p) return false;
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  p->Release();
  return empty != VARIANT_FALSE;
}

bool HasErrorRecord() {
  IErrorInfo* info = nullptr;
  HRESULT hr = GetErrorInfo(0, &info);
  if (info) info->Release();
  return hr == S_OK && info;
}

Bytes ExportWkb(Multipoint* mp) {
  LONG n = 0;
  EXPECT_EQ(mp->get_WkbSize(&n), S_OK);
  Bytes b(static_cast<size_t>(n));
  EXPECT_EQ(mp->ExportToWkb(&n, b.data()), S_OK);
  return b;
}

// ---- The empty multipoint's WKB ---------------------------------------------------------------

class EmptyMultipointWkb : public ::testing::Test {
 protected:

  Bytes GeosWrite(GEOSGeometry* g) {
    GEOSWKBWriter* writer = GEOSWKBWriter_create_r(m_h);
    GEOSWKBWriter_setByteOrder_r(m_h, writer, GEOS_WKB_NDR);
    size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(m_h, writer, g, &n);
    Bytes out(wkb, wkb + n);
    GEOSFree_r(m_h, wkb);
    GEOSWKBWriter_destroy_r(m_h, writer);
    return out;
  }

  vxtest::Context m_h;
};

TEST_F(EmptyMultipointWkb, OwnExportAndGeosBytesReadBack) {
  const Bytes ours = Bytes{1, 4, 0, 0, 0, 0, 0, 0, 0};
  Mp empty;
  EXPECT_EQ(ExportWkb(empty.p), ours);

  const vxtest::Geom g(m_h, vxtest::ReadWkt(m_h, "MULTIPOINT EMPTY"));
  ASSERT_NE(g.get(), nullptr);
  const Bytes geos = GeosWrite(g);
  EXPECT_EQ(geos, ours);

  // Both read back as the empty multipoint, replacing the points there were.
  for (const Bytes& form : {ours, geos}) {
    Mp mp;
    WKSPoint old{7, 7};
    mp->AddWKSPoints(1, &old);
    Bytes in = form;
    LONG n = static_cast<LONG>(in.size());
    SetErrorInfo(0, nullptr);
    ASSERT_EQ(mp->ImportFromWkb(&n, in.data()), S_OK);
    EXPECT_EQ(n, 9);
    EXPECT_FALSE(HasErrorRecord());
    VARIANT_BOOL isEmpty = VARIANT_FALSE;
    EXPECT_EQ(mp->get_IsEmpty(&isEmpty), S_OK);
    EXPECT_EQ(isEmpty, VARIANT_TRUE);
    EXPECT_EQ(ExportWkb(mp.p), ours);
  }

  // GEOS reads our empty form as its empty multipoint.
  GEOSWKBReader* wkbReader = GEOSWKBReader_create_r(m_h);
  GEOSGeometry* back = GEOSWKBReader_read_r(m_h, wkbReader, ours.data(), ours.size());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GEOSGeomTypeId_r(m_h, back), GEOS_MULTIPOINT);
  EXPECT_EQ(GEOSisEmpty_r(m_h, back), 1);
  GEOSGeom_destroy_r(m_h, back);
  GEOSWKBReader_destroy_r(m_h, wkbReader);
}

// ---- Z records with M, written without the M part ------------------------------------------

// A type 18 record of the points (1,2) and (3,4) with Z 5 and 6, as the shapefile writers of
// other libraries write it: header, extent, count, points, Z range and Zs; the M range and Ms
// only when `withM`.
Bytes ZRecord(uint32_t type, bool withM) {
  Bytes b;
  Put<uint32_t>(b, type);
  for (double v : {1.0, 2.0, 3.0, 4.0}) Put(b, v);
  Put<int32_t>(b, 2);
  for (double v : {1.0, 2.0, 3.0, 4.0}) Put(b, v);
  for (double v : {5.0, 6.0, 5.0, 6.0}) Put(b, v);
  if (withM)
    for (double v : {7.0, 8.0, 7.0, 8.0}) Put(b, v);
  return b;
}

TEST(MultipointShape, ZRecordWithOptionalMPart) {
  struct Case {
    const char* name;
    Bytes bytes;
    HRESULT hr;
    LONG awareness;  // after a successful read
    LONG read;
  } cases[] = {
      {"Z and M", ZRecord(kovaShapeMultipointZM, true), S_OK, kovaAttrZ | kovaAttrM, 136},
      {"Z, no M part", ZRecord(kovaShapeMultipointZM, false), S_OK, kovaAttrZ, 104},
      // The record's length tells: an M part cut short is no M part, and the bytes read say so.
      {"Z, M part cut short", [] { Bytes b = ZRecord(kovaShapeMultipointZM, true); b.resize(120); return b; }(),
       S_OK, kovaAttrZ, 104},
      {"Z part cut short", [] { Bytes b = ZRecord(kovaShapeMultipointZM, false); b.pop_back(); return b; }(),
       E_INVALIDARG, 0, 0},
      // Only the plain Z-with-M type has an optional part; the general form names its blocks.
      {"general form naming M, no M part",
       ZRecord(static_cast<uint32_t>(kovaShapeGeneralMultipoint) | kovaShapeHasZs | kovaShapeHasMs, false),
       E_INVALIDARG, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mp mp;
    WKSPoint keep{9, 9};
    mp->AddWKSPoints(1, &keep);
    Bytes in = c.bytes;
    LONG n = static_cast<LONG>(in.size());
    ASSERT_EQ(mp->ImportFromKOVAShape(&n, in.data()), c.hr);
    if (FAILED(c.hr)) {
      ASSERT_EQ(Coords(mp.p).size(), 1u);
      EXPECT_EQ(Coords(mp.p)[0].X, 9);
      continue;
    }
    EXPECT_EQ(n, c.read);
    LONG aware = 0;
    mp->get_AttributeAwareness(&aware);
    EXPECT_EQ(aware, c.awareness);
    WKSPointZ z[2];
    ASSERT_EQ(mp->QueryWKSPointZs(0, 2, z), S_OK);
    EXPECT_EQ(z[0].X, 1);
    EXPECT_EQ(z[1].Y, 4);
    EXPECT_EQ(z[0].Z, 5);
    EXPECT_EQ(z[1].Z, 6);
    if (c.awareness & kovaAttrM) {
      double m = 0;
      mp->get_MMax(&m);
      EXPECT_EQ(m, 8);
    }
  }
}

// ---- One emptiness rule for every reader --------------------------------------------------------

TEST(MultipointReaders, PointWithXOrYNaNIsEmptyInEveryForm) {
  auto pointShape = [](double x, double y) {
    Bytes b;
    Put<uint32_t>(b, kovaShapePoint);
    Put(b, x);
    Put(b, y);
    return b;
  };
  auto multipointShape = [](double x, double y) {
    Bytes b;
    Put<uint32_t>(b, kovaShapeMultipoint);
    for (double v : {x, y, x, y}) Put(b, v);
    Put<int32_t>(b, 1);
    Put(b, x);
    Put(b, y);
    return b;
  };
  auto pointWkb = [](double x, double y) {
    Bytes b{1};
    Put<uint32_t>(b, 1);
    Put(b, x);
    Put(b, y);
    return b;
  };
  auto multipointWkb = [&](double x, double y) {
    Bytes b{1};
    Put<uint32_t>(b, 4);
    Put<uint32_t>(b, 1);
    Bytes p = pointWkb(x, y);
    b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  struct Form {
    const char* name;
    Bytes (*make)(double, double);
    bool wkb;
  };
  const Form forms[] = {
      {"point shape", +pointShape, false},
      {"multipoint shape", +multipointShape, false},
      {"point WKB", +pointWkb, true},
  };
  const struct {
    double x, y;
    bool empty;
  } coords[] = {{1, kNaN, true}, {kNaN, 1, true}, {kNaN, kNaN, true}, {1, 2, false}};
  auto check = [&](const char* name, const Bytes& bytes, bool wkb, bool expectEmpty) {
    SCOPED_TRACE(name);
    Mp mp;
    Bytes in = bytes;
    LONG n = static_cast<LONG>(in.size());
    ASSERT_EQ(wkb ? mp->ImportFromWkb(&n, in.data()) : mp->ImportFromKOVAShape(&n, in.data()), S_OK);
    LONG count = 0;
    mp->get_PointCount(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(PointEmpty(mp.p, 0), expectEmpty);
    // Writing a multipoint that holds an empty point succeeds without leaving a record.
    SetErrorInfo(0, nullptr);
    LONG size = 0;
    mp->get_KOVAShapeSize(&size);
    Bytes out(static_cast<size_t>(size));
    EXPECT_EQ(mp->ExportToKOVAShape(&size, out.data()), S_OK);
    EXPECT_EQ(ExportWkb(mp.p).size(), 30u);
    WKSEnvelope e;
    mp->QueryWKSEnvelope(&e);
    EXPECT_FALSE(HasErrorRecord());
  };
  for (const auto& c : coords) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    for (const Form& f : forms) check(f.name, f.make(c.x, c.y), f.wkb, c.empty);
    check("multipoint WKB", multipointWkb(c.x, c.y), true, c.empty);
  }
}

// ---- Refused edits change nothing ---------------------------------------------------------------

TEST(MultipointEdits, RefusedEditsLeavePointsAndFlags) {
  struct Case {
    const char* name;
    HRESULT (*edit)(Multipoint*);
    HRESULT hr;
  } cases[] = {
      {"AddPoint before 5",
       [](Multipoint* m) {
         IPoint* p = static_cast<IPoint*>(new KOVA::Point(9, 9, nullptr));
         VARIANT before;
         VariantInit(&before);
         V_VT(&before) = VT_I4;
         V_I4(&before) = 5;
         HRESULT hr = m->AddPoint(p, &before, nullptr);
         p->Release();
         return hr;
       },
       VX_E_INDEX_OUT_OF_RANGE},
      {"RemovePoints beyond the end", [](Multipoint* m) { return m->RemovePoints(1, 5); }, VX_E_INDEX_OUT_OF_RANGE},
      {"InsertWKSPoints at 9", [](Multipoint* m) { WKSPoint p{9, 9}; return m->InsertWKSPoints(9, 1, &p); },
       VX_E_INDEX_OUT_OF_RANGE},
      {"SetWKSPoints of -1", [](Multipoint* m) { WKSPoint p{9, 9}; return m->SetWKSPoints(-1, &p); },
       VX_E_INDEX_OUT_OF_RANGE},
      {"SetWKSPointZs of -1", [](Multipoint* m) { WKSPointZ p{9, 9, 9}; return m->SetWKSPointZs(-1, &p); },
       VX_E_INDEX_OUT_OF_RANGE},
      {"SetGeometries with a multipoint",
       [](Multipoint* m) {
         Mp other;
         IGeometry* g = static_cast<IGeometry5*>(other.p);
         return m->SetGeometries(1, &g);
       },
       VX_E_NOT_A_POINT},
      {"UpdatePoint at 3",
       [](Multipoint* m) {
         IPoint* p = static_cast<IPoint*>(new KOVA::Point(9, 9, nullptr));
         HRESULT hr = m->UpdatePoint(3, p);
         p->Release();
         return hr;
       },
       VX_E_INDEX_OUT_OF_RANGE},
      {"Scale about no origin", [](Multipoint* m) { return m->Scale(nullptr, 2, 2); }, E_POINTER},
      {"Assign from a point",
       [](Multipoint* m) {
         IClone* p = static_cast<IClone*>(new KOVA::Point(9, 9, nullptr));
         HRESULT hr = m->Assign(p);
         p->Release();
         return hr;
       },
       VX_E_WRONG_TYPE},
      {"Load of version 3",
       [](Multipoint* m) {
         IStream* s = nullptr;
         CreateStreamOnHGlobal(nullptr, TRUE, &s);
         const BYTE bytes[] = {3, 0, 40, 0, 0, 0};
         ULONG w = 0;
         s->Write(bytes, sizeof bytes, &w);
         LARGE_INTEGER zero{};
         s->Seek(zero, STREAM_SEEK_SET, nullptr);
         HRESULT hr = m->Load(s);
         s->Release();
         return hr;
       },
       E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mp mp;
    WKSPoint two[2] = {{1, 2}, {3, 4}};
    mp->AddWKSPoints(2, two);
    mp->put_IsKnownSimple(VARIANT_TRUE);
    mp->put_Changed(VARIANT_FALSE);
    EXPECT_EQ(c.edit(mp.p), c.hr);
    VARIANT_BOOL changed = VARIANT_TRUE, simple = VARIANT_FALSE;
    mp->get_Changed(&changed);
    mp->get_IsKnownSimple(&simple);
    EXPECT_EQ(changed, VARIANT_FALSE);
    EXPECT_EQ(simple, VARIANT_TRUE);
    std::vector<WKSPoint> got = Coords(mp.p);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].X, 1);
    EXPECT_EQ(got[1].Y, 4);
  }
}

// ---- Copies fail whole --------------------------------------------------------------------------

// A point that cannot be copied, as one whose memory has run out.
class UncopyablePoint : public KOVA::Point {
 public:
  UncopyablePoint() : KOVA::Point(5, 6, nullptr) {}
  HRESULT Clone(IClone** copy) override {
    if (copy) *copy = nullptr;
    return E_OUTOFMEMORY;
  }
};

TEST(MultipointCopies, PointThatCannotBeClonedFailsTheCopy) {
  Mp mp;
  WKSPoint first{1, 2};
  mp->AddWKSPoints(1, &first);
  IPoint* odd = static_cast<IPoint*>(new UncopyablePoint);
  ASSERT_EQ(mp->AddPoint(odd, nullptr, nullptr), S_OK);
  odd->Release();

  IClone* copy = reinterpret_cast<IClone*>(&copy);
  EXPECT_EQ(mp->Clone(&copy), E_OUTOFMEMORY);
  EXPECT_EQ(copy, nullptr);

  // The collection's own copies throw and leave the target as it was.
  EXPECT_THROW(KOVA::PointCollectionImpl{mp->Points()}, std::bad_alloc);
  EXPECT_THROW(Multipoint{*mp.p}, std::bad_alloc);
  KOVA::PointCollectionImpl target;
  WKSPoint kept{7, 8};
  target.InsertWKSPoints(-1, 1, &kept);
  EXPECT_THROW(target = mp->Points(), std::bad_alloc);
  ASSERT_EQ(target.Count(), 1);
  WKSPoint got{};
  target.QueryWKSPoints(0, 1, &got);
  EXPECT_EQ(got.X, 7);

  // Without the odd point the copy is whole and shares no point object.
  ASSERT_EQ(mp->RemovePoints(1, 1), S_OK);
  KOVA::PointCollectionImpl whole(mp->Points());
  ASSERT_EQ(whole.Count(), 1);
  EXPECT_NE(whole.PointAt(0), mp->Points().PointAt(0));
}

// ---- Points that cannot be made --------------------------------------------------------------

// Fails the k-th point made for every k along each path that makes three points: the path
// answers E_OUTOFMEMORY and leaves the multipoint as it was (and, under LSan, leaks nothing).
TEST(MultipointMemory, FailingPointLeavesTheMultipointAsItWas) {
  Mp source;
  source->put_ZAware(VARIANT_TRUE);
  WKSPointZ three[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  source->AddWKSPointZs(3, three);
  const Bytes wkb = ExportWkb(source.p);
  LONG size = 0;
  source->get_KOVAShapeSize(&size);
  Bytes shape(static_cast<size_t>(size));
  source->ExportToKOVAShape(&size, shape.data());

  struct Path {
    const char* name;
    HRESULT (*run)(Multipoint*, Multipoint* source, const Bytes& wkb, const Bytes& shape);
  } paths[] = {
      {"AddWKSPointZs",
       [](Multipoint* m, Multipoint*, const Bytes&, const Bytes&) {
         WKSPointZ p[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
         return m->AddWKSPointZs(3, p);
       }},
      {"SetWKSPoints",
       [](Multipoint* m, Multipoint*, const Bytes&, const Bytes&) {
         WKSPoint p[3] = {{1, 2}, {4, 5}, {7, 8}};
         return m->SetWKSPoints(3, p);
       }},
      {"ImportFromWkb",
       [](Multipoint* m, Multipoint*, const Bytes& wkb, const Bytes&) {
         Bytes in = wkb;
         LONG n = static_cast<LONG>(in.size());
         return m->ImportFromWkb(&n, in.data());
       }},
      {"ImportFromKOVAShape",
       [](Multipoint* m, Multipoint*, const Bytes&, const Bytes& shape) {
         Bytes in = shape;
         LONG n = static_cast<LONG>(in.size());
         return m->ImportFromKOVAShape(&n, in.data());
       }},
      {"Assign", [](Multipoint* m, Multipoint* src, const Bytes&, const Bytes&) { return m->Assign(src); }},
  };
  for (const Path& path : paths) {
    for (LONG k = 0; k <= 3; ++k) {
      SCOPED_TRACE(testing::Message() << path.name << ", point " << k);
      Mp mp;
      WKSPoint keep{-1, -1};
      mp->AddWKSPoints(1, &keep);
      mp->put_Changed(VARIANT_FALSE);
      KOVA::PointCollectionImpl::FailNewPointAt(k);
      HRESULT hr = path.run(mp.p, source.p, wkb, shape);
      KOVA::PointCollectionImpl::FailNewPointAt(-1);
      VARIANT_BOOL changed = VARIANT_TRUE;
      mp->get_Changed(&changed);
      if (k == 3) {  // only three points are made: all of them were
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(changed, VARIANT_TRUE);
        continue;
      }
      EXPECT_EQ(hr, E_OUTOFMEMORY);
      EXPECT_EQ(changed, VARIANT_FALSE);
      std::vector<WKSPoint> got = Coords(mp.p);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].X, -1);
    }
  }

  // The constructor from coordinates throws, and releases the points it had made.
  WKSPoint xy[3] = {{1, 2}, {4, 5}, {7, 8}};
  for (LONG k = 0; k < 3; ++k) {
    KOVA::PointCollectionImpl::FailNewPointAt(k);
    EXPECT_THROW(KOVA::PointCollectionImpl(3, xy, nullptr, nullptr, nullptr, 0, nullptr), std::bad_alloc);
    KOVA::PointCollectionImpl::FailNewPointAt(-1);
  }
}

// Assigning from a collection that is not a multipoint goes through its interfaces, never a
// cast between them: any IPointCollection serves.
TEST(MultipointCopies, AssignFromAnyPointCollection) {
  Mp source;
  source->put_ZAware(VARIANT_TRUE);
  WKSPointZ pts[2] = {{1, 2, 3}, {4, 5, 6}};
  source->AddWKSPointZs(2, pts);
  Mp mp;
  mp->put_Changed(VARIANT_FALSE);
  ASSERT_EQ(mp->AssignFrom(static_cast<IPointCollection5*>(source.p)), S_OK);
  WKSPointZ got[2];
  ASSERT_EQ(mp->QueryWKSPointZs(0, 2, got), S_OK);
  EXPECT_EQ(got[1].Z, 6);
  VARIANT_BOOL changed = VARIANT_FALSE;
  mp->get_Changed(&changed);
  EXPECT_EQ(changed, VARIANT_TRUE);
  EXPECT_EQ(mp->AssignFrom(nullptr), E_POINTER);
  EXPECT_EQ(Coords(mp.p).size(), 2u);
}

}  // namespace
