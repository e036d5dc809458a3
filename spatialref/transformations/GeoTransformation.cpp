// The geographic transformation base: construction, identity, names, authority, grid dataset,
// the engine constants and the copies through the stream form.
//
// Every change of the definition goes through ReplaceDefinition on a fully built new
// definition, so that a refusal leaves the old one, and the cached factory code and
// prime-meridian delta never outlive the definition they were taken from.
#include "spatialref/transformations/GeoTransformation.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/Messages.h"
#include "spatialref/Answers.h"
#include "spatialref/CoordSysCommon.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "vexa/clsid.h"
#include "vexa/platform/utf8.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// The UTF-8 of a wide text of at most QV_NAME_SIZE - 1 bytes; null is "". With cut a longer
// text is cut at a character boundary, else refused. False for text that is no Unicode.
bool NarrowName(BSTR text, bool cut, char out[QV_NAME_SIZE]) {
  std::memset(out, 0, QV_NAME_SIZE);
  // Checked whole first: the cut must not hide a unit that is no character.
  for (UINT i = 0, n = SysStringLen(text); i < n; ++i)
    if (!vx::IsUnicodeScalar(static_cast<uint32_t>(text[i]))) return false;
  std::string utf8;
  if (!vxWideToUtf8(text ? text : L"", QV_NAME_SIZE - 1, cut, utf8)) return false;
  std::memcpy(out, utf8.data(), utf8.size());
  return true;
}

// A new BSTR of an engine name buffer; a refused read or bytes that are not UTF-8 give "".
HRESULT AnswerEngineText(const char* text, BSTR* out) {
  if (vxUtf8ToBSTR(text, out)) return S_OK;
  return vxAnswerText(out, L"");
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

GeoTransformation::GeoTransformation(IUnknown* outer) : Unknown(outer) {}

GeoTransformation::GeoTransformation(qv_struct_t* definition) : Unknown(nullptr) { m_definition = definition; }

GeoTransformation::GeoTransformation(const GeoTransformation& other)
    : Unknown(nullptr),
      IGridTransformation(),
      ITransformationGEN(),
      IPersistStream(),
      IClone(),
      IGeoTransformationImpl(),
      IXMLSerialize(),
      IXMLVersionSupport(),
      IDocumentVersionSupportGEN(),
      ISpatialReferenceAuthority() {
  m_definition = qv_geogtran_clone(other.m_definition);
  // A copy that the engine could not make is no copy: the caller's new reports the failure.
  if (other.m_definition && !m_definition) throw std::bad_alloc();
  m_fromGCS = other.m_fromGCS;
  m_toGCS = other.m_toGCS;
  m_fromProjected = other.m_fromProjected;
  m_toProjected = other.m_toProjected;
  if (m_fromGCS) m_fromGCS->AddRef();
  if (m_toGCS) m_toGCS->AddRef();
  if (m_fromProjected) m_fromProjected->AddRef();
  if (m_toProjected) m_toProjected->AddRef();
  m_sideKeeping = other.m_sideKeeping;
  m_poleClamping = other.m_poleClamping;
  m_primeMeridianDelta = other.m_primeMeridianDelta;
}

GeoTransformation::~GeoTransformation() {
  qv_geogtran_del(m_definition);
  m_definition = nullptr;
  ClearSpatialReferences();
}

// ---- identity -------------------------------------------------------------------------------

HRESULT GeoTransformation::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IDocumentVersionSupportGEN) {
    // Only the base class itself: the method classes have document answers of their own.
    CLSID clsid = GUID_NULL;
    if (FAILED(GetCLSID(&clsid)) || clsid != CLSID_GeoTransformation) return Unknown::InternalQueryInterface(iid, out);
  }
  HRESULT hr = vxQueryInterfaces<vxVia<IGridTransformation, ITransformation, IGeoTransformation>, ITransformationGEN,
                                 IClone, vxPart<IPersistStream, IPersist>, IXMLSerialize, IXMLVersionSupport,
                                 IGeoTransformationImpl, ISpatialReferenceAuthority, IDocumentVersionSupportGEN>(
      this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT GeoTransformation::GetCLSID(CLSID* out) { return vxAnswer(out, CLSID_GeoTransformation); }

HRESULT GeoTransformation::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  return GetCLSID(clsid);
}

HRESULT GeoTransformation::IsDirty() { return S_OK; }

HRESULT GeoTransformation::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // What Save writes at most: the version, the text length and the longest stored text.
  size->QuadPart = sizeof(short) + sizeof(int32_t) + c_maxStoredText;
  return S_OK;
}

// ---- the definition -------------------------------------------------------------------------

void GeoTransformation::ReplaceDefinition(qv_struct_t* definition) {
  if (definition != m_definition) qv_geogtran_del(m_definition);
  m_definition = definition;
  m_factoryCode = -1;
  m_primeMeridianDelta = NumericConstants::TheNaN;
  m_constantsLoaded = false;
}

int32_t GeoTransformation::GetFactoryCode() {
  if (m_factoryCode == -1) m_factoryCode = m_definition ? qv_factory_code(m_definition) : 0;
  return m_factoryCode;
}

HRESULT GeoTransformation::EngineFailure(int status, REFIID iid) {
  if (!m_definition) return Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, iid);
  if (status == QV_GEOGTRAN_GRID_MISSING) {
    std::wstring text = vxMessageText(VX_MSG_GT_GRID_MISSING);
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    char name[QV_NAME_SIZE] = {};
    std::wstring file;
    if (qv_geogtran_parameters(m_definition, slots) >= 0 && slots[15] && qv_parameter_name(slots[15], name) == 0) {
      name[QV_NAME_SIZE - 1] = 0;
      if (!vxUtf8ToWide(name, file)) file.clear();
    }
    text += file;
    return Error(E_FAIL, text.c_str(), 0, iid);
  }
  return Error(E_FAIL, VX_MSG_GT_ENGINE_REFUSED, 0, iid);
}

HRESULT GeoTransformation::get_GeoTransformationImpl(LONG_PTR* impl) {
  return vxAnswer(impl, reinterpret_cast<LONG_PTR>(m_definition));
}

// ---- names ----------------------------------------------------------------------------------

HRESULT GeoTransformation::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return vxGuard(this, IID_IGeoTransformation, [&]() -> HRESULT {
    char text[QV_NAME_SIZE] = {};
    if (m_definition && qv_geogtran_name(m_definition, text) != 0) text[0] = 0;
    text[QV_NAME_SIZE - 1] = 0;
    return AnswerEngineText(text, name);
  });
}

HRESULT GeoTransformation::put_Name(BSTR name) {
  return vxGuard(this, IID_IGeoTransformation, [&]() -> HRESULT {
    if (!m_definition) return Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, IID_IGeoTransformation);
    // At most 63 bytes and the terminator: a longer name is cut between characters.
    char narrow[QV_NAME_SIZE];
    if (!NarrowName(name, true, narrow)) return Error(E_INVALIDARG, VX_MSG_GT_NAME_NOT_TEXT, 0, IID_IGeoTransformation);
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    qv_geogtran_parameters(m_definition, slots);
    for (qv_struct_t*& slot : slots)
      if (slot) slot = qv_parameter_clone(slot);
    // The engine takes the parts over, also when it refuses; no authority goes with them.
    OwnedDefinition rebuilt(qv_geogtran_new(narrow, qv_geogcs_clone(qv_geogtran_geogcs1(m_definition)),
                                            qv_geogcs_clone(qv_geogtran_geogcs2(m_definition)),
                                            qv_method_clone(qv_geogtran_method(m_definition)), slots));
    if (!rebuilt) return Error(E_FAIL, VX_MSG_GT_DEFINITION_REFUSED, 0, IID_IGeoTransformation);
    ReplaceDefinition(rebuilt.release());
    return S_OK;
  });
}

// ---- authority ------------------------------------------------------------------------------

HRESULT GeoTransformation::get_AuthorityName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return vxGuard(this, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    char text[QV_NAME_SIZE] = {};
    if (qv_authority_name(qv_geogtran_authority(m_definition), text) != 0) text[0] = 0;
    text[QV_NAME_SIZE - 1] = 0;
    return AnswerEngineText(text, name);
  });
}

HRESULT GeoTransformation::get_Version(BSTR* version) {
  if (!version) return E_POINTER;
  *version = nullptr;
  return vxGuard(this, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    char text[QV_NAME_SIZE] = {};
    if (qv_authority_version(qv_geogtran_authority(m_definition), text) != 0) text[0] = 0;
    text[QV_NAME_SIZE - 1] = 0;
    return AnswerEngineText(text, version);
  });
}

HRESULT GeoTransformation::get_Code(LONG* code) {
  return vxAnswer(code, static_cast<LONG>(qv_authority_authcode(qv_geogtran_authority(m_definition))));
}

HRESULT GeoTransformation::Define(BSTR name, LONG code, BSTR version) {
  return vxGuard(this, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    if (!m_definition) return Error(VX_E_UNDEFINED, VX_MSG_GT_AUTHORITY_UNDEFINED, 0, IID_ISpatialReferenceAuthority);
    char authorityName[QV_NAME_SIZE] = {};
    char authorityVersion[QV_NAME_SIZE] = {};
    int authorityCode = 0;
    if (const qv_authority_t* record = qv_geogtran_authority(m_definition)) {
      if (qv_authority_name(record, authorityName) != 0) authorityName[0] = 0;
      if (qv_authority_version(record, authorityVersion) != 0) authorityVersion[0] = 0;
      authorityName[QV_NAME_SIZE - 1] = authorityVersion[QV_NAME_SIZE - 1] = 0;
      authorityCode = qv_authority_authcode(record);
    }
    // An authority text is refused rather than cut: a cut name would name another authority.
    if ((name && !NarrowName(name, false, authorityName)) || (version && !NarrowName(version, false, authorityVersion)))
      return Error(E_INVALIDARG, VX_MSG_CS_NAME_TOO_LONG, 0, IID_ISpatialReferenceAuthority);
    if (code != 0) authorityCode = code;
    OwnedDefinition changed(qv_geogtran_clone(m_definition));
    if (!changed) return E_OUTOFMEMORY;
    qv_authority_t* record = qv_authority_new(authorityName, authorityCode, authorityVersion);
    if (!record) return E_OUTOFMEMORY;
    // The engine frees a record it refuses.
    if (qv_geogtran_authority_set(changed.get(), record) != 0)
      return Error(E_FAIL, VX_MSG_GT_DEFINITION_REFUSED, 0, IID_ISpatialReferenceAuthority);
    ReplaceDefinition(changed.release());
    return S_OK;
  });
}

// ---- grid dataset and engine constants ------------------------------------------------------

HRESULT GeoTransformation::put_GridDatasetName(BSTR name) {
  return vxGuard(this, IID_IGridTransformation, [&]() -> HRESULT {
    if (!m_definition) return Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, IID_IGridTransformation);
    // 62 characters at most, and their UTF-8 must fit the engine's name buffer too.
    char narrow[QV_NAME_SIZE];
    if (SysStringLen(name) + 1 > QV_NAME_SIZE - 1 || !NarrowName(name, false, narrow))
      return Error(E_FAIL, VX_MSG_GT_GRID_NAME_TOO_LONG, 0, IID_IGridTransformation);
    OwnedDefinition changed(qv_geogtran_clone(m_definition));
    if (!changed) return E_OUTOFMEMORY;
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    qv_geogtran_parameters(changed.get(), slots);
    if (!slots[15]) return Error(E_FAIL, VX_MSG_GT_NO_GRID_SLOT, 0, IID_IGridTransformation);
    if (qv_parameter_name_set(slots[15], narrow) != 0)
      return Error(E_FAIL, VX_MSG_GT_DEFINITION_REFUSED, 0, IID_IGridTransformation);
    // Constants loaded for the old grid do not serve the new one.
    ReplaceDefinition(changed.release());
    return S_OK;
  });
}

HRESULT GeoTransformation::get_GridDatasetName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return vxGuard(this, IID_IGridTransformation, [&]() -> HRESULT {
    char text[QV_NAME_SIZE] = {};
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    if (qv_geogtran_parameters(m_definition, slots) >= 0 && slots[15] && qv_parameter_name(slots[15], text) != 0)
      text[0] = 0;
    text[QV_NAME_SIZE - 1] = 0;
    return AnswerEngineText(text, name);
  });
}

HRESULT GeoTransformation::Load() {
  return vxGuard(this, IID_IGridTransformation, [&]() -> HRESULT {
    if (m_constantsLoaded) return S_OK;
    int status = qv_geogtran_load_constants(m_definition);
    if (status != 0) return EngineFailure(status, IID_IGridTransformation);
    m_constantsLoaded = true;
    return S_OK;
  });
}

HRESULT GeoTransformation::Unload() {
  if (!m_definition) return Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, IID_IGridTransformation);
  if (qv_geogtran_isconstloaded(m_definition)) qv_geogtran_unload_constants(m_definition);
  m_constantsLoaded = false;
  return S_OK;
}

// ---- copies through the stream form --------------------------------------------------------

HRESULT GeoTransformation::Clone(IClone** copy) {
  if (copy) *copy = nullptr;
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IClone);
}

HRESULT GeoTransformation::IsIdentical(IClone* /*other*/, VARIANT_BOOL* identical) {
  if (identical) *identical = VARIANT_FALSE;
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IClone);
}

namespace {

// The bytes of a memory stream from its start to its end.
HRESULT StreamBytes(IStream* stream, std::string& bytes) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  HRESULT hr = stream->Seek(zero, STREAM_SEEK_END, &end);
  if (FAILED(hr)) return hr;
  if (end.QuadPart > 1u << 20) return E_FAIL;  // far beyond any form of a transformation
  hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  if (FAILED(hr)) return hr;
  bytes.assign(static_cast<size_t>(end.QuadPart), '\0');
  ULONG read = 0;
  hr = bytes.empty() ? S_OK : stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  if (FAILED(hr)) return hr;
  return read == bytes.size() ? S_OK : E_FAIL;
}

}  // namespace

HRESULT GeoTransformation::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  if (!other) return E_POINTER;
  // An object without a stream form is refused without a record of the base's own: the method
  // classes check the class first and record their own message.
  ComPtr<IPersistStream> persist;
  if (FAILED(persist.QueryFrom(other)) || !persist) return E_INVALIDARG;
  return vxGuardRecord(this, IID_IClone, [&]() -> HRESULT {
    ComPtr<IStream> mine, theirs;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, mine.Address());
    if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(nullptr, TRUE, theirs.Address());
    if (FAILED(hr)) return hr;
    // Through the object, so that a method class's own Save writes its form.
    hr = Save(mine.Get(), FALSE);
    if (SUCCEEDED(hr)) hr = persist->Save(theirs.Get(), FALSE);
    if (FAILED(hr)) return hr;
    std::string a, b;
    hr = StreamBytes(mine.Get(), a);
    if (SUCCEEDED(hr)) hr = StreamBytes(theirs.Get(), b);
    if (FAILED(hr)) return hr;
    bool same = a == b;
    if (equal) *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
    return same ? S_OK : S_FALSE;
  });
}

HRESULT GeoTransformation::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IPersistStream> persist;
  if (FAILED(persist.QueryFrom(source)) || !persist) return E_INVALIDARG;
  return vxGuardRecord(this, IID_IClone, [&]() -> HRESULT {
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Address());
    if (SUCCEEDED(hr)) hr = persist->Save(stream.Get(), FALSE);
    LARGE_INTEGER zero{};
    if (SUCCEEDED(hr)) hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    // Through the object, so that a method class's own Load reads its form; a refusal leaves
    // this object as it was and is reported.
    if (SUCCEEDED(hr)) hr = Load(stream.Get());
    return hr;
  });
}

}  // namespace KOVA
