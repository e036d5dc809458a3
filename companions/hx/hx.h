// The shape library's coordinate reference: the precision grid of a spatial reference (false
// origins and units per axis on a 32- or 64-bit integer range) and snapping to it.
//
// Every function answers 0 on success and a non-zero code when it refuses; a refused call
// changes nothing.
#pragma once

#include <cstdint>

#include "vexa/wks.h"

// Grid limits: the largest grid coordinate of a 32-bit and of a 64-bit reference.
inline constexpr int32_t SULIMIT = 2147483645;
inline constexpr int64_t SULIMIT64 = 9007199254740990LL;

// Bit of HxCoordRefGetPrecision's word that marks a 64-bit reference.
inline constexpr int c_hxPrecision64Bit = 0x40;

enum HxResult : int {
  HX_OK = 0,
  HX_E_NULL = 1,       // a required pointer is null
  HX_E_BADVALUE = 2,   // a value is not finite, or units are not positive
  HX_E_BADKIND = 3,    // a precision other than 32 or 64
  HX_E_OUTOFGRID = 4,  // a coordinate lies outside the grid's range
  HX_E_NOGRID = 5,     // snapping values of an axis that has no grid
  HX_E_COUNT = 6,      // a negative count
  HX_E_MEMORY = 7,
};

struct _HxCoordRefRecord;

// A new reference: 32-bit, every origin and unit NaN (no grid on any axis).
int HxCoordRefCreate(_HxCoordRefRecord** reference);
void HxCoordRefFree(_HxCoordRefRecord* reference);

// 32 or 64.
int HxCoordRefSetPrecision(_HxCoordRefRecord* reference, int bits);
// The word is the bit count: 64 (bit 0x40 set) or 32.
int HxCoordRefGetPrecision(const _HxCoordRefRecord* reference, int* word);
// The grid limit N of the reference's kind, SULIMIT or SULIMIT64, as a double (both exact).
double HxCoordRefGridLimit(const _HxCoordRefRecord* reference);

// XY: origins and units must be finite and the units positive. The domain reaches from the
// origin to origin + N / units on each axis, which must be finite as well.
int HxCoordRefSetXY(_HxCoordRefRecord* reference, double falseX, double falseY, double xyUnits);
int HxCoordRefGetXY(const _HxCoordRefRecord* reference, double* falseX, double* falseY, double* xyUnits);
// Z and M: the same rules; a NaN origin or NaN units remove the axis's grid (both become NaN).
int HxCoordRefSetZ(_HxCoordRefRecord* reference, double falseZ, double zUnits);
int HxCoordRefGetZ(const _HxCoordRefRecord* reference, double* falseZ, double* zUnits);
int HxCoordRefSetM(_HxCoordRefRecord* reference, double falseM, double mUnits);
int HxCoordRefGetM(const _HxCoordRefRecord* reference, double* falseM, double* mUnits);

// Copies every value of `from`, the kind included, into the existing `to`.
int HxCoordRefDuplicate(const _HxCoordRefRecord* from, _HxCoordRefRecord* to);
// Non-zero when both hold the same kind and the same values (NaN matching NaN); two null
// references are equal, a null and a non-null one are not.
int HxCoordRefIsEqual(const _HxCoordRefRecord* a, const _HxCoordRefRecord* b);

// Snaps in place: points to the XY grid, ms (when not null) to the M grid, zs (when not null)
// to the Z grid. A value v on an axis with origin o and units u becomes
//   o + floor((v - o) * u + 0.5) / u
// (halves go up). NaN values are empty and stay NaN. Every value is checked before any is
// written: a value whose grid coordinate lies outside 0..N, a null points array with a
// positive count, or an array for an axis without a grid refuses the whole call. A count of
// 0 does nothing.
int HxCoordRefSnapPointArray(const _HxCoordRefRecord* reference, WKSPoint* points, double* ms, double* zs,
                             int32_t count);

// The precision pair every coordinate system holds: its coordinate reference (owned, null
// until first needed) and a flag byte saying which grids are set.
enum : uint8_t {
  HX_PRECISION_Z = 0x01,
  HX_PRECISION_M = 0x02,
  HX_PRECISION_XY = 0x04,
  HX_USE_PRECISION = 0x08,
};
struct HxCoordRefEx {
  _HxCoordRefRecord* reference = nullptr;
  uint8_t flags = HX_USE_PRECISION;
};

// ---- Shape records ------------------------------------------------------------------------
// A shape record holds one geometry in the library's shape-buffer form on a coordinate
// reference of its own (a copy of the one it was created on). Records are the caller's; each
// is freed with HxShapeFree.
struct _HxShapeRecord;

// Status codes of the shape-record functions (the bridge maps them to result codes).
enum HxShapeStatus : int {
  HX_SHAPE_OK = 0,
  HX_SHAPE_E_INTERNAL = -2001,   // an unexpected failure inside the library
  HX_SHAPE_E_NULL = -2002,       // a required pointer is null
  HX_SHAPE_E_MEMORY = -2003,
  HX_SHAPE_E_BADBUFFER = -2004,  // a shape buffer that cannot be read
  HX_SHAPE_E_TYPE = -2005,       // an operation the shape's type does not have
  HX_SHAPE_E_EMPTY = -2006,      // an operation an empty shape does not have
  HX_SHAPE_E_SIZE = -2007,       // an output buffer too small
  HX_SHAPE_E_NOTIMPL = -2048,    // not built yet
};

// A new empty (null) shape on a copy of `reference`.
int HxShapeCreate(const _HxCoordRefRecord* reference, _HxShapeRecord** shape);
void HxShapeFree(_HxShapeRecord* shape);
// Loads a shape buffer of `size` bytes into the shape, which keeps a copy of all of it;
// `bytesRead` (may be null) gets the bytes taken. The type word, the counts and the part
// starts are checked against `size` first (multipatches are refused, HX_SHAPE_E_TYPE); a
// refused buffer leaves the shape as it was.
int HxShapeFromBinary(const void* buffer, int32_t size, int32_t* bytesRead, _HxShapeRecord* shape);
int HxShapeGetBinarySize(const _HxShapeRecord* shape, int32_t* size);
// HX_SHAPE_E_SIZE when `size` is short of the shape's binary size.
int HxShapeToBinary(const _HxShapeRecord* shape, int32_t size, int32_t* bytesWritten, void* buffer);
// The shape-buffer type word's base type (0 empty, 1 point, 3 polyline, 5 polygon, 8 multipoint).
int HxShapeGetType(const _HxShapeRecord* shape, int32_t* type);
// Part 0, sub-part 0: the points of the whole shape; other parts are refused (HX_SHAPE_E_TYPE).
int HxShapeGetNumPoints(const _HxShapeRecord* shape, int32_t part, int32_t subPart, int32_t* count);
// Copies the shape's coordinate reference into `reference`.
int HxShapeGetCoordRef(const _HxShapeRecord* shape, _HxCoordRefRecord* reference);
// XY grid over a rectangle: origins at its lower left, units such that the rectangle fits the
// reference's grid range (a degenerate rectangle gets a small grid around it). Answers the
// coordinate-reference codes: HX_E_BADVALUE for a rectangle not finite or upside down.
int HxCoordRefSetXYByEnvelope(_HxCoordRefRecord* reference, double xMin, double yMin, double xMax, double yMax);
// A point inside a polygon shape, away from its boundary, for labels. HX_SHAPE_E_TYPE for a
// shape that is not a polygon, HX_SHAPE_E_EMPTY for one without a ring of area.
int HxShapeGenerateLabelPoint(const _HxShapeRecord* shape, WKSPoint* label);

// ---- Relations ------------------------------------------------------------------------------
// Relation strings, the language the relation functions compile: a DE-9IM pattern of nine
// characters from T F * 0 1 2 (T and F in either case), alone or as RELATE(G1, G2, "pattern")
// (the keyword in either case, G1 and G2 named once each; RELATE(G2, G1, ...) matches the
// pattern against the transposed matrix). Spaces and tabs may stand around every token; any
// other character, a text longer than HX_RELATION_TEXT_CAP bytes or a byte outside printable
// ASCII refuses the whole text.
inline constexpr int32_t HX_RELATION_TEXT_CAP = 256;

enum HxRelationStatus : int {
  HX_SHAPE_E_RELATION_SYNTAX = -2030,  // a relation text the language does not have
  HX_SHAPE_E_RELATION_LENGTH = -2031,  // a relation text longer than the cap
  HX_SHAPE_E_GEOMETRY = -2032,         // the relation of a pair could not be computed
};

// The relation of a pair, as HxShapeFindRelation computes it once: the DE-9IM matrix of
// (a, b), nine characters of F 0 1 2 and a zero.
struct HxRelationRecord {
  char matrix[10];
};
struct _HxRelationCode;

// The matrix of shapes a and b into relation; *flags (may be null) gets 1 when either shape is
// empty, else 0. Each thread computes on a GEOS context of its own.
int HxShapeFindRelation(const _HxShapeRecord* a, const _HxShapeRecord* b, HxRelationRecord* relation, int32_t* flags);
// Compiles a zero-terminated relation text (read up to the cap and its terminator, no further)
// into a new code, freed with HxCodeFree. *code is null on every refusal.
int HxCompareCompile(const char* text, _HxRelationCode** code);
void HxCodeFree(_HxRelationCode* code);
// 1 when the relation's matrix meets the code, 0 when it does not (also for a pair with an
// empty shape, flags 1); a negative status for a null record or code or a malformed matrix. The
// types are the shapes' HxShapeGetType codes.
int HxEvaluateRelation(int32_t typeA, int32_t typeB, int32_t flags, const HxRelationRecord* relation,
                       const _HxRelationCode* code);
// Non-zero when a contains b (no point of b outside a, some point of b's interior in a's), 0
// when not or when either is null or empty.
int HxShapeIsContaining(const _HxShapeRecord* a, const _HxShapeRecord* b);
