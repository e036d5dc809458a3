// Inside the engine only: the run's grid, inputs placed on it, GEOS ownership, the packed tree,
// the input vertices' tags and edge index, and the writer that turns GEOS results back into
// coordinate arrays with each vertex's source, Z, M and ID.
#pragma once

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "qn/qn_private.h"
#include "qn/qn_shape.h"

namespace KOVA::qn {

// Grid cells beyond 2^52 no longer hold integers exactly.
inline constexpr double c_GridLimit = 4503599627370496.0;
inline constexpr QN_Status c_NoContext{3, 1};

struct GeomDeleter {
  GEOSContextHandle_t h;
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(h, g);
  }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

struct Key {
  int64_t x, y;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const noexcept {
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

class Grid {
 public:
  explicit Grid(const QN_Grid& g) : m_g(g) {}
  // False when the coordinate lies off the grid's range.
  bool Place(double x, double y, double& gx, double& gy) const {
    gx = x - m_g.xOrigin;
    gy = y - m_g.yOrigin;
    if (m_g.units > 0) {
      const double cx = std::nearbyint(gx * m_g.units), cy = std::nearbyint(gy * m_g.units);
      if (!(std::fabs(cx) <= c_GridLimit) || !(std::fabs(cy) <= c_GridLimit)) return false;
      gx = cx / m_g.units;
      gy = cy / m_g.units;
    }
    return std::isfinite(gx) && std::isfinite(gy);
  }
  Key KeyOf(double gx, double gy) const {
    if (m_g.units > 0)
      return {static_cast<int64_t>(std::nearbyint(gx * m_g.units)), static_cast<int64_t>(std::nearbyint(gy * m_g.units))};
    Key k;
    std::memcpy(&k.x, &gx, 8);
    std::memcpy(&k.y, &gy, 8);
    return k;
  }
  double GridSize() const { return m_g.units > 0 ? 1.0 / m_g.units : 0.0; }
  const QN_Grid& Raw() const { return m_g; }

 private:
  QN_Grid m_g;
};

// An input on the grid: each part's points with the false origin subtracted and rounded,
// consecutive repeats dropped (a ring closed); for each grid point the first input vertex of
// its run (whose image it is) and the last (which starts the edge to the next grid point).
struct GridShape {
  std::vector<std::vector<double>> parts;  // x, y pairs
  std::vector<std::vector<int32_t>> first;
  std::vector<std::vector<int32_t>> last;
  bool degenerate = false;  // some part has too few distinct points
};

bool WellFormed(const QN_Paths& s);
// False for a coordinate off the grid. Without tags first and last stay empty (for a caller
// that writes no result).
bool Place(const Grid& grid, const QN_Paths& s, bool rings, GridShape& out, bool tags = true);

// GEOS geometry from grid coordinates: one copy of each part. Null on failure.
GEOSGeometry* Ring(GEOSContextHandle_t h, const std::vector<double>& xy);
// A polygon of one shell and the given holes (taken over; destroyed on failure).
GEOSGeometry* PolygonOf(GEOSContextHandle_t h, GEOSGeometry* shell, std::vector<GEOSGeometry*>& holes);
// Collections take over their members, also when they fail.
GEOSGeometry* Collection(GEOSContextHandle_t h, int type, std::vector<GEOSGeometry*>& members);
GEOSGeometry* Lines(GEOSContextHandle_t h, const GridShape& shape);
// The rings as polygons: clockwise rings are exteriors, each other ring a hole of the smallest
// exterior holding it (an exterior itself when none does). No validation.
GEOSGeometry* Areas(GEOSContextHandle_t h, const GridShape& shape);
// The odd-parity interior of all the rings, valid and on the grid.
GEOSGeometry* ValidAreas(GEOSContextHandle_t h, const Grid& grid, const GridShape& shape);
double SignedArea(const std::vector<double>& xy);
// 1 inside, 0 on the boundary, -1 outside the ring (closed).
int PointInRing(double x, double y, const std::vector<double>& ring);
// A floating answer (taken over) onto the grid: rounded vertex by vertex when that leaves it valid
// (nearly always: the inputs are on the grid already), else null, and the caller snap-rounds.
GEOSGeometry* RoundedIfValid(GEOSContextHandle_t h, GEOSGeometry* floating, double gridSize);

template <class F>
QN_Status Guarded(void* context, F&& f) {
  GEOSContextHandle_t h = QnGeosHandle(context);
  if (!h) return c_NoContext;
  try {
    return f(h);
  } catch (const std::bad_alloc&) {
    return QN_OutOfMemory;
  } catch (...) {
    return QN_TopologyFailure;
  }
}

struct Box {
  double x0, y0, x1, y1;
  bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  // Nothing yet: the first point added becomes the box.
  static Box None() { return {INFINITY, INFINITY, -INFINITY, -INFINITY}; }
  // Grown by the points of x0 y0 x1 y1 ...
  void Add(const std::vector<double>& xy) {
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      x0 = std::min(x0, xy[i]);
      x1 = std::max(x1, xy[i]);
      y0 = std::min(y0, xy[i + 1]);
      y1 = std::max(y1, xy[i + 1]);
    }
  }
};

// A static R-tree packed by sort-tile-recursive order; its leaf order is a spatial order of the
// items.
class PackedTree {
 public:
  static constexpr size_t c_Fan = 16;
  void Build(const std::vector<Box>& boxes);
  // Calls f(item) for every item whose box meets q.
  template <class F>
  void Query(const Box& q, F&& f) const {
    if (m_levels.empty() || !m_levels.back()[0].Meets(q)) return;
    Visit(m_levels.size() - 1, 0, q, f);
  }
  // Item indices in leaf order.
  const std::vector<int32_t>& Order() const { return m_order; }

 private:
  // A node whose box meets q: its children are tested here, the leaves' items handed out in place.
  template <class F>
  void Visit(size_t level, size_t node, const Box& q, F& f) const {
    if (level == 0) {
      f(m_order[node]);
      return;
    }
    const std::vector<Box>& below = m_levels[level - 1];
    const size_t begin = node * c_Fan, end = std::min(begin + c_Fan, below.size());
    for (size_t c = begin; c < end; ++c) {
      if (!below[c].Meets(q)) continue;
      if (level == 1)
        f(m_order[c]);
      else
        Visit(level - 1, c, q, f);
    }
  }
  std::vector<int32_t> m_order;
  std::vector<std::vector<Box>> m_levels;  // level 0: the items' boxes in leaf order
};

// The items whose boxes meet, directly or through others, as groups of their `ids`: members of
// each group in the packed tree's spatial order, groups in the order of their first member.
std::vector<std::vector<size_t>> ClustersOfBoxes(const std::vector<Box>& boxes, const std::vector<size_t>& ids);

// Items' boxes in the cells of a uniform grid over their extent (counted into one flat array, no
// sort): built in linear time, for many small queries.
class BucketGrid {
 public:
  // boxOf(i): item i's box, for i in [0, count).
  template <class B>
  void Build(size_t count, const Box& extent, B&& boxOf);
  // Calls f(item) for every item in a cell that q meets (an item may come more than once).
  template <class F>
  void Query(const Box& q, F&& f) const {
    if (m_nx == 0) return;
    const size_t x0 = Cell(q.x0, m_extent.x0, m_nx), x1 = Cell(q.x1, m_extent.x0, m_nx);
    const size_t y0 = Cell(q.y0, m_extent.y0, m_ny), y1 = Cell(q.y1, m_extent.y0, m_ny);
    for (size_t y = y0; y <= y1; ++y)
      for (size_t x = x0; x <= x1; ++x) {
        const size_t c = y * m_nx + x;
        for (uint32_t i = m_start[c]; i < m_start[c + 1]; ++i) f(m_items[i]);
      }
  }

 private:
  size_t Cell(double v, double origin, size_t n) const {
    const double c = std::floor((v - origin) * m_inverse);
    if (!(c > 0)) return 0;
    return c >= static_cast<double>(n) ? n - 1 : static_cast<size_t>(c);
  }
  Box m_extent{0, 0, 0, 0};
  double m_inverse = 0;  // cells per unit
  size_t m_nx = 0, m_ny = 0;
  std::vector<uint32_t> m_start;  // per cell, into m_items, and one past the last
  std::vector<int32_t> m_items;
};

template <class B>
void BucketGrid::Build(size_t n, const Box& extent, B&& boxOf) {
  m_extent = extent;
  m_nx = m_ny = 0;
  m_start.clear();
  m_items.clear();
  if (n == 0) return;
  // About two items a cell; coarser while long items would fill too many cells.
  const double w = extent.x1 - extent.x0, h = extent.y1 - extent.y0;
  const double cells = std::max(1.0, static_cast<double>(n) / 2);
  double size = w > 0 && h > 0 ? std::sqrt(w * h / cells) : std::max(w, h) / cells;
  if (!(size > 0)) size = 1;
  auto span = [&](const Box& b, size_t& x0, size_t& x1, size_t& y0, size_t& y1) {
    x0 = Cell(b.x0, extent.x0, m_nx);
    x1 = Cell(b.x1, extent.x0, m_nx);
    y0 = Cell(b.y0, extent.y0, m_ny);
    y1 = Cell(b.y1, extent.y0, m_ny);
  };
  for (;;) {
    // Cells at least as large as 4096 of them need to span the extent: a capped count of
    // smaller cells would pile everything beyond them into the last row or column.
    size = std::max({size, w / 4095.0, h / 4095.0});
    m_inverse = 1 / size;
    m_nx = static_cast<size_t>(std::min(4096.0, std::floor(w * m_inverse) + 1));
    m_ny = static_cast<size_t>(std::min(4096.0, std::floor(h * m_inverse) + 1));
    double entries = 0;
    for (size_t i = 0; i < n; ++i) {
      size_t x0, x1, y0, y1;
      span(boxOf(i), x0, x1, y0, y1);
      entries += static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
    }
    if (entries <= 8.0 * static_cast<double>(n) + 64 || (m_nx == 1 && m_ny == 1)) break;
    size *= 2;
  }
  m_start.assign(m_nx * m_ny + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    size_t x0, x1, y0, y1;
    span(boxOf(i), x0, x1, y0, y1);
    for (size_t y = y0; y <= y1; ++y)
      for (size_t x = x0; x <= x1; ++x) ++m_start[y * m_nx + x + 1];
  }
  for (size_t c = 0; c + 1 < m_start.size(); ++c) m_start[c + 1] += m_start[c];
  m_items.resize(m_start.back());
  std::vector<uint32_t> fill(m_start.begin(), m_start.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    size_t x0, x1, y0, y1;
    span(boxOf(i), x0, x1, y0, y1);
    for (size_t y = y0; y <= y1; ++y)
      for (size_t x = x0; x <= x1; ++x) m_items[fill[y * m_nx + x]++] = static_cast<int32_t>(i);
  }
}

// One input of a run.
struct RunInput {
  const QN_Paths* paths = nullptr;
  GridShape placed;
  bool rings = false;  // a ring's last edge runs back to its first vertex
};

// Where grid points lie on the inputs: input vertices by their grid cell (the lowest input's
// first vertex wins), and for other points the input edges near them, through runs of edges
// and their boxes built on the first such query.
class Sources {
 public:
  // The tags: open addressing, a power of two of slots, linear probes.
  struct Slot {
    Key key;
    int32_t input;  // -1: free
    int32_t vertex;
  };
  Sources(const Grid& grid, const std::vector<RunInput>& inputs);
  ~Sources();
  Sources(const Sources&) = delete;
  Sources& operator=(const Sources&) = delete;
  // An input vertex whose image the grid point is: false when none.
  bool Image(double gx, double gy, QN_Source& source) const;
  // The edge a grid point lies on: the lowest input with an edge within the grid's reach, the
  // nearest edge of it; else the nearest edge of any input. only >= 0 restricts to that input.
  // False when the inputs have no edges.
  bool OnEdge(double gx, double gy, int32_t only, QN_Source& source, double* dx = nullptr, double* dy = nullptr);
  // Image, else OnEdge.
  bool Find(double gx, double gy, QN_Source& source);
  // Z, M and ID at a source (NaN, NaN, 0 when the input has none).
  void Values(const QN_Source& s, double& z, double& m, int32_t& id) const;
  const std::vector<RunInput>& Inputs() const { return m_inputs; }

 private:
  // Runs of consecutive edges of a part, with their boxes: built in one pass, they let a query
  // pass over most edges without an index to build.
  struct Chunk {
    Box box;
    int32_t input, part, k, count;  // edges k .. k + count - 1: grid points k and k + 1 of the part
    int32_t first;                  // the ordinal of edge k over all inputs' edges
  };
  static constexpr size_t c_ChunkEdges = 32;
  // The first few queries pass over the chunks: an index of them pays only for many (a cut's
  // crossings are few, an overlay's may be many).
  static constexpr int c_ScansBeforeIndex = 8;
  int m_scans = 0;
  bool m_indexed = false;
  BucketGrid m_index;
  void BuildEdges();
  const Grid& m_grid;
  const std::vector<RunInput>& m_inputs;
  std::vector<Slot> m_tags;
  size_t m_mask = 0;
  std::vector<Chunk> m_chunks;
  bool m_built = false;
  double m_reach = 0;
  Box m_extent{0, 0, 0, 0};
};

// Appends result parts, each vertex restored: an input vertex's image takes back its exact
// coordinates and values, a new vertex gets the false origin added back and Z, M and ID from
// its source edge.
class ResultWriter {
 public:
  // Without edge sources only input vertices' images are restored; other vertices keep their
  // place and no source (a buffer's outline lies on no input edge).
  ResultWriter(GEOSContextHandle_t h, const Grid& grid, Sources& sources, QN_PathsResult& out,
               bool edgeSources = true);
  bool Append(const GEOSCoordSequence* seq, bool reverse);
  void Append(const double* xy, size_t n);

  // Input vertices' images take back their exact coordinates unless this is off; then every
  // vertex keeps the grid's.
  void SetExact(bool exact) { m_exact = exact; }
  // Whether some vertex written since the last Rewind took coordinates other than the grid's.
  bool Moved() const { return m_moved; }
  // The largest distance a vertex written since the last Rewind was moved from its grid point.
  double Shift() const { return std::sqrt(m_shift2); }
  size_t Parts() const { return m_out.partStarts.size(); }
  const QN_PathsResult& Written() const { return m_out; }
  // Drops every part from `parts` on.
  void Rewind(size_t parts);

 private:
  void Restore(size_t at);
  GEOSContextHandle_t m_h;
  const Grid& m_grid;
  Sources& m_sources;
  QN_PathsResult& m_out;
  bool m_z = false, m_m = false, m_id = false;
  bool m_exact = true, m_moved = false;
  double m_shift2 = 0;  // squared
  bool m_edgeSources = true;
};

// The polygons of a result (exteriors clockwise, each followed by its holes); or its lines;
// or its points, each a part. Other members are left.
enum class Take { Areas, Lines, Points };
bool WriteResult(GEOSContextHandle_t h, const GEOSGeometry* g, Take take, ResultWriter& writer);
// The polygons of an area result, as WriteResult writes them. Where the input vertices' exact
// coordinates (inputs off the grid) make the answer invalid, though it is valid on the grid,
// every vertex keeps its grid coordinates instead.
bool WriteAreas(GEOSContextHandle_t h, const GEOSGeometry* g, ResultWriter& writer);
// WriteAreas of a valid floating answer (a GEOS overlay's) rounded onto the grid vertex by
// vertex, snap-rounded instead when the rounding leaves it invalid (as RoundedIfValid decides).
// No validity pass where rounding and restore kept every edge clear of the others, else one
// where the written polygons are valid in their exact coordinates.
bool WriteRoundedAreas(GEOSContextHandle_t h, const GEOSGeometry* floating, double gridSize, ResultWriter& writer);
// The lines of a result as grid-coordinate pieces.
bool CollectLines(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<std::vector<double>>& pieces);

}  // namespace KOVA::qn
