// Geographic transformations keyed by the (from, to) pair of geographic coordinate systems
// each connects, found again in either direction.
#pragma once

#include <cstdint>

#include "framework/Unknown.h"
#include "spatialref/transformations/GeoTransformationStep.h"
#include "spatialref/transformations/TransformationDeclarations.h"
#include "vexa/geotransformation.h"

namespace KOVA {

class GeoTransformationOperationSet : public Unknown, public IGeoTransformationOperationSet {
 public:
  using Entry = GeoTransformationStep;

  // ---- GeoTransformationOperationSet.cpp: the set ----
  explicit GeoTransformationOperationSet(IUnknown* outer);
  ~GeoTransformationOperationSet() override;

  VX_DELEGATE_IUNKNOWN

  VX_DECLARE_SPATIALREF_OBJECT(GeoTransformationOperationSet)

  HRESULT Set(kovaTransformDirection direction, IGeoTransformation* transformation) override;
  HRESULT Get(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to,
              kovaTransformDirection* direction, IGeoTransformation** transformation) override;
  HRESULT Find(kovaTransformDirection direction, IGeoTransformation* transformation, VARIANT_BOOL* found) override;
  HRESULT Remove(kovaTransformDirection direction, IGeoTransformation* transformation) override;
  HRESULT RemoveByKey(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to) override;
  HRESULT Next(kovaTransformDirection* direction, IGeoTransformation** transformation) override;
  HRESULT Reset() override;
  HRESULT RemoveAll() override;
  HRESULT get_Count(LONG* count) override;

  // Index of the first entry keyed (from, to), or -1.
  int32_t FindXForm(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to);
  // Index of the first entry keyed as the transformation is in that direction, or -1.
  int32_t FindXForm(kovaTransformDirection direction, IGeoTransformation* transformation);

  // Two systems are the same when they share one engine definition (the thread's cache gives
  // equal definitions one entry).
  static bool s_SpatialReferencesAreEqualFast(ISpatialReference* a, ISpatialReference* b);

  // The (from, to) geographic systems of a transformation in its forward direction: its
  // IGeoTransformationImpl pair when it answers that, else its spatial references, a projected
  // system reduced to its geographic part. A side without a geographic system is null. Both out
  // pointers are set (with one reference each, or null).
  static void s_GeoTransformationGCSs(IGeoTransformation* transformation, IGeographicCoordinateSystem** from,
                                      IGeographicCoordinateSystem** to);

  // Places the entries' storage has room for.
  LONG Room() const { return m_entries.capacity; }

 private:
  // Releases entry i's transformation, moves the later entries up and shrinks the storage
  // when it holds more than 128 spare places.
  void RemoveAt(int32_t index);
  // Frees every entry's transformation and the storage.
  void Clear();

 public:
  // ---- end GeoTransformationOperationSet.cpp ----

 private:
  BaseArray<Entry> m_entries;
  int32_t m_cursor = 0;
};

}  // namespace KOVA
