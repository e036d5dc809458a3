// The shape polygon's area (beside GEOS) and densified rectangle (as block bytes), and the
// shape polyline's network vertex records (as 52-byte records).
#include <gtest/gtest.h>


#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/PointAttributes.h"
#include "support/GeosBuild.h"
#include "unit/geometry/polycurves/ShapeCoordsFixture.h"
#include "unit/geometry/polycurves/ShapeFillFixture.h"

using vxtest::CoordsParts;
using vxtest::CoordsPolygon;
using vxtest::CoordsPolyline;

namespace {

// Turns each part into one WKT ring, so GEOS takes the first ring as the shell and the others as
// holes; input with two outer rings would not fit. A part ends where the next one starts, the last
// at the point count. std::to_string writes six decimals, so finer coordinates would reach GEOS
// rounded. If the text does not parse, the area stays -1.
double GeosArea(const CoordsParts& in) {
  std::string wkt = "POLYGON(";
  for (size_t k = 0; k < in.parts.size(); ++k) {
    const size_t e = k + 1 < in.parts.size() ? in.parts[k + 1] : in.points.size();
    wkt += k ? ",(" : "(";
    for (size_t i = in.parts[k]; i < e; ++i)
      wkt += (i > static_cast<size_t>(in.parts[k]) ? "," : "") + std::to_string(in.points[i].X) + " " +
             std::to_string(in.points[i].Y);
    wkt += ")";
  }
  wkt += ")";
  const vxtest::Context h;
  const vxtest::Geom g(h, vxtest::ReadWkt(h, wkt.c_str()));
  double area = -1;
  EXPECT_TRUE(g) << wkt;
  if (g) GEOSArea_r(h, g, &area);
  return area;
}

// GEOS takes holes off whatever way their rings run, while the shape sums signed ring areas: the 4
// x 4 outer ring gives 16 and its counter-clockwise 2 x 2 hole -4, which makes 12 on both sides.
TEST(ShapePolygonArea, ClockwiseRingsCountPositiveBesideGeos) {
  // The coordinates are multiples of a quarter, so the six decimals of the WKT lose nothing and
  // the 1e-12 tolerance holds.
  const CoordsParts irregular = {{0}, {{0.5, 0.25}, {1, 7.75}, {6.5, 9}, {8, 2.5}, {4.25, -1}, {0.5, 0.25}}};
  for (const CoordsParts& in : {vxtest::CoordsSquare(), vxtest::CoordsSquareWithHole(), irregular}) {
    CoordsPolygon poly(in);
    double area = 0;
    ASSERT_EQ(poly.shape()->get_Area(&area), S_OK);
    EXPECT_NEAR(area, GeosArea(in), 1e-12);
  }
}

TEST(ShapePolygonArea, CountersClockwiseIsNegativeAndRecomputedEmptyIsZero) {
  CoordsPolygon ccw({{0}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}});
  double area = 0;
  ASSERT_EQ(ccw.shape()->get_Area(&area), S_OK);
  EXPECT_EQ(area, -4);
  // A negative area stays cached until the geometry changes; the changed ring is measured again.
  ccw.shape()->m_points[2] = {4, 4};
  // Writing m_points directly does not tell the shape that it changed. With all three points moved
  // the ring is 4 x 4, but -4 is still the answer until Inval drops the cached value.
  ccw.shape()->m_points[1] = {4, 0};
  ccw.shape()->m_points[3] = {0, 4};
  ccw.shape()->get_Area(&area);
  EXPECT_EQ(area, -4);
  ccw.shape()->Inval();
  ccw.shape()->get_Area(&area);
  EXPECT_EQ(area, -16);
  EXPECT_EQ(ccw.shape()->get_Area(nullptr), E_POINTER);
  KOVA::ShapePolygon empty(nullptr);
  // area still holds -16 here, so reading 0 afterwards proves that the call wrote it.
  empty.get_Area(&area);
  EXPECT_EQ(area, 0);
}

// ---- Densified rectangle ---------------------------------------------------------------------

using HeldEnvelope = vxtest::CoordsEnvelope;

TEST(ShapePolygonRectangle, RingPointsFromCountsAndSegmentLengths) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    // Counts the points wanted between the corners, not those of the whole ring: 8 on a 9 x 9
    // square gives 13, namely four corners, two more on each side and the closing point. An odd
    // count is rounded up by the halving, so 5 adds 6.
    LONG pointCount;
    // An upper bound: a side is cut into the fewest equal pieces that respect it. With 3, a side
    // of 10 gets four pieces of 2.5, not three of 3 and a rest. Zero adds no points.
    double maxSegmentLength;
    std::vector<WKSPoint> ring;
  } cases[] = {
      {"plain", 0, 0, 10, 5, 0, 0, {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}},
      {"by length", 0, 0, 10, 10, 0, 3, {{0, 0}, {0, 2.5}, {0, 5}, {0, 7.5}, {0, 10}, {2.5, 10}, {5, 10},
                                         {7.5, 10}, {10, 10}, {10, 7.5}, {10, 5}, {10, 2.5}, {10, 0},
                                         {7.5, 0}, {5, 0}, {2.5, 0}, {0, 0}}},
      {"by count", 0, 0, 9, 9, 8, 0, {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {3, 9}, {6, 9}, {9, 9}, {9, 6},
                                      {9, 3}, {9, 0}, {6, 0}, {3, 0}, {0, 0}}},
      // Half of 5 is 3 points, shared by the sides by their lengths: one across, two up.
      {"by count, tall", 0, 0, 2, 6, 5, 0, {{0, 0}, {0, 2}, {0, 4}, {0, 6}, {1, 6}, {2, 6}, {2, 4}, {2, 2},
                                            {2, 0}, {1, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldEnvelope env(c.x0, c.y0, c.x1, c.y1);
    KOVA::ShapePolygon poly(nullptr);
    poly.SetDensifiedRectangle(env.get(), c.pointCount, c.maxSegmentLength, 0);
    // Must be an assertion that ends the test, because the loop below indexes m_points up to the
    // expected size.
    ASSERT_EQ(poly.m_pointCount, static_cast<int32_t>(c.ring.size()));
    for (size_t i = 0; i < c.ring.size(); ++i) {
      EXPECT_NEAR(poly.m_points[i].X, c.ring[i].X, 1e-12) << i;
      EXPECT_NEAR(poly.m_points[i].Y, c.ring[i].Y, 1e-12) << i;
    }
    EXPECT_EQ(poly.m_partCount, 1);
    EXPECT_TRUE(poly.m_knownSimple);
    EXPECT_TRUE(poly.m_ownsMemory);
    double area = 0;
    poly.get_Area(&area);
    // The ring runs clockwise, up the left side first, so its area is plus width times height, and
    // points added along the sides do not change it.
    EXPECT_NEAR(area, (c.x1 - c.x0) * (c.y1 - c.y0), 1e-9);
  }
}

// The block as the shape buffer lays it out from the part starts on.
template <class T>
void Append(std::vector<BYTE>& out, T v) {
  // Copies the value's bytes in the machine's own order. T sets the width, so a literal count
  // needs an explicit int32_t to be sure of taking four bytes.
  const BYTE* b = reinterpret_cast<const BYTE*>(&v);
  out.insert(out.end(), b, b + sizeof v);
}

// Awareness bit 128 adds Zs, 64 adds Ms and 16 adds a 32-bit ID per point. Without IDs each
// combination has its own type number; with them the number is 51 and the high bits tell which
// arrays follow, 0x80000000 for Zs, 0x40000000 for Ms and 0x10000000 for IDs.
TEST(ShapePolygonRectangle, AwarenessGivesTheTypeWordAndTheBlockBytes) {
  struct Case {
    LONG awareness;
    uint32_t type;
  } cases[] = {{0, 5}, {128, 19}, {64, 25}, {192, 15}, {128 + 16, 51u | 0x80000000u | 0x10000000u},
               {64 + 16, 51u | 0x40000000u | 0x10000000u}};
  const double nan = c_WKSNaN;
  const double corners[5][2] = {{1, 2}, {1, 4}, {5, 4}, {5, 2}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.awareness);
    HeldEnvelope env(1, 2, 5, 4);
    KOVA::ShapePolygon poly(nullptr);
    poly.SetDensifiedRectangle(env.get(), 0, 0, c.awareness);
    EXPECT_EQ(poly.m_typeWord, c.type);
    // The order is part start, points, Zs, Ms, IDs. The plain block takes 4 + 80 = 84 bytes; an
    // attribute adds 16 for its range and 40 for five values, and IDs add 20, so awareness 128 +
    // 16 expects 160.
    std::vector<BYTE> want;
    Append<int32_t>(want, 0);
    for (auto& p : corners) Append(want, p[0]), Append(want, p[1]);
    for (LONG bit : {128, 64}) {
      if (!(c.awareness & bit)) continue;
      // The range in front of the values is a pair of NaNs, as no point has a real value yet.
      Append(want, nan), Append(want, nan);
      const double empty = KOVA::PointAttributes::s_GetEmptyAttribute(bit == 128 ? kovaAttrZ : kovaAttrM);
      for (int i = 0; i < 5; ++i) Append(want, empty);
    }
    if (c.awareness & 16)
      for (int i = 0; i < 5; ++i) Append<int32_t>(want, 0);
    const BYTE* first = reinterpret_cast<const BYTE*>(poly.m_partStarts);
    // Relies on the arrays lying back to back in one block from the part starts on. Bytes are
    // compared rather than doubles because a NaN never equals itself.
    std::vector<BYTE> got(first, first + want.size());
    EXPECT_EQ(got, want);
  }
}

TEST(ShapePolygonRectangle, FlatEnvelopeIsWidenedAndTheSpatialReferenceTaken) {
  HeldEnvelope flat(0, 3, 10, 3);
  KOVA::ShapePolygon poly(nullptr);
  poly.SetDensifiedRectangle(flat.get(), 0, 0, 0);
  ASSERT_EQ(poly.m_pointCount, 5);
  EXPECT_LT(poly.m_envelope.YMin, 3);
  EXPECT_GT(poly.m_envelope.YMax, 3);
  // Point 1 is the upper left corner, so this shows the ring is built from the widened envelope
  // and not from the flat one passed in.
  EXPECT_EQ(poly.m_points[1].Y, poly.m_envelope.YMax);
  double area = 0;
  poly.get_Area(&area);
  EXPECT_GT(area, 0);
  // A fresh polygon per call is the rule; a second call still leaves one owned ring.
  HeldEnvelope env(0, 0, 1, 1);
  poly.SetDensifiedRectangle(env.get(), 0, 0, 0);
  EXPECT_EQ(poly.m_pointCount, 5);
  // The area was already asked for once, so getting 1 shows that the second call also dropped the
  // cached value.
  poly.get_Area(&area);
  EXPECT_EQ(area, 1);
}

// ---- Network vertex records -------------------------------------------------------------------

struct NetRecord {
  double x, y;
  // 1 on the last vertex of a part, 0 on the others.
  short partEnd;
  LONG part;
  // ratio is the length walked up to the vertex over the length of all parts. in and out are the
  // azimuths in degrees of the segments that arrive and leave, with -1 where a part starts or ends
  // and there is none.
  double ratio, in, out;
  LONG vertex;
};

// Reads record i at its byte offsets; bytes 18 and 19 must still hold the fill.
NetRecord ReadRecord(const std::vector<BYTE>& bytes, size_t i) {
  // Records are 52 bytes apart, so the doubles of odd records are not aligned to 8: the ratio of
  // record 1 sits at byte 76. That is why the fields are copied out with memcpy instead of read
  // through a cast pointer.
  const BYTE* r = bytes.data() + 52 * i;
  NetRecord n;
  std::memcpy(&n.x, r, 8);
  std::memcpy(&n.y, r + 8, 8);
  std::memcpy(&n.partEnd, r + 16, 2);
  EXPECT_EQ(r[18], 0xCD);
  EXPECT_EQ(r[19], 0xCD);
  std::memcpy(&n.part, r + 20, 4);
  std::memcpy(&n.ratio, r + 24, 8);
  std::memcpy(&n.in, r + 32, 8);
  std::memcpy(&n.out, r + 40, 8);
  std::memcpy(&n.vertex, r + 48, 4);
  return n;
}

std::vector<NetRecord> Export(const CoordsParts& in) {
  CoordsPolyline line(in);
  // One record more than needed, filled with 0xCD, so that a write past the end shows up. The
  // export is given no size; the caller must provide one record per point.
  std::vector<BYTE> bytes(52 * in.points.size() + 52, 0xCD);
  EXPECT_EQ(static_cast<INetworkShape*>(line.p)->ExportToNetworkShape(
                reinterpret_cast<kovaGeometryNetworkVertexInfo*>(bytes.data())),
            S_OK);
  // Nothing past the last record.
  for (size_t b = 52 * in.points.size(); b < bytes.size(); ++b) EXPECT_EQ(bytes[b], 0xCD);
  std::vector<NetRecord> out;
  for (size_t i = 0; i < in.points.size(); ++i) out.push_back(ReadRecord(bytes, i));
  return out;
}

TEST(ShapePolylineNetwork, RecordsOfStraightPartsAsBytes) {
  struct Want {
    double x, y;
    short partEnd;
    LONG part;
    // In the two-part line both parts are 5 long, so the end of the first and the start of the
    // second share the ratio 5 / 10 = 0.5, although the points lie far apart.
    double ratio, in, out;
  };
  struct Case {
    const char* what;
    CoordsParts line;
    std::vector<Want> records;
  } cases[] = {
      {"one part", {{0}, {{0, 0}, {0, 10}, {10, 10}}},
       {{0, 0, 0, 0, 0, -1, 0}, {0, 10, 0, 0, 0.5, 0, 90}, {10, 10, 1, 0, 1, 90, -1}}},
      // The gap between the parts is not walked.
      {"two parts", {{0, 2}, {{0, 0}, {3, 4}, {100, 100}, {100, 95}}},
       {{0, 0, 0, 0, 0, -1, std::atan2(3, 4) * 180 / M_PI},
        {3, 4, 1, 0, 0.5, std::atan2(3, 4) * 180 / M_PI, -1},
        {100, 100, 0, 1, 0.5, -1, 180},
        {100, 95, 1, 1, 1, 180, -1}}},
      // No length: nowhere to place a vertex along it.
      {"no length", {{0}, {{2, 2}, {2, 2}, {2, 2}}},
       {{2, 2, 0, 0, 0, -1, 90}, {2, 2, 0, 0, 0, 90, 90}, {2, 2, 1, 0, 0, 90, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NetRecord> got = Export(c.line);
    ASSERT_EQ(got.size(), c.records.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const Want& w = c.records[i];
      EXPECT_EQ(got[i].x, w.x);
      EXPECT_EQ(got[i].y, w.y);
      EXPECT_EQ(got[i].partEnd, w.partEnd);
      EXPECT_EQ(got[i].part, w.part);
      EXPECT_NEAR(got[i].ratio, w.ratio, 1e-15);
      EXPECT_NEAR(got[i].in, w.in, 1e-12);
      EXPECT_NEAR(got[i].out, w.out, 1e-12);
      EXPECT_EQ(got[i].vertex, static_cast<LONG>(i));
    }
    // The tolerance above would let a rounded sum pass; the end of a line must be 1 itself, or 0
    // when the line has no length.
    EXPECT_EQ(got.back().ratio, c.records.back().ratio);  // exactly
  }
}

// The values equal 90 minus the usual counter-clockwise angle, brought into 0 to 360: (-1, 1) lies
// at 135, which gives -45 and so 315. A zero vector has angle 0 there and comes out as 90.
TEST(ShapePolylineNetwork, AzimuthIsClockwiseFromNorth) {
  struct Case {
    WKSPoint d;
    double degrees;
  } cases[] = {{{0, 1}, 0}, {{1, 0}, 90}, {{0, -1}, 180}, {{-1, 0}, 270}, {{0, 0}, 90}, {{-1, 1}, 315}};
  for (const Case& c : cases) EXPECT_NEAR(KOVA::ShapePolyline::Azimuth(c.d), c.degrees, 1e-12) << c.d.X << "," << c.d.Y;
}

// A half circle of radius 1 counter-clockwise from (1, 0) to (-1, 0), then 5 down: the arc
// counts its own length and its ends take its tangents (north out, south in).
TEST(ShapePolylineNetwork, CurvesCountTheirLengthAndTangents) {
  // The second part is one point twice. It has no length, so both its vertices stay at ratio 1,
  // and its segment takes the azimuth 90 of a zero vector.
  vxtest::polycurves::ShapeFill f = vxtest::polycurves::Parts({0, 3}, {{1, 0}, {-1, 0}, {-1, -5}, {7, 7}, {7, 7}});
  f.curves = vxtest::polycurves::CurveRecord(0, vxtest::polycurves::ArcBody(0, 0));
  f.curveCount = 1;
  CoordsPolyline line;
  vxtest::polycurves::Fill(*line.shape(), f);
  std::vector<BYTE> bytes(52 * 5, 0xCD);
  ASSERT_EQ(static_cast<INetworkShape*>(line.p)->ExportToNetworkShape(
                reinterpret_cast<kovaGeometryNetworkVertexInfo*>(bytes.data())),
            S_OK);
  // The arc counts as pi, not as its chord of 2, so vertex 1 lies at pi / (pi + 5), about 0.386,
  // where the chord would give 2 / 7.
  const double total = M_PI + 5;
  struct Want {
    double ratio, in, out;
    short partEnd;
  } want[] = {{0, -1, 0, 0}, {M_PI / total, 180, 180, 0}, {1, 180, -1, 1}, {1, -1, 90, 0}, {1, 90, -1, 1}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const NetRecord r = ReadRecord(bytes, i);
    EXPECT_NEAR(r.ratio, want[i].ratio, 1e-12);
    EXPECT_NEAR(r.in, want[i].in, 1e-9);
    EXPECT_NEAR(r.out, want[i].out, 1e-9);
    EXPECT_EQ(r.partEnd, want[i].partEnd);
  }
  EXPECT_EQ(ReadRecord(bytes, 4).ratio, 1.0);
}

TEST(ShapePolylineNetwork, NullRecordsAndEmptyLines) {
  CoordsPolyline line({{0}, {{0, 0}, {1, 1}}});
  auto* net = static_cast<INetworkShape*>(line.p);
  EXPECT_EQ(net->ExportToNetworkShape(nullptr), E_POINTER);
  kovaGeometryNetworkVertexInfo records[2];
  CoordsPolyline empty;
  // The buffer is not null here, so the answer comes from the line being empty and not from the
  // null check.
  EXPECT_EQ(static_cast<INetworkShape*>(empty.p)->ExportToNetworkShape(records), S_OK);
}

}  // namespace
