// What the 3D disjointness and distance kernels share: the tolerances in force, the checks
// of their operands and the walk over a polyline's chords.
#pragma once

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/operators/Disjoint3D.h"
#include "kernel/Vector3D.h"
#include "obcore/wks.h"

namespace KOVA {

inline constexpr const wchar_t* c_environmentSource = L"kovaGeometry.GeometryEnvironment";

// How far candidates reach: the larger of the XY and Z tolerances in force (0 where none
// is), in every direction, as the 3D kernel decides a meeting within it.
struct Tolerances3D {
  double reach;
  void Widen(WKSEnvelopeZ& box) const { WKS::Expand(box, reach, reach, reach); }
};

inline Tolerances3D ReadTolerances3D() {
  // The kernel's own working tolerance with no size of its own to fall back on.
  const double t = Vector3DKernel::WorkingTolerance(0);
  return {t > 0 ? t : 0};
}

// Both operands carry Zs, else the failure with its record for iid. An answer measured without
// Zs would be a number with no meaning.
inline HRESULT CheckZ3D(const Operand3D& a, const Operand3D& b, REFIID iid) {
  if (!a.zAware || !b.zAware) return s_Error(c_environmentSource, L"vexa.hlp", VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
  for (const Operand3D* g : {&a, &b}) {
    const WKSEnvelopeZ& e = g->extent;
    if (!WKS::IsEmpty(WKSEnvelope{e.XMin, e.YMin, e.XMax, e.YMax}) && (std::isnan(e.ZMin) || std::isnan(e.ZMax)))
      return s_Error(c_environmentSource, L"vexa.hlp", VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, iid);
  }
  return S_OK;
}

// The Z check, then the common part of the two extents, each widened by the tolerances in
// force; empty when they are apart.
inline HRESULT CommonBox3D(const Operand3D& a, const Operand3D& b, REFIID iid, WKSEnvelopeZ* common) {
  const HRESULT hr = CheckZ3D(a, b, iid);
  if (FAILED(hr)) return hr;
  const Tolerances3D tol = ReadTolerances3D();
  WKSEnvelopeZ ea = a.extent, eb = b.extent;
  tol.Widen(ea);
  tol.Widen(eb);
  *common = WKS::Intersect(ea, eb);
  return S_OK;
}

// The box of a chord; NaN coordinates drop out of it.
inline WKSEnvelopeZ ChordBox(const WKSPointZ& a, const WKSPointZ& b) {
  return {std::fmin(a.X, b.X), std::fmin(a.Y, b.Y), std::fmin(a.Z, b.Z),
          std::fmax(a.X, b.X), std::fmax(a.Y, b.Y), std::fmax(a.Z, b.Z)};
}

// Calls f(from, to) for each chord of the paths in order until it answers true; answers whether
// it did. A path of one point has no chord.
template <class F>
bool ForEachChord(const Operand3D& paths, F&& f) {
  if (!paths.points) return false;
  for (LONG p = 0, parts = PartCount(paths); p < parts; ++p) {
    LONG first = 0, end = 0;
    PartBounds(paths, p, first, end);
    for (LONG i = first + 1; i < end; ++i)
      if (f(paths.points[i - 1], paths.points[i])) return true;
  }
  return false;
}

// Calls f(i, j) for each pair of a box of a and a box of b that meet, sweeping both sorted by
// their low X, until it answers true; answers whether it did. Only boxes whose X ranges overlap
// are compared, so far-apart sets cost their sorting only.
template <class F>
bool ForEachMeetingPair(const std::vector<WKSEnvelopeZ>& a, const std::vector<WKSEnvelopeZ>& b, F&& f) {
  std::vector<size_t> oa(a.size()), ob(b.size());
  std::iota(oa.begin(), oa.end(), size_t{0});
  std::iota(ob.begin(), ob.end(), size_t{0});
  std::sort(oa.begin(), oa.end(), [&a](size_t x, size_t y) { return a[x].XMin < a[y].XMin; });
  std::sort(ob.begin(), ob.end(), [&b](size_t x, size_t y) { return b[x].XMin < b[y].XMin; });
  std::vector<size_t> activeA, activeB;
  // Drops the boxes that end before x; the others stay for later boxes.
  auto prune = [](std::vector<size_t>& active, const std::vector<WKSEnvelopeZ>& boxes, double x) {
    size_t kept = 0;
    for (size_t k : active)
      if (!(boxes[k].XMax < x)) active[kept++] = k;
    active.resize(kept);
  };
  size_t ia = 0, ib = 0;
  while (ia < oa.size() || ib < ob.size()) {
    const bool fromA = ib == ob.size() || (ia < oa.size() && !(b[ob[ib]].XMin < a[oa[ia]].XMin));
    if (fromA) {
      const size_t i = oa[ia++];
      prune(activeB, b, a[i].XMin);
      for (size_t j : activeB)
        if (WKS::Intersects(a[i], b[j]) && f(i, j)) return true;
      activeA.push_back(i);
    } else {
      const size_t j = ob[ib++];
      prune(activeA, a, b[j].XMin);
      for (size_t i : activeA)
        if (WKS::Intersects(a[i], b[j]) && f(i, j)) return true;
      activeB.push_back(j);
    }
  }
  return false;
}

}  // namespace KOVA
