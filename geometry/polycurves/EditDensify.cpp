// Densification: every segment replaced by a run of lines that keeps within a length, a
// deviation or a turn. The result is assembled in full before the parts are replaced, so a
// segment that cannot be densified leaves the geometry as it was.
#include <cmath>
#include <new>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/platform/winapi.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr LONG c_CurvePieceLimit = 12000;

// The angle switch the segments' own densification reads; off again on every way out.
class AngleMode {
 public:
  explicit AngleMode(bool on) { GetGlobals()->densifyByAngle = on; }
  ~AngleMode() { GetGlobals()->densifyByAngle = false; }
  AngleMode(const AngleMode&) = delete;
  AngleMode& operator=(const AngleMode&) = delete;
};

// A curve that its own test calls straight (an arc of infinite radius, a Bezier curve with
// collinear control points).
bool IsDegenerateCurve(ISegment* segment, kovaGeometryType type) {
  VARIANT_BOOL line = VARIANT_FALSE;
  if (type == kovaGeometryCircularArc) {
    ComPtr<ICircularArc> arc;
    return SUCCEEDED(arc.QueryFrom(segment)) && arc->get_IsLine(&line) == S_OK && line;
  }
  if (type == kovaGeometryBezier3Curve) {
    ComPtr<IBezierCurve2> bezier;
    return SUCCEEDED(bezier.QueryFrom(segment)) && bezier->get_IsLine(&line) == S_OK && line;
  }
  if (type == kovaGeometryEllipticArc) {
    ComPtr<IEllipticArc> arc;
    return SUCCEEDED(arc.QueryFrom(segment)) && arc->get_IsLine(&line) == S_OK && line;
  }
  return false;
}

// What the walk has made: the replacing segments with their result part, and the records.
struct DensifyResult {
  std::vector<SegPartMapping> segments;
  std::vector<kovaOriginalSegmentMapping> mappings;
  DensifyResult() = default;
  DensifyResult(const DensifyResult&) = delete;
  DensifyResult& operator=(const DensifyResult&) = delete;
  ~DensifyResult() {
    for (auto& s : segments) s.segment->Release();
    for (auto& m : mappings) m.segment->Release();
  }
  void Add(ISegment* segment, LONG part) {  // takes the caller's reference
    segments.reserve(segments.size() + 1);
    segments.push_back({segment, part});
  }
  void Map(ISegment* segment, LONG part, LONG pieces) {
    mappings.reserve(mappings.size() + 1);
    segment->AddRef();
    mappings.push_back({segment, part, static_cast<LONG>(segments.size()), pieces});
  }
};

}  // namespace

HRESULT EditPolyBase::Densify(double maxSegmentLength, double maxDeviation) {
  AngleMode mode(false);
  return BasicDensify(maxSegmentLength, maxDeviation, false, false, nullptr, nullptr, false);
}

HRESULT EditPolyBase::DensifyByAngle(double maxSegmentLength, double maxDeviation) {
  AngleMode mode(true);
  return BasicDensify(maxSegmentLength, maxDeviation, false, false, nullptr, nullptr, false);
}

HRESULT EditPolyBase::DensifyEx(double maxSegmentLength, double maxDeviation, VARIANT_BOOL reportUnchanged,
                                LONG* count, kovaOriginalSegmentMapping** mappings) {
  if (!count || !mappings) return E_POINTER;
  AngleMode mode(false);
  return BasicDensify(maxSegmentLength, maxDeviation, true, reportUnchanged != 0, count, mappings, false);
}

HRESULT EditPolyBase::DensifyByAngleEx(double maxSegmentLength, double maxDeviation, VARIANT_BOOL reportUnchanged,
                                       LONG* count, kovaOriginalSegmentMapping** mappings) {
  if (!count || !mappings) return E_POINTER;
  AngleMode mode(true);
  return BasicDensify(maxSegmentLength, maxDeviation, true, reportUnchanged != 0, count, mappings, false);
}

HRESULT EditPolyBase::BasicDensify(double maxSegmentLength, double maxDeviation, bool mapping, bool reportUnchanged,
                                   LONG* count, kovaOriginalSegmentMapping** mappings, bool threeD) {
  if (mapping && (!count || !mappings)) return E_POINTER;
  if (mapping) {
    *count = 0;
    *mappings = nullptr;
  }
  return vxGuard(this, IID_IPolycurve, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<IGeometry*>(static_cast<IPolycurve*>(this)), true, 0, false);
    const ThreadGlobals* g = GetGlobals();
    const double tolerance = Vector2D::ToleranceInForce(0);
    const double halfTolerance = 0.5 * tolerance;
    if (maxSegmentLength < 0) maxSegmentLength = g->autoDensifyTolerance;
    if (maxDeviation < 0) maxDeviation = g->densifyByAngle ? g->angularAutoDensifyTolerance : g->deviationAutoDensifyTolerance;
    if (maxSegmentLength == 0 && maxDeviation == 0)
      maxDeviation = c_AutoDensifyFactor * tolerance;
    else if (!g->densifyByAngle && maxDeviation > 0 && maxDeviation < halfTolerance)
      maxDeviation = halfTolerance;

    const bool wasSimple = (m_flags & c_KnownSimple) != 0;
    bool allLines = true;
    LONG droppedParts = 0;
    DensifyResult result;
    std::vector<ILine*> pieces;
    for (LONG p = 0; p < PartCount(); ++p) {
      ComPtr<ISegmentCollection> part;
      HRESULT hr = part.QueryFrom(Part(p));
      if (FAILED(hr)) return hr;
      LONG n = 0;
      hr = part->get_SegmentCount(&n);
      if (FAILED(hr)) return hr;
      const LONG target = p - droppedParts;
      const size_t before = result.segments.size();
      for (LONG i = 0; i < n; ++i) {
        ComPtr<ISegment> segment;
        hr = part->get_Segment(i, segment.Address());
        if (FAILED(hr)) return hr;
        kovaGeometryType type = kovaGeometryNull;
        hr = segment->get_GeometryType(&type);
        if (FAILED(hr)) return hr;
        const bool inputIsLine = type == kovaGeometryLine;
        bool isLine = inputIsLine;
        if (!inputIsLine && IsDegenerateCurve(segment.Get(), type)) {
          WKSPoint from, to;
          segment->QueryWKSFromPoint(&from);
          segment->QueryWKSToPoint(&to);
          ComPtr<ISegment> line;
          line.Attach(static_cast<ITopologicalSegment2*>(new Line(from, to, segment.Get(), m_spatialReference)));
          segment = line;
          isLine = true;
        }
        if (!isLine) allLines = false;
        // 3D measures and divides lines only; a curve keeps its 2D length and division, whose
        // vertices still carry the Zs the curve interpolates.
        ComPtr<ICurve3D> curve3D;
        ComPtr<ISegmentZ2> segmentZ;
        if (threeD && isLine) {
          curve3D.QueryFrom(segment.Get());
          segmentZ.QueryFrom(segment.Get());
        }
        double length = 0;
        hr = curve3D ? curve3D->get_Length3D(&length) : segment->get_Length(&length);
        if (FAILED(hr)) return hr;
        if (length == 0) continue;
        double limit = 0;
        if (!isLine && maxDeviation > 0)
          limit = c_CurvePieceLimit;
        else if (maxSegmentLength > 0 && (!inputIsLine || length > maxSegmentLength))
          limit = std::trunc(length / maxSegmentLength) + 1;
        if (limit == 0) {
          segment->AddRef();
          if (mapping && reportUnchanged) result.Map(segment.Get(), target, 1);
          result.Add(segment.Get(), target);
          continue;
        }
        if (!(limit <= Line::c_MaxPieces)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IPolycurve);
        const LONG capacity = static_cast<LONG>(limit);
        pieces.assign(static_cast<size_t>(capacity), nullptr);
        LONG made = 0;
        hr = segmentZ ? segmentZ->Densify3D(capacity, maxDeviation, &made, pieces.data())
                      : segment->Densify(capacity, maxDeviation, &made, pieces.data());
        if (FAILED(hr) || made < 1 || made > capacity) {
          for (LONG k = 0; k < made && k < capacity; ++k)
            if (pieces[static_cast<size_t>(k)]) pieces[static_cast<size_t>(k)]->Release();
          return FAILED(hr) ? hr : Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IPolycurve);
        }
        if (mapping) result.Map(segment.Get(), target, made);
        result.segments.reserve(result.segments.size() + static_cast<size_t>(made));
        for (LONG k = 0; k < made; ++k) {
          ComPtr<ILine> line;
          line.Attach(pieces[static_cast<size_t>(k)]);
          ISegment* asSegment = nullptr;
          line->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&asSegment));
          pieces[static_cast<size_t>(k)] = nullptr;
          if (!asSegment) {
            for (LONG j = k + 1; j < made; ++j) pieces[static_cast<size_t>(j)]->Release();
            return E_NOINTERFACE;
          }
          result.Add(asSegment, target);
        }
      }
      if (result.segments.size() == before) ++droppedParts;
    }

    // The rebuild: one new part for each run of equal part index, all made before any
    // part of this geometry is replaced.
    std::vector<ComPtr<IPath>> parts;
    for (size_t i = 0; i < result.segments.size();) {
      size_t end = i;
      while (end < result.segments.size() && result.segments[end].partIndex == result.segments[i].partIndex) ++end;
      std::vector<ISegment*> run(end - i);
      for (size_t k = i; k < end; ++k) run[k - i] = result.segments[k].segment;
      ComPtr<IPath> made;
      made.Attach(CreatePart());
      ComPtr<ISegmentCollection> segments;
      HRESULT hr = segments.QueryFrom(made.Get());
      if (FAILED(hr)) return hr;
      hr = segments->AddSegments(static_cast<LONG>(run.size()), run.data());
      if (FAILED(hr)) return hr;
      parts.push_back(made);
      i = end;
    }
    kovaOriginalSegmentMapping* out = nullptr;
    const size_t records = result.mappings.size();
    if (mapping) {
      out = static_cast<kovaOriginalSegmentMapping*>(
          CoTaskMemAlloc((records ? records : 1) * sizeof(kovaOriginalSegmentMapping)));
      if (!out) throw std::bad_alloc();
    }
    std::vector<IGeometry*> geometries(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) geometries[i] = parts[i].Get();
    HRESULT hr = geometries.empty() ? SetEmpty() : SetGeometries(static_cast<LONG>(geometries.size()), geometries.data());
    if (FAILED(hr)) {
      CoTaskMemFree(out);
      return hr;
    }
    if (allLines && wasSimple) SetSimplified();
    if (mapping) {
      for (size_t i = 0; i < records; ++i) out[i] = result.mappings[i];
      result.mappings.clear();  // the references went to the caller
      *count = static_cast<LONG>(records);
      *mappings = out;
    }
    return S_OK;
  });
}

}  // namespace KOVA
