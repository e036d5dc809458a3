// The chain of single transformations: its steps, copies and comparison, its ends and its
// point transformation with one longitude window over the whole chain.
#include "spatialref/transformations/CompositeGeoTransformation.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "framework/BitSet.h"
#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/transformations/GeoTransformation.h"
#include "spatialref/transformations/GeoTransformationOperationSet.h"
#include "spatialref/transformations/LongitudeWindow.h"
#include "spatialref/transformations/TransformationArrays.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

// The library's single-transformation object behind a step, or null. The class identifier is
// checked against the allow-list before the cast, so that only objects of the library's own
// classes are ever cast.
GeoTransformation* OwnStep(IUnknown* step) {
  // The returned pointer is borrowed: the references taken here are dropped on return, so it is
  // valid only while the caller keeps the step alive.
  if (!step) return nullptr;
  ComPtr<IPersist> persist;
  if (FAILED(persist.QueryFrom(step))) return nullptr;
  CLSID clsid = GUID_NULL;
  if (persist->GetClassID(&clsid) != S_OK) return nullptr;
  // The allow-list also contains the composite class, so the composite has to be excluded
  // separately.
  if (IsEqualGUID(clsid, CLSID_CompositeGeoTransformation) || !vxIsGeoTransformationClass(clsid)) return nullptr;
  ComPtr<IGeoTransformationImpl> impl;
  if (FAILED(impl.QueryFrom(step))) return nullptr;
  return dynamic_cast<GeoTransformation*>(impl.Get());
}

// Directions are read by their bytes: a client or another chain may hand over any 32-bit value,
// while only 0 and 1 are values of the enumeration (loading another one is undefined).
int RawDirection(const kovaTransformDirection& d) {
  // The local is a plain int, which may hold any bit pattern, so callers can compare the result
  // with 0 or 1 even when the client passed, say, 7.
  int v = 0;
  std::memcpy(&v, &d, sizeof v);
  return v;
}

// A step runs forward for 0 and in reverse for anything else; it is stored as one of the two.
kovaTransformDirection StepDirection(int raw) { return raw == 0 ? kovaTransformForward : kovaTransformReverse; }

// Expects a direction already reduced by StepDirection, as the stored ones are; flipping such a
// value twice gives it back.
kovaTransformDirection Flip(kovaTransformDirection d) { return d == kovaTransformForward ? kovaTransformReverse : kovaTransformForward; }

// The geographic system of a step on one side (0 its from, 1 its to), as IGeographicCoordinateSystem2.
ComPtr<IGeographicCoordinateSystem2> StepSystem(IGeoTransformation* step, int side) {
  // Null when the step has no system on that side or the system lacks the newer interface;
  // TransformPointsFF then works without a longitude window.
  ComPtr<IGeographicCoordinateSystem> from, to;
  GeoTransformationOperationSet::s_GeoTransformationGCSs(step, from.Address(), to.Address());
  ComPtr<IGeographicCoordinateSystem2> gcs;
  IGeographicCoordinateSystem* chosen = side == 0 ? from.Get() : to.Get();
  if (chosen) gcs.QueryFrom(chosen);
  return gcs;
}

}  // namespace

CompositeGeoTransformation::CompositeGeoTransformation(IUnknown* outer) : Unknown(outer) {
  m_name = SysAllocString(L"");
}

CompositeGeoTransformation::~CompositeGeoTransformation() {
  ReleaseSteps(m_steps);
  SysFreeString(m_name);
}

HRESULT CompositeGeoTransformation::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<vxPart<ICompositeGeoTransformation, ITransformation, IGeoTransformation>,
                                 vxPart<IPersistStream, IPersist>, ITransformationGEN, IClone, IXMLSerialize,
                                 IXMLVersionSupport, IGeoTransformationImpl>(this, iid, out);
  // Interfaces outside the list are left to the base class, whose result is returned as it is.
  return hr == S_OK ? S_OK : Unknown::InternalQueryInterface(iid, out);
}

HRESULT CompositeGeoTransformation::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_CompositeGeoTransformation;
  return S_OK;
}

// ---- The steps -------------------------------------------------------------------------

void CompositeGeoTransformation::ReleaseSteps(BaseArray<Step>& steps) {
  // The count is read before Detach takes the storage out of the array; from then on this function
  // alone owns the block and must release every step before freeing it.
  LONG n = steps.count;
  Step* data = steps.Detach();
  for (LONG i = 0; i < n; ++i)
    if (data[i].transformation) data[i].transformation->Release();
  if (data) HeapFree(steps.heap, 0, data);
}

HRESULT CompositeGeoTransformation::CheckStep(IGeoTransformation* transformation) {
  ComPtr<ICompositeGeoTransformation> chain;
  // The composite test comes first so that a nested chain gets its own message. OwnStep would
  // refuse it too, but it would then be reported as a foreign object.
  if (SUCCEEDED(chain.QueryFrom(transformation)))
    return Error(E_INVALIDARG, VX_MSG_COMPOSITE_NESTED, 0, IID_ICompositeGeoTransformation);
  if (!OwnStep(transformation)) return Error(E_INVALIDARG, VX_MSG_COMPOSITE_FOREIGN_STEP, 0, IID_ICompositeGeoTransformation);
  return S_OK;
}

HRESULT CompositeGeoTransformation::AppendSteps(const Step* steps, LONG n) {
  // The sum is made in 64 bits so that it cannot overflow a LONG. With 32766 steps present, one
  // more is accepted and two more (32768) are refused as a whole.
  if (static_cast<int64_t>(m_steps.Count()) + n > c_maxSteps)
    return Error(E_INVALIDARG, VX_MSG_COMPOSITE_FULL, 0, IID_ICompositeGeoTransformation);
  if (n == 0) return S_OK;
  m_steps.Insert(steps, n, -1);  // throws with the chain unchanged
  // References are taken only after the insertion has succeeded, so a throwing Insert leaves no
  // counts to undo. The caller keeps its own references.
  for (LONG i = 0; i < n; ++i) steps[i].transformation->AddRef();
  return S_OK;
}

HRESULT CompositeGeoTransformation::Add(kovaTransformDirection direction, IGeoTransformation* transformation) {
  if (!transformation) return E_POINTER;
  return vxGuard(this, IID_ICompositeGeoTransformation, [&]() -> HRESULT {
    HRESULT hr = CheckStep(transformation);
    if (FAILED(hr)) return hr;
    // The direction is reduced to forward or reverse before it is stored, so a client's 5 becomes
    // reverse. Flip and the comparisons in IsEqual rely on this.
    Step step{StepDirection(RawDirection(direction)), transformation};
    return AppendSteps(&step, 1);
  });
}

HRESULT CompositeGeoTransformation::get_GeoTransformation(LONG index, IGeoTransformation** transformation) {
  if (!transformation) return E_POINTER;
  // Valid indexes run from 0 to Count() - 1, so an empty chain refuses every index. The output is
  // not written on this error.
  if (index < 0 || index >= m_steps.Count()) return Error(E_INVALIDARG, VX_MSG_COMPOSITE_INDEX, 0, IID_ICompositeGeoTransformation);
  *transformation = m_steps[index].transformation;
  (*transformation)->AddRef();
  return S_OK;
}

HRESULT CompositeGeoTransformation::get_TransformationDirection(LONG index, kovaTransformDirection* direction) {
  if (!direction) return E_POINTER;
  if (index < 0 || index >= m_steps.Count()) return Error(E_INVALIDARG, VX_MSG_COMPOSITE_INDEX, 0, IID_ICompositeGeoTransformation);
  *direction = m_steps[index].direction;
  return S_OK;
}

HRESULT CompositeGeoTransformation::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_steps.Count();
  return S_OK;
}

HRESULT CompositeGeoTransformation::SetEmpty() {
  ReleaseSteps(m_steps);
  return S_OK;
}

HRESULT CompositeGeoTransformation::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocStringLen(m_name, SysStringLen(m_name));
  // SysStringLen gives 0 for a null BSTR, so a chain whose name could not be allocated still
  // answers with an empty string; a null result here therefore means that memory ran out.
  return *name ? S_OK : Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IGeoTransformation);
}

HRESULT CompositeGeoTransformation::put_Name(BSTR name) {
  // A null name is stored as an empty string. Copying by length keeps embedded null characters,
  // and copying before the old name is freed keeps that name when the allocation fails.
  BSTR copy = SysAllocStringLen(name ? name : L"", name ? SysStringLen(name) : 0);
  if (!copy) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IGeoTransformation);
  SysFreeString(m_name);
  m_name = copy;
  return S_OK;
}

// ---- Copies and comparison ---------------------------------------------------------------

namespace {

// Clones of a chain's steps, released unless handed on.
struct StagedSteps {
  std::vector<GeoTransformationStep> steps;
  ~StagedSteps() {
    // Works on raw pointers, so whoever takes the references over must clear the vector first, as
    // Assign does; otherwise they would be released twice.
    for (GeoTransformationStep& s : steps)
      if (s.transformation) s.transformation->Release();
  }
};

HRESULT CloneStep(IGeoTransformation* step, IGeoTransformation** copy) {
  *copy = nullptr;
  ComPtr<IClone> source;
  HRESULT hr = source.QueryFrom(step);
  if (FAILED(hr)) return hr;
  ComPtr<IClone> clone;
  hr = source->Clone(clone.Address());
  if (FAILED(hr)) return hr;
  // A source may report success and still hand back nothing; this check keeps the next line from
  // calling through a null pointer.
  if (!clone) return E_FAIL;
  // The query takes the reference that the caller receives, while the local one is released on
  // return, so the copy ends up with a single owner.
  return clone->QueryInterface(IID_IGeoTransformation, reinterpret_cast<void**>(copy));
}

// Clones every step of the chain into staged, each checked as a step of ours.
HRESULT CloneChain(CompositeGeoTransformation* self, ICompositeGeoTransformation* source, StagedSteps& staged) {
  LONG n = 0;
  // The source is read through its public interface alone, so Assign can take any implementation
  // of it. That is why the count is range-checked before it sizes the vector, and each direction
  // is normalised below.
  HRESULT hr = source->get_Count(&n);
  if (FAILED(hr)) return hr;
  if (n < 0 || n > CompositeGeoTransformation::c_maxSteps)
    return self->Error(E_INVALIDARG, VX_MSG_COMPOSITE_FULL, 0, IID_IClone);
  staged.steps.reserve(static_cast<size_t>(n));
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeoTransformation> step;
    kovaTransformDirection direction = static_cast<kovaTransformDirection>(0);
    hr = source->get_GeoTransformation(i, step.Address());
    if (SUCCEEDED(hr)) hr = source->get_TransformationDirection(i, &direction);
    if (FAILED(hr)) return hr;
    IGeoTransformation* copy = nullptr;
    hr = CloneStep(step.Get(), &copy);
    if (FAILED(hr)) return hr;
    // The copy goes into staged before it is checked, so a refused copy is released with the
    // others. The earlier reserve means that this push_back does not have to allocate, which could
    // otherwise throw and leak the copy.
    staged.steps.push_back({StepDirection(RawDirection(direction)), copy});
    // The check is made on the copy, since that is the object the chain will hold.
    hr = self->CheckStep(copy);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT CompositeGeoTransformation::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    StagedSteps staged;
    HRESULT hr = CloneChain(this, static_cast<ICompositeGeoTransformation*>(this), staged);
    if (FAILED(hr)) return hr;
    ComPtr<IClone> result;
    auto* fresh = new CompositeGeoTransformation(nullptr);
    // The new object is owned from here on, so each early return below destroys it.
    result.Attach(static_cast<IClone*>(fresh));
    hr = fresh->put_Name(m_name);
    if (FAILED(hr)) return hr;
    fresh->m_primeMeridianDelta = m_primeMeridianDelta;
    // AppendSteps takes a reference of its own to each copy and staged drops its reference on
    // leaving, so the new chain ends up as the sole holder.
    hr = fresh->AppendSteps(staged.steps.data(), static_cast<LONG>(staged.steps.size()));
    if (FAILED(hr)) return hr;
    *copy = result.Detach();
    return S_OK;
  });
}

HRESULT CompositeGeoTransformation::Assign(IClone* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    ComPtr<ICompositeGeoTransformation> other;
    if (FAILED(other.QueryFrom(source))) return Error(E_INVALIDARG, VX_MSG_COMPOSITE_NOT_COMPOSITE, 0, IID_IClone);
    // Staged first: a failure, or an object assigned to itself, leaves the chain as it was.
    StagedSteps staged;
    HRESULT hr = CloneChain(this, other.Get(), staged);
    if (FAILED(hr)) return hr;
    BaseArray<Step> fresh(0);
    if (!staged.steps.empty()) fresh.Insert(staged.steps.data(), static_cast<LONG>(staged.steps.size()), -1);
    // The new array holds the staged references now.
    staged.steps.clear();
    // The new chain is in place before the old steps are released; after the swap, fresh holds the
    // old array.
    std::swap(fresh, m_steps);
    ReleaseSteps(fresh);
    return S_OK;
  });
}

HRESULT CompositeGeoTransformation::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other) return E_POINTER;
  // The output is optional: the answer is also given by the return value, S_OK for equal and
  // S_FALSE for different. Failures while reading the other chain count as different.
  if (equal) *equal = VARIANT_FALSE;
  ComPtr<ICompositeGeoTransformation> chain;
  if (FAILED(chain.QueryFrom(other))) return S_FALSE;
  LONG n = 0;
  // An empty chain equals nothing, not even another empty chain.
  if (FAILED(chain->get_Count(&n)) || n != m_steps.Count() || n == 0) return S_FALSE;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeoTransformation> step;
    kovaTransformDirection direction = static_cast<kovaTransformDirection>(0);
    if (FAILED(chain->get_GeoTransformation(i, step.Address())) || FAILED(chain->get_TransformationDirection(i, &direction)))
      return S_FALSE;
    ComPtr<IClone> theirs, mine;
    if (FAILED(theirs.QueryFrom(step.Get())) || FAILED(mine.QueryFrom(m_steps[i].transformation))) return S_FALSE;
    VARIANT_BOOL same = VARIANT_FALSE;
    if (theirs->IsEqual(mine.Get(), &same) != S_OK || same != VARIANT_TRUE) return S_FALSE;
    // The other chain may report any non-zero value for reverse, so it is normalised first: a
    // reported 7 matches a stored reverse step.
    if (StepDirection(RawDirection(direction)) != m_steps[i].direction) return S_FALSE;
  }
  if (equal) *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT CompositeGeoTransformation::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (identical) *identical = VARIANT_FALSE;
  if (!other) return S_FALSE;
  ComPtr<IUnknown> theirs;
  // COM identity is decided by comparing IUnknown pointers. An object that is not aggregated
  // answers with its own non-delegating unknown.
  if (FAILED(theirs.QueryFrom(other)) || theirs.Get() != NonDelegatingUnknown()) {
    // Aggregated: the controlling unknown is the identity.
    if (!theirs || theirs.Get() != Outer()) return S_FALSE;
  }
  if (identical) *identical = VARIANT_TRUE;
  return S_OK;
}

// ---- Ends --------------------------------------------------------------------------------

HRESULT CompositeGeoTransformation::GetGCSs(IGeographicCoordinateSystem** from, IGeographicCoordinateSystem** to) {
  if (!from || !to) return E_POINTER;
  *from = *to = nullptr;
  LONG n = m_steps.Count();
  // An empty chain has no ends: both outputs stay null and the call still succeeds. A non-empty
  // chain may also return a null end when its step cannot supply a system.
  if (n == 0) return S_OK;
  auto side = [&](const Step& s, bool wantFrom) -> IGeographicCoordinateSystem* {
    ComPtr<IGeoTransformationImpl> impl;
    if (FAILED(impl.QueryFrom(s.transformation))) return nullptr;
    ComPtr<IGeographicCoordinateSystem> g1, g2;
    if (FAILED(impl->GetGCSs(g1.Address(), g2.Address()))) return nullptr;
    // A step run in reverse swaps its ends. For the chain's start (wantFrom true), a forward step
    // gives g1 and a reverse step gives g2; for the chain's end it is the other way round.
    bool first = wantFrom == (s.direction == 0);
    return first ? g1.Detach() : g2.Detach();
  };
  *from = side(m_steps[0], true);
  *to = side(m_steps[n - 1], false);
  return S_OK;
}

HRESULT CompositeGeoTransformation::GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) {
  if (!from || !to) return E_POINTER;
  *from = *to = nullptr;
  LONG n = m_steps.Count();
  if (n == 0) return S_OK;
  auto side = [&](const Step& s, bool wantFrom) -> ISpatialReference* {
    ComPtr<IGeographicCoordinateSystem> g1, g2;
    GeoTransformationOperationSet::s_GeoTransformationGCSs(s.transformation, g1.Address(), g2.Address());
    bool first = wantFrom == (s.direction == 0);
    IGeographicCoordinateSystem* g = first ? g1.Get() : g2.Get();
    ISpatialReference* sr = nullptr;
    // A system without ISpatialReference gives a null end, not an error.
    if (g && FAILED(g->QueryInterface(IID_ISpatialReference, reinterpret_cast<void**>(&sr)))) sr = nullptr;
    return sr;
  };
  *from = side(m_steps[0], true);
  *to = side(m_steps[n - 1], false);
  return S_OK;
}

HRESULT CompositeGeoTransformation::PutSpatialReferences(ISpatialReference* /*from*/, ISpatialReference* /*to*/) {
  // A chain's ends are its steps' ends: there is nothing of its own to set.
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation);
}

HRESULT CompositeGeoTransformation::get_GeoTransformationImpl(LONG_PTR* impl) {
  if (!impl) return E_POINTER;
  // A chain has no single engine definition.
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationImpl);
}

HRESULT CompositeGeoTransformation::get_PrimeMeridianDelta(double* delta) {
  if (!delta) return E_POINTER;
  // NaN marks a value not yet computed. It is set to 0 before the lookup, so a chain with a
  // missing system or prime meridian reports 0. With longitudes 2.5 at the start and 0 at the end,
  // the result is 2.5.
  if (std::isnan(m_primeMeridianDelta)) {
    m_primeMeridianDelta = 0;
    ComPtr<IGeographicCoordinateSystem> from, to;
    GetGCSs(from.Address(), to.Address());
    if (from && to) {
      ComPtr<IPrimeMeridian> pf, pt;
      double lf = 0, lt = 0;
      if (SUCCEEDED(from->get_PrimeMeridian(pf.Address())) && pf && SUCCEEDED(pf->get_Longitude(&lf)) &&
          SUCCEEDED(to->get_PrimeMeridian(pt.Address())) && pt && SUCCEEDED(pt->get_Longitude(&lt)))
        m_primeMeridianDelta = lf - lt;
    }
  }
  *delta = m_primeMeridianDelta;
  return S_OK;
}

// ---- Point transformation ----------------------------------------------------------------

HRESULT CompositeGeoTransformation::TransformPointsFF(kovaTransformDirection direction, LONG count, double* in,
                                                      double* out) {
  if (count < 0) return E_INVALIDARG;
  if (count > 0 && (!in || !out)) return E_POINTER;
  return vxGuard(this, IID_ITransformation, [&]() -> HRESULT {
    // Each point is two doubles. The count is widened before doubling because 1,500,000,000 points
    // give 3,000,000,000 values, more than a LONG can hold.
    const size_t values = static_cast<size_t>(count) * 2;
    LONG n = m_steps.Count();
    if (n == 0 || count == 0) {
      // With no steps the points pass through unchanged; memmove is used because the caller's
      // arrays may overlap.
      if (count > 0 && in != out) std::memmove(out, in, values * sizeof(double));
      return S_OK;
    }
    // The chain runs on a copy: a failing step leaves the caller's points as they were.
    std::vector<double> work(in, in + values);
    // Any non-zero direction walks the chain backwards; only 1 turns its steps round.
    const int chainDirection = RawDirection(direction);
    const bool backwards = chainDirection != 0;
    // For steps A, B, C walked backwards, k = 0 gives C and k = 2 gives A. With chain direction 1,
    // a step stored as reverse then runs forward.
    auto stepAt = [&](LONG k) -> const Step& { return m_steps[backwards ? n - 1 - k : k]; };
    auto effective = [&](const Step& s) { return chainDirection == 1 ? Flip(s.direction) : s.direction; };

    const Step& first = stepAt(0);
    const Step& last = stepAt(n - 1);
    // The points enter in the system on the input side of the first step walked: its from when it
    // runs forward, its to when it runs in reverse. The target is chosen the opposite way from the
    // last step walked.
    ComPtr<IGeographicCoordinateSystem2> source = StepSystem(first.transformation, effective(first) == 0 ? 0 : 1);
    ComPtr<IGeographicCoordinateSystem2> target = StepSystem(last.transformation, effective(last) == 0 ? 1 : 0);
    double S = NumericConstants::TheNaN, smallIn = 0;
    double H = NumericConstants::TheNaN, B = 0;
    // The window is used only if both systems give their parameters and S and H are positive; a
    // NaN fails these comparisons too. Otherwise the steps' results are returned without
    // recentring.
    bool window = source && target && SUCCEEDED(source->GetGCSParams(&S, &smallIn)) &&
                  SUCCEEDED(target->GetGCSParams(&H, &B)) && S > 0 && H > 0;

    LongitudeWindowScope scope(GetGlobals());
    double C = NumericConstants::TheNaN;
    // For example, a Left of -180 with an S of 180 gives a C of 0.
    if (window) C = scope.Left(source.Get()) + S;

    KOVA::BitSet east(static_cast<size_t>(count));
    // The marks must be taken before the loop, because the steps overwrite the input longitudes in
    // work.
    if (window) vxMarkEast(work.data(), static_cast<size_t>(count), C, east);

    bool anySideKeeping = false;
    for (LONG k = 0; k < n; ++k) {
      const Step& s = stepAt(k);
      GeoTransformation* own = OwnStep(s.transformation);
      bool keep = own && own->SideKeeping();
      anySideKeeping = anySideKeeping || keep;
      // Side keeping is switched off while a step runs, because it is applied once for the whole
      // chain after the loop. The step may be shared with other holders, so its setting is put
      // back before a failure is returned.
      if (own) own->SetSideKeeping(false);
      HRESULT hr = s.transformation->TransformPointsFF(effective(s), count, work.data(), work.data());
      if (own) own->SetSideKeeping(keep);
      if (FAILED(hr)) return hr;  // the step's own record stays
    }

    if (window) {
      double D = 0;
      get_PrimeMeridianDelta(&D);
      // The delta is computed from the chain's start to its end, so walking backwards reverses its
      // sign: 2.5 becomes -2.5.
      if (backwards) D = -D;
      const double E = vxWindowCentre(C, S, D, H);
      vxRecentreLongitudes(work.data(), static_cast<size_t>(count), E, H, B);
      // The sides are restored after recentring, with the same E and H, and only if at least one
      // step had asked for it.
      if (anySideKeeping) vxKeepSides(work.data(), static_cast<size_t>(count), E, H, east);
    }
    // The caller's output is first written here, after all steps have succeeded. The source is the
    // private copy, so the ranges cannot overlap and memcpy is enough.
    std::memcpy(out, work.data(), values * sizeof(double));
    return S_OK;
  });
}

VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED(CompositeGeoTransformation)
VX_DEFINE_TRANSFORMATION_ARRAY_FORMS(CompositeGeoTransformation)

}  // namespace KOVA
