// The relations of every member of a bag to every member of another: the fixed relations as one
// evaluation of all pairs in the topology engine, a relation text pair by pair through the
// pairwise dispatch, and the compression of a bag to the members a relation names.
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/Messages.h"
#include "geometry/collections/GeometryBag.h"
#include "geometry/engine/EngineBridge.h"
#include "geometry/engine/EngineRelations.h"
#include "geometry/operators/RelationResult.h"
#include "geometry/operators/RelationalDispatch.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgMemberRelationFailed = 305;

// The engine's relation code of each relation value 0 .. 10 (this bag first, the other second).
constexpr int32_t c_relationCodes[] = {33, 32, 17, 21, 22, 19, 18, 20, 27, 26, 23};

HRESULT HandOut(std::vector<kovaRelationPair>& pairs, bool flip, IRelationResult** result) {
  if (flip)
    for (kovaRelationPair& p : pairs) std::swap(p.leftIndex, p.rightIndex);
  if (pairs.size() > static_cast<size_t>(INT32_MAX)) return E_OUTOFMEMORY;
  // A new object holds one reference, the caller's.
  *result = static_cast<IRelationResult*>(new RelationResult(std::move(pairs)));
  return S_OK;
}

}  // namespace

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
    return RelateNxM(this, c_relationCodes[relation], this, theirs, false, result);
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
