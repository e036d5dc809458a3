// Longitudes of the edit representation into one window; rings around poles closed over them.
//
// The work runs in three stages. Each part is first made continuous in longitude (a segment
// a turn away from its predecessor moves back to it) and then placed: polylines and closed
// rings by whole turns into the window R centred on c, with copies of rings that straddle its
// edge; rings whose ends lie a turn apart circle a pole and are laid out over three turns.
// Pole rings are then closed over their poles (or joined in pairs into bands), a ring of the
// whole window is added when an odd number of rings came out with the wrong orientation, and
// the result is clipped to R.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/BitSet.h"
#include "framework/ProjectionScope.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyResults.h"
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

// The values of one run, all in the coordinate system's angular unit.
struct Turns {
  double h;  // half a turn
  double t;  // a turn
  double e;  // the angle under which two longitudes count as equal
  double q;  // the latitude of the poles
  double m;  // the least overlap with the window that makes a ring worth copying
  double c;  // the window's centre longitude
  WKSEnvelope window;
};

WKSEnvelope SegmentEnvelope(ISegment* s) {
  WKSEnvelope e = WKS::EmptyEnvelope();
  s->QueryWKSEnvelope(&e);
  return e;
}

bool Finite(const WKSEnvelope& e) {
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
}

// The whole turns k >= 0 that a box must move west so that xMin - k t + e < right, and then
// east so that xMax + k t > left + e, as the shift they add up to. Closed form, with one
// correction step each for the rounding of the quotient: coordinates far out cost no more
// than near ones.
double PlacementShift(const WKSEnvelope& box, const Turns& w) {
  double west = 0.0;
  if (box.XMin + w.e >= w.window.XMax) {
    west = std::floor((box.XMin + w.e - w.window.XMax) / w.t) + 1.0;
    if (box.XMin - west * w.t + w.e >= w.window.XMax) west += 1.0;
    if (west > 1.0 && box.XMin - (west - 1.0) * w.t + w.e < w.window.XMax) west -= 1.0;
  }
  const double xMax = box.XMax - west * w.t;
  double east = 0.0;
  if (xMax <= w.window.XMin + w.e) {
    east = std::floor((w.window.XMin + w.e - xMax) / w.t) + 1.0;
    if (xMax + east * w.t <= w.window.XMin + w.e) east += 1.0;
    if (east > 1.0 && xMax + (east - 1.0) * w.t > w.window.XMin + w.e) east -= 1.0;
  }
  return (east - west) * w.t;
}

HRESULT MoveBy(IUnknown* geometry, double dx) {
  ComPtr<ITransform2D> move;
  HRESULT hr = move.QueryFrom(geometry);
  return SUCCEEDED(hr) ? move->Move(dx, 0.0) : hr;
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

// What the walk of one part found.
struct PartWalk {
  WKSEnvelope envelope = WKS::EmptyEnvelope();
  LONG lowest = 0;   // the segment with the smallest YMin
  LONG highest = 0;  // the segment with the greatest YMax
  WKSPoint from{};   // the first segment's from-point
  WKSPoint to{};     // the last segment's to-point, once the part is continuous
};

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

HRESULT EditPolyBase::GeoNormalizeEx(ISpatialReference* sr, double densifyDistance, BitSet* ringOrientation) {
  UpdateEnvelope();
  if (WKS::IsEmpty(m_envelope)) return VX_S_EMPTY_NORMALIZE;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  Turns w{};
  if (!m_spatialReference || FAILED(gcs.QueryFrom(m_spatialReference)) || FAILED(gcs->GetGCSParams(&w.h, &w.e)) ||
      !(w.h > 0.0) || !std::isfinite(w.h) || !(w.e > 0.0) || !std::isfinite(w.e))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, 280, 0, IID_IGeometry);
  // Every coordinate is checked before anything moves (the walk promotes records: guarded).
  bool finite = true;
  HRESULT checked = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    finite = WalkSegments([](ISegment* s, LONG, LONG, LONG) {
      WKSPoint from{}, to{};
      s->QueryWKSFromPoint(&from);
      s->QueryWKSToPoint(&to);
      return std::isfinite(from.X) && std::isfinite(from.Y) && std::isfinite(to.X) && std::isfinite(to.Y) &&
             Finite(SegmentEnvelope(s));
    });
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
    w.t = 2.0 * w.h;
    w.q = w.h / 2.0;
    w.m = 1000.0 * w.e;
    w.c = 0.0;

    // The window's centre, and how the final clip and the world ring are densified.
    bool projected = false, polesAsLines = false;
    double clipDensify = densifyDistance;
    if (sr) {
      ComPtr<IProjectedCoordinateSystem4> pcs;
      if (SUCCEEDED(pcs.QueryFrom(sr))) {
        projected = true;
        double central = 0.0;
        if (SUCCEEDED(pcs->GetCentralLongitude(&central)) && std::isfinite(central)) w.c = central;
        kovaSRPoleGeometry north = kovaSRPoleNone, south = kovaSRPoleNone;
        pcs->GetNorthPoleGeometry(&north);
        pcs->GetSouthPoleGeometry(&south);
        polesAsLines = north == kovaSRPoleCurve || south == kovaSRPoleCurve;
      } else {
        double left = 0.0;
        if (SUCCEEDED(gcs->get_LeftLongitude(VARIANT_FALSE, &left)) && std::isfinite(left)) w.c = w.h + left;
        clipDensify = 0.0;
      }
    }
    w.window = {w.c - w.h, -w.q, w.c + w.h, w.q};
    ToleranceScope tolerance(static_cast<ISpatialReference*>(nullptr), w.t, true, 0);

    kovaGeometryType type = kovaGeometryNull;
    get_GeometryType(&type);
    const bool polygon = type == kovaGeometryPolygon;
    bool changed = false, clipNeeded = false;
    LONG worldCount = 0, northCount = 0, southCount = 0;
    std::vector<PoleRing> poleRings;
    Point scratch(static_cast<IUnknown*>(nullptr));

    // Copies of rings go to the end; they are not visited.
    const LONG partCount = PartCount();
    for (LONG p = 0; p < partCount; ++p) {
      IPath* part = Part(p);
      const LONG n = PartSegmentCount(p);
      if (n == 0) continue;

      // Unwrap: each segment joins the previous one's end.
      PartWalk walk;
      bool unwrapped = false;
      {
        ISegment* first = PartSegment(p, 0);
        first->QueryWKSFromPoint(&walk.from);
        first->QueryWKSToPoint(&walk.to);
        walk.envelope = SegmentEnvelope(first);
        for (LONG i = 1; i < n; ++i) {
          ISegment* s = PartSegment(p, i);
          WKSPoint from{};
          s->QueryWKSFromPoint(&from);
          const double g = walk.to.X - from.X;
          if (std::fabs(g) > w.e) {
            unwrapped = true;
            MoveBy(s, g);
            s->QueryWKSFromPoint(&from);
            if (from.X != walk.to.X || from.Y != walk.to.Y) {
              // The end keeps its Z, M and ID.
              if (SUCCEEDED(s->QueryFromPoint(&scratch)) && SUCCEEDED(scratch.PutCoords(walk.to.X, walk.to.Y)))
                s->put_FromPoint(&scratch);
            }
          }
          const WKSEnvelope box = SegmentEnvelope(s);
          if (box.YMin < walk.envelope.YMin) walk.lowest = i;
          if (box.YMax > walk.envelope.YMax) walk.highest = i;
          walk.envelope = WKS::Union(walk.envelope, box);
          s->QueryWKSToPoint(&walk.to);
        }
      }
      if (unwrapped) {
        changed = true;
        NotifySegmentsChanged(part);
      }
      const double d = walk.to.X - walk.from.X;

      if (polygon && std::fabs(d) < w.e) {
        ComPtr<IRing> ring;
        if (SUCCEEDED(ring.QueryFrom(part))) ring->Close();
        bool agrees = true;
        if (ringOrientation) {
          ComPtr<IArea> area;
          double a = 0.0;
          if (SUCCEEDED(area.QueryFrom(part)) && SUCCEEDED(area->get_Area(&a)))
            agrees = ringOrientation->Test(static_cast<size_t>(p)) == (a >= 0.0);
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
          if (copy && SUCCEEDED(ReplaceParts(-1, 0, 1, parts))) clipNeeded = true;
        }
        if (walk.envelope.XMin + w.e < w.window.XMin && walk.envelope.XMax > w.window.XMin + w.m) {
          ComPtr<IGeometry> copy = MovedCopy(part, w.t);
          IGeometry* parts[1] = {copy.Get()};
          if (copy && SUCCEEDED(ReplaceParts(-1, 0, 1, parts))) clipNeeded = true;
        }
        if (!agrees) ++worldCount;
      } else if (polygon) {
        // The ring runs once around a pole: which one follows from its direction and from
        // whether it was meant as an exterior ring.
        const bool meantExterior = ringOrientation ? ringOrientation->Test(static_cast<size_t>(p)) : true;
        const bool north = meantExterior == (d < 0.0);
        poleRings.push_back(PoleRing{walk.envelope.YMax, static_cast<int32_t>(p), north});
        ++(north ? northCount : southCount);
        changed = clipNeeded = true;
        ComPtr<ISegmentCollection> segments;
        if (FAILED(segments.QueryFrom(part))) continue;

        // A ring that reaches past its own ends in longitude starts again at its extreme
        // latitude, so that one turn of it lies between its new ends.
        if (WKS::Width(walk.envelope) > w.t + w.e) {
          LONG k = north ? walk.highest : walk.lowest;
          {
            ISegment* s = PartSegment(p, k);
            const WKSEnvelope box = SegmentEnvelope(s);
            const double extreme = north ? box.YMax : box.YMin;
            WKSPoint from{}, to{};
            s->QueryWKSFromPoint(&from);
            s->QueryWKSToPoint(&to);
            if (from.Y != extreme && to.Y == extreme) k = (k + 1) % n;
          }
          const bool westOfCentre = (walk.from.X + walk.to.X) / 2.0 <= w.c;
          const double shift = westOfCentre ? w.t : -w.t;
          const bool moveTail = westOfCentre ? d < 0.0 : d > 0.0;
          std::vector<ComPtr<ISegment>> held(static_cast<size_t>(n));
          for (LONG i = 0; i < n; ++i) held[static_cast<size_t>(i)] = PartSegment(p, i);
          std::vector<ISegment*> order;
          order.reserve(static_cast<size_t>(n));
          // The tail goes in front of the head, or the head behind the tail: either way the
          // new order starts at k.
          for (LONG i = k; i < n; ++i) order.push_back(held[static_cast<size_t>(i)].Get());
          for (LONG i = 0; i < k; ++i) order.push_back(held[static_cast<size_t>(i)].Get());
          for (LONG i = moveTail ? k : 0; i < (moveTail ? n : k); ++i) MoveBy(held[static_cast<size_t>(i)].Get(), shift);
          segments->SetSegments(n, order.data());
          PartSegment(p, 0)->QueryWKSFromPoint(&walk.from);
          PartSegment(p, n - 1)->QueryWKSToPoint(&walk.to);
        }

        // One turn at most brings longitude 0 between the ends.
        double turn = 0.0;
        if (walk.from.X <= walk.to.X)
          turn = walk.from.X > 0.0 ? -w.t : walk.to.X < 0.0 ? w.t : 0.0;
        else
          turn = walk.from.X < 0.0 ? w.t : walk.to.X > 0.0 ? -w.t : 0.0;
        if (turn != 0.0) MoveBy(part, turn);

        // Three turns of the ring, one on each side of it, so that every window centre meets
        // a whole turn.
        const double s = d > 0.0 ? w.t : -w.t;
        ComPtr<IGeometry> after = MovedCopy(part, s), before = MovedCopy(part, -s);
        ComPtr<ISegmentCollection> afterSegments, beforeSegments;
        ComPtr<IPointCollection> points;
        if (after && before && SUCCEEDED(afterSegments.QueryFrom(after.Get())) &&
            SUCCEEDED(beforeSegments.QueryFrom(before.Get())) && SUCCEEDED(points.QueryFrom(part))) {
          // Each junction is put again with its own value, so that both segments share it.
          if (SUCCEEDED(segments->AddSegmentCollection(afterSegments.Get())) &&
              SUCCEEDED(points->QueryPoint(n, &scratch)))
            points->UpdatePoint(n, &scratch);
          if (SUCCEEDED(segments->InsertSegmentCollection(0, beforeSegments.Get())) &&
              SUCCEEDED(points->QueryPoint(n, &scratch)))
            points->UpdatePoint(n, &scratch);
        }
        NotifySegmentsChanged(part);
        // The placement below sees the ring as it now lies.
        walk.envelope = WKS::EmptyEnvelope();
        const LONG now = PartSegmentCount(p);
        for (LONG i = 0; i < now; ++i) walk.envelope = WKS::Union(walk.envelope, SegmentEnvelope(PartSegment(p, i)));
      }

      // Every part by whole turns into the window (closed rings are there already).
      const double shift = PlacementShift(walk.envelope, w);
      if (shift != 0.0) {
        MoveBy(part, shift);
        changed = true;
      }
    }

    // Pole rings: the odd one nearest each pole is closed over it, the others are joined in
    // pairs into bands.
    if (!poleRings.empty()) {
      std::qsort(poleRings.data(), poleRings.size(), sizeof(PoleRing), &PoleRing::qCompare);
      const double far = 4.0 * w.h;
      IPath* waiting = nullptr;
      for (size_t r = 0; r < poleRings.size(); ++r) {
        const bool northGroup = r < static_cast<size_t>(northCount);
        const size_t groupStart = northGroup ? 0 : static_cast<size_t>(northCount);
        const LONG groupCount = northGroup ? northCount : southCount;
        IPath* ring = Part(poleRings[r].part);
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
        // The second of a pair takes the first's segments after its own: a line joins its end
        // to the other's start, and its own start closes the band.
        ComPtr<ISegmentCollection> own, other;
        if (waiting && SUCCEEDED(own.QueryFrom(ring)) && SUCCEEDED(other.QueryFrom(waiting))) {
          Point start(static_cast<IUnknown*>(nullptr));
          double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0;
          if (SUCCEEDED(waiting->QueryFromPoint(&start)) && SUCCEEDED(ring->QueryToPoint(&scratch))) {
            start.QueryCoords(&sx, &sy);
            scratch.QueryCoords(&ex, &ey);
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

    // Rings of the wrong orientation, an odd number of them: a ring around the whole range
    // turns the polygon inside out again once it is clipped.
    if (polygon && worldCount % 2 != 0) {
      LONG across = 30, along = 10;
      if (projected && densifyDistance > 0.0) {
        along = PiecesOf(w.h, densifyDistance);
        if (polesAsLines) across = PiecesOf(w.h, densifyDistance);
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
      if (SUCCEEDED(CreatePart(static_cast<LONG>(boundary.size()), boundary.data(), nullptr, nullptr, nullptr, 0,
                               nullptr, nullptr, &used, world.Address()))) {
        ComPtr<IGeometry> ring;
        IGeometry* parts[1] = {nullptr};
        if (SUCCEEDED(ring.QueryFrom(world.Get()))) {
          parts[0] = ring.Get();
          if (SUCCEEDED(ReplaceParts(-1, 0, 1, parts))) {
            SetSimplified();
            clipNeeded = true;
          }
        }
      }
    }

    if (changed) InvalThis(geometryInvalGeometry, true);
    if (!clipNeeded) return S_OK;
    ComPtr<IEnvelope> window;
    window.Attach(static_cast<IEnvelope3*>(
        new Envelope(w.window.XMin, w.window.YMin, w.window.XMax, w.window.YMax, m_spatialReference)));
    SetSimplified();
    ComPtr<ITopologicalOperator> clip;
    HRESULT hr = clip.QueryFrom(static_cast<IPolycurve4*>(this));
    if (FAILED(hr)) return hr;
    return clip->ClipDense(window.Get(), clipDensify);
  });
  if (FAILED(result)) self->Assign(backup.Get());
  return result;
}

}  // namespace KOVA
