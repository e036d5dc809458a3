// Inputs onto the grid and into GEOS, and results back: each result vertex's source on the
// inputs, with its coordinates, Z, M and ID restored or interpolated.
#include <algorithm>
#include <numeric>

#include "qn/qn_work.h"

namespace KOVA::qn {

bool WellFormed(const QN_Paths& s) {
  if (s.partCount < 0 || s.pointCount < 0) return false;
  if (s.partCount > 0 && (!s.partStarts || !s.xy)) return false;
  if (s.pointCount > 0 && !s.xy) return false;
  int32_t previous = 0;
  for (int32_t p = 0; p < s.partCount; ++p) {
    const int32_t start = s.partStarts[p];
    if (p == 0 ? start != 0 : start <= previous) return false;
    if (start >= s.pointCount) return false;
    previous = start;
  }
  if (s.partCount == 0 && s.pointCount != 0) return false;
  for (int64_t i = 0; i < 2 * static_cast<int64_t>(s.pointCount); ++i)
    if (!std::isfinite(s.xy[i])) return false;
  return true;
}

bool Place(const Grid& grid, const QN_Paths& s, bool rings, GridShape& out) {
  out.parts.reserve(static_cast<size_t>(s.partCount));
  for (int32_t p = 0; p < s.partCount; ++p) {
    const int32_t begin = s.partStarts[p];
    const int32_t end = p + 1 < s.partCount ? s.partStarts[p + 1] : s.pointCount;
    std::vector<double> xy;
    std::vector<int32_t> first, last;
    xy.reserve(2 * static_cast<size_t>(end - begin + 1));
    for (int32_t i = begin; i < end; ++i) {
      double gx, gy;
      if (!grid.Place(s.xy[2 * i], s.xy[2 * i + 1], gx, gy)) return false;
      const size_t n = xy.size();
      if (n >= 2 && xy[n - 2] == gx && xy[n - 1] == gy) {
        last.back() = i;
        continue;
      }
      xy.push_back(gx);
      xy.push_back(gy);
      first.push_back(i);
      last.push_back(i);
    }
    size_t distinct = xy.size() / 2;
    if (rings) {
      if (distinct >= 2 && xy[0] == xy[xy.size() - 2] && xy[1] == xy[xy.size() - 1]) {
        --distinct;
      } else if (distinct > 0) {  // close it
        xy.push_back(xy[0]);
        xy.push_back(xy[1]);
        first.push_back(first[0]);
        last.push_back(first[0]);
      }
      if (distinct < 3) {
        out.degenerate = true;
        continue;
      }
    } else if (distinct < 2) {
      out.degenerate = true;
      continue;
    }
    out.parts.push_back(std::move(xy));
    out.first.push_back(std::move(first));
    out.last.push_back(std::move(last));
  }
  return true;
}

namespace {

GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const std::vector<double>& xy) {
  return GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
}

Box BoxOf(const std::vector<double>& xy) {
  Box b = Box::None();
  b.Add(xy);
  return b;
}

}  // namespace

int PointInRing(double x, double y, const std::vector<double>& ring) {
  bool in = false;
  const size_t n = ring.size() / 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double x0 = ring[2 * i], y0 = ring[2 * i + 1], x1 = ring[2 * i + 2], y1 = ring[2 * i + 3];
    const double cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    if (cross == 0 && std::min(x0, x1) <= x && x <= std::max(x0, x1) && std::min(y0, y1) <= y && y <= std::max(y0, y1))
      return 0;
    if ((y0 > y) != (y1 > y)) {
      // crossing of the ray to +x: left of an upward edge or right of a downward one
      if ((y1 > y0) == (cross > 0)) in = !in;
    }
  }
  return in ? 1 : -1;
}

namespace {

// Whether ring `inner` lies inside `outer`: its first vertex off outer's boundary decides.
bool RingInside(const std::vector<double>& inner, const std::vector<double>& outer) {
  for (size_t i = 0; i + 1 < inner.size(); i += 2) {
    const int at = PointInRing(inner[i], inner[i + 1], outer);
    if (at != 0) return at > 0;
  }
  return false;
}

}  // namespace

GEOSGeometry* Ring(GEOSContextHandle_t h, const std::vector<double>& xy) {
  GEOSCoordSequence* seq = Sequence(h, xy);
  return seq ? GEOSGeom_createLinearRing_r(h, seq) : nullptr;
}

GEOSGeometry* PolygonOf(GEOSContextHandle_t h, GEOSGeometry* shell, std::vector<GEOSGeometry*>& holes) {
  bool missing = !shell;
  for (GEOSGeometry* g : holes) missing = missing || !g;
  if (missing) {
    if (shell) GEOSGeom_destroy_r(h, shell);
    for (GEOSGeometry* g : holes)
      if (g) GEOSGeom_destroy_r(h, g);
    return nullptr;
  }
  return GEOSGeom_createPolygon_r(h, shell, holes.data(), static_cast<unsigned>(holes.size()));
}

GEOSGeometry* Collection(GEOSContextHandle_t h, int type, std::vector<GEOSGeometry*>& members) {
  for (GEOSGeometry* g : members)
    if (!g) {
      for (GEOSGeometry* m : members)
        if (m) GEOSGeom_destroy_r(h, m);
      return nullptr;
    }
  return GEOSGeom_createCollection_r(h, type, members.data(), static_cast<unsigned>(members.size()));
}

GEOSGeometry* Lines(GEOSContextHandle_t h, const GridShape& shape) {
  std::vector<GEOSGeometry*> lines;
  lines.reserve(shape.parts.size());
  for (const auto& xy : shape.parts) {
    GEOSCoordSequence* seq = Sequence(h, xy);
    lines.push_back(seq ? GEOSGeom_createLineString_r(h, seq) : nullptr);
  }
  return Collection(h, GEOS_MULTILINESTRING, lines);
}

double SignedArea(const std::vector<double>& xy) {
  double a = 0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i + 1 < n; ++i) a += xy[2 * i] * xy[2 * i + 3] - xy[2 * i + 2] * xy[2 * i + 1];
  return a / 2;
}

GEOSGeometry* Areas(GEOSContextHandle_t h, const GridShape& shape) {
  const size_t n = shape.parts.size();
  std::vector<double> area(n);
  std::vector<size_t> exteriors;
  for (size_t i = 0; i < n; ++i) {
    area[i] = SignedArea(shape.parts[i]);
    if (area[i] <= 0) exteriors.push_back(i);
  }
  // owner[i]: the exterior ring i is a hole of; i itself for an exterior
  std::vector<size_t> owner(n);
  std::iota(owner.begin(), owner.end(), size_t{0});
  if (exteriors.size() == 1) {
    std::fill(owner.begin(), owner.end(), exteriors[0]);
  } else if (!exteriors.empty() && exteriors.size() < n) {
    std::vector<Box> boxes;
    boxes.reserve(exteriors.size());
    for (size_t e : exteriors) boxes.push_back(BoxOf(shape.parts[e]));
    PackedTree tree;
    tree.Build(boxes);
    for (size_t i = 0; i < n; ++i) {
      if (area[i] <= 0) continue;
      const Box b = BoxOf(shape.parts[i]);
      size_t best = i;
      tree.Query(b, [&](int32_t k) {
        const size_t e = exteriors[static_cast<size_t>(k)];
        const Box& eb = boxes[static_cast<size_t>(k)];
        if (eb.x0 > b.x0 || eb.y0 > b.y0 || eb.x1 < b.x1 || eb.y1 < b.y1) return;
        if (best != i && -area[e] >= -area[best]) return;
        if (RingInside(shape.parts[i], shape.parts[e])) best = e;
      });
      owner[i] = best;
    }
  }
  std::vector<GEOSGeometry*> polygons;
  for (size_t i = 0; i < n; ++i) {
    if (owner[i] != i) continue;
    std::vector<GEOSGeometry*> holes;
    for (size_t k = 0; k < n; ++k)
      if (k != i && owner[k] == i) holes.push_back(Ring(h, shape.parts[k]));
    polygons.push_back(PolygonOf(h, Ring(h, shape.parts[i]), holes));
  }
  if (polygons.size() == 1) return polygons[0];
  return Collection(h, GEOS_MULTIPOLYGON, polygons);
}

GEOSGeometry* ValidAreas(GEOSContextHandle_t h, const Grid& grid, const GridShape& shape) {
  if (shape.parts.empty()) return GEOSGeom_createEmptyPolygon_r(h);
  // One polygon of all the rings: its valid form is the odd-parity interior.
  std::vector<GEOSGeometry*> holes;
  for (size_t i = 1; i < shape.parts.size(); ++i) holes.push_back(Ring(h, shape.parts[i]));
  Geom all(PolygonOf(h, Ring(h, shape.parts[0]), holes), GeomDeleter{h});
  if (!all) return nullptr;
  Geom valid(GEOSMakeValid_r(h, all.get()), GeomDeleter{h});
  if (!valid) return nullptr;
  return grid.GridSize() > 0 ? GEOSGeom_setPrecision_r(h, valid.get(), grid.GridSize(), 0) : valid.release();
}

GEOSGeometry* RoundedIfValid(GEOSContextHandle_t h, GEOSGeometry* floating, double gridSize) {
  if (!floating) return nullptr;
  Geom off(floating, GeomDeleter{h});
  Geom on(GEOSGeom_setPrecision_r(h, off.get(), gridSize, GEOS_PREC_NO_TOPO), GeomDeleter{h});
  if (!on || GEOSisValid_r(h, on.get()) != 1) return nullptr;
  return on.release();
}

void PackedTree::Build(const std::vector<Box>& boxes) {
  const size_t n = boxes.size();
  m_order.resize(n);
  m_levels.clear();
  if (n == 0) return;
  // Centres sorted by x, then each slice of the leaves' columns by y (ties by index).
  std::vector<std::pair<double, int32_t>> by(n);
  for (size_t i = 0; i < n; ++i) by[i] = {boxes[i].x0 + boxes[i].x1, static_cast<int32_t>(i)};
  std::sort(by.begin(), by.end());
  const size_t leaves = (n + c_Fan - 1) / c_Fan;
  const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
  const size_t sliceSize = slices * c_Fan;
  for (size_t i = 0; i < n; ++i) {
    const size_t item = static_cast<size_t>(by[i].second);
    by[i].first = boxes[item].y0 + boxes[item].y1;
  }
  for (size_t s = 0; s < n; s += sliceSize)
    std::sort(by.begin() + static_cast<std::ptrdiff_t>(s), by.begin() + static_cast<std::ptrdiff_t>(std::min(n, s + sliceSize)));
  for (size_t i = 0; i < n; ++i) m_order[i] = by[i].second;
  std::vector<Box> level(n);
  for (size_t i = 0; i < n; ++i) level[i] = boxes[static_cast<size_t>(m_order[i])];
  m_levels.push_back(std::move(level));
  while (m_levels.back().size() > 1) {
    const std::vector<Box>& below = m_levels.back();
    std::vector<Box> up((below.size() + c_Fan - 1) / c_Fan);
    for (size_t j = 0; j < up.size(); ++j) {
      Box b = below[j * c_Fan];
      for (size_t c = j * c_Fan + 1; c < std::min(below.size(), (j + 1) * c_Fan); ++c) {
        b.x0 = std::min(b.x0, below[c].x0);
        b.y0 = std::min(b.y0, below[c].y0);
        b.x1 = std::max(b.x1, below[c].x1);
        b.y1 = std::max(b.y1, below[c].y1);
      }
      up[j] = b;
    }
    m_levels.push_back(std::move(up));
  }
}

namespace {
// Each thread keeps its last tag table's storage: filling fresh pages costs more than the probes.
constexpr size_t c_SpareSlots = size_t{1} << 17;
thread_local std::vector<Sources::Slot> t_spareTags;
}  // namespace

Sources::Sources(const Grid& grid, const std::vector<RunInput>& inputs) : m_grid(grid), m_inputs(inputs) {
  size_t total = 0;
  for (const RunInput& in : inputs)
    for (const auto& part : in.placed.parts) total += part.size() / 2;
  size_t slots = 16;
  while (slots < total + total / 2) slots *= 2;
  m_tags.swap(t_spareTags);
  m_tags.assign(slots, Slot{{0, 0}, -1, -1});
  m_mask = slots - 1;
  const KeyHash hash;
  for (size_t k = 0; k < inputs.size(); ++k) {
    const GridShape& s = inputs[k].placed;
    for (size_t p = 0; p < s.parts.size(); ++p) {
      const auto& xy = s.parts[p];
      for (size_t i = 0; i < xy.size() / 2; ++i) {
        const Key key = grid.KeyOf(xy[2 * i], xy[2 * i + 1]);
        for (size_t at = hash(key) & m_mask;; at = (at + 1) & m_mask) {
          Slot& slot = m_tags[at];
          if (slot.input < 0) {
            slot = {key, static_cast<int32_t>(k), s.first[p][i]};
            break;
          }
          if (slot.key == key) break;  // the first vertex of a cell wins
        }
      }
    }
  }
}

bool Sources::Image(double gx, double gy, QN_Source& source) const {
  const Key key = m_grid.KeyOf(gx, gy);
  for (size_t at = KeyHash{}(key) & m_mask;; at = (at + 1) & m_mask) {
    const Slot& slot = m_tags[at];
    if (slot.input < 0) return false;
    if (slot.key == key) {
      source = {slot.input, slot.vertex, 0.0};
      return true;
    }
  }
}

Sources::~Sources() {
  // The table's storage serves this thread's next run, unless it grew large.
  if (m_tags.capacity() <= c_SpareSlots) t_spareTags.swap(m_tags);
}

void Sources::BuildEdges() {
  m_built = true;
  bool any = false;
  for (size_t k = 0; k < m_inputs.size(); ++k) {
    const GridShape& s = m_inputs[k].placed;
    for (size_t p = 0; p < s.parts.size(); ++p) {
      const auto& xy = s.parts[p];
      for (size_t i = 0; i + 1 < xy.size() / 2; ++i)
        m_edges.push_back({static_cast<int32_t>(k), static_cast<int32_t>(p), static_cast<int32_t>(i)});
      for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (!any) m_extent = {xy[i], xy[i + 1], xy[i], xy[i + 1]};
        any = true;
        m_extent = {std::min(m_extent.x0, xy[i]), std::min(m_extent.y0, xy[i + 1]), std::max(m_extent.x1, xy[i]),
                    std::max(m_extent.y1, xy[i + 1])};
      }
    }
  }
  // Snap-rounding moves a crossing by up to half a cell's diagonal; without a grid, GEOS's
  // crossings are exact to a few ulps of the coordinates.
  const double size = std::max({std::fabs(m_extent.x0), std::fabs(m_extent.x1), std::fabs(m_extent.y0), std::fabs(m_extent.y1), 1.0});
  m_reach = m_grid.GridSize() > 0 ? 0.75 * m_grid.GridSize() : 1e-9 * size;
}

bool Sources::OnEdge(double gx, double gy, int32_t only, QN_Source& source, double* dx, double* dy) {
  if (!m_built) BuildEdges();
  if (m_edges.empty()) return false;
  struct Best {
    double d = INFINITY, t = 0;
    int32_t edge = -1;
  } near, any;
  auto consider = [&](int32_t e) {
    const Edge& edge = m_edges[static_cast<size_t>(e)];
    if (only >= 0 && edge.input != only) return;
    const double* xy = m_inputs[static_cast<size_t>(edge.input)].placed.parts[static_cast<size_t>(edge.part)].data() + 2 * edge.k;
    const double ex = xy[2] - xy[0], ey = xy[3] - xy[1];
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? ((gx - xy[0]) * ex + (gy - xy[1]) * ey) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = gx - (xy[0] + t * ex), py = gy - (xy[1] + t * ey);
    const double d = px * px + py * py;  // squared
    auto better = [&](const Best& b) {
      if (b.edge < 0) return true;
      const Edge& o = m_edges[static_cast<size_t>(b.edge)];
      return d < b.d || (d == b.d && (edge.input < o.input || (edge.input == o.input && e < b.edge)));
    };
    if (d <= m_reach * m_reach) {
      // within reach the lowest input wins, then the nearest edge
      const int32_t was = near.edge < 0 ? INT32_MAX : m_edges[static_cast<size_t>(near.edge)].input;
      if (edge.input < was || (edge.input == was && better(near))) near = {d, t, e};
    }
    if (better(any)) any = {d, t, e};
  };
  if (!m_indexed && ++m_scans > c_ScansBeforeIndex) {
    m_indexed = true;
    m_index.Build(m_edges.size(), m_extent, [&](size_t e) {
      const Edge& edge = m_edges[e];
      const double* xy = m_inputs[static_cast<size_t>(edge.input)].placed.parts[static_cast<size_t>(edge.part)].data() + 2 * edge.k;
      return Box{std::min(xy[0], xy[2]), std::min(xy[1], xy[3]), std::max(xy[0], xy[2]), std::max(xy[1], xy[3])};
    });
  }
  if (!m_indexed) {
    // Every edge once: the choice does not depend on the order edges are considered in.
    for (size_t e = 0; e < m_edges.size(); ++e) consider(static_cast<int32_t>(e));
  } else {
    double r = m_reach;
    const double span = std::max(m_extent.x1 - m_extent.x0, m_extent.y1 - m_extent.y0) + std::hypot(gx - m_extent.x0, gy - m_extent.y0);
    for (;;) {
      m_index.Query({gx - r, gy - r, gx + r, gy + r}, consider);
      if (near.edge >= 0 || (any.edge >= 0 && any.d <= r * r) || r > 2 * span) break;
      r *= 4;
    }
  }
  const Best& b = near.edge >= 0 ? near : any;
  if (b.edge < 0) return false;
  const Edge& edge = m_edges[static_cast<size_t>(b.edge)];
  const GridShape& s = m_inputs[static_cast<size_t>(edge.input)].placed;
  const size_t p = static_cast<size_t>(edge.part), k = static_cast<size_t>(edge.k);
  if (b.t >= 1) {
    source = {edge.input, s.first[p][k + 1], 0.0};
  } else {
    source = {edge.input, b.t > 0 ? s.last[p][k] : s.first[p][k], b.t};
  }
  if (dx) *dx = s.parts[p][2 * k + 2] - s.parts[p][2 * k];
  if (dy) *dy = s.parts[p][2 * k + 3] - s.parts[p][2 * k + 1];
  return true;
}

bool Sources::Find(double gx, double gy, QN_Source& source) {
  return Image(gx, gy, source) || OnEdge(gx, gy, -1, source);
}

namespace {

// The vertex after v along its part: a ring's last vertex goes back to its first.
int32_t NextVertex(const RunInput& in, int32_t v) {
  const QN_Paths& p = *in.paths;
  const int32_t* after = std::upper_bound(p.partStarts, p.partStarts + p.partCount, v);
  const int32_t end = after == p.partStarts + p.partCount ? p.pointCount : *after;
  if (v + 1 < end) return v + 1;
  return in.rings ? *(after - 1) : v;
}

// Both ends defined: linear; else only an end itself keeps its value.
double Between(double a, double b, double t) {
  if (t == 0) return a;
  if (t == 1) return b;
  if (std::isnan(a) || std::isnan(b)) return NAN;
  return a + (b - a) * t;
}

}  // namespace

void Sources::Values(const QN_Source& s, double& z, double& m, int32_t& id) const {
  z = m = NAN;
  id = 0;
  if (s.input < 0) return;
  const RunInput& in = m_inputs[static_cast<size_t>(s.input)];
  const QN_Paths& p = *in.paths;
  const int32_t v = s.vertex, w = s.t == 0 ? v : NextVertex(in, v);
  if (p.z) z = Between(p.z[v], p.z[w], s.t);
  if (p.m) m = Between(p.m[v], p.m[w], s.t);
  // As a segment's split gives them: an end keeps its ID, a point inside the segment the ends'
  // common ID, else 0.
  if (p.id) id = s.t == 0 ? p.id[v] : (p.id[v] == p.id[w] ? p.id[v] : 0);
}

ResultWriter::ResultWriter(GEOSContextHandle_t h, const Grid& grid, Sources& sources, QN_PathsResult& out,
                           bool edgeSources)
    : m_h(h), m_grid(grid), m_sources(sources), m_out(out), m_edgeSources(edgeSources) {
  for (const RunInput& in : sources.Inputs()) {
    m_z = m_z || in.paths->z;
    m_m = m_m || in.paths->m;
    m_id = m_id || in.paths->id;
  }
}

bool ResultWriter::Append(const GEOSCoordSequence* seq, bool reverse) {
  unsigned n = 0;
  if (!GEOSCoordSeq_getSize_r(m_h, seq, &n)) return false;
  if (n == 0) return true;
  const size_t base = m_out.xy.size();
  m_out.xy.resize(base + 2 * static_cast<size_t>(n));
  if (!GEOSCoordSeq_copyToBuffer_r(m_h, seq, m_out.xy.data() + base, 0, 0)) return false;
  if (reverse)
    for (unsigned i = 0, j = n - 1; i < j; ++i, --j) {
      std::swap(m_out.xy[base + 2 * i], m_out.xy[base + 2 * j]);
      std::swap(m_out.xy[base + 2 * i + 1], m_out.xy[base + 2 * j + 1]);
    }
  m_out.partStarts.push_back(static_cast<int32_t>(base / 2));
  for (unsigned i = 0; i < n; ++i) Restore(base / 2 + i);
  return true;
}

void ResultWriter::Append(const double* xy, size_t n) {
  if (n == 0) return;
  const size_t base = m_out.xy.size();
  m_out.xy.insert(m_out.xy.end(), xy, xy + 2 * n);
  m_out.partStarts.push_back(static_cast<int32_t>(base / 2));
  for (size_t i = 0; i < n; ++i) Restore(base / 2 + i);
}

void ResultWriter::Rewind(size_t parts) {
  m_moved = false;
  if (parts >= m_out.partStarts.size()) return;
  const size_t n = static_cast<size_t>(m_out.partStarts[parts]);
  m_out.partStarts.resize(parts);
  m_out.xy.resize(2 * n);
  m_out.source.resize(n);
  if (m_z) m_out.z.resize(n);
  if (m_m) m_out.m.resize(n);
  if (m_id) m_out.id.resize(n);
}

void ResultWriter::Restore(size_t at) {
  double& x = m_out.xy[2 * at];
  double& y = m_out.xy[2 * at + 1];
  QN_Source s;
  if (m_sources.Image(x, y, s) && m_exact) {
    const QN_Paths& in = *m_sources.Inputs()[static_cast<size_t>(s.input)].paths;
    const double gx = x + m_grid.Raw().xOrigin, gy = y + m_grid.Raw().yOrigin;
    x = in.xy[2 * s.vertex];
    y = in.xy[2 * s.vertex + 1];
    m_moved = m_moved || x != gx || y != gy;
  } else {
    if (s.input < 0 && (!m_edgeSources || !m_sources.OnEdge(x, y, -1, s))) s = QN_Source{};
    x += m_grid.Raw().xOrigin;
    y += m_grid.Raw().yOrigin;
  }
  m_out.source.push_back(s);
  double z, m;
  int32_t id;
  m_sources.Values(s, z, m, id);
  if (m_z) m_out.z.push_back(z);
  if (m_m) m_out.m.push_back(m);
  if (m_id) m_out.id.push_back(id);
}

namespace {

bool IsClockwise(GEOSContextHandle_t h, const GEOSGeometry* ring, bool& clockwise) {
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
  char ccw = 0;
  if (!seq || !GEOSCoordSeq_isCCW_r(h, seq, &ccw)) return false;
  clockwise = ccw == 0;
  return true;
}

bool WritePolygon(GEOSContextHandle_t h, const GEOSGeometry* poly, ResultWriter& writer) {
  if (GEOSisEmpty_r(h, poly) == 1) return true;
  const GEOSGeometry* shell = GEOSGetExteriorRing_r(h, poly);
  bool cw = false;
  if (!shell || !IsClockwise(h, shell, cw) || !writer.Append(GEOSGeom_getCoordSeq_r(h, shell), !cw)) return false;
  const int holes = GEOSGetNumInteriorRings_r(h, poly);
  for (int i = 0; i < holes; ++i) {
    const GEOSGeometry* hole = GEOSGetInteriorRingN_r(h, poly, i);
    if (!hole || !IsClockwise(h, hole, cw) || !writer.Append(GEOSGeom_getCoordSeq_r(h, hole), cw)) return false;
  }
  return true;
}

bool IsCollection(int type) {
  return type == GEOS_MULTIPOLYGON || type == GEOS_MULTILINESTRING || type == GEOS_MULTIPOINT ||
         type == GEOS_GEOMETRYCOLLECTION;
}

}  // namespace

bool WriteResult(GEOSContextHandle_t h, const GEOSGeometry* g, Take take, ResultWriter& writer) {
  const int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_POLYGON) return take != Take::Areas || WritePolygon(h, g, writer);
  if (type == GEOS_LINESTRING) return take != Take::Lines || writer.Append(GEOSGeom_getCoordSeq_r(h, g), false);
  if (type == GEOS_POINT)
    return take != Take::Points || GEOSisEmpty_r(h, g) == 1 || writer.Append(GEOSGeom_getCoordSeq_r(h, g), false);
  if (IsCollection(type)) {
    const int n = GEOSGetNumGeometries_r(h, g);
    for (int i = 0; i < n; ++i)
      if (!WriteResult(h, GEOSGetGeometryN_r(h, g, i), take, writer)) return false;
  }
  return true;
}

namespace {

// The rings of each polygon WriteResult writes for areas, in its order.
void RingCounts(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<int>& counts) {
  const int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(h, g) != 1) counts.push_back(1 + std::max(0, GEOSGetNumInteriorRings_r(h, g)));
  } else if (IsCollection(type)) {
    const int n = GEOSGetNumGeometries_r(h, g);
    for (int i = 0; i < n; ++i) RingCounts(h, GEOSGetGeometryN_r(h, g, i), counts);
  }
}

// Whether the polygons written from part `from` on are valid in the coordinates they were given.
bool WrittenAreasValid(GEOSContextHandle_t h, const GEOSGeometry* g, const QN_PathsResult& out, size_t from) {
  std::vector<int> counts;
  RingCounts(h, g, counts);
  const size_t parts = out.partStarts.size(), n = out.xy.size() / 2;
  auto ring = [&](size_t k) -> GEOSGeometry* {
    const size_t begin = static_cast<size_t>(out.partStarts[k]);
    const size_t end = k + 1 < parts ? static_cast<size_t>(out.partStarts[k + 1]) : n;
    if (end <= begin) return nullptr;
    GEOSCoordSequence* seq =
        GEOSCoordSeq_copyFromBuffer_r(h, out.xy.data() + 2 * begin, static_cast<unsigned>(end - begin), 0, 0);
    return seq ? GEOSGeom_createLinearRing_r(h, seq) : nullptr;
  };
  // Exteriors were written clockwise and holes counter-clockwise; a small ring can turn over
  // when its vertices take back their exact coordinates, and validity does not look at turns.
  auto turned = [&](const GEOSGeometry* r, bool exterior) {
    bool cw = false;
    return !r || !IsClockwise(h, r, cw) || cw != exterior;
  };
  std::vector<GEOSGeometry*> polygons;
  size_t k = from;
  bool made = true;
  for (int count : counts) {
    if (k + static_cast<size_t>(count) > parts) {
      made = false;
      break;
    }
    GEOSGeometry* shell = ring(k);
    bool turns = turned(shell, true);
    std::vector<GEOSGeometry*> holes;
    for (int i = 1; i < count; ++i) {
      holes.push_back(ring(k + static_cast<size_t>(i)));
      turns = turns || turned(holes.back(), false);
    }
    k += static_cast<size_t>(count);
    GEOSGeometry* polygon = PolygonOf(h, shell, holes);
    if (polygon) polygons.push_back(polygon);
    if (!polygon || turns) {
      made = false;
      break;
    }
  }
  if (!made) {
    for (GEOSGeometry* p : polygons) GEOSGeom_destroy_r(h, p);
    return false;
  }
  Geom all(Collection(h, GEOS_MULTIPOLYGON, polygons), GeomDeleter{h});
  return all && GEOSisValid_r(h, all.get()) == 1;
}

}  // namespace

bool WriteAreas(GEOSContextHandle_t h, const GEOSGeometry* g, ResultWriter& writer) {
  const size_t from = writer.Parts();
  writer.Rewind(from);
  if (!WriteResult(h, g, Take::Areas, writer)) return false;
  if (!writer.Moved() || WrittenAreasValid(h, g, writer.Written(), from)) return true;
  writer.Rewind(from);
  writer.SetExact(false);
  const bool written = WriteResult(h, g, Take::Areas, writer);
  writer.SetExact(true);
  return written;
}

bool WriteRoundedAreas(GEOSContextHandle_t h, const GEOSGeometry* floating, double gridSize, ResultWriter& writer) {
  Geom on(GEOSGeom_setPrecision_r(h, floating, gridSize, GEOS_PREC_NO_TOPO), GeomDeleter{h});
  if (!on) return false;
  const size_t from = writer.Parts();
  writer.Rewind(from);
  if (!WriteResult(h, on.get(), Take::Areas, writer)) return false;
  // One validity pass in the common case: of what was written.
  const bool moved = writer.Moved();
  if (moved ? WrittenAreasValid(h, on.get(), writer.Written(), from) : GEOSisValid_r(h, on.get()) == 1) return true;
  writer.Rewind(from);
  if (moved && GEOSisValid_r(h, on.get()) == 1) {
    writer.SetExact(false);
    const bool written = WriteResult(h, on.get(), Take::Areas, writer);
    writer.SetExact(true);
    return written;
  }
  Geom snapped(GEOSGeom_setPrecision_r(h, floating, gridSize, 0), GeomDeleter{h});
  return snapped && WriteAreas(h, snapped.get(), writer);
}

bool CollectLines(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<std::vector<double>>& pieces) {
  const int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_LINESTRING) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
    unsigned n = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &n)) return false;
    if (n < 2) return true;
    std::vector<double> xy(2 * static_cast<size_t>(n));
    if (!GEOSCoordSeq_copyToBuffer_r(h, seq, xy.data(), 0, 0)) return false;
    pieces.push_back(std::move(xy));
    return true;
  }
  if (IsCollection(type)) {
    const int n = GEOSGetNumGeometries_r(h, g);
    for (int i = 0; i < n; ++i)
      if (!CollectLines(h, GEOSGetGeometryN_r(h, g, i), pieces)) return false;
  }
  return true;
}

}  // namespace KOVA::qn
