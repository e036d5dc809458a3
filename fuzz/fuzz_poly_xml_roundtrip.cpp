// Round trips of the XML form of polylines and polygons with curves, Z, M and IDs, through COM.
// Bit 0 of the first byte chooses the class; the rest describes a geometry built through the
// segment interfaces (an awareness byte, a part count, per part a start and its segments, each
// a kind byte and numbers, then Z, M and ID values): lines, circular arcs (through three
// points, about a given centre, or by angle, radius 0 included), Bezier curves and elliptic
// arcs, in the edit representation and copied through its shape buffer into the shape
// representation. Whatever writes reads back;
// save(load(save(g))) is save(g) to the byte; the geometry read twice is equal to itself; the
// curves read run through the written curves' points within 1e-9 of the extent (an arc within
// the XY tolerance of its centre may read back as the point there).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FuzzLibrary.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"

namespace {

using namespace vxfuzz;

// The document, or nothing when the serializer refuses the geometry (a refusal is clean).
std::optional<std::wstring> TryWrite(IUnknown* object) {
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  BSTR name = SysAllocString(L"Fuzz");
  BSTR document = nullptr;
  HRESULT hr = serializer->WriteDocument(nullptr, name, nullptr, object, &document);
  SysFreeString(name);
  if (FAILED(hr)) {
    Check(!document);
    return std::nullopt;
  }
  Check(hr == S_OK && document);
  std::wstring text(document);
  SysFreeString(document);
  return text;
}

LONG SegmentCount(IUnknown* object) {
  LONG n = -1;
  Check(Query<ISegmentCollection>(object, IID_ISegmentCollection)->get_SegmentCount(&n) == S_OK && n >= 0);
  return n;
}

// The point at a ratio along a segment; false where the segment answers none or no finite one.
bool PointAlong(ISegment* segment, double ratio, WKSPoint& at) {
  Ref<IPoint> p = Create<IPoint>(CLSID_Point, IID_IPoint);
  if (segment->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, p.get()) != S_OK) return false;
  if (p->QueryCoords(&at.X, &at.Y) != S_OK) return false;
  return std::isfinite(at.X) && std::isfinite(at.Y);
}

// A circular arc whose centre lies nearer one end than the other by more than a rounding to
// nine digits (the kernel keeps such an arc within its tolerance) has its centre put anew on
// the ends' bisector by every reader, as the form demands: its curve may move. Every other
// segment fits.
bool CentreFitsEnds(ISegment* segment) {
  Ref<ICircularArc> arc;
  if (FAILED(segment->QueryInterface(IID_ICircularArc, arc.outVoid()))) return true;
  VARIANT_BOOL special = VARIANT_FALSE;
  if ((arc->get_IsLine(&special) == S_OK && special) || (arc->get_IsPoint(&special) == S_OK && special)) return true;
  Ref<IPoint> c = Create<IPoint>(CLSID_Point, IID_IPoint);
  Ref<IPoint> f = Create<IPoint>(CLSID_Point, IID_IPoint);
  Ref<IPoint> t = Create<IPoint>(CLSID_Point, IID_IPoint);
  VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
  if (arc->QueryCoords(c.get(), f.get(), t.get(), &ccw, &minor) != S_OK) return true;
  WKSPoint pc{}, pf{}, pt{};
  c->QueryCoords(&pc.X, &pc.Y);
  f->QueryCoords(&pf.X, &pf.Y);
  t->QueryCoords(&pt.X, &pt.Y);
  const double df = std::hypot(pf.X - pc.X, pf.Y - pc.Y), dt = std::hypot(pt.X - pc.X, pt.Y - pc.Y);
  const double scale = std::max({std::fabs(pc.X), std::fabs(pc.Y), std::fabs(pf.X), std::fabs(pf.Y),
                                 std::fabs(pt.X), std::fabs(pt.Y), df, dt});
  return std::fabs(df - dt) <= 1e-9 * scale;
}

// The XY tolerance of a spatial reference of unknown units, which the library takes for a
// geometry without one (the written geometries have none).
double UnknownUnitsTolerance() {
  static const double tolerance = [] {
    Ref<ISpatialReferenceTolerance> sr =
        Create<ISpatialReferenceTolerance>(CLSID_UnknownCoordinateSystem, IID_ISpatialReferenceTolerance);
    double t = std::nan("");
    Check(sr->SetDefaultXYTolerance() == S_OK && sr->get_XYTolerance(&t) == S_OK && t > 0);
    return t;
  }();
  return tolerance;
}

// The centre of a circular arc of a radius within the XY tolerance, however small the geometry
// (the tolerance has a floor); NaN for every other segment. The reader's construction takes
// ends that equal the centre within the tolerance for the point there, as it does through the
// interfaces: the curve read may lie at the centre, within the tolerance of the curve written
// though not within 1e-9 of so small an extent.
WKSPoint CentreWithinTolerance(ISegment* segment) {
  const WKSPoint none{std::nan(""), std::nan("")};
  Ref<ICircularArc> arc;
  if (FAILED(segment->QueryInterface(IID_ICircularArc, arc.outVoid()))) return none;
  VARIANT_BOOL special = VARIANT_FALSE;
  if ((arc->get_IsLine(&special) == S_OK && special) || (arc->get_IsPoint(&special) == S_OK && special)) return none;
  double radius = std::nan("");
  Ref<IPoint> c;
  WKSPoint centre = none;
  if (arc->get_Radius(&radius) != S_OK || !(radius <= UnknownUnitsTolerance()) ||
      arc->get_CenterPoint(c.out()) != S_OK || c->QueryCoords(&centre.X, &centre.Y) != S_OK)
    return none;
  return centre;
}

// Segment by segment, the curves read run through the points of the curves written, within
// 1e-9 of the written geometry's extent (or lie at the centre of an arc within tolerance of it).
void CheckSameCurves(IUnknown* written, IUnknown* read) {
  const LONG count = SegmentCount(written);
  Check(SegmentCount(read) == count);
  Ref<IEnvelope> box;
  if (Query<IGeometry>(written, IID_IGeometry)->get_Envelope(box.out()) != S_OK) return;
  WKSEnvelope e{};
  box->QueryCoords(&e.XMin, &e.YMin, &e.XMax, &e.YMax);
  const double reach = std::max({std::fabs(e.XMin), std::fabs(e.YMin), std::fabs(e.XMax), std::fabs(e.YMax)});
  // Curves beyond 1e12 are left out: there an ellipse's arithmetic (its axes squared) runs
  // out of range or resolution, and the kernel settles such an arc's ends as it can.
  if (!(reach <= 1e12)) return;
  // The extent's scale: its size, or its reach from the origin where that is larger (there the
  // coordinates round by more than a small curve's size), and no less than 1e-280 (nearer zero
  // the doubles are subnormal and carry no relative precision).
  const double scale = std::max({e.XMax - e.XMin, e.YMax - e.YMin, reach, 1e-280});
  const double tolerance = 1e-9 * scale;
  Ref<ISegmentCollection> a = Query<ISegmentCollection>(written, IID_ISegmentCollection);
  Ref<ISegmentCollection> b = Query<ISegmentCollection>(read, IID_ISegmentCollection);
  for (LONG i = 0; i < count; ++i) {
    Ref<ISegment> s, t;
    Check(a->get_Segment(i, s.out()) == S_OK && b->get_Segment(i, t.out()) == S_OK);
    if (!CentreFitsEnds(s.get())) continue;
    const WKSPoint centre = CentreWithinTolerance(s.get());
    for (double ratio : {0.0, 0.125, 0.25, 0.5, 0.75, 0.875, 1.0}) {
      WKSPoint p{}, q{};
      if (!PointAlong(s.get(), ratio, p)) continue;
      Check(PointAlong(t.get(), ratio, q));
      Check(std::hypot(p.X - q.X, p.Y - q.Y) <= tolerance || std::hypot(centre.X - q.X, centre.Y - q.Y) <= tolerance);
    }
  }
}

// What writes reads back, writes the very same document, and reads again to an equal geometry
// along the same curves.
void CheckRoundTrip(IUnknown* g) {
  std::optional<std::wstring> first = TryWrite(g);
  if (!first) return;
  Ref<IUnknown> back = ReadText(*first);
  Check(bool(back));
  std::optional<std::wstring> second = TryWrite(back.get());
  Check(second.has_value() && *second == *first);
  Ref<IUnknown> again = ReadText(*second);
  Check(bool(again));
  std::optional<std::wstring> third = TryWrite(again.get());
  Check(third.has_value() && *third == *first);
  if (Comparable(back.get())) Check(CloneEqual(back.get(), again.get()));
  CheckSameCurves(g, back.get());
}

// ---- Geometries built from the bytes ------------------------------------------------------

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Mostly small numbers on a grid (so that curves meet and fit), now and then any double.
  double Number() {
    const uint8_t kind = Byte();
    if ((kind & 7) == 7) {
      double d = 0;
      uint8_t raw[sizeof d];
      for (uint8_t& b : raw) b = Byte();
      std::memcpy(&d, raw, sizeof d);
      return d;
    }
    const uint8_t low = Byte();
    const uint8_t high = Byte();
    const int16_t whole = static_cast<int16_t>(low | (high << 8));
    return whole / static_cast<double>(1 << (kind & 7)) * ((kind & 8) ? 1e6 : 1.0);
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

Ref<IPoint> NewPoint(double x, double y) {
  Ref<IPoint> p = Create<IPoint>(CLSID_Point, IID_IPoint);
  p->PutCoords(x, y);
  return p;
}

// The point at the next two numbers from (x, y), read in order.
Ref<IPoint> Offset(Bytes& b, double x, double y) {
  const double dx = b.Number();
  const double dy = b.Number();
  return NewPoint(x + dx, y + dy);
}

// A segment of the kind the bytes choose from `from` to a point they give; null when the
// construction refuses.
Ref<ISegment> MakeSegment(Bytes& b, IPoint* from) {
  double fx = 0, fy = 0;
  from->QueryCoords(&fx, &fy);
  const uint8_t kind = b.Byte();
  Ref<IPoint> to = Offset(b, fx, fy);
  switch (kind % 7) {
    case 1: {
      Ref<IConstructCircularArc> arc = Create<IConstructCircularArc>(CLSID_CircularArc, IID_IConstructCircularArc);
      Ref<IPoint> through = Offset(b, fx, fy);
      if (arc->ConstructThreePoints(from, through.get(), to.get(), VARIANT_FALSE) != S_OK) return {};
      return Query<ISegment>(arc.get(), IID_ISegment);
    }
    case 2: {
      // About a centre the bytes give, which need not be as far from both ends.
      Ref<ICircularArc> arc = Create<ICircularArc>(CLSID_CircularArc, IID_ICircularArc);
      Ref<IPoint> center = Offset(b, fx, fy);
      if (arc->PutCoords(center.get(), from, to.get(), static_cast<kovaArcOrientation>(kind / 7 % 4)) != S_OK) return {};
      return Query<ISegment>(arc.get(), IID_ISegment);
    }
    case 3: {
      Ref<ICircularArc> arc = Create<ICircularArc>(CLSID_CircularArc, IID_ICircularArc);
      const double fromAngle = b.Number();
      const double sweep = b.Number();
      const double radius = (kind & 8) ? 0.0 : std::fabs(b.Number());
      if (arc->PutCoordsByAngle(from, fromAngle, sweep, radius) != S_OK) return {};
      return Query<ISegment>(arc.get(), IID_ISegment);
    }
    case 4: {
      Ref<IBezierCurve> curve = Create<IBezierCurve>(CLSID_BezierCurve, IID_IBezierCurve);
      Ref<IPoint> c1 = Offset(b, fx, fy);
      Ref<IPoint> c2 = Offset(b, fx, fy);
      IPoint* points[4] = {from, c1.get(), c2.get(), to.get()};
      if (curve->PutCoords(4, points) != S_OK) return {};
      return Query<ISegment>(curve.get(), IID_ISegment);
    }
    case 5: {
      Ref<IEllipticArc> arc = Create<IEllipticArc>(CLSID_EllipticArc, IID_IEllipticArc);
      const double ratio = (b.Byte() % 101) / 100.0;
      const double fromAngle = b.Number();
      const double sweep = b.Number();
      const double rotation = b.Number();
      const double semiMajor = std::fabs(b.Number());
      if (arc->PutCoordsByAngle(VARIANT_FALSE, from, fromAngle, sweep, rotation, semiMajor, ratio) != S_OK) return {};
      // About `from`, then moved so that it starts there (up to a rounding).
      Ref<IPoint> start;
      double sx = 0, sy = 0;
      if (Query<ISegment>(arc.get(), IID_ISegment)->get_FromPoint(start.out()) != S_OK ||
          start->QueryCoords(&sx, &sy) != S_OK ||
          Query<ITransform2D>(arc.get(), IID_ITransform2D)->Move(fx - sx, fy - sy) != S_OK)
        return {};
      return Query<ISegment>(arc.get(), IID_ISegment);
    }
    case 6: {
      Ref<IConstructEllipticArc> arc = Create<IConstructEllipticArc>(CLSID_EllipticArc, IID_IConstructEllipticArc);
      Ref<IEnvelope> box = Create<IEnvelope>(CLSID_Envelope, IID_IEnvelope);
      const double x0 = fx + b.Number();
      const double y0 = fy + b.Number();
      const double width = std::fabs(b.Number());
      const double height = std::fabs(b.Number());
      box->PutCoords(x0, y0, x0 + width, y0 + height);
      if (arc->ConstructTwoPointsEnvelope(from, to.get(), box.get(), static_cast<kovaArcOrientation>(kind / 7 % 4)) !=
          S_OK)
        return {};
      return Query<ISegment>(arc.get(), IID_ISegment);
    }
    default: {
      Ref<ILine> line = Create<ILine>(CLSID_Line, IID_ILine);
      if (line->PutCoords(from, to.get()) != S_OK) return {};
      return Query<ISegment>(line.get(), IID_ISegment);
    }
  }
}

Ref<IUnknown> BuildGeometry(bool polygon, Bytes& b) {
  const uint8_t awareness = b.Byte();
  const LONG mask = ((awareness & 1) ? kovaAttrZ : 0) | ((awareness & 2) ? kovaAttrM : 0) |
                    ((awareness & 4) ? kovaAttrPointID : 0);
  Ref<IUnknown> g = Create<IUnknown>(polygon ? CLSID_Polygon : CLSID_Polyline, IID_IUnknown);
  Check(Query<IAttributeAwareness>(g.get(), IID_IAttributeAwareness)->put_AttributeAwareness(mask) == S_OK);
  Ref<IGeometryCollection> parts = Query<IGeometryCollection>(g.get(), IID_IGeometryCollection);
  const int partCount = 1 + b.Byte() % 4;
  for (int part = 0; part < partCount && b.More(); ++part) {
    Ref<ISegmentCollection> path =
        Create<ISegmentCollection>(polygon ? CLSID_Ring : CLSID_Path, IID_ISegmentCollection);
    Ref<IPoint> at = Offset(b, 0, 0);
    const int count = 1 + b.Byte() % 8;
    for (int i = 0; i < count && b.More(); ++i) {
      Ref<ISegment> s = MakeSegment(b, at.get());
      if (!s) continue;
      Ref<IPoint> end;
      if (s->get_ToPoint(end.out()) != S_OK || path->AddSegment(s.get(), nullptr, nullptr) != S_OK) continue;
      at = std::move(end);
    }
    parts->AddGeometry(Query<IGeometry>(path.get(), IID_IGeometry).get(), nullptr, nullptr);
  }
  // Attributes where the geometry is aware of them, vertex by vertex.
  Ref<IPointCollection> points = Query<IPointCollection>(g.get(), IID_IPointCollection);
  LONG count = 0;
  points->get_PointCount(&count);
  for (LONG i = 0; i < count && i < 64; ++i) {
    Ref<IPoint> p = Create<IPoint>(CLSID_Point, IID_IPoint);
    if (points->QueryPoint(i, p.get()) != S_OK) continue;
    if (mask & kovaAttrZ) p->put_Z(b.Number());
    if (mask & kovaAttrM) p->put_M(b.Number());
    if (mask & kovaAttrPointID) p->put_ID(b.Byte());
    points->UpdatePoint(i, p.get());
  }
  return g;
}

// A copy in the shape representation, read from the geometry's shape buffer; null when the
// buffer is refused (segments that do not meet have none).
Ref<IUnknown> ThroughShape(IUnknown* g, bool polygon) {
  Ref<IKOVAShape2> shape = Query<IKOVAShape2>(g, IID_IKOVAShape2);
  LONG size = 0;
  if (FAILED(shape->get_KOVAShapeSize(&size)) || size < 0) return {};
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  if (FAILED(shape->ExportToKOVAShape(&size, bytes.data()))) return {};
  Ref<IKOVAShape2> copy = Create<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline, IID_IKOVAShape2);
  if (FAILED(copy->ImportFromKOVAShape(&size, bytes.data()))) return {};
  return Query<IUnknown>(copy.get(), IID_IUnknown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const bool polygon = data[0] & 1;
  Bytes bytes(data + 1, size - 1);
  Ref<IUnknown> g = BuildGeometry(polygon, bytes);
  CheckRoundTrip(g.get());
  if (Ref<IUnknown> shaped = ThroughShape(g.get(), polygon)) CheckRoundTrip(shaped.get());
  SetErrorInfo(0, nullptr);
  return 0;
}
