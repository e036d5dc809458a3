// Moves, transformations, projection and snapping of the multipatch. Every operation copies
// the values it changes out of the buffer (whose sections lie on 4-byte boundaries), changes
// the copies with one call of the transformation, projection or grid, and writes them back
// into memory of the multipatch's own only when that call succeeded: refused arguments, failed
// transformations and lost projections leave the multipatch, and an attached caller's memory,
// as they were.
#include "geometry3d/multipatch/MultiPatchTransform.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/core/MatrixTransformation3D.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/PointTransform.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace MultiPatchFormat {

namespace {

using Shape::DoubleAt;
using Shape::ReadNoData;

void PutDouble(BYTE* p, double v) { std::memcpy(p, &v, 8); }

}  // namespace

void TurnNormals(const LinearPart& linear, size_t count, double* normals) {
  const auto& a = linear.a;
  // Cofactors: c[r][k] = (-1)^(r+k) minor(r, k); A^-T = c / det.
  double c[3][3];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      c[r][k] = a[r1][k1] * a[r2][k2] - a[r1][k2] * a[r2][k1];
    }
  const double det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  const double sign = det < 0 ? -1.0 : 1.0;
  for (size_t i = 0; i < count; ++i) {
    double* n = normals + 3 * i;
    double t[3];
    for (int r = 0; r < 3; ++r) t[r] = sign * (c[r][0] * n[0] + c[r][1] * n[1] + c[r][2] * n[2]);
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (!(length > 0) || !std::isfinite(length)) continue;
    for (int r = 0; r < 3; ++r) n[r] = t[r] / length;
  }
}

void MultiPatchBuffer::GatherXY(double* xy) const {
  if (m_base && m_l.points > 0) std::memcpy(xy, m_base + m_l.xy, 16 * static_cast<size_t>(m_l.points));
}

void MultiPatchBuffer::GatherXYZ(double* xyz) const {
  if (!m_base) return;
  for (int32_t i = 0; i < m_l.points; ++i) {
    const uint64_t k = static_cast<uint64_t>(i);
    xyz[3 * k] = DoubleAt(m_base + m_l.xy + 16 * k);
    xyz[3 * k + 1] = DoubleAt(m_base + m_l.xy + 16 * k + 8);
    xyz[3 * k + 2] = ReadNoData(DoubleAt(m_base + m_l.zs + 8 * k));
  }
}

void MultiPatchBuffer::GatherMs(double* ms) const {
  if (!m_base) return;
  for (int32_t i = 0; i < m_l.mCount; ++i) ms[i] = ReadNoData(DoubleAt(m_base + m_l.ms + 8 * static_cast<uint64_t>(i)));
}

void MultiPatchBuffer::GatherNormals(double* normals) const {
  if (!m_base) return;
  for (uint64_t i = 0; i < 3 * static_cast<uint64_t>(m_l.normalCount); ++i) {
    float f;
    std::memcpy(&f, m_base + m_l.normals + 4 * i, 4);
    normals[i] = f;
  }
}

bool MultiPatchBuffer::ScatterXY(const double* xy) {
  if (!MakeOwn()) return false;
  if (m_base && m_l.points > 0) std::memcpy(m_base + m_l.xy, xy, 16 * static_cast<size_t>(m_l.points));
  return true;
}

bool MultiPatchBuffer::ScatterXYZ(const double* xyz) {
  if (!MakeOwn()) return false;
  if (!m_base) return true;
  for (int32_t i = 0; i < m_l.points; ++i) {
    const uint64_t k = static_cast<uint64_t>(i);
    PutDouble(m_base + m_l.xy + 16 * k, xyz[3 * k]);
    PutDouble(m_base + m_l.xy + 16 * k + 8, xyz[3 * k + 1]);
    PutDouble(m_base + m_l.zs + 8 * k, xyz[3 * k + 2]);
  }
  return true;
}

bool MultiPatchBuffer::ScatterMs(const double* ms) {
  if (!MakeOwn()) return false;
  if (!m_base) return true;
  for (int32_t i = 0; i < m_l.mCount; ++i) PutDouble(m_base + m_l.ms + 8 * static_cast<uint64_t>(i), ms[i]);
  return true;
}

bool MultiPatchBuffer::ScatterNormals(const double* normals) {
  if (!MakeOwn()) return false;
  if (!m_base) return true;
  for (uint64_t i = 0; i < 3 * static_cast<uint64_t>(m_l.normalCount); ++i) {
    const float f = static_cast<float>(normals[i]);
    std::memcpy(m_base + m_l.normals + 4 * i, &f, 4);
  }
  return true;
}

bool MultiPatchBuffer::Translate(double dx, double dy, double dz) {
  if (!MakeOwn()) return false;
  if (!m_base) return true;
  for (int32_t i = 0; i < m_l.points; ++i) {
    const uint64_t k = static_cast<uint64_t>(i);
    BYTE* p = m_base + m_l.xy + 16 * k;
    PutDouble(p, DoubleAt(p) + dx);
    PutDouble(p + 8, DoubleAt(p + 8) + dy);
    BYTE* z = m_base + m_l.zs + 8 * k;
    PutDouble(z, ReadNoData(DoubleAt(z)) + dz);
  }
  m_env = {m_env.XMin + dx, m_env.YMin + dy, m_env.XMax + dx, m_env.YMax + dy};
  m_zMin += dz;
  m_zMax += dz;
  return true;
}

void MultiPatchBuffer::RecomputeRanges() {
  if (!m_base || m_l.points == 0) return;
  const double nan = c_WKSNaN;
  m_env = {nan, nan, nan, nan};
  m_zMin = m_zMax = nan;
  for (int32_t i = 0; i < m_l.points; ++i) {
    const uint64_t k = static_cast<uint64_t>(i);
    const double x = DoubleAt(m_base + m_l.xy + 16 * k), y = DoubleAt(m_base + m_l.xy + 16 * k + 8);
    if (!std::isnan(x) && !std::isnan(y)) {
      if (std::isnan(m_env.XMin)) {
        m_env = {x, y, x, y};
      } else {
        m_env.XMin = std::fmin(m_env.XMin, x);
        m_env.YMin = std::fmin(m_env.YMin, y);
        m_env.XMax = std::fmax(m_env.XMax, x);
        m_env.YMax = std::fmax(m_env.YMax, y);
      }
    }
    const double z = ReadNoData(DoubleAt(m_base + m_l.zs + 8 * k));
    // fmin and fmax pass over a NaN side.
    m_zMin = std::fmin(m_zMin, z);
    m_zMax = std::fmax(m_zMax, z);
  }
  if (m_l.mCount > 0) {
    m_mMin = m_mMax = nan;
    for (int32_t i = 0; i < m_l.mCount; ++i) {
      const double m = ReadNoData(DoubleAt(m_base + m_l.ms + 8 * static_cast<uint64_t>(i)));
      m_mMin = std::fmin(m_mMin, m);
      m_mMax = std::fmax(m_mMax, m);
    }
  }
}

}  // namespace MultiPatchFormat

namespace {

enum : unsigned short {
  c_msgMoveX = 371,
  c_msgMoveY = 372,
  c_msgMoveZ = 373,
  c_msgNotATransformation = 374,
  c_msgRotationAxis = 327,
  c_msgNotFinite = 329,
  c_msgVertexNotProjected = 60570,
};

bool AnyNaN(std::initializer_list<double> values) {
  for (double v : values)
    if (std::isnan(v)) return true;
  return false;
}

// A copy of the footprint that follows the vertices through an affine change of the plane
// (the shadow of moved triangles is the moved shadow); null when there is none to carry or the
// change does not take. The footprint itself is never changed: another owner may hold it.
template <class F>
ComPtr<IGeometry> CarriedFootprint(IGeometry* footprint, F&& change) {
  if (!footprint) return {};
  ComPtr<IClone> source, copy;
  ComPtr<ITransform2D> moved;
  if (FAILED(source.QueryFrom(footprint)) || FAILED(source->Clone(copy.Address())) || !copy ||
      FAILED(moved.QueryFrom(copy.Get())) || change(moved.Get()) != S_OK)
    return {};
  ComPtr<IGeometry> g;
  g.QueryFrom(copy.Get());
  return g;
}

// The linear part of t in the direction, read from the images of the origin and the three
// unit vectors. False when t does not transform them.
bool ProbeLinear(ITransformation* t, kovaTransformDirection direction, MultiPatchFormat::LinearPart& linear) {
  double p[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (t->TransformPointsFF(direction, 4, p, p) != S_OK) return false;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) linear.a[r][c] = p[3 * (c + 1) + r] - p[r];
  return true;
}

// An XY map of the form (x, y) -> (a x + b y + c, d x + e y + f), applied to pairs.
class PlanarAffine final : public ITransformation {
 public:
  PlanarAffine(double a, double b, double c, double d, double e, double f) : m_{a, b, c, d, e, f} {}
  PlanarAffine(const PlanarAffine&) = delete;
  PlanarAffine& operator=(const PlanarAffine&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation)) {
      *object = static_cast<ITransformation*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  // Forward only: the multipatch applies it forward.
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override {
    if (direction != kovaTransformForward) return E_NOTIMPL;
    if (count > 0 && (!in || !out)) return E_POINTER;
    for (LONG i = 0; i < count; ++i) {
      const double x = in[2 * i], y = in[2 * i + 1];
      out[2 * i] = m_[0] * x + m_[1] * y + m_[2];
      out[2 * i + 1] = m_[3] * x + m_[4] * y + m_[5];
    }
    return S_OK;
  }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }

 private:
  double m_[6];
};

}  // namespace

// ---- ITransform2D --------------------------------------------------------------------------

HRESULT MultiPatch::Move(double dx, double dy) { return Move3D(dx, dy, 0); }

HRESULT MultiPatch::MoveVector(ILine* vector) {
  WKSPoint d{};
  HRESULT hr = g_LineMoveVector(this, m_sr, vector, &d);
  return hr == S_OK ? Move(d.X, d.Y) : hr;
}

HRESULT MultiPatch::Scale(IPoint* origin, double sx, double sy) {
  if (!origin) return E_POINTER;
  WKSPointZ o;
  HRESULT hr = g_LocalPoint(m_sr, origin, o);
  if (FAILED(hr)) return hr;
  // An empty origin would carry NaN into every vertex.
  if (AnyNaN({o.X, o.Y, sx, sy})) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ITransform2D);
  PlanarAffine t(sx, 0, o.X - sx * o.X, 0, sy, o.Y - sy * o.Y);
  return TransformPlane(kovaTransformForward, &t, true);
}

HRESULT MultiPatch::Rotate(IPoint* origin, double angle) {
  if (!origin) return E_POINTER;
  WKSPointZ o;
  HRESULT hr = g_LocalPoint(m_sr, origin, o);
  if (FAILED(hr)) return hr;
  if (AnyNaN({o.X, o.Y, angle})) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ITransform2D);
  const double c = std::cos(angle), s = std::sin(angle);
  PlanarAffine t(c, -s, o.X - c * o.X + s * o.Y, s, c, o.Y - s * o.X - c * o.Y);
  return TransformPlane(kovaTransformForward, &t, true);
}

// The XY points go through the transformation in one call; Zs, Ms, normals and texture
// coordinates stay. A geographic transformation moves longitudes and latitudes: a multipatch
// in a projected system goes to its geographic system first, and takes the reference the
// transformation leaves the points in.
HRESULT MultiPatch::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  ComPtr<IUnknown> affine;
  const bool isAffine = SUCCEEDED(transformation->QueryInterface(IID_IAffineTransformation2D, affine.VoidAddress()));
  return TransformPlane(direction, transformation, isAffine);
}

HRESULT MultiPatch::TransformPlane(kovaTransformDirection direction, ITransformation* transformation, bool affine) {
  PointTransformEnds ends;
  g_PointTransformEnds(direction, transformation, &ends);
  if (ends.geographic) {
    if (!m_sr && ends.input) putref_SpatialReference(ends.input.Get());
    ComPtr<ISpatialReference> gcs = g_GeographicPartOf(m_sr);
    if (gcs) {
      HRESULT hr = Project(gcs.Get());
      if (FAILED(hr)) return hr;
    }
  }
  ComPtr<ITransformation> adapted;
  HRESULT hr = g_PointTransformFor(transformation, m_sr, &adapted);
  if (FAILED(hr)) return hr;
  const LONG n = m_buffer.Sections().points;
  if (n > 0) {
    hr = vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
      std::vector<double> xy(2 * static_cast<size_t>(n));
      m_buffer.GatherXY(xy.data());
      HRESULT thr = adapted->TransformPointsFF(direction, n, xy.data(), xy.data());
      if (thr != S_OK) return FAILED(thr) ? thr : E_FAIL;
      if (!m_buffer.ScatterXY(xy.data())) return E_OUTOFMEMORY;
      m_buffer.RecomputeRanges();
      return S_OK;
    });
    if (FAILED(hr)) return hr;
  }
  if (ends.output) putref_SpatialReference(ends.output.Get());
  ComPtr<IGeometry> footprint;
  if (affine && !ends.geographic)
    footprint = CarriedFootprint(m_footprint.Get(),
                                 [&](ITransform2D* f) { return f->Transform(direction, adapted.Get()); });
  Changed();
  m_footprint = footprint;
  return S_OK;
}

// ---- ITransform3D --------------------------------------------------------------------------

HRESULT MultiPatch::Move3D(double dx, double dy, double dz) {
  if (std::isnan(dx)) return Error(E_INVALIDARG, c_msgMoveX, 0, IID_ITransform3D);
  if (std::isnan(dy)) return Error(E_INVALIDARG, c_msgMoveY, 0, IID_ITransform3D);
  if (std::isnan(dz)) return Error(E_INVALIDARG, c_msgMoveZ, 0, IID_ITransform3D);
  if (m_buffer.Sections().points == 0) return S_OK;
  if (!m_buffer.Translate(dx, dy, dz)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_ITransform3D);
  ComPtr<IGeometry> footprint = CarriedFootprint(m_footprint.Get(), [&](ITransform2D* f) { return f->Move(dx, dy); });
  Changed();
  m_footprint = footprint;
  return S_OK;
}

HRESULT MultiPatch::MoveVector3D(IVector3D* vector) {
  if (!vector) return E_POINTER;
  double dx = c_WKSNaN, dy = c_WKSNaN, dz = c_WKSNaN;
  vector->QueryComponents(&dx, &dy, &dz);
  return Move3D(dx, dy, dz);
}

HRESULT MultiPatch::Scale3D(IPoint* origin, double sx, double sy, double sz) {
  if (!origin) return E_POINTER;
  WKSPointZ o;
  HRESULT hr = g_LocalPoint(m_sr, origin, o);
  if (FAILED(hr)) return hr;
  if (AnyNaN({o.X, o.Y, o.Z, sx, sy, sz})) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ITransform3D);
  AffineMatrix3D m;
  m.Move(-o.X, -o.Y, -o.Z);
  m.Scale(sx, sy, sz);
  m.Move(o.X, o.Y, o.Z);
  MatrixTransformation3D t(m);
  return Transform3D(kovaTransformForward, static_cast<ITransformation*>(&t));
}

HRESULT MultiPatch::RotateVector3D(IVector3D* axis, double angle) {
  if (!axis) return E_POINTER;
  if (std::isnan(angle)) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ITransform3D);
  AffineMatrix3D m;
  // An empty axis or one without length names no turn.
  if (!g_RotationAboutAxis(axis, angle, m)) return Error(E_INVALIDARG, c_msgRotationAxis, 0, IID_ITransform3D);
  MatrixTransformation3D t(m);
  return Transform3D(kovaTransformForward, static_cast<ITransformation*>(&t));
}

// The vertices go through the transformation in one call. Normals turn with its linear part
// by the inverse transpose (a non-uniform scale tilts a surface's normal the other way than
// its vertices), back at unit length.
HRESULT MultiPatch::Transform3D(kovaTransformDirection direction, IUnknown* transformation) {
  if (!transformation) return E_POINTER;
  ComPtr<ITransformation> t;
  if (FAILED(t.QueryFrom(transformation))) return Error(E_INVALIDARG, c_msgNotATransformation, 0, IID_ITransform3D);
  const LONG n = m_buffer.Sections().points;
  if (n == 0) return S_OK;
  HRESULT hr = vxGuard(this, IID_ITransform3D, [&]() -> HRESULT {
    std::vector<double> xyz(3 * static_cast<size_t>(n));
    m_buffer.GatherXYZ(xyz.data());
    HRESULT thr = t->TransformPointsFF(direction, n, xyz.data(), xyz.data());
    // S_FALSE: no inverse for a reverse transformation, nothing written.
    if (thr != S_OK) return FAILED(thr) ? thr : VX_E_TRANSFORM_UNSUPPORTED;
    const size_t normals = static_cast<size_t>(m_buffer.Sections().normalCount);
    std::vector<double> turned(3 * normals);
    if (normals > 0) {
      MultiPatchFormat::LinearPart linear;
      if (!ProbeLinear(t.Get(), direction, linear)) return VX_E_TRANSFORM_UNSUPPORTED;
      m_buffer.GatherNormals(turned.data());
      MultiPatchFormat::TurnNormals(linear, normals, turned.data());
    }
    // The normals first: both writes are in memory of the multipatch's own once one is.
    if ((normals > 0 && !m_buffer.ScatterNormals(turned.data())) || !m_buffer.ScatterXYZ(xyz.data()))
      return E_OUTOFMEMORY;
    m_buffer.RecomputeRanges();
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  Changed();
  return S_OK;
}

// ---- Projection and snapping ---------------------------------------------------------------

HRESULT MultiPatch::Project(ISpatialReference* sr) { return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, 7); }
HRESULT MultiPatch::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                              VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) {
  return ProjectEx5(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation, 7);
}
HRESULT MultiPatch::Project5(ISpatialReference* sr, LONG hint) {
  return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, hint);
}

// The XY points go through the environment's point projection in one call; Zs, Ms and
// normals are not projected. A vertex the projection loses fails the whole projection: the
// multipatch keeps its coordinates and its spatial reference.
HRESULT MultiPatch::ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                               VARIANT_BOOL, double, double, LONG hint) {
  const LONG n = m_buffer.Sections().points;
  const bool moves = hint != 16 && n > 0 && m_sr && sr && m_sr != sr &&
                     !g_SpatialReferencesAreEqual(m_sr, sr, true, false);
  if (moves) {
    ComPtr<ITransformation> t;
    if (transformation) t.QueryFrom(transformation);
    HRESULT hr = vxGuard(this, IID_IGeometry5, [&]() -> HRESULT {
      std::vector<WKSPoint> xy(static_cast<size_t>(n));
      m_buffer.GatherXY(reinterpret_cast<double*>(xy.data()));
      const LONG kept =
          GeometryEnvironmentStatics::s_ProjectWKSPoints(m_sr, sr, direction, t.Get(), n, xy.data(), hint, true);
      bool whole = kept == n;
      for (const WKSPoint& p : xy) whole = whole && std::isfinite(p.X) && std::isfinite(p.Y);
      if (!whole) return Error(VX_E_POINT_LOST_IN_PROJECTION, c_msgVertexNotProjected, 0, IID_IGeometry5);
      if (!m_buffer.ScatterXY(reinterpret_cast<const double*>(xy.data()))) return E_OUTOFMEMORY;
      m_buffer.RecomputeRanges();
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    Changed();
  }
  return putref_SpatialReference(sr);
}

// XY, Zs and Ms snap to the reference's grids in one call. Stored no-data Ms are NaN to the
// grid, as to every reader.
HRESULT MultiPatch::SnapToSpatialReference() {
  if (!UsesPrecision(m_sr, false)) return S_OK;
  ComPtr<ISpatialReference2> sr;
  if (FAILED(sr.QueryFrom(m_sr))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  const LONG n = m_buffer.Sections().points;
  if (n == 0) return S_OK;
  HRESULT hr = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    const size_t N = static_cast<size_t>(n);
    std::vector<double> xyz(3 * N), zs(N), ms(static_cast<size_t>(m_buffer.Sections().mCount));
    std::vector<WKSPoint> xy(N);
    m_buffer.GatherXYZ(xyz.data());
    m_buffer.GatherMs(ms.data());
    for (size_t i = 0; i < N; ++i) {
      xy[i] = {xyz[3 * i], xyz[3 * i + 1]};
      zs[i] = xyz[3 * i + 2];
    }
    const bool withMs = ms.size() == N;
    if (FAILED(sr->ApplyPrecision(n, xy.data(), withMs ? ms.data() : nullptr, zs.data())))
      return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
    for (size_t i = 0; i < N; ++i) {
      xyz[3 * i] = xy[i].X;
      xyz[3 * i + 1] = xy[i].Y;
      xyz[3 * i + 2] = zs[i];
    }
    if (!m_buffer.ScatterXYZ(xyz.data()) || (withMs && !m_buffer.ScatterMs(ms.data()))) return E_OUTOFMEMORY;
    m_buffer.RecomputeRanges();
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  Changed();
  return S_OK;
}

}  // namespace KOVA
