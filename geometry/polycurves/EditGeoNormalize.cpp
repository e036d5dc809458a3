// Longitudes of the edit representation into one window; rings around poles closed over them.
//
// The work runs in three stages. Each part is first made continuous in longitude (a segment
// a turn away from its predecessor moves back to it) and then placed: polylines and closed
// rings by whole turns into the window R centred on c, with copies of rings that straddle its
// edge; rings whose ends lie a turn apart circle a pole and are laid out over three turns.
// Pole rings are then closed over their poles (or joined in pairs into bands), a ring of the
// whole window is added when an odd number of rings came out with the wrong orientation, and
// the result is clipped to R.
//
// The coordinate check, the joins and the boxes run in the core over the parts' line records
// in place; only curves and segments someone holds are reached through their objects. Each
// stage is a step of GeoNormalizeRun below.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "framework/BitSet.h"
#include "framework/ProjectionScope.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyResults.h"
#include "geometry/polycurves/core/GeoNormalize.h"
#include "obcore/wks.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// A coordinate that is not a finite number: no whole number of turns brings it into a window.
constexpr unsigned short c_msgNotFinite = 61060;

// The boundary of the world ring holds at most this many points.
constexpr LONG c_WorldRingMaxPoints = 1000;

using PolyCore::LongitudeWalk;
using PolyCore::PlacementShift;
using PolyCore::Turns;

WKSEnvelope SegmentEnvelope(ISegment* s) {
  WKSEnvelope e = WKS::EmptyEnvelope();
  s->QueryWKSEnvelope(&e);
  return e;
}

// A part's segments for the core's walks: an own path's line records in place, every other
// segment through its object (a curve record is promoted, a live one is the object someone
// may share, a foreign part's segments are read through its collection).
class GeoPartSegments final : public PolyCore::PartSegments {
 public:
  GeoPartSegments(const EditPolyBase& poly, LONG part)
      : m_poly(poly), m_part(part), m_impl(poly.PartImpl(part)), m_count(poly.PartSegmentCount(part)) {}

  size_t Count() const override { return static_cast<size_t>(m_count); }
  PolyCore::Ends* LineRecord(size_t i) override {
    if (!m_impl || !m_impl->IsLineRecord(static_cast<LONG>(i))) return nullptr;
    return m_impl->StoreForWrite().MutableRecords() + i;
  }
  bool EndsOf(size_t i, WKSPoint& from, WKSPoint& to) override {
    ISegment* s = At(i);
    if (!s) return false;
    s->QueryWKSFromPoint(&from);
    s->QueryWKSToPoint(&to);
    return true;
  }
  WKSEnvelope Box(size_t i) override {
    ISegment* s = At(i);
    return s ? SegmentEnvelope(s) : WKS::EmptyEnvelope();
  }
  void Join(size_t i, double dx, const WKSPoint& to) override;
  // The part's store when every segment is a line record; else null.
  PolyCore::PartStore* LinesOnly() const {
    return m_impl && m_impl->Store().Specials().empty() ? &m_impl->StoreForWrite() : nullptr;
  }

 private:
  ISegment* At(size_t i) const { return m_poly.PartSegment(m_part, static_cast<LONG>(i)); }

  const EditPolyBase& m_poly;
  LONG m_part;
  PathBase* m_impl;
  LONG m_count;
  std::optional<Point> m_scratch;  // made at the first join through an object
};

HRESULT MoveBy(IUnknown* geometry, double dx) {
  ComPtr<ITransform2D> move;
  HRESULT hr = move.QueryFrom(geometry);
  return SUCCEEDED(hr) ? move->Move(dx, 0.0) : hr;
}

void GeoPartSegments::Join(size_t i, double dx, const WKSPoint& to) {
  ISegment* s = At(i);
  if (!s) return;
  MoveBy(s, dx);
  WKSPoint from{};
  s->QueryWKSFromPoint(&from);
  if (from.X != to.X || from.Y != to.Y) {
    // The end keeps its Z, M and ID.
    if (!m_scratch) m_scratch.emplace(static_cast<IUnknown*>(nullptr));
    if (SUCCEEDED(s->QueryFromPoint(&*m_scratch)) && SUCCEEDED(m_scratch->PutCoords(to.X, to.Y)))
      s->put_FromPoint(&*m_scratch);
  }
}

void NotifySegmentsChanged(IPath* part) {
  ComPtr<ISegmentCollection> segments;
  if (SUCCEEDED(segments.QueryFrom(part))) segments->SegmentsChanged();
}

// A copy of the part moved by dx; one reference, the caller's.
ComPtr<IGeometry> MovedCopy(IPath* part, double dx) {
  ComPtr<IClone> source, copy;
  ComPtr<IGeometry> moved;
  if (FAILED(source.QueryFrom(part)) || FAILED(source->Clone(copy.Address())) || FAILED(moved.QueryFrom(copy.Get())))
    return nullptr;
  MoveBy(moved.Get(), dx);
  return moved;
}

// AddPoint at the front (atFront) or at the end of a part.
HRESULT AddVertex(IPath* part, IPoint* point, bool atFront) {
  ComPtr<IPointCollection> points;
  HRESULT hr = points.QueryFrom(part);
  if (FAILED(hr)) return hr;
  if (!atFront) return points->AddPoint(point, nullptr, nullptr);
  VARIANT before;
  VariantInit(&before);
  V_VT(&before) = VT_I4;
  V_I4(&before) = 0;
  return points->AddPoint(point, &before, nullptr);
}

// The boundary of box as a clockwise ring from its lower left corner: `across` pieces along
// each side of constant latitude, `along` along each side of constant longitude, the last
// point repeating the first.
std::vector<WKSPoint> DensifiedBoundary(const WKSEnvelope& box, LONG across, LONG along) {
  std::vector<WKSPoint> points;
  points.reserve(static_cast<size_t>(2 * (across + along) + 1));
  const double dx = (box.XMax - box.XMin) / across, dy = (box.YMax - box.YMin) / along;
  for (LONG i = 0; i < along; ++i) points.push_back({box.XMin, box.YMin + i * dy});
  for (LONG i = 0; i < across; ++i) points.push_back({box.XMin + i * dx, box.YMax});
  for (LONG i = 0; i < along; ++i) points.push_back({box.XMax, box.YMax - i * dy});
  for (LONG i = 0; i < across; ++i) points.push_back({box.XMax - i * dx, box.YMin});
  points.push_back(points.front());
  return points;
}

// A piece count from the densification distance: the half turn in pieces of that length,
// rounded, at least one and within the point budget.
LONG PiecesOf(double halfTurn, double distance) {
  const double n = std::trunc(halfTurn / distance + 0.5);
  if (!(n >= 1.0)) return 1;
  return n > c_WorldRingMaxPoints ? c_WorldRingMaxPoints : static_cast<LONG>(n);
}

}  // namespace

int EditPolyBase::PoleRing::qCompare(const void* a, const void* b) {
  const PoleRing& x = *static_cast<const PoleRing*>(a);
  const PoleRing& y = *static_cast<const PoleRing*>(b);
  if (x.north != y.north) return x.north ? -1 : 1;
  // North rings from the one nearest the pole down; south ones from the one nearest theirs up.
  const double first = x.north ? y.value : x.value, second = x.north ? x.value : y.value;
  if (first < second) return -1;
  if (second < first) return 1;
  return 0;
}

namespace {

using PoleRing = EditPolyBase::PoleRing;

// The window a normalization places into, and how its clip and its world ring are densified.
struct GeoWindow {
  Turns w{};
  bool projected = false;
  bool polesAsLines = false;  // the projection draws a pole as a line
  double clipDensify = 0.0;
};

// The window's centre from the target system sr: a projection's central meridian, a
// geographic system's left edge; 0 without one.
void CentreWindow(GeoWindow& g, ISpatialReference* sr, IGeographicCoordinateSystem2* gcs, double densifyDistance) {
  Turns& w = g.w;
  w.t = 2.0 * w.h;
  w.q = w.h / 2.0;
  w.m = 1000.0 * w.e;
  w.c = 0.0;
  g.clipDensify = densifyDistance;
  if (sr) {
    ComPtr<IProjectedCoordinateSystem4> pcs;
    if (SUCCEEDED(pcs.QueryFrom(sr))) {
      g.projected = true;
      double central = 0.0;
      if (SUCCEEDED(pcs->GetCentralLongitude(&central)) && std::isfinite(central)) w.c = central;
      kovaSRPoleGeometry north = kovaSRPoleNone, south = kovaSRPoleNone;
      pcs->GetNorthPoleGeometry(&north);
      pcs->GetSouthPoleGeometry(&south);
      g.polesAsLines = north == kovaSRPoleCurve || south == kovaSRPoleCurve;
    } else {
      double left = 0.0;
      if (SUCCEEDED(gcs->get_LeftLongitude(VARIANT_FALSE, &left)) && std::isfinite(left)) w.c = w.h + left;
      g.clipDensify = 0.0;
    }
  }
  w.window = {w.c - w.h, -w.q, w.c + w.h, w.q};
}

// One normalization over the parts of a representation: each part made continuous and placed,
// then the pole rings closed and the world ring added; what is left to the clip is recorded.
class GeoNormalizeRun {
 public:
  GeoNormalizeRun(EditPolyBase& poly, const Turns& w, BitSet* ringOrientation, bool polygon)
      : m_poly(poly), w(w), m_ringOrientation(ringOrientation), m_polygon(polygon) {}

  void NormalizePart(LONG p);
  void ClosePoleRings();
  void AddWorldRing(const GeoWindow& g, double densifyDistance);

  bool changed = false, clipNeeded = false;

 private:
  void PlaceClosedRing(LONG p, LongitudeWalk& walk);
  // False when the ring cannot be laid out, and then it is not placed either.
  bool LayOutPoleRing(LONG p, LONG n, double d, LongitudeWalk& walk);

  EditPolyBase& m_poly;
  const Turns& w;
  BitSet* m_ringOrientation;
  bool m_polygon;
  LONG m_worldCount = 0, m_northCount = 0, m_southCount = 0;
  std::vector<PoleRing> m_poleRings;
  Point m_scratch{static_cast<IUnknown*>(nullptr)};
};

void GeoNormalizeRun::NormalizePart(LONG p) {
  const LONG n = m_poly.PartSegmentCount(p);
  if (n == 0) return;
  // Unwrap: each segment joins the previous one's end.
  GeoPartSegments joined(m_poly, p);
  LongitudeWalk walk = PolyCore::JoinLongitudes(joined, w.e);
  IPath* part = m_poly.Part(p);
  if (walk.shifted) {
    changed = true;
    NotifySegmentsChanged(part);
  }
  const double d = walk.to.X - walk.from.X;
  if (m_polygon && std::fabs(d) < w.e)
    PlaceClosedRing(p, walk);
  else if (m_polygon && !LayOutPoleRing(p, n, d, walk))
    return;

  // Every part by whole turns into the window (closed rings are there already).
  const double shift = PlacementShift(walk.envelope, w);
  if (shift != 0.0) {
    MoveBy(part, shift);
    changed = true;
  }
}

void GeoNormalizeRun::PlaceClosedRing(LONG p, LongitudeWalk& walk) {
  IPath* part = m_poly.Part(p);
  ComPtr<IRing> ring;
  if (SUCCEEDED(ring.QueryFrom(part))) ring->Close();
  bool agrees = true;
  if (m_ringOrientation) {
    ComPtr<IArea> area;
    double a = 0.0;
    if (SUCCEEDED(area.QueryFrom(part)) && SUCCEEDED(area->get_Area(&a)))
      agrees = m_ringOrientation->Test(static_cast<size_t>(p)) == (a >= 0.0);
  }
  const double shift = PlacementShift(walk.envelope, w);
  if (shift != 0.0) {
    MoveBy(part, shift);
    WKS::Move(walk.envelope, shift, 0.0);
    changed = true;
  }
  // A ring across the window's edge keeps a copy a turn away on the other side.
  if (walk.envelope.XMax > w.window.XMax + w.e && walk.envelope.XMin + w.m < w.window.XMax) {
    ComPtr<IGeometry> copy = MovedCopy(part, -w.t);
    IGeometry* parts[1] = {copy.Get()};
    if (copy && SUCCEEDED(m_poly.ReplaceParts(-1, 0, 1, parts))) clipNeeded = true;
  }
  if (walk.envelope.XMin + w.e < w.window.XMin && walk.envelope.XMax > w.window.XMin + w.m) {
    ComPtr<IGeometry> copy = MovedCopy(part, w.t);
    IGeometry* parts[1] = {copy.Get()};
    if (copy && SUCCEEDED(m_poly.ReplaceParts(-1, 0, 1, parts))) clipNeeded = true;
  }
  if (!agrees) ++m_worldCount;
}

bool GeoNormalizeRun::LayOutPoleRing(LONG p, LONG n, double d, LongitudeWalk& walk) {
  IPath* part = m_poly.Part(p);
  // The ring runs once around a pole: which one follows from its direction and from whether
  // it was meant as an exterior ring.
  const bool meantExterior = m_ringOrientation ? m_ringOrientation->Test(static_cast<size_t>(p)) : true;
  const bool north = meantExterior == (d < 0.0);
  m_poleRings.push_back(PoleRing{walk.envelope.YMax, static_cast<int32_t>(p), north});
  ++(north ? m_northCount : m_southCount);
  changed = clipNeeded = true;
  ComPtr<ISegmentCollection> segments;
  if (FAILED(segments.QueryFrom(part))) return false;

  // A ring that reaches past its own ends in longitude starts again at its extreme latitude,
  // so that one turn of it lies between its new ends.
  if (WKS::Width(walk.envelope) > w.t + w.e) {
    LONG k = north ? walk.highest : walk.lowest;
    GeoPartSegments segs(m_poly, p);
    {
      const WKSEnvelope box = PolyCore::SegmentBox(segs, static_cast<size_t>(k));
      const double extreme = north ? box.YMax : box.YMin;
      WKSPoint from{}, to{};
      PolyCore::SegmentEnds(segs, static_cast<size_t>(k), from, to);
      if (from.Y != extreme && to.Y == extreme) k = (k + 1) % n;
    }
    const bool westOfCentre = (walk.from.X + walk.to.X) / 2.0 <= w.c;
    const double shift = westOfCentre ? w.t : -w.t;
    const bool moveTail = westOfCentre ? d < 0.0 : d > 0.0;
    if (PolyCore::PartStore* lines = segs.LinesOnly()) {
      // Lines turn round in place, as records.
      PolyCore::RestartLinesAt(*lines, static_cast<size_t>(k), shift, moveTail);
      NotifySegmentsChanged(part);
    } else {
      std::vector<ComPtr<ISegment>> held(static_cast<size_t>(n));
      for (LONG i = 0; i < n; ++i) held[static_cast<size_t>(i)] = m_poly.PartSegment(p, i);
      std::vector<ISegment*> order;
      order.reserve(static_cast<size_t>(n));
      // The tail goes in front of the head, or the head behind the tail: either way the new
      // order starts at k.
      for (LONG i = k; i < n; ++i) order.push_back(held[static_cast<size_t>(i)].Get());
      for (LONG i = 0; i < k; ++i) order.push_back(held[static_cast<size_t>(i)].Get());
      for (LONG i = moveTail ? k : 0; i < (moveTail ? n : k); ++i) MoveBy(held[static_cast<size_t>(i)].Get(), shift);
      segments->SetSegments(n, order.data());
    }
    GeoPartSegments turned(m_poly, p);
    WKSPoint ignored{};
    PolyCore::SegmentEnds(turned, 0, walk.from, ignored);
    PolyCore::SegmentEnds(turned, static_cast<size_t>(n - 1), ignored, walk.to);
  }

  // One turn at most brings longitude 0 between the ends.
  double turn = 0.0;
  if (walk.from.X <= walk.to.X)
    turn = walk.from.X > 0.0 ? -w.t : walk.to.X < 0.0 ? w.t : 0.0;
  else
    turn = walk.from.X < 0.0 ? w.t : walk.to.X > 0.0 ? -w.t : 0.0;
  if (turn != 0.0) MoveBy(part, turn);

  // Three turns of the ring, one on each side of it, so that every window centre meets a
  // whole turn.
  const double s = d > 0.0 ? w.t : -w.t;
  ComPtr<IGeometry> after = MovedCopy(part, s), before = MovedCopy(part, -s);
  ComPtr<ISegmentCollection> afterSegments, beforeSegments;
  ComPtr<IPointCollection> points;
  if (after && before && SUCCEEDED(afterSegments.QueryFrom(after.Get())) &&
      SUCCEEDED(beforeSegments.QueryFrom(before.Get())) && SUCCEEDED(points.QueryFrom(part))) {
    // Each junction is put again with its own value, so that both segments share it.
    if (SUCCEEDED(segments->AddSegmentCollection(afterSegments.Get())) &&
        SUCCEEDED(points->QueryPoint(n, &m_scratch)))
      points->UpdatePoint(n, &m_scratch);
    if (SUCCEEDED(segments->InsertSegmentCollection(0, beforeSegments.Get())) &&
        SUCCEEDED(points->QueryPoint(n, &m_scratch)))
      points->UpdatePoint(n, &m_scratch);
  }
  NotifySegmentsChanged(part);
  // The placement after this sees the ring as it now lies.
  GeoPartSegments now(m_poly, p);
  walk.envelope = PolyCore::SegmentsBox(now);
  return true;
}

// The odd pole ring nearest each pole is closed over it, the others are joined in pairs into
// bands.
void GeoNormalizeRun::ClosePoleRings() {
  if (m_poleRings.empty()) return;
  std::qsort(m_poleRings.data(), m_poleRings.size(), sizeof(PoleRing), &PoleRing::qCompare);
  const double far = 4.0 * w.h;
  IPath* waiting = nullptr;
  for (size_t r = 0; r < m_poleRings.size(); ++r) {
    const bool northGroup = r < static_cast<size_t>(m_northCount);
    const size_t groupStart = northGroup ? 0 : static_cast<size_t>(m_northCount);
    const LONG groupCount = northGroup ? m_northCount : m_southCount;
    IPath* ring = m_poly.Part(m_poleRings[r].part);
    Point a(static_cast<IUnknown*>(nullptr)), b(static_cast<IUnknown*>(nullptr));
    if (FAILED(ring->QueryFromPoint(&a)) || FAILED(ring->QueryToPoint(&b))) continue;
    double ax = 0.0, bx = 0.0, ay = 0.0, by = 0.0;
    a.QueryCoords(&ax, &ay);
    b.QueryCoords(&bx, &by);
    const bool east = bx > ax;
    a.PutCoords(east ? -far : far, ay);
    b.PutCoords(east ? far : -far, by);
    AddVertex(ring, &a, true);
    AddVertex(ring, &b, false);
    const bool odd = (groupCount % 2) != 0;
    if (odd && r == groupStart) {
      const double pole = northGroup ? w.q : -w.q;
      a.PutCoords(east ? -far : far, pole);
      b.PutCoords(east ? far : -far, pole);
      AddVertex(ring, &a, true);
      AddVertex(ring, &b, false);
      AddVertex(ring, &a, false);
      continue;
    }
    if ((r - groupStart - (odd ? 1 : 0)) % 2 == 0) {
      waiting = ring;
      continue;
    }
    // The second of a pair takes the first's segments after its own: a line joins its end to
    // the other's start, and its own start closes the band.
    ComPtr<ISegmentCollection> own, other;
    if (waiting && SUCCEEDED(own.QueryFrom(ring)) && SUCCEEDED(other.QueryFrom(waiting))) {
      Point start(static_cast<IUnknown*>(nullptr));
      double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0;
      if (SUCCEEDED(waiting->QueryFromPoint(&start)) && SUCCEEDED(ring->QueryToPoint(&m_scratch))) {
        start.QueryCoords(&sx, &sy);
        m_scratch.QueryCoords(&ex, &ey);
        if (sx != ex || sy != ey) AddVertex(ring, &start, false);
      }
      if (SUCCEEDED(own->AddSegmentCollection(other.Get()))) {
        AddVertex(ring, &a, false);
        waiting->SetEmpty();
      }
    }
    waiting = nullptr;
  }
}

// Rings of the wrong orientation, an odd number of them: a ring around the whole range turns
// the polygon inside out again once it is clipped.
void GeoNormalizeRun::AddWorldRing(const GeoWindow& g, double densifyDistance) {
  if (!m_polygon || m_worldCount % 2 == 0) return;
  LONG across = 30, along = 10;
  if (g.projected && densifyDistance > 0.0) {
    along = PiecesOf(w.h, densifyDistance);
    if (g.polesAsLines) across = PiecesOf(w.h, densifyDistance);
  }
  // Within the point budget: 2 (across + along) + 1 points.
  const LONG budget = (c_WorldRingMaxPoints - 1) / 2;
  if (across + along > budget) {
    const double scale = static_cast<double>(budget) / (across + along);
    across = std::max<LONG>(1, static_cast<LONG>(across * scale));
    along = std::max<LONG>(1, static_cast<LONG>(along * scale));
  }
  const std::vector<WKSPoint> boundary =
      DensifiedBoundary({w.c - 4.0 * w.h, -w.q, w.c + 4.0 * w.h, w.q}, across, along);
  ComPtr<IPath> world;
  LONG used = 0;
  if (FAILED(m_poly.CreatePart(static_cast<LONG>(boundary.size()), boundary.data(), nullptr, nullptr, nullptr, 0,
                               nullptr, nullptr, &used, world.Address())))
    return;
  ComPtr<IGeometry> ring;
  IGeometry* parts[1] = {nullptr};
  if (SUCCEEDED(ring.QueryFrom(world.Get()))) {
    parts[0] = ring.Get();
    if (SUCCEEDED(m_poly.ReplaceParts(-1, 0, 1, parts))) {
      m_poly.SetSimplified();
      clipNeeded = true;
    }
  }
}

}  // namespace

HRESULT EditPolyBase::GeoNormalizeEx(ISpatialReference* sr, double densifyDistance, BitSet* ringOrientation) {
  UpdateEnvelope();
  if (WKS::IsEmpty(m_envelope)) return VX_S_EMPTY_NORMALIZE;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  GeoWindow g;
  Turns& w = g.w;
  if (!m_spatialReference || FAILED(gcs.QueryFrom(m_spatialReference)) || FAILED(gcs->GetGCSParams(&w.h, &w.e)) ||
      !(w.h > 0.0) || !std::isfinite(w.h) || !(w.e > 0.0) || !std::isfinite(w.e))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, 280, 0, IID_IGeometry);
  // Every coordinate is checked before anything moves (a curve record is promoted: guarded).
  bool finite = true;
  HRESULT checked = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    for (LONG p = 0; finite && p < PartCount(); ++p) {
      GeoPartSegments segments(*this, p);
      finite = PolyCore::AllFinite(segments);
    }
    return S_OK;
  });
  if (FAILED(checked)) return checked;
  if (!finite) return Error(VX_E_BAD_VALUE, c_msgNotFinite, 0, IID_IGeometry);

  // The parts change in place; a failure on the way puts back the copy taken here.
  ComPtr<IClone> self, backup;
  HRESULT kept = self.QueryFrom(static_cast<IPolycurve4*>(this));
  if (SUCCEEDED(kept)) kept = self->Clone(backup.Address());
  if (FAILED(kept)) return kept;
  HRESULT result = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    ProjectionValuesScope projection;
    projection.SetGCSParams(projection.HalfTurn(), w.e);
    CentreWindow(g, sr, gcs.Get(), densifyDistance);
    ToleranceScope tolerance(static_cast<ISpatialReference*>(nullptr), w.t, true, 0);

    kovaGeometryType type = kovaGeometryNull;
    get_GeometryType(&type);
    GeoNormalizeRun run(*this, w, ringOrientation, type == kovaGeometryPolygon);
    // Copies of rings go to the end; they are not visited.
    const LONG partCount = PartCount();
    for (LONG p = 0; p < partCount; ++p) run.NormalizePart(p);
    run.ClosePoleRings();
    run.AddWorldRing(g, densifyDistance);

    if (run.changed) InvalThis(geometryInvalGeometry, true);
    if (!run.clipNeeded) return S_OK;
    ComPtr<IEnvelope> window;
    window.Attach(static_cast<IEnvelope3*>(
        new Envelope(w.window.XMin, w.window.YMin, w.window.XMax, w.window.YMax, m_spatialReference)));
    SetSimplified();
    ComPtr<ITopologicalOperator> clip;
    HRESULT hr = clip.QueryFrom(static_cast<IPolycurve4*>(this));
    if (FAILED(hr)) return hr;
    return clip->ClipDense(window.Get(), g.clipDensify);
  });
  if (FAILED(result)) self->Assign(backup.Get());
  return result;
}

}  // namespace KOVA
