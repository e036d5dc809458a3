// IGeneralMultiPatchInfo of the multipatch, as a base its class takes: the part-by-part reads
// over the buffer's sections (PatchInfo) and the material queries through a MultiPatchUtility
// bound to the current material block before each call. The last decoded texture is kept,
// keyed by material index, and dropped whenever the buffer it came from changed.
#pragma once

#include <cstring>
#include <vector>

#include "framework/Unknown.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry3d/multipatch/Compression.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "geometry3d/multipatch/MultiPatchUtility.h"
#include "geometry3d/multipatch/PatchInfo.h"
#include "vexa/patches.h"

namespace KOVA {

// Owner answers `const MultiPatchFormat::MultiPatchBuffer& Buffer() const` and is an
// UnknownErrorBase.
template <class Owner>
class GeneralMultiPatchInfoImpl : public IGeneralMultiPatchInfo {
 public:
  HRESULT get_VertexCount(LONG* n) override { return Give(n, InfoLayout().points); }
  HRESULT get_PatchCount(LONG* n) override { return Give(n, InfoLayout().parts); }
  HRESULT get_MCount(LONG* n) override { return Give(n, InfoLayout().mCount); }
  HRESULT get_NormalCount(LONG* n) override { return Give(n, InfoLayout().normalCount); }
  HRESULT get_TextureVertexCount(LONG* n) override { return Give(n, InfoLayout().textureCount); }
  HRESULT get_IdCount(LONG* n) override { return Give(n, InfoLayout().idCount); }
  HRESULT get_MaterialCount(LONG* n) override { return Give(n, InfoLayout().materialCount); }
  HRESULT get_PatchVertexCount(LONG patch, LONG* n) override { return Give(n, InfoSections().PatchVertexCount(patch)); }
  HRESULT get_PatchType(LONG patch, kovaPatchType* type) override {
    if (!type) return E_POINTER;
    *type = static_cast<kovaPatchType>(InfoSections().PatchType(patch));
    return S_OK;
  }
  HRESULT get_PatchPriority(LONG patch, LONG* p) override { return Give(p, InfoSections().PatchPriority(patch)); }
  HRESULT get_PatchMaterialIndex(LONG patch, LONG* m) override { return Give(m, InfoSections().PatchMaterialIndex(patch)); }
  HRESULT get_PatchVertex(LONG patch, LONG vertex, WKSPointZ* point) override {
    if (!point) return E_POINTER;
    *point = InfoSections().PatchVertex(patch, vertex);
    return S_OK;
  }
  HRESULT get_PatchM(LONG patch, LONG vertex, double* m) override {
    if (!m) return E_POINTER;
    *m = InfoSections().PatchM(patch, vertex);
    return S_OK;
  }
  // The 3D vector class is not offered yet: nothing can take the normal.
  HRESULT QueryPatchNormal(LONG, LONG, IVector3D* normal) override {
    if (!normal) return E_POINTER;
    return PendingAnswer(InfoOwner(), IID_IGeneralMultiPatchInfo);
  }
  HRESULT get_PatchTextureVertexCount(LONG patch, LONG* n) override {
    return Give(n, InfoSections().PatchTextureVertexCount(patch));
  }
  HRESULT get_PatchTextureVertex(LONG patch, LONG vertex, WKSPoint* point) override {
    if (!point) return E_POINTER;
    *point = InfoSections().PatchTextureVertex(patch, vertex);
    return S_OK;
  }
  HRESULT get_PatchVertexID(LONG patch, LONG vertex, LONG* id) override {
    return Give(id, InfoSections().PatchVertexID(patch, vertex));
  }
  HRESULT get_MaterialColor(LONG material, ULONG* color) override {
    if (!color) return E_POINTER;
    *color = InfoMaterials().GetMaterialColor(material);
    return S_OK;
  }
  HRESULT get_MaterialTransparencyPercent(LONG material, LONG* percent) override {
    return Give(percent, InfoMaterials().GetMaterialTransparency(material));
  }
  HRESULT get_MaterialCullBackface(LONG material, VARIANT_BOOL* cull) override {
    if (!cull) return E_POINTER;
    *cull = InfoMaterials().GetMaterialCullBackFaces(material) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_IsMaterialTextured(LONG material, VARIANT_BOOL* textured) override {
    if (!textured) return E_POINTER;
    LONG c, r, b;
    InfoMaterials().GetMaterialTextureInfo(material, c, r, b);
    *textured = c >= 1 && r >= 1 && b >= 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_MaterialTextureRowCount(LONG material, LONG* rows) override { return InfoTextureField(material, rows, 1); }
  HRESULT get_MaterialTextureColumnCount(LONG material, LONG* columns) override {
    return InfoTextureField(material, columns, 0);
  }
  HRESULT get_MaterialTextureBytesPerPixel(LONG material, LONG* bytes) override {
    return InfoTextureField(material, bytes, 2);
  }
  HRESULT get_MaterialTexturePixelColor(LONG material, LONG row, LONG column, ULONG* color) override {
    if (!color) return E_POINTER;
    *color = 0;
    const MultiPatchUtility& materials = InfoMaterials();
    if (material < 0 || material >= materials.MaterialCount()) return S_OK;
    // A texture decoded from an older buffer is not reused.
    if (m_saved.Id() != material || m_savedFrom != InfoBuffer().Base() || m_savedLength != InfoLayout().length) {
      Compression codec(nullptr);
      m_saved.Decode(materials, material, &codec);
      m_savedFrom = InfoBuffer().Base();
      m_savedLength = InfoLayout().length;
    }
    *color = m_saved.GetPixel(row, column);
    return S_OK;
  }

 protected:
  // The owner calls it whenever its buffer changes.
  void DropDecodedTexture() { m_saved.Clear(); }
  GeneralMultiPatchInfoImpl() = default;
  GeneralMultiPatchInfoImpl(const GeneralMultiPatchInfoImpl&) = delete;
  GeneralMultiPatchInfoImpl& operator=(const GeneralMultiPatchInfoImpl&) = delete;

 private:
  Owner* InfoOwner() { return static_cast<Owner*>(this); }
  const MultiPatchFormat::MultiPatchBuffer& InfoBuffer() { return InfoOwner()->Buffer(); }
  const MultiPatchFormat::Layout& InfoLayout() { return InfoBuffer().Sections(); }
  template <class T, class V>
  static HRESULT Give(T* out, V value) {
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
  }
  HRESULT InfoTextureField(LONG material, LONG* out, int which) {
    if (!out) return E_POINTER;
    LONG v[3];
    InfoMaterials().GetMaterialTextureInfo(material, v[0], v[1], v[2]);
    *out = v[which];
    return S_OK;
  }

  PatchInfo InfoSections() {
    const MultiPatchFormat::Layout& l = InfoLayout();
    const BYTE* base = InfoBuffer().Base();
    PatchSections s;
    if (!base) return PatchInfo(s);
    auto at = [base](uint64_t offset) { return offset ? base + offset : nullptr; };
    s.parts = l.parts;
    s.points = l.points;
    s.partStarts = reinterpret_cast<const int32_t*>(at(l.partStarts));
    s.descriptors = reinterpret_cast<const int32_t*>(at(l.descriptors));
    s.xy = reinterpret_cast<const WKSPoint*>(at(l.xy));
    s.zs = reinterpret_cast<const double*>(at(l.zs));
    s.mCount = l.mCount;
    s.ms = reinterpret_cast<const double*>(at(l.ms));
    s.idCount = l.idCount;
    s.ids = reinterpret_cast<const int32_t*>(at(l.ids));
    s.normalCount = l.normalCount;
    s.normals = reinterpret_cast<const float*>(at(l.normals));
    if (l.textureBlock) {
      s.textureCount = l.textureCount;
      s.textureDimension = l.textureDimension;
      s.textureStarts = reinterpret_cast<const int32_t*>(at(l.textureStarts));
      s.textureCoords = reinterpret_cast<const float*>(at(l.textureCoords));
    }
    return PatchInfo(s);
  }

  // Bound to the current block on every call; a block that does not validate answers defaults.
  const MultiPatchUtility& InfoMaterials() {
    const MultiPatchFormat::Layout& l = InfoLayout();
    const BYTE* base = InfoBuffer().Base();
    if (!base || l.materialCount < 1) {
      m_materials.Clear();
      return m_materials;
    }
    // The table may sit unaligned in the buffer.
    m_table.resize(size_t(l.materialCount) + 1);
    std::memcpy(m_table.data(), base + l.materialOffsets, m_table.size() * sizeof(int32_t));
    m_materials.InitMaterialInfo(l.materialCount, m_table.data(), base + l.materialData, l.materialLength);
    return m_materials;
  }

  MultiPatchUtility m_materials;
  std::vector<int32_t> m_table;
  SavedTexture m_saved;
  const BYTE* m_savedFrom = nullptr;
  uint64_t m_savedLength = 0;
};

}  // namespace KOVA
