// The element form of the XML of polylines and polygons: "HasID", "HasZ", "HasM", "Extent",
// then "PathArray" or "RingArray", in which every part writes itself, and the spatial
// reference. The parts are written from and read into the edit representation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/formats/GeometryXml.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/segments/SegmentXml.h"
#include "obcore/obpersist.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"
#include "vexa/path.h"
#include "vexa/segments.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;

enum : unsigned short {
  c_msgXmlNotPolycurve = 453,
  c_msgXmlNoRingArray = 454,
  c_msgXmlNoPaths = 455,
  c_msgXmlNoPathArray = 456,
  c_msgXmlReadNotPolycurve = 457,
};

// The awareness elements, in the order they are written.
struct AwareElement {
  const BSTR& name;
  LONG bit;
};
const AwareElement c_awareElements[] = {{c_bstr_xml_element_HasID, kovaAttrPointID},
                                        {c_bstr_xml_element_HasZ, kovaAttrZ},
                                        {c_bstr_xml_element_HasM, kovaAttrM}};

// Parts carry no spatial reference of their own in the document: the geometry's element does.
// Sets the writer's flag for the parts and puts the caller's value back after them.
class NoPartReferences {
 public:
  explicit NoPartReferences(IXMLSerializeData* data) : m_data(data) {
    data->GetSerializeFlag(c_bstr_xml_serialize_NoSpatialReference, &m_old);
    if (!m_old) data->SetSerializeFlag(c_bstr_xml_serialize_NoSpatialReference, VARIANT_TRUE);
  }
  ~NoPartReferences() {
    if (!m_old) m_data->SetSerializeFlag(c_bstr_xml_serialize_NoSpatialReference, VARIANT_FALSE);
  }
  NoPartReferences(const NoPartReferences&) = delete;
  NoPartReferences& operator=(const NoPartReferences&) = delete;

 private:
  IXMLSerializeData* m_data;
  VARIANT_BOOL m_old = VARIANT_FALSE;
};

// Appends every part of edit, as Part, to the array object (IPathArray or IRingArray).
template <class Array, class Part>
HRESULT AddParts(IUnknown* object, EditPolyBase* edit) {
  ComPtr<Array> array;
  HRESULT hr = array.QueryFrom(object);
  for (LONG i = 0; SUCCEEDED(hr) && i < edit->PartCount(); ++i) {
    ComPtr<Part> part;
    if (SUCCEEDED(hr = part.QueryFrom(edit->Part(i)))) hr = array->Add(part.Get());
  }
  return hr;
}

// Every element of the array object read; false when it is no such array or holds a null.
template <class Array, class Part>
bool TakeParts(IUnknown* object, std::vector<ComPtr<IPath>>& parts) {
  ComPtr<Array> array;
  LONG count = 0;
  if (!object || FAILED(array.QueryFrom(object)) || FAILED(array->get_Count(&count))) return false;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<Part> part;
    if (FAILED(array->get_Element(i, part.Address())) || !part) return false;
    parts.emplace_back(part.Get());
  }
  return true;
}

// Extends a range by a value; NaN extends nothing.
void Extend(double (&range)[2], double v) {
  if (std::isnan(v)) return;
  range[0] = std::isnan(range[0]) ? v : std::min(range[0], v);
  range[1] = std::isnan(range[1]) ? v : std::max(range[1], v);
}

// The ranges of a point as written: a place (X and Y both, else nothing), its Z and its M (an
// M of no value as none).
void ExtendByPoint(IPoint* point, LONG aware, double (&x)[2], double (&y)[2], double (&z)[2], double (&m)[2]) {
  ErrorRecordScope keep;  // an empty point answers its queries with a record
  double px = c_NaN, py = c_NaN, value = c_NaN;
  if (!point || FAILED(point->QueryCoords(&px, &py)) || std::isnan(px) || std::isnan(py)) return;
  Extend(x, px);
  Extend(y, py);
  if ((aware & kovaAttrZ) && SUCCEEDED(point->get_Z(&value))) Extend(z, value);
  value = c_NaN;
  if ((aware & kovaAttrM) && SUCCEEDED(point->get_M(&value)) && value != Shape::c_NoDataValue) Extend(m, value);
}

// The extent as the geometry read answers it, worked out from what is written: X and Y over
// the boxes of the segments as the reader builds them (a curve's may differ from the held
// one's by a rounding) and over the points of one-point parts; Z and M over the ends written.
// A box the geometry keeps from elsewhere (a shape buffer's) counts for nothing, and an extent
// without X and Y has no Z or M range.
HRESULT ExtentAsRead(EditPolyBase* edit, LONG aware, IEnvelope* extent) {
  double x[2] = {c_NaN, c_NaN}, y[2] = {c_NaN, c_NaN}, z[2] = {c_NaN, c_NaN}, m[2] = {c_NaN, c_NaN};
  HRESULT hr = S_OK;
  // The ends of line records are read into this one point, which each read sets whole.
  Point recordEnd(static_cast<IUnknown*>(nullptr));
  for (LONG p = 0; p < edit->PartCount(); ++p) {
    ComPtr<ISegmentCollection> segments;
    LONG count = 0;
    if (FAILED(hr = segments.QueryFrom(edit->Part(p))) || FAILED(hr = segments->get_SegmentCount(&count))) return hr;
    if (count == 0) {
      ComPtr<IPointCollection> points;
      LONG n = 0;
      if (FAILED(hr = points.QueryFrom(edit->Part(p))) || FAILED(hr = points->get_PointCount(&n))) return hr;
      if (n == 0) continue;
      ComPtr<IPoint> point;
      if (SUCCEEDED(points->get_Point(0, point.Address()))) ExtendByPoint(point.Get(), aware, x, y, z, m);
      continue;
    }
    PathBase* own = edit->PartImpl(p);
    for (LONG i = 0; i < count; ++i) {
      if (own && own->IsLineRecord(i)) {
        // A line reads back as it is, and its ends bound its box: its ends are all it adds.
        if (FAILED(hr = own->QuerySlotEnd(i, false, &recordEnd))) return hr;
        ExtendByPoint(&recordEnd, aware, x, y, z, m);
        if (FAILED(hr = own->QuerySlotEnd(i, true, &recordEnd))) return hr;
        ExtendByPoint(&recordEnd, aware, x, y, z, m);
        continue;
      }
      ComPtr<ISegment> segment;
      if (FAILED(hr = segments->get_Segment(i, segment.Address()))) return hr;
      // The parts' points carry no spatial reference of their own.
      ComPtr<ISegment> asRead;
      if (FAILED(hr = XMLSegment::s_AsRead(segment.Get(), false, asRead))) return hr;
      ComPtr<IPoint> from, to;
      asRead->get_FromPoint(from.Address());
      asRead->get_ToPoint(to.Address());
      ExtendByPoint(from.Get(), aware, x, y, z, m);
      ExtendByPoint(to.Get(), aware, x, y, z, m);
      ErrorRecordScope keep;  // an empty segment has no box
      ComPtr<IEnvelope> e;
      WKSEnvelope b{};
      if (FAILED(asRead->get_Envelope(e.Address())) || FAILED(e->QueryCoords(&b.XMin, &b.YMin, &b.XMax, &b.YMax)) ||
          !(b.XMin <= b.XMax) || !(b.YMin <= b.YMax))
        continue;
      Extend(x, b.XMin);
      Extend(x, b.XMax);
      Extend(y, b.YMin);
      Extend(y, b.YMax);
    }
  }
  if (std::isnan(x[0]) || std::isnan(y[0])) return extent->SetEmpty();
  if (FAILED(hr = extent->PutCoords(x[0], y[0], x[1], y[1]))) return hr;
  ComPtr<IEnvelope2> ranges;
  if (FAILED(hr = ranges.QueryFrom(extent))) return hr;
  if ((aware & kovaAttrZ) && FAILED(hr = ranges->PutZCoords(z[0], z[1]))) return hr;
  if (aware & kovaAttrM) hr = ranges->PutMCoords(m[0], m[1]);
  return hr;
}

}  // namespace

// A curve is written as the reader builds it, which may differ from the curve held by a
// rounding (a circular arc's centre put anew, an elliptic arc's axes derived from its ends):
// the extent written is that of the geometry read, worked out from what is written.
HRESULT PolyBase::SerializeElements(IXMLSerializeData* data) {
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  if (type != kovaGeometryPolyline && type != kovaGeometryPolygon)
    return Error(E_FAIL, c_msgXmlNotPolycurve, 0, IID_IXMLSerialize);
  const bool polygon = type == kovaGeometryPolygon;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    HRESULT hr = data->SetTypeName(polygon ? c_bstr_xml_type_PolygonN : c_bstr_xml_type_PolylineN);
    if (FAILED(hr)) return hr;
    hr = OnEdit([&](EditPolyBase* edit) -> HRESULT {
      const LONG aware = edit->Awareness();
      HRESULT written = S_OK;
      for (const AwareElement& e : c_awareElements)
        if (FAILED(written = data->WriteBooleanElement(e.name, (aware & e.bit) ? VARIANT_TRUE : VARIANT_FALSE)))
          return written;
      NoPartReferences noPartReferences(data);
      ComPtr<IEnvelope> extent;
      if (FAILED(written = get_Envelope(extent.Address()))) return written;
      if (FAILED(written = ExtentAsRead(edit, aware, extent.Get()))) return written;
      if (FAILED(written = data->WriteObjectElement(c_bstr_xml_element_Extent, extent.Get()))) return written;
      ComPtr<IUnknown> array;
      written = ObCreateInstance(polygon ? CLSID_RingArray : CLSID_PathArray, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IUnknown, array.VoidAddress());
      if (FAILED(written)) return written;
      written = polygon ? AddParts<IRingArray, IRing>(array.Get(), edit) : AddParts<IPathArray, IPath>(array.Get(), edit);
      if (FAILED(written)) return written;
      return data->WriteObjectElement(polygon ? c_bstr_xml_element_Rings : c_bstr_xml_element_Paths, array.Get());
    });
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    hr = WriteSpatialReferenceElement(data, sr.Get());
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT PolyBase::DeserializeElements(IXMLSerializeData* data) {
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  if (type != kovaGeometryPolyline && type != kovaGeometryPolygon)
    return Error(E_FAIL, c_msgXmlReadNotPolycurve, 0, IID_IXMLSerialize);
  const bool polygon = type == kovaGeometryPolygon;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    // Everything is read before the geometry changes.
    LONG index = -1;
    HRESULT hr = S_OK;
    LONG aware = 0;
    for (const AwareElement& e : c_awareElements) {
      if (data->FindElement(e.name, &index) != S_OK) continue;
      VARIANT_BOOL value = VARIANT_FALSE;
      if (FAILED(hr = data->ReadBooleanElement(index, &value))) return hr;
      if (value) aware |= e.bit;
    }
    // The extent is checked, not taken: the envelope follows from the parts.
    if (data->FindElement(c_bstr_xml_element_Extent, &index) == S_OK) {
      ComPtr<IUnknown> extent;
      if (FAILED(hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_Envelope, extent.Address())))
        return hr;
    }
    const unsigned short missing = polygon ? c_msgXmlNoRingArray : c_msgXmlNoPaths;
    const unsigned short wrong = polygon ? c_msgXmlNoRingArray : c_msgXmlNoPathArray;
    if (data->FindElement(polygon ? c_bstr_xml_element_Rings : c_bstr_xml_element_Paths, &index) != S_OK)
      return Error(E_FAIL, missing, 0, IID_IXMLSerialize);
    ComPtr<IUnknown> object;
    hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova,
                                 polygon ? c_bstr_xml_type_ArrayOfRing : c_bstr_xml_type_ArrayOfPath, object.Address());
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IPath>> parts;
    if (!(polygon ? TakeParts<IRingArray, IRing>(object.Get(), parts) : TakeParts<IPathArray, IPath>(object.Get(), parts)))
      return Error(E_FAIL, wrong, 0, IID_IXMLSerialize);
    ComPtr<ISpatialReference> sr;
    bool hasSR = false;
    if (FAILED(hr = ReadSpatialReferenceElement(data, sr, &hasSR))) return hr;

    return OnEdit([&](EditPolyBase* edit) -> HRESULT {
      // Awareness is only switched on: a geometry aware before stays so. The parts take the
      // geometry's awareness and spatial reference as the replacement adopts them.
      const LONG before = edit->Awareness();
      HRESULT taken = edit->put_AttributeAwareness(before | aware);
      if (FAILED(taken)) return taken;
      std::vector<IGeometry*> incoming;
      incoming.reserve(parts.size());
      for (ComPtr<IPath>& p : parts) incoming.push_back(p.Get());
      taken = edit->ReplaceParts(0, edit->PartCount(), static_cast<LONG>(incoming.size()), incoming.data());
      if (FAILED(taken)) {
        edit->put_AttributeAwareness(before);
        return taken;
      }
      // Taken as read: known simple, and a polygon orders its rings on first use.
      edit->put_IsKnownSimple(VARIANT_TRUE);
      if (hasSR) putref_SpatialReference(sr.Get());
      return S_OK;
    });
  });
}

}  // namespace KOVA
