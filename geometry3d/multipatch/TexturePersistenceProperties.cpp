/*
 * Holds two export settings, a scaling flag and a scale factor, behind COM property methods that
 * check their arguments before touching a member.
 */
#include "geometry3d/multipatch/TexturePersistenceProperties.h"

#include "vexa/clsid.h"

namespace KOVA {

namespace {
constexpr unsigned short c_msgScaleFactor = 413;
}

HRESULT TexturePersistenceProperties::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // The settings interface is tried first; whatever it does not answer falls through to the base
  // class.
  HRESULT hr = vxQueryInterfaces<ITexturePersistenceProperties>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT TexturePersistenceProperties::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_TexturePersistenceProperties;
  return S_OK;
}

// Stored as given: only exactly VARIANT_TRUE asks the export to scale.
HRESULT TexturePersistenceProperties::put_SaveScaledTextures(VARIANT_BOOL save) {
  // Any value is accepted here, so a reader must compare with VARIANT_TRUE and not just test for
  // nonzero.
  m_saveScaled = save;
  return S_OK;
}

HRESULT TexturePersistenceProperties::get_SaveScaledTextures(VARIANT_BOOL* save) {
  if (!save) return E_POINTER;
  *save = m_saveScaled;
  return S_OK;
}

// A NaN is refused with the values out of range, not stored.
HRESULT TexturePersistenceProperties::put_TextureScaleFactor(double factor) {
  // Both ends are allowed: 1.0 and 10.0 pass, 0.99 fails. A refused value leaves the earlier
  // factor in place.
  if (!(factor >= 1.0 && factor <= 10.0))
    return Error(E_INVALIDARG, c_msgScaleFactor, 0, IID_ITexturePersistenceProperties);
  m_factor = factor;
  return S_OK;
}

HRESULT TexturePersistenceProperties::get_TextureScaleFactor(double* factor) {
  if (!factor) return E_POINTER;
  *factor = m_factor;
  return S_OK;
}

}  // namespace KOVA
