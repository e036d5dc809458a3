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

namespace {

// A latitude beyond this share of a half turn (89.9 degrees) is clamped.
constexpr double c_clampFactor = 0.49944444444444447;
// The pole, as a share of a half turn.
constexpr double c_poleFactor = 0.5;
// Points this close to the window's centre (a share of a half turn: 10 degrees) are never
// moved to the other side.
constexpr double c_sideToleranceFactor = 0.05555555555555555;

// Sets the thread's left-longitude working value for one call when none is in force, and puts
// NaN back at the end: a later call on the thread must not inherit this call's window.
class LongitudeWindowScope {
 public:
  explicit LongitudeWindowScope(ThreadGlobals* globals) : m_globals(globals) {}
  ~LongitudeWindowScope() {
    if (m_set) m_globals->projectionLongitudeShift = NumericConstants::TheNaN;
  }
  LongitudeWindowScope(const LongitudeWindowScope&) = delete;
  LongitudeWindowScope& operator=(const LongitudeWindowScope&) = delete;

  // The window's left longitude: the one in force, else the source system's.
  double Left(IGeographicCoordinateSystem2* source) {
    if (std::isnan(m_globals->projectionLongitudeShift)) {
      double left = NumericConstants::TheNaN;
      if (FAILED(source->get_LeftLongitude(VARIANT_FALSE, &left))) left = NumericConstants::TheNaN;
      if (std::isnan(left)) return left;
      m_globals->projectionLongitudeShift = left;
      m_set = true;
    }
    return m_globals->projectionLongitudeShift;
  }

 private:
  ThreadGlobals* m_globals;
  bool m_set = false;
};

// A SAFEARRAY's data opened for the call and closed on every way out.
class ArrayAccess {
 public:
  ArrayAccess() = default;
  ~ArrayAccess() {
    if (m_array && m_data) SafeArrayUnaccessData(m_array);
  }
  ArrayAccess(const ArrayAccess&) = delete;
  ArrayAccess& operator=(const ArrayAccess&) = delete;

  HRESULT Open(SAFEARRAY* array) {
    m_array = array;
    if (FAILED(SafeArrayAccessData(array, &m_data)) || !m_data) {
      m_data = nullptr;
      return E_INVALIDARG;
    }
    return S_OK;
  }
  void* Data() const { return m_data; }

 private:
  SAFEARRAY* m_array = nullptr;
  void* m_data = nullptr;
};

// Element count of a one-dimensional array of the element type, or -1 when it is not one.
int64_t ElementCount(SAFEARRAY* array, VARTYPE type, ULONG size) {
  if (SafeArrayGetDim(array) != 1) return -1;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &vt)) || vt != type) return -1;
  if (SafeArrayGetElemsize(array) != size) return -1;
  LONG low = 0, high = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &low)) || FAILED(SafeArrayGetUBound(array, 1, &high))) return -1;
  const int64_t n = int64_t{high} - int64_t{low} + 1;
  return n < 0 ? -1 : n;
}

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
    const double E = (C * 180.0 / S + D) * H / 180.0;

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

    if (haveParams && std::fabs(E) > B) {
      if (E >= 0) {
        for (size_t i = 0; i < n; ++i)
          if (work[2 * i] < E - H) work[2 * i] += 2 * H;
      } else {
        for (size_t i = 0; i < n; ++i)
          if (work[2 * i] > E + H) work[2 * i] -= 2 * H;
      }
    }

    if (keepSides || clamping) {
      const double sideTolerance = H * c_sideToleranceFactor;
      const double pole = c_poleFactor * H;
      size_t k = 0;
      for (size_t i = 0; i < n; ++i) {
        double& lon = work[2 * i];
        double& lat = work[2 * i + 1];
        if (keepSides) {
          const double d = lon - E;
          if (std::fabs(d) > sideTolerance && (d > 0) != east.Test(i)) lon -= std::copysign(2 * H, d);
        }
        if (clamping && clamped.Test(i)) {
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
HRESULT GeoTransformation::TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation);
}
HRESULT GeoTransformation::TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation);
}
HRESULT GeoTransformation::TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation);
}
HRESULT GeoTransformation::TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation);
}
HRESULT GeoTransformation::TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation);
}
HRESULT GeoTransformation::TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation);
}
HRESULT GeoTransformation::TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation);
}

namespace {

// The checks of the SAFEARRAY forms, then the pointer form (called through the object, so that
// a class's override applies). Points take n / 2 pairs of the input's n elements.
template <class In, class Out, class Call>
HRESULT ArrayForm(GeoTransformation* self, SAFEARRAY** in, SAFEARRAY** out, bool points, Call&& call) {
  if (!in || !out || !*in || !*out) return self->Error(E_POINTER, VX_MSG_GT_POINTS_MISSING, 0, IID_ITransformationGEN);
  constexpr VARTYPE inType = std::is_same_v<In, double> ? VT_R8 : VT_I4;
  constexpr VARTYPE outType = std::is_same_v<Out, double> ? VT_R8 : VT_I4;
  const int64_t n = ElementCount(*in, inType, sizeof(In));
  const int64_t m = ElementCount(*out, outType, sizeof(Out));
  if (n < 0 || m < 0) return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_TYPE, 0, IID_ITransformationGEN);
  if (n > m) return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_SHORT, 0, IID_ITransformationGEN);
  const int64_t count = points ? n / 2 : n;
  if (count > std::numeric_limits<LONG>::max())
    return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_TYPE, 0, IID_ITransformationGEN);
  ArrayAccess inData, outData;
  if (FAILED(inData.Open(*in)) || FAILED(outData.Open(*out)))
    return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_TYPE, 0, IID_ITransformationGEN);
  return call(static_cast<LONG>(count), static_cast<In*>(inData.Data()), static_cast<Out*>(outData.Data()));
}

}  // namespace

#define VX_GT_ARRAY_FORM(Name, In, Out, Points)                                                         \
  HRESULT GeoTransformation::Name(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) { \
    return ArrayForm<In, Out>(this, in, out, Points, [&](LONG count, In* a, Out* b) {                  \
      return this->Name(direction, count, a, b);                                                       \
    });                                                                                                 \
  }

VX_GT_ARRAY_FORM(TransformMeasuresFF, double, double, false)
VX_GT_ARRAY_FORM(TransformMeasuresFI, double, LONG, false)
VX_GT_ARRAY_FORM(TransformMeasuresIF, LONG, double, false)
VX_GT_ARRAY_FORM(TransformMeasuresII, LONG, LONG, false)
VX_GT_ARRAY_FORM(TransformPointsFF, double, double, true)
VX_GT_ARRAY_FORM(TransformPointsFI, double, LONG, true)
VX_GT_ARRAY_FORM(TransformPointsIF, LONG, double, true)
VX_GT_ARRAY_FORM(TransformPointsII, LONG, LONG, true)
#undef VX_GT_ARRAY_FORM
