// The curve records of a polycurve's shape buffer as values: the bodies of types 1 (circular
// arc), 4 (Bezier curve) and 5 (elliptic arc) read into and written from the kernel's value
// classes, between the two vertices a record stands on. One reader and one writer for the
// segment classes' own imports and exports, the part builder, the shape representation's
// checks and measures and the polycurve writers, so that every one of them reads and writes a
// record the same way.
//
// A record here is its type word and body; the vertex index a buffer writes before the type
// word is the caller's. Values are read and written under the XY tolerance the caller has in
// force (the kernel classifies a nearly straight arc or a degenerate curve by it): an elliptic
// arc's segment reads under its spatial reference's tolerance when none is in force, and its
// callers open that scope. Nothing here allocates or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "obcore/wks.h"

namespace KOVA::CurveRecords {

inline constexpr int32_t c_TypeArc = 1;
inline constexpr int32_t c_TypeBezier = 4;
inline constexpr int32_t c_TypeEllipticArc = 5;

// Type word and body: an arc's two doubles and flag word; a Bezier curve's two inner control
// points; an elliptic arc's five doubles and flag word.
inline constexpr size_t c_ArcBytes = 4 + 8 + 8 + 4;
inline constexpr size_t c_BezierBytes = 4 + 4 * 8;
inline constexpr size_t c_EllipticArcBytes = 4 + EllipticArcImpl::c_RecordDoubles * 8 + 4;
inline constexpr size_t c_MaxBytes = c_EllipticArcBytes;

// The bytes of a record of this type, type word included; 0 for a type no buffer holds.
size_t RecordBytes(int32_t type);

// A decoded curve: the same variant the polycurve core keeps.
using CurveValue = std::variant<ArcImpl, BezierCurveImpl, EllipticArcImpl>;

enum class Decoded : uint8_t {
  Read,          // the value is written
  WrongType,     // the type word is another's (or no curve's)
  Short,         // the room ends inside the record
  Refused,       // the body is no value of its type (no numbers, undefined flags, a word that contradicts itself)
  Inconsistent,  // an elliptic arc's record was read but describes no arc
};

// The type word at record, or false when the room holds none.
bool TypeOf(const uint8_t* record, size_t room, int32_t* type);

// Each reads the record at `record` (room bytes from its type word on) between from and to and
// writes *out only when it answers Read. The checks run in the order the segment classes have
// always answered them: an arc and a Bezier curve check the type word before the body's room,
// an elliptic arc its whole room first.
Decoded DecodeArc(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room, ArcImpl* out);
Decoded DecodeBezier(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room,
                     BezierCurveImpl* out);
Decoded DecodeEllipticArc(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room,
                          EllipticArcImpl* out);
// By the type word; any type but the three is WrongType. Decodes in place: *out holds the
// value when it answers Read and is unspecified otherwise.
Decoded Decode(const WKSPoint& from, const WKSPoint& to, const uint8_t* record, size_t room, CurveValue* out);

// An arc's record (c_ArcBytes at out): the center form, or with interiorForm the interior-point
// form, which the older readers do not know. A point arc writes its angles in either form; an
// empty or a line arc writes the center form. The interior form caches the arc's mid point in
// the value (as its interior point) when it had none.
void EncodeArc(ArcImpl& arc, bool interiorForm, uint8_t* out);
// A Bezier curve's record (c_BezierBytes at out): its inner control points as they are.
void EncodeBezier(const BezierCurveImpl& curve, uint8_t* out);
// An elliptic arc's record (c_EllipticArcBytes at out) between from and to: the record the
// reader settles on between those vertices, so that what is written reads back to the same
// bytes. The value must already lie between them (see EllipticArcBetween). False, writing
// nothing, when no record settles.
bool EncodeEllipticArc(const EllipticArcImpl& arc, const WKSPoint& from, const WKSPoint& to, uint8_t* out);
// The elliptic arc a writer puts between from and to: an empty one between ends that are no
// points, else the arc with its ends moved onto them as a client moving both would have it
// (under the tolerance in force, else one of the arc's extent), or the arc as it is when it
// cannot follow.
EllipticArcImpl EllipticArcBetween(const EllipticArcImpl& arc, const WKSPoint& from, const WKSPoint& to);

}  // namespace KOVA::CurveRecords
