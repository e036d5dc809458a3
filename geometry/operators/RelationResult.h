// The answer of a many-to-many relation: an ordered list of index pairs (left, right), each
// saying that member left of the first collection stands in the asked relation to member right
// of the second. Made only inside the library (no class factory): empty, for the engine bridge
// to fill from the engine's relation tuples, or from an array of pairs a relation collected.
//
// The flag SortedByLeft says which order the merges and sorts work in; the result also knows
// whether its pairs really are in that order (a pair overwritten or appended out of order, or a
// Flip, loses it), so a sort never skips a list that is out of order and Intersect and Subtract
// always merge sorted lists.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/Unknown.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"

// {489A98B4-D4AD-40D0-9D09-1BF5A3F703FF}: answered by this library's relation results alone, so
// that Intersect and Subtract read another result's pairs only when it is one of ours; a result
// implemented elsewhere never answers it.
VX_DEFINE_GUID(IID_IKOVARelationResultImpl, 0x489A98B4, 0xD4AD, 0x40D0, 0x9D, 0x09, 0x1B, 0xF5, 0xA3, 0xF7, 0x03, 0xFF);

namespace KOVA {

class RelationResult : public Unknown, public IRelationResult {
 public:
  // Block sizes: capacity 100 before the first pair, doubling from there.
  static constexpr LONG c_initialCapacity = 100;

  // Empty, sorted by left; the first block holds 100 pairs and doubles as it fills.
  explicit RelationResult(IUnknown* outer);
  // A copy of the count pairs at pairs (none for a count below 1 or null pairs), not
  // aggregated, in a block of exactly that many that grows by exact amounts. Throws
  // std::bad_alloc when the block cannot be had.
  RelationResult(LONG count, const kovaRelationPair* pairs);
  // The same, taking over the pairs' block instead of copying it (an N x M relation can name
  // millions of pairs).
  explicit RelationResult(std::vector<kovaRelationPair>&& pairs);
  ~RelationResult() override;
  RelationResult(const RelationResult&) = delete;
  RelationResult& operator=(const RelationResult&) = delete;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"RelationResult"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.RelationResult\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // IRelationResult
  HRESULT get_RelationElementCount(LONG* count) override;
  HRESULT get_RelationElement(LONG index, LONG* left, LONG* right) override;
  HRESULT SortRight() override;
  HRESULT SortLeft() override;
  HRESULT FlipRelations() override;
  // E_POINTER for null, E_INVALIDARG (with a record) for a result of another maker.
  HRESULT Subtract(IRelationResult* other) override;
  HRESULT Intersect(IRelationResult* other) override;

  // Swaps the two sides of every pair and leaves the flag as it is.
  void Flip();
  // Overwrites the pair at index, which the caller keeps in 0 .. count - 1 (any other index
  // changes nothing).
  void set_RelationElement(LONG index, LONG left, LONG right);
  // Appends the engine's relation tuples from the block of bytes at tuples: 32-bit
  // little-endian fields, one not read, the tuple count n, then n tuples (set of the first
  // geometry, its identifier, set of the second, its identifier). Tuples of one set are
  // dropped; with flip each pair is stored (second, first) and the flag says (right, left).
  // Reads no more tuples than the block holds and none for a count below 1. E_OUTOFMEMORY when
  // the pairs cannot be stored, the result then unchanged; E_POINTER for null bytes.
  HRESULT AddRelationElements(bool flip, const void* tuples, size_t bytes);

  // -1, 0 or 1: by left, then right; by right, then left.
  static int s_SortLeftCmp(const kovaRelationPair* a, const kovaRelationPair* b);
  static int s_SortRightCmp(const kovaRelationPair* a, const kovaRelationPair* b);

  // The result behind one of our IRelationResult faces; null for null or another maker's.
  static RelationResult* OwnOf(IUnknown* face);

  // State, for the library's producers and the tests.
  bool SortedByLeft() const { return m_sortedByLeft; }
  // Whether the pairs really are in the flag's order.
  bool InFlagOrder() const { return m_order == (m_sortedByLeft ? Order::Left : Order::Right); }
  LONG Count() const { return static_cast<LONG>(m_pairs.size()); }
  LONG Capacity() const { return m_capacity; }
  const kovaRelationPair* Pairs() const { return m_pairs.data(); }

 private:
  enum class Order : unsigned char { Left, Right, Unknown };

  // The order pairs [from, count) keep with each other and with the pair before from, given
  // that the pairs before are in `before`: Left, Right or Unknown.
  Order OrderAfterAppend(size_t from, Order before) const;
  // Makes room for n more pairs by the growth rule; false (nothing changed) when it cannot.
  bool Reserve(size_t more);
  void SortBy(bool byLeft);
  HRESULT Merge(IRelationResult* other, bool intersect);

  std::vector<kovaRelationPair> m_pairs;  // reserved to m_capacity once it holds a pair
  LONG m_capacity;
  LONG m_growth;  // negative: doubling; 0: exactly what is needed; positive: that many at a time
  bool m_sortedByLeft = true;
  Order m_order = Order::Left;  // the order the pairs are really in
};

}  // namespace KOVA
