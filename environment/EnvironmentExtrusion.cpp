// The environment's extrusions: points and multipoints become Z-aware polylines of one line
// per point, built as one shape buffer from the extrusion rule; polylines, polygons and
// envelopes become multipatches through the multipatch's own construction.
#include <cmath>
#include <cstring>
#include <vector>

#include "environment/GeometryEnvironment.h"
#include "geometry3d/multipatch/MultiPatchExtrusion.h"
#include "obcore/wks.h"
#include "vexa/clsid.h"
#include "vexa/geometry3d.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

using MultiPatchFormat::ExtrusionInfo;
using MultiPatchFormat::Rule;

// A Z-aware polyline of one two-vertex part per point, from base to top.
HRESULT ExtrudedPoints(const ExtrusionInfo& rule, IGeometry* source, IGeometry** result) {
  // Both kinds of source end up in this one vector: a point collection is read in bulk, and
  // anything else must answer IPoint and gives a single entry.
  std::vector<WKSPointZ> points;
  ComPtr<IPointCollection4> collection;
  if (SUCCEEDED(collection.QueryFrom(source))) {
    LONG n = 0;
    collection->get_PointCount(&n);
    points.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) {
      HRESULT hr = collection->QueryWKSPointZs(0, n, points.data());
      if (FAILED(hr)) return hr;
    }
  } else {
    ComPtr<IPoint> point;
    HRESULT hr = point.QueryFrom(source);
    if (FAILED(hr)) return hr;
    // Starting from NaN means that a coordinate the point does not supply stays marked as missing
    // instead of turning into a real 0.
    WKSPointZ p{c_WKSNaN, c_WKSNaN, c_WKSNaN};
    point->QueryCoords(&p.X, &p.Y);
    point->get_Z(&p.Z);
    points.push_back(p);
  }
  // The buffer is sized exactly before writing: 44 bytes of type, box and two counts, 4 per part
  // start, 16 per XY pair, 16 for the Z range and 8 per Z. Two points make 4 vertices and 44 + 8 +
  // 64 + 16 + 32 = 164 bytes. The two writers below do not check bounds, so a field added to the
  // layout must be added to this sum too.
  const size_t n = points.size(), vertices = 2 * n;
  std::vector<BYTE> b(44 + 4 * n + 16 * vertices + 16 + 8 * vertices);
  size_t at = 0;
  auto i32 = [&](int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    at += 4;
  };
  auto f64 = [&](double v) {
    std::memcpy(b.data() + at, &v, 8);
    at += 8;
  };
  std::vector<WKSPointZ> line(vertices);
  for (size_t i = 0; i < n; ++i) {
    // Point i owns slots 2i (base) and 2i + 1 (top). The base slot is loaded with the source point
    // first, because ExtrudeVertex receives only the rule and the two slots.
    line[2 * i] = points[i];
    MultiPatchFormat::ExtrudeVertex(rule, line[2 * i], line[2 * i + 1]);
  }
  WKSEnvelope e{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
  double zMin = c_WKSNaN, zMax = c_WKSNaN;
  // The box and Z range are gathered before anything is written, since the box precedes the
  // vertices in the buffer. A vertex with a NaN in X or Y is left out of the box; fmin and fmax
  // drop a NaN against a number, so the first real Z replaces the NaN start and later NaNs do not
  // disturb it.
  for (const WKSPointZ& p : line) {
    if (!std::isnan(p.X) && !std::isnan(p.Y))
      e = std::isnan(e.XMin) ? WKSEnvelope{p.X, p.Y, p.X, p.Y}
                             : WKSEnvelope{std::fmin(e.XMin, p.X), std::fmin(e.YMin, p.Y), std::fmax(e.XMax, p.X),
                                           std::fmax(e.YMax, p.Y)};
    zMin = std::fmin(zMin, p.Z);
    zMax = std::fmax(zMax, p.Z);
  }
  // From here the order of the writes is the layout itself: type, box, part count, vertex count,
  // part starts, XY pairs, Z range, Z values.
  i32(kovaShapePolylineZ);
  f64(e.XMin);
  f64(e.YMin);
  f64(e.XMax);
  f64(e.YMax);
  i32(static_cast<int32_t>(n));
  i32(static_cast<int32_t>(vertices));
  // Parts have two vertices each, so three points give the starts 0, 2 and 4.
  for (size_t i = 0; i < n; ++i) i32(static_cast<int32_t>(2 * i));
  for (const WKSPointZ& p : line) {
    f64(p.X);
    f64(p.Y);
  }
  f64(zMin);
  f64(zMax);
  for (const WKSPointZ& p : line) f64(p.Z);

  ComPtr<IKOVAShape2> polyline;
  HRESULT hr = polyline.CreateInstance(CLSID_Polyline);
  if (FAILED(hr)) return hr;
  LONG size = static_cast<LONG>(b.size());
  // Without points the import is skipped and the new polyline is handed out empty, still Z-aware
  // and with the source's spatial reference.
  if (n > 0 && FAILED(hr = polyline->ImportFromKOVAShape(&size, b.data()))) return hr;
  ComPtr<IZAware> z;
  if (SUCCEEDED(z.QueryFrom(polyline.Get()))) z->put_ZAware(VARIANT_TRUE);
  ComPtr<IGeometry> g;
  if (FAILED(hr = g.QueryFrom(polyline.Get()))) return hr;
  ComPtr<ISpatialReference> sr;
  source->get_SpatialReference(sr.Address());
  g->putref_SpatialReference(sr.Get());
  *result = g.Detach();
  return S_OK;
}

// Points and multipoints by the rule; polylines, polygons and envelopes by the multipatch's
// construction, whose answer is returned with the multipatch handed out whatever it was.
template <class Construct>
HRESULT BasicExtrude(const ExtrusionInfo& rule, IGeometry* source, IGeometry** result, Construct construct) {
  // The template is the common path of the six extrusions: the rule serves points and multipoints,
  // while the callable serves the other types and runs only once a multipatch exists.
  if (!source || !result) return E_POINTER;
  *result = nullptr;
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = source->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  // The range test depends on the numeric order of kovaGeometryType, so values outside point to
  // envelope are refused before a multipatch is created.
  if (type < kovaGeometryPoint || type > kovaGeometryEnvelope) return VX_E_WRONG_TYPE;
  if (type == kovaGeometryPoint || type == kovaGeometryMultipoint) return ExtrudedPoints(rule, source, result);
  ComPtr<IConstructMultiPatch> mp;
  if (FAILED(hr = mp.CreateInstance(CLSID_MultiPatch))) return hr;
  ComPtr<IGeometry> g;
  if (FAILED(hr = g.QueryFrom(mp.Get()))) return hr;
  *result = g.Detach();
  // The result was already assigned, so a failing construction returns its error while the caller
  // still owns a multipatch that has to be released.
  return construct(mp.Get());
}

}  // namespace

// The same two heights go in twice, in the rule for points and in the captured call for the
// multipatch; a change to one has to be made to the other.
HRESULT GeometryEnvironment::ExtrudeFromTo(double fromZ, double toZ, IGeometry* source, IGeometry** result) {
  return BasicExtrude(Rule(ExtrusionInfo::c_fromValue, ExtrusionInfo::c_toValue, ExtrusionInfo::c_above, fromZ, toZ),
                      source, result, [&](IConstructMultiPatch* mp) { return mp->ConstructExtrudeFromTo(fromZ, toZ, source); });
}

HRESULT GeometryEnvironment::ExtrudeAbsolute(double z, IGeometry* source, IGeometry** result) {
  return BasicExtrude(Rule(ExtrusionInfo::c_fromOwnZ, ExtrusionInfo::c_toValue, ExtrusionInfo::c_above, 0, z), source,
                      result, [&](IConstructMultiPatch* mp) { return mp->ConstructExtrudeAbsolute(z, source); });
}

HRESULT GeometryEnvironment::ExtrudeBetween(IFunctionalSurface* fromSurface, IFunctionalSurface* toSurface,
                                            IGeometry* source, IGeometry** result) {
  // Cleared here because the checks below can return before BasicExtrude gets to clear it.
  if (result) *result = nullptr;
  if (!fromSurface || !toSurface) return E_POINTER;
  ExtrusionInfo r = Rule(ExtrusionInfo::c_fromSurface, ExtrusionInfo::c_toSurface, ExtrusionInfo::c_above, 0, 0);
  r.fromSurface = fromSurface;
  r.toSurface = toSurface;
  return BasicExtrude(r, source, result, [&](IConstructMultiPatch* mp) {
    return mp->ConstructExtrudeBetween(fromSurface, toSurface, source);
  });
}

HRESULT GeometryEnvironment::ExtrudeAlongLine(ILine* line, IGeometry* source, IGeometry** result) {
  if (result) *result = nullptr;
  if (!line) return E_POINTER;
  ComPtr<ISegment> segment;
  HRESULT hr = segment.QueryFrom(line);
  if (FAILED(hr)) return hr;
  // The line's end Zs become the two heights, and its XY run becomes the shift. A line from (1, 2,
  // 0) to (4, 6, 10) gives heights 0 and 10, dx = 3 and dy = 4.
  double fromZ = c_WKSNaN, toZ = c_WKSNaN;
  WKSPoint from{}, to{};
  if (FAILED(hr = segment->QueryVertexAttributes(kovaAttrZ, &fromZ, &toZ)) ||
      FAILED(hr = segment->QueryWKSFromPoint(&from)) || FAILED(hr = segment->QueryWKSToPoint(&to)))
    return hr;
  ExtrusionInfo r = Rule(ExtrusionInfo::c_fromValue, ExtrusionInfo::c_toValue, ExtrusionInfo::c_shifted, fromZ, toZ);
  r.dx = to.X - from.X;
  r.dy = to.Y - from.Y;
  return BasicExtrude(r, source, result, [&](IConstructMultiPatch* mp) { return mp->ConstructExtrudeAlongLine(line, source); });
}

HRESULT GeometryEnvironment::ExtrudeRelative(IVector3D* vector, IGeometry* source, IGeometry** result) {
  if (result) *result = nullptr;
  if (!vector) return E_POINTER;
  double x = c_WKSNaN, y = c_WKSNaN, z = c_WKSNaN;
  vector->QueryComponents(&x, &y, &z);
  // Same base and top choice as Extrude, but shifted: the vector's Z is the height added to the
  // point's own Z, and its X and Y move the top sideways.
  ExtrusionInfo r = Rule(ExtrusionInfo::c_fromOwnZ, ExtrusionInfo::c_toOwnZPlus, ExtrusionInfo::c_shifted, 0, z);
  r.dx = x;
  r.dy = y;
  return BasicExtrude(r, source, result, [&](IConstructMultiPatch* mp) { return mp->ConstructExtrudeRelative(vector, source); });
}

HRESULT GeometryEnvironment::Extrude(double distance, IGeometry* source, IGeometry** result) {
  return BasicExtrude(Rule(ExtrusionInfo::c_fromOwnZ, ExtrusionInfo::c_toOwnZPlus, ExtrusionInfo::c_above, 0, distance),
                      source, result, [&](IConstructMultiPatch* mp) { return mp->ConstructExtrude(distance, source); });
}

}  // namespace KOVA
