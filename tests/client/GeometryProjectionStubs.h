// Stub bases for coordinate-system fakes: every method of the interfaces answers E_NOTIMPL,
// so a fake overrides only what a test needs. Generated from the public headers.
#pragma once

#include "support/SpatialReferenceStub.h"
#include "vexa/coordsys.h"

namespace vxtest::client {
// StubGeographic and StubProjected each join four interfaces into a single base, so a fake derived
// from one of them can be created without spelling out the methods it does not use. The bodies
// leave their out parameters untouched: a caller that skips the HRESULT reads whatever it had
// stored there before. The interface chains overlap, and a single body per signature answers for
// each chain that declares it. When a public interface gains a method, the stub needs a matching
// body, or the fakes built on it become abstract.
inline namespace geometry_projection_stubs_h {

// ISpatialReference2 answering E_NOTIMPL throughout: the shared stub of the ISpatialReference
// part, and the precision methods ISpatialReference2 adds. The coordinate-system stubs below
// cannot take it as a base: they reach ISpatialReference along two interface paths, and one
// set of overrides has to answer for both.
class StubSpatialReference : public vxtest::SpatialReferenceStub<ISpatialReference2> {
 public:
  // These five signatures are repeated in StubGeographic and StubProjected, so a change to one of
  // them has to be made in all three classes.
  HRESULT IsXYPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsMPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsZPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ApplyXYPrecision(LONG, WKSPoint*) override { return E_NOTIMPL; }
  HRESULT ApplyPrecision(LONG, WKSPoint*, double*, double*) override { return E_NOTIMPL; }
};

// Base of FakeGCS. ISpatialReference is reached both through IGeographicCoordinateSystem2 and
// through ISpatialReference2, so converting a fake to it needs a cast that names the path. In C++
// one override replaces the method in both, which keeps the answers alike whichever pointer a
// caller holds.
class StubGeographic : public IGeographicCoordinateSystem2,
                       public ISpatialReference2,
                       public ICompareCoordinateSystems,
                       public IGeographicCoordinateSystemImpl {
 public:
  // Takes the place of the SpatialReferenceStub base, which would add a further ISpatialReference
  // path instead of overriding the two already here.
  VX_TEST_STUB_ISPATIALREFERENCE
  HRESULT get_Usage(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Datum(IDatum**) override { return E_NOTIMPL; }
  HRESULT get_PrimeMeridian(IPrimeMeridian**) override { return E_NOTIMPL; }
  HRESULT get_CoordinateUnit(IAngularUnit**) override { return E_NOTIMPL; }
  // FakeGCS::get_AngularConversionFactor calls this on the other system without checking the
  // result; a stub answering here leaves its preset 180 in force.
  HRESULT GetGCSParams(double*, double*) override { return E_NOTIMPL; }
  // One parameter here against three in StubProjected: the two are unrelated methods that share a
  // name.
  HRESULT GetHorizon(WKSEnvelope*) override { return E_NOTIMPL; }
  HRESULT get_AngularConversionFactor(IGeographicCoordinateSystem2*, double*) override { return E_NOTIMPL; }
  HRESULT get_LeftLongitude(VARIANT_BOOL, double*) override { return E_NOTIMPL; }
  // FakeGCS overrides the getter but not this setter, so code under test cannot move its left
  // edge; a test assigns the field left instead.
  HRESULT put_LeftLongitude(VARIANT_BOOL, double) override { return E_NOTIMPL; }
  HRESULT get_RightLongitude(VARIANT_BOOL, double*) override { return E_NOTIMPL; }
  HRESULT put_RightLongitude(VARIANT_BOOL, double) override { return E_NOTIMPL; }
  HRESULT put_ExtentHint(WKSEnvelope*) override { return E_NOTIMPL; }
  HRESULT IsXYPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsMPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsZPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ApplyXYPrecision(LONG, WKSPoint*) override { return E_NOTIMPL; }
  HRESULT ApplyPrecision(LONG, WKSPoint*, double*, double*) override { return E_NOTIMPL; }
  // The answer is left unwritten, so the HRESULT has to be checked before equal is read; an unset
  // flag could pass for either result.
  HRESULT IsEqualNoVCS(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsEqualLeftLongitude(ISpatialReference*, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT CoordsFromMGRS(wchar_t*, kovaMGRSModeEnum, double*, double*) override { return E_NOTIMPL; }
  HRESULT MGRSFromCoords(double, double, int, short, kovaMGRSModeEnum, BSTR*) override { return E_NOTIMPL; }
};

// Base of FakePCS, which replaces the transforms, horizon boxes, poles, central longitude and
// equality. The projection parameters, such as false easting or scale factor, stay as they are
// here, so code that asks the fake for them gets a failure, not a zero.
class StubProjected : public IProjectedCoordinateSystem5,
                      public ISpatialReference2,
                      public ICompareCoordinateSystems,
                      public IProjectedCoordinateSystemImpl {
 public:
  VX_TEST_STUB_ISPATIALREFERENCE
  HRESULT get_Usage(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_GeographicCoordinateSystem(IGeographicCoordinateSystem**) override { return E_NOTIMPL; }
  HRESULT get_Projection(IProjection**) override { return E_NOTIMPL; }
  HRESULT GetParameters(IParameter**) override { return E_NOTIMPL; }
  HRESULT get_CoordinateUnit(ILinearUnit**) override { return E_NOTIMPL; }
  // The points keep their input values. A caller that ignored the failure would go on treating
  // degrees as projected units.
  HRESULT Forward(LONG, WKSPoint*) override { return E_NOTIMPL; }
  HRESULT Inverse(LONG, WKSPoint*) override { return E_NOTIMPL; }
  // FakePCS leaves this counted pair alone; it reports its horizons through GetHorizon and
  // GetPCSHorizon.
  HRESULT get_HorizonCount(LONG*) override { return E_NOTIMPL; }
  HRESULT get_Horizon(LONG, kovaSRHorizon*) override { return E_NOTIMPL; }
  // Separate from GetCentralLongitude: setting centralLongitude on FakePCS has no effect here, and
  // this call still fails.
  HRESULT get_CentralMeridian(VARIANT_BOOL, double*) override { return E_NOTIMPL; }
  HRESULT put_CentralMeridian(VARIANT_BOOL, double) override { return E_NOTIMPL; }
  HRESULT get_LongitudeOfOrigin(double*) override { return E_NOTIMPL; }
  HRESULT put_LongitudeOfOrigin(double) override { return E_NOTIMPL; }
  HRESULT get_LatitudeOf1st(double*) override { return E_NOTIMPL; }
  HRESULT put_LatitudeOf1st(double) override { return E_NOTIMPL; }
  HRESULT get_LatitudeOf2nd(double*) override { return E_NOTIMPL; }
  HRESULT put_LatitudeOf2nd(double) override { return E_NOTIMPL; }
  HRESULT get_FalseEasting(double*) override { return E_NOTIMPL; }
  HRESULT put_FalseEasting(double) override { return E_NOTIMPL; }
  HRESULT get_FalseNorthing(double*) override { return E_NOTIMPL; }
  HRESULT put_FalseNorthing(double) override { return E_NOTIMPL; }
  HRESULT get_CentralParallel(double*) override { return E_NOTIMPL; }
  HRESULT put_CentralParallel(double) override { return E_NOTIMPL; }
  HRESULT get_StandardParallel1(double*) override { return E_NOTIMPL; }
  HRESULT put_StandardParallel1(double) override { return E_NOTIMPL; }
  HRESULT get_StandardParallel2(double*) override { return E_NOTIMPL; }
  HRESULT put_StandardParallel2(double) override { return E_NOTIMPL; }
  HRESULT get_LongitudeOf1st(double*) override { return E_NOTIMPL; }
  HRESULT put_LongitudeOf1st(double) override { return E_NOTIMPL; }
  HRESULT get_LongitudeOf2nd(double*) override { return E_NOTIMPL; }
  HRESULT put_LongitudeOf2nd(double) override { return E_NOTIMPL; }
  HRESULT get_ScaleFactor(double*) override { return E_NOTIMPL; }
  HRESULT put_ScaleFactor(double) override { return E_NOTIMPL; }
  HRESULT get_Azimuth(double*) override { return E_NOTIMPL; }
  HRESULT put_Azimuth(double) override { return E_NOTIMPL; }
  HRESULT get_LongitudeOfCenter(double*) override { return E_NOTIMPL; }
  HRESULT put_LongitudeOfCenter(double) override { return E_NOTIMPL; }
  HRESULT get_LatitudeOfCenter(double*) override { return E_NOTIMPL; }
  HRESULT put_LatitudeOfCenter(double) override { return E_NOTIMPL; }
  HRESULT GetGCSParams(double*, double*) override { return E_NOTIMPL; }
  // The polygon pointer is not cleared, so a caller that releases it afterwards must have set it
  // to null first.
  HRESULT GetHorizon(WKSEnvelope*, VARIANT_BOOL*, IGeometry**) override { return E_NOTIMPL; }
  HRESULT GetShiftedHorizon(int, IGeometry**) override { return E_NOTIMPL; }
  HRESULT get_PseudoStandardParallel1(double*) override { return E_NOTIMPL; }
  HRESULT put_PseudoStandardParallel1(double) override { return E_NOTIMPL; }
  HRESULT get_XScaleFactor(double*) override { return E_NOTIMPL; }
  HRESULT put_XScaleFactor(double) override { return E_NOTIMPL; }
  HRESULT get_YScaleFactor(double*) override { return E_NOTIMPL; }
  HRESULT put_YScaleFactor(double) override { return E_NOTIMPL; }
  HRESULT get_Rotation(double*) override { return E_NOTIMPL; }
  HRESULT put_Rotation(double) override { return E_NOTIMPL; }
  // Not built on Inverse at this level: a fake that overrides Inverse alone still fails here.
  // FakePCS overrides both and calls one from the other.
  HRESULT InverseWithShift(double, LONG, WKSPoint*) override { return E_NOTIMPL; }
  HRESULT PutLinearAndAngularUnits(ILinearUnit*, IAngularUnit*) override { return E_NOTIMPL; }
  HRESULT get_LatitudeOfOrigin(double*) override { return E_NOTIMPL; }
  HRESULT put_LatitudeOfOrigin(double) override { return E_NOTIMPL; }
  // FakePCS does not override this one, so its equality by key is seen through IsEqualNoVCS and
  // IsEqualLeftLongitude but not here.
  HRESULT IsEqualNoNames(IProjectedCoordinateSystem*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_Height(double*) override { return E_NOTIMPL; }
  HRESULT put_Height(double) override { return E_NOTIMPL; }
  HRESULT GetPCSHorizon(WKSEnvelope*, VARIANT_BOOL*, IGeometry**) override { return E_NOTIMPL; }
  HRESULT GetCentralLongitude(double*) override { return E_NOTIMPL; }
  // Position, location and geometry of each pole are separate calls, so a fake that supplies only
  // the point still fails when asked where the pole lies.
  HRESULT GetNorthPole(WKSPoint*) override { return E_NOTIMPL; }
  HRESULT GetSouthPole(WKSPoint*) override { return E_NOTIMPL; }
  HRESULT GetNorthPoleLocation(kovaSRPoleLocation*) override { return E_NOTIMPL; }
  HRESULT GetSouthPoleLocation(kovaSRPoleLocation*) override { return E_NOTIMPL; }
  HRESULT GetNorthPoleGeometry(kovaSRPoleGeometry*) override { return E_NOTIMPL; }
  HRESULT GetSouthPoleGeometry(kovaSRPoleGeometry*) override { return E_NOTIMPL; }
  // This and the convex hull question stay unanswered in FakePCS, unlike the two that follow them.
  HRESULT IsHorizonEdgeDuplicated(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsHorizonConvexHull(VARIANT_BOOL*) override { return E_NOTIMPL; }
  // E_NOTIMPL means no answer at all. FakePCS says no with S_FALSE, a success code, so callers
  // have to keep the two apart.
  HRESULT IsHorizonEntireWorld(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsCentralLongitudeVertical(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsXYPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsMPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsZPrecisionEqual(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ApplyXYPrecision(LONG, WKSPoint*) override { return E_NOTIMPL; }
  HRESULT ApplyPrecision(LONG, WKSPoint*, double*, double*) override { return E_NOTIMPL; }
  HRESULT IsEqualNoVCS(ISpatialReference*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsEqualLeftLongitude(ISpatialReference*, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
  // Neither the counts nor the arrays are written and nothing is allocated, so after this failure
  // there is nothing to free.
  HRESULT GetCentralLongitudeVertices(LONG*, WKSPoint**, LONG*, LONG**, VARIANT_BOOL*) override { return E_NOTIMPL; }
  // FakePCS keeps this body; its scale of one meter per unit can be learned only from
  // get_CoordinateUnit.
  HRESULT GetMeter(double*) override { return E_NOTIMPL; }
};

}  // namespace geometry_projection_stubs_h
}  // namespace vxtest::client
