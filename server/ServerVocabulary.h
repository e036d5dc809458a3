// The names the server reads from requests and writes into responses: BSTRs in static data,
// valid before any code runs and never freed, so that no request builds a name.
#pragma once

#include "vexa/platform/windows.h"

namespace KOVA {

namespace server {

// One row per name: the first argument forms the C++ constant, the second is the exact text in the
// message. X(wkidZ, L"WKID_Z") gives c_wkidZ with the text WKID_Z. The two need not match, as
// c_inSR stands for InSpatialReference, so renaming the first touches code only, while editing the
// second changes the text the constant carries. A new row is declared here and defined in the
// source file without further edits. Each row but the last ends in a backslash, so a row added at
// the end needs one on the row before it.
#define VX_SERVER_NAMES(X)                                              \
  X(inSR, L"InSpatialReference")                                        \
  X(sr, L"SpatialReference")                                            \
  X(outSR, L"OutSpatialReference")                                      \
  X(result, L"Result")                                                  \
  X(transformForward, L"TransformForward")                              \
  X(transformation, L"Transformation")                                  \
  X(extent, L"Extent")                                                  \
  X(inGeometryArray, L"InGeometryArray")                                \
  X(bufferSR, L"BufferSpatialReference")                                \
  X(distances, L"Distances")                                            \
  X(unit, L"Unit")                                                      \
  X(unionResults, L"UnionResults")                                      \
  X(inGeometryArray1, L"InGeometryArray1")                              \
  X(inGeometryArray2, L"InGeometryArray2")                              \
  X(relationName, L"RelationName")                                      \
  X(relationParameter, L"RelationParameter")                            \
  X(maxSegmentLength, L"MaxSegmentLength")                              \
  X(useDeviation, L"UseDeviationDensification")                         \
  X(densificationParameter, L"DensificationParameter")                  \
  X(authority, L"authority")                                            \
  X(wkid, L"WKID")                                                      \
  X(wkidZ, L"WKID_Z")                                                   \
  X(wkt, L"WKT")                                                        \
  X(wktZ, L"WKT_Z")                                                     \
  X(defaultXYResolution, L"DefaultXYResolution")                        \
  X(defaultXYTolerance, L"DefaultXYTolerance")                          \
  X(inPolygonArray, L"InPolygonArray")                                  \
  X(inPolylineArray, L"InPolylineArray")                                \
  X(areas, L"Areas")                                                    \
  X(lengths, L"Lengths")                                                \
  X(response_Project, L"ProjectResponse")                               \
  X(response_Buffer, L"BufferResponse")                                 \
  X(response_Relation, L"RelationResponse")                             \
  X(response_Densify, L"DensifyResponse")                               \
  X(response_Simplify, L"SimplifyResponse")                             \
  X(response_FindSRByWKID, L"FindSRByWKIDResponse")                     \
  X(response_FindSRByWKT, L"FindSRByWKTResponse")                       \
  X(response_FindUnitsByWKID, L"FindUnitsByWKIDResponse")               \
  X(response_FindUnitsByWKT, L"FindUnitsByWKTResponse")                 \
  X(response_GetAreasAndLengths, L"GetAreasAndLengthsResponse")         \
  X(response_GetLengths, L"GetLengthsResponse")                         \
  X(response_GetLabelPoints, L"GetLabelPointsResponse")                 \
  X(type_ArrayOfDouble, L"ArrayOfDouble")

// The extern is required: a const at namespace scope otherwise has internal linkage, and the
// definitions in the source file could not be reached from other files. The text argument goes
// unused here. The const covers the pointer and not the characters, so the type does not stop a
// write through it; users share one buffer per name and must treat it as read-only.
#define VX_SERVER_DECLARE_NAME(id, text) extern const BSTR c_##id;
// The first row becomes extern const BSTR c_inSR. The helper macro is dropped afterwards, but the
// list macro stays defined because the source file expands it again.
VX_SERVER_NAMES(VX_SERVER_DECLARE_NAME)
#undef VX_SERVER_DECLARE_NAME

// The method name of the log lines Construct writes.
inline constexpr const wchar_t* c_methodNameConstruct = L"GeometryServer.Construct";

}  // namespace server

}  // namespace KOVA
