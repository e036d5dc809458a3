// The generalization of a path of plain line records, from the records: the kernel keeps the
// vertices, and the lines between them are written as records, with no object each. The
// values at each kept vertex are the ones its line's object would interpolate there (the
// attribute rule of the segments, within the geometry's Z and M tolerances); in 3D the Z is
// the vertex's own, as the objects' way puts it.
#include <algorithm>
#include <limits>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/Generalize.h"

namespace KOVA {

namespace {

constexpr LONG c_ZMAwareness = 0xC0;
// The output cap of the objects' way: this many lines per segment plus a margin. A run of lines
// keeps at most one place a vertex, so it never meets the cap; it is passed on all the same.
constexpr LONG c_LinesPerSegmentCap = 100;
constexpr LONG c_LinesMarginCap = 1000;

}  // namespace

HRESULT PathBase::GeneralizeLineRecords(double maxAllowableOffset, bool threeD) {
  const uint8_t awareness = Awareness();
  if (threeD && !(awareness & PolyCore::c_AwareZ)) return S_FALSE;
  const PolyCore::PartView view = m_store.PlainView();
  if (!m_store.Specials().empty() || !PolyCore::GeneralizesFromRecords(view, threeD)) return S_FALSE;
  ToleranceScope scope(m_spatialReference, false, awareness & c_ZMAwareness);
  const LONG n = SegmentCount();
  const LONGLONG limit64 = static_cast<LONGLONG>(c_LinesPerSegmentCap) * n + c_LinesMarginCap;
  const LONG limit = static_cast<LONG>(std::min<LONGLONG>(limit64, std::numeric_limits<LONG>::max()));
  std::vector<DouglasRec> places;
  const LONG lines = PolyCore::GeneralizeLines(view, maxAllowableOffset, limit, threeD, places);
  if (lines < 0) return S_FALSE;
  if (lines == 0) {
    SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPath);
  }

  const double none = NumericConstants::TheNaN;
  std::vector<PolyCore::EndAttributes> values(places.size(), PolyCore::EndAttributes{none, none, 0});
  const uint8_t supported = static_cast<uint8_t>(awareness & PolyCore::c_AwareAll);
  if (supported) {
    for (size_t k = 0; k < places.size(); ++k) {
      const DouglasRec& place = places[k];
      const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(m_store, static_cast<size_t>(place.segment));
      const SegmentAttributes line(PointAttributes{v.z[0], v.m[0], v.id[0], supported},
                                   PointAttributes{v.z[1], v.m[1], v.id[1], supported});
      PointAttributes at = PointAttributes::Empty();
      line.InterpolateAttributes(place.parameter, true, at);
      values[k] = PolyCore::EndAttributes{threeD ? place.z : at.z, at.m, at.id};
    }
  }
  PolyCore::ReplaceByPlaceLines(m_store, places, values.data());
  InvalThis(geometryInvalAll);
  return S_OK;
}

}  // namespace KOVA
