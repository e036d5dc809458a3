// Cached tear-offs: the interfaces an object rarely answers, kept out of the object in one
// block that the first query for any of them makes and that the object owns until it ends.
// An object made by the hundred thousand then writes only its resident vtable pointers when it
// is made, and pays for the rest only when a client asks for one of them.
//
// The block keeps the rules of COM exactly:
// - a query answers the same pointer for the same interface for as long as the object lives
//   (the block is made once and never replaced);
// - every face's QueryInterface, AddRef and Release are the object's controlling unknown's, so a
//   query for IUnknown from any face answers the object's identity and a reference taken
//   through a face is one on the object, which the block lives and ends with;
// - a query whose block cannot be made answers E_OUTOFMEMORY with a null pointer and no
//   reference taken; a later query tries again.
// Two threads asking at once both make a block; one is kept, the other freed before anything
// sees it.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

#include "framework/Unknown.h"

namespace KOVA {

// The base of every block: what the slot frees at the object's end.
class TearOffBlockBase {
 public:
  TearOffBlockBase() = default;
  TearOffBlockBase(const TearOffBlockBase&) = delete;
  TearOffBlockBase& operator=(const TearOffBlockBase&) = delete;
  virtual ~TearOffBlockBase() = default;
};

// A block of faces of Owner (a class on the object base). Derived lists the faces as bases and
// writes VX_TEAROFF_IUNKNOWN once for all of them; a face reaches its object by OwnerOf(this).
template <class Derived, class Owner>
class TearOffBlock : public TearOffBlockBase {
 public:
  explicit TearOffBlock(Owner* owner) noexcept : m_owner(owner) {}
  // The object behind one of the block's faces.
  template <class Face>
  static Owner* OwnerOf(Face* face) {
    return static_cast<TearOffBlock*>(static_cast<Derived*>(face))->m_owner;
  }

 protected:
  HRESULT OwnerQueryInterface(REFIID iid, void** out) { return m_owner->Outer()->QueryInterface(iid, out); }
  ULONG OwnerAddRef() { return m_owner->OuterAddRef(); }
  // The last release ends the object and with it this block: nothing of the block is read after.
  ULONG OwnerRelease() { return m_owner->OuterRelease(); }

 private:
  Owner* m_owner;
};

// The IUnknown of every face of a block: the object's.
#define VX_TEAROFF_IUNKNOWN                                                                              \
  HRESULT QueryInterface(REFIID iid, void** out) override { return this->OwnerQueryInterface(iid, out); } \
  ULONG AddRef() override { return this->OwnerAddRef(); }                                                 \
  ULONG Release() override { return this->OwnerRelease(); }

// One interface of a block: its identifier and the face that answers it.
struct TearOffEntry {
  const IID* iid;
  IUnknown* (*face)(TearOffBlockBase* block);
};

// The face I of Block, for an entry.
template <class Block, class I>
IUnknown* vxTearOffFace(TearOffBlockBase* block) {
  return static_cast<I*>(static_cast<Block*>(block));
}

// The object's block: null until the first query for one of its faces, then the same block until
// the object ends. A copy of the object starts without one.
class TearOffSlot {
 public:
  TearOffSlot() noexcept = default;
  TearOffSlot(const TearOffSlot&) noexcept {}
  TearOffSlot& operator=(const TearOffSlot&) noexcept { return *this; }
  ~TearOffSlot() { delete m_block.load(std::memory_order_acquire); }

  // Whether a block was made (read by the object's last release, which nothing races).
  bool Made() const noexcept { return m_block.load(std::memory_order_relaxed) != nullptr; }

  // The block, made now when there is none; null when there is no memory for it.
  template <class Block, class Owner>
  Block* Get(Owner* owner) noexcept {
    if (TearOffBlockBase* made = m_block.load(std::memory_order_acquire)) return static_cast<Block*>(made);
    TearOffBlockBase* fresh = new (std::nothrow) Block(owner);
    if (!fresh) return nullptr;
    TearOffBlockBase* expected = nullptr;
    if (m_block.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
      return static_cast<Block*>(fresh);
    delete fresh;  // another thread's block came first
    return static_cast<Block*>(expected);
  }

 private:
  std::atomic<TearOffBlockBase*> m_block{nullptr};
};

// Answers iid from the block when one of its entries names it: S_OK with one reference taken
// through the face, E_OUTOFMEMORY (null, nothing held) when the block cannot be made, S_FALSE
// when no entry names iid, so the caller goes on with its base class.
template <class Block, class Owner, std::size_t N>
HRESULT vxQueryTearOff(TearOffSlot& slot, Owner* owner, const TearOffEntry (&entries)[N], REFIID iid, void** out) {
  for (const TearOffEntry& e : entries) {
    if (!IsEqualGUID(iid, *e.iid)) continue;
    Block* block = slot.Get<Block>(owner);
    if (!block) {
      *out = nullptr;
      return E_OUTOFMEMORY;
    }
    IUnknown* face = e.face(block);
    face->AddRef();
    *out = face;
    return S_OK;
  }
  return S_FALSE;
}

// The object base's two interfaces as faces of a block, for a class whose every interface is to
// answer one pointer: they answer as the object base's own (Unknown::InternalQueryInterface).
template <class Host>
class SupportErrorInfoFace : public ISupportErrorInfo {
 public:
  HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
};

template <class Host>
class ClassIDFace : public IClassID {
 public:
  HRESULT GetCLSID(CLSID* out) override { return Host::OwnerOf(this)->GetCLSID(out); }
  HRESULT GetProgID(BSTR* out) override { return vxProgIDOf(Host::OwnerOf(this), out); }
};

}  // namespace KOVA
