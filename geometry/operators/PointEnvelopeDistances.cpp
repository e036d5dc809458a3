// Distances in which each operand is a point, an envelope or a single segment.
#include <cmath>
#include <optional>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PairOperands.h"
#include "kernel/Vector3D.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgNotZAware = 267;

// A 3D distance needs Zs on both sides: without them it would be NaN, which is no answer.
HRESULT RequireZ(IGeometry* a, IGeometry* b) {
  if (g_IsZAware(a) && g_IsZAware(b)) return S_OK;
  return s_Error(L"kovaGeometry.GeometryEnvironment", L"vexa.hlp", VX_E_NOT_Z_AWARE, c_msgNotZAware, 0,
                 IID_IProximityOperator3D);
}

// The gap between two boxes in space (0 when they meet).
double BoxGap(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  const double dx = std::fmax(0.0, std::fmax(b.XMin - a.XMax, a.XMin - b.XMax));
  const double dy = std::fmax(0.0, std::fmax(b.YMin - a.YMax, a.YMin - b.YMax));
  const double dz = std::fmax(0.0, std::fmax(b.ZMin - a.ZMax, a.ZMin - b.ZMax));
  return std::hypot(dx, dy, dz);
}

bool HasElliptic(SegmentRef a) { return a.kind == SegKind::Elliptic; }

}  // namespace

namespace PairKernels {

HRESULT DistancePtPt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer) {
  if (is3D) {
    HRESULT hr = RequireZ(a, b);
    if (FAILED(hr)) return hr;
  }
  ToleranceScope scope(a, b, is3D ? kovaAttrZ : 0, answer.first, answer.second);
  const WKSPointZ p = g_ReadPairPoint(a, is3D, answer.first), q = g_ReadPairPoint(b, is3D, answer.second);
  answer.distance = is3D ? WKS::Norm(WKS::Sub(p, q), 2) : WKS::Norm(WKS::Sub(XYOf(p), XYOf(q)), 2);
  return S_OK;
}

HRESULT DistancePtEnv(IGeometry* point, IGeometry* envelope, bool is3D, PairAnswer& answer) {
  if (is3D) {
    HRESULT hr = RequireZ(point, envelope);
    if (FAILED(hr)) return hr;
  }
  ToleranceScope scope(point, envelope, false, is3D ? kovaAttrZ : 0, false);
  const WKSPointZ p = g_ReadPairPoint(point, is3D);
  const WKSEnvelopeZ e = g_ReadPairEnvelope(envelope, is3D);
  answer.distance = is3D ? BoxGap(e, {p.X, p.Y, p.Z, p.X, p.Y, p.Z}) : WKS::Distance(XYOf(e), XYOf(p));
  return S_OK;
}

HRESULT DistanceEnvEnv(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer) {
  if (is3D) {
    HRESULT hr = RequireZ(a, b);
    if (FAILED(hr)) return hr;
  }
  ToleranceScope scope(a, b, false, is3D ? kovaAttrZ : 0, false);
  const WKSEnvelopeZ x = g_ReadPairEnvelope(a, is3D), y = g_ReadPairEnvelope(b, is3D);
  answer.distance = is3D ? BoxGap(x, y) : WKS::Distance(XYOf(x), XYOf(y));
  return S_OK;
}

HRESULT DistancePtSeg(IGeometry* point, IGeometry* segment, bool is3D, PairAnswer& answer) {
  PairSegment s;
  HRESULT hr = g_ReadPairSegment(segment, is3D, s);
  if (FAILED(hr)) return hr;
  const SegmentRef ref = s.value.ref;
  if (is3D && ref.kind == SegKind::Line) {
    if (FAILED(hr = RequireZ(point, segment))) return hr;
    const WKSPointZ p = g_ReadPairPoint(point, true);
    const Ends& e = ref.AsLine();
    answer.distance = Vector3DKernel::Distance(p, {e.from.X, e.from.Y, s.fromZ}, {e.to.X, e.to.Y, s.toZ}, 0,
                                               MetricEuclidean, nullptr);
    return S_OK;
  }
  const WKSPoint p = XYOf(g_ReadPairPoint(point, false));
  // The scope only where the kernel's arithmetic needs the tolerance of the operands.
  std::optional<ToleranceScope> scope;
  if (HasElliptic(ref)) scope.emplace(point, segment, false, 0, false);
  answer.distance = g_DistancePtSegValue(p, ref);
  return S_OK;
}

HRESULT DistanceEnvSeg(IGeometry* envelope, IGeometry* segment, bool, PairAnswer& answer) {
  PairSegment s;
  HRESULT hr = g_ReadPairSegment(segment, false, s);
  if (FAILED(hr)) return hr;
  const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
  // The scope only where the kernel's arithmetic needs the tolerance of the operands.
  std::optional<ToleranceScope> scope;
  if (HasElliptic(s.value.ref)) scope.emplace(envelope, segment, false, 0, false);
  answer.distance = g_DistanceEnvSegValue(e, s.value.ref);
  return S_OK;
}

HRESULT DistanceSegSeg(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  PairSegment x, y;
  HRESULT hr = g_ReadPairSegment(a, false, x);
  if (SUCCEEDED(hr)) hr = g_ReadPairSegment(b, false, y);
  if (FAILED(hr)) return hr;
  // The scope only where the kernel's arithmetic needs the tolerance of the operands.
  std::optional<ToleranceScope> scope;
  if (HasElliptic(x.value.ref) || HasElliptic(y.value.ref)) scope.emplace(a, b, false, 0, false);
  answer.distance = g_DistanceSegSegValue(x.value.ref, y.value.ref);
  return S_OK;
}

}  // namespace PairKernels
}  // namespace KOVA
