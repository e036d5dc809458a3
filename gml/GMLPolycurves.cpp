// The polyline and polygon elements: MultiCurve / MultiLineString and MultiSurface /
// MultiPolygon written from one shape-buffer export of a clone, and read, with lone
// LineString and Polygon elements, into one shape-buffer import.
#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "gml/GMLGeometry.h"
#include "gml/GmlNames.h"
#include "gml/GmlOptions.h"
#include "gml/GmlRead.h"
#include "gml/GmlShapes.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"

namespace KOVA {

using namespace gml;

namespace {

// A copy of the geometry to write, its curves densified into lines and then simplified: the
// caller's geometry stays as it was.
HRESULT WritableClone(IGeometry* geometry, ComPtr<IGeometry>& out) {
  ComPtr<IClone> source, copy;
  if (FAILED(source.QueryFrom(geometry))) return E_FAIL;
  HRESULT hr = source->Clone(copy.Address());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = out.QueryFrom(copy.Get()))) return E_FAIL;
  ComPtr<ISegmentCollection> segments;
  if (FAILED(segments.QueryFrom(out.Get()))) return E_FAIL;
  VARIANT_BOOL curves = VARIANT_FALSE;
  segments->HasNonLinearSegments(&curves);
  if (curves != VARIANT_TRUE) return S_OK;
  ComPtr<IPolycurve3> polycurve;
  ComPtr<ITopologicalOperator2> topology;
  if (FAILED(polycurve.QueryFrom(out.Get())) || FAILED(topology.QueryFrom(out.Get()))) return E_FAIL;
  if (FAILED(hr = polycurve->DensifyByAngle(-1.0, -1.0))) return hr;
  if (FAILED(hr = topology->Simplify())) return hr;
  return topology->put_IsKnownSimple(VARIANT_TRUE);
}

// Simplifies a read geometry and marks it known simple: a polyline only when it is not simple,
// a polygon always, since only the simplification gives its rings their roles and orientation
// (the simplicity test does not look at orientation).
HRESULT SimplifyRead(IGeometry* geometry, bool always) {
  ComPtr<ITopologicalOperator2> topology;
  if (FAILED(topology.QueryFrom(geometry))) return SetErrorInfoRes(c_msgRing);
  HRESULT hr = S_OK;
  if (!always) {
    VARIANT_BOOL simple = VARIANT_FALSE;
    if (FAILED(hr = topology->get_IsSimple(&simple))) return hr;
    if (simple == VARIANT_TRUE) return S_OK;
  }
  if (FAILED(hr = topology->Simplify())) return hr;
  return topology->put_IsKnownSimple(VARIANT_TRUE);
}

// The list element under a LineString or LinearRing, whichever form it is: `posList` with
// blanks (srsDimension honoured) or `coordinates` with comma tuples (never swapped).
HRESULT ReadListElement(IXMLReader* reader, bool swap, int rootDimension, Positions& out) {
  const std::wstring name = GmlName(reader);
  unsigned short message = 0;
  if (name == L"posList") {
    const int dimension = StatedDimension(reader, rootDimension);
    if (dimension == 0) return SetErrorInfoRes(c_msgPosition);
    message = ReadList(reader, 0, dimension, swap, out);
  } else if (name == L"coordinates") {
    message = ReadList(reader, 1, 2, false, out);
  } else {
    return SetErrorInfoRes(c_msgElement);
  }
  return message ? SetErrorInfoRes(message) : S_OK;
}

// Appends the positions of the list under the current element as a new part, parsed straight
// behind the parts before it. Lists with and without Z mixed: those without get NaN.
HRESULT ReadPart(IXMLReader* reader, bool swap, int rootDimension, Parts& parts) {
  auto& all = parts.points;
  const size_t before = all.xy.size();
  const size_t zBefore = all.z.size();
  HRESULT hr = ReadListElement(reader, swap, rootDimension, all);
  if (FAILED(hr)) return hr;
  if (all.xy.size() > c_maxListPositions) return SetErrorInfoRes(c_msgPosition);
  parts.starts.push_back(static_cast<int32_t>(before));
  if (all.z.size() > zBefore) {
    // This list has Z: the parts before it that had none get NaN.
    std::fill(all.z.begin() + static_cast<std::ptrdiff_t>(zBefore), all.z.begin() + static_cast<std::ptrdiff_t>(before),
              NumericConstants::TheNaN);
  } else if (!all.z.empty()) {
    all.z.resize(all.xy.size(), NumericConstants::TheNaN);
  }
  return S_OK;
}

bool SameBits(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

HRESULT FinishRead(IGeometry* geometry, uint32_t type, const Parts& parts, IPropertySet* options) {
  HRESULT hr = ImportParts(geometry, type, parts);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SimplifyRead(geometry, type == kovaShapeGeneralPolygon))) return hr;
  LONG mode = 1;
  double z = 0.0;
  ZValueMode(options, &mode, &z);
  return mode == 0 ? SetZDefaults(geometry, z) : S_OK;
}

}  // namespace

// ---- Polyline ---------------------------------------------------------------------------------

HRESULT GMLPolyline::Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) {
  if (!m_geometry || !vxAnswers(m_geometry, IID_IPolyline2)) return E_FAIL;
  const LONG format = GeometryFormat(options);
  ComPtr<IGeometry> clone;
  HRESULT hr = WritableClone(m_geometry, clone);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLAttributes> attributes;
  bool swap = false;
  if (FAILED(hr = Naming(options, flags, format, true, attributes, &swap))) return hr;
  Parts parts;
  if (FAILED(hr = ExportParts(clone.Get(), parts))) return hr;
  if (!Writable(parts.points.xy.data(), parts.points.xy.size())) return SetErrorInfoRes(c_msgPosition);
  ComPtr<IXMLNamespaces> namespaces;
  if (FAILED(hr = RootNamespaces(writer, namespaces))) return hr;
  const bool gml3 = format == 1;
  if (FAILED(hr = Start(writer, gml3 ? L"MultiCurve" : L"MultiLineString", attributes.Get(), namespaces.Get())))
    return hr;
  std::wstring text;
  for (size_t k = 0; k < parts.starts.size(); ++k) {
    text.clear();
    AppendList(text, parts.points.xy.data() + parts.starts[k], parts.PartSize(k), gml3 ? 0 : 1, gml3 && swap, false);
    for (const wchar_t* name : {gml3 ? L"curveMember" : L"lineStringMember", L"LineString",
                                gml3 ? L"posList" : L"coordinates"})
      if (FAILED(hr = Start(writer, name))) return hr;
    if (FAILED(hr = Text(writer, text))) return hr;
    for (int i = 0; i < 3; ++i)
      if (FAILED(hr = writer->EndElement())) return hr;
  }
  return writer->EndElement();
}

HRESULT GMLPolyline::Read(IXMLReader* reader, IPropertySet* options, IXMLFlags*, ISpatialReference*, bool swap,
                          ComPtr<IGeometry>& made) {
  Parts parts;
  const std::wstring root = GmlName(reader);
  HRESULT hr = S_OK;
  if ((root == L"MultiCurve" || root == L"MultiLineString") && !HasChildren(reader)) {
    // An empty multi element, as the writer writes an empty polyline, is an empty polyline.
  } else if (root == L"MultiCurve" || root == L"MultiLineString") {
    if (!Open(reader)) return Refuse(c_msgElement);
    for (;;) {
      const bool last = IsLast(reader);
      // A member of any name holding a LineString.
      if (!Open(reader) || !IsGml(reader, L"LineString") || !Open(reader)) return SetErrorInfoRes(c_msgElement);
      if (FAILED(hr = ReadPart(reader, swap, m_rootDimension, parts))) return hr;
      Close(reader);
      Close(reader);
      if (last) break;
      if (!Next(reader)) return SetErrorInfoRes(c_msgElement);
    }
    Close(reader);
  } else if (root == L"LineString") {
    if (!Open(reader)) return Refuse(c_msgElement);
    if (FAILED(hr = ReadPart(reader, swap, m_rootDimension, parts))) return hr;
    Close(reader);
  } else {
    return Refuse(c_msgElement);
  }
  ComPtr<IGeometry> polyline;
  if (FAILED(hr = polyline.CreateInstance(CLSID_Polyline))) return hr;
  if (FAILED(hr = FinishRead(polyline.Get(), kovaShapeGeneralPolyline, parts, options))) return hr;
  made = std::move(polyline);
  return S_OK;
}

// ---- Polygon ----------------------------------------------------------------------------------

HRESULT GMLPolygon::Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) {
  if (!m_geometry || !vxAnswers(m_geometry, IID_IPolygon2)) return E_FAIL;
  const LONG format = GeometryFormat(options);
  const bool gml3 = format == 1;
  ComPtr<IGeometry> clone;
  HRESULT hr = WritableClone(m_geometry, clone);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLAttributes> attributes;
  bool swap = false;
  if (FAILED(hr = Naming(options, flags, format, true, attributes, &swap))) return hr;
  // The rings' roles as the polygon gives them: each exterior ring with its interior rings,
  // which the ring queries put right behind it.
  ComPtr<IPolygon2> polygon;
  if (FAILED(polygon.QueryFrom(clone.Get()))) return E_FAIL;
  LONG exteriors = 0;
  hr = polygon->get_ExteriorRingCount(&exteriors);
  if (FAILED(hr)) {
    if (gml3) return hr;
    exteriors = 0;
  }
  std::vector<LONG> interiors;
  if (exteriors > 0) {
    std::vector<IRing*> rings(static_cast<size_t>(exteriors), nullptr);
    if (FAILED(hr = polygon->QueryExteriorRingsEx(exteriors, rings.data()))) return hr;
    for (IRing* ring : rings) {
      LONG count = 0;
      if (SUCCEEDED(hr)) hr = polygon->get_InteriorRingCount(ring, &count);
      interiors.push_back(count);
      ring->Release();
    }
    if (FAILED(hr)) return hr;
  }
  Parts parts;
  if (FAILED(hr = ExportParts(clone.Get(), parts))) return hr;
  if (!Writable(parts.points.xy.data(), parts.points.xy.size())) return SetErrorInfoRes(c_msgPosition);
  ComPtr<IXMLNamespaces> namespaces;
  if (FAILED(hr = RootNamespaces(writer, namespaces))) return hr;
  if (FAILED(hr = Start(writer, gml3 ? L"MultiSurface" : L"MultiPolygon", attributes.Get(), namespaces.Get())))
    return hr;
  std::wstring text;
  auto ring = [&](size_t part, bool exterior) -> HRESULT {
    text.clear();
    AppendList(text, parts.points.xy.data() + parts.starts[part], parts.PartSize(part), gml3 ? 0 : 1, gml3 && swap,
               true);
    const wchar_t* boundary = gml3 ? (exterior ? L"exterior" : L"interior")
                                   : (exterior ? L"outerBoundaryIs" : L"innerBoundaryIs");
    HRESULT r = S_OK;
    for (const wchar_t* name : {boundary, L"LinearRing", gml3 ? L"posList" : L"coordinates"})
      if (FAILED(r = Start(writer, name))) return r;
    if (FAILED(r = Text(writer, text))) return r;
    for (int i = 0; i < 3; ++i)
      if (FAILED(r = writer->EndElement())) return r;
    return S_OK;
  };
  size_t member = 0;
  for (size_t part = 0; part < parts.starts.size() && member < interiors.size(); ++part) {
    const WKSPoint* first = parts.points.xy.data() + parts.starts[part];
    if (!(RingArea(first, parts.PartSize(part)) > 0.0)) continue;  // no exterior ring holds it
    if (FAILED(hr = Start(writer, gml3 ? L"surfaceMember" : L"polygonMember"))) return hr;
    if (FAILED(hr = Start(writer, L"Polygon"))) return hr;
    if (FAILED(hr = ring(part, true))) return hr;
    for (LONG k = 0; k < interiors[member] && part + 1 < parts.starts.size(); ++k)
      if (FAILED(hr = ring(++part, false))) return hr;
    if (FAILED(hr = writer->EndElement())) return hr;
    if (FAILED(hr = writer->EndElement())) return hr;
    ++member;
  }
  return writer->EndElement();
}

namespace {

// One boundary of a Polygon: any of exterior, interior, outerBoundaryIs, innerBoundaryIs,
// holding a LinearRing with a closed, non-empty list.
HRESULT ReadBoundary(IXMLReader* reader, bool swap, int rootDimension, Parts& parts) {
  const std::wstring name = GmlName(reader);
  if (name != L"exterior" && name != L"interior" && name != L"outerBoundaryIs" && name != L"innerBoundaryIs")
    return SetErrorInfoRes(c_msgElement);
  if (!Open(reader) || !IsGml(reader, L"LinearRing") || !Open(reader)) return SetErrorInfoRes(c_msgElement);
  HRESULT hr = ReadPart(reader, swap, rootDimension, parts);
  if (FAILED(hr)) return hr;
  const size_t k = parts.starts.size() - 1;
  const size_t n = parts.PartSize(k);
  const WKSPoint* p = parts.points.xy.data() + parts.starts[k];
  if (n == 0 || !SameBits(p[0].X, p[n - 1].X) || !SameBits(p[0].Y, p[n - 1].Y)) return SetErrorInfoRes(c_msgRing);
  // GML runs exterior rings counter-clockwise and the library clockwise: the writer reverses
  // every ring, and so does the reader, which gives back the rings as they were written.
  std::reverse(parts.points.xy.begin() + parts.starts[k], parts.points.xy.end());
  if (!parts.points.z.empty()) std::reverse(parts.points.z.begin() + parts.starts[k], parts.points.z.end());
  Close(reader);
  Close(reader);
  return S_OK;
}

// The boundaries of the current Polygon element, which the reader enters and leaves.
HRESULT ReadBoundaries(IXMLReader* reader, bool swap, int rootDimension, Parts& parts) {
  if (!Open(reader)) return SetErrorInfoRes(c_msgElement);
  for (;;) {
    const bool last = IsLast(reader);
    HRESULT hr = ReadBoundary(reader, swap, rootDimension, parts);
    if (FAILED(hr)) return hr;
    if (last) break;
    if (!Next(reader)) return SetErrorInfoRes(c_msgElement);
  }
  Close(reader);
  return S_OK;
}

}  // namespace

HRESULT GMLPolygon::Read(IXMLReader* reader, IPropertySet* options, IXMLFlags*, ISpatialReference*, bool swap,
                         ComPtr<IGeometry>& made) {
  Parts parts;
  const std::wstring root = GmlName(reader);
  HRESULT hr = S_OK;
  if ((root == L"MultiSurface" || root == L"MultiPolygon") && !HasChildren(reader)) {
    // An empty multi element, as the writer writes an empty polygon, is an empty polygon.
  } else if (root == L"MultiSurface" || root == L"MultiPolygon") {
    if (!Open(reader)) return E_FAIL;
    for (;;) {
      const bool last = IsLast(reader);
      // A member of any name holding a Polygon.
      if (!Open(reader) || !IsGml(reader, L"Polygon")) return SetErrorInfoRes(c_msgElement);
      if (FAILED(hr = ReadBoundaries(reader, swap, m_rootDimension, parts))) return hr;
      Close(reader);
      if (last) break;
      if (!Next(reader)) return SetErrorInfoRes(c_msgElement);
    }
    Close(reader);
  } else if (root == L"Polygon") {
    if (!HasChildren(reader)) return Refuse(c_msgElement);
    if (FAILED(hr = ReadBoundaries(reader, swap, m_rootDimension, parts))) return hr;
  } else {
    return Refuse(c_msgElement);
  }
  ComPtr<IGeometry> polygon;
  if (FAILED(hr = polygon.CreateInstance(CLSID_Polygon))) return hr;
  if (FAILED(hr = FinishRead(polygon.Get(), kovaShapeGeneralPolygon, parts, options))) return hr;
  made = std::move(polygon);
  return S_OK;
}

}  // namespace KOVA
