// The multipatch's 3D proximity and disjointness: point and multipoint queries over its one
// triangle list; every other geometry through the environment's pairs in space, which read the
// multipatch as the triangles of its surface.
#include "geometry3d/multipatch/MultiPatchQueries3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PairRoads3D.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/core/PointTransform.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "kernel/Vector.h"
#include "kernel/Vector3D.h"
#include "vexa/clsid.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"

namespace KOVA {

namespace MultiPatchGeometry {

bool NearestOnTriangles(const WKSPointZ* vertices, int64_t count, const WKSPointZ& p, WKSPointZ* nearest,
                        double* distance) {
  if (!vertices || count <= 0 || std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z)) return false;
  double best = std::numeric_limits<double>::infinity();
  WKSPointZ at{};
  for (int64_t i = 0; i < count; ++i) {
    const WKSTriangleZ t(vertices, static_cast<LONG>(3 * i));
    WKSPointZ q{};
    const double d = Vector3DKernel::Distance(p, t, &q);
    if (d < best) {
      best = d;
      at = q;
    }
  }
  if (!std::isfinite(best)) return false;
  if (nearest) *nearest = at;
  if (distance) *distance = best;
  return true;
}

namespace {

constexpr int32_t c_leafSize = 4;

bool HasNaN(const WKSPointZ& p) { return std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z); }

// A triangle with a NaN coordinate gets the box of all space: it is never passed over, and the
// kernel's NaN distance then leaves it out as the scan does.
WKSEnvelopeZ BoxOf(const WKSTriangleZ& t) {
  const WKSPointZ* c = t.corners;
  if (HasNaN(c[0]) || HasNaN(c[1]) || HasNaN(c[2])) {
    const double inf = std::numeric_limits<double>::infinity();
    return {-inf, -inf, -inf, inf, inf, inf};
  }
  return {std::min({c[0].X, c[1].X, c[2].X}), std::min({c[0].Y, c[1].Y, c[2].Y}), std::min({c[0].Z, c[1].Z, c[2].Z}),
          std::max({c[0].X, c[1].X, c[2].X}), std::max({c[0].Y, c[1].Y, c[2].Y}), std::max({c[0].Z, c[1].Z, c[2].Z})};
}

void Widen(WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  a.XMin = std::min(a.XMin, b.XMin);
  a.YMin = std::min(a.YMin, b.YMin);
  a.ZMin = std::min(a.ZMin, b.ZMin);
  a.XMax = std::max(a.XMax, b.XMax);
  a.YMax = std::max(a.YMax, b.YMax);
  a.ZMax = std::max(a.ZMax, b.ZMax);
}

// No point of the box is nearer to p than this; shrunk by a hair so that the kernel's rounding
// never makes a triangle nearer than the box that holds it.
double LowerBound(const WKSEnvelopeZ& b, const WKSPointZ& p) {
  const double dx = std::max({b.XMin - p.X, p.X - b.XMax, 0.0});
  const double dy = std::max({b.YMin - p.Y, p.Y - b.YMax, 0.0});
  const double dz = std::max({b.ZMin - p.Z, p.Z - b.ZMax, 0.0});
  return std::sqrt(dx * dx + dy * dy + dz * dz) * (1 - 1e-9);
}

const char c_treeKey = 0;

}  // namespace

TriangleTree::TriangleTree(const WKSTriangleZ* triangles, size_t count) : m_triangles(triangles) {
  if (count == 0) return;
  m_order.resize(count);
  std::vector<WKSPointZ> centres(count);
  for (size_t i = 0; i < count; ++i) {
    m_order[i] = static_cast<int32_t>(i);
    const WKSPointZ* c = triangles[i].corners;
    WKSPointZ m{(c[0].X + c[1].X + c[2].X) / 3, (c[0].Y + c[1].Y + c[2].Y) / 3, (c[0].Z + c[1].Z + c[2].Z) / 3};
    // Ordered by centre; a NaN centre would break the ordering, so it sorts as the origin.
    if (HasNaN(m)) m = {0, 0, 0};
    centres[i] = m;
  }
  m_nodes.reserve(2 * (count / static_cast<size_t>(c_leafSize)) + 2);
  m_nodes.push_back({});
  Build(centres);
}

// Fills the root (already there) and every node below it: a node over more than a leaf's
// triangles splits at the median of their centres along the centres' widest axis.
void TriangleTree::Build(const std::vector<WKSPointZ>& centres) {
  struct Task {
    int32_t node, begin, end;
  };
  std::vector<Task> tasks{{0, 0, static_cast<int32_t>(m_order.size())}};
  while (!tasks.empty()) {
    const Task t = tasks.back();
    tasks.pop_back();
    WKSEnvelopeZ box = BoxOf(m_triangles[m_order[static_cast<size_t>(t.begin)]]);
    const WKSPointZ& c0 = centres[static_cast<size_t>(m_order[static_cast<size_t>(t.begin)])];
    WKSEnvelopeZ spread{c0.X, c0.Y, c0.Z, c0.X, c0.Y, c0.Z};
    for (int32_t k = t.begin + 1; k < t.end; ++k) {
      const int32_t i = m_order[static_cast<size_t>(k)];
      Widen(box, BoxOf(m_triangles[i]));
      const WKSPointZ& c = centres[static_cast<size_t>(i)];
      Widen(spread, {c.X, c.Y, c.Z, c.X, c.Y, c.Z});
    }
    if (t.end - t.begin <= c_leafSize) {
      m_nodes[static_cast<size_t>(t.node)] = {box, t.begin, t.end - t.begin};
      continue;
    }
    const double wx = spread.XMax - spread.XMin, wy = spread.YMax - spread.YMin, wz = spread.ZMax - spread.ZMin;
    const int axis = wx >= wy && wx >= wz ? 0 : wy >= wz ? 1 : 2;
    auto key = [&](int32_t i) {
      const WKSPointZ& c = centres[static_cast<size_t>(i)];
      return axis == 0 ? c.X : axis == 1 ? c.Y : c.Z;
    };
    const int32_t mid = t.begin + (t.end - t.begin) / 2;
    std::nth_element(m_order.begin() + t.begin, m_order.begin() + mid, m_order.begin() + t.end,
                     [&](int32_t a, int32_t b) { return key(a) < key(b); });
    const int32_t left = static_cast<int32_t>(m_nodes.size());
    m_nodes.push_back({});
    m_nodes.push_back({});
    m_nodes[static_cast<size_t>(t.node)] = {box, left, 0};
    tasks.push_back({left, t.begin, mid});
    tasks.push_back({left + 1, mid, t.end});
  }
}

bool TriangleTree::Nearest(const WKSPointZ& p, WKSPointZ* nearest, double* distance, bool touching) const {
  if (m_nodes.empty() || HasNaN(p)) return false;
  double best = std::numeric_limits<double>::infinity();
  int32_t bestIndex = -1;
  WKSPointZ at{};
  struct Visit {
    int32_t node;
    double bound;
  };
  std::vector<Visit> stack;
  stack.reserve(64);
  stack.push_back({0, LowerBound(m_nodes[0].box, p)});
  while (!stack.empty()) {
    const Visit v = stack.back();
    stack.pop_back();
    // Equal bounds are still visited: a triangle earlier in the list at the same distance wins.
    if (v.bound > best || (touching && v.bound > 0)) continue;
    const Node& n = m_nodes[static_cast<size_t>(v.node)];
    if (n.count > 0) {
      for (int32_t k = n.first; k < n.first + n.count; ++k) {
        const int32_t i = m_order[static_cast<size_t>(k)];
        WKSPointZ q{};
        const double d = Vector3DKernel::Distance(p, m_triangles[i], &q);
        if (d < best || (d == best && i < bestIndex)) {
          best = d;
          bestIndex = i;
          at = q;
        }
      }
      if (touching && best == 0) break;
      continue;
    }
    const double a = LowerBound(m_nodes[static_cast<size_t>(n.first)].box, p);
    const double b = LowerBound(m_nodes[static_cast<size_t>(n.first) + 1].box, p);
    // The nearer child on top, measured first.
    if (a <= b) {
      stack.push_back({n.first + 1, b});
      stack.push_back({n.first, a});
    } else {
      stack.push_back({n.first, a});
      stack.push_back({n.first + 1, b});
    }
  }
  if (bestIndex < 0 || !std::isfinite(best)) return false;
  if (nearest) *nearest = at;
  if (distance) *distance = best;
  return true;
}

const TriangleTree* TreeOf(SpatialIndexMgr& index, HRESULT* hr) {
  *hr = S_OK;
  if (SpatialIndexAttachment* kept = index.Attachment(&c_treeKey)) return static_cast<const TriangleTree*>(kept);
  if (FAILED(*hr = index.BuildTriangleIndex())) return nullptr;
  try {
    auto tree = std::make_unique<TriangleTree>(index.m_triangles.data(), index.m_triangles.size());
    const TriangleTree* made = tree.get();
    index.Attach(&c_treeKey, std::move(tree));
    return made;
  } catch (const std::bad_alloc&) {
    *hr = E_OUTOFMEMORY;
    return nullptr;
  }
}

}  // namespace MultiPatchGeometry

namespace {

constexpr unsigned short c_msgNotFinite = 329;

}  // namespace

// The query's points in the multipatch's spatial reference: a point (projected on a copy when
// it is in another) or a multipoint's points (which must share the multipatch's reference).
// S_FALSE, with no points, for any other geometry.
HRESULT MultiPatch::QueryPoints3D(IGeometry* other, std::vector<WKSPointZ>& points, REFIID iid) {
  if (!other) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = other->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  if (type == kovaGeometryPoint) {
    ComPtr<IPoint> p;
    if (FAILED(hr = p.QueryFrom(other))) return hr;
    WKSPointZ local{};
    if (FAILED(hr = g_LocalPoint(m_sr, p.Get(), local))) return hr;
    points.push_back(local);
    return S_OK;
  }
  if (type == kovaGeometryMultipoint) {
    ComPtr<IPointCollection4> c;
    if (FAILED(hr = c.QueryFrom(other))) return hr;
    LONG n = 0;
    c->get_PointCount(&n);
    points.resize(static_cast<size_t>(n > 0 ? n : 0));
    return n > 0 ? c->QueryWKSPointZs(0, n, points.data()) : S_OK;
  }
  (void)iid;
  return S_FALSE;
}

// Another geometry goes to the environment's pairs in space, in this multipatch's spatial
// reference: projected on a copy when it is in another one, refused when it cannot be.
HRESULT MultiPatch::OtherInSpace(IGeometry* other, REFIID iid, ComPtr<IGeometry>& local,
                                 ComPtr<IKOVAPairRoads3D>& roads) {
  if (FAILED(roads.CreateInstance(CLSID_GeometryEnvironment))) return Pending(iid);
  local = other;
  ComPtr<ISpatialReference> theirs;
  other->get_SpatialReference(theirs.Address());
  if (g_SpatialReferencesAreEqual(m_sr, theirs.Get(), false, false)) return S_OK;
  ComPtr<IClone> source, copy;
  if (FAILED(source.QueryFrom(other)) || FAILED(source->Clone(copy.Address())) || FAILED(local.QueryFrom(copy.Get())) ||
      FAILED(local->Project(m_sr)))
    return VX_E_SPATIAL_REFERENCES_DIFFER;
  return S_OK;
}

HRESULT MultiPatch::QueryNearestPoint3D(IPoint* p, kovaSegmentExtension, IPoint* nearest) {
  if (!p || !nearest) return E_POINTER;
  WKSPointZ local{};
  HRESULT hr = g_LocalPoint(m_sr, p, local);
  if (FAILED(hr)) return hr;
  if (std::isnan(local.X) || std::isnan(local.Y) || std::isnan(local.Z))
    return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IProximityOperator3D);
  const MultiPatchGeometry::TriangleTree* tree = nullptr;
  if (FAILED(hr = TriangleTreeOf(&tree, IID_IProximityOperator3D))) return hr;
  WKSPointZ at{};
  nearest->putref_SpatialReference(m_sr);
  if (!tree->Nearest(local, &at, nullptr)) return nearest->SetEmpty();
  ComPtr<IZAware> z;
  if (SUCCEEDED(z.QueryFrom(nearest))) z->put_ZAware(VARIANT_TRUE);
  if (FAILED(hr = nearest->PutCoords(at.X, at.Y))) return hr;
  return nearest->put_Z(at.Z);
}

HRESULT MultiPatch::ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  if (!nearest) return E_POINTER;
  *nearest = nullptr;
  ComPtr<IPoint> made;
  HRESULT hr = made.CreateInstance(CLSID_Point);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = QueryNearestPoint3D(p, extension, made.Get()))) return hr;
  *nearest = made.Detach();
  return S_OK;
}

// The least distance in space of the query's points to the triangles; NaN coordinates are
// refused.
HRESULT MultiPatch::ReturnDistance3D(IGeometry* other, double* distance) {
  if (!other || !distance) return E_POINTER;
  *distance = 0;
  std::vector<WKSPointZ> points;
  HRESULT hr = QueryPoints3D(other, points, IID_IProximityOperator3D);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    ComPtr<IGeometry> local;
    ComPtr<IKOVAPairRoads3D> roads;
    if (FAILED(hr = OtherInSpace(other, IID_IProximityOperator3D, local, roads))) return hr;
    return roads->ReturnDistance3D(static_cast<IGeometry5*>(this), local.Get(), distance);
  }
  const MultiPatchGeometry::TriangleTree* tree = nullptr;
  if (FAILED(hr = TriangleTreeOf(&tree, IID_IProximityOperator3D))) return hr;
  double best = std::numeric_limits<double>::infinity();
  for (const WKSPointZ& p : points) {
    if (std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z))
      return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IProximityOperator3D);
    double d = 0;
    if (tree->Nearest(p, nullptr, &d) && d < best) best = d;
  }
  // Nothing on either side: no distance between them.
  *distance = std::isfinite(best) ? best : 0;
  return S_OK;
}

HRESULT MultiPatch::Disjoint3D(IGeometry* other, VARIANT_BOOL* disjoint) {
  if (!other || !disjoint) return E_POINTER;
  *disjoint = VARIANT_TRUE;
  std::vector<WKSPointZ> points;
  HRESULT hr = QueryPoints3D(other, points, IID_IRelationalOperator3D);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    ComPtr<IGeometry> local;
    ComPtr<IKOVAPairRoads3D> roads;
    if (FAILED(hr = OtherInSpace(other, IID_IRelationalOperator3D, local, roads))) return hr;
    return roads->Disjoint3D(static_cast<IGeometry5*>(this), local.Get(), disjoint);
  }
  const MultiPatchGeometry::TriangleTree* tree = nullptr;
  if (FAILED(hr = TriangleTreeOf(&tree, IID_IRelationalOperator3D))) return hr;
  for (const WKSPointZ& p : points) {
    double d = 0;
    if (tree->Nearest(p, nullptr, &d, true) && d == 0) {
      *disjoint = VARIANT_FALSE;
      return S_FALSE;
    }
  }
  return S_OK;
}

// ---- The triangle index ----------------------------------------------------------------------

SpatialIndexMgr* MultiPatch::get_SpatialIndexMgr() {
  if (!m_triangleIndex) m_triangleIndex = new (std::nothrow) SpatialIndexMgr(static_cast<ITriangulatedShape*>(this));
  return m_triangleIndex;
}

SpatialIndexMgr* MultiPatch::TriangleIndex() {
  SpatialIndexMgr* index = get_SpatialIndexMgr();
  if (index) index->AddRef();
  return index;
}

HRESULT MultiPatch::TriangleTreeOf(const MultiPatchGeometry::TriangleTree** tree, REFIID iid) {
  *tree = nullptr;
  // The list first: its refusals carry their own records.
  const WKSPointZ* vertices = nullptr;
  int64_t count = 0;
  HRESULT hr = TriangleList(&vertices, &count, iid);
  if (FAILED(hr)) return hr;
  SpatialIndexMgr* index = get_SpatialIndexMgr();
  if (!index) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
  *tree = MultiPatchGeometry::TreeOf(*index, &hr);
  if (*tree) return S_OK;
  return hr == E_OUTOFMEMORY ? Error(hr, c_outOfMemoryText, 0, iid) : hr;
}

// ---- IArea3D: the footprint's centroid and label point at the highest Z ----------------------

HRESULT MultiPatch::LiftToZMax(IPoint* point) {
  ComPtr<IZAware> z;
  if (SUCCEEDED(z.QueryFrom(point))) z->put_ZAware(VARIANT_TRUE);
  return point->put_Z(m_buffer.ZMax());
}

HRESULT MultiPatch::QueryCentroid3D(IPoint* centroid) {
  HRESULT hr = QueryCentroid(centroid);
  return FAILED(hr) ? hr : LiftToZMax(centroid);
}
HRESULT MultiPatch::QueryLabelPoint3D(IPoint* label) {
  HRESULT hr = QueryLabelPoint(label);
  return FAILED(hr) ? hr : LiftToZMax(label);
}
HRESULT MultiPatch::get_Centroid3D(IPoint** centroid) {
  HRESULT hr = get_Centroid(centroid);
  return FAILED(hr) || !centroid || !*centroid ? hr : LiftToZMax(*centroid);
}
HRESULT MultiPatch::get_LabelPoint3D(IPoint** label) {
  HRESULT hr = get_LabelPoint(label);
  return FAILED(hr) || !label || !*label ? hr : LiftToZMax(*label);
}

}  // namespace KOVA
