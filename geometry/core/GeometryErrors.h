// Result codes and message numbers that the point, envelope and multipoint share, so that
// each failure is reported alike whichever geometry meets it.
#pragma once

#include "vexa/platform/windows.h"

namespace KOVA {

inline constexpr HRESULT c_EmptyGeometry = VX_HR(0x80040202);
inline constexpr HRESULT c_BadCount = VX_HR(0x80040203);
inline constexpr HRESULT c_RotateUnsupported = VX_HR(0x80040208);
inline constexpr HRESULT c_TransformUnsupported = VX_HR(0x80040209);
inline constexpr HRESULT c_WrongType = VX_HR(0x8004020A);
inline constexpr HRESULT c_DegenerateConstruction = VX_HR(0x8004020D);
inline constexpr HRESULT c_NotAPoint = VX_HR(0x80040210);
inline constexpr HRESULT c_SpatialReferencesDiffer = VX_HR(0x80040215);
inline constexpr HRESULT c_NoGeographicSystem = VX_HR(0x80040227);
inline constexpr HRESULT c_NotZAware = VX_HR(0x80040234);
inline constexpr HRESULT c_NotMAware = VX_HR(0x80040235);
inline constexpr HRESULT c_SnapRefused = VX_HR(0x80040238);
inline constexpr HRESULT c_NotIDAware = VX_HR(0x80040240);
inline constexpr HRESULT c_NoConstructUnion = VX_HR(0x80040242);
inline constexpr HRESULT c_ZRangeEmpty = VX_HR(0x80040244);
inline constexpr HRESULT c_MRangeEmpty = VX_HR(0x80040245);
inline constexpr HRESULT c_IndexOutOfRange = VX_HR(0x80040585);

// Message numbers (resources/Messages.inc) used by more than one geometry.
enum : unsigned short {
  c_msgEmptyGeometry = 219,
  c_msgNotIDAware = 264,
  c_msgNotMAware = 265,
  c_msgNotZAware = 267,
  c_msgZRangeEmpty = 268,
  c_msgSnapRefused = 270,
  c_msgWrongType = 285,
  c_msgModifier = 336,
  c_msgExportFlags = 337,
  c_msgAwarenessBits = 343,
  c_msgImportFlags = 352,
  c_msgStreamVersion = 452,
  c_msgShortBuffer = 60301,
  c_msgFrameLength = 60302,
  c_msgBufferTooSmall = 60401,
  c_msgWkbNotRectangle = 60402,
  c_msgShapeCounts = 60403,
  c_msgDamagedStream = 60404,
};

}  // namespace KOVA
