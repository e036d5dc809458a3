// The segment serializers. Reading builds the new segment aside and takes it only when every
// element was read, so a malformed element leaves the serializer holding what it held.
#include "geometry/segments/SegmentXml.h"

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "obcore/obcore.h"
#include "vexa/arrays.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/clsid.h"
#include "vexa/ellipticarc.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgNoPointArray = 479;
constexpr unsigned short c_msgMissingInterface = 60325;

// A new, empty segment of class T; one reference, the caller's.
template <class T>
ComPtr<ISegment> NewSegment() {
  ComPtr<ISegment> s;
  s.Attach(static_cast<ITopologicalSegment2*>(new T(static_cast<IUnknown*>(nullptr))));
  return s;
}

ComPtr<IPoint> NewPoint() {
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  return p;
}

HRESULT ReadBoolean(IXMLSerializeData* data, BSTR name, VARIANT_BOOL* value) {
  LONG index = -1;
  data->FindElement(name, &index);
  return data->ReadBooleanElement(index, value);
}

HRESULT ReadDouble(IXMLSerializeData* data, BSTR name, double* value) {
  LONG index = -1;
  data->FindElement(name, &index);
  return data->ReadDoubleElement(index, value);
}

HRESULT WritePoint(IXMLSerializeData* data, BSTR name, IPoint* point) { return data->WriteObjectElement(name, point); }

}  // namespace

// ---- XMLSegment ---------------------------------------------------------------------------

XMLSegment::~XMLSegment() {
  if (m_segment) m_segment->Release();
}

HRESULT XMLSegment::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<IXMLSerialize, IXMLVersionSupport, IXMLSerializeImpl>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT XMLSegment::get_MinNamespaceSupported(BSTR* ns) {
  if (!ns) return E_POINTER;
  return vxGuard(this, IID_IXMLVersionSupport, [&]() -> HRESULT {
    *ns = SysAllocString(c_xml_ns_kova_90);
    return *ns ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT XMLSegment::putref_Segment(ISegment* segment) {
  if (segment != m_segment) {
    if (segment) segment->AddRef();
    if (m_segment) m_segment->Release();
    m_segment = segment;
  }
  return S_OK;
}

HRESULT XMLSegment::get_Segment(ISegment** segment) {
  if (!segment) return E_POINTER;
  *segment = m_segment;
  if (m_segment) m_segment->AddRef();
  return S_OK;
}

template <class I>
HRESULT XMLSegment::Held(ComPtr<I>& out) {
  if (m_segment && SUCCEEDED(out.QueryFrom(m_segment))) return S_OK;
  return Error(E_FAIL, c_msgWrongSegmentKind, 0, IID_IXMLSerialize);
}

HRESULT XMLSegment::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    kovaGeometryType type = kovaGeometryNull;
    if (m_segment) m_segment->get_GeometryType(&type);
    if (type != Kind()) return Error(E_FAIL, c_msgWrongSegmentKind, 0, IID_IXMLSerialize);
    HRESULT hr = data->SetTypeName(TypeName());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(c_bstr_xml_ns_kova);
    if (FAILED(hr)) return hr;
    ComPtr<IPoint> from, to;
    if (FAILED(hr = m_segment->get_FromPoint(from.Address()))) return hr;
    if (FAILED(hr = WritePoint(data, c_bstr_xml_element_FromPoint, from.Get()))) return hr;
    if (FAILED(hr = m_segment->get_ToPoint(to.Address()))) return hr;
    if (FAILED(hr = WritePoint(data, c_bstr_xml_element_ToPoint, to.Get()))) return hr;
    hr = WriteRest(data);
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT XMLSegment::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    ComPtr<IPoint> from, to;
    HRESULT hr = ReadPoint(data, c_bstr_xml_element_FromPoint, from);
    if (SUCCEEDED(hr)) hr = ReadPoint(data, c_bstr_xml_element_ToPoint, to);
    ComPtr<ISegment> made;
    if (SUCCEEDED(hr)) hr = ReadRest(data, from.Get(), to.Get(), made);
    if (FAILED(hr)) return hr;
    putref_Segment(made.Get());
    return S_OK;
  });
}

HRESULT XMLSegment::ReadPoint(IXMLSerializeData* data, BSTR name, ComPtr<IPoint>& point) {
  LONG index = -1;
  data->FindElement(name, &index);
  ComPtr<IUnknown> object;
  HRESULT hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_Point, object.Address());
  if (FAILED(hr)) return hr;
  if (!object || FAILED(point.QueryFrom(object.Get())))
    return Error(E_NOINTERFACE, c_msgMissingInterface, 0, IID_IXMLSerialize);
  return S_OK;
}

IXMLSerialize* XMLSegment::s_SerializerFor(ISegment* segment) {
  kovaGeometryType type = kovaGeometryNull;
  segment->get_GeometryType(&type);
  XMLSegment* s = nullptr;
  switch (type) {
    case kovaGeometryLine: s = new XMLLine(nullptr); break;
    case kovaGeometryCircularArc: s = new XMLCircularArc(nullptr); break;
    case kovaGeometryEllipticArc: s = new XMLEllipticArc(nullptr); break;
    case kovaGeometryBezier3Curve: s = new XMLBezierCurve(nullptr); break;
    default: return nullptr;
  }
  s->putref_Segment(segment);
  return static_cast<IXMLSerialize*>(s);
}

// ---- XMLLine --------------------------------------------------------------------------------

HRESULT XMLLine::WriteRest(IXMLSerializeData*) { return S_OK; }

HRESULT XMLLine::ReadRest(IXMLSerializeData*, IPoint* from, IPoint* to, ComPtr<ISegment>& made) {
  made = NewSegment<Line>();
  HRESULT hr = made->put_FromPoint(from);
  return FAILED(hr) ? hr : made->put_ToPoint(to);
}

// ---- XMLCircularArc ---------------------------------------------------------------------------

HRESULT XMLCircularArc::WriteRest(IXMLSerializeData* data) {
  ComPtr<ICircularArc> arc;
  HRESULT hr = Held(arc);
  if (FAILED(hr)) return hr;
  ComPtr<IPoint> center;
  if (FAILED(hr = arc->get_CenterPoint(center.Address()))) return hr;
  if (FAILED(hr = WritePoint(data, c_bstr_xml_element_CenterPoint, center.Get()))) return hr;
  VARIANT_BOOL isPoint = VARIANT_FALSE;
  arc->get_IsPoint(&isPoint);
  if (isPoint) {
    double fromAngle = 0.0, toAngle = 0.0;
    arc->get_FromAngle(&fromAngle);
    arc->get_ToAngle(&toAngle);
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_FromAngle, fromAngle))) return hr;
    return data->WriteDoubleElement(c_bstr_xml_element_ToAngle, toAngle);
  }
  // An empty arc and a line answer no orientation: they write false.
  VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE, line = VARIANT_FALSE;
  if (arc->get_IsCounterClockwise(&ccw) != S_OK) ccw = VARIANT_FALSE;
  if (arc->get_IsMinor(&minor) != S_OK) minor = VARIANT_FALSE;
  if (FAILED(arc->get_IsLine(&line))) line = VARIANT_FALSE;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_IsCounterClockwise, ccw))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_IsMinor, minor))) return hr;
  return data->WriteBooleanElement(c_bstr_xml_element_IsLine, line);
}

HRESULT XMLCircularArc::ReadRest(IXMLSerializeData* data, IPoint* from, IPoint* to, ComPtr<ISegment>& made) {
  ComPtr<IPoint> center;
  HRESULT hr = ReadPoint(data, c_bstr_xml_element_CenterPoint, center);
  if (FAILED(hr)) return hr;
  made = NewSegment<Arc>();
  ComPtr<ICircularArc> arc;
  ComPtr<IConstructCircularArc> construct;
  arc.QueryFrom(made.Get());
  construct.QueryFrom(made.Get());
  LONG index = -1;
  if (data->FindElement(c_bstr_xml_element_IsCounterClockwise, &index) == S_OK) {
    // Missing flags read as false: a writer always writes them.
    VARIANT_BOOL ccw = VARIANT_FALSE, line = VARIANT_FALSE;
    if (FAILED(data->ReadBooleanElement(index, &ccw))) ccw = VARIANT_FALSE;
    if (FAILED(ReadBoolean(data, c_bstr_xml_element_IsLine, &line))) line = VARIANT_FALSE;
    return line ? construct->ConstructEndPointsChordHeight(from, to, ccw, 0.0)
                : arc->PutCoords(center.Get(), from, to, ccw ? kovaArcCounterClockwise : kovaArcClockwise);
  }
  // An arc that is a point: its angles around the center, radius 0, and the ends' values.
  double fromAngle = 0.0, toAngle = 0.0;
  if (FAILED(hr = ReadDouble(data, c_bstr_xml_element_FromAngle, &fromAngle))) return hr;
  if (FAILED(hr = ReadDouble(data, c_bstr_xml_element_ToAngle, &toAngle))) return hr;
  arc->PutCoordsByAngle(center.Get(), fromAngle, toAngle - fromAngle, 0.0);
  _kovaPointAttributes fromValues{}, toValues{};
  ComPtr<IPointAttributes> fa, ta;
  if (SUCCEEDED(fa.QueryFrom(from)) && SUCCEEDED(ta.QueryFrom(to))) {
    fa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &fromValues);
    ta->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &toValues);
    made->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &fromValues, &toValues);
  }
  return S_OK;
}

// ---- XMLEllipticArc ---------------------------------------------------------------------------

HRESULT XMLEllipticArc::WriteRest(IXMLSerializeData* data) {
  ComPtr<IEllipticArc> arc;
  HRESULT hr = Held(arc);
  if (SUCCEEDED(hr)) hr = data->WriteBooleanElement(c_bstr_xml_element_EllipseStd, VARIANT_FALSE);
  if (FAILED(hr)) return hr;
  ComPtr<IPoint> center = NewPoint(), from = NewPoint(), to = NewPoint();
  double rotation = 0.0, ratio = 0.0;
  VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
  hr = arc->QueryCoords(VARIANT_FALSE, center.Get(), from.Get(), to.Get(), &rotation, &ratio, &ccw, &minor);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WritePoint(data, c_bstr_xml_element_CenterPoint, center.Get()))) return hr;
  if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_Rotation, rotation))) return hr;
  if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_MinorMajorRatio, ratio))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_IsCounterClockwise, ccw))) return hr;
  return data->WriteBooleanElement(c_bstr_xml_element_IsMinor, minor);
}

HRESULT XMLEllipticArc::ReadRest(IXMLSerializeData* data, IPoint* from, IPoint* to, ComPtr<ISegment>& made) {
  // A missing or unreadable flag is the general form, which the writer always uses.
  VARIANT_BOOL ellipseStd = VARIANT_FALSE, ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
  if (FAILED(ReadBoolean(data, c_bstr_xml_element_EllipseStd, &ellipseStd))) ellipseStd = VARIANT_FALSE;
  ComPtr<IPoint> center;
  double rotation = 0.0, ratio = 0.0;
  HRESULT hr;
  if (FAILED(hr = ReadPoint(data, c_bstr_xml_element_CenterPoint, center)) ||
      FAILED(hr = ReadDouble(data, c_bstr_xml_element_Rotation, &rotation)) ||
      FAILED(hr = ReadDouble(data, c_bstr_xml_element_MinorMajorRatio, &ratio)) ||
      FAILED(hr = ReadBoolean(data, c_bstr_xml_element_IsCounterClockwise, &ccw)) ||
      FAILED(hr = ReadBoolean(data, c_bstr_xml_element_IsMinor, &minor)))
    return hr;
  made = NewSegment<EllipticArc>();
  ComPtr<IEllipticArc> arc;
  arc.QueryFrom(made.Get());
  hr = arc->PutCoords(ellipseStd, center.Get(), from, to, rotation, ratio,
                      ccw ? kovaArcCounterClockwise : kovaArcClockwise);
  if (FAILED(hr)) return hr;
  arc->put_IsMinor(minor);
  return S_OK;
}

// ---- XMLBezierCurve ---------------------------------------------------------------------------

HRESULT XMLBezierCurve::WriteRest(IXMLSerializeData* data) {
  ComPtr<IBezierCurve> curve;
  HRESULT hr = Held(curve);
  if (FAILED(hr)) return hr;
  LONG degree = 0;
  curve->get_Degree(&degree);
  if (FAILED(hr = data->WriteIntegerElement(c_bstr_xml_element_Degree, degree))) return hr;
  ComPtr<IPointArray> inner;
  if (FAILED(hr = inner.CreateInstance(CLSID_PointArray))) return hr;
  for (LONG i = 1; i < degree; ++i) {
    ComPtr<IPoint> p = NewPoint();
    curve->QueryCoord(i, p.Get());
    if (FAILED(hr = inner->Add(p.Get()))) return hr;
  }
  return data->WriteObjectElement(c_bstr_xml_element_ControlPoints, inner.Get());
}

HRESULT XMLBezierCurve::ReadRest(IXMLSerializeData* data, IPoint* from, IPoint* to, ComPtr<ISegment>& made) {
  LONG index = -1, degree = 0;
  data->FindElement(c_bstr_xml_element_Degree, &index);
  HRESULT hr = data->ReadIntegerElement(index, &degree);
  if (FAILED(hr)) return hr;
  index = -1;
  data->FindElement(c_bstr_xml_element_ControlPoints, &index);
  ComPtr<IUnknown> object;
  hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_element_ControlPoints, object.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IPointArray> inner;
  if (!object || FAILED(inner.QueryFrom(object.Get()))) return Error(E_FAIL, c_msgNoPointArray, 0, IID_IXMLSerialize);
  made = NewSegment<BezierCurve>();
  ComPtr<IBezierCurve> curve;
  curve.QueryFrom(made.Get());
  if (FAILED(hr = made->put_FromPoint(from)) || FAILED(hr = made->put_ToPoint(to))) return hr;
  // The library's curves are cubic: control points 1 and 2 are all there is to set.
  LONG count = 0;
  inner->get_Count(&count);
  for (LONG i = 0; i < count && i < 2; ++i) {
    ComPtr<IPoint> p;
    if (SUCCEEDED(inner->get_Element(i, p.Address())) && p) curve->PutCoord(i + 1, p.Get());
  }
  return S_OK;
}

}  // namespace KOVA
