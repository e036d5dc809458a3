// The stream and XML forms of polylines and polygons: both carry the shape buffer, so they are
// written and read through the shape-buffer entry points whatever the mode.
#include <algorithm>
#include <new>
#include <vector>

#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/GeometryXml.h"
#include "geometry/formats/StreamFrame.h"
#include "geometry/polycurves/PolyBase.h"
#include "obcore/obcore.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

constexpr short c_StreamVersion = 2;

}  // namespace

// Takes a whole shape buffer read from outside. The bytes are checked on a scratch geometry
// first: a buffer the import refuses, or one that ends before the bytes do, leaves this
// geometry as it was. A one-point buffer is loaded and answered as its import answers it.
// With takeReference the buffer is read under sr, which the geometry carries from then on (its
// curve records are read under that reference's tolerance, as its parts will be built).
HRESULT PolyBase::ImportPersisted(std::vector<BYTE>& bytes, REFIID iid, bool takeReference, ISpatialReference* sr) {
  const LONG length = static_cast<LONG>(bytes.size());
  ComPtr<ISpatialReference> own;
  get_SpatialReference(own.Address());
  ISpatialReference* readUnder = takeReference ? sr : own.Get();
  PolyBase* made = NewEmptyOfKind();
  ComPtr<IGeometry> scratch;
  scratch.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(made)));
  HRESULT hr = made->putref_SpatialReference(readUnder);
  if (FAILED(hr)) return hr;
  LONG n = length;
  hr = made->ImportFromKOVAShapeEx(kovaShapeImportAttach, &n, bytes.data());
  // A one-point buffer is taken: its import says so, with the point kept.
  if (FAILED(hr) && hr != VX_E_ONE_POINT) return hr;
  if (n != length) return Error(STG_E_INVALIDHEADER, c_msgFrameLength, 0, iid);
  scratch.Reset();
  if (takeReference && FAILED(hr = putref_SpatialReference(sr))) return hr;
  n = length;
  hr = ImportFromKOVAShapeEx(kovaShapeImportDefaults, &n, bytes.data());
  // A refusal leaves the geometry as it was, its reference included.
  if (FAILED(hr) && hr != VX_E_ONE_POINT && takeReference) {
    ErrorRecordScope keep;
    putref_SpatialReference(own.Get());
  }
  return hr;
}

// ---- IPersistStream ---------------------------------------------------------------------------

HRESULT PolyBase::Save(IStream* stream, BOOL clearDirty) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    // Older documents get the older arc records; from version 2 on, the records as they are.
    const LONG flags = ObStreamGetDocumentVersion(stream) < kovaVemoraVersion2 ? 0 : kovaShapeExportTrueCurves;
    LONG n = 0;
    HRESULT hr = get_KOVAShapeSizeEx2(flags, &n);
    if (FAILED(hr)) return hr;
    if (n < 0) return Error(E_UNEXPECTED, c_msgShapeCounts, 0, IID_IPersistStream);
    std::vector<BYTE> shape(static_cast<size_t>(n));
    if (FAILED(hr = ExportToKOVAShapeEx2(flags, &n, shape.data()))) return hr;
    if (FAILED(hr = StreamFrame::WriteHeader(stream, c_StreamVersion, shape.data(), static_cast<ULONG>(n)))) return hr;
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    return StreamFrame::WriteSpatialReference(stream, sr.Get(), clearDirty);
  });
}

HRESULT PolyBase::Load(IStream* stream) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    Invalidate();
    short version = 0;
    HRESULT hr = StreamFrame::ReadVersion(stream, &version);
    if (FAILED(hr)) return Error(hr, c_msgFrameLength, 0, IID_IPersistStream);
    if (hr == S_FALSE) {
      SetEmpty();
      return S_FALSE;
    }
    if (version < 0 || version > c_StreamVersion) return Error(E_FAIL, c_msgStreamVersion, 0, IID_IPersistStream);
    std::vector<BYTE> shape;
    hr = StreamFrame::ReadShape(stream, 4, 0x7FFFFFFF, shape);
    if (hr == STG_E_INVALIDHEADER) return Error(hr, c_msgFrameLength, 0, IID_IPersistStream);
    if (hr == E_OUTOFMEMORY) return Error(hr, c_outOfMemoryText, 0, IID_IPersistStream);
    if (FAILED(hr)) return Error(hr, c_msgFrameLength, 0, IID_IPersistStream);
    // Everything is read before the geometry changes: a stream that fails in its spatial
    // reference leaves the geometry whole.
    ComPtr<ISpatialReference> sr;
    if (version >= 2 && FAILED(hr = StreamFrame::ReadSpatialReference(stream, sr.Address())))
      return Error(hr, c_msgFrameLength, 0, IID_IPersistStream);
    // A one-point buffer loads like any other: the stream holds what was saved. Versions 0 and 1
    // carry no spatial reference: the geometry keeps its own.
    {
      ErrorRecordScope scope;
      hr = ImportPersisted(shape, IID_IPersistStream, version >= 2, sr.Get());
      if (FAILED(hr) && hr != VX_E_ONE_POINT) return scope.Finish(hr);
    }
    return S_OK;
  });
}

HRESULT PolyBase::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // Save writes whichever record form the document asks for: bound both.
  LONG plain = 0, curves = 0;
  HRESULT hr = get_KOVAShapeSizeEx2(0, &plain);
  if (SUCCEEDED(hr)) hr = get_KOVAShapeSizeEx2(kovaShapeExportTrueCurves, &curves);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> sr;
  get_SpatialReference(sr.Address());
  ULONGLONG srBytes = 0;
  if (FAILED(hr = SpatialReferenceSizeMax(sr.Get(), &srBytes))) return hr;
  size->QuadPart = 2 + 4 + static_cast<ULONGLONG>(std::max(plain, curves)) + srBytes;
  return S_OK;
}

// ---- IXMLSerialize ----------------------------------------------------------------------------

HRESULT PolyBase::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  bool binary = false;
  HRESULT hr = OpenGeometryElement(data, &binary);
  if (FAILED(hr)) return hr;
  if (!binary) return SerializeElements(data);
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    // The byte form keeps the mode; the spatial reference follows it as an element.
    hr = WriteShapeBytesElement(data, IsPolygonKind() ? c_bstr_xml_type_PolygonB : c_bstr_xml_type_PolylineB,
                                static_cast<IKOVAShape*>(this));
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    return WriteSpatialReferenceElement(data, sr.Get());
  });
}

HRESULT PolyBase::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  LONG index = -1;
  if (data->FindElement(c_bstr_xml_element_Bytes, &index) != S_OK) return DeserializeElements(data);
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    std::vector<BYTE> bytes;
    HRESULT hr = ReadShapeBytesElement(data, index, bytes);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE || bytes.size() > 0x7FFFFFFF) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IXMLSerialize);
    ComPtr<ISpatialReference> sr;
    bool hasSR = false;
    if (FAILED(hr = ReadSpatialReferenceElement(data, sr, &hasSR))) return hr;
    // Without the element the geometry keeps its spatial reference.
    if (FAILED(hr = ImportPersisted(bytes, IID_IXMLSerialize, hasSR, sr.Get()))) return hr;
    return S_OK;
  });
}

}  // namespace KOVA
