/*
 * Turns a polygon into a multipatch by passing it through two shape buffers. Triangulate clones
 * and closes the polygon, exports the copy, reads it into a new polygon and asks that one for its
 * triangles. TrianglesPartBuffer then lays the vertices out as a multipatch buffer, which a new
 * multipatch imports. The result takes the spatial reference of the caller's polygon. S_FALSE
 * reports a polygon that cannot be handled, with no geometry returned.
 */
#include "geometry3d/multipatch/LinePolygonHelper.h"

#include <cmath>
#include <cstring>

#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "vexa/clsid.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"

namespace KOVA {

namespace {
template <class T>
void Put(std::vector<BYTE>& b, const T& v) {
  // Appends the value's bytes as they lie in memory, so the width of the argument's type fixes the
  // field width; the casts at the calls matter.
  const BYTE* p = reinterpret_cast<const BYTE*>(&v);
  b.insert(b.end(), p, p + sizeof v);
}
}  // namespace

std::vector<BYTE> TrianglesPartBuffer(const WKSPointZ* v, int64_t count) {
  const int32_t n = static_cast<int32_t>(count);
  // With no vertices the ranges stay NaN. Otherwise the first vertex sets them, and fmin and fmax
  // then pass over a NaN coordinate in favour of a number.
  double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN, zmin = NAN, zmax = NAN;
  for (int32_t i = 0; i < n; ++i) {
    xmin = i ? std::fmin(xmin, v[i].X) : v[i].X, xmax = i ? std::fmax(xmax, v[i].X) : v[i].X;
    ymin = i ? std::fmin(ymin, v[i].Y) : v[i].Y, ymax = i ? std::fmax(ymax, v[i].Y) : v[i].Y;
    zmin = i ? std::fmin(zmin, v[i].Z) : v[i].Z, zmax = i ? std::fmax(zmax, v[i].Z) : v[i].Z;
  }
  std::vector<BYTE> b;
  // Eight bytes cover the part's start and type, and 24 each vertex's three doubles. The last 40
  // leave room for the Z range and five closing counts, 36 bytes in all. One triangle gives a
  // buffer of 160 bytes.
  b.reserve(static_cast<size_t>(MultiPatchFormat::c_headerBytes) + 8 + 24 * static_cast<size_t>(n) + 40);
  Put(b, static_cast<uint32_t>(kovaShapeHasZs | MultiPatchFormat::c_currentCode));
  for (double d : {xmin, ymin, xmax, ymax}) Put(b, d);
  // The order is fixed: part count, point count, the part's first point index, then its type.
  Put(b, int32_t{1});
  Put(b, n);
  Put(b, int32_t{0});
  Put(b, static_cast<int32_t>(MultiPatchFormat::c_triangles));
  // Coordinates are not interleaved by vertex: all XY pairs come first, then the Z range, then all
  // Zs.
  for (int32_t i = 0; i < n; ++i) Put(b, v[i].X), Put(b, v[i].Y);
  Put(b, zmin);
  Put(b, zmax);
  for (int32_t i = 0; i < n; ++i) Put(b, v[i].Z);
  // No Ms, IDs, normals, texture block or materials.
  for (int k = 0; k < 5; ++k) Put(b, int32_t{0});
  return b;
}

HRESULT LinePolygonHelper::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<ILinePolygonHelper>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT LinePolygonHelper::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_LinePolygonHelper;
  return S_OK;
}

HRESULT LinePolygonHelper::Triangulate(IUnknown* polygon, IGeometry** out, VARIANT_BOOL* done) {
  if (!polygon || !out) return E_POINTER;
  // Whatever *out holds on entry is released, so the caller must pass in null or a reference it
  // owns.
  if (*out) (*out)->Release();
  *out = nullptr;
  VARIANT_BOOL ran = VARIANT_FALSE;
  HRESULT hr = vxGuard(this, IID_ILinePolygonHelper, [&]() -> HRESULT {
    ComPtr<IPolygon> source;
    ComPtr<IClone> original, copied;
    HRESULT step;
    if (FAILED(step = source.QueryFrom(polygon)) || FAILED(step = original.QueryFrom(polygon))) return step;
    // The caller's polygon stays as it is: its rings are closed on a copy.
    if (FAILED(step = original->Clone(copied.Address()))) return step;
    ComPtr<IPolygon> copy;
    if (FAILED(step = copy.QueryFrom(copied.Get())) || FAILED(step = copy->Close())) return step;
    ComPtr<ISegmentCollection> segments;
    VARIANT_BOOL curved = VARIANT_FALSE;
    // Curved segments end the work with S_FALSE; if the question cannot be asked, the polygon is
    // taken as straight.
    if (SUCCEEDED(segments.QueryFrom(copy.Get())) && SUCCEEDED(segments->HasNonLinearSegments(&curved)) &&
        curved != VARIANT_FALSE)
      return S_FALSE;
    // Zs only when every vertex has one; otherwise the triangles lie at 0.
    LONG flags = kovaShapeExportStripMs | kovaShapeExportStripIDs;
    ComPtr<IZAware> zAware;
    VARIANT_BOOL aware = VARIANT_FALSE, simple = VARIANT_FALSE;
    if (SUCCEEDED(zAware.QueryFrom(copy.Get()))) zAware->get_ZAware(&aware);
    // The order of the tests matters: aware stays false when the interface is absent, so zAware is
    // not used while null.
    if (aware == VARIANT_FALSE || FAILED(zAware->get_ZSimple(&simple)) || simple == VARIANT_FALSE)
      flags |= kovaShapeExportStripZs;
    // The closed rings as one shape buffer, read back by a polygon of the shape form, whose
    // triangulated form is the tessellation of its rings.
    ComPtr<IKOVAShape2> closed, rings;
    if (FAILED(step = closed.QueryFrom(copy.Get()))) return step;
    LONG shapeSize = 0;
    if (FAILED(step = closed->get_KOVAShapeSizeEx2(flags, &shapeSize))) return step;
    std::vector<BYTE> shapeBytes(static_cast<size_t>(shapeSize));
    if (FAILED(step = closed->ExportToKOVAShapeEx2(flags, &shapeSize, shapeBytes.data()))) return step;
    if (FAILED(step = rings.CreateInstance(CLSID_Polygon))) return step;
    if (FAILED(step = rings->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &shapeSize, shapeBytes.data()))) return step;
    ComPtr<ITriangulatedShape> shape;
    if (FAILED(step = shape.QueryFrom(rings.Get()))) return step;
    LONG triangles = 0, size = 0;
    BYTE* block = nullptr;
    short allocated = VARIANT_FALSE;
    step = shape->ExportToTriangulatedShape(&triangles, &block, &size, &allocated);
    if (step == E_FAIL) return S_FALSE;  // the tessellator refused the rings
    if (FAILED(step)) return step;
    std::vector<WKSPointZ> vertices(3 * static_cast<size_t>(triangles > 0 ? triangles : 0));
    // The block is copied before it is freed, and freed only when the export says it allocated it.
    // Two triangles mean six vertices.
    if (!vertices.empty()) std::memcpy(vertices.data(), block, vertices.size() * sizeof(WKSPointZ));
    if (allocated != VARIANT_FALSE) CoTaskMemFree(block);
    // Set before the empty check, so a polygon with no triangles returns S_OK and done true, with
    // *out null.
    ran = VARIANT_TRUE;
    if (vertices.empty()) return S_OK;

    std::vector<BYTE> bytes = TrianglesPartBuffer(vertices.data(), static_cast<int64_t>(vertices.size()));
    ComPtr<IKOVAShape2> made;
    if (FAILED(made.CreateInstance(CLSID_MultiPatch))) return E_FAIL;
    LONG n = static_cast<LONG>(bytes.size());
    if (FAILED(step = made->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &n, bytes.data()))) return step;
    ComPtr<IGeometry> geometry, polygonGeometry;
    if (FAILED(step = geometry.QueryFrom(made.Get()))) return step;
    ComPtr<ISpatialReference> sr;
    // If no spatial reference can be obtained, sr stays null and the multipatch is given none.
    if (SUCCEEDED(polygonGeometry.QueryFrom(polygon))) polygonGeometry->get_SpatialReference(sr.Address());
    geometry->putref_SpatialReference(sr.Get());
    *out = geometry.Detach();
    return S_OK;
  });
  // A later step can fail after ran was set, so done is true only together with S_OK.
  if (hr != S_OK) ran = VARIANT_FALSE;
  if (done) *done = ran;
  return hr;
}

}  // namespace KOVA
