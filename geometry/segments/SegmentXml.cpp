// The segment serializers. Reading builds the new segment aside and takes it only when every
// element was read, so a malformed element leaves the serializer holding what it held.
#include "geometry/segments/SegmentXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "framework/NumericConstants.h"
#include "geometry/formats/ShapeBuffer.h"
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
constexpr unsigned short c_msgNoXmlForm = 61180;
const double c_NaN = NumericConstants::TheNaN;
constexpr double c_Pi = 3.14159265358979323846;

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

WKSPoint CoordsOf(IPoint* point) {
  WKSPoint p{c_NaN, c_NaN};
  ErrorRecordScope keep;  // an empty point answers NaN, which is what is asked here
  point->QueryCoords(&p.X, &p.Y);
  return p;
}

// The point as the XML form carries it: an M without a value as NaN, its spatial reference
// only when the form writes it.
HRESULT Written(ComPtr<IPoint>& point, bool withReference) {
  if (!point) return E_POINTER;
  ComPtr<IAttributeAwareness> aware;
  LONG mask = 0;
  if (SUCCEEDED(aware.QueryFrom(point.Get()))) aware->get_AttributeAwareness(&mask);
  if (mask & kovaAttrM) {
    double m = c_NaN;
    ErrorRecordScope keep;
    if (SUCCEEDED(point->get_M(&m)) && m == Shape::c_NoDataValue) point->put_M(c_NaN);
  }
  return withReference ? S_OK : point->putref_SpatialReference(nullptr);
}

HRESULT TakeEnds(ISegment* segment, bool withReference, XMLSegment::Form& form) {
  HRESULT hr = segment->get_FromPoint(form.from.Address());
  if (SUCCEEDED(hr)) hr = Written(form.from, withReference);
  if (SUCCEEDED(hr)) hr = segment->get_ToPoint(form.to.Address());
  if (SUCCEEDED(hr)) hr = Written(form.to, withReference);
  return hr;
}

// Two doubles that the form writes alike: equal, or both NaN.
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

// Two points that write the same elements.
bool SamePoint(IPoint* a, IPoint* b) {
  if (!a || !b) return a == b;
  ErrorRecordScope keep;
  _kovaPointAttributes pa{}, pb{};
  ComPtr<IPointAttributes> qa, qb;
  if (FAILED(qa.QueryFrom(a)) || FAILED(qb.QueryFrom(b))) return false;
  qa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &pa);
  qb->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &pb);
  const WKSPoint ca = CoordsOf(a), cb = CoordsOf(b);
  ComPtr<ISpatialReference> ra, rb;
  a->get_SpatialReference(ra.Address());
  b->get_SpatialReference(rb.Address());
  if (!SameValue(ca.X, cb.X) || !SameValue(ca.Y, cb.Y) || pa.awareness != pb.awareness || ra.Get() != rb.Get())
    return false;
  return (!(pa.awareness & kovaAttrZ) || SameValue(pa.z, pb.z)) && (!(pa.awareness & kovaAttrM) || SameValue(pa.m, pb.m)) &&
         (!(pa.awareness & kovaAttrPointID) || pa.id == pb.id);
}

bool SameForm(const XMLSegment::Form& a, const XMLSegment::Form& b) {
  if (!SamePoint(a.from.Get(), b.from.Get()) || !SamePoint(a.to.Get(), b.to.Get()) ||
      !SamePoint(a.center.Get(), b.center.Get()) || a.controls.size() != b.controls.size() || a.degree != b.degree ||
      a.byAngles != b.byAngles || !SameValue(a.fromAngle, b.fromAngle) || !SameValue(a.toAngle, b.toAngle) ||
      !SameValue(a.centralAngle, b.centralAngle) ||
      !SameValue(a.rotation, b.rotation) || !SameValue(a.ratio, b.ratio) || a.ellipseStd != b.ellipseStd ||
      a.ccw != b.ccw || a.minor != b.minor || a.line != b.line)
    return false;
  for (size_t i = 0; i < a.controls.size(); ++i)
    if (!SamePoint(a.controls[i].Get(), b.controls[i].Get())) return false;
  return true;
}

// Whether c is as far from both ends as a rounding of the coordinates to nine digits allows.
// Put anew, such a centre moves by that difference times the radius over the chord: far, for
// an arc of nearly a full turn between ends close together.
bool Equidistant(const WKSPoint& c, const WKSPoint& from, const WKSPoint& to) {
  const double df = std::hypot(from.X - c.X, from.Y - c.Y), dt = std::hypot(to.X - c.X, to.Y - c.Y);
  const double scale = std::max({std::fabs(c.X), std::fabs(c.Y), std::fabs(from.X), std::fabs(from.Y),
                                 std::fabs(to.X), std::fabs(to.Y), df, dt});
  return std::isfinite(scale) && std::fabs(df - dt) <= 1e-9 * scale;
}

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


HRESULT XMLSegment::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    kovaGeometryType type = kovaGeometryNull;
    if (m_segment) m_segment->get_GeometryType(&type);
    if (type != Kind()) return Error(E_FAIL, c_msgWrongSegmentKind, 0, IID_IXMLSerialize);
    HRESULT hr = data->SetTypeName(TypeName());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(c_bstr_xml_ns_kova);
    if (FAILED(hr)) return hr;
    // The points are read back with a spatial reference only when they are written with one.
    VARIANT_BOOL noReference = VARIANT_FALSE;
    data->GetSerializeFlag(c_bstr_xml_serialize_NoSpatialReference, &noReference);
    Form form;
    if (FAILED(hr = Settle(noReference == VARIANT_FALSE, form))) return hr;
    if (FAILED(hr = WritePoint(data, c_bstr_xml_element_FromPoint, form.from.Get()))) return hr;
    if (FAILED(hr = WritePoint(data, c_bstr_xml_element_ToPoint, form.to.Get()))) return hr;
    hr = WriteRest(data, form);
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT XMLSegment::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    Form form;
    HRESULT hr = ReadPoint(data, c_bstr_xml_element_FromPoint, form.from);
    if (SUCCEEDED(hr)) hr = ReadPoint(data, c_bstr_xml_element_ToPoint, form.to);
    if (SUCCEEDED(hr)) hr = ReadRest(data, form);
    ComPtr<ISegment> made;
    if (SUCCEEDED(hr)) hr = Build(form, made);
    if (FAILED(hr)) return hr;
    // The segment read is one that reads back as itself: where the values read make one that
    // writes other values (an angle the form cannot carry), the segment those read back to.
    ComPtr<ISegment> held(m_segment);
    ComPtr<ISpatialReference> pointReference;
    form.from->get_SpatialReference(pointReference.Address());
    putref_Segment(made.Get());
    Form settled;
    ComPtr<ISegment> asRead;
    hr = Settle(pointReference.Get() != nullptr, settled, &asRead);
    putref_Segment(SUCCEEDED(hr) ? asRead.Get() : held.Get());
    return FAILED(hr) ? hr : S_OK;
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

// The reader's construction takes the written values as they are; the path that reads the
// segment then gives it its own awareness and spatial reference, which the held segment has.
// The values written are the first form (of those that say one segment in several ways, an
// orientation that reading turns over) from which the reader rebuilds a segment with the held
// segment's values. Where none does (a center recomputed), the values of the segment as it is
// read are taken instead, as the next writer would take them, until some form reproduces
// them: what is written then reads back to a segment that writes the very same form.
HRESULT XMLSegment::Settle(bool withReference, Form& form, ComPtr<ISegment>* asRead) {
  if (asRead) *asRead = m_segment;
  HRESULT hr = Take(m_segment, withReference, form);
  if (FAILED(hr) || !Recomputes()) return hr;
  ComPtr<IAttributeAwareness> heldAwareness;
  LONG awareness = 0;
  if (SUCCEEDED(heldAwareness.QueryFrom(m_segment))) heldAwareness->get_AttributeAwareness(&awareness);
  ComPtr<ISpatialReference> reference;
  m_segment->get_SpatialReference(reference.Address());
  ComPtr<ISegment> settled;
  constexpr int c_rounds = 4;
  for (int round = 0; round < c_rounds && !settled; ++round) {
    ComPtr<ISegment> rebuilt;
    HRESULT firstFailure = S_OK;
    for (int variant = 0; variant < Variants(); ++variant) {
      Form candidate = form;
      if (!Vary(candidate, variant)) continue;
      ComPtr<ISegment> built;
      hr = Build(candidate, built);
      if (SUCCEEDED(hr)) {
        ComPtr<IAttributeAwareness> builtAwareness;
        if (SUCCEEDED(builtAwareness.QueryFrom(built.Get()))) hr = builtAwareness->put_AttributeAwareness(awareness);
        if (SUCCEEDED(hr)) hr = built->putref_SpatialReference(reference.Get());
      }
      if (FAILED(hr)) {
        if (firstFailure == S_OK) firstFailure = hr;
        continue;
      }
      Form back;
      if (FAILED(hr = Take(built.Get(), withReference, back))) return hr;
      if (SameForm(back, form)) {
        settled = built;
        form = std::move(candidate);
        break;
      }
      if (!rebuilt) rebuilt = built;
    }
    if (settled) break;
    // No form of these values can be read: the segment has no XML form.
    if (!rebuilt) return firstFailure;
    if (FAILED(hr = Take(rebuilt.Get(), withReference, form))) return hr;
    if (round + 1 == c_rounds) settled = rebuilt;
  }
  // A form that reads back as another curve is none: the writer refuses what it cannot say.
  if (!Faithful(m_segment, settled.Get())) return Error(VX_E_BAD_VALUE, c_msgNoXmlForm, 0, IID_IXMLSerialize);
  if (asRead) *asRead = settled;
  return S_OK;
}

bool XMLSegment::s_WriteAlike(IPoint* a, IPoint* b) { return SamePoint(a, b); }

HRESULT XMLSegment::s_AsRead(ISegment* segment, bool withReference, ComPtr<ISegment>& asRead) {
  ComPtr<IXMLSerialize> serializer;
  serializer.Attach(s_SerializerFor(segment));
  if (!serializer) {
    asRead = segment;
    return S_OK;
  }
  Form form;
  return static_cast<XMLSegment*>(serializer.Get())->Settle(withReference, form, &asRead);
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

HRESULT XMLLine::Take(ISegment* segment, bool withReference, Form& form) {
  return TakeEnds(segment, withReference, form);
}

HRESULT XMLLine::Build(const Form& form, ComPtr<ISegment>& made) {
  made = NewSegment<Line>();
  HRESULT hr = made->put_FromPoint(form.from.Get());
  return FAILED(hr) ? hr : made->put_ToPoint(form.to.Get());
}

HRESULT XMLLine::WriteRest(IXMLSerializeData*, const Form&) { return S_OK; }
HRESULT XMLLine::ReadRest(IXMLSerializeData*, Form&) { return S_OK; }

// ---- XMLCircularArc ---------------------------------------------------------------------------

HRESULT XMLCircularArc::Take(ISegment* segment, bool withReference, Form& form) {
  ComPtr<ICircularArc> arc;
  if (!segment || FAILED(arc.QueryFrom(segment))) return Error(E_FAIL, c_msgWrongSegmentKind, 0, IID_IXMLSerialize);
  // The flags first: refreshing the angles may move the to point onto the from point.
  VARIANT_BOOL isPoint = VARIANT_FALSE;
  arc->get_IsPoint(&isPoint);
  form.byAngles = isPoint != VARIANT_FALSE;
  if (form.byAngles) {
    arc->get_FromAngle(&form.fromAngle);
    arc->get_ToAngle(&form.toAngle);
    arc->get_CentralAngle(&form.centralAngle);
  } else {
    // An empty arc and a line answer no orientation: they write false.
    if (arc->get_IsCounterClockwise(&form.ccw) != S_OK) form.ccw = VARIANT_FALSE;
    if (arc->get_IsMinor(&form.minor) != S_OK) form.minor = VARIANT_FALSE;
    if (FAILED(arc->get_IsLine(&form.line))) form.line = VARIANT_FALSE;
  }
  // A line arc has no center: its element is written empty, and reading does not use it.
  HRESULT hr = arc->get_CenterPoint(form.center.Address());
  if (SUCCEEDED(hr) && form.center) hr = Written(form.center, withReference);
  if (SUCCEEDED(hr)) hr = TakeEnds(segment, withReference, form);
  if (FAILED(hr) || form.byAngles || form.line) return hr;
  // Ends that coincide stand, in the flags' form, for a full circle. An arc of less than a half
  // turn between them (no sweep at all, or a rounding of one) is the point there, which the
  // form of an arc that is a point carries: about that point, radius 0.
  const WKSPoint f = CoordsOf(form.from.Get()), t = CoordsOf(form.to.Get());
  double sweep = 0.0;
  if (f.X == t.X && f.Y == t.Y && arc->get_CentralAngle(&sweep) == S_OK && std::fabs(sweep) < c_Pi) {
    form.center = NewPoint();
    form.center->PutCoords(f.X, f.Y);
    form.byAngles = true;
    form.fromAngle = form.toAngle = form.centralAngle = 0.0;
    form.ccw = form.minor = VARIANT_FALSE;
  }
  return S_OK;
}

bool XMLCircularArc::Vary(Form& form, int variant) const {
  if (variant == 0) return true;
  if (variant == 2) {
    // The to angle answered lies within a half turn of zero, so that the difference the reader
    // takes for the sweep may turn the other way: the to angle reached over the sweep instead.
    if (!form.byAngles) return false;
    form.toAngle = form.fromAngle + form.centralAngle;
    return true;
  }
  // A line arc whose ends coincide is a point, which the line's construction refuses: the arc
  // that is a point there stands for it.
  if (form.byAngles || !form.line || !form.from || !form.to) return false;
  const WKSPoint f = CoordsOf(form.from.Get()), t = CoordsOf(form.to.Get());
  if (!(f.X == t.X && f.Y == t.Y)) return false;
  form.center = NewPoint();
  form.center->PutCoords(f.X, f.Y);
  form.byAngles = true;
  form.fromAngle = form.toAngle = 0.0;
  form.ccw = form.minor = form.line = VARIANT_FALSE;
  return true;
}

HRESULT XMLCircularArc::WriteRest(IXMLSerializeData* data, const Form& form) {
  HRESULT hr = WritePoint(data, c_bstr_xml_element_CenterPoint, form.center.Get());
  if (FAILED(hr)) return hr;
  if (form.byAngles) {
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_FromAngle, form.fromAngle))) return hr;
    return data->WriteDoubleElement(c_bstr_xml_element_ToAngle, form.toAngle);
  }
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_IsCounterClockwise, form.ccw))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_IsMinor, form.minor))) return hr;
  return data->WriteBooleanElement(c_bstr_xml_element_IsLine, form.line);
}

HRESULT XMLCircularArc::ReadRest(IXMLSerializeData* data, Form& form) {
  LONG index = -1;
  form.byAngles = data->FindElement(c_bstr_xml_element_IsCounterClockwise, &index) != S_OK;
  if (!form.byAngles) {
    // Missing flags read as false: a writer always writes them.
    if (FAILED(data->ReadBooleanElement(index, &form.ccw))) form.ccw = VARIANT_FALSE;
    if (FAILED(ReadBoolean(data, c_bstr_xml_element_IsLine, &form.line))) form.line = VARIANT_FALSE;
  }
  // The center of a line arc is not used: its element may be empty, as the writer writes it.
  HRESULT hr;
  if (form.line) {
    LONG at = -1;
    data->FindElement(c_bstr_xml_element_CenterPoint, &at);
    ComPtr<IUnknown> object;
    hr = data->ReadObjectElement(at, c_bstr_xml_ns_kova, c_bstr_xml_type_Point, object.Address());
    if (FAILED(hr)) return hr;
    if (object && FAILED(form.center.QueryFrom(object.Get())))
      return Error(E_NOINTERFACE, c_msgMissingInterface, 0, IID_IXMLSerialize);
    return S_OK;
  }
  if (FAILED(hr = ReadPoint(data, c_bstr_xml_element_CenterPoint, form.center))) return hr;
  if (!form.byAngles) return S_OK;
  if (FAILED(hr = ReadDouble(data, c_bstr_xml_element_FromAngle, &form.fromAngle))) return hr;
  return ReadDouble(data, c_bstr_xml_element_ToAngle, &form.toAngle);
}

HRESULT XMLCircularArc::Build(const Form& form, ComPtr<ISegment>& made) {
  auto* value = new Arc(static_cast<IUnknown*>(nullptr));
  made.Attach(static_cast<ITopologicalSegment2*>(value));
  ComPtr<ICircularArc> arc;
  ComPtr<IConstructCircularArc> construct;
  arc.QueryFrom(made.Get());
  construct.QueryFrom(made.Get());
  HRESULT hr = S_OK;
  if (form.byAngles) {
    // An arc that is a point: its angles around the center, radius 0, and the ends' values.
    // A sweep the arc refuses leaves it empty, which the test below refuses.
    arc->PutCoordsByAngle(form.center.Get(), form.fromAngle, form.toAngle - form.fromAngle, 0.0);
    _kovaPointAttributes fromValues{}, toValues{};
    ComPtr<IPointAttributes> fa, ta;
    if (SUCCEEDED(fa.QueryFrom(form.from.Get())) && SUCCEEDED(ta.QueryFrom(form.to.Get()))) {
      fa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &fromValues);
      ta->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &toValues);
      made->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &fromValues, &toValues);
    }
  } else if (form.line) {
    hr = construct->ConstructEndPointsChordHeight(form.from.Get(), form.to.Get(), form.ccw, 0.0);
  } else {
    hr = arc->PutCoords(form.center.Get(), form.from.Get(), form.to.Get(),
                        form.ccw ? kovaArcCounterClockwise : kovaArcClockwise);
    // The construction puts the center onto the ends' bisector anew, as the crossing of two
    // circles, which rounds afresh each time (near a half circle, far along the bisector). A
    // written center as far from both ends as rounding allows is kept, so that reading what was
    // written gives the same arc.
    ArcImpl& a = value->Value();
    const WKSPoint c = CoordsOf(form.center.Get());
    if (hr == S_OK && !a.IsEmpty() && !a.IsLine() && !a.IsPoint() && Equidistant(c, a.m_from, a.m_to)) {
      a.m_center = c;
      a.m_flags &= ~(ArcImpl::FlagRadiusCached | ArcImpl::FlagAnglesCached);
    }
  }
  if (FAILED(hr)) return hr;
  // What the writer could not write again is no arc read: ends so far apart that the circles'
  // arithmetic fails, a sweep the arc refuses.
  VARIANT_BOOL empty = VARIANT_TRUE;
  made->get_IsEmpty(&empty);
  if (hr != S_OK || empty) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IXMLSerialize);
  return S_OK;
}

// ---- XMLEllipticArc ---------------------------------------------------------------------------

HRESULT XMLEllipticArc::Take(ISegment* segment, bool withReference, Form& form) {
  ComPtr<IEllipticArc> arc;
  if (!segment || FAILED(arc.QueryFrom(segment))) return Error(E_FAIL, c_msgWrongSegmentKind, 0, IID_IXMLSerialize);
  form.center = NewPoint();
  ComPtr<IPoint> from = NewPoint(), to = NewPoint();
  // The general form; its ends are those of the common elements, taken after it, since
  // bringing the parameters up to date may snap the to point.
  HRESULT hr = arc->QueryCoords(VARIANT_FALSE, form.center.Get(), from.Get(), to.Get(), &form.rotation, &form.ratio,
                                &form.ccw, &form.minor);
  if (FAILED(hr)) return hr;
  form.ellipseStd = VARIANT_FALSE;
  if (FAILED(hr = Written(form.center, withReference))) return hr;
  return TakeEnds(segment, withReference, form);
}

bool XMLEllipticArc::Vary(Form& form, int variant) const {
  if (variant & 1) form.ccw = form.ccw ? VARIANT_FALSE : VARIANT_TRUE;
  if (variant & 2) form.minor = form.minor ? VARIANT_FALSE : VARIANT_TRUE;
  return true;
}

// The ellipse's axes follow from its ends, centre and ratio, which is all the form carries; an
// arc whose from point gives no axis (a flat ellipse begun at its centre), or gives it only to
// a rounding the ratio magnifies, reads back as another curve. Points along both are compared
// within 1e-9 of the arc's scale: its size, or its reach from the origin where that is larger
// (coordinates far out round by more than a small arc's size).
bool XMLEllipticArc::Faithful(ISegment* held, ISegment* asRead) const {
  if (!held || !asRead || held == asRead) return true;
  ErrorRecordScope keep;
  ComPtr<IEnvelope> box;
  WKSEnvelope e{};
  if (FAILED(held->get_Envelope(box.Address())) || FAILED(box->QueryCoords(&e.XMin, &e.YMin, &e.XMax, &e.YMax)))
    return true;
  const double reach = std::max({std::fabs(e.XMin), std::fabs(e.YMin), std::fabs(e.XMax), std::fabs(e.YMax)});
  const double scale = std::max({e.XMax - e.XMin, e.YMax - e.YMin, reach});
  if (!std::isfinite(scale)) return true;
  const double tolerance = 1e-9 * scale;
  ComPtr<IPoint> p = NewPoint(), q = NewPoint();
  for (double ratio : {0.125, 0.25, 0.5, 0.75, 0.875}) {
    if (held->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, p.Get()) != S_OK) continue;
    if (asRead->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, q.Get()) != S_OK) return false;
    const WKSPoint a = CoordsOf(p.Get()), b = CoordsOf(q.Get());
    if (!(std::hypot(a.X - b.X, a.Y - b.Y) <= tolerance)) return false;
  }
  return true;
}

HRESULT XMLEllipticArc::WriteRest(IXMLSerializeData* data, const Form& form) {
  HRESULT hr = data->WriteBooleanElement(c_bstr_xml_element_EllipseStd, VARIANT_FALSE);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WritePoint(data, c_bstr_xml_element_CenterPoint, form.center.Get()))) return hr;
  if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_Rotation, form.rotation))) return hr;
  if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_MinorMajorRatio, form.ratio))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_IsCounterClockwise, form.ccw))) return hr;
  return data->WriteBooleanElement(c_bstr_xml_element_IsMinor, form.minor);
}

HRESULT XMLEllipticArc::ReadRest(IXMLSerializeData* data, Form& form) {
  // A missing or unreadable flag is the general form, which the writer always uses.
  if (FAILED(ReadBoolean(data, c_bstr_xml_element_EllipseStd, &form.ellipseStd))) form.ellipseStd = VARIANT_FALSE;
  HRESULT hr;
  if (FAILED(hr = ReadPoint(data, c_bstr_xml_element_CenterPoint, form.center)) ||
      FAILED(hr = ReadDouble(data, c_bstr_xml_element_Rotation, &form.rotation)) ||
      FAILED(hr = ReadDouble(data, c_bstr_xml_element_MinorMajorRatio, &form.ratio)) ||
      FAILED(hr = ReadBoolean(data, c_bstr_xml_element_IsCounterClockwise, &form.ccw)) ||
      FAILED(hr = ReadBoolean(data, c_bstr_xml_element_IsMinor, &form.minor)))
    return hr;
  return S_OK;
}

HRESULT XMLEllipticArc::Build(const Form& form, ComPtr<ISegment>& made) {
  made = NewSegment<EllipticArc>();
  ComPtr<IEllipticArc> arc;
  arc.QueryFrom(made.Get());
  HRESULT hr = arc->PutCoords(form.ellipseStd, form.center.Get(), form.from.Get(), form.to.Get(), form.rotation,
                              form.ratio, form.ccw ? kovaArcCounterClockwise : kovaArcClockwise);
  if (FAILED(hr)) return hr;
  arc->put_IsMinor(form.minor);
  VARIANT_BOOL empty = VARIANT_TRUE;
  made->get_IsEmpty(&empty);
  if (hr != S_OK || empty) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IXMLSerialize);
  return S_OK;
}

// ---- XMLBezierCurve ---------------------------------------------------------------------------

HRESULT XMLBezierCurve::Take(ISegment* segment, bool withReference, Form& form) {
  ComPtr<IBezierCurve> curve;
  if (!segment || FAILED(curve.QueryFrom(segment))) return Error(E_FAIL, c_msgWrongSegmentKind, 0, IID_IXMLSerialize);
  form.degree = 0;
  curve->get_Degree(&form.degree);
  form.controls.clear();
  for (LONG i = 1; i < form.degree; ++i) {
    ComPtr<IPoint> p = NewPoint();
    curve->QueryCoord(i, p.Get());
    form.controls.push_back(p);
  }
  return TakeEnds(segment, withReference, form);
}

HRESULT XMLBezierCurve::WriteRest(IXMLSerializeData* data, const Form& form) {
  HRESULT hr = data->WriteIntegerElement(c_bstr_xml_element_Degree, form.degree);
  if (FAILED(hr)) return hr;
  ComPtr<IPointArray> inner;
  if (FAILED(hr = inner.CreateInstance(CLSID_PointArray))) return hr;
  for (const ComPtr<IPoint>& p : form.controls)
    if (FAILED(hr = inner->Add(p.Get()))) return hr;
  return data->WriteObjectElement(c_bstr_xml_element_ControlPoints, inner.Get());
}

HRESULT XMLBezierCurve::ReadRest(IXMLSerializeData* data, Form& form) {
  LONG index = -1;
  data->FindElement(c_bstr_xml_element_Degree, &index);
  HRESULT hr = data->ReadIntegerElement(index, &form.degree);
  if (FAILED(hr)) return hr;
  index = -1;
  data->FindElement(c_bstr_xml_element_ControlPoints, &index);
  ComPtr<IUnknown> object;
  hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_element_ControlPoints, object.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IPointArray> inner;
  if (!object || FAILED(inner.QueryFrom(object.Get()))) return Error(E_FAIL, c_msgNoPointArray, 0, IID_IXMLSerialize);
  // The library's curves are cubic: control points 1 and 2 are all there is to set.
  LONG count = 0;
  inner->get_Count(&count);
  for (LONG i = 0; i < count && i < 2; ++i) {
    ComPtr<IPoint> p;
    if (SUCCEEDED(inner->get_Element(i, p.Address())) && p) form.controls.push_back(p);
  }
  return S_OK;
}

HRESULT XMLBezierCurve::Build(const Form& form, ComPtr<ISegment>& made) {
  made = NewSegment<BezierCurve>();
  ComPtr<IBezierCurve> curve;
  curve.QueryFrom(made.Get());
  HRESULT hr;
  if (form.controls.size() >= 2) {
    // Both inner points at once: put one at a time, the first would make a closed curve (its
    // ends together) whose other inner point still lies at the ends, which is a point.
    const WKSPoint c[2] = {CoordsOf(form.controls[0].Get()), CoordsOf(form.controls[1].Get())};
    if (!std::isnan(c[0].X) && !std::isnan(c[0].Y) && !std::isnan(c[1].X) && !std::isnan(c[1].Y)) {
      ComPtr<ISpatialReference> reference;
      form.from->get_SpatialReference(reference.Address());
      ComPtr<IPoint> inner[2] = {NewPoint(), NewPoint()};
      for (int i = 0; i < 2; ++i) {
        if (FAILED(hr = inner[i]->PutCoords(c[i].X, c[i].Y))) return hr;
        inner[i]->putref_SpatialReference(reference.Get());
      }
      IPoint* points[4] = {form.from.Get(), inner[0].Get(), inner[1].Get(), form.to.Get()};
      return curve->PutCoords(4, points);
    }
  }
  if (FAILED(hr = made->put_FromPoint(form.from.Get())) || FAILED(hr = made->put_ToPoint(form.to.Get()))) return hr;
  for (size_t i = 0; i < form.controls.size() && i < 2; ++i) curve->PutCoord(static_cast<LONG>(i) + 1, form.controls[i].Get());
  return S_OK;
}

}  // namespace KOVA
