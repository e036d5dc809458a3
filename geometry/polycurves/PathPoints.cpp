// The path base's point collection: the vertices read from the segments, and every vertex edit
// turned into a segment edit by one staged primitive (EditVertices) behind ReplacePoints and the
// coordinate forms. Line records are read and written in place: the edits compute, as values,
// the lines the segment class would make and the end moves it would make, and keep them as
// records wherever a record holds all such a line holds; a slot that holds an object (a curve,
// a segment handed in or out) is read and moved through the object.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/Line.h"

namespace KOVA {

namespace {

constexpr double c_NaN = NumericConstants::TheNaN;
using Values = SegmentSlots::EndValues;
constexpr Values c_NoValues{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};

bool NoValueAt(const Values& v, int e) { return std::isnan(v.z[e]) && std::isnan(v.m[e]) && v.id[e] == 0; }
bool NoValues(const Values& v) { return NoValueAt(v, 0) && NoValueAt(v, 1); }

// A line's record as the line stores its ends: a NaN coordinate anywhere makes it empty.
PolyCore::Ends LineEnds(const WKSPoint& from, const WKSPoint& to) {
  if (std::isnan(from.X) || std::isnan(from.Y) || std::isnan(to.X) || std::isnan(to.Y))
    return PolyCore::Ends{{c_NaN, c_NaN}, {c_NaN, c_NaN}};
  return PolyCore::Ends{from, to};
}

// The vertices an edit brings in, in path order: each source hands out vertex j as a point (the
// caller's, or the scratch point given, holding the record) and as the value a line made from
// that point reads.
template <class Record>
struct Records {
  const Record* points;
  LONG count;
  // The point form reads the vertex after an inner insertion as the to-point of the segment
  // before it, the coordinate forms as the from-point of the segment that starts there.
  static constexpr bool c_FollowingFromSegmentBefore = std::is_pointer_v<Record>;
  // A coordinate record goes into the scratch point as X and Y alone: the assignment clears
  // its attributes.
  IPoint* At(LONG j, Point& scratch) const {
    if constexpr (std::is_pointer_v<Record>) {
      return points[j];
    } else {
      scratch = points[j];
      return &scratch;
    }
  }
  PathBase::VertexValue Value(LONG j) const {
    if constexpr (std::is_pointer_v<Record>) {
      return PathBase::ValueOfPoint(points[j]);
    } else {
      // A point of a NaN coordinate is empty; lines between records carry no attributes.
      PathBase::VertexValue v;
      v.read = !std::isnan(points[j].X) && !std::isnan(points[j].Y);
      if (v.read) v.xy = points[j];
      return v;
    }
  }
};
using CallerPoints = Records<IPoint*>;
using XYRecords = Records<WKSPoint>;

// A record with Z goes into the scratch point as X, Y and its Z.
struct XYZRecords {
  const WKSPointZ* points;
  LONG count;
  static constexpr bool c_FollowingFromSegmentBefore = false;
  static IPoint* Hold(const WKSPointZ& p, Point& scratch) {
    scratch = WKSPoint{p.X, p.Y};
    if (FAILED(scratch.put_VertexAttribute(kovaAttrZ, p.Z))) throw std::bad_alloc();
    return &scratch;
  }
  IPoint* At(LONG j, Point& scratch) const { return Hold(points[j], scratch); }
  // As the point Hold makes reads: a Z makes a point of NaN coordinates a point all the same.
  PathBase::VertexValue Value(LONG j) const {
    const WKSPointZ& p = points[j];
    PathBase::VertexValue v;
    const bool xy = !std::isnan(p.X) && !std::isnan(p.Y);
    const bool z = !std::isnan(p.Z);
    v.read = xy || z;
    if (!v.read) return v;
    if (xy) v.xy = WKSPoint{p.X, p.Y};
    v.z = p.Z;
    v.defined = z ? kovaAttrZ : 0;
    return v;
  }
};

HRESULT OutOfRange(UnknownErrorBase* self) {
  return self->Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
}

// Checks the arguments every vertex edit shares (in 64 bits) and normalises index and goingAway;
// comingIn below 1 brings nothing in.
HRESULT CheckEdit(UnknownErrorBase* self, LONG pointCount, LONG index, LONG comingIn, LONG goingAway,
                  const void* points, LONGLONG* first, LONGLONG* removed) {
  const LONGLONG p = pointCount;
  const LONGLONG i = index == -1 ? p : index;
  const LONGLONG g = goingAway == -1 ? p - i : goingAway;
  if (comingIn < -1 || goingAway < -1 || i < 0 || g < 0 || i + g > p) return OutOfRange(self);
  if (comingIn > 0 && !points) return E_POINTER;
  *first = i;
  *removed = g;
  return S_OK;
}

}  // namespace

// ---- Lines as values ---------------------------------------------------------------------------

// What a line holds, computed as the line class computes it: its record (a NaN coordinate empties
// it), the values of its ends, whether it holds an attribute record at all, and that record's
// awareness (the same at both ends).
struct PathBase::LineState {
  PolyCore::Ends ends{{c_NaN, c_NaN}, {c_NaN, c_NaN}};
  Values values = c_NoValues;
  bool attributed = false;
  uint8_t awareness = 0;
};

namespace {

using LineState = PathBase::LineState;
using VertexValue = PathBase::VertexValue;

// The path's awareness as its segments take it.
uint8_t SegmentAwareness(const PathBase& path) { return static_cast<uint8_t>(path.Awareness() & PolyCore::c_AwareAll); }

// A record's line: what the object made from it holds.
LineState RecordLine(const PathBase& path, LONG s) {
  LineState line;
  line.ends = path.Store().Records()[s];
  line.values = SegmentSlots::ValuesOf(path.Store(), static_cast<size_t>(s));
  line.awareness = SegmentAwareness(path);
  line.attributed = line.awareness != 0 || !NoValues(line.values);
  return line;
}

// An end of a line as its QueryFromPoint or QueryToPoint fills a point, read back as a value.
VertexValue EndOf(const LineState& line, bool atTo) {
  VertexValue v;
  if (std::isnan(line.ends.from.X)) return v;  // an empty line fills an empty point
  v.read = true;
  v.xy = atTo ? line.ends.to : line.ends.from;
  const int e = atTo ? 1 : 0;
  if (!line.attributed) return v;
  v.z = line.values.z[e];
  v.m = line.values.m[e];
  v.id = line.values.id[e];
  v.defined = PointAttributes{v.z, v.m, v.id, 0}.DefinedMask();
  return v;
}

// A new line between two points (Line(IPoint*, IPoint*)): no attributes unless a point defines
// one, then both ends' values; no awareness yet.
LineState MadeLine(const VertexValue& from, const VertexValue& to) {
  LineState line;
  if (!from.read || !to.read) return line;  // made empty
  if (from.defined != 0 || to.defined != 0) {
    line.attributed = true;
    line.values = Values{{from.z, to.z}, {from.m, to.m}, {from.id, to.id}};
  }
  line.ends = LineEnds(from.xy, to.xy);
  return line;
}

// put_AttributeAwareness on a line: none drops a record without values; some makes one.
void GiveAwareness(LineState& line, uint8_t awareness) {
  if (awareness == 0) {
    if (line.attributed && NoValues(line.values)) line = LineState{line.ends};
    line.awareness = 0;
    return;
  }
  line.attributed = true;
  line.awareness = awareness;
}

// put_FromPoint or put_ToPoint on a line: the end takes the point and its values (or none when
// it defines none); an empty line becomes a line of no length at the point; an empty point
// empties the line.
void MoveEnd(LineState& line, bool atTo, const VertexValue& p) {
  auto clear = [&] {
    line.values = c_NoValues;
    line.attributed = false;
    line.awareness = 0;
  };
  if (!p.read) {
    line.ends = LineEnds(WKSPoint{c_NaN, c_NaN}, WKSPoint{c_NaN, c_NaN});
    if (line.attributed && line.awareness == 0) clear();
    line.values = c_NoValues;
    return;
  }
  auto put = [&](int e) {
    if (p.defined != 0) {
      line.attributed = true;
      line.values.z[e] = p.z;
      line.values.m[e] = p.m;
      line.values.id[e] = p.id;
      return;
    }
    if (!line.attributed) return;
    if (line.awareness == 0 && NoValueAt(line.values, 1 - e)) {
      clear();
      return;
    }
    line.values.z[e] = line.values.m[e] = c_NaN;
    line.values.id[e] = 0;
  };
  const bool wasEmpty = std::isnan(line.ends.from.X);
  const bool from = !atTo || wasEmpty, to = atTo || wasEmpty;
  if (from) put(0);
  if (to) put(1);
  line.ends = LineEnds(from ? p.xy : line.ends.from, to ? p.xy : line.ends.to);
}

// The side arrays a record of the path needs to stand for the line, which a made object would
// hold exactly: the attributes it has values of that the store holds no array for. Without a
// record of the path's form at all (its attribute record, or its awareness, differs) a record
// cannot stand for it: -1.
int ArraysToHold(const PathBase& path, const LineState& line) {
  const uint8_t awareness = SegmentAwareness(path);
  if (line.attributed != (awareness != 0 || !NoValues(line.values))) return -1;
  if (line.attributed && line.awareness != awareness) return -1;
  // A NaN other than the empty one is kept as it is, as the object keeps it: an array holds it.
  auto value = [](double v) { return std::bit_cast<uint64_t>(v) != std::bit_cast<uint64_t>(c_NaN); };
  uint8_t values = 0;
  for (int e = 0; e < 2; ++e) {
    if (value(line.values.z[e])) values |= PolyCore::c_AwareZ;
    if (value(line.values.m[e])) values |= PolyCore::c_AwareM;
    if (line.values.id[e] != 0) values |= PolyCore::c_AwareID;
  }
  return values & ~path.Store().Held();
}

bool RecordHolds(const PathBase& path, const LineState& line) { return ArraysToHold(path, line) == 0; }

// The line as an object, for a slot whose record cannot hold it. One reference, the caller's.
ISegment* LineObject(const LineState& line, ISpatialReference* sr) {
  std::unique_ptr<SegmentAttributes> attributes;
  if (line.attributed) {
    const Values& v = line.values;
    attributes = std::make_unique<SegmentAttributes>(PointAttributes{v.z[0], v.m[0], v.id[0], line.awareness},
                                                     PointAttributes{v.z[1], v.m[1], v.id[1], line.awareness});
  }
  Line* made = new Line(line.ends.from, line.ends.to, sr);
  made->ReplaceAttributes(attributes.release());
  return static_cast<ITopologicalSegment2*>(made);
}

// An end of a line into a point, as the line's QueryFromPoint or QueryToPoint fills it.
HRESULT FillEnd(const LineState& line, bool atTo, ISpatialReference* sr, IPoint* point) {
  ErrorRecordScope keep;
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(point))) {
    aware->ClearAttributesAndAwareness();
    if (line.attributed) aware->put_AttributeAwareness(line.awareness);
  }
  point->SetEmpty();
  point->putref_SpatialReference(sr);
  if (std::isnan(line.ends.from.X)) return S_OK;
  const WKSPoint& p = atTo ? line.ends.to : line.ends.from;
  HRESULT hr = point->PutCoords(p.X, p.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  if (!line.attributed) return S_OK;
  ComPtr<IPointAttributes> values;
  if (FAILED(values.QueryFrom(point))) return S_OK;
  const int e = atTo ? 1 : 0;
  _kovaPointAttributes r{line.values.z[e], line.values.m[e], line.values.id[e], line.awareness};
  values->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &r);
  return S_OK;
}

}  // namespace

PathBase::VertexValue PathBase::ValueOfPoint(IPoint* point) {
  ErrorRecordScope keep;  // what an empty or bare point answers is no failure here
  VertexValue v;
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (point->get_IsEmpty(&empty) == S_OK) return v;
  WKSPoint c{c_NaN, c_NaN};
  if (FAILED(point->QueryCoords(&c.X, &c.Y))) return v;
  v.read = true;
  v.xy = c;
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(point))) aware->get_AttributeDefined(&v.defined);
  double d = c_NaN;
  if (point->get_Z(&d) == S_OK) v.z = d;
  d = c_NaN;
  if (point->get_M(&d) == S_OK) v.m = d;
  LONG id = 0;
  if (point->get_ID(&id) == S_OK) v.id = id;
  return v;
}

// A curve record's end is read from an object made for the read: the slot stays a record.
HRESULT PathBase::FillSlotEnd(LONG s, bool atTo, IPoint* point) const {
  if (!IsLineRecord(s)) {
    const ComPtr<ISegment> segment = QueryObject(s);
    return atTo ? segment->QueryToPoint(point) : segment->QueryFromPoint(point);
  }
  return FillEnd(RecordLine(*this, s), atTo, m_spatialReference, point);
}

HRESULT PathBase::SlotEndValue(LONG s, bool atTo, VertexValue* value) const {
  if (!IsLineRecord(s)) {
    const ComPtr<ISegment> segment = QueryObject(s);
    Point end(static_cast<IUnknown*>(nullptr));
    HRESULT hr = atTo ? segment->QueryToPoint(&end) : segment->QueryFromPoint(&end);
    if (FAILED(hr)) return hr;
    *value = ValueOfPoint(&end);
    return S_OK;
  }
  *value = EndOf(RecordLine(*this, s), atTo);
  return S_OK;
}

void PathBase::PrepareEndWrite(LONG s, bool atTo, const VertexValue& value) const {
  if (!IsLineRecord(s)) {
    SegmentAt(s);  // a curve record is moved as its class moves it
    return;
  }
  LineState line = RecordLine(*this, s);
  MoveEnd(line, atTo, value);
  const int arrays = ArraysToHold(*this, line);
  if (arrays < 0) {
    SegmentAt(s);
  } else {
    m_store.Hold(static_cast<uint8_t>(arrays));  // values of an attribute the path is not aware of
  }
}

HRESULT PathBase::WriteEnd(LONG s, bool atTo, IPoint* point, const VertexValue& value) {
  LineState line;
  if (IsLineRecord(s)) {
    line = RecordLine(*this, s);
    MoveEnd(line, atTo, value);
  }
  if (!IsLineRecord(s) || !RecordHolds(*this, line)) {
    assert(point);  // a vertex edit passes its point only where it prepared an object
    ISegment* segment = SegmentAt(s);
    return atTo ? segment->put_ToPoint(point) : segment->put_FromPoint(point);
  }
  m_store.SetLine(static_cast<size_t>(s), line.ends, line.values.z, line.values.m, line.values.id);
  return S_OK;
}

// ---- The vertex view --------------------------------------------------------------------------

LONG PathBase::VertexCount() const {
  LONG n = SegmentCount();
  return n > 0 ? n + 1 : IsOnePoint() ? 1 : 0;
}

HRESULT PathBase::ReadVertex(LONG i, IPoint* point) const {
  LONG n = SegmentCount();
  return i < n ? FillSlotEnd(i, false, point) : FillSlotEnd(n - 1, true, point);
}

HRESULT PathBase::CheckVertexRange(LONG index, LONG count, LONGLONG* first, LONGLONG* n) {
  const LONGLONG segments = SegmentCount();
  const LONGLONG fromSegments = segments > 0 ? segments + 1 : 0;
  const LONGLONG i = index == -1 ? segments : index;
  const LONGLONG c = count == -1 ? fromSegments - i : count;
  if (IsOnePoint()) {
    if (i != 0 || c != 1) return OutOfRange(this);
  } else if (count < -1 || i < 0 || c < 0 || i + c > fromSegments) {
    return OutOfRange(this);
  }
  *first = i;
  *n = c;
  return S_OK;
}

LONG PathBase::RangeVertex(LONGLONG first, LONG k, bool* from) const {
  if (IsOnePoint()) return -1;
  *from = k == 0 && first < SegmentCount();
  return static_cast<LONG>(*from ? first : first + k - 1);
}

HRESULT PathBase::get_PointCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = VertexCount();
  return S_OK;
}

HRESULT PathBase::get_Point(LONG index, IPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    *point = static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr)));
    return QueryPoint(index, *point);
  });
}

HRESULT PathBase::QueryPoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  LONG n = SegmentCount();
  if (index == -1) index = n;
  if (IsOnePoint() && index == 0) {
    ComPtr<IClone> target;
    HRESULT hr = target.QueryFrom(point);
    return FAILED(hr) ? hr : target->Assign(static_cast<IClone*>(&m_point));
  }
  if (index < 0 || index > n || n == 0) return OutOfRange(this);
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT { return ReadVertex(index, point); });
}

namespace {

// Walks a range of the vertex reads once it is checked, and check(n) has accepted its count:
// visit(k, slot, from) reads vertex k of the range from an end of slot, or from the vertex of a
// one-point path when slot is -1. A curve record the walk reaches is promoted (inside the
// guard: promotion may fail).
template <class Check, class Visit>
HRESULT WalkVertices(PathBase* path, LONG index, LONG count, Check&& check, Visit&& visit) {
  LONGLONG first = 0, n = 0;
  HRESULT hr = path->CheckVertexRange(index, count, &first, &n);
  if (FAILED(hr) || FAILED(hr = check(n))) return hr;
  return vxGuard(path, IID_IPointCollection, [&]() -> HRESULT {
    for (LONG k = 0; k < n; ++k) {
      bool from = false;
      const LONG slot = path->RangeVertex(first, k, &from);
      visit(k, slot, from);
    }
    return S_OK;
  });
}

HRESULT AnyCount(LONGLONG) { return S_OK; }

}  // namespace

HRESULT PathBase::QueryPoints(LONG index, LONG count, IPoint** points) {
  if (!points) return E_POINTER;
  auto noNulls = [&](LONGLONG n) -> HRESULT {
    for (LONGLONG k = 0; k < n; ++k)
      if (!points[k]) return E_POINTER;
    return S_OK;
  };
  return WalkVertices(this, index, count, noNulls, [&](LONG k, LONG slot, bool from) {
    if (slot < 0) {
      ComPtr<IClone> target;
      if (SUCCEEDED(target.QueryFrom(points[k]))) target->Assign(static_cast<IClone*>(&m_point));
    } else {
      FillSlotEnd(slot, !from, points[k]);
    }
  });
}

// A line record's ends are read in place; other segments answer themselves.
HRESULT PathBase::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  if (!points) return E_POINTER;
  LONGLONG first = 0, n = 0;
  HRESULT hr = CheckVertexRange(index, count, &first, &n);
  if (FAILED(hr)) return hr;
  if (IsOnePoint()) {
    for (LONG k = 0; k < n; ++k) points[k] = m_point;
    return S_OK;
  }
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    const PolyCore::Ends* records = m_store.Records();
    for (LONG k = 0; k < n; ++k) {
      const bool from = k == 0 && first < SegmentCount();
      const LONG i = static_cast<LONG>(from ? first : first + k - 1);
      if (ISegment* s = SegmentUnlessLineRecord(i)) {
        from ? s->QueryWKSFromPoint(&points[k]) : s->QueryWKSToPoint(&points[k]);
      } else {
        points[k] = from ? records[i].from : records[i].to;
      }
    }
    return S_OK;
  });
}

// A line record's vertex is read in place as the point its line would fill reads: NaN for an
// empty line, its Z (NaN without one) otherwise.
HRESULT PathBase::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  if (!points) return E_POINTER;
  ErrorRecordScope keep;  // the vertices of an empty segment answer NaN, not a failure
  std::optional<Point> vertex;  // for the segments read through their objects
  const double* zs = m_store.Zs();
  return keep.Finish(WalkVertices(this, index, count, AnyCount, [&](LONG k, LONG slot, bool from) {
    if (slot >= 0 && IsLineRecord(slot)) {
      const PolyCore::Ends& r = m_store.Records()[slot];
      if (std::isnan(r.from.X)) {
        points[k] = WKSPointZ{c_NaN, c_NaN, c_NaN};
      } else {
        const WKSPoint& p = from ? r.from : r.to;
        points[k] = WKSPointZ{p.X, p.Y, zs ? zs[2 * slot + (from ? 0 : 1)] : c_NaN};
      }
      return;
    }
    Point* read = &m_point;
    if (slot >= 0) {
      if (!vertex) vertex.emplace(static_cast<IUnknown*>(nullptr));
      read = &*vertex;
      ISegment* s = SegmentAt(slot);
      if (from)
        s->QueryFromPoint(read);
      else
        s->QueryToPoint(read);
    }
    WKSPoint xy = *read;
    double z = NumericConstants::TheNaN;
    read->get_VertexAttribute(kovaAttrZ, &z);
    points[k] = WKSPointZ{xy.X, xy.Y, z};
  }));
}

// ---- Editing --------------------------------------------------------------------------------

namespace {

// The new segments of an edit, as lines in path order, and then as the run the store takes:
// records where a record holds the line, objects made for the others.
class NewLines {
 public:
  explicit NewLines(size_t room) { m_lines.reserve(room); }
  void Add(const LineState& line) { m_lines.push_back(line); }  // room reserved: never throws
  LineState& operator[](size_t i) { return m_lines[i]; }
  size_t size() const { return m_lines.size(); }

  // The run, with the path's awareness given to each line as the edit gives its new lines.
  // Throws std::bad_alloc, having taken nothing (side arrays it made for values stay, empty).
  const PolyCore::SegmentRun& Run(const PathBase& path, PolyCore::PartStore& store, bool aware,
                                  ISpatialReference* sr) {
    const size_t k = m_lines.size();
    // Values of an attribute the path is not aware of are kept in side arrays of their own.
    uint8_t arrays = 0;
    for (LineState& line : m_lines) {
      if (aware) GiveAwareness(line, SegmentAwareness(path));
      const int more = ArraysToHold(path, line);
      if (more > 0) arrays |= static_cast<uint8_t>(more);
    }
    store.Hold(arrays);
    const uint8_t held = store.Held();
    m_ends.resize(k);
    if (held & PolyCore::c_AwareZ) m_z.resize(2 * k);
    if (held & PolyCore::c_AwareM) m_m.resize(2 * k);
    if (held & PolyCore::c_AwareID) m_id.resize(2 * k);
    for (size_t i = 0; i < k; ++i) {
      const LineState& line = m_lines[i];
      m_ends[i] = line.ends;
      for (size_t e = 0; e < 2; ++e) {
        if (!m_z.empty()) m_z[2 * i + e] = line.values.z[e];
        if (!m_m.empty()) m_m[2 * i + e] = line.values.m[e];
        if (!m_id.empty()) m_id[2 * i + e] = line.values.id[e];
      }
      if (RecordHolds(path, line)) continue;
      ComPtr<ISegment> made;
      made.Attach(LineObject(line, sr));
      m_specials.emplace_back();  // room first: the adoption is not undone by a failed push
      m_specials.back() = SegmentSlots::Adopt(made.Get());
      m_specials.back().index = i;
    }
    m_run.count = k;
    m_run.ends = m_ends.data();
    m_run.z = m_z.empty() ? nullptr : m_z.data();
    m_run.m = m_m.empty() ? nullptr : m_m.data();
    m_run.id = m_id.empty() ? nullptr : m_id.data();
    m_run.specials = m_specials.data();
    m_run.specialCount = m_specials.size();
    return m_run;
  }
  // The store took the objects' references.
  void Taken() noexcept { m_specials.clear(); }
  ~NewLines() {
    for (const PolyCore::IncomingSpecial& s : m_specials) SegmentSlots::Release(s);
  }
  NewLines(const NewLines&) = delete;
  NewLines& operator=(const NewLines&) = delete;

 private:
  std::vector<LineState> m_lines;
  std::vector<PolyCore::Ends> m_ends;
  std::vector<double> m_z, m_m;
  std::vector<int32_t> m_id;
  std::vector<PolyCore::IncomingSpecial> m_specials;
  PolyCore::SegmentRun m_run;
};

}  // namespace

void PathBase::AppendLinesThrough(const VertexValue* vertices, size_t count) {
  if (count < 2) return;
  NewLines made(count - 1);
  for (size_t i = 1; i < count; ++i) {
    LineState line;  // a new line is empty and has no attributes
    MoveEnd(line, false, vertices[i - 1]);
    MoveEnd(line, true, vertices[i]);
    made.Add(line);
  }
  // Awareness is given even when it is none, which drops an attribute record without values.
  const PolyCore::SegmentRun& run = made.Run(*this, m_store, true, m_spatialReference);
  m_store.Replace(m_store.Count(), 0, run);
  made.Taken();
}

// ---- Editing --------------------------------------------------------------------------------

template <class Source>
HRESULT PathBase::EditVertices(LONGLONG index, LONGLONG goingAway, const Source& incoming) {
  const LONG n = SegmentCount();
  const LONGLONG pointCount = VertexCount();
  const LONGLONG remaining = pointCount - goingAway;
  const LONG k = incoming.count;
  ISpatialReference* sr = m_spatialReference;
  const auto none = static_cast<IUnknown*>(nullptr);
  // Points only where one is needed: most edits read and write values alone.
  std::optional<Point> firstScratch, remainingVertex, staged;
  NewLines made(static_cast<std::size_t>(k) + 2);
  HRESULT hr = S_OK;

  // The removal: the old segments [a, b) leave, and a bridge over an inner run (made[0]) takes
  // their place. Without removal the new segments go in before segment b.
  LONG a = 0, b = 0;
  LONG bridge = 0;
  IPoint* single = nullptr;  // the vertex of the one-point path the insertion starts from
  if (goingAway > 0 && remaining <= 1) {
    b = n;
    if (remaining == 1) {
      remainingVertex.emplace(none);
      if (FAILED(hr = ReadVertex(index > 0 ? 0 : n, &*remainingVertex))) return hr;
      single = &*remainingVertex;
    }
  } else if (goingAway > 0) {
    const LONGLONG end = index + goingAway;
    if (index > 0 && end < pointCount) {
      a = static_cast<LONG>(index - 1);
      b = static_cast<LONG>(end);
      VertexValue from, to;
      if (FAILED(hr = SlotEndValue(a, false, &from)) ||
          FAILED(hr = b < n ? SlotEndValue(b, false, &to) : SlotEndValue(n - 1, true, &to)))
        return hr;
      made.Add(MadeLine(from, to));
      bridge = 1;
    } else if (index == 0) {
      b = static_cast<LONG>(goingAway);
    } else {
      a = static_cast<LONG>(index - 1);
      b = n;
    }
  } else if (IsOnePoint()) {
    single = &m_point;
  } else {
    a = b = static_cast<LONG>(std::min<LONGLONG>(index, n));
  }
  const LONG kept = single || remaining == 0 ? 0 : n - (b - a) + bridge;
  // An end of the kept segment i, and the slot a kept segment other than the bridge is in.
  auto keptSlot = [&](LONG i) { return i < a ? i : b + i - a - bridge; };
  auto keptEnd = [&](LONG i, bool atTo, VertexValue* value) -> HRESULT {
    if (i >= a && i < a + bridge) {
      *value = EndOf(made[0], atTo);
      return S_OK;
    }
    return SlotEndValue(keptSlot(i), atTo, value);
  };

  // The insertion, before the vertex now at index.
  const Point* newVertex = nullptr;  // the vertex of a path that ends with one point
  LONG moved = -1;                   // a kept slot whose to-point moves to the first new vertex
  auto first = [&]() -> IPoint* {
    if (!firstScratch) firstScratch.emplace(none);
    return incoming.At(0, *firstScratch);
  };
  const VertexValue firstValue = k > 0 ? incoming.Value(0) : VertexValue{};
  auto between = [&]() {
    VertexValue from = firstValue;
    for (LONG j = 0; j + 1 < k; ++j) {
      const VertexValue to = incoming.Value(j + 1);
      made.Add(MadeLine(from, to));
      from = to;
    }
  };
  if (k == 1 && kept == 0 && !single) {
    ComPtr<IClone> source;
    source.QueryFrom(first());
    staged.emplace(none);
    *staged = source.Get();
    if (FAILED(hr = staged->put_AttributeAwareness(Awareness()))) return hr;
    staged->putref_SpatialReference(sr);
    newVertex = &*staged;
  } else if (k > 0) {
    const VertexValue last = k > 1 ? incoming.Value(k - 1) : firstValue;
    if (single) {
      const VertexValue lone = ValueOfPoint(single);
      if (index == 1) made.Add(MadeLine(lone, firstValue));
      between();
      if (index == 0) made.Add(MadeLine(last, lone));
    } else if (kept == 0) {
      between();
    } else if (index == 0) {
      between();
      VertexValue to;
      if (FAILED(hr = keptEnd(0, false, &to))) return hr;
      made.Add(MadeLine(last, to));
    } else if (index == kept + 1) {
      VertexValue from;
      if (FAILED(hr = keptEnd(kept - 1, true, &from))) return hr;
      made.Add(MadeLine(from, firstValue));
      between();
    } else {
      const LONG at = static_cast<LONG>(index);
      VertexValue to;
      hr = Source::c_FollowingFromSegmentBefore || at == kept ? keptEnd(at - 1, true, &to)
                                                               : keptEnd(at, false, &to);
      if (FAILED(hr)) return hr;
      between();
      // The segment before keeps its kind: only its end moves.
      if (bridge && at - 1 == a) {
        MoveEnd(made[0], true, firstValue);
      } else {
        moved = keptSlot(at - 1);
      }
      made.Add(MadeLine(last, to));
    }
  } else if (remaining == 1 && goingAway > 0) {
    newVertex = &*remainingVertex;
  }

  // The commit: what can fail comes first, and undoes itself (a removal cannot fail). A moved
  // segment that needs its object has it made before anything changes.
  if (moved >= 0) PrepareEndWrite(moved, true, firstValue);
  // The point itself only for a move through an object: a record takes the value.
  IPoint* movedTo = moved >= 0 && !IsLineRecord(moved) ? first() : nullptr;
  const PolyCore::SegmentRun& run = made.Run(*this, m_store, m_attributes != nullptr, sr);
  if (newVertex) m_point = *newVertex;
  const LONG added = static_cast<LONG>(run.count);
  m_store.Replace(static_cast<size_t>(b), 0, run);
  made.Taken();
  if (moved >= 0 && FAILED(hr = WriteEnd(moved, true, movedTo, firstValue))) {
    m_store.Replace(static_cast<size_t>(b), static_cast<size_t>(added), PolyCore::SegmentRun{});
    return hr;
  }
  m_store.Replace(static_cast<size_t>(a), static_cast<size_t>(b - a), PolyCore::SegmentRun{});
  const bool onePoint = newVertex || (single && k == 0);
  m_flags = static_cast<uint16_t>(onePoint ? (m_flags | c_OnePoint) : (m_flags & ~c_OnePoint));
  InvalThis(geometryInvalAll);
  return S_OK;
}

namespace {

// The three edit primitives: the arguments checked, then one staged edit from the source.
template <class Source, class Record>
HRESULT ReplaceVertices(PathBase* path, LONG index, LONG comingIn, LONG goingAway, const Record* points) {
  LONGLONG first = 0, removed = 0;
  HRESULT hr = CheckEdit(path, path->VertexCount(), index, comingIn, goingAway, points, &first, &removed);
  if (FAILED(hr)) return hr;
  if constexpr (std::is_pointer_v<Record>) {
    for (LONG j = 0; j < comingIn; ++j)
      if (!points[j]) return E_POINTER;
  }
  return vxGuard(path, IID_IPointCollection, [&]() -> HRESULT {
    return path->EditVertices(first, removed, Source{points, std::max<LONG>(comingIn, 0)});
  });
}

}  // namespace

HRESULT PathBase::ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) {
  return ReplaceVertices<CallerPoints>(this, index, comingIn, goingAway, points);
}

HRESULT PathBase::ReplaceWKSPoints(LONG index, LONG comingIn, LONG goingAway, const WKSPoint* points) {
  return ReplaceVertices<XYRecords>(this, index, comingIn, goingAway, points);
}

HRESULT PathBase::ReplaceWKSPointZs(LONG index, LONG comingIn, LONG goingAway, const WKSPointZ* points) {
  return ReplaceVertices<XYZRecords>(this, index, comingIn, goingAway, points);
}

HRESULT PathBase::PositionFromVariants(VARIANT* before, VARIANT* after, LONG count, bool afterOnEmptyIsFirst, REFIID iid,
                                       LONGLONG* index) {
  HRESULT hr = g_PositionFromVariants(before, after, count, afterOnEmptyIsFirst, index);
  if (hr == DISP_E_BADPARAMCOUNT) return Error(hr, c_msgBothIndexes, 0, iid);
  if (FAILED(hr)) return Error(hr, c_msgBadValue, 0, iid);
  return S_OK;
}

HRESULT PathBase::AddPoint(IPoint* point, VARIANT* before, VARIANT* after) {
  if (!point) return E_POINTER;
  LONGLONG index = 0;
  HRESULT hr = PositionFromVariants(before, after, VertexCount(), true, IID_IPointCollection, &index);
  if (FAILED(hr)) return hr;
  if (index > std::numeric_limits<LONG>::max()) return OutOfRange(this);
  return ReplacePoints(static_cast<LONG>(index), 1, 0, &point);
}

HRESULT PathBase::ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    LONG m = 0;
    HRESULT hr = source->get_PointCount(&m);
    if (FAILED(hr)) return hr;
    if (m < 0) return OutOfRange(this);
    // The source is read whole before the path changes, so it may be the path itself.
    PointBatch copies;
    if (FAILED(hr = copies.Reserve(m))) return hr;
    for (LONG j = 0; j < m; ++j)
      if (FAILED(hr = copies.Add(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr)))))) return hr;
    if (m > 0 && FAILED(hr = source->QueryPoints(0, m, const_cast<IPoint**>(copies.Data())))) return hr;
    return ReplacePoints(index, m, goingAway, const_cast<IPoint**>(copies.Data()));
  });
}

// ---- The thin forms ---------------------------------------------------------------------------
// The Set forms replace every vertex in one edit: a refused edit leaves the path as it was, and
// a path may be set from its own points.

HRESULT PathBase::InsertPoints(LONG index, LONG count, IPoint** points) { return ReplacePoints(index, count, 0, points); }
HRESULT PathBase::AddPoints(LONG count, IPoint** points) { return ReplacePoints(-1, count, 0, points); }
HRESULT PathBase::SetPoints(LONG count, IPoint** points) { return ReplacePoints(0, count, -1, points); }
HRESULT PathBase::RemovePoints(LONG index, LONG count) { return ReplacePoints(index, 0, count, nullptr); }
HRESULT PathBase::InsertPointCollection(LONG index, IPointCollection* source) {
  return ReplacePointCollection(index, 0, source);
}
HRESULT PathBase::AddPointCollection(IPointCollection* source) { return ReplacePointCollection(-1, 0, source); }
HRESULT PathBase::SetPointCollection(IPointCollection* source) { return ReplacePointCollection(0, -1, source); }
HRESULT PathBase::AddWKSPoints(LONG count, WKSPoint* points) { return ReplaceWKSPoints(-1, count, 0, points); }
HRESULT PathBase::SetWKSPoints(LONG count, WKSPoint* points) { return ReplaceWKSPoints(0, count, -1, points); }
HRESULT PathBase::InsertWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return ReplaceWKSPoints(index, count, 0, points);
}
HRESULT PathBase::AddWKSPointZs(LONG count, WKSPointZ* points) { return ReplaceWKSPointZs(-1, count, 0, points); }
HRESULT PathBase::SetWKSPointZs(LONG count, WKSPointZ* points) { return ReplaceWKSPointZs(0, count, -1, points); }
HRESULT PathBase::InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return ReplaceWKSPointZs(index, count, 0, points);
}

}  // namespace KOVA
