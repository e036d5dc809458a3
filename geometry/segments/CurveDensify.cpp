/*
 * Cuts a curve value into the points of its chords and, when asked, gives each point its ratio
 * along the curve. The kind of curve held in the variant picks one of three branches, and each
 * opens a kernel tolerance scope sized from the curve before it asks the kernel for points.
 * out.values tells the caller which rule the ratios are meant for.
 */
#include "geometry/segments/CurveDensify.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/KernelToleranceScope.h"
#include "kernel/WKSOps.h"

namespace KOVA {

bool g_DenseCurvePlaces(CurveRecords::CurveValue& curve, double maxDeviation, bool byAngle, double angularTolerance,
                        LONG capacity, bool ratios, DenseCurvePlaces& out) {
  constexpr double c_NaN = NumericConstants::TheNaN;
  out.points.clear();
  out.ratios.clear();
  if (ArcImpl* arc = std::get_if<ArcImpl>(&curve)) {
    // The comma refreshes the cached radius before it is read; a line arc is sized by its chord
    // instead.
    const double magnitude =
        arc->IsLine() ? WKS::Norm(WKS::Sub(arc->m_to, arc->m_from), 2) : (arc->UpdateRadius(), arc->m_radius);
    KernelToleranceScope scope(magnitude);
    const LONG pieces = static_cast<LONG>(arc->DenseChordCount(capacity, maxDeviation, byAngle, angularTolerance));
    out.points.resize(static_cast<size_t>(pieces) + 1);
    arc->DensePoints(pieces, out.points.data());
    out.values = DenseValues::Linear;
    if (!ratios) return true;
    out.ratios.resize(out.points.size());
    const double step = 1.0 / pieces;
    double b = 0;
    out.ratios[0] = 0;
    // The last ratio is pinned to 1 because the running sum may miss it by a rounding: 4 pieces
    // give 0, 0.25, 0.5, 0.75, 1.
    for (LONG k = 1; k <= pieces; ++k) out.ratios[static_cast<size_t>(k)] = k == pieces ? 1 : (b = k == 1 ? step : b + step);
    return true;
  }
  if (BezierCurveImpl* bezier = std::get_if<BezierCurveImpl>(&curve)) {
    KernelToleranceScope scope(bezier->LengthControlPoints(0));
    if (!(maxDeviation > 0) && !bezier->IsPoint()) return false;
    bezier->DensifyPlaces(capacity, maxDeviation, byAngle, g_BezierFallbackDeviation, nullptr, out.places);
    out.values = DenseValues::Subsegment;
    out.points.resize(out.places.size());
    out.ratios.resize(ratios ? out.places.size() : 0);
    for (size_t k = 0; k < out.places.size(); ++k) {
      const DensePlace& p = out.places[k];
      out.points[k] = p.point;
      if (!ratios) continue;
      // A place without a ratio of its own gets 0 or 1 at or beyond the ends, and the length
      // quadrature only in between.
      const double r = !std::isnan(p.ratio) ? p.ratio : p.u <= 0 ? 0 : p.u >= 1 ? 1 : bezier->GetLengthRatio(p.u);
      // The ratio of the length grows with the parameter, but its quadrature at two parameters
      // a rounding apart may answer against their order (or nothing, out of range): the places
      // keep the order they have.
      out.ratios[k] = k > 0 && !(r >= out.ratios[k - 1]) ? out.ratios[k - 1] : r;
    }
    return true;
  }
  EllipticArcImpl& arc = std::get<EllipticArcImpl>(curve);
  if (arc.IsPoint()) return false;
  arc.UpdateAxesClassic();
  KernelToleranceScope scope(2 * arc.m_semiMajor);
  arc.UpdateVs();
  arc.UpdateEllipseEnd(false);
  if (arc.IsLine()) return false;
  const ULONG p = static_cast<ULONG>(arc.DenseChordCount(capacity, maxDeviation, byAngle)) + 1;
  std::vector<double>& vs = out.vs;
  out.points.resize(p);
  // At a deviation of 0 the loop below takes vs as ratios; otherwise as ellipse parameters, which
  // Length turns into ratios.
  vs.resize(ratios || maxDeviation == 0 ? p : 0);
  arc.DensePoints(p, maxDeviation == 0, out.points.data(), vs.empty() ? nullptr : vs.data());
  // The ratio along the arc of each point computed, as the arc's own pieces take them.
  const double length = ratios && maxDeviation != 0 ? arc.Length(c_NaN, c_NaN, false) : 0;
  out.values = DenseValues::Linear;
  if (ratios) out.ratios.push_back(0);
  size_t kept = 1;
  for (ULONG k = 1; k < p; ++k) {
    // The gap closes in place: kept never passes k, so no unread point is overwritten, and a
    // skipped point gets no ratio either.
    if (std::isnan(out.points[k].X)) continue;
    out.points[kept++] = out.points[k];
    if (!ratios) continue;
    if (maxDeviation == 0)
      out.ratios.push_back(vs[k]);
    else
      out.ratios.push_back(k + 1 == p || !(length > 0) ? 1 : arc.Length(arc.m_fromV, vs[k], true) / length);
  }
  out.points.resize(kept);
  return true;
}

}  // namespace KOVA
