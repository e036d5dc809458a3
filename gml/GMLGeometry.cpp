/*
 * Writes point, multipoint and envelope geometries as GML and reads them back. The base class does
 * the shared work: it holds one reference to the geometry, settles the spatial reference, axis
 * swap and dimension, and then hands over to the Write or Read of the concrete class. Each Read
 * returns a new geometry through its last argument, and the base class stores it only after
 * attaching the spatial reference. Format 1 gives pos and corner elements whose axes may be
 * swapped; other formats give coordinates elements, which are never swapped. Reading moves one
 * cursor through the document, so each Open that succeeds needs its Close before the next sibling
 * is sought.
 */
#include "gml/GMLGeometry.h"

#include "framework/NumericConstants.h"
#include "gml/GmlNames.h"
#include "gml/GmlOptions.h"
#include "gml/GmlRead.h"
#include "gml/GmlShapes.h"
#include "vexa/multipoint.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

using namespace gml;

GMLGeometry::~GMLGeometry() {
  if (m_geometry) m_geometry->Release();
}

HRESULT GMLGeometry::InternalQueryInterface(REFIID iid, void** out) {
  // Only an exact S_OK ends the search here; for anything else the base class gives the answer.
  HRESULT hr = vxQueryInterfaces<IGMLGeometry, IXMLObjectElement>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT GMLGeometry::Init(IGeometry* geometry) {
  if (!geometry) return E_POINTER;
  if (geometry == m_geometry) return S_OK;
  // The new reference is taken before the old one is released, so the incoming geometry survives
  // even if the old one held the last reference to it.
  geometry->AddRef();
  if (m_geometry) m_geometry->Release();
  m_geometry = geometry;
  return S_OK;
}

HRESULT GMLGeometry::get_Geometry(IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = m_geometry;
  // The caller receives its own reference and must release it. With no geometry held, the result
  // is a null pointer and still S_OK.
  if (m_geometry) m_geometry->AddRef();
  return S_OK;
}

HRESULT GMLGeometry::get_SRSFormatType(gmlSrsFormatType* type) {
  if (!type) return E_POINTER;
  *type = m_srsFormat;
  return S_OK;
}

HRESULT GMLGeometry::WriteXML(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags, wchar_t*, wchar_t*) {
  if (!writer) return E_POINTER;
  // A success leaves no record of the calls that failed on the way; a failure keeps its own.
  ErrorRecordScope scope;
  const HRESULT hr = vxGuard(this, IID_IXMLObjectElement, [&]() -> HRESULT { return Write(writer, options, flags); });
  if (FAILED(hr)) scope.Keep();
  return hr;
}

HRESULT GMLGeometry::ReadXML(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags) {
  if (!reader) return E_POINTER;
  // The old geometry goes before anything is parsed, so after a failed read the object holds none
  // instead of a stale one. It also lets the success path below store its result without a
  // release.
  if (m_geometry) {
    m_geometry->Release();
    m_geometry = nullptr;
  }
  m_srsFormat = gmlSrsFormatNone;
  ErrorRecordScope scope;
  const HRESULT result = vxGuard(this, IID_IXMLObjectElement, [&]() -> HRESULT {
    ComPtr<ISpatialReference> sr;
    bool swap = false;
    LONG form = 0;
    HRESULT hr = GetDeserializationSpatialReference(reader, options, flags, m_lastNamed, sr, &swap, &form);
    // Stored before the result is checked, so get_SRSFormatType reports the form found even when
    // the read fails afterwards.
    m_srsFormat = static_cast<gmlSrsFormatType>(form);
    if (FAILED(hr)) return hr;
    // Must be set before Read runs, because Dimension passes this value on for each position
    // element. It is taken while the reader still stands on the root.
    m_rootDimension = StatedDimension(reader, 2);
    ComPtr<IGeometry> made;
    // Read must set made whenever it succeeds, since the next call uses it without a null check.
    if (FAILED(hr = Read(reader, options, flags, sr.Get(), swap, made))) return hr;
    // Not snapped: rounding to the default resolution of a system made from its code would move
    // every coordinate off what the document says.
    if (FAILED(hr = made->putref_SpatialReference(sr.Get()))) return hr;
    // Detach hands the reference over to m_geometry without another AddRef; the destructor, Init
    // or the next ReadXML releases it.
    m_geometry = made.Detach();
    return S_OK;
  });
  if (FAILED(result)) scope.Keep();
  return result;
}

HRESULT GMLGeometry::Naming(IPropertySet* options, IXMLFlags* flags, LONG format, bool keepForFormat0,
                            ComPtr<IXMLAttributes>& attributes, bool* swap) {
  *swap = false;
  attributes.Reset();
  HRESULT hr = S_OK;
  // The flag normally suppresses the spatial reference attributes. A caller passing
  // keepForFormat0, as the multipoint does, still gets them in format 0; point and envelope pass
  // false and do not.
  if (!Flag(flags, c_bstr_xml_serialize_NoSpatialReference) || (keepForFormat0 && format == 0))
    if (FAILED(hr = CreateSRSAttribute(m_geometry, options, attributes))) return hr;
  // Swapping is looked up for format 1 alone, so in other formats the caller sees false whatever
  // the options say.
  if (format == 1 && FAILED(hr = SwapAxis(options, flags, m_geometry, swap))) return hr;
  return S_OK;
}

int GMLGeometry::Dimension(IXMLReader* reader) const { return StatedDimension(reader, m_rootDimension); }

namespace {

// Writes the elements of `path` (outermost first) around the text, the root with its
// attributes and namespaces; the first failing call is the answer.
HRESULT WriteNested(IXMLWriter* writer, std::initializer_list<const wchar_t*> path, const std::wstring* text,
                    IXMLAttributes* attributes = nullptr, IXMLNamespaces* namespaces = nullptr) {
  HRESULT hr = S_OK;
  bool root = true;
  for (const wchar_t* name : path) {
    if (FAILED(hr = root ? Start(writer, name, attributes, namespaces) : Start(writer, name))) return hr;
    root = false;
  }
  if (text && FAILED(hr = Text(writer, *text))) return hr;
  // One end per start: for pointMember, Point, pos there are three starts, the text, then three
  // ends. After a failing call the elements already started stay open, so the caller must give up
  // on the document.
  for (size_t i = 0; i < path.size(); ++i)
    if (FAILED(hr = writer->EndElement())) return hr;
  return S_OK;
}

// One position of a point element: `pos` (blanks, swapped as asked, srsDimension honoured) or
// `coordinates` (a comma tuple, never swapped), or `coord` (X and a second value, never swapped).
HRESULT ReadPosition(IXMLReader* reader, bool swap, int dimension, Positions& out) {
  const std::wstring name = GmlName(reader);
  unsigned short message = 0;
  if (name == L"pos") {
    // A dimension of 0 is refused here, before ReadList would be asked for tuples of no values.
    if (dimension == 0) return SetErrorInfoRes(c_msgPosition);
    message = ReadList(reader, 0, dimension, swap, out, 1);
  } else if (name == L"coordinates") {
    // Asks for pairs, with the swap argument fixed to false whatever the caller passed.
    message = ReadList(reader, 1, 2, false, out, 1);
  } else if (name == L"coord") {
    double x = 0, y = 0;
    if (!Open(reader) || !IsGml(reader, L"X") || FAILED(reader->ReadDouble(&x)) || !Next(reader) ||
        FAILED(reader->ReadDouble(&y)) || !Close(reader))
      return SetErrorInfoRes(c_msgElement);
    out.xy.push_back({x, y});
    // Once z has entries it must stay parallel to xy, so a coord, whose Z is not read, adds NaN.
    // With dimension 3 it does so even as the first position.
    if (!out.z.empty() || dimension == 3) out.z.push_back(NumericConstants::TheNaN);
  } else {
    return SetErrorInfoRes(c_msgElement);
  }
  return message ? SetErrorInfoRes(message) : S_OK;
}

}  // namespace

// ---- Point ------------------------------------------------------------------------------------

HRESULT GMLPoint::Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) {
  ComPtr<IPoint> point;
  if (!m_geometry || FAILED(point.QueryFrom(m_geometry))) return E_FAIL;
  const LONG format = GeometryFormat(options);
  ComPtr<IXMLAttributes> attributes;
  bool swap = false;
  HRESULT hr = Naming(options, flags, format, false, attributes, &swap);
  if (FAILED(hr)) return hr;
  // Both start as NaN, so a getter that fails without storing leaves a defined value for Writable
  // to judge.
  WKSPoint p{NumericConstants::TheNaN, NumericConstants::TheNaN};
  point->get_X(&p.X);
  point->get_Y(&p.Y);
  // Checked before any element is started, so a refused coordinate leaves no half-written Point
  // behind.
  if (!Writable(&p, 1)) return SetErrorInfoRes(c_msgPosition);
  ComPtr<IXMLNamespaces> namespaces;
  if (FAILED(hr = RootNamespaces(writer, namespaces))) return hr;
  std::wstring text;
  AppendList(text, &p, 1, format == 1 ? 0 : 1, format == 1 && swap, false);
  return WriteNested(writer, {c_xml_element_GMLPoint, format == 1 ? L"pos" : L"coordinates"}, &text, attributes.Get(),
                     namespaces.Get());
}

HRESULT GMLPoint::Read(IXMLReader* reader, IPropertySet* options, IXMLFlags*, ISpatialReference*, bool swap,
                       ComPtr<IGeometry>& made) {
  if (!IsGml(reader, c_xml_element_GMLPoint)) return Refuse(c_msgElement);
  if (!Open(reader)) return Refuse(c_msgElement);
  Positions position;
  // Reads the first child of Point only. On success position.xy has its entry, which PutCoords
  // below relies on; position.z may still be empty.
  HRESULT hr = ReadPosition(reader, swap, Dimension(reader), position);
  if (FAILED(hr)) return hr;
  Close(reader);
  ComPtr<IPoint> point;
  if (FAILED(hr = point.CreateInstance(CLSID_Point))) return hr;
  if (FAILED(hr = point->PutCoords(position.xy[0].X, position.xy[0].Y))) return hr;
  LONG mode = 1;
  double z = 0.0;
  ZValueMode(options, &mode, &z);
  // Mode 0 puts the z from the options on the point, even over one that was read. In other modes
  // the point gets a Z only if the document gave one, so position.z[0] is never taken from an
  // empty list.
  if (mode == 0 || !position.z.empty()) {
    ComPtr<IZAware> aware;
    if (SUCCEEDED(aware.QueryFrom(point.Get()))) aware->put_ZAware(VARIANT_TRUE);
    point->put_Z(mode == 0 ? z : position.z[0]);
  }
  made = point.Get();
  return S_OK;
}

// ---- Multipoint -------------------------------------------------------------------------------

HRESULT GMLMultiPoint::Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) {
  if (!m_geometry || !vxAnswers(m_geometry, IID_IMultipoint)) return E_FAIL;
  const LONG format = GeometryFormat(options);
  ComPtr<IXMLAttributes> attributes;
  bool swap = false;
  HRESULT hr = Naming(options, flags, format, true, attributes, &swap);
  if (FAILED(hr)) return hr;
  Parts parts;
  if (FAILED(hr = ExportParts(m_geometry, parts))) return hr;
  // Only X and Y go out; any Z or M values of the multipoint are not written, although Read
  // accepts Z.
  const auto& xy = parts.points.xy;
  if (!Writable(xy.data(), xy.size())) return SetErrorInfoRes(c_msgPosition);
  ComPtr<IXMLNamespaces> namespaces;
  if (FAILED(hr = RootNamespaces(writer, namespaces))) return hr;
  if (FAILED(hr = Start(writer, c_xml_element_GMLMultiPoint, attributes.Get(), namespaces.Get()))) return hr;
  std::wstring text;
  for (const WKSPoint& p : xy) {
    // The buffer is reused for each member, and AppendList adds to what it holds, so it must be
    // emptied first.
    text.clear();
    AppendList(text, &p, 1, format == 1 ? 0 : 1, format == 1 && swap, false);
    if (FAILED(hr = WriteNested(writer, {L"pointMember", c_xml_element_GMLPoint, format == 1 ? L"pos" : L"coordinates"},
                                &text)))
      return hr;
  }
  return writer->EndElement();
}

HRESULT GMLMultiPoint::Read(IXMLReader* reader, IPropertySet* options, IXMLFlags*, ISpatialReference*, bool swap,
                            ComPtr<IGeometry>& made) {
  if (!IsGml(reader, c_xml_element_GMLMultiPoint)) return Refuse(c_msgElement);
  Parts parts;
  // All members form a single part, which begins at index 0. The entry is there even when no
  // member follows.
  parts.starts.push_back(0);
  // An empty MultiPoint, as the writer writes an empty multipoint, is an empty multipoint.
  const bool members = HasChildren(reader);
  if (members && !Open(reader)) return Refuse(c_msgElement);
  for (; members;) {
    // Asked while the reader stands on the pointMember, since the calls below move it down to the
    // position and only the two Close calls bring it back.
    const bool last = IsLast(reader);
    // A member: pointMember holding Point holding one position.
    if (!IsGml(reader, L"pointMember") || !Open(reader) || !IsGml(reader, c_xml_element_GMLPoint) || !Open(reader))
      return SetErrorInfoRes(c_msgElement);
    auto& z = parts.points.z;
    const size_t zBefore = z.size();
    HRESULT hr = ReadPosition(reader, swap, Dimension(reader), parts.points);
    if (FAILED(hr)) return hr;
    // Members with and without Z mixed: those without get NaN.
    const size_t count = parts.points.xy.size();
    // The first Z to appear fills the gap before it: after two members without Z, a third with one
    // gives count 3 and z size 1, so two NaN go in front and z has 3 entries again.
    if (zBefore == 0 && z.size() == 1 && count > 1) z.insert(z.begin(), count - 1, NumericConstants::TheNaN);
    // The opposite case: with 3 entries in z, a fourth member without Z leaves z at 3 against a
    // count of 4, and one NaN evens them out.
    if (zBefore > 0 && z.size() + 1 == count) z.push_back(NumericConstants::TheNaN);
    // The first Close leaves Point and the second pointMember, which puts the reader where Next
    // can find the following member.
    Close(reader);
    Close(reader);
    if (last) break;
    if (!Next(reader)) return SetErrorInfoRes(c_msgElement);
  }
  if (members) Close(reader);
  ComPtr<IGeometry> multipoint;
  HRESULT hr = multipoint.CreateInstance(CLSID_Multipoint);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = ImportParts(multipoint.Get(), kovaShapeGeneralMultipoint, parts))) return hr;
  LONG mode = 1;
  double z = 0.0;
  ZValueMode(options, &mode, &z);
  // Runs after the import because it works on the finished multipoint; only mode 0 applies the z
  // from the options.
  if (mode == 0 && FAILED(hr = SetZDefaults(multipoint.Get(), z))) return hr;
  made = std::move(multipoint);
  return S_OK;
}

// ---- Envelope ---------------------------------------------------------------------------------

HRESULT GMLEnvelope::Write(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags) {
  ComPtr<IEnvelope> envelope;
  if (!m_geometry || FAILED(envelope.QueryFrom(m_geometry))) return E_FAIL;
  const LONG format = GeometryFormat(options);
  ComPtr<IXMLAttributes> attributes;
  bool swap = false;
  HRESULT hr = Naming(options, flags, format, false, attributes, &swap);
  if (FAILED(hr)) return hr;
  WKSPoint corners[2] = {{NumericConstants::TheNaN, NumericConstants::TheNaN},
                         {NumericConstants::TheNaN, NumericConstants::TheNaN}};
  // A failed query may have filled some of the four values, so both corners go back to NaN rather
  // than mixing real and missing numbers.
  if (FAILED(envelope->QueryCoords(&corners[0].X, &corners[0].Y, &corners[1].X, &corners[1].Y)))
    corners[0] = corners[1] = {NumericConstants::TheNaN, NumericConstants::TheNaN};
  if (!Writable(corners, 2)) return SetErrorInfoRes(c_msgPosition);
  ComPtr<IXMLNamespaces> namespaces;
  if (FAILED(hr = RootNamespaces(writer, namespaces))) return hr;
  // These formats put both corners into the text of one coordinates element inside Box; format 1
  // gives each corner an element of its own.
  if (format != 1) {
    std::wstring text;
    AppendList(text, corners, 2, 1, false, false);
    return WriteNested(writer, {L"Box", L"coordinates"}, &text, attributes.Get(), namespaces.Get());
  }
  std::wstring lower, upper;
  AppendList(lower, &corners[0], 1, 0, swap, false);
  AppendList(upper, &corners[1], 1, 0, swap, false);
  if (FAILED(hr = Start(writer, c_xml_element_GMLEnvelope, attributes.Get(), namespaces.Get()))) return hr;
  if (FAILED(hr = WriteNested(writer, {c_xml_element_LowerCorner}, &lower))) return hr;
  if (FAILED(hr = WriteNested(writer, {c_xml_element_UpperCorner}, &upper))) return hr;
  return writer->EndElement();
}

HRESULT GMLEnvelope::Read(IXMLReader* reader, IPropertySet*, IXMLFlags*, ISpatialReference*, bool swap,
                          ComPtr<IGeometry>& made) {
  Positions corners;
  const std::wstring root = GmlName(reader);
  if (root == c_xml_element_GMLEnvelope) {
    if (!Open(reader)) return Refuse(c_msgElement);
    const std::wstring first = GmlName(reader);
    const wchar_t* names[2];
    // The first child fixes the style for both corners: lowerCorner must be followed by
    // upperCorner, and pos by another pos. A mixture fails the name check in the loop.
    if (first == c_xml_element_LowerCorner) {
      names[0] = c_xml_element_LowerCorner;
      names[1] = c_xml_element_UpperCorner;
    } else if (first == c_xml_element_pos) {
      names[0] = names[1] = c_xml_element_pos;
    } else {
      return Refuse(c_msgElement);
    }
    for (int k = 0; k < 2; ++k) {
      if (k == 1 && !Next(reader)) return Refuse(c_msgElement);
      if (!IsGml(reader, names[k])) return SetErrorInfoRes(c_msgElement);
      const int dimension = Dimension(reader);
      if (dimension == 0) return SetErrorInfoRes(c_msgPosition);
      Positions one;
      if (unsigned short message = ReadList(reader, 0, dimension, swap, one, 1)) return SetErrorInfoRes(message);
      // Each corner is read into its own list and only X and Y are kept, so a Z in a
      // three-dimensional corner is dropped.
      corners.xy.push_back(one.xy[0]);
    }
    Close(reader);
  } else if (root == L"Box") {
    if (!Open(reader)) return Refuse(c_msgElement);
    const std::wstring first = GmlName(reader);
    if (first == L"coordinates") {
      // Two comma tuples; a third value in each is not read.
      unsigned short message = ReadList(reader, 1, 2, false, corners, 2);
      // Pairs are tried first, and only a position error leads to a second attempt with triples.
      // Any other message is reported as it is.
      if (message == c_msgPosition) message = ReadList(reader, 1, 3, false, corners, 2);
      if (message) return Refuse(message);
      corners.z.clear();
    } else if (first == L"coord") {
      // Two coord elements add to the same list, lower corner first. The reader must be moved on
      // between them, because ReadPosition leaves it on the element it read.
      HRESULT hr = ReadPosition(reader, false, 2, corners);
      if (FAILED(hr)) return hr;
      if (!Next(reader)) return Refuse(c_msgElement);
      if (!IsGml(reader, L"coord")) return Refuse(c_msgElement);
      if (FAILED(hr = ReadPosition(reader, false, 2, corners))) return hr;
    } else {
      return Refuse(c_msgElement);
    }
    Close(reader);
  } else {
    return Refuse(c_msgElement);
  }
  ComPtr<IEnvelope> envelope;
  HRESULT hr = envelope.CreateInstance(CLSID_Envelope);
  if (FAILED(hr)) return hr;
  // Each branch that gets here has read two positions, which the indexes 0 and 1 rely on. They are
  // passed on in document order, without sorting minimum and maximum here.
  envelope->PutCoords(corners.xy[0].X, corners.xy[0].Y, corners.xy[1].X, corners.xy[1].Y);
  made = envelope.Get();
  return S_OK;
}

}  // namespace KOVA
