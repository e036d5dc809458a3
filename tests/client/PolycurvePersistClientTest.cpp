// Polylines and polygons through COM only: their segments walked from the shape buffer, their
// stream form at every document version, the refusals of damaged streams, comparison, hull
// and centroid.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using Bytes = std::vector<BYTE>;

// Appends the bytes as they lie in memory. With n = 0 nothing is added, even if p is null, as
// data() of an empty vector may be.
void Put(Bytes& out, const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  out.insert(out.end(), b, b + n);
}

// A shape buffer: the plain polyline (3) or polygon (5) type, or the general ones (50, 51)
// with curve records (start point, then the segment's record) when given.
Bytes Buffer(bool polygon, const std::vector<int32_t>& parts, const std::vector<WKSPoint>& points,
             const Bytes& curves = {}, int32_t curveCount = 0) {
  Bytes out;
  // The curve bit is joined to the type before the outer choice is made: a polyline with curves
  // gets 50 | 0x20000000 = 0x20000032, one without gets plain 3.
  const uint32_t type = curveCount ? (polygon ? 51u : 50u) | 0x20000000u : (polygon ? 5u : 3u);
  Put(out, &type, 4);
  // Starts inside out so that the first point replaces all four sides. c_arcPoints gives -1, -1,
  // 6, 5.
  double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const WKSPoint& p : points) {
    box[0] = std::fmin(box[0], p.X), box[1] = std::fmin(box[1], p.Y);
    box[2] = std::fmax(box[2], p.X), box[3] = std::fmax(box[3], p.Y);
  }
  // Without points the loop leaves the infinities in place, so they are replaced by NaN.
  if (points.empty()) box[0] = box[1] = box[2] = box[3] = std::nan("");
  Put(out, box, 32);
  const int32_t np = static_cast<int32_t>(parts.size()), n = static_cast<int32_t>(points.size());
  Put(out, &np, 4);
  Put(out, &n, 4);
  // These are the indices of each part's first point, not sizes: {0, 4} over six points means
  // points 0 to 3 and 4 to 5.
  Put(out, parts.data(), 4 * parts.size());
  Put(out, points.data(), 16 * points.size());
  if (curveCount) {
    // The count is written as given and must match the records in `curves`. With c_arcPoints and
    // one arc the buffer takes 44 + 8 + 96 + 4 + 28 = 180 bytes.
    Put(out, &curveCount, 4);
    out.insert(out.end(), curves.begin(), curves.end());
  }
  return out;
}

// The counter-clockwise arc around (cx, cy) starting at point `start`.
Bytes ArcAt(int32_t start, double cx, double cy) {
  // The 28-byte record stores no end points: the arc runs from vertex `start` to the vertex after
  // it. With start 0 in c_arcPoints that is (1, 0) to (0, 1) around the origin.
  Bytes out;
  const int32_t type = 1;
  const uint32_t flags = 8 | 16;
  Put(out, &start, 4);
  Put(out, &type, 4);
  Put(out, &cx, 8);
  Put(out, &cy, 8);
  Put(out, &flags, 4);
  return out;
}

class PolycurvePersistClient : public VexaClient {
 protected:
  ComPtr<IGeometry> Make(bool polygon, const Bytes& buffer) {
    ComPtr<IGeometry> g = New<IGeometry>(polygon ? CLSID_Polygon : CLSID_Polyline);
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g.Get());
    // The import takes a writable buffer and a size passed by address, so it gets copies and the
    // caller's bytes stay constant.
    Bytes b = buffer;
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(shape->ImportFromKOVAShape(&n, b.data()), S_OK);
    return g;
  }
  static ComPtr<IStream> Stream(const Bytes& bytes, LONG documentVersion) {
    ComPtr<IStream> s;
    EXPECT_EQ(VxCreateMemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()),
                                   s.Address()),
              S_OK);
    // A negative version leaves the stream as created, with no document version set.
    if (documentVersion >= 0) {
      EXPECT_EQ(As<IVxDocumentVersion>(s.Get())->SetDocumentVersion(documentVersion), S_OK);
    }
    return s;
  }
  static Bytes Contents(IStream* s) {
    LARGE_INTEGER zero{};
    // Saving leaves the position at the end, so without this the loop would read nothing.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    Bytes all;
    BYTE chunk[512];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(chunk, sizeof chunk, &got)) && got) all.insert(all.end(), chunk, chunk + got);
    return all;
  }
  static Bytes Saved(IUnknown* g, LONG documentVersion) {
    // Each save gets a new stream, so the bytes returned come from this save alone.
    ComPtr<IStream> s = Stream({}, documentVersion);
    EXPECT_EQ(As<IPersistStream>(g)->Save(s.Get(), TRUE), S_OK);
    return Contents(s.Get());
  }
};

// Two parts when split at 0 and 4: three segments in the first, one in the second. The first two
// points lie on the unit circle, as the arc record needs.
const std::vector<WKSPoint> c_arcPoints = {{1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {5, 5}, {6, 5}};

}  // namespace

TEST_F(PolycurvePersistClient, SegmentsWalkFromTheBuffer) {
  ComPtr<IGeometry> g = Make(false, Buffer(false, {0, 4}, c_arcPoints, ArcAt(0, 0, 0), 1));
  ComPtr<IEnumSegment> e;
  ASSERT_EQ(As<ISegmentCollection>(g.Get())->get_EnumSegments(e.Address()), S_OK);
  struct Want {
    LONG part, index;
    kovaGeometryType type;
  } const wants[] = {{0, 0, kovaGeometryCircularArc}, {0, 1, kovaGeometryLine}, {0, 2, kovaGeometryLine},
                     {1, 0, kovaGeometryLine}};
  // Holding a reference to each segment makes the address comparison below sound: a freed
  // segment's address can't turn up again by chance.
  std::vector<ComPtr<ISegment>> got;
  for (const Want& w : wants) {
    ComPtr<ISegment> s;
    LONG part = -1, index = -1;
    ASSERT_EQ(e->Next(s.Address(), &part, &index), S_OK);
    EXPECT_EQ(part, w.part);
    EXPECT_EQ(index, w.index);
    kovaGeometryType type = kovaGeometryNull;
    s->get_GeometryType(&type);
    EXPECT_EQ(type, w.type);
    got.push_back(s);
  }
  // Both are lines, and the walk handed out the same object twice. A caller who keeps a line
  // across Next therefore can't rely on it still describing the earlier segment.
  EXPECT_EQ(got[1].Get(), got[3].Get());  // recycled
  ComPtr<ISegment> none;
  // The fifth call, after 3 + 1 segments. It also shows that part and index may be null.
  EXPECT_EQ(e->Next(none.Address(), nullptr, nullptr), S_FALSE);
  EXPECT_EQ(e->Previous(none.Address(), nullptr, nullptr), E_NOTIMPL);
  // SetAt back to the arc finds its record again.
  ASSERT_EQ(e->SetAt(0, 0), S_OK);
  ComPtr<ISegment> again;
  // Next returns the segment SetAt named, not the one after it.
  ASSERT_EQ(e->Next(again.Address(), nullptr, nullptr), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  again->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryCircularArc);
}

TEST_F(PolycurvePersistClient, StreamsRoundTripAtEveryDocumentVersion) {
  const struct {
    const char* name;
    bool polygon;
    Bytes buffer;
  } samples[] = {
      {"curved polyline", false, Buffer(false, {0, 4}, c_arcPoints, ArcAt(0, 0, 0), 1)},
      {"polygon", true, Buffer(true, {0}, {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}})},
      {"empty polyline", false, Buffer(false, {}, {})},
  };
  for (const auto& sample : samples) {
    for (LONG version : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::string(sample.name) + " at document version " + std::to_string(version));
      ComPtr<IGeometry> g = Make(sample.polygon, sample.buffer);
      const Bytes first = Saved(g.Get(), version);
      ComPtr<IGeometry> back = New<IGeometry>(sample.polygon ? CLSID_Polygon : CLSID_Polyline);
      // The stream needs the version it was saved with, because that is where the loader learns
      // the version.
      ASSERT_EQ(As<IPersistStream>(back.Get())->Load(Stream(first, version).Get()), S_OK);
      // Comparing a second save byte for byte covers everything the stream form holds, without
      // checking points one by one.
      EXPECT_EQ(Saved(back.Get(), version), first);
      ULARGE_INTEGER bound{};
      // GetSizeMax isn't told a document version, so its bound has to hold for each version tried
      // here.
      ASSERT_EQ(As<IPersistStream>(g.Get())->GetSizeMax(&bound), S_OK);
      EXPECT_GE(bound.QuadPart, first.size());
      // The arc survives the older record form too.
      if (std::string(sample.name) == "curved polyline") {
        VARIANT_BOOL curved = VARIANT_FALSE;
        As<ISegmentCollection>(back.Get())->HasNonLinearSegments(&curved);
        EXPECT_EQ(curved, VARIANT_TRUE);
      }
    }
  }
}

TEST_F(PolycurvePersistClient, DamagedStreamsAreRefusedAndChangeNothing) {
  ComPtr<IGeometry> g = Make(true, Buffer(true, {0}, {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}));
  const Bytes good = Saved(g.Get(), -1);
  // Three kinds of damage: a changed first byte, a stream cut to 30 bytes, and a number far larger
  // than the data that follows.
  Bytes v3 = good, cut(good.begin(), good.begin() + 30), huge = good;
  v3[0] = 3;
  const int32_t big = 0x7FFFFF00;
  // Offset 2 isn't aligned for an int32_t, hence memcpy. The value is 2147483392.
  std::memcpy(huge.data() + 2, &big, 4);
  const Bytes* cases[] = {&v3, &cut, &huge};
  for (const Bytes* bad : cases) {
    // Clears the thread's error object so that a record from the previous case can't pass for this
    // one's.
    SetErrorInfo(0, nullptr);
    const HRESULT hr = As<IPersistStream>(g.Get())->Load(Stream(*bad, -1).Get());
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    if (bad == &v3) {
      EXPECT_EQ(hr, E_FAIL);
    }
    ErrorRecordTaken record = TakeErrorRecord(hr);
    EXPECT_FALSE(record.description.empty());
    // The damaged stream was loaded into the geometry that produced `good`, so equal bytes show
    // its old contents survived. The next case relies on that too.
    EXPECT_EQ(Saved(g.Get(), -1), good);
  }
}

TEST_F(PolycurvePersistClient, EqualityHullAndCentroid) {
  ComPtr<IGeometry> square = Make(true, Buffer(true, {0}, {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}));
  ComPtr<IGeometry> line = Make(false, Buffer(false, {0}, {{0, 0}, {4, 0}, {4, 3}, {2, 1}}));
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(As<IRelationalOperator>(square.Get())->Equals(square.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(As<IRelationalOperator>(square.Get())->Equals(line.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  // Segment lengths 4, 3 and sqrt 8: midpoints weighted by them.
  ComPtr<IPoint> c;
  ASSERT_EQ(As<IGeometry5>(line.Get())->get_CentroidEx(c.Address()), S_OK);
  double x = 0, y = 0;
  c->QueryCoords(&x, &y);
  const double r8 = std::sqrt(8.0), total = 7 + r8;
  // The midpoints are (2, 0), (4, 1.5) and (3, 2), so the sums 28.485 and 10.157 over 9.828 give
  // about (2.898, 1.033).
  EXPECT_NEAR(x, (4 * 2 + 3 * 4 + r8 * 3) / total, 1e-12);
  EXPECT_NEAR(y, (0 + 3 * 1.5 + r8 * 2) / total, 1e-12);
  ComPtr<IGeometry> hull;
  ASSERT_EQ(As<ITopologicalOperator>(line.Get())->ConvexHull(hull.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  hull->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryPolygon);
  LONG points = 0;
  ASSERT_EQ(As<IPointCollection>(hull.Get())->get_PointCount(&points), S_OK);
  // The hull edge from (0, 0) to (4, 3) is at y = 1.5 where x = 2, which leaves (2, 1) on the
  // inner side.
  EXPECT_EQ(points, 4);  // three corners, closed; (2, 1) lies inside
  ComPtr<IEnvelope> box;
  ASSERT_EQ(hull->get_Envelope(box.Address()), S_OK);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  box->QueryCoords(&x0, &y0, &x1, &y1);
  // Compared exactly, since the hull's corners are input vertices and need no rounding.
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(x1, 4);
  EXPECT_EQ(y1, 3);
}
