#include "geometry/formats/CurveRecords.h"

#include <cmath>
#include <cstring>

#include "framework/NumericConstants.h"
#include "geometry/formats/ShapeBuffer.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA::CurveRecords {

namespace {

// Only the low byte of an arc's flag word holds flags; the rest of the word is nobody's.
constexpr ULONG c_ArcFlagBits = 0xFF;

using Shape::DoubleAt;
using Shape::Int32At;
using Shape::UInt32At;

void Put(uint8_t*& out, const void* v, size_t bytes) {
  std::memcpy(out, v, bytes);
  out += bytes;
}
void PutInt32(uint8_t*& out, int32_t v) { Put(out, &v, 4); }
void PutUInt32(uint8_t*& out, uint32_t v) { Put(out, &v, 4); }
void PutDouble(uint8_t*& out, double v) { Put(out, &v, 8); }

// The type word checked against the expected one, the room for it first.
Decoded CheckType(const uint8_t* record, size_t room, int32_t expected) {
  int32_t type = 0;
  if (!TypeOf(record, room, &type)) return Decoded::Short;
  return type == expected ? Decoded::Read : Decoded::WrongType;
}

// The arc a record's body describes, or false when it is refused. Nothing else is touched.
bool ArcFromBody(const WKSPoint& from, const WKSPoint& to, double a, double b, ULONG flags, ArcImpl* out) {
  // An empty arc is neither the line between its ends nor a point: a word that says both
  // describes no arc. (An interior point beside the empty state is what the interior-point form
  // of an empty arc writes.)
  if ((flags & ArcImpl::FlagEmpty) && (flags & (ArcImpl::FlagLine | ArcImpl::FlagPoint))) return false;
  ArcImpl v;
  v.m_from = from;
  v.m_to = to;
  v.m_center = WKSPoint{a, b};
  v.m_flags = flags & c_ArcFlagBits;
  // Ends that are no points make an empty arc, as they make an empty line.
  if (WKS::IsEmpty(from) || WKS::IsEmpty(to)) v.m_flags |= ArcImpl::FlagEmpty;
  if (v.IsEmpty() || v.IsLine()) {
    // A and B are not used: the arc is empty, or the line between the two given points.
    v.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached | ArcImpl::FlagInterior |
                   ArcImpl::FlagPoint | (v.IsEmpty() ? ArcImpl::FlagLine : 0));
    *out = v;
    return true;
  }
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  // A point arc's angles are its data: the center is the from point, the sweep is kept (with
  // its snaps to 0 and a full turn) and sets the orientation.
  auto pointArc = [&](double fromAngle, double centralAngle) {
    v.m_flags = (v.m_flags & ~ArcImpl::FlagInterior) | ArcImpl::FlagPoint | ArcImpl::FlagRadiusCached;
    v.m_center = from;
    v.m_from = from;
    v.m_to = to;
    v.m_fromAngle = fromAngle;
    v.m_centralAngle = centralAngle;
    v.m_radius = 0;
    v.NormalizeAngles(NumericConstants::TheNaN);
  };
  if (v.IsPoint()) {
    pointArc(a, b);
  } else {
    v.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
    if (v.m_flags & ArcImpl::FlagInterior) {
      const WKSPoint interior{a, b};
      v.ConstructThreePoints(from, interior, to, false);
      v.m_interior = interior;
      v.m_flags |= ArcImpl::FlagInterior;
      // No circle of finite center runs through the three points: the line between the ends.
      if (!v.IsLine() && !v.IsPoint() && !(std::isfinite(v.m_center.X) && std::isfinite(v.m_center.Y))) {
        v.m_center = interior;
        v.m_flags = ArcImpl::FlagLine;
      }
      // Three coinciding points: the point arc its record will say, at the given from point.
      if (v.IsPoint()) pointArc(v.m_fromAngle, v.m_centralAngle);
    }
    // The angles are taken now, so that the ends snap as they will when the arc is read back
    // from the record it writes.
    v.UpdateAngles();
  }
  *out = v;
  return true;
}

}  // namespace

size_t RecordBytes(int32_t type) {
  switch (type) {
    case c_TypeArc: return c_ArcBytes;
    case c_TypeBezier: return c_BezierBytes;
    case c_TypeEllipticArc: return c_EllipticArcBytes;
    default: return 0;
  }
}

bool TypeOf(const uint8_t* record, size_t room, int32_t* type) {
  if (!record || room < 4) return false;
  *type = Int32At(record);
  return true;
}

Decoded DecodeArc(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room, ArcImpl* out) {
  if (Decoded d = CheckType(record, room, c_TypeArc); d != Decoded::Read) return d;
  if (room < c_ArcBytes) return Decoded::Short;
  ArcImpl value;
  if (!ArcFromBody(from, to, DoubleAt(record + 4), DoubleAt(record + 12), UInt32At(record + 20), &value))
    return Decoded::Refused;
  *out = value;
  return Decoded::Read;
}

Decoded DecodeBezier(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room,
                     BezierCurveImpl* out) {
  if (Decoded d = CheckType(record, room, c_TypeBezier); d != Decoded::Read) return d;
  // The doubles are read one by one: a room that ends inside the body is short, a value that is
  // no number before it refused.
  double body[4];
  for (size_t k = 0; k < 4; ++k) {
    if (room < 4 + 8 * (k + 1)) return Decoded::Short;
    body[k] = DoubleAt(record + 4 + 8 * k);
    if (!std::isfinite(body[k])) return Decoded::Refused;
  }
  BezierCurveImpl value;
  const WKSPoint points[4] = {from, {body[0], body[1]}, {body[2], body[3]}, to};
  // Classified with the tolerance the caller has in force.
  value.PutCoords(4, points);
  // A curve that is a point sits at its from vertex, not between its ends: a polycurve writes
  // that vertex as the curve's start and the next vertex as the next segment's, so that what
  // it writes reads back to the same point and the same bytes.
  if (value.IsPoint()) value.PutCoords(1, &from);
  *out = value;
  return Decoded::Read;
}

Decoded DecodeEllipticArc(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room,
                          EllipticArcImpl* out) {
  // The room is checked before a byte is read.
  if (!record || room < c_EllipticArcBytes) return Decoded::Short;
  if (Int32At(record) != c_TypeEllipticArc) return Decoded::WrongType;
  double values[EllipticArcImpl::c_RecordDoubles];
  for (int k = 0; k < EllipticArcImpl::c_RecordDoubles; ++k) values[k] = DoubleAt(record + 4 + 8 * k);
  const uint32_t flags = UInt32At(record + 4 + 8 * EllipticArcImpl::c_RecordDoubles);
  EllipticArcImpl value;
  const LONG answer = value.PutRecord(from, to, values, flags);
  // Undefined flag bits, or values or ends that are no numbers.
  if (answer == EllipticArcImpl::c_RecordRefused) return Decoded::Refused;
  if (answer == EllipticArcImpl::c_RecordInconsistent) return Decoded::Inconsistent;
  *out = value;
  return Decoded::Read;
}

Decoded Decode(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room, CurveValue* out) {
  int32_t type = 0;
  if (!TypeOf(record, room, &type)) return Decoded::WrongType;
  Decoded d = Decoded::WrongType;
  switch (type) {
    case c_TypeArc: {
      d = DecodeArc(from, to, record, room, &out->emplace<ArcImpl>());
      break;
    }
    case c_TypeBezier: {
      d = DecodeBezier(from, to, record, room, &out->emplace<BezierCurveImpl>());
      break;
    }
    case c_TypeEllipticArc: {
      d = DecodeEllipticArc(from, to, record, room, &out->emplace<EllipticArcImpl>());
      break;
    }
    default: break;
  }
  return d;
}

void EncodeArc(ArcImpl& v, bool interiorForm, uint8_t* out) {
  double a = v.m_center.X, b = v.m_center.Y;
  // The caches are written only where they are data (a point arc's angles): a reader rebuilds
  // them for every other arc, and the record of one arc is then always the same bytes.
  ULONG flags = v.m_flags & ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
  if (v.IsPoint()) {
    flags = v.m_flags;
    a = v.m_fromAngle;
    b = v.m_centralAngle;
  } else if (!interiorForm || v.IsEmpty() || v.IsLine()) {
    // The center form; a reader ignores A and B of an empty or a line arc.
    flags &= ~ArcImpl::FlagInterior;
  } else {
    if (!(v.m_flags & ArcImpl::FlagInterior)) {
      const WKSPoint mid = v.QueryPoint(0, 0.5, true);
      // A mid point a reader would refuse (an arc of infinite reach) leaves the center form.
      if (std::isfinite(mid.X) && std::isfinite(mid.Y)) {
        v.m_interior = mid;
        v.m_flags |= ArcImpl::FlagInterior;
      }
    }
    if (v.m_flags & ArcImpl::FlagInterior) {
      a = v.m_interior.X;
      b = v.m_interior.Y;
      flags |= ArcImpl::FlagInterior;
    } else {
      flags &= ~ArcImpl::FlagInterior;
    }
  }
  PutInt32(out, c_TypeArc);
  PutDouble(out, a);
  PutDouble(out, b);
  PutUInt32(out, static_cast<uint32_t>(flags));
}

void EncodeBezier(const BezierCurveImpl& curve, uint8_t* out) {
  const WKSPoint* P = curve.m_controlPoints;
  PutInt32(out, c_TypeBezier);
  PutDouble(out, P[1].X);
  PutDouble(out, P[1].Y);
  PutDouble(out, P[2].X);
  PutDouble(out, P[2].Y);
}

namespace {
bool IsPoint(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
}  // namespace

EllipticArcImpl EllipticArcBetween(const EllipticArcImpl& arc, const WKSPoint& from, const WKSPoint& to) {
  // Between ends that are not points (a vertex an empty neighbour writes) only an empty arc
  // reads back.
  if (!IsPoint(from) || !IsPoint(to)) return EllipticArcImpl();
  if (arc.IsEmpty() || (Same(from, arc.m_from) && Same(to, arc.m_to))) return arc;
  // As a client moving both ends would have it; an arc that cannot follow is read as it is.
  arc.UpdateAxesLite();
  KernelToleranceScope scope(2 * arc.m_semiMajor);
  EllipticArcImpl moved = arc;
  return moved.UpdateCenterFromEndpoints(from, to, false) ? moved : arc;
}

bool EncodeEllipticArc(const EllipticArcImpl& arc, const WKSPoint& from, const WKSPoint& to, uint8_t* out) {
  double values[EllipticArcImpl::c_RecordDoubles];
  ULONG flags = 0;
  if (!arc.QuerySettledRecord(from, to, values, flags)) return false;
  PutInt32(out, c_TypeEllipticArc);
  for (double d : values) PutDouble(out, d);
  PutUInt32(out, static_cast<uint32_t>(flags));
  return true;
}

}  // namespace KOVA::CurveRecords
