// The texture settings the multipatch shape export reads: whether to save textures scaled down
// and by what factor. One instance per thread (a singleton factory); nothing is persisted.
#pragma once

#include "framework/Unknown.h"
#include "vexa/patches.h"

namespace KOVA {

class TexturePersistenceProperties : public Unknown, public ITexturePersistenceProperties {
 public:
  explicit TexturePersistenceProperties(IUnknown* outer) : Unknown(outer) {}

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"TexturePersistenceProperties"; }
  HRESULT GetCLSID(CLSID* out) override;

  HRESULT put_SaveScaledTextures(VARIANT_BOOL save) override;
  HRESULT get_SaveScaledTextures(VARIANT_BOOL* save) override;
  HRESULT put_TextureScaleFactor(double factor) override;
  HRESULT get_TextureScaleFactor(double* factor) override;

 private:
  VARIANT_BOOL m_saveScaled = VARIANT_FALSE;
  double m_factor = 1.0;
};

}  // namespace KOVA
