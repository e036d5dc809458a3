// Equality and assignment of components through their plain text.
#include <gtest/gtest.h>

#include "framework/ClassFactory.h"
#include "obcore/obstring.h"
#include "spatialref/SpatRefEquality.h"
#include "spatialref/Spheroid.h"
#include "spatialref/Unit.h"

using KOVA::ClassCreator;
using KOVA::LinearUnit;
using KOVA::Spheroid;
using KOVA::Unit;
using KOVA::g_BasicAssign;
using KOVA::g_BasicIsEqual;

namespace {

// An owned linear unit defined by name, alias and meters per unit.
class Unit {
 public:
  // New hands over one reference, which the destructor gives back. EXPECT is used because ASSERT
  // returns from the function and cannot be used in a constructor.
  Unit(const wchar_t* name, const wchar_t* alias, double meters) : m_p(ClassCreator<LinearUnit>::New(nullptr)) {
    BString n(name), a(alias);
    EXPECT_EQ(static_cast<ILinearUnitEdit*>(m_p)->DefineEx(n.Get(), a.Get(), nullptr, nullptr, &meters), S_OK);
  }
  ~Unit() { clone()->Release(); }
  // Adds no reference: the pointer is borrowed and valid as long as this object lives. Copying the
  // wrapper would release the same object twice.
  IClone* clone() const { return static_cast<IClone*>(m_p); }

 private:
  LinearUnit* m_p;
};

// A component from outside the library whose export would write far past any buffer.
class ForeignComponent : public IClone, public IKOVASpatialReference {
 public:
  // Set as soon as the export is entered, so a test can prove that it was not called.
  bool exported = false;
  // Hands out pointers without counting, in line with the constant AddRef and Release: the object
  // lives on the test's stack and is not destroyed by its count.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClone)
      *out = static_cast<IClone*>(this);
    else if (iid == IID_IKOVASpatialReference)
      *out = static_cast<IKOVASpatialReference*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Clone(IClone**) override { return E_NOTIMPL; }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  // Reports a modest 4096 bytes although the export writes 100000 characters, so the announced
  // size is no protection.
  HRESULT get_KOVASpatialReferenceSize(LONG* bytes) override { return *bytes = 4096, S_OK; }
  HRESULT ImportFromKOVASpatialReference(BSTR, LONG*) override { return S_OK; }
  HRESULT ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) override {
    exported = true;
    // Would overrun the caller's buffer. The test therefore relies on the helpers refusing the
    // object before they ask for its text.
    for (int i = 0; i < 100000; ++i) buffer[i] = L'x';
    *bytes = 400004;
    return S_OK;
  }
};

TEST(BasicEquality, ComparesThePlainTextOnly) {
  Unit a(L"Foot", L"one alias", 0.3048), b(L"Foot", L"another alias", 0.3048);
  // c differs in the last digit of the factor, d by one extra character, so a comparison that
  // stops at the end of the shorter name would miss d.
  Unit c(L"Foot", L"", 0.3049), d(L"Foot_", L"", 0.3048);
  struct Case {
    const char* name;
    IClone *x, *y;
    HRESULT hr;
  } cases[] = {
      {"aliases differ", a.clone(), b.clone(), S_OK},
      {"last digit differs", a.clone(), c.clone(), S_FALSE},
      {"one more character", a.clone(), d.clone(), S_FALSE},
      {"itself", a.clone(), a.clone(), S_OK},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Starts true, so the unequal cases prove that the result is written.
    VARIANT_BOOL eq = VARIANT_TRUE;
    EXPECT_EQ(g_BasicIsEqual(k.x, k.y, &eq), k.hr);
    EXPECT_EQ(eq, k.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
  }
  VARIANT_BOOL eq;
  EXPECT_EQ(g_BasicIsEqual(a.clone(), nullptr, &eq), E_POINTER);
  EXPECT_EQ(g_BasicIsEqual(a.clone(), b.clone(), nullptr), E_POINTER);
}

TEST(BasicEquality, AssignCarriesTheText) {
  Spheroid* from = ClassCreator<Spheroid>::New(nullptr);
  // Left undefined on purpose for the copy: what makes it equal to the source afterwards has to
  // come from the assignment.
  Spheroid* to = ClassCreator<Spheroid>::New(nullptr);
  BString name(L"Sphere_Test");
  double a = 6371000, f = 0;
  ASSERT_EQ(static_cast<ISpheroidEdit*>(from)->DefineEx(name.Get(), nullptr, nullptr, nullptr, &a, &f), S_OK);
  IClone* src = static_cast<IClone*>(from);
  IClone* dst = static_cast<IClone*>(to);
  // The destination comes first, the source second.
  ASSERT_EQ(g_BasicAssign(dst, src), S_OK);
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(g_BasicIsEqual(dst, src, &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  EXPECT_EQ(g_BasicAssign(dst, nullptr), E_POINTER);
  src->Release();
  dst->Release();
}

// A foreign object never writes into the helpers' buffers.
TEST(BasicEquality, ForeignComponentsAreRefused) {
  Unit a(L"Foot", L"", 0.3048);
  ForeignComponent foreign;
  VARIANT_BOOL eq = VARIANT_TRUE;
  EXPECT_EQ(g_BasicIsEqual(a.clone(), &foreign, &eq), E_INVALIDARG);
  // The result is written as false even though the call fails.
  EXPECT_EQ(eq, VARIANT_FALSE);
  // Tried as source and then as destination, since either role could lead to the foreign object's
  // text.
  EXPECT_EQ(g_BasicAssign(a.clone(), &foreign), E_INVALIDARG);
  EXPECT_EQ(g_BasicAssign(&foreign, a.clone()), E_INVALIDARG);
  // Checked after all three calls, so it covers the comparison and both directions of assignment.
  EXPECT_FALSE(foreign.exported);
}

}  // namespace
