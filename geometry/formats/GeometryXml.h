// The XML glue the geometries share: the opening of their element, the binary form (the shape
// buffer as the Bytes element), and their spatial reference as an element.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

// Writes sr as the SpatialReference element unless sr is null or the caller set the
// NoSpatialReference flag. The write's result; S_OK when nothing is written.
HRESULT WriteSpatialReferenceElement(IXMLSerializeData* data, ISpatialReference* sr);

// Reads the SpatialReference element when there is one (*present says so); sr stays null when
// the element holds no object. A failed read or conversion is returned.
HRESULT ReadSpatialReferenceElement(IXMLSerializeData* data, ComPtr<ISpatialReference>& sr, bool* present);

// Sets the library's type namespace and tells whether the caller asked for the binary form.
HRESULT OpenGeometryElement(IXMLSerializeData* data, bool* binary);

// The binary form: the type name, then shape's shape buffer as the Bytes element.
HRESULT WriteShapeBytesElement(IXMLSerializeData* data, BSTR typeName, IKOVAShape* shape);

// Sets a writer flag for the length of one serialization and puts the earlier value back.
class FlagScope {
 public:
  FlagScope(IXMLSerializeData* data, BSTR flag) : m_data(data), m_flag(flag) {
    data->GetSerializeFlag(flag, &m_old);
    if (!m_old) data->SetSerializeFlag(flag, VARIANT_TRUE);
  }
  ~FlagScope() {
    if (!m_old) m_data->SetSerializeFlag(m_flag, VARIANT_FALSE);
  }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  bool WasSet() const { return m_old != VARIANT_FALSE; }

 private:
  IXMLSerializeData* m_data;
  BSTR m_flag;
  VARIANT_BOOL m_old = VARIANT_FALSE;
};

// Reads the Bytes element at index. S_FALSE, with nothing read, when the element is no
// one-dimensional array of bytes; the read's own failure is passed on.
HRESULT ReadShapeBytesElement(IXMLSerializeData* data, LONG index, std::vector<BYTE>& bytes);

}  // namespace KOVA
