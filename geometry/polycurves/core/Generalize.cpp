/*
 * Reduces a part of plain line records to the vertices a Douglas-Peucker pass keeps and writes the
 * lines between them back to the store. LineRecordsGeneralize tells whether the records qualify,
 * GeneralizeLines hands g_Generalize a run that answers from the view, and ReplaceByPlaceLines
 * turns the kept places into records. The qualifying check passes over specials, so a caller has
 * to rule those out itself.
 */
#include "geometry/polycurves/core/Generalize.h"

#include <cmath>
#include <span>

#include "framework/NumericConstants.h"
#include "kernel/Vector.h"
#include "kernel/Vector3D.h"

namespace KOVA::PolyCore {

namespace {

constexpr ULONG c_NoExtension = 0;

// The part's lines as the kernel's run; places carry segment parameters.
class LineRecordRun final : public GeneralizeRun {
 public:
  LineRecordRun(const PartView& part) : m_part(part) {}

  DouglasRec FromPlace(LONG i) const override { return LinePlace(m_part, i, 0); }
  DouglasRec ToPlace(LONG i) const override { return LinePlace(m_part, i, 1); }
  double MaxDistanceFromLine(LONG i, const DouglasRec& a, const DouglasRec& b, double, double, double maximum,
                             bool threeD, DouglasRec* farthest) const override {
    return LineMaxDistance(m_part, i, a, b, maximum, threeD, farthest);
  }

 private:
  // Held by reference, so the view has to outlive the run.
  const PartView& m_part;
};

}  // namespace

DouglasRec LinePlace(const PartView& part, LONG i, int end) {
  const size_t k = static_cast<size_t>(i);
  const WKSPoint& p = end ? part.To(k) : part.From(k);
  DouglasRec r;
  r.x = p.X;
  r.y = p.Y;
  r.z = part.z ? part.z[part.At(k, end)] : NumericConstants::TheNaN;
  r.segment = i;
  r.parameter = end;
  return r;
}

double LineMaxDistance(const PartView& part, LONG i, const DouglasRec& a, const DouglasRec& b, double maximum,
                       bool threeD, DouglasRec* farthest) {
  // A straight line deviates most from a chord through its ends at one of them: the from end.
  const DouglasRec from = LinePlace(part, i, 0);
  double d = 0;
  if (threeD) {
    const WKSPointZ p{from.x, from.y, from.z}, pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
    d = Vector3DKernel::Distance(p, pa, pb, c_NoExtension, MetricEuclidean, nullptr);
  } else {
    const WKSPoint p{from.x, from.y}, pa{a.x, a.y}, pb{b.x, b.y};
    d = Vector2D::Distance(p, pa, pb, c_NoExtension, MetricEuclidean, nullptr);
  }
  // Strictly greater, so a tie leaves farthest as it was; the distance is returned either way.
  if (d > maximum && farthest) {
    *farthest = from;
    // LinePlace copies a Z whenever the part has Z values, so a 2D answer clears it here.
    if (!threeD) farthest->z = NumericConstants::TheNaN;
  }
  return d;
}

bool LineRecordsGeneralize(const PartStore& store, bool threeD) {
  const size_t n = store.Count();
  if (n == 0) return false;
  const PartView part = store.PlainView();
  if (threeD && !part.z) return false;
  const std::span<const Special> specials = store.Specials();
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    // One forward pass over both sequences, which relies on ascending special indexes: with
    // specials at 1 and 4, next moves on at i = 1 and again at i = 4.
    if (next < specials.size() && static_cast<size_t>(specials[next].index) == i) {
      ++next;
      continue;
    }
    const WKSPoint &a = part.From(i), &b = part.To(i);
    if (std::isnan(a.X) || std::isnan(a.Y) || std::isnan(b.X) || std::isnan(b.Y)) return false;
    if (threeD && (std::isnan(part.z[part.At(i, 0)]) || std::isnan(part.z[part.At(i, 1)]))) return false;
  }
  return true;
}

LONG GeneralizeLines(const PartView& part, double tolerance, LONG maxLines, bool threeD,
                     std::vector<DouglasRec>& places) {
  const LineRecordRun run(part);
  return g_Generalize(run, part.segments, maxLines, tolerance, places, threeD);
}

void ReplaceByPlaceLines(PartStore& store, const std::vector<DouglasRec>& places, const EndAttributes* attrs) {
  // Fewer than two places make no line, and the test keeps size() - 1 from wrapping around at
  // zero.
  const size_t lines = places.size() < 2 ? 0 : places.size() - 1;
  const uint8_t held = store.Held();
  std::vector<Ends> ends(lines);
  std::vector<double> z((held & c_AwareZ) ? 2 * lines : 0), m((held & c_AwareM) ? 2 * lines : 0);
  std::vector<int32_t> id((held & c_AwareID) ? 2 * lines : 0);
  for (size_t k = 0; k < lines; ++k) {
    const DouglasRec &a = places[k], &b = places[k + 1];
    // A NaN coordinate anywhere makes the line empty, as a line stores it.
    const bool empty = std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y);
    const double none = NumericConstants::TheNaN;
    ends[k] = empty ? Ends{{none, none}, {none, none}} : Ends{{a.x, a.y}, {b.x, b.y}};
    for (int e = 0; e < 2; ++e) {
      // An inner place is written twice, as the to end of one line and the from end of the next:
      // three places give two lines and the attribute order 0, 1, 1, 2. So attrs needs one entry
      // per place.
      const EndAttributes& v = attrs[k + static_cast<size_t>(e)];
      const size_t at = 2 * k + static_cast<size_t>(e);
      if (!z.empty()) z[at] = v.z;
      if (!m.empty()) m[at] = v.m;
      if (!id.empty()) id[at] = v.id;
    }
  }
  // The run points into the local vectors, which must stay unresized until Replace returns.
  SegmentRun run;
  run.count = lines;
  run.ends = ends.data();
  run.z = z.empty() ? nullptr : z.data();
  run.m = m.empty() ? nullptr : m.data();
  run.id = id.empty() ? nullptr : id.data();
  store.Replace(0, store.Count(), run);
}

}  // namespace KOVA::PolyCore
