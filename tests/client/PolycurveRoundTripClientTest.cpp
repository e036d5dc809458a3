// Curved polylines and polygons with Z, M and IDs through their shape buffer and stream forms
// in both representations: what a geometry writes reads back to the same bytes, and the curves
// read back in shape mode and after the switch to edit mode are the same curves. Random
// geometries, elliptic arcs between other segments, and buffers at the edge of the tolerance.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <sstream>
#include <vector>

#include "ClientFixture.h"
#include "PolycurveClient.h"
#include "support/PolyShapeBytes.h"
#include "support/TestStreams.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace {

constexpr uint32_t kZBit = 0x80000000u, kMBit = 0x40000000u, kCurveBit = 0x20000000u, kIDBit = 0x10000000u;
constexpr LONG kTrueCurves = 0x400;

template <class T>
T LoadAt(const BYTE* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void Append(std::vector<BYTE>& out, const T& v) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

enum class Kind { Line, CircularArc, Bezier, EllipticArc };

struct Random {
  explicit Random(uint64_t seed) : engine(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  std::mt19937_64 engine;
};

class PolycurveRoundTripClient : public VexaClient {
 protected:
  void TearDown() override {
    m_sr = nullptr;
    VexaClient::TearDown();
  }
  ComPtr<ISpatialReference> m_sr;

  ComPtr<IPoint> Point(WKSPoint p) {
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    point->PutCoords(p.X, p.Y);
    return point;
  }

  // A segment from `from`, to `to` when given, else to a point of its own choice.
  ComPtr<ISegment> Segment(Random& r, Kind kind, WKSPoint from, const WKSPoint* to, double scale, WKSPoint* end) {
    const WKSPoint target = to ? *to : WKSPoint{from.X + r.Uniform(-scale, scale), from.Y + r.Uniform(-scale, scale)};
    *end = target;
    switch (kind) {
      case Kind::Line: {
        ComPtr<ILine> line = New<ILine>(CLSID_Line);
        line->PutCoords(Point(from).Get(), Point(target).Get());
        return As<ISegment>(line);
      }
      case Kind::CircularArc: {
        ComPtr<IConstructCircularArc> arc = New<IConstructCircularArc>(CLSID_CircularArc);
        const WKSPoint mid{0.5 * (from.X + target.X), 0.5 * (from.Y + target.Y)};
        const double dx = target.X - from.X, dy = target.Y - from.Y, bulge = r.Uniform(-1.5, 1.5);
        const WKSPoint middle{mid.X - dy * bulge * 0.5, mid.Y + dx * bulge * 0.5};
        EXPECT_EQ(arc->ConstructThreePoints(Point(from).Get(), Point(middle).Get(), Point(target).Get(), VARIANT_FALSE),
                  S_OK);
        return As<ISegment>(arc);
      }
      case Kind::Bezier: {
        ComPtr<IBezierCurve> curve = New<IBezierCurve>(CLSID_BezierCurve);
        WKSPoint points[4] = {from,
                              {from.X + r.Uniform(-scale, scale), from.Y + r.Uniform(-scale, scale)},
                              {target.X + r.Uniform(-scale, scale), target.Y + r.Uniform(-scale, scale)},
                              target};
        EXPECT_EQ(curve->PutWKSCoords(points), S_OK);
        return As<ISegment>(curve);
      }
      case Kind::EllipticArc: {
        // The ellipse of this rotation and ratio through both ends: in the frame where it is a
        // circle, the centre lies on the ends' bisector.
        const double rotation = r.Uniform(-7, 7);
        const double ratio = r.Chance(0.1) ? 1.0 : r.Chance(0.1) ? r.Uniform(0.001, 0.05) : r.Uniform(0.1, 1);
        const double c = std::cos(rotation), s = std::sin(rotation);
        auto toCircle = [&](WKSPoint p) { return WKSPoint{p.X * c + p.Y * s, (p.Y * c - p.X * s) / ratio}; };
        auto fromCircle = [&](WKSPoint q) {
          const double y = q.Y * ratio;
          return WKSPoint{q.X * c - y * s, q.X * s + y * c};
        };
        const WKSPoint f = toCircle(from), t = toCircle(target);
        const WKSPoint m{0.5 * (f.X + t.X), 0.5 * (f.Y + t.Y)};
        const double dx = t.X - f.X, dy = t.Y - f.Y, half = 0.5 * std::hypot(dx, dy);
        const double offset = half * (r.Chance(0.1) ? 0.0 : r.Uniform(-3, 3));
        const WKSPoint centre = fromCircle({m.X - dy / (2 * half) * offset, m.Y + dx / (2 * half) * offset});
        ComPtr<IEllipticArc> arc = New<IEllipticArc>(CLSID_EllipticArc);
        const kovaArcOrientation orientation = r.Chance(0.5) ? kovaArcCounterClockwise : kovaArcClockwise;
        EXPECT_EQ(arc->PutCoords(VARIANT_FALSE, Point(centre).Get(), Point(from).Get(), Point(target).Get(), rotation,
                                 ratio, orientation),
                  S_OK);
        return As<ISegment>(arc);
      }
    }
    return nullptr;
  }

  // A polyline or polygon of a few parts of mixed segments, written by the edit representation.
  ComPtr<IUnknown> RandomCurves(Random& r, bool polygon, ISpatialReference* sr, double scale, double gapChance,
                                bool* gaps) {
    *gaps = false;
    const WKSPoint origin{r.Uniform(-1e3, 1e3) * scale, r.Uniform(-1e3, 1e3) * scale};
    ComPtr<IGeometryCollection> geometry = New<IGeometryCollection>(polygon ? CLSID_Polygon : CLSID_Polyline);
    if (sr) As<IGeometry>(geometry)->putref_SpatialReference(sr);
    const int parts = 1 + r.Below(3);
    for (int p = 0; p < parts; ++p) {
      ComPtr<ISegmentCollection> part = New<ISegmentCollection>(polygon ? CLSID_Ring : CLSID_Path);
      if (sr) As<IGeometry>(part)->putref_SpatialReference(sr);
      const WKSPoint start{origin.X + r.Uniform(-5, 5) * scale, origin.Y + r.Uniform(-5, 5) * scale};
      WKSPoint at = start;
      const int segments = (polygon ? 2 : 1) + r.Below(6);
      for (int i = 0; i < segments; ++i) {
        const bool closing = polygon && i + 1 == segments;
        Kind kind = static_cast<Kind>(r.Below(4));
        if (i == 1 && r.Chance(0.5)) kind = Kind::EllipticArc;
        WKSPoint end{};
        ComPtr<ISegment> segment = Segment(r, kind, at, closing ? &start : nullptr, scale, &end);
        if (sr) segment->putref_SpatialReference(sr);
        EXPECT_EQ(part->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
        ComPtr<IPoint> to = New<IPoint>(CLSID_Point);
        segment->QueryToPoint(to.Get());
        to->QueryCoords(&at.X, &at.Y);
        // Now and then the next segment starts elsewhere: the vertex written there is its start.
        if (!closing && i + 2 < segments && r.Chance(gapChance)) {
          const double gap = scale * std::pow(10.0, r.Uniform(-14, -1));
          at.X += gap * r.Uniform(-1, 1);
          at.Y += gap * r.Uniform(-1, 1);
          *gaps = true;
        }
      }
      EXPECT_EQ(geometry->AddGeometry(As<IGeometry>(part).Get(), nullptr, nullptr), S_OK);
    }
    return As<IUnknown>(geometry);
  }

  static std::vector<BYTE> Export(IUnknown* g, LONG flags) {
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(flags, &size), S_OK);
    std::vector<BYTE> out(static_cast<size_t>(size));
    LONG written = size;
    const HRESULT hr = shape->ExportToKOVAShapeEx2(flags, &written, out.data());
    EXPECT_TRUE(hr == S_OK || hr == 0x233) << std::hex << hr;
    out.resize(static_cast<size_t>(written));
    return out;
  }

  // The buffer with Z, M and ID blocks of random values (some empty) put in.
  static std::vector<BYTE> WithAttributes(Random& r, const std::vector<BYTE>& in, bool z, bool m, bool ids) {
    const int32_t parts = LoadAt<int32_t>(&in[36]), n = LoadAt<int32_t>(&in[40]);
    const size_t pointsEnd = 44 + 4 * size_t(parts) + 16 * size_t(n);
    uint32_t word = LoadAt<uint32_t>(&in[0]);
    const bool curves = (word & kCurveBit) != 0;
    const bool polygon = (word & 0xFF) == 51 || (word & 0xFF) == 5;
    word = (polygon ? 51u : 50u) | (z ? kZBit : 0) | (m ? kMBit : 0) | (curves ? kCurveBit : 0) | (ids ? kIDBit : 0);
    // A general word without curves or IDs would be read as one with curves: such buffers
    // carry the plain codes.
    if (!curves && !ids) word = polygon ? (z && m ? 15 : z ? 19 : m ? 25 : 5) : (z && m ? 13 : z ? 10 : m ? 23 : 3);
    std::vector<BYTE> out(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(pointsEnd));
    std::memcpy(&out[0], &word, 4);
    auto values = [&](double lo, double hi) {
      std::vector<double> v(static_cast<size_t>(n));
      double mn = NAN, mx = NAN;
      for (double& x : v) {
        x = r.Chance(0.1) ? NAN : r.Uniform(lo, hi);
        if (!std::isnan(x)) {
          mn = std::isnan(mn) ? x : std::min(mn, x);
          mx = std::isnan(mx) ? x : std::max(mx, x);
        }
      }
      Append(out, mn);
      Append(out, mx);
      for (double x : v) Append(out, x);
    };
    if (z) values(-100, 100);
    if (m) values(0, 1000);
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(pointsEnd), in.end());
    if (ids)
      for (int32_t i = 0; i < n; ++i) Append(out, static_cast<int32_t>(r.Below(100000) - 500));
    return out;
  }

  ComPtr<IUnknown> Read(bool polygon, std::vector<BYTE> bytes) {
    ComPtr<IKOVAShape2> g = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    if (m_sr) As<IGeometry>(g)->putref_SpatialReference(m_sr.Get());
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(g->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK) << [&] {
      std::ostringstream o;
      std::wstring t = TakeErrorText();
      o << std::string(t.begin(), t.end()) << " bytes " << bytes.size() << " word " << std::hex << LoadAt<uint32_t>(&bytes[0]) << std::dec
        << " parts " << LoadAt<int32_t>(&bytes[36]) << " points " << LoadAt<int32_t>(&bytes[40]);
      return o.str();
    }();
    EXPECT_EQ(size, static_cast<LONG>(bytes.size()));
    return As<IUnknown>(g);
  }

  // A call that only the edit representation serves.
  static void Switch(IUnknown* g) {
    ComPtr<IPolycurve> curve;
    ASSERT_EQ(g->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
    ASSERT_FALSE(PolycurveInShapeMode(g));
  }

  static std::vector<uint8_t> Saved(IUnknown* g) { return vxtest::Saved(As<IPersistStream>(g).Get()); }

  ComPtr<IUnknown> Loaded(bool polygon, const std::vector<uint8_t>& bytes) {
    ComPtr<IPersistStream> g = New<IPersistStream>(polygon ? CLSID_Polygon : CLSID_Polyline);
    vxtest::UniqueCom<IStream> stream = vxtest::MemoryStream(bytes);
    EXPECT_EQ(g->Load(stream.get()), S_OK);
    return As<IUnknown>(g);
  }

  // The largest coordinate difference of two point lists of the same length; infinite when
  // their lengths differ.
  static double Apart(const std::vector<WKSPoint>& a, const std::vector<WKSPoint>& b) {
    if (a.size() != b.size()) return INFINITY;
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const double d = std::max(std::fabs(a[i].X - b[i].X), std::fabs(a[i].Y - b[i].Y));
      if (!(d <= worst)) worst = d;  // NaN on one side only is as far as can be
      if (std::isnan(a[i].X) != std::isnan(b[i].X) || std::isnan(a[i].Y) != std::isnan(b[i].Y)) worst = INFINITY;
    }
    return worst;
  }

  // The larger side of the points' box.
  static double Extent(const std::vector<WKSPoint>& points) {
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const WKSPoint& w : points) {
      x0 = std::min(x0, w.X), x1 = std::max(x1, w.X);
      y0 = std::min(y0, w.Y), y1 = std::max(y1, w.Y);
    }
    return std::max(x1 - x0, y1 - y0);
  }

  // Points along each segment, at ratios 0, 1/8, ... 1, as the geometry's segment walk gives
  // them in its current mode.
  static std::vector<WKSPoint> Along(IUnknown* g) {
    ComPtr<IEnumSegment> segments;
    EXPECT_EQ(As<ISegmentCollection>(g)->get_EnumSegments(segments.Address()), S_OK);
    std::vector<WKSPoint> out;
    ComPtr<ISegment> segment;
    LONG part = 0, index = 0;
    ComPtr<IPoint> p;
    while (segments->Next(segment.Address(), &part, &index) == S_OK) {
      if (!p) {
        ComPtr<IPoint> made;
        segment->get_FromPoint(made.Address());
        p = made;
      }
      for (int k = 0; k <= 8; ++k) {
        segment->QueryPoint(kovaNoExtension, k / 8.0, VARIANT_TRUE, p.Get());
        WKSPoint w{};
        p->QueryCoords(&w.X, &w.Y);
        out.push_back(w);
      }
    }
    return out;
  }
};

std::string Records(const std::vector<BYTE>& a) {
  std::ostringstream s;
  s.precision(17);
  const int32_t parts = LoadAt<int32_t>(&a[36]), n = LoadAt<int32_t>(&a[40]);
  const uint32_t word = LoadAt<uint32_t>(&a[0]);
  size_t at = 44 + 4 * size_t(parts);
  const size_t points = at;
  at += 16 * size_t(n);
  if (word & kZBit) at += 16 + 8 * size_t(n);
  if (word & kMBit) at += 16 + 8 * size_t(n);
  if (!(word & kCurveBit)) return "";
  const int32_t count = LoadAt<int32_t>(&a[at]);
  at += 4;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t index = LoadAt<int32_t>(&a[at]), type = LoadAt<int32_t>(&a[at + 4]);
    s << "  [" << index << "] type " << type << " from (" << LoadAt<double>(&a[points + 16 * index]) << ", "
      << LoadAt<double>(&a[points + 16 * index + 8]) << ") to (" << LoadAt<double>(&a[points + 16 * index + 16]) << ", "
      << LoadAt<double>(&a[points + 16 * index + 24]) << ")";
    const int doubles = type == 1 ? 2 : type == 4 ? 4 : 5;
    for (int i = 0; i < doubles; ++i) s << " " << LoadAt<double>(&a[at + 8 + 8 * i]);
    if (type != 4) s << " flags " << std::hex << LoadAt<uint32_t>(&a[at + 8 + 8 * doubles]) << std::dec;
    s << "\n";
    at += type == 1 ? 28 : type == 4 ? 40 : 52;
  }
  return s.str();
}

std::string Difference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  std::ostringstream s;
  s << "\n" << Records(a) << "then\n" << Records(b);
  if (a.size() != b.size()) s << "sizes " << a.size() << " and " << b.size() << "; ";
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) {
      s << "first difference at byte " << i;
      break;
    }
  return s.str();
}

TEST_F(PolycurveRoundTripClient, RandomCurvedGeometriesAreFixedPointsInBothModes) {
  Random r(20240611);
  // The first geometry that fails ends the run: its report is the one to read.
  for (int trial = 0; trial < 300 && !HasFailure(); ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const bool polygon = r.Chance(0.5);
    const double scale = std::pow(10.0, r.Uniform(-2, 5));
    m_sr = nullptr;
    if (r.Chance(0.7)) {
      m_sr = As<ISpatialReference>(New<IUnknown>(CLSID_UnknownCoordinateSystem));
      if (r.Chance(0.7))
        As<ISpatialReferenceTolerance>(m_sr)->put_XYTolerance(scale * std::pow(10.0, r.Uniform(-6, -1)));
    }
    bool gaps = false;
    ComPtr<IUnknown> built = RandomCurves(r, polygon, m_sr.Get(), scale, 0.15, &gaps);
    // The parts' first write reads back, in either representation, to the same bytes.
    const std::vector<BYTE> written = Export(built.Get(), 0);
    ComPtr<IUnknown> read = Read(polygon, written);
    EXPECT_EQ(Export(read.Get(), 0), written) << "shape mode" << Difference(written, Export(read.Get(), 0));
    const std::vector<WKSPoint> readAlong = Along(read.Get());
    ComPtr<IUnknown> readEdit = Read(polygon, written);
    Switch(readEdit.Get());
    EXPECT_EQ(Export(readEdit.Get(), 0), written) << "edit mode" << Difference(written, Export(readEdit.Get(), 0));
    EXPECT_LE(Apart(readAlong, Along(readEdit.Get())), 1e-9 * Extent(readAlong)) << "modes";
    // Without gaps between segments the curves written are the geometry's own.
    if (!gaps) {
      EXPECT_LE(Apart(Along(built.Get()), readAlong), 1e-9 * Extent(readAlong)) << "written";
    }

    // With Z, M and IDs, in every written form, through the buffer and the stream.
    const std::vector<BYTE> withValues = WithAttributes(r, written, r.Chance(0.5), r.Chance(0.5), r.Chance(0.5));
    ComPtr<IUnknown> shape = Read(polygon, withValues);
    ASSERT_TRUE(PolycurveInShapeMode(shape.Get()));
    ComPtr<IUnknown> edit = Read(polygon, withValues);
    Switch(edit.Get());
    for (LONG flags : {LONG(0), kTrueCurves, LONG(0x408), LONG(0x478)}) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      for (IUnknown* g : {shape.Get(), edit.Get()}) {
        const std::vector<BYTE> first = Export(g, flags);
        EXPECT_EQ(Export(Read(polygon, first).Get(), flags), first) << Difference(first, Export(Read(polygon, first).Get(), flags));
        ComPtr<IUnknown> again = Read(polygon, first);
        Switch(again.Get());
        EXPECT_EQ(Export(again.Get(), flags), first) << Difference(first, Export(again.Get(), flags));
      }
      // Both representations write the same bytes for the same buffer.
      EXPECT_EQ(Export(edit.Get(), flags), Export(shape.Get(), flags))
          << Difference(Export(shape.Get(), flags), Export(edit.Get(), flags));
    }
    for (IUnknown* g : {shape.Get(), edit.Get()}) {
      const std::vector<uint8_t> saved = Saved(g);
      ComPtr<IUnknown> loaded = Loaded(polygon, saved);
      EXPECT_EQ(Saved(loaded.Get()), saved) << "stream";
      Switch(loaded.Get());
      EXPECT_EQ(Saved(loaded.Get()), saved) << "stream, edit mode";
    }
  }
}

}  // namespace

namespace {

// An elliptic arc between two lines. The buffer's vertex after the arc is the next segment's
// start, which need not be the arc's own end: the record describes the arc between the vertices
// written, so that it reads back to the same bytes and the same curve in either representation;
// joined, that is the arc itself, and with the next line started off its end, the arc refitted
// to reach that start.
TEST_F(PolycurveRoundTripClient, AnEllipticArcBetweenOtherSegmentsReadsBackAsWritten) {
  struct Case {
    const char* name;
    WKSPoint offset;  // of the second line's start from the arc's end
  } const cases[] = {
      {"joined", {0, 0}},
      {"next line a rounding off", {3e-15, -2e-15}},
      {"next line far off", {0.25, 0.5}},
  };
  for (const Case& c : cases) {
    for (double rotation : {0.0, 0.7, 2.5}) {
      SCOPED_TRACE(std::string(c.name) + ", rotation " + std::to_string(rotation));
      Random r(7);
      ComPtr<ISegmentCollection> path = New<ISegmentCollection>(CLSID_Path);
      WKSPoint at{0, 0}, end{};
      const WKSPoint arcFrom{2, 0};
      ComPtr<ISegment> first = Segment(r, Kind::Line, at, &arcFrom, 1, &end);
      // A quarter of the ellipse a = 2, b = 1 turned by the rotation, from the end of its major
      // axis at (2, 0).
      const double cr = std::cos(rotation), sr = std::sin(rotation);
      const WKSPoint centre{arcFrom.X - 2 * cr, arcFrom.Y - 2 * sr};
      const WKSPoint arcTo{centre.X - sr, centre.Y + cr};
      ComPtr<IEllipticArc> arc = New<IEllipticArc>(CLSID_EllipticArc);
      ASSERT_EQ(arc->PutCoords(VARIANT_FALSE, Point(centre).Get(), Point(arcFrom).Get(), Point(arcTo).Get(), rotation,
                               0.5, kovaArcCounterClockwise),
                S_OK);
      const WKSPoint next{arcTo.X + c.offset.X, arcTo.Y + c.offset.Y}, last{next.X + 3, next.Y - 1};
      ComPtr<ISegment> third = Segment(r, Kind::Line, next, &last, 1, &end);
      for (ISegment* s : {first.Get(), As<ISegment>(arc).Get(), third.Get()})
        ASSERT_EQ(path->AddSegment(s, nullptr, nullptr), S_OK);
      ComPtr<IGeometryCollection> line = New<IGeometryCollection>(CLSID_Polyline);
      ASSERT_EQ(line->AddGeometry(As<IGeometry>(path).Get(), nullptr, nullptr), S_OK);

      const std::vector<BYTE> written = Export(line.Get(), 0);
      ComPtr<IUnknown> shape = Read(false, written), edit = Read(false, written);
      Switch(edit.Get());
      EXPECT_EQ(Export(shape.Get(), 0), written);
      EXPECT_EQ(Export(edit.Get(), 0), written) << Difference(written, Export(edit.Get(), 0));
      const std::vector<WKSPoint> original = Along(line.Get()), shapeAlong = Along(shape.Get());
      EXPECT_LE(Apart(shapeAlong, Along(edit.Get())), 1e-12);
      // The arc's points (the second nine) as they were, or moved no farther than its end.
      const std::vector<WKSPoint> arcBefore(original.begin() + 9, original.begin() + 18);
      const std::vector<WKSPoint> arcAfter(shapeAlong.begin() + 9, shapeAlong.begin() + 18);
      const double moved = std::max(std::fabs(c.offset.X), std::fabs(c.offset.Y));
      EXPECT_LE(Apart(arcBefore, arcAfter), moved == 0 ? 1e-15 : 2 * moved) << "the arc moves by";
      EXPECT_EQ(arcAfter.back().X, next.X);
      EXPECT_EQ(arcAfter.back().Y, next.Y);
    }
  }
}

}  // namespace

namespace {

// Buffers at the edge of the tolerance (1e-3): a curve the size of the tolerance, arcs through
// three nearly collinear points, a whole ellipse whose ends lie within the tolerance, empty
// values of other NaN bits. Both representations read the same curves from them and write the
// same bytes in every form, and what either writes reads back to those bytes.
class PolycurveEdgeRoundTripClient : public PolycurveRoundTripClient {
 protected:
  void SetUp() override {
    PolycurveRoundTripClient::SetUp();
    m_sr = As<ISpatialReference>(New<IUnknown>(CLSID_UnknownCoordinateSystem));
    ASSERT_EQ(As<ISpatialReferenceTolerance>(m_sr)->put_XYTolerance(1e-3), S_OK);
  }

  // What the parts write from the bytes, in each form, is what both representations read
  // back from it and write again; from it both write the same bytes in every form, and read
  // the same curves.
  void ExpectSameInBothModes(bool polygon, const std::vector<BYTE>& bytes) {
    const LONG forms[] = {0, kTrueCurves, 0x408};
    for (LONG flags : forms) {
      SCOPED_TRACE("written with flags " + std::to_string(flags));
      ComPtr<IUnknown> parts = Read(polygon, bytes);
      Switch(parts.Get());
      const std::vector<BYTE> written = Export(parts.Get(), flags);
      ComPtr<IUnknown> shape = Read(polygon, written), edit = Read(polygon, written);
      Switch(edit.Get());
      EXPECT_EQ(Export(shape.Get(), flags), written) << Difference(written, Export(shape.Get(), flags));
      EXPECT_EQ(Export(edit.Get(), flags), written) << Difference(written, Export(edit.Get(), flags));
      for (LONG other : forms) {
        EXPECT_EQ(Export(edit.Get(), other), Export(shape.Get(), other))
            << "flags " << other << Difference(Export(shape.Get(), other), Export(edit.Get(), other));
      }
      const std::vector<WKSPoint> along = Along(shape.Get());
      if (!along.empty()) {
        EXPECT_LE(Apart(along, Along(edit.Get())), 1e-9 * Extent(along));
      }
    }
  }
};

vxtest::Form ThreePointLine(double x1, double y1, double x2, double y2) {
  vxtest::Form f;
  f.type = 50 | vxtest::kCurves;
  f.parts = {0};
  f.xy = {0, 0, x1, y1, x2, y2, 30, 0};
  f.box[0] = 0, f.box[1] = std::min({0.0, y1, y2}), f.box[2] = 30, f.box[3] = std::max({0.0, y1, y2});
  f.curves = true;
  return f;
}

TEST_F(PolycurveEdgeRoundTripClient, CurvesAtTheToleranceReadTheSameInBothModes) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  std::vector<Case> cases;
  {
    // Its ends and control points within the tolerance: a point, at its from vertex, so that
    // the vertex after it stays the next line's start.
    vxtest::Form f = ThreePointLine(10, 0, 10.0006, 0.0004);
    vxtest::AddBezier(f, 1, 10.0002, 0.0003, 10.0004, -0.0002);
    cases.push_back({"Bezier curve the size of the tolerance", vxtest::Build(f)});
  }
  {
    // Its interior point 1e-4 off the chord: straight or bent, the same to both.
    vxtest::Form f = ThreePointLine(10, 0, 20, 0);
    vxtest::AddArc(f, 1, 15, 1e-4, 128 | 8 | 16);
    cases.push_back({"arc through nearly collinear points", vxtest::Build(f)});
  }
  {
    // A bend of 1 over a chord of 1e12: an arc under the tolerance, straight to a reading
    // without one.
    vxtest::Form f = ThreePointLine(10, 0, 1e12, 0);
    f.box[2] = 1e12;
    vxtest::AddArc(f, 1, 5e11, 1, 128 | 16);
    cases.push_back({"long flat arc", vxtest::Build(f)});
  }
  for (kovaArcOrientation orientation : {kovaArcClockwise, kovaArcCounterClockwise}) {
    // An elliptic arc from (10, 0) to a point 4e-4 above it, within the tolerance: the whole
    // ellipse either way round. The vertex after it is the next line's start.
    ComPtr<ISegmentCollection> path = New<ISegmentCollection>(CLSID_Path);
    As<IGeometry>(path)->putref_SpatialReference(m_sr.Get());
    Random r(3);
    WKSPoint end{};
    const WKSPoint start{10, 0}, next{10, 4e-4}, last{30, 0};
    ComPtr<ISegment> first = Segment(r, Kind::Line, WKSPoint{0, 0}, &start, 1, &end);
    ComPtr<IEllipticArc> ellipse = New<IEllipticArc>(CLSID_EllipticArc);
    As<ISegment>(ellipse)->putref_SpatialReference(m_sr.Get());
    ASSERT_EQ(ellipse->PutCoords(VARIANT_FALSE, Point({0, 0}).Get(), Point(start).Get(), Point(next).Get(), 0, 0.5,
                                 orientation),
              S_OK);
    ComPtr<ISegment> third = Segment(r, Kind::Line, next, &last, 1, &end);
    for (ISegment* segment : {first.Get(), As<ISegment>(ellipse).Get(), third.Get()}) {
      segment->putref_SpatialReference(m_sr.Get());
      ASSERT_EQ(path->AddSegment(segment, nullptr, nullptr), S_OK);
    }
    ComPtr<IGeometryCollection> line = New<IGeometryCollection>(CLSID_Polyline);
    As<IGeometry>(line)->putref_SpatialReference(m_sr.Get());
    ASSERT_EQ(line->AddGeometry(As<IGeometry>(path).Get(), nullptr, nullptr), S_OK);
    cases.push_back({orientation == kovaArcClockwise ? "whole ellipse clockwise between two lines"
                                                     : "whole ellipse counter-clockwise between two lines",
                     Export(line.Get(), kTrueCurves)});
  }
  {
    // Every Z empty, as NaNs of other bits than the library's own, under a range that says
    // otherwise: kept and written again, under the empty range the parts write.
    vxtest::Form f = ThreePointLine(10, 0, 20, 0);
    vxtest::AddBezier(f, 1, 12, 3, 18, 3);
    f.box[3] = 3;
    f.type |= vxtest::kZ;
    f.z = true;
    const double other = std::bit_cast<double>(0xFFF8000000000123ull);
    f.zRange[0] = f.zRange[1] = 0;
    f.zs = {other, other, std::bit_cast<double>(0x7FF8000000000000ull), other};
    cases.push_back({"empty Zs of other NaN bits", vxtest::Build(f)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameInBothModes(false, c.bytes);
  }
}

// Buffers without points read the same in both modes: one of a simple type with the ID bit
// names IDs, whose block shape mode writes again, and so do the parts it switches to; the box
// of one written for a one-point part (which the parts leave out, but whose box they write) is
// kept by both as it is.
TEST_F(PolycurveEdgeRoundTripClient, BuffersWithoutPointsReadTheSameInBothModes) {
  const double empty = std::bit_cast<double>(0x7FF8000000000001ull);  // the library's NaN
  struct Case {
    uint32_t type;
    double box[4];
  } const cases[] = {
      {3 | vxtest::kIDs, {empty, empty, empty, empty}},  {13 | vxtest::kIDs, {empty, empty, empty, empty}},
      {23 | vxtest::kIDs, {empty, empty, empty, empty}}, {5 | vxtest::kIDs, {empty, empty, empty, empty}},
      {15 | vxtest::kIDs, {empty, empty, empty, empty}}, {3, {1, 2, 1, 2}},
      {50 | vxtest::kZ | vxtest::kIDs, {-4, 5, -4, 5}},
      // A box with one side no number, of other NaN bits: kept as it is too.
      {3, {std::bit_cast<double>(0xFFFFFE24BF06C2CFull), 2540, 2660, 2557}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    vxtest::Form f;
    f.type = c.type;
    std::copy(std::begin(c.box), std::end(c.box), f.box);
    const uint32_t code = c.type & 0xFF;
    // Their Z and M blocks hold just the ranges.
    f.z = code == 13 || code == 15 || (code == 50 && (c.type & vxtest::kZ));
    f.m = code == 13 || code == 15 || code == 23;
    f.zRange[0] = f.zRange[1] = f.mRange[0] = f.mRange[1] = empty;
    f.ids = code == 50 && (c.type & vxtest::kIDs);
    const bool polygon = code == 5 || code == 15;
    const std::vector<BYTE> bytes = vxtest::Build(f);
    ComPtr<IUnknown> edit = Read(polygon, bytes);
    Switch(edit.Get());
    VARIANT_BOOL aware = VARIANT_FALSE;
    EXPECT_EQ(SUCCEEDED(As<IPointIDAware>(edit)->get_PointIDAware(&aware)), true);
    EXPECT_EQ(aware == VARIANT_TRUE, (c.type & vxtest::kIDs) != 0);
    EXPECT_EQ(Export(edit.Get(), 0), Export(Read(polygon, bytes).Get(), 0));
    ExpectSameInBothModes(polygon, bytes);
  }
}

// A curve before a vertex that is no point: the segment after it is empty, and the parts write
// that vertex as no point. What they write reads back to itself in shape mode; an elliptic arc
// is written as the empty arc a reader makes of it there (its own record would be refused
// between those vertices), a circular arc as it is.
TEST_F(PolycurveEdgeRoundTripClient, ACurveBeforeAVertexThatIsNoPointReadsBackAsWritten) {
  for (bool elliptic : {true, false}) {
    SCOPED_TRACE(elliptic ? "elliptic arc" : "circular arc");
    vxtest::Form f;
    f.type = 50 | vxtest::kCurves;
    f.parts = {0};
    f.xy = {0, 0, 0, 10, 10, 10, std::nan(""), std::nan("")};
    f.box[2] = f.box[3] = 10;
    f.curves = true;
    const double upperHalf[5] = {5, 10, 0, 5, 0.5};
    if (elliptic)
      vxtest::AddEllipticArc(f, 1, upperHalf, 0x1000);
    else
      vxtest::AddArc(f, 1, 5, 10, 16);
    ComPtr<IUnknown> edit = Read(false, vxtest::Build(f));
    Switch(edit.Get());
    const std::vector<BYTE> written = Export(edit.Get(), kTrueCurves);
    ASSERT_GT(written.size(), 44u);
    EXPECT_EQ(Export(Read(false, written).Get(), kTrueCurves), written)
        << Difference(written, Export(Read(false, written).Get(), kTrueCurves));
    // The record, after the points and the record count: its type, and the empty state of the
    // elliptic arc.
    const size_t record = 44 + 4 + 16 * 4 + 4;
    ASSERT_GE(written.size(), record + (elliptic ? 52 : 28));
    EXPECT_EQ(LoadAt<int32_t>(&written[record + 4]), elliptic ? 5 : 1);
    if (elliptic) {
      EXPECT_EQ(LoadAt<uint32_t>(&written[record + 48]) & 1u, 1u);
    }
  }
}

}  // namespace
