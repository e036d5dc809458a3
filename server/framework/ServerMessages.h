// Message numbers of the geometry server's error records and log lines.
#pragma once

namespace KOVA {

namespace server {

// Numbers are passed by value to Error or vxMessageText to select a text, so a constant must keep
// matching its message.
inline constexpr unsigned short c_msgUnknownRequest = 292;
inline constexpr unsigned short c_msgMissingParameter = 293;
inline constexpr unsigned short c_msgAuthorityTooLong = 320;
inline constexpr unsigned short c_msgTextTooLong = 321;
inline constexpr unsigned short c_msgNullPolygon = 466;
inline constexpr unsigned short c_msgNullPolyline = 467;
inline constexpr unsigned short c_msgNoSpatialReference = 492;
inline constexpr unsigned short c_msgUnknownCoordinateSystem = 493;
inline constexpr unsigned short c_msgNoDistances = 494;
inline constexpr unsigned short c_msgNotPolycurve = 495;
inline constexpr unsigned short c_msgConstructing = 496;
inline constexpr unsigned short c_msgConstructed = 497;
inline constexpr unsigned short c_msgCapabilityRefused = 60800;
// ReadRequest reports this one when the root element is outside the library namespaces, and the
// next when taking the element answers E_INVALIDARG.
inline constexpr unsigned short c_msgRequestNamespace = 60801;
inline constexpr unsigned short c_msgRequestOverLimits = 60802;
// ReadObject looks this text up itself rather than passing the number, so that it can append a
// colon and the parameter's name.
inline constexpr unsigned short c_msgWrongParameterType = 60803;
inline constexpr unsigned short c_msgTooManyGeometries = 60804;
inline constexpr unsigned short c_msgTooManyVertices = 60805;
inline constexpr unsigned short c_msgTooManyDistances = 60806;
inline constexpr unsigned short c_msgTooManyPairs = 60807;
inline constexpr unsigned short c_msgDensifyTooLarge = 60808;
inline constexpr unsigned short c_msgNotFinite = 60809;
inline constexpr unsigned short c_msgNullElement = 60810;
inline constexpr unsigned short c_msgTransformationSkipped = 60811;
inline constexpr unsigned short c_msgNoRelationString = 60812;
inline constexpr unsigned short c_msgRelationNotAvailable = 60813;
// put_Name's answer to a name that is not an NCName. The sequence then skips 60815.
inline constexpr unsigned short c_msgBadMessageName = 60814;
inline constexpr unsigned short c_msgNotFiniteDistance = 60816;
inline constexpr unsigned short c_msgBufferMismatch = 60817;

// Log codes of construction.
inline constexpr long c_logConstructing = 60014;
inline constexpr long c_logConstructed = 60015;
// Log codes are a separate set from message numbers: the skipped transformation is 60016 here but
// 60811 as a message. They are long to suit LogMessage's code argument.
inline constexpr long c_logTransformationSkipped = 60016;

}  // namespace server

}  // namespace KOVA
