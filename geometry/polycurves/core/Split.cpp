/*
 * Describes a range of a stored part by pointers into the store's own arrays, and measures lines
 * from their two ends. A caller takes the ends from LineEndsInPlace, where null means the segment
 * has to be asked another way, and passes them to LineLength or NearestOnLine.
 */
#include "geometry/polycurves/core/Split.h"

#include <cmath>

#include "kernel/Vector.h"

namespace KOVA::PolyCore {

SegmentRun RunOfRange(const PartStore& source, size_t at, size_t count, std::vector<IncomingSpecial>& specials) {
  specials.clear();
  for (const Special& s : source.Specials()) {
    const size_t i = static_cast<size_t>(s.index);
    if (i < at) continue;
    // Stopping here relies on specials in ascending index order: for at 3 and count 2, specials at
    // 1, 4 and 6 give one entry, index 1.
    if (i >= at + count) break;
    IncomingSpecial in;
    in.index = i - at;
    in.kind = s.Kind();
    if (s.Live())
      in.live = source.Live(s);  // the caller's to replace by a reference of its own
    else
      in.curve = &source.Curve(s);
    specials.push_back(in);
  }
  SegmentRun run;
  run.count = count;
  run.ends = source.Records() + at;
  // Two values a segment, so segment 3 starts at z[6].
  if (const double* z = source.Zs()) run.z = z + 2 * at;
  if (const double* m = source.Ms()) run.m = m + 2 * at;
  if (const int32_t* id = source.Ids()) run.id = id + 2 * at;
  // Taken after the loop, because push_back may move the list.
  run.specials = specials.data();
  run.specialCount = specials.size();
  return run;
}

const Ends* LineEndsInPlace(const PartStore& store, size_t i) {
  const Special* s = store.FindSpecial(i);
  const Ends* e = nullptr;
  if (!s)
    e = store.Records() + i;
  else if (s->Live() && s->Kind() == SegKind::Line)
    e = store.Live(*s).ends;
  if (!e || std::isnan(e->from.X) || std::isnan(e->from.Y) || std::isnan(e->to.X) || std::isnan(e->to.Y))
    return nullptr;
  return e;
}

double LineLength(const Ends& ends) {
  const double dx = ends.to.X - ends.from.X, dy = ends.to.Y - ends.from.Y;
  return std::sqrt(dx * dx + dy * dy);
}

void NearestOnLine(const Ends& ends, const WKSPoint& q, double* along, double* from) {
  WKSPoint nearest{NAN, NAN};
  double squared = NAN;
  *along = NAN;
  bool right = false;
  // The query yields a squared distance, hence the root below.
  Vector2D::QueryPointAndDistance(0, q, ends.from, ends.to, false, &nearest, &squared, along, &right);
  *from = std::sqrt(squared);
}

}  // namespace KOVA::PolyCore
