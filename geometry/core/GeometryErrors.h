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
  c_msgTooLargeForm = 60481,
  c_msgNoVrxRoom = 60482,
  c_msgNotAPolygon = 255,
  c_msgNotAPolyline = 256,
};

// A geometry that must be known simple for the operation is not.
inline constexpr HRESULT c_hrNotKnownSimple = static_cast<HRESULT>(0x80040218);
// A polygon, or a polyline, is to be copied from a geometry of another kind.
inline constexpr HRESULT c_hrNotAPolygon = static_cast<HRESULT>(0x8004021F);
inline constexpr HRESULT c_hrNotAPolyline = static_cast<HRESULT>(0x80040220);

}  // namespace KOVA
