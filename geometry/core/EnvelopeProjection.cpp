// The envelope's projection: the box's boundary is densified into a working ring, cut to the
// horizons (a horizon polygon by the polygon's window clipping), carried through the inverse
// projection, the geographic transformation and the forward projection, and each ring of the
// image is searched for its true extremes, which are refined by projecting interpolated
// points of the source boundary. Rings around a polar aspect's centre are brought into one
// longitude window by the polygon's own normalization.
//
// Every working vertex carries its own pre-image (the coordinates it had when its point set
// was recorded, and that set's index), so a vertex can never name another set's point.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ProjectionScope.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/RingOrientationImpl.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/Polynomial.h"
#include "obcore/wks.h"
#include "vexa/clsid.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNotFinite = 329, c_msgTooManyTurns = 61031 };
// A success: the target's horizon left nothing of the envelope.
constexpr HRESULT c_sOutsideHorizon = static_cast<HRESULT>(0x00040254);
// More pieces than any projection makes: refused rather than walked.
constexpr LONG c_MaxEdgePieces = 1 << 16;
constexpr int c_MaxCandidates = 7;
constexpr int c_MaxRefinements = 20;
constexpr int c_MaxHorizonCopies = 8;

struct Vertex {
  WKSPoint p;
  WKSPoint pre;  // the pre-image in its set's reference
  int set;       // -1: not recorded yet
};
using WorkRing = std::vector<Vertex>;  // closed: the last vertex repeats the first

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The point sets: the reference each set's pre-images are in, and the plan that takes them
// to the target.
struct PointSets {
  ComPtr<ISpatialReference> reference[3];
  PointProjectionPlan plan[3];
  int count = 0;

  // Records the vertices without a pre-image as the next set.
  void Record(std::vector<WorkRing>& rings, IUnknown* ref, ISpatialReference* target, kovaTransformDirection direction,
              ITransformation* transformation) {
    bool any = false;
    for (const WorkRing& r : rings)
      for (const Vertex& v : r) any = any || v.set < 0;
    if (!any || count >= 3) return;
    const int s = count++;
    reference[s].QueryFrom(ref);
    plan[s].Prepare(reference[s].Get(), target, direction, transformation, 0);
    for (WorkRing& r : rings)
      for (Vertex& v : r)
        if (v.set < 0) {
          v.set = s;
          v.pre = v.p;
        }
  }
};

// The box's boundary, clockwise from the lower left, each side in equal pieces no longer than
// step and at least minPieces of them.
bool DensifiedRectangle(const WKSEnvelope& box, double step, LONG minPieces, WorkRing& ring) {
  const WKSPoint corners[5] = {
      {box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax}, {box.XMax, box.YMin}, {box.XMin, box.YMin}};
  ring.clear();
  for (int side = 0; side < 4; ++side) {
    const WKSPoint a = corners[side], b = corners[side + 1];
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    double pieces = step > 0 && std::isfinite(step) ? std::ceil(length / step) : 1;
    if (!(pieces >= 1)) pieces = 1;
    pieces = std::max(pieces, static_cast<double>(std::max<LONG>(minPieces, 1)));
    if (pieces > c_MaxEdgePieces) return false;
    const LONG n = static_cast<LONG>(pieces);
    for (LONG i = 0; i < n; ++i) {
      const double s = static_cast<double>(i) / n;
      ring.push_back({{a.X + s * (b.X - a.X), a.Y + s * (b.Y - a.Y)}, {0, 0}, -1});
    }
  }
  ring.push_back(ring.front());
  return true;
}

WKSEnvelope RingsEnvelope(const std::vector<WorkRing>& rings) {
  WKSEnvelope e = WKS::EmptyEnvelope();
  for (const WorkRing& r : rings)
    for (const Vertex& v : r)
      if (Finite(v.p)) WKS::AddPoint(e, v.p);
  return e;
}

void MoveRings(std::vector<WorkRing>& rings, double dx) {
  for (WorkRing& r : rings)
    for (Vertex& v : r) v.p.X += dx;
}

LONG VertexCount(const std::vector<WorkRing>& rings) {
  size_t n = 0;
  for (const WorkRing& r : rings) n += r.size();
  return static_cast<LONG>(std::min<size_t>(n, 0x7FFFFFFF));
}

// One side of a box: which coordinate and which bound keeps a point.
struct ClipSide {
  bool x;
  bool low;
  double bound;
  bool Keeps(const WKSPoint& p) const {
    const double c = x ? p.X : p.Y;
    return low ? c >= bound : c <= bound;
  }
  WKSPoint Cross(const WKSPoint& a, const WKSPoint& b) const {
    const double ca = x ? a.X : a.Y, cb = x ? b.X : b.Y;
    const double s = (bound - ca) / (cb - ca);
    WKSPoint p{a.X + s * (b.X - a.X), a.Y + s * (b.Y - a.Y)};
    (x ? p.X : p.Y) = bound;
    return p;
  }
};

// Adds the straight cut from a to b along the box's boundary in pieces of at most step.
void AddCut(WorkRing& out, const WKSPoint& a, const WKSPoint& b, double step) {
  const double length = std::hypot(b.X - a.X, b.Y - a.Y);
  if (!(step > 0) || !(length > step)) return;
  const double pieces = std::min(std::ceil(length / step), static_cast<double>(c_MaxEdgePieces));
  const LONG n = static_cast<LONG>(pieces);
  for (LONG i = 1; i < n; ++i) {
    const double s = static_cast<double>(i) / n;
    out.push_back({{a.X + s * (b.X - a.X), a.Y + s * (b.Y - a.Y)}, {0, 0}, -1});
  }
}

// The ring cut to the box (Sutherland-Hodgman, side by side); the new vertices have no
// pre-image, and the cuts along the box's sides are densified by step.
WorkRing ClipRing(const WorkRing& ring, const WKSEnvelope& box, double step) {
  std::vector<Vertex> current(ring.begin(), ring.end() - (ring.size() > 1 ? 1 : 0));
  const ClipSide sides[4] = {
      {true, true, box.XMin}, {true, false, box.XMax}, {false, true, box.YMin}, {false, false, box.YMax}};
  for (const ClipSide& side : sides) {
    if (current.empty()) break;
    std::vector<Vertex> next;
    next.reserve(current.size() + 8);
    for (size_t i = 0; i < current.size(); ++i) {
      const Vertex& a = current[(i + current.size() - 1) % current.size()];
      const Vertex& b = current[i];
      const bool ka = side.Keeps(a.p), kb = side.Keeps(b.p);
      if (kb) {
        if (!ka) next.push_back({side.Cross(a.p, b.p), {0, 0}, -1});
        next.push_back(b);
      } else if (ka) {
        next.push_back({side.Cross(a.p, b.p), {0, 0}, -1});
      }
    }
    current.swap(next);
  }
  WorkRing out;
  if (current.size() < 3) return out;
  for (size_t i = 0; i < current.size(); ++i) {
    const Vertex& a = current[i];
    out.push_back(a);
    const Vertex& b = current[(i + 1) % current.size()];
    // Two vertices on one side of the box: the cut between them.
    const bool onX = (a.p.X == box.XMin && b.p.X == box.XMin) || (a.p.X == box.XMax && b.p.X == box.XMax);
    const bool onY = (a.p.Y == box.YMin && b.p.Y == box.YMin) || (a.p.Y == box.YMax && b.p.Y == box.YMax);
    if ((onX || onY) && (a.set < 0 || b.set < 0)) AddCut(out, a.p, b.p, step);
  }
  out.push_back(out.front());
  return out;
}

// Adds vertices so that no segment is longer than step; they have no pre-image.
void DensifyRings(std::vector<WorkRing>& rings, double step) {
  if (!(step > 0) || !std::isfinite(step)) return;
  for (WorkRing& r : rings) {
    WorkRing out;
    out.reserve(r.size());
    for (size_t i = 0; i + 1 < r.size(); ++i) {
      out.push_back(r[i]);
      if (Finite(r[i].p) && Finite(r[i + 1].p)) AddCut(out, r[i].p, r[i + 1].p, step);
    }
    if (!r.empty()) out.push_back(r.back());
    r.swap(out);
  }
}

// Twice the signed area, positive for a clockwise ring (the library's exterior rings).
double SignedArea(const WorkRing& r) {
  double a = 0;
  for (size_t i = 0; i + 1 < r.size(); ++i) {
    if (!Finite(r[i].p) || !Finite(r[i + 1].p)) continue;
    a += (r[i].p.X * r[i + 1].p.Y - r[i + 1].p.X * r[i].p.Y);
  }
  return -a;
}

// The densification length: 300 km in a projected system's unit, 3 degrees in a geographic
// one's; with a box no more than a tenth of its larger side.
double SetDensification(IProjectedCoordinateSystem* pcs, IGeographicCoordinateSystem* gcs, const WKSEnvelope* box) {
  double base = 300000.0;
  double factor = c_WKSNaN;
  if (pcs) {
    ComPtr<ILinearUnit> unit;
    if (SUCCEEDED(pcs->get_CoordinateUnit(unit.Address())) && unit && SUCCEEDED(unit->get_ConversionFactor(&factor)) &&
        factor > 0 && std::isfinite(factor))
      base = 300000.0 / factor;
  } else if (gcs) {
    base = 3.0;
    ComPtr<IAngularUnit> unit;
    if (SUCCEEDED(gcs->get_CoordinateUnit(unit.Address())) && unit && SUCCEEDED(unit->get_ConversionFactor(&factor)) &&
        factor > 0 && std::isfinite(factor))
      base = (NumericConstants::Pi / 60.0) / factor;
  }
  if (box) {
    const double tenth = 0.1 * WKS::MaxDimension(*box);
    if (tenth < base) base = tenth;  // NaN keeps the base
  }
  return base;
}

double Coord(const WKSPoint& p, int which) { return (which & 1) ? p.Y : p.X; }
bool Better(double v, double best, int which) { return which < 2 ? v < best : v > best; }

// Refines extreme `which` from three ring points (the middle one the candidate).
void FindMinMaxValue(PointSets& sets, Vertex three[3], double extremes[4], int which, double tol) {
  double best = Coord(three[1].p, which);
  for (int iteration = 1; iteration <= c_MaxRefinements; ++iteration) {
    WKSPoint samples[3];
    for (int i = 0; i < 3; ++i) {
      const WKSPoint& p = three[i].p;
      switch (which) {
        case 0: samples[i] = {p.Y, p.X}; break;
        case 1: samples[i] = {p.X, p.Y}; break;
        case 2: samples[i] = {p.Y, -p.X}; break;
        default: samples[i] = {p.X, -p.Y}; break;
      }
    }
    const double u = Optimizers::FindNextX(samples, tol, iteration);
    if (u == 1 || !std::isfinite(u)) return;
    const int half = u > 1 ? 1 : 0;
    const double s = u - half;
    const Vertex& a = three[half];
    const Vertex& b = three[half + 1];
    if (a.set != b.set) return;
    Vertex fresh{{0, 0}, {(1 - s) * a.pre.X + s * b.pre.X, (1 - s) * a.pre.Y + s * b.pre.Y}, a.set};
    if (a.set < 0) {
      fresh.p = {(1 - s) * a.p.X + s * b.p.X, (1 - s) * a.p.Y + s * b.p.Y};
    } else {
      fresh.p = fresh.pre;
      if (sets.plan[a.set].RunArray(1, &fresh.p, false) != 1 || !Finite(fresh.p)) return;
    }
    const double v = Coord(fresh.p, which);
    if (Better(v, best, which)) {
      best = v;
      if (Better(v, extremes[which], which)) extremes[which] = v;
      three[half == 0 ? 2 : 0] = three[1];
      three[1] = fresh;
    } else {
      three[half == 0 ? 0 : 2] = fresh;
    }
    if (s == 0 || s == 1) return;
    double spread = 0;
    for (int i = 0; i < 3; ++i) spread += std::fabs(best - Coord(three[i].p, which));
    if (spread <= tol) return;
  }
}

// Searches one ring for its extremes (XMin, YMin, XMax, YMax); false when it has no finite
// vertex. Vertices that are not numbers never enter the extremes.
bool RingExtremes(PointSets& sets, const WorkRing& r, double tol, WKSEnvelope& out) {
  const size_t n = r.size();
  if (n < 2) return false;
  const size_t scanEnd = n - 1;  // the closing vertex repeats the first
  size_t first = 0;
  while (first < scanEnd && !Finite(r[first].p)) ++first;
  if (first == scanEnd) return false;
  double value[4];
  size_t candidates[4][c_MaxCandidates];
  int held[4];
  bool mark[4];
  for (int k = 0; k < 4; ++k) {
    value[k] = Coord(r[first].p, k);
    candidates[k][0] = first;
    held[k] = 1;
    mark[k] = true;
  }
  for (size_t i = first + 1; i < scanEnd; ++i) {
    if (!Finite(r[i].p)) {
      for (bool& m : mark) m = false;
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      const double c = Coord(r[i].p, k);
      if (std::fabs(c - value[k]) <= tol) {
        if (mark[k] || (i + 1 == scanEnd && candidates[k][0] == 0)) {
          value[k] = c;
          candidates[k][0] = i;
          held[k] = 1;
        } else if (held[k] < c_MaxCandidates) {
          candidates[k][held[k]++] = i;
        }
        mark[k] = true;
      } else if (Better(c, value[k], k)) {
        value[k] = c;
        candidates[k][0] = i;
        held[k] = 1;
        mark[k] = true;
      } else {
        mark[k] = false;
      }
    }
  }
  double extremes[4] = {value[0], value[1], value[2], value[3]};
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < held[k]; ++j) {
      const size_t c = candidates[k][j];
      size_t mid = c, next = c + 1;
      if (c + 1 < n && Finite(r[c + 1].p) && std::fabs(Coord(r[c + 1].p, k) - value[k]) <= tol) {
        mid = c + 1;
        next = c + 2;
        if (next >= scanEnd) next = 1;
      }
      if (next >= n) next = 1;
      const size_t prev = mid == 0 ? n - 2 : mid - 1;
      Vertex three[3] = {r[prev], r[mid], r[next]};
      if (!Finite(three[0].p) || !Finite(three[1].p) || !Finite(three[2].p)) continue;
      FindMinMaxValue(sets, three, extremes, k, tol);
    }
  }
  out = {extremes[0], extremes[1], extremes[2], extremes[3]};
  return true;
}

// The left longitude and near-pole switch for a part of the projection; the caller's values
// come back when it ends.
class ShiftScope {
 public:
  ShiftScope(double shift, bool nearPole) {
    m_values.SetLeftLongitude(shift);
    m_values.SetNearPole(nearPole);
  }

 private:
  ProjectionValuesScope m_values;
};

// The rings of a polygon as working rings (no pre-images yet), closed; rings of fewer than
// four vertices are left out.
HRESULT PolygonRings(IGeometry* polygon, std::vector<WorkRing>& rings) {
  ComPtr<IGeometryCollection> parts;
  LONG partCount = 0;
  HRESULT hr = parts.QueryFrom(polygon);
  if (FAILED(hr) || FAILED(hr = parts->get_GeometryCount(&partCount))) return hr;
  for (LONG i = 0; i < partCount; ++i) {
    ComPtr<IGeometry> part;
    ComPtr<IPointCollection> points;
    LONG n = 0;
    if (FAILED(hr = parts->get_Geometry(i, part.Address())) || FAILED(hr = points.QueryFrom(part.Get())) ||
        FAILED(hr = points->get_PointCount(&n)))
      return hr;
    if (n < 0 || n > c_MaxEdgePieces * 4) return E_UNEXPECTED;
    std::vector<WKSPoint> xy(static_cast<size_t>(n));
    if (n > 0 && FAILED(hr = points->QueryWKSPoints(0, n, xy.data()))) return hr;
    WorkRing ring;
    for (const WKSPoint& p : xy) ring.push_back({p, {0, 0}, -1});
    if (ring.size() >= 4) rings.push_back(std::move(ring));
  }
  return S_OK;
}

// The rings (in the geographic system own) brought into the longitude window of sr by the
// polygon's own normalization (rings around a pole closed over it), with the cut edges
// densified by step. A vertex that it only moved by whole turns keeps its pre-image; the
// vertices it made have none.
// A new polygon of the rings, each marked exterior; rings of fewer than four points are left out.
// The polygon class stands above this folder: made by class identifier, reached by its
// interfaces.
HRESULT PolygonOfRings(ISpatialReference* sr, const std::vector<std::vector<WKSPoint>>& rings, ComPtr<IGeometry>& held) {
  HRESULT hr = held.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return hr;
  held->putref_SpatialReference(sr);
  ComPtr<IGeometryCollection> parts;
  ComPtr<IKOVARingOrientationImpl> orientation;
  if (FAILED(hr = parts.QueryFrom(held.Get())) || FAILED(hr = orientation.QueryFrom(held.Get()))) return hr;
  for (const auto& xy : rings) {
    if (xy.size() < 4) continue;
    ComPtr<IGeometry> part;
    ComPtr<IPointCollection> points;
    if (FAILED(hr = part.CreateInstance(CLSID_Ring)) || FAILED(hr = points.QueryFrom(part.Get())) ||
        FAILED(hr = points->AddWKSPoints(static_cast<LONG>(xy.size()), const_cast<WKSPoint*>(xy.data()))) ||
        FAILED(hr = parts->AddGeometry(part.Get(), nullptr, nullptr)))
      return hr;
  }
  orientation->MarkRingsExterior();
  return S_OK;
}

HRESULT NormalizeRings(std::vector<WorkRing>& rings, ISpatialReference* own, ISpatialReference* sr, double step,
                       double turn) {
  std::vector<std::vector<WKSPoint>> continuous;
  std::vector<Vertex> known;
  for (const WorkRing& r : rings) {
    // Continuous in longitude first: a step of more than half a turn is the wrap of the
    // inverse projection, so a ring around a pole ends a turn from where it starts.
    std::vector<WKSPoint> xy;
    double offset = 0;
    for (const Vertex& v : r) {
      if (!Finite(v.p)) continue;
      WKSPoint p{v.p.X + offset, v.p.Y};
      if (!xy.empty() && std::fabs(p.X - xy.back().X) > 0.5 * turn) {
        const double turns = std::round((p.X - xy.back().X) / turn);
        offset -= turns * turn;
        p.X -= turns * turn;
      }
      xy.push_back(p);
      known.push_back(v);
    }
    continuous.push_back(std::move(xy));
  }
  ComPtr<IGeometry> held;
  ComPtr<ITopologicalOperator3> normalizer;
  HRESULT hr = PolygonOfRings(own, continuous, held);
  if (FAILED(hr) || FAILED(hr = normalizer.QueryFrom(held.Get()))) return hr;
  if (FAILED(hr = normalizer->GeoNormalizeEx(sr, step))) return hr;
  std::vector<WorkRing> out;
  if (FAILED(hr = PolygonRings(held.Get(), out))) return hr;
  // The pre-images back by latitude, then by a longitude whole turns away.
  std::sort(known.begin(), known.end(), [](const Vertex& a, const Vertex& b) { return a.p.Y < b.p.Y; });
  const double near = 1e-9 * turn;
  for (WorkRing& r : out)
    for (Vertex& v : r) {
      auto it = std::lower_bound(known.begin(), known.end(), v.p.Y,
                                 [](const Vertex& a, double y) { return a.p.Y < y; });
      for (; it != known.end() && it->p.Y == v.p.Y; ++it) {
        const double d = v.p.X - it->p.X;
        if (std::fabs(d - std::round(d / turn) * turn) <= near) {
          v.pre = it->pre;
          v.set = it->set;
          break;
        }
      }
    }
  rings.swap(out);
  return S_OK;
}

// The rings cut to a projected target's horizon polygon (in its geographic system, sr) by the
// geometry clip, which intersects them with the polygon's copies through the topology engine.
// A vertex the cut kept takes its pre-image back; the vertices it made have none.
HRESULT CutRingsToHorizonPolygon(std::vector<WorkRing>& rings, ISpatialReference* sr, IProjectedCoordinateSystem4* pcs) {
  std::vector<std::vector<WKSPoint>> finite;
  std::vector<Vertex> known;
  for (const WorkRing& r : rings) {
    std::vector<WKSPoint> xy;
    for (const Vertex& v : r)
      if (Finite(v.p)) {
        xy.push_back(v.p);
        known.push_back(v);
      }
    finite.push_back(std::move(xy));
  }
  ComPtr<IGeometry> held;
  ComPtr<IGeometry3> clipped;
  HRESULT hr = PolygonOfRings(sr, finite, held);
  if (FAILED(hr) || FAILED(hr = clipped.QueryFrom(held.Get()))) return hr;
  if (FAILED(hr = GeometryEnvironmentStatics::s_ClipToGCSHorizon(clipped.Get(), nullptr, pcs, 0, nullptr))) return hr;
  std::vector<WorkRing> out;
  if (FAILED(hr = PolygonRings(held.Get(), out))) return hr;
  auto before = [](const Vertex& a, const Vertex& b) { return a.p.Y < b.p.Y || (a.p.Y == b.p.Y && a.p.X < b.p.X); };
  std::sort(known.begin(), known.end(), before);
  for (WorkRing& r : out)
    for (Vertex& v : r) {
      const auto it = std::lower_bound(known.begin(), known.end(), v, before);
      if (it != known.end() && it->p.X == v.p.X && it->p.Y == v.p.Y) {
        v.pre = it->pre;
        v.set = it->set;
      }
    }
  rings.swap(out);
  return S_OK;
}

// The horizon polygon cut to the window, its cut edges densified by step, as working rings.
HRESULT ClippedPolygonRings(IGeometry* polygon, const WKSEnvelope& window, double step, std::vector<WorkRing>& rings) {
  ComPtr<ITopologicalOperator> clipper;
  HRESULT hr = clipper.QueryFrom(polygon);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> sr;
  polygon->get_SpatialReference(sr.Address());
  ComPtr<IEnvelope> box;
  ComPtr<IGeometry> cut;
  auto* e = new (std::nothrow) Envelope(window.XMin, window.YMin, window.XMax, window.YMax, sr.Get());
  if (e) box.Attach(static_cast<IEnvelope*>(e));
  if (!box) return E_OUTOFMEMORY;
  if (FAILED(hr = cut.CreateInstance(CLSID_Polygon))) return hr;
  if (FAILED(hr = clipper->QueryClippedDense(box.Get(), step, cut.Get()))) return hr;
  return PolygonRings(cut.Get(), rings);
}

double CentreLongitude(IProjectedCoordinateSystem4* pcs, IGeographicCoordinateSystem2* gcs, double halfTurn) {
  double c = 0;
  if (pcs) {
    if (FAILED(pcs->GetCentralLongitude(&c)) || !std::isfinite(c)) c = 0;
    return c;
  }
  double left = -halfTurn;
  if (!gcs || FAILED(gcs->get_LeftLongitude(VARIANT_FALSE, &left)) || !std::isfinite(left)) left = -halfTurn;
  return halfTurn + left;
}

bool FiniteBox(const WKSEnvelope& b) {
  return std::isfinite(b.XMin) && std::isfinite(b.YMin) && std::isfinite(b.XMax) && std::isfinite(b.YMax);
}

}  // namespace

HRESULT Envelope::Project(ISpatialReference* sr) { return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, 7); }

HRESULT Envelope::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                            VARIANT_BOOL, double, double) {
  return ProjectEx5(sr, direction, transformation, 0, 0, 0, 7);
}

HRESULT Envelope::Project5(ISpatialReference* sr, LONG hint) {
  return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, hint);
}

HRESULT Envelope::ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                             VARIANT_BOOL, double, double, LONG hint) {
  WKSEnvelope list[c_MaxProjectedEnvelopes];
  for (WKSEnvelope& e : list) e = WKS::EmptyEnvelope();
  LONG count = 0;
  ComPtr<ITransformation> t;
  if (transformation) t.QueryFrom(transformation);
  HRESULT hr = ProjectExImpl(sr, direction, t.Get(), hint, &count, list);
  SetSpatialReference(sr);
  if (SUCCEEDED(hr) && count > 0) {
    WKSEnvelope u = list[0];
    for (LONG i = 1; i < count && i < c_MaxProjectedEnvelopes; ++i) u = WKS::Union(u, list[i]);
    PutWKSCoords(&u);
  } else {
    SetEmpty();
  }
  return hr;
}

namespace {

// One projection of an envelope, step by step: the systems resolved once, the working rings made
// on the source's side, carried through the geographic transformation to the target's side, and
// the boxes of their images searched. A step that answers false ends the projection with its
// answer; count and list are the caller's.
struct EnvelopeProjectionRun {
  EnvelopeProjectionRun(Envelope& self, const WKSEnvelope& envelope, ISpatialReference* source,
                        ISpatialReference* target, LONG& count, WKSEnvelope* list)
      : self(self), envelope(envelope), source(source), target(target), count(count), list(list) {}

  static bool End(HRESULT& answer, HRESULT hr) {
    answer = hr;
    return false;
  }

  // The four systems and the transformation; false when either side has no geographic system.
  bool Resolve(kovaTransformDirection direction, ITransformation* transformation) {
    plan.Prepare(source, target, direction, transformation, transformation ? 0 : c_HintDefaultTransform);
    srcPcs = plan.SourcePCS();
    tgtPcs = plan.TargetPCS();
    srcGcs = plan.SourceGCS();
    tgtGcs = plan.TargetGCS();
    if (!srcGcs || !tgtGcs) return false;
    datumFree = !transformation && plan.DatumFree();
    noTransformation = !transformation && !plan.Transformation() && plan.UnitScale() == 1;
    geoTransformation = plan.Transformation();
    geoDirection = plan.Direction();
    return true;
  }

  // An envelope that is a single point goes as a point, clipped at both horizons.
  HRESULT ProjectPoint() {
    WKSPoint p{envelope.XMin, envelope.YMin};
    PointProjectionPlan pointPlan;
    pointPlan.Prepare(source, target, geoDirection, geoTransformation, c_HintClipSource | c_HintClipTarget);
    count = pointPlan.RunArray(1, &p, false);
    if (count == 1) {
      if (!Finite(p)) {
        count = 0;
      } else {
        list[0] = {p.X, p.Y, p.X, p.Y};
      }
    }
    return S_OK;
  }

  // Both sides' half turns and tolerances (the source's hold first), their central longitudes,
  // and the poles of a projected target that are no points.
  void SetWorkingValues(ProjectionValuesScope& values) {
    g_GetGCSParams(srcPcs ? static_cast<IUnknown*>(srcPcs) : srcGcs, &srcHalf, &srcTol);
    g_GetGCSParams(tgtPcs ? static_cast<IUnknown*>(tgtPcs) : tgtGcs, &tgtHalf, &tgtTol);
    values.SetGCSParams(srcHalf, srcTol);
    fullTurn = 2 * srcHalf;
    quarterTurn = 0.5 * srcHalf;
    srcCentre = CentreLongitude(srcPcs, srcGcs, srcHalf);
    const double tgtCentre = CentreLongitude(tgtPcs, tgtGcs, tgtHalf);
    tgtCentreInSrc = (tgtCentre * 180 / tgtHalf) * srcHalf / 180;
    if (tgtPcs) {
      kovaSRPoleGeometry g = kovaSRPoleNone;
      if (SUCCEEDED(tgtPcs->GetNorthPoleGeometry(&g)) && (g == kovaSRPoleNone || g == kovaSRPoleCurve))
        targetMask |= c_NorthPoleBit;
      g = kovaSRPoleNone;
      if (SUCCEEDED(tgtPcs->GetSouthPoleGeometry(&g)) && (g == kovaSRPoleNone || g == kovaSRPoleCurve))
        targetMask |= c_SouthPoleBit;
    }
    srcGcs1.QueryFrom(srcGcs);
  }

  // A projected source: the box clipped to the source's horizon, its rings taken back to the
  // source's geographic system (or the horizon's own, for a box that covers it).
  bool FromProjectedSource(HRESULT& answer) {
    ComPtr<IProjectedCoordinateSystem5> pcs5;
    VARIANT_BOOL vertical = VARIANT_TRUE;
    if (SUCCEEDED(pcs5.QueryFrom(srcPcs))) pcs5->IsCentralLongitudeVertical(&vertical);
    int locationMask = 0;
    kovaSRPoleLocation l = kovaSRPoleOutside;
    if (SUCCEEDED(srcPcs->GetNorthPoleLocation(&l)) && l == kovaSRPoleCenter) locationMask |= c_NorthPoleBit;
    l = kovaSRPoleOutside;
    if (SUCCEEDED(srcPcs->GetSouthPoleLocation(&l)) && l == kovaSRPoleCenter) locationMask |= c_SouthPoleBit;
    GeometryEnvironmentStatics::s_PolesInEnvelope(&envelope, srcPcs, &locatedIn, &pointPolesIn);

    WKSEnvelope working = envelope;
    std::vector<WorkRing> clippedArea;  // the horizon polygon cut by the box, when it cut
    int relation = 2;
    if (!SourceHorizonRelation(answer, working, clippedArea, relation)) return false;
    VARIANT_BOOL entire = VARIANT_FALSE;
    if ((relation == 3 && srcPcs->IsHorizonEntireWorld(&entire) == S_OK) || ((locatedIn & 3) == 3 && !tgtPcs)) {
      wholeWorld = true;
      return true;
    }
    normalize = CrossesPolarCentre(locationMask, vertical);
    bool geographicPoints = false;
    if (!SourceRings(answer, relation, working, clippedArea, geographicPoints)) return false;
    sets.Record(rings, geographicPoints ? static_cast<IUnknown*>(srcGcs) : static_cast<IUnknown*>(srcPcs), target,
                geoDirection, geoTransformation);
    if (!geographicPoints) {
      std::vector<WKSPoint> xy;
      xy.reserve(static_cast<size_t>(VertexCount(rings)));
      for (const WorkRing& r : rings)
        for (const Vertex& v : r) xy.push_back(v.p);
      if (!xy.empty()) srcPcs->InverseWithShift(srcCentre - srcHalf, static_cast<LONG>(xy.size()), xy.data());
      size_t k = 0;
      for (WorkRing& r : rings)
        for (Vertex& v : r) v.p = xy[k++];
    }
    return true;
  }

  // How the box meets the source's horizon: 0 apart (the projection ends, empty), 1 cut (working
  // is the cut box, or clippedArea the cut horizon polygon), 2 inside, 3 covering the horizon.
  bool SourceHorizonRelation(HRESULT& answer, WKSEnvelope& working, std::vector<WorkRing>& clippedArea,
                             int& relation) {
    WKSEnvelope horizon = WKS::EmptyEnvelope();
    VARIANT_BOOL keep = VARIANT_TRUE;
    ComPtr<IGeometry> horizonPolygon;
    HRESULT hr = srcPcs->GetPCSHorizon(&horizon, &keep, horizonPolygon.Address());
    if (FAILED(hr)) return End(answer, hr);
    double xyTol = c_WKSNaN;
    ComPtr<ISpatialReferenceTolerance> srTol;
    if (SUCCEEDED(srTol.QueryFrom(srcPcs))) srTol->get_XYTolerance(&xyTol);
    if (!(xyTol >= 0) || !std::isfinite(xyTol))
      xyTol = (WKS::Width(horizon) + WKS::Height(horizon)) * 1e-9;
    if (!std::isfinite(xyTol)) xyTol = 0;
    WKSEnvelope grown = envelope;
    WKS::Expand(grown, xyTol, xyTol);
    relation = 2;
    if (WKS::IsEmpty(horizon)) {
      relation = 2;  // no horizon reported: the box stands as it is
    } else if (WKS::Contains(grown, horizon)) {
      relation = 3;
    } else if (!horizonPolygon && WKS::Contains(horizon, envelope)) {
      relation = 2;
    } else if (!horizonPolygon) {
      working = WKS::Intersects(horizon, envelope) ? WKS::Intersect(horizon, envelope) : WKS::EmptyEnvelope();
      relation = WKS::IsEmpty(working) ? 0 : 1;
    } else {
      // A horizon polygon: the box must lie within it, or the polygon must be cut.
      HorizonArea area;
      area.Load(horizon, keep, horizonPolygon.Get());
      WorkRing probe;
      bool inside = DensifiedRectangle(envelope, SetDensification(srcPcs, nullptr, &envelope), 4, probe);
      for (const Vertex& v : probe) inside = inside && area.Keeps(v.p);
      relation = 2;
      if (!inside) {
        // The part of the horizon polygon within the box is the area to project.
        ComPtr<IEnvelope> box;
        ComPtr<IGeometry> cut;
        auto* e = new (std::nothrow) Envelope(envelope.XMin, envelope.YMin, envelope.XMax, envelope.YMax, source);
        if (e) box.Attach(static_cast<IEnvelope*>(e));
        if (!box || FAILED(cut.CreateInstance(CLSID_Polygon)))
          return End(answer, self.Error(E_OUTOFMEMORY, L"Out of memory.", 0, IID_IGeometry5));
        bool inBox = true;
        GeometryEnvironmentStatics::PoPbRelationEnum met = GeometryEnvironmentStatics::c_PoPbInside;
        hr = GeometryEnvironmentStatics::s_ClipToPCSHorizon(box.Get(), cut.Get(), &inBox, &met);
        if (FAILED(hr)) return End(answer, hr);
        if (met == GeometryEnvironmentStatics::c_PoPbDisjoint) return End(answer, S_OK);
        if (!inBox) {
          if (FAILED(hr = PolygonRings(cut.Get(), clippedArea))) return End(answer, hr);
          if (clippedArea.empty()) return End(answer, S_OK);
          const WKSEnvelope cutBox = RingsEnvelope(clippedArea);
          DensifyRings(clippedArea, SetDensification(srcPcs, nullptr, &cutBox));
          relation = 1;
        }
      }
    }
    if (relation == 0) return End(answer, S_OK);
    return true;
  }

  // Whether the rings cross the centre of a polar aspect, so that the target side must bring
  // them into one longitude window.
  bool CrossesPolarCentre(int locationMask, VARIANT_BOOL vertical) const {
    if (locatedIn) return true;
    if (locationMask == 0) return false;
    if (!vertical) return true;
    ComPtr<IProjectedCoordinateSystemImpl> impl;
    LONG n = 0, parts = 0;
    WKSPoint* vertices = nullptr;
    LONG* sizes = nullptr;
    VARIANT_BOOL v = VARIANT_TRUE;
    if (SUCCEEDED(impl.QueryFrom(srcPcs)) &&
        SUCCEEDED(impl->GetCentralLongitudeVertices(&n, &vertices, &parts, &sizes, &v)) && vertices && n >= 2) {
      const WKSPoint e0 = vertices[0], e1 = vertices[1];
      return envelope.XMin <= e0.X && e0.X <= envelope.XMax && (envelope.YMin < e0.Y || envelope.YMax > e1.Y);
    }
    return false;
  }

  // The working rings of a projected source: the cut horizon polygon, the (cut) box, or for a
  // box that covers the horizon the horizon itself in geographic coordinates (geographicPoints).
  bool SourceRings(HRESULT& answer, int relation, const WKSEnvelope& working, std::vector<WorkRing>& clippedArea,
                   bool& geographicPoints) {
    if (!clippedArea.empty()) {
      rings.swap(clippedArea);
      return true;
    }
    if (relation != 3) {
      WorkRing r;
      if (!DensifiedRectangle(working, SetDensification(srcPcs, nullptr, nullptr), 4, r))
        return End(answer, self.Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IGeometry5));
      rings.push_back(std::move(r));
      return true;
    }
    geographicPoints = true;
    WKSEnvelope h = WKS::EmptyEnvelope();
    VARIANT_BOOL flag = VARIANT_TRUE;
    ComPtr<IGeometry> polygon;
    HRESULT hr = srcPcs->GetHorizon(&h, &flag, polygon.Address());
    if (FAILED(hr)) return End(answer, hr);
    if (WKS::IsEmpty(h) || !FiniteBox(h)) return End(answer, S_OK);
    const bool wide = WKS::Width(h) > fullTurn + srcTol;
    const WKSEnvelope window{tgtCentreInSrc - srcHalf, -srcHalf, tgtCentreInSrc + srcHalf, srcHalf};
    WKSEnvelope box = h;
    if (wide && WKS::Intersects(h, window)) box = WKS::Intersect(h, window);
    WorkRing r;
    if (!tgtPcs && datumFree) {
      if (!DensifiedRectangle(box, quarterTurn, 0, r)) return End(answer, S_OK);
      rings.push_back(std::move(r));
    } else if (!polygon) {
      if (!DensifiedRectangle(box, SetDensification(nullptr, srcGcs1.Get(), nullptr), 4, r)) return End(answer, S_OK);
      rings.push_back(std::move(r));
    } else {
      // The horizon polygon's rings; a horizon wider than a turn is cut to the window
      // first, its cut densified every 3 degrees for a projected target.
      hr = wide ? ClippedPolygonRings(polygon.Get(), window, tgtPcs ? srcHalf / 60 : 0, rings)
                : PolygonRings(polygon.Get(), rings);
      if (FAILED(hr)) return End(answer, hr);
    }
    return true;
  }

  // A geographic source: the box within the longitude window that the target is centred on.
  bool FromGeographicSource(HRESULT& answer) {
    WKSEnvelope box = envelope;
    const bool wide = WKS::Width(box) > fullTurn - srcTol;
    if (wide && box.YMin <= srcTol - quarterTurn && box.YMax > quarterTurn - srcTol) {
      wholeWorld = true;
      return true;
    }
    if (wide) {
      box = {tgtCentreInSrc - srcHalf, box.YMin, tgtCentreInSrc + srcHalf, box.YMax};
    } else {
      const double low = tgtCentreInSrc - srcHalf;
      double k = 0;
      if (low > box.XMax)
        k = std::ceil((low - box.XMax + srcTol) / fullTurn);
      else if (box.XMin > srcHalf + srcCentre)
        k = -std::ceil((box.XMin - (srcHalf + srcCentre) + srcTol) / fullTurn);
      if (k != 0 && std::isfinite(k)) {
        WKS::Move(box, k * fullTurn, 0);
        srcCentre += k * fullTurn;
      }
      srcCentre = WKS::Center(box).X;
    }
    const WKSEnvelope w2{-fullTurn, -quarterTurn, fullTurn, quarterTurn};
    if (!WKS::Intersects(box, w2)) return End(answer, S_OK);
    box = WKS::Intersect(box, w2);
    if (WKS::IsEmpty(box)) return End(answer, S_OK);
    WorkRing r;
    if (!DensifiedRectangle(box, SetDensification(nullptr, srcGcs1.Get(), nullptr), 4, r))
      return End(answer, self.Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IGeometry5));
    rings.push_back(std::move(r));
    sets.Record(rings, srcGcs, target, geoDirection, geoTransformation);
    return true;
  }

  // The geographic transformation of every working vertex, shifted as the source's window is.
  void TransformGeographic() {
    if (wholeWorld || noTransformation) return;
    std::vector<WKSPoint> xy;
    for (const WorkRing& r : rings)
      for (const Vertex& v : r) xy.push_back(v.p);
    const WKSEnvelope e = RingsEnvelope(rings);
    const double nearPole = 0.49944444444444447 * srcHalf;
    {
      ShiftScope shift(srcCentre - srcHalf, e.YMax > nearPole || e.YMin < -nearPole);
      plan.TransformGeographic(static_cast<LONG>(xy.size()), xy.data());
    }
    size_t k = 0;
    for (WorkRing& r : rings)
      for (Vertex& v : r) v.p = xy[k++];
  }

  // A geographic target: its horizon for the whole world, else the rings, normalized when they
  // cross a polar aspect's centre.
  bool ToGeographicTarget(HRESULT& answer) {
    if (wholeWorld || (locatedIn & 3) == 3) {
      WKSEnvelope h = WKS::EmptyEnvelope();
      HRESULT hr = tgtGcs->GetHorizon(&h);
      if (FAILED(hr)) return End(answer, hr);
      list[0] = h;
      count = 1;
      return End(answer, S_OK);
    }
    // Rings across a polar aspect's centre: the polygon's longitude normalization.
    if (normalize) {
      ComPtr<ISpatialReference> gcsReference;
      gcsReference.QueryFrom(tgtGcs);
      HRESULT hr = NormalizeRings(rings, gcsReference.Get(), gcsReference.Get(), 0, 2 * tgtHalf);
      if (FAILED(hr)) return End(answer, hr);
    }
    return true;
  }

  // A projected target: its horizon for the whole world, else the rings normalized, cut to its
  // geographic horizon and projected forward.
  bool ToProjectedTarget(HRESULT& answer) {
    if (wholeWorld) {
      WKSEnvelope h = WKS::EmptyEnvelope();
      VARIANT_BOOL flag = VARIANT_TRUE;
      ComPtr<IGeometry> polygon;
      HRESULT hr = tgtPcs->GetPCSHorizon(&h, &flag, polygon.Address());
      if (FAILED(hr)) return End(answer, hr);
      list[0] = h;
      count = 1;
      return End(answer, S_OK);
    }
    if (normalize) {
      const WKSEnvelope e = RingsEnvelope(rings);
      ComPtr<IGeographicCoordinateSystem> tgtGcs1;
      tgtGcs1.QueryFrom(tgtGcs);
      const double step = locatedIn ? SetDensification(nullptr, tgtGcs1.Get(), &e) : 0.0;
      ComPtr<ISpatialReference> gcsReference;
      gcsReference.QueryFrom(tgtGcs);
      HRESULT hr = NormalizeRings(rings, gcsReference.Get(), target, step, 2 * tgtHalf);
      if (FAILED(hr)) return End(answer, hr);
    }
    if (!CutToTargetHorizon(answer)) return false;
    if ((targetMask & pointPolesIn & ~locatedIn) != 0) DensifyRings(rings, tgtHalf / 30);
    ComPtr<IUnknown> tgtGcsUnknown;
    tgtGcsUnknown.QueryFrom(tgtGcs);
    sets.Record(rings, tgtGcsUnknown.Get(), target, geoDirection, geoTransformation);
    const LONG n = VertexCount(rings);
    if (n == 0) return End(answer, E_UNEXPECTED);
    std::vector<WKSPoint> xy;
    xy.reserve(static_cast<size_t>(n));
    for (const WorkRing& r : rings)
      for (const Vertex& v : r) xy.push_back(v.p);
    if (tgtPcs->Forward(n, xy.data()) != S_OK)
      return End(answer, self.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IGeometry2));
    size_t k = 0;
    for (WorkRing& r : rings)
      for (Vertex& v : r) v.p = xy[k++];
    return true;
  }

  // The rings cut to the projected target's geographic horizon, copy by copy across whole turns;
  // a horizon polygon lets an image that lies within it through and cuts any other.
  bool CutToTargetHorizon(HRESULT& answer) {
    WKSEnvelope h = WKS::EmptyEnvelope();
    VARIANT_BOOL flag = VARIANT_TRUE;
    ComPtr<IGeometry> polygon;
    HRESULT hr = tgtPcs->GetHorizon(&h, &flag, polygon.Address());
    if (FAILED(hr)) return End(answer, hr);
    WKSEnvelope e = RingsEnvelope(rings);
    if (WKS::IsEmpty(e) || WKS::IsEmpty(h) || !FiniteBox(h)) return true;
    const double F = 2 * tgtHalf, t = 0.01 * tgtTol;
    double s = 0;
    if (e.XMin < -F && e.XMax <= 0)
      s = std::floor(-e.XMin / F);
    else if (e.XMax > F && e.XMin >= 0)
      s = -std::floor(e.XMax / F);
    if (s != 0) {
      MoveRings(rings, s * F);
      WKS::Move(e, s * F, 0);
    }
    if (polygon) {
      HorizonArea area;
      area.Load(h, flag, polygon.Get());
      for (const WorkRing& r : rings)
        for (const Vertex& v : r)
          if (Finite(v.p) && !area.Keeps(v.p)) {
            ComPtr<ISpatialReference> gcsReference;
            gcsReference.QueryFrom(tgtGcs);
            if (FAILED(hr = CutRingsToHorizonPolygon(rings, gcsReference.Get(), tgtPcs))) return End(answer, hr);
            return rings.empty() ? End(answer, c_sOutsideHorizon) : true;
          }
      return true;
    }
    double kFirst = std::floor((e.XMin - h.XMax + t) / F) + 1;
    double kLast = std::ceil((e.XMax - h.XMin - t) / F) - 1;
    WKSEnvelope h2;
    g_PrepareEnvelopeHorizon(h, h2, kFirst, kLast, tgtHalf, t, true);
    if (WKS::Contains(h2, e)) return true;
    if (kLast < kFirst) return End(answer, c_sOutsideHorizon);
    if (!(kLast - kFirst < c_MaxHorizonCopies) || !(std::fabs(kFirst) < 0x1p52) || !(std::fabs(kLast) < 0x1p52))
      return End(answer, self.Error(E_INVALIDARG, c_msgTooManyTurns, 0, IID_IGeometry5));
    const double step = 4.0 * tgtHalf / 180;
    std::vector<WorkRing> result;
    for (double k = kFirst; k <= kLast; ++k) {
      WKSEnvelope hk = h;
      WKS::Move(hk, k * F, 0);
      if (WKS::Contains(hk, e)) {
        // One copy holds the whole image: it only moves back.
        if (k != 0) MoveRings(rings, -k * F);
        return true;
      }
      if (!WKS::Intersects(hk, e)) continue;
      for (const WorkRing& r : rings) {
        WorkRing cut = ClipRing(r, hk, step);
        if (cut.empty()) continue;
        for (Vertex& v : cut) v.p.X -= k * F;
        result.push_back(std::move(cut));
      }
    }
    if (result.empty()) return End(answer, c_sOutsideHorizon);
    rings.swap(result);
    return true;
  }

  // The boxes of the rings' images, from their extremes searched to one centimetre in the
  // target's units; a geographic target's split at its longitude window. At most
  // c_MaxProjectedEnvelopes: the last one grows rather than a ring being lost.
  void CollectBoxes() {
    const double tol = GeometryEnvironmentStatics::s_UnitsPerMeter(target, nullptr) * 0.01;
    ShiftScope shift(srcCentre - srcHalf, true);
    WKSEnvelope unionSoFar = WKS::EmptyEnvelope();
    LONG out = 0;
    int positive = 0;
    for (const WorkRing& r : rings) {
      const double area = SignedArea(r);
      if (area > 0)
        ++positive;
      else if (rings.size() > 1 && positive > 0 && WKS::Contains(unionSoFar, RingsEnvelope({r})))
        continue;
      WKSEnvelope ext;
      if (!RingExtremes(sets, r, tol, ext)) continue;
      unionSoFar = WKS::IsEmpty(unionSoFar) ? ext : WKS::Union(unionSoFar, ext);
      if (!tgtPcs) {
        WKSEnvelope pieces[2];
        if (out + 1 < Envelope::c_MaxProjectedEnvelopes) {
          out += GeometryEnvironmentStatics::s_ClipToGCSHorizon(ext, tgtGcs, list + out);
        } else {
          const int n = GeometryEnvironmentStatics::s_ClipToGCSHorizon(ext, tgtGcs, pieces);
          for (int i = 0; i < n; ++i) list[out - 1] = WKS::Union(list[out - 1], pieces[i]);
        }
      } else if (out < Envelope::c_MaxProjectedEnvelopes) {
        list[out++] = ext;
      } else {
        list[out - 1] = WKS::Union(list[out - 1], ext);
      }
    }
    count = out;
  }

  Envelope& self;
  const WKSEnvelope& envelope;  // the box being projected, in source
  ISpatialReference* source;
  ISpatialReference* target;
  LONG& count;
  WKSEnvelope* list;

  PointProjectionPlan plan;
  IProjectedCoordinateSystem4* srcPcs = nullptr;
  IProjectedCoordinateSystem4* tgtPcs = nullptr;
  IGeographicCoordinateSystem2* srcGcs = nullptr;
  IGeographicCoordinateSystem2* tgtGcs = nullptr;
  ComPtr<IGeographicCoordinateSystem> srcGcs1;
  bool datumFree = false;
  bool noTransformation = false;
  ITransformation* geoTransformation = nullptr;
  kovaTransformDirection geoDirection = kovaTransformForward;

  double srcHalf = 180, srcTol = 0, tgtHalf = 180, tgtTol = 0;
  double fullTurn = 360, quarterTurn = 90;
  double srcCentre = 0, tgtCentreInSrc = 0;
  int targetMask = 0;

  std::vector<WorkRing> rings;
  PointSets sets;
  bool wholeWorld = false;
  bool normalize = false;
  int locatedIn = 0, pointPolesIn = 0;
};

}  // namespace

HRESULT Envelope::ProjectExImpl(ISpatialReference* target, kovaTransformDirection direction,
                                ITransformation* transformation, LONG, LONG* countOut, WKSEnvelope* list) {
  if (!countOut || !list) return E_POINTER;
  LONG& count = *countOut;
  count = 0;
  if (WKS::IsEmpty(m_box)) return S_FALSE;
  if (!FiniteBox(m_box)) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IGeometry5);
  count = 1;
  list[0] = m_box;
  ISpatialReference* source = m_spatialReference;
  if (!source || !target) return S_FALSE;
  ComPtr<IUnknownCoordinateSystem> unknown;
  if (SUCCEEDED(unknown.QueryFrom(source)) || SUCCEEDED(unknown.QueryFrom(target))) return S_FALSE;
  if (g_SpatialReferencesAreEqual(source, target, true, false)) return S_FALSE;
  count = 0;

  EnvelopeProjectionRun run(*this, m_box, source, target, count, list);
  if (!run.Resolve(direction, transformation)) return PendingAnswer(this, IID_IGeometry5);
  if (WKS::MaxDimension(m_box) == 0) return run.ProjectPoint();
  // The working values: the source's half turn and tolerance, then the target's.
  ProjectionValuesScope values;
  run.SetWorkingValues(values);
  HRESULT answer = S_OK;
  if (!(run.srcPcs ? run.FromProjectedSource(answer) : run.FromGeographicSource(answer))) return answer;
  run.TransformGeographic();
  values.SetGCSParams(run.tgtHalf, run.tgtTol);
  if (!(run.tgtPcs ? run.ToProjectedTarget(answer) : run.ToGeographicTarget(answer))) return answer;
  run.CollectBoxes();
  return S_OK;
}

}  // namespace KOVA
