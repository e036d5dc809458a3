// The predefined sets of spatial-reference components.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "framework/Set.h"
#include "spatialref/Datum.h"
#include "spatialref/PrimeMeridian.h"
#include "spatialref/Projection.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/Spheroid.h"
#include "spatialref/Unit.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "spatialref/VerticalDatum.h"

namespace KOVA {

namespace {

// A half-open span of codes: {9000, 9100} covers 9000 to 9099. Neighbouring kinds can therefore
// share a boundary number without sharing a code.
struct CodeRange {
  int low;
  int high;  // past the last
};

// A new member over the code's definition (which it owns), or null without memory.
using MakeMember = SpatialReferenceComponent* (*)(LONG code, qv_struct_t* definition);

// Fits classes whose constructor takes an outer object, a code and a definition. The instantiation
// is passed as a plain MakeMember pointer, so the fill functions need not know the class.
template <class Class>
SpatialReferenceComponent* Make(LONG code, qv_struct_t* definition) {
  // The null outer object makes a standalone member, not an aggregated one. With nothrow, a failed
  // allocation comes back as null, which AddMember passes on to vxHandOut together with the
  // definition.
  return new (std::nothrow) Class(nullptr, code, definition);
}

// Needed beside Make because this constructor takes no outer object, so the template's three
// arguments would not fit it.
SpatialReferenceComponent* MakeVertcs(LONG code, qv_struct_t* definition) {
  return new (std::nothrow) VerticalCoordinateSystem(code, definition);
}

// The engine allocates a table as one block of rows, so it goes back through the engine's own call
// and not through delete.
struct TableDeleter {
  void operator()(qv_table_row_t* table) const { qv_table_del(table); }
};

// Makes the definition of a code, and the member over it, and adds it to the set; a code
// the engine does not make is left out.
HRESULT AddMember(ISet* set, LONG code, qv_struct_t* (*lookup)(int), MakeMember make, REFIID iid) {
  qv_struct_t* definition = lookup(code);
  // Success, not failure: the fill loops stop at the first failed result, so an error here would
  // let one unmade code end the whole set.
  if (!definition) return S_OK;
  ComPtr<IUnknown> member;
  HRESULT hr = vxHandOut(make(code, definition), definition, iid, member.VoidAddress());
  if (FAILED(hr)) return hr;
  return set->Add(member.Get());
}

// The members of a kind's ranges in increasing code order, range by range. The engine names
// the codes it makes, so only those are looked up.
HRESULT FillRanges(ISet* set, int kind, std::initializer_list<CodeRange> ranges, qv_struct_t* (*lookup)(int),
                   MakeMember make, REFIID iid) {
  // The order of the ranges is the order of the set, so callers list them from low to high.
  for (const CodeRange& range : ranges) {
    int none = 0;
    // With room for zero codes this call only asks how many there are; the second call fills a
    // buffer of that size.
    const int count = qv_factory_codes(kind, range.low, range.high, &none, 0);
    if (count <= 0) continue;
    std::vector<int> codes(static_cast<size_t>(count));
    const int listed = qv_factory_codes(kind, range.low, range.high, codes.data(), count);
    // The second answer is not taken on trust. With a count of 5, an answer of 7 keeps 5 codes, 3
    // shrinks the vector to 3, and -1 leaves it empty, so no unfilled entry is looked up.
    codes.resize(static_cast<size_t>(std::max(0, std::min(listed, count))));
    for (int code : codes) {
      // Keeps the upper bound exclusive whatever the engine lists: 9100 is dropped from the linear
      // range {9000, 9100} and is left to the angular range that starts there.
      if (code < range.low || code >= range.high) continue;
      HRESULT hr = AddMember(set, code, lookup, make, iid);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// The members of the engine's table of a kind, in table order.
HRESULT FillTable(ISet* set, qv_table_row_t* (*table)(int*), qv_struct_t* (*lookup)(int), MakeMember make) {
  int count = 0;
  // The smart pointer frees the table on the early return as well. It holds a single-object type,
  // so rows are reached through get() and not by indexing the pointer.
  std::unique_ptr<qv_table_row_t, TableDeleter> rows(table(&count));
  // A null table skips the loop and gives an empty set with S_OK, whatever count holds.
  for (int i = 0; rows && i < count; ++i) {
    // Members are requested as plain IUnknown here, so a caller must query them for the interface
    // it wants.
    HRESULT hr = AddMember(set, rows.get()[i].code, lookup, make, IID_IUnknown);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

// Every predefined set is handed out new, with its cursor at its start.
#define VX_PREDEFINED_SET(out, iidOfError, fill)         \
  do {                                                  \
    if (!(out)) return E_POINTER;                       \
    *(out) = nullptr;                                   \
    return vxGuard(this, iidOfError, [&]() -> HRESULT { \
      ComPtr<ISet> set;                                 \
      set.Attach(new Set(nullptr));                     \
      HRESULT hr = (fill);                              \
      if (FAILED(hr)) return hr;                        \
      set->Reset();                                     \
      *(out) = set.Detach();                            \
      return S_OK;                                      \
    });                                                 \
  } while (false)

HRESULT SpatialReferenceEnvironment::CreatePredefinedProjections(ISet** projections) {
  // The macro returns on its own paths, so no return follows it. The fill expression runs inside
  // the macro's lambda, where set names the new set, and the parentheses of the call keep the
  // commas in the braces from splitting the macro argument.
  VX_PREDEFINED_SET(projections, IID_ISpatialReferenceFactory,
                    FillRanges(set.Get(), QV_KIND_PROJECTION, {{43000, 43500}}, qv_factory_projection,
                               Make<Projection>, IID_IProjection));
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedLinearUnits(ISet** units) {
  // Linear and angular units share one engine kind, so the ranges alone decide which class wraps a
  // definition. Widening {9000, 9100} past 9100 would wrap angular definitions as LinearUnit.
  VX_PREDEFINED_SET(units, IID_ISpatialReferenceFactory,
                    FillRanges(set.Get(), QV_KIND_UNIT, {{9000, 9100}, {109000, 109100}, {209000, 209100}},
                               qv_factory_unit, Make<LinearUnit>, IID_ILinearUnit));
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedDatums(ISet** datums) {
  // Stops at 6999, 106999 and 206999; the spheroid ranges begin at the next code.
  VX_PREDEFINED_SET(datums, IID_ISpatialReferenceFactory,
                    FillRanges(set.Get(), QV_KIND_DATUM, {{6000, 7000}, {106000, 107000}, {206000, 207000}},
                               qv_factory_datum, Make<Datum>, IID_IDatum));
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedAngularUnits(ISet** units) {
  // The 109000 block has no angular range.
  VX_PREDEFINED_SET(units, IID_ISpatialReferenceFactory,
                    FillRanges(set.Get(), QV_KIND_UNIT, {{9100, 9200}, {209100, 209200}}, qv_factory_unit,
                               Make<AngularUnit>, IID_IAngularUnit));
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedPrimeMeridians(ISet** primeMeridians) {
  // These ranges end where the linear unit blocks begin, at 9000, 109000 and 209000.
  VX_PREDEFINED_SET(primeMeridians, IID_ISpatialReferenceFactory,
                    FillRanges(set.Get(), QV_KIND_PRIMEM, {{8900, 9000}, {108900, 109000}, {208900, 209000}},
                               qv_factory_primem, Make<PrimeMeridian>, IID_IPrimeMeridian));
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedSpheroids(ISet** spheroids) {
  VX_PREDEFINED_SET(spheroids, IID_ISpatialReferenceFactory,
                    FillRanges(set.Get(), QV_KIND_SPHEROID, {{7000, 8000}, {107000, 108000}, {207000, 208000}},
                               qv_factory_spheroid, Make<Spheroid>, IID_ISpheroid));
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedVerticalDatums(ISet** datums) {
  // Vertical kinds come from an engine table instead of code ranges, so the order of the set is
  // that of the table and need not be increasing.
  VX_PREDEFINED_SET(datums, IID_ISpatialReferenceFactory3,
                    FillTable(set.Get(), qv_predefined_vdatum, qv_factory_vdatum, Make<VerticalDatum>));
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedVerticalCoordinateSystems(ISet** systems) {
  VX_PREDEFINED_SET(systems, IID_ISpatialReferenceFactory3,
                    FillTable(set.Get(), qv_predefined_vertcs, qv_factory_vertcs, MakeVertcs));
}

#undef VX_PREDEFINED_SET

}  // namespace KOVA
