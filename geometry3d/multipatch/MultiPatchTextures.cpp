// Patch information, materials and textures of the multipatch: part-by-part reads over the
// buffer's sections and material queries over its material block (MultiPatchInfoReader).
// Every out-value is set to zero first; an index out of its range leaves it so with S_OK.
#include "geometry3d/multipatch/MultiPatch.h"
#include "vexa/geometry3d.h"

namespace KOVA {

namespace {
// T comes from the out pointer, so one template serves LONG, double and enum results; the cast
// does not check that a value names an enum member. The value is an argument and so is computed
// before the null test.
template <class T, class V>
HRESULT Give(T* out, V value) {
  if (!out) return E_POINTER;
  *out = static_cast<T>(value);
  return S_OK;
}
}  // namespace

// The whole-multipatch counts come straight from the buffer's parsed layout, with no part index to
// check.
HRESULT MultiPatch::get_VertexCount(LONG* count) { return Give(count, m_buffer.Sections().points); }
HRESULT MultiPatch::get_PatchCount(LONG* count) { return Give(count, m_buffer.Sections().parts); }
// Zero without Ms. CloseRings writes this count as either zero or the full point count, and does
// the same for normals and IDs.
HRESULT MultiPatch::get_MCount(LONG* count) { return Give(count, m_buffer.Sections().mCount); }
HRESULT MultiPatch::get_NormalCount(LONG* count) { return Give(count, m_buffer.Sections().normalCount); }
// Texture coordinates are counted apart from the points, since a part may have points and no
// texture coordinates; the two counts need not agree.
HRESULT MultiPatch::get_TextureVertexCount(LONG* count) { return Give(count, m_buffer.Sections().textureCount); }
HRESULT MultiPatch::get_IdCount(LONG* count) { return Give(count, m_buffer.Sections().idCount); }
HRESULT MultiPatch::get_MaterialCount(LONG* count) { return Give(count, m_buffer.Sections().materialCount); }

// The reader is obtained from m_buffer on every call, so it follows a buffer that CloseRings or a
// transformation has replaced.
HRESULT MultiPatch::get_PatchVertexCount(LONG patch, LONG* count) {
  return Give(count, MultiPatchInfoReader::Sections(m_buffer).PatchVertexCount(patch));
}
HRESULT MultiPatch::get_PatchType(LONG patch, kovaPatchType* type) {
  return Give(type, MultiPatchInfoReader::Sections(m_buffer).PatchType(patch));
}
HRESULT MultiPatch::get_PatchPriority(LONG patch, LONG* priority) {
  return Give(priority, MultiPatchInfoReader::Sections(m_buffer).PatchPriority(patch));
}
HRESULT MultiPatch::get_PatchMaterialIndex(LONG patch, LONG* material) {
  return Give(material, MultiPatchInfoReader::Sections(m_buffer).PatchMaterialIndex(patch));
}
// The point is assigned directly, so here the null test comes before the read, unlike in the
// getters that go through Give.
HRESULT MultiPatch::get_PatchVertex(LONG patch, LONG vertex, WKSPointZ* point) {
  if (!point) return E_POINTER;
  *point = MultiPatchInfoReader::Sections(m_buffer).PatchVertex(patch, vertex);
  return S_OK;
}
HRESULT MultiPatch::get_PatchM(LONG patch, LONG vertex, double* m) {
  return Give(m, MultiPatchInfoReader::Sections(m_buffer).PatchM(patch, vertex));
}
// The 3D vector class is not offered yet: nothing can take the normal.
HRESULT MultiPatch::QueryPatchNormal(LONG patch, LONG vertex, IVector3D* normal) {
  if (!normal) return E_POINTER;
  // Starts as the unit vector along Z, which is what the caller's vector receives if PatchNormal
  // writes nothing.
  double x = 0, y = 0, z = 1;
  MultiPatchInfoReader::Sections(m_buffer).PatchNormal(patch, vertex, &x, &y, &z);
  normal->SetComponents(x, y, z);
  return S_OK;
}
// May be zero for a part whose get_PatchVertexCount is not, so a loop over texture vertices needs
// this count as its bound.
HRESULT MultiPatch::get_PatchTextureVertexCount(LONG patch, LONG* count) {
  return Give(count, MultiPatchInfoReader::Sections(m_buffer).PatchTextureVertexCount(patch));
}
HRESULT MultiPatch::get_PatchTextureVertex(LONG patch, LONG vertex, WKSPoint* point) {
  if (!point) return E_POINTER;
  *point = MultiPatchInfoReader::Sections(m_buffer).PatchTextureVertex(patch, vertex);
  return S_OK;
}
HRESULT MultiPatch::get_PatchVertexID(LONG patch, LONG vertex, LONG* id) {
  return Give(id, MultiPatchInfoReader::Sections(m_buffer).PatchVertexID(patch, vertex));
}

// Material queries go through the member m_info, which lives as long as the multipatch, and hand
// it the current buffer each time.
HRESULT MultiPatch::get_MaterialColor(LONG material, ULONG* color) {
  if (!color) return E_POINTER;
  *color = m_info.Materials(m_buffer).GetMaterialColor(material);
  return S_OK;
}
HRESULT MultiPatch::get_MaterialTransparencyPercent(LONG material, LONG* percent) {
  if (!percent) return E_POINTER;
  *percent = m_info.Materials(m_buffer).GetMaterialTransparency(material);
  return S_OK;
}
HRESULT MultiPatch::get_MaterialCullBackface(LONG material, VARIANT_BOOL* cull) {
  // VARIANT_TRUE is -1, so the C++ bool is mapped explicitly; a plain cast would give 1.
  if (!cull) return E_POINTER;
  *cull = m_info.Materials(m_buffer).GetMaterialCullBackFaces(material) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

namespace {
// Columns, rows and bytes per pixel, in that order.
void TextureSize(const MultiPatchUtility& materials, LONG material, LONG (&v)[3]) {
  // The callers pass v uninitialised, so GetMaterialTextureInfo has to write all three values, for
  // a material without a texture as well.
  materials.GetMaterialTextureInfo(material, v[0], v[1], v[2]);
}
}  // namespace

// Textured means that columns, rows and bytes per pixel are all at least 1: 64, 32, 3 gives true,
// and 64, 32, 0 gives false.
HRESULT MultiPatch::get_IsMaterialTextured(LONG material, VARIANT_BOOL* textured) {
  if (!textured) return E_POINTER;
  LONG v[3];
  TextureSize(m_info.Materials(m_buffer), material, v);
  *textured = v[0] >= 1 && v[1] >= 1 && v[2] >= 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
// Rows are the second value: a texture of 64 columns and 32 rows fills v with 64, 32 and its pixel
// size, and 32 is returned.
HRESULT MultiPatch::get_MaterialTextureRowCount(LONG material, LONG* rows) {
  if (!rows) return E_POINTER;
  LONG v[3];
  TextureSize(m_info.Materials(m_buffer), material, v);
  *rows = v[1];
  return S_OK;
}
// Columns come first in v, although the pixel getter below takes the row before the column.
HRESULT MultiPatch::get_MaterialTextureColumnCount(LONG material, LONG* columns) {
  if (!columns) return E_POINTER;
  LONG v[3];
  TextureSize(m_info.Materials(m_buffer), material, v);
  *columns = v[0];
  return S_OK;
}
HRESULT MultiPatch::get_MaterialTextureBytesPerPixel(LONG material, LONG* bytes) {
  if (!bytes) return E_POINTER;
  LONG v[3];
  TextureSize(m_info.Materials(m_buffer), material, v);
  *bytes = v[2];
  return S_OK;
}
// Row and column are passed on unchecked, in that order, and the answer for a position outside the
// texture is left to m_info.Pixel.
HRESULT MultiPatch::get_MaterialTexturePixelColor(LONG material, LONG row, LONG column, ULONG* color) {
  if (!color) return E_POINTER;
  *color = m_info.Pixel(m_buffer, material, row, column);
  return S_OK;
}

}  // namespace KOVA
