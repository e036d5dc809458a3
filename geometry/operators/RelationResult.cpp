#include "geometry/operators/RelationResult.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "geometry/core/GeometryErrors.h"

namespace KOVA {

namespace {

constexpr int64_t c_maxPairs = std::numeric_limits<LONG>::max();
constexpr size_t c_tupleHeaderBytes = 8;  // a field the result does not read, then the tuple count
constexpr size_t c_tupleBytes = 16;

int32_t ReadField(const unsigned char* p) {
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

int Compare(LONG a, LONG b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The capacity the block needs to take one more pair, the count then being r.
int64_t NextCapacity(bool hasBlock, int64_t capacity, LONG growth, int64_t r) {
  if (hasBlock && capacity >= r) return capacity;
  if (growth == 0 || (capacity == 0 && growth < 0)) return r;
  if (capacity > r) return capacity;  // the first block of a fresh result: its preset capacity
  const int64_t step = growth;
  while (capacity <= r) capacity = growth < 0 ? capacity * 2 : capacity + step;
  return capacity;
}

// Whether pairs [from - 1, end) are in cmp's order.
template <class Cmp>
bool Ascending(const std::vector<kovaRelationPair>& pairs, size_t from, Cmp cmp) {
  for (size_t i = std::max<size_t>(from, 1); i < pairs.size(); ++i)
    if (cmp(&pairs[i - 1], &pairs[i]) > 0) return false;
  return true;
}

}  // namespace

RelationResult::RelationResult(IUnknown* outer) : Unknown(outer), m_capacity(c_initialCapacity), m_growth(-1) {}

RelationResult::RelationResult(LONG count, const kovaRelationPair* pairs)
    : Unknown(nullptr), m_capacity(0), m_growth(0) {
  if (count < 1 || !pairs) return;
  m_pairs.reserve(static_cast<size_t>(count));
  m_pairs.assign(pairs, pairs + count);
  m_capacity = count;
  // Producers hand pairs in (left, right) order; one that does not must still be sorted.
  m_order = OrderAfterAppend(0, Order::Left);
}

RelationResult::RelationResult(std::vector<kovaRelationPair>&& pairs)
    : Unknown(nullptr), m_pairs(std::move(pairs)), m_capacity(0), m_growth(0) {
  if (m_pairs.empty()) return;
  m_capacity = static_cast<LONG>(m_pairs.size());
  m_order = OrderAfterAppend(0, Order::Left);
}

RelationResult::~RelationResult() = default;

HRESULT RelationResult::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IKOVARelationResultImpl)) {
    *out = static_cast<IRelationResult*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT hr = vxQueryInterfaces<IRelationResult>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT RelationResult::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_RelationResult;
  return S_OK;
}

RelationResult* RelationResult::OwnOf(IUnknown* face) {
  if (!face) return nullptr;
  void* own = nullptr;
  if (FAILED(face->QueryInterface(IID_IKOVARelationResultImpl, &own)) || !own) return nullptr;
  auto* result = static_cast<IRelationResult*>(own);
  result->Release();  // the caller's reference keeps the object alive
  return static_cast<RelationResult*>(result);
}

int RelationResult::s_SortLeftCmp(const kovaRelationPair* a, const kovaRelationPair* b) {
  const int c = Compare(a->leftIndex, b->leftIndex);
  return c != 0 ? c : Compare(a->rightIndex, b->rightIndex);
}

int RelationResult::s_SortRightCmp(const kovaRelationPair* a, const kovaRelationPair* b) {
  const int c = Compare(a->rightIndex, b->rightIndex);
  return c != 0 ? c : Compare(a->leftIndex, b->leftIndex);
}

// ---- IRelationResult ---------------------------------------------------------------------------

HRESULT RelationResult::get_RelationElementCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = Count();
  return S_OK;
}

HRESULT RelationResult::get_RelationElement(LONG index, LONG* left, LONG* right) {
  if (!left || !right) return E_POINTER;
  if (index < 0 || index >= Count()) return Error(E_INVALIDARG, c_msgOutOfCollection, 0, IID_IRelationResult);
  *left = m_pairs[static_cast<size_t>(index)].leftIndex;
  *right = m_pairs[static_cast<size_t>(index)].rightIndex;
  return S_OK;
}

HRESULT RelationResult::SortRight() {
  SortBy(false);
  return S_OK;
}

HRESULT RelationResult::SortLeft() {
  SortBy(true);
  return S_OK;
}

HRESULT RelationResult::FlipRelations() {
  Flip();
  m_sortedByLeft = !m_sortedByLeft;
  return S_OK;
}

HRESULT RelationResult::Subtract(IRelationResult* other) { return Merge(other, false); }

HRESULT RelationResult::Intersect(IRelationResult* other) { return Merge(other, true); }

// ---- Members outside the interface -------------------------------------------------------------

void RelationResult::Flip() {
  for (kovaRelationPair& p : m_pairs) std::swap(p.leftIndex, p.rightIndex);
  // A list in one order is in the other once its sides are swapped.
  if (m_order != Order::Unknown) m_order = m_order == Order::Left ? Order::Right : Order::Left;
}

void RelationResult::set_RelationElement(LONG index, LONG left, LONG right) {
  const auto i = static_cast<size_t>(index);
  if (index < 0 || i >= m_pairs.size()) return;  // callers renumber pairs they hold; never write outside
  m_pairs[i] = {left, right};
  if (m_order == Order::Unknown) return;
  const auto cmp = m_order == Order::Left ? s_SortLeftCmp : s_SortRightCmp;
  if ((i > 0 && cmp(&m_pairs[i - 1], &m_pairs[i]) > 0) ||
      (i + 1 < m_pairs.size() && cmp(&m_pairs[i], &m_pairs[i + 1]) > 0))
    m_order = Order::Unknown;
}

HRESULT RelationResult::AddRelationElements(bool flip, const void* tuples, size_t bytes) {
  if (!tuples) return bytes == 0 ? S_OK : E_POINTER;
  if (bytes < c_tupleHeaderBytes) return S_OK;  // no count to read
  const auto* p = static_cast<const unsigned char*>(tuples);
  const int32_t announced = ReadField(p + 4);
  if (announced < 1) return S_OK;
  const size_t n = std::min(static_cast<size_t>(announced), (bytes - c_tupleHeaderBytes) / c_tupleBytes);
  const unsigned char* first = p + c_tupleHeaderBytes;

  size_t kept = 0;
  for (size_t k = 0; k < n; ++k) {
    const unsigned char* t = first + k * c_tupleBytes;
    if (ReadField(t) != ReadField(t + 8)) ++kept;
  }
  if (kept == 0) return S_OK;
  if (!Reserve(kept)) return E_OUTOFMEMORY;

  const size_t from = m_pairs.size();
  const Order before = m_order;
  if (flip) m_sortedByLeft = false;
  for (size_t k = 0; k < n; ++k) {
    const unsigned char* t = first + k * c_tupleBytes;
    if (ReadField(t) == ReadField(t + 8)) continue;  // both in one collection
    const LONG a = ReadField(t + 4), b = ReadField(t + 12);
    m_pairs.push_back(flip ? kovaRelationPair{b, a} : kovaRelationPair{a, b});  // within the reserve
  }
  m_order = OrderAfterAppend(from, before);
  return S_OK;
}

// ---- Internals ---------------------------------------------------------------------------------

RelationResult::Order RelationResult::OrderAfterAppend(size_t from, Order before) const {
  // A prefix of at most one pair is in both orders.
  const bool left = (from <= 1 || before == Order::Left) && Ascending(m_pairs, from, s_SortLeftCmp);
  const bool right = (from <= 1 || before == Order::Right) && Ascending(m_pairs, from, s_SortRightCmp);
  if (left && right) return m_sortedByLeft ? Order::Left : Order::Right;
  return left ? Order::Left : (right ? Order::Right : Order::Unknown);
}

bool RelationResult::Reserve(size_t more) {
  const int64_t target = static_cast<int64_t>(m_pairs.size()) + static_cast<int64_t>(more);
  if (target > c_maxPairs) return false;
  // The block grows pair by pair by the growth rule; this reaches the capacity that the last of
  // the new pairs would find, in one allocation.
  int64_t capacity = m_capacity;
  bool hasBlock = m_pairs.capacity() > 0;
  if (m_growth == 0) {
    if (!hasBlock || capacity < target) capacity = target;  // exact steps end at the target
  } else {
    for (int64_t r = static_cast<int64_t>(m_pairs.size()) + 1;;) {
      capacity = NextCapacity(hasBlock, capacity, m_growth, r);
      hasBlock = true;
      if (capacity >= target) break;
      r = capacity + 1;
    }
  }
  if (capacity > c_maxPairs) return false;
  try {
    m_pairs.reserve(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  m_capacity = static_cast<LONG>(capacity);
  return true;
}

void RelationResult::SortBy(bool byLeft) {
  const Order want = byLeft ? Order::Left : Order::Right;
  if (m_order != want) {
    const auto cmp = byLeft ? s_SortLeftCmp : s_SortRightCmp;
    std::sort(m_pairs.begin(), m_pairs.end(),
              [cmp](const kovaRelationPair& a, const kovaRelationPair& b) { return cmp(&a, &b) < 0; });
    m_order = want;
  }
  m_sortedByLeft = byLeft;
}

HRESULT RelationResult::Merge(IRelationResult* other, bool intersect) {
  if (!other) return E_POINTER;
  RelationResult* b = OwnOf(other);
  if (!b) return Error(E_INVALIDARG, L"The relation result was not made by this library.", 0, IID_IRelationResult);
  if (m_pairs.empty()) return S_OK;
  if (b->m_pairs.empty()) {
    if (intersect) m_pairs.clear();  // the block stays
    return S_OK;
  }

  // One order for both: by left unless both say by right.
  const bool byLeft = m_sortedByLeft || b->m_sortedByLeft;
  SortBy(byLeft);
  b->SortBy(byLeft);
  const auto cmp = byLeft ? s_SortLeftCmp : s_SortRightCmp;

  // One walk; kept pairs move down behind the kept prefix as it goes, so nothing is moved
  // before the first removal. Each pair of b matches one pair of this result at most. When b is
  // this result itself, every pair matches itself: intersect keeps all in place, subtract writes
  // nothing.
  const size_t na = m_pairs.size(), nb = b->m_pairs.size();
  size_t i = 0, j = 0, kept = 0;
  while (i < na) {
    const int c = j < nb ? cmp(&m_pairs[i], &b->m_pairs[j]) : -1;
    if (c > 0) {
      ++j;
      continue;
    }
    if (c == 0) ++j;
    if ((c == 0) == intersect) {
      if (kept != i) m_pairs[kept] = m_pairs[i];
      ++kept;
    }
    ++i;
  }
  m_pairs.resize(kept);  // the block is not shrunk
  return S_OK;
}

}  // namespace KOVA
