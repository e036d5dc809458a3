// What every segment class answers alike from its shared declarations, each with its own
// class identifier, source name and geometry type: identity, emptiness, the stored ends, the
// pointer checks, and the interfaces no segment builds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "vexa/clsid.h"

namespace {

using KOVA::Segment;

// One row per segment class. The tests loop over all rows and make a fresh segment for each, so a
// change in one test can't reach another, and a new class is covered by adding a row.
struct SegmentIdentityCase {
  const char* name;
  // The quotation marks are part of the text that GetProgID has to return, since the whole string
  // is compared.
  const wchar_t* progID;
  const CLSID* clsid;
  kovaGeometryType type;
  // A segment from (5, 0) to (0, 5), with its one reference.
  std::function<Segment*()> make;
};

// All four segments share the ends (5, 0) and (0, 5), so the end checks need no value per class.
// The two arcs get there around the center (0, 0), the Bezier curve through its first and last
// control points.
const SegmentIdentityCase c_segmentIdentityCases[] = {
    {"line", L"\"kova.Line\"", &CLSID_Line, kovaGeometryLine,
     [] { return new KOVA::Line(WKSPoint{5, 0}, WKSPoint{0, 5}, nullptr); }},
    {"circular arc", L"\"kova.Arc\"", &CLSID_CircularArc, kovaGeometryCircularArc,
     [] { return new KOVA::Arc(WKSPoint{0, 0}, WKSPoint{5, 0}, WKSPoint{0, 5}, true, nullptr); }},
    {"elliptic arc", L"\"kova.EllipticArc\"", &CLSID_EllipticArc, kovaGeometryEllipticArc,
     [] {
       return new KOVA::EllipticArc(WKSPoint{0, 0}, WKSPoint{5, 0}, WKSPoint{0, 5}, 0.0, 1.0, true, nullptr);
     }},
    {"Bezier curve", L"\"kova.BezierCurve\"", &CLSID_BezierCurve, kovaGeometryBezier3Curve,
     [] {
       const WKSPoint points[4] = {{5, 0}, {5, 3}, {3, 5}, {0, 5}};
       return new KOVA::BezierCurve(3, points, nullptr);
     }},
};

// Owns the single reference that make returns and gives it back when the test leaves the loop
// body, also when an ASSERT returns early. Copying is deleted because two holders would release
// the same reference twice.
struct HeldIdentitySegment {
  Segment* s;
  explicit HeldIdentitySegment(Segment* made) : s(made) {}
  HeldIdentitySegment(const HeldIdentitySegment&) = delete;
  HeldIdentitySegment& operator=(const HeldIdentitySegment&) = delete;
  ~HeldIdentitySegment() { static_cast<ITopologicalSegment2*>(s)->Release(); }
  // A borrowed pointer: no reference is added, so it is valid only while the holder lives. The
  // cast names the base through which ISegment is reached.
  ISegment* i() const { return static_cast<ITopologicalSegment2*>(s); }
};

TEST(SegmentIdentity, EachClassNamesItselfAndRefusesNullOutputs) {
  for (const SegmentIdentityCase& c : c_segmentIdentityCases) {
    SCOPED_TRACE(c.name);
    HeldIdentitySegment held(c.make());
    // Starts from a value no class has, so the comparison holds only if the call wrote the
    // identifier.
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(held.s->GetCLSID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, *c.clsid));
    EXPECT_EQ(std::wstring(held.s->GetProgID()), c.progID);
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(held.i()->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, c.type);

    WKSPoint p{};
    EXPECT_EQ(held.s->GetCLSID(nullptr), E_POINTER);
    EXPECT_EQ(held.i()->get_GeometryType(nullptr), E_POINTER);
    EXPECT_EQ(held.i()->get_IsEmpty(nullptr), E_POINTER);
    EXPECT_EQ(held.i()->QueryWKSFromPoint(nullptr), E_POINTER);
    EXPECT_EQ(held.i()->QueryWKSToPoint(nullptr), E_POINTER);
    // Each call leaves out just one of the two outputs, so both pointers must be checked
    // separately.
    EXPECT_EQ(held.s->QueryStoredEndPoints(nullptr, &p), E_POINTER);
    EXPECT_EQ(held.s->QueryStoredEndPoints(&p, nullptr), E_POINTER);

    // No segment normalizes longitudes by itself.
    EXPECT_EQ(held.i()->GeoNormalize(), E_NOTIMPL);
    EXPECT_EQ(held.i()->GeoNormalizeFromLongitude(-180), E_NOTIMPL);
  }
}

TEST(SegmentIdentity, TheEndsReadAsStoredAndEmptyingKeepsAwarenessButNotValues) {
  for (const SegmentIdentityCase& c : c_segmentIdentityCases) {
    SCOPED_TRACE(c.name);
    HeldIdentitySegment held(c.make());
    VARIANT_BOOL empty = VARIANT_TRUE;
    // The answer comes twice, as S_FALSE or S_OK and as the flag, and the two must agree. The flag
    // starts with the opposite value to show that it was written.
    EXPECT_EQ(held.i()->get_IsEmpty(&empty), S_FALSE);
    EXPECT_EQ(empty, VARIANT_FALSE);
    WKSPoint from{}, to{}, wksFrom{}, wksTo{};
    ASSERT_EQ(held.s->QueryStoredEndPoints(&from, &to), S_OK);
    ASSERT_EQ(held.i()->QueryWKSFromPoint(&wksFrom), S_OK);
    ASSERT_EQ(held.i()->QueryWKSToPoint(&wksTo), S_OK);
    EXPECT_NEAR(from.X, 5, 1e-12);
    EXPECT_NEAR(from.Y, 0, 1e-12);
    EXPECT_NEAR(to.X, 0, 1e-12);
    EXPECT_NEAR(to.Y, 5, 1e-12);
    // The ends may differ from the round numbers by rounding, since an arc can compute them, but
    // both ways of reading must give exactly the same value.
    EXPECT_EQ(wksFrom.X, from.X);
    EXPECT_EQ(wksFrom.Y, from.Y);
    EXPECT_EQ(wksTo.X, to.X);
    EXPECT_EQ(wksTo.Y, to.Y);

    // Gives the segment Z awareness and real Z values first, so that emptying has something to
    // clear. Afterwards the awareness is still exactly kovaAttrZ, while both values read as NaN.
    ASSERT_EQ(held.s->put_AttributeAwareness(kovaAttrZ), S_OK);
    ASSERT_EQ(held.s->SetZs(1, 2), S_OK);
    EXPECT_EQ(held.i()->SetEmpty(), S_OK);
    EXPECT_EQ(held.i()->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    EXPECT_EQ(held.s->Awareness(), kovaAttrZ);
    double z0 = 0, z1 = 0;
    held.s->GetZs(&z0, &z1);
    EXPECT_TRUE(std::isnan(z0) && std::isnan(z1)) << z0 << " " << z1;
  }
}

TEST(SegmentIdentity, ACloneIsOfTheSameClassAndEqual) {
  for (const SegmentIdentityCase& c : c_segmentIdentityCases) {
    SCOPED_TRACE(c.name);
    HeldIdentitySegment held(c.make());
    IClone* clone = static_cast<IClone*>(held.s);
    EXPECT_EQ(clone->Clone(nullptr), E_POINTER);
    IClone* copy = nullptr;
    ASSERT_EQ(clone->Clone(&copy), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, clone);
    IGeometry* geometry = nullptr;
    // The type is asked through the copy's own IGeometry, which shows that the copy is a full
    // segment of the class. QueryInterface adds a reference, hence the separate Release below.
    ASSERT_EQ(copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometry)), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(geometry->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, c.type);
    geometry->Release();
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(clone->IsEqual(copy, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    // A segment equals itself as well. A null partner is an error, not an unequal answer.
    EXPECT_EQ(clone->IsEqual(clone, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(clone->IsEqual(nullptr, &equal), E_POINTER);
    copy->Release();
  }
}

}  // namespace
