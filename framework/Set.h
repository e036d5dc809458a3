// The set object: an ordered list of distinct objects (by COM identity) with a cursor. The
// library makes its sets itself (they are not in the class table); clients get them from the
// operations that answer a set.
#pragma once

#include <cstdint>

#include "framework/BaseArray.h"
#include "framework/Unknown.h"
#include "vexa/framework.h"

namespace KOVA {

class Set : public Unknown, public ISet {
 public:
  // ---- Set.cpp: the set ----
  explicit Set(IUnknown* outer);
  ~Set() override;

  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Set"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.Set\""; }

  HRESULT Add(IUnknown* object) override;
  HRESULT Remove(IUnknown* object) override;
  HRESULT RemoveAll() override;
  HRESULT Find(IUnknown* object) override;
  HRESULT Next(IUnknown** object) override;
  HRESULT Reset() override;
  HRESULT get_Count(LONG* count) override;
  // ---- end Set.cpp ----

 private:
  // The objects' IUnknown identities, one reference each.
  BaseArray<IUnknown*> m_objects;
  int32_t m_cursor = 0;
};

}  // namespace KOVA
