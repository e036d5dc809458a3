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
  c_msgCutNotDivided = 207,
  c_msgRingNotInPolygon = 272,
  c_msgRingIsExterior = 221,
  c_msgRingCountOutOfRange = 238,
};

}  // namespace KOVA
