// The path's 2D and 3D transformations and the arithmetic on its vertex attributes. The 2D
// operations change every segment where it is, each keeping its kind: line records with the
// line's own arithmetic, curve records through a temporary object of their class, and the
// segment objects slots hold through their interfaces, so that whoever shares one sees the
// change. The 3D ones other than Move3D rebuild the path as lines through the transformed
// vertices.
#include "geometry/core/MatrixTransformation3D.h"
#include "vexa/geometry3d.h"
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ProjectionScope.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/LineEndsProjection.h"
#include "geometry/segments/MatrixTransformation.h"
#include "geometry/segments/Segment.h"
#include "geometry/segments/SegmentGeneric.h"
#include "kernel/AffineMatrix.h"
#include "kernel/WKSOps.h"
#include "obcore/wks.h"
#include "vexa/transformation.h"

namespace KOVA {

namespace {

using PolyCore::Ends;
using PolyCore::PartStore;
using PolyCore::Special;

// fn(i) for every plain line record, in index order.
template <class Fn>
void ForEachLineRecord(const PartStore& store, Fn fn) {
  const auto specials = store.Specials();
  const size_t n = store.Count();
  size_t i = 0;
  for (size_t k = 0; k <= specials.size(); ++k) {
    const size_t end = k < specials.size() ? static_cast<size_t>(specials[k].index) : n;
    for (; i < end; ++i) fn(i);
    ++i;  // the special
  }
}

// fn(object) for the segment object of every live slot, in index order.
template <class Fn>
void ForEachLiveSegment(const PartStore& store, Fn fn) {
  for (const Special& s : store.Specials())
    if (s.Live()) fn(SegmentSlots::ObjectOf(store.Live(s)));
}

// A curve record's content after an operation changed it on a temporary object.
struct CurveChange {
  size_t special;  // its place among the store's specials
  SegmentSlots::RecordForm form;
};

// Every curve record of the path changed by change(ISegment*) on a temporary object, made from
// the record as promotion would make it, and read back into changed. False when one came to
// hold what a record cannot: the caller then works through promoted objects. Throws
// std::bad_alloc; the path is unchanged either way.
template <class Change>
bool ChangeCurveRecords(const PathBase& path, Change change, std::vector<CurveChange>& changed) {
  const PartStore& store = path.Store();
  const auto specials = store.Specials();
  for (size_t k = 0; k < specials.size(); ++k) {
    if (specials[k].Live()) continue;
    ComPtr<ISegment> temporary;
    temporary.Attach(SegmentSlots::MakeFromRecord(store, static_cast<size_t>(specials[k].index), path.Awareness(),
                                                  path.SpatialReference()));
    change(temporary.Get());
    const Segment* own = g_OwnSegment<Segment>(temporary.Get());
    CurveChange c{k, {}};
    if (!own || !SegmentSlots::RecordOf(*own, path.Awareness(), store.Held(), &c.form) || !c.form.curve ||
        PolyCore::KindOf(c.form.value) != specials[k].Kind())
      return false;
    changed.push_back(c);
  }
  return true;
}

// Writes the changed curve records back; never fails.
void TakeCurveRecords(PartStore& store, const std::vector<CurveChange>& changed) noexcept {
  double* z = store.MutableZs();
  double* m = store.MutableMs();
  int32_t* id = store.MutableIds();
  for (const CurveChange& c : changed) {
    const Special& s = store.Specials()[c.special];
    store.SetCurve(s, c.form.value);
    const size_t at = 2 * static_cast<size_t>(s.index);
    for (size_t e = 0; e < 2; ++e) {
      if (z) z[at + e] = c.form.values.z[e];
      if (m) m[at + e] = c.form.values.m[e];
      if (id) id[at + e] = c.form.values.id[e];
    }
  }
}

void MoveSegment(ISegment* segment, double dx, double dy) {
  ITransform2D* t = nullptr;
  if (SUCCEEDED(segment->QueryInterface(IID_ITransform2D, reinterpret_cast<void**>(&t)))) {
    t->Move(dx, dy);
    t->Release();
  }
}

void TransformSegment(ISegment* segment, kovaTransformDirection direction, ITransformation* transformation) {
  ITransform2D* t = nullptr;
  if (SUCCEEDED(segment->QueryInterface(IID_ITransform2D, reinterpret_cast<void**>(&t)))) {
    t->Transform(direction, transformation);
    t->Release();
  }
}

// A line's ends as the line keeps them: a NaN coordinate makes both empty.
Ends LineRecord(const WKSPoint& from, const WKSPoint& to) {
  if (std::isnan(from.X) || std::isnan(from.Y) || std::isnan(to.X) || std::isnan(to.Y)) {
    const WKSPoint empty{NumericConstants::TheNaN, NumericConstants::TheNaN};
    return Ends{empty, empty};
  }
  return Ends{from, to};
}

// The line records through the transformation, whole lines in blocks of one call each, each
// line coming out as its own Transform leaves it: a block the transformation refuses is
// done again line by line, and a line it refuses stays as it was.
class LineRecordTransform {
 public:
  LineRecordTransform(PartStore& store, kovaTransformDirection direction, ITransformation* t)
      : m_records(store.MutableRecords()), m_direction(direction), m_t(t) {}
  LineRecordTransform(const LineRecordTransform&) = delete;
  LineRecordTransform& operator=(const LineRecordTransform&) = delete;
  ~LineRecordTransform() { Flush(); }

  void Add(size_t i) {
    m_index[m_count] = i;
    m_points[2 * m_count] = m_records[i].from;
    m_points[2 * m_count + 1] = m_records[i].to;
    if (++m_count == c_Lines) Flush();
  }

 private:
  static constexpr size_t c_Lines = 256;

  void Flush() {
    if (m_count == 0) return;
    if (SUCCEEDED(m_t->TransformPointsFF(m_direction, static_cast<LONG>(2 * m_count), &m_points[0].X,
                                         &m_points[0].X))) {
      for (size_t k = 0; k < m_count; ++k) m_records[m_index[k]] = LineRecord(m_points[2 * k], m_points[2 * k + 1]);
    } else {
      for (size_t k = 0; k < m_count; ++k) {
        Ends& r = m_records[m_index[k]];
        double xy[4] = {r.from.X, r.from.Y, r.to.X, r.to.Y};
        if (SUCCEEDED(m_t->TransformPointsFF(m_direction, 2, xy, xy)))
          r = LineRecord(WKSPoint{xy[0], xy[1]}, WKSPoint{xy[2], xy[3]});
      }
    }
    m_count = 0;
  }

  Ends* m_records;
  kovaTransformDirection m_direction;
  ITransformation* m_t;
  size_t m_count = 0;
  size_t m_index[c_Lines];
  WKSPoint m_points[2 * c_Lines];
};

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
  // A line record's end, as the line made from it answers.
  void Add(const PartStore& store, size_t i, bool atTo) {
    const WKSPoint& p = atTo ? store.Records()[i].to : store.Records()[i].from;
    const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(store, i);
    const size_t e = atTo ? 1 : 0;
    points.push_back({p.X, p.Y, v.z[e]});
    ms.push_back(v.m[e]);
    ids.push_back(v.id[e]);
  }
};

// Stored Ms below this are the no-data value of outside forms: empty.
double ReadM(double m) { return m < -1e38 ? NumericConstants::TheNaN : m; }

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

// The in-place operations below change the curve records on temporary objects first, so that
// nothing changes when one cannot be made; a curve whose object came to hold what its record
// cannot makes them all work through promoted objects, made before the first change.
HRESULT PathBase::Move(double dx, double dy) {
  std::vector<CurveChange> curves;
  bool inPlace = true;
  HRESULT hr = vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    inPlace = ChangeCurveRecords(*this, [&](ISegment* s) { MoveSegment(s, dx, dy); }, curves);
    if (!inPlace) PromoteAll();
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (inPlace) {
    TakeCurveRecords(m_store, curves);
    Ends* records = m_store.MutableRecords();
    ForEachLineRecord(m_store, [&](size_t i) {
      Ends& r = records[i];
      r.from.X += dx;
      r.from.Y += dy;
      r.to.X += dx;
      r.to.Y += dy;
    });
  }
  ForEachLiveSegment(m_store, [&](ISegment* s) { MoveSegment(s, dx, dy); });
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
  std::vector<CurveChange> curves;
  bool inPlace = true;
  HRESULT hr = vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    if (type == kovaGeometryRing) {
      UpdateEnvelope();
      reverse = MatrixTransformation::IsReflective(transformation, m_envelope);
    }
    inPlace = ChangeCurveRecords(
        *this, [&](ISegment* s) { TransformSegment(s, direction, transformation); }, curves);
    if (!inPlace) PromoteAll();
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (inPlace) {
    TakeCurveRecords(m_store, curves);
    LineRecordTransform lines(m_store, direction, transformation);
    ForEachLineRecord(m_store, [&](size_t i) { lines.Add(i); });
  }
  ForEachLiveSegment(m_store, [&](ISegment* s) { TransformSegment(s, direction, transformation); });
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

HRESULT PathBase::MoveVector3D(IVector3D* v) {
  if (!v) return E_POINTER;
  double dx = 0, dy = 0, dz = 0;
  v->QueryComponents(&dx, &dy, &dz);
  return Move3D(dx, dy, dz);
}

// Scaling and turning in space go through Transform3D with a matrix on the stack.
HRESULT PathBase::Scale3D(IPoint* origin, double sx, double sy, double sz) {
  if (!origin) return E_POINTER;
  HRESULT hr = CheckZForTransform3D();
  if (FAILED(hr)) return hr;
  AffineMatrix3D m;
  if (!g_ScaleAboutPoint(origin, sx, sy, sz, m)) return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_ITransform3D);
  MatrixTransformation3D t(m);
  return Transform3D(kovaTransformForward, static_cast<ITransformation*>(&t));
}

HRESULT PathBase::RotateVector3D(IVector3D* axis, double angle) {
  if (!axis) return E_POINTER;
  AffineMatrix3D m;
  // An empty axis or one of no length turns nothing.
  if (!g_RotationAboutAxis(axis, angle, m)) return Error(E_INVALIDARG, 327, 0, IID_ITransform3D);
  MatrixTransformation3D t(m);
  return Transform3D(kovaTransformForward, static_cast<ITransformation*>(&t));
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
      if (IsLineRecord(0))
        vertices.Add(m_store, 0, false);
      else
        vertices.Add(SegmentAt(0), false);
      std::vector<ILine*> dense;
      for (LONG i = 0; i < n; ++i) {
        if (IsLineRecord(i)) {
          vertices.Add(m_store, static_cast<size_t>(i), true);
          continue;
        }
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

    // Staged: the path changes only once the records of every line are made. Each is what a
    // line in the path's reference with the path's awareness and the vertex's values holds.
    const uint8_t awareness = Awareness();
    const size_t lines = static_cast<size_t>(vertexCount - 1);
    std::vector<Ends> ends(lines);
    std::vector<double> zs(2 * lines), ms(2 * lines, NumericConstants::TheNaN);
    std::vector<int32_t> ids(2 * lines, 0);
    for (size_t i = 0; i < lines; ++i) {
      const WKSPointZ& a = vertices.points[i];
      const WKSPointZ& b = vertices.points[i + 1];
      ends[i] = LineRecord({a.X, a.Y}, {b.X, b.Y});
      zs[2 * i] = a.Z;
      zs[2 * i + 1] = b.Z;
      if (awareness & 64) {
        ms[2 * i] = ReadM(vertices.ms[i]);
        ms[2 * i + 1] = ReadM(vertices.ms[i + 1]);
      }
      if (awareness & 16) {
        ids[2 * i] = vertices.ids[i];
        ids[2 * i + 1] = vertices.ids[i + 1];
      }
    }
    PartStore staged(0, m_store.IsRing());
    staged.SetAwareness(awareness);
    staged.Reserve(lines);
    PolyCore::SegmentRun run;
    run.count = lines;
    run.ends = ends.data();
    run.z = zs.data();
    run.m = ms.data();
    run.id = ids.data();
    staged.Replace(0, 0, run);
    // The new lines in, the old segments out.
    m_store = std::move(staged);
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
  // Records: their side arrays, with the arithmetic a segment's QueryVertexAttributes and
  // PutVertexAttributes make of them (an ID goes through a double and back, saturating).
  if ((attribute == kovaAttrZ || attribute == kovaAttrM || attribute == kovaAttrPointID) && m_store.Count() > 0) {
    const uint8_t awareness = m_store.Awareness();
    const bool ids = attribute == kovaAttrPointID;
    // Empty IDs the operation turns into values need the array the part does not hold yet; it
    // is made before anything changes and stays while it holds a value.
    const bool madeIds = ids && !m_store.MutableIds() && WKS::SaturatingInt32(op(0.0, operand)) != 0;
    if (madeIds) m_store.SetAwareness(static_cast<uint8_t>(awareness | PolyCore::c_AwareID));
    double* values = attribute == kovaAttrZ ? m_store.MutableZs() : m_store.MutableMs();
    int32_t* idValues = m_store.MutableIds();
    const auto specials = m_store.Specials();
    size_t next = 0;  // the next special's place in the list
    for (size_t i = 0; i < m_store.Count(); ++i) {
      if (next < specials.size() && static_cast<size_t>(specials[next].index) == i && specials[next++].Live())
        continue;
      if (ids) {
        if (!idValues) break;
        for (size_t e = 2 * i; e < 2 * i + 2; ++e) idValues[e] = WKS::SaturatingInt32(op(idValues[e], operand));
        continue;
      }
      if (!values) break;
      double& from = values[2 * i];
      double& to = values[2 * i + 1];
      if (std::isnan(from) && std::isnan(to)) continue;
      if (!std::isnan(from)) from = op(from, operand);
      if (!std::isnan(to)) to = op(to, operand);
    }
    if (madeIds) m_store.SetAwareness(awareness);
  }
  ForEachLiveSegment(m_store, [&](ISegment* s) {
    double from = NumericConstants::TheNaN, to = NumericConstants::TheNaN;
    if (FAILED(s->QueryVertexAttributes(attribute, &from, &to))) return;
    if (std::isnan(from) && std::isnan(to)) return;
    s->PutVertexAttributes(attribute, std::isnan(from) ? from : op(from, operand), std::isnan(to) ? to : op(to, operand));
  });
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

HRESULT PathBase::GeographicShiftSegments(double longitude) {
  const LONG n = SegmentCount();
  // Without the thread's half turn each line reads its own from the reference (and refuses
  // without one): the objects answer.
  const double halfTurn = ProjectionValuesScope().HalfTurn();
  HRESULT last = S_OK;
  Ends* records = m_store.MutableRecords();
  for (LONG i = 0; i < n; ++i) {
    if (halfTurn > 0 && IsLineRecord(i)) {
      Ends& r = records[i];
      last = LineEndsProjection::GeographicShift(r.from, r.to, longitude, halfTurn);
    } else {
      last = SegmentAt(i)->GeographicShift(longitude);
      records = m_store.MutableRecords();  // a promotion is an edit of the store: read afresh
    }
    if (FAILED(last)) return last;
  }
  return last;
}

}  // namespace KOVA
