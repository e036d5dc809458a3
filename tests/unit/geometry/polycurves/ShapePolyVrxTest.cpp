// The 3D-library path of polylines and polygons, checked as the recorded call sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShapeRingsFixture.h"
#include "support/ErrorRecord.h"
#include "support/RecordingVrxEngine.h"

namespace {

using vxtest::polycurves::Fill;
using vxtest::polycurves::Held;
using vxtest::polycurves::Part;
using Calls = std::vector<std::string>;

// Takes the engine by reference, so a null engine can't be passed through here; the test of
// refused engines calls ExportToVRXShape directly. The const_cast lets the cases share const clip
// envelopes. With the default flags and data the log shows "buffer (nil) flags 0x0".
template <class T>
HRESULT Export(T* object, vxtest::Engine& engine, const WKSEnvelope* clip, IUnknown** out, LONG flags = 0,
               LONG_PTR data = 0) {
  return object->ExportToVRXShape(static_cast<IVRXEngine*>(&engine), const_cast<WKSEnvelope*>(clip), flags, data,
                                  out);
}

// Closed clockwise ring: its first point is repeated at the end, so four corners make five points.
const Part c_square = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
// Runs counterclockwise, opposite to c_square, and has four points with the repeated one.
const Part c_hole = {{0.5, 0.5}, {1, 0.5}, {1, 1}, {0.5, 0.5}};

// With neither curves nor IDs the export picks path form 1 and hands over all points and figures
// in one Linear call.
TEST(ShapePolyVrx, StraightPolygonGoesOverAsWholeArrays) {
  Held<KOVA::Polygon> polygon;
  Fill(polygon.Shape(), {c_square, c_hole}, false, false);
  vxtest::Engine engine;
  IUnknown* out = nullptr;
  ASSERT_EQ(Export(polygon.object, engine, nullptr, &out, 0x7, 0x1000), S_OK);
  ASSERT_NE(out, nullptr);
  // The counts are 5 + 4 = 9 points in 2 parts, so the second figure starts at point 5. The number
  // after each slash is 1 for a polygon's figures and 0 for a polyline's. The caller's data and
  // flags arrive unchanged in Reserve.
  EXPECT_EQ(engine.log->calls, (Calls{"CreateGeometry", "Begin", "SelectPathForm 1",
                                      "Reserve 9 2 buffer 0x1000 flags 0x7",
                                      "Linear 9 2: 0 0, 0 2, 2 2, 2 0, 0 0, 0.5 0.5, 1 0.5, 1 1, 0.5 0.5 | 0/1 5/1",
                                      "Linear Extent 0 0 2 2 kind 2", "Linear Flags 0x10000", "End"}));
  out->Release();

  // A polygon not known simple clears the path's simple mark.
  polygon.Shape()->m_knownSimple = false;
  // A fresh engine starts a fresh log, so index 6 is again the flags call that follows the extent.
  vxtest::Engine second;
  ASSERT_EQ(Export(polygon.object, second, nullptr, &out), S_OK);
  EXPECT_EQ(second.log->calls.at(6), "Linear Flags 0x0");
  out->Release();
}

// A polyline takes the same linear route, but its figures carry 0 after the slash and no flags
// call follows the extent.
TEST(ShapePolyVrx, PolylinePartsStayOpen) {
  Held<KOVA::Polyline> polyline;
  Fill(polyline.Shape(), {{{0, 0}, {3, 4}}, {{5, 5}, {6, 5}, {7, 7}}}, false, false);
  vxtest::Engine engine;
  IUnknown* out = nullptr;
  ASSERT_EQ(Export(polyline.object, engine, nullptr, &out), S_OK);
  EXPECT_EQ(engine.log->calls,
            (Calls{"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 5 2 buffer (nil) flags 0x0",
                   "Linear 5 2: 0 0, 3 4, 5 5, 6 5, 7 7 | 0/0 2/0", "Linear Extent 0 0 7 7 kind 2", "End"}));
  out->Release();
}

// IDs force path form 0 even for straight parts, and each figure is then sent with its own MoveTo
// and PolylineTo.
TEST(ShapePolyVrx, IDsGoFigureByFigureWithTheirFlags) {
  // The fourth value is the ID. A nonzero ID is expected as 1 and a zero one as 0, so 4, 0, 9, 4
  // gives 1, 0, 1, 1 whatever the ID's size; the line's 0, 1 stays 0, 1.
  Part ring = {{0, 0, 0, 4}, {0, 2, 0, 0}, {2, 2, 0, 9}, {0, 0, 0, 4}};
  Part line = {{5, 5, 0, 0}, {6, 5, 0, 1}};
  struct Case {
    bool polygon;
    Calls calls;
    std::vector<int> ids;
  };
  // Both cases use the same points. The polygon closes even the two-point part and sets flags,
  // while the polyline does neither. The ring's repeated last point is still sent before
  // CloseFigure.
  const std::vector<Case> cases = {
      {true,
       {"CreateGeometry", "Begin", "SelectPathForm 0", "MoveTo 0 0", "PolylineTo 0 2, 2 2, 0 0", "CloseFigure",
        "MoveTo 5 5", "PolylineTo 6 5", "CloseFigure", "Simple Extent 0 0 6 5 kind 2", "Simple Flags 0x10000", "End"},
       {1, 0, 1, 1, 0, 1}},
      {false,
       {"CreateGeometry", "Begin", "SelectPathForm 0", "MoveTo 0 0", "PolylineTo 0 2, 2 2, 0 0", "MoveTo 5 5",
        "PolylineTo 6 5", "Simple Extent 0 0 6 5 kind 2", "End"},
       {1, 0, 1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.polygon ? "polygon" : "polyline");
    Held<KOVA::Polygon> polygon;
    Held<KOVA::Polyline> polyline;
    vxtest::Engine engine;
    IUnknown* out = nullptr;
    if (c.polygon) {
      Fill(polygon.Shape(), {ring, line}, false, true);
      ASSERT_EQ(Export(polygon.object, engine, nullptr, &out), S_OK);
    } else {
      Fill(polyline.Shape(), {ring, line}, false, true);
      ASSERT_EQ(Export(polyline.object, engine, nullptr, &out), S_OK);
    }
    EXPECT_EQ(engine.log->calls, c.calls);
    // The IDs are read from the geometry handed out, so this must come before the Release.
    EXPECT_EQ(vxtest::AsGeometry(out)->simple.ids, c.ids);
    out->Release();
  }
}

TEST(ShapePolyVrx, NothingForEmptyOrApartFromTheClip) {
  // The square covers 0 to 2 on both axes: apart begins at 3, while touching shares just the
  // corner (2, 2), which is enough to export. A null clip means no clipping, but an empty one
  // excludes everything.
  const WKSEnvelope apart{3, 3, 4, 4}, touching{2, 2, 4, 4}, empty = WKS::EmptyEnvelope();
  struct Case {
    const char* name;
    bool emptyPolygon;
    const WKSEnvelope* clip;
    bool exports;
  };
  const std::vector<Case> cases = {{"empty", true, nullptr, false},
                                   {"apart", false, &apart, false},
                                   {"empty clip", false, &empty, false},
                                   {"touching", false, &touching, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held<KOVA::Polygon> polygon;
    if (!c.emptyPolygon) Fill(polygon.Shape(), {c_square}, false, false);
    vxtest::Engine engine;
    // A non-null start value shows that the export itself writes null when there is nothing to
    // hand out.
    IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
    ASSERT_EQ(Export(polygon.object, engine, c.clip, &out), S_OK);
    EXPECT_EQ(out != nullptr, c.exports);
    // When nothing is exported the engine isn't called at all, not even for CreateGeometry.
    EXPECT_EQ(engine.log->calls.empty(), !c.exports);
    if (out) out->Release();
  }
}

// Once Begin has succeeded, End must follow on every path, failed or not.
TEST(ShapePolyVrx, FailuresEndTheExportAndHandOutNothing) {
  struct Case {
    const char* name;
    vxtest::Knobs knobs;
    HRESULT hr;
    Calls calls;
  };
  vxtest::Knobs noCreate, noAccess, noRoom, noMemory;
  noCreate.createResult = E_ACCESSDENIED;
  noAccess.pathAccess = false;
  // A refused linear reservation alone is no failure: the export falls back to path form 0 and
  // returns S_OK.
  noRoom.reservation = -1;
  noMemory.reservation = -1;
  // The fallback needs five points for the square, more than this room, so the second attempt
  // fails too. The figure is still closed and the path ended before E_OUTOFMEMORY is returned.
  noMemory.simpleRoom = 3;
  const std::vector<Case> cases = {
      {"engine refuses", noCreate, E_ACCESSDENIED, {"CreateGeometry"}},
      {"no path access", noAccess, E_NOTIMPL, {"CreateGeometry", "Begin", "End"}},
      {"no linear room", noRoom, S_OK,
       {"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 5 1 buffer (nil) flags 0x0", "SelectPathForm 0",
        "MoveTo 0 0", "PolylineTo 0 2, 2 2, 2 0, 0 0", "CloseFigure", "Simple Extent 0 0 2 2 kind 2",
        "Simple Flags 0x10000", "End"}},
      {"out of memory", noMemory, E_OUTOFMEMORY,
       {"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 5 1 buffer (nil) flags 0x0", "SelectPathForm 0",
        "MoveTo 0 0", "CloseFigure", "End"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held<KOVA::Polygon> polygon;
    Fill(polygon.Shape(), {c_square}, false, false);
    vxtest::Engine engine(c.knobs);
    IUnknown* out = nullptr;
    EXPECT_EQ(Export(polygon.object, engine, nullptr, &out), c.hr);
    EXPECT_EQ(engine.log->calls, c.calls);
    EXPECT_EQ(out != nullptr, c.hr == S_OK);
    if (out) out->Release();
  }
}

TEST(ShapePolyVrx, RefusesAMissingOrForeignEngine) {
  Held<KOVA::Polygon> polygon;
  Fill(polygon.Shape(), {c_square}, false, false);
  IUnknown* out = nullptr;
  EXPECT_EQ(polygon.object->ExportToVRXShape(nullptr, nullptr, 0, 0, &out), E_POINTER);
  EXPECT_EQ(polygon.object->ExportToVRXShape(nullptr, nullptr, 0, 0, nullptr), E_POINTER);
  // The polygon is an IUnknown but no engine.
  IUnknown* foreign = static_cast<IGeometry5*>(polygon.object);
  // A non-null object of the wrong kind gives E_INVALIDARG and an error description, as distinct
  // from E_POINTER for null.
  EXPECT_EQ(polygon.object->ExportToVRXShape(foreign, nullptr, 0, 0, &out), E_INVALIDARG);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(out, nullptr);
}

}  // namespace

#include "ShapeFillFixture.h"

namespace {

TEST(ShapePolyVrx, CurvesBecomeArcsAndBeziersBetweenStraightRuns) {
  using namespace vxtest::polycurves;
  // A ring: a half circle over (1, 0), a straight edge, a Bezier, a straight edge home.
  ShapeFill f = Parts({0}, {{0, 0}, {2, 0}, {2, -2}, {0, -2}, {0, 0}});
  // Records name their segment, in ascending order. Segments 0 and 2 are curves here, so 1 and 3
  // of the ring's four segments go over as separate PolylineTo calls.
  f.curves = Join({CurveRecord(0, ArcBody(1, 0)), CurveRecord(2, BezierBody(1.5, -3, 0.5, -3))});
  f.curveCount = 2;
  Held<KOVA::Polygon> polygon;
  Fill(*polygon.Shape(), f);
  // The log repeats this box as the extent. Its lower edge is at the Bezier's control points, y =
  // -3, although the curve itself reaches only -2.75.
  polygon.Shape()->m_envelope = WKSEnvelope{0, -3, 2, 1};
  vxtest::Engine engine;
  IUnknown* out = nullptr;
  ASSERT_EQ(Export(polygon.object, engine, nullptr, &out), S_OK);
  EXPECT_EQ(engine.log->calls,
            (Calls{"CreateGeometry", "Begin", "SelectPathForm 0", "MoveTo 0 0",
                   "ArcTo 2 0 radii 1 1 center 1 0 rotation 0 ccw kind 1", "PolylineTo 2 -2",
                   "BezierTo 1.5 -3, 0.5 -3, 0 -2", "PolylineTo 0 0", "CloseFigure", "CloseAllOpenFigures",
                   "Simple Extent 0 -3 2 1 kind 2", "Simple Flags 0x10000", "End"}));
  out->Release();

  // An elliptic arc of a polyline: its axes and center go to the path.
  ShapeFill e = Parts({0}, {{2, 0}, {0, 1}, {-1, 1}});
  // Half axis 2 with ratio 0.5 gives the radii 2 and 1 in the log; both end points, (2, 0) and (0,
  // 1), lie on that ellipse.
  e.curves = CurveRecord(0, EllipticBody(0, 0, 0, 2, 0.5));
  e.curveCount = 1;
  Held<KOVA::Polyline> polyline;
  Fill(*polyline.Shape(), e);
  polyline.Shape()->m_envelope = WKSEnvelope{-1, 0, 2, 1};
  vxtest::Engine second;
  ASSERT_EQ(Export(polyline.object, second, nullptr, &out), S_OK);
  // Eight calls leave no room for a close or flags call, and the assertion guards the indexing
  // below.
  ASSERT_EQ(second.log->calls.size(), 8u);
  EXPECT_EQ(second.log->calls[3], "MoveTo 2 0");
  // rfind from position 0 compares the prefix alone, so the rest of the ArcTo text is left
  // unchecked.
  EXPECT_EQ(second.log->calls[4].rfind("ArcTo 0 1 radii 2 1 center 0 0 rotation 0", 0), 0u) << second.log->calls[4];
  EXPECT_EQ(second.log->calls[5], "PolylineTo -1 1");
  out->Release();
}

// Stricter than the shape view, which reads an unknown record type and what follows it as lines:
// here the whole export fails.
TEST(ShapePolyVrx, RefusesCurveRecordsItCannotRead) {
  using namespace vxtest::polycurves;
  struct Case {
    const char* name;
    std::vector<BYTE> curves;
  };
  std::vector<BYTE> unknown = CurveRecord(0, ArcBody(1, 0));
  // The kind follows the record's four-byte segment index, so byte 4 is its low byte.
  unknown[4] = 9;  // no such curve kind
  const std::vector<BYTE> whole = CurveRecord(0, ArcBody(1, 0));
  // Six bytes less leaves the record's last value incomplete.
  const std::vector<BYTE> truncated(whole.begin(), whole.end() - 6);
  const std::vector<Case> cases = {
      {"unknown kind", unknown},
      {"cut short", truncated},
      {"descending", Join({CurveRecord(1, ArcBody(3, 0)), CurveRecord(0, ArcBody(1, 0))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeFill f = Parts({0}, {{0, 0}, {2, 0}, {4, 0}});
    f.curves = c.curves;
    f.curveCount = 1;
    Held<KOVA::Polyline> polyline;
    Fill(*polyline.Shape(), f);
    polyline.Shape()->m_envelope = WKSEnvelope{0, -1, 4, 1};
    vxtest::Engine engine;
    IUnknown* out = nullptr;
    EXPECT_TRUE(FAILED(Export(polyline.object, engine, nullptr, &out)));
    EXPECT_EQ(out, nullptr);
    // The failure comes after the path was begun, so it must still be ended.
    EXPECT_EQ(engine.log->calls.back(), "End");
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
  }
}

}  // namespace
