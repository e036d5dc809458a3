// Projection hints of both coordinate-system classes: the cases decided without a trial
// projection and the outputs cleared first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProjectedCoordinateSystemHorizonFixture.h"
#include "TrialGeometry.h"
#include "framework/Messages.h"
#include "geometry/polycurves/Polygon.h"
#include "spatialref/UnknownCoordinateSystem.h"

using KOVA::ComPtr;
using KOVA::GeographicCoordinateSystem;
using KOVA::UnknownCoordinateSystem;

using vxtest::spatialref::Pcs;

namespace {

// Differs from every incoming hint the tests pass (0, 4 and 7), so a hint the call left untouched
// can't be mistaken for this answer.
constexpr LONG kNothingToProject = 16;
constexpr LONG kNothingToTry = 7;

// With filled false the polygon has no points at all, which is the empty case. Otherwise it gets a
// closed ring, the fifth point repeating the first.
ComPtr<IGeometry> NewPolygon(bool filled) {
  ComPtr<IGeometry> g;
  g.Attach(static_cast<IGeometry5*>(new KOVA::Polygon(nullptr)));
  if (filled) {
    ComPtr<IPointCollection> points;
    EXPECT_EQ(points.QueryFrom(g.Get()), S_OK);
    WKSPoint ring[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(points->SetWKSPoints(5, ring), S_OK);
  }
  return g;
}

// A geographic system the way a PCS's tests make one: bare, its hint needs no definition.
class Gcs {
 public:
  // The wrapper holds the one reference the new object starts with and its destructor gives it
  // back, so copying is deleted: two wrappers would release the same reference twice.
  Gcs() : m_p(new GeographicCoordinateSystem(nullptr)) {}
  ~Gcs() { static_cast<IGeographicCoordinateSystem2*>(m_p)->Release(); }
  Gcs(const Gcs&) = delete;
  Gcs& operator=(const Gcs&) = delete;
  GeographicCoordinateSystem* operator->() const { return m_p; }
  ISpatialReference* sr() const { return static_cast<ISpatialReference3*>(m_p); }

 private:
  GeographicCoordinateSystem* m_p;
};

// Direction and transformation start at values opposite to the cleared ones (forward and null), so
// a test can tell a cleared output from one never written. The address 1 is only a marker to
// compare with and must not be dereferenced or released.
struct Outputs {
  kovaTransformDirection direction = kovaTransformReverse;
  ITransformation* transformation = reinterpret_cast<ITransformation*>(1);
  LONG hint = 0;
};

// A template because the two wrappers share no base, only an operator-> that reaches
// ProjectionHint. The hint is both input and output, so it is set before the call.
template <class System>
void ExpectDecided(System& system, IGeometry* geometry, ISpatialReference* target, LONG incoming, LONG expected) {
  Outputs o;
  o.hint = incoming;
  EXPECT_EQ(system->ProjectionHint(geometry, target, &o.direction, &o.transformation, &o.hint), S_OK);
  EXPECT_EQ(o.hint, expected);
  EXPECT_EQ(o.direction, kovaTransformForward);
  EXPECT_EQ(o.transformation, nullptr);
}

TEST(CoordSysHints, NothingToProjectTowardsNoneUnknownOrItself) {
  ComPtr<ISpatialReference> unknown;
  unknown.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  ComPtr<IGeometry> polygon = NewPolygon(true);
  for (LONG incoming : {0, 4, 7}) {
    SCOPED_TRACE(incoming);
    Pcs pcs = Pcs::Code(32633);
    ExpectDecided(pcs, polygon.Get(), nullptr, incoming, kNothingToProject);
    ExpectDecided(pcs, polygon.Get(), unknown.Get(), incoming, kNothingToProject);
    ExpectDecided(pcs, polygon.Get(), pcs.sr(), incoming, kNothingToProject);
    Gcs gcs;
    ExpectDecided(gcs, polygon.Get(), nullptr, incoming, kNothingToProject);
    ExpectDecided(gcs, polygon.Get(), unknown.Get(), incoming, kNothingToProject);
    ExpectDecided(gcs, polygon.Get(), gcs.sr(), incoming, kNothingToProject);
  }
}

TEST(CoordSysHints, NothingToTryForAMissingOrEmptyGeometry) {
  ComPtr<IGeometry> empty = NewPolygon(false);
  // 7 is left out here because it equals kNothingToTry: an untouched hint would pass as the
  // expected answer.
  for (LONG incoming : {0, 4}) {
    SCOPED_TRACE(incoming);
    Pcs pcs = Pcs::Code(32633);
    Pcs other = Pcs::Code(3857);
    Gcs gcs;
    // Bit 4 asks for a transformation; with nothing to try none is looked for.
    ExpectDecided(pcs, nullptr, other.sr(), incoming, kNothingToTry);
    ExpectDecided(pcs, empty.Get(), other.sr(), incoming, kNothingToTry);
    ExpectDecided(gcs, nullptr, other.sr(), incoming, kNothingToTry);
    ExpectDecided(gcs, empty.Get(), other.sr(), incoming, kNothingToTry);
  }
}

TEST(CoordSysHints, NullOutputsAreRefusedAndNothingIsWritten) {
  Pcs pcs = Pcs::Code(32633);
  Gcs gcs;
  Outputs o;
  o.hint = 4;
  // Geometry and target are null as well, and a null target alone would give S_OK with hint 16.
  // E_POINTER therefore shows that the outputs are checked first. All four calls share one
  // Outputs, so the checks at the end cover every one of them.
  EXPECT_EQ(pcs->ProjectionHint(nullptr, nullptr, nullptr, &o.transformation, &o.hint), E_POINTER);
  EXPECT_EQ(pcs->ProjectionHint(nullptr, nullptr, &o.direction, nullptr, &o.hint), E_POINTER);
  EXPECT_EQ(pcs->ProjectionHint(nullptr, nullptr, &o.direction, &o.transformation, nullptr), E_POINTER);
  EXPECT_EQ(gcs->ProjectionHint(nullptr, nullptr, &o.direction, nullptr, &o.hint), E_POINTER);
  EXPECT_EQ(o.hint, 4);
  EXPECT_EQ(o.direction, kovaTransformReverse);
  EXPECT_EQ(o.transformation, reinterpret_cast<ITransformation*>(1));
}

TEST(CoordSysHints, NothingEnteredInTheDefaultSetFindsNoTransformation) {
  Gcs gcs;
  Pcs other = Pcs::Code(3857);
  Outputs o;
  gcs->FindGeoTransformation(other.sr(), &o.direction, &o.transformation);
  EXPECT_EQ(o.direction, kovaTransformForward);
  EXPECT_EQ(o.transformation, nullptr);
}

// The same system under other names: the text with every name replaced.
qv_struct_t* Renamed(int code) {
  qv_struct_t* def = qv_factory_projcs(code);
  char text[QV_TEXT_SIZE];
  EXPECT_EQ(qv_projcs_to_string(def, text), 0);
  qv_struct_del(def);
  std::string t(text);
  // In UNIT["Metre",1] the match is at 4 and the closing quote at 11, so the name has 11 - 4 - 2 =
  // 5 characters. The prefix goes in behind the match, so searching on from at + 1 can't find the
  // same name again.
  for (size_t at = t.find("[\""); at != std::string::npos; at = t.find("[\"", at + 1)) {
    const size_t end = t.find('"', at + 2);
    const std::string name = t.substr(at + 2, end - at - 2);
    // Parameters are matched by their slot names; everything else may be called anything.
    auto before = [&](const std::string& keyword) {
      // The size test must come first. For PROJCS[" at 6, subtracting the 9 letters of PARAMETER
      // would wrap round to a huge unsigned position and compare would throw.
      return at >= keyword.size() && t.compare(at - keyword.size(), keyword.size(), keyword) == 0;
    };
    if (before("PARAMETER") || before("PROJECTION")) continue;
    t.replace(at + 2, end - at - 2, "Other_" + name);
  }
  return qv_projcs_from_string(t.c_str());
}

TEST(CoordSysHints, ProjectedTargetEqualApartFromNamesNeedsNoProjection) {
  ComPtr<IGeometry> polygon = NewPolygon(true);
  Pcs pcs = Pcs::Code(32633);
  Pcs renamed(Renamed(32633));
  // Stops here if the edited text gave no definition, since the comparisons below would then say
  // nothing about names.
  ASSERT_NE(renamed->m_entry->coordSys, nullptr);
  VARIANT_BOOL equal = VARIANT_TRUE;
  // Shows that IsEqual does count names, so the hint of 16 below has to come from a comparison
  // that leaves them out.
  EXPECT_NE(pcs->IsEqual(static_cast<IClone*>(renamed.get()), &equal), S_OK);  // names differ
  ExpectDecided(pcs, polygon.Get(), renamed.sr(), 0, kNothingToProject);
  // Another zone differs in its parameters: a trial is needed.
  Pcs zone34 = Pcs::Code(32634);
  auto log = std::make_shared<vxtest::spatialref::TrialLog>();
  ComPtr<IGeometry> line = vxtest::spatialref::NewTrialPolyline(log);
  Outputs o;
  EXPECT_EQ(pcs->ProjectionHint(line.Get(), zone34.sr(), &o.direction, &o.transformation, &o.hint), S_OK);
  // One call projects the copy into the source system and one tries it towards zone 34. A hint
  // decided early would leave the log empty.
  EXPECT_EQ(log->copyCalls.size(), 2u);
}

}  // namespace
