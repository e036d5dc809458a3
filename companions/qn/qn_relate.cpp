// Relations of shapes on the run's grid: DE-9IM matrices after snapping the two sides to each
// other at the tolerance, the relate options as rules over a matrix, and the N x M relation
// over a tree of the second set with the first set's members prepared. Members reach GEOS only
// for the pairs their placed edges leave undecided.
#include "qn/qn_relate.h"

#include <algorithm>
#include <cstring>

#include "obcore/oborient.h"
#include "qn/qn_work.h"

using namespace KOVA::qn;

namespace {

bool Entry(const char* m, int i) { return m[i] != 'F'; }

bool WellFormedMatrix(const char* m) {
  if (!m) return false;
  for (int i = 0; i < 9; ++i)
    if (m[i] != 'F' && m[i] != '0' && m[i] != '1' && m[i] != '2') return false;
  return true;
}

struct PreparedDeleter {
  GEOSContextHandle_t h;
  void operator()(const GEOSPreparedGeometry* p) const {
    if (p) GEOSPreparedGeom_destroy_r(h, p);
  }
};
using Prepared = std::unique_ptr<const GEOSPreparedGeometry, PreparedDeleter>;

// One member on the grid, placed once; its GEOS form is made on the first question that needs
// it (most pairs of small members are decided on the placed values alone).
struct Operand {
  mutable Geom geom{nullptr, GeomDeleter{nullptr}};
  GridShape placed;
  int32_t kind = 0;
  int32_t dim = -1;
  bool empty = true;
  Box box = Box::None();
  // The GEOS form; null when GEOS cannot make it.
  const GEOSGeometry* Geometry(GEOSContextHandle_t h) const;
  // The box GEOS gives the GEOS form: a polygon's is its shell's, so holes the only exterior
  // takes over whatever their place stay out of it.
  Box EnvelopeBox() const;
};

const GEOSGeometry* Operand::Geometry(GEOSContextHandle_t h) const {
  if (geom) return geom.get();
  // One exterior ring (the first, clockwise) with its holes is one polygon, which GEOS's
  // prepared predicates take faster than a collection of one.
  bool single = kind == QN_SHAPE_AREA && !placed.parts.empty() && SignedArea(placed.parts[0]) <= 0;
  for (size_t i = 1; single && i < placed.parts.size(); ++i) single = SignedArea(placed.parts[i]) > 0;
  if (single) {
    std::vector<GEOSGeometry*> holes;
    for (size_t i = 1; i < placed.parts.size(); ++i) holes.push_back(Ring(h, placed.parts[i]));
    geom = Geom(PolygonOf(h, Ring(h, placed.parts[0]), holes), GeomDeleter{h});
  } else {
    geom = Geom(kind == QN_SHAPE_AREA ? Areas(h, placed) : Lines(h, placed), GeomDeleter{h});
  }
  return geom.get();
}

Box Operand::EnvelopeBox() const {
  if (kind != QN_SHAPE_AREA || placed.parts.size() < 2) return box;
  // Areas() makes every ring a hole of the only exterior; with more exteriors a ring is a hole
  // only of one whose box holds its own, else a polygon of its own.
  size_t exteriors = 0, shell = 0;
  for (size_t i = 0; i < placed.parts.size(); ++i)
    if (SignedArea(placed.parts[i]) <= 0) ++exteriors, shell = i;
  if (exteriors != 1) return box;
  Box b = Box::None();
  b.Add(placed.parts[shell]);
  return b;
}

double PointSegment2(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
  return ex * ex + ey * ey;
}

// Calls f(x0, y0, x1, y1) for every edge of the shape whose box, grown by reach, meets q; stops
// when f answers true and answers true then.
template <class F>
bool AnyEdgeNear(const GridShape& s, const Box& q, double reach, F&& f) {
  for (const auto& xy : s.parts) {
    const size_t n = xy.size() / 2;
    if (n == 1 && f(xy[0], xy[1], xy[0], xy[1])) return true;
    for (size_t i = 0; i + 1 < n; ++i) {
      const double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * i + 2], y1 = xy[2 * i + 3];
      if (std::max(x0, x1) + reach < q.x0 || std::min(x0, x1) - reach > q.x1 || std::max(y0, y1) + reach < q.y0 ||
          std::min(y0, y1) - reach > q.y1)
        continue;
      if (f(x0, y0, x1, y1)) return true;
    }
  }
  return false;
}

double Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether the closed edges a0a1 and b0b1 share a point, told from exact orientations.
bool CertainContact(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1) {
  using obcore::Orientation;
  const int s1 = Orientation(ax0, ay0, ax1, ay1, bx0, by0), s2 = Orientation(ax0, ay0, ax1, ay1, bx1, by1);
  const int s3 = Orientation(bx0, by0, bx1, by1, ax0, ay0), s4 = Orientation(bx0, by0, bx1, by1, ax1, ay1);
  if (s1 == 0 && s2 == 0 && s3 == 0 && s4 == 0)  // on one line: their boxes meet
    return std::max(ax0, ax1) >= std::min(bx0, bx1) && std::max(bx0, bx1) >= std::min(ax0, ax1) &&
           std::max(ay0, ay1) >= std::min(by0, by1) && std::max(by0, by1) >= std::min(ay0, ay1);
  return s1 * s2 <= 0 && s3 * s4 <= 0;
}

// How near a and b come: 0 no edge of one within the tolerance of the other's, 2 two edges cross
// properly (each edge's ends clearly on either side of the other: the interiors meet there),
// 1 some edges come within the tolerance. Crossings are told by the ends' sides, which only
// ends within the tolerance can get wrong. The first pair found answers; contact tells whether
// that pair of a kind 1 certainly shares a point, so that a and b meet as placed.
int Near(const Operand& a, const Operand& b, double tolerance, bool& contact) {
  const double t2 = tolerance * tolerance;
  constexpr double c_doubt = 1e-12;  // far beyond the rounding of an orientation
  int kind = 0;
  contact = false;
  AnyEdgeNear(a.placed, b.box, tolerance, [&](double ax0, double ay0, double ax1, double ay1) {
    const Box edge{std::min(ax0, ax1), std::min(ay0, ay1), std::max(ax0, ax1), std::max(ay0, ay1)};
    return AnyEdgeNear(b.placed, edge, tolerance, [&](double bx0, double by0, double bx1, double by1) {
      const double o1 = Orientation(ax0, ay0, ax1, ay1, bx0, by0), o2 = Orientation(ax0, ay0, ax1, ay1, bx1, by1);
      const double o3 = Orientation(bx0, by0, bx1, by1, ax0, ay0), o4 = Orientation(bx0, by0, bx1, by1, ax1, ay1);
      if (((o1 <= 0 && o2 >= 0) || (o1 >= 0 && o2 <= 0)) && ((o3 <= 0 && o4 >= 0) || (o3 >= 0 && o4 <= 0))) {
        const double scale =
            (std::fabs(ax1 - ax0) + std::fabs(ay1 - ay0)) * (std::fabs(bx1 - bx0) + std::fabs(by1 - by0));
        const double doubt = c_doubt * scale;
        const bool proper = std::fabs(o1) > doubt && std::fabs(o2) > doubt && std::fabs(o3) > doubt &&
                            std::fabs(o4) > doubt && PointSegment2(ax0, ay0, bx0, by0, bx1, by1) > t2 &&
                            PointSegment2(ax1, ay1, bx0, by0, bx1, by1) > t2 &&
                            PointSegment2(bx0, by0, ax0, ay0, ax1, ay1) > t2 &&
                            PointSegment2(bx1, by1, ax0, ay0, ax1, ay1) > t2;
        kind = proper ? 2 : 1;
        contact = !proper && CertainContact(ax0, ay0, ax1, ay1, bx0, by0, bx1, by1);
        return true;
      }
      if (PointSegment2(ax0, ay0, bx0, by0, bx1, by1) <= t2 || PointSegment2(ax1, ay1, bx0, by0, bx1, by1) <= t2 ||
          PointSegment2(bx0, by0, ax0, ay0, ax1, ay1) <= t2 || PointSegment2(bx1, by1, ax0, ay0, ax1, ay1) <= t2) {
        kind = 1;
        return true;
      }
      return false;
    });
  });
  return kind;
}

QN_Status Convert(const Grid& grid, const QN_Paths& paths, int32_t kind, Operand& out) {
  out.kind = kind;
  out.dim = QN_Relate_Dimension(kind);
  if (out.dim < 1 || !WellFormed(paths)) return QN_BadInput;
  if (!Place(grid, paths, kind == QN_SHAPE_AREA, out.placed, false)) return QN_BadInput;
  for (const auto& xy : out.placed.parts) out.box.Add(xy);
  out.empty = out.placed.parts.empty() || !(out.box.x0 <= out.box.x1);
  return QN_Success;
}

// The matrix of a and b snapped to each other at the tolerance; once more on valid forms of the
// snapped shapes when GEOS refuses them. False when GEOS answers nothing.
bool Matrix(GEOSContextHandle_t h, const GEOSGeometry* a, const GEOSGeometry* b, double tolerance, char out[10]) {
  Geom sa(nullptr, GeomDeleter{h}), sb(nullptr, GeomDeleter{h});
  const GEOSGeometry* ra = a;
  const GEOSGeometry* rb = b;
  if (tolerance > 0) {
    sa.reset(GEOSSnap_r(h, a, b, tolerance));
    if (!sa) return false;
    sb.reset(GEOSSnap_r(h, b, sa.get(), tolerance));
    if (!sb) return false;
    ra = sa.get();
    rb = sb.get();
  }
  char* m = GEOSRelate_r(h, ra, rb);
  if (!m) {
    Geom va(GEOSMakeValid_r(h, ra), GeomDeleter{h}), vb(GEOSMakeValid_r(h, rb), GeomDeleter{h});
    if (!va || !vb) return false;
    m = GEOSRelate_r(h, va.get(), vb.get());
    if (!m) return false;
  }
  const bool ok = std::strlen(m) == 9;
  if (ok) {
    std::memcpy(out, m, 9);
    out[9] = '\0';
  }
  GEOSFree_r(h, m);
  return ok;
}

// Crossing parity of (x, y) against the rings of an area; for a point away from every edge.
bool InsideArea(const Operand& area, double x, double y) {
  bool in = false;
  for (const auto& xy : area.placed.parts) {
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i + 1 < n; ++i) {
      const double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * i + 2], y1 = xy[2 * i + 3];
      if ((y1 > y) != (y0 > y) && x < x0 + (y - y0) * (x1 - x0) / (y1 - y0)) in = !in;
    }
  }
  return in;
}

// A vertex of b inside the area a, farther than twice the tolerance from a's boundary: then the
// interiors meet, snapped or not (snapping moves nothing farther than the tolerance).
bool InteriorVertex(const Operand& a, const Operand& b, double tolerance) {
  if (a.dim != 2) return false;
  const double reach = 2 * tolerance, r2 = reach * reach;
  for (const auto& xy : b.placed.parts)
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      const double x = xy[i], y = xy[i + 1];
      if (x <= a.box.x0 || x >= a.box.x1 || y <= a.box.y0 || y >= a.box.y1) continue;
      const Box q{x, y, x, y};
      if (AnyEdgeNear(a.placed, q, reach, [&](double x0, double y0, double x1, double y1) {
            return PointSegment2(x, y, x0, y0, x1, y1) <= r2;
          }))
        continue;
      if (InsideArea(a, x, y)) return true;
    }
  return false;
}

// The first member's prepared form, made on the first question that needs it.
class LazyPrepared {
 public:
  LazyPrepared(GEOSContextHandle_t h, const Operand& a) : m_h(h), m_a(a), m_p(nullptr, PreparedDeleter{h}) {}
  const GEOSPreparedGeometry* Get() {
    if (!m_p) {
      const GEOSGeometry* g = m_a.Geometry(m_h);
      if (g) m_p.reset(GEOSPrepare_r(m_h, g));
    }
    return m_p.get();
  }

 private:
  GEOSContextHandle_t m_h;
  const Operand& m_a;
  Prepared m_p;
};

// The matrix of two members, their GEOS forms made as needed.
bool MatrixOf(GEOSContextHandle_t h, const Operand& a, const Operand& b, double tolerance, char out[10]) {
  const GEOSGeometry* ga = a.Geometry(h);
  const GEOSGeometry* gb = b.Geometry(h);
  return ga && gb && Matrix(h, ga, gb, tolerance, out);
}

// Whether a option b holds for two converted members whose grown boxes meet. -1 when GEOS
// answers nothing.
int Decide(GEOSContextHandle_t h, int32_t option, const Operand& a, LazyPrepared& prepared, const Operand& b,
           double tolerance) {
  if (a.empty || b.empty) return option == QN_RELATE_DISJOINT ? 1 : 0;
  const bool overlapTest = option == QN_RELATE_INTERSECTS || option == QN_RELATE_DISJOINT;
  bool contact = false;
  const int near = tolerance > 0 ? Near(a, b, tolerance, contact) : 1;
  if (near == 2 && (overlapTest || option == QN_RELATE_INTERIORS))
    return option == QN_RELATE_DISJOINT ? 0 : 1;  // edges crossing properly: the interiors meet
  if (near == 0) {
    // No edge of one comes within the tolerance of the other's: they meet only where one holds
    // the other, which one vertex tells, far from every edge; snapping would move nothing.
    const double ax = a.placed.parts[0][0], ay = a.placed.parts[0][1];
    const double bx = b.placed.parts[0][0], by = b.placed.parts[0][1];
    const bool meets = (b.dim == 2 && InsideArea(b, ax, ay)) || (a.dim == 2 && InsideArea(a, bx, by));
    if (overlapTest) return meets == (option == QN_RELATE_INTERSECTS) ? 1 : 0;
    if (!meets) return 0;
    if (option == QN_RELATE_INTERIORS) return 1;
    char m[10];
    if (!MatrixOf(h, a, b, 0, m)) return -1;
    return QN_Relate_Holds(option, a.dim, b.dim, m) ? 1 : 0;
  }
  // Two edges that certainly share a point: GEOS's exact intersection test would find them.
  char meets = 1;
  if (!contact) {
    const GEOSPreparedGeometry* p = prepared.Get();
    const GEOSGeometry* gb = b.Geometry(h);
    if (!p || !gb) return -1;
    meets = GEOSPreparedIntersects_r(h, p, gb);
    if (meets == 2) return -1;
  }
  if (overlapTest) {
    if (meets) return option == QN_RELATE_INTERSECTS ? 1 : 0;
    // Within the tolerance but apart: the snapped matrix decides.
    if (!(tolerance > 0)) return option == QN_RELATE_DISJOINT ? 1 : 0;
  } else if (!meets && !(tolerance > 0)) {
    return 0;  // every rule but disjoint asks for a contact
  } else if (meets && option == QN_RELATE_INTERIORS &&
             (InteriorVertex(a, b, tolerance) || InteriorVertex(b, a, tolerance))) {
    return 1;  // most pairs that meet share a vertex's neighbourhood deep inside one of them
  }
  char m[10];
  if (!MatrixOf(h, a, b, tolerance, m)) return -1;
  return QN_Relate_Holds(option, a.dim, b.dim, m) ? 1 : 0;
}

}  // namespace

bool QN_Relate_Known(int32_t option) {
  switch (option) {
    case QN_RELATE_INTERIORS: case QN_RELATE_LINE_TOUCH: case QN_RELATE_POINT_TOUCH: case QN_RELATE_TOUCHES:
    case QN_RELATE_WITHIN: case QN_RELATE_WITHIN_TOO: case QN_RELATE_OVERLAPS: case QN_RELATE_CROSSES:
    case QN_RELATE_LINE_COINCIDENCE: case QN_RELATE_INTERSECTS: case QN_RELATE_DISJOINT:
      return true;
    default:
      return false;
  }
}

int32_t QN_Relate_Dimension(int32_t kind) {
  switch (kind) {
    case QN_SHAPE_AREA: return 2;
    case QN_SHAPE_PATHS: return 1;
    case QN_SHAPE_POINTS: return 0;
    default: return -1;
  }
}

bool QN_Relate_Holds(int32_t option, int32_t dimA, int32_t dimB, const char* m) {
  if (!WellFormedMatrix(m)) return false;
  const bool intersects = Entry(m, 0) || Entry(m, 1) || Entry(m, 3) || Entry(m, 4);
  const bool touches = !Entry(m, 0) && (Entry(m, 1) || Entry(m, 3) || Entry(m, 4));
  auto lineContact = [&] { return m[1] == '1' || m[3] == '1' || m[4] == '1'; };
  auto wideContact = [&] { return lineContact() || m[1] == '2' || m[3] == '2' || m[4] == '2'; };
  switch (option) {
    case QN_RELATE_INTERIORS: return Entry(m, 0);
    case QN_RELATE_LINE_TOUCH: return touches && lineContact();
    case QN_RELATE_POINT_TOUCH: return touches && !wideContact();
    case QN_RELATE_TOUCHES: return touches;
    case QN_RELATE_WITHIN:
    case QN_RELATE_WITHIN_TOO: return Entry(m, 0) && !Entry(m, 2) && !Entry(m, 5);
    case QN_RELATE_OVERLAPS:
      if (dimA != dimB) return false;
      return (dimA == 1 ? m[0] == '1' : Entry(m, 0)) && Entry(m, 2) && Entry(m, 6);
    case QN_RELATE_CROSSES:
      if (dimA < dimB) return Entry(m, 0) && Entry(m, 2);
      if (dimA > dimB) return Entry(m, 0) && Entry(m, 6);
      return dimA == 1 && m[0] == '0';
    case QN_RELATE_LINE_COINCIDENCE:
      if (dimA == 1 && dimB == 1) return m[0] == '1';
      if (dimA == 1 && dimB == 2) return m[1] == '1';
      if (dimA == 2 && dimB == 1) return m[3] == '1';
      if (dimA == 2 && dimB == 2) return m[4] == '1';
      return false;
    case QN_RELATE_INTERSECTS: return intersects;
    case QN_RELATE_DISJOINT: return !intersects;
    default: return false;
  }
}

QN_Status QN_Shape_Relate(void* context, const QN_Grid& grid, double tolerance, const QN_Paths& a, int32_t kindA,
                          const QN_Paths& b, int32_t kindB, char matrix[10]) {
  if (!matrix || !(tolerance >= 0)) return QN_BadInput;
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    const Grid g(grid);
    Operand oa, ob;
    QN_Status status = Convert(g, a, kindA, oa);
    if (status.code == 0) status = Convert(g, b, kindB, ob);
    if (status.code != 0) return status;
    if (!oa.Geometry(h) || !ob.Geometry(h)) return QN_TopologyFailure;
    if (oa.empty || ob.empty) tolerance = 0;  // nothing to snap to
    return MatrixOf(h, oa, ob, tolerance, matrix) ? QN_Success : QN_TopologyFailure;
  });
}

QN_Status QN_Shape_RelateNxM(void* context, const QN_Grid& grid, double tolerance, int32_t option,
                             const QN_Paths* first, const int32_t* kinds1, int32_t count1, const QN_Paths* second,
                             const int32_t* kinds2, int32_t count2, std::vector<QN_RelationTuple>* tuples) {
  if (!tuples || !QN_Relate_Known(option) || count1 < 0 || count2 < 0 || !(tolerance >= 0)) return QN_BadInput;
  if ((count1 > 0 && (!first || !kinds1)) || (count2 > 0 && (!second || !kinds2))) return QN_BadInput;
  tuples->clear();
  return Guarded(context, [&](GEOSContextHandle_t h) -> QN_Status {
    const Grid g(grid);
    std::vector<Operand> as(static_cast<size_t>(count1)), bs(static_cast<size_t>(count2));
    for (int32_t i = 0; i < count1; ++i) {
      const QN_Status status = Convert(g, first[i], kinds1[i], as[static_cast<size_t>(i)]);
      if (status.code != 0) return status;
    }
    for (int32_t j = 0; j < count2; ++j) {
      const QN_Status status = Convert(g, second[j], kinds2[j], bs[static_cast<size_t>(j)]);
      if (status.code != 0) return status;
    }
    // The tree holds the second set's members by the boxes of their GEOS forms; each query box
    // is a first member's, grown by the tolerance.
    std::vector<Box> boxes;
    std::vector<size_t> held;
    for (size_t j = 0; j < bs.size(); ++j) {
      if (bs[j].empty) continue;
      boxes.push_back(bs[j].EnvelopeBox());
      held.push_back(j);
    }
    PackedTree tree;
    tree.Build(boxes);
    std::vector<size_t> candidates;
    std::vector<char> meets(bs.size());
    const bool disjoint = option == QN_RELATE_DISJOINT;
    // Disjoint answers nearly every pair: room for them all at once.
    if (disjoint) tuples->reserve(as.size() * bs.size());
    for (size_t i = 0; i < as.size(); ++i) {
      const Operand& a = as[i];
      candidates.clear();
      if (!a.empty && !held.empty()) {
        const Box q{a.box.x0 - tolerance, a.box.y0 - tolerance, a.box.x1 + tolerance, a.box.y1 + tolerance};
        tree.Query(q, [&](int32_t k) { candidates.push_back(held[static_cast<size_t>(k)]); });
        std::sort(candidates.begin(), candidates.end());
      }
      LazyPrepared prepared(h, a);
      const int32_t asked = disjoint ? QN_RELATE_INTERSECTS : option;
      if (disjoint) std::fill(meets.begin(), meets.end(), 0);
      for (size_t j : candidates) {
        const int holds = Decide(h, asked, a, prepared, bs[j], tolerance);
        if (holds < 0) return QN_TopologyFailure;
        if (disjoint) meets[j] = static_cast<char>(holds);
        else if (holds) tuples->push_back({0, static_cast<int32_t>(i), 1, static_cast<int32_t>(j)});
      }
      if (disjoint)
        for (size_t j = 0; j < bs.size(); ++j)
          if (!meets[j]) tuples->push_back({0, static_cast<int32_t>(i), 1, static_cast<int32_t>(j)});
    }
    return QN_Success;
  });
}
