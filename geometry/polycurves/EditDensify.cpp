// Densification: every segment replaced by a run of lines that keeps within a length, a
// deviation or a turn. The result is assembled in full before the parts are replaced, so a
// segment that cannot be densified leaves the geometry as it was.
//
// A part of the library's own is densified from its values: each segment's places are its
// value's (the curve's DensifyPlaces, a line's equal division), and the lines between them are
// written as records straight into the new part's store, with no object each; their Z, M and
// IDs by the rules the segments' own Densify puts on its lines (DenseAttributes). Any other part
// (another maker's segments, objects kept as they are, values beyond the part's awareness) goes
// through its segments' own Densify and keeps the lines it is given.
#include <algorithm>
#include <cmath>
#include <new>
#include <variant>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/VectorRoom.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/CurveDensify.h"
#include "geometry/segments/DenseAttributes.h"
#include "geometry/segments/Line.h"
#include "kernel/EllipticArcFlags.h"
#include "kernel/KernelToleranceScope.h"
#include "kernel/Vector.h"
#include "kernel/Vector3D.h"
#include "kernel/WKSOps.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/platform/winapi.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

using PolyCore::Ends;
using PolyCore::PartStore;
using PolyCore::SegKind;

constexpr LONG c_CurvePieceLimit = c_CurveDensifyPieceLimit;
constexpr double c_NaN = NumericConstants::TheNaN;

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

// A line's record as the line would store its ends: a NaN coordinate anywhere makes it empty.
Ends LineRecord(const WKSPoint& from, const WKSPoint& to) {
  if (std::isnan(from.X) || std::isnan(from.Y) || std::isnan(to.X) || std::isnan(to.Y)) [[unlikely]]
    return Ends{{c_NaN, c_NaN}, {c_NaN, c_NaN}};
  return Ends{from, to};
}

// The parts of the result in part order, each with the flat index of its first segment.
struct NewParts {
  std::vector<ComPtr<IPath>> parts;
  LONG segments = 0;  // over all parts so far: the next segment's flat index
};

// The mapping records made so far; each holds a reference to its input segment.
struct Mappings {
  std::vector<kovaOriginalSegmentMapping> records;
  Mappings() = default;
  Mappings(const Mappings&) = delete;
  Mappings& operator=(const Mappings&) = delete;
  ~Mappings() {
    for (auto& m : records) m.segment->Release();
  }
  void Map(ISegment* segment, LONG part, LONG first, LONG pieces) {
    ReserveMore(records, 1);
    segment->AddRef();
    records.push_back({segment, part, first, pieces});
  }
};

// What a segment of a part is as a value: a line's ends or a curve's kernel value, copied (the
// densification refreshes a value's caches as the segment's own would), and the attributes its
// object holds (attributes null: none).
struct SegmentValue {
  SegKind kind = SegKind::Line;
  Ends ends{};
  PolyCore::CurveValue curve;
  SegmentAttributes held{nullptr};
  const SegmentAttributes* attributes = nullptr;
};

// Whether the values of an own segment's attributes are all the part can hold: its ends aware of
// what the part is, no value of anything else.
bool HeldByPart(const SegmentAttributes* a, uint8_t awareness) {
  if (!a) return true;
  for (const PointAttributes* p : {&a->from, &a->to}) {
    if (p->awareness != awareness) return false;
    const LONG beyond = p->DefinedMask() & ~static_cast<LONG>(awareness);
    if (beyond != 0) return false;
  }
  return true;
}

// Whether the segment at i of the store (aware of awareness) is one the values densify: a line
// or curve record, or one of the library's own lines or curves whose attributes the part can
// hold. Fills value.
bool ValueAt(const PartStore& store, size_t i, uint8_t awareness, SegmentValue& value, bool* live) {
  const PolyCore::Special* s = store.FindSpecial(i);
  *live = s && s->Live();
  value.attributes = nullptr;
  if (!s || !s->Live()) {
    if (awareness != 0 && SegmentSlots::RecordAttributesOf(awareness, SegmentSlots::ValuesOf(store, i), &value.held))
      value.attributes = &value.held;
  }
  if (!s) {
    value.kind = SegKind::Line;
    value.ends = store.Records()[i];
    return true;
  }
  value.kind = s->Kind();
  if (!s->Live()) {
    value.curve = store.Curve(*s);
    return true;
  }
  const PolyCore::LiveSlot& slot = store.Live(*s);
  const Segment* own = SegmentSlots::OwnOf(*s, slot);
  if (!own) return false;
  if (awareness == 0) {
    const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(*own);
    for (int e = 0; e < 2; ++e)
      if (!std::isnan(v.z[e]) || !std::isnan(v.m[e]) || v.id[e] != 0) return false;
  } else {
    if (!HeldByPart(own->Attributes(), awareness)) return false;
    if (own->Attributes()) {
      value.held = *own->Attributes();
      value.attributes = &value.held;
    }
  }
  if (value.kind == SegKind::Line) {
    if (!slot.ends) return false;
    value.ends = *slot.ends;
    return true;
  }
  if (!slot.value) return false;
  switch (value.kind) {
    case SegKind::Arc: value.curve = *static_cast<const ArcImpl*>(slot.value); return true;
    case SegKind::Bezier: value.curve = *static_cast<const BezierCurveImpl*>(slot.value); return true;
    case SegKind::Elliptic: value.curve = *static_cast<const EllipticArcImpl*>(slot.value); return true;
    case SegKind::Line: break;
  }
  return false;
}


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

namespace {

// What every segment of one densification is asked: the limits after the defaults, the mode.
struct DensifyAsk {
  double maxSegmentLength;
  double maxDeviation;
  bool byAngle;
  double angularTolerance;
  bool mapping;
  bool reportUnchanged;
  bool threeD;  // lines measured and divided in space
};

// The most pieces a segment of this length may become; 0 keeps it as it is. A curve within a
// deviation is bounded by the curve limit, anything else by the length asked for (a line no
// longer than it stays).
double PieceLimit(const DensifyAsk& ask, bool isLine, bool inputIsLine, double length) {
  if (!isLine && ask.maxDeviation > 0) return c_CurvePieceLimit;
  if (ask.maxSegmentLength > 0 && (!inputIsLine || length > ask.maxSegmentLength))
    return std::trunc(length / ask.maxSegmentLength) + 1;
  return 0;
}

// The scratch the value path reuses from segment to segment.
struct DensifyScratch {
  std::vector<double> vs;
  DenseCurvePlaces curve;
};

// The side-array entries of the last n segments of out, which the pieces' ends fill (the ones
// no rule gives a value stay empty).
class ValueRoom {
 public:
  ValueRoom(PartStore& out, size_t n) {
    const size_t at = 2 * (out.Count() - n);
    m_z = out.MutableZs();
    m_m = out.MutableMs();
    m_id = out.MutableIds();
    if (m_z) m_z += at;
    if (m_m) m_m += at;
    if (m_id) m_id += at;
  }
  void Put(size_t k, const PointAttributes& start, const PointAttributes& end) const {
    if (m_z) m_z[2 * k] = start.z, m_z[2 * k + 1] = end.z;
    if (m_m) m_m[2 * k] = start.m, m_m[2 * k + 1] = end.m;
    if (m_id) m_id[2 * k] = start.id, m_id[2 * k + 1] = end.id;
  }

 private:
  double* m_z;
  double* m_m;
  int32_t* m_id;
};

// The values of the last n pieces of out, equal divisions of a line or an arc, as a segment's
// Densify puts them on its lines.
void PutDivided(PartStore& out, const SegmentAttributes* attributes, LONG n) {
  if (!DenseAttributes::Carried(attributes)) return;
  const ValueRoom room(out, static_cast<size_t>(n));
  const double step = 1.0 / n;
  DenseAttributes::Divided(*attributes, step, step, n, [&](LONG k, const PointAttributes& a, const PointAttributes& b) {
    room.Put(static_cast<size_t>(k), a, b);
  });
}

// The values of the last pieces of out, a Bezier curve's between consecutive ratios.
void PutSubsegments(PartStore& out, const SegmentAttributes* attributes, const double* ratios, size_t n) {
  if (!attributes || (attributes->from.awareness == 0 && attributes->to.awareness == 0)) return;
  const ValueRoom room(out, n);
  PointAttributes a, b;
  for (size_t k = 0; k < n; ++k) {
    DenseAttributes::Subsegment(*attributes, ratios[k], ratios[k + 1] - ratios[k], a, b);
    room.Put(k, a, b);
  }
}

// Room for n line records at the end of out, whose n + 1 vertices the caller writes first, in
// a row, into the room's tail (Vertices), and then spreads into the records (Spread): each
// record's ends are read before it is written, and no record is written over a vertex still to
// be read, so no array of points is needed in between.
struct RecordRoom {
  Ends* records;
  size_t n;
  RecordRoom(PartStore& out, size_t count) : records(out.AppendRecords(count)), n(count) {}
  WKSPoint* Vertices() const { return &records[0].from + (n - 1); }
  void Spread() const {
    const WKSPoint* p = Vertices();
    for (size_t i = 0; i < n; ++i) {
      const WKSPoint a = p[i], b = p[i + 1];
      records[i] = LineRecord(a, b);
    }
  }
};

// The n + 1 points of a line divided equally, as the line divides itself.
void LinePoints(const Ends& line, LONG n, WKSPoint* points) {
  const double step = 1.0 / n;
  points[0] = line.from;
  points[n] = line.to;
  const Vector2D::Tolerance tolerance = Vector2D::ReadTolerance();
  for (LONG i = 1; i < n; ++i)
    points[i] = Vector2D::QueryPoint(tolerance, line.from, line.to, kovaNoExtension, i * step, true);
}

// Appends to out, as records, the lines the segment makes, with the same rules, counts and
// arithmetic as the segment's own Densify into capacity lines (an elliptic arc's point that
// could not be computed is left out, as there). For a line, line holds its ends; a curve's
// value is densified in place (its caches refresh as the segment's would). The pieces' values
// are written from attributes (null: none) by the rules the segment's Densify puts on its
// lines. Answers the count.
LONG AppendDense(const DensifyAsk& ask, bool isLine, const Ends& line, PolyCore::CurveValue& curve,
                 const SegmentAttributes* attributes, LONG capacity, PartStore& out, DensifyScratch& scratch) {
  if (isLine && ask.threeD) {
    // The planar pieces' values, each end then put at the point in space of its ratio, which
    // gives its place and Z (a line's Densify3D). The caller has seen both Zs numbers.
    const WKSPointZ a{line.from.X, line.from.Y, attributes->from.z}, b{line.to.X, line.to.Y, attributes->to.z};
    const RecordRoom room(out, static_cast<size_t>(capacity));
    std::vector<double>& zs = scratch.vs;
    zs.resize(static_cast<size_t>(capacity) + 1);
    WKSPoint* points = room.Vertices();
    const double step = 1.0 / capacity;
    for (LONG k = 0; k <= capacity; ++k) {
      const WKSPointZ p = k == 0 ? a : k == capacity ? b : Vector3DKernel::QueryPoint(a, b, kovaNoExtension, k * step, true);
      points[k] = {p.X, p.Y};
      zs[static_cast<size_t>(k)] = p.Z;
    }
    room.Spread();
    PutDivided(out, attributes, capacity);
    double* z = out.MutableZs() + 2 * (out.Count() - static_cast<size_t>(capacity));
    for (LONG k = 0; k < capacity; ++k) {
      z[2 * k] = zs[static_cast<size_t>(k)];
      z[2 * k + 1] = zs[static_cast<size_t>(k) + 1];
    }
    return capacity;
  }
  if (isLine) {
    const RecordRoom room(out, static_cast<size_t>(capacity));
    LinePoints(line, capacity, room.Vertices());
    room.Spread();
    PutDivided(out, attributes, capacity);
    return capacity;
  }
  if (std::get_if<BezierCurveImpl>(&curve) && !(ask.maxDeviation > 0)) {
    BezierCurveImpl* bezier = std::get_if<BezierCurveImpl>(&curve);
    KernelToleranceScope scope(bezier->LengthControlPoints(0));
    if (!bezier->IsPoint()) {
      // Written as the records' ends at once. Control points of finite size well below the
      // largest double give finite points only, which no record needs to be checked for.
      Ends* records = out.AppendRecords(static_cast<size_t>(capacity));
      bezier->EqualLengthEnds(capacity, &records[0].from);
      bool tame = true;
      for (const WKSPoint& p : bezier->m_controlPoints) tame = tame && std::fabs(p.X) <= 1e300 && std::fabs(p.Y) <= 1e300;
      if (!tame)
        for (LONG k = 0; k < capacity; ++k) records[k] = LineRecord(records[k].from, records[k].to);
      if (attributes) {
        std::vector<double>& ratios = scratch.curve.ratios;
        ratios.resize(static_cast<size_t>(capacity) + 1);
        for (LONG k = 0; k <= capacity; ++k) ratios[static_cast<size_t>(k)] = static_cast<double>(k) / capacity;
        PutSubsegments(out, attributes, ratios.data(), static_cast<size_t>(capacity));
      }
      return capacity;
    }
  }
  const bool arc = std::holds_alternative<ArcImpl>(curve);
  // An arc's pieces take the rule of equal division, which needs no ratios.
  const bool values = !arc && (std::holds_alternative<BezierCurveImpl>(curve) ? attributes != nullptr
                                                                              : DenseAttributes::Carried(attributes));
  DenseCurvePlaces& places = scratch.curve;
  if (!g_DenseCurvePlaces(curve, ask.maxDeviation, ask.byAngle, ask.angularTolerance, capacity, values, places)) {
    EllipticArcImpl& elliptic = std::get<EllipticArcImpl>(curve);
    if (!elliptic.IsPoint()) {
      // A straight elliptic arc: the chord with the arc's end values, divided as a line.
      KernelToleranceScope scope(2 * elliptic.m_semiMajor);
      const RecordRoom room(out, static_cast<size_t>(capacity));
      LinePoints({elliptic.m_from, elliptic.m_to}, capacity, room.Vertices());
      room.Spread();
      PutDivided(out, attributes, capacity);
      return capacity;
    }
    // A point: one line of no length.
    *out.AppendRecords(1) = LineRecord(elliptic.m_from, elliptic.m_to);
    if (DenseAttributes::Carried(attributes)) {
      const ValueRoom room(out, 1);
      DenseAttributes::Divided(*attributes, 1, 1, 1, [&](LONG, const PointAttributes& a, const PointAttributes& b) {
        room.Put(0, a, b);
      });
    }
    return 1;
  }
  const size_t made = places.points.size() - 1;
  if (made == 0) return 0;
  if (arc) {
    // The arc's points are finite where its ends are: its records need no check.
    const RecordRoom room(out, made);
    std::copy(places.points.begin(), places.points.end(), room.Vertices());
    room.Spread();
    PutDivided(out, attributes, static_cast<LONG>(made));
    return static_cast<LONG>(made);
  }
  const RecordRoom room(out, made);
  std::copy(places.points.begin(), places.points.end(), room.Vertices());
  room.Spread();
  if (values) {
    if (places.values == DenseValues::Subsegment) {
      PutSubsegments(out, attributes, places.ratios.data(), made);
    } else {
      const ValueRoom values(out, made);
      for (size_t k = 0; k < made; ++k)
        values.Put(k, DenseAttributes::LinearAt(*attributes, places.ratios[k]),
                   DenseAttributes::LinearAt(*attributes, places.ratios[k + 1]));
    }
  }
  return static_cast<LONG>(made);
}

// Densifies the source part from its values into out (a store for the new part), as the
// objects' path would, Z, M and IDs with it: S_OK with *count segments written, S_FALSE when
// the part needs its segment objects (another maker's segment, an empty one, an object that is
// kept or holds values beyond the part's awareness, a mapping that names a line made in
// between, a straight curve with attributes), VX_E_BAD_VALUE for a count beyond
// the limit. Mapping records are added for the part (first: the flat index of its first
// segment); on S_FALSE the caller drops them again.
HRESULT DensifyPartValues(const DensifyAsk& ask, PathBase& source, LONG target, LONG first, PartStore& out,
                          Mappings& mapped, bool* allLines, LONG* count, DensifyScratch& scratch) {
  *count = 0;
  const PartStore& store = source.Store();
  const size_t n = store.Count();
  const uint8_t awareness = store.Awareness();
  // In space a part unaware of Z has its lines' own error to give.
  if (ask.threeD && !(awareness & PolyCore::c_AwareZ)) return S_FALSE;
  // A piece a segment at least, as a rule: the new arrays grow from there.
  out.Reserve(n);
  SegmentValue value;
  for (size_t i = 0; i < n; ++i) {
    bool live = false;
    if (!ValueAt(store, i, awareness, value, &live)) return S_FALSE;
    const bool inputIsLine = value.kind == SegKind::Line;
    bool isLine = inputIsLine;
    Ends line = value.ends;
    if (!inputIsLine) {
      // As the curve's own test and get_Length see it, in that order.
      PolyCore::CurveValue& c = value.curve;
      bool straight = false;
      if (const ArcImpl* arc = std::get_if<ArcImpl>(&c)) {
        if (arc->IsEmpty()) return S_FALSE;
        straight = arc->IsLine();
      } else if (const BezierCurveImpl* bezier = std::get_if<BezierCurveImpl>(&c)) {
        if (bezier->IsEmpty()) return S_FALSE;
        straight = bezier->IsLine();
      } else {
        const EllipticArcImpl& arc = std::get<EllipticArcImpl>(c);
        if (arc.IsEmpty()) return S_FALSE;
        KernelToleranceScope scope(arc.ScopeExtent());
        arc.UpdateAxesClassic();
        straight = arc.Has(EllipticArcFlags::IsLine);
      }
      if (straight) {
        // The line made in its place is what a mapping would name; its end values are the
        // curve's projected onto it.
        if (ask.mapping || awareness != 0) return S_FALSE;
        const Ends ends = PolyCore::EndsOf(c);
        line = LineRecord(ends.from, ends.to);
        isLine = true;
      }
    }
    if (!isLine) *allLines = false;
    double length = 0;
    if (isLine) {
      if (std::isnan(line.from.X)) return S_FALSE;  // an empty line: its own error
      if (ask.threeD) {
        // Measured in space; an empty Z is the line's own error.
        const SegmentAttributes* a = value.attributes;
        if (!a || std::isnan(a->from.z) || std::isnan(a->to.z)) return S_FALSE;
        length = WKS::Norm(WKS::Sub(WKSPointZ{line.to.X, line.to.Y, a->to.z}, WKSPointZ{line.from.X, line.from.Y, a->from.z}), 2);
      } else {
        const double dx = line.to.X - line.from.X, dy = line.to.Y - line.from.Y;
        length = std::sqrt(dx * dx + dy * dy);
      }
    } else if (ArcImpl* arc = std::get_if<ArcImpl>(&value.curve)) {
      length = arc->Length();
    } else if (const BezierCurveImpl* bezier = std::get_if<BezierCurveImpl>(&value.curve)) {
      KernelToleranceScope scope(bezier->LengthControlPoints(0));
      length = bezier->Length(0, 1);
    } else {
      const EllipticArcImpl& arc = std::get<EllipticArcImpl>(value.curve);
      KernelToleranceScope scope(arc.ScopeExtent());
      length = arc.Length(c_NaN, c_NaN, false);
    }
    if (length == 0) continue;
    const double limit = PieceLimit(ask, isLine, inputIsLine, length);
    if (limit == 0) {
      // Kept as it is: a record stays a record; an object kept is the objects' business.
      if (live || (ask.mapping && ask.reportUnchanged)) return S_FALSE;
      PolyCore::IncomingSpecial special;
      PolyCore::SegmentRun run;
      run.count = 1;
      double z[2], m[2];
      int32_t id[2];
      if (const SegmentAttributes* a = value.attributes) {
        z[0] = a->from.z, z[1] = a->to.z;
        m[0] = a->from.m, m[1] = a->to.m;
        id[0] = a->from.id, id[1] = a->to.id;
        run.z = z;
        run.m = m;
        run.id = id;
      }
      if (isLine) {
        run.ends = &line;
      } else {
        special.curve = &value.curve;
        run.specials = &special;
        run.specialCount = 1;
      }
      out.Replace(out.Count(), 0, run);
      ++*count;
      continue;
    }
    if (!(limit <= Line::c_MaxPieces)) return VX_E_BAD_VALUE;
    const LONG capacity = static_cast<LONG>(limit);
    const LONG made = AppendDense(ask, isLine, line, value.curve, value.attributes, capacity, out, scratch);
    if (made < 1 || made > capacity) return VX_E_BAD_VALUE;
    if (ask.mapping) mapped.Map(source.SegmentAt(static_cast<LONG>(i)), target, first + *count, made);
    *count += made;
  }
  return S_OK;
}

}  // namespace

namespace {

// The objects' way for one part: each segment's own Densify, its lines kept as handed out,
// then added to the new part into in one call; *segments the count added. firstSegment is the
// flat index the part's first new segment gets, sr the representation's spatial reference.
HRESULT DensifyPartObjects(EditPolyBase& poly, const DensifyAsk& ask, ISpatialReference* sr, IPath* source,
                           LONG target, LONG firstSegment, IPath* into, Mappings& mapped, bool* allLines,
                           std::vector<ILine*>& pieces, LONG* segments) {
  *segments = 0;
  ComPtr<ISegmentCollection> part;
  HRESULT hr = part.QueryFrom(source);
  if (FAILED(hr)) return hr;
  LONG n = 0;
  hr = part->get_SegmentCount(&n);
  if (FAILED(hr)) return hr;
  std::vector<ComPtr<ISegment>> run;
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
      line.Attach(static_cast<ITopologicalSegment2*>(new Line(from, to, segment.Get(), sr)));
      segment = line;
      isLine = true;
    }
    if (!isLine) *allLines = false;
    // 3D measures and divides lines only; a curve keeps its 2D length and division, whose
    // vertices still carry the Zs the curve interpolates.
    ComPtr<ICurve3D> curve3D;
    ComPtr<ISegmentZ2> segmentZ;
    if (ask.threeD && isLine) {
      curve3D.QueryFrom(segment.Get());
      segmentZ.QueryFrom(segment.Get());
    }
    double length = 0;
    hr = curve3D ? curve3D->get_Length3D(&length) : segment->get_Length(&length);
    if (FAILED(hr)) return hr;
    if (length == 0) continue;
    const double limit = PieceLimit(ask, isLine, inputIsLine, length);
    const LONG at = firstSegment + static_cast<LONG>(run.size());
    if (limit == 0) {
      if (ask.mapping && ask.reportUnchanged) mapped.Map(segment.Get(), target, at, 1);
      ReserveMore(run, 1);
      run.push_back(segment);
      continue;
    }
    if (!(limit <= Line::c_MaxPieces)) return poly.Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IPolycurve);
    const LONG capacity = static_cast<LONG>(limit);
    pieces.assign(static_cast<size_t>(capacity), nullptr);
    LONG made = 0;
    hr = segmentZ ? segmentZ->Densify3D(capacity, ask.maxDeviation, &made, pieces.data())
                  : segment->Densify(capacity, ask.maxDeviation, &made, pieces.data());
    if (FAILED(hr) || made < 1 || made > capacity) {
      for (LONG k = 0; k < made && k < capacity; ++k)
        if (pieces[static_cast<size_t>(k)]) pieces[static_cast<size_t>(k)]->Release();
      return FAILED(hr) ? hr : poly.Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IPolycurve);
    }
    if (ask.mapping) mapped.Map(segment.Get(), target, at, made);
    ReserveMore(run, static_cast<size_t>(made));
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
      run.emplace_back();
      run.back().Attach(asSegment);
    }
  }
  if (run.empty()) return S_OK;
  std::vector<ISegment*> raw(run.size());
  for (size_t k = 0; k < run.size(); ++k) raw[k] = run[k].Get();
  ComPtr<ISegmentCollection> segmentsOf;
  hr = segmentsOf.QueryFrom(into);
  if (FAILED(hr)) return hr;
  hr = segmentsOf->AddSegments(static_cast<LONG>(raw.size()), raw.data());
  if (FAILED(hr)) return hr;
  *segments = static_cast<LONG>(raw.size());
  return S_OK;
}

}  // namespace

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
    const DensifyAsk ask{maxSegmentLength, maxDeviation, g->densifyByAngle, g->angularAutoDensifyTolerance, mapping,
                         reportUnchanged, threeD};
    // The values serve where the segments' checks would pass.
    const bool fromValues = maxDeviation >= 0;

    const bool wasSimple = (m_flags & c_KnownSimple) != 0;
    bool allLines = true;
    NewParts result;
    Mappings mapped;
    DensifyScratch scratch;
    std::vector<ILine*> pieces;

    for (LONG p = 0; p < PartCount(); ++p) {
      const LONG target = static_cast<LONG>(result.parts.size());
      ComPtr<IPath> made;
      made.Attach(CreatePart());
      LONG segments = 0;
      HRESULT hr = S_FALSE;
      PathBase* source = fromValues ? PartImpl(p) : nullptr;
      PathBase* fresh = source ? PathBase::OwnOf(made.Get()) : nullptr;
      // Values the part is not aware of (still held) are the objects' business.
      const uint8_t aware = source ? source->Store().Awareness() : 0;
      if (fresh && source->Awareness() == aware && source->Store().Held() == aware && fresh->Awareness() == aware &&
          fresh->Store().Awareness() == aware) {
        const size_t mappedBefore = mapped.records.size();
        const bool allLinesBefore = allLines;
        PartStore out(aware, fresh->Store().IsRing());
        hr = DensifyPartValues(ask, *source, target, result.segments, out, mapped, &allLines, &segments, scratch);
        if (hr == VX_E_BAD_VALUE) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IPolycurve);
        if (hr == S_OK && segments > 0) fresh->TakeStore(std::move(out));
        if (hr == S_FALSE) {
          // The objects' way from the start: what this part mapped goes again.
          for (size_t k = mappedBefore; k < mapped.records.size(); ++k) mapped.records[k].segment->Release();
          mapped.records.resize(mappedBefore);
          allLines = allLinesBefore;
        }
      }
      if (hr == S_FALSE) {
        hr = DensifyPartObjects(*this, ask, m_spatialReference, Part(p), target, result.segments, made.Get(), mapped,
                                &allLines, pieces, &segments);
        if (FAILED(hr)) return hr;
      }
      if (segments == 0) continue;  // the part goes
      result.parts.push_back(made);
      result.segments += segments;
    }

    kovaOriginalSegmentMapping* out = nullptr;
    const size_t records = mapped.records.size();
    if (mapping) {
      out = static_cast<kovaOriginalSegmentMapping*>(
          CoTaskMemAlloc((records ? records : 1) * sizeof(kovaOriginalSegmentMapping)));
      if (!out) throw std::bad_alloc();
    }
    std::vector<IGeometry*> geometries(result.parts.size());
    for (size_t i = 0; i < result.parts.size(); ++i) geometries[i] = result.parts[i].Get();
    HRESULT hr = geometries.empty() ? SetEmpty() : SetGeometries(static_cast<LONG>(geometries.size()), geometries.data());
    if (FAILED(hr)) {
      CoTaskMemFree(out);
      return hr;
    }
    if (allLines && wasSimple) SetSimplified();
    if (mapping) {
      for (size_t i = 0; i < records; ++i) out[i] = mapped.records[i];
      mapped.records.clear();  // the references went to the caller
      *count = static_cast<LONG>(records);
      *mappings = out;
    }
    return S_OK;
  });
}

}  // namespace KOVA
