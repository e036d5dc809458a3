// The path's XML content and its structural equality. A path of lines writes its vertices as a
// point array; one curve anywhere makes the whole path a segment array of segment serializers.
// The enclosing polyline or polygon writes the spatial reference and the awareness.
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/SegmentXml.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

#include <vector>

namespace KOVA {

namespace {

constexpr unsigned short c_msgNoPointArray = 479;
constexpr unsigned short c_msgNoSegmentArray = 480;

ComPtr<IPoint> CopyOf(Point& point) {
  ComPtr<IClone> copy;
  point.Clone(copy.Address());
  ComPtr<IPoint> p;
  p.QueryFrom(copy.Get());
  return p;
}

bool IsLine(ISegment* segment) {
  kovaGeometryType type = kovaGeometryNull;
  segment->get_GeometryType(&type);
  return type == kovaGeometryLine;
}

}  // namespace

// ---- Writing --------------------------------------------------------------------------------

HRESULT PathBase::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    LONG n = SegmentCount();
    HRESULT hr = S_OK;
    // Line records are read in place; a curve record is no line, and only what a slot holds
    // is asked.
    bool allLines = true;
    for (LONG i = 0; i < n && allLines; ++i) {
      if (IsLineRecord(i)) continue;
      ISegment* live = LiveSegmentAt(i);
      allLines = live && IsLine(live);
    }
    // The vertex list gives each segment the end of the one before: lines that do not join
    // there (an empty one among them) are written segment by segment, so that no end is lost.
    // Two records' ends are read into the same two points, which each read sets whole.
    Point recordEnd(static_cast<IUnknown*>(nullptr)), recordStart(static_cast<IUnknown*>(nullptr));
    for (LONG i = 1; i < n && allLines; ++i) {
      if (IsLineRecord(i - 1) && IsLineRecord(i)) {
        if (FAILED(hr = FillSlotEnd(i - 1, true, &recordEnd)) || FAILED(hr = FillSlotEnd(i, false, &recordStart)))
          return hr;
        allLines = XMLSegment::s_WriteAlike(&recordEnd, &recordStart);
        continue;
      }
      ComPtr<IPoint> end, start;
      if (FAILED(hr = EndPointCopy(i - 1, true, end)) || FAILED(hr = EndPointCopy(i, false, start))) return hr;
      allLines = XMLSegment::s_WriteAlike(end.Get(), start.Get());
    }
    if (allLines) {
      ComPtr<IPointArray> points;
      if (FAILED(hr = points.CreateInstance(CLSID_PointArray))) return hr;
      for (LONG v = 0; v < PointCountOf(); ++v) {
        ComPtr<IPoint> p;
        if (FAILED(hr = VertexCopy(v, p)) || FAILED(hr = points->Add(p.Get()))) return hr;
      }
      hr = data->WriteObjectElement(c_bstr_xml_element_PointArray, points.Get());
      return FAILED(hr) ? hr : S_OK;
    }
    ComPtr<ISegmentArray> segments;
    if (FAILED(hr = segments.CreateInstance(CLSID_SegmentArray))) return hr;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IXMLSerialize> serializer;
      serializer.Attach(XMLSegment::s_SerializerFor(SegmentAt(i)));
      if (!serializer) return Error(E_FAIL, c_msgWrongSegmentKind, 0, IID_IXMLSerialize);
      if (FAILED(hr = segments->Add(serializer.Get()))) return hr;
    }
    hr = data->WriteObjectElement(c_bstr_xml_element_SegmentArray, segments.Get());
    return FAILED(hr) ? hr : S_OK;
  });
}

LONG PathBase::PointCountOf() const {
  LONG n = SegmentCount();
  return n > 0 ? n + 1 : (IsOnePoint() ? 1 : 0);
}

// A new point with vertex v's coordinates, attributes and spatial reference.
HRESULT PathBase::VertexCopy(LONG v, ComPtr<IPoint>& point) {
  if (SegmentCount() == 0) {
    point = CopyOf(m_point);
    return point ? S_OK : E_OUTOFMEMORY;
  }
  return v < SegmentCount() ? EndPointCopy(v, false, point) : EndPointCopy(v - 1, true, point);
}

// A new point with the from- (or to-) point of slot s, as its segment hands it out; a line
// record's is read from the record, with no object made for the line.
HRESULT PathBase::EndPointCopy(LONG s, bool atTo, ComPtr<IPoint>& point) {
  if (!IsLineRecord(s))
    return atTo ? SegmentAt(s)->get_ToPoint(point.Address()) : SegmentAt(s)->get_FromPoint(point.Address());
  point.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  return FillSlotEnd(s, atTo, point.Get());
}

// ---- Reading --------------------------------------------------------------------------------

HRESULT PathBase::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    LONG index = -1;
    if (data->FindElement(c_bstr_xml_element_PointArray, &index) == S_OK) return ReadPointArray(data, index);
    index = -1;
    if (data->FindElement(c_bstr_xml_element_SegmentArray, &index) == S_OK) return ReadSegmentArray(data, index);
    return S_OK;
  });
}

// Everything is read and made before the path changes: a refused element leaves it whole.
HRESULT PathBase::ReadPointArray(IXMLSerializeData* data, LONG index) {
  ComPtr<IUnknown> object;
  HRESULT hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_ArrayOfPoint, object.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IPointArray> points;
  if (!object || FAILED(points.QueryFrom(object.Get()))) return Error(E_FAIL, c_msgNoPointArray, 0, IID_IXMLSerialize);
  LONG count = 0;
  points->get_Count(&count);
  if (count <= 0) return S_OK;

  ComPtr<IPoint> first;
  if (FAILED(hr = points->get_Element(0, first.Address()))) return hr;
  // A single point into an empty path makes a one-point path.
  if (SegmentCount() == 0 && !IsOnePoint() && count == 1) {
    ComPtr<IClone> source;
    if (FAILED(hr = source.QueryFrom(first.Get()))) return hr;
    m_point = source.Get();  // the path is empty: m_point is no vertex until the bit is set
    m_point.put_AttributeAwareness(Awareness());
    m_point.putref_SpatialReference(m_spatialReference);
    m_flags |= c_OnePoint;
    InvalThis(geometryInvalAll);
    return S_OK;
  }

  // The lines start at the path's last vertex, or at the first point into an empty path; the
  // points are read as values, and the lines made from them as records.
  std::vector<VertexValue> vertices;
  vertices.reserve(static_cast<size_t>(count) + 1);
  if (SegmentCount() > 0) {
    VertexValue last;
    if (FAILED(hr = SlotEndValue(SegmentCount() - 1, true, &last))) return hr;
    vertices.push_back(last);
  } else if (IsOnePoint()) {
    vertices.push_back(ValueOfPoint(&m_point));
  }
  if (!first) return E_POINTER;  // as a line refuses a null end
  vertices.push_back(ValueOfPoint(first.Get()));
  for (LONG i = 1; i < count; ++i) {
    ComPtr<IPoint> p;
    if (FAILED(hr = points->get_Element(i, p.Address()))) return hr;
    if (!p) return E_POINTER;
    vertices.push_back(ValueOfPoint(p.Get()));
  }
  if (vertices.size() < 2) return S_OK;
  AppendLinesThrough(vertices.data(), vertices.size());
  m_flags &= static_cast<uint16_t>(~c_OnePoint);
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PathBase::ReadSegmentArray(IXMLSerializeData* data, LONG index) {
  ComPtr<IUnknown> object;
  HRESULT hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_ArrayOfSegment, object.Address());
  if (FAILED(hr)) return hr;
  ComPtr<ISegmentArray> array;
  if (!object || FAILED(array.QueryFrom(object.Get())))
    return Error(E_FAIL, c_msgNoSegmentArray, 0, IID_IXMLSerialize);
  LONG count = 0;
  array->get_Count(&count);
  std::vector<ComPtr<ISegment>> made;
  made.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLSerialize> element;
    ComPtr<IXMLSerializeImpl> impl;
    ComPtr<ISegment> segment;
    if (FAILED(array->get_Element(i, element.Address())) || !element || FAILED(impl.QueryFrom(element.Get())) ||
        FAILED(impl->get_Segment(segment.Address())) || !segment)
      return Error(E_FAIL, c_msgNoSegmentArray, 0, IID_IXMLSerialize);
    if (FAILED(hr = Assimilate(segment.Get()))) return hr;
    made.push_back(segment);
  }
  return Append(made);
}

HRESULT PathBase::Append(std::vector<ComPtr<ISegment>>& made) {
  if (made.empty()) return S_OK;
  std::vector<ISegment*> run;
  run.reserve(made.size());
  for (ComPtr<ISegment>& s : made) run.push_back(s.Get());
  // One edit: it fits whole or throws before anything moved; the slots take references of
  // their own.
  ReplaceSlots(SegmentCount(), 0, run.data(), static_cast<LONG>(run.size()));
  m_flags &= static_cast<uint16_t>(~c_OnePoint);
  InvalThis(geometryInvalAll);
  return S_OK;
}

// ---- Equality -------------------------------------------------------------------------------

HRESULT PathBase::PathBaseEqual(IPath* other, VARIANT_BOOL& equal) {
  equal = VARIANT_FALSE;
  if (!other) return S_FALSE;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    ComPtr<IUnknown> mine, theirs;
    static_cast<IPath*>(this)->QueryInterface(IID_IUnknown, mine.VoidAddress());
    other->QueryInterface(IID_IUnknown, theirs.VoidAddress());
    if (mine.Get() == theirs.Get()) {
      equal = VARIANT_TRUE;
      return S_OK;
    }
    ComPtr<ISpatialReference> otherSr;
    other->get_SpatialReference(otherSr.Address());
    if (!g_SpatialReferencesAreEqual(m_spatialReference, otherSr.Get(), false, false)) return S_FALSE;
    VARIANT_BOOL myEmpty = VARIANT_FALSE, otherEmpty = VARIANT_FALSE;
    get_IsEmpty(&myEmpty);
    other->get_IsEmpty(&otherEmpty);
    if (myEmpty != otherEmpty) return S_FALSE;
    ComPtr<ISegmentCollection> segments;
    LONG otherCount = -1;
    if (FAILED(segments.QueryFrom(other)) || FAILED(segments->get_SegmentCount(&otherCount)) ||
        otherCount != SegmentCount())
      return S_FALSE;

    ToleranceScope scope(static_cast<IPath*>(this), false, 0, false);
    for (LONG i = 0; i < SegmentCount(); ++i) {
      ComPtr<ISegment> theirsSegment;
      ComPtr<IClone> clone;
      VARIANT_BOOL same = VARIANT_FALSE;
      if (FAILED(segments->get_Segment(i, theirsSegment.Address())) ||
          FAILED(SegmentAt(i)->QueryInterface(IID_IClone, clone.VoidAddress())))
        return S_FALSE;
      ComPtr<IClone> theirsClone;
      if (FAILED(theirsClone.QueryFrom(theirsSegment.Get()))) return S_FALSE;
      clone->IsEqual(theirsClone.Get(), &same);
      if (!same) return S_FALSE;
    }
    if (SegmentCount() == 0) {
      if (myEmpty) {  // both have no point
        equal = VARIANT_TRUE;
        return S_OK;
      }
      ComPtr<IPointCollection> otherPoints;
      LONG otherPointCount = -1;
      if (FAILED(otherPoints.QueryFrom(other)) || FAILED(otherPoints->get_PointCount(&otherPointCount)) ||
          otherPointCount != 1)
        return S_FALSE;
      Point local(static_cast<IUnknown*>(nullptr));
      HRESULT hr = otherPoints->QueryPoint(0, &local);
      if (FAILED(hr)) return hr;
      return m_point.IsEqual(static_cast<IClone*>(&local), &equal);
    }
    equal = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace KOVA
