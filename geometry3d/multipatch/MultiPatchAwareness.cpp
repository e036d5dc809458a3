// The multipatch's awareness switches and its Z and M collections, over the buffer's sections.
#include <cmath>

#include "geometry/core/GeometryErrors.h"
#include "geometry3d/multipatch/MultiPatch.h"

namespace KOVA {

namespace {

constexpr HRESULT c_eNoMs = VX_E_NOT_M_AWARE;
constexpr HRESULT c_eNoIDs = VX_E_NOT_ID_AWARE;
constexpr unsigned short c_msgZsStay = 370;
// The bits put_AttributeAwareness takes from the caller's mask; normals, textures and materials
// are carried over from the current type word instead.
constexpr uint32_t c_attributeBits = kovaShapeHasZs | kovaShapeHasMs | kovaShapeHasIDs;

// S_FALSE is a success code, so SUCCEEDED is true for both answers; a caller must compare with
// S_OK or read the out value.
HRESULT Answer(bool yes, VARIANT_BOOL* out) {
  *out = yes ? VARIANT_TRUE : VARIANT_FALSE;
  return yes ? S_OK : S_FALSE;
}

}  // namespace

HRESULT MultiPatch::NoMs() { return Error(c_eNoMs, c_msgNotMAware, 0, IID_IMAware); }
HRESULT MultiPatch::NoIDs() { return Error(c_eNoIDs, c_msgNotIDAware, 0, IID_IPointIDAware); }

// Expects modifier bits only, since the shape code is OR-ed in at the end. A section is built just
// for a bit that is set, has no section yet and has points to fill it. A cleared bit causes no
// rebuild and reaches the buffer through the type word alone.
HRESULT MultiPatch::SetModifiers(uint32_t modifiers, REFIID iid) {
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  const bool needMs = (modifiers & kovaShapeHasMs) && l.mCount == 0 && l.points > 0;
  const bool needIDs = (modifiers & kovaShapeHasIDs) && l.idCount == 0 && l.points > 0;
  if (needMs || needIDs) {
    // Normals and textures are passed as they stand now, because Rebuild would leave them out on
    // false.
    if (!m_buffer.Rebuild(needMs, needIDs, l.normalCount > 0, l.textureBlock, l.textureDimension))
      return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
  }
  // Set after the rebuild, so an allocation failure returns with the old type word still in place.
  m_buffer.SetTypeWord(modifiers | MultiPatchFormat::c_currentCode);
  Changed();
  return S_OK;
}

// ---- IZAware, IMAware, IPointIDAware ---------------------------------------------------------

HRESULT MultiPatch::get_ZAware(VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  *aware = VARIANT_TRUE;
  return S_OK;
}
HRESULT MultiPatch::put_ZAware(VARIANT_BOOL aware) {
  // Zs can't be switched off: false is refused, and true changes nothing. put_AttributeAwareness
  // differs in that it accepts a mask without Z and keeps the Z bit silently.
  if (!aware) return Error(E_INVALIDARG, c_msgZsStay, 0, IID_IZAware);
  return S_OK;
}
HRESULT MultiPatch::get_ZSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  return Answer(m_buffer.ZsSimple(), simple);
}
HRESULT MultiPatch::DropZs() { return S_FALSE; }

HRESULT MultiPatch::put_MAware(VARIANT_BOOL aware) {
  const uint32_t type = m_buffer.TypeWord();
  // Both sides are reduced to bool because VARIANT_TRUE is -1 and would not equal the masked bit.
  // Setting the present state again returns here without calling Changed.
  if (((type & kovaShapeHasMs) != 0) == (aware != 0)) return S_OK;
  return SetModifiers(aware ? (type | kovaShapeHasMs) & kovaShapeModifierMask : (type & ~kovaShapeHasMs) & kovaShapeModifierMask,
                      IID_IMAware);
}
HRESULT MultiPatch::get_MSimple(VARIANT_BOOL* simple) {
  // The missing section is reported before the pointer is looked at, so a null pointer gives the
  // not-M-aware error when there are no Ms.
  if (m_buffer.Sections().mCount == 0) return NoMs();
  if (!simple) return E_POINTER;
  return Answer(m_buffer.MsSimple(), simple);
}
// The values become NaN but the section remains, so a later get_MSimple on it answers false, not
// an error.
HRESULT MultiPatch::DropMs() {
  if (m_buffer.Sections().mCount == 0) return NoMs();
  if (!m_buffer.ClearMs()) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IMAware);
  Changed();
  return S_OK;
}

HRESULT MultiPatch::put_PointIDAware(VARIANT_BOOL aware) {
  const uint32_t type = m_buffer.TypeWord();
  if (((type & kovaShapeHasIDs) != 0) == (aware != 0)) return S_OK;
  return SetModifiers(aware ? (type | kovaShapeHasIDs) & kovaShapeModifierMask
                            : (type & ~kovaShapeHasIDs) & kovaShapeModifierMask,
                      IID_IPointIDAware);
}
HRESULT MultiPatch::get_PointIDSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  if (m_buffer.Sections().idCount == 0) return NoIDs();
  return Answer(m_buffer.IDsSimple(), simple);
}
// Sets the IDs to 0 and keeps their section; the ID bit of the type word is not touched here.
HRESULT MultiPatch::DropPointIDs() {
  if (m_buffer.Sections().idCount == 0) return NoIDs();
  if (!m_buffer.ClearIDs()) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IPointIDAware);
  Changed();
  return S_OK;
}

// ---- IAttributeAwareness ---------------------------------------------------------------------

HRESULT MultiPatch::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = Awareness();
  return S_OK;
}
HRESULT MultiPatch::put_AttributeAwareness(LONG mask) {
  // Any bit above the low byte is refused, so 0x100 fails, and so does a negative mask such as
  // -256.
  if (mask & ~0xFF) return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
  const uint32_t type = m_buffer.TypeWord();
  // The Z bit is forced on whatever the mask says.
  const uint32_t modifiers = ((Shape::ModifiersFromAwareness(mask) & c_attributeBits) | kovaShapeHasZs) |
                             (type & (kovaShapeHasNormals | kovaShapeHasTextures | kovaShapeHasMaterials));
  if ((type & kovaShapeModifierMask) == modifiers) return S_OK;
  return SetModifiers(modifiers, IID_IAttributeAwareness);
}
// Defined means at least one value is set, whereas get_AttributeSimple needs every value set. For
// Z and M a NaN minimum stands for no values, so after DropMs the M bit is no longer reported.
HRESULT MultiPatch::get_AttributeDefined(LONG* mask) {
  if (!mask) return E_POINTER;
  LONG m = 0;
  if (!std::isnan(m_buffer.ZMin())) m |= kovaAttrZ;
  if (m_buffer.Sections().mCount > 0 && !std::isnan(m_buffer.MMin())) m |= kovaAttrM;
  if (m_buffer.AnyID()) m |= kovaAttrPointID;
  *mask = m;
  return m ? S_OK : S_FALSE;
}
HRESULT MultiPatch::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  LONG m = 0;
  if (m_buffer.ZsSimple()) m |= kovaAttrZ;
  // The count is tested first because MsSimple is true for an absent section; the same goes for
  // IDs. Z has no such test, so its bit is set even with no points.
  if (m_buffer.Sections().mCount > 0 && m_buffer.MsSimple()) m |= kovaAttrM;
  if (m_buffer.Sections().idCount > 0 && m_buffer.IDsSimple()) m |= kovaAttrPointID;
  *mask = m;
  return m ? S_OK : S_FALSE;
}
// Absent sections are skipped, so asking for them gives no error, and a Z bit in the mask is
// ignored. If dropping the IDs fails, the Ms may already have been cleared.
HRESULT MultiPatch::DropAttribute(LONG mask) {
  HRESULT hr = S_OK;
  if ((mask & kovaAttrM) && m_buffer.Sections().mCount > 0 && FAILED(hr = DropMs())) return hr;
  if ((mask & kovaAttrPointID) && m_buffer.Sections().idCount > 0 && FAILED(hr = DropPointIDs())) return hr;
  return S_OK;
}
// The M and ID bits leave the type word, while those for normals, textures and materials stay.
HRESULT MultiPatch::ClearAttributesAndAwareness() { return put_AttributeAwareness(kovaAttrZ); }

// ---- IZCollection, IMCollection --------------------------------------------------------------

HRESULT MultiPatch::get_ZMin(double* z) {
  if (!z) return E_POINTER;
  *z = m_buffer.ZMin();
  return S_OK;
}
HRESULT MultiPatch::get_ZMax(double* z) {
  if (!z) return E_POINTER;
  *z = m_buffer.ZMax();
  return S_OK;
}
HRESULT MultiPatch::MultiplyZs(double factor) {
  // Returning early spares an attached buffer the copy that TransformValues would make, and
  // Changed is not called.
  if (factor == 1.0) return S_OK;
  if (!m_buffer.TransformValues(false, factor, 0.0)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IZCollection);
  Changed();
  return S_OK;
}
HRESULT MultiPatch::OffsetZs(double offset) {
  if (offset == 0.0) return S_OK;
  if (!m_buffer.TransformValues(false, 1.0, offset)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IZCollection);
  Changed();
  return S_OK;
}
HRESULT MultiPatch::get_MMin(double* m) {
  if (!m) return E_POINTER;
  // Tests for a section, not for values: after DropMs this succeeds and returns NaN.
  if (m_buffer.Sections().mCount == 0) return NoMs();
  *m = m_buffer.MMin();
  return S_OK;
}
HRESULT MultiPatch::get_MMax(double* m) {
  if (!m) return E_POINTER;
  if (m_buffer.Sections().mCount == 0) return NoMs();
  *m = m_buffer.MMax();
  return S_OK;
}
HRESULT MultiPatch::MultiplyMs(double factor) {
  // Checked before the shortcut below, so a factor of 1 still reports missing Ms. OffsetMs keeps
  // the same order for an offset of 0.
  if (m_buffer.Sections().mCount == 0) return NoMs();
  if (factor == 1.0) return S_OK;
  if (!m_buffer.TransformValues(true, factor, 0.0)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IMCollection);
  Changed();
  return S_OK;
}
HRESULT MultiPatch::OffsetMs(double offset) {
  if (m_buffer.Sections().mCount == 0) return NoMs();
  if (offset == 0.0) return S_OK;
  // With a factor of 1 the range is only shifted: 2 to 5 offset by 10 becomes 12 to 15.
  if (!m_buffer.TransformValues(true, 1.0, offset)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IMCollection);
  Changed();
  return S_OK;
}

}  // namespace KOVA
