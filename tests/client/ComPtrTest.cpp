// The client tests' interface pointer: every reference it takes is given back exactly once.
#include <gtest/gtest.h>

#include <utility>

#include "ComPtr.h"
#include "vexa/vexa.h"

namespace {

VX_DEFINE_GUID(IID_ICounted, 0x5B0C4E21, 0x7D3A, 0x4F60, 0x9A, 0x1E, 0x2C, 0x83, 0x47, 0xB5, 0x06, 0xD9);

struct ICounted : IUnknown {
  virtual ULONG References() = 0;
};

}  // namespace

VX_INTERFACE_IID(ICounted, IID_ICounted);

namespace {

// Lives on the stack and counts instead of deleting itself: it starts with the one reference
// its creator hands out, and answers only IUnknown and ICounted.
class Counted : public ICounted {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_ICounted)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<ICounted*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ++releases;
    return --m_references;
  }
  ULONG References() override { return m_references; }

  int releases = 0;

 private:
  ULONG m_references = 1;
};

ComPtr<ICounted> Adopt(Counted& object) {
  ComPtr<ICounted> p;
  p.Attach(&object);
  return p;
}

TEST(ComPtr, AdoptsWithoutAddRefAndReleasesExactlyOnce) {
  Counted object;
  {
    ComPtr<ICounted> p = Adopt(object);
    EXPECT_EQ(object.References(), 1u);
    EXPECT_EQ(p.Get(), &object);
    EXPECT_TRUE(p);
  }
  EXPECT_EQ(object.References(), 0u);
  EXPECT_EQ(object.releases, 1);

  Counted reset;
  ComPtr<ICounted> p = Adopt(reset);
  p.Reset();
  p.Reset();
  p = nullptr;
  EXPECT_FALSE(p);
  EXPECT_EQ(reset.releases, 1);

  // Detach hands the reference on without giving it back.
  Counted detached;
  ComPtr<ICounted> q = Adopt(detached);
  ICounted* raw = q.Detach();
  EXPECT_FALSE(q);
  EXPECT_EQ(detached.releases, 0);
  raw->Release();
}

TEST(ComPtr, OutParametersReleaseWhatWasHeldFirst) {
  Counted first, second;
  ComPtr<ICounted> p = Adopt(first);
  ICounted** slot = p.Address();
  EXPECT_EQ(first.References(), 0u);
  EXPECT_EQ(*slot, nullptr);
  *slot = &second;  // what a call returning a new reference does
  EXPECT_EQ(p.Get(), &second);

  void** untyped = p.VoidAddress();
  EXPECT_EQ(second.References(), 0u);
  EXPECT_EQ(*untyped, nullptr);
  EXPECT_EQ(first.releases + second.releases, 2);
}

TEST(ComPtr, CopiesAddRefAndMovesDoNot) {
  Counted a, b;
  {
    ComPtr<ICounted> p = Adopt(a);
    ComPtr<ICounted> copy(p);
    EXPECT_EQ(a.References(), 2u);
    EXPECT_EQ(copy.Get(), p.Get());

    ComPtr<ICounted> other = Adopt(b);
    other = p;  // gives b back, takes a
    EXPECT_EQ(b.References(), 0u);
    EXPECT_EQ(a.References(), 3u);
    auto& alias = other;
    other = alias;
    EXPECT_EQ(a.References(), 3u);

    ComPtr<ICounted> moved(std::move(copy));
    EXPECT_EQ(a.References(), 3u);
    EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): a moved-from holder is null
    EXPECT_EQ(moved.Get(), &a);

    other = std::move(moved);  // other held a already: the surplus reference goes
    EXPECT_EQ(a.References(), 2u);
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move)
  }
  EXPECT_EQ(a.References(), 0u);
  EXPECT_EQ(b.releases, 1);
}

TEST(ComPtr, AsQueriesTheInterfaceAndLeavesNullWhenRefused) {
  Counted object, held;
  ComPtr<ICounted> p = Adopt(object);

  ComPtr<IUnknown> unknown;
  ASSERT_EQ(p.As(&unknown), S_OK);
  EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(&object));
  EXPECT_EQ(object.References(), 2u);

  // A refusal empties the target and takes nothing from the object.
  unknown.Attach(&held);
  EXPECT_EQ(p.As(IID_IStream, &unknown), E_NOINTERFACE);
  EXPECT_FALSE(unknown);
  EXPECT_EQ(held.References(), 0u);
  ComPtr<IStream> stream;
  EXPECT_EQ(p.As(&stream), E_NOINTERFACE);
  EXPECT_FALSE(stream);
  EXPECT_EQ(object.References(), 1u);

  // Into itself: the query comes before the old reference goes.
  ASSERT_EQ(p.As(&p), S_OK);
  EXPECT_EQ(p.Get(), &object);
  EXPECT_EQ(object.References(), 1u);

  ComPtr<ICounted> none;
  EXPECT_EQ(none.As(&unknown), E_POINTER);
  EXPECT_EQ(p.As<IUnknown>(nullptr), E_POINTER);
}

}  // namespace
