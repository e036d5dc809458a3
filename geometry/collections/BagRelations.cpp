// The relations of a bag: the bag as a whole against one geometry, member by member through the
// pairwise dispatch; every member of a bag against every member of another, the fixed relations
// as one evaluation of all pairs in the topology engine, a relation text pair by pair; and the
// compression of a bag to the members a relation names.
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/Messages.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/collections/GeometryBag.h"
#include "geometry/engine/EngineBridge.h"
#include "geometry/engine/EngineRelations.h"
#include "geometry/operators/RelationResult.h"
#include "geometry/operators/RelationalDispatch.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgMemberRelationFailed = 305;

HRESULT HandOut(std::vector<kovaRelationPair>& pairs, bool flip, IRelationResult** result) {
  if (flip)
    for (kovaRelationPair& p : pairs) std::swap(p.leftIndex, p.rightIndex);
  if (pairs.size() > static_cast<size_t>(INT32_MAX)) return E_OUTOFMEMORY;
  // A new object holds one reference, the caller's.
  *result = static_cast<IRelationResult*>(new RelationResult(std::move(pairs)));
  return S_OK;
}

using MemberTest = HRESULT (*)(IGeometry*, IGeometry*, VARIANT_BOOL*);

HRESULT DisjointInPlane(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  return RelationalDispatch::s_BasicDisjoint(a, b, result, false);
}

// The members tested against other in order, or only the index's candidates when the bag
// indexes and holds more members than its threshold. A true answer ends the walk, or with
// every a false one. A failing test's HRESULT as it came; else S_OK with the last answer, or
// S_FALSE when no member was tested.
HRESULT TestMembers(GeometryBag& bag, bool every, MemberTest test, IGeometry* other, bool& answer) {
  answer = false;
  bool tested = false;
  auto one = [&](IGeometry* member, bool& done) -> HRESULT {
    tested = true;
    VARIANT_BOOL r = VARIANT_FALSE;
    const HRESULT hr = test(member, other, &r);
    if (FAILED(hr)) return hr;
    answer = r != VARIANT_FALSE;
    done = answer != every;
    return S_OK;
  };
  SpatialIndexMgr* index = bag.IndexItemCount() > bag.IndexThreshold() ? bag.SpatialIndex() : nullptr;
  if (index) {
    ComPtr<IEnumGeometry> candidates;
    HRESULT hr = index->Query(other, candidates.Address());
    if (FAILED(hr)) return hr;
    bool done = false;
    while (!done) {
      IGeometry* member = nullptr;
      if (candidates->Next(&member) != S_OK || !member) break;
      hr = one(member, done);
      member->Release();
      if (FAILED(hr)) return hr;
    }
  } else {
    bool done = false;
    for (LONG i = 0; i < bag.IndexItemCount() && !done; ++i)
      if (const HRESULT hr = one(bag.Member(i), done); FAILED(hr)) return hr;
  }
  return tested ? S_OK : S_FALSE;
}

HRESULT Answer(bool answer, VARIANT_BOOL* result) {
  *result = answer ? VARIANT_TRUE : VARIANT_FALSE;
  return answer ? S_OK : S_FALSE;
}

}  // namespace

HRESULT GeometryBag::Equals(IGeometry*, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  return E_NOTIMPL;
}

#define VX_BAG_RELATION(Name, test, every)                                         \
  HRESULT GeometryBag::Name(IGeometry* other, VARIANT_BOOL* result) {               \
    if (!other || !result) return E_POINTER;                                         \
    return vxGuard(this, IID_IRelationalOperator, [&]() -> HRESULT {                 \
      bool answer = false;                                                           \
      const HRESULT hr = TestMembers(*this, every, test, other, answer);             \
      if (FAILED(hr)) return hr;                                                     \
      return Answer(hr == S_FALSE ? (every) : answer, result);                       \
    });                                                                              \
  }

VX_BAG_RELATION(Touches, RelationalDispatch::s_Touches, false)
VX_BAG_RELATION(Within, RelationalDispatch::s_Within, false)
VX_BAG_RELATION(Disjoint, DisjointInPlane, true)
VX_BAG_RELATION(Crosses, RelationalDispatch::s_Crosses, false)
VX_BAG_RELATION(Overlaps, RelationalDispatch::s_Overlaps, false)

#undef VX_BAG_RELATION

HRESULT GeometryBag::Contains(IGeometry* other, VARIANT_BOOL* result) {
  if (!other || !result) return E_POINTER;
  return vxGuard(this, IID_IRelationalOperator, [&]() -> HRESULT {
    // A containment test is worth the index whatever the bag's size.
    SetIndexThreshold(1);
    bool answer = false;
    const HRESULT hr = TestMembers(*this, false, RelationalDispatch::s_Contains, other, answer);
    if (FAILED(hr)) return hr;
    return Answer(answer, result);
  });
}

HRESULT GeometryBag::Relation(IGeometry* other, BSTR description, VARIANT_BOOL* result) {
  if (!other || !result) return E_POINTER;
  *result = VARIANT_FALSE;
  return vxGuard(this, IID_IRelationalOperator, [&]() -> HRESULT {
    for (LONG i = 0; i < IndexItemCount(); ++i) {
      VARIANT_BOOL holds = VARIANT_FALSE;
      const HRESULT hr = RelationalDispatch::s_Relation(Member(i), other, description, &holds);
      if (FAILED(hr)) return Error(hr, c_msgMemberRelationFailed, 0, IID_IRelationalOperator);
      if (holds) return Answer(true, result);
    }
    return Answer(false, result);
  });
}

GeometryBag* GeometryBag::OwnOf(IUnknown* face) {
  if (!face) return nullptr;
  void* own = nullptr;
  if (FAILED(face->QueryInterface(IID_IKOVAGeometryBagImpl, &own)) || !own) return nullptr;
  auto* bag = static_cast<IGeometryBag*>(own);
  bag->Release();  // the caller's reference keeps the object alive
  return static_cast<GeometryBag*>(bag);
}

// One engine evaluation of code over (first, second); flip hands the pairs out as (second,
// first), so that left always names a member of this bag.
static HRESULT RelateNxM(GeometryBag* self, int32_t code, GeometryBag* first, GeometryBag* second, bool flip,
                         IRelationResult** result) {
  std::vector<IGeometry*> a(static_cast<size_t>(first->IndexItemCount())), b(static_cast<size_t>(second->IndexItemCount()));
  for (size_t i = 0; i < a.size(); ++i) a[i] = first->Member(static_cast<LONG>(i));
  for (size_t i = 0; i < b.size(); ++i) b[i] = second->Member(static_cast<LONG>(i));
  ComPtr<ISpatialReference> sr;
  self->get_SpatialReference(sr.Address());
  std::vector<kovaRelationPair> pairs;
  const QN_Status status = g_QNRelationNxM(code, sr.Get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                           static_cast<int32_t>(b.size()), pairs);
  if (status.code != 0) {
    long message = 0;
    const HRESULT hr = g_QNStatus2HRESULT(status, message);
    return self->Error(hr, static_cast<unsigned short>(message > 0 ? message : 0), 0, IID_IRelationalOperatorNxM);
  }
  return HandOut(pairs, flip, result);
}

#define VX_BAG_NXM(Name, code, swapOperands)                                                            \
  HRESULT GeometryBag::Name(IGeometryBag* other, IRelationResult** result) {                             \
    if (!result) return E_POINTER;                                                                         \
    *result = nullptr;                                                                                     \
    if (!other) return E_POINTER;                                                                          \
    return vxGuard(this, IID_IRelationalOperatorNxM, [&]() -> HRESULT {                                    \
      GeometryBag* theirs = OwnOf(other);                                                                  \
      if (!theirs) return Error(E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_IRelationalOperatorNxM);   \
      return swapOperands ? RelateNxM(this, code, theirs, this, true, result)                              \
                          : RelateNxM(this, code, this, theirs, false, result);                            \
    });                                                                                                    \
  }

VX_BAG_NXM(Touches, 20, false)
VX_BAG_NXM(Within, 21, false)
VX_BAG_NXM(Contains, 21, true)
VX_BAG_NXM(Disjoint, 33, false)
VX_BAG_NXM(Intersects, 17, false)
VX_BAG_NXM(Crosses, 26, false)
VX_BAG_NXM(Overlaps, 23, false)

#undef VX_BAG_NXM

HRESULT GeometryBag::Equals(IGeometryBag*, IRelationResult** result) {
  if (result) *result = nullptr;
  return E_NOTIMPL;
}

HRESULT GeometryBag::RelationEx(IGeometryBag* other, kovaSpatialRelationEnum relation, IRelationResult** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!other) return E_POINTER;
  if (relation < 0 || relation > 10) return E_NOTIMPL;
  return vxGuard(this, IID_IRelationalOperatorNxM, [&]() -> HRESULT {
    GeometryBag* theirs = OwnOf(other);
    if (!theirs) return Error(E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_IRelationalOperatorNxM);
    return RelateNxM(this, g_QNRelationOption(relation), this, theirs, false, result);
  });
}

HRESULT GeometryBag::Relation(IGeometryBag* other, wchar_t* description, IRelationResult** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!other) return E_POINTER;
  return vxGuard(this, IID_IRelationalOperatorNxM, [&]() -> HRESULT {
    GeometryBag* theirs = OwnOf(other);
    if (!theirs) return Error(E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_IRelationalOperatorNxM);
    // The pairwise test reads the text as a BSTR, by its stored length.
    BSTR text = SysAllocString(description ? description : L"");
    if (!text) return E_OUTOFMEMORY;
    std::vector<kovaRelationPair> pairs;
    HRESULT hr = S_OK;
    for (LONG i = 0; i < IndexItemCount() && SUCCEEDED(hr); ++i)
      for (LONG j = 0; j < theirs->IndexItemCount(); ++j) {
        VARIANT_BOOL holds = VARIANT_FALSE;
        hr = RelationalDispatch::s_Relation(Member(i), theirs->Member(j), text, &holds);
        if (FAILED(hr)) break;
        if (holds) pairs.push_back({i, j});
      }
    SysFreeString(text);
    if (FAILED(hr)) return Error(hr, c_msgMemberRelationFailed, 0, IID_IRelationalOperatorNxM);
    return HandOut(pairs, false, result);
  });
}

HRESULT GeometryBag::Compress(IRelationResult* relation, VARIANT_BOOL left) {
  if (!relation) return E_POINTER;
  return vxGuard(this, IID_IRelationalOperatorNxM, [&]() -> HRESULT {
    RelationResult* own = RelationResult::OwnOf(relation);
    if (!own) return Error(E_INVALIDARG, L"The relation result was not made by this library.", 0, IID_IRelationalOperatorNxM);
    HRESULT hr = left ? own->SortLeft() : own->SortRight();
    if (FAILED(hr)) return hr;
    LONG count = 0;
    own->get_RelationElementCount(&count);
    // Every pair must name a member of this bag before anything changes.
    std::vector<kovaRelationPair> pairs(static_cast<size_t>(count));
    for (LONG k = 0; k < count; ++k) {
      own->get_RelationElement(k, &pairs[k].leftIndex, &pairs[k].rightIndex);
      const LONG i = left ? pairs[k].leftIndex : pairs[k].rightIndex;
      if (i < 0 || i >= IndexItemCount()) return IndexError(IID_IRelationalOperatorNxM);
    }
    std::vector<IGeometry*> kept;
    std::vector<LONG> renumbered(pairs.size());
    LONG last = -1;
    for (size_t k = 0; k < pairs.size(); ++k) {
      const LONG i = left ? pairs[k].leftIndex : pairs[k].rightIndex;
      if (i > last) {
        kept.push_back(Member(i));
        last = i;
      }
      renumbered[k] = static_cast<LONG>(kept.size()) - 1;
    }
    for (IGeometry* g : kept) g->AddRef();  // held while the bag lets its members go
    hr = SetGeometries(static_cast<LONG>(kept.size()), kept.data());
    for (IGeometry* g : kept) g->Release();
    if (FAILED(hr)) return hr;  // the bag and the relation as they were
    for (size_t k = 0; k < pairs.size(); ++k)
      own->set_RelationElement(static_cast<LONG>(k), left ? renumbered[k] : pairs[k].leftIndex,
                               left ? pairs[k].rightIndex : renumbered[k]);
    return hr;
  });
}

}  // namespace KOVA
