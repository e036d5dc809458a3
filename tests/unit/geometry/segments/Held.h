// Lines and points of the segment tests, each held with its one reference.
#pragma once

#include "geometry/core/Point.h"
#include "geometry/segments/Line.h"

namespace vxtest {
inline namespace held_h {

// Takes over the reference that new created without adding one, and the destructor gives it back,
// so a caller must not release the line as well.
struct HeldLine {
  KOVA::Line* line;
  explicit HeldLine(KOVA::Line* l) : line(l) {}
  // An empty line.
  HeldLine() : HeldLine(new KOVA::Line(static_cast<IUnknown*>(nullptr))) {}
  HeldLine(double fx, double fy, double tx, double ty)
      : HeldLine(new KOVA::Line(WKSPoint{fx, fy}, WKSPoint{tx, ty}, nullptr)) {}
  // A copy would hold the same pointer, and the two destructors would release the one reference
  // twice.
  HeldLine(const HeldLine&) = delete;
  HeldLine& operator=(const HeldLine&) = delete;
  ~HeldLine() { line->Release(); }
  KOVA::Line* operator->() const { return line; }
  // Adds no reference: the pointer is good while the holder lives and must not be released by the
  // test.
  ISegment* s() const { return static_cast<ITopologicalSegment2*>(line); }
  IClone* c() const { return static_cast<IClone*>(line); }
};

struct HeldPoint {
  KOVA::Point* p;
  HeldPoint() : p(new KOVA::Point(static_cast<IUnknown*>(nullptr))) {}
  HeldPoint(double x, double y) : p(new KOVA::Point(x, y, nullptr)) {}
  HeldPoint(const HeldPoint&) = delete;
  HeldPoint& operator=(const HeldPoint&) = delete;
  ~HeldPoint() { p->Release(); }
  IPoint* i() const { return static_cast<IPoint*>(p); }
};

}  // namespace held_h
}  // namespace vxtest
