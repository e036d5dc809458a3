// The XML forms of the segments. A segment has no XML form of its own: a small serializer
// object holds it, writes it as the elements of its kind and, reading, builds a new segment of
// that kind. The path wraps each segment in the serializer of its kind inside its segment
// array.
#pragma once

#include "framework/Unknown.h"
#include "vexa/clsid.h"
#include "vexa/segments.h"
#include "vexa/xml.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

class XMLSegment : public Unknown, public IXMLSerialize, public IXMLVersionSupport, public IXMLSerializeImpl {
 public:
  explicit XMLSegment(IUnknown* outer) : Unknown(outer) {}
  ~XMLSegment() override;
  XMLSegment(const XMLSegment&) = delete;
  XMLSegment& operator=(const XMLSegment&) = delete;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Segment"; }

  // Writes the type, the ends and then the elements of the kind; reads the ends, then the
  // kind's elements into a new segment, which is kept only when all of it was read.
  HRESULT Serialize(IXMLSerializeData* data) final;
  HRESULT Deserialize(IXMLSerializeData* data) final;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;
  HRESULT putref_Segment(ISegment* segment) override;
  HRESULT get_Segment(ISegment** segment) override;

  // The serializer of a segment's kind (by its geometry type), holding the segment; null for
  // a kind without an XML form. One reference, the caller's.
  static IXMLSerialize* s_SerializerFor(ISegment* segment);

 protected:
  virtual kovaGeometryType Kind() const = 0;
  virtual BSTR TypeName() const = 0;
  // The elements after "FromPoint" and "ToPoint".
  virtual HRESULT WriteRest(IXMLSerializeData* data) = 0;
  virtual HRESULT ReadRest(IXMLSerializeData* data, IPoint* from, IPoint* to, ComPtr<ISegment>& made) = 0;
  // The held segment as interface I; E_FAIL with an error record when none is held or it is
  // of another kind.
  template <class I>
  HRESULT Held(ComPtr<I>& out);
  // The point of the named element: a missing element fails the read, an object that is no
  // point is refused.
  HRESULT ReadPoint(IXMLSerializeData* data, BSTR name, ComPtr<IPoint>& point);
  ISegment* m_segment = nullptr;
};

#define VX_DECLARE_XML_SEGMENT(Name, KindType, Type)                                                    \
  class Name final : public XMLSegment {                                                               \
   public:                                                                                             \
    explicit Name(IUnknown* outer) : XMLSegment(outer) {}                                              \
    const wchar_t* GetClassNameW() override { return L"" #Name; }                                      \
    HRESULT GetCLSID(CLSID* out) override {                                                            \
      if (!out) return E_POINTER;                                                                      \
      *out = CLSID_##Name;                                                                             \
      return S_OK;                                                                                     \
    }                                                                                                  \
                                                                                                       \
   protected:                                                                                          \
    kovaGeometryType Kind() const override { return KindType; }                                        \
    BSTR TypeName() const override { return Type; }                                                    \
    HRESULT WriteRest(IXMLSerializeData* data) override;                                               \
    HRESULT ReadRest(IXMLSerializeData* data, IPoint* from, IPoint* to, ComPtr<ISegment>& made) override; \
  };

VX_DECLARE_XML_SEGMENT(XMLLine, kovaGeometryLine, c_bstr_xml_type_Line)
VX_DECLARE_XML_SEGMENT(XMLCircularArc, kovaGeometryCircularArc, c_bstr_xml_type_CircularArc)
VX_DECLARE_XML_SEGMENT(XMLEllipticArc, kovaGeometryEllipticArc, c_bstr_xml_type_EllipticArc)
VX_DECLARE_XML_SEGMENT(XMLBezierCurve, kovaGeometryBezier3Curve, c_bstr_xml_type_BezierCurve)
#undef VX_DECLARE_XML_SEGMENT

}  // namespace KOVA
