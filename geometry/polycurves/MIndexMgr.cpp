// The M index: the owner's segments with both Ms, sorted by their larger M. A segment holds a
// value v (within tolerance t) only when its larger M is at least v - t and at most
// v + t + the largest span of any segment, so the search is a bisection plus the segments in
// that window; the walkers then decide exactly, as they do for the unindexed walk.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/MIndexMgr.h"

namespace KOVA {

namespace {

// Room for the rounding of the window's bounds: a few units in the last place.
double Widen(double bound, double direction) {
  return bound + direction * (std::fabs(bound) * 8 * DBL_EPSILON + DBL_MIN);
}

}  // namespace

MIndexMgr::MIndexMgr(EditPolyBase& owner) : m_owner(&owner) {}

MIndexMgr::~MIndexMgr() {
  for (Element& e : m_elements) e.segment->Release();
}

void MIndexMgr::Build() {
  // Each reference is taken as the segment is read (a part of another origin lends its
  // segments only for the step); the holder gives them back if building fails.
  struct Holder {
    std::vector<Element> elements;
    ~Holder() {
      for (Element& e : elements) e.segment->Release();
    }
  } built;
  double span = 0.0;
  m_owner->WalkSegments([&](ISegment* s, LONG part, LONG index, LONG flat) {
    double from = NAN, to = NAN;
    s->QueryVertexAttributes(kovaAttrM, &from, &to);
    if (std::isnan(from) || std::isnan(to)) return true;
    built.elements.push_back({std::fmax(from, to), s, part, index, flat});
    s->AddRef();
    span = std::fmax(span, std::fabs(to - from));
    return true;
  });
  // Equal keys in reverse insertion order; the queries reorder their candidates anyway.
  std::sort(built.elements.begin(), built.elements.end(), [](const Element& a, const Element& b) {
    return a.key < b.key || (a.key == b.key && a.flat > b.flat);
  });
  m_elements.swap(built.elements);
  m_largestSpan = span;
  m_built = true;
}

void MIndexMgr::Candidates(double lo, double hi, double tolerance, std::vector<MWalkSegment>& out) {
  if (!m_built) Build();
  double first = Widen(lo - tolerance, -1);
  double last = Widen(hi + tolerance + m_largestSpan, 1);
  auto it = std::lower_bound(m_elements.begin(), m_elements.end(), first,
                             [](const Element& e, double key) { return e.key < key; });
  size_t begin = out.size();
  for (; it != m_elements.end() && it->key <= last; ++it) out.push_back({it->segment, it->part, it->index, it->flat});
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
            [](const MWalkSegment& a, const MWalkSegment& b) { return a.flat < b.flat; });
}

}  // namespace KOVA
