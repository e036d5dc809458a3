// Curve extension reads its target's segments as values: a target in shape mode, switched to
// records, and switched with every slot holding a segment object answers alike, bit for bit,
// and so does a source whose slots all hold objects. The targets hold arcs (met on their
// circle), Bezier curves and elliptic arcs (passed over), and an empty part.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Bits;
using vxtest::polycurves::Form;
using vxtest::polycurves::Geometry;

struct ExtendTarget {
  const char* name;
  bool polygon;
  Form form;
};

std::vector<ExtendTarget> ExtendTargets() {
  std::vector<ExtendTarget> targets;
  // A line, a half circle, a Bezier curve and a half ellipse around a straight hole.
  targets.push_back({"curved ring", true, vxtest::polycurves::CurvedRing()});
  // An empty part between a vertical line and a half circle on a vertical chord, then a line.
  Form f = vxtest::polycurves::Shape(false, {0, 2, 2}, {0, 0, 0, 20, 12, 0, 12, 20, 14, 0});
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 2, 12, 10);
  targets.push_back({"lines, an empty part and an arc", false, vxtest::polycurves::WithOwnBox(f)});
  // A Bezier curve and an elliptic arc that the prolongations pass over, lines beyond them.
  Form g = vxtest::polycurves::Shape(false, {0, 3}, {-3, 0, -3, 10, -3, 20, 30, 0, 30, 10, 30, 20});
  g.type = 50 | vxtest::kCurves;
  g.curves = true;
  vxtest::AddBezier(g, 0, -2, 3, -2, 7);
  const double e[5] = {30, 5, 0, 5, 0.5};
  vxtest::AddEllipticArc(g, 3, e, 0);
  targets.push_back({"Bezier and elliptic arc first", false, vxtest::polycurves::WithOwnBox(g)});
  return targets;
}

// Short sources with free ends of each kind the extension prolongs: lines, a circular arc, a
// Bezier curve, and a second part.
struct ExtendSource {
  const char* name;
  Form form;
};

std::vector<ExtendSource> ExtendSources() {
  std::vector<ExtendSource> sources;
  sources.push_back({"lines", vxtest::polycurves::WithOwnBox(
                                  vxtest::polycurves::Shape(false, {0, 2}, {3, 9, 4, 9, 5, 11, 5, 12}))});
  Form arc = vxtest::polycurves::Shape(false, {0}, {4, 9.5, 5, 9.5, 6, 9.5});
  arc.type = 50 | vxtest::kCurves;
  arc.curves = true;
  vxtest::AddArc(arc, 1, 5.5, 9.5);
  sources.push_back({"arc end", vxtest::polycurves::WithOwnBox(arc)});
  Form bezier = vxtest::polycurves::Shape(false, {0}, {1, 1, 2, 1, 3, 1.5});
  bezier.type = 50 | vxtest::kCurves;
  bezier.curves = true;
  vxtest::AddBezier(bezier, 1, 2.5, 1, 2.8, 1.2);
  sources.push_back({"Bezier end", vxtest::polycurves::WithOwnBox(bezier)});
  return sources;
}

// Everything a client reads of one extension: the answer, the flag, every vertex bit for bit,
// each segment's kind, and the added pairs.
std::string ExtendReadOut(const Geometry& source, const Geometry& target, LONG flags) {
  Geometry result(false);
  ComPtr<IConstructCurve3> construct = result.Face<IConstructCurve3>();
  VARIANT_BOOL performed = VARIANT_FALSE;
  ComPtr<IEnumSegment> added;
  const HRESULT hr = construct->ConstructExtendedEx(source.Face<ICurve>().Get(), target.Face<ICurve>().Get(), flags,
                                                    &performed, added.Address());
  std::string out = "hr " + std::to_string(hr) + (performed ? " performed\n" : " not performed\n");
  ComPtr<IPointCollection> points = result.Face<IPointCollection>();
  LONG n = 0;
  points->get_PointCount(&n);
  std::vector<WKSPoint> xy(static_cast<size_t>(n));
  if (n) points->QueryWKSPoints(0, n, xy.data());
  for (const WKSPoint& p : xy) out += "(" + Bits(p.X) + " " + Bits(p.Y) + ")\n";
  ComPtr<ISegmentCollection> segments = result.Face<ISegmentCollection>();
  LONG count = 0;
  segments->get_SegmentCount(&count);
  out += "kinds:";
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISegment> s;
    kovaGeometryType type = kovaGeometryNull;
    if (SUCCEEDED(segments->get_Segment(i, s.Address()))) s->get_GeometryType(&type);
    out += " " + std::to_string(type);
  }
  out += "\nadded:";
  if (added) {
    ComPtr<ISegment> s;
    LONG part = -1, index = -1;
    while (added->Next(s.Address(), &part, &index) == S_OK) {
      out += " " + std::to_string(part) + "/" + std::to_string(index);
      s.Reset();
    }
  }
  return out;
}

TEST(SameAnswerExtend, TargetsAndSourcesInEveryRepresentationAnswerAlike) {
  for (const ExtendTarget& t : ExtendTargets()) {
    for (const ExtendSource& s : ExtendSources()) {
      for (LONG flags : {0L, 1L, 2L, 8L}) {
        SCOPED_TRACE(std::string(t.name) + " / " + s.name + " / flags " + std::to_string(flags));
        std::string first;
        for (int targetMode = 0; targetMode < 3; ++targetMode) {
          for (bool sourceObjects : {false, true}) {
            SCOPED_TRACE(std::string(targetMode == 0 ? "shape mode" : targetMode == 1 ? "records" : "objects") +
                         (sourceObjects ? " / source of objects" : " / source of records"));
            Geometry target(t.polygon, t.form, targetMode != 0);
            if (targetMode == 2) target.PromoteEverySegment();
            Geometry source(false, s.form, sourceObjects);
            if (sourceObjects) source.PromoteEverySegment();
            const std::string got = ExtendReadOut(source, target, flags);
            if (first.empty())
              first = got;
            else
              EXPECT_EQ(got, first);
          }
        }
      }
    }
  }
}

// The table above meets the target's arc: a new end of the lines lies on its circle.
TEST(SameAnswerExtend, TheTargetsArcIsMet) {
  const ExtendTarget t = ExtendTargets()[1];
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "records" : "shape");
    Geometry target(t.polygon, t.form, edit);
    Geometry source(false, ExtendSources()[0].form, false);
    Geometry result(false);
    VARIANT_BOOL performed = VARIANT_FALSE;
    ASSERT_EQ(result.Face<IConstructCurve3>()->ConstructExtended(source.Face<ICurve>().Get(),
                                                                 target.Face<ICurve>().Get(), 0, &performed),
              S_OK);
    ComPtr<IPointCollection> points = result.Face<IPointCollection>();
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> xy(static_cast<size_t>(n));
    points->QueryWKSPoints(0, n, xy.data());
    bool onCircle = false;
    for (const WKSPoint& p : xy) onCircle = onCircle || std::fabs(std::hypot(p.X - 12, p.Y - 10) - 10) < 1e-9;
    EXPECT_TRUE(onCircle);
  }
}

}  // namespace
