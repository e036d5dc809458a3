// The road to the shape library: a geometry into a new shape record through its shape
// buffer, and the shape library's status codes as result codes.
#pragma once

#include "hx/hx.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"

namespace KOVA {

// One geometry into a new record (*shape, the caller's, freed with HxShapeFree on every path
// once it is set) on sr's grid, else the geometry's own spatial reference's, else a private
// 64-bit grid over the geometry's envelope grown by margin. Answers the shape library's status.
int g_ExportOBToQDX(IGeometry* geometry, LONG flags, _HxShapeRecord** shape, ISpatialReference* sr, double margin);

// The record of a shape buffer the geometry wrote itself, on the grid g_ExportOBToQDX picks
// with no sr and no margin; extent is the geometry's envelope. Same ownership of *shape.
int g_RecordOfShapeBuffer(IGeometry* geometry, const BYTE* buffer, LONG size, const WKSEnvelope& extent,
                          _HxShapeRecord** shape);

// Two geometries into two new records on one grid: sr's, else a private 64-bit grid over the
// union of their envelopes (the geometries' own references are not consulted). One buffer serves
// both exports. On a non-zero status both records are freed and null: the caller frees neither.
int g_ExportOBToQDX(IGeometry* a, IGeometry* b, LONG flags, ISpatialReference* sr, _HxShapeRecord** shapeA,
                    _HxShapeRecord** shapeB);

// A record into a new geometry of the type its buffer declares (point, multipoint, polyline,
// polygon), carrying sr. Answers the shape library's status; a buffer of another type or one the
// geometry refuses is HX_SHAPE_E_TYPE or HX_SHAPE_E_BADBUFFER, with *geometry null.
int g_ExportQDXToOB(_HxShapeRecord* shape, ISpatialReference* sr, IGeometry** geometry);
// A record imported into an existing geometry (its IKOVAShape). Answers the shape library's
// status of the read, or HX_SHAPE_E_BADBUFFER when the geometry refuses the buffer.
int g_ExportQDXToOB(_HxShapeRecord* shape, IGeometry* target);

// Whether the relation a relation string describes holds between a and b (the language:
// hx/hx.h). The string is taken with its true length and converted only when it is printable
// ASCII without zeros and within HX_RELATION_TEXT_CAP characters (else
// HX_SHAPE_E_RELATION_SYNTAX or HX_SHAPE_E_RELATION_LENGTH) and compiled before any geometry
// is read, so a malformed text is refused whatever the geometries; then an empty a or b gives
// false with status 0. *result is VARIANT_TRUE or
// VARIANT_FALSE with status 0, unchanged on any other status.
int g_DelegateGeneralRelationOpToQDX(IGeometry* a, IGeometry* b, BSTR relation, ISpatialReference* sr, short* result);

// A shape-library predicate of two records.
using HxPredicate = int (*)(const _HxShapeRecord*, const _HxShapeRecord*);
// Whether the predicate holds for a and b: an empty b contains in every geometry
// (HxShapeIsContaining gives true), for any other predicate an empty a or b is false. The
// topology cache of a is used for its record when it has one.
int g_DelegateRelOpToQDX(IGeometry* a, IGeometry* b, ISpatialReference* sr, short* result, HxPredicate predicate);

// The result code of a shape-library status.
HRESULT g_ErrorQDXToOB(LONG code);

}  // namespace KOVA
