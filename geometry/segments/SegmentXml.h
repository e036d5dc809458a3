// The XML forms of the segments. A segment has no XML form of its own: a small serializer
// object holds it, writes it as the elements of its kind and, reading, builds a new segment of
// that kind. The path wraps each segment in the serializer of its kind inside its segment
// array.
#pragma once

#include "framework/Unknown.h"
#include "vexa/segments.h"
#include "vexa/xml.h"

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

  HRESULT get_MinNamespaceSupported(BSTR* ns) override;
  HRESULT putref_Segment(ISegment* segment) override;
  HRESULT get_Segment(ISegment** segment) override;

  // The serializer of a segment's kind (by its geometry type), holding the segment; null for
  // a kind without an XML form. One reference, the caller's.
  static IXMLSerialize* s_SerializerFor(ISegment* segment);

 protected:
  // Sets the type name and namespace and writes "FromPoint" and "ToPoint".
  HRESULT WriteEnds(IXMLSerializeData* data, BSTR typeName);
  // The held segment as interface I; E_FAIL with an error record when none is held or it is
  // of another kind.
  template <class I>
  HRESULT Held(ComPtr<I>& out);
  // The point of the named element: a missing element fails the read, an object that is no
  // point is refused.
  HRESULT ReadPoint(IXMLSerializeData* data, BSTR name, ComPtr<IPoint>& point);
  // Takes a segment that was read whole in place of the held one.
  void Keep(ISegment* made);

  ISegment* m_segment = nullptr;
};

#define VX_DECLARE_XML_SEGMENT(Name)                                    \
  class Name final : public XMLSegment {                               \
   public:                                                             \
    explicit Name(IUnknown* outer) : XMLSegment(outer) {}              \
    const wchar_t* GetClassNameW() override { return L"" #Name; }      \
    HRESULT GetCLSID(CLSID* out) override;                             \
    HRESULT Serialize(IXMLSerializeData* data) override;               \
    HRESULT Deserialize(IXMLSerializeData* data) override;             \
  };

VX_DECLARE_XML_SEGMENT(XMLLine)
VX_DECLARE_XML_SEGMENT(XMLCircularArc)
VX_DECLARE_XML_SEGMENT(XMLEllipticArc)
VX_DECLARE_XML_SEGMENT(XMLBezierCurve)
#undef VX_DECLARE_XML_SEGMENT

}  // namespace KOVA
