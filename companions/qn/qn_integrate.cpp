// Integration of areas and paths within a tolerance: vertices clustered and snapped together,
// clusters near other segments made vertices of them, crossings of the snapped segments made
// vertices of both sides.
#include <algorithm>
#include <numeric>

#include "qn/qn_graph.h"
#include "qn/qn_work.h"

using namespace KOVA::qn;

namespace {

// A grid vertex of an input: its input, part and index among the part's grid points.
struct At {
  int32_t input, part, k;
};

// A vertex of an integrated part: a cluster (its first vertex's id) or a crossing (cluster -1).
struct OutPoint {
  int32_t cluster = -1;
  double x = 0, y = 0;  // grid coordinates
  int32_t own = -1;     // the last grid vertex of the own part that it stands for; -1 inserted
};

struct OutPart {
  int32_t input, part;
  std::vector<OutPoint> points;  // a ring without its closing point
  bool ring;
};

class UnionFind {
 public:
  explicit UnionFind(size_t n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), int32_t{0}); }
  int32_t Root(int32_t i) {
    while (m_parent[static_cast<size_t>(i)] != i) i = m_parent[static_cast<size_t>(i)] = m_parent[static_cast<size_t>(m_parent[static_cast<size_t>(i)])];
    return i;
  }
  // The lower id is the root: a cluster's root is its first vertex.
  void Join(int32_t a, int32_t b) {
    a = Root(a);
    b = Root(b);
    if (a != b) m_parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
  }

 private:
  std::vector<int32_t> m_parent;
};

// An insertion into segment j of a part: at ratio t, the point.
struct Insert {
  size_t part;
  size_t j;
  double t;
  OutPoint point;
};

double Ratio(double ax, double ay, double bx, double by, double px, double py, double& d2) {
  const double ex = bx - ax, ey = by - ay, len2 = ex * ex + ey * ey;
  double t = len2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = px - (ax + t * ex), dy = py - (ay + t * ey);
  d2 = dx * dx + dy * dy;
  return t;
}

// The segments of the parts (part, j: points j and j + 1, a ring's last back to its first),
// each with its box.
struct Segments {
  std::vector<std::pair<size_t, size_t>> items;
  std::vector<Box> boxes;
  Box extent = Box::None();
  void Build(const std::vector<OutPart>& parts) {
    items.clear();
    boxes.clear();
    extent = Box::None();
    for (size_t p = 0; p < parts.size(); ++p) {
      const auto& pts = parts[p].points;
      const size_t n = pts.size();
      const size_t segments = parts[p].ring ? n : (n > 0 ? n - 1 : 0);
      for (size_t j = 0; j < segments; ++j) {
        const OutPoint& a = pts[j];
        const OutPoint& b = pts[(j + 1) % n];
        items.emplace_back(p, j);
        const Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        boxes.push_back(box);
        extent = {std::min(extent.x0, box.x0), std::min(extent.y0, box.y0), std::max(extent.x1, box.x1),
                  std::max(extent.y1, box.y1)};
      }
    }
  }
};

// Applies the insertions (sorted by part, segment and ratio; repeats of one point dropped).
void Apply(std::vector<OutPart>& parts, std::vector<Insert>& inserts) {
  if (inserts.empty()) return;
  std::sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) {
    if (a.part != b.part) return a.part < b.part;
    if (a.j != b.j) return a.j < b.j;
    return a.t < b.t;
  });
  size_t at = 0;
  for (size_t p = 0; p < parts.size() && at < inserts.size(); ++p) {
    if (inserts[at].part != p) continue;
    std::vector<OutPoint> made;
    const auto& pts = parts[p].points;
    made.reserve(pts.size() + 8);
    for (size_t j = 0; j < pts.size(); ++j) {
      made.push_back(pts[j]);
      for (; at < inserts.size() && inserts[at].part == p && inserts[at].j == j; ++at) {
        const OutPoint& q = inserts[at].point;
        const OutPoint& last = made.back();
        if (last.x == q.x && last.y == q.y) continue;
        const OutPoint& next = pts[(j + 1) % pts.size()];
        if (next.x == q.x && next.y == q.y) continue;
        made.push_back(q);
      }
    }
    parts[p].points = std::move(made);
  }
}

}  // namespace

QN_Status QN_Graph_Integrate(void* context, const QN_Grid& grid, const QN_Paths* inputs, const int32_t* kinds,
                             int32_t count, double tolerance, std::vector<QN_PathsResult>* results,
                             std::vector<uint8_t>* changed) {
  if (!results || !changed || count < 0 || (count > 0 && (!inputs || !kinds))) return QN_BadInput;
  for (int32_t i = 0; i < count; ++i)
    if (kinds[i] != QN_SHAPE_AREA && kinds[i] != QN_SHAPE_PATHS) return QN_BadInput;
  if (!(tolerance >= 0) || !std::isfinite(tolerance)) return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    const size_t n = static_cast<size_t>(count);
    for (size_t i = 0; i < n; ++i)
      if (!WellFormed(inputs[i])) return QN_BadInput;
    const Grid g(grid);
    std::vector<RunInput> runs(n);
    for (size_t i = 0; i < n; ++i) {
      runs[i].paths = &inputs[i];
      runs[i].rings = kinds[i] == QN_SHAPE_AREA;
      if (!Place(g, inputs[i], runs[i].rings, runs[i].placed)) return QN_BadInput;
    }

    // Every grid vertex once (a ring's closing point is its first).
    std::vector<At> vertices;
    std::vector<std::vector<int32_t>> idOf(n);  // per input: the first id of each part
    for (size_t i = 0; i < n; ++i) {
      const GridShape& s = runs[i].placed;
      for (size_t p = 0; p < s.parts.size(); ++p) {
        idOf[i].push_back(static_cast<int32_t>(vertices.size()));
        const size_t points = s.parts[p].size() / 2 - (runs[i].rings ? 1 : 0);
        for (size_t k = 0; k < points; ++k)
          vertices.push_back({static_cast<int32_t>(i), static_cast<int32_t>(p), static_cast<int32_t>(k)});
      }
    }
    if (vertices.size() > static_cast<size_t>(INT32_MAX) / 2) return QN_OutOfMemory;
    auto xyOf = [&](const At& a) {
      return runs[static_cast<size_t>(a.input)].placed.parts[static_cast<size_t>(a.part)].data() + 2 * a.k;
    };

    // Clusters: a hash of cells one tolerance wide, each vertex joined to those within the
    // tolerance in its cell and the eight around it (without a tolerance: equal points).
    UnionFind clusters(vertices.size());
    {
      const double cell = tolerance > 0 ? tolerance : 0;
      std::unordered_map<Key, int32_t, KeyHash> heads;
      heads.reserve(vertices.size());
      std::vector<int32_t> next(vertices.size(), -1);
      auto keyOf = [&](const double* xy) {
        if (cell > 0)
          return Key{static_cast<int64_t>(std::floor(xy[0] / cell)), static_cast<int64_t>(std::floor(xy[1] / cell))};
        return g.KeyOf(xy[0], xy[1]);
      };
      const double t2 = tolerance * tolerance;
      for (size_t v = 0; v < vertices.size(); ++v) {
        const double* xy = xyOf(vertices[v]);
        const Key key = keyOf(xy);
        const int64_t reach = cell > 0 ? 1 : 0;
        for (int64_t dx = -reach; dx <= reach; ++dx)
          for (int64_t dy = -reach; dy <= reach; ++dy) {
            const auto found = heads.find(Key{key.x + dx, key.y + dy});
            if (found == heads.end()) continue;
            for (int32_t w = found->second; w >= 0; w = next[static_cast<size_t>(w)]) {
              const double* other = xyOf(vertices[static_cast<size_t>(w)]);
              const double ex = other[0] - xy[0], ey = other[1] - xy[1];
              if (ex * ex + ey * ey <= t2) clusters.Join(static_cast<int32_t>(v), w);
            }
          }
        int32_t& head = heads.try_emplace(key, -1).first->second;
        next[v] = head;
        head = static_cast<int32_t>(v);
      }
    }

    // The snapped parts: each vertex its cluster's, repeats dropped.
    std::vector<OutPart> parts;
    std::vector<std::vector<int32_t>> partOf(n);  // per input and part: its index in parts, -1 dropped
    for (size_t i = 0; i < n; ++i) {
      const GridShape& s = runs[i].placed;
      partOf[i].assign(s.parts.size(), -1);
      for (size_t p = 0; p < s.parts.size(); ++p) {
        OutPart part{static_cast<int32_t>(i), static_cast<int32_t>(p), {}, runs[i].rings};
        const size_t points = s.parts[p].size() / 2 - (runs[i].rings ? 1 : 0);
        for (size_t k = 0; k < points; ++k) {
          const int32_t c = clusters.Root(idOf[i][p] + static_cast<int32_t>(k));
          if (!part.points.empty() && part.points.back().cluster == c) {
            part.points.back().own = static_cast<int32_t>(k);
            continue;
          }
          const double* xy = xyOf(vertices[static_cast<size_t>(c)]);
          part.points.push_back({c, xy[0], xy[1], static_cast<int32_t>(k)});
        }
        if (part.ring && part.points.size() > 1 && part.points.front().cluster == part.points.back().cluster)
          part.points.pop_back();
        if (part.points.size() < (part.ring ? 3u : 2u)) continue;
        partOf[i][p] = static_cast<int32_t>(parts.size());
        parts.push_back(std::move(part));
      }
    }

    // Clusters within the tolerance of a segment's interior become its vertices.
    Segments segs;
    BucketGrid index;
    auto indexSegments = [&]() {
      segs.Build(parts);
      index.Build(segs.items.size(), segs.extent, [&](size_t e) { return segs.boxes[e]; });
    };
    std::vector<Insert> inserts;
    if (tolerance > 0) {
      indexSegments();
      std::vector<uint8_t> seen(vertices.size(), 0);
      const double t2 = tolerance * tolerance;
      for (size_t v = 0; v < vertices.size(); ++v) {
        const int32_t c = clusters.Root(static_cast<int32_t>(v));
        if (seen[static_cast<size_t>(c)]) continue;
        seen[static_cast<size_t>(c)] = 1;
        const double* xy = xyOf(vertices[static_cast<size_t>(c)]);
        index.Query({xy[0] - tolerance, xy[1] - tolerance, xy[0] + tolerance, xy[1] + tolerance}, [&](int32_t e) {
          const auto [p, j] = segs.items[static_cast<size_t>(e)];
          const auto& pts = parts[p].points;
          const OutPoint& a = pts[j];
          const OutPoint& b = pts[(j + 1) % pts.size()];
          if (a.cluster == c || b.cluster == c) return;
          double d2 = 0;
          const double t = Ratio(a.x, a.y, b.x, b.y, xy[0], xy[1], d2);
          if (t <= 0 || t >= 1 || d2 > t2) return;
          inserts.push_back({p, j, t, OutPoint{c, xy[0], xy[1], -1}});
        });
      }
      Apply(parts, inserts);
    }

    // Crossings of the snapped segments: the nodes GEOS's noding gives that are no vertex.
    {
      std::vector<GEOSGeometry*> lines;
      lines.reserve(parts.size());
      std::vector<double> xy;
      for (const OutPart& part : parts) {
        xy.clear();
        for (const OutPoint& q : part.points) {
          xy.push_back(q.x);
          xy.push_back(q.y);
        }
        if (part.ring) {
          xy.push_back(part.points[0].x);
          xy.push_back(part.points[0].y);
        }
        GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
        lines.push_back(seq ? GEOSGeom_createLineString_r(h, seq) : nullptr);
      }
      Geom all(Collection(h, GEOS_MULTILINESTRING, lines), GeomDeleter{h});
      if (!all) return QN_TopologyFailure;
      Geom noded(parts.empty() ? nullptr : GEOSNode_r(h, all.get()), GeomDeleter{h});
      if (!parts.empty() && !noded) return QN_TopologyFailure;
      std::unordered_map<Key, char, KeyHash> places;
      auto placeKey = [](double x, double y) {
        Key k;
        std::memcpy(&k.x, &x, 8);
        std::memcpy(&k.y, &y, 8);
        return k;
      };
      for (const OutPart& part : parts)
        for (const OutPoint& q : part.points) places.emplace(placeKey(q.x, q.y), 1);
      std::vector<std::pair<double, double>> nodes;
      const int lineCount = noded ? GEOSGetNumGeometries_r(h, noded.get()) : 0;
      for (int i = 0; i < lineCount; ++i) {
        const GEOSGeometry* line = GEOSGetGeometryN_r(h, noded.get(), i);
        const GEOSCoordSequence* seq = line ? GEOSGeom_getCoordSeq_r(h, line) : nullptr;
        unsigned size = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &size)) return QN_TopologyFailure;
        for (unsigned at : {0u, size - 1}) {
          if (size == 0) break;
          double x = 0, y = 0;
          if (!GEOSCoordSeq_getXY_r(h, seq, at, &x, &y)) return QN_TopologyFailure;
          if (places.emplace(placeKey(x, y), 1).second) nodes.emplace_back(x, y);
        }
      }
      if (!nodes.empty()) {
        indexSegments();
        const double scale = std::max({std::fabs(segs.extent.x0), std::fabs(segs.extent.x1), std::fabs(segs.extent.y0),
                                       std::fabs(segs.extent.y1), 1.0});
        const double reach = 1e-9 * scale;
        const double size = g.GridSize();
        inserts.clear();
        for (const auto& node : nodes) {
          // Named copies: a lambda below captures them, which a structured binding cannot be.
          const double x = node.first, y = node.second;
          // On the grid, as snap-rounding places a crossing.
          const double units = g.Raw().units;
          const double rx = size > 0 ? std::nearbyint(x * units) / units : x;
          const double ry = size > 0 ? std::nearbyint(y * units) / units : y;
          index.Query({x - reach, y - reach, x + reach, y + reach}, [&](int32_t e) {
            const auto [p, j] = segs.items[static_cast<size_t>(e)];
            const auto& pts = parts[p].points;
            const OutPoint& a = pts[j];
            const OutPoint& b = pts[(j + 1) % pts.size()];
            double d2 = 0;
            const double t = Ratio(a.x, a.y, b.x, b.y, x, y, d2);
            if (t <= 0 || t >= 1 || d2 > reach * reach) return;
            inserts.push_back({p, j, t, OutPoint{-1, rx, ry, -1}});
          });
        }
        Apply(parts, inserts);
      }
    }

    // Each part written back: a cluster's vertex takes its first vertex's exact coordinates and
    // values (its own where it is that vertex), a new point its place on its own input's edge.
    Sources sources(g, runs);
    std::vector<QN_PathsResult> made(n);
    std::vector<uint8_t> differs(n, 0);
    for (size_t i = 0; i < n; ++i) {
      QN_PathsResult& out = made[i];
      const QN_Paths& in = inputs[i];
      const GridShape& s = runs[i].placed;
      for (size_t p = 0; p < s.parts.size(); ++p) {
        const int32_t at = partOf[i][p];
        if (at < 0) continue;
        const OutPart& part = parts[static_cast<size_t>(at)];
        out.partStarts.push_back(static_cast<int32_t>(out.xy.size() / 2));
        // The own grid edge a new point lies on: the one after the last own vertex passed.
        const std::vector<double>& own = s.parts[p];
        const size_t ownPoints = own.size() / 2;
        int32_t lastOwn = 0;
        auto emit = [&](const OutPoint& q) {
          QN_Source src;
          double x, y;
          if (q.own >= 0) lastOwn = q.own;
          if (q.cluster >= 0) {
            // XY, Z, M and ID of the cluster's first vertex, so that every vertex of the cluster
            // comes back as one point.
            const At& first = vertices[static_cast<size_t>(q.cluster)];
            const GridShape& fs = runs[static_cast<size_t>(first.input)].placed;
            src = {first.input, fs.first[static_cast<size_t>(first.part)][static_cast<size_t>(first.k)], 0.0};
            const QN_Paths& fin = inputs[static_cast<size_t>(first.input)];
            x = fin.xy[2 * src.vertex];
            y = fin.xy[2 * src.vertex + 1];
          } else {
            const size_t k = static_cast<size_t>(lastOwn);
            const size_t k1 = k + 1 < ownPoints ? k + 1 : 0;
            double d2 = 0;
            const double t = Ratio(own[2 * k], own[2 * k + 1], own[2 * k1], own[2 * k1 + 1], q.x, q.y, d2);
            src = t > 0 && t < 1 ? QN_Source{static_cast<int32_t>(i), s.last[p][k], t}
                                 : QN_Source{static_cast<int32_t>(i), t >= 1 ? s.first[p][k1] : s.first[p][k], 0.0};
            x = q.x + g.Raw().xOrigin;
            y = q.y + g.Raw().yOrigin;
          }
          out.xy.push_back(x);
          out.xy.push_back(y);
          out.source.push_back(src);
          double z, m;
          int32_t id;
          sources.Values(src, z, m, id);
          if (in.z) out.z.push_back(z);
          if (in.m) out.m.push_back(m);
          if (in.id) out.id.push_back(id);
        };
        for (const OutPoint& q : part.points) emit(q);
        if (part.ring) emit(part.points[0]);
      }
      // Changed: any part, count or place that differs from the input.
      bool same = static_cast<int32_t>(out.partStarts.size()) == in.partCount &&
                  static_cast<int32_t>(out.xy.size() / 2) == in.pointCount;
      for (int32_t p = 0; same && p < in.partCount; ++p) same = out.partStarts[static_cast<size_t>(p)] == in.partStarts[p];
      for (size_t k = 0; same && k < out.xy.size(); ++k) same = out.xy[k] == in.xy[k];
      differs[i] = same ? 0 : 1;
    }
    *results = std::move(made);
    *changed = std::move(differs);
    return QN_Success;
  });
}
