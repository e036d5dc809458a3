/*
 * Flattens a multipatch onto the XY plane or a given plane and runs the polygon operators on the
 * result. PartShadows breaks strips, fans, triangle lists and ring groups into plane triangles,
 * UniteShadows merges them into rings, and GenerateFootprint imports those rings into a new
 * polygon. UpdateFootprint keeps the XY polygon in m_footprint, and the operator methods forward
 * to it through OnFootprint, or through OnFootprintCopy when they alter it. ProjectToPlane copies
 * that polygon when the plane is the XY plane or none is given; otherwise it projects m_buffer
 * afresh and caches nothing.
 */
#include "geometry3d/multipatch/MultiPatchFootprint.h"

#include <cmath>
#include <new>

#include "ladex/Tessellator.h"
#include "qn/qn_triangles.h"

namespace KOVA::MultiPatchGeometry {

namespace {

using namespace MultiPatchFormat;

WKSPointZ Cross(const WKSPointZ& a, const WKSPointZ& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(const WKSPointZ& a, const WKSPointZ& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
// A vector whose length is zero or NaN comes back unchanged instead of being divided, so callers
// that need a true unit vector must reject short input first, as ProjectToPlane does.
WKSPointZ Unit(const WKSPointZ& a) {
  const double n = std::sqrt(Dot(a, a));
  return n > 0 ? WKSPointZ{a.X / n, a.Y / n, a.Z / n} : a;
}

// Gathers plane triangles into the caller's vector, three points each, with no index or separator
// between them. It holds references to the reader and the vector, so both must outlive it. The
// scratch vectors are members so that consecutive ring groups reuse their capacity.
class Shadows {
 public:
  Shadows(const PartReader& parts, const ProjectionPlane* plane, std::vector<WKSPoint>& out)
      : m_parts(parts), m_plane(plane), m_out(out) {}

  // A null plane means a view straight down: X and Y are taken as they are and Z is dropped.
  WKSPoint At(int32_t i) const {
    if (!m_plane) return m_parts.XY(i);
    return MapToPlane(*m_plane, m_parts.Point(i));
  }
  // Only triangles that cover area: the union takes no degenerate ring.
  void Triangle(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c) {
    // Twice the signed area. Either sign passes, so winding does not matter, and strips need no
    // flip of every second triangle. A wall triangle seen from above, such as (0,0), (4,0), (4,0),
    // gives 0 and is dropped. NaN compares unequal to 0 and so passes the first test; isfinite is
    // what stops it, along with overflow.
    const double cross = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    if (!(cross != 0) || !std::isfinite(cross)) return;
    m_out.push_back(a);
    m_out.push_back(b);
    m_out.push_back(c);
  }
  // Triangulates parts first to last, both inclusive, as one face with its holes. On any status
  // but Ok nothing of this group has been added to the output, though triangles of earlier parts
  // are still there.
  ShadowStatus Group(int32_t first, int32_t last) {
    m_store.clear();
    m_ends.clear();
    for (int32_t r = first; r <= last; ++r) {
      int32_t from = m_parts.Begin(r), to = m_parts.End(r);
      if (to - from >= 2) {
        const WKSPoint a = At(from), b = At(to - 1);
        // Drops the repeated closing point. The comparison is exact and made after projection, so
        // end points that differ only along the viewing direction also count as closed.
        if (a.X == b.X && a.Y == b.Y) --to;
      }
      for (int32_t i = from; i < to; ++i) {
        const WKSPoint p = At(i);
        m_store.push_back({p.X, p.Y, 0.0});
      }
      // Each entry is the running end of a ring in m_store, not its length: rings of 4 and 3
      // points give 4 and 7. An empty ring repeats the previous end.
      m_ends.push_back(static_cast<int32_t>(m_store.size()));
    }
    // The points were stored with Z 0, so the face normal is the Z axis whichever plane was
    // projected to.
    const Ladex::TessPoint up{0, 0, 1};
    switch (Ladex::TriangulateRings(m_store.data(), static_cast<int32_t>(m_store.size()), m_ends.data(),
                                    static_cast<int32_t>(m_ends.size()), up, m_tessellated)) {
      case Ladex::TessResult::Ok:
        break;
      case Ladex::TessResult::OutOfMemory:
        return ShadowStatus::OutOfMemory;
      default:
        return ShadowStatus::Failed;
    }
    for (size_t k = 0; k + 2 < m_tessellated.size(); k += 3)
      Triangle({m_tessellated[k].x, m_tessellated[k].y}, {m_tessellated[k + 1].x, m_tessellated[k + 1].y},
               {m_tessellated[k + 2].x, m_tessellated[k + 2].y});
    return ShadowStatus::Ok;
  }

 private:
  const PartReader& m_parts;
  const ProjectionPlane* m_plane;
  std::vector<WKSPoint>& m_out;
  std::vector<Ladex::TessPoint> m_store, m_tessellated;
  std::vector<int32_t> m_ends;
};

// The last part of the footprint's ring group that `part` opens.
int32_t LastShadowRing(const PartReader& parts, int32_t part) {
  // A plain ring stands alone. An outer ring takes the inner rings directly after it, and the
  // remaining kind that PartShadows sends here, a first ring, takes the plain rings after it. For
  // first, ring, ring, outer starting at part 0 the answer is 2. A part of another kind ends the
  // group.
  const int32_t kind = parts.Kind(part);
  if (kind == c_ring) return part;
  const int32_t follows = kind == c_outerRing ? c_innerRing : c_ring;
  int32_t last = part;
  while (last + 1 < parts.Parts() && parts.Kind(last + 1) == follows) ++last;
  return last;
}

}  // namespace

// Builds the frame u, v, w in an order that matters: v needs the unit w and u, and d needs v. For
// unit axes d equals 1 minus the square of the dot product of u and w, so it is 1 when they are
// perpendicular and falls to 0 when they are parallel, where MapToPlane would divide by zero.
ProjectionPlane PlaneOf(const WKSPointZ& origin, const WKSPointZ& xAxis, const WKSPointZ& normal) {
  ProjectionPlane p;
  p.o = origin;
  p.u = Unit(xAxis);
  p.w = Unit(normal);
  p.v = Cross(p.w, p.u);
  p.d = Dot(Cross(p.v, p.w), p.u);
  return p;
}

// Returns the coordinates of p along u and v, measured from the origin; the cross product with w
// removes the distance along the normal. With origin 0, u = (1,0,0) and w = (0,-1,0), v is
// (0,0,1). The point (3,5,2) then gives c = (-2,0,3) and d = 1, hence (3,2).
WKSPoint MapToPlane(const ProjectionPlane& plane, const WKSPointZ& p) {
  const WKSPointZ d{plane.o.X - p.X, plane.o.Y - p.Y, plane.o.Z - p.Z};
  const WKSPointZ c = Cross(d, plane.w);
  return {Dot(c, plane.v) / plane.d, -Dot(c, plane.u) / plane.d};
}

// Replaces the contents of triangles. Failed and OutOfMemory leave it empty, while Skipped still
// delivers the triangles of the parts that could be read. Running out of memory becomes a status
// here and does not reach the caller as an exception.
ShadowStatus PartShadows(const PartReader& parts, const ProjectionPlane* plane, std::vector<WKSPoint>& triangles) {
  triangles.clear();
  bool skipped = false;
  try {
    Shadows s(parts, plane, triangles);
    for (int32_t i = 0; i < parts.Parts(); ++i) {
      const int32_t begin = parts.Begin(i), end = parts.End(i);
      switch (parts.Kind(i)) {
        case c_triangleStrip:
          // Each vertex from the third on closes a triangle with the two before it, so 5 vertices
          // give 3 triangles. Parts with fewer than 3 vertices give none, here and in the two
          // loops below.
          for (int32_t k = begin; k + 2 < end; ++k) s.Triangle(s.At(k), s.At(k + 1), s.At(k + 2));
          break;
        case c_triangleFan:
          for (int32_t k = begin + 1; k + 1 < end; ++k) s.Triangle(s.At(begin), s.At(k), s.At(k + 1));
          break;
        case c_triangles:
          // Steps by whole triangles; one or two vertices left over at the end are ignored.
          for (int32_t k = begin; k + 2 < end; k += 3) s.Triangle(s.At(k), s.At(k + 1), s.At(k + 2));
          break;
        case c_outerRing:
        case c_firstRing:
        case c_ring: {
          const int32_t last = LastShadowRing(parts, i);
          const ShadowStatus status = s.Group(i, last);
          if (status != ShadowStatus::Ok) {
            triangles.clear();
            return status;
          }
          // Moves past the rings the group has used. Without this the plain rings that follow a
          // first ring would be handled again as faces of their own, filling the holes.
          i = last;
          break;
        }
        default:
          // An inner ring ends up here when no outer ring's group has taken it, as does any kind
          // without a case above. The remaining parts are still processed.
          skipped = true;
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    triangles.clear();
    return ShadowStatus::OutOfMemory;
  }
  return skipped ? ShadowStatus::Skipped : ShadowStatus::Ok;
}

}  // namespace KOVA::MultiPatchGeometry

// ---- the multipatch's footprint and the operations that run on it -------------------------

#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/engine/EngineBridge.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "vexa/clsid.h"
#include "vexa/geometry3d.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

void PutBytes(std::vector<BYTE>& b, const void* p, size_t n) {
  const BYTE* c = static_cast<const BYTE*>(p);
  b.insert(b.end(), c, c + n);
}

// A polygon's shape buffer of rings given as closed runs of XY points.
std::vector<BYTE> PolygonShape(const std::vector<int32_t>& starts, const std::vector<double>& xy) {
  std::vector<BYTE> b;
  const int32_t points = static_cast<int32_t>(xy.size() / 2), parts = static_cast<int32_t>(starts.size());
  // Starts inverted so that the first point sets all four sides: XMin, YMin, XMax, YMax. fmin and
  // fmax pass over a NaN operand.
  double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (int32_t i = 0; i < points; ++i) {
    box[0] = std::fmin(box[0], xy[2 * i]), box[1] = std::fmin(box[1], xy[2 * i + 1]);
    box[2] = std::fmax(box[2], xy[2 * i]), box[3] = std::fmax(box[3], xy[2 * i + 1]);
  }
  // The fixed header is 44 bytes: type 4, box 32, part count 4, point count 4. Then come 4 bytes
  // per part and 16 per point, so one ring of 5 points takes 44 + 4 + 80 = 128 bytes. The writes
  // below must keep this order.
  b.reserve(44 + 4 * starts.size() + 8 * xy.size());
  const int32_t type = kovaShapePolygon;
  PutBytes(b, &type, 4);
  PutBytes(b, box, sizeof box);
  PutBytes(b, &parts, 4);
  PutBytes(b, &points, 4);
  if (parts) PutBytes(b, starts.data(), 4 * starts.size());
  if (points) PutBytes(b, xy.data(), 8 * xy.size());
  return b;
}

// The rectangle that stands for a shadow of no area: the extent grown to at least d across.
void FallbackRectangle(const std::vector<WKSPoint>& extentOf, double tolerance, std::vector<int32_t>& starts,
                       std::vector<double>& xy) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const WKSPoint& p : extentOf)
    if (std::isfinite(p.X) && std::isfinite(p.Y))
      x0 = std::fmin(x0, p.X), y0 = std::fmin(y0, p.Y), x1 = std::fmax(x1, p.X), y1 = std::fmax(y1, p.Y);
  // Without a single finite point the box is still inverted. The outputs stay untouched, and
  // GenerateFootprint then returns an empty polygon.
  if (!(x0 <= x1)) return;
  const double w = x1 - x0, h = y1 - y0;
  // Found from the original width and height before either side grows. A wall 10 long and 0 deep
  // with tolerance 0.001 gives d = 0.01: the width already exceeds it and stays, while the depth
  // grows by 0.01 both ways to 0.02.
  const double d = std::fmax(tolerance, std::hypot(w, h) * tolerance);
  if (d > w) x0 -= d, x1 += d;
  if (d > h) y0 -= d, y1 += d;
  starts = {0};
  // Clockwise: the polygon's exterior.
  xy = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
}

}  // namespace

// The union of plane triangles (three points each) on the grid of the tolerance, exteriors
// clockwise; nothing for no triangles.
HRESULT MultiPatch::UniteShadows(const std::vector<WKSPoint>& shadows, double tolerance, std::vector<int32_t>& starts,
                                 std::vector<double>& xy, REFIID iid) {
  starts.clear();
  xy.clear();
  if (!shadows.empty()) {
    // One engine input per triangle, on the grid of the XY tolerance.
    const size_t count = shadows.size() / 3;
    // Sized once and never grown, because each entry of inputs keeps a raw pointer into it until
    // the union returns. A triangle takes 8 doubles: three points and the first repeated to close
    // the ring, which k % 3 supplies.
    std::vector<double> rings(8 * count);
    std::vector<QN_Paths> inputs(count);
    static const int32_t s_oneRing[1] = {0};
    double x0 = INFINITY, y0 = INFINITY;
    for (const WKSPoint& p : shadows) x0 = std::fmin(x0, p.X), y0 = std::fmin(y0, p.Y);
    for (size_t t = 0; t < count; ++t) {
      double* r = rings.data() + 8 * t;
      for (size_t k = 0; k < 4; ++k) r[2 * k] = shadows[3 * t + k % 3].X, r[2 * k + 1] = shadows[3 * t + k % 3].Y;
      inputs[t].partCount = 1;
      inputs[t].partStarts = s_oneRing;
      inputs[t].pointCount = 4;
      inputs[t].xy = r;
    }
    QN_Grid grid;
    // The grid starts at the lowest corner of the triangles, and units is cells per map unit: a
    // tolerance of 0.001 gives 1000.
    grid.xOrigin = x0;
    grid.yOrigin = y0;
    grid.units = tolerance > 0 && std::isfinite(tolerance) ? 1.0 / tolerance : 0.0;
    QN_PathsResult united;
    const QN_Status qs = QN_Shape_UnionTriangles(EngineContext(), grid, inputs.data(), static_cast<int32_t>(count), &united);
    if (qs.code != 0) {
      // An engine status that maps to no message of its own is reported with the general kernel
      // failure message.
      long message = 0;
      const HRESULT hr = g_QNStatus2HRESULT(qs, message);
      return message ? Error(hr, static_cast<unsigned short>(message), 0, iid) : Error(hr, c_msgKernelFailure, 0, iid);
    }
    starts = std::move(united.partStarts);
    xy = std::move(united.xy);
  }
  return S_OK;
}

// Sets the output to null first and fills it only at the end, so a failure leaves nothing to
// release. The vectors allocated here may still throw, and both callers, UpdateFootprint and
// ProjectToPlane, run it inside vxGuard.
HRESULT MultiPatch::GenerateFootprint(const MultiPatchGeometry::ProjectionPlane* plane, IGeometry** footprint,
                                      REFIID iid) {
  *footprint = nullptr;
  const MultiPatchGeometry::PartReader parts(m_buffer);
  std::vector<WKSPoint> shadows;
  const MultiPatchGeometry::ShadowStatus status = MultiPatchGeometry::PartShadows(parts, plane, shadows);
  if (status == MultiPatchGeometry::ShadowStatus::OutOfMemory) return E_OUTOFMEMORY;
  if (status == MultiPatchGeometry::ShadowStatus::Failed) return Error(E_FAIL, c_msgNoTriangles, 0, iid);

  // Read before the ToleranceScope is made and used only for the fallback rectangle. The union
  // uses the value read again once the scope is in place.
  const double toleranceAsked = GetGlobals()->xyToleranceSet ? GetGlobals()->xyTolerance : 0.001;
  const WKSEnvelope& box = m_buffer.Envelope();
  ToleranceScope scope(m_sr, (box.XMax - box.XMin) + (box.YMax - box.YMin), false, 0);
  const double tolerance = GetGlobals()->xyTolerance;

  std::vector<int32_t> starts;
  std::vector<double> xy;
  HRESULT hr = UniteShadows(shadows, tolerance, starts, xy, iid);
  if (FAILED(hr)) return hr;
  if (starts.empty() && parts.Points() > 0) {
    // No shadow with area (a wall seen from above): the rectangle of the projected extent.
    std::vector<WKSPoint> projected(static_cast<size_t>(parts.Points()));
    // Takes in every point, including those of skipped parts, so a multipatch that has only such
    // parts still gets a rectangle.
    for (int32_t i = 0; i < parts.Points(); ++i)
      projected[static_cast<size_t>(i)] =
          plane ? MultiPatchGeometry::MapToPlane(*plane, parts.Point(i)) : parts.XY(i);
    FallbackRectangle(projected, toleranceAsked, starts, xy);
  }

  ComPtr<IGeometry> made;
  if (FAILED(hr = made.CreateInstance(CLSID_Polygon))) return hr;
  if (!starts.empty()) {
    std::vector<BYTE> shape = PolygonShape(starts, xy);
    ComPtr<IKOVAShape2> importer;
    if (FAILED(hr = importer.QueryFrom(made.Get()))) return hr;
    LONG size = static_cast<LONG>(shape.size());
    if (FAILED(hr = importer->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &size, shape.data()))) return hr;
    ComPtr<ITopologicalOperator2> topology;
    // Set after the import, since it describes the imported rings: they are either the result of
    // the union or a single rectangle. A polygon without this interface is accepted as it is.
    if (SUCCEEDED(topology.QueryFrom(made.Get()))) topology->put_IsKnownSimple(VARIANT_TRUE);
  }
  made->putref_SpatialReference(m_sr);
  *footprint = made.Detach();
  // S_FALSE comes with a valid polygon and says that some parts added nothing to it. Callers must
  // test with FAILED, not compare with S_OK.
  return status == MultiPatchGeometry::ShadowStatus::Skipped ? S_FALSE : S_OK;
}

// Does nothing while m_footprint is set, so a change to m_buffer shows in the footprint only once
// m_footprint has been emptied.
HRESULT MultiPatch::UpdateFootprint(REFIID iid) {
  if (m_footprint) return S_OK;
  IGeometry* made = nullptr;
  HRESULT hr = vxGuard(this, iid, [&] { return GenerateFootprint(nullptr, &made, iid); });
  // A failed union is the caller's answer, never a cached footprint.
  if (FAILED(hr)) {
    if (made) made->Release();
    return hr;
  }
  // Hands the reference held by made over to m_footprint, so it is not released here.
  m_footprint.Attach(made);
  return hr;
}

// Runs the operation on the cached polygon itself, so it is meant for calls that only read it. The
// interface pointer is valid only during the call, and the operation's result is returned as it
// is.
template <class I, class F>
HRESULT MultiPatch::OnFootprint(REFIID iid, F&& operation) {
  HRESULT hr = UpdateFootprint(iid);
  if (FAILED(hr)) return hr;
  ComPtr<I> op;
  if (FAILED(op.QueryFrom(m_footprint.Get()))) return E_NOINTERFACE;
  return operation(op.Get());
}

// Clip, ClipDense and ClipToDomain change a copy, which then stands for the footprint: a
// polygon another owner holds is never changed.
template <class I, class F>
HRESULT MultiPatch::OnFootprintCopy(REFIID iid, F&& operation) {
  HRESULT hr = UpdateFootprint(iid);
  if (FAILED(hr)) return hr;
  ComPtr<IClone> source, copy;
  if (FAILED(hr = source.QueryFrom(m_footprint.Get())) || FAILED(hr = source->Clone(copy.Address()))) return hr;
  ComPtr<I> op;
  if (FAILED(op.QueryFrom(copy.Get()))) return E_NOINTERFACE;
  // The cached footprint is replaced only after the operation has succeeded, so a failed clip
  // leaves the earlier one in place. m_buffer is not touched: after Clip, get_Area reports the
  // clipped polygon while the patches remain whole.
  if (FAILED(hr = operation(op.Get()))) return hr;
  ComPtr<IGeometry> clipped;
  if (FAILED(clipped.QueryFrom(copy.Get()))) return E_NOINTERFACE;
  m_footprint = clipped;
  return hr;
}

HRESULT MultiPatch::Buffer(double distance, IGeometry** result) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator,
                                           [&](ITopologicalOperator* f) { return f->Buffer(distance, result); });
}
HRESULT MultiPatch::ConvexHull(IGeometry** hull) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator,
                                           [&](ITopologicalOperator* f) { return f->ConvexHull(hull); });
}
HRESULT MultiPatch::Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) {
  return OnFootprint<ITopologicalOperator>(
      IID_ITopologicalOperator, [&](ITopologicalOperator* f) { return f->Intersect(other, dimension, result); });
}
HRESULT MultiPatch::Difference(IGeometry* other, IGeometry** result) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator,
                                           [&](ITopologicalOperator* f) { return f->Difference(other, result); });
}
HRESULT MultiPatch::SymmetricDifference(IGeometry* other, IGeometry** result) {
  return OnFootprint<ITopologicalOperator>(
      IID_ITopologicalOperator, [&](ITopologicalOperator* f) { return f->SymmetricDifference(other, result); });
}
HRESULT MultiPatch::Clip(IEnvelope* clipper) {
  return OnFootprintCopy<ITopologicalOperator>(IID_ITopologicalOperator,
                                               [&](ITopologicalOperator* f) { return f->Clip(clipper); });
}
// Unlike Clip, this writes into the caller's geometry and leaves the footprint as it was.
HRESULT MultiPatch::QueryClipped(IEnvelope* clipper, IGeometry* result) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator,
                                           [&](ITopologicalOperator* f) { return f->QueryClipped(clipper, result); });
}
HRESULT MultiPatch::QueryClippedDense(IEnvelope* clipper, double distance, IGeometry* result) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator, [&](ITopologicalOperator* f) {
    return f->QueryClippedDense(clipper, distance, result);
  });
}
HRESULT MultiPatch::Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator,
                                           [&](ITopologicalOperator* f) { return f->Cut(cutter, left, right); });
}
HRESULT MultiPatch::get_Boundary(IGeometry** boundary) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator,
                                           [&](ITopologicalOperator* f) { return f->get_Boundary(boundary); });
}
HRESULT MultiPatch::ClipDense(IEnvelope* clipper, double distance) {
  return OnFootprintCopy<ITopologicalOperator>(IID_ITopologicalOperator,
                                               [&](ITopologicalOperator* f) { return f->ClipDense(clipper, distance); });
}
HRESULT MultiPatch::get_TopologyCache(LONG_PTR* cache) {
  return OnFootprint<ITopologicalOperator>(IID_ITopologicalOperator,
                                           [&](ITopologicalOperator* f) { return f->get_TopologyCache(cache); });
}
HRESULT MultiPatch::ConstructBuffers(LONG count, double* distances, IEnumGeometry** buffers) {
  return OnFootprint<ITopologicalOperator2>(IID_ITopologicalOperator2, [&](ITopologicalOperator2* f) {
    return f->ConstructBuffers(count, distances, buffers);
  });
}
HRESULT MultiPatch::ClipToDomain() {
  return OnFootprintCopy<ITopologicalOperator2>(IID_ITopologicalOperator2,
                                                [&](ITopologicalOperator2* f) { return f->ClipToDomain(); });
}
HRESULT MultiPatch::IntersectMultidimension(IGeometry* other, IGeometryBag** result) {
  return OnFootprint<ITopologicalOperator2>(
      IID_ITopologicalOperator2, [&](ITopologicalOperator2* f) { return f->IntersectMultidimension(other, result); });
}
// The search runs on the footprint polygon, so the part and segment indexes count its rings and
// segments, not the parts of the multipatch.
HRESULT MultiPatch::HitTest(IPoint* query, double radius, LONG part, IPoint* hit, double* distance, LONG* partIndex,
                            LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* found) {
  return OnFootprint<IHitTest>(IID_IHitTest, [&](IHitTest* f) {
    return f->HitTest(query, radius, part, hit, distance, partIndex, segmentIndex, rightSide, found);
  });
}
// This is the area covered in plan, not the surface area: two 10 by 10 roofs, one exactly above
// the other, give about 100. A lone vertical wall gives the small area of its fallback rectangle.
HRESULT MultiPatch::get_Area(double* area) {
  return OnFootprint<IArea>(IID_IArea, [&](IArea* f) { return f->get_Area(area); });
}
HRESULT MultiPatch::get_Centroid(IPoint** centroid) {
  return OnFootprint<IArea>(IID_IArea, [&](IArea* f) { return f->get_Centroid(centroid); });
}
HRESULT MultiPatch::get_LabelPoint(IPoint** label) {
  return OnFootprint<IArea>(IID_IArea, [&](IArea* f) { return f->get_LabelPoint(label); });
}
HRESULT MultiPatch::QueryCentroid(IPoint* centroid) {
  return OnFootprint<IArea>(IID_IArea, [&](IArea* f) { return f->QueryCentroid(centroid); });
}
HRESULT MultiPatch::QueryLabelPoint(IPoint* label) {
  return OnFootprint<IArea>(IID_IArea, [&](IArea* f) { return f->QueryLabelPoint(label); });
}

namespace {
constexpr unsigned short c_msgPlaneNotANumber = 375, c_msgPlaneAxisLength = 376;

// The largest absolute component, so (0,-3,2) gives 3. ProjectToPlane uses it to compare vectors
// with the tolerance.
double MaxNorm(const WKSPointZ& v) { return std::fmax(std::fabs(v.X), std::fmax(std::fabs(v.Y), std::fabs(v.Z))); }
}  // namespace

HRESULT MultiPatch::ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** projected) {
  if (!projected) return E_POINTER;
  *projected = nullptr;
  // Gives the caller a clone, so that later changes to the returned polygon do not reach
  // m_footprint.
  auto copyOfFootprint = [&]() -> HRESULT {
    HRESULT hr = UpdateFootprint(IID_ITransform3D);
    if (FAILED(hr)) return hr;
    ComPtr<IClone> source, copy;
    if (FAILED(hr = source.QueryFrom(m_footprint.Get())) || FAILED(hr = source->Clone(copy.Address()))) return hr;
    ComPtr<IGeometry> out;
    if (FAILED(hr = out.QueryFrom(copy.Get()))) return hr;
    *projected = out.Detach();
    return S_OK;
  };
  // All three arguments null asks for the plain footprint; a mix of null and non-null is an error.
  if (!origin && !xAxis && !normal) return copyOfFootprint();
  if (!origin || !xAxis || !normal) return E_POINTER;
  return vxGuard(this, IID_ITransform3D, [&]() -> HRESULT {
    WKSPointZ o{}, a{}, n{};
    HRESULT hr;
    if (FAILED(hr = origin->QueryCoords(&o.X, &o.Y)) || FAILED(hr = origin->get_Z(&o.Z)) ||
        FAILED(hr = xAxis->QueryComponents(&a.X, &a.Y, &a.Z)) || FAILED(hr = normal->QueryComponents(&n.X, &n.Y, &n.Z)))
      return hr;
    for (double v : {o.X, o.Y, o.Z, a.X, a.Y, a.Z, n.X, n.Y, n.Z})
      if (std::isnan(v)) return Error(E_INVALIDARG, c_msgPlaneNotANumber, 0, IID_ITransform3D);
    WKSEnvelope box = m_buffer.Envelope();
    // A NaN XMin marks an envelope without extent. It is collapsed onto the origin, which makes w
    // and h below 0.
    if (std::isnan(box.XMin)) box = {o.X, o.Y, o.X, o.Y};
    // The extent is widened to take in the plane's origin: a box from X 10 to 20 with the origin
    // at X 0 gives 20, not 10.
    const double w = std::fmax(box.XMax, o.X) - std::fmin(box.XMin, o.X);
    const double h = std::fmax(box.YMax, o.Y) - std::fmin(box.YMin, o.Y);
    ToleranceScope scope(m_sr, w + h, false, 0);
    const double tol = GetGlobals()->xyTolerance;
    // Must come before PlaneOf, which would leave a zero axis at zero length and so make the
    // divisor d zero.
    if (!(MaxNorm(a) > tol) || !(MaxNorm(n) > tol)) return Error(E_INVALIDARG, c_msgPlaneAxisLength, 0, IID_ITransform3D);
    // The XY plane with its X axis along X: the footprint itself.
    if (MaxNorm(o) <= tol && a.X > tol && std::fabs(a.Y) <= tol && std::fabs(a.Z) <= tol && std::fabs(n.X) <= tol &&
        std::fabs(n.Y) <= tol && n.Z > tol)
      return copyOfFootprint();
    // PlaneOf does not straighten a tilted axis, so the two must already be perpendicular. The
    // axis (1,0,0) with the normal (0.5,0,1) gives 0.5 and is refused at a tolerance of 0.001.
    if (std::fabs(a.X * n.X + a.Y * n.Y + a.Z * n.Z) > tol)
      return Error(VX_E_BAD_VALUE, c_msgInconsistentValues, 0, IID_ITransform3D);
    const MultiPatchGeometry::ProjectionPlane plane = MultiPatchGeometry::PlaneOf(o, a, n);
    return GenerateFootprint(&plane, projected, IID_ITransform3D);
  });
}

}  // namespace KOVA
