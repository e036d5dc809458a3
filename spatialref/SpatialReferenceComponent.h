// What every spatial-reference component shares: one engine definition, its factory code,
// alias, abbreviation and remarks, and the information, authority, text, stream and copy
// operations that work on them alike; and what the component classes declare alike
// (VX_DECLARE_COMPONENT, ComponentClass<T, ...>, ComponentCreator<T>), so that a class states
// only its interfaces and what it builds itself.
#pragma once

#include <new>
#include <string>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "obcore/obstring.h"
#include "qv/qv.h"
#include "spatialref/Answers.h"
#include "spatialref/ComponentImpl.h"
#include "vexa/srcomponents.h"

namespace KOVA {

// Message numbers of the components' error records.
enum ComponentMessage : unsigned short {
  VX_MSG_DEFINE_REFUSED = 211,
  VX_MSG_VCS_PARAMETER_MISSING = 240,
  VX_MSG_XML_DEFINITION_UNKNOWN = 301,
  VX_MSG_XML_NO_DEFINITION = 311,
  VX_MSG_AUTHORITY_UNDEFINED = 313,
  VX_MSG_DATUM_TEXT = 330,
  VX_MSG_DATUM_NAME = 331,
  VX_MSG_DATUM_ALIAS = 332,
  VX_MSG_DATUM_ABBREVIATION = 333,
  VX_MSG_DATUM_REMARKS = 334,
  VX_MSG_DATUM_SPHEROID = 335,
  VX_MSG_PRIMEM_LONGITUDE = 381,
  VX_MSG_PRIMEM_NAME = 382,
  VX_MSG_PRIMEM_ABBREVIATION = 383,
  VX_MSG_PRIMEM_REMARKS = 384,
  VX_MSG_PRIMEM_ALIAS = 385,
  VX_MSG_SPHEROID_FLATTENING = 408,
  VX_MSG_SPHEROID_AXIS = 409,
  VX_MSG_SPHEROID_NAME = 410,
  VX_MSG_SPHEROID_REMARKS = 411,
  VX_MSG_SPHEROID_ALIAS = 412,
  VX_MSG_UNIT_FACTOR = 414,
  VX_MSG_UNIT_NAME = 415,
  VX_MSG_UNIT_REMARKS = 416,
  VX_MSG_UNIT_ALIAS = 417,
  VX_MSG_UNIT_ABBREVIATION = 418,
  VX_MSG_SOURCE_NOT_PERSISTABLE = 419,
  VX_MSG_SOURCE_OTHER_CLASS = 430,
  VX_MSG_VCS_DIRECTION = 431,
  VX_MSG_VCS_NAME = 432,
  VX_MSG_VCS_ALIAS = 433,
  VX_MSG_VCS_ABBREVIATION = 434,
  VX_MSG_VCS_REMARKS = 435,
  VX_MSG_VCS_DATUM = 436,
  VX_MSG_VCS_UNIT = 437,
  VX_MSG_VCS_USAGE = 438,
  VX_MSG_VDATUM_NAME = 439,
  VX_MSG_VDATUM_ALIAS = 440,
  VX_MSG_VDATUM_REMARKS = 441,
  VX_MSG_VDATUM_ABBREVIATION = 442,
  VX_MSG_VCS_SHIFT = 443,
  VX_MSG_SPHEROID_ABBREVIATION = 446,
  VX_MSG_STREAM_VERSION = 452,
  VX_MSG_STORED_COMPONENT_DAMAGED = 60200,
  VX_MSG_FOREIGN_COMPONENT = 60201,
};

// The engine functions of one kind of definition.
struct QvKindFunctions {
  int kind;  // qv_kind_t
  void (*del)(qv_struct_t*);
  qv_struct_t* (*clone)(const qv_struct_t*);
  int (*name)(const qv_struct_t*, char*);
  int (*toString)(const qv_struct_t*, char*);
  int (*toStringExt)(const qv_struct_t*, int, char*);
  qv_struct_t* (*fromString)(const char*);
  qv_authority_t* (*authority)(const qv_struct_t*);
  int (*authoritySet)(qv_struct_t*, qv_authority_t*);
};

#define VX_QV_KIND_FUNCTIONS(KIND, KINDCODE)                                                         \
  QvKindFunctions {                                                                                  \
    KINDCODE, qv_##KIND##_del, qv_##KIND##_clone, qv_##KIND##_name, qv_##KIND##_to_string,           \
        qv_##KIND##_to_string_ext, qv_##KIND##_from_string, qv_##KIND##_authority,                   \
        qv_##KIND##_authority_set                                                                    \
  }

// Text helpers. Engine text is UTF-8.
// UTF-8 of a wide text of at most maxBytes bytes; false when it holds a unit that is no
// Unicode scalar or is longer (with cut, a longer text is cut at a character boundary).
bool vxWideToUtf8(const wchar_t* text, size_t maxBytes, bool cut, std::string& out);
// Wide text of UTF-8; false for bytes that are not UTF-8.
bool vxUtf8ToWide(const char* text, std::wstring& out);
// A new BSTR of UTF-8 text (bytes that are not UTF-8 are refused: null BSTR and false).
bool vxUtf8ToBSTR(const char* text, BSTR* out);
// The 64-byte name buffer of DefineEx: the given name cut to 63 bytes, else `current`; an
// empty name or one of blanks becomes "Undefined_<kindWord>_Name".
void vxComponentName(BSTR name, const char* current, const char* kindWord, char out[QV_NAME_SIZE]);

// VARIANT arguments of Define: absent (null or VT_ERROR) gives S_OK and present = false.
HRESULT vxVariantToBSTR(VARIANT* v, BString& out, bool& present);
HRESULT vxVariantToDouble(VARIANT* v, double& out, bool& present);
HRESULT vxVariantToInt(VARIANT* v, int& out, bool& present);
// The object a VARIANT holds, asked for iid (E_INVALIDARG when it holds none or no such).
HRESULT vxVariantToInterface(VARIANT* v, REFIID iid, void** out, bool& present);

// The string arguments of Define, converted in order.
template <int N>
struct DefineStrings {
  BString value[N];
  bool present[N] = {};
  // -1 when all converted, else the index of the first that does not.
  int Convert(VARIANT* const (&arguments)[N]) {
    for (int i = 0; i < N; ++i)
      if (FAILED(vxVariantToBSTR(arguments[i], value[i], present[i]))) return i;
    return -1;
  }
  // What DefineEx gets: null when absent; a present empty text stays empty.
  BSTR Arg(int i) const {
    static wchar_t empty[1] = {0};
    return present[i] ? (value[i].Get() ? value[i].Get() : empty) : nullptr;
  }
};

// The definition behind an interface of a component of this library, null for a foreign
// object; `kind` (a qv_kind_t, 0 for any) checks what it is. `isComponent` tells the two
// null answers apart.
qv_struct_t* vxComponentDefinition(IUnknown* object, int kind, bool* isComponent = nullptr);

// A copy of a stored text (null stays null).
HRESULT vxCopyString(const BString& stored, BSTR* out);
// Reads `count` 4-byte characters of a stream text record, whose count the caller has
// checked against its bound, each a Unicode scalar, into `out`; `out` is kept on failure.
HRESULT vxReadStreamChars(IStream* stream, ULONG count, BString& out);

class SpatialReferenceComponent;
// Hands out `object`, a new component over `definition`, as iid and drops the reference of
// construction; when the object could not be made (null) the definition is freed.
HRESULT vxHandOut(SpatialReferenceComponent* object, qv_struct_t* definition, REFIID iid, void** out);

class SpatialReferenceComponent : public Unknown,
                                  public IClone,
                                  public IPersistStream,
                                  public IKOVASpatialReference,
                                  public IKOVASpatialReferenceGEN,
                                  public IKOVASpatialReferenceGEN2,
                                  public ISpatialReferenceAuthority,
                                  public IKOVAComponentImpl {
 public:
  // What tells the classes apart in the shared operations.
  struct Traits {
    const QvKindFunctions* kind;
    const wchar_t* className;
    const wchar_t* progID;  // with its quotes
    const CLSID* clsid;
    const IID* infoIID;      // what IsEqual's type test asks the other object for
    short versions[4];       // stream versions for document versions 0 to 3
    LONG textSize;           // get_KOVASpatialReferenceSize
    bool importResetsCode;   // the text import sets the factory code to -1
  };

  // Longest stored or imported engine text, in bytes without terminator.
  static constexpr ULONG c_maxTextBytes = QV_TEXT_SIZE - 1;

  SpatialReferenceComponent(IUnknown* outer, LONG factoryCode, qv_struct_t* definition, const Traits& traits);
  ~SpatialReferenceComponent() override;

  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return m_traits.className; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return m_traits.progID; }
  const wchar_t* GetHelpFile() override { return L"\"Vexatwo.hlp\""; }

  // IClone
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IKOVASpatialReference, GEN, GEN2
  HRESULT get_KOVASpatialReferenceSize(LONG* bytes) override;
  HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) override;
  HRESULT ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) override;
  HRESULT ExportToKOVASpatialReference(BSTR* text, LONG* bytes) override;
  HRESULT ExportToKOVASpatialReference2(BSTR* text, LONG* bytes) override;

  // ISpatialReferenceAuthority
  HRESULT get_AuthorityName(BSTR* name) override;
  HRESULT get_Version(BSTR* version) override;
  HRESULT get_Code(LONG* code) override;
  HRESULT Define(BSTR name, LONG code, BSTR version) override;

  // IKOVAComponentImpl
  qv_struct_t* GetDefinition() override { return m_definition; }

  // The definition, not handed over.
  operator qv_struct_t*() const { return m_definition; }  // NOLINT: the engine handle view
  LONG StoredFactoryCode() const { return m_factoryCode; }

 protected:
  // The shared getters of ISpatialReferenceInfo.
  HRESULT InfoName(BSTR* name);
  HRESULT InfoAlias(BSTR* alias);
  HRESULT InfoAbbreviation(BSTR* abbreviation);
  HRESULT InfoRemarks(BSTR* remarks);
  HRESULT InfoFactoryCode(LONG* code);

  // A new, unaggregated object of the same class over `definition` (taken over).
  virtual SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) = 0;
  // Whether the definition may be replaced (a parameter that does not own it may not).
  virtual bool MayReplaceDefinition() { return true; }
  // The answer to a text import that does not parse.
  virtual HRESULT ImportParseFailure() { return E_FAIL; }

  // Puts in a definition this object made (null: undefined); the old one is freed when the
  // object owns it, and the object owns the new one.
  void ReplaceDefinition(qv_struct_t* definition);
  // Sets the definition without freeing the previous one (Attach).
  void AttachDefinition(qv_struct_t* definition, bool owns);
  // Stores alias, abbreviation and remarks where given; false (and nothing changed) when a
  // copy cannot be made.
  bool SetStrings(BSTR alias, BSTR abbreviation, BSTR remarks);
  // Whether the engine can write both texts of a definition (what Save and the exports need).
  bool IsWritable(const qv_struct_t* definition) const;
  // Plain text of this object (false when the engine cannot write it; empty when undefined).
  bool PlainText(std::string& text);
  // The engine name of the definition ("" when undefined).
  std::string DefinitionName();
  // The text comparison of IsEqual after the type test with the class's information interface.
  HRESULT TextIsEqual(IClone* other, VARIANT_BOOL* equal);
  // Whether a stream version word is one this class writes.
  bool IsKnownStreamVersion(short version) const;
  // IsEqual by the engine's comparison `same`, after the type test with the class's
  // information interface; only another component of this library is read.
  HRESULT DefinitionIsEqual(IClone* other, VARIANT_BOOL* equal, int (*same)(const qv_struct_t*, const qv_struct_t*));

  // What DefineEx and Define share. The name of the new definition (see vxComponentName),
  // held for the expression that builds it.
  struct NameBuffer {
    char text[QV_NAME_SIZE];
  };
  NameBuffer NewName(BSTR name, const char* kindWord);
  // The definition of a part handed to DefineEx: that of `part` when given (read only from
  // this library's components; `kind` as for vxComponentDefinition), else `current`.
  HRESULT PartDefinition(IUnknown* part, int kind, const qv_struct_t* current, REFIID editIID,
                         const qv_struct_t*& out);
  // Takes the definition DefineEx built, with the strings given; null is the engine's refusal,
  // which leaves the object as it was.
  HRESULT TakeDefinition(qv_struct_t* definition, BSTR alias, BSTR abbreviation, BSTR remarks, REFIID editIID);
  // Converts the string arguments of Define; the first that does not convert is reported with
  // its message.
  template <int N>
  HRESULT ConvertStrings(DefineStrings<N>& strings, VARIANT* const (&arguments)[N],
                         const unsigned short (&messages)[N], REFIID editIID) {
    int failed = strings.Convert(arguments);
    return failed < 0 ? S_OK : Error(E_INVALIDARG, messages[failed], 0, editIID);
  }

  qv_struct_t* m_definition;
  LONG m_factoryCode;
  bool m_ownsDefinition = true;
  BString m_alias;
  BString m_abbreviation;
  BString m_remarks;
  const Traits& m_traits;

 private:
  HRESULT ExtendedText(int flag, BSTR* text, LONG* bytes);
  // The opening of both comparisons: false with the answer when `other` does not answer the
  // class's information interface.
  bool IsComparable(IClone* other, VARIANT_BOOL* equal, HRESULT& answer);
};

// The ISpatialReferenceInfo getters of a class's information interface.
#define VX_COMPONENT_INFO                                                              \
  HRESULT get_Name(BSTR* name) override { return InfoName(name); }                     \
  HRESULT get_Alias(BSTR* alias) override { return InfoAlias(alias); }                 \
  HRESULT get_Abbreviation(BSTR* abbreviation) override { return InfoAbbreviation(abbreviation); } \
  HRESULT get_Remarks(BSTR* remarks) override { return InfoRemarks(remarks); }         \
  HRESULT get_FactoryCode(LONG* code) override { return InfoFactoryCode(code); }

// What every component class declares alike: the IUnknown of its own interfaces, the
// authority's Define beside the class's own Define, and the information getters.
#define VX_DECLARE_COMPONENT               \
  VX_DELEGATE_IUNKNOWN                     \
  using SpatialReferenceComponent::Define; \
  VX_COMPONENT_INFO

// The part of a component class that its type alone decides (CRTP: T is the class, Base what
// it stands on): InternalQueryInterface answers Answers... in order, then Base's interfaces;
// a copy is a new T over the copied definition, made as T(nullptr, factoryCode, definition).
template <class T, class Base, class... Answers>
class ComponentClass : public Base {
 public:
  using Base::Base;

  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = vxQueryInterfaces<Answers...>(static_cast<T*>(this), iid, out);
    if (hr != S_FALSE) return hr;
    return Base::InternalQueryInterface(iid, out);
  }

 protected:
  SpatialReferenceComponent* NewCopy(qv_struct_t* definition, LONG factoryCode) override {
    return new (std::nothrow) T(nullptr, factoryCode, definition);
  }
};

// What the class factory of a component builds: an undefined one with factory code 0.
template <class T>
struct ComponentCreator {
  static T* New(IUnknown* outer) { return new (std::nothrow) T(outer, 0, nullptr); }
};

// IDocumentVersionSupportGEN of the classes that documents hold from version 2 on; there is
// nothing older to convert to.
class SupportedFromVersion2 : public IDocumentVersionSupportGEN {
 public:
  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) override {
    if (!supported) return E_POINTER;
    *supported = version >= 2 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT ConvertToSupportedObject(LONG, VARIANT*) override { return E_NOTIMPL; }
};

}  // namespace KOVA
