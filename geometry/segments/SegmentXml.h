// The XML forms of the segments. A segment has no XML form of its own: a small serializer
// object holds it, writes it as the elements of its kind and, reading, builds a new segment of
// that kind. The path wraps each segment in the serializer of its kind inside its segment
// array.
#pragma once

#include <vector>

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
  // The segment a reader builds from what is written for segment (a line: the segment itself);
  // a failure when the segment has no form that reads back.
  static HRESULT s_AsRead(ISegment* segment, bool withReference, ComPtr<ISegment>& asRead);
  // Whether two points write the same elements: coordinates, awareness and attribute values
  // (NaN alike), spatial reference.
  static bool s_WriteAlike(IPoint* a, IPoint* b);

  // What the XML form of a segment carries, as values: the ends, then what each kind adds.
  // Points are the objects written (and, for the reader's construction, read back).
  struct Form {
    ComPtr<IPoint> from, to, center;
    std::vector<ComPtr<IPoint>> controls;  // a Bezier curve's inner control points
    LONG degree = 0;
    bool byAngles = false;  // a circular arc that is a point: its angles instead of its flags
    double fromAngle = 0.0, toAngle = 0.0, rotation = 0.0, ratio = 0.0;
    double centralAngle = 0.0;  // compared, not written: the sweep the angles stand for
    VARIANT_BOOL ellipseStd = VARIANT_FALSE, ccw = VARIANT_FALSE, minor = VARIANT_FALSE, line = VARIANT_FALSE;
  };

 protected:
  virtual kovaGeometryType Kind() const = 0;
  virtual BSTR TypeName() const = 0;
  // The values the writer takes from a segment of the kind (points with their spatial
  // reference only when withReference).
  virtual HRESULT Take(ISegment* segment, bool withReference, Form& form) = 0;
  // The segment the reader builds from the values; a failure when they make none that can be
  // written again.
  virtual HRESULT Build(const Form& form, ComPtr<ISegment>& made) = 0;
  // The elements after "FromPoint" and "ToPoint", written and read.
  virtual HRESULT WriteRest(IXMLSerializeData* data, const Form& form) = 0;
  virtual HRESULT ReadRest(IXMLSerializeData* data, Form& form) = 0;
  // Whether reading may change what was written (a recomputed value, a normalized flag), and
  // the number of forms that may stand for one segment, made in turn by Vary (false: none for
  // this variant); variant 0 is the form as taken.
  virtual bool Recomputes() const { return false; }
  virtual int Variants() const { return 1; }
  virtual bool Vary(Form& /*form*/, int variant) const { return variant == 0; }
  // Whether the segment read (asRead) is the curve held, where the form may not say it.
  virtual bool Faithful(ISegment* /*held*/, ISegment* /*asRead*/) const { return true; }
  // The point of the named element: a missing element fails the read, an object that is no
  // point is refused.
  HRESULT ReadPoint(IXMLSerializeData* data, BSTR name, ComPtr<IPoint>& point);
  // The values to write for the held segment: those from which the reader builds a segment
  // that gives the same values again, so that what is written reads back to what writes it.
  // asRead, when given, receives the segment the reader builds (the held one for a kind whose
  // reading rebuilds nothing).
  HRESULT Settle(bool withReference, Form& form, ComPtr<ISegment>* asRead = nullptr);
  ISegment* m_segment = nullptr;
};

#define VX_DECLARE_XML_SEGMENT(Name, KindType, Type, Extra)                                            \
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
    HRESULT Take(ISegment* segment, bool withReference, Form& form) override;                          \
    HRESULT Build(const Form& form, ComPtr<ISegment>& made) override;                                  \
    HRESULT WriteRest(IXMLSerializeData* data, const Form& form) override;                             \
    HRESULT ReadRest(IXMLSerializeData* data, Form& form) override;                                    \
    Extra                                                                                              \
  };

#define VX_XML_SEGMENT_RECOMPUTES \
  bool Recomputes() const override { return true; }
#define VX_XML_SEGMENT_VARIES(count)                    \
  bool Recomputes() const override { return true; }     \
  int Variants() const override { return count; }       \
  bool Vary(Form& form, int variant) const override;

VX_DECLARE_XML_SEGMENT(XMLLine, kovaGeometryLine, c_bstr_xml_type_Line, )
// Reading moves a centre that is not equidistant from the ends and decides the minor flag anew;
// a line arc without length reads back only as the arc that is a point, and the sweep of an arc
// that is a point is the difference of its written angles.
VX_DECLARE_XML_SEGMENT(XMLCircularArc, kovaGeometryCircularArc, c_bstr_xml_type_CircularArc, VX_XML_SEGMENT_VARIES(3))
// Reading sets the orientation and then the size, which may turn the orientation over.
VX_DECLARE_XML_SEGMENT(XMLEllipticArc, kovaGeometryEllipticArc, c_bstr_xml_type_EllipticArc,
                       VX_XML_SEGMENT_VARIES(4) bool Faithful(ISegment* held, ISegment* asRead) const override;)
VX_DECLARE_XML_SEGMENT(XMLBezierCurve, kovaGeometryBezier3Curve, c_bstr_xml_type_BezierCurve, VX_XML_SEGMENT_RECOMPUTES)
#undef VX_XML_SEGMENT_RECOMPUTES
#undef VX_XML_SEGMENT_VARIES
#undef VX_DECLARE_XML_SEGMENT

}  // namespace KOVA
