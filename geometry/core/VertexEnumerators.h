// Vertex enumerators over one part: the stepping half of IEnumVertex over the unclamped walk
// of one part (PartEnumVertex), and the enumerator over the stored points of a point
// collection (multipoint, surface patches).
// Enumerators live beside the geometries that hand them out, since collections/ sits above.
//
// Every enumerator stands on vertex 0, pending, when it is made. Its counts are taken then:
// after the geometry gains or loses points it must not be used again, but what it reads or
// writes is checked against the geometry's storage as it is, never beyond it.
#pragma once


#include "framework/Unknown.h"
#include "geometry/core/PartWalk.h"
#include "geometry/core/PointCollectionImpl.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"

namespace KOVA {

// The stepping operations of IEnumVertex over the walk of one part, which runs past either end
// unclamped (PartWalk's Run steps). Heirs hand out and write the vertex under the position;
// every write is refused off the vertices, and Z, M and ID writes into a geometry not aware of
// them.
class PartEnumVertex : public Unknown, public IEnumVertex {
 public:
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"PartEnumVertex"; }

  VX_DECLARE_IENUMVERTEX_STEPS

 protected:
  explicit PartEnumVertex(LONG count) noexcept : Unknown(nullptr) { m_walk.RunOver(count); }
  PartEnumVertex(const PartEnumVertex& other) noexcept : Unknown(nullptr), m_walk(other.m_walk) {}

  // What the heirs supply, each for the vertex under the position (OnItem()): a point object
  // for it, a copy into the caller's point, a move (a NaN coordinate stays), one attribute
  // written; and the geometry's awareness mask (Z 128, M 64, ID 16).
  virtual HRESULT HandOut(IPoint** point) = 0;
  virtual HRESULT CopyInto(IPoint* point) = 0;
  virtual HRESULT PutCoords(double x, double y) = 0;
  virtual HRESULT PutAttribute(kovaGeometryAttributes attribute, double value) = 0;
  virtual LONG VertexAwareness() = 0;

  PartWalk<UnclampedPart> m_walk;

 private:
  // Steps by n, then delivers the vertex reached; S_FALSE (vertex index -1) off the vertices.
  template <class Deliver>
  HRESULT Step(LONG n, LONG* vertexIndex, Deliver&& deliver);
  // The writes, refused off the vertices.
  HRESULT WriteCoords(double x, double y);
  HRESULT WriteAttribute(kovaGeometryAttributes attribute, double value);
};

// What a PartEnumVertex heir named Name declares: its copy constructor and destructor, its
// identity ("kova.Name"), its copy and the operations on the vertex under the position.
#define VX_DECLARE_PART_ENUM_VERTEX(Name)                                                      \
  Name(const Name& other) noexcept;                                                            \
  ~Name() override;                                                                            \
  VX_ENUMERATOR_NAMES(Name)                                                                    \
  HRESULT Clone(IEnumVertex** copy) override { return CopyEnumerator(*this, IID_IEnumVertex, copy); } \
  HRESULT HandOut(IPoint** point) override;                                                    \
  HRESULT CopyInto(IPoint* point) override;                                                    \
  HRESULT PutCoords(double x, double y) override;                                              \
  HRESULT PutAttribute(kovaGeometryAttributes attribute, double value) override;

// The points of a PointCollectionImpl. Delivered points are the stored objects themselves;
// writes change them and then tell the owner (its GeometriesChanged) or, without one that
// answers IGeometryCollection, clear the collection's caches. The owner, the geometry that
// embeds the collection, is kept alive by the enumerator.
class PointCollectionImplEnumVertex : public PartEnumVertex {
 public:
  PointCollectionImplEnumVertex(PointCollectionImpl& collection, IUnknown* owner) noexcept;
  VX_DECLARE_PART_ENUM_VERTEX(PointCollectionImplEnumVertex)

 protected:
  LONG VertexAwareness() override { return m_collection->Awareness(); }

 private:
  // The stored point under the position, one reference; out of range once the collection shrank.
  HRESULT StoredPoint(IPoint** point);
  void Changed();

  PointCollectionImpl* m_collection;
  IUnknown* m_owner;
};

}  // namespace KOVA
