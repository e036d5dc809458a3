/*
 * Implements the core of a straight segment: its construction, assignment, interface lookup,
 * end-point access, transformation, comparison and curve record. The line owns just its two end
 * points; Z, M and ID values and the spatial reference sit in the segment base, so code that
 * changes the ends must also decide what happens to the attributes. Emptiness is stored as NaN
 * coordinates instead of a flag, and SetPoints and MakeEmpty keep all four coordinates NaN
 * together. An interface query tries the resident interfaces, then the tear-off table, then the
 * object base, and a call on a tear-off face is forwarded to the Line method of the same name.
 * Setters that take points read the coordinates first, then store the attributes, and move the
 * ends last.
 */
#include "geometry/segments/Line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/segments/SegmentFaces.h"
#include "kernel/Vector.h"
#include "vexa/clsid.h"
#include "vexa/transformation.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;

// NaN compares unequal even to itself, so emptiness can't be tested by comparing with this point;
// IsEmptyLine tests X != X instead.
const WKSPoint c_EmptyPoint{c_NaN, c_NaN};


// The thread's XY tolerance, 0 when none is in force: no tolerance means exact comparison.
double ToleranceOrZero() {
  // A NaN tolerance would make every "distance <= tolerance" test false, so even identical points
  // would count as different. With 0 in its place, identical points still match.
  double t = Vector2D::RawTolerance();
  return std::isnan(t) ? 0.0 : t;
}

// The coordinates of a point that is not empty; false (and nothing read) for an empty one.
bool CoordsOf(IPoint* p, WKSPoint* out) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  // The answer is in the return code: S_OK means the point is empty, S_FALSE that it has
  // coordinates. A plain SUCCEEDED test would take both for empty.
  if (p->get_IsEmpty(&empty) == S_OK) return false;
  // Read into a local first, so that a failing QueryCoords can't leave the caller's point half
  // written.
  WKSPoint c = c_EmptyPoint;
  if (FAILED(p->QueryCoords(&c.X, &c.Y))) return false;
  *out = c;
  return true;
}

}  // namespace

// ---- Construction and allocation -----------------------------------------------------------

Line::Line(ISpatialReference* sr) : Segment(Hold(sr)), m_from(c_EmptyPoint), m_to(c_EmptyPoint) {}

Line::Line(const Line& other) : Segment(other), m_from(other.m_from), m_to(other.m_to) {}

Line::Line(const WKSPoint& from, const WKSPoint& to, ISpatialReference* sr) : Line(from, to, Hold(sr)) {}

// The delegated constructor has stored the ends by the time the body runs, which the interpolation
// needs, since it takes the source's values at those ends. With a null source the line simply has
// no attributes to take over.
Line::Line(const WKSPoint& from, const WKSPoint& to, ISegment* source, ISpatialReference* sr) : Line(from, to, sr) {
  if (source) InterpolateAttributesBetweenSegments(source, source);
}

Line::Line(double fromX, double fromY, double toX, double toY, ISpatialReference* sr)
    : Line(WKSPoint{fromX, fromY}, WKSPoint{toX, toY}, sr) {}

// The result of PutCoords is dropped, so a null or empty point is not reported: the line stays, or
// becomes, empty with its spatial reference set.
Line::Line(IPoint* from, IPoint* to, ISpatialReference* sr) : Line(sr) { PutCoords(from, to); }

Line::~Line() = default;

Line& Line::operator=(const Line& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the points change
  m_from = other.m_from;
  m_to = other.m_to;
  return *this;
}

// Takes over any geometry that can be cloned. A source that is empty or doesn't offer ILine leaves
// this line empty, but with the spatial reference that was read from the source.
Line& Line::operator=(IClone* source) {
  ErrorRecordScope keep;
  ComPtr<ISpatialReference> sr;
  const bool empty = ReadAssignedGeometry(source, sr);
  ComPtr<ILine> other;
  ComPtr<IPoint> from, to;
  if (!empty && SUCCEEDED(other.QueryFrom(source))) {
    // The source's ends go into points of their own before MakeEmpty runs. If the source is this
    // very line, its coordinates and attributes therefore survive being cleared below.
    from = Segment::NewPoint();
    to = Segment::NewPoint();
    other->QueryCoords(from.Get(), to.Get());
  }
  // Everything that can fail has been asked: now the line changes.
  MakeEmpty();
  SetSpatialReference(sr.Get());
  WKSPoint f = c_EmptyPoint, t = c_EmptyPoint;
  // Both temporary points are made together, so testing from covers to as well. If either has no
  // coordinates, the line stays empty and takes no attributes.
  if (from && CoordsOf(from.Get(), &f) && CoordsOf(to.Get(), &t)) {
    SetPoints(f, t);
    PutEndPointAttributes(from.Get(), to.Get());
  }
  return *this;
}

// One NaN empties the whole line: (1, NaN) to (5, 5) is stored as four NaNs. Storing it as given
// would leave X at 1, and IsEmptyLine, which looks at the from point's X alone, would call the
// line non-empty. The attributes are not touched here; callers deal with them.
void Line::SetPoints(const WKSPoint& from, const WKSPoint& to) {
  if (HasNaN(from) || HasNaN(to)) {
    m_from = m_to = c_EmptyPoint;
    return;
  }
  m_from = from;
  m_to = to;
}

// Clears the attributes along with the ends, which SetPoints alone doesn't do, so a line that is
// filled again doesn't start with old Z, M or ID values.
void Line::MakeEmpty() {
  m_from = m_to = c_EmptyPoint;
  SetAttributesEmpty();
}

// Needs no square root and is never shorter than the true length: from (0, 0) to (3, -4) it gives
// 7, where the length is 5.
double Line::L1Length() const { return std::fabs(m_from.X - m_to.X) + std::fabs(m_from.Y - m_to.Y); }

// ---- COM identity ---------------------------------------------------------------------------

namespace {

// The faces of the line's tear-offs whose work is the line's alone.
template <class Host>
class LineRecordFace : public IKOVASegment2 {
 public:
  // The face keeps no copy of the line's data. OwnerOf leads from the face to its Line, so each
  // call works on the line as it is at that moment.
  HRESULT get_KOVASegmentSize(LONG* bytes) override { return Host::OwnerOf(this)->get_KOVASegmentSize(bytes); }
  HRESULT get_MaxDenseSegments(double tolerance, LONG* count) override {
    return Host::OwnerOf(this)->get_MaxDenseSegments(tolerance, count);
  }
  HRESULT ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids, LONG maxBodyBytes,
                                BYTE* record, LONG* bytesRead) override {
    return Host::OwnerOf(this)->ImportFromKOVASegment(from, to, zs, ms, ids, maxBodyBytes, record, bytesRead);
  }
  HRESULT ExportToKOVASegment(BYTE* record, LONG* bytesWritten) override {
    return Host::OwnerOf(this)->ExportToKOVASegment(record, bytesWritten);
  }
  HRESULT ExportToKOVASegment2(short option, BYTE* record, LONG* bytesWritten) override {
    return Host::OwnerOf(this)->ExportToKOVASegment2(option, record, bytesWritten);
  }
};

// SegmentZFace supplies the forwarding shared with other segments; just the two methods below are
// added for the line.
template <class Host>
class LineZFace : public SegmentZFace<Host, ISegmentZ2> {
 public:
  HRESULT Densify3D(LONG capacity, double maxDeviation, LONG* count, ILine** lines) override {
    return Host::OwnerOf(this)->Densify3D(capacity, maxDeviation, count, lines);
  }
  HRESULT MaxDistanceFromLine3D(WKSPointZ* a, WKSPointZ* b, double from, double to, double tolerance,
                                double* maxDistance, double* ratio, WKSPointZ* farthest) override {
    return Host::OwnerOf(this)->MaxDistanceFromLine3D(a, b, from, to, tolerance, maxDistance, ratio, farthest);
  }
};

// ICurve2 and ICurve3 add to the curve what a line hardly ever gets asked: the face repeats the
// whole curve, each method the line's own.
template <class Host>
class LineCurveFace : public ICurve3 {
 public:
  HRESULT get_GeometryType(kovaGeometryType* type) override { return Of()->get_GeometryType(type); }
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override { return Of()->get_Dimension(dimension); }
  HRESULT get_SpatialReference(ISpatialReference** sr) override { return Of()->get_SpatialReference(sr); }
  HRESULT putref_SpatialReference(ISpatialReference* sr) override { return Of()->putref_SpatialReference(sr); }
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override { return Of()->get_IsEmpty(empty); }
  HRESULT SetEmpty() override { return Of()->SetEmpty(); }
  HRESULT QueryEnvelope(IEnvelope* envelope) override { return Of()->QueryEnvelope(envelope); }
  HRESULT get_Envelope(IEnvelope** envelope) override { return Of()->get_Envelope(envelope); }
  HRESULT Project(ISpatialReference* sr) override { return Of()->Project(sr); }
  HRESULT SnapToSpatialReference() override { return Of()->SnapToSpatialReference(); }
  HRESULT GeoNormalize() override { return Of()->GeoNormalize(); }
  HRESULT GeoNormalizeFromLongitude(double longitude) override { return Of()->GeoNormalizeFromLongitude(longitude); }
  HRESULT get_Length(double* length) override { return Of()->get_Length(length); }
  HRESULT get_FromPoint(IPoint** from) override { return Of()->get_FromPoint(from); }
  HRESULT put_FromPoint(IPoint* from) override { return Of()->put_FromPoint(from); }
  HRESULT QueryFromPoint(IPoint* from) override { return Of()->QueryFromPoint(from); }
  HRESULT get_ToPoint(IPoint** to) override { return Of()->get_ToPoint(to); }
  HRESULT put_ToPoint(IPoint* to) override { return Of()->put_ToPoint(to); }
  HRESULT QueryToPoint(IPoint* to) override { return Of()->QueryToPoint(to); }
  HRESULT QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override {
    return Of()->QueryPoint(extension, distance, asRatio, point);
  }
  HRESULT QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) override {
    return Of()->QueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide);
  }
  HRESULT QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                       ILine* tangent) override {
    return Of()->QueryTangent(extension, distance, asRatio, length, tangent);
  }
  HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                      ILine* normal) override {
    return Of()->QueryNormal(extension, distance, asRatio, length, normal);
  }
  HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) override {
    return Of()->GetSubcurve(fromDistance, toDistance, asRatio, subcurve);
  }
  HRESULT ReverseOrientation() override { return Of()->ReverseOrientation(); }
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override { return Of()->get_IsClosed(closed); }
  HRESULT PutCoordsEx(IPoint* from, IPoint* to) override { return Of()->PutCoordsEx(from, to); }
  HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                  VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points) override {
    return Of()->QueryPointsAndDistances(extension, searchRadius, in, asRatio, distanceFrom, points);
  }

 private:
  // Found anew on each call instead of being stored, so the face needs no pointer member of its
  // own.
  Line* Of() { return Host::OwnerOf(this); }
};

template <class Host>
class LineCurve3DFace : public ICurve3D {
 public:
  HRESULT get_Length3D(double* length) override { return Host::OwnerOf(this)->get_Length3D(length); }
  HRESULT QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override {
    return Host::OwnerOf(this)->QueryPoint3D(extension, distance, asRatio, point);
  }
  HRESULT GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve3D** subcurve) override {
    return Host::OwnerOf(this)->GetSubcurve3D(fromDistance, toDistance, asRatio, subcurve);
  }
  // Unlike the planar version there is no right-side answer: a line in space has no left or right.
  HRESULT QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                  double* distanceAlong, double* distanceFrom) override {
    return Host::OwnerOf(this)->QueryPointAndDistance3D(extension, in, asRatio, out, distanceAlong, distanceFrom);
  }
  HRESULT get_IsClosed3D(VARIANT_BOOL* closed) override { return Host::OwnerOf(this)->get_IsClosed3D(closed); }
};

template <class Host>
class LineProximity3DFace : public IProximityOperator3D {
 public:
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override {
    return Host::OwnerOf(this)->QueryNearestPoint3D(p, extension, nearest);
  }
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override {
    return Host::OwnerOf(this)->ReturnNearestPoint3D(p, extension, nearest);
  }
  HRESULT ReturnDistance3D(IGeometry* other, double* distance) override {
    return Host::OwnerOf(this)->ReturnDistance3D(other, distance);
  }
};

template <class Host>
class ConstructLineFace : public IConstructLine {
 public:
  HRESULT ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double length,
                                 VARIANT_BOOL useAcuteAngle) override {
    return Host::OwnerOf(this)->ConstructAngleBisector(from, through, to, length, useAcuteAngle);
  }
  HRESULT ConstructExtended(ILine* source, kovaSegmentExtension extension) override {
    return Host::OwnerOf(this)->ConstructExtended(source, extension);
  }
};

}  // namespace

// Every interface a line answers beside its resident ones, the object base's two among them,
// so that each answers one pointer for the line's whole life.
class LineFaces final : public TearOffBlock<LineFaces, Line>,
                        public LineCurveFace<LineFaces>,
                        public LineRecordFace<LineFaces>,
                        public ProximityFace<LineFaces>,
                        public LineProximity3DFace<LineFaces>,
                        public LineZFace<LineFaces>,
                        public SegmentMFace<LineFaces>,
                        public SegmentIDFace<LineFaces>,
                        public LineCurve3DFace<LineFaces>,
                        public ConstructLineFace<LineFaces>,
                        public SupportErrorInfoFace<LineFaces>,
                        public ClassIDFace<LineFaces> {
 public:
  using TearOffBlock::TearOffBlock;
  VX_TEAROFF_IUNKNOWN
};

namespace {

template <class I>
constexpr TearOffEntry LineFace(const IID& iid) {
  return TearOffEntry{&iid, &vxTearOffFace<LineFaces, I>};
}

// The faces the library's own code asks for most come first.
constexpr TearOffEntry c_lineTearOffs[] = {
    LineFace<ISegmentZ2>(IID_ISegmentZ),
    LineFace<IKOVASegment2>(IID_IKOVASegment2),
    LineFace<IKOVASegment2>(IID_IKOVASegment),
    LineFace<ICurve3D>(IID_ICurve3D),
    LineFace<ICurve3>(IID_ICurve2),
    LineFace<ICurve3>(IID_ICurve3),
    LineFace<ISegmentZ2>(IID_ISegmentZ2),
    LineFace<ISegmentM>(IID_ISegmentM),
    LineFace<ISegmentID>(IID_ISegmentID),
    LineFace<IProximityOperator>(IID_IProximityOperator),
    LineFace<IProximityOperator3D>(IID_IProximityOperator3D),
    LineFace<IConstructLine>(IID_IConstructLine),
    LineFace<ISupportErrorInfo>(IID_ISupportErrorInfo),
    LineFace<IClassID>(IID_IClassID),
};

}  // namespace

// The resident interfaces are tried first, as they need no tear-off block.
HRESULT Line::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IUnknown* part = FindInterface(iid)) {
    // FindInterface hands out the pointer without a reference, so the one the caller will release
    // is added here.
    part->AddRef();
    *out = part;
    return S_OK;
  }
  HRESULT hr = vxQueryTearOff<LineFaces>(m_tearOffs, this, c_lineTearOffs, iid, out);
  // S_FALSE means that the table doesn't list the interface, and only then is the object base
  // asked. Any other result, a failure included, is final.
  if (hr != S_FALSE) return hr;
  return Unknown::InternalQueryInterface(iid, out);
}

// ---- IGeometry ----------------------------------------------------------------------------------

HRESULT Line::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  // Cleaned before the empty test, so that an empty line returns S_OK without leaving the caller's
  // earlier bounds in the envelope.
  CleanGeometry(envelope);
  if (IsEmptyLine()) return S_OK;
  HRESULT hr = envelope->PutCoords(m_from.X, m_from.Y, m_to.X, m_to.Y);
  if (FAILED(hr)) return hr;
  ApplyAttributeBounds(envelope);
  return S_OK;
}

// Sorts each axis by itself, as the ends may run in any direction: (5, 1) to (2, 7) gives minima 2
// and 1, maxima 5 and 7. For an empty line both arguments are NaN, so the result is NaN
// throughout, still with S_OK.
HRESULT Line::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  *envelope = WKSEnvelope{std::fmin(m_from.X, m_to.X), std::fmin(m_from.Y, m_to.Y), std::fmax(m_from.X, m_to.X),
                          std::fmax(m_from.Y, m_to.Y)};
  return S_OK;
}

HRESULT Line::SnapToSpatialReference() {
  ISpatialReference2* sr = SpatialReference();
  // With no points or no reference there is no grid to snap to, which counts as success.
  if (IsEmptyLine() || !sr) return S_OK;
  // The thread's flag set means the M snap of a polycurve (IMSnap): Z and M take their grids,
  // X and Y stay, as the curves do. Otherwise X, Y and the Z grid; M only on request.
  const bool mSnap = GetGlobals()->explicitSnap;
  if (!mSnap) {
    if (!UsesPrecision(sr, false)) return S_OK;
    // The snap works on copies, so a refused one leaves both ends where they were.
    WKSPoint points[2] = {m_from, m_to};
    if (FAILED(sr->ApplyXYPrecision(2, points))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
    m_from = points[0];
    m_to = points[1];
  }
  if (Attributes() && FAILED(EditAttributes()->SnapToGrid(sr)))
    return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  return S_OK;
}

// ---- End points -----------------------------------------------------------------------------

HRESULT Line::PutCoords(IPoint* from, IPoint* to) {
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_ILine, [&]() -> HRESULT {
    ErrorRecordScope keep;
    WKSPoint f = c_EmptyPoint, t = c_EmptyPoint;
    // One empty point is enough to empty the whole line, and that is a success, not an error: a
    // line with a single known end can't be represented.
    if (!CoordsOf(from, &f) || !CoordsOf(to, &t)) {
      MakeEmpty();
      return S_OK;
    }
    PutEndPointAttributes(from, to);  // may allocate: before the points change
    SetPoints(f, t);
    return S_OK;
  });
}

// Sets one end and keeps the other. On an empty line there is no other end to keep, so both are
// set: put_ToPoint with (3, 4) gives (3, 4) to (3, 4), and a following put_FromPoint with (0, 0)
// gives (0, 0) to (3, 4). An empty point empties the line.
HRESULT Line::PutEnd(IPoint* point, bool from) {
  if (!point) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    ErrorRecordScope keep;
    WKSPoint p = c_EmptyPoint;
    if (!CoordsOf(point, &p)) {
      MakeEmpty();
      return S_OK;
    }
    // Remembered before anything is stored, since the attribute calls and SetPoints below must all
    // make the same choice.
    bool wasEmpty = IsEmptyLine();
    // An empty line becomes a line of no length at the point.
    if (from || wasEmpty) PutFromPointAttributes(point);
    if (!from || wasEmpty) PutToPointAttributes(point);
    SetPoints(from || wasEmpty ? p : m_from, !from || wasEmpty ? p : m_to);
    return S_OK;
  });
}

HRESULT Line::put_FromPoint(IPoint* from) { return PutEnd(from, true); }
HRESULT Line::put_ToPoint(IPoint* to) { return PutEnd(to, false); }

HRESULT Line::QueryEnd(IPoint* point, bool from) {
  if (!point) return E_POINTER;
  ErrorRecordScope keep;
  // The caller's point is reused, so old coordinates and attributes go first; for an empty line
  // that is already the whole answer.
  CleanGeometry(point);
  if (IsEmptyLine()) return S_OK;
  const WKSPoint& p = from ? m_from : m_to;
  HRESULT hr = point->PutCoords(p.X, p.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  if (from)
    GetFromPointAttributes(point);
  else
    GetToPointAttributes(point);
  return S_OK;
}

HRESULT Line::QueryFromPoint(IPoint* from) { return QueryEnd(from, true); }
HRESULT Line::QueryToPoint(IPoint* to) { return QueryEnd(to, false); }

// The to-point is written second, so if both arguments are the same object it ends up holding the
// line's end.
HRESULT Line::QueryCoords(IPoint* from, IPoint* to) {
  if (!from || !to) return E_POINTER;
  QueryFromPoint(from);
  QueryToPoint(to);
  return S_OK;
}

HRESULT Line::PutWKSCoords(WKSPoint* from, WKSPoint* to) {
  if (!from || !to) return E_POINTER;
  // Plain coordinates carry no Z, M or ID, and values belonging to the old ends must not stay
  // attached to the new ones. Callers who want to keep the attributes use SetStoredEnds.
  static_cast<IAttributeAwareness*>(this)->ClearAttributesAndAwareness();
  SetPoints(*from, *to);
  return S_OK;
}

// An empty line isn't an error here: the caller gets S_OK and four NaNs, and has to test for them.
HRESULT Line::QueryWKSCoords(WKSPoint* from, WKSPoint* to) {
  if (!from || !to) return E_POINTER;
  *from = m_from;
  *to = m_to;
  return S_OK;
}

// The angle is in radians, counterclockwise from the positive X axis, between -pi and pi: from (0,
// 0) to (0, -2) it is -pi/2. An empty line is an error here, with NaN stored as well, while a line
// of no length gives 0.
HRESULT Line::get_Angle(double* angle) {
  if (!angle) return E_POINTER;
  if (IsEmptyLine()) {
    *angle = c_NaN;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ILine);
  }
  *angle = std::atan2(m_to.Y - m_from.Y, m_to.X - m_from.X);
  return S_OK;
}

// A single line never counts as closed, even when its two ends coincide. The return code repeats
// the answer, S_FALSE for no.
HRESULT Line::get_IsClosed(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  *closed = VARIANT_FALSE;
  return S_FALSE;
}

// Points and attributes have to turn round together; otherwise each end would carry the other's Z,
// M and ID.
HRESULT Line::ReverseOrientation() {
  std::swap(m_from, m_to);
  ReverseAttributes();
  return S_OK;
}

// ---- Transformation -----------------------------------------------------------------------------

HRESULT Line::Move(double dx, double dy) {
  m_from.X += dx;
  m_from.Y += dy;
  m_to.X += dx;
  m_to.Y += dy;
  return S_OK;
}

HRESULT Line::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  // Both points as one array of two pairs, transformed in place. A failing transformation
  // is passed on and leaves the line as it was.
  double points[4] = {m_from.X, m_from.Y, m_to.X, m_to.Y};
  const HRESULT hr = transformation->TransformPointsFF(direction, 2, points, points);
  if (FAILED(hr)) return hr;
  // Stored through SetPoints, so that a NaN in any transformed coordinate empties the line instead
  // of leaving it half valid.
  SetPoints(WKSPoint{points[0], points[1]}, WKSPoint{points[2], points[3]});
  return S_OK;
}

// ---- Copy and comparison ------------------------------------------------------------------------

HRESULT Line::Assign(IClone* source) { return AssignOfType(*this, source, kovaGeometryLine, IID_IGeometry); }

// The return code mirrors the answer: S_OK for equal, S_FALSE for different. Ends are compared in
// order, so a line and its reverse differ unless their ends lie within the tolerance of each
// other.
HRESULT Line::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    ErrorRecordScope keep;
    ComPtr<ILine2> line;
    if (FAILED(line.QueryFrom(other))) return S_FALSE;
    VARIANT_BOOL otherEmpty = VARIANT_FALSE;
    line->get_IsEmpty(&otherEmpty);
    // VARIANT_TRUE is -1, while a C++ true promotes to 1, so the value is turned into a bool
    // before the two are compared.
    if ((otherEmpty != 0) != IsEmptyLine()) return S_FALSE;
    // Has to stand before the comparisons below, because ToleranceOrZero reads the tolerance in
    // force on the thread.
    ToleranceScope scope(static_cast<IGeometry*>(Self()), false, 0, true);
    if (!IsSegmentEqualTol(other)) return S_FALSE;
    // Two empty lines are equal at this point. Their coordinates must not be compared, since NaN
    // is within no tolerance and would make them different.
    if (!IsEmptyLine()) {
      WKSPoint f = c_EmptyPoint, t = c_EmptyPoint;
      line->QueryWKSCoords(&f, &t);
      double tolerance = ToleranceOrZero();
      // Written so that a NaN on either side is never within the tolerance.
      auto within = [&](const WKSPoint& a, const WKSPoint& b) {
        // The distance is |dx| + |dy|, stricter than the straight-line one: with a tolerance of
        // 0.001, an offset of 0.0006 on both axes sums to 0.0012 and fails, although the points
        // are only about 0.00085 apart.
        return std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y) <= tolerance;
      };
      if (!within(f, m_from) || !within(t, m_to)) return S_FALSE;
    }
    *equal = VARIANT_TRUE;
    return S_OK;
  });
}

// ---- Curve record -------------------------------------------------------------------------------

HRESULT Line::get_KOVASegmentSize(LONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = 0;  // a shape buffer never stores a line's record
  return S_OK;
}

// A straight line is its own exact approximation, so one segment is enough whatever the tolerance,
// and that argument is ignored.
HRESULT Line::get_MaxDenseSegments(double, LONG* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

// The record supplies only the segment type. The ends come from the caller's two points and the
// attributes from the arrays, each of which may be null; with all three null the line ends up
// without attributes.
HRESULT Line::ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids,
                                    LONG maxBodyBytes, BYTE* record, LONG* bytesRead) {
  if (!from || !to || !record) return E_POINTER;
  if (bytesRead) *bytesRead = 0;
  // The room is given from the type word: a record shorter than the type word is refused
  // before anything is read or changed.
  Shape::Reader reader(record, maxBodyBytes > 0 ? static_cast<size_t>(maxBodyBytes) : 0);
  if (HRESULT hr = ReadCurveRecordType(reader, kovaSegmentLine); FAILED(hr)) return hr;
  return vxGuard(this, IID_IKOVASegment, [&]() -> HRESULT {
    // Allocated before anything changes, so that running out of memory leaves the line with its
    // old ends and attributes.
    SegmentAttributes* attributes = zs || ms || ids ? new SegmentAttributes(zs, ms, ids) : nullptr;
    ReplaceAttributes(attributes);
    SetPoints(*from, *to);
    if (bytesRead) *bytesRead = c_RecordBytes;
    return S_OK;
  });
}

HRESULT Line::ExportToKOVASegment(BYTE* record, LONG* bytesWritten) {
  return ExportToKOVASegment2(0, record, bytesWritten);
}

// On entry *bytesWritten is the room in the record, on return the bytes used. The record is the
// four-byte type word alone: a room of 4 returns 4, while 3 is too little, so the count becomes 0
// and an error is returned. The ends are not written, so the caller must store them separately.
// The option makes no difference for a line.
HRESULT Line::ExportToKOVASegment2(short, BYTE* record, LONG* bytesWritten) {
  if (!record || !bytesWritten) return E_POINTER;
  Shape::Writer writer(record, *bytesWritten > 0 ? static_cast<size_t>(*bytesWritten) : 0);
  writer.WriteInt32(kovaSegmentLine);
  if (writer.Failed()) {
    *bytesWritten = 0;
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  }
  *bytesWritten = c_RecordBytes;
  return S_OK;
}

// ---- The point-and-distance enumerator -----------------------------------------------

// A line has one nearest point.
HRESULT Line::QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                      VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points) {
  // The shared routine takes the line through its segment interface; Line has several interface
  // bases, and the cast selects that one.
  return g_SegmentQueryPointsAndDistances(this, static_cast<ITopologicalSegment2*>(this), extension, searchRadius, in,
                                          asRatio, distanceFrom, points, nullptr);
}

}  // namespace KOVA
