// The M index: the owner's segments with both Ms, sorted by their larger M. A segment holds a
// value v (within tolerance t) only when its larger M is at least v - t and at most
// v + t + the largest span of any segment, so the search is a bisection plus the segments in
// that window (less those whose smaller M lies above v + t); the walkers then decide exactly,
// as they do for the unindexed walk.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "geometry/polycurves/SegmentSlots.h"

namespace KOVA {

namespace {

// Room for the rounding of the window's bounds: a few units in the last place.
double Widen(double bound, double direction) {
  return bound + direction * (std::fabs(bound) * 8 * DBL_EPSILON + DBL_MIN);
}

}  // namespace

MIndexMgr::MIndexMgr(EditPolyBase& owner) : m_owner(&owner) {}

void MIndexMgr::Build() {
  // The Ms as the segments hold them: a record's and a held object's read in place, a part of
  // another origin's through its segments, each lent for its step.
  std::vector<Element> built;
  double span = 0.0;
  LONG flat = 0;
  auto add = [&](double from, double to, LONG part, LONG index) {
    if (std::isnan(from) || std::isnan(to)) return;
    built.push_back({std::fmax(from, to), std::fmin(from, to), part, index, flat});
    span = std::fmax(span, std::fabs(to - from));
  };
  built.reserve(static_cast<size_t>(m_owner->SegmentTotal()));
  for (LONG p = 0; p < m_owner->PartCount(); ++p) {
    EditPolyBase::PartSegments part(*m_owner, p);
    if (const PathBase* own = part.Own()) {
      SegmentSlots::EndValueCursor cursor(own->Store());
      for (LONG j = 0; j < part.Count(); ++j, ++flat) {
        const SegmentSlots::EndValues v = cursor.At(static_cast<size_t>(j));
        add(v.m[0], v.m[1], p, j);
      }
      continue;
    }
    for (LONG j = 0; j < part.Count(); ++j, ++flat) {
      ISegment* s = part.At(j);
      if (!s) continue;
      double from = NAN, to = NAN;
      s->QueryVertexAttributes(kovaAttrM, &from, &to);
      add(from, to, p, j);
    }
  }
  // Equal keys in reverse insertion order; the queries reorder their candidates anyway.
  std::sort(built.begin(), built.end(), [](const Element& a, const Element& b) {
    return a.key < b.key || (a.key == b.key && a.flat > b.flat);
  });
  m_elements.swap(built);
  m_largestSpan = span;
  m_built = true;
}

bool MIndexMgr::s_Resolve(const EditPolyBase& poly, MWalkSegment& s) {
  if (s.part < 0 || s.part >= poly.PartCount()) return false;
  if (PathBase* own = poly.PartImpl(s.part)) {
    // A part changed behind the representation's back no longer has every indexed place.
    if (s.index < 0 || s.index >= own->SegmentCount()) return false;
    s.held = own->QueryObject(s.index);
    s.segment = s.held.Get();
    return true;
  }
  ComPtr<ISegmentCollection> segments = EditPolyBase::SegmentsOf(poly.Part(s.part));
  ErrorRecordScope keep;  // a part that lends nothing contributes nothing
  if (!segments || FAILED(segments->get_Segment(s.index, s.held.Address())) || !s.held) return false;
  s.segment = s.held.Get();
  return true;
}

void MIndexMgr::Candidates(double lo, double hi, double tolerance, std::vector<MWalkSegment>& out) {
  if (!m_built) Build();
  double first = Widen(lo - tolerance, -1);
  double last = Widen(hi + tolerance + m_largestSpan, 1);
  double reach = Widen(hi + tolerance, 1);
  auto it = std::lower_bound(m_elements.begin(), m_elements.end(), first,
                             [](const Element& e, double key) { return e.key < key; });
  size_t begin = out.size();
  for (; it != m_elements.end() && it->key <= last; ++it) {
    if (it->low > reach) continue;  // its Ms lie wholly above the range
    MWalkSegment s{nullptr, it->part, it->index, it->flat, {}};
    if (s_Resolve(*m_owner, s)) out.push_back(std::move(s));
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
            [](const MWalkSegment& a, const MWalkSegment& b) { return a.flat < b.flat; });
}

}  // namespace KOVA
