// The circular arc through COM only: created by class identifier, asked through every
// interface its lookup table names, and its identity, emptiness, cloning, assignment, equality
// and moves as a client sees them, error records included.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ScaleTransformation.h"
#include "vexa/circulararc.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/transformation.h"

namespace {

// Makes arcs by coordinates or by angles and checks that separate interfaces agree about the same
// object. A test changes the arc through one interface (ITransform2D, IClone, ISegmentZ) and reads
// it back through another, mostly with AnglesOf for center, angles and radius or Equal for
// IsEqual. Tests make their own objects and share no state. Inside a test the order matters where
// an out variable is reused or an error record is pending. Expected values are closed forms,
// compared exactly where the arithmetic is exact and within 1e-15 to 1e-14 where angles or roots
// enter.
const double c_Pi = std::acos(-1.0);

// The helpers that return a value check with EXPECT, because googletest's ASSERT macros return
// from the enclosing function without a value and so compile only in void functions. A failed
// setup call is therefore reported, but the test goes on with the arc as it is.
class ArcClassClient : public VexaClient {
 protected:
  ComPtr<ICircularArc> NewArc() { return New<ICircularArc>(CLSID_CircularArc); }

  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  // The temporaries made by Pt live until the end of the full expression, so the raw pointers from
  // Get stay valid during PutCoords. The orientation matters as much as the points: from (1, 0) to
  // (0, 1) about (0, 0) is a sweep of pi/2 counterclockwise but -3pi/2 clockwise.
  ComPtr<ICircularArc> ArcOf(WKSPoint c, WKSPoint f, WKSPoint t, kovaArcOrientation o) {
    ComPtr<ICircularArc> arc = NewArc();
    EXPECT_EQ(arc->PutCoords(Pt(c.X, c.Y).Get(), Pt(f.X, f.Y).Get(), Pt(t.X, t.Y).Get(), o), S_OK);
    return arc;
  }

  // With radius 0 this makes a point arc, which still has a from angle and a central angle.
  // PutCoords could not describe one, since its ends would coincide with the center and give no
  // direction.
  ComPtr<ICircularArc> ArcByAngle(WKSPoint c, double fromAngle, double centralAngle, double radius) {
    ComPtr<ICircularArc> arc = NewArc();
    EXPECT_EQ(arc->PutCoordsByAngle(Pt(c.X, c.Y).Get(), fromAngle, centralAngle, radius), S_OK);
    return arc;
  }

  // Center, from angle, central angle and radius, as the arc answers them.
  struct Angles {
    WKSPoint center;
    // Angles are in radians; the central angle is signed, positive for counterclockwise.
    double fromAngle, centralAngle, radius;
  };
  // The center is written into a point the caller supplies, hence the point made first. The zeros
  // are only a defined start for the case that the query fails, which the EXPECT reports.
  Angles AnglesOf(ICircularArc* arc) {
    Angles a{{0, 0}, 0, 0, 0};
    ComPtr<IPoint> center = New<IPoint>(CLSID_Point);
    EXPECT_EQ(arc->QueryCoordsByAngle(center.Get(), &a.fromAngle, &a.centralAngle, &a.radius), S_OK);
    center->QueryCoords(&a.center.X, &a.center.Y);
    return a;
  }

  // Checks the two answers of IsEqual against each other before using one: S_OK must go with a
  // true flag and S_FALSE with a false one. S_FALSE is a success code, so a client that tests with
  // SUCCEEDED has to read the flag.
  static bool Equal(ICircularArc* a, ICircularArc* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    const HRESULT hr = As<IClone>(a)->IsEqual(As<IClone>(b).Get(), &equal);
    EXPECT_EQ(hr, equal ? S_OK : S_FALSE);
    return equal != 0;
  }
};

// A transformation that would move every point; an empty arc must not even ask it.
struct CountingTransformation final : vxtest::StackTransformation {
  // Counts the calls, not the points, so 0 proves that the arc never reached the transformation.
  int calls = 0;
  HRESULT TransformPointsFF(kovaTransformDirection, LONG count, double* in, double* out) override {
    ++calls;
    // count is in points and the coordinates are interleaved x, y, so 3 points mean 6 doubles.
    // Each element is read and written at its own index, which also works when in and out are the
    // same array.
    for (LONG i = 0; i < 2 * count; ++i) out[i] = in[i] + 1;
    return S_OK;
  }
};

TEST_F(ArcClassClient, AnswersItsInterfacesWithTheirSubObjects) {
  ComPtr<ICircularArc> arc = NewArc();
  ASSERT_TRUE(arc);
  ComPtr<IUnknown> identity = As<IUnknown>(arc);
  // Identifiers that share one sub-object, group by group.
  const std::vector<std::vector<const IID*>> groups = {
      {&IID_IGeometry, &IID_ITopologicalSegment2, &IID_ITopologicalSegment, &IID_ISegment},
      {&IID_IKOVASegment, &IID_IKOVASegment2},
      {&IID_IWin32Shape},
      {&IID_ICircularArc},
      {&IID_ICurve, &IID_ICurve2, &IID_ICurve3},
      {&IID_IAttributeAwareness},
      {&IID_ITransform2D},
      {&IID_IConstructCircularArc, &IID_IConstructCircularArc2},
      {&IID_IProximityOperator},
      {&IID_IClone},
      {&IID_ISegmentM},
      {&IID_ISegmentZ},
      {&IID_ISegmentID},
      {&IID_IWkbSegment},
  };
  // Raw addresses kept for comparison only. They hold no reference; arc keeps the object alive
  // throughout.
  std::vector<IUnknown*> parts;
  for (const auto& group : groups) {
    IUnknown* first = nullptr;
    for (const IID* iid : group) {
      ComPtr<IUnknown> part;
      ASSERT_EQ(arc->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
      if (!first) first = part.Get();
      EXPECT_EQ(part.Get(), first) << GuidText(*iid).c_str() << " shares its group's sub-object";
      // COM promises a stable address only for IUnknown. The pointers of two interfaces may differ
      // on one object, so identity is compared after asking each part for IUnknown.
      EXPECT_EQ(As<IUnknown>(part).Get(), identity.Get()) << "one identity";
    }
    // parts holds the earlier groups only, so each pair of the 14 groups is compared once.
    for (IUnknown* other : parts) EXPECT_NE(other, first) << GuidText(*group[0]).c_str() << " has its own";
    parts.push_back(first);
  }
  // The object base's own, and what an arc is not: no persistence, no 3D, no line.
  for (const IID* iid : {&IID_ISupportErrorInfo, &IID_IClassID}) {
    ComPtr<IUnknown> part;
    EXPECT_EQ(arc->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
  }
  for (const IID* iid : {&IID_IPersistStream, &IID_ILine, &IID_ILine2, &IID_ISegmentZ2, &IID_IProximityOperator3D,
                         &IID_ICurve3D, &IID_IPoint, &IID_IEnvelope, &IID_IGeometry2, &IID_IConstructLine}) {
    ComPtr<IUnknown> none;
    EXPECT_EQ(arc->QueryInterface(*iid, none.VoidAddress()), E_NOINTERFACE) << GuidText(*iid).c_str();
    // A refused QueryInterface must leave null in the out pointer. Otherwise the ComPtr would
    // release something it was never given.
    EXPECT_FALSE(none);
  }
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(As<IClassID>(arc)->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_CircularArc));
}

TEST_F(ArcClassClient, ANewArcIsAnEmptyCircularArcOnEveryTable) {
  ComPtr<ICircularArc> arc = NewArc();
  // The IGeometry operations reach the arc through three tables; each answers alike.
  std::vector<IGeometry*> tables = {arc.Get(), As<ICurve3>(arc).Get(), As<IGeometry>(arc).Get(),
                                    As<ISegment>(arc).Get()};
  // The ComPtrs behind three of these pointers were temporaries and have released their references
  // already. The reference in arc is what keeps the pointers usable here.
  for (IGeometry* g : tables) {
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(g->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, kovaGeometryCircularArc);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    EXPECT_EQ(g->SnapToSpatialReference(), S_OK);
    EXPECT_EQ(g->GeoNormalize(), E_NOTIMPL);
    EXPECT_EQ(g->GeoNormalizeFromLongitude(0), E_NOTIMPL);
    // The null check comes before the one for emptiness: this arc is empty, yet the answer is
    // E_POINTER.
    EXPECT_EQ(g->QueryEnvelope(nullptr), E_POINTER);
  }
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  // The envelope gets a real extent first, so that finding it empty afterwards shows that the
  // query cleared it.
  box->PutCoords(0, 0, 1, 1);
  ASSERT_EQ(arc->QueryEnvelope(box.Get()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  box->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE) << "an empty arc leaves the envelope empty";

  // Nothing to move.
  ComPtr<ITransform2D> moves = As<ITransform2D>(arc);
  ComPtr<IPoint> origin = New<IPoint>(CLSID_Point);
  origin->PutCoords(0, 0);
  CountingTransformation shift;
  EXPECT_EQ(moves->Move(1, 1), VX_E_EMPTY);
  EXPECT_EQ(moves->Scale(origin.Get(), 2, 2), VX_E_EMPTY);
  // Factors of zero take no shortcut: the arc is found empty before the collapse to a point is
  // considered.
  EXPECT_EQ(moves->Scale(origin.Get(), 0, 0), VX_E_EMPTY);
  EXPECT_EQ(moves->Transform(kovaTransformForward, &shift), VX_E_EMPTY);
  EXPECT_EQ(shift.calls, 0);
  // On an empty arc a null argument is still reported as such, so the pointer check comes before
  // VX_E_EMPTY here and in Scale below.
  EXPECT_EQ(moves->Transform(kovaTransformForward, nullptr), E_POINTER);
  EXPECT_EQ(moves->Scale(nullptr, 2, 2), E_POINTER);
  arc->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

TEST_F(ArcClassClient, ErrorRecordsNameTheArcAsTheirSource) {
  ComPtr<ICircularArc> empty = NewArc();
  ComPtr<IPoint> origin = New<IPoint>(CLSID_Point);
  origin->PutCoords(0, 0);
  ComPtr<IClone> line = As<IClone>(New<ILine>(CLSID_Line));
  // The calls are stored and run later in the loop, because each has to be followed at once by
  // taking its error record. The lambdas capture by reference, so empty, origin, line and
  // emptyText must outlive the table.
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT hr;
    const IID* iid;
    const wchar_t* description;
  };
  const wchar_t* emptyText = L"The operation cannot be performed on an empty geometry.";
  const std::vector<Case> cases = {
      {"move of an empty arc", [&] { return As<ITransform2D>(empty)->Move(1, 1); }, VX_E_EMPTY, &IID_IGeometry,
       emptyText},
      {"scale of an empty arc", [&] { return As<ITransform2D>(empty)->Scale(origin.Get(), 0, 0); }, VX_E_EMPTY,
       &IID_IGeometry, emptyText},
      {"assignment of a line", [&] { return As<IClone>(empty)->Assign(line.Get()); }, VX_E_WRONG_TYPE, &IID_IClone,
       L"The geometry type or shape type is wrong for this operation."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The error record belongs to the thread and a later failure can replace it, so it is taken in
    // the same expression as the call that sets it.
    ErrorRecordTaken r = TakeErrorRecord(c.call());
    EXPECT_EQ(r.hr, c.hr);
    // The recorded interface need not be the one called: Move and Scale are called on
    // ITransform2D, but their record names IGeometry.
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid));
    // The quotation marks are part of the source and help texts, not just of the literals.
    EXPECT_EQ(r.source, L"\"kova.Arc\"");
    EXPECT_EQ(r.help, L"\"Vexa.hlp\"");
    EXPECT_EQ(r.description, c.description);
  }
  // Not supported at all: no record.
  SetErrorInfo(0, nullptr);
  // The pending record was cleared just before, so anything found after this call could only come
  // from it.
  EXPECT_EQ(empty->GeoNormalize(), E_NOTIMPL);
  // The argument is the text to expect back when no record is pending.
  EXPECT_EQ(TakeErrorText(L"none"), L"none");
}

TEST_F(ArcClassClient, CloneAssignAndEqualityOfEmptyArcs) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<ICircularArc> source = NewArc();
  ASSERT_EQ(source->putref_SpatialReference(sr.Get()), S_OK);
  // Set on the empty arc so that the copy can be seen to take the awareness along, not only the
  // coordinates.
  As<IAttributeAwareness>(source)->put_AttributeAwareness(kovaAttrZ);
  ComPtr<IClone> original = As<IClone>(source);

  ComPtr<IClone> copy;
  ASSERT_EQ(original->Clone(copy.Address()), S_OK);
  EXPECT_EQ(original->Clone(nullptr), E_POINTER);
  ComPtr<ISpatialReference> copied;
  As<IGeometry>(copy)->get_SpatialReference(copied.Address());
  // Compares addresses: the copy refers to the same spatial reference object and not to an equal
  // one.
  EXPECT_EQ(copied.Get(), sr.Get()) << "the copy shares the spatial reference";
  LONG aware = 0;
  As<IAttributeAwareness>(copy)->get_AttributeAwareness(&aware);
  EXPECT_EQ(aware, kovaAttrZ);
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(original->IsEqual(copy.Get(), &is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  // Identical means the same object, so a copy that is equal in value still answers S_FALSE.
  EXPECT_EQ(original->IsIdentical(copy.Get(), &is), S_FALSE);

  // Itself through its own IClone; a line or a point is no arc.
  EXPECT_EQ(original->IsEqual(original.Get(), &is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  for (const CLSID* other : {&CLSID_Line, &CLSID_Point}) {
    ComPtr<IClone> notArc = New<IClone>(*other);
    is = VARIANT_TRUE;
    // The flag was set to true before the call, so reading false proves that the call wrote it.
    // Another geometry type is an ordinary unequal answer here, while Assign from a line fails
    // with VX_E_WRONG_TYPE.
    EXPECT_EQ(original->IsEqual(notArc.Get(), &is), S_FALSE);
    EXPECT_EQ(is, VARIANT_FALSE);
  }
  EXPECT_EQ(original->IsEqual(nullptr, &is), E_POINTER);

  // Assigning an empty arc empties the target, which takes the source's spatial reference.
  ComPtr<IClone> target = As<IClone>(NewArc());
  ASSERT_EQ(target->Assign(original.Get()), S_OK);
  ComPtr<ISpatialReference> taken;
  As<IGeometry>(target)->get_SpatialReference(taken.Address());
  EXPECT_EQ(taken.Get(), sr.Get());
  VARIANT_BOOL empty = VARIANT_FALSE;
  As<IGeometry>(target)->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(target->Assign(nullptr), E_POINTER);
}

TEST_F(ArcClassClient, CloneOfAnArcWithZsIsEqualAndOwnsItsValues) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<ICircularArc> arc = ArcOf({0, 0}, {1, 0}, {0, 1}, kovaArcCounterClockwise);
  arc->putref_SpatialReference(sr.Get());
  As<IAttributeAwareness>(arc)->put_AttributeAwareness(kovaAttrZ);
  As<ISegmentZ>(arc)->SetZs(1, 2);
  ComPtr<IClone> copy;
  ASSERT_EQ(As<IClone>(arc)->Clone(copy.Address()), S_OK);
  ComPtr<ICircularArc> twin = As<ICircularArc>(copy);
  // Asked both ways, because an equality that looks only at the attributes of one side could pass
  // in one direction.
  EXPECT_TRUE(Equal(arc.Get(), twin.Get()));
  EXPECT_TRUE(Equal(twin.Get(), arc.Get()));
  ComPtr<ISpatialReference> shared;
  twin->get_SpatialReference(shared.Address());
  EXPECT_EQ(shared.Get(), sr.Get());
  // Changes the copy only. If both arcs shared their Z values, the original would read 5 below
  // instead of 1.
  As<ISegmentZ>(twin)->SetZs(5, 6);
  double z0 = 0, z1 = 0;
  As<ISegmentZ>(arc)->GetZs(&z0, &z1);
  EXPECT_EQ(z0, 1);
  // The arcs now differ in nothing but their Zs, so Z values count in equality.
  EXPECT_FALSE(Equal(arc.Get(), twin.Get()));

  // Assignment makes an equal arc of any other.
  ComPtr<ICircularArc> target = ArcOf({5, 5}, {6, 5}, {5, 4}, kovaArcClockwise);
  ASSERT_EQ(As<IClone>(target)->Assign(As<IClone>(arc).Get()), S_OK);
  EXPECT_TRUE(Equal(target.Get(), arc.Get()));
  const Angles a = AnglesOf(target.Get());
  // The target was a clockwise quarter with a central angle of -pi/2. The positive value shows
  // that the orientation was replaced along with the points.
  EXPECT_NEAR(a.centralAngle, c_Pi / 2, 1e-15);
  EXPECT_NEAR(a.radius, 1, 1e-15);
}

TEST_F(ArcClassClient, EqualityTellsOrientationButNotTheTurnOfALineArc) {
  struct Case {
    const char* name;
    std::function<ComPtr<ICircularArc>()> a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"same circle and ends, other way round",
       [&] { return ArcOf({0, 0}, {1, 0}, {0, 1}, kovaArcCounterClockwise); },
       [&] { return ArcOf({0, 0}, {1, 0}, {0, 1}, kovaArcClockwise); }, false},
      {"the same arc twice", [&] { return ArcOf({0, 0}, {1, 0}, {0, 1}, kovaArcMinor); },
       [&] { return ArcOf({0, 0}, {1, 0}, {0, 1}, kovaArcCounterClockwise); }, true},
      {"point arcs 1e-10 apart", [&] { return ArcByAngle({2, 3}, 0.5, 1, 0); },
       [&] { return ArcByAngle({2, 3}, 0.5 + 1e-10, 1, 0); }, true},
      {"point arcs 1e-8 apart", [&] { return ArcByAngle({2, 3}, 0.5, 1, 0); },
       [&] { return ArcByAngle({2, 3}, 0.5 + 1e-8, 1, 0); }, false},
  };
  // The first pair shares circle and ends but sweeps pi/2 against -3pi/2. In the second, the minor
  // arc from (1, 0) to (0, 1) is the counterclockwise quarter, so both are the same. The point
  // arcs have radius 0 and differ only in their from angle, which places the angle tolerance
  // between 1e-10 and 1e-8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ICircularArc> a = c.a(), b = c.b();
    EXPECT_EQ(Equal(a.Get(), b.Get()), c.equal);
    EXPECT_EQ(Equal(b.Get(), a.Get()), c.equal);
  }

  // Line arcs of either turn between the same ends (chord height 0) are one segment.
  ComPtr<ICircularArc> cw = NewArc(), ccw = NewArc();
  // A chord height of 0 leaves no bulge, so the segment is straight and the counterclockwise flag
  // is the only difference between the two calls.
  ASSERT_EQ(As<IConstructCircularArc>(cw)->ConstructEndPointsChordHeight(Pt(0, 0).Get(), Pt(3, 4).Get(),
                                                                           VARIANT_FALSE, 0),
            S_OK);
  ASSERT_EQ(As<IConstructCircularArc>(ccw)->ConstructEndPointsChordHeight(Pt(0, 0).Get(), Pt(3, 4).Get(),
                                                                            VARIANT_TRUE, 0),
            S_OK);
  VARIANT_BOOL isLine = VARIANT_FALSE;
  ASSERT_EQ(cw->get_IsLine(&isLine), S_OK);
  EXPECT_TRUE(Equal(cw.Get(), ccw.Get()));
}

TEST_F(ArcClassClient, ScalesCollapseMirrorAndGrowTheArc) {
  ComPtr<IPoint> origin = Pt(0, 0);
  // By zero: a point arc at the origin that keeps its angles.
  ComPtr<ICircularArc> collapsed = ArcOf({1, 1}, {2, 1}, {1, 2}, kovaArcCounterClockwise);
  // The center (1, 1) and both ends all land on the scaling origin (3, 4). The ends can no longer
  // give the angles, so the arc has to carry them over itself.
  ASSERT_EQ(As<ITransform2D>(collapsed)->Scale(Pt(3, 4).Get(), 0, 0), S_OK);
  VARIANT_BOOL isPoint = VARIANT_FALSE;
  EXPECT_EQ(collapsed->get_IsPoint(&isPoint), S_OK);
  EXPECT_EQ(isPoint, VARIANT_TRUE);
  Angles a = AnglesOf(collapsed.Get());
  EXPECT_EQ(a.radius, 0);
  EXPECT_EQ(a.center.X, 3);
  EXPECT_EQ(a.center.Y, 4);
  EXPECT_NEAR(a.fromAngle, 0, 1e-15);
  EXPECT_NEAR(a.centralAngle, c_Pi / 2, 1e-15);

  struct Case {
    double sx, sy, radius, centralAngle;
  };
  // With factors of equal size the image is again a circle, its radius multiplied by that size.
  // The sweep changes its sign when exactly one factor is negative: {-1, 1} sends (1, 0) to (-1,
  // 0) and leaves (0, 1), so the quarter now runs from pi down to pi/2.
  for (const Case& c : {Case{2, 2, 2, c_Pi / 2}, Case{-1, 1, 1, -c_Pi / 2}, Case{0.5, -0.5, 0.5, -c_Pi / 2}}) {
    SCOPED_TRACE(c.sx);
    ComPtr<ICircularArc> quarter = ArcOf({0, 0}, {1, 0}, {0, 1}, kovaArcCounterClockwise);
    ASSERT_EQ(As<ITransform2D>(quarter)->Scale(origin.Get(), c.sx, c.sy), S_OK);
    a = AnglesOf(quarter.Get());
    EXPECT_NEAR(a.radius, c.radius, 1e-15);
    EXPECT_NEAR(a.centralAngle, c.centralAngle, 1e-14);
    VARIANT_BOOL ccw = VARIANT_FALSE;
    quarter->get_IsCounterClockwise(&ccw);
    EXPECT_EQ(ccw != 0, c.centralAngle > 0);
  }

  // A full circle mirrored is the full circle turning the other way.
  ComPtr<ICircularArc> circle = ArcByAngle({1, 0}, 0, 2 * c_Pi, 2);
  ASSERT_EQ(As<ITransform2D>(circle)->Scale(origin.Get(), -1, 1), S_OK);
  a = AnglesOf(circle.Get());
  EXPECT_EQ(a.center.X, -1);
  EXPECT_EQ(a.radius, 2);
  // The ends of a full circle coincide and cannot tell a full turn from none, so the sweep must be
  // negated and not worked out again from the ends.
  EXPECT_EQ(a.centralAngle, -2 * c_Pi);
  double length = 0;
  circle->get_Length(&length);
  // The length stays positive although the sweep is negative: radius 2 times 2pi.
  EXPECT_NEAR(length, 4 * c_Pi, 1e-14);
}

TEST_F(ArcClassClient, MovesAndRotationsCarryTheWholeArc) {
  ComPtr<ICircularArc> arc = ArcOf({0, 0}, {1, 0}, {-1, 0}, kovaArcCounterClockwise);
  ASSERT_EQ(As<ITransform2D>(arc)->Move(10, 20), S_OK);
  Angles a = AnglesOf(arc.Get());
  EXPECT_EQ(a.center.X, 10);
  EXPECT_EQ(a.center.Y, 20);
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(arc->QueryEnvelope(box.Get()), S_OK);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  box->QueryCoords(&x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 9);
  EXPECT_EQ(y0, 20);
  EXPECT_EQ(x1, 11);
  EXPECT_EQ(y1, 21) << "the half circle over its chord reaches one radius up";

  // A point arc turns its from angle with the rotation and keeps its sweep.
  ComPtr<ICircularArc> point = ArcByAngle({2, 0}, 0.25, 1, 0);
  ASSERT_EQ(As<ITransform2D>(point)->Rotate(Pt(0, 0).Get(), c_Pi / 2), S_OK);
  VARIANT_BOOL isPoint = VARIANT_FALSE;
  EXPECT_EQ(point->get_IsPoint(&isPoint), S_OK);
  a = AnglesOf(point.Get());
  EXPECT_NEAR(a.center.X, 0, 1e-15);
  EXPECT_NEAR(a.center.Y, 2, 1e-15);
  EXPECT_EQ(a.radius, 0);
  // The center turns about the rotation origin from (2, 0) to (0, 2), and the from angle grows by
  // the same pi/2 although no radius shows it.
  EXPECT_NEAR(a.fromAngle, 0.25 + c_Pi / 2, 1e-14);
  EXPECT_NEAR(a.centralAngle, 1, 1e-14);

  // A transformation that is no similarity gives the circle through the images of the ends and
  // the mid point: (2, 0), (0, 1), (-2, 0) lie on the circle of radius 2.5 about (0, -1.5).
  ComPtr<ICircularArc> half = ArcOf({0, 0}, {1, 0}, {-1, 0}, kovaArcCounterClockwise);
  ASSERT_EQ(As<ITransform2D>(half)->Scale(Pt(0, 0).Get(), 2, 1), S_OK);
  a = AnglesOf(half.Get());
  // A center (0, k) at equal distance from (2, 0) and (0, 1) needs 4 + k^2 = (1 - k)^2, so k =
  // -1.5 and the radius is 1 + 1.5.
  EXPECT_NEAR(a.center.Y, -1.5, 1e-14);
  EXPECT_NEAR(a.radius, 2.5, 1e-14);
}

}  // namespace
