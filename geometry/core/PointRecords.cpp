/*
 * Orders and matches point records held as plain values. Position decides first, through one
 * three-way comparison that gives NaN a fixed place, and attributes count only once the positions
 * tie. Sorting rests on the exact comparison; the comparison with slack and the equality test
 * serve matching. The equality test reads the XY tolerance from the thread's globals, so that
 * value must be in force before the call.
 */
#include "geometry/core/PointRecords.h"

#include <algorithm>
#include <cmath>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/PointAttributes.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace {

// NaN before every number; differences within r are no difference.
int OrderWithin(double a, double b, double r) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  const double d = a - b;
  return d < -r ? -1 : (d > r ? 1 : 0);
}

PointAttributes AttributesOf(const _WKSPointVA& p, LONG awareness) {
  // Through locals: the record is packed.
  const double z = p.m_z, m = p.m_m;
  const LONG id = p.m_id;
  return PointAttributes{z, m, static_cast<int32_t>(id), static_cast<uint8_t>(awareness & 0xFF)};
}

}  // namespace

int g_ComparePointRecords(const _WKSPointVA& a, const _WKSPointVA& b, LONG awareness) {
  if (int c = OrderWithin(a.m_x, b.m_x, 0)) return c;
  if (int c = OrderWithin(a.m_y, b.m_y, 0)) return c;
  if (!awareness) return 0;
  return AttributesOf(a, awareness).Compare(AttributesOf(b, awareness), false);
}

int g_ComparePointRecordsWithin(const _WKSPointVA& a, LONG awarenessA, const _WKSPointVA& b, LONG awarenessB,
                                double resolution) {
  // With a resolution of 1, X values 0 and 0.8 tie, and so do 0.8 and 1.6, yet 0 still comes
  // before 1.6.
  if (int c = OrderWithin(a.m_x, b.m_x, resolution)) return c;
  if (int c = OrderWithin(a.m_y, b.m_y, resolution)) return c;
  // NaN ties only with NaN, so an empty record gets this far only against another empty one, and
  // their attributes are not looked at.
  if (!awarenessA || g_IsEmptyRecord(a) || g_IsEmptyRecord(b)) return 0;
  return AttributesOf(a, awarenessA).Compare(AttributesOf(b, awarenessB), false);
}

bool g_PointRecordsEqual(const _WKSPointVA& a, LONG awarenessA, const _WKSPointVA& b, LONG awarenessB) {
  const bool ea = g_IsEmptyRecord(a), eb = g_IsEmptyRecord(b);
  if (ea || eb) return ea == eb;
  const double d = std::fabs(a.m_x - b.m_x) + std::fabs(a.m_y - b.m_y);
  const double t = GetGlobals()->xyTolerance;
  // The offsets are added: under a tolerance of 0.001, 0.0006 in X and 0.0006 in Y make 0.0012 and
  // the points differ. The negated test also refuses a NaN sum.
  if (!(d <= (std::isnan(t) ? 0.0 : t))) return false;
  return AttributesOf(a, awarenessA).IsEqual(AttributesOf(b, awarenessB));
}

void g_SortPointRecords(std::vector<IndexedPointRecord>& points, LONG awareness) {
  std::sort(points.begin(), points.end(), [awareness](const IndexedPointRecord& a, const IndexedPointRecord& b) {
    const int c = g_ComparePointRecords(a.point, b.point, awareness);
    // std::sort is not stable, so the index has to settle ties.
    return c != 0 ? c < 0 : a.index < b.index;
  });
}

double g_XYResolutionOf(ISpatialReference* sr) {
  ComPtr<ISpatialReferenceResolution> resolution;
  if (!sr || FAILED(resolution.QueryFrom(sr))) return 0;
  double v = 0;
  if (FAILED(resolution->get_XYResolution(VARIANT_FALSE, &v)) || std::isnan(v)) return 0;
  return v;
}

}  // namespace KOVA
