// Densifying a geometry with Z, M and IDs gives the same geometry, byte for byte in its shape
// buffer, and the same result code, whether the parts are densified from their records (read in
// shape mode, or switched to the edit representation) or from segment objects a client holds;
// and each line it holds, its ends and their values, is the one the source segment's own
// Densify makes, bit for bit. The rows take lines and every curve kind, empty values, IDs kept
// and dropped, segments of no length, one-point parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SameAnswerFixture.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Form;

constexpr uint32_t c_DensePolylineType = 50;
constexpr uint32_t c_DensePolygonType = 51;
constexpr uint32_t c_DenseAttributes = vxtest::kZ | vxtest::kM | vxtest::kIDs;
constexpr LONG c_DenseCurvePieceLimit = 12000;  // the densifier's room for a curve within a deviation

void DenseAttributed(Form& f, std::vector<double> zs, std::vector<double> ms, std::vector<int32_t> ids) {
  f.type |= c_DenseAttributes;
  f.z = f.m = f.ids = true;
  f.zs = std::move(zs);
  f.ms = std::move(ms);
  f.idValues = std::move(ids);
  f.zRange[0] = -10, f.zRange[1] = 10, f.mRange[0] = -10, f.mRange[1] = 10;
}

// Two parts of lines: a repeated vertex (a line of no length), a NaN Z (unless in space), a
// NaN M, equal IDs beside different ones, a Z that climbs steeply; the second part a single
// vertex.
Form DenseLines(bool emptyZ) {
  Form f = vxtest::polycurves::Shape(false, {0, 7}, {0, 0, 3, 1, 3, 1, 4, 5, 9, 5, 9.5, 0.2, 12, 0, 20, 20});
  f.type = c_DensePolylineType;
  DenseAttributed(f, {0, 1, 1, emptyZ ? NAN : 2, 4, 9, 6, 7}, {0, 2, 2, 3, NAN, 5, 6, 7}, {1, 1, 1, 2, 3, 3, 0, 9});
  return vxtest::polycurves::WithOwnBox(f);
}

// The ring of a line, a half circle, a Bezier curve and a half ellipse around a hole, each curve
// with values at its ends (the Bezier curve's IDs equal, the ellipse's M empty at one end).
Form DenseCurves(bool polygon) {
  Form f = vxtest::polycurves::CurvedRing();
  f.type = (polygon ? c_DensePolygonType : c_DensePolylineType) | vxtest::kCurves;
  DenseAttributed(f, {1, 2, 3, 4, 1, 5, 6, 7, 5}, {0, 1, 2, NAN, 0, 2, 3, 4, 2}, {1, 2, 5, 5, 1, 0, 6, 7, 0});
  return f;
}

struct DenseForm {
  const char* name;
  bool polygon;
  Form form;
  bool zNumbers;  // every Z a number: densified in space too
};

std::vector<DenseForm> DenseForms() {
  return {
      {"lines with a one-point part", false, DenseLines(true), false},
      {"lines in space", false, DenseLines(false), true},
      {"curved polyline", false, DenseCurves(false), true},
      {"curved ring", true, DenseCurves(true), true},
      {"rings with empty values", true, vxtest::polycurves::AttributedRings(), false},
  };
}

// One way to densify, and how the densifier sizes each segment's room (its limits after the
// defaults).
struct DenseOperation {
  const char* name;
  double length, deviation;
  bool byAngle, ex, threeD;
};

const DenseOperation c_DenseOperations[] = {
    {"by length", 0.7, 0, false, false, false},
    {"within a deviation", 0, 0.01, false, false, false},
    {"by angle", 0, 0.1, true, false, false},
    {"mapped, by length and deviation", 1.5, 0.05, false, true, false},
    {"in space by length", 0.7, 0, false, false, true},
    {"in space by length and deviation", 1.5, 0.05, false, false, true},
};

template <class I>
ComPtr<I> DenseFace(IUnknown* g) {
  ComPtr<I> face;
  EXPECT_EQ(face.QueryFrom(g), S_OK);
  return face;
}

HRESULT DenseRun(IGeometry5* g, const DenseOperation& op) {
  if (op.threeD) return DenseFace<IPolycurve3D>(g)->Densify3D(op.length, op.deviation);
  ComPtr<IPolycurve3> curve = DenseFace<IPolycurve3>(g);
  if (!op.ex) return op.byAngle ? curve->DensifyByAngle(op.length, op.deviation) : curve->Densify(op.length, op.deviation);
  LONG count = 0;
  kovaOriginalSegmentMapping* mappings = nullptr;
  const HRESULT hr = curve->DensifyEx(op.length, op.deviation, VARIANT_TRUE, &count, &mappings);
  for (LONG i = 0; i < count; ++i) mappings[i].segment->Release();
  CoTaskMemFree(mappings);
  return hr;
}

class SameAnswerDensify : public vxtest::kernel::KernelTest {};

TEST_F(SameAnswerDensify, RecordsHeldObjectsAndShapeModeGiveTheSameGeometry) {
  SetTolerance(0.001);
  for (const DenseForm& f : DenseForms()) {
    for (const DenseOperation& op : c_DenseOperations) {
      SCOPED_TRACE(std::string(f.name) + ", " + op.name);
      vxtest::polycurves::Geometry shape(f.polygon, f.form, false), records(f.polygon, f.form, true),
          objects(f.polygon, f.form, true);
      ASSERT_TRUE(shape.InShapeMode());
      const std::vector<ComPtr<ISegment>> held = vxtest::polycurves::HoldEverySegment(objects.Object());
      const HRESULT expected = DenseRun(objects.Object(), op);
      EXPECT_EQ(expected == S_OK, !op.threeD || f.zNumbers) << std::hex << expected;
      const std::vector<BYTE> want = vxtest::polycurves::ShapeBytes(objects.Object());
      EXPECT_EQ(DenseRun(records.Object(), op), expected);
      EXPECT_EQ(vxtest::polycurves::ShapeBytes(records.Object()), want) << "edit representation, records";
      EXPECT_EQ(DenseRun(shape.Object(), op), expected);
      EXPECT_EQ(vxtest::polycurves::ShapeBytes(shape.Object()), want) << "read in shape mode";
    }
  }
}

// A line's ends and their values, as read through its interfaces.
struct DenseLine {
  WKSPoint from, to;
  _kovaPointAttributes a, b;
};

DenseLine DenseLineOf(ISegment* s) {
  DenseLine l{};
  s->QueryWKSFromPoint(&l.from);
  s->QueryWKSToPoint(&l.to);
  s->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &l.a, &l.b);
  return l;
}

bool DenseSame(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What each segment's own Densify makes of it, in order, with the room the densifier gives it:
// nothing for one of no length, itself where its limits keep it. In space a line is measured
// and divided in space (Densify3D), a curve in the plane.
std::vector<DenseLine> DenseSegmentsOwn(IGeometry5* g, const DenseOperation& op) {
  KOVA::ToleranceScope scope(static_cast<IGeometry*>(g), true, 0, false);
  KOVA::GetGlobals()->densifyByAngle = op.byAngle;
  std::vector<DenseLine> lines;
  std::vector<ILine*> made;
  for (const ComPtr<ISegment>& s : vxtest::polycurves::HoldEverySegment(g)) {
    kovaGeometryType type = kovaGeometryNull;
    s->get_GeometryType(&type);
    const bool line = type == kovaGeometryLine;
    double length = 0;
    if (op.threeD && line)
      EXPECT_EQ(DenseFace<ICurve3D>(s.Get())->get_Length3D(&length), S_OK);
    else
      EXPECT_EQ(s->get_Length(&length), S_OK);
    if (length == 0) continue;
    double limit = 0;
    if (!line && op.deviation > 0)
      limit = c_DenseCurvePieceLimit;
    else if (op.length > 0 && (!line || length > op.length))
      limit = std::trunc(length / op.length) + 1;
    if (limit == 0) {
      lines.push_back(DenseLineOf(s.Get()));
      continue;
    }
    made.assign(static_cast<size_t>(limit), nullptr);
    LONG count = 0;
    if (op.threeD && line)
      EXPECT_EQ(DenseFace<ISegmentZ2>(s.Get())->Densify3D(static_cast<LONG>(limit), op.deviation, &count, made.data()),
                S_OK);
    else
      EXPECT_EQ(s->Densify(static_cast<LONG>(limit), op.deviation, &count, made.data()), S_OK);
    for (LONG k = 0; k < count; ++k) {
      ComPtr<ISegment> piece;
      EXPECT_EQ(piece.QueryFrom(made[static_cast<size_t>(k)]), S_OK);
      made[static_cast<size_t>(k)]->Release();
      lines.push_back(DenseLineOf(piece.Get()));
    }
  }
  KOVA::GetGlobals()->densifyByAngle = false;
  return lines;
}

TEST_F(SameAnswerDensify, EveryLineIsTheOneTheSegmentsOwnDensifyMakes) {
  SetTolerance(0.001);
  size_t pieces = 0;
  for (const DenseForm& f : DenseForms()) {
    for (const DenseOperation& op : c_DenseOperations) {
      if (op.threeD && !f.zNumbers) continue;  // the lines' own error, which the first test compares
      SCOPED_TRACE(std::string(f.name) + ", " + op.name);
      vxtest::polycurves::Geometry source(f.polygon, f.form, true), records(f.polygon, f.form, true);
      const std::vector<DenseLine> want = DenseSegmentsOwn(source.Object(), op);
      ASSERT_EQ(DenseRun(records.Object(), op), S_OK);
      const std::vector<ComPtr<ISegment>> got = vxtest::polycurves::HoldEverySegment(records.Object());
      ASSERT_EQ(got.size(), want.size());
      pieces += got.size();
      for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const DenseLine l = DenseLineOf(got[i].Get());
        const DenseLine& w = want[i];
        EXPECT_TRUE(DenseSame(l.from.X, w.from.X) && DenseSame(l.from.Y, w.from.Y) && DenseSame(l.to.X, w.to.X) &&
                    DenseSame(l.to.Y, w.to.Y))
            << "ends";
        EXPECT_TRUE(DenseSame(l.a.z, w.a.z) && DenseSame(l.b.z, w.b.z)) << "Z " << l.a.z << " " << l.b.z << " for "
                                                                        << w.a.z << " " << w.b.z;
        EXPECT_TRUE(DenseSame(l.a.m, w.a.m) && DenseSame(l.b.m, w.b.m)) << "M " << l.a.m << " " << l.b.m << " for "
                                                                        << w.a.m << " " << w.b.m;
        EXPECT_EQ(l.a.id, w.a.id);
        EXPECT_EQ(l.b.id, w.b.id);
      }
    }
  }
  EXPECT_GT(pieces, 500u) << "too few pieces to tell";
}

}  // namespace
