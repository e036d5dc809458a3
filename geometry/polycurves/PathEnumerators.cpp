// The path's vertex, segment and curve enumerators, and the path operations that hand them out.
#include "geometry/polycurves/PathEnumerators.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/SegmentGeneric.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

// ---- The path's enumerators --------------------------------------------------------------

HRESULT PathBase::get_EnumVertices(IEnumVertex** vertices) {
  if (!vertices) return E_POINTER;
  *vertices = nullptr;
  // The out-pointer is already null at this point, so a failure while making the enumerator leaves
  // the caller with null and not with a stale pointer.
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    *vertices = new PathBaseEnumVertex(*this);
    return S_OK;
  });
}

HRESULT PathBase::get_EnumSegments(IEnumSegment** segments) {
  if (!segments) return E_POINTER;
  *segments = nullptr;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    *segments = new EditPartEnumSegment(*this);
    return S_OK;
  });
}

// The cursor works under the path's tolerances: its Z and M tolerances where it is aware of
// them, and the XY tolerance of its spatial reference, else its length over the grid's range.
HRESULT PathBase::get_EnumCurve(IEnumCurve** curve) {
  if (!curve) return E_POINTER;
  *curve = nullptr;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    double length = 0.0;
    HRESULT hr = get_Length(&length);
    if (FAILED(hr)) return hr;
    // The scope has to stand before the cursor is made, because the xyTolerance read from the
    // globals is the one it puts in force. The cursor takes that number by value in its
    // constructor and goes on using it after the scope has ended.
    ToleranceScope scope(m_spatialReference, length, true, Awareness());
    *curve = new EditEnumCurve(*this, GetGlobals()->xyTolerance);
    return S_OK;
  });
}

// ---- PathBaseEnumVertex ------------------------------------------------------------------

namespace {

// A path's vertices: one for a one-point path, else one more than its segments.
LONG VertexCount(const PathBase& path) {
  // This test comes first because a one-point path has no segments, and the count below would
  // answer 0 for it. A path of 4 segments has 5 vertices, and an empty path has none.
  if (path.IsOnePoint()) return 1;
  const LONG n = path.SegmentCount();
  return n ? n + 1 : 0;
}

// A path that fails to tell its type counts as no ring, so its first vertex then moves without a
// closing partner.
bool IsRing(PathBase& path) {
  kovaGeometryType type = kovaGeometryNull;
  return SUCCEEDED(path.get_GeometryType(&type)) && type == kovaGeometryRing;
}

}  // namespace

// Reads one end of segment i into the caller's point. A slot that holds an object answers through
// its interface; a plain line record is read straight from the store, so that walking a path does
// not promote its records to objects. The caller must pass an index within the segments, as none
// is checked here.
HRESULT QuerySegmentEnd(const PathBase& path, LONG i, bool toEnd, IPoint* point) {
  if (!point) return E_POINTER;
  if (!path.IsLineRecord(i)) {
    ISegment* s = path.SegmentAt(i);
    return toEnd ? s->QueryToPoint(point) : s->QueryFromPoint(point);
  }
  ErrorRecordScope keep;
  // The point is cleaned before the record is looked at, so that an empty line leaves it empty and
  // old attributes of a reused point do not survive.
  path.CleanGeometry(point);
  const PolyCore::PartStore& store = path.Store();
  const PolyCore::Ends& record = store.Records()[i];
  if (std::isnan(record.from.X) || std::isnan(record.from.Y) || std::isnan(record.to.X) || std::isnan(record.to.Y))
    return S_OK;  // an empty line: the point stays empty
  const WKSPoint& p = toEnd ? record.to : record.from;
  HRESULT hr = point->PutCoords(p.X, p.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  // The line made from the record holds attributes with some awareness or some value.
  const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(store, static_cast<size_t>(i));
  const uint8_t aware = static_cast<uint8_t>(path.Awareness() & PolyCore::c_AwareAll);
  // An ID of 0 counts as no value, like a NaN Z or M. Both ends are tested whichever one is asked
  // for: if only the from-end has an M of 7, the to-end still gets its attributes written, with M
  // as NaN.
  auto defined = [&](int e) { return !std::isnan(v.z[e]) || !std::isnan(v.m[e]) || v.id[e] != 0; };
  if (!aware && !defined(0) && !defined(1)) return S_OK;
  ComPtr<IPointAttributes> attributes;
  // A point that offers no attribute interface keeps the coordinates just written, and the call
  // still succeeds.
  if (FAILED(attributes.QueryFrom(point))) return S_OK;
  const int e = toEnd ? 1 : 0;
  _kovaPointAttributes r{v.z[e], v.m[e], v.id[e], aware};
  attributes->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &r);
  return S_OK;
}

// Moves one end of a segment, keeping that end's attributes.
void MoveSegmentEnd(ISegment* segment, bool toEnd, double x, double y) {
  // The end is fetched as a point, changed and put back whole, which is how its attributes travel
  // along. A NaN coordinate means leave this one alone: x = 5 and y = NaN take an end at (1, 2) to
  // (5, 2). If the end cannot be fetched the segment stays as it is.
  ComPtr<IPoint> end;
  if (FAILED(toEnd ? segment->get_ToPoint(end.Address()) : segment->get_FromPoint(end.Address())) || !end) return;
  if (!std::isnan(x)) end->put_X(x);
  if (!std::isnan(y)) end->put_Y(y);
  toEnd ? segment->put_ToPoint(end.Get()) : segment->put_FromPoint(end.Get());
}

// Writes one attribute at one end of a segment.
void PutSegmentEndAttribute(ISegment* segment, bool toEnd, kovaGeometryAttributes attribute, double value) {
  // The segment takes both ends' values in one call, so the other end's value is read first and
  // written back unchanged. With Z values 1 and 2, writing 9 to the to-end sends 1 and 9.
  double from = NumericConstants::TheNaN, to = NumericConstants::TheNaN;
  segment->QueryVertexAttributes(attribute, &from, &to);
  (toEnd ? to : from) = value;
  segment->PutVertexAttributes(attribute, from, to);
}

// The vertex count is taken once, here, while the methods below ask the path for its segment count
// again on each call. The reference taken on the path keeps it alive as long as the enumerator,
// and the destructor gives it back.
PathBaseEnumVertex::PathBaseEnumVertex(PathBase& path)
    : PartEnumVertex(VertexCount(path)), m_path(&path), m_ring(IsRing(path)) {
  m_path->OuterAddRef();
}

// A copy starts at the same position on the same path and needs its own reference, since each
// destructor releases one.
PathBaseEnumVertex::PathBaseEnumVertex(const PathBaseEnumVertex& other) noexcept
    : PartEnumVertex(other), m_path(other.m_path), m_ring(other.m_ring) {
  m_path->OuterAddRef();
}

PathBaseEnumVertex::~PathBaseEnumVertex() { m_path->OuterRelease(); }

HRESULT PathBaseEnumVertex::OutOfPath() {
  return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
}

// Vertex i is segment i's from-point, the last vertex the last segment's to-point.
HRESULT PathBaseEnumVertex::CopyInto(IPoint* point) {
  // The segment count is read afresh, so an index that was valid when the enumerator was made is
  // refused if the path has lost segments since.
  const LONG i = m_walk.index, n = m_path->SegmentCount();
  if (m_path->IsOnePoint()) {
    if (i != 0) return OutOfPath();
    ComPtr<IClone> target;
    HRESULT hr = target.QueryFrom(point);
    return FAILED(hr) ? hr : target->Assign(static_cast<IClone*>(&m_path->OnePointVertex()));
  }
  // The read's own result is kept apart from the guard's. The inner function reports S_OK even
  // when the read fails, so a failing code from the point or segment comes back as it was, and the
  // guard's code counts only when the guard itself fails.
  HRESULT hr = S_OK;
  if (i > n || n == 0) return OutOfPath();
  // Records are read in place: the walk makes no segment object.
  HRESULT guarded = vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    hr = i < n ? QuerySegmentEnd(*m_path, i, false, point) : QuerySegmentEnd(*m_path, n - 1, true, point);
    return S_OK;
  });
  return FAILED(guarded) ? guarded : hr;
}

// The new point stays in the holder until it is filled. On failure the holder releases it and the
// caller's pointer is not written.
HRESULT PathBaseEnumVertex::HandOut(IPoint** point) {
  ComPtr<IPoint> made;
  made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  HRESULT hr = CopyInto(made.Get());
  if (FAILED(hr)) return hr;
  *point = made.Detach();
  return S_OK;
}

// Moves the vertex by moving the segment ends that meet there. NaN leaves a coordinate as it is.
// On a ring of 4 segments, vertex 0 moves the end of segment 3 and the start of segment 0; vertex
// 2 moves the end of segment 1 and the start of segment 2. On a ring of one segment both ends
// belong to the same object, and both move.
HRESULT PathBaseEnumVertex::PutCoords(double x, double y) {
  const LONG i = m_walk.index, n = m_path->SegmentCount();
  if (m_path->IsOnePoint()) {
    if (i != 0) return OutOfPath();
    Point& vertex = m_path->OnePointVertex();
    if (!std::isnan(x)) vertex.put_X(x);
    if (!std::isnan(y)) vertex.put_Y(y);
    m_path->InvalThis(geometryInvalGeometry);
    return S_OK;
  }
  if (i > n || n == 0) return OutOfPath();
  // On a ring vertex 0 is also the closing vertex: the last segment's end moves with it. Both
  // ends move in place, as whoever shares the segments sees; both objects are made first.
  ISegment* before = i >= 1 ? m_path->SegmentAt(i - 1) : m_ring ? m_path->SegmentAt(n - 1) : nullptr;
  // The last vertex, i == n, has no segment after it, so only the end of segment n - 1 is written.
  ISegment* after = i < n ? m_path->SegmentAt(i) : nullptr;
  if (before) MoveSegmentEnd(before, true, x, y);
  if (after) MoveSegmentEnd(after, false, x, y);
  // The path has to be told, because the segments were changed behind its back and what it has
  // cached about its shape no longer holds.
  m_path->InvalThis(geometryInvalGeometry);
  return S_OK;
}

// Attributes are kept per segment end, so a ring's closing vertex keeps its own.
HRESULT PathBaseEnumVertex::PutAttribute(kovaGeometryAttributes attribute, double value) {
  // An inner vertex is stored twice, as the end of one segment and the start of the next, and both
  // copies are written so that they agree. For vertex 2 these are segment 1's to-end and segment
  // 2's from-end.
  const LONG i = m_walk.index, n = m_path->SegmentCount();
  if (m_path->IsOnePoint()) {
    if (i != 0) return OutOfPath();
    m_path->OnePointVertex().put_VertexAttribute(attribute, value);
    m_path->InvalThis(geometryInvalAttributes);
    return S_OK;
  }
  if (i > n || n == 0) return OutOfPath();
  ISegment* before = i >= 1 ? m_path->SegmentAt(i - 1) : nullptr;
  ISegment* after = i < n ? m_path->SegmentAt(i) : nullptr;
  if (before) PutSegmentEndAttribute(before, true, attribute, value);
  if (after) PutSegmentEndAttribute(after, false, attribute, value);
  m_path->InvalThis(geometryInvalAttributes);
  return S_OK;
}

// ---- EditPartEnumSegment -----------------------------------------------------------------

EditPartEnumSegment::EditPartEnumSegment(PathBase& path) noexcept : Unknown(nullptr), m_path(&path) {
  // A path is walked as a single part, so the part's item count and the total are the same number.
  // It is fixed here; Current checks the index against the path's live count.
  m_walk.cursor.count = path.SegmentCount();
  m_walk.parts = 1;
  m_walk.items = m_walk.total = m_walk.cursor.count;
  StandOff(-1);
  m_path->OuterAddRef();
}

EditPartEnumSegment::EditPartEnumSegment(const EditPartEnumSegment& other) noexcept
    : Unknown(nullptr), m_walk(other.m_walk), m_path(other.m_path) {
  m_path->OuterAddRef();
}

EditPartEnumSegment::~EditPartEnumSegment() { m_path->OuterRelease(); }

HRESULT EditPartEnumSegment::InternalQueryInterface(REFIID iid, void** out) {
  // S_FALSE here means the interface is not among those listed, and the base class then gets its
  // turn. Other results, failures included, are final.
  HRESULT hr = vxQueryInterfaces<IEnumSegment>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

// The path's own object: a record is promoted, which may throw std::bad_alloc.
ISegment* EditPartEnumSegment::Current() const {
  // Null stands for two cases: the cursor is off the segments, or the path has shrunk below the
  // cursor's index. Both reach the caller as S_FALSE. The pointer is borrowed, so whoever hands it
  // out must add a reference.
  if (!m_walk.OnItem() || m_walk.index >= m_path->SegmentCount()) return nullptr;
  return m_path->SegmentAt(m_walk.index);
}

// A step whose segment cannot be made leaves the cursor where it was.
template <class Step>
HRESULT EditPartEnumSegment::Keeping(Step&& step) {
  // The whole walk is copied, the pending flag included. Only a failing code brings it back:
  // S_FALSE at either end is a normal answer, and the cursor stays where the step took it.
  const PartWalk<OnePart> kept = m_walk;
  HRESULT hr = step();
  if (FAILED(hr)) m_walk = kept;
  return hr;
}

// Puts the cursor beside the segments: part -1 is before the first, part 1 is behind the last, and
// 0 is the part itself.
void EditPartEnumSegment::StandOff(LONG part) {
  m_walk.part = part;
  m_walk.index = 0;
  m_walk.pending = false;
}

HRESULT EditPartEnumSegment::Skip(LONG count) {
  if (count == 0) return S_OK;
  // The count is widened before its sign is turned, as the lowest LONG, -2147483648, has no
  // positive counterpart in 32 bits.
  return count > 0 ? m_walk.SkipForward(count) : m_walk.SkipBack(-static_cast<int64_t>(count));
}

HRESULT EditPartEnumSegment::Deliver(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  *segment = nullptr;
  ISegment* current = nullptr;
  // Fetching the segment may promote a record and throw, so it happens inside the guard and before
  // any index is written. On failure the caller sees a null segment and untouched indexes.
  HRESULT hr = vxGuard(this, IID_IEnumSegment, [&]() -> HRESULT {
    current = Current();
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  *segment = current;
  if (partIndex) *partIndex = 0;
  // Both indexes are optional. Off the segments they are set to 0, so only the return code or the
  // null segment tells the end from segment 0.
  if (segmentIndex) *segmentIndex = current ? m_walk.index : 0;
  if (!current) return S_FALSE;
  current->AddRef();
  return S_OK;
}

HRESULT EditPartEnumSegment::DeliverEx(_kovaSegmentInfo* info) {
  *info = {};
  ISegment* current = nullptr;
  HRESULT hr = vxGuard(this, IID_IEnumSegment, [&]() -> HRESULT {
    current = Current();
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (!current) return S_FALSE;
  // With a single part, the index within the part and the index over all parts are the same.
  info->segmentIndex = info->absSegmentIndex = m_walk.index;
  // Non-zero on the last segment: 1 here, where the enumerator over all parts writes -1.
  info->lastInPart = m_walk.OnLast() ? 1 : 0;
  info->segment = current;
  current->AddRef();
  return S_OK;
}

HRESULT EditPartEnumSegment::Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  // The skip's own result is dropped on purpose: a step off the end leaves no current segment, and
  // Deliver turns that into S_FALSE.
  return Keeping([&] {
    m_walk.SkipForward(1);
    return Deliver(segment, partIndex, segmentIndex);
  });
}

// Before the first segment the answer is S_FALSE with a null segment, as at the end.
HRESULT EditPartEnumSegment::Previous(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  return Keeping([&] {
    m_walk.SkipBack(1);
    return Deliver(segment, partIndex, segmentIndex);
  });
}

HRESULT EditPartEnumSegment::NextEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  return Keeping([&] {
    m_walk.SkipForward(1);
    return DeliverEx(info);
  });
}

void EditPartEnumSegment::WrapInPart() {
  // A cursor on the last segment goes back before the first, so that the next step starts the part
  // again: with 3 segments the indexes run 0, 1, 2, 0. A last segment just chosen by SetAt still
  // has its pending flag and does not wrap.
  if (!m_walk.pending && m_walk.OnLast()) StandOff(-1);
}

HRESULT EditPartEnumSegment::NextInPart(ISegment** segment, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  // Next has a Keeping of its own, but that one saves the walk after the wrap. This outer one also
  // undoes the wrap, so a failure leaves the cursor on the last segment.
  return Keeping([&] {
    WrapInPart();
    return Next(segment, nullptr, segmentIndex);
  });
}

HRESULT EditPartEnumSegment::NextInPartEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  return Keeping([&] {
    WrapInPart();
    return NextEx(info);
  });
}

HRESULT EditPartEnumSegment::Reset() {
  StandOff(-1);
  return S_OK;
}

HRESULT EditPartEnumSegment::ResetToEnd() {
  StandOff(1);
  return S_OK;
}

// Out of range the position stands off the segments and keeps its flag.
HRESULT EditPartEnumSegment::SetAt(LONG, LONG segmentIndex) {
  // The range is the segment count taken when the enumerator was made. The part index is ignored,
  // as there is just one part.
  if (segmentIndex >= m_walk.items || segmentIndex < 0) {
    m_walk.part = segmentIndex < 0 ? -1 : 1;
    m_walk.index = 0;
    return S_FALSE;
  }
  m_walk.part = 0;
  m_walk.index = segmentIndex;
  m_walk.pending = true;
  return S_OK;
}

HRESULT EditPartEnumSegment::IsLastInPart(VARIANT_BOOL* isLast) {
  return AnswerFlag(isLast, m_walk.OnLast());
}

HRESULT EditPartEnumSegment::get_IsRecycling(VARIANT_BOOL* recycling) { return AnswerFlag(recycling, false); }

HRESULT EditPartEnumSegment::Clone(IEnumSegment** copy) { return CopyEnumerator(*this, IID_IEnumSegment, copy); }

// ---- EditEnumCurve -----------------------------------------------------------------------

// Where a sub-path goes: a path the cursor made itself, filled directly, or a caller's path,
// filled through its interfaces.
class EditEnumCurve::Target {
 public:
  Target(PathBase* own, ICurve* result) : m_own(own), m_result(result) {}

  // Has to run before Append, since it is here that the segment interface is fetched. Both ways
  // leave the target empty and with the cursor's spatial reference and awareness. An own path does
  // it in one call, while a caller's path that offers no awareness interface simply goes without.
  HRESULT Clean(ISpatialReference* sr, uint8_t awareness) {
    HRESULT hr = m_segments.QueryFrom(m_result);
    if (FAILED(hr)) return hr;
    if (m_own) return m_own->BuildLines(0, nullptr, nullptr, nullptr, nullptr, awareness, sr);
    m_result->SetEmpty();
    m_result->putref_SpatialReference(sr);
    ComPtr<IAttributeAwareness> aware;
    if (SUCCEEDED(aware.QueryFrom(m_result))) aware->put_AttributeAwareness(awareness);
    return S_OK;
  }
  HRESULT Append(LONG count, ISegment** pieces) { return m_segments->AddSegments(count, pieces); }
  HRESULT Reverse() { return m_result->ReverseOrientation(); }

 private:
  PathBase* m_own;
  ICurve* m_result;
  ComPtr<ISegmentCollection> m_segments;
};

namespace {

// The pieces of a sub-path on their way to it, handed over a hundred at a time; what is left
// when it goes is released.
class PieceBuffer {
 public:
  // The buffer refers to the target and does not own it, so the target must outlive it.
  explicit PieceBuffer(EditEnumCurve::Target& target) : m_target(target) {}
  ~PieceBuffer() { Release(); }
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;

  // Takes the piece's one reference.
  HRESULT Add(ISegment* piece) {
    // The reference is the buffer's from here on, even if the flush below fails, so the caller
    // must not release the piece. For 250 pieces two flushes of 100 happen here, and the caller's
    // last Flush hands over 50.
    m_pieces[m_count++] = piece;
    return m_count == c_Room ? Flush() : S_OK;
  }
  HRESULT Flush() {
    HRESULT hr = m_count ? m_target.Append(m_count, m_pieces) : S_OK;
    // The pieces are released whether or not the target took them. This also sets the count to 0,
    // so a later Flush or the destructor cannot hand over or release them twice.
    Release();
    return hr;
  }

 private:
  static constexpr LONG c_Room = 100;
  void Release() {
    for (LONG i = 0; i < m_count; ++i) m_pieces[i]->Release();
    m_count = 0;
  }

  EditEnumCurve::Target& m_target;
  ISegment* m_pieces[c_Room];
  LONG m_count = 0;
};

// The part of a segment between two distances along it as a piece.
HRESULT CutOfSegment(ISegment* segment, double from, double to, ISegment** piece) {
  *piece = nullptr;
  ComPtr<ICurve> cut;
  // VARIANT_FALSE says that from and to are distances and not ratios. The cut comes back as a
  // curve, and the piece's reference is the one its QueryInterface adds.
  HRESULT hr = segment->GetSubcurve(from, to, VARIANT_FALSE, cut.Address());
  if (SUCCEEDED(hr)) hr = cut->QueryInterface(IID_ISegment, reinterpret_cast<void**>(piece));
  return hr;
}

}  // namespace

EditEnumCurve::EditEnumCurve(PathBase& path, double tolerance) : Unknown(nullptr) {
  m_awareness = path.Awareness();
  m_segments = new EditPartEnumSegment(path);
  double length = 0.0;
  // A length that cannot be had stays 0, and the cursor then treats the curve as having no extent.
  path.get_Length(&length);
  Start(length, tolerance, path.SpatialReference());
}

void EditEnumCurve::Start(double length, double tolerance, ISpatialReference* sr) {
  m_curveLength = length;
  const double floor = 1e-10 * m_curveLength;
  // The smaller of the two wins. For a curve of length 5000 the floor is 5e-7, so a tolerance of
  // 0.001 becomes 5e-7. A NaN tolerance fails the comparison and gives the floor as well.
  m_tolerance = tolerance <= floor ? tolerance : floor;
  m_spatialReference = sr;
  if (m_spatialReference) m_spatialReference->AddRef();
  // Comes last, as it takes the first segment from m_segments, which must be set before Start is
  // called.
  Reset();
}

// Takes over the caller's reference on segments but adds its own on the current segment and the
// spatial reference. The enumerator passed in must stand on the same segment as the other
// cursor's, or the next step would go wrong.
EditEnumCurve::EditEnumCurve(const EditEnumCurve& other, IEnumSegment* segments) noexcept
    : Unknown(nullptr),
      m_curveLength(other.m_curveLength),
      m_curveDistance(other.m_curveDistance),
      m_segmentDistance(other.m_segmentDistance),
      m_segmentLength(other.m_segmentLength),
      m_tolerance(other.m_tolerance),
      m_segment(other.m_segment),
      m_partIndex(other.m_partIndex),
      m_segmentIndex(other.m_segmentIndex),
      m_stopOptions(other.m_stopOptions),
      m_stopReason(other.m_stopReason),
      m_segments(segments),
      m_spatialReference(other.m_spatialReference),
      m_pathFlag(other.m_pathFlag),
      m_awareness(other.m_awareness) {
  if (m_segment) m_segment->AddRef();
  if (m_spatialReference) m_spatialReference->AddRef();
}

EditEnumCurve::~EditEnumCurve() {
  if (m_segment) m_segment->Release();
  if (m_segments) m_segments->Release();
  if (m_spatialReference) m_spatialReference->Release();
}

HRESULT EditEnumCurve::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IEnumCurve) || IsEqualGUID(iid, IID_IEnumCurve2)) {
    *out = static_cast<IEnumCurve2*>(this);
    AddRef();
    return S_OK;
  }
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT EditEnumCurve::Clone(IEnumCurve** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IEnumCurve, [&]() -> HRESULT {
    ComPtr<IEnumSegment> segments;
    HRESULT hr = m_segments->Clone(segments.Address());
    if (FAILED(hr)) return hr;
    *copy = new EditEnumCurve(*this, segments.Get());
    // The new cursor now owns this reference; without the Detach it would be released twice. The
    // Detach waits until the constructor has succeeded, so that a failed allocation still releases
    // it.
    segments.Detach();
    return S_OK;
  });
}

// Makes a segment the current one and takes over the caller's reference, so callers must not
// release it. Null is allowed and gives length 0. The distances are left to the caller, which must
// set them to match.
void EditEnumCurve::Take(ISegment* segment, LONG partIndex, LONG segmentIndex) {
  if (m_segment) m_segment->Release();
  m_segment = segment;
  m_partIndex = partIndex;
  m_segmentIndex = segmentIndex;
  m_segmentLength = 0.0;
  if (m_segment) m_segment->get_Length(&m_segmentLength);
}

void EditEnumCurve::StepBackOntoCurrent() {
  // After running out, the enumerator stands behind the last segment while m_segment is still that
  // segment. One step back brings the two in line again. The reference it returns is dropped here,
  // since m_segment holds its own.
  ComPtr<ISegment> last;
  m_segments->Previous(last.Address(), nullptr, nullptr);
}

HRESULT EditEnumCurve::Reset() {
  ISegment* first = nullptr;
  LONG part = 0, index = 0;
  m_segments->Reset();
  // Next leaves null in first on a curve without segments, and Take then records a null segment of
  // length 0. The stop options are not touched by a reset.
  if (m_segments->Next(&first, &part, &index) != S_OK) first = nullptr;
  Take(first, part, index);
  m_stopReason = kovaCurveIteratorNoStop;
  m_curveDistance = m_segmentDistance = 0.0;
  return S_OK;
}

// Moves the cursor to distance d. C is the distance along the curve and S the distance along the
// current segment; both are references to members, so each assignment below moves the cursor. C -
// S is the distance at which the current segment starts. A stop on the way still returns S_OK, so
// get_StopReason is what tells that d was not reached.
HRESULT EditEnumCurve::Next(double d) {
  if (std::isnan(d)) return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IEnumCurve);
  double& C = m_curveDistance;
  double& S = m_segmentDistance;
  const double T = m_tolerance;
  // A move within the tolerance does nothing at all, and the last stop reason stays readable.
  if (std::fabs(d - C) <= T) return S_OK;
  m_stopReason = kovaCurveIteratorNoStop;
  d = std::clamp(d, 0.0, m_curveLength);
  HRESULT result = S_OK;

  if (d < C) {
    // Backwards segment by segment from the start of the current one; no stops.
    C -= S;
    S = 0.0;
    // With three segments of length 10 and the cursor at 25, a move to 3 first drops to 20, the
    // current segment's start, then steps back to 10 and 0. The forward part below then covers the
    // remaining 3 within the first segment.
    while (C - T > d) {
      ISegment* previous = nullptr;
      LONG part = 0, index = 0;
      if (m_segments->Previous(&previous, &part, &index) != S_OK || !previous) {
        C = 0.0;  // the lengths' rounding left C short of 0 on the first segment
        break;
      }
      Take(previous, part, index);
      C -= m_segmentLength;
    }
  }

  if (d > C + T) {
    double rest = d - C;
    if (rest <= (m_segmentLength - S) + T) {
      S += rest;
      C += rest;
    } else {
      // x is what is left of the current segment and rest what is left to travel. From 0 to 25
      // over segments of 10, rest goes 25, 15, 5; it then fits in the third segment, and the
      // cursor ends with S = 5 and C = 25.
      double x = m_segmentLength - S;
      for (;;) {
        VARIANT_BOOL last = VARIANT_FALSE;
        // Requiring x above the tolerance lets a cursor that already stopped at a part's end go on
        // with the next call; otherwise it would stop there for good.
        if ((m_stopOptions & kovaCurveIteratorStopAtPartEnd) && x > T && d < m_curveLength &&
            m_segments->IsLastInPart(&last) == S_OK) {
          m_stopReason = kovaCurveIteratorStopAtPartEnd;
          S += x;
          C += x;
          break;
        }
        rest -= x;
        C += x;
        ISegment* next = nullptr;
        LONG part = 0, index = 0;
        if (m_segments->Next(&next, &part, &index) != S_OK || !next) {
          m_stopReason = kovaCurveIteratorRanOut;
          // The segments proved shorter in sum than the stated length, so the sum found on the way
          // becomes the curve's length. Later clamps and ratios use it.
          m_curveLength = C;
          S = m_segmentLength;
          StepBackOntoCurrent();
          result = S_FALSE;
          break;
        }
        Take(next, part, index);
        S = 0.0;
        // Index 0 after a forward step means that a new part has begun. The cursor stays on its
        // first point.
        if (index == 0 && (m_stopOptions & kovaCurveIteratorStopAtPartBegin)) {
          m_stopReason = kovaCurveIteratorStopAtPartBegin;
          break;
        }
        if (rest <= m_segmentLength + T) {
          S = rest;
          C += rest;
          break;
        }
        x = m_segmentLength;
      }
    }
  }

  // Near a segment's end or the curve's end the cursor snaps onto it, so that rounding leaves no
  // tiny offsets that would later yield sliver pieces. C and S are changed together to keep them
  // in step.
  if (C <= T) {
    C = 0.0;
    S = 0.0;
  } else if (C > m_curveLength - T) {
    C = m_curveLength;
    S = m_segmentLength;
  } else if (S <= T) {
    C -= S;
    S = 0.0;
  } else if (m_segmentLength - S < T) {
    C += m_segmentLength - S;
    S = m_segmentLength;
  }
  return result;
}

HRESULT EditEnumCurve::get_Segment(ISegment** segment) {
  if (!segment) return E_POINTER;
  *segment = m_segment;
  if (!m_segment) return S_FALSE;  // a curve without segments
  m_segment->AddRef();
  return S_OK;
}

namespace {

// A getter's answer: the value into a required out-pointer.
template <class T>
HRESULT Answer(T* out, T value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

HRESULT EditEnumCurve::get_SegmentDistance(double* distance) { return Answer(distance, m_segmentDistance); }
HRESULT EditEnumCurve::get_CurveDistance(double* distance) { return Answer(distance, m_curveDistance); }
HRESULT EditEnumCurve::get_SegmentIndex(LONG* index) { return Answer(index, m_segmentIndex); }
HRESULT EditEnumCurve::get_PartIndex(LONG* index) { return Answer(index, m_partIndex); }
HRESULT EditEnumCurve::get_StopReason(kovaCurveIteratorEnum* reason) { return Answer(reason, m_stopReason); }
HRESULT EditEnumCurve::get_StopOptions(kovaCurveIteratorEnum* options) {
  return Answer(options, static_cast<kovaCurveIteratorEnum>(m_stopOptions));
}

HRESULT EditEnumCurve::put_StopOptions(kovaCurveIteratorEnum options) {
  m_stopOptions = options;
  return S_OK;
}

HRESULT EditEnumCurve::QueryPoint(double distance, VARIANT_BOOL asRatio, IPoint* point) {
  if (!point) return E_POINTER;
  if (asRatio) distance *= m_curveLength;
  // Asking for a point moves the cursor, so queries at rising distances go on from the last one
  // and do not walk from the start.
  HRESULT hr = Next(distance);
  if (FAILED(hr) || !m_segment) {
    point->SetEmpty();
    return FAILED(hr) ? hr : S_OK;
  }
  return m_segment->QueryPoint(kovaNoExtension, m_segmentDistance, VARIANT_FALSE, point);
}

// Fills the target with the stretch from the cursor to d and leaves the cursor where the stretch
// ends. Over segments of 10, from 4 to 25, it gives three pieces: a cut from 4 to 10, the second
// segment whole, and a cut from 0 to 5 of the third.
HRESULT EditEnumCurve::QuerySubpath(double d, Target& target) {
  double& C = m_curveDistance;
  double& S = m_segmentDistance;
  const double T = m_tolerance;
  double rest = d - C;
  HRESULT hr = target.Clean(m_spatialReference, m_awareness);
  if (FAILED(hr)) return hr;
  PieceBuffer pieces(target);

  if (rest > (m_segmentLength - S) + T) {
    double x = m_segmentLength - S;
    for (;;) {
      // What is left of the current segment, unless it is within the tolerance.
      if (x > T) {
        rest -= x;
        C += x;
        ISegment* piece = nullptr;
        // A segment used from its start is copied whole, which needs no cut; only the first one
        // can begin partway.
        hr = S <= 0.0 ? g_CopySegment(m_segment, &piece) : CutOfSegment(m_segment, S, m_segmentLength, &piece);
        if (FAILED(hr)) return hr;
        hr = pieces.Add(piece);
        if (FAILED(hr)) return hr;
      }
      ISegment* next = nullptr;
      LONG part = 0, index = 0;
      if (m_segments->Next(&next, &part, &index) != S_OK || !next) {
        S = m_segmentLength;
        m_curveLength = C;
        StepBackOntoCurrent();
        rest = 0.0;
        break;
      }
      Take(next, part, index);
      S = 0.0;
      // The cursor now stands at the start of the next part, which is where FillSubcurve's loop
      // begins its next path. Clearing rest keeps the last cut below from taking a piece of that
      // part.
      if (index == 0) {  // a sub-path ends with its part
        rest = 0.0;
        break;
      }
      // The remaining distance ends in this segment, so it is left for the cut after the loop.
      if (!(rest > m_segmentLength + T)) break;
      x = m_segmentLength;
    }
  }
  if (rest != 0.0 && m_segment) {
    ISegment* piece = nullptr;
    hr = CutOfSegment(m_segment, S, S + rest, &piece);
    if (FAILED(hr)) return hr;
    hr = pieces.Add(piece);
    if (FAILED(hr)) return hr;
    S += rest;
    C += rest;
  }
  // Hands over the last pieces, fewer than a hundred. On the failing returns above, the buffer's
  // destructor releases them instead.
  return pieces.Flush();
}

HRESULT EditEnumCurve::FillSubcurve(double from, double to, VARIANT_BOOL asRatio, ICurve* result, PathBase* own) {
  if (std::isnan(from) || std::isnan(to)) return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IEnumCurve);
  // The cursor's tolerance serves the segments' cuts when the caller has none in force.
  KernelToleranceScope scope(m_tolerance * c_SULimit);
  // The stretch is always built forwards and turned at the end. A request from 25 to 4 is built
  // from 4 to 25 and then reversed.
  const bool reversed = from > to;
  if (reversed) std::swap(from, to);
  if (asRatio) {
    from *= m_curveLength;
    to *= m_curveLength;
  }
  HRESULT hr = Next(from);
  if (FAILED(hr)) return hr;
  Target whole(own, result);
  if (m_pathFlag) {
    const double reach = m_curveDistance + m_tolerance;
    // A stretch no longer than the tolerance, or one that starts at the curve's end, gives an
    // emptied path and not a degenerate piece.
    hr = to <= reach || m_curveLength <= reach ? whole.Clean(m_spatialReference, m_awareness) : QuerySubpath(to, whole);
  } else {
    hr = whole.Clean(m_spatialReference, m_awareness);
    ComPtr<IGeometryCollection> parts;
    if (SUCCEEDED(hr)) hr = parts.QueryFrom(result);
    // One path per part met; each ends with its part at the latest.
    while (SUCCEEDED(hr) && m_curveDistance + m_tolerance < to && m_curveDistance + m_tolerance < m_curveLength) {
      Path* made = new Path(nullptr);
      ComPtr<IGeometry> held;
      held.Attach(static_cast<IPath*>(made));
      // Here the path is both the own path and the result, so Clean can build it directly. The
      // reference in held frees it if filling or adding fails.
      Target piece(made, static_cast<IPath*>(made));
      hr = QuerySubpath(to, piece);
      if (SUCCEEDED(hr)) hr = parts->AddGeometry(held.Get(), nullptr, nullptr);
    }
  }
  if (FAILED(hr)) return hr;
  return reversed ? whole.Reverse() : S_OK;
}

// The caller's object must match the cursor: a path for a path cursor, otherwise a polyline. This
// is checked before anything is cleared, so a wrong object keeps its content.
HRESULT EditEnumCurve::QuerySubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve* subcurve) {
  if (!subcurve) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  const kovaGeometryType wanted = m_pathFlag ? kovaGeometryPath : kovaGeometryPolyline;
  if (FAILED(subcurve->get_GeometryType(&type)) || type != wanted)
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IEnumCurve);
  return vxGuard(this, IID_IEnumCurve, [&]() -> HRESULT {
    return FillSubcurve(fromDistance, toDistance, asRatio, subcurve, nullptr);
  });
}

HRESULT EditEnumCurve::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  return vxGuard(this, IID_IEnumCurve, [&]() -> HRESULT {
    ComPtr<ICurve> held;
    PathBase* own = nullptr;
    if (m_pathFlag) {
      Path* made = new Path(nullptr);
      held.Attach(static_cast<IPath*>(made));
      // Only a path is passed on as the cursor's own. A new polyline goes without one and is
      // filled through its interfaces, like a caller's.
      own = made;
    } else {
      ComPtr<IGeometry5> line;
      line.Attach(static_cast<IGeometry5*>(new Polyline(static_cast<IUnknown*>(nullptr))));
      HRESULT hr = held.QueryFrom(line.Get());
      if (FAILED(hr)) return hr;
    }
    HRESULT hr = FillSubcurve(fromDistance, toDistance, asRatio, held.Get(), own);
    if (FAILED(hr)) return hr;
    *subcurve = held.Detach();
    return S_OK;
  });
}

}  // namespace KOVA
