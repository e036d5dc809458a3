// srsName attributes and the axis order: naming a geometry's coordinate system, finding the
// coordinate system a name gives, and whether positions are written and read Y before X.
#pragma once

#include <string>

#include "framework/Unknown.h"
#include "vexa/gml.h"
#include "vexa/spatialref.h"

namespace KOVA::gml {

// The factory code a name gives: the decimal number after its last ':', '/' or '#', for an
// EPSG name, 1 to 2^31 - 1. False for any other name.
bool SrsNameCode(const std::wstring& name, LONG* code);
// The form of a name: 2 (authority order) when, after its first colon, another colon follows
// at least two characters later, or for an http name; otherwise 1. 0 for a name without a
// colon after its first character.
LONG SrsNameForm(const std::wstring& name);

// The name of a spatial reference in a form (0 is written as 2). Message 308 for an unknown
// coordinate system or one without a factory code.
HRESULT MapSRToSRSName(ISpatialReference* sr, LONG form, std::wstring& name);
// The attribute list holding srsName for the geometry, by "requestSRSFormat".
HRESULT CreateSRSAttribute(IGeometry* geometry, IPropertySet* options, ComPtr<IXMLAttributes>& attributes);
// Whether a writer swaps the axes of the geometry.
HRESULT SwapAxis(IPropertySet* options, IXMLFlags* flags, IGeometry* geometry, bool* swap);
// A new spatial reference for the name, with default XY resolution and tolerance.
HRESULT MapSRSNameToSR(const std::wstring& name, ComPtr<ISpatialReference>& sr);
// The spatial reference a name gave last, kept by the element object that reads: the next
// element of the same code shares it instead of making the system again.
struct NamedReference {
  LONG code = 0;
  ComPtr<ISpatialReference> sr;
};
// The spatial reference of the reader's root element (srsName, else the "spatialRef" option),
// the reader's swap and, when srsName was read, its form.
HRESULT GetDeserializationSpatialReference(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags,
                                           NamedReference& last, ComPtr<ISpatialReference>& sr, bool* swap,
                                           LONG* form);

}  // namespace KOVA::gml
