// Message numbers that the geometries share, so that each failure is reported alike
// whichever geometry meets it; the result codes are the library's one table.
#pragma once

#include "framework/ResultCodes.h"
#include "vexa/platform/windows.h"

namespace KOVA {

// Message numbers (resources/Messages.inc) used by more than one geometry.
enum : unsigned short {
  c_msgBothIndexes = 202,
  c_msgNoDirection = 214,
  c_msgEmptyGeometry = 219,
  c_msgBadValue = 230,
  c_msgAngleLimit = 235,
  c_msgBadAxes = 236,
  c_msgChordRange = 237,
  c_msgBadRadius = 241,
  c_msgOutOfCollection = 239,
  c_msgWrongSegmentKind = 263,
  c_msgNotIDAware = 264,
  c_msgNotMAware = 265,
  c_msgNotZAware = 267,
  c_msgZRangeEmpty = 268,
  c_msgNotKnownSimple = 269,
  c_msgSnapRefused = 270,
  c_msgOnePoint = 249,
  c_msgWrongType = 285,
  c_msgBadDeviation = 328,
  c_msgModifier = 336,
  c_msgExportFlags = 337,
  c_msgNegativeOffset = 338,
  c_msgAwarenessBits = 343,
  c_msgDropAttributeBits = 344,
  c_msgNoZToFill = 289,
  c_msgCannotExtrapolate = 290,
  c_msgImportFlags = 352,
  c_msgNegativeCount = 380,
  c_msgInconsistentValues = 515,
  c_msgStreamVersion = 452,
  c_msgShortBuffer = 60301,
  c_msgFrameLength = 60302,
  c_msgBufferTooSmall = 60401,
  c_msgWkbNotRectangle = 60402,
  c_msgShapeCounts = 60403,
  c_msgDamagedStream = 60404,
  c_msgNoTriangles = 60480,
  c_msgDistanceOffCurve = 201,
  c_msgHoldsCurves = 227,
  c_msgOffsetHowType = 340,
  c_msgBevelRatioType = 341,
  c_msgTooLargeForm = 60481,
  c_msgNoVrxRoom = 60482,
  c_msgWkbPolyPart = 60489,
  c_msgWkbSrid = 61200,
  c_msgWkbMemberDims = 61201,
  c_msgNotAPolygon = 255,
  c_msgNotAPolyline = 256,
  c_msgCutBySelf = 348,
  c_msgBadSearchRadius = 349,
  c_msgNoCentroid = 215,
  c_msgNoLabelPoint = 483,
  c_msgExtensionFlags = 342,
  c_msgKernelFailure = 234,
  c_msgRingNotInPolygon = 272,
  c_msgRingIsExterior = 221,
  c_msgRingCountOutOfRange = 238,
};

// A geometry that must be known simple for the operation is not.
inline constexpr HRESULT c_hrNotKnownSimple = static_cast<HRESULT>(0x80040218);
// A ring with empty Zs has no Z to fill them from.
inline constexpr HRESULT c_hrNoZToFill = static_cast<HRESULT>(0x8004025E);
// The empty values at the ends of a polycurve cannot be extrapolated.
inline constexpr HRESULT c_hrCannotExtrapolate = static_cast<HRESULT>(0x8004025F);
// A polygon, or a polyline, is to be copied from a geometry of another kind; also an open
// part where a ring is to be made, and new parts asked of what is not a polyline.
inline constexpr HRESULT c_hrNotAPolygon = static_cast<HRESULT>(0x8004021F);
inline constexpr HRESULT c_hrNotAPolyline = static_cast<HRESULT>(0x80040220);

// A distance along a curve lies before its start or past its end.
inline constexpr HRESULT c_hrDistanceOffCurve = static_cast<HRESULT>(0x8004021C);
// The geometry holds curves where the operation takes lines only.
inline constexpr HRESULT c_hrHoldsCurves = static_cast<HRESULT>(0x80040233);
// A computation inside a kernel did not come to an end it can answer with.
inline constexpr HRESULT c_hrKernelFailure = static_cast<HRESULT>(0x80040239);
// The ring given is no part of the polygon; it is an exterior ring where an interior one is
// asked for; a count of rings or components outside what the polygon holds.
inline constexpr HRESULT c_hrRingNotInPolygon = static_cast<HRESULT>(0x80040217);
inline constexpr HRESULT c_hrRingIsExterior = static_cast<HRESULT>(0x8004024F);
inline constexpr HRESULT c_hrRingCountOutOfRange = static_cast<HRESULT>(0x8004024E);

}  // namespace KOVA
