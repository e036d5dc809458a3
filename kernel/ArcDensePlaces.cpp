// The places a circular arc densifies at: how many chords a deviation asks for, and their ends.
// The lines are made by the caller, segment objects or line records, between consecutive ends.
#include <cmath>

#include "kernel/ArcImpl.h"
#include "kernel/Conic.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

using namespace WKS;

WKSPoint Rotated(const WKSPoint& v, double c, double s) { return {v.X * c - v.Y * s, v.X * s + v.Y * c}; }

}  // namespace

double ArcImpl::DenseChordCount(LONG capacity, double maxDeviation, bool byAngle, double angularTolerance) {
  UpdateAngles();
  double n = capacity;
  if (!(maxDeviation > 0)) return n;
  if (IsLine()) return 1;
  const double sweep = std::fabs(m_centralAngle), r = m_radius;
  if (byAngle && sweep <= maxDeviation) return std::fmin(1, n);
  double chords = 2;
  if (byAngle) {
    chords = std::ceil(sweep / maxDeviation);
  } else {
    if (maxDeviation <= r) chords = std::ceil(Length() / Conic2D::ArcFromRadiusAndChordheight(r, maxDeviation));
    // The angular tolerance bounds each chord's turn as well; a tolerance that is no positive
    // angle bounds nothing.
    if (angularTolerance > 0 && sweep / chords > angularTolerance) chords = std::ceil(sweep / angularTolerance);
  }
  // Chords no longer than 2 sqrt 2 tolerances would collapse on the grid: fewer, longer ones.
  const double shortest = 2.8284271247461903 * Vector2D::ToleranceOrZero();
  if (2 * r * std::sin(sweep / (2 * chords)) <= shortest)
    chords = std::floor(sweep / (2 * std::asin(0.5 * shortest / r)));
  return std::fmin(chords >= 1 ? chords : 1, n);
}

void ArcImpl::DensePoints(LONG pieces, WKSPoint* points) const {
  const double step = 1.0 / pieces;
  // A proper arc's vertices turn the from vector by one rotation a step, and afresh from the
  // angle every 16th step, so that rounding cannot build up while most vertices cost no sine.
  const WKSPoint v0 = Sub(m_from, m_center);
  const double turn = m_centralAngle * step;
  const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
  WKSPoint v = v0;
  points[0] = m_from;
  for (LONG k = 1; k <= pieces; ++k) {
    WKSPoint next = m_to;
    if (k == pieces) {
      // the last line ends at the to point itself
    } else if (IsLine()) {
      next = Vector2D::QueryPoint(m_from, m_to, 0, k * step, true);  // no extension
    } else if (IsPoint()) {
      next = m_from;
    } else {
      v = k % 16 == 0 ? Rotated(v0, std::cos(k * turn), std::sin(k * turn)) : Rotated(v, cosTurn, sinTurn);
      next = Add(m_center, v);
    }
    points[k] = next;
  }
}

}  // namespace KOVA
