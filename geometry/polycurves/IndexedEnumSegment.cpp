// The segment enumerator over a list of (part, segment) pairs.
#include "geometry/polycurves/IndexedEnumSegment.h"

#include <cstdlib>
#include <new>

#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"

namespace KOVA {

// Takes ownership of pairs even when construction fails: the destructor doesn't run for a
// constructor that throws, so the list is freed here before the throw.
IndexedEnumSegment::IndexedEnumSegment(EditPolyBase& owner, LONG count, SegmentIndex* pairs)
    : Unknown(nullptr), m_inner(NewEditEnumSegment(owner)), m_pairs(pairs), m_count(count) {
  if (!m_inner) {
    std::free(m_pairs);
    throw std::bad_alloc();
  }
}

IndexedEnumSegment::IndexedEnumSegment(ShapePolyBase& owner, LONG count, SegmentIndex* pairs)
    : Unknown(nullptr), m_pairs(pairs), m_count(count) {
  // m_inner is still null here from its member initializer; a failed result and a null enumerator
  // both count as failure.
  if (FAILED(NewShapeEnumSegment(&owner, &m_inner)) || !m_inner) {
    std::free(m_pairs);
    throw std::bad_alloc();
  }
}

IndexedEnumSegment::~IndexedEnumSegment() {
  std::free(m_pairs);
  if (m_inner) m_inner->Release();
}

template <class Owner>
static IEnumSegment* MakeIndexed(Owner& owner, LONG count, SegmentIndex* pairs) {
  try {
    return new IndexedEnumSegment(owner, count, pairs);  // the constructor frees the list when it throws
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

IEnumSegment* IndexedEnumSegment::New(EditPolyBase& owner, LONG count, SegmentIndex* pairs) {
  return MakeIndexed(owner, count, pairs);
}

IEnumSegment* IndexedEnumSegment::New(ShapePolyBase& owner, LONG count, SegmentIndex* pairs) {
  return MakeIndexed(owner, count, pairs);
}

// S_FALSE from the helper means the interface isn't in its list, and the base then answers; any
// other result is returned as it is.
HRESULT IndexedEnumSegment::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IEnumSegment>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

HRESULT IndexedEnumSegment::Reset() {
  m_position = -1;
  return S_OK;
}

// Forward only: the creators never step back, and a position below -1 would name no pair.
HRESULT IndexedEnumSegment::Skip(LONG count) {
  // Summed in 64 bits, so a large count can't overflow LONG before the clamp below.
  const int64_t next = static_cast<int64_t>(m_position) + count;
  if (next < -1) return E_INVALIDARG;
  // Stops at m_count, one past the last pair. With 3 pairs, Skip(3) from a fresh start gives 2 and
  // S_OK, and the following Next moves to 3 and answers S_FALSE.
  m_position = next > m_count ? m_count : static_cast<LONG>(next);
  return m_position >= m_count ? S_FALSE : S_OK;
}

HRESULT IndexedEnumSegment::Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  // S_OK guarantees 0 <= m_position < m_count, so the lookup below stays in range; an empty list
  // ends here at once, and the outputs are left untouched.
  if (Skip(1) != S_OK) return S_FALSE;
  const SegmentIndex& pair = m_pairs[m_position];
  m_inner->SetAt(pair.part, pair.segment);
  m_inner->Next(segment, partIndex, segmentIndex);
  return S_OK;
}

// Answered from where the inner enumerator stands, so it concerns the owner's part, not the end of
// the list.
HRESULT IndexedEnumSegment::IsLastInPart(VARIANT_BOOL* isLast) { return m_inner->IsLastInPart(isLast); }
HRESULT IndexedEnumSegment::get_IsRecycling(VARIANT_BOOL* recycling) { return m_inner->get_IsRecycling(recycling); }

HRESULT IndexedEnumSegment::Clone(IEnumSegment** copy) {
  if (copy) *copy = nullptr;
  return E_NOTIMPL;
}
// This and the methods below refuse without changing the position or their outputs.
HRESULT IndexedEnumSegment::ResetToEnd() { return E_NOTIMPL; }
HRESULT IndexedEnumSegment::SetAt(LONG, LONG) { return E_NOTIMPL; }
HRESULT IndexedEnumSegment::Previous(ISegment**, LONG*, LONG*) { return E_NOTIMPL; }
HRESULT IndexedEnumSegment::NextInPart(ISegment**, LONG*) { return E_NOTIMPL; }
HRESULT IndexedEnumSegment::NextEx(_kovaSegmentInfo*) { return E_NOTIMPL; }
HRESULT IndexedEnumSegment::NextInPartEx(_kovaSegmentInfo*) { return E_NOTIMPL; }

}  // namespace KOVA
