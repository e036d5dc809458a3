/*
 * Implements the projected coordinate system: a definition held in a reference-counted entry that
 * several objects may share, with a PrecisionModel for the grids. Reads go to the entry's
 * definition; a change makes the entry private with OwnEntry before writing to it and ends in
 * Changed, which drops the cached values. The geographic part and the units per meter are computed
 * again on the next request. The engine converts points in place, and InverseWithShift then moves
 * the longitudes by whole turns into a requested window. The automation forms unpack a SAFEARRAY
 * and call the pointer forms.
 */
#include "spatialref/ProjectedCoordinateSystem.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "framework/Messages.h"
#include "framework/OwnClasses.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/Answers.h"
#include "spatialref/ComponentImpl.h"
#include "spatialref/CoordSysCommon.h"
#include "spatialref/CoordSysErrors.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/Parameter.h"
#include "spatialref/Projection.h"
#include "spatialref/SafeArrayData.h"
#include "spatialref/Unit.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "vexa/clsid.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// NaN stands for a value not yet known; test for it with std::isnan, because NaN compares unequal
// even to itself.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double c_pi = 3.14159265358979323846;
// Both lengths are in meters; where native units are wanted they must be divided by the meters per
// unit.
constexpr double cOneMM = 0.001;
constexpr double cOneTenthMM = 0.0001;

constexpr WKSPoint c_emptyPoint{c_nan, c_nan};
constexpr WKSEnvelope c_emptyEnvelope{c_nan, c_nan, c_nan, c_nan};

// The 16 slots of a definition being built; frees what it still holds.
struct ParameterSlots {
  // Each place owns its parameter. The destructor frees what is left, so DefineEx can return early
  // from any step; once the engine has taken the parameters the places must be nulled, or they
  // would be freed twice.
  qv_struct_t* slot[QV_PARAMETER_SLOTS] = {};
  ParameterSlots() = default;
  ParameterSlots(const ParameterSlots&) = delete;
  ParameterSlots& operator=(const ParameterSlots&) = delete;
  ~ParameterSlots() { Clear(); }
  void Clear() {
    for (auto*& p : slot) {
      qv_parameter_del(p);
      p = nullptr;
    }
  }
  // Copies of every non-null lent parameter; false when a copy cannot be made.
  bool CopyOf(qv_struct_t* const* lent) {
    // Places that are null in the lent array are skipped. When a copy fails, the parameters copied
    // so far stay in their places and are freed with the object.
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
      if (!lent[i]) continue;
      slot[i] = qv_parameter_clone(lent[i]);
      if (!slot[i]) return false;
    }
    return true;
  }
};

// The class behind an interface of another object, when that object is a projected coordinate
// system of this library (the private precision interface and the projected interface together
// are answered by no other class).
ProjectedCoordinateSystem* OurProjected(IUnknown* object) {
  // The result is borrowed: both ComPtr references end with this call, so the pointer is good only
  // while the caller holds the object. The downcast rests on both interface answers together; one
  // alone would not prove the class.
  if (!object) return nullptr;
  ComPtr<IKOVAPrecisionImpl> impl;
  ComPtr<IProjectedCoordinateSystem5> pcs;
  if (FAILED(impl.QueryFrom(object)) || FAILED(pcs.QueryFrom(object))) return nullptr;
  return static_cast<ProjectedCoordinateSystem*>(pcs.Get());
}

// A closed-form whole-turn move: the count of turns that brings x to or below `limit` (x above
// it), or to or above it (x below it). Non-finite values are left alone.
inline double TurnsAbove(double x, double limit, double turn) { return std::ceil((x - limit) / turn); }

// One dimension of interface pointers.
bool IsUnknownVector(SAFEARRAY* a) {
  // VT_DISPATCH is accepted beside VT_UNKNOWN because IDispatch derives from IUnknown, so the
  // elements can be released through IUnknown either way.
  VARTYPE vt = VT_EMPTY;
  return SafeArrayGetDim(a) == 1 && SafeArrayGetElemsize(a) == sizeof(IUnknown*) &&
         SUCCEEDED(SafeArrayGetVartype(a, &vt)) && (vt == VT_UNKNOWN || vt == VT_DISPATCH);
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------------

void ProjectedCoordinateSystem::InitDerived() {
  // Puts the derived members into their unknown state; each constructor calls it before it fills
  // in any of them.
  m_geographicHorizon = c_emptyEnvelope;
  m_projectedHorizon = c_emptyEnvelope;
  m_horizonOrigin = c_emptyPoint;
  m_northPole = c_emptyPoint;
  m_southPole = c_emptyPoint;
  m_gcsHalfTurn = c_nan;
}

// Starts with an entry whose definition is null. There are then no current parameters to keep, so
// a DefineEx call without a projection or parameters is refused.
ProjectedCoordinateSystem::ProjectedCoordinateSystem(IUnknown* outer) : Unknown(outer), m_precision(this, this) {
  InitDerived();
  m_entry = g_NewCoordSysEntry(nullptr, 0);
  if (!m_entry) throw std::bad_alloc();  // the class factory's guard answers E_OUTOFMEMORY
  SetupSpatialReferenceEnvironment();
}

// Shares the given entry and raises its count, so the caller keeps its own reference and must
// still release it. The vertical system is optional and is shared in the same way.
ProjectedCoordinateSystem::ProjectedCoordinateSystem(QV_COORDSYS_EX* entry, IVerticalCoordinateSystem* vcs)
    : Unknown(nullptr), m_precision(this, this) {
  InitDerived();
  qv_projcs_load_constants(entry->coordSys);
  m_entry = entry;
  ++m_entry->refCount;
  m_vcs = vcs;
  if (m_vcs) m_vcs->AddRef();
  SetupSpatialReferenceEnvironment();
}

// The copy shares the entry, the vertical system and the horizon polygons by reference count and
// duplicates only the vertex arrays. The geographic part is not taken over, since UpdateGCS gave
// it the source as its owner; the copy builds its own when asked.
ProjectedCoordinateSystem::ProjectedCoordinateSystem(const ProjectedCoordinateSystem& source)
    : Unknown(nullptr), m_precision(this, this) {
  InitDerived();
  m_entry = source.m_entry;
  ++m_entry->refCount;
  m_vcs = source.m_vcs;
  if (m_vcs) m_vcs->AddRef();
  // The precision record is copied by Clone, which can answer its failure.
  m_geographicHorizonValid = source.m_geographicHorizonValid;
  m_projectedHorizonValid = source.m_projectedHorizonValid;
  m_geographicHorizon = source.m_geographicHorizon;
  m_projectedHorizon = source.m_projectedHorizon;
  m_horizonOrigin = source.m_horizonOrigin;
  m_gcsHalfTurn = source.m_gcsHalfTurn;
  m_unitsPerMeter = source.m_unitsPerMeter;
  for (int i = 0; i < 5; ++i) {
    m_shiftedHorizons[i] = source.m_shiftedHorizons[i];
    if (m_shiftedHorizons[i]) m_shiftedHorizons[i]->AddRef();
  }
  m_projectedHorizonPolygon = source.m_projectedHorizonPolygon;
  if (m_projectedHorizonPolygon) m_projectedHorizonPolygon->AddRef();
  // The vertices are copied only when valid; a copy that cannot be made leaves them to be
  // rebuilt on demand.
  if (source.m_centralLongitudeVerticesValid && source.m_centralLongitudeVertexCount >= 0 &&
      source.m_centralLongitudePartCount >= 0) {
    // Either both arrays are taken over or neither, because the part starts mean nothing without
    // the vertices. A count of 0 leaves its pointer null, which is no failure, hence the tests on
    // n and parts.
    LONG n = source.m_centralLongitudeVertexCount, parts = source.m_centralLongitudePartCount;
    WKSPoint* vertices = n ? new (std::nothrow) WKSPoint[n] : nullptr;
    LONG* starts = parts ? new (std::nothrow) LONG[parts] : nullptr;
    if ((n && !vertices) || (parts && !starts)) {
      delete[] vertices;
      delete[] starts;
    } else {
      if (n) std::memcpy(vertices, source.m_centralLongitudeVertices, sizeof(WKSPoint) * n);
      if (parts) std::memcpy(starts, source.m_centralLongitudePartStarts, sizeof(LONG) * parts);
      m_centralLongitudeVertices = vertices;
      m_centralLongitudePartStarts = starts;
      m_centralLongitudeVertexCount = n;
      m_centralLongitudePartCount = parts;
      m_centralLongitudeVerticesValid = true;
    }
  }
  SetupSpatialReferenceEnvironment();
}

// The geographic part goes first, since it was given this object as its owner.
ProjectedCoordinateSystem::~ProjectedCoordinateSystem() {
  InvalidateGCS();
  if (m_vcs) m_vcs->Release();
  m_vcs = nullptr;
  FreePCSInfo();
  DropCentralLongitudeVertices();
  ReleaseCoordSys();
  DropHorizons();
}

// Pointers and counts are reset after freeing, so the method can run again, as it does when the
// destructor follows a DropDerived.
void ProjectedCoordinateSystem::DropCentralLongitudeVertices() {
  delete[] m_centralLongitudeVertices;
  delete[] m_centralLongitudePartStarts;
  m_centralLongitudeVertices = nullptr;
  m_centralLongitudePartStarts = nullptr;
  m_centralLongitudeVertexCount = 0;
  m_centralLongitudePartCount = 0;
  m_centralLongitudeVerticesValid = false;
}

// The numbers of the two envelopes stay here and only their valid flags go; DropDerived resets the
// numbers too. Released pointers are nulled, so a second call does not release them twice.
void ProjectedCoordinateSystem::DropHorizons() {
  for (auto*& h : m_shiftedHorizons) {
    if (h) h->Release();
    h = nullptr;
  }
  if (m_projectedHorizonPolygon) m_projectedHorizonPolygon->Release();
  m_projectedHorizonPolygon = nullptr;
  m_geographicHorizonValid = false;
  m_projectedHorizonValid = false;
}

// Must run after each change of the definition; Changed and Assign see to that. Otherwise GetMeter
// would go on answering the old factor and get_GeographicCoordinateSystem the old geographic part.
// m_unitsPerMeter returns to 0, the value GetMeter reads as not yet computed.
void ProjectedCoordinateSystem::DropDerived() {
  DropHorizons();
  DropCentralLongitudeVertices();
  InvalidateGCS();
  FreePCSInfo();
  m_northPole = c_emptyPoint;
  m_southPole = c_emptyPoint;
  m_geographicHorizon = c_emptyEnvelope;
  m_projectedHorizon = c_emptyEnvelope;
  m_unitsPerMeter = 0;
}

// Has to succeed before anything is written to the entry or its definition, because other objects
// may hold the same entry and would see the change. On false the callers leave the definition
// alone and answer E_OUTOFMEMORY.
bool ProjectedCoordinateSystem::OwnEntry() { return vxCSMakePrivate(m_entry); }

void ProjectedCoordinateSystem::ReleaseCoordSys() { vxCSReleaseEntry(m_entry); }

// Also on a thread without a cache manager: the edit interface never hands out a shared entry.
void ProjectedCoordinateSystem::CreateOwnedCS() { vxCSMakePrivate(m_entry); }

// ---- Identity and interfaces -----------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualGUID(iid, IID_ISpatialReferenceTolerance))
    g_EnterOwnClass<ProjectedCoordinateSystem, ISpatialReference3, ISpatialReferenceTolerance>(this, OwnClassKind::SpatialReference);
  // A client about to edit gets a definition of its own.
  if (iid == IID_IProjectedCoordinateSystemEdit && m_entry->refCount > 1) CreateOwnedCS();
  // Only S_OK ends the search here; after another result the base class is asked for the same
  // interface and its answer is returned.
  HRESULT hr = vxQueryInterfaces<
      ISpatialReferenceTolerance,  // first: every pairwise operation asks for it
      vxPart<IProjectedCoordinateSystem5, IProjectedCoordinateSystem4, IProjectedCoordinateSystem3,
             IProjectedCoordinateSystem2, IProjectedCoordinateSystem>,
      IProjectedCoordinateSystem4GEN,
      VX_COORDSYS_SHARED_INTERFACES(IProjectedCoordinateSystemEdit, IProjectedCoordinateSystemImpl)>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT ProjectedCoordinateSystem::GetCLSID(CLSID* out) { return vxAnswer(out, CLSID_ProjectedCoordinateSystem); }

// ---- Changed ---------------------------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::Changed() {
  // The cached values go first because they describe the previous definition. An altered
  // definition no longer stands for the factory code it came with, so the code becomes -1 before
  // g_CommitIdentity gets the entry. The entry is read again through m_entry afterwards, not
  // through a pointer kept from before that call.
  DropDerived();
  m_entry->factoryCode = -1;
  if (!g_CommitIdentity(m_entry)) return S_OK;
  qv_projcs_load_constants(m_entry->coordSys);
  return S_OK;
}

// ---- Clone, Assign, equality -----------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // The copy shares this object's entry until one of the two is edited and OwnEntry separates
    // them. Allocation may throw, which is why it runs inside vxGuard.
    auto* object = new ProjectedCoordinateSystem(*this);
    // A copy without the source's precision would lose it: the failure is answered instead.
    HRESULT hr = object->m_precision.CopyFrom(m_precision);
    if (FAILED(hr)) {
      static_cast<IClone*>(object)->Release();
      return hr;
    }
    // The copy starts unlocked even when the source is locked.
    object->m_precision.Locked() = false;
    *copy = static_cast<IClone*>(object);  // the reference of construction passes on
    return S_OK;
  });
}

HRESULT ProjectedCoordinateSystem::Assign(IClone* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // Assigning an object to itself ends here, before any cached value is dropped.
    if (vxCSSameObject(static_cast<IClone*>(this), source)) return S_OK;
    bool entryChanged = false;
    HRESULT hr = vxCSAssign(this, source, IID_IProjectedCoordinateSystem, VX_MSG_PCS_ASSIGN_OTHER_CLASS, m_entry,
                            m_precision, m_vcs, &entryChanged);
    if (FAILED(hr)) return hr;
    // Every value derived from the old definition goes with it, whether or not the entry
    // changed: the horizons and vertices cached here follow the source's precision too.
    DropDerived();
    // The origin is read from the class member itself, so it is taken over only when the source is
    // this library's own projected class; otherwise the present value stays.
    if (ProjectedCoordinateSystem* other = OurProjected(source)) m_horizonOrigin = other->m_horizonOrigin;
    return S_OK;
  });
}

// Compares by identity of the entry: two systems are equal when they point to the same entry, not
// when their definitions merely hold the same numbers. A null partner, one without the projected
// interface or one without an entry is answered as not equal. The vertical systems count only when
// compareVertical is set.
HRESULT ProjectedCoordinateSystem::BasicIsEqual(IClone* other, VARIANT_BOOL* equal, bool compareVertical) {
  if (vxCSSameObject(static_cast<IClone*>(this), other)) return vxCSAnswer(true, equal);
  ComPtr<IProjectedCoordinateSystem> pcs;
  if (!other || FAILED(pcs.QueryFrom(other))) return vxCSAnswer(false, equal);
  QV_COORDSYS_EX* otherEntry = vxCSEntryOf(other, IID_ISpatialReference);
  if (!otherEntry) return vxCSAnswer(false, equal);
  if (compareVertical && !vxCSVerticalEqual(m_vcs, other)) return vxCSAnswer(false, equal);
  return vxCSAnswer(otherEntry == m_entry, equal);
}

HRESULT ProjectedCoordinateSystem::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return BasicIsEqual(other, equal, true);
}

HRESULT ProjectedCoordinateSystem::IsIdentical(IClone* /*other*/, VARIANT_BOOL* /*identical*/) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IClone);
}

HRESULT ProjectedCoordinateSystem::IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) {
  ComPtr<IClone> clone;
  // A null partner leaves clone null, which BasicIsEqual answers as not equal.
  if (other) clone.QueryFrom(other);
  return BasicIsEqual(clone.Get(), equal, false);
}

HRESULT ProjectedCoordinateSystem::IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL /*compare*/,
                                                        VARIANT_BOOL* equal) {
  // A projected system has no longitude window of its own: the flag changes nothing.
  ComPtr<IClone> clone;
  if (other) clone.QueryFrom(other);
  return BasicIsEqual(clone.Get(), equal, true);
}

HRESULT ProjectedCoordinateSystem::IsEqualNoNames(IProjectedCoordinateSystem* other, VARIANT_BOOL* equal) {
  if (!other) return vxCSAnswer(false, equal);
  ComPtr<IClone> clone;
  // The answer is read from the result code, so no output is passed. Systems that share an entry
  // are settled here; the others are compared by their definitions, and that second test does not
  // look at the vertical systems.
  if (SUCCEEDED(clone.QueryFrom(other)) && IsEqual(clone.Get(), nullptr) == S_OK) return vxCSAnswer(true, equal);
  QV_COORDSYS_EX* otherEntry = vxCSEntryOf(other, IID_IProjectedCoordinateSystem);
  const qv_struct_t* theirs = otherEntry ? otherEntry->coordSys : nullptr;
  return vxCSAnswer(m_entry->coordSys && theirs && qv_projcs_eqnn(m_entry->coordSys, theirs) != 0, equal);
}

// ---- Definition ------------------------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::DefineEx(wchar_t* name, wchar_t* alias, wchar_t* abbreviation, wchar_t* remarks,
                                            wchar_t* usage, IGeographicCoordinateSystem* gcs,
                                            ILinearUnit* projectedUnit, IProjection* projection,
                                            IParameter** parameters) {
  // Collects name, geographic part, projection, unit and parameters first, then builds the new
  // definition and only then touches the entry. Where an argument is null the current definition
  // supplies the part, so a call with only a name keeps the same geographic part, projection, unit
  // and parameters. The exception is a new projection without parameters, which brings its own
  // defaults.
  return vxGuard(this, IID_IProjectedCoordinateSystemEdit, [&]() -> HRESULT {
    const qv_struct_t* current = m_entry->coordSys;
    char newName[QV_NAME_SIZE];
    HRESULT hr = vxCSDefineName(this, name, current, c_projectedKind, newName);
    if (FAILED(hr)) return hr;

    auto refuse = [this](unsigned short message) {
      return Error(VX_E_DEFINE_REFUSED, message, 0, IID_IProjectedCoordinateSystemEdit);
    };
    auto foreign = [this]() {
      return Error(E_INVALIDARG, VX_MSG_CS_FOREIGN_COMPONENT, 0, IID_IProjectedCoordinateSystemEdit);
    };

    // Whether the object is this library's is asked apart from its definition: a foreign object is
    // refused here as an invalid argument, while an own object without a definition leaves geog
    // null and is refused further down.
    const qv_struct_t* geog = qv_projcs_geogcs(current);
    if (gcs) {
      bool ours = false;
      geog = vxCSDefinitionOf(gcs, QV_KIND_GEOGCS, &ours);
      if (!ours) return foreign();
    }
    const qv_struct_t* method = nullptr;
    const qv_struct_t* unit = nullptr;
    hr = vxCSPartDefinition(this, projection, QV_KIND_PROJECTION, qv_projcs_projection(current),
                            IID_IProjectedCoordinateSystemEdit, method);
    if (SUCCEEDED(hr))
      hr = vxCSPartDefinition(this, projectedUnit, QV_KIND_UNIT, qv_projcs_unit(current),
                              IID_IProjectedCoordinateSystemEdit, unit);
    if (FAILED(hr)) return hr;

    // The parameters have one of three sources: the given array, the defaults of a newly given
    // projection, or the current definition. The current ones are not carried over to a new
    // projection, since the same slot may have another meaning there.
    ParameterSlots slots;
    if (parameters) {
      for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
        if (!parameters[i]) continue;
        // Only this library's parameters are read, and asked for their slot through the
        // parameter interface they really answer.
        bool ours = false;
        const qv_struct_t* def = vxComponentDefinition(parameters[i], QV_KIND_PARAMETER, &ours);
        ComPtr<IParameter> p;
        if (!ours || !def || FAILED(p.QueryFrom(parameters[i]))) return foreign();
        // A parameter goes to the slot it names itself, not to its place in the array: one at
        // parameters[0] with index 5 lands in slot 5. Index -1 refuses the definition; other
        // values outside the slot range are an invalid argument.
        LONG index = -1;
        if (FAILED(p->get_Index(&index)) || index == -1) return refuse(VX_MSG_VCS_PARAMETER_MISSING);
        if (index < 0 || index >= QV_PARAMETER_SLOTS)
          return Error(E_INVALIDARG, VX_MSG_CS_PARAMETER_ARRAY, 0, IID_IProjectedCoordinateSystemEdit);
        qv_struct_t* copy = qv_parameter_clone(def);
        if (!copy) return E_OUTOFMEMORY;
        // When two parameters give the same index the later one wins, and the earlier copy is
        // freed here.
        qv_parameter_del(slots.slot[index]);
        slots.slot[index] = copy;
      }
    } else if (projection) {
      qv_struct_t* lent[QV_PARAMETER_SLOTS] = {};
      if (method && qv_parameter_projection_defaults(method, lent) >= 0 && !slots.CopyOf(lent)) return E_OUTOFMEMORY;
    } else {
      qv_struct_t* lent[QV_PARAMETER_SLOTS] = {};
      if (!current || qv_projcs_parameters(current, lent) < 0) return refuse(VX_MSG_DEFINE_REFUSED);
      if (!slots.CopyOf(lent)) return E_OUTOFMEMORY;
    }
    if (!geog || !method || !unit) return refuse(VX_MSG_DEFINE_REFUSED);

    // The new definition is built before anything changes: a refusal leaves the old one.
    qv_struct_t* built = qv_projcs_new(newName, qv_geogcs_clone(geog), qv_projection_clone(method), slots.slot,
                                       qv_unit_clone(unit));
    // The places are emptied before built is tested, so after a refusal ParameterSlots does not
    // free parameters it has already given away.
    for (auto*& p : slots.slot) p = nullptr;  // taken over by the engine
    if (!built) return refuse(VX_MSG_DEFINE_REFUSED);

    // Until it is stored in the entry, built belongs to this method and must be freed on each
    // failure. The entry is made private before the old definition is deleted, because other
    // objects may still use a shared one.
    if (!OwnEntry()) {
      qv_projcs_del(built);
      return Error(E_OUTOFMEMORY, VX_MSG_CS_ENTRY_SHARED, 0, IID_IProjectedCoordinateSystemEdit);
    }
    if (!vxCSSetTexts(m_entry, alias, abbreviation, remarks, usage)) {
      qv_projcs_del(built);
      return E_OUTOFMEMORY;
    }
    // The texts were the last step that could fail, so the old definition can be deleted and
    // replaced now.
    qv_projcs_del(m_entry->coordSys);
    m_entry->coordSys = built;
    m_entry->factoryCode = 0;
    return Changed();
  });
}

HRESULT ProjectedCoordinateSystem::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                                          VARIANT* usage, VARIANT* gcs, VARIANT* projectedUnit, VARIANT* projection,
                                          VARIANT* parameters) {
  return vxGuard(this, IID_IProjectedCoordinateSystemEdit, [&]() -> HRESULT {
    static constexpr unsigned short c_textMessages[5] = {VX_MSG_PCS_NAME, VX_MSG_PCS_ALIAS, VX_MSG_PCS_ABBREVIATION,
                                                         VX_MSG_PCS_REMARKS, VX_MSG_PCS_USAGE};
    static constexpr unsigned short c_objectMessages[3] = {VX_MSG_PCS_GCS, VX_MSG_PCS_UNIT, VX_MSG_PCS_PROJECTION};
    static const IID* const c_iids[3] = {&IID_IGeographicCoordinateSystem, &IID_ILinearUnit, &IID_IProjection};
    // Holds the converted strings and interface pointers and lends them to DefineEx, so it must
    // live until that call returns.
    CoordSysDefineArguments<5, 3> arguments;
    HRESULT hr = arguments.Collect(this, {name, alias, abbreviation, remarks, usage}, c_textMessages, false,
                                   {gcs, projectedUnit, projection}, c_iids, c_objectMessages,
                                   IID_IProjectedCoordinateSystemEdit);
    if (FAILED(hr)) return hr;
    IParameter* slots[QV_PARAMETER_SLOTS] = {};
    bool haveArray = false;
    if (FAILED(vxCSVariantParameters(parameters, slots, haveArray)))
      return Error(E_INVALIDARG, VX_MSG_CS_PARAMETER_ARRAY, 0, IID_IProjectedCoordinateSystemEdit);
    // Without an array null is passed, which makes DefineEx take the new projection's defaults or
    // keep the current parameters. An array with empty places is different: those slots stay empty
    // in the new definition.
    return DefineEx(arguments.Text(0), arguments.Text(1), arguments.Text(2), arguments.Text(3), arguments.Text(4),
                    arguments.Object<IGeographicCoordinateSystem>(0), arguments.Object<ILinearUnit>(1),
                    arguments.Object<IProjection>(2), haveArray ? slots : nullptr);
  });
}

// ---- Parameters ------------------------------------------------------------------------------

namespace {

// The slot's parameter when its name is `name` (case ignored), else null.
qv_struct_t* NamedSlot(const qv_struct_t* def, unsigned short slot, const char* name) {
  // The slot pointers are lent by the definition: they are not freed here, and the one returned is
  // good only until the definition is replaced. The name is compared as well as the number because
  // one slot serves different parameters, such as slot 3 for Standard_Parallel_1 or
  // Latitude_of_1st_Point.
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  if (slot >= QV_PARAMETER_SLOTS || qv_projcs_parameters(def, slots) < 0 || !slots[slot]) return nullptr;
  char have[QV_NAME_SIZE] = {};
  if (qv_parameter_name(slots[slot], have) != 0) return nullptr;
  return strcasecmp(have, name) == 0 ? slots[slot] : nullptr;
}

}  // namespace

// A slot number out of range is an invalid argument; a slot that is empty or holds a parameter of
// another name answers VX_E_BAD_VALUE. On failure the value is not written, which get_FalseEasting
// and get_FalseNorthing rely on.
HRESULT ProjectedCoordinateSystem::GetParameter(unsigned short slot, const char* name, double* value) {
  if (!value) return E_POINTER;
  if (slot >= QV_PARAMETER_SLOTS) return Error(E_INVALIDARG, VX_MSG_PCS_INVALID_ARGUMENT, 0, IID_IProjectedCoordinateSystem);
  qv_struct_t* p = NamedSlot(m_entry->coordSys, slot, name);
  if (!p) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystem);
  *value = qv_parameter_value(p);
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::SetParameter(unsigned short slot, const char* name, double value) {
  if (slot >= QV_PARAMETER_SLOTS) return Error(E_INVALIDARG, VX_MSG_PCS_INVALID_ARGUMENT, 0, IID_IProjectedCoordinateSystem);
  // The entry is made private before the parameter is looked up: a pointer found earlier would
  // lead into the shared definition, and the new value would reach the other objects that use it.
  if (!OwnEntry()) return Error(E_OUTOFMEMORY, VX_MSG_CS_ENTRY_SHARED, 0, IID_IProjectedCoordinateSystem);
  qv_struct_t* p = NamedSlot(m_entry->coordSys, slot, name);
  if (!p) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystem);
  // Changed runs only after the engine has accepted the value; a refused value leaves the factory
  // code and the cached values in place.
  if (qv_parameter_value_set(p, value) != 0) return Error(E_INVALIDARG, VX_MSG_PCS_INVALID_ARGUMENT, 0, IID_IProjectedCoordinateSystem);
  return Changed();
}

// Makes the get and put methods of one parameter, which differ from the others only in slot number
// and engine name.
#define VX_PCS_PARAMETER(Accessor, slot, name)                                                   \
  HRESULT ProjectedCoordinateSystem::get_##Accessor(double* value) { return GetParameter(slot, name, value); } \
  HRESULT ProjectedCoordinateSystem::put_##Accessor(double value) { return SetParameter(slot, name, value); }

// Slot numbers repeat because a slot holds one parameter at a time, under one of these names.
// Where slot 3 holds Standard_Parallel_1, get_LatitudeOf1st answers VX_E_BAD_VALUE although the
// slot is filled.
VX_PCS_PARAMETER(LongitudeOfOrigin, 2, "Longitude_of_Origin")
VX_PCS_PARAMETER(StandardParallel1, 3, "Standard_Parallel_1")
VX_PCS_PARAMETER(PseudoStandardParallel1, 3, "Pseudo_Standard_Parallel_1")
VX_PCS_PARAMETER(LatitudeOf1st, 3, "Latitude_of_1st_Point")
VX_PCS_PARAMETER(StandardParallel2, 4, "Standard_Parallel_2")
VX_PCS_PARAMETER(LatitudeOf2nd, 4, "Latitude_of_2nd_Point")
VX_PCS_PARAMETER(ScaleFactor, 5, "Scale_Factor")
VX_PCS_PARAMETER(LatitudeOfOrigin, 6, "Latitude_of_Origin")
VX_PCS_PARAMETER(CentralParallel, 6, "Central_Parallel")
VX_PCS_PARAMETER(Azimuth, 7, "Azimuth")
VX_PCS_PARAMETER(LongitudeOf1st, 8, "Longitude_of_1st_Point")
VX_PCS_PARAMETER(LongitudeOf2nd, 9, "Longitude_of_2nd_Point")
VX_PCS_PARAMETER(LongitudeOfCenter, 10, "Longitude_of_Center")
VX_PCS_PARAMETER(LatitudeOfCenter, 11, "Latitude_of_Center")
VX_PCS_PARAMETER(XScaleFactor, 12, "X_Scale")
VX_PCS_PARAMETER(YScaleFactor, 13, "Y_Scale")
VX_PCS_PARAMETER(Rotation, 14, "XY_Plane_Rotation")
VX_PCS_PARAMETER(Height, 15, "Height")
#undef VX_PCS_PARAMETER

// False easting and northing answer 0 where the projection has none.
HRESULT ProjectedCoordinateSystem::get_FalseEasting(double* value) {
  // The 0 is written beforehand and survives a failed GetParameter, whose failure code is still
  // returned.
  if (value) *value = 0.0;
  return GetParameter(0, "False_Easting", value);
}
HRESULT ProjectedCoordinateSystem::put_FalseEasting(double value) { return SetParameter(0, "False_Easting", value); }
HRESULT ProjectedCoordinateSystem::get_FalseNorthing(double* value) {
  if (value) *value = 0.0;
  return GetParameter(1, "False_Northing", value);
}
HRESULT ProjectedCoordinateSystem::put_FalseNorthing(double value) { return SetParameter(1, "False_Northing", value); }

// Factor from the geographic part's angular unit to radians, about 0.0174533 for degrees.
double ProjectedCoordinateSystem::RadiansPerAngularUnit() const {
  return qv_unit_factor(qv_geogcs_unit(qv_projcs_geogcs(m_entry->coordSys)));
}

HRESULT ProjectedCoordinateSystem::get_CentralMeridian(VARIANT_BOOL inDegrees, double* value) {
  double v = 0;
  // A null output is passed on as null, so that GetParameter answers E_POINTER and the write at
  // the end is not reached.
  HRESULT hr = GetParameter(2, "Central_Meridian", value ? &v : nullptr);
  if (FAILED(hr)) return hr;
  // The parameter is stored in the definition's own angular unit, so it goes over radians and
  // qv_delta to degrees. Without inDegrees it is answered as stored.
  if (inDegrees) v = qv_delta(v * RadiansPerAngularUnit()) * 180.0 / c_pi;
  *value = v;
  return hr;
}

HRESULT ProjectedCoordinateSystem::put_CentralMeridian(VARIANT_BOOL inDegrees, double value) {
  // Degrees go over radians into the definition's unit: with gradians of pi / 200 radians, 90
  // degrees are 1.5708 radians and are stored as 100.
  if (inDegrees) value = value * (c_pi / 180.0) / RadiansPerAngularUnit();
  return SetParameter(2, "Central_Meridian", value);
}

HRESULT ProjectedCoordinateSystem::GetParameters(IParameter** parameters) {
  if (!parameters) return E_POINTER;
  // The caller's array must have QV_PARAMETER_SLOTS places. The local slots start as null, so a
  // definition that yields no parameters gives s_CopyOut only nulls.
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  qv_projcs_parameters(m_entry->coordSys, slots);
  HRESULT hr = Parameter::s_CopyOut(slots, parameters);
  return FAILED(hr) ? Error(hr, c_outOfMemoryText, 0, IID_IProjectedCoordinateSystem) : hr;
}

// ---- Points ----------------------------------------------------------------------------------

namespace {

// A count of 0 is accepted together with a null pointer; a negative count is refused.
inline HRESULT CheckPoints(LONG count, const WKSPoint* points) {
  if (count < 0 || (count > 0 && !points)) return E_INVALIDARG;
  return S_OK;
}

}  // namespace

HRESULT ProjectedCoordinateSystem::Forward(LONG count, WKSPoint* points) {
  if (FAILED(CheckPoints(count, points))) return Error(E_INVALIDARG, VX_MSG_PCS_INVALID_ARGUMENT, 0, IID_IProjectedCoordinateSystem);
  if (count == 0) return S_OK;
  // The points are overwritten with the result, and the cast requires WKSPoint and qv_point_t to
  // share one memory layout. S_FALSE reports that fewer than count points were converted; it
  // passes a SUCCEEDED test, so callers who care must compare with S_OK.
  int done = qv_geog_to_proj(m_entry->coordSys, reinterpret_cast<qv_point_t*>(points), count);
  return done == count ? S_OK : S_FALSE;
}

HRESULT ProjectedCoordinateSystem::Inverse(LONG count, WKSPoint* points) {
  if (FAILED(CheckPoints(count, points))) return Error(E_INVALIDARG, VX_MSG_PCS_INVALID_ARGUMENT, 0, IID_IProjectedCoordinateSystem);
  if (count == 0) return S_OK;
  int done = qv_proj_to_geog(m_entry->coordSys, reinterpret_cast<qv_point_t*>(points), count);
  return done == count ? S_OK : S_FALSE;
}

// Asks GetCentralLongitude first and falls back to the parameters of the definition. NaN is the
// answer when neither gives a centre, and ShiftLongitudes then leaves the points as they are.
double ProjectedCoordinateSystem::CentralLongitudeForShift() {
  double c = c_nan;
  {
    ErrorRecordScope scope;  // a missing record is no failure of the shift
    if (SUCCEEDED(GetCentralLongitude(&c)) && !std::isnan(c)) return c;
  }
  // Without the engine's record the definition's own central longitude stands in.
  static constexpr struct {
    unsigned short slot;
    const char* name;
  } c_centres[] = {{2, "Central_Meridian"}, {2, "Longitude_of_Origin"}, {10, "Longitude_of_Center"}};
  // The first name found decides. Slot 2 is tried under two names because a definition may carry
  // either of them there.
  for (const auto& centre : c_centres)
    if (qv_struct_t* p = NamedSlot(m_entry->coordSys, centre.slot, centre.name)) return qv_parameter_value(p);
  return c_nan;
}

HRESULT ProjectedCoordinateSystem::InverseWithShift(double shift, LONG count, WKSPoint* points) {
  if (FAILED(CheckPoints(count, points))) return Error(E_INVALIDARG, VX_MSG_PCS_INVALID_ARGUMENT, 0, IID_IProjectedCoordinateSystem);
  if (count == 0) return S_OK;
  double halfTurn = c_nan, smallAngle = c_nan;
  {
    ErrorRecordScope scope;
    if (FAILED(GetGCSParams(&halfTurn, &smallAngle))) {
      // Without a geographic part the definition's angular unit gives the same two values.
      double radians = RadiansPerAngularUnit();
      // Both values are in the definition's angular unit: for degrees pi / 0.0174533 gives 180,
      // and 2e-7 / 0.0174533 gives about 0.0000115.
      halfTurn = c_pi / radians;
      smallAngle = 2e-7 / radians;
    }
  }
  double centre = CentralLongitudeForShift();
  int done = qv_proj_to_geog(m_entry->coordSys, reinterpret_cast<qv_point_t*>(points), count);
  // The whole array is shifted even when the engine converted fewer points; the result code still
  // reports the shortfall.
  ShiftLongitudes(shift, centre, halfTurn, smallAngle, count, points);
  return done == count ? S_OK : S_FALSE;
}

// Works in two steps: longitudes more than half a turn beyond the centre on one side are brought
// back by whole turns, then the longitudes are moved towards the window of one turn that starts at
// shift. With centre 0, half turn 180 and shift 0, a longitude of -90 passes the first step
// unchanged and becomes 270 in the second.
void ProjectedCoordinateSystem::ShiftLongitudes(double shift, double centre, double halfTurn, double smallAngle,
                                                LONG count, WKSPoint* points) {
  // The negated test also catches NaN. Without a usable half turn no whole turns can be counted.
  if (!(halfTurn > 0) || !std::isfinite(halfTurn)) return;
  const double turn = 2 * halfTurn;
  // Every move is closed-form (a count of whole turns), so that no longitude, however far
  // out, costs more than one step; NaN and infinite longitudes stay as they are.
  if (std::fabs(centre) > smallAngle && std::isfinite(centre)) {
    // For a centre west of 0 only the high side is moved: with centre -100 and half turn 180 the
    // top is 80, and 170 becomes 170 - 360 = -190. A centre east of 0 is the mirror case: with
    // centre 150 the bottom is -30, and -170 becomes 190.
    if (centre < 0) {
      const double top = centre + halfTurn;
      for (LONG i = 0; i < count; ++i) {
        double& x = points[i].X;
        // The count of turns is rounded up, so a far value lands at or below the top in one step:
        // 725 with top 80 gives ceil(645 / 360) = 2 turns and ends at 5.
        if (x > top && std::isfinite(x)) x -= turn * TurnsAbove(x, top, turn);
      }
    } else {
      const double bottom = centre - halfTurn;
      for (LONG i = 0; i < count; ++i) {
        double& x = points[i].X;
        if (x < bottom && std::isfinite(x)) x += turn * TurnsAbove(bottom, x, turn);
      }
    }
  }
  const double left = (std::isfinite(centre) ? centre : 0.0) - halfTurn;
  // A shift within smallAngle of the left edge asks for the window the first step already aims at.
  // The comparison is negated so that a NaN smallAngle ends here too.
  if (!std::isfinite(shift) || !(std::fabs(shift - left) > smallAngle) || std::isnan(centre)) return;
  // Only one side can stick out of the new window: the high side when it starts further left,
  // otherwise the low side. With centre -100 the left edge is -280, so for shift -180 the -190
  // from the first step becomes 170.
  if (shift < left) {
    const double top = shift + turn;
    for (LONG i = 0; i < count; ++i) {
      double& x = points[i].X;
      if (x > top && std::isfinite(x)) x -= turn * TurnsAbove(x, top, turn);
    }
  } else {
    for (LONG i = 0; i < count; ++i) {
      double& x = points[i].X;
      if (x < shift && std::isfinite(x)) x += turn * TurnsAbove(shift, x, turn);
    }
  }
}

// ---- The automation forms --------------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::Forward(SAFEARRAY** points) {
  // The array's points are handed to the pointer form, which checks the count and converts them.
  return vxWithPointArray(points, [this](LONG n, WKSPoint* p) { return Forward(n, p); });
}

HRESULT ProjectedCoordinateSystem::Inverse(SAFEARRAY** points) {
  return vxWithPointArray(points, [this](LONG n, WKSPoint* p) { return Inverse(n, p); });
}

HRESULT ProjectedCoordinateSystem::InverseWithShift(double shift, SAFEARRAY** points) {
  return vxWithPointArray(points, [this, shift](LONG n, WKSPoint* p) { return InverseWithShift(shift, n, p); });
}

HRESULT ProjectedCoordinateSystem::GetParameters(SAFEARRAY** parameters) {
  if (!parameters || !*parameters) return E_POINTER;
  SAFEARRAY* array = *parameters;
  // The element type is settled before the data is touched, because the cells are released as
  // interface pointers below and another content would be taken for addresses.
  if (!IsUnknownVector(array)) return E_INVALIDARG;
  // Room for every slot: the pointer form writes all 16 places.
  if (vxArrayCount(array) < QV_PARAMETER_SLOTS) return E_INVALIDARG;
  SafeArrayData access(array);
  if (!access.Data()) return E_INVALIDARG;
  // Whatever the array held is given back before it is overwritten.
  auto* cells = static_cast<IUnknown**>(access.Data());
  // Each cell is nulled once released, so that a failing GetParameters does not leave the array
  // with pointers it no longer owns.
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i)
    if (cells[i]) {
      cells[i]->Release();
      cells[i] = nullptr;
    }
  return GetParameters(reinterpret_cast<IParameter**>(cells));
}

// ---- Units and the geographic part -----------------------------------------------------------

HRESULT ProjectedCoordinateSystem::GetMeter(double* unitsPerMeter) {
  if (!unitsPerMeter) return E_POINTER;
  // Here 0 means not yet computed, and DropDerived sets it back to that. The answer is the inverse
  // of the unit's length in meters: a foot of 0.3048 gives about 3.28084. A factor that is zero,
  // negative, NaN or infinite is refused before it can be cached.
  if (m_unitsPerMeter == 0.0) {
    double factor = qv_unit_factor(qv_projcs_unit(m_entry->coordSys));
    if (!(factor > 0) || !std::isfinite(factor))
      return Error(VX_E_UNDEFINED, VX_MSG_AUTHORITY_UNDEFINED, 0, IID_IProjectedCoordinateSystemImpl);
    m_unitsPerMeter = 1.0 / factor;
  }
  *unitsPerMeter = m_unitsPerMeter;
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::PutLinearAndAngularUnits(ILinearUnit* linear, IAngularUnit* angular) {
  return vxGuard(this, IID_IProjectedCoordinateSystem, [&]() -> HRESULT {
    // A given unit must be a defined unit of this library; any other object is refused, not
    // taken for "keep this unit".
    const qv_struct_t* linearDef = linear ? vxComponentDefinition(linear, QV_KIND_UNIT) : nullptr;
    const qv_struct_t* angularDef = angular ? vxComponentDefinition(angular, QV_KIND_UNIT) : nullptr;
    if ((linear && !linearDef) || (angular && !angularDef))
      return Error(E_INVALIDARG, VX_MSG_CS_FOREIGN_COMPONENT, 0, IID_IProjectedCoordinateSystem);
    if (!m_entry->coordSys) return Error(VX_E_UNDEFINED, VX_MSG_AUTHORITY_UNDEFINED, 0, IID_IProjectedCoordinateSystem);
    // Built first: a unit the engine refuses leaves the definition as it was.
    qv_struct_t* altered = qv_projcs_clone_alterunits(m_entry->coordSys, linearDef, angularDef);
    if (!altered) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IProjectedCoordinateSystem);
    // The altered definition still belongs to this method, so it is freed when the entry cannot be
    // made private. The old definition is deleted only after that step.
    if (!OwnEntry()) {
      qv_projcs_del(altered);
      return Error(E_OUTOFMEMORY, VX_MSG_CS_ENTRY_SHARED, 0, IID_IProjectedCoordinateSystem);
    }
    qv_projcs_del(m_entry->coordSys);
    m_entry->coordSys = altered;
    return Changed();
  });
}

HRESULT ProjectedCoordinateSystem::UpdateGCS() {
  // The geographic object is made once and handed out again until InvalidateGCS drops it.
  if (m_gcs) return S_OK;
  const qv_struct_t* base = qv_projcs_geogcs(m_entry->coordSys);
  if (!base) return Error(VX_E_UNDEFINED, VX_MSG_AUTHORITY_UNDEFINED, 0, IID_IProjectedCoordinateSystem);
  return vxGuard(this, IID_IProjectedCoordinateSystem, [&]() -> HRESULT {
    // The new object gets a copy in an entry of its own, because base belongs to this definition
    // and goes away with it at the next change.
    qv_struct_t* copy = qv_geogcs_clone(base);
    if (!copy) return E_OUTOFMEMORY;
    QV_COORDSYS_EX* entry = g_NewCoordSysEntry(copy, -1);
    if (!entry) return E_OUTOFMEMORY;
    GeographicCoordinateSystem* gcs = new (std::nothrow) GeographicCoordinateSystem(entry, m_vcs);
    if (!gcs) {
      g_FreeCoordSysEntry(entry);
      return E_OUTOFMEMORY;
    }
    vxCSReleaseEntry(entry);  // the constructor holds it now
    gcs->Changed();
    gcs->SetOwner(this);
    gcs->ClearExplicitPrecision();
    // The member takes over the reference of construction, so there is no AddRef here;
    // InvalidateGCS gives it back.
    m_gcs = gcs;
    double smallAngle = c_nan;
    // A half turn that cannot be had does not fail the call; the member then stays NaN.
    if (FAILED(gcs->GetGCSParams(&m_gcsHalfTurn, &smallAngle))) m_gcsHalfTurn = c_nan;
    static_cast<ISpatialReferenceTolerance*>(gcs)->SetDefaultXYTolerance();
    return S_OK;
  });
}

// The member is cleared before the release, so nothing that runs during it can reach the object
// through m_gcs. Clients that got the object from get_GeographicCoordinateSystem hold references
// of their own and keep the old one.
void ProjectedCoordinateSystem::InvalidateGCS() {
  if (!m_gcs) return;
  GeographicCoordinateSystem* gcs = m_gcs;
  m_gcs = nullptr;
  static_cast<IGeographicCoordinateSystem2*>(gcs)->Release();
}

HRESULT ProjectedCoordinateSystem::get_GeographicCoordinateSystem(IGeographicCoordinateSystem** gcs) {
  if (!gcs) return E_POINTER;
  *gcs = nullptr;
  HRESULT hr = UpdateGCS();
  if (FAILED(hr)) return hr;
  *gcs = static_cast<IGeographicCoordinateSystem2*>(m_gcs);
  (*gcs)->AddRef();
  return S_OK;
}

// Builds the geographic part when there is none yet, so a definition without one fails here and
// InverseWithShift uses its fallback.
HRESULT ProjectedCoordinateSystem::GetGCSParams(double* halfTurn, double* smallAngle) {
  HRESULT hr = UpdateGCS();
  if (FAILED(hr)) return hr;
  return m_gcs->GetGCSParams(halfTurn, smallAngle);
}

// ---- Precision policy ------------------------------------------------------------------------

double ProjectedCoordinateSystem::MetersPerUnit() const { return qv_unit_factor(qv_projcs_unit(m_entry->coordSys)); }

// For a foot of 0.3048 meters this gives about 3.2808 feet per meter.
double ProjectedCoordinateSystem::XYNativePerStandard() { return 1.0 / MetersPerUnit(); }

// Answered in meters, the standard unit of projected XY, and so not divided by the meters per unit
// as the tolerance below is.
double ProjectedCoordinateSystem::DefaultXYResolution(bool highPrecision) {
  return highPrecision ? cOneTenthMM : cOneMM;
}

// One millimeter in native units: about 0.00328 for a foot of 0.3048 meters.
double ProjectedCoordinateSystem::DefaultXYTolerance() { return cOneMM / MetersPerUnit(); }

// A new XY grid makes only the projected horizon outdated; the geographic horizon keeps its flag.
void ProjectedCoordinateSystem::BeforeSetXYGrid() { m_projectedHorizonValid = false; }

// The limit is two grid steps: with 1000 steps per XY unit it is 2.0 / 1000 = 0.002, and a smaller
// tolerance is raised. NaN needs its own test because the comparison would be false for it.
bool ProjectedCoordinateSystem::RaiseToleranceAfterSetXY(double tolerance, double units) {
  return std::isnan(tolerance) || tolerance < 2.0 / units;
}

unsigned short ProjectedCoordinateSystem::SetFalseOriginMessage(HRESULT /*hr*/) { return VX_MSG_PCS_FALSE_ORIGIN; }

double ProjectedCoordinateSystem::ZMetersPerUnit() {
  if (!m_vcs) return 1.0;
  ComPtr<ILinearUnit> unit;
  // Stays 1 when the vertical system gives no unit, so Z is then taken to be in meters.
  double factor = 1.0;
  if (SUCCEEDED(m_vcs->get_CoordinateUnit(unit.Address())) && unit) unit->get_MetersPerUnit(&factor);
  return factor;
}

bool ProjectedCoordinateSystem::ComparableGrid(ISpatialReference* other) {
  // Only the interface is asked for, so a projected system that is not this class can be compared
  // too.
  ComPtr<IProjectedCoordinateSystem> pcs;
  return other && SUCCEEDED(pcs.QueryFrom(other));
}

// ---- Accessors -------------------------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::get_SpatialReferenceImpl(LONG_PTR* impl) {
  // The entry is lent without raising its count, so the caller may use it only while this object
  // holds it.
  return vxAnswer(impl, reinterpret_cast<LONG_PTR>(m_entry));
}

HRESULT ProjectedCoordinateSystem::get_Name(BSTR* name) { return vxCSGetName(this, m_entry, c_projectedKind, name); }
HRESULT ProjectedCoordinateSystem::get_Alias(BSTR* alias) {
  return vxCSGetText(this, m_entry->alias, IID_IProjectedCoordinateSystem, alias);
}
HRESULT ProjectedCoordinateSystem::get_Abbreviation(BSTR* abbreviation) {
  return vxCSGetText(this, m_entry->abbreviation, IID_IProjectedCoordinateSystem, abbreviation);
}
HRESULT ProjectedCoordinateSystem::get_Remarks(BSTR* remarks) {
  return vxCSGetText(this, m_entry->remarks, IID_IProjectedCoordinateSystem, remarks);
}
HRESULT ProjectedCoordinateSystem::get_Usage(BSTR* usage) {
  return vxCSGetText(this, m_entry->usage, IID_IProjectedCoordinateSystem, usage);
}
HRESULT ProjectedCoordinateSystem::get_FactoryCode(LONG* code) { return vxCSGetFactoryCode(m_entry, code); }

VX_DEFINE_COORDSYS_VERTICAL(ProjectedCoordinateSystem)


HRESULT ProjectedCoordinateSystem::get_Projection(IProjection** projection) {
  // The projection is looked up in the definition and copied with the clone function, so changes
  // to the object handed out do not reach this system; DefineEx is the way to put a changed one
  // in.
  return vxCSHandOutPart<Projection>(this, IID_IProjectedCoordinateSystem,
                                 m_entry->coordSys, qv_projcs_projection, qv_projection_clone, IID_IProjection,
                                 projection);
}
HRESULT ProjectedCoordinateSystem::get_CoordinateUnit(ILinearUnit** unit) {
  return vxCSHandOutPart<LinearUnit>(this, IID_IProjectedCoordinateSystem,
                                 m_entry->coordSys, qv_projcs_unit, qv_unit_clone, IID_ILinearUnit, unit);
}

VX_DEFINE_COORDSYS_AUTHORITY(ProjectedCoordinateSystem, c_projectedKind)

}  // namespace KOVA
