// Geometries made from their exchange forms and from type codes: the class is chosen from the
// type at the head of a shape buffer or WKB form and the body is read by that class's own
// import. The geometry environment's factory interface forwards here, and the library's own
// readers (the bag's WKB, the engine's results) call these directly.
//
// Failures of the statics record through the environment's static source, against
// IGeometryFactory.
#pragma once

#include "vexa/enumerators.h"
#include "vexa/geometry.h"

namespace KOVA {

struct GeometryFactory {
  // The class a shape type's low byte names: the geometry type, or kovaGeometryNull for none
  // (0, the null shape) and -1 for a code of no class. 54 (a general multipatch) names a
  // multipatch for buffers as for empty creation: it is the form a multipatch writes.
  static int ClassOfShapeType(LONG type, bool forEmpty);
  // The class a plain WKB type names; kovaGeometryNull for none (the collection, 7, included).
  static int ClassOfWkbType(uint32_t type);

  // A new empty geometry of a class of the geometry-type list (point, multipoint, polyline,
  // polygon, envelope, multipatch). E_INVALIDARG without a record for other codes, the out
  // pointer untouched; a multipatch answers what its class answers while it is missing.
  static HRESULT s_CreateEmptyGeometryByType(kovaGeometryType type, IGeometry** geometry);
  // An empty geometry of the template's type with the template's spatial reference.
  static HRESULT s_CreateEmptyGeometryByType(IGeometry* geometryTemplate, IGeometry** geometry);

  // A shape buffer of *byteCount bytes to a geometry; *byteCount becomes the bytes read.
  //   E_POINTER              a null argument
  //   E_INVALIDARG           fewer than four bytes (message 60301)
  //   VX_E_NULL_SHAPE        the null shape (no record; geometry null, byte count 4)
  //   VX_E_NO_DEFINITION     a type of no class, 54 included (no record; null, 4)
  //   the import's failure   the new object released, geometry null, with the import's record
  static HRESULT s_CreateGeometryEx(LONG importFlags, LONG* byteCount, BYTE* buffer, IGeometry** geometry);
  static HRESULT s_CreateGeometry(LONG* byteCount, BYTE* buffer, IGeometry** geometry) {
    return s_CreateGeometryEx(0, byteCount, buffer, geometry);
  }
  // A WKB form of *byteCount bytes to a geometry; *byteCount becomes the bytes read. The byte
  // order byte must be 0 or 1.
  //   E_POINTER     a null argument
  //   E_INVALIDARG  fewer than five bytes (message 60301), the byte count untouched
  //   E_FAIL        a collection (message 464; geometry null, byte count 0), another type or
  //                 byte order (463, both untouched)
  //   the import's failure   as for the shape buffer
  static HRESULT s_CreateGeometryFromWkb(LONG* byteCount, BYTE* wkb, IGeometry** geometry);
  // An empty geometry of the shape type's class; S_OK with null for the null shape.
  // VX_E_NO_DEFINITION (no record) for a type of no class, the out pointer untouched.
  static HRESULT s_CreateEmptyGeometryByShapeType(LONG type, IGeometry** geometry);
};

// The source and help file of the environment's statics' records.
inline constexpr const wchar_t* c_environmentStaticSource = L"kovaGeometry.GeometryEnvironment";
inline constexpr const wchar_t* c_environmentStaticHelp = L"vexa.hlp";

}  // namespace KOVA
