/*
 * Translates between export flags, modifier bits and awareness bits, and writes and reads the
 * point form of a shape buffer. The awareness bits in PointRecord::written decide the type word,
 * the size and which attributes follow X and Y, so PointTypeWord, PointFormSize, WritePoint and
 * ReadPoint must agree on them. The attribute order is Z, M, ID.
 */
#include "geometry/formats/ShapeBuffer.h"

#include "framework/ResultCodes.h"

namespace KOVA::Shape {

uint32_t AllowedModifiers(LONG f) {
  uint32_t allowed = 0;
  if (!(f & kovaShapeExportStripZs)) allowed |= kovaShapeHasZs;
  if (!(f & kovaShapeExportStripMs)) allowed |= kovaShapeHasMs;
  // Either densify bit is enough to rule curves out.
  if (!(f & c_DenseExportMask)) allowed |= kovaShapeHasCurves;
  if (!(f & kovaShapeExportStripIDs)) allowed |= kovaShapeHasIDs;
  if (!(f & kovaShapeExportStripTextures)) allowed |= kovaShapeHasTextures;
  if (!(f & kovaShapeExportStripNormals)) allowed |= kovaShapeHasNormals;
  if (!(f & kovaShapeExportStripMaterials)) allowed |= kovaShapeHasMaterials;
  return allowed;
}

// Works in the opposite direction to AllowedModifiers: each modifier missing from the mask sets a
// flag. Missing curves select densifying by distance, so a mask of 0 sets all seven flags.
LONG FlagsFromModifiers(LONG modifiers) {
  uint32_t m = static_cast<uint32_t>(modifiers);
  LONG flags = 0;
  if (!(m & kovaShapeHasZs)) flags |= kovaShapeExportStripZs;
  if (!(m & kovaShapeHasMs)) flags |= kovaShapeExportStripMs;
  if (!(m & kovaShapeHasCurves)) flags |= kovaShapeExportDistanceDensify;
  if (!(m & kovaShapeHasIDs)) flags |= kovaShapeExportStripIDs;
  if (!(m & kovaShapeHasTextures)) flags |= kovaShapeExportStripTextures;
  if (!(m & kovaShapeHasNormals)) flags |= kovaShapeExportStripNormals;
  if (!(m & kovaShapeHasMaterials)) flags |= kovaShapeExportStripMaterials;
  return flags;
}

uint32_t PointTypeWord(LONG written) {
  // A point with an ID takes the general type, with its attributes as modifiers: Z and ID are 128
  // + 16 = 0x90, which gives 0x90000000.
  if (written & kovaAttrPointID) return kovaShapeGeneralPoint | ModifiersFromAwareness(written & 0xD0);
  bool z = written & kovaAttrZ, m = written & kovaAttrM;
  if (z && m) return kovaShapePointZM;
  if (z) return kovaShapePointZ;
  if (m) return kovaShapePointM;
  return kovaShapePoint;
}

LONG PointFormSize(LONG written) {
  // The type word and two doubles, 4 + 16. With Z, M and ID the form takes 20 + 8 + 8 + 4 = 40
  // bytes.
  LONG size = 20;
  if (written & kovaAttrZ) size += 8;
  if (written & kovaAttrM) size += 8;
  if (written & kovaAttrPointID) size += 4;
  return size;
}

HRESULT WritePoint(const PointRecord& r, LONG flags, BYTE* buffer, size_t capacity, LONG* written,
                   PointBlockOffsets* offsets) {
  // Bits other than Z, M and ID are dropped.
  LONG attrs = r.written & 0xD0;
  if (capacity < static_cast<size_t>(PointFormSize(attrs))) return E_INVALIDARG;
  Writer w(buffer, capacity);
  PointBlockOffsets at;
  w.WriteUInt32(PointTypeWord(attrs));
  w.WriteCoordinate(r.x, flags);
  w.WriteCoordinate(r.y, flags);
  if (attrs & kovaAttrZ) {
    // Offsets count from the start of the buffer, type word included: Z is at 20, and M at 28
    // after a Z or at 20 without one.
    at.z = static_cast<LONG>(w.Position());
    w.WriteCoordinate(r.z, flags);
  }
  if (attrs & kovaAttrM) {
    at.m = static_cast<LONG>(w.Position());
    w.WriteCoordinate(r.m, flags);
  }
  if (attrs & kovaAttrPointID) {
    at.id = static_cast<LONG>(w.Position());
    w.WriteInt32(r.id);
  }
  // A null buffer ends here, because the writer gives it no room whatever the capacity says.
  if (w.Failed()) return E_INVALIDARG;
  if (written) *written = static_cast<LONG>(w.Position());
  if (offsets) *offsets = at;
  return S_OK;
}

HRESULT ReadPoint(const BYTE* buffer, size_t size, PointRecord* out, LONG* bytesRead) {
  Reader r(buffer, size);
  uint32_t word = 0;
  if (!r.ReadUInt32(word)) return E_INVALIDARG;
  // Attributes the form lacks stay NaN, and a missing ID stays 0.
  PointRecord rec{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN, 0, 0, false};
  if (word == kovaShapeNull) {
    rec.nullShape = true;
    *out = rec;
    if (bytesRead) *bytesRead = 4;
    return S_OK;
  }
  LONG attrs;
  switch (word) {
    case kovaShapePoint:
      attrs = 0;
      break;
    case kovaShapePointZ:
      attrs = kovaAttrZ;
      break;
    case kovaShapePointZM:
      attrs = kovaAttrZ | kovaAttrM;
      break;
    case kovaShapePointM:
      attrs = kovaAttrM;
      break;
    default:
      if (BasicType(word) != kovaShapeGeneralPoint || (Modifiers(word) & ~c_SupportedPointModifiers))
        return VX_E_WRONG_TYPE;
      attrs = AwarenessFromModifiers(Modifiers(word));
      break;
  }
  // The type word is already read, hence the 4 taken off. In a 30-byte buffer 26 bytes remain, X,
  // Y and Z use 24, and the 2 left can't hold an M, so the point is read as Z only. The look ahead
  // uses a copy, so r stays at X.
  if (word == kovaShapePointZM && r.Has(static_cast<size_t>(PointFormSize(kovaAttrZ)) - 4)) {
    Reader afterZ = r;
    afterZ.Skip(static_cast<size_t>(PointFormSize(kovaAttrZ)) - 4);
    if (!HasOptionalMeasures(afterZ, 1, false)) attrs = kovaAttrZ;
  }
  // This one check covers the reads below, which is why their results aren't tested.
  if (!r.Has(static_cast<size_t>(PointFormSize(attrs)) - 4)) return E_INVALIDARG;
  r.ReadCoordinate(rec.x);
  r.ReadCoordinate(rec.y);
  if (attrs & kovaAttrZ) r.ReadCoordinate(rec.z);
  if (attrs & kovaAttrM) r.ReadCoordinate(rec.m);
  if (attrs & kovaAttrPointID) r.ReadInt32(rec.id);
  rec.written = attrs;
  *out = rec;
  if (bytesRead) *bytesRead = static_cast<LONG>(r.Position());
  return S_OK;
}

}  // namespace KOVA::Shape
