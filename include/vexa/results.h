// The library's own result codes: the one table of them, each code under one name. They are
// interface codes (FACILITY_ITF), so where several subsystems answer one code the name says
// the sense they share and the comment lists each use; the error record's message says which.
// Standard codes (E_*, DISP_E_*, STG_E_*, CLASS_E_*) are the platform's, in wintypes.h.
#pragma once

#include "vexa/platform/wintypes.h"

// ---- Answered by every subsystem: values, types and ranges.
// The object is empty where the call needs content: a geometry without coordinates; a
// spatial reference without a precision for the dimension asked.
inline constexpr HRESULT VX_E_EMPTY = VX_HR(0x80040202);
// A value does not fit the object: a count that runs past the end of a point collection; a
// parameter the vertical system's definition does not hold; precision values that make no
// grid.
inline constexpr HRESULT VX_E_BAD_VALUE = VX_HR(0x80040203);
// The input is of a type or kind the call does not take: a geometry of another type, a shape
// type word that is no form of this geometry, a code or text in an XML form that names no
// definition of the component's kind.
inline constexpr HRESULT VX_E_WRONG_TYPE = VX_HR(0x8004020A);
// A value lies outside the range the call can serve: a construction's chord that does not fit
// its circle (not above the tolerance, or above the diameter); a high-precision grid that does
// not reach the extent of its source spatial reference.
inline constexpr HRESULT VX_E_OUT_OF_RANGE = VX_HR(0x80040205);
// The input is degenerate where the call needs extent: a clip window of zero area; a drawing
// of a geometry with fewer than two points, which has no direction.
inline constexpr HRESULT VX_E_DEGENERATE = VX_HR(0x80040201);
// An index outside the collection.
inline constexpr HRESULT VX_E_INDEX_OUT_OF_RANGE = VX_HR(0x80040585);

// ---- Spatial references and projection.
// A spatial-reference component cannot be defined from the values given; a fillet arc of
// radius 0 is asked for.
inline constexpr HRESULT VX_E_DEFINE_REFUSED = VX_HR(0x80040204);
// The XML form of a component holds no definition (neither text nor code); a shape type
// names no geometry class the factory makes.
inline constexpr HRESULT VX_E_NO_DEFINITION = VX_HR(0x8004020B);
// The spatial-reference component is not defined yet.
inline constexpr HRESULT VX_E_UNDEFINED = VX_HR(0x8004020C);
// An extent does not fit its grid: the 32-bit grid of a low-precision spatial reference at the
// source's resolution; a widened Z or M domain narrower than one unit.
inline constexpr HRESULT VX_E_EXTENT_TOO_WIDE = VX_HR(0x80040206);
// A PRJ text is empty or only blanks.
inline constexpr HRESULT VX_E_PRJ_BLANK = VX_HR(0x80040207);
// The geometries of the call have different spatial references.
inline constexpr HRESULT VX_E_SPATIAL_REFERENCES_DIFFER = VX_HR(0x80040215);
// The call needs a geographic coordinate system that the geometry does not have.
inline constexpr HRESULT VX_E_NO_GEOGRAPHIC_SYSTEM = VX_HR(0x80040227);
// The projection needs a projected coordinate system on one side at least.
inline constexpr HRESULT VX_E_NOT_PROJECTED = VX_HR(0x8004022E);
// The spatial reference refused to snap the geometry.
inline constexpr HRESULT VX_E_SNAP_REFUSED = VX_HR(0x80040238);

// ---- Failures of the buffer construction.
// A projected system's distances asked in an angular unit.
inline constexpr HRESULT VX_E_BUFFER_ANGULAR_UNIT = VX_HR(0x80040261);
// The distance of an input could not be read.
inline constexpr HRESULT VX_E_BUFFER_DISTANCE_READ = VX_HR(0x80040262);
// The client's progress callback stopped the construction.
inline constexpr HRESULT VX_E_BUFFER_CANCELLED = VX_HR(0x80040263);
// A construction is running: options and new runs are refused.
inline constexpr HRESULT VX_E_BUFFER_BUSY = VX_HR(0x80040266);
// A buffer run failed without a more precise status.
inline constexpr HRESULT VX_E_BUFFER_FAILED = VX_HR(0x80040267);
// The side option is not one of its values.
inline constexpr HRESULT VX_E_BUFFER_SIDE = VX_HR(0x80040269);
// The end option is not one of its values.
inline constexpr HRESULT VX_E_BUFFER_END = VX_HR(0x8004026A);
// A NaN distance, or zero for a single buffer.
inline constexpr HRESULT VX_E_BUFFER_DISTANCE = VX_HR(0x8004026B);

// ---- Failures of the topology engine that the bridge passes on.
// The engine found the geometry's topology inconsistent.
inline constexpr HRESULT VX_E_ENGINE_TOPOLOGY = VX_HR(0x80040268);
// The engine's run outgrew what it can hold.
inline constexpr HRESULT VX_E_ENGINE_CAPACITY = VX_HR(0x80040259);
// The engine could not resolve the geometry on its grid.
inline constexpr HRESULT VX_E_ENGINE_PRECISION = VX_HR(0x8004025A);

// ---- The geometry server's lookups.
// An authority name longer than 63 characters.
inline constexpr HRESULT VX_E_SERVER_AUTHORITY_TOO_LONG = VX_HR(0x8004026C);
// A well-known text longer than 1023 characters.
inline constexpr HRESULT VX_E_SERVER_TEXT_TOO_LONG = VX_HR(0x8004026D);

// ---- Geometries, segments and their constructions.
// The geometry cannot be rotated (an envelope stays parallel to the axes).
inline constexpr HRESULT VX_E_ROTATE_UNSUPPORTED = VX_HR(0x80040208);
// The geometry cannot be transformed by a transformation object (an envelope).
inline constexpr HRESULT VX_E_TRANSFORM_UNSUPPORTED = VX_HR(0x80040209);
// The construction's inputs give no result (deflection angles that do not meet).
inline constexpr HRESULT VX_E_DEGENERATE_CONSTRUCTION = VX_HR(0x8004020D);
// A division would make more pieces or points than the library makes at once (10^8), or has
// no positive distance.
inline constexpr HRESULT VX_E_TOO_MANY_PIECES = VX_HR(0x8004026E);
// A geometry given as a point is no point.
inline constexpr HRESULT VX_E_NOT_A_POINT = VX_HR(0x80040210);
// No fillet arc between the two segments in the region the hint selects.
inline constexpr HRESULT VX_E_NO_FILLET = VX_HR(0x8004022F);
// The axes of an ellipse are not valid: a negative semi-major axis or a minor/major ratio
// outside [0, 1].
inline constexpr HRESULT VX_E_BAD_AXES = VX_HR(0x80040230);
// A cut whose cutter does not divide the geometry: it does not enter it, or it separates
// nothing there.
inline constexpr HRESULT VX_E_CUT_NOT_DIVIDED = VX_HR(0x80040231);
// The geometry is not Z aware.
inline constexpr HRESULT VX_E_NOT_Z_AWARE = VX_HR(0x80040234);
// The geometry is not M aware.
inline constexpr HRESULT VX_E_NOT_M_AWARE = VX_HR(0x80040235);
// The geometry is not aware of point IDs.
inline constexpr HRESULT VX_E_NOT_ID_AWARE = VX_HR(0x80040240);
// A union cannot be constructed into this geometry.
inline constexpr HRESULT VX_E_UNION_UNSUPPORTED = VX_HR(0x80040242);
// A Bezier curve cannot be extended along itself (extension bits 2 and 8) to meet another
// segment.
inline constexpr HRESULT VX_E_CURVE_NOT_EXTENSIBLE = VX_HR(0x80040243);
// The geometry's Z range is empty.
inline constexpr HRESULT VX_E_Z_RANGE_EMPTY = VX_HR(0x80040244);
// The geometry's M range is empty.
inline constexpr HRESULT VX_E_M_RANGE_EMPTY = VX_HR(0x80040245);
// A segment without length has no direction: its tangent, or the extension of a line.
inline constexpr HRESULT VX_E_ZERO_LENGTH = VX_HR(0x80040253);
// The collection has no part to take the points an edit brings.
inline constexpr HRESULT VX_E_NO_PARTS = VX_HR(0x8004024C);

// ---- Transformations.
// The control points determine no transformation, or an exact fit misses them (the same code
// as a line of no length: both are degenerate input).
inline constexpr HRESULT VX_E_CANNOT_FIT = VX_HR(0x80040253);
// Fewer control points than the fit's model needs.
inline constexpr HRESULT VX_E_TOO_FEW_CONTROL_POINTS = VX_HR(0x80040256);
// A point the operation projects is lost in the projection.
inline constexpr HRESULT VX_E_POINT_LOST_IN_PROJECTION = VX_HR(0x80040258);
// The argument is not a 3D vector where one is needed.
inline constexpr HRESULT VX_E_NOT_A_VECTOR = VX_HR(0x80040252);

// ---- Polycurves and their operations.
// The ring given is no part of the polygon.
inline constexpr HRESULT VX_E_RING_NOT_IN_POLYGON = VX_HR(0x80040217);
// A geometry that must be known simple for the operation is not.
inline constexpr HRESULT VX_E_NOT_KNOWN_SIMPLE = VX_HR(0x80040218);
// A distance along a curve lies before its start or past its end.
inline constexpr HRESULT VX_E_DISTANCE_OFF_CURVE = VX_HR(0x8004021C);
// A shape buffer holds the null shape: there is no geometry to make from it.
inline constexpr HRESULT VX_E_NULL_SHAPE = VX_HR(0x8004021D);
// A set operation does not take the pair: a union of two dimensions, a difference or symmetric
// difference of types it has no operation for.
inline constexpr HRESULT VX_E_SET_OPERATION_PAIR = VX_HR(0x80040229);
// A polygon, or a polyline, is to be copied from a geometry of another kind; also an open part
// where a ring is to be made, and new parts asked of what is not a polyline.
inline constexpr HRESULT VX_E_NOT_A_POLYGON = VX_HR(0x8004021F);
inline constexpr HRESULT VX_E_NOT_A_POLYLINE = VX_HR(0x80040220);
// A shape buffer of one point: it stays loaded, but is not known simple.
inline constexpr HRESULT VX_E_ONE_POINT = VX_HR(0x80040221);
// A geometry is to be assigned from a geometry of another type.
inline constexpr HRESULT VX_E_OTHER_GEOMETRY_TYPE = VX_HR(0x80040249);
// A triangle strip, or a triangle fan, is to be assigned from a geometry of another type.
inline constexpr HRESULT VX_E_NOT_A_TRIANGLE_STRIP = VX_HR(0x80040250);
inline constexpr HRESULT VX_E_NOT_A_TRIANGLE_FAN = VX_HR(0x80040251);
// The geometry holds curves where the operation takes lines only.
inline constexpr HRESULT VX_E_HOLDS_CURVES = VX_HR(0x80040233);
// A count of rings or components outside what the polygon holds.
inline constexpr HRESULT VX_E_RING_COUNT_OUT_OF_RANGE = VX_HR(0x8004024E);
// An exterior ring where an interior one is asked for.
inline constexpr HRESULT VX_E_RING_IS_EXTERIOR = VX_HR(0x8004024F);
// A segment of a kind the operation cannot use (only lines have 3D measures).
inline constexpr HRESULT VX_E_WRONG_SEGMENT_KIND = VX_HR(0x80040257);
// A ring with empty Zs has no Z to fill them from.
inline constexpr HRESULT VX_E_NO_Z_TO_FILL = VX_HR(0x8004025E);
// The empty values at the ends of a polycurve cannot be extrapolated.
inline constexpr HRESULT VX_E_CANNOT_EXTRAPOLATE = VX_HR(0x8004025F);
// A merge of geometries that are not all of one type.
inline constexpr HRESULT VX_E_MERGE_TYPES_DIFFER = VX_HR(0x8004025B);
// A merge of geometries that are neither polylines nor polygons.
inline constexpr HRESULT VX_E_MERGE_TYPE_UNSUPPORTED = VX_HR(0x8004025C);
// The two edits of a merge change the same place (for polylines: their deletions meet).
inline constexpr HRESULT VX_E_MERGE_CONFLICT = VX_HR(0x8004025D);
// The two edits of a polyline merge add pieces that meet.
inline constexpr HRESULT VX_E_MERGE_ADDITIONS_CONFLICT = VX_HR(0x80040260);
// A following ring given where a beginning ring is asked for, or the other way round.
inline constexpr HRESULT VX_E_WRONG_RING_ROLE = VX_HR(0x8004024B);
// A following ring with no beginning ring before it.
inline constexpr HRESULT VX_E_NO_BEGINNING_RING = VX_HR(0x8004024D);

// ---- The segment graph.
// A geometry handed to the graph has no segments to load (message 225).
inline constexpr HRESULT VX_E_GRAPH_NO_SEGMENTS = VX_HR(0x80040236);
// The graph could not be planarized (message 226).
inline constexpr HRESULT VX_E_PLANARIZE_FAILED = VX_HR(0x80040237);
// A cursor's step was to be finished, but it has none pending (message 261).
inline constexpr HRESULT VX_E_NO_PENDING_STEP = VX_HR(0x8004023F);

// ---- The shape kernel's statuses, as g_ErrorQDXToOB maps them.
// A computation inside a kernel did not come to an end it can answer with (statuses -2048 to
// -2001 that have no code of their own).
inline constexpr HRESULT VX_E_KERNEL_FAILURE = VX_HR(0x80040239);
// The result needs more points than the call allowed (status -2012).
inline constexpr HRESULT VX_E_POINT_LIMIT = VX_HR(0x8004023A);
// The coordinate grid is too small for the result (status -2015; -2021 is VX_E_SNAP_REFUSED).
inline constexpr HRESULT VX_E_GRID_TOO_SMALL = VX_HR(0x8004023B);
// The shape kernel refused the operation (status -2018).
inline constexpr HRESULT VX_E_SHAPE_KERNEL_REFUSED = VX_HR(0x8004023C);
// The shape kernel refused its input (status -2049).
inline constexpr HRESULT VX_E_SHAPE_KERNEL_INPUT = VX_HR(0x8004023D);
// Any other status of the shape kernel, success included, where a failure was reported.
inline constexpr HRESULT VX_E_SHAPE_KERNEL_FAILED = VX_HR(0x8004023E);

// ---- Successes that say what the call could not do.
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
// A success: longitude normalization of an empty geometry has nothing to do.
inline constexpr HRESULT VX_S_EMPTY_NORMALIZE = VX_HR(0x00040248);
// A success: longitude normalization left a ring wider than the full span.
inline constexpr HRESULT VX_S_WIDER_THAN_SPAN = VX_HR(0x00000201);
// Successes of a projection in explore mode: what the horizon clips removed.
inline constexpr HRESULT VX_S_CLIPPED_GEOGRAPHIC = VX_HR(0x00000269);
inline constexpr HRESULT VX_S_CLIPPED_PROJECTED = VX_HR(0x0000026A);
inline constexpr HRESULT VX_S_CLIPPED_BOTH = VX_HR(0x0000026B);
