/*
 * Checks an envelope's values, its box comparisons and its binary forms by calling it directly and
 * comparing the results exactly. Most cases build a small box, change or export it, and then look
 * at both the return code and what was left in the object, since refused calls must not alter it.
 * Shape, WKB and stream cases take bytes from a valid export, damage or shorten them, and feed
 * them back to an import. Equality cases also depend on the per-thread tolerances, which nested
 * scopes set and must put back. Spatial references made with new are held by the case itself,
 * which releases them at its end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "support/FakeSpatialReference.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/TestStreams.h"

using KOVA::ComPtr;
using KOVA::GetGlobals;
using KOVA::ThreadGlobals;
using KOVA::UnknownCoordinateSystem;

using KOVA::Envelope;

namespace {

// An envelope as a local object.
struct Local : Envelope {
  // Leaves the box empty, so a default Local serves as the empty envelope in the cases below.
  Local() : Envelope(static_cast<IUnknown*>(nullptr)) {}
  Local(double x0, double y0, double x1, double y1) : Envelope(x0, y0, x1, y1, nullptr) {}
};

// Asks for the size under the same flags, allocates exactly that, then trims to the count the
// export wrote back. A failed export gives an empty vector, so callers check the size before
// reading fields.
std::vector<BYTE> Export(Envelope& e, LONG flags, HRESULT* hr = nullptr) {
  LONG size = 0;
  e.get_KOVAShapeSizeEx2(flags, &size);
  std::vector<BYTE> b(static_cast<size_t>(size));
  LONG n = size;
  HRESULT r = e.ExportToKOVAShapeEx2(flags, &n, b.data());
  if (hr) *hr = r;
  b.resize(SUCCEEDED(r) ? static_cast<size_t>(n) : 0);
  return b;
}

// Copies the bytes out because fields may be unaligned: a double is read at offset 44, which is
// not a multiple of 8. The caller must make sure that offset plus the size of T lies within b.
template <class T>
T At(const std::vector<BYTE>& b, size_t offset) {
  T v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

TEST(EnvelopeData, EmptinessAwarenessAndCopies) {
  Local e(0, 0, 10, 10);
  e.put_ZAware(VARIANT_TRUE);
  e.PutZCoords(9, 2);  // ordered
  double lo, hi;
  e.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 9);

  // SetEmpty keeps awareness, empties the values.
  e.SetEmpty();
  // The awareness getters answer through the return code too: S_OK for yes, S_FALSE for no.
  // S_FALSE counts as a success code, so the exact value has to be compared.
  VARIANT_BOOL aware = VARIANT_FALSE;
  EXPECT_EQ(e.get_ZAware(&aware), S_OK);
  e.get_ZMin(&lo);
  EXPECT_TRUE(std::isnan(lo));
  // Starts at 0 so that the NaN afterwards proves the getter writes its output even when it
  // returns VX_E_EMPTY.
  double x = 0;
  EXPECT_EQ(e.get_XMin(&x), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(x));

  // Assign from an aware envelope copies the range; from an unaware one drops it; from an
  // empty one keeps this envelope's awareness.
  Local src(1, 1, 2, 2);
  src.put_ZAware(VARIANT_TRUE);
  src.PutZCoords(3, 4);
  Local dst(5, 5, 6, 6);
  ASSERT_EQ(dst.Assign(static_cast<IClone*>(&src)), S_OK);
  dst.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 4);
  // dst holds 3..4 at this point, so the null MinMax shows that the old range was removed and not
  // merely hidden.
  Local plain(0, 0, 1, 1);
  dst.Assign(static_cast<IClone*>(&plain));
  EXPECT_EQ(dst.MinMax(), nullptr);
  Local empty;
  src.Assign(static_cast<IClone*>(&empty));
  EXPECT_EQ(src.get_ZAware(&aware), S_OK);

  // Assign refuses a point.
  KOVA::Point p(WKSPoint{1, 2}, nullptr);
  EXPECT_EQ(dst.Assign(static_cast<IClone*>(&p)), VX_E_WRONG_TYPE);
}

// Entry 0 carries the minimum and entry 1 the maximum. The caller owns the array and frees it with
// CoTaskMemFree; clearing the envelope first proves that the array does not point into it.
TEST(EnvelopeData, MinMaxAttributesIsACopyThatOutlivesTheRecords) {
  Local e(0, 0, 1, 1);
  e.put_MAware(VARIANT_TRUE);
  e.PutMCoords(1, 5);
  _kovaPointAttributes* records = nullptr;
  ASSERT_EQ(e.get_MinMaxAttributes(&records), S_OK);
  ASSERT_NE(records, nullptr);
  e.ClearAttributesAndAwareness();  // the envelope's own records are gone
  EXPECT_EQ(records[0].m, 1);
  EXPECT_EQ(records[1].m, 5);
  EXPECT_EQ(records[0].awareness, kovaAttrM);
  CoTaskMemFree(records);
  // With no attributes left the call still succeeds but hands back null. The variable still held
  // the freed address, so null can only come from the call.
  ASSERT_EQ(e.get_MinMaxAttributes(&records), S_OK);
  EXPECT_EQ(records, nullptr);
}

TEST(EnvelopeAttributes, SettersAwarenessAndRanges) {
  Local e(0, 0, 1, 1);
  double lo, hi;
  // Setting one end of an undefined range sets both, giving 5..5. It does not turn awareness on:
  // get_ZAware below still says S_FALSE, so values and awareness are separate state.
  e.put_ZMin(5);
  e.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 5);
  VARIANT_BOOL aware = VARIANT_TRUE;
  EXPECT_EQ(e.get_ZAware(&aware), S_FALSE);
  e.PutZCoords(2, 3);
  e.put_ZMax(1);  // below ZMin: both move
  e.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1);

  EXPECT_EQ(e.put_AttributeAwareness(0x100), E_INVALIDARG);
  EXPECT_EQ(e.put_AttributeAwareness(0x10), S_OK);  // the ID bit is dropped
  LONG mask = -1;
  EXPECT_EQ(e.get_AttributeAwareness(&mask), S_FALSE);
  EXPECT_NE(e.MinMax(), nullptr);  // values kept
  Local fresh(0, 0, 1, 1);
  fresh.put_ZAware(VARIANT_TRUE);
  fresh.put_ZAware(VARIANT_FALSE);
  EXPECT_EQ(fresh.MinMax(), nullptr);  // an all-empty pair goes

  Local none;
  EXPECT_EQ(none.get_AttributeSimple(&mask), S_OK);
  EXPECT_EQ(mask, 0xD0);

  // Depth, offsets and expansion need awareness and a defined range.
  double depth;
  // Awareness is checked before the range: the unaware envelope gives VX_E_NOT_Z_AWARE, and once
  // aware but without values it gives VX_E_Z_RANGE_EMPTY.
  EXPECT_EQ(fresh.get_Depth(&depth), VX_E_NOT_Z_AWARE);
  fresh.put_ZAware(VARIANT_TRUE);
  EXPECT_EQ(fresh.OffsetZ(1), VX_E_Z_RANGE_EMPTY);
  // Each case starts from 0..10. Without ratio, d is added at both ends: 2 gives -2..12, while -10
  // would cross the ends to 10..0 and collapses to the centre, 5..5. With ratio, the length is
  // multiplied about the centre: 10 times 2 is 20 around 5, so -5..15.
  struct Case {
    double d;
    bool ratio;
    double lo, hi;
  } cases[] = {{-10, false, 5, 5}, {2, true, -5, 15}, {2, false, -2, 12}};
  for (const Case& c : cases) {
    fresh.PutZCoords(0, 10);
    ASSERT_EQ(fresh.ExpandZ(c.d, c.ratio ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    fresh.QueryZCoords(&lo, &hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
  fresh.PutZCoords(0, 10);
  // The depth is laid out around the centre without ordering the ends: centre 5 with half of -4
  // gives 5 + 2 = 7 below and 5 - 2 = 3 above. Unlike ExpandZ, a negative result is kept inverted.
  fresh.put_Depth(-4);
  fresh.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, 7);
  EXPECT_EQ(hi, 3);
}

TEST(EnvelopeAttributes, UnionAndIntersectOfRanges) {
  Local a(0, 0, 1, 1), b(0, 0, 1, 1);
  a.put_ZAware(VARIANT_TRUE);
  b.put_ZAware(VARIANT_TRUE);
  double lo, hi;
  a.PutZCoords(0, 5);
  b.PutZCoords(5, 9);
  // The ranges 0..5 and 5..9 share only the value 5, which counts as no overlap: the Z range
  // becomes undefined, not 5..5.
  a.Intersect(&b);
  a.QueryZCoords(&lo, &hi);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));  // only touching
  a.PutZCoords(0, 5);
  b.PutZCoords(3, 9);
  a.Intersect(&b);
  a.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 5);

  // 2D union with an unaware envelope leaves Z alone; with keepAware both awarenesses join.
  Local plain(-1, -1, 2, 2);
  a.Union(&plain);
  a.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, 3);
  Local m(0, 0, 1, 1);
  m.put_MAware(VARIANT_TRUE);
  m.PutMCoords(1, 2);
  a.UnionAttributes(&m, true);
  EXPECT_EQ(a.Awareness(), kovaAttrZ | kovaAttrM);

  // 3D union needs both Z aware and changes nothing when refused.
  WKSEnvelope before = a.Box();
  EXPECT_EQ(a.Union3D(&plain), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(std::memcmp(&before, &a.Box(), sizeof before), 0);
  Local c(5, 5, 6, 6);
  c.put_ZAware(VARIANT_TRUE);
  c.PutZCoords(-4, 1);
  // The ranges 3..5 and -4..1 do not meet, yet the union spans the gap and gives -4..5. The box
  // grows in the same call, from an XMax of 2 to 6.
  ASSERT_EQ(a.Union3D(&c), S_OK);
  a.QueryZCoords(&lo, &hi);
  EXPECT_EQ(lo, -4);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(a.Box().XMax, 6);
}

TEST(EnvelopeBox, CoordinatesScaleUnionAndIntersect) {
  Local e;
  // PutCoords orders the corners, so X 10..0 is stored as 0..10. The single setter below does not,
  // and leaves XMin 20 above XMax 10.
  e.PutCoords(10, 0, 0, 10);
  EXPECT_EQ(e.Box().XMin, 0);
  EXPECT_EQ(e.Box().XMax, 10);
  e.put_XMin(20);  // not normalized
  EXPECT_EQ(e.Box().XMin, 20);

  Local s(1, 0, 2, 1);
  KOVA::Point origin(WKSPoint{0, 0}, nullptr);
  // A factor of -1 mirrors X: 1 becomes -1 and 2 becomes -2. The ends must then be swapped, or
  // XMin would be the larger one.
  ASSERT_EQ(s.Scale(static_cast<IPoint*>(&origin), -1, 1), S_OK);
  EXPECT_EQ(s.Box().XMin, -2);
  EXPECT_EQ(s.Box().XMax, -1);
  EXPECT_EQ(s.Rotate(static_cast<IPoint*>(&origin), 1), VX_E_ROTATE_UNSUPPORTED);

  // Union with an empty envelope that carries a spatial reference adopts it.
  FakeSpatialReference* sr = new FakeSpatialReference;
  Envelope withSR(static_cast<ISpatialReference*>(sr));
  Local u(0, 0, 1, 1);
  // The empty operand adds nothing to the box, so XMax stays 1; only its spatial reference is
  // taken over.
  ASSERT_EQ(u.Union(&withSR), S_OK);
  ComPtr<ISpatialReference> got;
  u.get_SpatialReference(got.Address());
  EXPECT_NE(got.Get(), nullptr);
  EXPECT_EQ(u.Box().XMax, 1);
  sr->Release();

  Local empty, other(0, 0, 1, 1);
  // Intersecting with an empty envelope empties the result whichever side is the empty one.
  empty.Intersect(&other);
  EXPECT_TRUE(WKS::IsEmpty(empty.Box()));
  other.Intersect(&empty);
  EXPECT_TRUE(WKS::IsEmpty(other.Box()));

  // A marker address that must not be dereferenced or released. An index with no vertex returns
  // S_OK and leaves the output as it was, so callers cannot rely on it being set to null.
  IPoint* none = reinterpret_cast<IPoint*>(0x1);
  EXPECT_EQ(e.get_Vertex(7, &none), S_OK);
  EXPECT_EQ(none, reinterpret_cast<IPoint*>(0x1));
}

TEST(EnvelopeBox, LongitudeNormalizationWrapsOnlyAcrossTheCut) {
  struct Case {
    double x0, x1, longitude, e0, e1;
  } cases[] = {
      {-170, 170, -180, 170, 190},    // across the cut at 0: read the other way round
      {-20, -10, -180, -20, -10},     // before the cut: unchanged
      {10, 20, -180, -350, -340},     // wholly past the cut: back one turn, never 20..370
      {0, 10, -180, -360, -350},      // starting at the cut counts as past it
      {-10, 0, -180, -10, 0},         // ending at the cut: unchanged
      {730, 740, -180, -350, -340},   // several turns back
  };
  for (const Case& c : cases) {
    WKSEnvelope box{c.x0, 0, c.x1, 1};
    // Only X is moved, by whole turns of 360: 730..740 goes back three turns, 1080, to -350..-340.
    // For -170..170 the ends trade places: 170 becomes the start and -170 + 360 = 190 the end. The
    // last argument is 2e-7 converted from radians to degrees, about 1.15e-5.
    Envelope::NormalizeLongitudes(box, c.longitude, 180, 2e-7 * 180 / 3.14159265358979323846);
    EXPECT_EQ(box.XMin, c.e0) << c.x0 << ".." << c.x1;
    EXPECT_EQ(box.XMax, c.e1) << c.x0 << ".." << c.x1;
  }
}

TEST(EnvelopeEquality, TolerancesAndNestedScopes) {
  FakeSpatialReference* sr = new FakeSpatialReference;
  sr->xyTolerance = 0.5;
  // b differs from a by exactly the tolerance of 0.5 and still counts as equal; c, at 0.5001, does
  // not.
  Envelope a(0, 0, 10, 10, sr), b(0.5, 0, 10, 10, sr), c(0.5001, 0, 10, 10, sr);
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(a.IsEqual(static_cast<IClone*>(&b), &eq), S_OK);
  EXPECT_EQ(a.IsEqual(static_cast<IClone*>(&c), &eq), S_FALSE);
  {
    // An outer scope's tolerance does not decide; it is back afterwards.
    FakeSpatialReference* wide = new FakeSpatialReference;
    wide->xyTolerance = 1;
    KOVA::ToleranceScope outer(static_cast<ISpatialReference*>(wide), true, 0);
    EXPECT_EQ(a.IsEqual(static_cast<IClone*>(&c), &eq), S_FALSE);
    // IsEqual works under the envelope's own 0.5, so reading 1 here shows that it restored the
    // outer scope's value before returning.
    EXPECT_EQ(GetGlobals()->xyTolerance, 1);
    wide->Release();
  }
  // Empty envelopes are equal whatever their awareness; a point is not equal.
  Envelope e1(static_cast<ISpatialReference*>(sr)), e2(static_cast<ISpatialReference*>(sr));
  e1.put_ZAware(VARIANT_TRUE);
  EXPECT_EQ(e1.IsEqual(static_cast<IClone*>(&e2), &eq), S_OK);
  KOVA::Point p(WKSPoint{0, 0}, sr);
  // Comparing with another geometry type is an ordinary no, S_FALSE, whereas Assign treats the
  // same mismatch as an error.
  EXPECT_EQ(a.IsEqual(static_cast<IClone*>(&p), &eq), S_FALSE);
  // Equal boxes without any tolerance source are still equal.
  Local n1(1, 2, 3, 4), n2(1, 2, 3, 4);
  EXPECT_EQ(n1.IsEqual(static_cast<IClone*>(&n2), &eq), S_OK);
  sr->Release();
}

TEST(EnvelopeEquality, NestedScopesNeitherDecideNorStayChanged) {
  FakeSpatialReference* sr = new FakeSpatialReference;
  sr->xyTolerance = 0.5;
  sr->zTolerance = 0.1;
  FakeSpatialReference* wide = new FakeSpatialReference;
  wide->xyTolerance = 2;
  wide->zTolerance = 1;
  FakeSpatialReference* narrow = new FakeSpatialReference;
  narrow->xyTolerance = 1e-6;
  narrow->zTolerance = 1e-6;
  Envelope a(0, 0, 10, 10, sr), b(0, 0.5, 10, 10, sr), c(0, 0, 10, 11, sr);
  ThreadGlobals* g = GetGlobals();
  // This may be NaN when no scope is active. NaN never compares equal to itself, which is why the
  // final check has a separate isnan branch.
  const double xyBefore = g->xyTolerance;
  // Also checks that the return code and the output flag agree on every comparison made through
  // it.
  auto equal = [](Envelope& x, Envelope& y) {
    VARIANT_BOOL eq = VARIANT_FALSE;
    HRESULT hr = x.IsEqual(static_cast<IClone*>(&y), &eq);
    EXPECT_EQ(hr == S_OK, eq == VARIANT_TRUE);
    return eq == VARIANT_TRUE;
  };
  {
    // Passing kovaAttrZ makes the scope set the Z tolerance as well; the checks after the inner
    // block read both values back as 2 and 1.
    KOVA::ToleranceScope outer(static_cast<ISpatialReference*>(wide), true, kovaAttrZ);
    EXPECT_TRUE(equal(a, b));
    EXPECT_FALSE(equal(a, c));  // 1 apart: within the outer scope's 2, not the envelope's 0.5
    {
      KOVA::ToleranceScope inner(static_cast<ISpatialReference*>(narrow), true, kovaAttrZ);
      EXPECT_TRUE(equal(a, b));  // 0.5 apart: not within the inner 1e-6, within the envelope's own
      EXPECT_FALSE(equal(a, c));
      EXPECT_EQ(g->xyTolerance, 1e-6);
    }
    EXPECT_EQ(g->xyTolerance, 2);
    EXPECT_EQ(g->zTolerance, 1);

    // Z ranges compare under the Z tolerance in force: the scopes decide that, not the box.
    a.put_ZAware(VARIANT_TRUE);
    b.put_ZAware(VARIANT_TRUE);
    a.PutZCoords(0, 5);
    // The Z minimums are 0.5 apart. The outer scope's 1 accepts that and the inner 1e-6 refuses
    // it. The envelopes' own spatial reference has a zTolerance of 0.1, which would have refused
    // it in both places.
    b.PutZCoords(0.5, 5);
    EXPECT_TRUE(equal(a, b));
    {
      KOVA::ToleranceScope inner(static_cast<ISpatialReference*>(narrow), true, kovaAttrZ);
      EXPECT_FALSE(equal(a, b));
    }
    EXPECT_TRUE(equal(a, b));
  }
  EXPECT_TRUE(g->xyTolerance == xyBefore || (std::isnan(g->xyTolerance) && std::isnan(xyBefore)));
  narrow->Release();
  wide->Release();
  sr->Release();
}

TEST(EnvelopeShape, SizesTypesAndOffsets) {
  Local e(0, 0, 10, 5);
  e.put_ZAware(VARIANT_TRUE);
  e.PutZCoords(1, 2);
  std::vector<BYTE> b = Export(e, 0);
  ASSERT_EQ(b.size(), 184u);
  EXPECT_EQ(At<uint32_t>(b, 0), 19u);
  LONG off = 0;
  // The answer describes the latest export, not the envelope's present state. Nothing but the
  // export flags changes between the two queries, yet the offset goes from 128 to -1 once Z has
  // been stripped. Ask right after the export concerned.
  e.GetModifierOffset(static_cast<LONG>(0x80000000u), &off);
  EXPECT_EQ(off, 128);
  b = Export(e, kovaShapeExportStripZs);
  ASSERT_EQ(b.size(), 128u);
  EXPECT_EQ(At<uint32_t>(b, 0), 5u);
  e.GetModifierOffset(static_cast<LONG>(0x80000000u), &off);
  EXPECT_EQ(off, -1);
  EXPECT_EQ(e.GetModifierOffset(1, &off), E_INVALIDARG);

  // Empty and Z aware: 100 bytes, no-data values, read back as an undefined range.
  Local empty;
  empty.put_ZAware(VARIANT_TRUE);
  b = Export(empty, 0);
  // The Z block takes 56 bytes in both forms: 184 - 128 for a box and 100 - 44 for an empty one.
  // It therefore starts at offset 44 here, where the first value is read.
  ASSERT_EQ(b.size(), 100u);
  EXPECT_EQ(At<double>(b, 44), -DBL_MAX);
  // Starts with a box and no Z, so the import has to clear the one and switch on the other.
  Local back(3, 3, 4, 4);
  LONG n = static_cast<LONG>(b.size());
  ASSERT_EQ(back.ImportFromKOVAShape(&n, b.data()), S_OK);
  EXPECT_EQ(n, 100);
  EXPECT_TRUE(WKS::IsEmpty(back.Box()));
  EXPECT_EQ(back.Awareness(), kovaAttrZ);
  double lo;
  back.get_ZMin(&lo);
  EXPECT_TRUE(std::isnan(lo));

  // Without NaN replacement NaN stays NaN.
  b = Export(empty, kovaShapeExportNoNaNReplace);
  EXPECT_TRUE(std::isnan(At<double>(b, 44)));

  // A non-empty type 5 buffer keeps the target's Z; an empty one drops its attributes.
  Local plain(1, 1, 2, 2);
  b = Export(plain, 0);
  n = static_cast<LONG>(b.size());
  ASSERT_EQ(e.ImportFromKOVAShape(&n, b.data()), S_OK);
  EXPECT_EQ(e.Awareness(), kovaAttrZ);
  Local none;
  std::vector<BYTE> eb = Export(none, 0);
  n = static_cast<LONG>(eb.size());
  ASSERT_EQ(e.ImportFromKOVAShape(&n, eb.data()), S_OK);
  EXPECT_EQ(e.MinMax(), nullptr);
}

TEST(EnvelopeShape, ExportsRefuseSmallBuffersAndImportsCheckWhatTheyRead) {
  Local e(0, 0, 10, 5);
  e.put_MAware(VARIANT_TRUE);
  e.PutMCoords(1, 2);
  std::vector<BYTE> buf(300, 0xAB);
  // Z or M takes the export to 184 bytes. On refusal the count is set to 0 and the 0xAB filling
  // stays, so the size must be checked before the first write.
  LONG n = 183;  // one byte short of 128 + 56
  EXPECT_EQ(e.ExportToKOVAShape(&n, buf.data()), E_INVALIDARG);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buf[0], 0xAB);  // nothing written
  n = 92;
  EXPECT_EQ(e.ExportToWkb(&n, buf.data()), E_INVALIDARG);

  std::vector<BYTE> good = Export(e, 0);
  Local target(7, 7, 8, 8);
  WKSEnvelope before = target.Box();
  // Each entry overwrites four bytes of an otherwise valid export; offset 0 is the shape type. The
  // same target is used throughout, so one import that stored something before failing would show
  // in the checks after the loops.
  struct Damage {
    size_t offset;
    int32_t value;
  } damages[] = {{0, 3}, {36, 2}, {40, 4}, {44, 1}};
  for (const Damage& d : damages) {
    std::vector<BYTE> bad = good;
    std::memcpy(bad.data() + d.offset, &d.value, 4);
    n = static_cast<LONG>(bad.size());
    EXPECT_TRUE(FAILED(target.ImportFromKOVAShape(&n, bad.data()))) << d.offset;
    EXPECT_EQ(n, 0);
  }
  // The buffer itself stays complete and only the stated length shrinks, so the import must go by
  // the count. 43, 127 and 183 are each one byte short of a boundary: 44, 128 and 184.
  for (size_t len : {0u, 3u, 43u, 127u, 183u}) {
    n = static_cast<LONG>(len);
    EXPECT_EQ(target.ImportFromKOVAShape(&n, good.data()), E_INVALIDARG) << len;
  }
  EXPECT_EQ(std::memcmp(&before, &target.Box(), sizeof before), 0);
  EXPECT_EQ(target.MinMax(), nullptr);
  n = static_cast<LONG>(good.size());
  EXPECT_EQ(target.ImportFromKOVAShapeEx(8, &n, good.data()), E_INVALIDARG);
}

TEST(EnvelopeWkb, RoundTripAndChecks) {
  Local e(-1.5, 2, 3, 4.25);
  // 93 bytes are one byte-order mark, three 4-byte integers (polygon type, ring count, point
  // count) and five points of two doubles: 1 + 12 + 80.
  std::vector<BYTE> w(93);
  LONG n = 93;
  ASSERT_EQ(e.ExportToWkb(&n, w.data()), S_OK);
  Local back;
  n = 93;
  ASSERT_EQ(back.ImportFromWkb(&n, w.data()), S_OK);
  EXPECT_EQ(n, 93);
  EXPECT_EQ(std::memcmp(&e.Box(), &back.Box(), sizeof(WKSEnvelope)), 0);

  // Big-endian input reads the same.
  std::vector<BYTE> be(93);
  // Byte order 0 means big-endian. The loops then reverse each field in place: the integers from
  // offset 1 and the doubles from 13, so be[13] takes w[20]. The mark is a single byte and is not
  // reversed.
  be[0] = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) be[1 + 4 * i + k] = w[1 + 4 * i + 3 - k];
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < 8; ++k) be[13 + 8 * i + k] = w[13 + 8 * i + 7 - k];
  Local fromBE;
  n = 93;
  ASSERT_EQ(fromBE.ImportFromWkb(&n, be.data()), S_OK);
  EXPECT_EQ(std::memcmp(&e.Box(), &fromBE.Box(), sizeof(WKSEnvelope)), 0);

  // In turn: an unknown byte order, a wrong geometry type, two rings, and three or six points
  // instead of five. The last two change the lowest byte of the first X (13) and of the last Y
  // (85), so even a tiny departure from an exact closed rectangle must be refused.
  struct Damage {
    size_t offset;
    BYTE value;
  } damages[] = {{0, 2}, {1, 1}, {5, 2}, {9, 3}, {9, 6}, {13, 9}, {85, 9}};
  for (const Damage& d : damages) {
    std::vector<BYTE> bad = w;
    bad[d.offset] = d.value;
    Local t(0, 0, 1, 1);
    n = 93;
    EXPECT_EQ(t.ImportFromWkb(&n, bad.data()), E_INVALIDARG) << d.offset;
    EXPECT_EQ(t.Box().XMax, 1);
  }
  n = 92;
  EXPECT_EQ(back.ImportFromWkb(&n, w.data()), E_INVALIDARG);
}

TEST(EnvelopeDrawing, TruncatesAndSaturates) {
  // Fractions are cut toward zero, so -0.9 gives 0 and 3.99 gives 3. Values beyond 32 bits stop at
  // the limits: 3e9 becomes INT32_MAX. Converting such a double directly would be undefined
  // behaviour in C++.
  struct Case {
    WKSEnvelope box;
    int32_t words[4];
  } cases[] = {
      {{0.9, -0.9, 2.5, 3.99}, {0, 0, 2, 3}},
      {{-1e20, -5e9, 1e300, 3e9}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
  };
  for (const Case& c : cases) {
    Local e(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax);
    int32_t out[6] = {};
    BYTE* p = reinterpret_cast<BYTE*>(out);
    // Six 32-bit words: a leading 9, the four coordinates and a closing 13. An empty envelope,
    // further down, writes only the closing word and needs 4 bytes.
    LONG n = 24;
    ASSERT_EQ(e.ExportToWin32Shape(nullptr, nullptr, &n, &p, VARIANT_FALSE, nullptr), S_OK);
    EXPECT_EQ(n, 24);
    EXPECT_EQ(out[0], 9);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[1 + i], c.words[i]) << i;
    EXPECT_EQ(out[5], 13);
  }
  Local empty;
  int32_t out = 0;
  BYTE* p = reinterpret_cast<BYTE*>(&out);
  LONG n = 4;
  ASSERT_EQ(empty.ExportToWin32Shape(nullptr, nullptr, &n, &p, VARIANT_FALSE, nullptr), S_OK);
  EXPECT_EQ(out, 13);
  Local e(0, 0, 1, 1);
  // One byte short of the 24 needed. The refusal has to come before any write, because p was set
  // up on a four-byte variable.
  n = 23;
  EXPECT_EQ(e.ExportToWin32Shape(nullptr, nullptr, &n, &p, VARIANT_FALSE, nullptr), E_INVALIDARG);
}

// Turns byte vectors into memory streams and envelopes back into bytes, so cases can edit a saved
// envelope before loading it again.
class EnvelopeStream : public ::testing::Test {
 protected:
  ComPtr<IStream> NewStream(const std::vector<BYTE>& bytes) {
    ComPtr<IStream> s;
    EXPECT_EQ(VxCreateMemoryStream(bytes.data(), static_cast<ULONG>(bytes.size()), s.Address()), S_OK);
    return s;
  }
  std::vector<BYTE> Saved(Envelope& e) { return vxtest::Saved(static_cast<IPersistStream*>(&e)); }
};

TEST_F(EnvelopeStream, SaveLoadAndTheSizeBound) {
  Local e(1, 2, 3, 4);
  e.put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  e.PutZCoords(5, 6);
  e.PutMCoords(7, 8);
  std::vector<BYTE> bytes = Saved(e);
  // Version 2, box 32, attribute mask 4, M range 16, Z range 16, and 16 more that are present even
  // without a spatial reference. M therefore starts at 2 + 32 + 4 = 38 and Z at 54.
  ASSERT_EQ(bytes.size(), 2u + 32 + 4 + 16 + 16 + 16);
  EXPECT_EQ(At<short>(bytes, 0), 3);
  EXPECT_EQ(At<double>(bytes, 38), 7);  // M before Z
  EXPECT_EQ(At<double>(bytes, 54), 5);
  ULARGE_INTEGER bound{};
  ASSERT_EQ(e.GetSizeMax(&bound), S_OK);
  EXPECT_GE(bound.QuadPart, bytes.size());

  Local back;
  // The temporary stream lives until the end of the full expression, so it outlasts the Load call.
  ASSERT_EQ(back.Load(NewStream(bytes).Get()), S_OK);
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(back.IsEqual(static_cast<IClone*>(&e), &eq), S_OK);
  EXPECT_EQ(back.Awareness(), kovaAttrZ | kovaAttrM);

  Local empty;
  EXPECT_EQ(Saved(empty).size(), 2u + 32 + 4 + 16);

  // The bound holds what the spatial reference writes too.
  UnknownCoordinateSystem* ucs = new UnknownCoordinateSystem(nullptr);
  ISpatialReference* sr = nullptr;
  // QueryInterface adds a reference of its own, so the one from new can go at once. After putref,
  // releasing sr leaves the envelope holding the object.
  ASSERT_EQ(ucs->QueryInterface(IID_ISpatialReference, reinterpret_cast<void**>(&sr)), S_OK);
  ucs->Release();
  e.putref_SpatialReference(sr);
  sr->Release();
  std::vector<BYTE> withSR = Saved(e);
  ASSERT_EQ(e.GetSizeMax(&bound), S_OK);
  EXPECT_GT(withSR.size(), bytes.size());
  // GetSizeMax is an upper bound, not the exact size, so a buffer of that size holds whatever Save
  // writes.
  EXPECT_GE(bound.QuadPart, withSR.size());
}

TEST_F(EnvelopeStream, VersionsAndDamagedStreamsLeaveTheEnvelopeAlone) {
  Local z(0, 0, 1, 1);
  z.put_ZAware(VARIANT_TRUE);
  z.PutZCoords(1, 2);
  std::vector<BYTE> bytes = Saved(z);

  // Version 1: the box alone, attributes dropped.
  std::vector<BYTE> v1(bytes.begin(), bytes.begin() + 34);
  v1[0] = 1;
  Local t(5, 5, 6, 6);
  t.put_ZAware(VARIANT_TRUE);
  ASSERT_EQ(t.Load(NewStream(v1).Get()), S_OK);
  EXPECT_EQ(t.MinMax(), nullptr);

  // Version 4 fails; every truncation fails and changes nothing.
  std::vector<BYTE> v4 = bytes;
  v4[0] = 4;
  Local u(5, 5, 6, 6);
  EXPECT_EQ(u.Load(NewStream(v4).Get()), E_FAIL);
  // Cuts at every length, including inside the last 16 bytes, after the box and Z range have been
  // read in full. Load must therefore finish reading before it changes the envelope.
  for (size_t len = 0; len < bytes.size(); ++len) {
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(len));
    Local w(5, 5, 6, 6);
    EXPECT_TRUE(FAILED(w.Load(NewStream(cut).Get()))) << len;
    EXPECT_EQ(w.Box().XMin, 5) << len;
    EXPECT_EQ(w.MinMax(), nullptr) << len;
  }
  // Mask 0 keeps the current awareness and range.
  std::vector<BYTE> m0 = bytes;
  int zero = 0;
  std::memcpy(m0.data() + 34, &zero, 4);
  // A zero mask announces no ranges, so the 16 bytes of the Z range at 38..53 have to go too;
  // otherwise they would be read as what follows.
  m0.erase(m0.begin() + 38, m0.begin() + 54);
  Local keep(0, 0, 1, 1);
  keep.put_ZAware(VARIANT_TRUE);
  keep.PutZCoords(9, 10);
  ASSERT_EQ(keep.Load(NewStream(m0).Get()), S_OK);
  double lo;
  keep.get_ZMin(&lo);
  EXPECT_EQ(lo, 9);
}

TEST(EnvelopeHitTest, PartTypesRadiiAndSides) {
  Local e(0, 0, 10, 10);
  KOVA::Point q(WKSPoint{5, 5}, nullptr), hitPoint(static_cast<IUnknown*>(nullptr));
  double d = 0;
  LONG seg = -1;
  VARIANT_BOOL hit = VARIANT_FALSE, right = VARIANT_FALSE;
  // A negative radius means no limit: the corners are about 7.07 away and still hit.
  ASSERT_EQ(e.HitTest(&q, -1, 1, &hitPoint, &d, nullptr, &seg, &right, &hit), S_OK);
  EXPECT_EQ(seg, 0);  // all corners equally far: the first
  EXPECT_TRUE(right);

  KOVA::Point q2(WKSPoint{5, 1}, nullptr);
  ASSERT_EQ(e.HitTest(&q2, -1, 8, &hitPoint, &d, nullptr, &seg, nullptr, &hit), S_OK);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(seg, 0);
  double x, y;
  hitPoint.QueryCoords(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 0);

  // At (11, 5) the distance equals the radius of 1 and misses; at 10.999 it is just inside and
  // hits. A NaN radius hits nothing, and neither do part types 2 and 16. The last case asks for
  // the centroid, at distance 0.
  struct Case {
    double qx, qy, radius;
    LONG part;
    HRESULT expected;
  } cases[] = {{11, 5, 1, 4, S_FALSE}, {10.999, 5, 1, 4, S_OK}, {5, 5, -1, 2, S_FALSE},
               {5, 5, -1, 16, S_FALSE}, {5, 5, NAN, 4, S_FALSE}, {5, 5, 1, 32, S_OK}};
  for (const Case& c : cases) {
    KOVA::Point p(WKSPoint{c.qx, c.qy}, nullptr);
    EXPECT_EQ(e.HitTest(&p, c.radius, c.part, nullptr, nullptr, nullptr, nullptr, &right, &hit), c.expected)
        << c.qx << " " << c.part;
  }
  // Part type 9 takes the midpoints.
  ASSERT_EQ(e.HitTest(&q2, -1, 9, &hitPoint, &d, nullptr, nullptr, nullptr, &hit), S_OK);
  EXPECT_EQ(d, 1);
  KOVA::Point outside(WKSPoint{11, 5}, nullptr);
  e.HitTest(&outside, -1, 4, nullptr, nullptr, nullptr, &seg, &right, &hit);
  EXPECT_FALSE(right);
  EXPECT_EQ(seg, 2);

  // Nearest point of an empty envelope: empty, with the envelope's spatial reference.
  FakeSpatialReference* sr = new FakeSpatialReference;
  Envelope empty(static_cast<ISpatialReference*>(sr));
  // Starts as a real point without a spatial reference, so the call has to both empty it and give
  // it the envelope's.
  KOVA::Point nearest(WKSPoint{1, 1}, nullptr);
  ASSERT_EQ(empty.QueryNearestPoint(&q, kovaNoExtension, &nearest), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(nearest.get_IsEmpty(&isEmpty), S_OK);
  ComPtr<ISpatialReference> got;
  nearest.get_SpatialReference(got.Address());
  EXPECT_NE(got.Get(), nullptr);
  // e is not Z aware, and that is reported before the null geometry is looked at.
  EXPECT_EQ(e.ReturnDistance3D(nullptr, &d), VX_E_NOT_Z_AWARE);
  sr->Release();
}

}  // namespace
