// The five GML element objects: each holds one geometry, writes it as a GML 2 or GML 3 element
// through a client's XML writer and reads such an element into a new geometry of its kind.
// They reach geometries only through their COM interfaces.
#pragma once

#include "framework/Unknown.h"
#include "gml/GmlLists.h"
#include "gml/GmlNames.h"
#include "vexa/clsid.h"
#include "vexa/gml.h"
#include "vexa/spatialref.h"

namespace KOVA {

class GMLGeometry : public Unknown, public IGMLGeometry, public IXMLObjectElement {
 public:
  explicit GMLGeometry(IUnknown* outer) : Unknown(outer) {}
  ~GMLGeometry() override;
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT Init(IGeometry* geometry) override;
  HRESULT get_Geometry(IGeometry** geometry) override;
  HRESULT get_SRSFormatType(gmlSrsFormatType* type) override;

  HRESULT WriteXML(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags, wchar_t* elementName,
                   wchar_t* namespaceURI) final;
  HRESULT ReadXML(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags) final;

 protected:
  // The class's own writing and reading, behind the null checks and the exception guard.
  virtual HRESULT Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) = 0;
  // Reads into `made`, which the base holds and gives the spatial reference on success.
  virtual HRESULT Read(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags, ISpatialReference* sr,
                       bool swap, ComPtr<IGeometry>& made) = 0;
  // An element-level failure recorded through the object (E_INVALIDARG).
  HRESULT Refuse(unsigned short message) { return Error(E_INVALIDARG, message, 0, IID_IGMLGeometry); }
  // The srsName attribute the write carries (none when the flag leaves it out and the format
  // allows that), and the axis order of GML 3 positions.
  HRESULT Naming(IPropertySet* options, IXMLFlags* flags, LONG format, bool keepForFormat0,
                 ComPtr<IXMLAttributes>& attributes, bool* swap);
  // The dimension a list or position states (srsDimension on it, else on the root): 2 or 3;
  // 0 for any other value.
  int Dimension(IXMLReader* reader) const;

  IGeometry* m_geometry = nullptr;
  gmlSrsFormatType m_srsFormat = gmlSrsFormatNone;
  int m_rootDimension = 2;
  gml::NamedReference m_lastNamed;  // shared by the geometries read with the same srsName code
};

#define VX_GML_CLASS(name, progID, helpFile)                          \
  const wchar_t* GetClassNameW() override { return L## #name; }       \
  const wchar_t* GetProgID() override { return progID; }              \
  const wchar_t* GetHelpFile() override { return helpFile; }          \
  HRESULT GetCLSID(CLSID* out) override {                             \
    if (!out) return E_POINTER;                                       \
    *out = CLSID_##name;                                              \
    return S_OK;                                                      \
  }

class GMLPoint : public GMLGeometry {
 public:
  using GMLGeometry::GMLGeometry;
  VX_GML_CLASS(GMLPoint, L"\"kova.GMLPoint\"", L"\"\"")

 protected:
  HRESULT Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) override;
  HRESULT Read(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags, ISpatialReference* sr, bool swap,
               ComPtr<IGeometry>& made) override;
};

class GMLMultiPoint : public GMLGeometry {
 public:
  using GMLGeometry::GMLGeometry;
  VX_GML_CLASS(GMLMultiPoint, L"\"kova.GMLMultiPoint\"", L"\"\"")

 protected:
  HRESULT Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) override;
  HRESULT Read(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags, ISpatialReference* sr, bool swap,
               ComPtr<IGeometry>& made) override;
};

class GMLEnvelope : public GMLGeometry {
 public:
  using GMLGeometry::GMLGeometry;
  VX_GML_CLASS(GMLEnvelope, L"\"kova.GMLEnvelope\"", L"\"\"")

 protected:
  HRESULT Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) override;
  HRESULT Read(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags, ISpatialReference* sr, bool swap,
               ComPtr<IGeometry>& made) override;
};

// Offers no ISupportErrorInfo: its class has no error-source text.
class GMLPolyline : public GMLGeometry {
 public:
  using GMLGeometry::GMLGeometry;
  VX_GML_CLASS(GMLPolyline, nullptr, nullptr)

 protected:
  HRESULT Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) override;
  HRESULT Read(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags, ISpatialReference* sr, bool swap,
               ComPtr<IGeometry>& made) override;
};

class GMLPolygon : public GMLGeometry {
 public:
  using GMLGeometry::GMLGeometry;
  VX_GML_CLASS(GMLPolygon, L"\"kova.GMLPolygon\"", L"\"\"")

 protected:
  HRESULT Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) override;
  HRESULT Read(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags, ISpatialReference* sr, bool swap,
               ComPtr<IGeometry>& made) override;
};

}  // namespace KOVA
