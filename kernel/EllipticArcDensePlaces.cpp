// The places an elliptic arc densifies at: how many chords a deviation asks for, and their ends.
// The lines are made by the caller, segment objects or line records, between consecutive ends.
#include <algorithm>
#include <cmath>

#include "kernel/EllipticArcImpl.h"

namespace KOVA {

double EllipticArcImpl::DenseChordCount(LONG capacity, double maxDeviation, bool byAngle) const {
  double chords = capacity;
  if (maxDeviation > 0) {
    double n = 0;
    if (byAngle) {
      n = std::ceil(std::fabs(m_centralV) / maxDeviation);
    } else {
      // Chords of parameter step h deviate from the ellipse by at most a h^2 / 8 (|p''| <= a),
      // so this many equal parameter steps keep every chord within the deviation.
      const double sweep = std::fabs(m_centralV);
      const double h = std::sqrt(8 * maxDeviation / m_semiMajor);
      n = h > 0 ? std::ceil(sweep / h) : HUGE_VAL;
      if (std::isnan(n) || n < 1) n = 1;
    }
    chords = std::min<double>(capacity, n);
  }
  if (!(chords >= 1)) chords = 1;
  return chords;
}

void EllipticArcImpl::DensePoints(ULONG count, bool equalLengths, WKSPoint* points, double* vs) const {
  points[0] = m_from;
  points[count - 1] = m_to;
  if (equalLengths) {
    // Equal lengths: each place walks its share of the length from the from parameter.
    for (ULONG k = 1; k + 1 < count; ++k) {
      const double V = GetVAtDistance(m_fromV, static_cast<double>(k) / (count - 1), true);
      GetPointAtV(V, points[k]);
      TransformFromEllipseStd(points[k]);
    }
    if (vs)
      for (ULONG k = 0; k < count; ++k) vs[k] = static_cast<double>(k) / (count - 1);
    return;
  }
  // Not weeded: the weeding tests only the middle of each run against its chord and lets chords
  // of flat ellipses stray beyond the deviation; the count already bounds every chord.
  GenerateDenseApproximation(false, m_fromV, m_centralV, 0, true, count, points, vs);
}

}  // namespace KOVA
