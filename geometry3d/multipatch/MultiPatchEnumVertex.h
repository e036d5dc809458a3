// The vertices of a multipatch, part by part, over the shared multi-part vertex walk. The parts
// are read from the buffer's part starts, the vertices from its sections: no part object is
// made. Each vertex is handed out as a new point; writes go into the multipatch's buffer for
// every kind of part and drop what was derived from it. The part and point counts are taken
// at creation; a vertex the multipatch no longer has reads as empty and is not written.
#pragma once

#include "geometry/core/PartsEnumVertex.h"
#include "vexa/enumerators.h"

namespace KOVA {

class MultiPatch;

// The part cursor over a multipatch's part starts.
struct MultiPatchPartCursor {
  MultiPatch* owner = nullptr;
  LONG entered = -1;  // the part entered, -1 before any
  LONG start = 0;     // its first point in the multipatch's sequence

  LONG Enter(LONG part);
  bool Held() const { return entered >= 0; }
};

class MultiPatchEnumVertex : public PartsEnumVertex<MultiPatchPartCursor> {
 public:
  explicit MultiPatchEnumVertex(MultiPatch& owner) noexcept;
  MultiPatchEnumVertex(const MultiPatchEnumVertex& other) noexcept;
  ~MultiPatchEnumVertex() override;
  VX_ENUMERATOR_NAMES(MultiPatchEnumVertex)

  HRESULT Clone(IEnumVertex** copy) override;
  HRESULT put_X(double x) override;
  HRESULT put_Y(double y) override;
  // Z needs no awareness: a multipatch is always Z aware.
  HRESULT put_Z(double z) override;
  HRESULT put_M(double m) override;
  HRESULT put_ID(LONG id) override;
  HRESULT put_Attribute(kovaGeometryAttributes attribute, double value) override;

 private:
  // The vertex under the position in the multipatch's sequence; -1 off the vertices or past
  // the points the multipatch has now.
  LONG Flat() const;
  void ReadVertex(IPoint* point) override;
  void ReadWKS(WKSPoint* point) override;
  HRESULT Write(int what, double value);
};

// A new enumerator with one reference for the caller, null when out of memory.
IEnumVertex* NewMultiPatchEnumVertex(MultiPatch& owner);

}  // namespace KOVA
