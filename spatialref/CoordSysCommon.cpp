/*
 * Carries out the operations that geographic and projected coordinate systems have in common, with
 * a CoordSysKind table supplying the engine calls and interface ids that differ. A definition
 * lives in a counted entry that several objects may hold, so changing an authority first goes
 * through a private copy, while assignment merely adds a holder to the source's entry. Getters
 * read a missing entry or definition as empty text or zero. The functions that change something
 * check their input and build new parts first, then swap them in and release the old ones.
 * Arguments arriving as objects or VARIANTs are checked here before their contents are used.
 */
#include "spatialref/CoordSysCommon.h"

#include <atomic>
#include <cfenv>
#include <cstring>
#include <string>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/Answers.h"
#include "spatialref/CoordSysCache.h"
#include "spatialref/PrecisionImpl.h"
#include "spatialref/PrecisionModel.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "vexa/srfactory.h"

namespace KOVA {

// The initialisers are positional, so they must follow the member order of CoordSysKind;
// exchanging the two interface ids would still compile. The last text must stay shorter than
// QV_NAME_SIZE, because vxCSDefineName copies it into a buffer of that size without a length test.
const CoordSysKind c_geographicKind = {QV_KIND_GEOGCS,
                                       qv_geogcs_name,
                                       qv_geogcs_authority,
                                       qv_geogcs_authority_set,
                                       &IID_IGeographicCoordinateSystem,
                                       &IID_IGeographicCoordinateSystemEdit,
                                       "Undefined_GCS_Name"};
const CoordSysKind c_projectedKind = {QV_KIND_PROJCS,
                                      qv_projcs_name,
                                      qv_projcs_authority,
                                      qv_projcs_authority_set,
                                      &IID_IProjectedCoordinateSystem,
                                      &IID_IProjectedCoordinateSystemEdit,
                                      "Undefined_PCS_Name"};

// ---- the entry ----------------------------------------------------------------------------

namespace {
// Gives an atomic view of the plain refCount field. While other threads may touch the count, every
// access has to go through such a view. The entry must not be null; the callers test that.
std::atomic_ref<int32_t> Holders(const QV_COORDSYS_EX* entry) {
  return std::atomic_ref<int32_t>(const_cast<QV_COORDSYS_EX*>(entry)->refCount);
}
bool IsPrivate(const QV_COORDSYS_EX* entry) { return vxCSIsPrivate(entry); }
}  // namespace

// Relaxed order is enough because the caller already relies on an existing reference: the count
// cannot fall to zero meanwhile, and adding one publishes no data.
void vxCSAddHolder(QV_COORDSYS_EX* entry) {
  if (entry) Holders(entry).fetch_add(1, std::memory_order_relaxed);
}

int32_t vxCSHolders(const QV_COORDSYS_EX* entry) {
  return entry ? Holders(entry).load(std::memory_order_acquire) : 0;
}

// Private means that no cache lists the entry (threadId 0) and exactly one holder exists. A listed
// entry with one holder does not qualify, since a lookup could hand it to a second holder at any
// time. An unlisted entry with two holders does not qualify either.
bool vxCSIsPrivate(const QV_COORDSYS_EX* entry) {
  if (!entry) return false;
  auto* e = const_cast<QV_COORDSYS_EX*>(entry);
  uint32_t cache = std::atomic_ref<uint32_t>(e->threadId).load(std::memory_order_acquire);
  return cache == 0 && vxCSHolders(entry) == 1;
}

// Call this before changing an entry in place. On success the reference may point to a different
// entry, so pointers read earlier from the old one, such as its coordSys, must be fetched again.
bool vxCSMakePrivate(QV_COORDSYS_EX*& entry) {
  if (!entry) return false;
  if (IsPrivate(entry)) return true;
  g_CreateOwnedCS(entry);
  if (entry && IsPrivate(entry)) return true;
  // No cache manager made the copy (the thread has none): make it here.
  qv_struct_t* copy = entry->coordSys ? qv_coordsys_clone(entry->coordSys) : nullptr;
  // An entry without a definition is legal and gives a copy without one; a null copy is a failure
  // only when there was something to clone.
  if (entry->coordSys && !copy) return false;
  QV_COORDSYS_EX* own = vxCSNewEntry(copy, entry->factoryCode, entry);
  if (!own) return false;
  // The old reference is given back only now, because the clone and the four texts were read from
  // that entry and this call may free it.
  vxCSReleaseEntry(entry);
  entry = own;
  return true;
}

// Gives back the caller's single reference. The entry may be freed here, so the pointer must not
// be used afterwards unless another reference is held.
void vxCSReleaseEntry(QV_COORDSYS_EX* entry) {
  if (!entry) return;
  if (GetGlobals()->spatialReferenceSingletonManager) {
    g_ReleaseCoordSys(entry);
    return;
  }
  // A thread without an environment (one that never made one, or one ending) still gives its
  // reference back, so that the owning cache can free the entry once nobody holds it.
  CoordSysCache::ReleaseElsewhere(entry);
}

QV_COORDSYS_EX* vxCSNewEntry(qv_struct_t* definition, int32_t factoryCode, const QV_COORDSYS_EX* texts) {
  QV_COORDSYS_EX* entry = g_NewCoordSysEntry(definition, factoryCode);
  if (!entry) return nullptr;
  // The four texts are expected to be allocated with the entry, so a null one counts as a failed
  // allocation. Without a texts argument the entry keeps the ones it was created with.
  bool ok = entry->alias && entry->abbreviation && entry->remarks && entry->usage;
  if (ok && texts)
    ok = g_SetEntryText(entry->alias, texts->alias) && g_SetEntryText(entry->abbreviation, texts->abbreviation) &&
         g_SetEntryText(entry->remarks, texts->remarks) && g_SetEntryText(entry->usage, texts->usage);
  if (!ok) {
    g_FreeCoordSysEntry(entry);
    return nullptr;
  }
  return entry;
}

// ---- information and authority ------------------------------------------------------------

namespace {

const qv_struct_t* DefinitionOf(const QV_COORDSYS_EX* entry) { return entry ? entry->coordSys : nullptr; }

// A 64-byte engine text as a new BSTR; text that is not UTF-8 reads as empty.
HRESULT NameText(const char (&text)[QV_NAME_SIZE], BSTR* out) {
  // Works on a copy because the engine text may fill all 64 bytes without a terminator. Forcing
  // the last byte to zero bounds the read at 63 bytes of text.
  char copy[QV_NAME_SIZE];
  std::memcpy(copy, text, QV_NAME_SIZE);
  copy[QV_NAME_SIZE - 1] = 0;
  // After this fallback a null result can only mean that the allocation failed, which the return
  // line reports.
  if (!vxUtf8ToBSTR(copy, out)) *out = SysAllocString(L"");
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Serves both the name and the version: the field argument is the engine getter to call. An entry
// without a definition passes it a null record.
HRESULT AuthorityText(UnknownErrorBase* self, int (*field)(const qv_authority_t*, char*),
                      const QV_COORDSYS_EX* entry, const CoordSysKind& kind, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return vxGuard(self, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    const qv_struct_t* definition = DefinitionOf(entry);
    char text[QV_NAME_SIZE] = {};
    // A failing getter may have written part of the buffer, so the text is cut to empty instead of
    // being returned half filled.
    if (field(definition ? kind.authority(definition) : nullptr, text) != 0) text[0] = 0;
    return NameText(text, out);
  });
}

// A wide text as UTF-8 in a zeroed 64-byte buffer; false when it needs more than 63 bytes or
// holds a unit that is no character.
bool NarrowName(const wchar_t* text, char out[QV_NAME_SIZE]) {
  std::string utf8;
  // The limit of 63 leaves room for the terminator: 63 ASCII characters pass, 64 are refused. On
  // refusal the caller's buffer is untouched.
  if (!vxWideToUtf8(text, QV_NAME_SIZE - 1, false, utf8)) return false;
  // The copy below brings no terminator; the zeroed buffer supplies it. It also wipes an earlier,
  // longer name, as when vxCSDefineAuthority has already loaded the present one.
  std::memset(out, 0, QV_NAME_SIZE);
  std::memcpy(out, utf8.data(), utf8.size());
  return true;
}

}  // namespace

HRESULT vxCSGetName(UnknownErrorBase* self, const QV_COORDSYS_EX* entry, const CoordSysKind& kind, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return vxGuard(self, *kind.mainIID, [&]() -> HRESULT {
    char text[QV_NAME_SIZE] = {};
    const qv_struct_t* definition = DefinitionOf(entry);
    // An undefined coordinate system answers with an empty string and S_OK, not with an error.
    if (!definition || kind.name(definition, text) != 0) text[0] = 0;
    return NameText(text, name);
  });
}

// Copies by stored length, so a text with embedded zero characters comes back whole. A null text
// reads as an empty string, which keeps null for failures.
HRESULT vxCSGetText(UnknownErrorBase* self, BSTR text, REFIID iid, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return vxGuard(self, iid, [&]() -> HRESULT {
    *out = text ? SysAllocStringLen(text, SysStringLen(text)) : SysAllocString(L"");
    return *out ? S_OK : E_OUTOFMEMORY;
  });
}

// A factoryCode of -1 marks a code not yet asked for. With -1 stored, the first call asks the
// engine and keeps the answer, say 4326; the next call returns 4326 directly. No entry or no
// definition gives 0.
HRESULT vxCSGetFactoryCode(QV_COORDSYS_EX* entry, LONG* code) {
  if (!code) return E_POINTER;
  if (!entry) return vxAnswer(code, 0);
  // Stored in the entry, so every holder sees the answer without asking again.
  if (entry->factoryCode == -1) entry->factoryCode = entry->coordSys ? qv_factory_code(entry->coordSys) : 0;
  *code = entry->factoryCode;
  return S_OK;
}

HRESULT vxCSGetAuthorityName(UnknownErrorBase* self, const QV_COORDSYS_EX* entry, const CoordSysKind& kind,
                             BSTR* name) {
  return AuthorityText(self, qv_authority_name, entry, kind, name);
}

HRESULT vxCSGetAuthorityVersion(UnknownErrorBase* self, const QV_COORDSYS_EX* entry, const CoordSysKind& kind,
                                BSTR* version) {
  return AuthorityText(self, qv_authority_version, entry, kind, version);
}

HRESULT vxCSGetAuthorityCode(const QV_COORDSYS_EX* entry, const CoordSysKind& kind, LONG* code) {
  const qv_struct_t* definition = DefinitionOf(entry);
  return vxAnswer(code, qv_authority_authcode(definition ? kind.authority(definition) : nullptr));
}

// A null name, a null version or a code of 0 keeps the present value. On a record "EPSG", 4269,
// passing only the code 4326 gives "EPSG", 4326 with the version unchanged.
HRESULT vxCSDefineAuthority(UnknownErrorBase* self, QV_COORDSYS_EX*& entry, const CoordSysKind& kind, BSTR name,
                            LONG code, BSTR version) {
  return vxGuard(self, IID_ISpatialReferenceAuthority, [&]() -> HRESULT {
    if (!entry || !entry->coordSys)
      return self->Error(VX_E_UNDEFINED, VX_MSG_CS_AUTHORITY_UNDEFINED, 0, IID_ISpatialReferenceAuthority);
    char authorityName[QV_NAME_SIZE] = {};
    char authorityVersion[QV_NAME_SIZE] = {};
    int authorityCode = 0;
    if (const qv_authority_t* record = kind.authority(entry->coordSys)) {
      if (qv_authority_name(record, authorityName) != 0) authorityName[0] = 0;
      if (qv_authority_version(record, authorityVersion) != 0) authorityVersion[0] = 0;
      authorityName[QV_NAME_SIZE - 1] = authorityVersion[QV_NAME_SIZE - 1] = 0;
      authorityCode = qv_authority_authcode(record);
    }
    // Both texts are checked before the record is made and before the entry is copied, so a
    // refused argument costs nothing and changes nothing.
    if ((name && !NarrowName(name, authorityName)) || (version && !NarrowName(version, authorityVersion)))
      return self->Error(E_INVALIDARG, VX_MSG_CS_NAME_TOO_LONG, 0, IID_ISpatialReferenceAuthority);
    if (code != 0) authorityCode = code;
    qv_authority_t* record = qv_authority_new(authorityName, authorityCode, authorityVersion);
    if (!record) return E_OUTOFMEMORY;
    // Other holders of a shared entry keep their authority: the change goes to a private copy.
    if (!vxCSMakePrivate(entry)) {
      // The record belongs to this function until authoritySet receives it, so this exit has to
      // delete it.
      qv_authority_del(record);
      return self->Error(E_FAIL, VX_MSG_CS_ENTRY_SHARED, 0, IID_ISpatialReferenceAuthority);
    }
    // The engine frees a record it refuses.
    if (kind.authoritySet(entry->coordSys, record) != 0)
      return self->Error(VX_E_DEFINE_REFUSED, VX_MSG_CS_DEFINE_REFUSED, 0, IID_ISpatialReferenceAuthority);
    return S_OK;
  });
}

// ---- vertical coordinate system and Z unit ------------------------------------------------

HRESULT vxCSGetVertical(IVerticalCoordinateSystem* held, IVerticalCoordinateSystem** out) {
  if (!out) return E_POINTER;
  *out = held;
  // The caller gets a reference of its own. Having no vertical system is a normal answer: null
  // with S_OK.
  if (held) held->AddRef();
  return S_OK;
}

// Null removes the held system. Otherwise held takes its own reference, and the caller keeps the
// one it passed in.
HRESULT vxCSPutVertical(UnknownErrorBase* self, REFIID iid, IVerticalCoordinateSystem*& held,
                        IVerticalCoordinateSystem* vcs) {
  if (vcs) {
    bool ours = false;
    // Only the origin of the object matters here, so the returned definition is ignored: a
    // vertical system of this library that is still undefined is accepted.
    vxComponentDefinition(vcs, QV_KIND_VERTCS, &ours);
    if (!ours) return self->Error(E_INVALIDARG, VX_MSG_CS_FOREIGN_COMPONENT, 0, iid);
    // The new reference is taken before the old one is released. Putting the object already held,
    // with a count of 1, goes to 2 and back to 1; the reverse order would destroy it in between.
    vcs->AddRef();
  }
  IVerticalCoordinateSystem* old = held;
  held = vcs;
  if (old) old->Release();
  return S_OK;
}

HRESULT vxCSGetZUnit(IVerticalCoordinateSystem* held, ILinearUnit** unit) {
  if (!unit) return E_POINTER;
  *unit = nullptr;
  // The Z unit is not stored separately; it is the unit of the vertical system, so without such a
  // system there is none.
  if (!held) return S_OK;
  return held->get_CoordinateUnit(unit);
}

HRESULT vxCSPutZUnit(UnknownErrorBase* self, REFIID iid, IVerticalCoordinateSystem*& held, ILinearUnit* unit) {
  return vxGuard(self, iid, [&]() -> HRESULT {
    // A null unit drops the whole vertical system, not just its unit.
    if (!unit) return vxCSPutVertical(self, iid, held, nullptr);
    bool ours = false;
    qv_struct_t* definition = vxComponentDefinition(unit, QV_KIND_UNIT, &ours);
    // Stricter than vxCSPutVertical: a unit without a definition is refused too, since a vertical
    // system is to be given that unit.
    if (!ours || !definition) return self->Error(E_INVALIDARG, VX_MSG_CS_FOREIGN_COMPONENT, 0, iid);
    ComPtr<IVerticalCoordinateSystem> replacement;
    if (held) {
      // The held system may be shared with a clone or with the caller: change a copy.
      ComPtr<IClone> source;
      ComPtr<IClone> copy;
      HRESULT hr = source.QueryFrom(held);
      if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
      if (SUCCEEDED(hr)) hr = replacement.QueryFrom(copy.Get());
      if (SUCCEEDED(hr)) hr = replacement->put_CoordinateUnit(unit);
      if (FAILED(hr)) return hr;
    } else {
      auto* vcs = new (std::nothrow) VerticalCoordinateSystem(definition);
      if (!vcs) return E_OUTOFMEMORY;
      IVerticalCoordinateSystem* p = nullptr;
      HRESULT hr = vcs->QueryInterface(IID_IVerticalCoordinateSystem, reinterpret_cast<void**>(&p));
      // Gives back the reference from creation. If the query succeeded, p now keeps the object
      // alive alone; if it failed, this call destroys the object.
      vcs->Release();
      if (FAILED(hr)) return hr;
      replacement.Attach(p);
      if (!VerticalCoordinateSystem::DefinitionOf(p)) return self->Error(VX_E_DEFINE_REFUSED, VX_MSG_CS_DEFINE_REFUSED, 0, iid);
    }
    // Held changes only here, so each failure above leaves it as it was. The call adds a reference
    // for held, and replacement drops its own on return.
    return vxCSPutVertical(self, iid, held, replacement.Get());
  });
}

// ---- DefineEx -----------------------------------------------------------------------------

HRESULT vxCSDefineName(UnknownErrorBase* self, const wchar_t* given, const qv_struct_t* current,
                       const CoordSysKind& kind, char out[QV_NAME_SIZE]) {
  // The name comes from the given text, else from the current definition, else from the kind's
  // undefined name. A given text that is empty or all spaces does not fall back to the current
  // name: it goes straight to the undefined one.
  std::memset(out, 0, QV_NAME_SIZE);
  if (given) {
    if (!NarrowName(given, out)) return self->Error(E_INVALIDARG, VX_MSG_CS_NAME_TOO_LONG, 0, *kind.editIID);
  } else if (current) {
    if (kind.name(current, out) != 0) out[0] = 0;
    out[QV_NAME_SIZE - 1] = 0;
  }
  size_t length = strnlen(out, QV_NAME_SIZE - 1);
  if (std::string(out, length).find_first_not_of(' ') == std::string::npos) {
    // Clears the spaces first. With 30 of them, copying the 18 characters of "Undefined_GCS_Name"
    // alone would leave 12 spaces at its end.
    std::memset(out, 0, QV_NAME_SIZE);
    std::memcpy(out, kind.undefinedName, std::strlen(kind.undefinedName));
  }
  return S_OK;
}

// The result is borrowed from the part or from current and lives no longer than its owner. A null
// part keeps current; an undefined part of this library gives null with S_OK.
HRESULT vxCSPartDefinition(UnknownErrorBase* self, IUnknown* part, int kind, const qv_struct_t* current,
                           REFIID editIID, const qv_struct_t*& out) {
  out = current;
  if (!part) return S_OK;
  bool ours = false;
  if (kind == QV_KIND_GEOGCS || kind == QV_KIND_PROJCS) {
    out = vxCSDefinitionOf(part, kind, &ours);
  } else {
    // A component of another kind is refused; an undefined one gives none.
    out = vxComponentDefinition(part, 0, &ours);
    // The lookup was asked with 0 instead of a kind, so the kind has to be compared here, for
    // instance to refuse a unit passed where a datum belongs.
    if (out && qv_kind(out) != kind) ours = false;
  }
  if (!ours) {
    out = nullptr;
    return self->Error(E_INVALIDARG, VX_MSG_CS_FOREIGN_COMPONENT, 0, editIID);
  }
  return S_OK;
}

qv_struct_t* vxCSDefinitionOf(IUnknown* object, int kind, bool* ours) {
  if (ours) *ours = false;
  if (!object) return nullptr;
  // The private interface proves the object is this library's coordinate system, whose entry
  // pointer may then be followed.
  ComPtr<IKOVAPrecisionImpl> impl;
  if (FAILED(impl.QueryFrom(object)) || !impl) return nullptr;
  ComPtr<ISpatialReference> reference;
  const IID& main = kind == QV_KIND_GEOGCS ? IID_IGeographicCoordinateSystem : IID_IProjectedCoordinateSystem;
  // The pointer asked for by the kind's main interface is stored as ISpatialReference, which
  // requires that interface to derive from it. A projected system asked for as geographic fails
  // here, with ours still false.
  if (FAILED(object->QueryInterface(main, reference.VoidAddress())) || !reference) return nullptr;
  LONG_PTR value = 0;
  if (FAILED(reference->get_SpatialReferenceImpl(&value))) return nullptr;
  // Set before the entry is examined, so that callers can tell an undefined system of this library
  // (null, ours true) from a foreign object (null, ours false).
  if (ours) *ours = true;
  auto* entry = reinterpret_cast<QV_COORDSYS_EX*>(value);
  if (!entry || qv_kind(entry->coordSys) != kind) return nullptr;
  return entry->coordSys;
}

// Null arguments keep their fields. The work takes two passes: all copies are made first, then
// swapped in, so a failure on the third text leaves the entry with its four old ones. Other
// holders of the entry would see the change.
bool vxCSSetTexts(QV_COORDSYS_EX* entry, const wchar_t* alias, const wchar_t* abbreviation, const wchar_t* remarks,
                  const wchar_t* usage) {
  const wchar_t* given[4] = {alias, abbreviation, remarks, usage};
  BSTR* fields[4] = {&entry->alias, &entry->abbreviation, &entry->remarks, &entry->usage};
  BSTR copies[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!given[i]) continue;
    copies[i] = SysAllocString(given[i]);
    if (!copies[i]) {
      // Slots not reached or not given are still null, which SysFreeString accepts.
      for (BSTR c : copies) SysFreeString(c);
      return false;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (!given[i]) continue;
    SysFreeString(*fields[i]);
    *fields[i] = copies[i];
  }
  return true;
}

// ---- VARIANT arguments --------------------------------------------------------------------

namespace {
// Automation passes an omitted optional argument as VT_ERROR. VT_EMPTY is not counted here, so
// vxCSVariantString converts it to an empty string and reports it present.
bool IsOmitted(const VARIANT* v) { return !v || V_VT(v) == VT_ERROR; }
}  // namespace

HRESULT vxCSVariantString(VARIANT* v, BString& out, bool& present) {
  present = false;
  if (IsOmitted(v)) return S_OK;
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantChangeType(&converted, v, 0, VT_BSTR);
  if (SUCCEEDED(hr) && V_VT(&converted) != VT_BSTR) hr = DISP_E_TYPEMISMATCH;
  if (FAILED(hr)) {
    VariantClear(&converted);
    // Leaves no floating-point exception flag raised by the failed conversion for later code that
    // tests them. Flags raised before the call are cleared as well.
    std::feclearexcept(FE_ALL_EXCEPT);
    return hr;
  }
  // The string moves to out without a copy, so converted must not be cleared afterwards; that
  // would free it a second time.
  out.Attach(V_BSTR(&converted));
  present = true;
  return S_OK;
}

HRESULT vxCSVariantObject(VARIANT* v, REFIID iid, void** out, bool& present) {
  return vxVariantToInterface(v, iid, out, present);
}

// Fills the slots with the array's own pointers and adds no references, so they are usable only
// while the array keeps its elements. Here VT_EMPTY counts as omitted, unlike in
// vxCSVariantString.
HRESULT vxCSVariantParameters(VARIANT* v, IParameter* (&slots)[QV_PARAMETER_SLOTS], bool& present) {
  present = false;
  for (IParameter*& s : slots) s = nullptr;
  if (!v || V_VT(v) == VT_EMPTY || V_VT(v) == VT_ERROR) return S_OK;
  VARTYPE vt = V_VT(v);
  if (!(vt & VT_ARRAY)) return E_INVALIDARG;
  SAFEARRAY* array = nullptr;
  if (vt & VT_BYREF) {
    if (!v->n1.n2.n3.pparray) return E_INVALIDARG;
    array = *v->n1.n2.n3.pparray;
  } else {
    array = V_ARRAY(v);
  }
  VARTYPE element = vt & VT_TYPEMASK;
  if (!array || (element != VT_UNKNOWN && element != VT_DISPATCH)) return E_INVALIDARG;
  VARTYPE stored = VT_EMPTY;
  // The VARIANT's tag only claims an element type; the array's own type and element size are
  // tested as well, because the data is read below as a plain row of interface pointers.
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &stored)) ||
      (stored != VT_UNKNOWN && stored != VT_DISPATCH) || SafeArrayGetElemsize(array) != sizeof(IUnknown*))
    return E_INVALIDARG;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
    return E_INVALIDARG;
  // Computed in 64 bits because the bounds can span the whole LONG range: from -2147483648 to
  // 2147483647 is 4294967296 elements, which a LONG cannot hold. Bounds 0 and -1 give 0, an empty
  // array, which still counts as present.
  int64_t count = static_cast<int64_t>(upper) - lower + 1;
  if (count < 0) return E_INVALIDARG;
  void* data = nullptr;
  if (count > 0 && (FAILED(SafeArrayAccessData(array, &data)) || !data)) return E_INVALIDARG;
  HRESULT hr = S_OK;
  auto* elements = static_cast<IUnknown**>(data);
  int64_t used = 0;
  while (used < count && elements[used]) ++used;
  // Counting stopped at the first null element: {a, b, null, c} uses two and ignores c. An array
  // longer than the slots therefore passes when its used part fits.
  if (used > QV_PARAMETER_SLOTS) {
    hr = E_INVALIDARG;
  } else {
    for (int64_t i = 0; i < used; ++i) slots[i] = reinterpret_cast<IParameter*>(elements[i]);
  }
  // Reached on the too-many path as well, so the lock on the array data is undone before either
  // return.
  if (data) SafeArrayUnaccessData(array);
  if (FAILED(hr)) {
    for (IParameter*& s : slots) s = nullptr;
    return hr;
  }
  present = true;
  return S_OK;
}

// ---- equality and Assign ------------------------------------------------------------------

HRESULT vxCSAnswer(bool equal, VARIANT_BOOL* out) {
  // The flag is optional; the result code carries the same answer. S_FALSE passes SUCCEEDED, so
  // callers have to compare with S_OK.
  if (out) *out = equal ? VARIANT_TRUE : VARIANT_FALSE;
  return equal ? S_OK : S_FALSE;
}

// COM guarantees a stable pointer only for IUnknown; two other interface pointers to one object
// may differ, so both sides are queried before comparing. A null on either side is never the same
// object.
bool vxCSSameObject(IUnknown* self, IUnknown* other) {
  if (!self || !other) return false;
  ComPtr<IUnknown> a, b;
  if (FAILED(self->QueryInterface(IID_IUnknown, a.VoidAddress())) ||
      FAILED(other->QueryInterface(IID_IUnknown, b.VoidAddress())))
    return false;
  return a.Get() == b.Get();
}

bool vxCSVerticalEqual(IVerticalCoordinateSystem* mine, IUnknown* other) {
  ComPtr<IVerticalCoordinateSystem> theirs;
  ComPtr<ISpatialReference3> reference;
  if (other && SUCCEEDED(other->QueryInterface(IID_ISpatialReference3, reference.VoidAddress())) && reference)
    reference->get_VerticalCoordinateSystem(theirs.Address());
  // Two missing systems are equal, and one missing system differs from a present one. An object
  // without ISpatialReference3 counts as having none.
  if (!mine || !theirs) return !mine && !theirs;
  ComPtr<IClone> a, b;
  if (FAILED(a.QueryFrom(mine)) || FAILED(b.QueryFrom(theirs.Get()))) return false;
  VARIANT_BOOL equal = VARIANT_FALSE;
  return a->IsEqual(b.Get(), &equal) == S_OK && equal == VARIANT_TRUE;
}

// The entry is borrowed: no holder is added, so it may be used only while the other object keeps
// it, unless the caller adds a holder.
QV_COORDSYS_EX* vxCSEntryOf(IUnknown* other, REFIID iid) {
  if (!other) return nullptr;
  ComPtr<ISpatialReference> reference;
  if (FAILED(other->QueryInterface(iid, reference.VoidAddress())) || !reference) return nullptr;
  LONG_PTR value = 0;
  if (FAILED(reference->get_SpatialReferenceImpl(&value))) return nullptr;
  return reinterpret_cast<QV_COORDSYS_EX*>(value);
}

// Afterwards both objects hold the same entry, while the vertical system is a clone of its own.
// Any later change to the entry therefore has to pass through vxCSMakePrivate first.
HRESULT vxCSAssign(UnknownErrorBase* self, IClone* source, REFIID kindIID, unsigned short otherClassMessage,
                   QV_COORDSYS_EX*& entry, PrecisionModel& precision, IVerticalCoordinateSystem*& vcs,
                   bool* entryChanged) {
  if (entryChanged) *entryChanged = false;
  if (!source) return E_POINTER;
  // The class is told by its own interface together with the library's private one, which
  // only this library's coordinate systems answer: their entry and precision pair are followed
  // below.
  ComPtr<IPersistStream> persist;
  ComPtr<IUnknown> kind;
  if (FAILED(persist.QueryFrom(source)) || !persist || FAILED(source->QueryInterface(kindIID, kind.VoidAddress())) ||
      !kind)
    return self->Error(E_INVALIDARG, otherClassMessage, 0, IID_IClone);
  ComPtr<IKOVAPrecisionImpl> impl;
  ComPtr<ISpatialReference> reference;
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (FAILED(impl.QueryFrom(source)) || !impl || FAILED(reference.QueryFrom(source)) || !reference ||
      FAILED(tolerance.QueryFrom(source)) || !tolerance)
    return self->Error(E_INVALIDARG, otherClassMessage, 0, IID_IClone);
  LONG_PTR value = 0;
  if (FAILED(reference->get_SpatialReferenceImpl(&value)) || !value)
    return self->Error(E_INVALIDARG, otherClassMessage, 0, IID_IClone);
  auto* sourceEntry = reinterpret_cast<QV_COORDSYS_EX*>(value);
  // Read before anything is changed, so the values written at the end are the source's original
  // ones even when source is this same object.
  double tolerances[3];
  tolerance->get_XYTolerance(&tolerances[0]);
  tolerance->get_ZTolerance(&tolerances[1]);
  tolerance->get_MTolerance(&tolerances[2]);

  // Staged first: the vertical coordinate system's clone.
  ComPtr<IVerticalCoordinateSystem> vertical;
  {
    ComPtr<ISpatialReference3> reference3;
    ComPtr<IVerticalCoordinateSystem> theirs;
    if (SUCCEEDED(reference3.QueryFrom(source)) && reference3)
      reference3->get_VerticalCoordinateSystem(theirs.Address());
    if (theirs) {
      ComPtr<IClone> clonable, copy;
      HRESULT hr = clonable.QueryFrom(theirs.Get());
      if (SUCCEEDED(hr)) hr = clonable->Clone(copy.Address());
      if (SUCCEEDED(hr)) hr = vertical.QueryFrom(copy.Get());
      if (FAILED(hr)) return hr;
    }
  }
  // The precision record is copied before anything else changes; a failure leaves all as it was.
  HRESULT hr = precision.CopyPairFrom(impl->GetPrecisionPair());
  if (FAILED(hr)) return hr;

  // With the same entry on both sides the counts stay as they are and entryChanged remains false.
  // A target without an entry also works, since releasing null does nothing.
  if (sourceEntry != entry) {
    vxCSAddHolder(sourceEntry);
    vxCSReleaseEntry(entry);
    entry = sourceEntry;
    if (entryChanged) *entryChanged = true;
  }
  IVerticalCoordinateSystem* old = vcs;
  // Hands the clone's reference over without adding one. It is null when the source has no
  // vertical system, so the target loses the one it had.
  vcs = vertical.Detach();
  if (old) old->Release();
  precision.XYTolerance() = tolerances[0];
  precision.ZTolerance() = tolerances[1];
  precision.MTolerance() = tolerances[2];
  return S_OK;
}

}  // namespace KOVA
