// The path's 2D and 3D transformations and the arithmetic on its vertex attributes. The 2D
// operations let every segment transform itself, so each keeps its kind; the 3D ones other
// than Move3D rebuild the path as lines through the transformed vertices.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "obcore/wks.h"
#include "vexa/transformation.h"

namespace KOVA {

namespace {

// Sets the thread's densify-by-angle switch for a scope and puts the old value back.
class DensifyByAngleScope {
 public:
  DensifyByAngleScope() : m_globals(GetGlobals()), m_saved(m_globals->densifyByAngle) {
    m_globals->densifyByAngle = true;
  }
  ~DensifyByAngleScope() { m_globals->densifyByAngle = m_saved; }
  DensifyByAngleScope(const DensifyByAngleScope&) = delete;
  DensifyByAngleScope& operator=(const DensifyByAngleScope&) = delete;

 private:
  ThreadGlobals* m_globals;
  bool m_saved;
};

// Segments made for the rebuilt path, released unless the path took them.
struct MadeSegments {
  std::vector<ISegment*> segments;
  ~MadeSegments() {
    for (ISegment* s : segments) s->Release();
  }
};

LONG IdFromDouble(double id) { return std::isfinite(id) ? static_cast<LONG>(id) : 0; }

// One vertex of the rebuilt path: the point the transformation moves and the attributes it
// does not touch.
struct Vertices3D {
  std::vector<WKSPointZ> points;
  std::vector<double> ms;
  std::vector<LONG> ids;
  void Add(ISegment* segment, bool atTo) {
    points.push_back(PathBase::QuerySegmentEnd(segment, atTo));
    double from = NumericConstants::TheNaN, to = NumericConstants::TheNaN;
    segment->QueryVertexAttributes(kovaAttrM, &from, &to);
    ms.push_back(atTo ? to : from);
    from = to = 0.0;
    segment->QueryVertexAttributes(kovaAttrPointID, &from, &to);
    ids.push_back(IdFromDouble(atTo ? to : from));
  }
};

}  // namespace

WKSPointZ PathBase::QuerySegmentEnd(ISegment* segment, bool atTo) {
  WKSPoint p;
  if (atTo) {
    segment->QueryWKSToPoint(&p);
  } else {
    segment->QueryWKSFromPoint(&p);
  }
  double from = NumericConstants::TheNaN, to = NumericConstants::TheNaN;
  segment->QueryVertexAttributes(kovaAttrZ, &from, &to);
  return {p.X, p.Y, atTo ? to : from};
}

// The in-place operations below move, map and change the segments through their objects, so
// that whoever shares one sees the change: every slot is promoted first, and nothing changes
// when that runs out of memory.
HRESULT PathBase::Move(double dx, double dy) {
  HRESULT hr = vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    PromoteAll();
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < SegmentCount(); ++i) {
    ITransform2D* t = nullptr;
    if (SUCCEEDED(SegmentAt(i)->QueryInterface(IID_ITransform2D, reinterpret_cast<void**>(&t)))) {
      t->Move(dx, dy);
      t->Release();
    }
  }
  if (IsOnePoint()) {
    double x = 0.0, y = 0.0;
    m_point.QueryCoords(&x, &y);
    m_point.PutCoords(x + dx, y + dy);
  }
  // Lengths and the attribute summary do not change with a shift; the envelope moves along.
  if (m_flags & c_EnvelopeValid) WKS::Move(m_envelope, dx, dy);
  return S_OK;
}

HRESULT PathBase::MoveVector(ILine* line) {
  WKSPoint offset;
  HRESULT hr = g_LineMoveVector(this, m_spatialReference, line, &offset);
  if (FAILED(hr)) return hr;
  return Move(offset.X, offset.Y);
}

HRESULT PathBase::TransformAbout(IPoint* origin, const AffineMatrix& step) {
  if (!origin) return E_POINTER;
  double x = 0.0, y = 0.0;
  origin->QueryCoords(&x, &y);
  AffineMatrix matrix;
  matrix.Move(-x, -y);
  matrix.PostMultiply(step);
  matrix.Move(x, y);
  MatrixTransformation t(matrix);
  return Transform(kovaTransformForward, &t);
}

HRESULT PathBase::Scale(IPoint* origin, double sx, double sy) {
  AffineMatrix step;
  step.Scale(sx, sy);
  return TransformAbout(origin, step);
}

HRESULT PathBase::Rotate(IPoint* origin, double angle) {
  AffineMatrix step;
  step.Rotate(angle);
  return TransformAbout(origin, step);
}

HRESULT PathBase::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  // A mirrored ring is reversed so that it keeps its orientation; the question is asked of
  // the extent the transformation receives, not of the one it makes.
  bool reverse = false;
  HRESULT hr = vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    PromoteAll();
    if (type == kovaGeometryRing) {
      UpdateEnvelope();
      reverse = MatrixTransformation::IsReflective(transformation, m_envelope);
    }
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < SegmentCount(); ++i) {
    ITransform2D* t = nullptr;
    if (SUCCEEDED(SegmentAt(i)->QueryInterface(IID_ITransform2D, reinterpret_cast<void**>(&t)))) {
      t->Transform(direction, transformation);
      t->Release();
    }
  }
  if (IsOnePoint()) {
    double xy[2] = {0.0, 0.0};
    m_point.QueryCoords(&xy[0], &xy[1]);
    if (transformation->TransformPointsFF(direction, 1, xy, xy) == S_OK) m_point.PutCoords(xy[0], xy[1]);
  }
  InvalThis(geometryInvalAll);
  if (reverse) return ReverseOrientation();
  return S_OK;
}

HRESULT PathBase::CheckZForTransform3D() {
  if (!(Awareness() & 128)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ITransform3D);
  bool simple = true;
  if (IsOnePoint()) {
    double z = NumericConstants::TheNaN;
    m_point.get_Z(&z);
    simple = !std::isnan(z);
  }
  for (LONG i = 0; simple && i < SegmentCount(); ++i) {
    double from = NumericConstants::TheNaN, to = NumericConstants::TheNaN;
    EndAttributeAt(i, kovaAttrZ, &from, &to);
    simple = !std::isnan(from) && !std::isnan(to);
  }
  if (!simple) return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_ITransform3D);
  return S_OK;
}

HRESULT PathBase::Move3D(double dx, double dy, double dz) {
  HRESULT hr = CheckZForTransform3D();
  if (FAILED(hr)) return hr;
  hr = Move(dx, dy);
  if (FAILED(hr)) return hr;
  return OffsetVertexAttributes(kovaAttrZ, dz);
}

// The 3D vector's interface is not declared yet: there is nothing to read the offset through.
HRESULT PathBase::MoveVector3D(IVector3D* v) {
  if (!v) return E_POINTER;
  return PendingAnswer(this, IID_ITransform3D);
}

// Scaling and turning in space wait for the 3D affine transformation they are built with.
HRESULT PathBase::Scale3D(IPoint* origin, double, double, double) {
  if (!origin) return E_POINTER;
  return PendingAnswer(this, IID_ITransform3D);
}

HRESULT PathBase::RotateVector3D(IVector3D* axis, double) {
  if (!axis) return E_POINTER;
  return PendingAnswer(this, IID_ITransform3D);
}

HRESULT PathBase::Transform3D(kovaTransformDirection direction, IUnknown* transformation) {
  if (!transformation) return E_POINTER;
  HRESULT hr = CheckZForTransform3D();
  if (FAILED(hr)) return hr;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (get_IsEmpty(&empty) == S_OK) return S_OK;
  return vxGuard(this, IID_ITransform3D, [&]() -> HRESULT {
    ITransformation* t = nullptr;
    HRESULT qhr = transformation->QueryInterface(IID_ITransformation, reinterpret_cast<void**>(&t));
    if (FAILED(qhr)) return qhr;
    std::unique_ptr<ITransformation, void (*)(ITransformation*)> held(t, [](ITransformation* p) { p->Release(); });

    if (IsOnePoint()) {
      WKSPointZ p{0.0, 0.0, 0.0};
      m_point.QueryCoords(&p.X, &p.Y);
      m_point.get_Z(&p.Z);
      HRESULT thr = t->TransformPointsFF(direction, 1, &p.X, &p.X);
      if (FAILED(thr)) return thr;
      m_point.PutCoords(p.X, p.Y);
      m_point.put_Z(p.Z);
      InvalThis(geometryInvalAll);
      return S_OK;
    }

    // The vertices, curves replaced by their dense lines at the angular tolerance; each keeps
    // its M and ID, and a dense vertex takes what the curve's densification gave it.
    Vertices3D vertices;
    {
      DensifyByAngleScope byAngle;
      const double tolerance = GetGlobals()->angularAutoDensifyTolerance;
      const LONG n = SegmentCount();
      vertices.points.reserve(static_cast<size_t>(n) + 1);
      vertices.Add(SegmentAt(0), false);
      std::vector<ILine*> dense;
      for (LONG i = 0; i < n; ++i) {
        ISegment* segment = SegmentAt(i);
        kovaGeometryType kind = kovaGeometryNull;
        segment->get_GeometryType(&kind);
        LONG capacity = 0;
        IKOVASegment* record = nullptr;
        if (kind != kovaGeometryLine &&
            SUCCEEDED(segment->QueryInterface(IID_IKOVASegment, reinterpret_cast<void**>(&record)))) {
          record->get_MaxDenseSegments(tolerance, &capacity);
          record->Release();
        }
        if (capacity <= 0) {
          vertices.Add(segment, true);
          continue;
        }
        dense.assign(static_cast<size_t>(capacity), nullptr);
        LONG count = 0;
        HRESULT dhr = segment->Densify(capacity, tolerance, &count, dense.data());
        if (FAILED(dhr)) return dhr;
        if (count < 0 || count > capacity) count = 0;
        for (LONG k = 0; k < count; ++k) {
          ISegment* piece = nullptr;
          if (dense[k] && SUCCEEDED(dense[k]->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&piece)))) {
            vertices.Add(piece, true);
            piece->Release();
          }
        }
        for (LONG k = 0; k < count; ++k) {
          if (dense[k]) dense[k]->Release();
        }
        if (count == 0) vertices.Add(segment, true);
      }
    }

    const LONG vertexCount = static_cast<LONG>(vertices.points.size());
    HRESULT thr = t->TransformPointsFF(direction, vertexCount, &vertices.points[0].X, &vertices.points[0].X);
    if (FAILED(thr)) return thr;

    // Staged: the path changes only once every line is made and there is room for them.
    const uint8_t awareness = Awareness();
    MadeSegments made;
    made.segments.reserve(static_cast<size_t>(vertexCount - 1));
    for (LONG i = 0; i + 1 < vertexCount; ++i) {
      const WKSPointZ& a = vertices.points[static_cast<size_t>(i)];
      const WKSPointZ& b = vertices.points[static_cast<size_t>(i) + 1];
      const double zs[2] = {a.Z, b.Z};
      made.segments.push_back(MakeAssimilatedSegment({a.X, a.Y}, {b.X, b.Y}, zs,
                                                     (awareness & 64) ? &vertices.ms[static_cast<size_t>(i)] : nullptr,
                                                     (awareness & 16) ? &vertices.ids[static_cast<size_t>(i)] : nullptr));
    }
    // One edit: the new lines in, the old segments out; `made` keeps and releases its references.
    ReplaceSlots(0, SegmentCount(), made.segments.data(), static_cast<LONG>(made.segments.size()));
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

HRESULT PathBase::ProjectToPlane(IPoint*, IVector3D*, IVector3D*, IGeometry** result) {
  if (result) *result = nullptr;
  return E_NOTIMPL;
}

void PathBase::ApplyToVertexAttribute(kovaGeometryAttributes attribute, double (*op)(double, double),
                                      double operand) {
  PromoteAll();
  for (LONG i = 0; i < SegmentCount(); ++i) {
    double from = NumericConstants::TheNaN, to = NumericConstants::TheNaN;
    if (FAILED(SegmentAt(i)->QueryVertexAttributes(attribute, &from, &to))) continue;
    if (std::isnan(from) && std::isnan(to)) continue;
    SegmentAt(i)->PutVertexAttributes(attribute, std::isnan(from) ? from : op(from, operand),
                                       std::isnan(to) ? to : op(to, operand));
  }
  if (IsOnePoint()) {
    double value = NumericConstants::TheNaN;
    if (SUCCEEDED(m_point.get_VertexAttribute(attribute, &value)) && !std::isnan(value))
      m_point.put_VertexAttribute(attribute, op(value, operand));
  }
}

HRESULT PathBase::MultiplyVertexAttributes(kovaGeometryAttributes attribute, double factor) {
  if (std::isnan(factor)) return S_OK;
  HRESULT hr = vxGuard(this, IID_IVertexAttribute, [&]() -> HRESULT {
    ApplyToVertexAttribute(attribute, [](double v, double f) { return v * f; }, factor);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  // Scaled heights change the length in space.
  if (attribute == kovaAttrZ) m_flags &= static_cast<uint16_t>(~c_Length3DValid);
  if (!m_attributes || !(m_flags & c_AttributesValid)) return S_OK;
  if (m_attributes->awareness & 64) {
    // The M steps and first and last M follow from the values: recompute on next use.
    m_flags &= static_cast<uint16_t>(~c_AttributesValid);
  } else if (attribute == kovaAttrZ) {
    m_attributes->zMin *= factor;
    m_attributes->zMax *= factor;
    if (factor < 0) std::swap(m_attributes->zMin, m_attributes->zMax);
  }
  return S_OK;
}

HRESULT PathBase::OffsetVertexAttributes(kovaGeometryAttributes attribute, double offset) {
  if (std::isnan(offset)) return S_OK;
  HRESULT hr = vxGuard(this, IID_IVertexAttribute, [&]() -> HRESULT {
    ApplyToVertexAttribute(attribute, [](double v, double o) { return v + o; }, offset);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (!m_attributes || !(m_flags & c_AttributesValid)) return S_OK;
  if (attribute == kovaAttrZ) {
    m_attributes->zMin += offset;
    m_attributes->zMax += offset;
  } else if (attribute == kovaAttrM) {
    m_attributes->mMin += offset;
    m_attributes->mMax += offset;
    m_attributes->firstM += offset;
    m_attributes->lastM += offset;
  }
  return S_OK;
}

}  // namespace KOVA
