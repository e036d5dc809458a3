// The multipatch's XML forms.
#include "geometry/formats/GeometryXml.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "obcore/obcore.h"
#include "obcore/obxml.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNoSurfacePatchArray = 475 };

// The element of the parts: a name of the form's own, not one of the shared table's.
class PartsElementName {
 public:
  PartsElementName() : m_name(SysAllocString(L"SurfacePatchArray")) {}
  ~PartsElementName() { SysFreeString(m_name); }
  PartsElementName(const PartsElementName&) = delete;
  PartsElementName& operator=(const PartsElementName&) = delete;
  BSTR Get() const { return m_name; }

 private:
  BSTR m_name;
};

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

// The normal form: the awareness, the extent and the parts as their own objects in a surface
// patch array. The parts leave out their spatial references; the flag that says so is put
// back afterwards, so later geometries of the document keep theirs.
HRESULT MultiPatch::SerializeParts(IXMLSerializeData* data) {
  HRESULT hr = data->SetTypeName(c_bstr_xml_type_MultiPatchN);
  if (FAILED(hr)) return hr;
  FlagScope noSR(data, c_bstr_xml_serialize_NoSpatialReference);
  const LONG aware = Awareness();
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_HasID, Bool(aware & kovaAttrPointID)))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_HasZ, Bool(aware & kovaAttrZ)))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_HasM, Bool(aware & kovaAttrM)))) return hr;
  ComPtr<IEnvelope> extent;
  if (FAILED(hr = get_Envelope(extent.Address()))) return hr;
  if (FAILED(hr = data->WriteObjectElement(c_bstr_xml_element_Extent, extent.Get()))) return hr;
  ComPtr<ISurfacePatchArray> array;
  hr = ObCreateInstance(CLSID_SurfacePatchArray, nullptr, CLSCTX_INPROC_SERVER, IID_ISurfacePatchArray,
                        array.VoidAddress());
  if (FAILED(hr) || !array) return Error(FAILED(hr) ? hr : E_FAIL, c_msgNoSurfacePatchArray, 0, IID_IXMLSerialize);
  const LONG P = m_buffer.Sections().parts;
  if (P > 0) {
    std::vector<IGeometry*> parts(static_cast<size_t>(P), nullptr);
    hr = QueryGeometries(0, P, parts.data());
    HRESULT added = S_OK;
    for (IGeometry* g : parts) {
      ComPtr<IXMLSerialize> x;
      if (g && SUCCEEDED(added)) {
        x.QueryFrom(g);
        added = array->Add(x.Get());
      }
      if (g) g->Release();
    }
    if (FAILED(hr)) return hr;
    if (FAILED(added)) return added;
  }
  PartsElementName name;
  if (FAILED(hr = data->WriteObjectElement(name.Get(), array.Get()))) return hr;
  if (m_sr && !noSR.WasSet()) return data->WriteObjectElement(c_bstr_xml_element_SpatialReference, m_sr);
  return S_OK;
}

// Reads the normal form into `staged`: awareness first, then the parts, each of which must be
// a patch or a ring.
HRESULT MultiPatch::DeserializeParts(IXMLSerializeData* data, MultiPatch& staged) {
  LONG aware = kovaAttrZ;
  HRESULT hr;
  LONG index = -1;
  const struct {
    BSTR name;
    LONG bit;
  } flags[] = {{c_bstr_xml_element_HasID, kovaAttrPointID}, {c_bstr_xml_element_HasM, kovaAttrM}};
  for (const auto& f : flags) {
    if (data->FindElement(f.name, &index) != S_OK) continue;
    VARIANT_BOOL v = VARIANT_FALSE;
    if (FAILED(hr = data->ReadBooleanElement(index, &v))) return hr;
    if (v) aware |= f.bit;
  }
  if (FAILED(hr = staged.put_AttributeAwareness(aware))) return hr;
  if (data->FindElement(c_bstr_xml_element_Extent, &index) == S_OK) {
    // Read to check it; the extent follows from the parts.
    ComPtr<IUnknown> extent;
    if (FAILED(hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_Envelope, extent.Address())))
      return hr;
  }
  PartsElementName name;
  if (data->FindElement(name.Get(), &index) != S_OK) return S_OK;
  ComPtr<IUnknown> object;
  if (FAILED(hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_ArrayOfSurfacePatch,
                                          object.Address())))
    return hr;
  ComPtr<ISurfacePatchArray> array;
  if (!object || FAILED(array.QueryFrom(object.Get())))
    return Error(E_FAIL, c_msgNoSurfacePatchArray, 0, IID_IXMLSerialize);
  LONG n = 0;
  array->get_Count(&n);
  std::vector<ComPtr<IGeometry>> parts;
  std::vector<IGeometry*> list;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IXMLSerialize> element;
    ComPtr<IGeometry> g;
    if (FAILED(hr = array->get_Element(i, element.Address())) || !element || FAILED(g.QueryFrom(element.Get())))
      return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IXMLSerialize);
    list.push_back(g.Get());
    parts.push_back(std::move(g));
  }
  if (n > 0 && FAILED(hr = staged.ReplaceGeometries(-1, n, 0, list.data()))) return hr;
  return S_OK;
}

HRESULT MultiPatch::Serialize(IXMLSerializeData* data) {
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    bool binary = false;
    HRESULT hr = OpenGeometryElement(data, &binary);
    if (FAILED(hr)) return hr;
    if (!binary) return SerializeParts(data);
    if (FAILED(hr = WriteShapeBytesElement(data, c_bstr_xml_type_MultiPatchB, this))) return hr;
    return WriteSpatialReferenceElement(data, m_sr);
  });
}

HRESULT MultiPatch::Deserialize(IXMLSerializeData* data) {
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    LONG index = -1;
    // Everything is read into a stage first; the multipatch takes it whole or not at all.
    MultiPatchFormat::MultiPatchBuffer staged;
    HRESULT hr;
    if (data->FindElement(c_bstr_xml_element_Bytes, &index) == S_OK) {
      std::vector<BYTE> bytes;
      hr = ReadShapeBytesElement(data, index, bytes);
      if (FAILED(hr)) return hr;
      if (hr == S_FALSE) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IXMLSerialize);
      LONG taken = 0;
      const MultiPatchFormat::ReadStatus status = staged.Read(bytes.data(), bytes.size(), 0, &taken);
      if (status == MultiPatchFormat::ReadStatus::Malformed)
        return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IXMLSerialize);
      if (status == MultiPatchFormat::ReadStatus::TooFewPoints)
        return Error(VX_E_ONE_POINT, c_msgOnePoint, 0, IID_IXMLSerialize);
    } else {
      MultiPatch parts(static_cast<IUnknown*>(nullptr));
      parts.putref_SpatialReference(m_sr);
      if (FAILED(hr = DeserializeParts(data, parts))) return hr;
      // The form carries no ring roles: rings read back as rings, and those that follow no
      // first ring become first rings, as on every read of the shape buffer, so that both
      // forms of a document give the same multipatch.
      if (!parts.m_buffer.RepairRingKinds()) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IXMLSerialize);
      staged.Swap(parts.m_buffer);
    }
    ComPtr<ISpatialReference> sr;
    bool present = false;
    if (FAILED(hr = ReadSpatialReferenceElement(data, sr, &present))) return hr;
    m_buffer.Swap(staged);
    putref_SpatialReference(sr.Get());
    Changed();
    return S_OK;
  });
}

}  // namespace KOVA
