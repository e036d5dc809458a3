// The plain values the polycurve core is made of: a segment is a record of its two ends, a
// curve also a kernel value, and the Z, M and ID of its ends sit in side arrays. Nothing here
// is a COM object or knows one.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "kernel/SegmentValue.h"
#include "obcore/wks.h"

namespace KOVA::PolyCore {

// The segment kinds and a line's two ends are the kernel's (kernel/SegmentValue.h).
using KOVA::Ends;
using KOVA::SegKind;

// Z, M and ID of one end as read. An empty Z or M is NaN, an empty ID 0.
struct EndAttributes {
  double z, m;
  int32_t id;
};

// The awareness bits, the values the geometries' masks use, so masks pass through unchanged.
inline constexpr uint8_t c_AwareID = 16;
inline constexpr uint8_t c_AwareM = 64;
inline constexpr uint8_t c_AwareZ = 128;
inline constexpr uint8_t c_AwareAll = c_AwareZ | c_AwareM | c_AwareID;

// A curve record: the kernel's value class, whose caches travel with it.
using CurveValue = std::variant<ArcImpl, BezierCurveImpl, EllipticArcImpl>;
static_assert(std::is_trivially_copyable_v<CurveValue>, "curves are moved by bytes");

inline SegKind KindOf(const CurveValue& curve) { return static_cast<SegKind>(curve.index() + 1); }

using KOVA::EndsOf;

// The ends a curve value holds.
inline Ends EndsOf(const CurveValue& curve) {
  return std::visit([](const auto& value) { return EndsOf(value); }, curve);
}

// The value inside a curve record as the untyped pointer views carry, read back by kind.
inline const void* ValueOf(const CurveValue& curve) {
  return std::visit([](const auto& value) -> const void* { return &value; }, curve);
}

// The ends of a value of the given kind reached through an untyped pointer: a curve's kernel
// value, or a line's record.
inline Ends EndsOf(SegKind kind, const void* value) { return KOVA::EndsOf(SegmentRef{kind, value}); }

// Another maker's segment, read by the core through these few questions, each asked once per
// segment per operation.
class ForeignSegment {
 public:
  virtual ~ForeignSegment() = default;
  virtual Ends QueryEnds() const = 0;
  virtual void QueryAttributes(EndAttributes out[2]) const = 0;

  // What measures ask of it, each once per measure; without an answer of its own it counts as
  // the line between its ends (ends.from is NaN for an empty one).
  virtual WKSEnvelope Envelope(const Ends& ends) const {
    if (std::isnan(ends.from.X) || std::isnan(ends.from.Y) || std::isnan(ends.to.X) || std::isnan(ends.to.Y))
      return {NAN, NAN, NAN, NAN};
    return {std::fmin(ends.from.X, ends.to.X), std::fmin(ends.from.Y, ends.to.Y), std::fmax(ends.from.X, ends.to.X),
            std::fmax(ends.from.Y, ends.to.Y)};
  }
  virtual double Length(const Ends& ends) const {
    const double dx = ends.to.X - ends.from.X, dy = ends.to.Y - ends.from.Y;
    return std::sqrt(dx * dx + dy * dy);
  }
  // 0 for a segment that has no length in space.
  virtual double Length3D() const { return 0.0; }
  // The area between the segment and its chord; 0 for none.
  virtual double AreaCorrection() const { return 0.0; }
  // That region's area a and a times its centroid; false (all 0) for none.
  virtual bool CentroidCorrection(double& x, double& y, double& area) const {
    x = y = area = 0.0;
    return false;
  }
};

// The store's reference to a live segment object. What the object is, how it is released and
// how its attributes are read is the business of the layer above, through these plain function
// pointers (one static table per class); the core only calls them.
struct LiveOps {
  void (*release)(void* object) noexcept;
  // The attributes of the object's two ends, as it holds them now; null: the store's copy.
  void (*readAttributes)(const void* object, EndAttributes out[2]);
};
struct LiveSlot {
  void* object;                   // one reference, the store's
  const LiveOps* ops;
  const Ends* ends;               // the library's own line: its stored ends, read in place; else null
  const void* value;              // the library's own curve: its kernel value, read in place; else null
  const ForeignSegment* foreign;  // another maker's segment: its adapter; else null
};

}  // namespace KOVA::PolyCore
