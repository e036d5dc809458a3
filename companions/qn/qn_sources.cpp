// Inputs onto the grid and into GEOS, and results back: each result vertex's source on the
// inputs, with its coordinates, Z, M and ID restored or interpolated.
#include <algorithm>
#include <limits>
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

bool Place(const Grid& grid, const QN_Paths& s, bool rings, GridShape& out, bool tags) {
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
        if (tags) last.back() = i;
        continue;
      }
      xy.push_back(gx);
      xy.push_back(gy);
      if (tags) {
        first.push_back(i);
        last.push_back(i);
      }
    }
    size_t distinct = xy.size() / 2;
    if (rings) {
      if (distinct >= 2 && xy[0] == xy[xy.size() - 2] && xy[1] == xy[xy.size() - 1]) {
        --distinct;
      } else if (distinct > 0) {  // close it
        xy.push_back(xy[0]);
        xy.push_back(xy[1]);
        if (tags) {
          first.push_back(first[0]);
          last.push_back(first[0]);
        }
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
    if (tags) {
      out.first.push_back(std::move(first));
      out.last.push_back(std::move(last));
    }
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
  Box extent = Box::None();
  int32_t ordinal = 0;
  for (size_t k = 0; k < m_inputs.size(); ++k) {
    const GridShape& s = m_inputs[k].placed;
    for (size_t p = 0; p < s.parts.size(); ++p) {
      const auto& xy = s.parts[p];
      extent.Add(xy);
      const size_t edges = xy.size() / 2 > 0 ? xy.size() / 2 - 1 : 0;
      for (size_t i = 0; i < edges; i += c_ChunkEdges) {
        const size_t n = std::min(c_ChunkEdges, edges - i);
        Box box = Box::None();
        for (size_t v = i; v <= i + n; ++v) {
          box.x0 = std::min(box.x0, xy[2 * v]);
          box.x1 = std::max(box.x1, xy[2 * v]);
          box.y0 = std::min(box.y0, xy[2 * v + 1]);
          box.y1 = std::max(box.y1, xy[2 * v + 1]);
        }
        m_chunks.push_back({box, static_cast<int32_t>(k), static_cast<int32_t>(p), static_cast<int32_t>(i),
                            static_cast<int32_t>(n), ordinal + static_cast<int32_t>(i)});
      }
      ordinal += static_cast<int32_t>(edges);
    }
  }
  if (extent.x0 <= extent.x1) m_extent = extent;
  // Snap-rounding moves a crossing by up to half a cell's diagonal; without a grid, GEOS's
  // crossings are exact to a few ulps of the coordinates.
  const double size = std::max({std::fabs(m_extent.x0), std::fabs(m_extent.x1), std::fabs(m_extent.y0), std::fabs(m_extent.y1), 1.0});
  m_reach = m_grid.GridSize() > 0 ? 0.75 * m_grid.GridSize() : 1e-9 * size;
  // The chunks' boxes grown far beyond the rounding of a point's distance to an edge: a box's
  // distance then never exceeds the distance computed for an edge inside it.
  const double slack = 1e-9 * size;
  for (Chunk& c : m_chunks) c.box = {c.box.x0 - slack, c.box.y0 - slack, c.box.x1 + slack, c.box.y1 + slack};
}

bool Sources::OnEdge(double gx, double gy, int32_t only, QN_Source& source, double* dx, double* dy) {
  if (!m_built) BuildEdges();
  if (m_chunks.empty()) return false;
  struct Best {
    double d = INFINITY, t = 0;
    int32_t edge = -1, input = -1, part = 0, k = 0;  // edge: ordinal over all inputs' edges
  } near, any;
  auto consider = [&](const Chunk& c, int32_t j) {
    const int32_t e = c.first + j, input = c.input, k = c.k + j;
    const double* xy = m_inputs[static_cast<size_t>(input)].placed.parts[static_cast<size_t>(c.part)].data() + 2 * k;
    const double ex = xy[2] - xy[0], ey = xy[3] - xy[1];
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? ((gx - xy[0]) * ex + (gy - xy[1]) * ey) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = gx - (xy[0] + t * ex), py = gy - (xy[1] + t * ey);
    const double d = px * px + py * py;  // squared
    auto better = [&](const Best& b) {
      if (b.edge < 0) return true;
      return d < b.d || (d == b.d && (input < b.input || (input == b.input && e < b.edge)));
    };
    if (d <= m_reach * m_reach) {
      // within reach the lowest input wins, then the nearest edge
      const int32_t was = near.edge < 0 ? INT32_MAX : near.input;
      if (input < was || (input == was && better(near))) near = {d, t, e, input, c.part, k};
    }
    if (better(any)) any = {d, t, e, input, c.part, k};
  };
  auto far = [&](const Chunk& c) {  // squared distance to the chunk's box
    const double bx = std::max({0.0, c.box.x0 - gx, gx - c.box.x1}), by = std::max({0.0, c.box.y0 - gy, gy - c.box.y1});
    return bx * bx + by * by;
  };
  auto visit = [&](const Chunk& c) {
    for (int32_t j = 0; j < c.count; ++j) consider(c, j);
  };
  // The choice does not depend on the order edges are considered in (nor on an edge considered
  // twice). The first queries pass over chunks by their boxes: the nearest chunk first sets a
  // bound, then a chunk is passed over only where no edge of it can be within reach or nearer
  // than the best so far. Many queries pay for an index of the chunks.
  if (!m_indexed && ++m_scans > c_ScansBeforeIndex) {
    m_indexed = true;
    m_index.Build(m_chunks.size(), m_extent, [&](size_t c) { return m_chunks[c].box; });
  }
  if (m_indexed) {
    auto visitIndexed = [&](int32_t c) {
      const Chunk& chunk = m_chunks[static_cast<size_t>(c)];
      if (only < 0 || chunk.input == only) visit(chunk);
    };
    double r = m_reach;
    const double span = std::max(m_extent.x1 - m_extent.x0, m_extent.y1 - m_extent.y0) + std::hypot(gx - m_extent.x0, gy - m_extent.y0);
    for (;;) {
      m_index.Query({gx - r, gy - r, gx + r, gy + r}, visitIndexed);
      if (near.edge >= 0 || (any.edge >= 0 && any.d <= r * r) || r > 2 * span) break;
      r *= 4;
    }
  } else {
    size_t first = m_chunks.size();
    double closest = INFINITY;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
      const Chunk& c = m_chunks[i];
      if (only >= 0 && c.input != only) continue;
      const double d = far(c);
      if (first == m_chunks.size() || d < closest) {
        first = i;
        closest = d;
      }
    }
    if (first == m_chunks.size()) return false;
    visit(m_chunks[first]);
    const double reach2 = m_reach * m_reach;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
      const Chunk& c = m_chunks[i];
      if (i == first || (only >= 0 && c.input != only)) continue;
      const double d = far(c);
      if (d > reach2 && d > any.d) continue;
      visit(c);
    }
  }
  const Best& b = near.edge >= 0 ? near : any;
  if (b.edge < 0) return false;
  const GridShape& s = m_inputs[static_cast<size_t>(b.input)].placed;
  const size_t p = static_cast<size_t>(b.part), k = static_cast<size_t>(b.k);
  if (b.t >= 1) {
    source = {b.input, s.first[p][k + 1], 0.0};
  } else {
    source = {b.input, b.t > 0 ? s.last[p][k] : s.first[p][k], b.t};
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
  m_shift2 = 0;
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
    if (x != gx || y != gy) {
      m_moved = true;
      m_shift2 = std::max(m_shift2, (x - gx) * (x - gx) + (y - gy) * (y - gy));
    }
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

// Whether the rings written from part `from` on keep the grid's shape: each vertex went back to
// its exact coordinates in a straight line of at most `shift`, so an edge moved by no more.
// Where every two edges that share no vertex stay farther apart than twice the shift and no
// edge comes that near to its neighbour's far end, no two edges met on the way: the rings
// neither touched nor crossed, so the answer is valid as the grid's was, and a ring that never
// touched itself kept its turn. False where that is not sure (then validity decides).
bool KeepsGridShape(const QN_PathsResult& out, size_t from, double shift) {
  const size_t parts = out.partStarts.size(), n = out.xy.size() / 2;
  if (from >= parts) return true;
  const double* xy = out.xy.data();
  double big = 1;
  for (size_t i = 2 * static_cast<size_t>(out.partStarts[from]); i < 2 * n; ++i) big = std::max(big, std::fabs(xy[i]));
  if (!std::isfinite(big) || !std::isfinite(shift)) return false;
  // Far beyond the rounding of the distances and turns computed below.
  const double reach = 2 * shift + 1e-12 * big;
  struct Edge {
    uint32_t a;           // its first vertex; the second follows
    uint32_t ring, last;  // the ring's first and last edges
  };
  std::vector<Edge> edges;
  for (size_t k = from; k < parts; ++k) {
    const size_t begin = static_cast<size_t>(out.partStarts[k]);
    const size_t end = k + 1 < parts ? static_cast<size_t>(out.partStarts[k + 1]) : n;
    if (end < begin + 4 || xy[2 * begin] != xy[2 * end - 2] || xy[2 * begin + 1] != xy[2 * end - 1]) return false;
    for (size_t i = begin; i + 1 < end; ++i)
      edges.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(begin), static_cast<uint32_t>(end - 2)});
  }
  auto box = [&](size_t i, size_t j) {  // edges [i, j) grown by the reach
    Box b = Box::None();
    for (size_t e = i; e < j; ++e)
      for (uint32_t v = edges[e].a; v <= edges[e].a + 1; ++v) {
        b.x0 = std::min(b.x0, xy[2 * v]);
        b.x1 = std::max(b.x1, xy[2 * v]);
        b.y0 = std::min(b.y0, xy[2 * v + 1]);
        b.y1 = std::max(b.y1, xy[2 * v + 1]);
      }
    return Box{b.x0 - reach, b.y0 - reach, b.x1 + reach, b.y1 + reach};
  };
  // Squared distance of vertex p to edge e.
  auto toEdge = [&](uint32_t p, const Edge& e) {
    const double* a = xy + 2 * e.a;
    const double ex = a[2] - a[0], ey = a[3] - a[1], len2 = ex * ex + ey * ey;
    const double px = xy[2 * p] - a[0], py = xy[2 * p + 1] - a[1];
    const double t = len2 > 0 ? std::clamp((px * ex + py * ey) / len2, 0.0, 1.0) : 0.0;
    const double dx = px - t * ex, dy = py - t * ey;
    return dx * dx + dy * dy;
  };
  // Whether both ends of f lie strictly on one side of e's line, beyond the turn's rounding.
  auto oneSide = [&](const Edge& e, const Edge& f) {
    const double* a = xy + 2 * e.a;
    const double ux = a[2] - a[0], uy = a[3] - a[1];
    double sign = 0;
    for (uint32_t p = f.a; p <= f.a + 1; ++p) {
      const double vx = xy[2 * p] - a[0], vy = xy[2 * p + 1] - a[1];
      const double turn = ux * vy - uy * vx;
      const double error = 1e-14 * (std::fabs(ux * vy) + std::fabs(uy * vx) +
                                    big * (std::fabs(ux) + std::fabs(uy) + std::fabs(vx) + std::fabs(vy)));
      if (!(std::fabs(turn) > error) || turn * sign < 0) return false;
      sign = turn;
    }
    return true;
  };
  const double reach2 = reach * reach;
  auto apart = [&](const Edge& e, const Edge& f) {
    if (e.ring == f.ring && (e.a + 1 == f.a || f.a + 1 == e.a || (e.a == e.ring && f.a == e.last) ||
                             (f.a == f.ring && e.a == f.last))) {
      // Neighbours share a vertex: each one's far end stays off the other.
      const uint32_t eFar = e.a + 1 == f.a || (f.a == f.ring && e.a == f.last) ? e.a : e.a + 1;
      const uint32_t fFar = eFar == e.a ? f.a + 1 : f.a;
      return toEdge(eFar, f) > reach2 && toEdge(fFar, e) > reach2;
    }
    if (!oneSide(e, f) && !oneSide(f, e)) return false;
    return toEdge(f.a, e) > reach2 && toEdge(f.a + 1, e) > reach2 && toEdge(e.a, f) > reach2 && toEdge(e.a + 1, f) > reach2;
  };
  // Runs of consecutive edges in a packed tree of their boxes (a sweep along one axis turns
  // quadratic where the rings are long and narrow across it); of two runs whose boxes meet, the
  // edges that meet the other run's box are compared.
  constexpr size_t c_Run = 8;
  std::vector<Box> grown(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) grown[i] = box(i, i + 1);
  struct Run {
    size_t begin, end;
  };
  std::vector<Run> runs;
  std::vector<Box> runBoxes;
  for (size_t i = 0; i < edges.size(); i += c_Run) {
    const size_t j = std::min(edges.size(), i + c_Run);
    Box b = grown[i];
    for (size_t e = i + 1; e < j; ++e)
      b = {std::min(b.x0, grown[e].x0), std::min(b.y0, grown[e].y0), std::max(b.x1, grown[e].x1), std::max(b.y1, grown[e].y1)};
    runs.push_back({i, j});
    runBoxes.push_back(b);
  }
  PackedTree tree;
  tree.Build(runBoxes);
  std::vector<size_t> near;
  auto compare = [&](size_t r, size_t s) {
    near.clear();
    for (size_t j = runs[s].begin; j < runs[s].end; ++j)
      if (grown[j].Meets(runBoxes[r])) near.push_back(j);
    if (near.empty()) return true;
    for (size_t i = runs[r].begin; i < runs[r].end; ++i) {
      if (!grown[i].Meets(runBoxes[s])) continue;
      for (size_t j : near)
        if (grown[i].Meets(grown[j]) && !apart(edges[i], edges[j])) return false;
    }
    return true;
  };
  bool clear = true;
  for (size_t r = 0; clear && r < runs.size(); ++r) {
    for (size_t e = runs[r].begin; e < runs[r].end; ++e)
      for (size_t f = e + 1; f < runs[r].end; ++f)
        if (grown[e].Meets(grown[f]) && !apart(edges[e], edges[f])) return false;
    tree.Query(runBoxes[r], [&](int32_t s) {
      if (clear && static_cast<size_t>(s) > r && !compare(r, static_cast<size_t>(s))) clear = false;
    });
  }
  return clear;
}

// The rings of each polygon of g (counts), and whether the parts written from `from` on are as
// many and no two of their edges came within shift of each other.
bool RingsKeepGridShape(GEOSContextHandle_t h, const GEOSGeometry* g, const QN_PathsResult& out, size_t from,
                        double shift, std::vector<int>& counts) {
  RingCounts(h, g, counts);
  size_t rings = 0;
  for (int count : counts) rings += static_cast<size_t>(count);
  return rings == out.partStarts.size() - from && KeepsGridShape(out, from, shift);
}

// Whether the polygons written from part `from` on are valid in the coordinates they were given.
bool WrittenAreasValid(GEOSContextHandle_t h, const GEOSGeometry* g, const QN_PathsResult& out, size_t from,
                       double shift) {
  std::vector<int> counts;
  if (RingsKeepGridShape(h, g, out, from, shift, counts)) return true;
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

// Whether each ring written from part `from` on turns as it was written, beyond the rounding
// of its area: the first ring of each polygon (`counts` rings a polygon) clockwise, the others
// counter-clockwise.
bool TurnsAsWritten(const QN_PathsResult& out, size_t from, const std::vector<int>& counts) {
  const size_t parts = out.partStarts.size(), n = out.xy.size() / 2;
  const double* xy = out.xy.data();
  size_t k = from;
  for (int count : counts)
    for (int r = 0; r < count; ++r, ++k) {
      if (k >= parts) return false;
      const size_t begin = static_cast<size_t>(out.partStarts[k]);
      const size_t end = k + 1 < parts ? static_cast<size_t>(out.partStarts[k + 1]) : n;
      const double x0 = xy[2 * begin], y0 = xy[2 * begin + 1];
      double twice = 0, size = 0;
      for (size_t i = begin + 1; i + 1 < end; ++i) {
        const double ax = xy[2 * i] - x0, ay = xy[2 * i + 1] - y0;
        const double bx = xy[2 * i + 2] - x0, by = xy[2 * i + 3] - y0;
        twice += ax * by - bx * ay;
        size += std::fabs(ax * by) + std::fabs(bx * ay);
      }
      const double error = 4 * static_cast<double>(end - begin + 4) * std::numeric_limits<double>::epsilon() * size;
      if (!(r == 0 ? twice < -error : twice > error)) return false;
    }
  return k == parts;
}

// Whether the polygons written from part `from` on, each vertex at most `shift` from its place
// in a valid answer whose rounded form `on` was written, are valid: no two edges came near
// enough to meet on the way, and every ring still turns as written (the writer took the turns
// of `on`, not of the valid answer).
bool KeepsValidShape(GEOSContextHandle_t h, const GEOSGeometry* on, const QN_PathsResult& out, size_t from,
                     double shift) {
  std::vector<int> counts;
  return RingsKeepGridShape(h, on, out, from, shift, counts) && TurnsAsWritten(out, from, counts);
}

}  // namespace

bool WriteAreas(GEOSContextHandle_t h, const GEOSGeometry* g, ResultWriter& writer) {
  const size_t from = writer.Parts();
  writer.Rewind(from);
  if (!WriteResult(h, g, Take::Areas, writer)) return false;
  if (!writer.Moved() || WrittenAreasValid(h, g, writer.Written(), from, writer.Shift())) return true;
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
  // GEOS's floating answer is valid (its noding was validated). Rounding moved each vertex by at
  // most half a cell's diagonal, the restore by the writer's shift: where that brought no two
  // edges together, what was written is valid too, and no validity pass is needed.
  constexpr double c_halfDiagonal = 0.7072;
  if (KeepsValidShape(h, on.get(), writer.Written(), from, writer.Shift() + c_halfDiagonal * gridSize)) return true;
  // Else one validity pass: of what was written. The rounded form is not known valid, so the
  // shift pre-test (which takes the grid's answer for valid) is left out.
  const bool moved = writer.Moved();
  constexpr double c_unknown = std::numeric_limits<double>::infinity();
  if (moved ? WrittenAreasValid(h, on.get(), writer.Written(), from, c_unknown) : GEOSisValid_r(h, on.get()) == 1)
    return true;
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
