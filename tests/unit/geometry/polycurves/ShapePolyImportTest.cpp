// The shape representation's buffer reader and writer: byte round trips of every polycurve
// type with every block, copied and attached; the export flags; the no-data rule; the hostile
// buffers the reader refuses while the geometry stays as it was; the point rebuilds, the
// envelope refresh over curves and Assign.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/KernelToleranceScope.h"
#include "support/PolyShapeBytes.h"
#include "vexa/circulararc.h"
#include "vexa/results.h"

using namespace KOVA;
using vxtest::Form;

namespace {

using Bytes = std::vector<unsigned char>;

// An element of a representation's array, which may lie at any byte offset.
template <class T>
T At(const T* array, size_t i) {
  T v;
  std::memcpy(&v, array + i, sizeof v);
  return v;
}

// One reference to a new polyline or polygon, released at the end.
template <class T>
struct PolyHolder {
  T* poly = new T(nullptr);
  ~PolyHolder() { static_cast<IGeometry*>(static_cast<IGeometry5*>(poly))->Release(); }
  IKOVAShape2* shape() { return static_cast<IKOVAShape2*>(poly); }
  ShapePolyBase* rep() { return poly->Shape(); }
  HRESULT Import(LONG flags, Bytes& b, LONG* read = nullptr) {
    LONG size = static_cast<LONG>(b.size());
    HRESULT hr = shape()->ImportFromKOVAShapeEx(flags, &size, b.data());
    if (read) *read = size;
    return hr;
  }
  Bytes Export(LONG flags, HRESULT* result = nullptr) {
    LONG size = 0;
    HRESULT hr = shape()->get_KOVAShapeSizeEx2(flags, &size);
    Bytes out(hr == S_OK ? static_cast<size_t>(size) : 0);
    if (hr == S_OK) {
      hr = shape()->ExportToKOVAShapeEx2(flags, &size, out.data());
      if (hr == S_OK) {
        EXPECT_EQ(size, static_cast<LONG>(out.size()));
      }
    }
    if (result) *result = hr;
    return out;
  }
};

// The record of the counter-clockwise arc of the ellipse of this rotation and ratio through
// both points, as the arc writes it.
void AddEllipticArcThrough(Form& f, int32_t index, WKSPoint from, WKSPoint to, double rotation, double ratio) {
  const double c = std::cos(rotation), s = std::sin(rotation);
  // Where the ellipse is a circle, the center lies on the bisector of the ends.
  auto toCircle = [&](WKSPoint p) { return WKSPoint{p.X * c + p.Y * s, (p.Y * c - p.X * s) / ratio}; };
  const WKSPoint a = toCircle(from), b = toCircle(to);
  const WKSPoint m{(a.X + b.X) / 2 - (b.Y - a.Y) / 4, (a.Y + b.Y) / 2 + (b.X - a.X) / 4};
  const WKSPoint center{m.X * c - m.Y * ratio * s, m.X * s + m.Y * ratio * c};
  EllipticArcImpl arc;
  {
    const KernelToleranceScope scope(10);  // the construction's, as the segment class opens one
    arc = EllipticArcImpl(center, from, to, rotation, ratio, kovaArcCounterClockwise, true);
  }
  ASSERT_FALSE(arc.IsEmpty());
  double d[EllipticArcImpl::c_RecordDoubles];
  ULONG flags = 0;
  ASSERT_TRUE(arc.QuerySettledRecord(from, to, d, flags));
  const double values[5] = {d[0], d[1], d[2], d[3], d[4]};
  vxtest::AddEllipticArc(f, index, values, flags);
}

// A three-part form of a kind with the blocks asked for: curves on the first two parts, their
// records as their segments write them (a reader keeps them so).
Form Sample(uint32_t type, bool z, bool m, bool curves, bool ids) {
  Form f;
  f.type = type;
  f.box[0] = -1;
  f.box[1] = -2;
  f.box[2] = 9;
  f.box[3] = 8;
  f.parts = {0, 4, 7};
  for (int i = 0; i < 10; ++i) {
    f.xy.push_back(i * 1.5 - 1);
    f.xy.push_back(i % 3 + 0.25);
  }
  f.z = z;
  f.m = m;
  f.ids = ids;
  if (z) {
    f.zRange[0] = 1;
    f.zRange[1] = 10;
    for (int i = 0; i < 10; ++i) f.zs.push_back(i + 1);
  }
  if (m) {
    f.mRange[0] = -DBL_MAX;  // a legacy empty range reads as NaN and is written back so
    f.mRange[1] = -DBL_MAX;
    for (int i = 0; i < 10; ++i) f.ms.push_back(i == 3 ? -DBL_MAX : i * 0.5);
  }
  if (ids)
    for (int i = 0; i < 10; ++i) f.idValues.push_back(100 + i);
  if (curves) {
    f.curves = true;
    vxtest::AddArc(f, 0, 0.5, 0.5, 8);  // counter-clockwise about (0.5, 0.5): the major arc
    vxtest::AddBezier(f, 2, 1, 1, 2, 2);
    AddEllipticArcThrough(f, 5, {6.5, 2.25}, {8, 0.25}, 0.5, 0.5);
  }
  return f;
}

struct RoundTripCase {
  const char* name;
  uint32_t type;
  bool z, m, curves, ids;
};

const RoundTripCase c_roundTrips[] = {
    {"polyline", 3, false, false, false, false},
    {"polylineZ", 10, true, false, false, false},
    {"polylineZM", 13, true, true, false, false},
    {"polylineM", 23, false, true, false, false},
    {"polygon", 5, false, false, false, false},
    {"polygonZ", 19, true, false, false, false},
    {"polygonZM", 15, true, true, false, false},
    {"polygonM", 25, false, true, false, false},
    {"generalPolylineIDs", 50 | vxtest::kIDs, false, false, false, true},
    {"generalPolylineAll", 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs, true, true, true,
     true},
    {"generalPolylineCurvesM", 50 | vxtest::kM | vxtest::kCurves, false, true, true, false},
    {"generalPolygonCurves", 51 | vxtest::kCurves, false, false, true, false},
    {"generalPolygonAll", 51 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs, true, true, true,
     true},
    {"generalPolygonZIDs", 51 | vxtest::kZ | vxtest::kIDs, true, false, false, true},
};

template <class T>
void CheckRoundTrip(const RoundTripCase& c, LONG importFlags) {
  SCOPED_TRACE(std::string(c.name) + " import flags " + std::to_string(importFlags));
  Bytes in = vxtest::Build(Sample(c.type, c.z, c.m, c.curves, c.ids));
  const Bytes original = in;
  PolyHolder<T> p;
  LONG read = 0;
  ASSERT_EQ(p.Import(importFlags, in, &read), S_OK);
  EXPECT_EQ(read, static_cast<LONG>(in.size()));
  EXPECT_EQ(in, original) << "the caller's buffer is never written";
  EXPECT_EQ(p.Export(kovaShapeExportTrueCurves), original);
  // Blocks and the type word read back from the written buffer's offsets.
  LONG type = 0, modifiers = 0, at = 0;
  ASSERT_EQ(p.shape()->QueryKOVAShapeType(&type, &modifiers), S_OK);
  const uint32_t word = static_cast<uint32_t>(type) | static_cast<uint32_t>(modifiers);
  EXPECT_EQ(word, c.type);
  size_t expected = 44 + 4 * 3 + 16 * 10;
  const uint32_t bits[4] = {vxtest::kZ, vxtest::kM, vxtest::kCurves, vxtest::kIDs};
  const bool present[4] = {c.z, c.m, c.curves, c.ids};
  const size_t blockBytes[4] = {16 + 80, 16 + 80, 4 + 28 + 40 + 52, 40};
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(p.shape()->GetModifierOffset(static_cast<LONG>(bits[k]), &at), S_OK);
    EXPECT_EQ(at, present[k] ? static_cast<LONG>(expected) : -1) << k;
    if (present[k]) expected += blockBytes[k];
  }
  EXPECT_EQ(expected, original.size());
  // A copy of an attached geometry owns its block.
  IClone* copy = nullptr;
  ASSERT_EQ(static_cast<IClone*>(p.poly)->Clone(&copy), S_OK);
  in.assign(in.size(), 0xEE);
  T* other = static_cast<T*>(static_cast<IClone*>(copy));
  LONG size = static_cast<LONG>(original.size());
  Bytes again(original.size());
  EXPECT_EQ(static_cast<IKOVAShape2*>(other)->ExportToKOVAShapeEx2(kovaShapeExportTrueCurves, &size, again.data()),
            S_OK);
  EXPECT_EQ(again, original);
  copy->Release();
}

TEST(ShapePolyImport, EveryTypeRoundTripsByteForByteCopiedAndAttached) {
  for (const RoundTripCase& c : c_roundTrips) {
    const bool polygon = (c.type & 0xFF) == 5 || (c.type & 0xFF) == 19 || (c.type & 0xFF) == 15 ||
                         (c.type & 0xFF) == 25 || (c.type & 0xFF) == 51;
    for (LONG flags : {0, 2, 4, 0x400 | 0x100}) {
      if (polygon)
        CheckRoundTrip<Polygon>(c, flags);
      else
        CheckRoundTrip<Polyline>(c, flags);
    }
  }
}

// What each export flag leaves out of an all-blocks polyline, and the type word it then writes.
TEST(ShapePolyImport, ExportFlagsChooseBlocksAndTypeWord) {
  struct Case {
    LONG flags;
    uint32_t word;
    size_t size;
  } cases[] = {
      {kovaShapeExportTrueCurves, 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs, 572},
      {kovaShapeExportTrueCurves | 16, 50 | vxtest::kM | vxtest::kCurves | vxtest::kIDs, 476},
      {kovaShapeExportTrueCurves | 64, 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves, 532},
      {kovaShapeExportTrueCurves | 64 | 2, 13, 408},
      {4 | 64 | 32, 10, 312},
      {16 | 32 | 64 | 4, 3, 216},
      {0x800 | 1 | 128 | 256 | 512 | 1024, 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs,
       572},
  };
  Bytes in = vxtest::Build(
      Sample(50 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs, true, true, true, true));
  PolyHolder<Polyline> p;
  ASSERT_EQ(p.Import(0, in), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The shape representation itself leaves the curve block out under a dense flag.
    LONG size = 0;
    ASSERT_EQ(p.rep()->get_KOVAShapeSizeEx2(c.flags, &size), S_OK);
    EXPECT_EQ(static_cast<size_t>(size), c.size);
    Bytes out(c.size);
    ASSERT_EQ(p.rep()->ExportToKOVAShapeEx2(c.flags, &size, out.data()), S_OK);
    uint32_t word = 0;
    std::memcpy(&word, out.data(), 4);
    EXPECT_EQ(word, c.word);
    LONG type = 0, modifiers = 0;
    p.rep()->QueryKOVAShapeType(&type, &modifiers);
    EXPECT_EQ(static_cast<uint32_t>(type) | static_cast<uint32_t>(modifiers), c.word);
  }
  LONG size = 0;
  EXPECT_EQ(p.shape()->get_KOVAShapeSizeEx2(0x1000, &size), E_INVALIDARG);
  Bytes out(572);
  size = 571;
  EXPECT_EQ(p.shape()->ExportToKOVAShapeEx2(kovaShapeExportTrueCurves, &size, out.data()), E_INVALIDARG)
      << "the room is checked before a byte is written";
  EXPECT_EQ(out, Bytes(572, 0));
}

// Legacy no-data values read as NaN; the writer puts the most negative double back, or NaN
// under flag 8. An attached buffer holding them is copied, never written.
TEST(ShapePolyImport, NoDataValuesReadAsNaNAndWriteEitherWay) {
  Bytes in = vxtest::Build(Sample(23, false, true, false, false));
  const Bytes original = in;
  PolyHolder<Polyline> p;
  ASSERT_EQ(p.Import(kovaShapeImportAttach, in), S_OK);
  EXPECT_EQ(in, original);
  EXPECT_TRUE(p.rep()->m_ownsMemory);
  EXPECT_TRUE(std::isnan(At(p.rep()->m_ms, 3)));
  EXPECT_TRUE(std::isnan(p.rep()->m_mRange[0]));
  EXPECT_EQ(p.Export(0), original);
  const Bytes kept = p.Export(kovaShapeExportNoNaNReplace);
  const size_t mAt = 44 + 12 + 160;
  EXPECT_TRUE(std::isnan(vxtest::GetD(kept, mAt)));
  EXPECT_TRUE(std::isnan(vxtest::GetD(kept, mAt + 16 + 3 * 8)));
  EXPECT_EQ(vxtest::GetD(kept, mAt + 16 + 4 * 8), 2.0);
}

TEST(ShapePolyImport, NullShapeOnePointAndImpliedCurves) {
  {
    Bytes in = vxtest::Build(Sample(15, true, true, false, false));
    PolyHolder<Polygon> p;
    ASSERT_EQ(p.Import(0, in), S_OK);
    Bytes null = {0, 0, 0, 0, 0xAA};
    LONG read = 0;
    EXPECT_EQ(p.Import(0, null, &read), S_OK);
    EXPECT_EQ(read, 4);
    const Bytes out = p.Export(0);
    ASSERT_EQ(out.size(), 44u);
    EXPECT_EQ(out[0], 5);
  }
  {
    Form f;
    f.type = 3;
    f.parts = {0};
    f.xy = {1, 2};
    Bytes in = vxtest::Build(f);
    PolyHolder<Polyline> p;
    EXPECT_EQ(p.Import(0, in), VX_E_ONE_POINT);
    EXPECT_EQ(p.rep()->m_pointCount, 1) << "the point stays loaded";
    VARIANT_BOOL simple = VARIANT_TRUE;
    EXPECT_EQ(p.rep()->get_IsKnownSimple(&simple), S_FALSE);
  }
  {
    // A general word without modifier bits is an older writer's: a curve count follows.
    Form f = Sample(51, false, false, true, false);
    Bytes in = vxtest::Build(f);
    PolyHolder<Polygon> p;
    ASSERT_EQ(p.Import(0, in), S_OK);
    EXPECT_EQ(p.rep()->m_typeWord, 51u | vxtest::kCurves);
    EXPECT_EQ(p.rep()->m_curveCount, 3);
  }
  {
    // Types 13 and 15 may end before their M block; such a geometry has no M.
    Form f = Sample(13, true, false, false, false);
    Bytes in = vxtest::Build(f);
    PolyHolder<Polyline> p;
    LONG read = 0;
    ASSERT_EQ(p.Import(0, in, &read), S_OK);
    EXPECT_EQ(read, static_cast<LONG>(in.size()));
    EXPECT_EQ(p.rep()->m_ms, nullptr);
    LONG awareness = 0;
    p.rep()->get_AttributeAwareness(&awareness);
    EXPECT_EQ(awareness, kovaAttrZ);
    in[0] = 10;
    EXPECT_EQ(p.Export(0), in);
  }
}

// Hostile buffers: each is refused with its code, and the geometry keeps what it held.
TEST(ShapePolyImport, HostileBuffersAreRefusedAndLeaveTheGeometry) {
  const Form base = Sample(50 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs, true, true,
                           true, true);
  const Bytes good = vxtest::Build(base);
  const size_t curveAt = 44 + 12 + 160 + 96 + 96;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
    HRESULT hr;
  };
  const HRESULT wrong = VX_E_WRONG_TYPE;
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, wrong},
      {"type word only", [](Bytes& b) { b.resize(3); }, wrong},
      {"header cut", [](Bytes& b) { b.resize(43); }, wrong},
      {"unknown type", [](Bytes& b) { b[0] = 7; }, wrong},
      {"multipoint type", [](Bytes& b) { b[0] = 8; }, wrong},
      {"polygon type", [](Bytes& b) { b[0] = 51; }, wrong},
      {"negative parts", [](Bytes& b) { vxtest::PutI32(b, 36, -1); }, wrong},
      {"negative points", [](Bytes& b) { vxtest::PutI32(b, 40, -1); }, wrong},
      {"huge points", [](Bytes& b) { vxtest::PutI32(b, 40, 0x7FFFFFFF); }, wrong},
      {"huge parts", [](Bytes& b) { vxtest::PutI32(b, 36, 0x7FFFFFFF); }, wrong},
      {"points without parts", [](Bytes& b) { vxtest::PutI32(b, 36, 0); }, wrong},
      {"first start not 0", [](Bytes& b) { vxtest::PutI32(b, 44, 1); }, wrong},
      {"decreasing starts", [](Bytes& b) { vxtest::PutI32(b, 52, 3); }, wrong},
      {"start past the points", [](Bytes& b) { vxtest::PutI32(b, 52, 11); }, wrong},
      {"negative curve count", [=](Bytes& b) { vxtest::PutI32(b, curveAt, -1); }, wrong},
      {"curve count past the buffer",
       [=](Bytes& b) {
         vxtest::PutI32(b, curveAt, 40);
         b.resize(curveAt + 4 + 28 + 40 + 52);  // the IDs cut off
       },
       wrong},
      // What follows the records reads as one more: the IDs 100, 101 are no curve type.
      {"curve count past the section", [=](Bytes& b) { vxtest::PutI32(b, curveAt, 4); }, E_FAIL},
      {"curve type unknown", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4 + 28 + 4, 2); }, E_FAIL},
      {"curve index negative", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4, -1); }, wrong},
      {"curve indices not ascending", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4 + 28, 0); }, wrong},
      {"curve on the last point", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4 + 28 + 40, 9); }, wrong},
      {"curve across parts", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4 + 28, 3); }, wrong},
      {"ids cut", [](Bytes& b) { b.pop_back(); }, wrong},
      {"curves cut", [=](Bytes& b) { b.resize(curveAt + 4 + 30); }, wrong},
      {"z block cut", [](Bytes& b) { b.resize(44 + 12 + 160 + 50); }, wrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolyHolder<Polyline> p;
    Bytes first = good;
    ASSERT_EQ(p.Import(0, first), S_OK);
    Bytes bad = good;
    c.spoil(bad);
    for (LONG flags : {0, 4}) {
      EXPECT_EQ(p.Import(flags, bad), c.hr);
      EXPECT_EQ(p.Export(kovaShapeExportTrueCurves), good);
    }
  }
  PolyHolder<Polyline> p;
  Bytes bad = good;
  vxtest::PutI32(bad, curveAt + 4 + 28 + 4, 9);
  LONG read = 0;
  EXPECT_EQ(p.Import(0, bad, &read), E_FAIL);
  EXPECT_EQ(read, static_cast<LONG>(curveAt + 4 + 28)) << "the size points at the unknown record";
  read = static_cast<LONG>(good.size());
  bad = good;
  EXPECT_EQ(p.shape()->ImportFromKOVAShapeEx(8, &read, bad.data()), E_INVALIDARG);
  EXPECT_EQ(read, 0);
}

// A record is kept as its segment writes it again, which is what the parts write: flag bits
// that a reading recomputes or ignores, and an elliptic arc's semi-major axis, which a reading
// takes from the ends. Attached, such a buffer is read into a copy, the caller's left alone.
TEST(ShapePolyImport, RecordsAreKeptAsTheirSegmentsWriteThem) {
  const Bytes written = vxtest::Build(Sample(50 | vxtest::kCurves, false, false, true, false));
  const size_t curveAt = 44 + 12 + 160;
  const size_t arcFlags = curveAt + 4 + 24, ellipseAxis = curveAt + 4 + 28 + 40 + 32;
  struct {
    const char* name;
    std::function<void(Bytes&)> spoil;
  } const cases[] = {
      {"cache and foreign flag bits", [=](Bytes& b) { vxtest::PutU32(b, arcFlags, 8 | 2 | 4 | 0xAB000000u); }},
      {"derived flag bits", [=](Bytes& b) { vxtest::PutU32(b, arcFlags, 8 | 16); }},
      {"semi-major axis", [=](Bytes& b) {
         const double a = vxtest::GetD(b, ellipseAxis) * 1.5;
         std::memcpy(&b[ellipseAxis], &a, 8);
       }},
  };
  for (const auto& c : cases) {
    for (LONG flags : {0, 4}) {
      SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
      Bytes in = written;
      c.spoil(in);
      const Bytes given = in;
      PolyHolder<Polyline> p;
      ASSERT_EQ(p.Import(flags, in), S_OK);
      EXPECT_EQ(in, given);
      EXPECT_TRUE(p.rep()->m_ownsMemory);
      EXPECT_EQ(p.Export(kovaShapeExportTrueCurves), written);
    }
  }
}

TEST(ShapePolyImport, ArcRecordsTakeTheOlderFormWithoutTrueCurves) {
  Form f;
  f.type = 50 | vxtest::kCurves;
  f.parts = {0};
  f.xy = {0, 0, 2, 0};
  f.curves = true;
  vxtest::AddArc(f, 0, 1, 1, 128 | 16);  // the interior-point form: the half circle through (1, 1)
  Bytes in = vxtest::Build(f);
  PolyHolder<Polyline> p;
  ASSERT_EQ(p.Import(0, in), S_OK);
  EXPECT_EQ(p.Export(kovaShapeExportTrueCurves), in);
  const Bytes older = p.Export(0);
  ASSERT_EQ(older.size(), in.size());
  const size_t body = 44 + 4 + 32 + 4 + 8;
  EXPECT_DOUBLE_EQ(vxtest::GetD(older, body), 1.0);
  EXPECT_NEAR(vxtest::GetD(older, body + 8), 0.0, 1e-12);
  uint32_t flags = 0;
  std::memcpy(&flags, &older[body + 16], 4);
  EXPECT_EQ(flags & 128u, 0u) << "the center form";
  // The envelope refresh takes in the arc's top, beyond its points.
  ASSERT_EQ(p.rep()->UpdateEnvelope(), S_OK);
  EXPECT_NEAR(p.rep()->m_envelope.YMax, 1.0, 1e-12);
  EXPECT_NEAR(p.rep()->m_envelope.XMax, 2.0, 1e-12);
}

TEST(ShapePolyImport, SetWKSPointsWithAttributesBuildsOnePart) {
  PolyHolder<Polygon> p;
  WKSPoint pts[3] = {{0, 0}, {0, 4}, {3, 0}};
  double zs[3] = {c_WKSNaN, 5, 2};
  LONG ids[3] = {7, 8, 9};
  LONG indices[3] = {2, 1, 0};
  ASSERT_EQ(p.rep()->SetWKSPointsWithAttributes(3, pts, true, zs, nullptr, ids, indices), S_OK);
  ShapePolyBase& s = *p.rep();
  ASSERT_EQ(s.m_pointCount, 4);
  EXPECT_EQ(At(s.m_points, 3).X, 0);
  EXPECT_EQ(At(s.m_zs, 0), 2);
  EXPECT_EQ(At(s.m_zs, 3), 2) << "the closing point repeats the first values";
  EXPECT_EQ(At(s.m_ids, 3), 9);
  EXPECT_EQ(s.m_zRange[0], 2);
  EXPECT_EQ(s.m_zRange[1], 5) << "the range skips empty values";
  EXPECT_EQ(s.m_envelope.XMax, 3);
  const Bytes out = p.Export(0);
  uint32_t word = 0;
  std::memcpy(&word, out.data(), 4);
  EXPECT_EQ(word, 51u | vxtest::kZ | vxtest::kIDs) << "the word follows the arrays";
  ASSERT_EQ(p.rep()->SetWKSPoints(3, pts), S_OK);
  EXPECT_EQ(p.Export(0).size(), 44u + 4 + 48);
  EXPECT_EQ(p.rep()->SetWKSPoints(-1, pts), E_INVALIDARG);
  EXPECT_EQ(p.rep()->m_pointCount, 3);
}

TEST(ShapePolyImport, AttachedBufferIsCopiedBeforeValuesChange) {
  // No legacy values: the attach keeps the caller's bytes in place.
  Form f = Sample(23, false, true, false, false);
  f.mRange[0] = 0;
  f.mRange[1] = 4.5;
  f.ms[3] = 1.5;
  Bytes in = vxtest::Build(f);
  PolyHolder<Polyline> p;
  ASSERT_EQ(p.Import(kovaShapeImportAttach, in), S_OK);
  EXPECT_FALSE(p.rep()->m_ownsMemory);
  // The owner broke the contract and wrote a legacy value: the translation still leaves it.
  const size_t at = 44 + 12 + 160 + 16 + 8 * 2;
  const double legacy = -DBL_MAX;
  std::memcpy(&in[at], &legacy, 8);
  const Bytes before = in;
  ASSERT_EQ(p.rep()->TranslateFromQZNaNs(), S_OK);
  EXPECT_EQ(in, before);
  EXPECT_TRUE(p.rep()->m_ownsMemory);
  EXPECT_TRUE(std::isnan(At(p.rep()->m_ms, 2)));
  in.assign(in.size(), 0);
  EXPECT_EQ(At(p.rep()->m_points, 9).X, 9 * 1.5 - 1);
}

TEST(ShapePolyImport, AssignCopiesThroughTheBufferAndChecksItsSource) {
  Bytes in = vxtest::Build(Sample(51 | vxtest::kZ | vxtest::kCurves, true, false, true, false));
  const Bytes original = in;
  PolyHolder<Polygon> source, target;
  ASSERT_EQ(source.Import(kovaShapeImportAttach, in), S_OK);
  ASSERT_EQ(target.rep()->Assign(static_cast<IClone*>(source.poly)), S_OK);
  in.assign(in.size(), 0);
  EXPECT_EQ(target.Export(kovaShapeExportTrueCurves), original);
  EXPECT_TRUE(target.rep()->m_ownsMemory);
  // A polyline is no polygon's source; the polygon keeps its geometry.
  PolyHolder<Polyline> line;
  const Bytes held = target.Export(kovaShapeExportTrueCurves);
  EXPECT_EQ(target.rep()->Assign(static_cast<IClone*>(line.poly)), VX_E_WRONG_TYPE);
  EXPECT_EQ(target.Export(kovaShapeExportTrueCurves), held);
  EXPECT_EQ(target.rep()->Assign(nullptr), E_POINTER);
}

}  // namespace

namespace {

// A second import of the same size reuses the block: the new values, nothing of the old.
TEST(ShapePolyImport, ReimportOfTheSameSizeTakesTheNewBuffer) {
  Form f = Sample(13, true, true, false, false);
  Bytes first = vxtest::Build(f);
  for (double& v : f.xy) v = -v;
  f.zs[9] = 77;
  Bytes second = vxtest::Build(f);
  PolyHolder<Polyline> p;
  ASSERT_EQ(p.Import(0, first), S_OK);
  const BYTE* block = p.rep()->m_memory;
  ASSERT_EQ(p.Import(0, second), S_OK);
  EXPECT_EQ(p.rep()->m_memory, block);
  EXPECT_TRUE(p.rep()->m_ownsMemory);
  EXPECT_EQ(p.Export(0), second);
  first.assign(first.size(), 0);
  EXPECT_EQ(p.Export(0), second);
}

}  // namespace

// Doubles are read in place only on their alignment: an owned block leads with what aligns
// them, and a caller's buffer whose points are not aligned is copied instead of attached.
TEST(ShapePolyImport, DoublesStandAlignedForEveryPartCount) {
  for (int parts : {1, 2, 3}) {
    SCOPED_TRACE(parts);
    Form f;
    f.type = 13;
    f.z = f.m = true;
    for (int i = 0; i < parts; ++i) f.parts.push_back(2 * i);
    for (int i = 0; i < 2 * parts; ++i) {
      f.xy.push_back(i), f.xy.push_back(-i);
      f.zs.push_back(i), f.ms.push_back(2 * i);
    }
    f.zRange[1] = f.mRange[1] = 2 * parts;
    Bytes in = vxtest::Build(f);  // heap bytes: aligned for doubles at their start
    const bool pointsAligned = (44 + 4 * parts) % 8 == 0;
    for (LONG flags : {LONG{0}, LONG{kovaShapeImportAttach}}) {
      PolyHolder<Polyline> p;
      ASSERT_EQ(p.Import(flags, in), S_OK);
      ShapePolyBase* s = p.rep();
      for (const void* a : {static_cast<const void*>(s->m_points), static_cast<const void*>(s->m_zs),
                            static_cast<const void*>(s->m_ms)})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(double), 0u);
      const bool inPlace = reinterpret_cast<const BYTE*>(s->m_points) == in.data() + 44 + 4 * parts;
      EXPECT_EQ(inPlace, flags != 0 && pointsAligned);
      EXPECT_EQ(s->m_ownsMemory, !inPlace);
      EXPECT_EQ(p.Export(0), in);
    }
  }
}
