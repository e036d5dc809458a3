// What the geographic and the projected coordinate system do alike over their cache entry,
// their vertical coordinate system and their error records: the information and authority
// getters, the authority's Define, the vertical coordinate system and Z unit, the VARIANT
// arguments of Define, the names DefineEx builds, and the steps of equality and Assign.
// Every function takes what it works on as arguments; the classes keep their members.
#pragma once

#include <new>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "obcore/obstring.h"
#include "qv/qv.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "vexa/coordsys.h"

namespace KOVA {

class PrecisionModel;

// The engine functions and interfaces of one kind of coordinate system.
struct CoordSysKind {
  int kind;  // QV_KIND_GEOGCS or QV_KIND_PROJCS
  int (*name)(const qv_struct_t*, char*);
  qv_authority_t* (*authority)(const qv_struct_t*);
  int (*authoritySet)(qv_struct_t*, qv_authority_t*);
  const IID* mainIID;         // the class's own interface (IGeographicCoordinateSystem, ...)
  const IID* editIID;         // its edit interface
  const char* undefinedName;  // the name a blank name becomes
};
extern const CoordSysKind c_geographicKind;
extern const CoordSysKind c_projectedKind;

// Message numbers the shared code records.
enum CoordSysCommonMessage : unsigned short {
  VX_MSG_CS_DEFINE_REFUSED = 211,        // DefineEx: a component is missing or the engine refused
  VX_MSG_CS_AUTHORITY_UNDEFINED = 313,   // authority Define without a definition
  VX_MSG_CS_FOREIGN_COMPONENT = 60201,   // a component that is not this library's
  VX_MSG_CS_NAME_TOO_LONG = 60920,       // a name or authority text over 63 bytes
  VX_MSG_CS_PARAMETER_ARRAY = 60921,     // a parameter array of the wrong type or size
  VX_MSG_CS_ENTRY_SHARED = 60922,        // no private copy of a shared entry could be made
};

// ---- the entry ----------------------------------------------------------------------------

// Makes the entry the object's alone before it is changed in place: an entry with other
// holders, or one the cache holds (whose definition the cache has compared), is exchanged for
// a private copy (the thread's cache manager makes it, or this function on a thread without
// one). False when no copy could be made: the caller must not change the entry then.
bool vxCSMakePrivate(QV_COORDSYS_EX*& entry);

// One more holder of the entry, and the holders and cache of an entry as read now. The count
// and the cache's thread are read and written atomically: a holder on another thread may give
// its reference back meanwhile.
void vxCSAddHolder(QV_COORDSYS_EX* entry);
int32_t vxCSHolders(const QV_COORDSYS_EX* entry);
// Whether the entry is this holder's alone and in no cache, so that it may be changed in place.
bool vxCSIsPrivate(const QV_COORDSYS_EX* entry);

// Gives back one holder's reference: through the thread's cache manager, or, on a thread
// without one, straight for an entry that no cache holds (freed with its last holder).
void vxCSReleaseEntry(QV_COORDSYS_EX* entry);

// A new private entry over `definition` (taken over, also on failure) with copies of the
// texts of `texts` (null: empty texts). Null when out of memory.
QV_COORDSYS_EX* vxCSNewEntry(qv_struct_t* definition, int32_t factoryCode, const QV_COORDSYS_EX* texts);

// ---- information and authority ------------------------------------------------------------

// The definition's engine name as a new BSTR ("" without a definition or a name).
HRESULT vxCSGetName(UnknownErrorBase* self, const QV_COORDSYS_EX* entry, const CoordSysKind& kind, BSTR* name);
// A new BSTR copy of one of the entry's texts (alias, abbreviation, remarks, usage).
HRESULT vxCSGetText(UnknownErrorBase* self, BSTR text, REFIID iid, BSTR* out);
// The entry's factory code; -1 asks the engine once and stores the answer in the entry.
HRESULT vxCSGetFactoryCode(QV_COORDSYS_EX* entry, LONG* code);
// The authority record's name, version and code ("" and 0 without one).
HRESULT vxCSGetAuthorityName(UnknownErrorBase* self, const QV_COORDSYS_EX* entry, const CoordSysKind& kind,
                             BSTR* name);
HRESULT vxCSGetAuthorityVersion(UnknownErrorBase* self, const QV_COORDSYS_EX* entry, const CoordSysKind& kind,
                                BSTR* version);
HRESULT vxCSGetAuthorityCode(const QV_COORDSYS_EX* entry, const CoordSysKind& kind, LONG* code);
// Replaces the definition's authority: a given name or version replaces the current one, a
// code other than 0 the current code. A shared entry is copied first, so other holders keep
// theirs. Texts over 63 bytes are refused. Changes nothing on failure.
HRESULT vxCSDefineAuthority(UnknownErrorBase* self, QV_COORDSYS_EX*& entry, const CoordSysKind& kind, BSTR name,
                            LONG code, BSTR version);

// The ISpatialReferenceAuthority members of a coordinate-system class over its entry m_entry,
// of kind `kind`: every one forwards to the helpers above, alike for each class.
#define VX_DEFINE_COORDSYS_AUTHORITY(Class, kind)                                                          \
  HRESULT Class::get_AuthorityName(BSTR* name) { return vxCSGetAuthorityName(this, m_entry, kind, name); }   \
  HRESULT Class::get_Version(BSTR* version) { return vxCSGetAuthorityVersion(this, m_entry, kind, version); } \
  HRESULT Class::get_Code(LONG* code) { return vxCSGetAuthorityCode(m_entry, kind, code); }                  \
  HRESULT Class::Define(BSTR authorityName, LONG code, BSTR version) {                                      \
    return vxCSDefineAuthority(this, m_entry, kind, authorityName, code, version);                          \
  }

// ---- vertical coordinate system and Z unit ------------------------------------------------

HRESULT vxCSGetVertical(IVerticalCoordinateSystem* held, IVerticalCoordinateSystem** out);
// Holds vcs (a reference added; null releases). Only this library's vertical coordinate
// systems are taken: a foreign one is E_INVALIDARG and changes nothing.
HRESULT vxCSPutVertical(UnknownErrorBase* self, REFIID iid, IVerticalCoordinateSystem*& held,
                        IVerticalCoordinateSystem* vcs);
// The Z unit: the vertical coordinate system's unit, or null (S_OK) without one.
HRESULT vxCSGetZUnit(IVerticalCoordinateSystem* held, ILinearUnit** unit);
// Null removes the vertical coordinate system. Otherwise the unit must be a linear unit of
// this library: with a vertical coordinate system, a copy of it in the new unit replaces it
// (one that others hold is never changed); without, a new one in that unit is attached.
HRESULT vxCSPutZUnit(UnknownErrorBase* self, REFIID iid, IVerticalCoordinateSystem*& held, ILinearUnit* unit);

// The Z unit and vertical system members of a coordinate-system class that holds its vertical
// system in m_vcs: every one forwards to the helpers above, alike for each class.
#define VX_DEFINE_COORDSYS_VERTICAL(Class)                                                                \
  HRESULT Class::get_ZCoordinateUnit(ILinearUnit** unit) { return vxCSGetZUnit(m_vcs, unit); }            \
  HRESULT Class::put_ZCoordinateUnit(ILinearUnit* unit) {                                                 \
    return vxCSPutZUnit(this, IID_ISpatialReference, m_vcs, unit);                                        \
  }                                                                                                       \
  HRESULT Class::get_VerticalCoordinateSystem(IVerticalCoordinateSystem** vcs) {                          \
    return vxCSGetVertical(m_vcs, vcs);                                                                   \
  }                                                                                                       \
  HRESULT Class::putref_VerticalCoordinateSystem(IVerticalCoordinateSystem* vcs) {                        \
    return vxCSPutVertical(this, IID_ISpatialReference3, m_vcs, vcs);                                     \
  }

// ---- DefineEx -----------------------------------------------------------------------------

// The 64-byte name of a new definition: the given wide name (refused with E_INVALIDARG and
// message 60920 over 63 bytes of UTF-8), else the current definition's name, else empty; a
// name that is empty or only blanks becomes the kind's undefined name.
HRESULT vxCSDefineName(UnknownErrorBase* self, const wchar_t* given, const qv_struct_t* current,
                       const CoordSysKind& kind, char out[QV_NAME_SIZE]);
// The engine definition of a component handed to DefineEx (`kind`: its qv_kind_t): null
// part gives `current`; a part that is not this library's component of that kind is
// E_INVALIDARG with message 60201 on the edit interface.
HRESULT vxCSPartDefinition(UnknownErrorBase* self, IUnknown* part, int kind, const qv_struct_t* current,
                           REFIID editIID, const qv_struct_t*& out);
// The definition in the cache entry of a coordinate system of this library of `kind`
// (GEOGCS or PROJCS), null when it has none; `ours` false for any other object.
qv_struct_t* vxCSDefinitionOf(IUnknown* object, int kind, bool* ours);
// Stores the given texts (null: keep) in the entry; copies are made first, so nothing changes
// when one cannot be made (false).
bool vxCSSetTexts(QV_COORDSYS_EX* entry, const wchar_t* alias, const wchar_t* abbreviation, const wchar_t* remarks,
                  const wchar_t* usage);

// ---- VARIANT arguments of Define ----------------------------------------------------------

// A string argument: absent (null pointer or VT_ERROR) gives S_OK, present false; anything
// else is converted to VT_BSTR, whose failure is answered as the conversion's HRESULT.
HRESULT vxCSVariantString(VARIANT* v, BString& out, bool& present);
// An object argument asked for iid: absent as above; a value that does not convert to an
// object, or an object without iid, is E_INVALIDARG. *out holds one reference.
HRESULT vxCSVariantObject(VARIANT* v, REFIID iid, void** out, bool& present);
// The parameter array of a projected system's Define: absent (null, VT_EMPTY, VT_ERROR)
// gives present false. Otherwise a one-dimensional array of VT_UNKNOWN or VT_DISPATCH
// elements (directly or by reference), read up to its first null element, at most 16 of
// them; anything else is E_INVALIDARG. The elements are copied as they stand, without
// references.
HRESULT vxCSVariantParameters(VARIANT* v, IParameter* (&slots)[QV_PARAMETER_SLOTS], bool& present);

// The arguments Define collects before it calls DefineEx: N texts, then M objects.
template <int N, int M>
struct CoordSysDefineArguments {
  BString text[N];
  bool textGiven[N] = {};
  IUnknown* object[M] = {};  // each the asked interface, one reference
  CoordSysDefineArguments() = default;
  CoordSysDefineArguments(const CoordSysDefineArguments&) = delete;
  CoordSysDefineArguments& operator=(const CoordSysDefineArguments&) = delete;
  ~CoordSysDefineArguments() {
    for (IUnknown* p : object)
      if (p) p->Release();
  }
  // Converts the texts in order, then the objects (iids[i] for objects[i]); the first that
  // fails is recorded on editIID with its message. A text's failure answers the conversion's
  // code when passTextCode is set, else E_INVALIDARG; an object's is E_INVALIDARG.
  HRESULT Collect(UnknownErrorBase* self, VARIANT* const (&texts)[N], const unsigned short (&textMessages)[N],
                  bool passTextCode, VARIANT* const (&objects)[M], const IID* const (&iids)[M],
                  const unsigned short (&objectMessages)[M], REFIID editIID) {
    for (int i = 0; i < N; ++i) {
      HRESULT hr = vxCSVariantString(texts[i], text[i], textGiven[i]);
      if (FAILED(hr)) return self->Error(passTextCode ? hr : E_INVALIDARG, textMessages[i], 0, editIID);
    }
    for (int i = 0; i < M; ++i) {
      bool given = false;
      HRESULT hr = vxCSVariantObject(objects[i], *iids[i], reinterpret_cast<void**>(&object[i]), given);
      if (FAILED(hr)) return self->Error(E_INVALIDARG, objectMessages[i], 0, editIID);
    }
    return S_OK;
  }
  // What DefineEx gets for text i: null when absent, "" for a given empty text.
  wchar_t* Text(int i) {
    static wchar_t empty[1] = {0};
    if (!textGiven[i]) return nullptr;
    return text[i].Get() ? text[i].Get() : empty;
  }
  template <class I>
  I* Object(int i) const {
    return static_cast<I*>(static_cast<void*>(object[i]));
  }
};

// ---- equality and Assign ------------------------------------------------------------------

// S_OK with VARIANT_TRUE, or S_FALSE with VARIANT_FALSE; out may be null.
HRESULT vxCSAnswer(bool equal, VARIANT_BOOL* out);
// Whether other is the same COM object as self (identity through IUnknown).
bool vxCSSameObject(IUnknown* self, IUnknown* other);
// The vertical step of BasicIsEqual: whether mine and the other's (read through its
// ISpatialReference3) are both absent or equal by IsEqual.
bool vxCSVerticalEqual(IVerticalCoordinateSystem* mine, IUnknown* other);
// The entry of another coordinate system of this library that answers iid
// (IGeographicCoordinateSystem2 or ISpatialReference), read by get_SpatialReferenceImpl; null
// when it answers none. The pointer is only compared, never followed.
QV_COORDSYS_EX* vxCSEntryOf(IUnknown* other, REFIID iid);

// What Assign copies alike, staged so that a failure changes nothing: the source must be this
// library's coordinate system of the same class, one that answers IPersistStream and the
// class's own interface kindIID (else E_INVALIDARG with otherClassMessage on IClone). On
// success this object shares the source's entry (the old one given back), has its precision
// record, tolerances and a clone of its vertical coordinate system; *entryChanged tells
// whether the entry was exchanged.
HRESULT vxCSAssign(UnknownErrorBase* self, IClone* source, REFIID kindIID, unsigned short otherClassMessage,
                   QV_COORDSYS_EX*& entry, PrecisionModel& precision, IVerticalCoordinateSystem*& vcs,
                   bool* entryChanged);

// Hands out a new component T over a copy of a part of the definition (part lends it, clone
// copies it); an undefined system or a definition without the part is VX_E_UNDEFINED.
template <class T, class I>
HRESULT vxCSHandOutPart(UnknownErrorBase* self, REFIID classIID, const qv_struct_t* definition,
                        qv_struct_t* (*part)(const qv_struct_t*), qv_struct_t* (*clone)(const qv_struct_t*),
                        REFIID iid, I** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return vxGuard(self, classIID, [&]() -> HRESULT {
    const qv_struct_t* own = definition ? part(definition) : nullptr;
    if (!own) return self->Error(VX_E_UNDEFINED, VX_MSG_CS_AUTHORITY_UNDEFINED, 0, classIID);
    qv_struct_t* copy = clone(own);
    if (!copy) return E_OUTOFMEMORY;
    return vxHandOut(new (std::nothrow) T(nullptr, -1, copy), copy, iid, reinterpret_cast<void**>(out));
  });
}

}  // namespace KOVA
