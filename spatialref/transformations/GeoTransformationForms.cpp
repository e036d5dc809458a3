// Stream and XML forms of the geographic transformations and their document-version answers.
//
// Both readers check everything they read and build the new definition apart: a refusal
// leaves the object as it was, with its definition, ends and caches.
#include <cstring>
#include <memory>
#include <string>

#include "framework/Messages.h"
#include "obcore/obstream.h"
#include "obcore/obxml.h"
#include "obcore/obstring.h"
#include "spatialref/Answers.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/transformations/GeoTransformation.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

namespace {

// Zero-filled, so that a refused write reads as the empty text of an undefined object.
struct TextBuffer {
  char text[QV_TEXT_SIZE] = {};
};

// The definition's text, extended (with the authority records) or plain; "" without one.
// False when a definition has no text within the buffer: written as "", it would read back
// as an undefined object.
bool DefinitionText(const qv_struct_t* definition, bool extended, TextBuffer& buffer) {
  buffer.text[0] = 0;
  if (!definition) return true;
  int rc = extended ? qv_geogtran_to_string_ext(definition, 1, buffer.text) : qv_geogtran_to_string(definition, buffer.text);
  buffer.text[QV_TEXT_SIZE - 1] = 0;
  if (rc == 0) return true;
  buffer.text[0] = 0;
  return false;
}


// Whether both texts of a definition can be written: one read from outside is taken only
// then, so that what was read can be saved again (its numbers may write longer than they read).
bool IsWritable(const qv_struct_t* definition) {
  TextBuffer buffer;
  return DefinitionText(definition, false, buffer) && DefinitionText(definition, true, buffer);
}

// Whether a definition's two geographic systems are those of another: a new definition
// between other systems makes the geographic objects of the old ends stale.
bool SameSystems(const qv_struct_t* a, const qv_struct_t* b) {
  return a && b && qv_geogcs_eq(qv_geogtran_geogcs1(a), qv_geogtran_geogcs1(b)) &&
         qv_geogcs_eq(qv_geogtran_geogcs2(a), qv_geogtran_geogcs2(b));
}

}  // namespace

// ---- stream form ----------------------------------------------------------------------------

HRESULT GeoTransformation::Save(IStream* stream, BOOL /*clearDirty*/) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    kovaVemoraVersion document = ObStreamGetDocumentVersion(stream);
    short version = ObStreamGetSaveVersion(document, 4, SupportedVersions());
    if (version == -1) return S_OK;
    // The text is ready before the first byte goes out.
    TextBuffer text;
    if (!DefinitionText(m_definition, document >= 3, text))
      return Error(E_FAIL, VX_MSG_GT_TEXT_TOO_LONG, 0, IID_IPersistStream);
    int length = static_cast<int>(strnlen(text.text, c_maxStoredText));
    HRESULT hr = ObStreamWriteValue(stream, version);
    if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, length);
    if (SUCCEEDED(hr) && length) hr = ObStreamWrite(stream, text.text, static_cast<ULONG>(length), nullptr);
    return hr;
  });
}

HRESULT GeoTransformation::Load(IStream* stream) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    short version = 0;
    HRESULT hr = ObStreamReadValue(stream, version);
    if (FAILED(hr)) return Error(hr, VX_MSG_GT_STREAM_DAMAGED, 0, IID_IPersistStream);
    // The family writes 1 and reads what was ever written up to 2.
    if (version < 0 || version > 2) return Error(E_FAIL, VX_MSG_GT_STREAM_VERSION, 0, IID_IPersistStream);
    int length = -1;
    hr = ObStreamReadValue(stream, length);
    if (FAILED(hr)) return Error(hr, VX_MSG_GT_STREAM_DAMAGED, 0, IID_IPersistStream);
    if (length < 0 || length > c_maxStoredText)
      return Error(STG_E_INVALIDHEADER, VX_MSG_GT_STREAM_DAMAGED, 0, IID_IPersistStream);
    TextBuffer text;
    if (length) {
      hr = ObStreamRead(stream, text.text, static_cast<ULONG>(length), nullptr);
      if (FAILED(hr)) return Error(hr, VX_MSG_GT_STREAM_DAMAGED, 0, IID_IPersistStream);
    }
    if (strnlen(text.text, static_cast<size_t>(length)) != static_cast<size_t>(length))
      return Error(STG_E_INVALIDHEADER, VX_MSG_GT_STREAM_DAMAGED, 0, IID_IPersistStream);
    // An empty text is what an undefined object saves; any other must be a definition.
    OwnedDefinition definition;
    if (length) {
      definition.reset(qv_geogtran_from_string(text.text));
      if (!definition) return Error(E_FAIL, VX_MSG_GT_STREAM_TEXT_UNREADABLE, 0, IID_IPersistStream);
      if (!IsWritable(definition.get())) return Error(E_FAIL, VX_MSG_GT_TEXT_TOO_LONG, 0, IID_IPersistStream);
    }
    ReplaceDefinition(definition.release());
    ClearSpatialReferences();
    return S_OK;
  });
}

// ---- XML form -------------------------------------------------------------------------------

HRESULT GeoTransformation::Serialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    BString ns;
    {
      ErrorRecordScope keep;  // a data object that names no namespace writes the current one
      if (FAILED(XmlNamespaceUtil::GetDocumentNamespace(data, ns.Address())) || !ns.Get()) ns = L"";
    }
    if (!ns.Get()) return E_OUTOFMEMORY;
    // The namespaces after 9.2 carry the extended text.
    bool extended = XmlNamespaceUtil::MapNamespaceToVersion(ns.Get()) > 2;
    // The text is ready before anything is written.
    TextBuffer text;
    if (!DefinitionText(m_definition, extended, text)) return Error(E_FAIL, VX_MSG_GT_TEXT_TOO_LONG, 0, IID_IXMLSerialize);
    HRESULT hr = data->SetTypeName(c_bstr_xml_type_GeoTransformation);
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(ns.Get());
    if (FAILED(hr)) return hr;
    BString wkt;
    if (!vxUtf8ToBSTR(text.text, wkt.Address())) return E_FAIL;
    hr = data->WriteStringElement(c_bstr_xml_element_WKT, wkt.Get());
    if (FAILED(hr)) return hr;
    int32_t code = GetFactoryCode();
    if (code != 0 && code != -1) hr = data->WriteIntegerElement(c_bstr_xml_element_WKID, code);
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT GeoTransformation::Deserialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    LONG index = -1;
    BString wkt;
    bool hasWkt = false;
    if (data->FindElement(c_bstr_xml_element_WKT, &index) == S_OK) {
      HRESULT hr = data->ReadStringElement(index, wkt.Address());
      if (FAILED(hr)) return hr;
      hasWkt = true;
    }
    LONG wkid = 0;
    bool hasWkid = false;
    index = -1;
    if (data->FindElement(c_bstr_xml_element_WKID, &index) == S_OK) {
      HRESULT hr = data->ReadIntegerElement(index, &wkid);
      if (FAILED(hr)) return hr;
      hasWkid = true;
    }
    if (!hasWkt && !hasWkid) return S_OK;

    // The factory code wins over the text; an empty text is what an undefined object writes.
    OwnedDefinition definition;
    if (hasWkid) {
      definition.reset(qv_factory_geogtran(wkid));
      if (!definition) return Error(E_FAIL, VX_MSG_GT_NOT_CREATABLE, 0, IID_IXMLSerialize);
    } else if (SysStringLen(wkt.Get()) != 0) {
      std::string utf8;
      if (!vxWideToUtf8(wkt.Get(), SIZE_MAX, false, utf8))
        return Error(E_FAIL, VX_MSG_GT_NOT_CREATABLE, 0, IID_IXMLSerialize);
      if (utf8.size() > static_cast<size_t>(c_maxStoredText))
        return Error(E_FAIL, VX_MSG_GT_TEXT_TOO_LONG, 0, IID_IXMLSerialize);
      definition.reset(qv_geogtran_from_string(utf8.c_str()));
      if (!definition) return Error(E_FAIL, VX_MSG_GT_NOT_CREATABLE, 0, IID_IXMLSerialize);
    }
    if (definition && !IsWritable(definition.get()))
      return Error(E_FAIL, VX_MSG_GT_TEXT_TOO_LONG, 0, IID_IXMLSerialize);
    // Geographic objects made for other systems would describe the old ends.
    if (!SameSystems(definition.get(), m_definition)) ClearSpatialReferences();
    ReplaceDefinition(definition.release());
    return S_OK;
  });
}

HRESULT GeoTransformation::get_MinNamespaceSupported(BSTR* ns) { return vxAnswerText(ns, c_xml_ns_kova_92); }

// ---- document versions ----------------------------------------------------------------------

HRESULT GeoTransformation::IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) {
  return vxAnswer(supported, version > 2 ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT GeoTransformation::ConvertToSupportedObject(LONG /*version*/, VARIANT* object) {
  // Nothing to convert: the object itself is written at every version it supports.
  return object ? S_OK : E_POINTER;
}

}  // namespace KOVA
