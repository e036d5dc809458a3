// A segment as a plain value: a line is its two ends, a curve its kernel value class. The
// polycurve core stores its parts in these terms, and the pairwise kernels (order along a
// sweep, intersection) and the segment graph read them, so a segment of any kind passes
// between them without an object.
#pragma once

#include <cstdint>
#include <type_traits>
#include <variant>

#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "obcore/wks.h"

namespace KOVA {

enum class SegKind : uint8_t { Line = 0, Arc = 1, Bezier = 2, Elliptic = 3 };

// The two ends of a segment: a line's whole value.
struct Ends {
  WKSPoint from, to;
};
static_assert(sizeof(Ends) == 32 && alignof(Ends) == alignof(double));

// A borrowed view of one segment's value: a line's Ends or a curve's kernel value. Readers
// switch on the kind once and then work on the typed value.
struct SegmentRef {
  SegKind kind;
  const void* value;

  const Ends& AsLine() const { return *static_cast<const Ends*>(value); }
  const ArcImpl& AsArc() const { return *static_cast<const ArcImpl*>(value); }
  const BezierCurveImpl& AsBezier() const { return *static_cast<const BezierCurveImpl*>(value); }
  const EllipticArcImpl& AsElliptic() const { return *static_cast<const EllipticArcImpl*>(value); }
};

// An owned segment value of any kind; the alternative's index is its SegKind. Trivially
// copyable, so stores move it by bytes.
using SegmentValue = std::variant<Ends, ArcImpl, BezierCurveImpl, EllipticArcImpl>;
static_assert(std::is_trivially_copyable_v<SegmentValue>, "segment values are moved by bytes");

inline SegKind KindOf(const SegmentValue& value) { return static_cast<SegKind>(value.index()); }

inline SegmentRef RefOf(const SegmentValue& value) {
  return {KindOf(value), std::visit([](const auto& v) -> const void* { return &v; }, value)};
}

// The ends a value holds; a Bezier curve's are its first and last control points.
inline Ends EndsOf(const Ends& line) { return line; }
inline Ends EndsOf(const ArcImpl& arc) { return {arc.m_from, arc.m_to}; }
inline Ends EndsOf(const BezierCurveImpl& curve) { return {curve.m_controlPoints[0], curve.m_controlPoints[3]}; }
inline Ends EndsOf(const EllipticArcImpl& arc) { return {arc.m_from, arc.m_to}; }

inline Ends EndsOf(SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Arc: return EndsOf(segment.AsArc());
    case SegKind::Bezier: return EndsOf(segment.AsBezier());
    case SegKind::Elliptic: return EndsOf(segment.AsElliptic());
    case SegKind::Line: break;
  }
  return segment.AsLine();
}

}  // namespace KOVA
