// The arc against an axis-parallel envelope: each of the four boundary edges is met with the
// arc-segment intersection. The corners run from the lower left clockwise, so the envelope's
// inside lies right of every directed edge; edges 0 and 2 are vertical.
#include <cmath>

#include "framework/ThreadGlobals.h"
#include "kernel/ArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

namespace {

// An end that lies in the band of half-width e about the boundary goes onto it.
WKSPoint SnapToBoundary(const WKSEnvelope& envelope, const WKSEnvelope& inner, const WKSEnvelope& outer,
                        WKSPoint p, double e) {
  if (ContainsPoint(inner, p) || !ContainsPoint(outer, p)) return p;
  if (std::fabs(p.X - envelope.XMin) < e) p.X = envelope.XMin;
  else if (std::fabs(p.X - envelope.XMax) < e) p.X = envelope.XMax;
  if (std::fabs(p.Y - envelope.YMin) < e) p.Y = envelope.YMin;
  else if (std::fabs(p.Y - envelope.YMax) < e) p.Y = envelope.YMax;
  return p;
}

}  // namespace

bool ArcImpl::Disjoint(const WKSEnvelope& envelope, bool boundaryOnly) {
  if (!Intersects(Envelope(), envelope)) return true;
  // An arc wholly inside has its ends inside.
  if (!boundaryOnly && (ContainsPoint(envelope, m_from) || ContainsPoint(envelope, m_to))) return false;
  for (int s = 0; s < 4; ++s) {
    const IntersectResult r = Intersection(0, Envelope2D::Corner(envelope, s), Envelope2D::Corner(envelope, s + 1),
                                           0, nullptr, nullptr, nullptr);
    if (IntersectCount(r) != 0) return false;
  }
  return true;
}

LONG ArcImpl::EnvelopeIntersection(const WKSEnvelope& envelope, short wantParameters, double* params,
                                   double* boundaryDistances, LONG* relation, bool fullRelation) {
  if (IsPoint() || IsEmpty()) return 0;
  const WKSEnvelope extent = Envelope();
  Envelope2D::FindRelation(extent, envelope, relation);
  if (IsLine())
    return Vector2D::EnvelopeIntersection(m_from, m_to, envelope, wantParameters, params, boundaryDistances,
                                          relation, fullRelation);
  const double w = envelope.XMax - envelope.XMin;
  const double h = envelope.YMax - envelope.YMin;
  const double m = w <= h ? w : h;
  if (m == 0) {
    // No area, so no boundary to cross: as for a line, the points shared with the diagonal.
    const IntersectResult r = Intersection(0, Envelope2D::Corner(envelope, 0), Envelope2D::Corner(envelope, 2), 0,
                                           nullptr, nullptr, nullptr);
    return static_cast<LONG>(IntersectCount(r));
  }
  if (!(m > 0)) return 0;  // empty or inverted

  UpdateRadius();
  KernelToleranceScope scope(m_radius);
  const double tol = Vector2D::RawTolerance();
  const double e = 0.5 * tol > 0.2 * m ? 0.2 * m : 0.5 * tol;
  const WKSEnvelope inner{envelope.XMin + e, envelope.YMin + e, envelope.XMax - e, envelope.YMax - e};
  const WKSEnvelope outer{envelope.XMin - e, envelope.YMin - e, envelope.XMax + e, envelope.YMax + e};
  // Nothing reaches into the envelope beyond the band, or everything stays inside it.
  if (!Intersects(extent, inner) || Contains(inner, extent)) return 0;

  ArcImpl arc(*this);
  const WKSPoint from = SnapToBoundary(envelope, inner, outer, m_from, e);
  const WKSPoint to = SnapToBoundary(envelope, inner, outer, m_to, e);
  if (!SamePoint(from, m_from) || !SamePoint(to, m_to)) arc.PutCoordsEx(&from, &to);
  arc.UpdateRadius();
  arc.UpdateAngles();
  const double tr = tol / Length();
  const bool closed = SamePoint(arc.m_from, arc.m_to);
  const bool ccw = arc.IsCCW();
  const WKSPoint c = arc.m_center;

  LONG count = 0;
  auto record = [&](const WKSPoint& p, double t) {
    if (count >= c_EnvelopeCrossingRoom) return;
    if (boundaryDistances) boundaryDistances[count] = Envelope2D::BoundaryDistance(envelope, p);
    if (params) params[count] = t;
    ++count;
  };

  // The edges are met within the band's half-width; the thread's tolerance comes back after.
  ThreadGlobals* const globals = GetGlobals();
  const double saved = globals->xyTolerance;
  globals->xyTolerance = e;
  for (int s = 0; s < 4; ++s) {
    const WKSPoint start = Envelope2D::Corner(envelope, s);
    const WKSPoint end = Envelope2D::Corner(envelope, s + 1);
    const WKSPoint before = Envelope2D::Corner(envelope, s + 3);
    const double te = e / ((s & 1) ? w : h);
    WKSPoint P[c_LineIntersectionRoom];
    double at[c_LineIntersectionRoom], et[c_LineIntersectionRoom];
    const IntersectResult r = arc.Intersection(0, start, end, 0, P, at, et);
    const WKSPoint edge = Sub(end, start);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)); ++i) {
      if (IntersectPointFlag(r, i)) {
        if (Cross(edge, Sub(c, start)) > 0) continue;  // the circle touches from outside
        if ((closed || (tr < at[i] && at[i] < 1 - tr)) && te < et[i] && et[i] < 1 - te) {
          // The arc runs out to the edge and back in: it leaves and re-enters there.
          const bool atEnd = closed && (at[i] == 0 || at[i] == 1);
          record(P[i], atEnd ? 0 : at[i]);
          record(P[i], atEnd ? 1 : at[i]);
          continue;
        }
        if (et[i] == 1) continue;
        const bool nearFrom = at[i] < tr, nearTo = at[i] > 1 - tr;
        if (et[i] < te && ((nearFrom && ccw) || (nearTo && !ccw))) continue;
        if (et[i] > 1 - te && ((nearFrom && !ccw) || (nearTo && ccw))) continue;
        record(P[i], at[i]);
        continue;
      }
      // A corner belongs to the edge that starts there, and only where the arc passes from
      // one edge's half-plane into the other's.
      if (et[i] >= 1 - te) continue;
      if (et[i] <= te) {
        const double k1 = Cross(edge, Sub(c, start));
        const double k2 = Cross(Sub(start, before), Sub(c, before));
        if ((k1 < 0) == (k2 < 0)) continue;
      }
      // At its own ends the arc crosses only when it runs into the envelope from its start
      // or arrives from inside at its end.
      const bool outward = Dot(edge, Sub(P[i], c)) > 0;
      if (at[i] == 0 && outward == ccw) continue;
      if (at[i] == 1 && outward != ccw) continue;
      record(P[i], at[i]);
    }
  }
  globals->xyTolerance = saved;
  return count;
}

}  // namespace KOVA
