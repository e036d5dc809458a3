// The multipatch's XML forms.
#include "geometry/formats/GeometryXml.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "obcore/obxml.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

HRESULT MultiPatch::Serialize(IXMLSerializeData* data) {
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    bool binary = false;
    HRESULT hr = OpenGeometryElement(data, &binary);
    if (FAILED(hr)) return hr;
    if (!binary) return Pending(IID_IXMLSerialize);
    if (FAILED(hr = WriteShapeBytesElement(data, c_bstr_xml_type_MultiPatchB, this))) return hr;
    return WriteSpatialReferenceElement(data, m_sr);
  });
}

HRESULT MultiPatch::Deserialize(IXMLSerializeData* data) {
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    LONG index = -1;
    if (data->FindElement(c_bstr_xml_element_Bytes, &index) != S_OK) return Pending(IID_IXMLSerialize);
    std::vector<BYTE> bytes;
    HRESULT hr = ReadShapeBytesElement(data, index, bytes);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IXMLSerialize);
    // Everything is read into a stage first; the multipatch takes it whole or not at all.
    MultiPatchFormat::MultiPatchBuffer staged;
    LONG taken = 0;
    const MultiPatchFormat::ReadStatus status = staged.Read(bytes.data(), bytes.size(), 0, &taken);
    if (status == MultiPatchFormat::ReadStatus::Malformed)
      return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IXMLSerialize);
    if (status == MultiPatchFormat::ReadStatus::TooFewPoints)
      return Error(VX_E_ONE_POINT, c_msgOnePoint, 0, IID_IXMLSerialize);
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
