// Buffers of points, lines and areas over GEOS's parametrised buffer, united by the cascaded
// union when asked, and the edges of each result that are chords of one input vertex's circle
// marked as arc runs.
#include "qn/qn_buffer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "qn/qn_work.h"

using namespace KOVA::qn;

int32_t QN_Buffer_QuadrantSegments(double deviation, double distance) {
  const double r = std::fabs(distance);
  if (!(deviation > 0) || !(r > 0) || !std::isfinite(r)) return 1;
  const double ratio = std::min(1.0, deviation / r);
  const double angle = std::acos(1.0 - ratio);
  if (!(angle > 0)) return c_QN_MaxQuadrantSegments;
  const double segments = std::ceil(M_PI / (4.0 * angle));
  if (!(segments < c_QN_MaxQuadrantSegments)) return c_QN_MaxQuadrantSegments;
  return std::max<int32_t>(1, static_cast<int32_t>(segments));
}

namespace {

enum class BufferInput { Points, Lines, Areas, Mixed };

// A feature's own kind, else the call's; false for a kind the call does not take.
bool KindOf(BufferInput call, const QN_BufferFeature& f, BufferInput& kind) {
  if (f.kind == -1) {
    kind = call;
    return call != BufferInput::Mixed;
  }
  if (call != BufferInput::Mixed) {
    kind = call;
    const int32_t own = call == BufferInput::Points ? QN_SHAPE_POINTS : call == BufferInput::Lines ? QN_SHAPE_PATHS : QN_SHAPE_AREA;
    return f.kind == own;
  }
  if (f.kind == QN_SHAPE_POINTS) kind = BufferInput::Points;
  else if (f.kind == QN_SHAPE_PATHS) kind = BufferInput::Lines;
  else if (f.kind == QN_SHAPE_AREA) kind = BufferInput::Areas;
  else return false;
  return true;
}

bool BufferOptionsValid(BufferInput kind, const QN_BufferOptions& o) {
  if (!(o.deviation > 0) || !std::isfinite(o.deviation)) return false;
  if (o.unite != QN_BUFFER_UNION && o.unite != QN_BUFFER_NO_UNION) return false;
  if (o.explode != QN_BUFFER_EXPLODE && o.explode != QN_BUFFER_WHOLE) return false;
  if (kind == BufferInput::Lines || kind == BufferInput::Mixed) {
    if (o.side != QN_BUFFER_SIDE_RIGHT && o.side != QN_BUFFER_SIDE_LEFT && o.side != QN_BUFFER_BOTH_SIDES) return false;
    if (o.end != QN_BUFFER_END_FLAT && o.end != QN_BUFFER_END_ROUND) return false;
  }
  if ((kind == BufferInput::Areas || kind == BufferInput::Mixed) && o.outside != QN_BUFFER_OUTSIDE_ONLY &&
      o.outside != QN_BUFFER_FULL_AREA)
    return false;
  return true;
}

double BufferDistanceOf(const QN_BufferOptions& o, const QN_BufferFeature& f) {
  return std::isnan(o.distance) ? f.distance : o.distance;
}

// Points: every vertex a part of its own, on the grid.
bool PlacePoints(const Grid& grid, const QN_Paths& s, GridShape& out) {
  for (int32_t i = 0; i < s.pointCount; ++i) {
    double gx, gy;
    if (!grid.Place(s.xy[2 * i], s.xy[2 * i + 1], gx, gy)) return false;
    out.parts.push_back({gx, gy});
    out.first.push_back({i});
    out.last.push_back({i});
  }
  return true;
}

GEOSGeometry* PointsOf(GEOSContextHandle_t h, const GridShape& s) {
  std::vector<GEOSGeometry*> points;
  points.reserve(s.parts.size());
  for (const auto& xy : s.parts) points.push_back(GEOSGeom_createPointFromXY_r(h, xy[0], xy[1]));
  return Collection(h, GEOS_MULTIPOINT, points);
}

struct ParamsDeleter {
  GEOSContextHandle_t h;
  void operator()(GEOSBufferParams* p) const {
    if (p) GEOSBufferParams_destroy_r(h, p);
  }
};

// One feature's buffer (null when GEOS fails); its input geometry on the grid.
GEOSGeometry* BufferOfFeature(GEOSContextHandle_t h, BufferInput kind, const Grid& grid, const GridShape& placed,
                              double distance, const QN_BufferOptions& o) {
  if (placed.parts.empty()) return GEOSGeom_createEmptyPolygon_r(h);
  Geom input(nullptr, GeomDeleter{h});
  if (kind == BufferInput::Points) {
    input.reset(PointsOf(h, placed));
  } else if (kind == BufferInput::Lines) {
    input.reset(Lines(h, placed));
  } else {
    input.reset(Areas(h, placed));
    if (input && GEOSisValid_r(h, input.get()) != 1) input.reset(ValidAreas(h, grid, placed));
  }
  if (!input) return nullptr;
  std::unique_ptr<GEOSBufferParams, ParamsDeleter> params(GEOSBufferParams_create_r(h), ParamsDeleter{h});
  if (!params) return nullptr;
  bool single = false;
  double d = distance;
  if (kind == BufferInput::Lines && o.side != QN_BUFFER_BOTH_SIDES) {
    // GEOS grows a single side to the left for a positive distance; ours is the right.
    single = true;
    if (o.side == QN_BUFFER_SIDE_RIGHT) d = -d;
  }
  const int cap = kind == BufferInput::Lines && o.end == QN_BUFFER_END_FLAT ? GEOSBUF_CAP_FLAT : GEOSBUF_CAP_ROUND;
  if (!GEOSBufferParams_setEndCapStyle_r(h, params.get(), cap) ||
      !GEOSBufferParams_setJoinStyle_r(h, params.get(), GEOSBUF_JOIN_ROUND) ||
      !GEOSBufferParams_setQuadrantSegments_r(h, params.get(), QN_Buffer_QuadrantSegments(o.deviation, distance)) ||
      !GEOSBufferParams_setSingleSided_r(h, params.get(), single ? 1 : 0))
    return nullptr;
  Geom buffer(GEOSBufferWithParams_r(h, input.get(), params.get(), d), GeomDeleter{h});
  if (!buffer) return nullptr;
  if (kind == BufferInput::Areas && o.outside == QN_BUFFER_OUTSIDE_ONLY && distance > 0 &&
      GEOSisEmpty_r(h, buffer.get()) == 0)
    return GEOSDifference_r(h, buffer.get(), input.get());
  return buffer.release();
}

// The polygons of g, copied one by one (explode) or as one multipolygon.
bool PolygonsOf(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<GEOSGeometry*>& out) {
  const int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(h, g) == 1) return true;
    GEOSGeometry* copy = GEOSGeom_clone_r(h, g);
    if (!copy) return false;
    out.push_back(copy);
    return true;
  }
  if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int n = GEOSGetNumGeometries_r(h, g);
    for (int i = 0; i < n; ++i)
      if (!PolygonsOf(h, GEOSGetGeometryN_r(h, g, i), out)) return false;
  }
  return true;
}

// The circles of the input vertices, found by place: a hash of square cells as wide as twice
// the largest radius, so that a query near a circle looks at no more than four cells, however
// the vertices spread.
class ArcCentres {
 public:
  ArcCentres(const QN_BufferFeature* features, const std::vector<double>& radii, const std::vector<RunInput>& runs) {
    for (size_t f = 0; f < runs.size(); ++f) {
      const QN_Paths& s = features[f].shape;
      const double r = std::fabs(radii[f]);
      if (!(r > 0)) continue;
      for (const auto& part : runs[f].placed.first)
        for (int32_t v : part) m_centres.push_back({s.xy[2 * v], s.xy[2 * v + 1], r});
    }
    for (const auto& c : m_centres) m_reach = std::max(m_reach, c.radius);
    m_cell = 2 * m_reach;
    m_cells.reserve(m_centres.size());
    for (size_t i = 0; i < m_centres.size(); ++i)
      m_cells.emplace_back(KeyOf(CellOf(m_centres[i].x), CellOf(m_centres[i].y)), static_cast<int32_t>(i));
    std::sort(m_cells.begin(), m_cells.end());
    // Each key's run of entries found by an open-addressed table of twice the keys or more.
    size_t keys = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) keys += i == 0 || m_cells[i].first != m_cells[i - 1].first;
    size_t slots = 16;
    while (slots < 2 * keys) slots *= 2;
    m_mask = slots - 1;
    m_slots.assign(slots, Slot{});
    for (size_t b = 0; b < m_cells.size();) {
      size_t e = b + 1;
      while (e < m_cells.size() && m_cells[e].first == m_cells[b].first) ++e;
      size_t at = SlotOf(m_cells[b].first);
      while (m_slots[at].end != 0) at = (at + 1) & m_mask;
      m_slots[at] = {m_cells[b].first, static_cast<uint32_t>(b), static_cast<uint32_t>(e)};
      b = e;
    }
  }
  bool Empty() const { return m_centres.empty(); }
  const QN_BufferCentre& operator[](size_t i) const { return m_centres[i]; }

  // The lowest centre whose circle the edge (a, b) is a chord of, -1 when none. Both ends on
  // the circle, or inside it by no more than a chord's sag (a crossing of two outlines lies on
  // their chords), and the edge's middle within the deviation of the circle (a flat end's
  // diameter is no chord).
  int64_t ChordOf(double ax, double ay, double bx, double by, double deviation) const {
    if (m_centres.empty()) return -1;
    const double reach = m_reach * (1 + 1e-9) + deviation;
    int64_t best = -1;
    auto consider = [&](int32_t k) {
      if (best >= 0 && k >= best) return;
      const QN_BufferCentre& c = m_centres[static_cast<size_t>(k)];
      const double eps = 1e-12 * (c.radius + std::fabs(c.x) + std::fabs(c.y));
      const double sag = std::min(1.05 * deviation, 0.5 * c.radius) + eps;
      const double outer = (c.radius + eps) * (c.radius + eps), inner = std::max(0.0, c.radius - sag);
      auto on = [&](double x, double y) {
        const double d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
        return d2 <= outer && d2 >= inner * inner;
      };
      if (!on(ax, ay) || !on(bx, by)) return;
      if (c.radius - std::hypot(0.5 * (ax + bx) - c.x, 0.5 * (ay + by) - c.y) > sag) return;
      best = k;
    };
    const int64_t x0 = CellOf(ax - reach), x1 = CellOf(ax + reach), y0 = CellOf(ay - reach), y1 = CellOf(ay + reach);
    if (x1 - x0 > 2 || y1 - y0 > 2) {  // a deviation far beyond the radius: every centre
      for (size_t k = 0; k < m_centres.size(); ++k) consider(static_cast<int32_t>(k));
      return best;
    }
    // An outline's consecutive edges mostly fall in the same cells: their centres, ascending,
    // are gathered once per window, and the first that fits is the lowest.
    const int64_t window[4] = {x0, x1, y0, y1};
    if (!std::equal(window, window + 4, m_window)) {
      m_candidates.clear();
      for (int64_t x = x0; x <= x1; ++x)
        for (int64_t y = y0; y <= y1; ++y) {
          const uint64_t key = KeyOf(x, y);
          for (size_t at = SlotOf(key); m_slots[at].end != 0; at = (at + 1) & m_mask) {
            if (m_slots[at].key != key) continue;
            for (uint32_t i = m_slots[at].begin; i < m_slots[at].end; ++i) m_candidates.push_back(m_cells[i].second);
            break;
          }
        }
      // Cells sharing a key were gathered once for each.
      std::sort(m_candidates.begin(), m_candidates.end());
      m_candidates.erase(std::unique(m_candidates.begin(), m_candidates.end()), m_candidates.end());
      std::copy(window, window + 4, m_window);
    }
    for (int32_t k : m_candidates) {
      consider(k);
      if (best >= 0) break;
    }
    return best;
  }

 private:
  int64_t CellOf(double v) const {
    const double c = std::floor(v / m_cell);
    return c > 4e18 ? INT64_MAX / 2 : c < -4e18 ? INT64_MIN / 2 : static_cast<int64_t>(c);
  }
  // Cells that share a key are only looked at together.
  static uint64_t KeyOf(int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(y) + 0x7F4A7C159E3779B9ull);
  }
  std::vector<QN_BufferCentre> m_centres;
  size_t SlotOf(uint64_t key) const { return static_cast<size_t>((key ^ (key >> 31)) * 0xBF58476D1CE4E5B9ull >> 20) & m_mask; }

  // A key and its entries [begin, end) of m_cells; end 0: a free slot.
  struct Slot {
    uint64_t key = 0;
    uint32_t begin = 0, end = 0;
  };
  std::vector<std::pair<uint64_t, int32_t>> m_cells;  // sorted by key
  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  double m_reach = 0, m_cell = 1;
  // The last window of cells looked at and its centres (one outline is marked at a time).
  mutable int64_t m_window[4] = {1, 0, 1, 0};
  mutable std::vector<int32_t> m_candidates;
};

// The meeting point of two circles nearest to (x, y); false when they do not meet.
bool CircleCrossing(const QN_BufferCentre& a, const QN_BufferCentre& b, double& x, double& y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0) || d > a.radius + b.radius || d < std::fabs(a.radius - b.radius)) return false;
  const double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2 * d);
  const double across = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
  const double mx = a.x + along * dx / d, my = a.y + along * dy / d;
  const double px = -dy / d * across, py = dx / d * across;
  const double x1 = mx + px, y1 = my + py, x2 = mx - px, y2 = my - py;
  const bool first = std::hypot(x1 - x, y1 - y) <= std::hypot(x2 - x, y2 - y);
  x = first ? x1 : x2;
  y = first ? y1 : y2;
  return true;
}

// Marks the arc runs of a written result; a vertex where two runs of different circles meet
// moves onto their exact crossing (GEOS put it where the chords cross).
void MarkArcs(const ArcCentres& centres, double deviation, QN_BufferShape& out) {
  QN_PathsResult& s = out.shape;
  const size_t n = s.xy.size() / 2;
  out.arc.assign(n, 0);
  if (centres.Empty()) return;
  std::unordered_map<int64_t, int32_t> local;  // centre index -> 1 + its index in out.centres
  auto wordOf = [&](int64_t k) {
    const auto [at, added] = local.try_emplace(k, static_cast<int32_t>(out.centres.size()) + 1);
    if (added) out.centres.push_back(centres[static_cast<size_t>(k)]);
    return at->second;
  };
  for (size_t p = 0; p < s.partStarts.size(); ++p) {
    const size_t begin = static_cast<size_t>(s.partStarts[p]);
    const size_t end = p + 1 < s.partStarts.size() ? static_cast<size_t>(s.partStarts[p + 1]) : n;
    for (size_t i = begin; i + 1 < end; ++i) {
      const int64_t k = centres.ChordOf(s.xy[2 * i], s.xy[2 * i + 1], s.xy[2 * i + 2], s.xy[2 * i + 3], deviation);
      if (k >= 0) out.arc[i] = wordOf(k);
    }
    if (end - begin < 3) continue;
    // A ring's vertex i closes edge i - 1 (the first closes the last edge).
    for (size_t i = begin; i + 1 < end; ++i) {
      const int32_t in = out.arc[i == begin ? end - 2 : i - 1], from = out.arc[i];
      if (in == 0 || from == 0 || in == from) continue;
      double x = s.xy[2 * i], y = s.xy[2 * i + 1];
      if (!CircleCrossing(out.centres[static_cast<size_t>(in - 1)], out.centres[static_cast<size_t>(from - 1)], x, y))
        continue;
      s.xy[2 * i] = x;
      s.xy[2 * i + 1] = y;
      if (i == begin) {
        s.xy[2 * (end - 1)] = x;
        s.xy[2 * (end - 1) + 1] = y;
      }
    }
  }
}

QN_Status RunBuffers(void* context, BufferInput call, const QN_Grid& grid, const QN_BufferFeature* features,
                     int32_t count, const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                     std::vector<int32_t>* emptyIds) {
  if (!results || count < 0 || (count > 0 && !features) || !BufferOptionsValid(call, options)) return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    const Grid g(grid);
    const size_t n = static_cast<size_t>(count);
    std::vector<RunInput> runs(n);
    std::vector<double> radii(n);
    std::vector<BufferInput> kinds(n);
    for (size_t i = 0; i < n; ++i) {
      if (!WellFormed(features[i].shape) || !KindOf(call, features[i], kinds[i])) return QN_BadInput;
      radii[i] = BufferDistanceOf(options, features[i]);
      if (!std::isfinite(radii[i])) return QN_BadInput;
      runs[i].paths = &features[i].shape;
      runs[i].rings = kinds[i] == BufferInput::Areas;
      const bool placed = kinds[i] == BufferInput::Points
                              ? PlacePoints(g, features[i].shape, runs[i].placed)
                              : Place(g, features[i].shape, runs[i].rings, runs[i].placed);
      if (!placed) return QN_BadInput;
    }

    // Each feature's buffer; empty ones reported.
    std::vector<Geom> buffers;
    buffers.reserve(n);
    std::vector<int32_t> empty;
    for (size_t i = 0; i < n; ++i) {
      buffers.emplace_back(BufferOfFeature(h, kinds[i], g, runs[i].placed, radii[i], options), GeomDeleter{h});
      if (!buffers.back()) return QN_TopologyFailure;
      if (GEOSisEmpty_r(h, buffers.back().get()) == 1) {
        empty.push_back(features[i].id);
        buffers.back().reset();
      }
      if (options.progress) {
        const QN_Status st = options.progress(options.user, static_cast<int32_t>(i + 1), count);
        if (st.code != 0) return st;
      }
    }

    // What goes out: (feature, geometry) pairs.
    std::vector<std::pair<int32_t, Geom>> answers;
    if (options.unite == QN_BUFFER_UNION) {
      std::vector<GEOSGeometry*> polygons;
      int32_t only = -1, present = 0;
      for (size_t i = 0; i < n; ++i)
        if (buffers[i]) {
          ++present;
          only = static_cast<int32_t>(i);
          if (!PolygonsOf(h, buffers[i].get(), polygons)) {
            for (GEOSGeometry* p : polygons) GEOSGeom_destroy_r(h, p);
            return QN_TopologyFailure;
          }
        }
      if (present > 0) {
        Geom all(Collection(h, GEOS_MULTIPOLYGON, polygons), GeomDeleter{h});
        if (!all) return QN_TopologyFailure;
        Geom united(GEOSUnaryUnion_r(h, all.get()), GeomDeleter{h});
        if (!united) return QN_TopologyFailure;
        answers.emplace_back(present == 1 ? only : -1, std::move(united));
      }
    } else {
      for (size_t i = 0; i < n; ++i)
        if (buffers[i]) answers.emplace_back(static_cast<int32_t>(i), std::move(buffers[i]));
    }
    if (options.explode == QN_BUFFER_EXPLODE) {
      std::vector<std::pair<int32_t, Geom>> pieces;
      for (auto& [feature, geometry] : answers) {
        std::vector<GEOSGeometry*> polygons;
        if (!PolygonsOf(h, geometry.get(), polygons)) {
          for (GEOSGeometry* p : polygons) GEOSGeom_destroy_r(h, p);
          return QN_TopologyFailure;
        }
        for (GEOSGeometry* p : polygons) pieces.emplace_back(feature, Geom(p, GeomDeleter{h}));
      }
      answers = std::move(pieces);
    }

    std::vector<QN_BufferShape> out(answers.size());
    // Only one-sided, flat-ended and outside-only outlines can pass through input vertices
    // (whose exact coordinates they then take back); a round outline on both sides keeps |d|
    // from every input, so the table of input vertices would answer no lookup.
    const bool throughInputs = options.outside == QN_BUFFER_OUTSIDE_ONLY || options.side != QN_BUFFER_BOTH_SIDES ||
                               options.end != QN_BUFFER_END_ROUND;
    const std::vector<RunInput> noInputs;
    Sources sources(g, throughInputs ? runs : noInputs);
    const ArcCentres centres(features, radii, runs);
    for (size_t k = 0; k < answers.size(); ++k) {
      out[k].feature = answers[k].first;
      ResultWriter writer(h, g, sources, out[k].shape, false);
      if (!WriteResult(h, answers[k].second.get(), Take::Areas, writer)) return QN_TopologyFailure;
      // Buffers carry no Z, M or ID, nor sources.
      out[k].shape.z.clear();
      out[k].shape.m.clear();
      out[k].shape.id.clear();
      MarkArcs(centres, options.deviation, out[k]);
    }
    *results = std::move(out);
    if (emptyIds) *emptyIds = std::move(empty);
    return QN_Success;
  });
}

}  // namespace

QN_Status QN_Buffer_Points(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                           const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                           std::vector<int32_t>* emptyIds) {
  return RunBuffers(context, BufferInput::Points, grid, features, count, options, results, emptyIds);
}

QN_Status QN_Buffer_Lines(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                          const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                          std::vector<int32_t>* emptyIds) {
  return RunBuffers(context, BufferInput::Lines, grid, features, count, options, results, emptyIds);
}

QN_Status QN_Buffer_Areas(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                          const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                          std::vector<int32_t>* emptyIds) {
  return RunBuffers(context, BufferInput::Areas, grid, features, count, options, results, emptyIds);
}

QN_Status QN_Buffer_Mixed(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                          const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                          std::vector<int32_t>* emptyIds) {
  return RunBuffers(context, BufferInput::Mixed, grid, features, count, options, results, emptyIds);
}
