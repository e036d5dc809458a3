// Segment enumerators over a shape representation: its segments exist only as consecutive
// points of the buffer plus a curve record for each segment that is not straight, so each
// delivery fills the representation's flyweight segment of the needed kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/Unknown.h"
#include "geometry/core/PartWalk.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "vexa/enumerators.h"

namespace KOVA {

class Segment;

// The block's arrays follow the part starts without padding, so its doubles may lie off their
// alignment: they are read byte-wise.
inline WKSPoint LoadPoint(const WKSPoint* points, LONG i) {
  WKSPoint p;
  std::memcpy(&p, reinterpret_cast<const BYTE*>(points) + 16 * static_cast<size_t>(i), sizeof p);
  return p;
}
inline double LoadDouble(const double* values, LONG i) {
  double v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(values) + 8 * static_cast<size_t>(i), sizeof v);
  return v;
}

// The controlling unknown of one of the representation's flyweight segments. The flyweights
// belong to the representation, and a polycurve is used by one thread at a time, so their
// references are counted plainly: a delivery and its release cost no locked instruction, which
// would be most of a recycling walk's step. Queries go to the segment; its IUnknown is this.
class FlyweightOuter final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG Release() override;

  // A segment of class T aggregated by a new outer, with one reference (through any face), the
  // caller's. Throws std::bad_alloc, having made nothing.
  template <class T>
  static T* Make() {
    auto* outer = new FlyweightOuter;
    T* made = nullptr;
    try {
      made = new T(static_cast<IUnknown*>(outer));
    } catch (...) {
      delete outer;
      throw;
    }
    outer->m_inner = made->NonDelegatingUnknown();
    return made;
  }

 private:
  FlyweightOuter() = default;
  ~FlyweightOuter() = default;

  IUnknown* m_inner = nullptr;
  LONG m_references = 1;
};

// A new enumerator over all segments of owner, part by part, with its one reference; it keeps
// the geometry that aggregates owner alive. Recycling: a segment delivered earlier changes when
// a later one of its kind is delivered.
HRESULT NewShapeEnumSegment(ShapePolyBase* owner, IEnumSegment** out);

// Forward only: Previous and ResetToEnd answer E_NOTIMPL, a negative Skip E_INVALIDARG. Each
// enumerator keeps its own curve cursor (mirrored into the representation's), so that clones
// and interleaved walks still find their records; every read of the curve section stays
// inside it, and a record that does not decode is delivered straight.
class ShapeEnumSegment : public Unknown, public IEnumSegment {
 public:
  explicit ShapeEnumSegment(ShapePolyBase& owner);
  ShapeEnumSegment(const ShapeEnumSegment& other);
  ~ShapeEnumSegment() override;

  VX_DECLARE_ENUMERATOR(ShapeEnumSegment)

  VX_DECLARE_IENUMSEGMENT

  // Fills info with the segment under the position: S_OK, or S_FALSE with a zeroed record.
  HRESULT CurrentEx(_kovaSegmentInfo* info, bool indexes);
  // Moves the curve cursor forward to the first record starting at pointIndex or later.
  void SkipModifiers(LONG pointIndex);

 private:
  // The parts as the buffer's part starts give them, as taken at Reset.
  struct Parts {
    const int32_t* starts = nullptr;
    LONG parts = 0;
    LONG points = 0;
    LONG Enter(LONG part) const;
    bool Held() const { return true; }
  };

  // The common forward step: on to the next segment of the part when it is a line that no curve
  // record names and the flyweight takes it in place; the line handed out with its reference.
  // False, nothing moved, for every other step.
  bool NextLine(ISegment** segment);
  // NextLine's usual step, inlined into Next, and the moves it ends with.
  bool NextInPlace(ISegment** segment);
  void Hand(PartWalk<Parts>& walk, LONG next, const BYTE* cursor, Segment* flyweight);
  // Next after NextInPlace declined, out of line so that the usual step needs no frame.
  [[gnu::noinline]] HRESULT NextStep(ISegment** segment, LONG* partIndex, LONG* segmentIndex);
  bool PastEnd() const { return m_walk.PastEnd() || m_walk.part >= m_owner->m_partCount; }
  bool OnSegment() const { return !PastEnd() && m_walk.index >= 0 && m_walk.index < m_walk.items; }
  bool LastInPart() const { return !PastEnd() && m_walk.index == m_walk.items - 1; }
  LONG PointOf(LONG part, LONG segment) const { return m_walk.cursor.starts[part] + segment; }

  PartWalk<Parts> m_walk;  // the flat index always kept
  ShapePolyBase* m_owner;
  const BYTE* m_cursor = nullptr;  // the first record not passed yet
  size_t m_valueHint = 0;  // where the last decoded curve value was found
};

// Walks the curve records only, each delivered with the index of its first point; for callers
// inside the library that must not outlive the representation (it holds no reference).
class ShapeEnumCurveSegment {
 public:
  explicit ShapeEnumCurveSegment(ShapePolyBase& owner);
  void Reset();
  // False with a null segment once every record was delivered, or at a record that does not
  // decode or names no segment of the buffer.
  bool Next(ISegment** segment, LONG* fromPointIndex);

 private:
  const BYTE* m_cursor;
  LONG m_delivered = 0;
  size_t m_valueHint = 0;
  ShapePolyBase& m_owner;
};

}  // namespace KOVA
