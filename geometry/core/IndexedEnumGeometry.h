// The members of a geometry collection that a spatial-index query listed, in the order of the
// list: as geometries (IEnumGeometry) and, over a collection of points, as vertices
// (IEnumVertex). Made with new by the index and handed out by interface pointer.
//
// Its position model is its own, not the pending one of the other vertex enumerators: the
// position is the list entry last delivered, -1 before the first (Reset) and the count past the
// last (ResetToEnd); every step moves, and a step that finds nothing leaves the caller's index
// out-values alone. The listed points count as one part, whose vertex index is the position.
#pragma once

#include <cstdint>

#include "framework/Unknown.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"

namespace KOVA {

class IndexedEnumGeometry : public Unknown, public IEnumGeometry, public IEnumVertex {
 public:
  // Takes a reference on the collection and over the array (allocated with malloc), which it
  // frees also when it cannot be made; *out gets the interface iid with one reference.
  static HRESULT Create(IGeometryCollection* collection, LONG count, LONG* items, REFIID iid, void** out) noexcept;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"IndexedEnumGeometry"; }
  const wchar_t* GetProgID() override { return L"\"kova.IndexedEnumGeometry\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // IEnumGeometry (Reset serves both interfaces)
  HRESULT Next(IGeometry** geometry) override;
  HRESULT Reset() override;
  HRESULT get_Count(LONG* count) override;

  // IEnumVertex
  HRESULT Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) override;
  HRESULT QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) override;
  HRESULT Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) override;
  HRESULT QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) override;
  HRESULT NextInPart(IPoint** point, LONG* vertexIndex) override;
  HRESULT QueryNextInPart(IPoint* point, LONG* vertexIndex) override;
  HRESULT Skip(LONG count) override;
  HRESULT Clone(IEnumVertex** copy) override;
  HRESULT ResetToEnd() override;
  HRESULT SetAt(LONG partIndex, LONG vertexIndex) override;
  HRESULT IsLastInPart(VARIANT_BOOL* isLast) override;
  HRESULT put_X(double x) override;
  HRESULT put_Y(double y) override;
  HRESULT put_Z(double z) override;
  HRESULT put_M(double m) override;
  HRESULT put_ID(LONG id) override;
  HRESULT put_Attribute(kovaGeometryAttributes attribute, double value) override;

 private:
  IndexedEnumGeometry(IGeometryCollection* collection, LONG count, LONG* items) noexcept;
  ~IndexedEnumGeometry() override;

  // Hands out the point at the position (already moved into the list) or, off the list, null
  // with the position put at `offEnd`.
  HRESULT Deliver(IPoint** point, LONG* partIndex, LONG* vertexIndex, int64_t offEnd);
  HRESULT QueryDeliver(IPoint* point, LONG* partIndex, LONG* vertexIndex, int64_t offEnd);
  bool OnList() const { return m_position >= 0 && m_position < m_count; }

  IGeometryCollection* m_collection;
  IPointCollection* m_points;  // null when the collection holds no points
  LONG* m_items;
  LONG m_count;
  // 64-bit: IEnumGeometry's Next counts on past the end with every call.
  int64_t m_position = -1;
};

}  // namespace KOVA
