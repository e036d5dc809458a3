// The chain's stream form (version, name as UTF-16, count, then each step's direction, class
// identifier and own stream form) and its XML form. Readers stage everything and change the
// chain only when the whole form was sound; what they read is appended to the chain.
#include <cstring>
#include <string>
#include <vector>

#include "framework/Messages.h"
#include "obcore/obstream.h"
#include "obcore/obstring.h"
#include "obcore/obxml.h"
#include "spatialref/Answers.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "vexa/clsid.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

// The name as UTF-16 code units: characters beyond the basic plane as surrogate pairs.
std::vector<short> ToUtf16(const wchar_t* text, UINT length) {
  std::vector<short> units;
  units.reserve(length);
  for (UINT i = 0; i < length; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      units.push_back(static_cast<short>(0xD800 + (c >> 10)));
      units.push_back(static_cast<short>(0xDC00 + (c & 0x3FF)));
    } else {
      // A value no UTF-16 unit can hold keeps its low 16 bits' place as the replacement character.
      units.push_back(static_cast<short>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
  return units;
}

// Back to wide characters: a surrogate pair joins into one character, a lone surrogate stays
// as it is.
std::wstring FromUtf16(const std::vector<short>& units) {
  std::wstring text;
  text.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = static_cast<uint16_t>(units[i]);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
      uint32_t v = static_cast<uint16_t>(units[i + 1]);
      if (v >= 0xDC00 && v < 0xE000) {
        text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00)));
        ++i;
        continue;
      }
    }
    text.push_back(static_cast<wchar_t>(u));
  }
  return text;
}

// Steps read but not yet handed to the chain; released unless handed on.
struct StagedReads {
  std::vector<GeoTransformationStep> steps;
  StagedReads() = default;
  StagedReads(const StagedReads&) = delete;
  StagedReads& operator=(const StagedReads&) = delete;
  ~StagedReads() {
    for (GeoTransformationStep& s : steps)
      if (s.transformation) s.transformation->Release();
  }
};

BSTR NewBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace

HRESULT CompositeGeoTransformation::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_CompositeGeoTransformation;
  return S_OK;
}

HRESULT CompositeGeoTransformation::IsDirty() { return S_OK; }

HRESULT CompositeGeoTransformation::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    std::vector<short> units = ToUtf16(m_name, SysStringLen(m_name));
    // The length field is 16 bits: a name that cannot be stored whole is refused, not cut.
    if (units.size() * 2 > static_cast<size_t>(c_maxStoredNameBytes))
      return Error(E_INVALIDARG, VX_MSG_COMPOSITE_NAME_LENGTH, 0, IID_IPersistStream);
    short version = ObStreamGetSaveVersion(static_cast<LONG>(ObStreamGetDocumentVersion(stream)), 4,
                                           cSupportedVersionsComposite);
    HRESULT hr = ObStreamWriteValue(stream, version);
    if (FAILED(hr)) return hr;
    short length = static_cast<short>(units.size() * 2);
    short count = static_cast<short>(m_steps.Count());
    hr = ObStreamWriteValue(stream, length);
    if (SUCCEEDED(hr) && !units.empty()) hr = ObStreamWrite(stream, units.data(), static_cast<ULONG>(length), nullptr);
    if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, count);
    if (FAILED(hr)) return hr;
    for (LONG i = 0; i < m_steps.Count(); ++i) {
      const Step& s = m_steps[i];
      short direction = static_cast<short>(s.direction);
      hr = ObStreamWriteValue(stream, direction);
      if (FAILED(hr)) return hr;
      ComPtr<IPersistStream> persist;
      hr = persist.QueryFrom(s.transformation);
      if (FAILED(hr)) return hr;
      CLSID clsid = GUID_NULL;
      hr = persist->GetClassID(&clsid);
      if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, clsid);
      if (FAILED(hr)) return hr;
      hr = persist->Save(stream, clearDirty);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT CompositeGeoTransformation::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    short version = 0;
    HRESULT hr = ObStreamReadValue(stream, version);
    if (FAILED(hr)) return hr;
    if (version > 1) return Error(E_FAIL, VX_MSG_COMPOSITE_STREAM_VERSION, 0, IID_IPersistStream);
    short length = 0;
    hr = ObStreamReadValue(stream, length);
    if (FAILED(hr)) return hr;
    if (length < 0 || length % 2 != 0 || length > c_maxStoredNameBytes)
      return Error(STG_E_INVALIDHEADER, VX_MSG_COMPOSITE_NAME_LENGTH, 0, IID_IPersistStream);
    std::vector<short> units(static_cast<size_t>(length) / 2);
    if (length > 0) {
      hr = ObStreamRead(stream, units.data(), static_cast<ULONG>(length), nullptr);
      if (FAILED(hr)) return hr;
    }
    BSTR name = NewBstr(FromUtf16(units));
    if (!name) return E_OUTOFMEMORY;
    BString newName;
    newName.Attach(name);
    short count = 0;
    hr = ObStreamReadValue(stream, count);
    if (FAILED(hr)) return hr;
    if (count < 0) return Error(STG_E_INVALIDHEADER, VX_MSG_COMPOSITE_STEP_COUNT, 0, IID_IPersistStream);
    if (static_cast<int64_t>(m_steps.Count()) + count > c_maxSteps)
      return Error(E_INVALIDARG, VX_MSG_COMPOSITE_FULL, 0, IID_IPersistStream);
    StagedReads staged;
    staged.steps.reserve(static_cast<size_t>(count));
    for (short i = 0; i < count; ++i) {
      short direction = 0;
      CLSID clsid = GUID_NULL;
      hr = ObStreamReadValue(stream, direction);
      if (SUCCEEDED(hr)) hr = ObStreamReadValue(stream, clsid);
      if (FAILED(hr)) return hr;
      // Only the library's single transformations are made, in process: a stored class
      // identifier never reaches the registry, and a chain never holds a chain.
      if (IsEqualGUID(clsid, CLSID_CompositeGeoTransformation) || !vxIsGeoTransformationClass(clsid))
        return Error(STG_E_INVALIDHEADER, VX_MSG_COMPOSITE_STEP_CLASS, 0, IID_IPersistStream);
      IGeoTransformation* step = nullptr;
      hr = vxCreateGeoTransformationByClass(clsid, &step);
      if (FAILED(hr)) return hr;
      // Any stored non-zero direction is a reverse step.
      staged.steps.push_back({direction == 0 ? kovaTransformForward : kovaTransformReverse, step});
      ComPtr<IPersistStream> persist;
      hr = persist.QueryFrom(step);
      if (SUCCEEDED(hr)) hr = persist->Load(stream);
      if (FAILED(hr)) return hr;
    }
    hr = AppendSteps(staged.steps.data(), static_cast<LONG>(staged.steps.size()));
    if (FAILED(hr)) return hr;
    // The chain holds its own references now; the staged ones go with staged.
    SysFreeString(m_name);
    m_name = newName.Detach();
    return S_OK;
  });
}

HRESULT CompositeGeoTransformation::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // The platform's byte length of the name (4 bytes a character) is never less than its UTF-16 form.
  uint64_t bytes = 2 + 2 + static_cast<uint64_t>(SysStringByteLen(m_name)) + 2;
  for (LONG i = 0; i < m_steps.Count(); ++i) {
    ComPtr<IPersistStream> persist;
    HRESULT hr = persist.QueryFrom(m_steps[i].transformation);
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER step{};
    hr = persist->GetSizeMax(&step);
    if (FAILED(hr)) return hr;
    bytes += 2 + 16 + step.QuadPart;
  }
  size->QuadPart = bytes;
  return S_OK;
}

HRESULT CompositeGeoTransformation::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    BString ns;
    {
      ErrorRecordScope keep;  // a data object that names no namespace writes the current one
      if (FAILED(XmlNamespaceUtil::GetDocumentNamespace(data, ns.Address())) || !ns.Get()) ns = c_xml_ns_kova;
    }
    if (!ns.Get()) return E_OUTOFMEMORY;
    HRESULT hr = data->SetTypeName(c_bstr_xml_type_CompositeGeoTransformation);
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(ns.Get());
    if (FAILED(hr)) return hr;
    // A step that cannot be written fails the chain with its own record: a document without
    // it would read back as another chain.
    hr = data->WriteStringElement(c_bstr_xml_element_Name, m_name);
    if (SUCCEEDED(hr)) hr = data->WriteShortElement(c_bstr_xml_element_Count, static_cast<SHORT>(m_steps.Count()));
    for (LONG i = 0; SUCCEEDED(hr) && i < m_steps.Count(); ++i) {
      hr = data->WriteShortElement(c_bstr_xml_element_Direction, static_cast<SHORT>(m_steps[i].direction));
      if (SUCCEEDED(hr)) hr = data->WriteObjectElement(c_bstr_xml_element_XForm, m_steps[i].transformation);
    }
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT CompositeGeoTransformation::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    BString name;
    bool hasName = false;
    LONG index = -1;
    if (data->FindElement(c_bstr_xml_element_Name, &index) == S_OK) {
      HRESULT hr = data->ReadStringElement(index, name.Address());
      if (FAILED(hr)) return hr;
      hasName = true;
    }
    auto takeName = [&]() {
      if (!hasName) return;
      BSTR text = name.Get() ? name.Detach() : SysAllocString(L"");
      if (!text) return;
      SysFreeString(m_name);
      m_name = text;
    };
    LONG countIndex = -1;
    if (data->FindElement(c_bstr_xml_element_Count, &countIndex) != S_OK) {
      takeName();
      return S_OK;
    }
    SHORT count = 0;
    HRESULT hr = data->ReadShortElement(countIndex, &count);
    if (FAILED(hr)) return hr;
    if (count < 1) {
      takeName();
      return S_OK;
    }
    if (static_cast<int64_t>(m_steps.Count()) + count > c_maxSteps)
      return Error(E_INVALIDARG, VX_MSG_COMPOSITE_FULL, 0, IID_IXMLSerialize);
    StagedReads staged;
    // Room first, so that handing a step over cannot fail and lose it.
    staged.steps.reserve(static_cast<size_t>(count));
    // The steps are read by position after the count: a direction, then the transformation.
    for (LONG i = 0; i < count; ++i) {
      LONG at = countIndex + 1 + 2 * i;
      SHORT direction = 0;
      hr = data->ReadShortElement(at, &direction);
      if (FAILED(hr)) return hr;
      ComPtr<IUnknown> object;
      hr = data->ReadObjectElement(at + 1, c_bstr_xml_ns_kova, c_bstr_xml_type_GeoTransformation, object.Address());
      if (FAILED(hr)) return hr;
      ComPtr<IGeoTransformation> step;
      if (!object || FAILED(step.QueryFrom(object.Get()))) continue;  // not a transformation: skipped
      hr = CheckStep(step.Get());
      if (FAILED(hr)) return hr;
      staged.steps.push_back({direction == 0 ? kovaTransformForward : kovaTransformReverse, step.Detach()});
    }
    hr = AppendSteps(staged.steps.data(), static_cast<LONG>(staged.steps.size()));
    if (FAILED(hr)) return hr;
    takeName();
    return S_OK;
  });
}

HRESULT CompositeGeoTransformation::get_MinNamespaceSupported(BSTR* ns) { return vxAnswerText(ns, c_xml_ns_kova_93); }

}  // namespace KOVA
