// M values of the edit representation: awareness, range, scaling, monotonicity, interpolation
// along the whole polycurve, reversal and the orientation by Ms. Most are the generic vertex
// attribute operations with the M code behind the M awareness test.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// Serves the M values of a polycurve under edit, testing the kovaAttrM bit of m_awareness before
// any M is read or changed and failing with VX_E_NOT_M_AWARE without it. Simple requests then go
// to the generic attribute operations with kovaAttrM as the selector. Requests on the whole
// polycurve walk its vertices with FirstVertex and NextVertex, write through PutVertexValue and
// end in InvalThis. Questions about rising or falling read marks cached in m_flags, so
// UpdateAttributes has to run before them. OrientByMs and QueryFirstLastM ask the parts through
// IMSegmentationInternal and combine the answers.
constexpr double c_NaN = NumericConstants::TheNaN;

// One part's place in the ordering by Ms.
struct PartMHolder {
  // Both values stay NaN for a part that reports no Ms, which puts such parts at the front of the
  // order.
  double firstM;
  double lastM;
  LONG part;
};

// NaN before every number, so that the order is total.
int CompareM(double a, double b) {
  // Two NaNs tie, a single NaN is the smaller. Plain < would call NaN equivalent to every number,
  // and std::sort may not be given such an inconsistent order.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

// Ascending last M, then first M, then the former index: two different parts never tie.
bool s_PartMHolderLess(const PartMHolder& a, const PartMHolder& b) {
  // The last M decides first: a part running 2 to 5 comes before one running 0 to 10, although it
  // starts later.
  if (int c = CompareM(a.lastM, b.lastM)) return c < 0;
  if (int c = CompareM(a.firstM, b.firstM)) return c < 0;
  return a.part < b.part;
}

}  // namespace

// ---- IMAware ------------------------------------------------------------------------------------

HRESULT EditPolyBase::get_MAware(VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  *aware = (m_awareness & kovaAttrM) ? VARIANT_TRUE : VARIANT_FALSE;
  // The answer is also in the result code: S_FALSE means not aware and still passes SUCCEEDED, so
  // a caller has to compare with S_OK or read the value.
  return *aware ? S_OK : S_FALSE;
}

HRESULT EditPolyBase::put_MAware(VARIANT_BOOL aware) {
  // The full mask is handed on with only the M bit changed, so awareness of the other attributes
  // stays as it was.
  return put_AttributeAwareness(aware ? (m_awareness | kovaAttrM) : (m_awareness & ~kovaAttrM));
}

HRESULT EditPolyBase::get_MSimple(VARIANT_BOOL* simple) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMAware);
  return get_VertexAttributeSimple(kovaAttrM, simple);
}

HRESULT EditPolyBase::DropMs() {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMAware);
  return DropAttribute(kovaAttrM);
}

// ---- IMCollection ---------------------------------------------------------------------------------

HRESULT EditPolyBase::get_MMin(double* m) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMCollection);
  return get_VertexAttributeMin(kovaAttrM, m);
}

HRESULT EditPolyBase::get_MMax(double* m) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMCollection);
  return get_VertexAttributeMax(kovaAttrM, m);
}

HRESULT EditPolyBase::MultiplyMs(double factor) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMCollection);
  // A negative factor turns rising Ms into falling ones: 1, 2, 4 times -1 gives -1, -2, -4. The
  // ascending mark must not outlive that, because OrientByMs returns early on it. A positive
  // factor keeps the order, and zero makes the Ms level, which has no falling step either.
  if (factor < 0) m_flags &= static_cast<uint16_t>(~c_MsAscend);
  return MultiplyVertexAttributes(kovaAttrM, factor);
}

HRESULT EditPolyBase::OffsetMs(double offset) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMCollection);
  // Adding one amount to all Ms keeps their order (1, 2, 4 plus 10 gives 11, 12, 14), so no mark
  // is cleared here, unlike in MultiplyMs.
  return OffsetVertexAttributes(kovaAttrM, offset);
}

// ---- IMSegmentation3 --------------------------------------------------------------------------------

HRESULT EditPolyBase::get_MMonotonic(kovaMMonotonicEnum* monotonic) {
  if (!monotonic) return E_POINTER;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return vxGuard(this, IID_IMSegmentation, [&]() -> HRESULT {
    // The marks are a cache in m_flags; read without this call they could describe Ms from before
    // the last edit.
    UpdateAttributes();
    // All four marks are compared together, so a single level step or missing M is enough to deny
    // monotonicity. Ms 1, 2, 2, 3 carry both the rising and the level mark and give
    // kovaMNotMonotonic.
    const uint16_t marks = m_flags & (c_MIncreases | c_MDecreases | c_MLevel | c_MEmpty);
    *monotonic = marks == c_MIncreases ? kovaMAscending : marks == c_MDecreases ? kovaMDescending : kovaMNotMonotonic;
    return S_OK;
  });
}

HRESULT EditPolyBase::get_MMonotonicity(LONG* monotonicity) {
  if (!monotonicity) return E_POINTER;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation2);
  return vxGuard(this, IID_IMSegmentation2, [&]() -> HRESULT {
    // The answer is a bit set: 1 rising, 2 level, 4 falling, 8 empty. Ms 1, 2, 2, 3 give 1 | 2 =
    // 3. OrientByMs tests bits 1 and 4 of the same set on the parts.
    UpdateAttributes();
    *monotonicity = ((m_flags & c_MIncreases) ? 1 : 0) | ((m_flags & c_MDecreases) ? 4 : 0) |
                    ((m_flags & c_MLevel) ? 2 : 0) | ((m_flags & c_MEmpty) ? 8 : 0);
    return S_OK;
  });
}

HRESULT EditPolyBase::InterpolateMsBetween(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return InterpolateVertexAttributesBetween(kovaAttrM, fromPart, fromPoint, toPart, toPoint);
}

HRESULT EditPolyBase::ExtrapolateMs(kovaExtrapolationEnum how, LONG fromPart, LONG fromPoint, LONG toPart,
                                    LONG toPoint) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return ExtrapolateAttribute(kovaAttrM, how, fromPart, fromPoint, toPart, toPoint);
}

HRESULT EditPolyBase::CalculateNonSimpleMs() {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return CalculateNonSimpleVertexAttributes(kovaAttrM);
}

// The ends take the two Ms and every vertex between them its share by 2D distance, across
// parts. A length that gives no share fails before the ends are written.
HRESULT EditPolyBase::SetAndInterpolateMsBetween(double startM, double endM) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  // NaN marks a missing M, so it cannot serve as an end value to interpolate from.
  if (std::isnan(startM) || std::isnan(endM)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IMSegmentation);
  VertexAt first{0, 0}, last{0, 0};
  // An empty polycurve has no vertex to write and counts as success.
  if (!FirstVertex(first)) return S_OK;
  LastVertex(last);
  return vxGuard(this, IID_IMSegmentation, [&]() -> HRESULT {
    double length = 0.0, step;
    bool across;
    LONG segments = 0;
    for (VertexAt v = first; NextVertex(v, &step, &across);) {
      // The step from one part to the next is a gap and not a segment, so it adds neither length
      // nor count.
      if (across) continue;
      length += step;
      ++segments;
    }
    // Three coincident vertices give two segments of length 0, and the middle vertex would need a
    // share of 0 / 0. A lone segment has no vertex between its ends and passes even with zero
    // length. An overflowed or NaN length is refused as well.
    if (segments > 1 && !(length > 0.0 && std::isfinite(length)))
      return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IMSegmentation);
    PutVertexValue(first, kovaAttrM, startM);
    // With a single vertex both ends are the same one, and it keeps startM.
    if (!(last == first)) PutVertexValue(last, kovaAttrM, endM);
    // Runs after both ends are written, since the vertices between take their values from them.
    InterpolateVertexAttributesBetween(kovaAttrM, first.part, first.point, last.part, last.point);
    InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

// Ms from 0 at the start to the 2D length (1 as a ratio) at the end; a polycurve without
// length gives no ratio and fails unchanged.
HRESULT EditPolyBase::SetMsAsDistance(VARIANT_BOOL asRatio) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  VertexAt v{0, 0};
  if (!FirstVertex(v)) return S_OK;
  double end = 1.0;
  // As a ratio the end value is fixed at 1 and the walk is not needed.
  if (!asRatio) {
    end = 0.0;
    double step;
    bool across;
    while (NextVertex(v, &step, &across)) end += step;
  }
  return SetAndInterpolateMsBetween(0.0, end);
}

HRESULT EditPolyBase::InsertMAtDistance(double m, double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart,
                                        VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) {
  if (!splitHappened || !newPartIndex || !newSegmentIndex) return E_POINTER;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  HRESULT hr = SplitAtDistance(distance, asRatio, createPart, splitHappened, newPartIndex, newSegmentIndex);
  // Anything but S_OK, S_FALSE included, ends here before an M is written.
  if (hr != S_OK) return hr;
  return vxGuard(this, IID_IMSegmentation, [&]() -> HRESULT {
    const LONG p = *newPartIndex, v = *newSegmentIndex;
    // Without a valid part index there is no vertex to give the M to; the split's own result
    // stands.
    if (p < 0 || p >= PartCount()) return S_OK;
    // The vertex at the split, and its twin where it is the joint of two parts.
    VertexAt targets[2] = {{p, v}, {-1, -1}};
    // The split point is the start of part p, so the last vertex of the part before it gets the
    // same M. For p = 2 and v = 0 these are the last vertex of part 1 and vertex 0 of part 2.
    if ((createPart && *splitHappened) || (v == 0 && p > 0)) {
      targets[0] = {p - 1, PartPointCount(p - 1) - 1};
      targets[1] = {p, 0};
    } else if (v == PartSegmentCount(p) && p + 1 < PartCount()) {
      targets[1] = {p + 1, 0};
    }
    bool wrote = false;
    for (const VertexAt& t : targets) {
      // Skips the unused twin, still at -1, and indexes outside the part.
      if (t.part < 0 || t.point < 0 || t.point >= PartPointCount(t.part)) continue;
      PutVertexValue(t, kovaAttrM, m);
      wrote = true;
    }
    if (wrote) InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

// Vertex i takes the M of vertex n - 1 - i, counted over all parts; nothing else moves.
HRESULT EditPolyBase::ReverseMsOrder() {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return vxGuard(this, IID_IMSegmentation, [&]() -> HRESULT {
    VertexAt v{0, 0};
    if (!FirstVertex(v)) return S_OK;
    UpdateAttributes();
    // With no M defined anywhere, reversal would change nothing. m_definedAttributes is only
    // current after UpdateAttributes.
    if (!(m_definedAttributes & kovaAttrM)) return S_OK;
    std::vector<double> ms;
    double step;
    bool across;
    const VertexAt start = v;
    // All Ms are copied before the first write; reversing in place during the walk would read
    // values already replaced. Ms 1, 2 in one part and 5, 7 in the next become 7, 5 and 2, 1.
    do ms.push_back(VertexValue(v, kovaAttrM));
    while (NextVertex(v, &step, &across));
    v = start;
    for (auto m = ms.rbegin(); m != ms.rend(); ++m) {
      PutVertexValue(v, kovaAttrM, *m);
      NextVertex(v, &step, &across);
    }
    InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

HRESULT EditPolyBase::QueryFirstLastM(double* first, double* last) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation3);
  return vxGuard(this, IID_IMSegmentation3, [&]() -> HRESULT {
    UpdateAttributes();
    auto ends = [&](LONG p, double* f, double* l) {
      *f = *l = c_NaN;
      ComPtr<IMSegmentationInternal> ms;
      if (SUCCEEDED(ms.QueryFrom(m_parts[p]))) ms->QueryFirstLastM(f, l);
    };
    double firstM = c_NaN, lastM = c_NaN, f, l;
    LONG p = 0;
    // The first part that starts with a number supplies both answers for now; parts before it are
    // passed over.
    for (; p < PartCount(); ++p) {
      ends(p, &f, &l);
      if (!std::isnan(f)) {
        firstM = f;
        lastM = l;
        break;
      }
    }
    // Looks from the back for a later part that ends with a number, stopping before p. Parts (NaN,
    // NaN), (3, 8), (10, 12), (NaN, NaN) give 3 and 12. If no part was found above, p equals the
    // part count and this loop does not run.
    for (LONG q = PartCount() - 1; q > p; --q) {
      ends(q, &f, &l);
      if (!std::isnan(l)) {
        lastM = l;
        break;
      }
    }
    if (first) *first = firstM;
    if (last) *last = lastM;
    return S_OK;
  });
}

// Parts whose Ms only fall turn round, then the parts are ordered by their Ms, unless one of
// them both rises and falls. The ascending mark is set only where the result has no falling
// step, since readers of the mark trust it.
HRESULT EditPolyBase::OrientByMs() {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation3);
  return vxGuard(this, IID_IMSegmentation3, [&]() -> HRESULT {
    // The marks count only while c_AttributesValid is set; otherwise the work below is done in
    // full.
    if (m_flags & c_AttributesValid) {
      if (m_flags & c_MsAscend) return S_OK;
      if ((m_flags & (c_MIncreases | c_MDecreases)) == c_MIncreases) {
        m_flags |= c_MsAscend;
        return S_OK;
      }
    }
    bool reorder = true, changed = false;
    std::vector<PartMHolder> holders;
    holders.reserve(static_cast<size_t>(PartCount()));
    for (LONG p = 0; p < PartCount(); ++p) {
      ComPtr<IMSegmentationInternal> ms;
      LONG monotonicity = 0;
      if (FAILED(ms.QueryFrom(m_parts[p])) || FAILED(ms->get_MMonotonicity(&monotonicity)) ||
          ((monotonicity & 1) && (monotonicity & 4))) {
        // One such part cancels the reordering, but the loop goes on so that the remaining falling
        // parts are still turned.
        reorder = false;
        continue;
      }
      if (monotonicity & 4) {
        ms->OrientByMs();
        changed = true;
      }
      PartMHolder h{c_NaN, c_NaN, p};
      // Asked after the part may have been turned, so the ends are those it has now: a part
      // falling from 9 to 5 is sorted as 5 to 9.
      ms->QueryFirstLastM(&h.firstM, &h.lastM);
      holders.push_back(h);
    }
    // While reorder holds, no part was skipped, so holders has one entry per part and ordered can
    // be indexed by p below.
    if (reorder && holders.size() > 1) {
      std::sort(holders.begin(), holders.end(), s_PartMHolderLess);
      std::vector<IPath*> ordered;
      ordered.reserve(holders.size());
      // The new order is collected apart, because m_parts is overwritten in place by the next
      // loop.
      for (const PartMHolder& h : holders) ordered.push_back(m_parts[h.part]);
      for (LONG p = 0; p < PartCount(); ++p) {
        if (m_parts[p] != ordered[static_cast<size_t>(p)]) changed = true;
        m_parts[p] = ordered[static_cast<size_t>(p)];
      }
    }
    ReleaseMIndexForMs();
    if (changed) InvalThis(geometryInvalAll, false);
    // Dropped even when nothing changed, so that UpdateAttributes works out the marks for the
    // final order and the test below does not rest on old ones.
    m_flags &= static_cast<uint16_t>(~c_AttributesValid);
    UpdateAttributes();
    if ((m_flags & c_AttributesValid) && !(m_flags & c_MDecreases)) m_flags |= c_MsAscend;
    return S_OK;
  });
}

}  // namespace KOVA
