// A shape buffer's arrays read as a PolyView, in place: every part is a run of the buffer's
// points (stride 1), its attributes the buffer's per-vertex arrays, and its specials the curve
// records, which the representation decodes once to kernel values and hands in. Part starts
// are taken as the representation takes them everywhere: clamped into the points, so that a
// trusted buffer whose starts run out of order still reads without reaching outside its
// arrays; the view says which parts it had to clamp, and each caller decides what such a part
// counts for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/polycurves/core/CoreTypes.h"
#include "geometry/polycurves/core/PodArray.h"
#include "geometry/polycurves/core/PolyView.h"

namespace KOVA::PolyCore {

// A curve record decoded: the segment from point `index` to `index + 1` of the whole buffer,
// and its value, whose ends are the record's as its segment class reads them.
struct ShapeCurve {
  int32_t index;
  CurveValue value;
};

// The curve section of a shape buffer (count records in bytes, from the first record's vertex
// index on) read into values between the buffer's points, as the representation reads its own:
// records ascending by vertex index, each decoded by the one curve-record reader under the
// tolerance the caller has in force. A record that does not decode, that repeats or goes back in
// index, or whose segment lies outside the points reads as its line and is left out; a record
// of an unknown type or beyond the section ends the reading. Throws std::bad_alloc.
void DecodeShapeCurves(const WKSPoint* points, int32_t pointCount, const uint8_t* records, size_t bytes, int32_t count,
                       std::vector<ShapeCurve>& out);

// The arrays of a shape buffer as the representation holds them. Points and values must lie at
// their own alignment (the representation's blocks guarantee it).
struct ShapeArrays {
  int32_t partCount = 0;
  int32_t pointCount = 0;
  const int32_t* partStarts = nullptr;
  const WKSPoint* points = nullptr;
  const double* zs = nullptr;  // per vertex; null when the buffer has no such block
  const double* ms = nullptr;
  const int32_t* ids = nullptr;
  const ShapeCurve* curves = nullptr;  // ascending by index
  size_t curveCount = 0;
  bool rings = false;  // a polygon's parts
};

class ShapeView {
 public:
  ShapeView() = default;
  ShapeView(const ShapeView&) = delete;
  ShapeView& operator=(const ShapeView&) = delete;

  // Reads arrays, which (with the curves) must outlive the view and stay unchanged while it is
  // read. A curve whose segment lies in no part is not read: its points read as a line. Throws
  // std::bad_alloc, leaving the view empty.
  void Build(const ShapeArrays& arrays);

  const PolyView& Poly() const { return m_view; }
  int32_t PartCount() const { return m_view.partCount; }
  const PartView& Part(int32_t part) const { return m_view.parts[part]; }
  // The points [First, End) part reads.
  int32_t First(int32_t part) const { return m_ranges[static_cast<size_t>(part)].first; }
  int32_t End(int32_t part) const { return m_ranges[static_cast<size_t>(part)].end; }
  // Whether the part's starts lay outside the points or before its own start, so that its
  // range is clamped.
  bool Clamped(int32_t part) const { return m_ranges[static_cast<size_t>(part)].clamped; }
  bool AnyClamped() const { return m_anyClamped; }

 private:
  struct Range {
    int32_t first, end;
    bool clamped;
  };

  PodArray<PartView> m_parts;
  PodArray<Range> m_ranges;
  PodArray<SpecialView> m_specials;
  PolyView m_view;
  bool m_anyClamped = false;
};

}  // namespace KOVA::PolyCore
