#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/EllipticArcImpl.h"
#include "vexa/circulararc.h"

namespace KOVA {

using namespace WKS;
namespace F = EllipticArcFlags;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_HalfPi = 0.5 * c_Pi;
// The cross term of a conic whose axes are taken as parallel to the frame's.
constexpr double c_CrossTermZero = 1e-7;
// Rounds of turning the points until the fitted conic has no cross term.
constexpr int c_TurningRounds = 10;
// A pivot below this share of its (unit-scaled) column leaves the system singular.
constexpr double c_SingularPivot = 1e-12;

const WKSPoint c_EmptyPoint{NumericConstants::TheNaN, NumericConstants::TheNaN};

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool IsEmptyPoint(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }
bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// Solves the n x n system held row by row with its right-hand side in column n, by elimination
// with partial pivoting; false for a singular (or not finite) system.
template <int n>
bool SolveLinear(double (&m)[n][n + 1], double (&x)[n]) {
  for (int col = 0; col < n; ++col) {
    int best = col;
    for (int row = col + 1; row < n; ++row)
      if (std::fabs(m[row][col]) > std::fabs(m[best][col])) best = row;
    if (!(std::fabs(m[best][col]) > c_SingularPivot)) return false;
    if (best != col)
      for (int k = 0; k <= n; ++k) std::swap(m[best][k], m[col][k]);
    for (int row = col + 1; row < n; ++row) {
      const double f = m[row][col] / m[col][col];
      for (int k = col; k <= n; ++k) m[row][k] -= f * m[col][k];
    }
  }
  for (int row = n - 1; row >= 0; --row) {
    double s = m[row][n];
    for (int k = row + 1; k < n; ++k) s -= m[row][k] * x[k];
    x[row] = s / m[row][row];
  }
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return false;
  return true;
}

// The conic with A = 1 through points 0 to 4 (four: points 0 to 3 with B = 0). The points are
// moved to their centroid and scaled to unit spread first, so that far-off or large ellipses
// solve as well as small ones near the origin; the coefficients are carried back after.
bool SolveConic(const WKSPoint* points, bool four, double* c) {
  const int n = four ? 4 : 5;
  WKSPoint o{0, 0};
  for (int i = 0; i < n; ++i) o = Add(o, points[i]);
  o = Mul(1.0 / n, o);
  double s = 0;
  for (int i = 0; i < n; ++i) s = std::max(s, Norm(Sub(points[i], o), 0));
  if (!(s > 0) || !std::isfinite(s)) return false;
  double B = 0, C, D, E, Fc;
  if (four) {
    double m[4][5], x[4];
    for (int i = 0; i < 4; ++i) {
      const double u = (points[i].X - o.X) / s, v = (points[i].Y - o.Y) / s;
      const double row[5] = {v * v, 2 * u, 2 * v, 1, -u * u};
      std::copy(row, row + 5, m[i]);
    }
    if (!SolveLinear<4>(m, x)) return false;
    C = x[0], D = x[1], E = x[2], Fc = x[3];
  } else {
    double m[5][6], x[5];
    for (int i = 0; i < 5; ++i) {
      const double u = (points[i].X - o.X) / s, v = (points[i].Y - o.Y) / s;
      const double row[6] = {2 * u * v, v * v, 2 * u, 2 * v, 1, -u * u};
      std::copy(row, row + 6, m[i]);
    }
    if (!SolveLinear<5>(m, x)) return false;
    B = x[0], C = x[1], D = x[2], E = x[3], Fc = x[4];
  }
  // Unscaled about the centroid, then shifted back to the origin.
  D *= s;
  E *= s;
  Fc *= s * s;
  c[0] = 1;
  c[1] = B;
  c[2] = C;
  c[3] = D - o.X - B * o.Y;
  c[4] = E - B * o.X - C * o.Y;
  c[5] = Fc + o.X * o.X + 2 * B * o.X * o.Y + C * o.Y * o.Y - 2 * D * o.X - 2 * E * o.Y;
  return true;
}

// Whether the built arc is one: points so far apart that the ellipse's squared axes overflow
// make fields that are not numbers, and no arc results from them.
bool Usable(const EllipticArcImpl& arc) {
  arc.UpdateAxesClassic();
  arc.UpdateVs();
  return Finite(arc.m_from) && Finite(arc.m_to) && Finite(arc.m_center) && std::isfinite(arc.m_semiMajorSquared) &&
         std::isfinite(arc.m_semiMinorSquared) && std::isfinite(arc.m_fromV) && std::isfinite(arc.m_centralV);
}

bool IsRealEllipse(const double* c) {
  const double B = c[1], C = c[2], D = c[3], E = c[4], Fc = c[5];
  const double det = (C * Fc - E * E) - B * (B * Fc - E * D) + D * (B * E - C * D);
  return det != 0 && C - B * B > 0 && (1 + C) * det < 0;
}

}  // namespace

int EllipticArcImpl::s_CompareIndexPoints(const void* x, const void* y) {
  const IndexPoint* a = *static_cast<const IndexPoint* const*>(x);
  const IndexPoint* b = *static_cast<const IndexPoint* const*>(y);
  if (a->point->X != b->point->X) return a->point->X < b->point->X ? -1 : 1;
  if (a->point->Y != b->point->Y) return a->point->Y < b->point->Y ? -1 : 1;
  return a->index > b->index ? -1 : (a->index < b->index ? 1 : 0);
}

bool EllipticArcImpl::s_HullTestPoints(LONG& count, WKSPoint* points, LONG* order, bool** used, bool& swapFourth,
                                       LONG& mask) {
  swapFourth = false;
  mask = 0;
  const LONG n = std::clamp<LONG>(count, 0, 5);
  IndexPoint records[5];
  IndexPoint* sorted[5];
  for (LONG i = 0; i < 5; ++i) order[i] = i;
  for (LONG i = 0; i < n; ++i) {
    records[i] = {&points[i], i};
    sorted[i] = &records[i];
  }
  std::qsort(sorted, static_cast<size_t>(n), sizeof(sorted[0]), &s_CompareIndexPoints);
  // Pairs are found before any point is emptied, and aliased from the back so that a run of
  // equal points all lead to the flag of its last (smallest) index.
  bool equalNext[5] = {};
  for (LONG k = 0; k + 1 < n; ++k) equalNext[k] = Same(*sorted[k]->point, *sorted[k + 1]->point);
  bool endsCoincide = false;
  bool dropped[5] = {};
  for (LONG k = n - 2; k >= 0; --k) {
    if (!equalNext[k]) continue;
    const LONG dup = sorted[k]->index, kept = sorted[k + 1]->index;
    used[dup] = used[kept];
    mask |= (32 << dup) | (32 << kept);
    dropped[dup] = true;
    if (dup == 1 && kept == 0) endsCoincide = true;
  }
  LONG kept = 0;
  for (LONG i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    points[kept] = points[i];
    order[kept] = i;
    ++kept;
  }
  for (LONG i = kept; i < 5; ++i) points[i] = c_EmptyPoint;
  count = kept;
  if (count > 3) {
    const WKSPoint* four[4] = {&points[0], &points[1], &points[2], &points[3]};
    const bool c4 = Vector2D::ProperlyConvex(4, four);
    if (count == 4) {
      if (!c4) {
        count = 3;
        points[3] = c_EmptyPoint;
      }
    } else if (!c4) {
      points[3] = points[4];
      order[3] = order[4];
      points[4] = c_EmptyPoint;
      count = Vector2D::ProperlyConvex(4, four) ? 4 : 3;
      if (count == 3) points[3] = c_EmptyPoint;
    } else {
      const WKSPoint* five[5] = {&points[0], &points[1], &points[2], &points[3], &points[4]};
      if (!Vector2D::ProperlyConvex(5, five)) {
        count = 4;
        const WKSPoint* alt[4] = {&points[0], &points[1], &points[2], &points[4]};
        if (Vector2D::ProperlyConvex(4, alt))
          swapFourth = true;  // point 4 is to stand in for point 3; the array stays
        else
          points[4] = c_EmptyPoint;
      }
    }
  }
  return endsCoincide;
}

void EllipticArcImpl::s_GenerateFifthPoint(const WKSPoint* p, WKSPoint& fifth) {
  static constexpr int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  int I = 0, J = 1;
  double maxDist = -1;
  for (const auto& pair : pairs) {
    const double d = WKS::Distance(p[pair[0]], p[pair[1]]);
    if (d > maxDist) {
      maxDist = d;
      I = pair[0];
      J = pair[1];
    }
  }
  int others[2], k = 0;
  for (int i = 0; i < 4; ++i)
    if (i != I && i != J) others[k++] = i;
  double r[2];
  bool right[2];
  for (int i = 0; i < 2; ++i)
    Vector2D::QueryPointAndDistance(5, p[others[i]], p[I], p[J], true, nullptr, nullptr, &r[i], &right[i]);
  const int which = r[0] >= r[1] ? 0 : 1;
  const WKSPoint& pK = p[others[which]];
  const double rK = r[which];
  fifth = pK;
  if (right[0] == right[1]) {
    Vector2D::ConstructReflection(p[I], p[J], fifth);
    return;
  }
  // Mirrored across the perpendicular bisector of the farthest pair and nudged off it. Any
  // length of the bisector gives the same line; the pair's distance keeps its ends apart.
  WKSPoint b0, b1;
  Vector2D::ConstructPerpBisector(p[I], p[J], maxDist, true, &b0, &b1);
  Vector2D::ConstructReflection(b0, b1, fifth);
  const double d = Vector2D::Distance(pK, b0, b1, 5, MetricEuclidean, nullptr);
  const double amount = 0.01 * 0.25 * (maxDist - 2 * d + rK);
  const WKSPoint dir = Norm(Sub(pK, p[J]), 2) > Norm(Sub(pK, p[I]), 2) ? Sub(Mul(0.5, Add(pK, p[J])), p[I])
                                                                       : Sub(Mul(0.5, Add(pK, p[I])), p[J]);
  fifth = Add(fifth, Mul(amount, Unit(dir, 2)));
}

LONG EllipticArcImpl::s_CalculateQuadCurveCoefficients(LONG* count, bool allowAux, WKSPoint* aux, WKSPoint* points,
                                                        double* coeffs, LONG& status) {
  status = 0;
  allowAux = allowAux && aux != nullptr;
  bool four = IsEmptyPoint(points[4]) || (count && *count == 4);
  double c[6];
  bool solved = SolveConic(points, four, c);
  if (!solved) {
    coeffs[0] = 0;
    return 0;
  }
  auto answer = [&]() {
    std::copy(c, c + 6, coeffs);
    return four ? LONG{4} : LONG{5};
  };
  if (count) {
    if (IsRealEllipse(c)) {
      status = four ? c_FitAxisParallel : c_FitFivePoints;
      return answer();
    }
    coeffs[0] = 0;
    return 0;
  }
  status = four ? c_FitAxisParallel : c_FitFivePoints;
  // At most five attempts follow the first solve (see the kinds below); the bound is explicit.
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (solved && IsRealEllipse(c)) return answer();
    LONG kind = status & 15;
    const bool marked = (status & c_FitAux) != 0;
    if (kind == c_FitGeneratedFifth && (!allowAux || marked)) break;
    bool mark = false;
    if (!marked && !allowAux) {
      kind = c_FitGeneratedFifth;
      s_GenerateFifthPoint(points, points[4]);
      four = false;
    } else if (!marked && kind == c_FitFivePoints) {
      kind = c_FitAxisParallel;
      four = true;
    } else if (!marked && kind == c_FitAxisParallel) {
      std::swap(*aux, points[3]);
      four = true;
      mark = true;
    } else if (!marked) {
      std::swap(*aux, points[3]);
      s_GenerateFifthPoint(points, points[4]);
      four = false;
      mark = true;
    } else {
      std::swap(*aux, points[3]);
      kind = c_FitGeneratedFifth;
      s_GenerateFifthPoint(points, points[4]);
      four = false;
    }
    solved = SolveConic(points, four, c);
    status = kind | (mark ? c_FitAux : 0);
  }
  coeffs[0] = 0;
  status = 0;
  return 0;
}

double EllipticArcImpl::s_CalculateRotationFromQuadCurveCoefficients(const double* c) {
  double A = c[0], B = c[1], C = c[2];
  if (A != 1) {
    if (A == 0) return 0;
    B /= A;
    C /= A;
    A = 1;
  }
  const double theta = B == 0 ? 0 : 0.5 * (std::atan(-0.5 * (C - A) / B) + c_HalfPi);
  const double s = std::sin(theta), k = std::cos(theta);
  const double a1 = C * s * s + A * k * k - 2 * B * s * k;
  const double c1 = 2 * B * s * k + A * s * s + C * k * k;
  const double t = B > 0 ? -theta : theta;
  return a1 <= c1 ? t : c_HalfPi - t;
}

void EllipticArcImpl::GenerateNonRotatedEllipseFromCoeffs(const double* c) {
  const double A = c[0], C = c[2], D = c[3], E = c[4], Fc = c[5];
  double k = D * D / A - Fc + E * E / C;
  if (k < 0) k = 0;
  double r2, a2;
  if (A <= C) {
    m_rotation = 0;
    r2 = A / C;
    a2 = k / A;
  } else {
    m_rotation = c_HalfPi;
    r2 = C / A;
    a2 = k / C;
  }
  m_axisRatio = std::sqrt(r2);
  m_semiMajorSquared = a2;
  m_semiMajor = std::sqrt(a2);
  m_semiMinorSquared = r2 * a2;
  m_semiMinor = std::sqrt(m_semiMinorSquared);
  m_flags |= F::AxesCached | F::RotationNormalized;
  m_center = {-D / A, -E / C};
}

bool EllipticArcImpl::GenerateArcOnEllipse(const WKSPoint* p, double rotation, bool closed) {
  // Turning left at the middle point runs counter-clockwise through it.
  const double cross = Cross(Sub(p[2], p[0]), Sub(p[1], p[2]));
  const LONG orientation = cross > 0 ? kovaArcCounterClockwise : kovaArcClockwise;
  m_flags = F::Empty;  // the setter is to keep no earlier orientation
  if (PutCoords(false, m_center, p[0], p[1], rotation, m_axisRatio, orientation, true) != c_Built) return false;
  if (closed) MakeComplete();
  return true;
}

LONG EllipticArcImpl::Construct5Points(bool closed, LONG count, const WKSPoint* input) {
  if (count <= 0 || count > 5 || !input) return 0;
  for (LONG i = 0; i < count; ++i)
    if (!Finite(input[i])) return 0;
  WKSPoint p[5];
  for (LONG i = 0; i < 5; ++i) p[i] = i < count ? input[i] : c_EmptyPoint;
  bool flags[5] = {};
  bool* used[5] = {&flags[0], &flags[1], &flags[2], &flags[3], &flags[4]};
  LONG order[5];
  bool swapFourth = false;
  LONG mask = 0;
  LONG n = count;
  // An arc from a point back to it is the whole ellipse.
  if (s_HullTestPoints(n, p, order, used, swapFourth, mask)) closed = true;
  for (LONG i = 0; i < std::min<LONG>(n, 3); ++i) *used[order[i]] = true;
  // Bits of the input points, read through the aliases of coincident ones.
  auto result = [&]() {
    for (LONG i = 0; i < count; ++i)
      if (*used[i]) mask |= 1 << i;
    return mask;
  };

  EllipticArcImpl work(*this);
  auto fewPoints = [&]() {
    if (n == 1)
      work.ConstructPointEllipse(p[0], true);
    else if (n == 2)
      work.Construct2Points(p[0], p[1], false);
    else
      work.Construct3Points(p[0], p[1], p[2]);
    if (closed && n >= 2) work.MakeComplete();
    if (!Usable(work)) return LONG{0};
    *this = work;
    return result();
  };
  if (n <= 3) return fewPoints();

  const WKSPoint saved3 = p[3], saved4 = p[4];
  WKSPoint aux = p[4];
  bool triedDrop = false, triedSwap = false;
  double coeffs[6] = {};
  // Each pass either ends or changes the state (count, swapFourth, triedSwap) for good; four
  // passes reach every state, the bound makes it plain.
  for (int pass = 0; pass < 6; ++pass) {
    p[4] = swapFourth ? c_EmptyPoint : aux;
    LONG status = 0;
    LONG usedCount = s_CalculateQuadCurveCoefficients(nullptr, swapFourth || n == 5, &aux, p, coeffs, status);
    if (status == 0) {
      if (!triedDrop || triedSwap || IsEmptyPoint(saved4)) break;
      if (!swapFourth) {
        triedSwap = true;
        p[3] = saved4;
        p[4] = aux = c_EmptyPoint;
      } else {
        swapFourth = false;
        p[3] = saved3;
        aux = saved4;
      }
      continue;
    }
    double rot = 0;
    for (int round = 0; round < c_TurningRounds; ++round) {
      WKSPoint q[5];
      std::copy(p, p + 5, q);
      rot += s_CalculateRotationFromQuadCurveCoefficients(coeffs);
      for (WKSPoint& point : q) s_RotateAboutOrigin(point, -rot);
      LONG status2 = 0;
      s_CalculateQuadCurveCoefficients(&usedCount, false, nullptr, q, coeffs, status2);
      const bool converged = coeffs[0] == 1 && std::fabs(coeffs[1]) <= c_CrossTermZero &&
                             (coeffs[3] * coeffs[3] - coeffs[5]) + coeffs[4] * coeffs[4] / coeffs[2] >= 0;
      if (!converged) continue;
      const LONG kind = status & 15;
      if (kind == c_FitFivePoints) {
        *used[order[3]] = *used[order[4]] = true;
      } else if (kind == c_FitGeneratedFifth || kind == c_FitAxisParallel) {
        if (kind == c_FitAxisParallel) mask |= c_MaskAxisParallel;
        // With the auxiliary point in place of the fourth, the input's fifth point is on it.
        if (status & c_FitAux)
          *used[order[4]] = true;
        else
          *used[order[3]] = true;
      } else {
        return 0;
      }
      work.GenerateNonRotatedEllipseFromCoeffs(coeffs);
      s_RotateAboutOrigin(work.m_center, rot);
      if (!work.GenerateArcOnEllipse(p, rot + work.m_rotation, closed) || !Usable(work)) return 0;
      *this = work;
      return result();
    }
    triedDrop = true;
    if (n == 5) {
      swapFourth = true;
      n = 4;
      p[3] = saved3;
      aux = saved4;
    } else if (swapFourth) {
      swapFourth = false;
      p[3] = saved3;
      aux = saved4;
    } else if (!triedSwap && !IsEmptyPoint(saved4)) {
      triedSwap = true;
      p[3] = saved4;
      p[4] = aux = c_EmptyPoint;
    } else {
      break;
    }
  }
  n = 3;
  return fewPoints();
}

}  // namespace KOVA
