// Network simplification, simplicity, boundary, cut and reshape of polylines, through COM.
#include <gtest/gtest.h>

#include <cmath>

#include "MeasuredPolyline.h"
#include "PolycurveClient.h"
#include "PolylineNetworkClient.h"
#include "support/ShapeWkbReads.h"

namespace {

// Runs the polyline's topological operations on small hand-made shapes and compares parts,
// lengths, return codes and error records with worked values. Much of it turns on the known-simple
// flag: a polyline built by Network starts without it, simplification sets it, and Cut, TouchCut
// and get_Boundary refuse a polyline that lacks it. Tests of those operations therefore either
// simplify first or start from geometry that already carries the flag. Several tests repeat their
// checks on the shape form and the edit form, or through two interfaces, to hold both to one
// answer.
class PolylineNetwork : public NetworkClient {};

TEST_F(PolylineNetwork, SimplifyNetworkOrientsSplitsAndJoinsParts) {
  struct Case {
    const char* name;
    std::vector<Lines> in;
    std::vector<Vertices> out;
  };
  // Each row gives the lines of the input parts and the vertex lists expected afterwards, in part
  // order. Two part ends at a point are joined, three are not. In the triangle each corner has two
  // ends, so the parts join twice into one path; the corner left over, (1, 0), becomes both its
  // start and its end, giving the four vertices (1, 0), (0, 1), (0, 0), (1, 0).
  const Case cases[] = {
      {"a segment not longer than the tolerance goes, and its part", {{{0, 0, 0, 0}}}, {}},
      {"second segment stored backwards is turned", {{{0, 0, 1, 0}, {2, 0, 1, 0}}}, {{0, 0, 1, 0, 2, 0}}},
      {"first segment stored backwards is turned", {{{1, 0, 0, 0}, {1, 0, 2, 0}}}, {{0, 0, 1, 0, 2, 0}}},
      {"both first segments backwards", {{{1, 0, 0, 0}, {2, 0, 1, 0}}}, {{0, 0, 1, 0, 2, 0}}},
      {"a gap splits the part, the new part right after it",
       {{{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {5, 5, 6, 5}}, {{10, 10, 11, 10}}},
       {{0, 0, 1, 0, 2, 0, 3, 0}, {5, 5, 6, 5}, {10, 10, 11, 10}}},
      {"two parts end to end become one", {{{0, 0, 1, 0}}, {{1, 0, 2, 0}}}, {{0, 0, 1, 0, 2, 0}}},
      {"two parts meeting at their starts: the first is turned", {{{1, 0, 0, 0}}, {{1, 0, 2, 0}}},
       {{0, 0, 1, 0, 2, 0}}},
      {"the second part leads into the first: it takes the first's place", {{{1, 0, 2, 0}}, {{0, 0, 1, 0}}},
       {{0, 0, 1, 0, 2, 0}}},
      {"two parts meeting at their ends: the second is turned", {{{0, 0, 1, 0}}, {{2, 0, 1, 0}}},
       {{0, 0, 1, 0, 2, 0}}},
      {"three ends at one point stay apart", {{{0, 0, 1, 0}}, {{1, 0, 2, 0}}, {{1, 0, 1, 1}}},
       {{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 0, 1, 1}}},
      {"a triangle of parts closes into one, its last joint an end",
       {{{0, 0, 1, 0}}, {{1, 0, 0, 1}}, {{0, 1, 0, 0}}},
       {{1, 0, 0, 1, 0, 0, 1, 0}}},
      {"crossings stay", {{{0, 0, 2, 2}}, {{0, 2, 2, 0}}}, {{0, 0, 2, 2}, {0, 2, 2, 0}}},
  };
  for (const Case& c : cases) {
    ComPtr<IPolyline5> polyline = Network(c.in);
    // Has to hold before the call: a polyline already known simple is left as it is, and the row
    // would then test nothing.
    ASSERT_FALSE(KnownSimple(polyline.Get())) << c.name;
    ASSERT_EQ(polyline->SimplifyNetwork(), S_OK) << c.name;
    EXPECT_EQ(Parts(polyline.Get()), c.out) << c.name;
    EXPECT_TRUE(KnownSimple(polyline.Get())) << c.name;
  }
}

// More parts than the merge keeps on its stack, out of order and partly backwards: one chain.
TEST_F(PolylineNetwork, ManyPartsOfOneChainBecomeOnePart) {
  std::vector<Lines> parts;
  for (int k = 0; k < 12; ++k) {
    // 5 and 12 have no common factor, so k * 5 mod 12 meets each value once: 0, 5, 10, 3, 8, 1, 6,
    // 11, 4, 9, 2, 7.
    const double i = (k * 5) % 12;  // every step once, shuffled
    // Every third part, k 0, 3, 6 and 9, runs from i + 1 back to i, so joining also has to turn
    // parts round.
    parts.push_back(k % 3 ? Lines{{i, 0, i + 1, 0}} : Lines{{i + 1, 0, i, 0}});
  }
  ComPtr<IPolyline5> polyline = Network(parts);
  ASSERT_EQ(polyline->SimplifyNetwork(), S_OK);
  const std::vector<Vertices> out = Parts(polyline.Get());
  ASSERT_EQ(out.size(), 1u);
  // Twelve unit steps share their inner ends: 13 vertices, two numbers each.
  ASSERT_EQ(out[0].size(), 26u);
  // The chain may come out in either direction. The first step fixes the sign, and the others must
  // equal it; whole-number coordinates allow exact comparison.
  const double step = out[0][2] - out[0][0];
  for (size_t v = 1; v < 13; ++v) EXPECT_EQ(out[0][2 * v] - out[0][2 * v - 2], step) << v;
  EXPECT_EQ(std::fabs(step), 1.0);
}

TEST_F(PolylineNetwork, MeasuredEndsJoinOnlyWhereTheirMsAgree) {
  struct Case {
    const char* name;
    double secondStartM;
    LONG parts;
  };
  // The first part ends at (1, 0) with M 1. A second part starting there with M 1 continues it,
  // leaving one part; one starting with M 5 meets it in X and Y but not in M, so both parts stay.
  const Case cases[] = {{"same M", 1, 1}, {"M differs", 5, 2}};
  for (const Case& c : cases) {
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
    ComPtr<IMSegmentation3> m =
        ImportMeasured(shape.Get(), {{{0, 0, 1, 0}, {0, 1}}, {{1, 0, 2, 0}, {c.secondStartM, c.secondStartM + 1}}});
    ComPtr<IPolyline5> polyline;
    ASSERT_EQ(shape->QueryInterface(IID_IPolyline5, polyline.VoidAddress()), S_OK);
    ComPtr<ITopologicalOperator> topology;
    ASSERT_EQ(shape->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    ComPtr<IGeometryCollection> parts;
    ASSERT_EQ(shape->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    ASSERT_EQ(parts->GeometriesChanged(), S_OK);  // no longer known simple
    ASSERT_FALSE(KnownSimple(shape.Get()));
    // A measured polyline simplifies as a network.
    ASSERT_EQ(topology->Simplify(), S_OK) << c.name;
    EXPECT_EQ(PartCount(polyline.Get()), c.parts) << c.name;
  }
}

TEST_F(PolylineNetwork, SimplificationLeavesKnownSimpleAndEmptyPolylinesAlone) {
  // With no parts there is nothing to change, yet each simplification must answer S_OK and the
  // polyline must count as simple.
  ComPtr<IPolyline5> empty = Network({});
  EXPECT_EQ(empty->SimplifyNetwork(), S_OK);
  EXPECT_EQ(empty->SimplifyEx(VARIANT_TRUE), S_OK);
  ComPtr<ITopologicalOperator3> topology;
  ASSERT_EQ(empty->QueryInterface(IID_ITopologicalOperator3, topology.VoidAddress()), S_OK);
  EXPECT_EQ(topology->Simplify(), S_OK);
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(topology->get_IsSimple(&simple), S_OK);
  EXPECT_TRUE(simple);

  // Known simple (a trusted buffer): even a segment of no length stays.
  ComPtr<IPolycurve3> trusted = Make({{0, 0, 0, 0, 1, 0}});
  ComPtr<IPolyline5> known;
  ASSERT_EQ(trusted->QueryInterface(IID_IPolyline5, known.VoidAddress()), S_OK);
  ASSERT_TRUE(KnownSimple(known.Get()));
  EXPECT_EQ(known->SimplifyNetwork(), S_OK);
  // The same kind of segment is dropped from a polyline not known simple, so its survival here
  // shows that the flag stops the work before any segment is looked at.
  EXPECT_EQ(Parts(known.Get()), (std::vector<Vertices>{{0, 0, 0, 0, 1, 0}}));
}

// Planarizing is the topology engine's: the plain polyline's Simplify and SimplifyEx(TRUE) cut
// the paths where they cross and keep an overlap once.
TEST_F(PolylineNetwork, PlanarSimplificationRunsThroughTheEngine) {
  ComPtr<IPolyline5> crossing = Network({{{0, 0, 2, 2}}, {{0, 2, 2, 0}}});
  ASSERT_EQ(crossing->SimplifyEx(VARIANT_TRUE), S_OK);
  // The diagonals meet at (1, 1), which cuts each into two halves. The total length stays twice
  // 2√2, or 4√2.
  EXPECT_EQ(Parts(crossing.Get()).size(), 4u);
  double length = 0;
  crossing->get_Length(&length);
  EXPECT_NEAR(length, 4 * std::sqrt(2.0), 1e-9);
  EXPECT_TRUE(KnownSimple(crossing.Get()));

  // The second part lies wholly on the first. The lengths add up to 3 + 1 = 4 before, and to 3
  // once the stretch from 1 to 2 is kept once.
  ComPtr<IPolyline5> overlapping = Network({{{0, 0, 3, 0}}, {{1, 0, 2, 0}}});
  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(overlapping->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ASSERT_EQ(topology->Simplify(), S_OK);
  overlapping->get_Length(&length);
  EXPECT_NEAR(length, 3.0, 1e-9);
}

TEST_F(PolylineNetwork, StructuralSimplicityTest) {
  // One path whose first line ends at (1, 0) while the next starts at (2, 0): the gap alone makes
  // it not simple.
  ComPtr<IPolyline5> broken = Network({{{0, 0, 1, 0}, {2, 0, 3, 0}}});
  ComPtr<ITopologicalOperator3> topology;
  ASSERT_EQ(broken->QueryInterface(IID_ITopologicalOperator3, topology.VoidAddress()), S_OK);
  kovaNonSimpleReasonEnum reason = 0;
  // Preset to the opposite of the expected answer, so the check below fails if the call leaves it
  // unwritten.
  VARIANT_BOOL simple = VARIANT_TRUE;
  // S_FALSE is a success code, so SUCCEEDED() would not tell simple from not simple; callers have
  // to compare with S_OK or read the flag.
  EXPECT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_FALSE);
  EXPECT_EQ(reason, 2);
  EXPECT_FALSE(simple);
  // Asking the question does not mark the polyline: a negative answer leaves it not known simple.
  EXPECT_FALSE(KnownSimple(broken.Get()));
  EXPECT_EQ(topology->get_IsSimpleEx(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(topology->get_IsSimple(&simple), S_FALSE);

  // Connected parts pass the structural test; crossings are the engine's question.
  ComPtr<IPolyline5> connected = Network({{{0, 0, 1, 0}, {1, 0, 2, 0}}});
  ASSERT_EQ(connected->QueryInterface(IID_ITopologicalOperator3, topology.VoidAddress()), S_OK);
  EXPECT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(reason, 0);
  EXPECT_TRUE(simple);
  ComPtr<IPolyline5> crossing = Network({{{0, 0, 2, 2}}, {{0, 2, 2, 0}}});
  ASSERT_EQ(crossing->QueryInterface(IID_ITopologicalOperator3, topology.VoidAddress()), S_OK);
  // Each path is connected in itself, so this refusal comes from the crossing at (1, 1) and gives
  // another reason than the gap did.
  EXPECT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_FALSE);
  EXPECT_EQ(reason, 4);
  EXPECT_FALSE(simple);
}

// A shared spatial reference whose grid does not hold the polyline is never moved; the snap
// runs on a copy whose origin is the polyline's lower left corner.
TEST_F(PolylineNetwork, RefusedSnapRetriesOnAPrivateGrid) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  // The grid begins at (1000, 1000) with 10 units to one coordinate unit, so the polyline near the
  // origin lies below its lower bound.
  ASSERT_EQ(sr->SetFalseOriginAndUnits(1000, 1000, 10), S_OK);
  // The facing ends, 1.02 and 1.01, differ until they are snapped. Counted from 0.04 they are 9.8
  // and 9.7 tenths away; both round to 10 and land on 1.04. The last end, 19.6 tenths away, goes
  // to 20 and so to 2.04.
  ComPtr<IPolyline5> polyline = Network({{{0.04, 0, 1.02, 0}}, {{1.01, 0, 2.0, 0}}}, sr.Get());
  EXPECT_EQ(polyline->SimplifyNetwork(), S_OK);
  double x = 0, y = 0, units = 0;
  ASSERT_EQ(sr->GetFalseOriginAndUnits(&x, &y, &units), S_OK);
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 1000);
  EXPECT_EQ(units, 10);
  // Snapped to tenths from 0.04: the ends meet at 1.04 and the parts join.
  const std::vector<Vertices> parts = Parts(polyline.Get());
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0].size(), 6u);
  EXPECT_NEAR(parts[0][0], 0.04, 1e-9);
  EXPECT_NEAR(parts[0][2], 1.04, 1e-9);
  EXPECT_NEAR(parts[0][4], 2.04, 1e-9);
  ComPtr<ISpatialReference> held;
  ASSERT_EQ(polyline->get_SpatialReference(held.Address()), S_OK);
  // Compares pointers: the polyline must still hold the caller's own object, not the copy used for
  // snapping.
  EXPECT_EQ(held.Get(), sr.Get());
}

TEST_F(PolylineNetwork, CutAndReshapeAnswerTheirChecks) {
  ComPtr<IPolyline5> polyline = Network({{{0, 0, 2, 0}}});
  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(polyline->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ComPtr<IPolyline5> cutter = Network({{{1, -1, 1, 1}}});
  ComPtr<IPolycurve> cutterCurve;
  ASSERT_EQ(cutter->QueryInterface(IID_IPolycurve, cutterCurve.VoidAddress()), S_OK);
  ComPtr<IPolycurve> self;
  ASSERT_EQ(polyline->QueryInterface(IID_IPolycurve, self.VoidAddress()), S_OK);
  ComPtr<IGeometry> left, right;

  EXPECT_EQ(topology->Cut(nullptr, left.Address(), right.Address()), E_POINTER);
  // The polyline is not yet known simple, so this answer also fixes the order of the checks:
  // cutting a polyline with itself is refused before simplicity is looked at.
  EXPECT_EQ(topology->Cut(self.Get(), left.Address(), right.Address()), E_INVALIDARG);
  EXPECT_NE(TakeErrorText().find(L"itself"), std::wstring::npos);
  EXPECT_EQ(topology->Cut(cutterCurve.Get(), left.Address(), right.Address()), VX_E_NOT_KNOWN_SIMPLE);
  EXPECT_EQ(polyline->TouchCut(cutter.Get(), left.Address(), right.Address()), VX_E_NOT_KNOWN_SIMPLE);
  // Simplifies one side at a time, to show that the polyline and the cutter are each checked.
  ASSERT_EQ(polyline->SimplifyNetwork(), S_OK);
  // The cutter not known simple either.
  EXPECT_EQ(topology->Cut(cutterCurve.Get(), left.Address(), right.Address()), VX_E_NOT_KNOWN_SIMPLE);
  ASSERT_EQ(cutter->SimplifyNetwork(), S_OK);
  // Both known simple: the line at x 1 cuts the polyline into its two halves.
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "TouchCut" : "Cut");
    // Drops the results of the round before, so that the test for non-null sides below speaks of
    // this call.
    left = nullptr;
    right = nullptr;
    const HRESULT hr = touch ? polyline->TouchCut(cutter.Get(), left.Address(), right.Address())
                             : topology->Cut(cutterCurve.Get(), left.Address(), right.Address());
    ASSERT_EQ(hr, S_OK);
    for (IGeometry* side : {left.Get(), right.Get()}) {
      ASSERT_TRUE(side);
      double length = 0;
      ComPtr<ICurve> curve;
      ASSERT_EQ(side->QueryInterface(IID_ICurve, curve.VoidAddress()), S_OK);
      EXPECT_EQ(curve->get_Length(&length), S_OK);
      // The polyline runs from (0, 0) to (2, 0), so a cut at x 1 leaves length 1 on either side.
      EXPECT_NEAR(length, 1, 1e-12);
    }
  }
  left = nullptr;
  right = nullptr;

  // Different spatial references: the envelopes' union refuses, with its own error.
  ComPtr<ISpatialReference> geographic;
  // Runs only where the geographic class can be created; elsewhere the block is passed over
  // without failing the test.
  if (SUCCEEDED(CoCreateInstance(CLSID_GeographicCoordinateSystem, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_ISpatialReference, geographic.VoidAddress()))) {
    ComPtr<ISpatialReference> mine = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    ASSERT_EQ(polyline->putref_SpatialReference(mine.Get()), S_OK);
    ASSERT_EQ(cutter->putref_SpatialReference(geographic.Get()), S_OK);
    EXPECT_EQ(topology->Cut(cutterCurve.Get(), left.Address(), right.Address()), VX_E_SPATIAL_REFERENCES_DIFFER);
    ASSERT_EQ(cutter->putref_SpatialReference(nullptr), S_OK);
  }

  ComPtr<ISegmentCollection> path = New<ISegmentCollection>(CLSID_Path);
  ComPtr<IPath> reshapePath;
  ASSERT_EQ(path->QueryInterface(IID_IPath, reshapePath.VoidAddress()), S_OK);
  // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so it shows whether a call wrote its answer. An
  // empty polyline answers S_OK and leaves it untouched, while a polyline with parts writes
  // VARIANT_FALSE.
  VARIANT_BOOL reshaped = 7;
  EXPECT_EQ(polyline->Reshape(nullptr, &reshaped), E_POINTER);
  EXPECT_EQ(polyline->ReshapeEx(reshapePath.Get(), VARIANT_TRUE, nullptr), E_POINTER);
  ComPtr<IPolyline5> empty = Network({});
  EXPECT_EQ(empty->Reshape(reshapePath.Get(), &reshaped), S_OK);
  EXPECT_EQ(reshaped, 7);
  // Undoes the reference set in the block above, which would otherwise stay on the polyline for
  // the calls that follow.
  ASSERT_EQ(polyline->putref_SpatialReference(nullptr), S_OK);
  // An empty path reaches nothing: not reshaped.
  EXPECT_EQ(polyline->Reshape(reshapePath.Get(), &reshaped), S_OK);
  EXPECT_EQ(reshaped, VARIANT_FALSE);
  reshaped = 7;
  EXPECT_EQ(polyline->ReshapeEx(reshapePath.Get(), VARIANT_FALSE, &reshaped), S_OK);
  EXPECT_EQ(reshaped, VARIANT_FALSE);
}

// The boundary: every distinct part end once, sorted by X then Y, with its attributes; the
// shape form and the edit form answer the same.
TEST_F(PolylineNetwork, BoundaryIsTheDistinctPartEndsInBothForms) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> parts;
    std::vector<double> ends;  // x y z m id
  };
  // Ends are listed as runs of five numbers. In the second row (1, 0) closes the first part and
  // opens the second; it appears once, with id 1 like (2, 0) of the first part, while (0, 5) of
  // the second has id 2. Sorting by X puts them at 0, 1, 2, whatever the part order.
  const Case cases[] = {
      {"one closed part gives one point", {{0, 0, 1, 0, 1, 1, 0, 0}}, {0, 0, 0, 0, 1}},
      {"a shared end is listed once",
       {{2, 0, 1, 0}, {1, 0, 0, 5}},
       {0, 5, 30, 3, 2, 1, 0, 10, 1, 1, 2, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    ComPtr<IPolycurve3> shapeForm = Make(c.parts, true);
    for (bool edit : {false, true}) {
      ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
      LONG size = 0;
      ComPtr<IKOVAShape2> source;
      ASSERT_EQ(shapeForm->QueryInterface(IID_IKOVAShape2, source.VoidAddress()), S_OK);
      ASSERT_EQ(source->get_KOVAShapeSizeEx2(0, &size), S_OK);
      std::vector<unsigned char> bytes(static_cast<size_t>(size));
      ASSERT_EQ(source->ExportToKOVAShapeEx2(0, &size, bytes.data()), S_OK);
      ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
      if (edit) {
        ComPtr<IPolyline5> switched;
        // Asking for IPolyline5 is what moves the object from shape form to edit form. The pointer
        // is released at the end of this block, but the form stays changed, as the next assertion
        // confirms.
        ASSERT_EQ(shape->QueryInterface(IID_IPolyline5, switched.VoidAddress()), S_OK);
      }
      ASSERT_EQ(PolycurveInShapeMode(shape.Get()), !edit) << c.name;
      ComPtr<ITopologicalOperator> topology;
      ASSERT_EQ(shape->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
      ComPtr<IGeometry> boundary;
      ASSERT_EQ(topology->get_Boundary(boundary.Address()), S_OK) << c.name;
      ComPtr<IPointCollection> points;
      ASSERT_EQ(boundary->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
      LONG n = 0;
      points->get_PointCount(&n);
      // Fatal on purpose: the loop below indexes the expected values by point, five at a time, and
      // would run past them if there were more points.
      ASSERT_EQ(static_cast<size_t>(n) * 5, c.ends.size()) << c.name << " edit " << edit;
      for (LONG i = 0; i < n; ++i) {
        ComPtr<IPoint> p;
        ASSERT_EQ(points->get_Point(i, p.Address()), S_OK);
        const auto [x, y, z, m, id] = vxtest::ValuesOf(p.Get());
        const double* want = &c.ends[static_cast<size_t>(i) * 5];
        EXPECT_EQ((std::vector<double>{x, y, z, m, static_cast<double>(id)}),
                  (std::vector<double>(want, want + 5)))
            << c.name << " edit " << edit << " point " << i;
      }
    }
  }
}

// A part with NaN ends sorts after the others: it does not part two equal ends, which
// stay one point of the boundary.
TEST_F(PolylineNetwork, BoundaryListsASharedEndOnceBesideNaNEnds) {
  const double nan = std::nan("");
  // In part order the NaN ends lie between the two ends at (5, 5). NaN compares false with every
  // number, so a plain less-than would give the sort no consistent order and could leave the equal
  // ends apart, where a comparison of neighbours misses them.
  ComPtr<IPolycurve3> polyline = Make({{2, 5, 5, 5}, {nan, 7, nan, 8}, {5, 5, 8, 5}});
  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(polyline->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ComPtr<IGeometry> boundary;
  ASSERT_EQ(topology->get_Boundary(boundary.Address()), S_OK);
  std::vector<WKSPoint> numbers;
  // Leaves out the NaN points, which cannot be compared for equality. Of the four numeric ends 2,
  // 5, 5 and 8, three must remain.
  for (const WKSPoint& p : PointsOf(boundary.Get()))
    if (!std::isnan(p.X)) numbers.push_back(p);
  ASSERT_EQ(numbers.size(), 3u);
  const double xs[] = {2, 5, 8};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(numbers[i].X, xs[i]) << i;
    EXPECT_EQ(numbers[i].Y, 5) << i;
  }
}

TEST_F(PolylineNetwork, BoundaryNeedsAKnownSimplePolyline) {
  for (bool edit : {false, true}) {
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
    std::vector<unsigned char> bytes = vxtest::Build([] {
      vxtest::Form f;
      f.parts = {0};
      f.xy = {0, 0, 1, 1};
      f.box[2] = f.box[3] = 1;
      return f;
    }());
    LONG size = static_cast<LONG>(bytes.size());
    // This import flag leaves the polyline not known simple, which the refusal below depends on;
    // the geometry itself is a plain line from (0, 0) to (1, 1).
    ASSERT_EQ(shape->ImportFromKOVAShapeEx(kovaShapeImportNonTrusted, &size, bytes.data()), S_OK);
    if (edit) {
      ComPtr<IPolyline5> switched;
      ASSERT_EQ(shape->QueryInterface(IID_IPolyline5, switched.VoidAddress()), S_OK);
    }
    ComPtr<ITopologicalOperator> topology;
    ASSERT_EQ(shape->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    ComPtr<IGeometry> boundary;
    EXPECT_EQ(topology->get_Boundary(boundary.Address()), VX_E_NOT_KNOWN_SIMPLE) << edit;
    // A refused call must leave the result pointer null.
    EXPECT_FALSE(boundary);
    EXPECT_EQ(TakeErrorRecord().iid, IID_IPolygon);
  }
}

}  // namespace
