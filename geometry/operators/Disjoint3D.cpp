/*
 * Decides whether two operands stay apart in space. The shared wrapper checks the operands and
 * finds the box common to their widened extents, and an empty one ends the work there. The kernels
 * on triangles or chords then gather the pieces whose widened boxes reach that common box, and run
 * the exact 3D test on the survivors until one meeting is found. Operands are prepared beforehand:
 * curves become chord vertices with interpolated Z, and triangle tables are borrowed from a
 * spatial index that the set keeps referenced.
 */
#include "geometry/operators/Disjoint3D.h"

#include <algorithm>
#include <cmath>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/operators/Operands3D.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PointSets.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/segments/CurveDensify.h"
#include "kernel/KernelToleranceScope.h"
#include "kernel/Vector3D.h"

namespace KOVA {

using V3 = Vector3DKernel;

// Can be called again on a set already in use: the old index is let go and the fields cleared
// first, so a failed read leaves no triangles and a count of 0. The caller must hold its own
// reference to the index during the call, because the set's earlier one may have been to the same
// index.
HRESULT TriangleSet3D::Read(SpatialIndexMgr& index) {
  if (m_index) m_index->Release();
  m_index = nullptr;
  triangles = nullptr;
  envelopes = nullptr;
  count = 0;
  LONG n = 0;
  const WKSTriangleZ* t = nullptr;
  const WKSEnvelopeZ* e = nullptr;
  // The pointers and count land in locals and are published only on success. The box is written
  // directly, so it means nothing after a failure.
  const HRESULT hr = index.TriangleTable(&n, &t, &e, &box);
  if (FAILED(hr)) return hr;
  // The reference is taken only once the table is there, so m_index is non-null exactly when the
  // destructor has something to release.
  index.AddRef();
  m_index = &index;
  triangles = t;
  envelopes = e;
  count = n;
  return hr;
}

// ---- curves as chords ----

namespace {

// Upper limit handed to each densifier: 16384 chords for one curve.
constexpr LONG c_mostChords = 1 << 14;

// Z is linear in the ratio: from 10 to 20 at ratio 0.25 gives 12.5.
inline void PutPoint(std::vector<WKSPointZ>& out, const WKSPoint& p, double zFrom, double zTo, double ratio) {
  out.push_back({p.X, p.Y, zFrom + (zTo - zFrom) * ratio});
}

// The deviation the chords keep: the XY tolerance in force (the scope has put one there).
inline double ChordDeviation() { return Vector2D::ToleranceOrZero(); }

}  // namespace

// The start point is not appended, so the caller must already have put it in out. Consecutive
// segments can then be appended one after another without doubling the vertex they share.
void AppendCurveChords3D(SegmentRef segment, double zFrom, double zTo, std::vector<WKSPointZ>& out) {
  const Ends ends = EndsOf(segment);
  const WKSPointZ last{ends.to.X, ends.to.Y, zTo};
  switch (segment.kind) {
    case SegKind::Line: break;
    case SegKind::Arc: {
      ArcImpl arc = segment.AsArc();
      // A degenerate arc leaves the switch, not the function, so its end point is still appended
      // below.
      if (arc.IsLine() || arc.IsPoint()) break;
      // The radius must be current before the scope opens, because the scope is sized by it. The
      // scope in turn must be open before ChordDeviation() reads the tolerance in force.
      arc.UpdateRadius();
      KernelToleranceScope scope(arc.m_radius);
      const LONG pieces = static_cast<LONG>(arc.DenseChordCount(c_mostChords, ChordDeviation(), false, 0));
      // One more point than chords. With 4 pieces and Z from 0 to 8, the loop adds points 1 to 3
      // with Z 2, 4 and 6, and the end point follows after the switch.
      std::vector<WKSPoint> points(static_cast<size_t>(pieces) + 1);
      arc.DensePoints(pieces, points.data());
      // Equal chords: the length ratio of a point is its place in the row.
      for (LONG k = 1; k < pieces; ++k) PutPoint(out, points[static_cast<size_t>(k)], zFrom, zTo, double(k) / pieces);
      break;
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& curve = segment.AsBezier();
      if (curve.IsPoint() || curve.IsLine()) break;
      KernelToleranceScope scope(curve.LengthControlPoints(0));
      std::vector<DensePlace> places;
      curve.DensifyPlaces(c_mostChords, ChordDeviation(), false, g_BezierFallbackDeviation, nullptr, places);
      // Both ends are skipped: the caller has the start and the last push adds the end. Writing
      // the test as k + 1 < size() also holds for an empty list, where size() - 1 would wrap
      // around.
      for (size_t k = 1; k + 1 < places.size(); ++k) {
        const DensePlace& p = places[k];
        // A NaN ratio marks a place that carries none, so it is worked out from the curve
        // parameter instead.
        const double ratio = !std::isnan(p.ratio) ? p.ratio : curve.GetLengthRatio(p.u);
        PutPoint(out, p.point, zFrom, zTo, ratio);
      }
      break;
    }
    case SegKind::Elliptic: {
      EllipticArcImpl arc = segment.AsElliptic();
      if (arc.IsPoint()) break;
      arc.UpdateAxesClassic();
      // Sized by the full major axis, so the axes are updated first.
      KernelToleranceScope scope(2 * arc.m_semiMajor);
      arc.UpdateVs();
      arc.UpdateEllipseEnd(false);
      if (arc.IsLine()) break;
      // Here count is points, not chords as in the arc case: 4 chords give 5 points, the loop
      // takes 1 to 3, and the fallback ratio divides by 4.
      const ULONG count = static_cast<ULONG>(arc.DenseChordCount(c_mostChords, ChordDeviation(), false)) + 1;
      std::vector<WKSPoint> points(count);
      std::vector<double> vs(count);
      arc.DensePoints(count, false, points.data(), vs.data());
      const double length = arc.Length(c_WKSNaN, c_WKSNaN, false);
      for (ULONG k = 1; k + 1 < count; ++k) {
        if (std::isnan(points[k].X)) continue;  // a point the arc could not give
        // The ratio is the length from the arc's start to this point over the whole length. When
        // that whole is zero or NaN, the point's place in the row serves instead, which avoids a
        // bad division.
        const double ratio = length > 0 ? arc.Length(arc.m_fromV, vs[k], true) / length : double(k) / (count - 1);
        PutPoint(out, points[k], zFrom, zTo, ratio);
      }
      break;
    }
  }
  // Reached for every kind of segment. The end carries its own coordinates and exactly zTo, with
  // no rounding from interpolation.
  out.push_back(last);
}

// ---- the kernels ----

namespace {

// Every chord of the paths, in order, with its widened envelope.
struct Chord {
  WKSPointZ from, to;
  // Widened, for gathering only; the exact tests use from and to as they are.
  WKSEnvelopeZ box;
};

// Widened copies of the triangle envelopes that meet `common`, with their indices.
void Candidates(const Operand3D& set, const WKSEnvelopeZ& common, const Tolerances3D& tol,
                std::vector<LONG>& indices, std::vector<WKSEnvelopeZ>& boxes) {
  for (LONG i = 0; set.triangles && i < set.triangleCount; ++i) {
    // A copy, because it is widened below and the operand's envelopes are only borrowed. Without a
    // table of envelopes, the box is computed from the triangle.
    WKSEnvelopeZ box = set.triangleEnvelopes ? set.triangleEnvelopes[i] : WKSEnvelopeZ{};
    if (!set.triangleEnvelopes) set.triangles[i].QueryWKSEnvelopeZ(&box);
    tol.Widen(box);
    if (!WKS::Intersects(box, common)) continue;
    // The two lists grow together, so boxes[k] always belongs to triangle indices[k]; the callers
    // index both with one k.
    indices.push_back(i);
    boxes.push_back(box);
  }
}

void Chords(const Operand3D& paths, const WKSEnvelopeZ& common, const Tolerances3D& tol, std::vector<Chord>& out) {
  ForEachChord(paths, [&](const WKSPointZ& a, const WKSPointZ& b) {
    WKSEnvelopeZ box = ChordBox(a, b);
    tol.Widen(box);
    if (WKS::Intersects(box, common)) out.push_back({a, b, box});
    return false;
  });
}

// Keeps the order, so a box index from ForEachMeetingPair is also the chord's index.
std::vector<WKSEnvelopeZ> BoxesOf(const std::vector<Chord>& chords) {
  std::vector<WKSEnvelopeZ> boxes;
  boxes.reserve(chords.size());
  for (const Chord& c : chords) boxes.push_back(c.box);
  return boxes;
}

HRESULT Answer(bool* disjoint, bool value) {
  *disjoint = value;
  return S_OK;
}

// Runs a kernel's body after the checks every kernel makes: the out-pointer, the operands' Z,
// and the common box of their widened extents (empty: disjoint at once).
template <class Body>
HRESULT Run(const Operand3D& a, const Operand3D& b, bool* disjoint, Body&& body) noexcept {
  if (!disjoint) return E_POINTER;
  // Written only with the answer: a failure leaves the caller's value.
  return vxGuardStatic(c_environmentSource, IID_IRelationalOperator3D, [&]() -> HRESULT {
    WKSEnvelopeZ common;
    const HRESULT hr = CommonBox3D(a, b, IID_IRelationalOperator3D, &common);
    if (FAILED(hr)) return hr;
    if (WKS::IsEmpty(common)) return Answer(disjoint, true);
    // The body answers true for disjoint, so a kernel that searches for a meeting negates what it
    // finds.
    return Answer(disjoint, body(common, ReadTolerances3D()));
  });
}

// Some triangle of the set, among those whose widened envelope meets `box`, passes meets().
template <class Meets>
bool AnyTriangle(const Operand3D& set, const WKSEnvelopeZ& box, const Tolerances3D& tol, Meets&& meets) {
  std::vector<LONG> indices;
  std::vector<WKSEnvelopeZ> boxes;
  Candidates(set, box, tol, indices, boxes);
  for (size_t k = 0; k < indices.size(); ++k)
    if (meets(set.triangles[indices[k]], boxes[k])) return true;
  return false;
}

}  // namespace

HRESULT g_DisjointTShpEnv(const Operand3D& set, const Operand3D& envelope, bool* disjoint) noexcept {
  return Run(set, envelope, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D& tol) {
    // The triangles themselves decide, not their envelopes: a sloping triangle's box may
    // reach a corner of the envelope that the triangle passes far from.
    return !AnyTriangle(set, common, tol, [&](const WKSTriangleZ& t, const WKSEnvelopeZ&) {
      // Tested against the envelope's own extent, not the widened common box, which serves only to
      // pick candidates.
      return V3::Intersects(t, envelope.extent);
    });
  });
}

HRESULT g_DisjointTShpTShp(const Operand3D& a, const Operand3D& b, bool* disjoint) noexcept {
  return Run(a, b, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D& tol) {
    std::vector<LONG> ia, ib;
    std::vector<WKSEnvelopeZ> ba, bb;
    Candidates(a, common, tol, ia, ba);
    Candidates(b, common, tol, ib, bb);
    // Meeting is being within the tolerance: the distance, which adds the corners' and edges'
    // near misses to the crossing test.
    return !ForEachMeetingPair(ba, bb, [&](size_t i, size_t j) {
      // i and j are places in the candidate lists, not triangle numbers: with ia = {4, 9}, i = 1
      // means triangle 9.
      return V3::Distance(a.triangles[ia[i]], b.triangles[ib[j]]) == 0;
    });
  });
}

HRESULT g_DisjointTShpPl(const Operand3D& set, const Operand3D& polyline, bool* disjoint) noexcept {
  return Run(set, polyline, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D& tol) {
    std::vector<Chord> chords;
    Chords(polyline, common, tol, chords);
    // No chord comes near the set, so its triangles need not be gathered.
    if (chords.empty()) return true;
    std::vector<LONG> indices;
    std::vector<WKSEnvelopeZ> boxes;
    Candidates(set, common, tol, indices, boxes);
    // The distance, not the crossing alone: a chord that ends within the tolerance of a
    // triangle and leaves it at a slant crosses its plane farther than that from its end.
    return !ForEachMeetingPair(BoxesOf(chords), boxes, [&](size_t i, size_t k) {
      return V3::Distance(chords[i].from, chords[i].to, set.triangles[indices[k]], true) == 0;
    });
  });
}

HRESULT g_DisjointPtTShp(const Operand3D& point, const Operand3D& set, bool* disjoint) noexcept {
  // A single point is a multipoint with one entry.
  return g_DisjointMptTShp(point, set, disjoint);
}

HRESULT g_DisjointMptTShp(const Operand3D& points, const Operand3D& set, bool* disjoint) noexcept {
  return Run(points, set, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D& tol) {
    std::vector<LONG> indices;
    std::vector<WKSEnvelopeZ> boxes;
    Candidates(set, common, tol, indices, boxes);
    for (LONG i = 0; points.points && i < points.pointCount; ++i) {
      const WKSPointZ& p = points.points[i];
      // A point outside the common box is out of reach of the whole set, which spares it the loop
      // over the candidates.
      if (!WKS::ContainsPoint(common, p)) continue;
      for (size_t k = 0; k < indices.size(); ++k)
        if (WKS::ContainsPoint(boxes[k], p) && V3::Intersects(p, set.triangles[indices[k]])) return false;
    }
    return true;
  });
}

HRESULT g_DisjointPlEnv3D(const Operand3D& polyline, const Operand3D& envelope, bool* disjoint) noexcept {
  return Run(polyline, envelope, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D& tol) {
    std::vector<Chord> chords;
    Chords(polyline, common, tol, chords);
    for (const Chord& c : chords)
      if (V3::Intersects(c.from, c.to, envelope.extent, nullptr, nullptr, false)) return false;
    return true;
  });
}

HRESULT g_DisjointPlPl3D(const Operand3D& a, const Operand3D& b, bool* disjoint) noexcept {
  return Run(a, b, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D& tol) {
    std::vector<Chord> ca, cb;
    Chords(a, common, tol, ca);
    Chords(b, common, tol, cb);
    return !ForEachMeetingPair(BoxesOf(ca), BoxesOf(cb), [&](size_t i, size_t j) {
      // The chords go in unwidened, and the first pair that meets ends the search.
      return V3::Intersects(ca[i].from, ca[i].to, cb[j].from, cb[j].to, nullptr, nullptr, false, false);
    });
  });
}

HRESULT g_DisjointPlLi3D(const Operand3D& polyline, const Operand3D& line, bool* disjoint) noexcept {
  return g_DisjointPlPl3D(polyline, line, disjoint);
}

// ---- multipoints ----

HRESULT g_DisjointMptMpt3D(const Operand3D& a, const Operand3D& b, bool* disjoint) noexcept {
  return Run(a, b, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D&) {
    const PointsByX others(b.points, b.points ? static_cast<size_t>(b.pointCount) : 0);
    // The reach bounds the search in X only: for p.X = 10 and a reach of 0.5, points with X from
    // 9.5 to 10.5 are looked at. The point-to-point test then decides, negated because it answers
    // disjoint.
    const double reach = g_PointMeetingReach(true);
    for (LONG i = 0; a.points && i < a.pointCount; ++i) {
      const WKSPointZ& p = a.points[i];
      if (!WKS::ContainsPoint(common, p)) continue;
      if (others.AnyInX(p.X - reach, p.X + reach,
                        [&](uint32_t, const WKSPointZ& q) { return !g_DisjointPtPtValue(p, q, true); }))
        return false;
    }
    return true;
  });
}

HRESULT g_DisjointMptEnv3D(const Operand3D& points, const Operand3D& envelope, bool* disjoint) noexcept {
  // The common box goes unused, since each point is tested directly against the envelope; the
  // wrapper has still settled extents that do not meet.
  return Run(points, envelope, disjoint, [&](const WKSEnvelopeZ&, const Tolerances3D&) {
    for (LONG i = 0; points.points && i < points.pointCount; ++i)
      if (!g_DisjointPtEnvValue(points.points[i], envelope.extent, true)) return false;
    return true;
  });
}

HRESULT g_DisjointMptPl3D(const Operand3D& points, const Operand3D& polyline, bool* disjoint) noexcept {
  return Run(points, polyline, disjoint, [&](const WKSEnvelopeZ& common, const Tolerances3D& tol) {
    const PointsByX byX(points.points, points.points ? static_cast<size_t>(points.pointCount) : 0);
    std::vector<Chord> chords;
    Chords(polyline, common, tol, chords);
    for (const Chord& c : chords)
      if (byX.AnyInX(c.box.XMin, c.box.XMax, [&](uint32_t, const WKSPointZ& p) {
            // The X range came from a box already widened, so no further reach is added. The box
            // test then rules out points far off in Y or Z before the exact test.
            return WKS::ContainsPoint(c.box, p) && V3::Intersects(p, c.from, c.to, false);
          }))
        return false;
    return true;
  });
}

HRESULT g_Disjoint3DNotBuilt(const Operand3D&, const Operand3D&, bool*) noexcept {
  // Reads neither operand and leaves the answer unwritten; sharing the kernels' signature lets it
  // stand in a table row.
  return s_Error(c_environmentSource, L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IRelationalOperator3D);
}

}  // namespace KOVA
