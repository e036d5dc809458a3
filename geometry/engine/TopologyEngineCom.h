// The bridge's COM face (class TopologyEngine): the internal roads of simplification and
// validation for the polylines and polygons below it. Holds no state of its own; one object
// per thread serves every call.
#pragma once

#include "framework/Unknown.h"
#include "qn/qn.h"
#include "vexa/engine.h"

namespace KOVA {

// Joins the COM base with the operations interface. Both may lead to IUnknown, which is why the
// object count is always given the pointer cast to Unknown.
class TopologyEngineCom : public Unknown, public ITopologyEngineOperations {
 public:
  explicit TopologyEngineCom(IUnknown* outer) : Unknown(outer) {}
  ~TopologyEngineCom() override;
  // Not copyable: a copied m_uncounted would make the copy's destructor add back a count that was
  // never taken off for it.
  TopologyEngineCom(const TopologyEngineCom&) = delete;
  TopologyEngineCom& operator=(const TopologyEngineCom&) = delete;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"TopologyEngine"; }
  const wchar_t* GetProgID() override { return L"\"kova.TopologyEngine\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }
  HRESULT GetCLSID(CLSID* out) override;

  HRESULT Simplify(IGeometry* geometry, REFIID iid, IGeometry** result) override;
  HRESULT IsSimple(IGeometry* geometry, REFIID iid, kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) override;
  // Can be called repeatedly; only the first call changes the object count.
  void KeepForThread() override;
  HRESULT Overlay(LONG option, IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, REFIID iid,
                  IGeometry** result) override;
  // Fills the caller's output in place, unlike Overlay and CutPolygon, which hand out an object
  // the caller must release.
  HRESULT UnionPolygons(VARIANT_BOOL symmetricDifference, IGeometry* output, LONG count, IGeometry* const* inputs,
                        REFIID iid) override;
  HRESULT CutPolygon(IGeometry* polygon, IGeometry* cutter, REFIID iid, IGeometryCollection** pieces) override;
  HRESULT Integrate(LONG count1, IGeometry* const* set1, LONG count2, IGeometry* const* set2, VARIANT_BOOL keepCurves,
                    REFIID iid) override;
  HRESULT Relation(LONG option, IGeometry* a, IGeometry* b, REFIID iid, VARIANT_BOOL* holds) override;
  HRESULT ConstructOffset(IGeometry* result, IGeometry* source, double distance, LONG options, double bevelRatio,
                          REFIID iid) override;
  // Both arrays hold count entries; results receives objects the caller releases, and after a
  // failure its slots are null.
  HRESULT Buffers(IGeometry* geometry, LONG count, const double* distances, REFIID iid, IGeometry** results) override;

 private:
  // True once KeepForThread has taken this object off the count; tells the destructor to add it
  // back.
  bool m_uncounted = false;
};

}  // namespace KOVA
