// The elliptic arc through COM only: created by class identifier, its interfaces, identity and
// emptiness as a client sees them.
#include <cmath>

#include "EllipticArcClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/framework.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using vxtest::client::c_NaN;

// Creates elliptic arcs by class identifier and drives them through the general interfaces for
// curves, segments, transforms and cloning, then through IConstructEllipticArc. LineArc gives many
// tests a simple arc that is not empty, whose ends can be followed by hand through moves, copies
// and refusals. EllipticArcConstructionsClient adds a reader that collects center, ends, axes and
// sweep from three calls, so each construction can be compared with known values. Failures are
// checked through their error record as well, which has to be taken before a later call replaces
// it.
class EllipticArcClient : public vxtest::client::Fixture {
 protected:
  // The line arc from (0, 0) to (4, 0) that PutCoordsEx makes of an empty arc.
  ComPtr<IEllipticArc> LineArc() {
    ComPtr<IEllipticArc> arc = NewArc();
    EXPECT_EQ(As<ICurve2>(arc)->PutCoordsEx(Pt(0, 0).Get(), Pt(4, 0).Get()), S_OK);
    return arc;
  }

  static void ExpectEmptyFailure(HRESULT hr, REFIID iid) { ExpectRecord(hr, VX_E_EMPTY, iid); }
};

TEST_F(EllipticArcClient, ANewArcIsEmptyOfTypeSixteen) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(arc->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryEllipticArc);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(arc->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(arc->get_IsEmpty(nullptr), E_POINTER);
  CLSID clsid = GUID_NULL;
  ComPtr<IClassID> id;
  ASSERT_EQ(arc.As(&id), S_OK);
  EXPECT_EQ(id->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_EllipticArc));
  // An empty arc's stored ends read as empty points, successfully.
  ComPtr<ISegment> segment;
  ASSERT_EQ(arc.As(&segment), S_OK);
  // Seeded with real coordinates so that the NaN pair must come from the call. Unlike
  // QueryFromPoint, which fails on an empty arc, this query into a plain struct succeeds.
  WKSPoint from{1, 1};
  EXPECT_EQ(segment->QueryWKSFromPoint(&from), S_OK);
  EXPECT_TRUE(std::isnan(from.X) && std::isnan(from.Y));
}

// Every interface of the class answers, and the ones that share a sub-object hand out the same
// pointer; what the class does not carry is refused.
TEST_F(EllipticArcClient, AnswersItsInterfacesWithTheirSubObjects) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  // Each row pairs an interface with the one whose pointer it must share. A row that names the
  // same interface twice checks that asking again gives the same pointer.
  const struct {
    const IID* iid;
    const IID* sameAs;
  } table[] = {
      {&IID_IGeometry, &IID_ITopologicalSegment2}, {&IID_ITopologicalSegment, &IID_ITopologicalSegment2},
      {&IID_ISegment, &IID_ITopologicalSegment2},  {&IID_IKOVASegment, &IID_IKOVASegment2},
      {&IID_ICurve, &IID_ICurve3},                 {&IID_ICurve2, &IID_ICurve3},
      {&IID_IEllipticArc, &IID_IEllipticArc},      {&IID_IConstructEllipticArc, &IID_IConstructEllipticArc},
      {&IID_IWin32Shape, &IID_IWin32Shape},        {&IID_IWkbSegment, &IID_IWkbSegment},
      {&IID_IProximityOperator, &IID_IProximityOperator}, {&IID_IClone, &IID_IClone},
      {&IID_ITransform2D, &IID_ITransform2D},      {&IID_ISegmentZ, &IID_ISegmentZ},
      {&IID_ISegmentM, &IID_ISegmentM},            {&IID_ISegmentID, &IID_ISegmentID},
      {&IID_IAttributeAwareness, &IID_IAttributeAwareness},
  };
  for (const auto& row : table) {
    // Declared as IUnknown only to have one type for every row. VoidAddress stores the pointer
    // exactly as QueryInterface returned it, so the comparison below is between the interface
    // pointers themselves and not between COM identities.
    ComPtr<IUnknown> a, b;
    ASSERT_EQ(arc->QueryInterface(*row.iid, a.VoidAddress()), S_OK);
    ASSERT_EQ(arc->QueryInterface(*row.sameAs, b.VoidAddress()), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
  }
  ComPtr<IUnknown> none;
  // The other curve classes' own interfaces are refused, although they are segments too.
  EXPECT_EQ(arc->QueryInterface(IID_ICircularArc, none.VoidAddress()), E_NOINTERFACE);
  EXPECT_EQ(arc->QueryInterface(IID_IBezierCurve, none.VoidAddress()), E_NOINTERFACE);
}

TEST_F(EllipticArcClient, LongitudeNormalizationIsNotOffered) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->GeoNormalize(), E_NOTIMPL);
  EXPECT_EQ(arc->GeoNormalizeFromLongitude(0.0), E_NOTIMPL);
}

TEST_F(EllipticArcClient, GeographicShiftWithoutASystemIsRefusedWithARecordNamingIt) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  ComPtr<ISegment> segment;
  ASSERT_EQ(arc.As(&segment), S_OK);
  // The arc is empty as well, but what gets reported is the missing geographic system.
  const HRESULT hr = segment->GeographicShift(0.0);
  EXPECT_EQ(hr, VX_E_NO_GEOGRAPHIC_SYSTEM);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_EQ(record.source, L"\"kova.EllipticArc\"");
}

// An empty arc's end queries leave the caller's point empty; its edits fail with the record of
// the interface they belong to.
TEST_F(EllipticArcClient, AnEmptyArcRefusesItsEndsAndMoves) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  // Starts at (1, 1), so finding it empty after the failed query shows that the call cleared it.
  ComPtr<IPoint> p = Pt(1, 1);
  // Called through IEllipticArc, yet the record names ICurve, the interface the method belongs to.
  ExpectEmptyFailure(arc->QueryFromPoint(p.Get()), IID_ICurve);
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  ExpectEmptyFailure(arc->QueryToPoint(p.Get()), IID_ICurve);
  // One end alone cannot give an empty arc its geometry, whereas PutCoordsEx, which sets both
  // ends, can.
  ExpectEmptyFailure(arc->put_FromPoint(Pt(1, 1).Get()), IID_ICurve);
  ExpectEmptyFailure(arc->ReverseOrientation(), IID_ICurve);
  ExpectEmptyFailure(As<ITransform2D>(arc)->Move(1, 1), IID_ITransform2D);
  EXPECT_EQ(arc->QueryFromPoint(nullptr), E_POINTER);
  EXPECT_EQ(As<ICurve2>(arc)->PutCoordsEx(Pt(0, 0).Get(), nullptr), E_POINTER);
}

TEST_F(EllipticArcClient, PutCoordsExOfAnEmptyArcMakesTheLineArc) {
  ComPtr<IEllipticArc> arc = LineArc();
  ASSERT_TRUE(arc);
  VARIANT_BOOL empty = VARIANT_TRUE;
  // S_FALSE goes with the answer no; it is not a failure.
  EXPECT_EQ(arc->get_IsEmpty(&empty), S_FALSE);
  EXPECT_EQ(empty, VARIANT_FALSE);
  ComPtr<IPoint> from = Pt(9, 9), to = Pt(9, 9);
  ASSERT_EQ(arc->QueryFromPoint(from.Get()), S_OK);
  ASSERT_EQ(arc->QueryToPoint(to.Get()), S_OK);
  EXPECT_EQ(Coords(from.Get()).X, 0);
  EXPECT_EQ(Coords(to.Get()).X, 4);
  // Points that are no points are refused and change nothing.
  EXPECT_EQ(As<ICurve2>(arc)->PutCoordsEx(Pt(c_NaN, 0).Get(), Pt(1, 1).Get()), E_INVALIDARG);
  // A newly created point has no coordinates, so it is empty and cannot serve as an end.
  EXPECT_EQ(arc->put_ToPoint(New<IPoint>(CLSID_Point).Get()), E_INVALIDARG);
  // Read again after both refusals: the to point is still (4, 0).
  ASSERT_EQ(arc->QueryToPoint(to.Get()), S_OK);
  EXPECT_EQ(Coords(to.Get()).X, 4);
}

// Reversal exchanges the ends and their Z values; a second reversal restores both.
TEST_F(EllipticArcClient, ReversalCarriesTheEndsAttributes) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  // Z awareness is switched on before the ends are set, and the Z values 1 and 5 then come in with
  // the two points.
  ASSERT_EQ(As<ISegment>(arc)->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE), S_OK);
  ASSERT_EQ(As<ICurve2>(arc)->PutCoordsEx(Pt(0, 0, 1).Get(), Pt(4, 0, 5).Get()), S_OK);
  ASSERT_EQ(arc->ReverseOrientation(), S_OK);
  // These points carry no Z of their own, so the 5 and 1 read back below can only come from the
  // arc.
  ComPtr<IPoint> from = Pt(9, 9), to = Pt(9, 9);
  ASSERT_EQ(arc->QueryFromPoint(from.Get()), S_OK);
  ASSERT_EQ(arc->QueryToPoint(to.Get()), S_OK);
  double zFrom = c_NaN, zTo = c_NaN;
  from->get_Z(&zFrom);
  to->get_Z(&zTo);
  EXPECT_EQ(Coords(from.Get()).X, 4);
  EXPECT_EQ(zFrom, 5);
  EXPECT_EQ(Coords(to.Get()).X, 0);
  EXPECT_EQ(zTo, 1);
}

TEST_F(EllipticArcClient, MoveShiftsTheEnds) {
  ComPtr<IEllipticArc> arc = LineArc();
  ASSERT_TRUE(arc);
  ComPtr<ITransform2D> t = As<ITransform2D>(arc);
  // The to point goes from (4, 0) to (4 + 10, 0 - 5) = (14, -5).
  ASSERT_EQ(t->Move(10, -5), S_OK);
  ComPtr<IPoint> to = Pt(0, 0);
  ASSERT_EQ(arc->QueryToPoint(to.Get()), S_OK);
  EXPECT_EQ(Coords(to.Get()).X, 14);
  EXPECT_EQ(Coords(to.Get()).Y, -5);
  EXPECT_EQ(t->Move(c_NaN, 0), E_INVALIDARG);
}

TEST_F(EllipticArcClient, CloneAssignAndEquality) {
  ComPtr<IEllipticArc> arc = LineArc();
  ASSERT_TRUE(arc);
  // This is another interface of the same object, so whatever is done through arc also shows in
  // source.
  ComPtr<IClone> source = As<IClone>(arc);
  ComPtr<IClone> copy;
  ASSERT_EQ(source->Clone(copy.Address()), S_OK);
  // Queries fill caches on one side only: equality does not see them.
  ComPtr<IPoint> p = Pt(0, 0);
  arc->QueryFromPoint(p.Get());
  // Reversed twice, the arc is back in its first direction and must still equal the copy, which
  // was never touched.
  arc->ReverseOrientation();
  arc->ReverseOrientation();
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(copy->IsEqual(source.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(source->IsEqual(copy.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // Moving the copy must not move the source. The two now differ, and IsEqual says so with
  // S_FALSE, which is still a success code.
  ASSERT_EQ(As<ITransform2D>(copy)->Move(1, 0), S_OK);
  EXPECT_EQ(source->IsEqual(copy.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);

  // Assignment brings the copy back; the arc's own IClone changes nothing.
  ComPtr<IClone> target = As<IClone>(NewArc());
  ASSERT_EQ(target->Assign(source.Get()), S_OK);
  EXPECT_EQ(target->IsEqual(source.Get(), &equal), S_OK);
  // Assigning an arc to itself must succeed.
  EXPECT_EQ(source->Assign(source.Get()), S_OK);
  // An object of another class that also supports IClone, so the refusal is about its type and not
  // about a missing interface.
  ComPtr<IClone> bezier = As<IClone>(New<IUnknown>(CLSID_BezierCurve), IID_IClone);
  const HRESULT hr = target->Assign(bezier.Get());
  EXPECT_EQ(hr, VX_E_WRONG_TYPE);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_IClone));
  // The refused assignment left the target equal to the source.
  EXPECT_EQ(target->IsEqual(source.Get(), &equal), S_OK);
  // Comparing with another class is a plain no, whereas assigning from it is an error.
  EXPECT_EQ(target->IsEqual(bezier.Get(), &equal), S_FALSE);
}

// ---- Constructions ----------------------------------------------------------------------------

struct ReadArc {
  // Holds both half axes as lengths, where QueryCoords gives only their ratio. The sweep keeps its
  // sign and is negative when clockwise.
  WKSPoint center{}, from{}, to{};
  double rotation = 0, semiMajor = 0, semiMinor = 0, central = 0;
  VARIANT_BOOL ccw = 0;
};

class EllipticArcConstructionsClient : public EllipticArcClient {
 protected:
  // Combines three calls, since no single one returns all the fields. It passes null for the ratio
  // and the minor flag, which these tests do not compare.
  ReadArc Read(IEllipticArc* arc) {
    ReadArc r;
    ComPtr<IPoint> c = Pt(0, 0), f = Pt(0, 0), t = Pt(0, 0);
    EXPECT_EQ(arc->QueryCoords(VARIANT_FALSE, c.Get(), f.Get(), t.Get(), &r.rotation, nullptr, &r.ccw, nullptr), S_OK);
    EXPECT_EQ(arc->GetAxes(&r.semiMajor, &r.semiMinor, nullptr), S_OK);
    EXPECT_EQ(arc->get_CentralAngle(&r.central), S_OK);
    r.center = Coords(c.Get());
    r.from = Coords(f.Get());
    r.to = Coords(t.Get());
    return r;
  }
  ComPtr<IEnvelope> Box(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(x0, y0, x1, y1);
    return e;
  }
};

// The tolerance leaves room for rounding in constructed centers and ends, which go through roots
// and trigonometry.
void ExpectAt(const WKSPoint& p, double x, double y) {
  EXPECT_NEAR(p.X, x, 1e-9);
  EXPECT_NEAR(p.Y, y, 1e-9);
}

TEST_F(EllipticArcConstructionsClient, AnEnvelopeGivesItsInscribedEllipseClockwiseFromTheTop) {
  const double pi = std::acos(-1.0);
  // The box of 4 by 2 gives half axes 2 and 1 about (2, 1), starting at the middle of its top
  // edge, (2, 2). In the tall box of 2 by 4 the major axis stands upright, so the rotation is pi /
  // 2 and the start is (1, 4). A square gives a circle with rotation 0.
  const struct {
    WKSEnvelope box;
    WKSPoint center, from;
    double rotation, a, b;
  } table[] = {
      {{0, 0, 4, 2}, {2, 1}, {2, 2}, 0, 2, 1},
      {{0, 0, 2, 4}, {1, 2}, {1, 4}, pi / 2, 2, 1},
      {{0, 0, 2, 2}, {1, 1}, {1, 2}, 0, 1, 1},
  };
  for (const auto& row : table) {
    ComPtr<IEllipticArc> arc = NewArc();
    ComPtr<IConstructEllipticArc> construct = As<IConstructEllipticArc>(arc);
    ASSERT_EQ(construct->ConstructEnvelope(Box(row.box.XMin, row.box.YMin, row.box.XMax, row.box.YMax).Get()), S_OK);
    const ReadArc r = Read(arc.Get());
    ExpectAt(r.center, row.center.X, row.center.Y);
    ExpectAt(r.from, row.from.X, row.from.Y);
    // The ellipse is closed, so it ends where it starts; the sweep of -2 pi below tells it apart
    // from an arc of no length.
    ExpectAt(r.to, row.from.X, row.from.Y);
    EXPECT_NEAR(r.rotation, row.rotation, 1e-12);
    EXPECT_NEAR(r.semiMajor, row.a, 1e-12);
    EXPECT_NEAR(r.semiMinor, row.b, 1e-12);
    EXPECT_NEAR(r.central, -2 * pi, 1e-12);
  }
  // An empty envelope is refused and the arc keeps its geometry.
  ComPtr<IEllipticArc> arc = LineArc();
  // A new envelope has no extent. The target is a line arc, so that there is geometry to lose.
  const HRESULT hr = As<IConstructEllipticArc>(arc)->ConstructEnvelope(New<IEnvelope>(CLSID_Envelope).Get());
  EXPECT_EQ(hr, E_INVALIDARG);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_IConstructEllipticArc));
  EXPECT_FALSE(record.description.empty());
  VARIANT_BOOL line = VARIANT_FALSE;
  // Still a line, so the refused construction did not touch it.
  EXPECT_EQ(arc->get_IsLine(&line), S_OK);
}

TEST_F(EllipticArcConstructionsClient, QuarterEllipsesTurnTheWayAsked) {
  ComPtr<IEllipticArc> arc = NewArc();
  ComPtr<IConstructEllipticArc> construct = As<IConstructEllipticArc>(arc);
  // Turning counter-clockwise puts the center at (0, 1): the arc leaves from straight below it and
  // arrives straight to its right. Clockwise, the same two points need the center (2, 0), with the
  // start to its left and the end above it.
  ASSERT_EQ(construct->ConstructQuarterEllipse(Pt(0, 0).Get(), Pt(2, 1).Get(), VARIANT_TRUE), S_OK);
  ReadArc r = Read(arc.Get());
  ExpectAt(r.center, 0, 1);
  EXPECT_EQ(r.ccw, VARIANT_TRUE);
  EXPECT_NEAR(r.semiMajor, 2, 1e-12);
  EXPECT_NEAR(r.semiMinor, 1, 1e-12);
  ASSERT_EQ(construct->ConstructQuarterEllipse(Pt(0, 0).Get(), Pt(2, 1).Get(), VARIANT_FALSE), S_OK);
  r = Read(arc.Get());
  ExpectAt(r.center, 2, 0);
  EXPECT_EQ(r.ccw, VARIANT_FALSE);
  // The points share the same y, so the quarter ellipse has no height and becomes a line arc
  // instead of an error.
  ASSERT_EQ(construct->ConstructQuarterEllipse(Pt(0, 0).Get(), Pt(3, 0).Get(), VARIANT_TRUE), S_OK);
  VARIANT_BOOL line = VARIANT_FALSE;
  EXPECT_EQ(arc->get_IsLine(&line), S_OK);

  // The box fixes the ellipse: center (2, 1), half axes 2 and 1. The points (4, 1) and (2, 2) are
  // its right and top, a quarter turn apart when going counter-clockwise.
  ASSERT_EQ(construct->ConstructTwoPointsEnvelope(Pt(4, 1).Get(), Pt(2, 2).Get(), Box(0, 0, 4, 2).Get(),
                                                  kovaArcCounterClockwise),
            S_OK);
  r = Read(arc.Get());
  ExpectAt(r.center, 2, 1);
  EXPECT_EQ(r.ccw, VARIANT_TRUE);
  EXPECT_NEAR(r.central, std::acos(-1.0) / 2, 1e-9);
  EXPECT_EQ(construct->ConstructQuarterEllipse(Pt(0, 0).Get(), nullptr, VARIANT_TRUE), E_POINTER);
  EXPECT_EQ(construct->ConstructQuarterEllipse(Pt(c_NaN, 0).Get(), Pt(1, 1).Get(), VARIANT_TRUE), E_INVALIDARG);
}

TEST_F(EllipticArcConstructionsClient, UpToFivePointsCountFromTheFirstAndReportTheirFit) {
  ComPtr<IEllipticArc> arc = LineArc();
  ComPtr<IConstructEllipticArc> construct = As<IConstructEllipticArc>(arc);
  // Only p1 counts when p2 is missing: a point arc.
  ASSERT_EQ(construct->ConstructUpToFivePoints(Pt(1, 1).Get(), nullptr, Pt(3, 3).Get(), nullptr, nullptr), S_OK);
  VARIANT_BOOL is = VARIANT_FALSE;
  // The third point was given but ignored, because counting stops at the first missing one.
  EXPECT_EQ(arc->get_IsPoint(&is), S_OK);
  // With no points at all the call succeeds and empties the arc, rather than refusing and keeping
  // the old geometry.
  ASSERT_EQ(construct->ConstructUpToFivePoints(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(arc->get_IsEmpty(&is), S_OK);

  // Five points of a known ellipse: center (1, 2), a = 3, b = 1.5, turned by 0.3.
  auto on = [&](double v) {
    // The position at parameter v is first taken on the unturned ellipse, then rotated by 0.3 and
    // shifted to the center. For v = 0 it is (3, 0), which lands at about (3.87, 2.89).
    const double x = 3 * std::cos(v), y = 1.5 * std::sin(v), c = std::cos(0.3), s = std::sin(0.3);
    return Pt(1 + c * x - s * y, 2 + s * x + c * y);
  };
  // Five points are enough to fix one conic, so center and axes must come back as they were put
  // in. The parameters are deliberately out of order around the ellipse.
  ASSERT_EQ(construct->ConstructUpToFivePoints(on(0.2).Get(), on(2.9).Get(), on(1.1).Get(), on(4).Get(), on(5.5).Get()),
            S_OK);
  const ReadArc r = Read(arc.Get());
  ExpectAt(r.center, 1, 2);
  EXPECT_NEAR(r.semiMajor, 3, 1e-9);
  EXPECT_NEAR(r.semiMinor, 1.5, 1e-9);
}

// A fit that cannot pass through every point says so.
TEST_F(EllipticArcConstructionsClient, AFitMissingItsPointsIsNoPlainSuccess) {
  // Five distinct points with no four on a line lie on exactly one conic, and here that is a
  // hyperbola, as 2 * 0.5 and 4 * 0.25 show. The call can therefore only approximate. It answers
  // S_FALSE, which SUCCEEDED accepts, so a caller that needs an exact fit has to compare with
  // S_OK.
  ComPtr<IEllipticArc> arc = LineArc();
  ComPtr<IConstructEllipticArc> construct = As<IConstructEllipticArc>(arc);
  // Points of the hyperbola xy = 1: no ellipse runs through all five.
  EXPECT_EQ(construct->ConstructUpToFivePoints(Pt(1, 1).Get(), Pt(2, 0.5).Get(), Pt(0.5, 2).Get(), Pt(4, 0.25).Get(),
                                               Pt(0.25, 4).Get()),
            S_FALSE);
}

}  // namespace
