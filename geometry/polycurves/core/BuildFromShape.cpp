/*
 * Wraps curve values as one run in which every record is a special, allocating its scratch vectors
 * before the store is touched.
 */
#include "geometry/polycurves/core/BuildFromShape.h"

#include <vector>

namespace KOVA::PolyCore {

void AppendCurveRecords(PartStore& store, const CurveValue* curves, size_t n) {
  if (n == 0) return;
  std::vector<Ends> ends(n);
  std::vector<IncomingSpecial> specials(n);
  for (size_t i = 0; i < n; ++i) {
    ends[i] = EndsOf(curves[i]);
    specials[i].index = i;
    specials[i].curve = &curves[i];
  }
  SegmentRun run;
  run.count = n;
  run.ends = ends.data();
  run.specials = specials.data();
  run.specialCount = n;
  // Replacing zero segments at Count() makes this an append.
  store.Replace(store.Count(), 0, run);
}

}  // namespace KOVA::PolyCore
