// Geographic normalization gives one answer whether a part holds line records or segment
// objects: each row is built once with its segments as records and once with every segment
// promoted to an object (as a client that read them all leaves it); after the same
// normalization both write the same shape bytes, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ProjectionValuesFixture.h"
#include "SameAnswerFixture.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/segments/Line.h"
#include "support/PolyShapeBytes.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;

namespace {

using vxtest::Form;
using GeoLines = std::vector<std::pair<WKSPoint, WKSPoint>>;

Form GeoShape(bool polygon, std::vector<int32_t> parts, std::vector<double> xy) {
  return vxtest::polycurves::WithOwnBox(vxtest::polycurves::Shape(polygon, std::move(parts), std::move(xy)));
}

// The points along a parallel from x0 to x1 in eight pieces, as x, y pairs.
std::vector<double> GeoParallel(double x0, double x1, double y) {
  std::vector<double> xy;
  for (int i = 0; i <= 8; ++i) xy.insert(xy.end(), {x0 + (x1 - x0) * i / 8, y + (i % 2) * 2.5});
  return xy;
}

// The form with Zs, Ms and IDs at its points, some of them empty.
Form GeoAttributed(Form f) {
  const size_t n = f.xy.size() / 2;
  f.type = 51 | vxtest::kZ | vxtest::kM | vxtest::kIDs;  // a polygon's general type
  f.z = f.m = f.ids = true;
  for (size_t i = 0; i < n; ++i) {
    f.zs.push_back(i == 2 ? NAN : 10.0 + i);
    f.ms.push_back(0.5 * i);
    f.idValues.push_back(static_cast<int32_t>(i % 3));
  }
  f.zRange[0] = 10, f.zRange[1] = 10.0 + n - 1, f.mRange[0] = 0, f.mRange[1] = 0.5 * (n - 1);
  return f;
}

// A row is a shape buffer, or lines that need not join (made as line objects and copied, so
// that the copy holds them as records), moved by dx before the normalization.
struct GeoRow {
  const char* name;
  bool polygon;
  Form form;
  GeoLines lines;
  double dx = 0;
};

std::vector<GeoRow> GeoRows() {
  return {
      {"PolylineATurnWest", false, GeoShape(false, {0}, {-191, 50, -189, 51, -185, 49.5}), {}},
      {"PolylineWithAOnePointPart", false, GeoShape(false, {0, 3}, {-350, 0, -340, 5, -330, 0, -300, 12}), {}},
      {"PolylineOfJumps", false, {}, {{{170, 0}, {190, 0}}, {{-170, 0}, {-160, 5}}, {{-160, 5}, {560, 7}}}},
      {"BoxWithASideTwoTurnsWest",
       true,
       {},
       {{{10, 0}, {10, 10}}, {{10, 10}, {20, 10}}, {{-700, 10}, {-700, 0}}, {{20, 0}, {10, 0}}}},
      {"RingAcrossTheWindowEdge", true, GeoShape(true, {0}, {170, 0, 170, 10, 190, 10, 190, 0, 170, 0}), {}},
      {"RingAroundTheGlobe", true, GeoShape(true, {0}, GeoParallel(180, -180, 70)), {}},
      {"TwoRingsAroundTheGlobe", true,
       [] {
         std::vector<double> xy = GeoParallel(180, -180, 70);
         const std::vector<double> second = GeoParallel(180, -180, 40);
         xy.insert(xy.end(), second.begin(), second.end());
         return GeoShape(true, {0, 9}, xy);
       }(),
       {}},
      {"RingReachingPastItsEnds", true,
       GeoShape(true, {0}, {185, 78, 190, 82, 90, 80, 0, 80, -90, 80, -175, 78}), {}},
      {"RingReachingPastItsEndsWithZMAndIDs", true, GeoAttributed(GeoShape(true, {0}, {-185, -78, -190, -82, -90, -80, 0, -80, 90, -80, 175, -78})), {}},
      {"CurvesTwoTurnsEast", true, vxtest::polycurves::WithOwnBox(vxtest::polycurves::CurvedRing()), {}, 720},
      {"ZMAndIDsATurnWest", true, vxtest::polycurves::WithOwnBox(vxtest::polycurves::AttributedRings()), {}, -360},
  };
}

IGeometry* GeoOf(const vxtest::polycurves::Geometry& g) { return static_cast<IGeometry*>(g.Object()); }

// A row's geometry in the edit representation, in sr, its parts holding records.
class GeoGeometry : public vxtest::polycurves::Geometry {
 public:
  GeoGeometry(const GeoRow& row, ISpatialReference* sr) : vxtest::polycurves::Geometry(row.polygon) {
    if (row.lines.empty()) {
      vxtest::polycurves::Import(m_poly, row.form);
      EXPECT_TRUE(bool(Face<IPolycurve>()));
    } else {
      // Made of line objects, then copied: the copy's parts hold records.
      vxtest::polycurves::Geometry made(row.polygon);
      ComPtr<ISegmentCollection> part;
      if (row.polygon)
        part.Attach(static_cast<ISegmentCollection*>(new KOVA::Ring(static_cast<IUnknown*>(nullptr))));
      else
        part.Attach(static_cast<ISegmentCollection*>(new KOVA::Path(static_cast<IUnknown*>(nullptr))));
      for (const auto& [from, to] : row.lines) {
        ComPtr<ILine> line;
        line.Attach((new KOVA::Line(from, to, nullptr))->AsLine());
        ComPtr<ISegment> segment;
        EXPECT_EQ(segment.QueryFrom(line.Get()), S_OK);
        EXPECT_EQ(part->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
      }
      ComPtr<IGeometry> asPart;
      EXPECT_EQ(asPart.QueryFrom(part.Get()), S_OK);
      EXPECT_EQ(made.Face<IGeometryCollection>()->AddGeometry(asPart.Get(), nullptr, nullptr), S_OK);
      ComPtr<IClone> copy;
      EXPECT_EQ(made.Face<IClone>()->Clone(copy.Address()), S_OK);
      // This geometry becomes the copy.
      auto* copied = dynamic_cast<KOVA::PolyBase*>(copy.Get());
      EXPECT_NE(copied, nullptr);
      if (copied) {
        static_cast<IGeometry5*>(m_poly)->Release();
        m_poly = copied;
        (void)copy.Detach();  // its reference is this geometry's now
      }
    }
    EXPECT_EQ(GeoOf(*this)->putref_SpatialReference(sr), S_OK);
    if (row.dx != 0) {
      EXPECT_EQ(Face<ITransform2D>()->Move(row.dx, 0), S_OK);
    }
    EXPECT_FALSE(InShapeMode());
  }

  KOVA::EditPolyBase& Edit() const { return *m_poly->m_rep->AsEdit(); }

  // The segment objects the parts hold.
  size_t ObjectCount() const {
    size_t objects = 0;
    for (LONG p = 0; p < Edit().PartCount(); ++p)
      for (const auto& s : Edit().PartImpl(p)->Store().Specials()) objects += s.Live() ? 1 : 0;
    return objects;
  }

  std::vector<unsigned char> Bytes() const {
    ComPtr<IKOVAShape2> shape = Face<IKOVAShape2>();
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShape(&size, bytes.data())));
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
};

std::string GeoFirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return "byte " + std::to_string(i);
  return "none";
}

struct GeoOperation {
  const char* name;
  std::function<HRESULT(IGeometry*)> run;
  bool movesEveryRow;  // every row lies partly outside what the operation leaves alone
};

class SameAnswerGeoNormalize : public OwnEnvironmentTest {};

TEST_F(SameAnswerGeoNormalize, RecordsAndObjectsNormalizeAlike) {
  ComPtr<ISpatialReference> gcs = vxtest::polycurves::Gcs(4326);
  ASSERT_TRUE(gcs);
  const GeoOperation operations[] = {
      {"GeoNormalize", [](IGeometry* g) { return g->GeoNormalize(); }, true},
      {"GeoNormalizeFromLongitude", [](IGeometry* g) { return g->GeoNormalizeFromLongitude(100); }, false},
  };
  for (const GeoRow& row : GeoRows()) {
    for (const GeoOperation& op : operations) {
      SCOPED_TRACE(std::string(row.name) + " / " + op.name);
      GeoGeometry records(row, gcs.Get()), objects(row, gcs.Get());
      ASSERT_EQ(records.ObjectCount(), 0u) << "the row is not held as records";
      objects.PromoteEverySegment();
      ASSERT_GT(objects.ObjectCount(), 0u);
      const std::vector<unsigned char> before = records.Bytes();
      ASSERT_EQ(before, objects.Bytes());
      const HRESULT a = op.run(GeoOf(records)), b = op.run(GeoOf(objects));
      EXPECT_EQ(a, b);
      const auto x = records.Bytes(), y = objects.Bytes();
      EXPECT_EQ(x, y) << "first difference: " << GeoFirstDifference(x, y);
      // A failure puts the geometry back as it was, in both alike.
      if (op.movesEveryRow && SUCCEEDED(a)) {
        EXPECT_NE(x, before) << "the row does not change";
      }
    }
  }
}

}  // namespace
