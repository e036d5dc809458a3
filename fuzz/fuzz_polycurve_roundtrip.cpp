// Polyline and polygon shape buffers and streams with curves, Z, M and IDs, read from arbitrary
// bytes and written again. What a geometry writes reads back to itself in shape mode; the
// curves it reads back as there and after the switch to its parts agree along every segment
// within 1e-9 of the geometry's extent; what the parts write reads back to itself in both modes
// and holds the curve records shape mode wrote; and the geometry's own switch writes that.
//
// Input: byte 0 bit 0 a polygon (else a polyline), bit 1 a stream (else a shape buffer), bits 2
// and 3 the stream's document version, bits 4 to 6 the XY tolerance of the geometry's spatial
// reference (0 none; else an unknown system of tolerance 10^(2k - 9)); then the bytes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FuzzLibrary.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Ref;

constexpr HRESULT c_hrCurvesWritten = static_cast<HRESULT>(0x233);

// The current record form, the older one, NaNs kept, and the attribute blocks left out.
constexpr LONG c_Forms[] = {0x400, 0x0, 0x408, 0x478};

bool Accepted(HRESULT hr) { return hr == S_OK || hr == VX_E_ONE_POINT; }

struct Setup {
  const CLSID* clsid;
  Ref<ISpatialReference> sr;
  int version;
};

Ref<IUnknown> NewGeometry(const Setup& s) {
  Ref<IUnknown> g = vxfuzz::Create<IUnknown>(*s.clsid, IID_IUnknown);
  if (s.sr) Check(vxfuzz::Query<IGeometry>(g.get(), IID_IGeometry)->putref_SpatialReference(s.sr.get()) == S_OK);
  return g;
}

std::vector<BYTE> Export(IUnknown* g, LONG flags) {
  Ref<IKOVAShape2> shape = vxfuzz::Query<IKOVAShape2>(g, IID_IKOVAShape2);
  LONG size = 0;
  Check(shape->get_KOVAShapeSizeEx2(flags, &size) == S_OK && size >= 4);
  std::vector<BYTE> out(static_cast<size_t>(size));
  LONG written = size;
  const HRESULT hr = shape->ExportToKOVAShapeEx2(flags, &written, out.data());
  Check((hr == S_OK || hr == c_hrCurvesWritten) && written >= 4 && written <= size);
  out.resize(static_cast<size_t>(written));
  return out;
}

// A new geometry that reads the buffer whole.
Ref<IUnknown> Read(const Setup& s, std::vector<BYTE> bytes) {
  Ref<IUnknown> g = NewGeometry(s);
  LONG read = static_cast<LONG>(bytes.size());
  Check(Accepted(vxfuzz::Query<IKOVAShape2>(g.get(), IID_IKOVAShape2)->ImportFromKOVAShapeEx(0, &read, bytes.data())) &&
        read == static_cast<LONG>(bytes.size()));
  return g;
}

std::vector<uint8_t> Saved(IUnknown* g, const Setup& s) {
  return vxfuzz::Saved(vxfuzz::Query<IPersistStream>(g, IID_IPersistStream).get(), s.version);
}

Ref<IUnknown> Loaded(const Setup& s, const std::vector<uint8_t>& bytes) {
  Ref<IUnknown> g = NewGeometry(s);
  Check(SUCCEEDED(vxfuzz::LoadBytes(vxfuzz::Query<IPersistStream>(g.get(), IID_IPersistStream).get(), bytes.data(),
                                    bytes.size(), s.version)));
  return g;
}

bool InShapeMode(IUnknown* g) {
  VARIANT_BOOL slow = VARIANT_TRUE;
  return vxfuzz::Query<IVRXShape>(g, IID_IVRXShape)->DbgIsSlowMode(&slow) == S_FALSE;
}

// A call that only the parts serve; an accepted buffer always switches.
void Switch(IUnknown* g) {
  Ref<IPolycurve> curve;
  Check(g->QueryInterface(IID_IPolycurve, curve.outVoid()) == S_OK && curve);
  Check(!InShapeMode(g));
}

// Points along every segment at ratios 0, 1/4, ... 1, in the mode the geometry is in.
std::vector<WKSPoint> Along(IUnknown* g) {
  Ref<IEnumSegment> segments;
  Check(vxfuzz::Query<ISegmentCollection>(g, IID_ISegmentCollection)->get_EnumSegments(segments.out()) == S_OK);
  Ref<IPoint> p = vxfuzz::Create<IPoint>(CLSID_Point, IID_IPoint);
  std::vector<WKSPoint> out;
  for (;;) {
    Ref<ISegment> segment;
    LONG part = 0, index = 0;
    if (segments->Next(segment.out(), &part, &index) != S_OK || !segment) break;
    for (int k = 0; k <= 4; ++k) {
      WKSPoint w{NAN, NAN};
      if (SUCCEEDED(segment->QueryPoint(kovaNoExtension, k / 4.0, VARIANT_TRUE, p.get()))) p->QueryCoords(&w.X, &w.Y);
      out.push_back(w);
    }
  }
  return out;
}

// The larger side of the box of the geometry and of the points along its curves. A box read
// from a stream is taken as it was saved, and need not hold the curves.
double Extent(IUnknown* g, const std::vector<WKSPoint>& a, const std::vector<WKSPoint>& b) {
  WKSEnvelope e{NAN, NAN, NAN, NAN};
  vxfuzz::Query<IGeometry3>(g, IID_IGeometry3)->QueryWKSEnvelope(&e);
  for (const std::vector<WKSPoint>* points : {&a, &b}) {
    for (const WKSPoint& p : *points) {
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
      e.XMin = std::fmin(e.XMin, p.X), e.XMax = std::fmax(e.XMax, p.X);
      e.YMin = std::fmin(e.YMin, p.Y), e.YMax = std::fmax(e.YMax, p.Y);
    }
  }
  return std::fmax(e.XMax - e.XMin, e.YMax - e.YMin);
}

// Both modes read the same curves from the same bytes.
void CheckAlong(IUnknown* shape, IUnknown* edit) {
  const std::vector<WKSPoint> a = Along(shape), b = Along(edit);
  Check(a.size() == b.size());
  const double slack = 1e-9 * Extent(shape, a, b);
  if (!(slack >= 0)) return;  // no extent to measure by
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].X == b[i].X && a[i].Y == b[i].Y) continue;  // infinite ones too
    for (double d : {a[i].X - b[i].X, a[i].Y - b[i].Y}) {
      if (std::isnan(d)) {
        Check(std::isnan(a[i].X + a[i].Y) && std::isnan(b[i].X + b[i].Y));
        continue;
      }
      Check(std::fabs(d) <= slack || std::isinf(slack));
    }
  }
}

// The curve records of a buffer this library wrote, after their count word; none without.
std::vector<BYTE> CurveBlock(const std::vector<BYTE>& b) {
  if (b.size() < 44) return {};
  uint32_t word = 0;
  int32_t parts = 0, points = 0;
  std::memcpy(&word, b.data(), 4);
  std::memcpy(&parts, b.data() + 36, 4);
  std::memcpy(&points, b.data() + 40, 4);
  const uint32_t code = word & 0xFF;
  if ((code != 50 && code != 51) || !(word & 0x20000000u)) return {};
  size_t at = 44 + 4 * static_cast<size_t>(parts) + 16 * static_cast<size_t>(points);
  for (uint32_t bit : {0x80000000u, 0x40000000u})
    if (word & bit) at += 16 + 8 * static_cast<size_t>(points);
  const size_t end = b.size() - ((word & 0x10000000u) ? 4 * static_cast<size_t>(points) : 0);
  at += 4;
  Check(at <= end);
  return std::vector<BYTE>(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(end));
}

// The parts and points of two buffers are the same bytes.
bool SamePoints(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  if (a.size() < 44 || b.size() < 44) return false;
  int32_t parts = 0, points = 0;
  std::memcpy(&parts, a.data() + 36, 4);
  std::memcpy(&points, a.data() + 40, 4);
  const size_t n = 44 + 4 * static_cast<size_t>(parts) + 16 * static_cast<size_t>(points);
  return n <= a.size() && n <= b.size() && std::equal(a.begin() + 36, a.begin() + static_cast<std::ptrdiff_t>(n), b.begin() + 36);
}

// Whether every vertex is a point of finite coordinates. One that is not empties the segments
// beside it in the parts, which then write their neighbours as no points either: such buffers
// are left to the targets of the point arrays.
bool FiniteVertices(IUnknown* g) {
  Ref<IPointCollection> points = vxfuzz::Query<IPointCollection>(g, IID_IPointCollection);
  LONG n = 0;
  Check(points->get_PointCount(&n) == S_OK && n >= 0);
  std::vector<WKSPoint> all(static_cast<size_t>(n));
  if (n > 0) Check(points->QueryWKSPoints(0, n, all.data()) == S_OK);
  return std::all_of(all.begin(), all.end(), [](const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
}

// A buffer the parts wrote reads back to itself in both modes.
void CheckFixedPoint(const Setup& s, const std::vector<BYTE>& written, LONG flags) {
  Check(Export(Read(s, written).get(), flags) == written);
  Ref<IUnknown> edit = Read(s, written);
  Switch(edit.get());
  Check(Export(edit.get(), flags) == written);
}

void FuzzShape(const Setup& s, const uint8_t* data, size_t size) {
  Ref<IUnknown> g = NewGeometry(s);
  std::vector<BYTE> bytes(data, data + size);
  LONG n = static_cast<LONG>(size);
  if (!Accepted(vxfuzz::Query<IKOVAShape2>(g.get(), IID_IKOVAShape2)
                    ->ImportFromKOVAShapeEx(0, &n, bytes.empty() ? nullptr : bytes.data())) ||
      !FiniteVertices(g.get()))
    return;
  std::vector<std::vector<BYTE>> fromParts;
  for (LONG flags : c_Forms) {
    // What shape mode writes reads back to itself there. Read by the parts, it gives the same
    // curves; what they write (the box and ranges of their values, their parts of two points or
    // more) is a fixed point in both modes, with the curve records shape mode wrote.
    const std::vector<BYTE> first = Export(g.get(), flags);
    Check(Export(Read(s, first).get(), flags) == first);
    Ref<IUnknown> edit = Read(s, first);
    Switch(edit.get());
    if (flags == 0x400) CheckAlong(Read(s, first).get(), edit.get());
    const std::vector<BYTE> written = Export(edit.get(), flags);
    CheckFixedPoint(s, written, flags);
    if (SamePoints(first, written)) Check(CurveBlock(first) == CurveBlock(written));
    fromParts.push_back(written);
  }
  // The geometry's own switch gives the parts that wrote those bytes.
  Switch(g.get());
  for (size_t k = 0; k < fromParts.size(); ++k) Check(Export(g.get(), c_Forms[k]) == fromParts[k]);
}

// The XY tolerance of a geometry's spatial reference; NaN without one.
double Tolerance(IUnknown* g) {
  Ref<ISpatialReference> sr;
  vxfuzz::Query<IGeometry>(g, IID_IGeometry)->get_SpatialReference(sr.out());
  Ref<ISpatialReferenceTolerance> tolerance;
  double t = NAN;
  if (sr && SUCCEEDED(sr->QueryInterface(IID_ISpatialReferenceTolerance, tolerance.outVoid())) && tolerance)
    tolerance->get_XYTolerance(&t);
  return t;
}

bool SameTolerance(IUnknown* a, IUnknown* b) {
  const double x = Tolerance(a), y = Tolerance(b);
  return x == y || (std::isnan(x) && std::isnan(y));
}

void FuzzStream(const Setup& s, const uint8_t* data, size_t size) {
  Ref<IUnknown> g = NewGeometry(s);
  if (FAILED(vxfuzz::LoadBytes(vxfuzz::Query<IPersistStream>(g.get(), IID_IPersistStream).get(), data, size,
                               s.version)) ||
      !FiniteVertices(g.get()))
    return;
  std::vector<uint8_t> first = Saved(g.get(), s);
  // The spatial reference of a document before version 2 carries no tolerance: the round trips
  // then start from what such a document reads back as, and a curve that is one only under the
  // tolerance lost is refused there.
  {
    Ref<IUnknown> back = NewGeometry(s);
    if (FAILED(vxfuzz::LoadBytes(vxfuzz::Query<IPersistStream>(back.get(), IID_IPersistStream).get(), first.data(),
                                 first.size(), s.version))) {
      Check(s.version <= 1);
      return;
    }
    if (!SameTolerance(g.get(), back.get())) {
      g = std::move(back);
      first = Saved(g.get(), s);
      Check(SameTolerance(g.get(), Loaded(s, first).get()));
    }
  }
  Check(Saved(Loaded(s, first).get(), s) == first);
  Ref<IUnknown> edit = Loaded(s, first);
  Switch(edit.get());
  CheckAlong(Loaded(s, first).get(), edit.get());
  const std::vector<uint8_t> written = Saved(edit.get(), s);
  Check(Saved(Loaded(s, written).get(), s) == written);
  Ref<IUnknown> again = Loaded(s, written);
  Switch(again.get());
  Check(Saved(again.get(), s) == written);
  // The geometry's own switch gives the parts that wrote those bytes.
  Switch(g.get());
  Check(Saved(g.get(), s) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  Setup s;
  s.clsid = (data[0] & 1) ? &CLSID_Polygon : &CLSID_Polyline;
  s.version = (data[0] >> 2) & 3;
  if (const int k = (data[0] >> 4) & 7) {
    s.sr = vxfuzz::Create<ISpatialReference>(CLSID_UnknownCoordinateSystem, IID_ISpatialReference);
    // A tolerance the system does not take leaves its default.
    vxfuzz::Query<ISpatialReferenceTolerance>(s.sr.get(), IID_ISpatialReferenceTolerance)
        ->put_XYTolerance(std::pow(10.0, 2 * k - 9));
  }
  if (data[0] & 2)
    FuzzStream(s, data + 1, size - 1);
  else
    FuzzShape(s, data + 1, size - 1);
  SetErrorInfo(0, nullptr);
  return 0;
}
