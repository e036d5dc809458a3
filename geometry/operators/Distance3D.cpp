/*
 * Measures the smallest 3D distance between two operands. Kernels against a triangle set enter
 * through Run, those among points, chords and boxes through RunPaths; both check the output
 * pointer and the Z values before the body measures. The bodies keep a running minimum that starts
 * at infinity. Where boxes are used, the gap to a box is a lower bound for what lies inside it, so
 * a pair whose gap does not beat the minimum is never measured exactly. If nothing was measured,
 * the triangle kernels answer S_OK with NaN, while the others refuse with VX_E_EMPTY.
 */
#include "geometry/operators/Distance3D.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "geometry/operators/BoxTree.h"
#include "geometry/operators/Operands3D.h"
#include "geometry/operators/PointSets.h"
#include "kernel/Vector3D.h"

namespace KOVA {

using V3 = Vector3DKernel;

namespace {

// Takes the envelope stored with the operand when there is one, else asks the triangle again on
// each call. The index is not checked, so i must be below triangleCount.
inline WKSEnvelopeZ EnvelopeOfTriangle(const Operand3D& set, LONG i) {
  if (set.triangleEnvelopes) return set.triangleEnvelopes[i];
  WKSEnvelopeZ box;
  set.triangles[i].QueryWKSEnvelopeZ(&box);
  return box;
}

// The box of all the set's triangles.
WKSEnvelopeZ BoxOfTriangles(const Operand3D& set) {
  // The union grows from the empty envelope, so a set without triangles gives an empty box.
  WKSEnvelopeZ box = WKS::EmptyEnvelopeZ();
  for (LONG k = 0; k < set.triangleCount; ++k) box = WKS::Union(box, EnvelopeOfTriangle(set, k));
  return box;
}

// The elements by their boxes' distance to `other`, nearest first: a scan over them ends at
// the first whose distance no longer beats the best, as none after it can. NaN distances
// come last and never beat it.
std::vector<std::pair<double, LONG>> NearestFirst(const std::vector<WKSEnvelopeZ>& boxes, const WKSEnvelopeZ& other) {
  std::vector<std::pair<double, LONG>> order;
  order.reserve(boxes.size());
  // Each gap travels with its element's index, so the element can be found again after the sort.
  // Gaps 5, 2 and NaN come out as (2, 1), (5, 0), (NaN, 2).
  for (size_t i = 0; i < boxes.size(); ++i) order.push_back({V3::Distance(boxes[i], other), static_cast<LONG>(i)});
  // The NaN clause keeps this a strict weak ordering. With a plain < a NaN would count as equal to
  // every number, and std::sort has undefined behaviour on such an order.
  std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
    return x.first < y.first || (std::isnan(y.first) && !std::isnan(x.first));
  });
  return order;
}

// A running minimum: only a number strictly below the best replaces it, never NaN.
struct Best {
  double value = NumericConstants::TheInfinity;
  bool Beats(double d) const { return d < value; }
  // No distance is below 0, so a scan that has reached it can end.
  bool Done() const { return value == 0; }
};

// The checks every kernel makes, then the body, which answers the distance. The triangle set
// is `set`; its Z and the other operand's are checked.
template <class Body>
HRESULT Run(const Operand3D& other, const Operand3D& set, bool outWanted, Body&& body) noexcept {
  // Tested ahead of the guard, and answered without an error record.
  if (!outWanted) return E_POINTER;
  // The kernels are noexcept while their vectors may throw as they grow. An exception that got
  // past this guard would end the process.
  return vxGuardStatic(c_environmentSource, IID_IProximityOperator3D, [&]() -> HRESULT {
    const HRESULT hr = CheckZ3D(other, set, IID_IProximityOperator3D);
    if (FAILED(hr)) return hr;
    // Past this test the bodies index set.triangles without looking again. Only `set` is covered;
    // a second triangle set has to be tested by its own kernel.
    if (set.triangleCount <= 0 || !set.triangles)
      return s_Error(c_environmentSource, L"vexa.hlp", VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator3D);
    return body();
  });
}

// The nearest of the points to the triangles, and the point on them.
double PointsToTriangles(const Operand3D& points, const Operand3D& set, WKSPointZ* nearest) {
  // A null point array skips the loop and returns infinity, which the callers pass through Finite.
  Best best;
  for (LONG i = 0; points.points && i < points.pointCount && !best.Done(); ++i) {
    const WKSPointZ& p = points.points[i];
    for (LONG k = 0; k < set.triangleCount && !best.Done(); ++k) {
      // With a best of 3, a triangle whose box is 3 or more away is skipped, and one whose box is
      // 2 away is measured.
      if (!best.Beats(V3::Distance(p, EnvelopeOfTriangle(set, k)))) continue;
      WKSPointZ candidate;
      const double d = V3::Distance(p, set.triangles[k], &candidate);
      // The point is stored only together with a new best, so the two belong to the same triangle.
      // On a tie the first one found stays.
      if (best.Beats(d)) {
        best.value = d;
        if (nearest) *nearest = candidate;
      }
    }
  }
  return best.value;
}

// A distance that stayed infinite found no pair to measure (no point, no chord, or NaN
// everywhere): NaN says so, never infinity.
inline double Finite(double d) { return std::isinf(d) ? NumericConstants::TheNaN : d; }

}  // namespace

HRESULT g_ReturnDistancePtTShp(const Operand3D& point, const Operand3D& set, double* distance,
                               WKSPointZ* nearest) noexcept {
  return Run(point, set, distance || nearest, [&]() -> HRESULT {
    // Starts empty because the scan leaves it alone when nothing beats infinity; the caller then
    // gets NaN and an empty point.
    WKSPointZ candidate;
    WKS::SetEmpty(candidate);
    const double d = Finite(PointsToTriangles(point, set, &candidate));
    if (distance) *distance = d;
    if (nearest) *nearest = candidate;
    return S_OK;
  });
}

// The overload with the signature of a table row, which is why the rows cast to Distance3DKernel
// to choose it. A null distance leaves both outputs null and so gives E_POINTER.
HRESULT g_ReturnDistancePtTShp(const Operand3D& point, const Operand3D& set, double* distance) noexcept {
  return g_ReturnDistancePtTShp(point, set, distance, nullptr);
}

HRESULT g_ReturnDistanceMptTShp(const Operand3D& multipoint, const Operand3D& set, double* distance) noexcept {
  return Run(multipoint, set, distance != nullptr, [&]() -> HRESULT {
    *distance = Finite(PointsToTriangles(multipoint, set, nullptr));
    return S_OK;
  });
}

HRESULT g_ReturnDistanceTShpEnv(const Operand3D& set, const Operand3D& envelope, double* distance) noexcept {
  // The operands change places here because Run expects the triangle set second.
  return Run(envelope, set, distance != nullptr, [&]() -> HRESULT {
    const WKSEnvelopeZ& box = envelope.extent;
    // An empty box is no place: the kernel's 0 for it would read as a meeting.
    if (WKS::IsEmpty(box))
      return s_Error(c_environmentSource, L"vexa.hlp", VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator3D);
    Best best;
    for (LONG k = 0; k < set.triangleCount && !best.Done(); ++k) {
      if (!best.Beats(V3::Distance(EnvelopeOfTriangle(set, k), box))) continue;
      const double d = V3::Distance(set.triangles[k], box);
      if (best.Beats(d)) best.value = d;
    }
    *distance = Finite(best.value);
    return S_OK;
  });
}

HRESULT g_ReturnDistanceTShpPl(const Operand3D& set, const Operand3D& polyline, double* distance) noexcept {
  return Run(polyline, set, distance != nullptr, [&]() -> HRESULT {
    std::vector<WKSPointZ> ends;
    std::vector<WKSEnvelopeZ> boxes;
    // The callback returns false to go on to the next chord. Ends and boxes grow in step, two ends
    // to one box.
    ForEachChord(polyline, [&](const WKSPointZ& from, const WKSPointZ& to) {
      ends.push_back(from);
      ends.push_back(to);
      boxes.push_back(ChordBox(from, to));
      return false;
    });
    Best best;
    // Each chord's box is compared with the one box around all triangles, so its gap bounds the
    // distance to every triangle.
    for (const auto& [gap, c] : NearestFirst(boxes, BoxOfTriangles(set))) {
      // Sorted gaps allow a break instead of a continue: with gaps 1, 4 and 6 and a best of 3
      // after the first chord, the scan ends at 4.
      if (!best.Beats(gap) || best.Done()) break;
      // Chord 3 has its ends at 6 and 7.
      const WKSPointZ& from = ends[2 * static_cast<size_t>(c)];
      const WKSPointZ& to = ends[2 * static_cast<size_t>(c) + 1];
      for (LONG k = 0; k < set.triangleCount && !best.Done(); ++k) {
        // Tests the chord itself against the triangle's box, a closer bound than the gap between
        // boxes used for the order.
        if (!best.Beats(V3::Distance(from, to, EnvelopeOfTriangle(set, k)))) continue;
        const double d = V3::Distance(from, to, set.triangles[k], true);
        if (best.Beats(d)) best.value = d;
      }
    }
    *distance = Finite(best.value);
    return S_OK;
  });
}

HRESULT g_ReturnDistanceTShpTShp(const Operand3D& a, const Operand3D& b, double* distance) noexcept {
  return Run(a, b, distance != nullptr, [&]() -> HRESULT {
    // Run has tested only b, its second argument, so a gets the same test before its triangles are
    // read.
    if (a.triangleCount <= 0 || !a.triangles)
      return s_Error(c_environmentSource, L"vexa.hlp", VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator3D);
    std::vector<WKSEnvelopeZ> boxes(static_cast<size_t>(a.triangleCount));
    // Kept in a vector because each box serves twice, for the order and again in the inner loop.
    for (LONG i = 0; i < a.triangleCount; ++i) boxes[static_cast<size_t>(i)] = EnvelopeOfTriangle(a, i);
    Best best;
    for (const auto& [gap, i] : NearestFirst(boxes, BoxOfTriangles(b))) {
      if (!best.Beats(gap) || best.Done()) break;
      const WKSEnvelopeZ& ea = boxes[static_cast<size_t>(i)];
      for (LONG k = 0; k < b.triangleCount && !best.Done(); ++k) {
        if (!best.Beats(V3::Distance(ea, EnvelopeOfTriangle(b, k)))) continue;
        const double d = V3::Distance(a.triangles[i], b.triangles[k]);
        if (best.Beats(d)) best.value = d;
      }
    }
    *distance = Finite(best.value);
    return S_OK;
  });
}

// ---- points, polylines and envelopes ----

namespace {

// The checks of these kernels (the operands' Z), then the body's distance; nothing to measure
// is refused, never answered as infinity.
template <class Body>
HRESULT RunPaths(const Operand3D& a, const Operand3D& b, double* distance, Body&& body) noexcept {
  if (!distance) return E_POINTER;
  return vxGuardStatic(c_environmentSource, IID_IProximityOperator3D, [&]() -> HRESULT {
    const HRESULT hr = CheckZ3D(a, b, IID_IProximityOperator3D);
    if (FAILED(hr)) return hr;
    const double d = body();
    // Written as a negated < so that NaN is refused along with infinity; d >= infinity would let
    // NaN through.
    if (!(d < NumericConstants::TheInfinity))
      return s_Error(c_environmentSource, L"vexa.hlp", VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator3D);
    *distance = d;
    return S_OK;
  });
}

// The chords of the paths, ends in pairs, and their boxes.
struct Chords3D {
  // A chord's number is its index in boxes, and its ends lie at twice that number and the one
  // after. The box trees hand this number to their callbacks, so the order must not change once a
  // tree is built.
  std::vector<WKSPointZ> ends;
  std::vector<WKSEnvelopeZ> boxes;
  explicit Chords3D(const Operand3D& paths) {
    ForEachChord(paths, [&](const WKSPointZ& from, const WKSPointZ& to) {
      ends.push_back(from);
      ends.push_back(to);
      boxes.push_back(ChordBox(from, to));
      return false;
    });
  }
  const WKSPointZ& From(uint32_t c) const { return ends[2 * static_cast<size_t>(c)]; }
  const WKSPointZ& To(uint32_t c) const { return ends[2 * static_cast<size_t>(c) + 1]; }
};

// A box without extent, since the tree is searched with a box.
WKSEnvelopeZ BoxOfPoint(const WKSPointZ& p) { return {p.X, p.Y, p.Z, p.X, p.Y, p.Z}; }

double PointsToChords(const Operand3D& points, const Operand3D& paths) {
  const Chords3D chords(paths);
  const BoxTree tree(chords.boxes);
  double best = NumericConstants::TheInfinity;
  for (LONG i = 0; points.points && i < points.pointCount && best > 0; ++i) {
    const WKSPointZ& p = points.points[i];
    // The best carries over from point to point, so a near hit for one point narrows the search
    // for the next. Without chords it stays infinite and RunPaths refuses.
    tree.Nearest(BoxOfPoint(p), best, [&](uint32_t c) {
      return V3::Distance(p, chords.From(c), chords.To(c), 0, MetricEuclidean, nullptr);
    });
  }
  return best;
}

// 0 for a distance within the reach of the 3D meeting tests.
double Snapped(double d) { return d <= ReadTolerances3D().reach ? 0 : d; }

}  // namespace

HRESULT g_ReturnDistanceMptMpt3D(const Operand3D& a, const Operand3D& b, double* distance) noexcept {
  return RunPaths(a, b, distance, [&]() {
    // A null array is passed as a count of 0.
    const PointsByX others(b.points, b.points ? static_cast<size_t>(b.pointCount) : 0);
    double best = NumericConstants::TheInfinity;
    // Works on squares and takes one root at the end, as squares keep the order of distances: 25
    // then 9 leaves 9, and the answer is 3. The root of infinity is still infinity, so an empty
    // set is refused.
    for (LONG i = 0; a.points && i < a.pointCount && best > 0; ++i) best = others.NearestSquared(a.points[i], true, best);
    return std::sqrt(best);
  });
}

HRESULT g_ReturnDistanceMptEnv3D(const Operand3D& points, const Operand3D& envelope, double* distance) noexcept {
  return RunPaths(points, envelope, distance, [&]() {
    double best = NumericConstants::TheInfinity;
    for (LONG i = 0; points.points && i < points.pointCount && best > 0; ++i) {
      const double d = V3::Distance(points.points[i], envelope.extent);
      if (d < best) best = d;
    }
    return best;
  });
}

HRESULT g_ReturnDistancePtPl3D(const Operand3D& point, const Operand3D& polyline, double* distance) noexcept {
  // With a reach of 0.001, a distance of 0.0004 becomes 0 and 0.002 stays as it is. Infinity is
  // beyond any finite reach and is still refused.
  return RunPaths(point, polyline, distance, [&]() { return Snapped(PointsToChords(point, polyline)); });
}

HRESULT g_ReturnDistanceMptPl3D(const Operand3D& points, const Operand3D& polyline, double* distance) noexcept {
  // Answers the distance as measured, without the snap to 0 that the single point gets.
  return RunPaths(points, polyline, distance, [&]() { return PointsToChords(points, polyline); });
}

HRESULT g_ReturnDistancePlEnv3D(const Operand3D& polyline, const Operand3D& envelope, double* distance) noexcept {
  return RunPaths(polyline, envelope, distance, [&]() {
    double best = NumericConstants::TheInfinity;
    // Leaves infinity as the result, which RunPaths turns into VX_E_EMPTY.
    if (WKS::IsEmpty(envelope.extent)) return best;
    ForEachChord(polyline, [&](const WKSPointZ& from, const WKSPointZ& to) {
      const double d = V3::Distance(from, to, envelope.extent);
      if (d < best) best = d;
      // True ends the walk over the chords once one touches the box.
      return best == 0;
    });
    return Snapped(best);
  });
}

HRESULT g_ReturnDistancePlPl3D(const Operand3D& a, const Operand3D& b, double* distance) noexcept {
  return RunPaths(a, b, distance, [&]() {
    const Chords3D ca(a), cb(b);
    const BoxTree ta(ca.boxes), tb(cb.boxes);
    double best = NumericConstants::TheInfinity;
    // The callback measures chord i of a against chord j of b, so the trees must be passed in the
    // same order as it reads them.
    BoxTree::NearestPair(ta, tb, best, [&](uint32_t i, uint32_t j) {
      return V3::Distance(ca.From(i), ca.To(i), cb.From(j), cb.To(j), nullptr, nullptr, false, false);
    });
    return best;
  });
}

// Reads neither operand and leaves the distance unwritten.
HRESULT g_ReturnDistance3DNotBuilt(const Operand3D&, const Operand3D&, double*) noexcept {
  return s_Error(c_environmentSource, L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProximityOperator3D);
}

}  // namespace KOVA
