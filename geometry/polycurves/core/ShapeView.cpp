/*
 * Presents a shape buffer to the polycurve algorithms in two steps. DecodeShapeCurves turns the
 * curve records into kernel values in strictly ascending vertex order, and Build then lays part
 * views over the point and attribute arrays without copying them. Build relies on that order to
 * find each part's curves by binary search. It sizes its storage in one pass and fills it in a
 * second, so the pointers it hands out stay put.
 */
#include "geometry/polycurves/core/ShapeView.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "framework/NumericConstants.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/ShapeBuffer.h"

namespace KOVA::PolyCore {

namespace {

template <class T>
bool Aligned(const T* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(T) == 0;
}

// The first curve at or after point index i.
const ShapeCurve* FirstCurveFrom(const ShapeArrays& a, int64_t i) {
  return std::lower_bound(a.curves, a.curves + a.curveCount, i,
                          [](const ShapeCurve& c, int64_t index) { return c.index < index; });
}

EndAttributes AttributesAt(const ShapeArrays& a, int32_t i) {
  return {a.zs ? a.zs[i] : NumericConstants::TheNaN, a.ms ? a.ms[i] : NumericConstants::TheNaN, a.ids ? a.ids[i] : 0};
}

}  // namespace

void ShapeView::Build(const ShapeArrays& a) {
  m_view = PolyView{};
  m_anyClamped = false;
  const int32_t n = std::max(a.pointCount, int32_t{0});
  const size_t partCount = static_cast<size_t>(std::max(a.partCount, int32_t{0}));
  assert(Aligned(a.partStarts) && Aligned(a.points) && Aligned(a.zs) && Aligned(a.ms) && Aligned(a.ids));

  // The ranges first, as the representation clamps them, and the curves that fall into each.
  m_parts.Clear();
  m_ranges.Clear();
  m_specials.Clear();
  m_ranges.Reserve(partCount);
  size_t specials = 0;
  for (size_t p = 0; p < partCount; ++p) {
    const int32_t start = a.partStarts[p];
    const int32_t next = p + 1 < partCount ? a.partStarts[p + 1] : n;
    // With 10 points and starts 0, 12, 5 the ranges become [0, 10), [10, 10) and [5, 10): the
    // first two are flagged, the last is not, although it overlaps the first.
    Range r;
    r.first = std::clamp(start, int32_t{0}, n);
    r.end = p + 1 < partCount ? std::clamp(next, r.first, n) : n;
    r.clamped = start < 0 || start > n || next < start || next > n;
    m_anyClamped = m_anyClamped || r.clamped;
    m_ranges.PushBack(r);
    // A curve needs both its points in the part, so one starting at the last point is left out:
    // points [3, 8) take curves 3 to 6. A curve shared by overlapping ranges counts once for each,
    // as the second pass stores it.
    if (r.end - r.first >= 2 && a.curveCount)
      specials += static_cast<size_t>(FirstCurveFrom(a, r.end - 1) - FirstCurveFrom(a, r.first));
  }
  m_parts.Reserve(partCount);
  // Room for every special up front: the part views point into this block, which a later
  // reallocation could move.
  m_specials.Reserve(specials);

  // Nothing fails from here.
  for (size_t p = 0; p < partCount; ++p) {
    const Range& r = m_ranges[p];
    PartView v;
    v.stride = 1;
    v.ring = a.rings;
    v.ends = a.points ? a.points + r.first : nullptr;
    if (a.zs) v.z = a.zs + r.first;
    if (a.ms) v.m = a.ms + r.first;
    if (a.ids) v.id = a.ids + r.first;
    const int32_t count = r.end - r.first;
    if (count == 1) {
      v.onePoint = true;
      v.vertex = a.points[r.first];
      v.vertexAttrs = AttributesAt(a, r.first);
    } else if (count >= 2) {
      v.segments = count - 1;
      SpecialView* first = m_specials.Data() + m_specials.Size();
      const ShapeCurve* end = a.curveCount ? FirstCurveFrom(a, r.end - 1) : a.curves;
      for (const ShapeCurve* c = a.curveCount ? FirstCurveFrom(a, r.first) : a.curves; c != end; ++c) {
        SpecialView s{};
        s.index = c->index - r.first;
        s.kind = KindOf(c->value);
        s.live = false;
        s.value = ValueOf(c->value);
        s.foreign = nullptr;
        s.ends = EndsOf(c->value);
        s.attrs[0] = AttributesAt(a, c->index);
        s.attrs[1] = AttributesAt(a, c->index + 1);
        m_specials.PushBack(s);
      }
      v.specialCount = static_cast<int32_t>(m_specials.Data() + m_specials.Size() - first);
      v.specials = v.specialCount ? first : nullptr;
    }
    m_parts.PushBack(v);
  }
  // Set last, so a reservation that throws leaves the view as emptied at the top.
  m_view.parts = m_parts.Data();
  m_view.partCount = static_cast<int32_t>(partCount);
  m_view.awareness = static_cast<uint8_t>((a.zs ? c_AwareZ : 0) | (a.ms ? c_AwareM : 0) | (a.ids ? c_AwareID : 0));
}

void DecodeShapeCurves(const WKSPoint* points, int32_t pointCount, const uint8_t* records, size_t bytes, int32_t count,
                       std::vector<ShapeCurve>& out) {
  out.clear();
  if (count <= 0 || !records || bytes == 0) return;
  // The smallest record is 28 bytes: no more values than that can fit.
  out.reserve(std::min(static_cast<size_t>(count), bytes / 28));
  int64_t previous = -1;
  size_t at = 0;
  // Index and type take 8 bytes; at never passes bytes, so the subtraction cannot wrap.
  for (int32_t k = 0; k < count && bytes - at >= 8; ++k) {
    const uint8_t* record = records + at;
    const int32_t index = Shape::Int32At(record), type = Shape::Int32At(record + 4);
    const LONG size = Shape::CurveRecordBytes(type);
    if (size == 0 || static_cast<size_t>(size) > bytes - at) break;  // the rest is out of reach
    // Advances before the index checks, so a skipped record still leads to the next one.
    at += static_cast<size_t>(size);
    if (index <= previous || index < 0 || index + 1 >= pointCount) continue;
    // Taken before decoding, so a record that fails to decode still bars a later one with the same
    // index.
    previous = index;
    WKSPoint from, to;
    std::memcpy(&from, points + index, sizeof from);
    std::memcpy(&to, points + index + 1, sizeof to);
    CurveValue value;
    if (CurveRecords::Decode(from, to, record + 4, static_cast<size_t>(size) - 4, &value) == CurveRecords::Decoded::Read)
      out.push_back({index, value});
  }
}

}  // namespace KOVA::PolyCore
