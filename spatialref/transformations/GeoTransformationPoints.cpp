// Point transformation of a single geographic transformation: the engine moves the points
// between the datums, and two repairs that the engine does not care about are made around it:
// latitudes within a tenth of a degree of a pole go through the engine just short of it and get
// their excess back afterwards, and points keep their side of the longitude window's centre.
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "framework/BitSet.h"
#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/transformations/GeoTransformation.h"
#include "spatialref/transformations/LongitudeWindow.h"
#include "spatialref/transformations/TransformationArrays.h"

namespace KOVA {

namespace {

// A latitude beyond this share of a half turn (89.9 degrees) is clamped.
constexpr double c_clampFactor = 0.49944444444444447;
// The pole, as a share of a half turn.
constexpr double c_poleFactor = 0.5;

}  // namespace

HRESULT GeoTransformation::TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) {
  if (count < 0) return Error(E_INVALIDARG, VX_MSG_GT_NEGATIVE_COUNT, 0, IID_ITransformation);
  if (count == 0) return S_OK;
  if (!in || !out) return Error(E_POINTER, VX_MSG_GT_POINTS_MISSING, 0, IID_ITransformation);
  if (!m_definition) return Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, IID_ITransformation);
  return vxGuard(this, IID_ITransformation, [&]() -> HRESULT {
    // A grid that is missing or parameters the arithmetic refuses fail here, before any point
    // is touched.
    if (!m_constantsLoaded) {
      int status = qv_geogtran_load_constants(m_definition);
      if (status < 0) return EngineFailure(status, IID_ITransformation);
      m_constantsLoaded = true;
    }
    if (!m_fromGCS) UpdateSpatialReferences();

    const bool forward = direction == kovaTransformForward;
    ComPtr<IGeographicCoordinateSystem2> source, target;
    source.QueryFrom(forward ? m_fromGCS : m_toGCS);
    target.QueryFrom(forward ? m_toGCS : m_fromGCS);
    // Without both systems there is no window and no half turn: the engine alone answers.
    const bool systems = source && target;
    double S = NumericConstants::TheNaN, H = NumericConstants::TheNaN, B = NumericConstants::TheNaN;
    double unused = 0;
    if (systems && (FAILED(source->GetGCSParams(&S, &unused)) || FAILED(target->GetGCSParams(&H, &B)))) {
      S = H = B = NumericConstants::TheNaN;
    }
    const bool haveParams = systems && !std::isnan(S) && !std::isnan(H) && S != 0;

    ThreadGlobals* globals = GetGlobals();
    const bool keepSides = haveParams && m_sideKeeping && m_fromGCS;
    const bool clamping = haveParams && m_poleClamping && globals->projectionNearPole;

    LongitudeWindowScope window(globals);
    const double left = haveParams ? window.Left(source.Get()) : NumericConstants::TheNaN;
    const double clampLatitude = c_clampFactor * S;
    double D = 0;
    if (FAILED(get_PrimeMeridianDelta(&D)) || std::isnan(D)) D = 0;
    if (!forward) D = -D;
    const double C = left + S;
    const double E = vxWindowCentre(C, S, D, H);

    // The engine works in place. With another output array the points are moved in a copy, so
    // that a failure leaves the output as it was.
    const size_t n = static_cast<size_t>(count);
    std::vector<double> scratch;
    double* work = out;
    if (in != out) {
      scratch.assign(in, in + 2 * n);
      work = scratch.data();
    }

    KOVA::BitSet east(keepSides ? n : 0), clamped(clamping ? n : 0);
    std::vector<double> originals;  // latitudes of the clamped points, in point order
    if (keepSides || clamping) {
      for (size_t i = 0; i < n; ++i) {
        double& lon = work[2 * i];
        double& lat = work[2 * i + 1];
        if (keepSides && lon > C) east.Set(i);
        if (clamping && std::fabs(lat) - clampLatitude > 0) {
          originals.push_back(lat);
          lat = std::copysign(clampLatitude, lat);
          clamped.Set(i);
        }
      }
    }

    auto* points = reinterpret_cast<qv_point_t*>(work);
    const int moved = forward ? qv_geog1_to_geog2(m_definition, count, points, 0)
                              : qv_geog2_to_geog1(m_definition, count, points, 0);
    if (moved < 0) {
      // The engine changed nothing; undo the clamps of an in-place call.
      size_t k = 0;
      for (size_t i = 0; clamping && i < n; ++i)
        if (clamped.Test(i)) work[2 * i + 1] = originals[k++];
      return EngineFailure(moved, IID_ITransformation);
    }

    if (haveParams) vxRecentreLongitudes(work, n, E, H, B);
    if (keepSides) vxKeepSides(work, n, E, H, east);
    if (clamping) {
      const double pole = c_poleFactor * H;
      size_t k = 0;
      for (size_t i = 0; i < n; ++i) {
        double& lat = work[2 * i + 1];
        if (clamped.Test(i)) {
          const double original = originals[k++];
          // The excess in source units, given back in target units unchanged.
          const double excess = std::copysign(std::fabs(original) - clampLatitude, original);
          const double v = lat + excess;
          lat = v > pole ? pole : (v < -pole ? -pole : v);
        }
      }
    }

    if (work != out) std::memcpy(out, work, 2 * n * sizeof(double));
    return S_OK;
  });
}

// Integer and mixed point arrays and measures are not transformed by datum transformations.
VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED(GeoTransformation)
VX_DEFINE_TRANSFORMATION_ARRAY_FORMS(GeoTransformation)

}  // namespace KOVA
