/*
 * Gives spatial-reference components their shared behaviour around one engine definition,
 * m_definition, while the function table in m_traits.kind does the parsing, writing, cloning and
 * deleting. New definitions arrive from text, a stream or TakeDefinition, and ReplaceDefinition
 * installs them once the checks have passed, so a refused one leaves the old one in place. Text
 * leaves through PlainText or the extended form, and Assign and text equality run over those same
 * text methods. A null definition is a valid, undefined state that reads as empty text. Engine
 * texts are UTF-8, while callers see four-byte wide characters.
 */
#include "spatialref/SpatialReferenceComponent.h"

#include <cfenv>
#include <cstring>
#include <cwchar>
#include <vector>

#include "obcore/obstream.h"
#include "spatialref/SpatRefEquality.h"
#include "vexa/platform/utf8.h"

namespace KOVA {

// ---- text helpers ----------------------------------------------------------------------

namespace {

// Keeps an engine text buffer on the stack, zero-filled so an engine failure reads as "".
struct TextBuffer {
  char text[QV_TEXT_SIZE] = {};
};

}  // namespace

// Converts up to the first null character and counts the limit in bytes, not characters. A
// character that would pass the limit is left out whole, so a cut text stays valid UTF-8: with
// maxBytes 4, "aé€" takes 1 + 2 bytes, the last character needs 3 more, and the result is "aé"
// when cut is true and a refusal when it is false. After a refusal out holds just the part
// converted so far.
bool vxWideToUtf8(const wchar_t* text, size_t maxBytes, bool cut, std::string& out) {
  out.clear();
  if (!text) return true;
  for (const wchar_t* p = text; *p; ++p) {
    uint32_t c = static_cast<uint32_t>(*p);
    if (!vx::IsUnicodeScalar(c)) {
      if (!cut) return false;
      c = 0xFFFD;  // a name is cut, not refused: its bad unit is replaced
    }
    char bytes[4];
    size_t n = vx::EncodeUtf8(c, bytes);
    if (out.size() + n > maxBytes) return cut;
    out.append(bytes, n);
  }
  return true;
}

bool vxUtf8ToWide(const char* text, std::wstring& out) {
  if (!text) {
    out.clear();
    return true;
  }
  return vx::Utf8ToWide(text, out);
}

// A null or empty text gives an empty BSTR, not a null one. *out is null only when the conversion
// or the allocation fails, and the result is then false.
bool vxUtf8ToBSTR(const char* text, BSTR* out) {
  *out = nullptr;
  std::wstring wide;
  if (!vxUtf8ToWide(text, wide)) return false;
  *out = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
  return *out != nullptr;
}

// A given name wins over the current one even when it is blank: a name of spaces does not fall
// back to current but becomes the placeholder, "Undefined_X_Name" for the kind word "X".
void vxComponentName(BSTR name, const char* current, const char* kindWord, char out[QV_NAME_SIZE]) {
  std::memset(out, 0, QV_NAME_SIZE);
  std::string text;
  if (name)
    vxWideToUtf8(name, QV_NAME_SIZE - 1, true, text);
  else if (current)
    text.assign(current, strnlen(current, QV_NAME_SIZE - 1));
  if (text.find_first_not_of(' ') == std::string::npos) text = std::string("Undefined_") + kindWord + "_Name";
  // The zero fill above and the cap of QV_NAME_SIZE - 1 together keep a terminator in out whatever
  // the length of the text.
  std::memcpy(out, text.data(), std::min<size_t>(text.size(), QV_NAME_SIZE - 1));
}

// ---- VARIANT arguments -----------------------------------------------------------------

namespace {
// Automation passes an omitted optional argument as VT_ERROR, and any such value counts here,
// whatever its code. VT_EMPTY is not absent: it goes on to the conversion.
bool IsAbsent(const VARIANT* v) { return !v || V_VT(v) == VT_ERROR; }
}  // namespace

// Converts into a separate VARIANT, so the caller's argument stays as given. An absent argument
// answers S_OK with present false and out untouched, so a caller must look at present before it
// uses out. The two number forms below keep the same contract.
HRESULT vxVariantToBSTR(VARIANT* v, BString& out, bool& present) {
  present = false;
  if (IsAbsent(v)) return S_OK;
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantChangeType(&converted, v, 0, VT_BSTR);
  if (FAILED(hr) || V_VT(&converted) != VT_BSTR) {
    VariantClear(&converted);
    return E_INVALIDARG;
  }
  out.Attach(V_BSTR(&converted));  // the BSTR passes to `out`; nothing left to clear
  present = true;
  return S_OK;
}

HRESULT vxVariantToDouble(VARIANT* v, double& out, bool& present) {
  present = false;
  if (IsAbsent(v)) return S_OK;
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantCopy(&converted, v);
  // A value that already is a double needs no conversion. Others are converted in place, which
  // VariantChangeType permits for one VARIANT as source and destination.
  if (SUCCEEDED(hr) && V_VT(&converted) != VT_R8) hr = VariantChangeType(&converted, &converted, 0, VT_R8);
  if (FAILED(hr) || V_VT(&converted) != VT_R8) {
    VariantClear(&converted);
    std::feclearexcept(FE_ALL_EXCEPT);  // a failed conversion may leave a floating-point flag
    return E_INVALIDARG;
  }
  out = V_R8(&converted);
  present = true;
  return S_OK;
}

HRESULT vxVariantToInt(VARIANT* v, int& out, bool& present) {
  present = false;
  if (IsAbsent(v)) return S_OK;
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantChangeType(&converted, v, 0, VT_I4);
  if (FAILED(hr) || V_VT(&converted) != VT_I4) {
    VariantClear(&converted);
    std::feclearexcept(FE_ALL_EXCEPT);
    return E_INVALIDARG;
  }
  // A VT_I4 value owns no memory, so the success path has nothing to clear.
  out = V_I4(&converted);
  present = true;
  return S_OK;
}

// Unlike the other forms, this one nulls out for an absent argument too. On success the caller
// owns the reference that QueryInterface added.
HRESULT vxVariantToInterface(VARIANT* v, REFIID iid, void** out, bool& present) {
  present = false;
  *out = nullptr;
  if (IsAbsent(v)) return S_OK;
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantCopy(&converted, v);
  if (SUCCEEDED(hr) && V_VT(&converted) != VT_UNKNOWN) hr = VariantChangeType(&converted, &converted, 0, VT_UNKNOWN);
  if (FAILED(hr)) std::feclearexcept(FE_ALL_EXCEPT);
  // A VARIANT can hold a null interface pointer; it is refused here, before the call through it.
  if (SUCCEEDED(hr) && (V_VT(&converted) != VT_UNKNOWN || !V_UNKNOWN(&converted))) hr = E_INVALIDARG;
  // The query must come before VariantClear, which drops the reference that the converted VARIANT
  // holds.
  if (SUCCEEDED(hr)) hr = V_UNKNOWN(&converted)->QueryInterface(iid, out);
  VariantClear(&converted);
  if (FAILED(hr)) {
    *out = nullptr;
    // Each failure ends as E_INVALIDARG, including an object that does not answer iid.
    return E_INVALIDARG;
  }
  present = true;
  return S_OK;
}

// A null result has several causes, which isComponent helps to tell apart: false means no object
// or a foreign one, true means a library component that is undefined or of another kind. A kind of
// 0 accepts all kinds. The pointer is borrowed from the object, so callers must not delete it.
qv_struct_t* vxComponentDefinition(IUnknown* object, int kind, bool* isComponent) {
  if (isComponent) *isComponent = false;
  if (!object) return nullptr;
  ComPtr<IKOVAComponentImpl> impl;
  if (FAILED(impl.QueryFrom(object)) || !impl) return nullptr;
  if (isComponent) *isComponent = true;
  qv_struct_t* definition = impl->GetDefinition();
  if (kind && qv_kind(definition) != kind) return nullptr;
  return definition;
}

// Keeps none and empty apart: a stored null gives a null BSTR with S_OK, a stored empty string
// gives an empty BSTR. The length comes from SysStringLen, so a null character inside the text
// does not shorten the copy.
HRESULT vxCopyString(const BString& stored, BSTR* out) {
  if (!out) return E_POINTER;
  *out = stored.Get() ? SysAllocStringLen(stored.Get(), SysStringLen(stored.Get())) : nullptr;
  return *out || !stored.Get() ? S_OK : E_OUTOFMEMORY;
}

// Reads count characters of four bytes each, stored without a terminator. For a count of 0 the
// stream is not touched and out becomes an empty string. On failure out keeps its old value,
// because it is attached last.
HRESULT vxReadStreamChars(IStream* stream, ULONG count, BString& out) {
  std::vector<wchar_t> chars(static_cast<size_t>(count) + 1, L'\0');
  if (count) {
    HRESULT hr = ObStreamRead(stream, chars.data(), count * 4, nullptr);
    if (FAILED(hr)) return hr;
  }
  // Stored units are checked before they become a string, since a stream can hold values that are
  // no Unicode character, such as a surrogate 0xD800.
  for (ULONG i = 0; i < count; ++i)
    if (!vx::IsUnicodeScalar(static_cast<uint32_t>(chars[i]))) return STG_E_INVALIDHEADER;
  BSTR text = SysAllocStringLen(chars.data(), count);
  if (!text) return E_OUTOFMEMORY;
  out.Attach(text);
  return S_OK;
}

// Completes a creation: without an object the definition has no owner and is deleted here. With
// one, the definition is the object's concern and is not touched, even when the query fails.
HRESULT vxHandOut(SpatialReferenceComponent* object, qv_struct_t* definition, REFIID iid, void** out) {
  if (!object) {
    qv_struct_del(definition);
    return E_OUTOFMEMORY;
  }
  HRESULT hr = object->QueryInterface(iid, out);
  // Drops the creating reference in both cases: after a successful query the one in *out remains,
  // after a failed one nothing here keeps the object alive.
  object->Release();
  return hr;
}

// ---- the component ---------------------------------------------------------------------

SpatialReferenceComponent::SpatialReferenceComponent(IUnknown* outer, LONG factoryCode, qv_struct_t* definition,
                                                     const Traits& traits)
    : Unknown(outer), m_definition(definition), m_factoryCode(factoryCode), m_traits(traits) {}

SpatialReferenceComponent::~SpatialReferenceComponent() {
  if (m_ownsDefinition && m_definition) m_traits.kind->del(m_definition);
}

HRESULT SpatialReferenceComponent::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IClone, IPersistStream, IPersist, IKOVASpatialReference, IKOVASpatialReferenceGEN,
                                 IKOVASpatialReferenceGEN2, ISpatialReferenceAuthority, IKOVAComponentImpl>(this, iid,
                                                                                                            out);
  // S_FALSE means that no interface in the list matched, so just then the base is asked; other
  // answers are final.
  if (hr != S_FALSE) return hr;
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT SpatialReferenceComponent::GetCLSID(CLSID* out) { return vxAnswer(out, *m_traits.clsid); }

// Takes ownership of the definition and deletes the old one if it was owned. Pointers borrowed
// from the old definition are invalid afterwards. Null is allowed and makes the component
// undefined.
void SpatialReferenceComponent::ReplaceDefinition(qv_struct_t* definition) {
  // Without this test, setting the current definition again would delete it and then keep the dead
  // pointer.
  if (definition == m_definition) return;
  if (m_ownsDefinition && m_definition) m_traits.kind->del(m_definition);
  m_definition = definition;
  m_ownsDefinition = true;
}

// Sets pointer and ownership without deleting what was held before, unlike ReplaceDefinition. With
// owns false, neither the destructor nor a later ReplaceDefinition deletes this definition.
void SpatialReferenceComponent::AttachDefinition(qv_struct_t* definition, bool owns) {
  m_definition = definition;
  m_ownsDefinition = owns;
}

// A null argument leaves the stored string as it is: for (null, "", "x") the alias stays, the
// abbreviation becomes empty and the remarks become "x".
bool SpatialReferenceComponent::SetStrings(BSTR alias, BSTR abbreviation, BSTR remarks) {
  // Copies first, so that a copy that cannot be made changes nothing. An empty string is
  // stored as empty, not as none.
  BString copies[3];
  BSTR given[3] = {alias, abbreviation, remarks};
  for (int i = 0; i < 3; ++i) {
    if (!given[i]) continue;
    copies[i] = given[i][0] ? given[i] : L"";
    if (!copies[i].Get()) return false;
  }
  BString* stored[3] = {&m_alias, &m_abbreviation, &m_remarks};
  for (int i = 0; i < 3; ++i)
    if (given[i]) *stored[i] = std::move(copies[i]);
  return true;
}

// Tries both text forms and discards the results. Load and the text import ask this before they
// accept a definition, so that they do not install one whose later save or export would be
// refused.
bool SpatialReferenceComponent::IsWritable(const qv_struct_t* definition) const {
  TextBuffer plain, extended;
  return m_traits.kind->toString(definition, plain.text) == 0 &&
         m_traits.kind->toStringExt(definition, 1, extended.text) == 0;
}

// An undefined component succeeds with an empty text; false is kept for an engine that cannot
// write the definition.
bool SpatialReferenceComponent::PlainText(std::string& text) {
  text.clear();
  if (!m_definition) return true;
  TextBuffer buffer;
  if (m_traits.kind->toString(m_definition, buffer.text) != 0) return false;
  text = buffer.text;
  return true;
}

std::string SpatialReferenceComponent::DefinitionName() {
  char name[QV_NAME_SIZE] = {};
  if (m_definition && m_traits.kind->name(m_definition, name) != 0) name[0] = 0;
  // The bounded length keeps the read inside the buffer even if the engine left no terminator.
  return std::string(name, strnlen(name, QV_NAME_SIZE - 1));
}

// Resolves a name in the order given name, current definition's name, placeholder. The buffer
// travels inside a struct because a plain array cannot be returned by value.
SpatialReferenceComponent::NameBuffer SpatialReferenceComponent::NewName(BSTR name, const char* kindWord) {
  NameBuffer buffer;
  vxComponentName(name, DefinitionName().c_str(), kindWord, buffer.text);
  return buffer;
}

// Chooses the definition for one part of an edit. No part keeps current, and a foreign object is
// an error. A library component of the wrong kind, or an undefined one, answers S_OK with out
// null, so the caller still has to deal with a null definition.
HRESULT SpatialReferenceComponent::PartDefinition(IUnknown* part, int kind, const qv_struct_t* current,
                                                  REFIID editIID, const qv_struct_t*& out) {
  out = current;
  if (!part) return S_OK;
  bool isComponent = false;
  out = vxComponentDefinition(part, kind, &isComponent);
  if (!isComponent) return Error(E_INVALIDARG, VX_MSG_FOREIGN_COMPONENT, 0, editIID);
  return S_OK;
}

// Owns the definition from the call on: it is either installed or deleted. A null one counts as an
// engine refusal and changes nothing in the component.
HRESULT SpatialReferenceComponent::TakeDefinition(qv_struct_t* definition, BSTR alias, BSTR abbreviation,
                                                  BSTR remarks, REFIID editIID) {
  if (!definition) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, editIID);
  // The strings come first because copying them can fail while ReplaceDefinition cannot. In the
  // other order a failure would leave the new definition beside the old strings.
  if (!SetStrings(alias, abbreviation, remarks)) {
    m_traits.kind->del(definition);
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, editIID);
  }
  ReplaceDefinition(definition);
  return S_OK;
}

bool SpatialReferenceComponent::IsKnownStreamVersion(short version) const {
  for (short known : m_traits.versions)
    if (known == version) return true;
  return false;
}

// ---- ISpatialReferenceInfo -------------------------------------------------------------

HRESULT SpatialReferenceComponent::InfoName(BSTR* name) {
  return vxGuard(this, *m_traits.infoIID, [&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    std::string text = DefinitionName();
    // A name that cannot be converted reads as empty instead of failing the call.
    if (!vxUtf8ToBSTR(text.c_str(), name)) *name = SysAllocString(L"");
    return *name ? S_OK : E_OUTOFMEMORY;
  });
}

// A copy that cannot be made answers E_OUTOFMEMORY, which the guard records.
HRESULT SpatialReferenceComponent::InfoAlias(BSTR* alias) {
  return vxGuard(this, *m_traits.infoIID, [&] { return vxCopyString(m_alias, alias); });
}
HRESULT SpatialReferenceComponent::InfoAbbreviation(BSTR* abbreviation) {
  return vxGuard(this, *m_traits.infoIID, [&] { return vxCopyString(m_abbreviation, abbreviation); });
}
HRESULT SpatialReferenceComponent::InfoRemarks(BSTR* remarks) {
  return vxGuard(this, *m_traits.infoIID, [&] { return vxCopyString(m_remarks, remarks); });
}

// A code of -1 means not yet known: the engine is asked on first use and its answer is kept in
// m_factoryCode. If the answer is -1 again, the next call asks once more.
HRESULT SpatialReferenceComponent::InfoFactoryCode(LONG* code) {
  if (!code) return E_POINTER;
  if (m_factoryCode == -1) m_factoryCode = qv_factory_code(m_definition);
  *code = m_factoryCode;
  return S_OK;
}

// ---- IClone ----------------------------------------------------------------------------

HRESULT SpatialReferenceComponent::Clone(IClone** copy) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    qv_struct_t* definition = m_definition ? m_traits.kind->clone(m_definition) : nullptr;
    // Separates a failed clone from an undefined component, which is copied with a null
    // definition.
    if (m_definition && !definition) return E_OUTOFMEMORY;
    return vxHandOut(NewCopy(definition, m_factoryCode), definition, IID_IClone, reinterpret_cast<void**>(copy));
  });
}

// Only the plain text is carried over, through this object's own ImportFromKOVASpatialReference.
// Alias, abbreviation and remarks are not part of that text and keep their values.
HRESULT SpatialReferenceComponent::Assign(IClone* source) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!source) return E_POINTER;
    if (!MayReplaceDefinition()) return E_FAIL;
    // Only this library's components are read: their export stays within the buffer. The
    // import's own answer is passed on, so a text this class cannot take is a failure.
    HRESULT hr = g_BasicAssign(static_cast<IClone*>(this), source);
    if (hr == E_INVALIDARG || hr == E_NOINTERFACE) return Error(E_INVALIDARG, VX_MSG_FOREIGN_COMPONENT, 0, IID_IClone);
    return hr;
  });
}

// Checks whether a comparison makes sense at all. When it returns false, answer is the caller's
// result: E_POINTER for a null argument, S_FALSE for an object without this class's information
// interface. When it returns true, *equal is preset to FALSE and answer carries no verdict.
bool SpatialReferenceComponent::IsComparable(IClone* other, VARIANT_BOOL* equal, HRESULT& answer) {
  answer = E_POINTER;
  if (!other || !equal) return false;
  *equal = VARIANT_FALSE;
  answer = S_FALSE;
  ComPtr<IUnknown> info;
  return SUCCEEDED(other->QueryInterface(*m_traits.infoIID, info.VoidAddress())) && info;
}

// Turns the result into S_OK or S_FALSE from *equal alone, so errors of the text comparison do not
// reach the caller.
HRESULT SpatialReferenceComponent::TextIsEqual(IClone* other, VARIANT_BOOL* equal) {
  HRESULT answer = S_OK;
  if (!IsComparable(other, equal, answer)) return answer;
  // A foreign object or a failing export is unequal.
  HRESULT hr = g_BasicIsEqual(static_cast<IClone*>(this), other, equal);
  if (FAILED(hr)) *equal = VARIANT_FALSE;
  return *equal ? S_OK : S_FALSE;
}

// Compares through the engine function same instead of through text. The verdict is in *equal: two
// library components that differ also answer S_OK, and only objects that cannot be compared answer
// S_FALSE.
HRESULT SpatialReferenceComponent::DefinitionIsEqual(IClone* other, VARIANT_BOOL* equal,
                                                     int (*same)(const qv_struct_t*, const qv_struct_t*)) {
  HRESULT answer = S_OK;
  if (!IsComparable(other, equal, answer)) return answer;
  bool isComponent = false;
  // A component of another kind arrives here as a null definition, which is passed to same like
  // any other.
  qv_struct_t* definition = vxComponentDefinition(other, m_traits.kind->kind, &isComponent);
  if (!isComponent) return S_FALSE;
  if (same(m_definition, definition)) *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT SpatialReferenceComponent::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT { return TextIsEqual(other, equal); });
}

HRESULT SpatialReferenceComponent::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

// ---- IPersistStream --------------------------------------------------------------------

HRESULT SpatialReferenceComponent::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT SpatialReferenceComponent::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // Version word, length word and the longest text.
  size->u.LowPart = 2 + 4 + c_maxTextBytes;
  size->u.HighPart = 0;
  return S_OK;
}

// Writes a two-byte version, a four-byte byte count and the UTF-8 text without a terminator: a
// text of 10 bytes takes 16 bytes in the stream. Load reads the same order, so the two must change
// together.
HRESULT SpatialReferenceComponent::Save(IStream* stream, BOOL) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    kovaVemoraVersion document = ObStreamGetDocumentVersion(stream);
    short version = ObStreamGetSaveVersion(document, 4, m_traits.versions);
    TextBuffer buffer;
    if (m_definition) {
      int rc;
      // The target document's version picks the text form: from 3 on the extended text, below that
      // the plain one. A factory code still at -1 is resolved before the extended text is written.
      if (document >= 3) {
        LONG code = 0;
        InfoFactoryCode(&code);
        rc = m_traits.kind->toStringExt(m_definition, 1, buffer.text);
      } else {
        rc = m_traits.kind->toString(m_definition, buffer.text);
      }
      if (rc != 0) return E_FAIL;
    }
    unsigned int length = static_cast<unsigned int>(strnlen(buffer.text, c_maxTextBytes));
    HRESULT hr = ObStreamWriteValue(stream, version);
    if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, length);
    // An undefined component ends after the length word, which is 0.
    if (SUCCEEDED(hr) && length) hr = ObStreamWrite(stream, buffer.text, length, nullptr);
    return hr;
  });
}

// Reads and checks everything before it touches the component, so a failure at any step keeps the
// current definition. The stream is not rewound and stays where the reading stopped.
HRESULT SpatialReferenceComponent::Load(IStream* stream) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    if (!MayReplaceDefinition()) return E_FAIL;
    short version = 0;
    HRESULT hr = ObStreamReadValue(stream, version);
    if (FAILED(hr)) return Error(hr, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
    // The version is checked before the length is read, because the meaning of the following bytes
    // depends on it.
    if (!IsKnownStreamVersion(version)) return Error(E_FAIL, VX_MSG_STREAM_VERSION, 0, IID_IPersistStream);
    unsigned int length = 0;
    hr = ObStreamReadValue(stream, length);
    if (FAILED(hr)) return Error(hr, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
    if (length > c_maxTextBytes) return Error(E_FAIL, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
    TextBuffer buffer;
    if (length) {
      hr = ObStreamRead(stream, buffer.text, length, nullptr);
      if (FAILED(hr)) return Error(hr, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
    }
    buffer.text[length] = 0;
    std::wstring check;
    // The text must fill its announced length: a null character inside would make the parser stop
    // early and accept a part as the whole. Bytes that are not valid UTF-8 are refused too.
    if (strnlen(buffer.text, length) != length || !vxUtf8ToWide(buffer.text, check))
      return Error(E_FAIL, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
    // An empty text is what an undefined component saves.
    qv_struct_t* definition = nullptr;
    if (length) {
      definition = m_traits.kind->fromString(buffer.text);
      // A definition is taken only when it can be written back.
      if (definition && !IsWritable(definition)) {
        m_traits.kind->del(definition);
        definition = nullptr;
      }
      if (!definition) return Error(E_FAIL, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
    }
    // For a length of 0 this installs null, so loading an undefined component also clears an
    // earlier definition.
    ReplaceDefinition(definition);
    return S_OK;
  });
}

// ---- text form -------------------------------------------------------------------------

HRESULT SpatialReferenceComponent::get_KOVASpatialReferenceSize(LONG* bytes) {
  return vxAnswer(bytes, m_traits.textSize);
}

// Reports the size of the text in bytes, terminator included: 5 characters give (5 + 1) x 4 = 24.
// The size is set before parsing, so it is there even when the text is then refused; only the
// return value tells whether the definition changed.
HRESULT SpatialReferenceComponent::ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) {
  return vxGuard(this, IID_IKOVASpatialReference, [&]() -> HRESULT {
    if (!bytesRead) return E_POINTER;
    if (!MayReplaceDefinition()) return E_FAIL;
    size_t characters = text ? wcslen(text) : 0;
    // Computed in 64 bits and capped, because the byte count of a long text can pass what a LONG
    // holds.
    uint64_t bytes = (static_cast<uint64_t>(characters) + 1) * sizeof(wchar_t);
    *bytesRead = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(bytes);
    // A text is taken whole or not at all: an over-long one is refused, not cut.
    std::string utf8;
    if (!vxWideToUtf8(text, c_maxTextBytes, false, utf8)) return ImportParseFailure();
    qv_struct_t* definition = m_traits.kind->fromString(utf8.c_str());
    if (definition && !IsWritable(definition)) {
      m_traits.kind->del(definition);
      definition = nullptr;
    }
    if (!definition) return ImportParseFailure();
    ReplaceDefinition(definition);
    // The old code belonged to the replaced definition. With -1 the next InfoFactoryCode asks the
    // engine about the new one.
    if (m_traits.importResetsCode) m_factoryCode = -1;
    return S_OK;
  });
}

// The buffer has no size argument, so the caller must provide room for the longest text. The byte
// count includes the terminator: 3 characters give 16, and an undefined component gives 4.
HRESULT SpatialReferenceComponent::ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) {
  return vxGuard(this, IID_IKOVASpatialReference, [&]() -> HRESULT {
    if (!buffer || !bytes) return E_POINTER;
    std::string text;
    std::wstring wide;
    if (!PlainText(text) || !vxUtf8ToWide(text.c_str(), wide)) return E_FAIL;
    // At most 1023 bytes of UTF-8 give at most 1023 characters: within the caller's 4096 bytes.
    std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
    *bytes = static_cast<LONG>((wide.size() + 1) * sizeof(wchar_t));
    return S_OK;
  });
}

// Serves both BSTR exports. The flag goes to the engine as the choice of text form and also picks
// the interface under which an error is recorded. The caller frees the BSTR, and *bytes counts the
// terminator although SysStringLen does not.
HRESULT SpatialReferenceComponent::ExtendedText(int flag, BSTR* text, LONG* bytes) {
  return vxGuard(this, flag ? IID_IKOVASpatialReferenceGEN2 : IID_IKOVASpatialReferenceGEN, [&]() -> HRESULT {
    if (!text || !bytes) return E_POINTER;
    *text = nullptr;
    TextBuffer buffer;
    if (m_definition && m_traits.kind->toStringExt(m_definition, flag, buffer.text) != 0) return E_FAIL;
    if (!vxUtf8ToBSTR(buffer.text, text)) return E_FAIL;
    *bytes = static_cast<LONG>((SysStringLen(*text) + 1) * sizeof(wchar_t));
    return S_OK;
  });
}

HRESULT SpatialReferenceComponent::ExportToKOVASpatialReference(BSTR* text, LONG* bytes) {
  return ExtendedText(0, text, bytes);
}

HRESULT SpatialReferenceComponent::ExportToKOVASpatialReference2(BSTR* text, LONG* bytes) {
  if (!text || !bytes) return E_POINTER;
  LONG code = 0;
  // Resolves a factory code still at -1 before the text is written, as Save does for its extended
  // form.
  InfoFactoryCode(&code);
  return ExtendedText(1, text, bytes);
}

// ---- authority -------------------------------------------------------------------------

namespace {
// Fetches one text field of an authority record through the given engine function. A field that
// cannot be read or converted comes out as an empty string, so beyond a null out only lack of
// memory is an error.
HRESULT AuthorityText(int (*field)(const qv_authority_t*, char*), const qv_authority_t* record, BSTR* out) {
  if (!out) return E_POINTER;
  char text[QV_NAME_SIZE] = {};
  if (field(record, text) != 0) text[0] = 0;
  text[QV_NAME_SIZE - 1] = 0;
  if (!vxUtf8ToBSTR(text, out)) *out = SysAllocString(L"");
  return *out ? S_OK : E_OUTOFMEMORY;
}
}  // namespace

HRESULT SpatialReferenceComponent::get_AuthorityName(BSTR* name) {
  return vxGuard(this, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    return AuthorityText(qv_authority_name, m_definition ? m_traits.kind->authority(m_definition) : nullptr, name);
  });
}

HRESULT SpatialReferenceComponent::get_Version(BSTR* version) {
  return vxGuard(this, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    return AuthorityText(qv_authority_version, m_definition ? m_traits.kind->authority(m_definition) : nullptr,
                         version);
  });
}

HRESULT SpatialReferenceComponent::get_Code(LONG* code) {
  return vxAnswer(code, qv_authority_authcode(m_definition ? m_traits.kind->authority(m_definition) : nullptr));
}

// Merges the arguments into the existing authority: a null name or version and a code of 0 keep
// the current value. With "A", 7, "1" stored, Define(null, 0, "2") gives "A", 7, "2". A code
// therefore cannot be set back to 0 here.
HRESULT SpatialReferenceComponent::Define(BSTR name, LONG code, BSTR version) {
  return vxGuard(this, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    if (!m_definition) return Error(VX_E_UNDEFINED, VX_MSG_AUTHORITY_UNDEFINED, 0, IID_ISpatialReferenceAuthority);
    char authorityName[QV_NAME_SIZE] = {};
    char authorityVersion[QV_NAME_SIZE] = {};
    int authorityCode = 0;
    if (const qv_authority_t* record = m_traits.kind->authority(m_definition)) {
      if (qv_authority_name(record, authorityName) != 0) authorityName[0] = 0;
      if (qv_authority_version(record, authorityVersion) != 0) authorityVersion[0] = 0;
      authorityName[QV_NAME_SIZE - 1] = authorityVersion[QV_NAME_SIZE - 1] = 0;
      authorityCode = qv_authority_authcode(record);
    }
    // Clears the whole field before copying, so a shorter text leaves no tail of the old one. The
    // conversion stops at QV_NAME_SIZE - 1 bytes, which keeps the terminator.
    auto take = [](BSTR text, char out[QV_NAME_SIZE]) {
      if (!text) return;
      std::string utf8;
      vxWideToUtf8(text, QV_NAME_SIZE - 1, true, utf8);
      std::memset(out, 0, QV_NAME_SIZE);
      std::memcpy(out, utf8.data(), utf8.size());
    };
    take(name, authorityName);
    take(version, authorityVersion);
    if (code != 0) authorityCode = code;
    // Builds a new record instead of editing the one read above, which belongs to the definition;
    // authoritySet then takes the new one over.
    qv_authority_t* record = qv_authority_new(authorityName, authorityCode, authorityVersion);
    if (!record) return E_OUTOFMEMORY;
    // The engine frees a record it refuses.
    if (m_traits.kind->authoritySet(m_definition, record) != 0) return E_FAIL;
    return S_OK;
  });
}

}  // namespace KOVA
