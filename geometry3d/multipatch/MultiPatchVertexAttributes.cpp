// The multipatch's texture coordinates and normals: awareness is the section's existence, so
// every switch that changes it lays the buffer out again; the scans read the floats by copy.
#include <cmath>
#include <cstring>

#include "geometry3d/multipatch/MultiPatch.h"

namespace KOVA {

namespace {

// These message numbers go to Error: the first two with E_FAIL where the section asked about is
// absent, the third with E_INVALIDARG for a dimension other than 1, 2 or 3.
constexpr unsigned short c_msgNoTextures = 473;
constexpr unsigned short c_msgNoNormals = 474;
constexpr unsigned short c_msgTextureDimension = 377;
// A new texture section holds two coordinates per vertex.
constexpr int32_t c_newTextureDimension = 2;

// Gives the answer twice, in *out and in the return code. S_FALSE is a success code, so a caller
// that tests with SUCCEEDED has to read *out to learn of a "no".
HRESULT Flag(bool yes, VARIANT_BOOL* out) {
  *out = yes ? VARIANT_TRUE : VARIANT_FALSE;
  return yes ? S_OK : S_FALSE;
}

// No float among count at `at` is NaN.
bool FloatsSimple(const BYTE* at, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    float f;
    // The copy puts no alignment demand on `at`. Only NaN fails the test; an infinite value
    // passes.
    std::memcpy(&f, at + 4 * i, 4);
    if (std::isnan(f)) return false;
  }
  return true;
}

}  // namespace

// All switches of this section end here: the buffer is laid out first, then the type word is
// brought in line with it, then Changed() is called. A failed Rebuild returns before the type word
// is touched. `iid` only names the interface the error is reported under.
HRESULT MultiPatch::SetSections(bool normals, bool textures, int32_t dimension, REFIID iid) {
  if (!m_buffer.Rebuild(false, false, normals, textures, dimension))
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  // Both bits are cleared and set again from the layout that resulted, not from the arguments, so
  // the type word can't claim normals when normalCount came out as 0. The other bits of the word
  // stay as they were.
  uint32_t type = m_buffer.TypeWord() & ~(kovaShapeHasNormals | kovaShapeHasTextures);
  if (l.normalCount > 0) type |= kovaShapeHasNormals;
  if (l.textureBlock) type |= kovaShapeHasTextures;
  m_buffer.SetTypeWord(type);
  Changed();
  return S_OK;
}

// ---- Texture coordinates -------------------------------------------------------------------

HRESULT MultiPatch::get_TextureAware(VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  return Flag(m_buffer.Sections().textureBlock, aware);
}

HRESULT MultiPatch::put_TextureAware(VARIANT_BOOL aware) {
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  // Any nonzero value counts as true. Asking for the present state changes nothing, so a section
  // of dimension 3 that is switched on again keeps its dimension and isn't reset to 2.
  if (l.textureBlock == (aware != VARIANT_FALSE)) return S_OK;
  return SetSections(l.normalCount > 0, aware != VARIANT_FALSE, c_newTextureDimension, IID_ITextureAware);
}

HRESULT MultiPatch::get_TextureDimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  if (!l.textureBlock) return Error(E_FAIL, c_msgNoTextures, 0, IID_ITextureAware);
  switch (l.textureDimension) {
    case 1:
      *dimension = kovaGeometry1Dimension;
      return S_OK;
    case 2:
      *dimension = kovaGeometry2Dimension;
      return S_OK;
    case 3:
      *dimension = kovaGeometry3Dimension;
      return S_OK;
    // A stored dimension outside 1 to 3 still fills the output, but with a failure code, unlike
    // the missing section above, which leaves *dimension unwritten.
    default:
      *dimension = kovaGeometry0Dimension;
      return E_UNEXPECTED;
  }
}

// The floats keep their order and are read in the new dimension; a larger one is filled with 0.
HRESULT MultiPatch::put_TextureDimension(kovaGeometryDimension dimension) {
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  if (!l.textureBlock) return Error(E_FAIL, c_msgNoTextures, 0, IID_ITextureAware);
  int32_t stored = 0;
  if (dimension == kovaGeometry1Dimension)
    stored = 1;
  else if (dimension == kovaGeometry2Dimension)
    stored = 2;
  else if (dimension == kovaGeometry3Dimension)
    stored = 3;
  else
    return Error(E_INVALIDARG, c_msgTextureDimension, 0, IID_ITextureAware);
  // Setting the present dimension returns before SetSections, so there is no new layout and no
  // Changed().
  if (stored == l.textureDimension) return S_OK;
  return SetSections(l.normalCount > 0, true, stored, IID_ITextureAware);
}

HRESULT MultiPatch::get_TextureSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  if (!l.textureBlock) return Error(E_FAIL, c_msgNoTextures, 0, IID_ITextureAware);
  // Widened before multiplying: 1,000,000,000 vertices of dimension 3 make 3,000,000,000 floats,
  // more than a signed 32-bit product holds.
  const uint64_t floats = static_cast<uint64_t>(l.textureCount) * static_cast<uint64_t>(l.textureDimension);
  // An empty section counts as simple, and the test for 0 comes first so that no address is formed
  // from its offset.
  return Flag(floats == 0 || FloatsSimple(m_buffer.Base() + l.textureCoords, floats), simple);
}

// The section goes with its values.
HRESULT MultiPatch::DropTextures() {
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  // Dropping an absent section is an error here, whereas put_TextureAware(VARIANT_FALSE) answers
  // S_OK for it.
  if (!l.textureBlock) return Error(E_FAIL, c_msgNoTextures, 0, IID_ITextureAware);
  return SetSections(l.normalCount > 0, false, 0, IID_ITextureAware);
}

// ---- Normals ---------------------------------------------------------------------------------

HRESULT MultiPatch::get_NormalAware(VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  // Normals have no flag of their own in the layout, as textures do with textureBlock: a count of
  // 0 means unaware.
  return Flag(m_buffer.Sections().normalCount > 0, aware);
}

HRESULT MultiPatch::put_NormalAware(VARIANT_BOOL aware) {
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  if ((l.normalCount > 0) == (aware != VARIANT_FALSE)) return S_OK;
  // The texture state is handed through as it stands, because SetSections sets both sections at
  // once; a fixed value here would add, drop or reshape the texture coordinates.
  return SetSections(aware != VARIANT_FALSE, l.textureBlock, l.textureDimension, IID_INormalAware);
}

HRESULT MultiPatch::get_NormalSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  if (l.normalCount == 0) return Error(E_FAIL, c_msgNoNormals, 0, IID_INormalAware);
  // Three floats a normal, so 10 normals scan 30 floats. Only NaN is looked for; the length of a
  // normal isn't checked.
  return Flag(FloatsSimple(m_buffer.Base() + l.normals, 3 * static_cast<uint64_t>(l.normalCount)), simple);
}

HRESULT MultiPatch::DropNormals() {
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  // As with DropTextures, absence is an error here but a plain S_OK in put_NormalAware.
  if (l.normalCount == 0) return Error(E_FAIL, c_msgNoNormals, 0, IID_INormalAware);
  return SetSections(false, l.textureBlock, l.textureDimension, IID_INormalAware);
}

}  // namespace KOVA
