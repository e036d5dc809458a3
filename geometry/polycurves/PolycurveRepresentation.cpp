// What both representations answer alike.
#include "geometry/polycurves/PolycurveRepresentation.h"

#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/ShapeBuffer.h"
#include "vexa/geometry.h"

namespace KOVA {

HRESULT PolycurveRepresentation::GetModifierOffset(LONG modifier, LONG* offset) {
  if (!offset) return E_POINTER;
  if (modifier & 0x00FFFFFF) return Error(E_INVALIDARG, c_msgModifier, 0, IID_IKOVAShape);
  const uint32_t mod = static_cast<uint32_t>(modifier);
  if (mod == 0x40000000u)  // M
    *offset = m_attributeOffsets[c_MOffset];
  else if (mod == 0x20000000u)  // curves
    *offset = m_attributeOffsets[c_CurveOffset];
  else if (mod == 0x10000000u)  // IDs
    *offset = m_attributeOffsets[c_IDOffset];
  else if (mod & Shape::c_SupportedPolyModifiers)  // Z, or a mix: the first block asked for
    *offset = m_attributeOffsets[c_ZOffset];
  else
    *offset = -1;
  return S_OK;
}

}  // namespace KOVA
