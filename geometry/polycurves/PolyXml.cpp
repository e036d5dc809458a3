// The element form of the XML of polylines and polygons: "HasID", "HasZ", "HasM", "Extent",
// then "PathArray" or "RingArray", in which every part writes itself, and the spatial
// reference. The parts are written from and read into the edit representation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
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

// The extent's X and Y for a geometry with curves: the union of its segments' boxes as a
// reader builds them, which is what the geometry read answers. Z and M stay.
HRESULT ExtentAsRead(EditPolyBase* edit, IEnvelope* extent) {
  std::vector<ComPtr<ISegment>> segments;
  bool curves = false;
  HRESULT hr = S_OK;
  for (LONG p = 0; p < edit->PartCount(); ++p) {
    ComPtr<ISegmentCollection> part;
    LONG count = 0;
    if (FAILED(hr = part.QueryFrom(edit->Part(p))) || FAILED(hr = part->get_SegmentCount(&count))) return hr;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<ISegment> segment;
      if (FAILED(hr = part->get_Segment(i, segment.Address()))) return hr;
      kovaGeometryType type = kovaGeometryNull;
      segment->get_GeometryType(&type);
      curves = curves || type != kovaGeometryLine;
      segments.push_back(std::move(segment));
    }
  }
  if (!curves) return S_OK;
  WKSEnvelope all{c_NaN, c_NaN, c_NaN, c_NaN};
  for (ComPtr<ISegment>& segment : segments) {
    // The parts' points carry no spatial reference of their own.
    ComPtr<ISegment> asRead;
    if (FAILED(hr = XMLSegment::s_AsRead(segment.Get(), false, asRead))) return hr;
    ComPtr<IEnvelope> e;
    WKSEnvelope b{};
    if (FAILED(asRead->get_Envelope(e.Address())) || FAILED(e->QueryCoords(&b.XMin, &b.YMin, &b.XMax, &b.YMax)) ||
        !(b.XMin <= b.XMax) || !(b.YMin <= b.YMax))
      continue;
    if (std::isnan(all.XMin)) {
      all = b;
      continue;
    }
    all.XMin = std::min(all.XMin, b.XMin);
    all.YMin = std::min(all.YMin, b.YMin);
    all.XMax = std::max(all.XMax, b.XMax);
    all.YMax = std::max(all.YMax, b.YMax);
  }
  if (std::isnan(all.XMin)) return S_OK;
  return extent->PutCoords(all.XMin, all.YMin, all.XMax, all.YMax);
}

}  // namespace

// A curve is written as the reader builds it, which may differ from the curve held by a
// rounding (a circular arc's centre put anew, an elliptic arc's axes derived from its ends):
// the extent written is that of the geometry read, the union of its segments' boxes.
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
      if (FAILED(written = ExtentAsRead(edit, extent.Get()))) return written;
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
