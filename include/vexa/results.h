// The library's own result codes: the one table of them, each code under one name. They are
// interface codes (FACILITY_ITF), so where several subsystems answer one code the name says
// the sense they share and the comment lists each use; the error record's message says which.
// Standard codes (E_*, DISP_E_*, STG_E_*, CLASS_E_*) are the platform's, in wintypes.h.
#pragma once

#include "vexa/platform/wintypes.h"

// The object is empty where the call needs content: a geometry without coordinates; a
// spatial reference without a precision for the dimension asked.
inline constexpr HRESULT VX_E_EMPTY = VX_HR(0x80040202);
// A value does not fit the object: a count that runs past the end of a point collection; a
// parameter the vertical system's definition does not hold; precision values that make no
// grid.
inline constexpr HRESULT VX_E_BAD_VALUE = VX_HR(0x80040203);
// A spatial-reference component cannot be defined from the values given; a fillet arc of
// radius 0 is asked for.
inline constexpr HRESULT VX_E_DEFINE_REFUSED = VX_HR(0x80040204);
// The geometry cannot be rotated (an envelope stays parallel to the axes).
inline constexpr HRESULT VX_E_ROTATE_UNSUPPORTED = VX_HR(0x80040208);
// The geometry cannot be transformed by a transformation object (an envelope).
inline constexpr HRESULT VX_E_TRANSFORM_UNSUPPORTED = VX_HR(0x80040209);
// The input is of a type or kind the call does not take: a geometry of another type, a shape
// type word that is no form of this geometry, a code or text in an XML form that names no
// definition of the component's kind.
inline constexpr HRESULT VX_E_WRONG_TYPE = VX_HR(0x8004020A);
// The XML form of a component holds no definition (neither text nor code).
inline constexpr HRESULT VX_E_NO_DEFINITION = VX_HR(0x8004020B);
// The spatial-reference component is not defined yet.
inline constexpr HRESULT VX_E_UNDEFINED = VX_HR(0x8004020C);
// A value lies outside the range the call can serve: a construction's chord that does not fit
// its circle (not above the tolerance, or above the diameter); a high-precision grid that does
// not reach the extent of its source spatial reference.
inline constexpr HRESULT VX_E_OUT_OF_RANGE = VX_HR(0x80040205);
// An extent does not fit the 32-bit grid of a low-precision spatial reference at the source's
// resolution.
inline constexpr HRESULT VX_E_EXTENT_TOO_WIDE = VX_HR(0x80040206);
// A PRJ text is empty or only blanks.
inline constexpr HRESULT VX_E_PRJ_BLANK = VX_HR(0x80040207);
// The construction's inputs give no result (deflection angles that do not meet).
inline constexpr HRESULT VX_E_DEGENERATE_CONSTRUCTION = VX_HR(0x8004020D);
// A geometry given as a point is no point.
inline constexpr HRESULT VX_E_NOT_A_POINT = VX_HR(0x80040210);
// The geometries of the call have different spatial references.
inline constexpr HRESULT VX_E_SPATIAL_REFERENCES_DIFFER = VX_HR(0x80040215);
// The call needs a geographic coordinate system that the geometry does not have.
inline constexpr HRESULT VX_E_NO_GEOGRAPHIC_SYSTEM = VX_HR(0x80040227);
// The projection needs a projected coordinate system on one side at least.
inline constexpr HRESULT VX_E_NOT_PROJECTED = VX_HR(0x8004022E);
// No fillet arc between the two segments in the region the hint selects.
inline constexpr HRESULT VX_E_NO_FILLET = VX_HR(0x8004022F);
// The axes of an ellipse are not valid: a negative semi-major axis or a minor/major ratio
// outside [0, 1].
inline constexpr HRESULT VX_E_BAD_AXES = VX_HR(0x80040230);
// The geometry is not Z aware.
inline constexpr HRESULT VX_E_NOT_Z_AWARE = VX_HR(0x80040234);
// The geometry is not M aware.
inline constexpr HRESULT VX_E_NOT_M_AWARE = VX_HR(0x80040235);
// The spatial reference refused to snap the geometry.
inline constexpr HRESULT VX_E_SNAP_REFUSED = VX_HR(0x80040238);
// The geometry is not aware of point IDs.
inline constexpr HRESULT VX_E_NOT_ID_AWARE = VX_HR(0x80040240);
// A union cannot be constructed into this geometry.
inline constexpr HRESULT VX_E_UNION_UNSUPPORTED = VX_HR(0x80040242);
// The geometry's Z range is empty.
inline constexpr HRESULT VX_E_Z_RANGE_EMPTY = VX_HR(0x80040244);
// The geometry's M range is empty.
inline constexpr HRESULT VX_E_M_RANGE_EMPTY = VX_HR(0x80040245);
// A segment without length has no direction: its tangent, or the extension of a line.
inline constexpr HRESULT VX_E_ZERO_LENGTH = VX_HR(0x80040253);
// A success: two segments meet in no corner (parallel), so there is no turn to tell.
inline constexpr HRESULT VX_S_NO_CORNER = VX_HR(0x00000203);
// A success: the query has no point to give (it lies at infinity or nowhere).
inline constexpr HRESULT VX_S_NO_POINT = VX_HR(0x00040201);
// A success: the construction's points fix no arc; the arc is left empty.
inline constexpr HRESULT VX_S_NO_ARC = VX_HR(0x00040203);
// A success: a negative radius left the arc empty.
inline constexpr HRESULT VX_S_NEGATIVE_RADIUS = VX_HR(0x00040204);
// A success: an arc whose ends coincide has no chord to measure; nothing changed.
inline constexpr HRESULT VX_S_NO_CHORD = VX_HR(0x00040205);
// A success: a central angle beyond a full turn left the arc empty.
inline constexpr HRESULT VX_S_SWEEP_TOO_LARGE = VX_HR(0x0004020D);
// A success: none of the geometry lies inside the horizon; it was emptied.
inline constexpr HRESULT VX_S_OUTSIDE_HORIZON = VX_HR(0x00040254);
// Successes of a projection in explore mode: what the horizon clips removed.
inline constexpr HRESULT VX_S_CLIPPED_GEOGRAPHIC = VX_HR(0x00000269);
inline constexpr HRESULT VX_S_CLIPPED_PROJECTED = VX_HR(0x0000026A);
inline constexpr HRESULT VX_S_CLIPPED_BOTH = VX_HR(0x0000026B);
// An index outside the collection.
inline constexpr HRESULT VX_E_INDEX_OUT_OF_RANGE = VX_HR(0x80040585);
