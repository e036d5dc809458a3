// Projection engine: our definition model, text codec and tables over PROJ.
//
// Conventions of every function below:
// - A definition (qv_struct_t*) that new/clone/from_string/factory functions return belongs
//   to the caller, who frees it with the kind's del function (any del frees any kind).
//   Accessors that return a part (qv_datum_spheroid, qv_vertcs_unit, ...) lend it: it stays
//   the parent's; clone it before keeping it. A null definition is accepted everywhere:
//   getters answer NaN / 0 / -1 / null, writers fail, del and clone of null do nothing.
// - "Parts are taken over": a new function that takes parts owns them from the call on, also
//   when it refuses (it frees them then), so the caller never frees a part it handed in.
// - Name and authority buffers hold QV_NAME_SIZE bytes, text buffers QV_TEXT_SIZE bytes; a
//   writer writes at most that many bytes, terminator included. Writers answer 0 on success
//   and -1 on failure (null or wrong-kind definition, null buffer, or a text that would not
//   fit), leaving an empty string in the buffer: a text is never cut silently.
// - Names are at most QV_NAME_SIZE - 1 bytes; a longer name is refused (callers cut first).
// - Doubles are written shortest-round-trip, so from_string(to_string(d)) equals d exactly.
// - Texts: UNIT["Meter",1.0], SPHEROID["WGS_1984",6378137.0,298.257223563] (inverse
//   flattening, 0.0 for a sphere), DATUM["D_WGS_1984",SPHEROID[...]], PRIMEM["Greenwich",0.0]
//   (degrees), PARAMETER["False_Easting",500000.0], PROJECTION["Transverse_Mercator"],
//   VDATUM["Unknown"], VERTCS["name",VDATUM[...] or DATUM[...],PARAMETER[...]...,UNIT[...]].
//   The extended text (flag 1) adds AUTHORITY["EPSG",9001] (and ,"version" when it has one)
//   as the last element of every node that has a record. Readers take either text, at most
//   QV_TEXT_SIZE - 1 bytes, and answer null for anything that is not one definition of the
//   asked kind.
// - Factory codes below 100000 come from the EPSG database (PROJ), codes from 100000 on and
//   projection methods (43000-43499) and parameters from our own tables; definitions made
//   from a code carry the record AUTHORITY["EPSG",code].
#pragma once

#include <cstddef>

// The program's data folder, asked for when the engine needs its data files.
typedef const char* (*qv_datahome_func)(void);

// Sets (or with null clears) the callback that names the data folder.
void qv_datahome_setfunc(qv_datahome_func f);
// The callback's text, or null when no callback is set.
const char* qv_datahome_get(void);

enum {
  QV_NAME_SIZE = 64,     // name and authority buffers, terminator included
  QV_TEXT_SIZE = 1024,   // definition text buffers, terminator included
  QV_PARAMETER_SLOTS = 16
};

// Kinds of definition (qv_kind).
enum qv_kind_t {
  QV_KIND_NONE = 0,
  QV_KIND_UNIT = 1,
  QV_KIND_SPHEROID = 2,
  QV_KIND_DATUM = 3,
  QV_KIND_PRIMEM = 4,
  QV_KIND_PARAMETER = 5,
  QV_KIND_PROJECTION = 6,
  QV_KIND_VDATUM = 7,
  QV_KIND_VERTCS = 8,
  QV_KIND_GEOGCS = 9,
  QV_KIND_PROJCS = 10,
  QV_KIND_GEOGTRAN = 11,
  QV_KIND_HVCOORDSYS = 12,  // a horizontal coordinate system with an optional vertical one
  QV_KIND_METHOD = 13       // the method of a geographic transformation
};

// What a unit measures (qv_unit_type); known for units made from a code, else unknown.
enum qv_unit_type_t {
  QV_UNIT_UNKNOWN = 0,
  QV_UNIT_LINEAR = 1,   // factor: meters per unit
  QV_UNIT_ANGULAR = 2,  // factor: radians per unit
  QV_UNIT_SCALE = 3     // factor: unity per unit
};

typedef struct qv_struct_t qv_struct_t;        // one definition of any kind
typedef struct qv_authority_t qv_authority_t;  // authority record {name, code, version}

// ---- any kind ----
int qv_kind(const qv_struct_t* def);                   // its qv_kind_t, QV_KIND_NONE for null
int qv_name(const qv_struct_t* def, char* buffer);     // the name of a definition of any kind
void qv_struct_del(qv_struct_t* def);                  // frees a definition of any kind
qv_struct_t* qv_struct_clone(const qv_struct_t* def);  // deep copy of any kind

// ---- authority records ----
// New record; null name/version count as empty; a name or version over 63 bytes gives null.
qv_authority_t* qv_authority_new(const char* name, int code, const char* version);
void qv_authority_del(qv_authority_t* record);
qv_authority_t* qv_authority_clone(const qv_authority_t* record);
int qv_authority_name(const qv_authority_t* record, char* buffer);     // 0 / -1; "" for null
int qv_authority_version(const qv_authority_t* record, char* buffer);  // 0 / -1; "" for null
int qv_authority_authcode(const qv_authority_t* record);               // the code, 0 for null

// ---- per kind: KIND is unit, spheroid, datum, primem, parameter, projection, vdatum, vertcs.
// void          qv_KIND_del(qv_struct_t* def)
// qv_struct_t*  qv_KIND_clone(const qv_struct_t* def)        null for null or another kind
// int           qv_KIND_name(const qv_struct_t* def, char* buffer)          0 / -1
// int           qv_KIND_to_string(const qv_struct_t* def, char* buffer)     0 / -1
// int           qv_KIND_to_string_ext(const qv_struct_t* def, int flag, char* buffer)
//                                                             flag 1 adds the records; 0 / -1
// qv_struct_t*  qv_KIND_from_string(const char* text)          null when not one of the kind
// qv_authority_t* qv_KIND_authority(const qv_struct_t* def)   lent record, or null
// int           qv_KIND_authority_set(qv_struct_t* def, qv_authority_t* record)
//                         takes over the record (null clears); 0, or -1 (record freed then)
#define QV_DECLARE_KIND(KIND)                                                   \
  void qv_##KIND##_del(qv_struct_t* def);                                       \
  qv_struct_t* qv_##KIND##_clone(const qv_struct_t* def);                       \
  int qv_##KIND##_name(const qv_struct_t* def, char* buffer);                   \
  int qv_##KIND##_to_string(const qv_struct_t* def, char* buffer);              \
  int qv_##KIND##_to_string_ext(const qv_struct_t* def, int flag, char* buffer); \
  qv_struct_t* qv_##KIND##_from_string(const char* text);                       \
  qv_authority_t* qv_##KIND##_authority(const qv_struct_t* def);                \
  int qv_##KIND##_authority_set(qv_struct_t* def, qv_authority_t* record);

QV_DECLARE_KIND(unit)
QV_DECLARE_KIND(spheroid)
QV_DECLARE_KIND(datum)
QV_DECLARE_KIND(primem)
QV_DECLARE_KIND(parameter)
QV_DECLARE_KIND(projection)
QV_DECLARE_KIND(vdatum)
QV_DECLARE_KIND(vertcs)
#undef QV_DECLARE_KIND

// ---- new definitions from values (null when refused) ----
// Unit: factor finite and > 0 (meters or radians per unit).
qv_struct_t* qv_unit_new(const char* name, double factor);
// Spheroid: axis finite and > 0, flattening finite in [0, 1).
qv_struct_t* qv_spheroid_new(const char* name, double axis, double flattening);
// Datum over a spheroid definition, which it takes over.
qv_struct_t* qv_datum_new(const char* name, qv_struct_t* spheroid);
// Prime meridian: longitude in degrees, finite.
qv_struct_t* qv_primem_new(const char* name, double longitude);
// Parameter: value finite.
qv_struct_t* qv_parameter_new(const char* name, double value);
// Projection method by name; its default parameters come from our table (none when unknown).
qv_struct_t* qv_projection_new(const char* name);
// Vertical datum from its name alone.
qv_struct_t* qv_vdatum_new(const char* name);
// Vertical coordinate system: datum (vertical or horizontal), 16 parameter slots (null =
// empty; the array may be null), linear unit. Takes over datum, unit and every parameter.
qv_struct_t* qv_vertcs_new(const char* name, qv_struct_t* hvdatum,
                           qv_struct_t* parameters[QV_PARAMETER_SLOTS], qv_struct_t* unit);

// ---- values and parts ----
int qv_unit_type(const qv_struct_t* unit);              // qv_unit_type_t
double qv_unit_factor(const qv_struct_t* unit);         // NaN for null / another kind
double qv_spheroid_axis(const qv_struct_t* spheroid);   // semi-major axis; NaN for null
double qv_spheroid_flattening(const qv_struct_t* spheroid);  // f (not 1/f); NaN for null
double qv_primem_longitude(const qv_struct_t* primem);  // degrees; NaN for null
double qv_parameter_value(const qv_struct_t* parameter);     // NaN for null
int qv_parameter_value_set(qv_struct_t* parameter, double value);      // in place; 0 / -1
int qv_parameter_name_set(qv_struct_t* parameter, const char* name);   // in place; 0 / -1
// Slot of the parameter (by name) in the 16 projection slots, -1 when it has none.
int qv_parameter_index(const qv_struct_t* parameter);
// Fills array[16] with the projection's default parameters (lent, owned by the projection),
// each at its slot (qv_parameter_index), null elsewhere; answers how many, -1 for null.
int qv_parameter_projection_defaults(const qv_struct_t* projection,
                                     qv_struct_t* array[QV_PARAMETER_SLOTS]);
qv_struct_t* qv_datum_spheroid(const qv_struct_t* datum);  // lent
qv_struct_t* qv_vertcs_hvdatum(const qv_struct_t* vertcs);  // lent; a datum or a vdatum
qv_struct_t* qv_vertcs_unit(const qv_struct_t* vertcs);     // lent
// Fills array[16] with the parameters by slot (lent, null = empty); answers how many, -1 for null.
int qv_vertcs_parameters(const qv_struct_t* vertcs, qv_struct_t* array[QV_PARAMETER_SLOTS]);
// Copy in another linear unit (cloned, not taken over); the "Vertical_Shift" value is
// converted so that it keeps its length. Null when either is null or the unit is unusable.
qv_struct_t* qv_vertcs_clone_alterunits(const qv_struct_t* vertcs, const qv_struct_t* unit);
qv_struct_t* qv_hvdatum_clone(const qv_struct_t* hvdatum);  // copy of a datum or vdatum
int qv_vdatum_p(const qv_struct_t* def);                    // non-zero for a vertical datum

// ---- equality (non-zero when equal; authority records and unit types are not compared) ----
// Datums: names (ignoring case) and spheroid values (axis, flattening; relative 1e-12).
int qv_datum_eq(const qv_struct_t* a, const qv_struct_t* b);
// Vertical datums: names ignoring case.
int qv_vdatum_eq(const qv_struct_t* a, const qv_struct_t* b);
// Vertical systems: names, datums (same kind, equal as above), unit factors, parameters by
// slot (names ignoring case, values).
int qv_vertcs_eq(const qv_struct_t* a, const qv_struct_t* b);

// ---- factory codes ----
// The definition's code: that of its "EPSG" authority record; else, for a projection or a
// parameter, the code our table gives its name; else 0.
int qv_factory_code(const qv_struct_t* def);
// New definitions for a code, null for a code the engine lacks or of another kind.
qv_struct_t* qv_factory_unit(int code);        // linear, angular and scale units
qv_struct_t* qv_factory_spheroid(int code);
qv_struct_t* qv_factory_datum(int code);
qv_struct_t* qv_factory_primem(int code);
qv_struct_t* qv_factory_projection(int code);  // 43000-43499
qv_struct_t* qv_factory_parameter(int code);   // value: the parameter's default
qv_struct_t* qv_factory_vdatum(int code);
qv_struct_t* qv_factory_vertcs(int code);
// Whether the database's coordinate system of `code` has its first axis pointing north or
// south (latitude or northing first): 1, else 0; 0 as well for our own codes (100000 on) and
// for a code the database does not hold. Asks the database at every call.
int qv_factory_axis_north_first(int code);

// =============================================================================================
// Coordinate systems: geographic (GEOGCS), projected (PROJCS) and the horizontal-vertical pair.
//
// Texts: GEOGCS["GCS_WGS_1984",DATUM[...],PRIMEM[...],UNIT["Degree",0.0174532925199433]]
//        PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS[...],PROJECTION["Transverse_Mercator"],
//               PARAMETER[...]...,UNIT["Meter",1.0]]
// (parameters in slot order, empty slots left out). A pair is written as its horizontal text
// followed by ",VERTCS[...]" when it has a vertical part; the pair reader takes either form,
// and the plain GEOGCS/PROJCS readers take a pair text too, keeping only its horizontal part.
// Every text, pair included, is at most QV_TEXT_SIZE - 1 bytes.
//
// Units: a geographic system's angles are in its angular unit (radians per unit), longitudes
// counted from its prime meridian; a projected system's coordinates are in its linear unit
// (meters per unit). A projected system's angular parameters are in its geographic system's
// angular unit, its lengths (False_Easting, False_Northing, Height) in its linear unit.
// =============================================================================================

enum {
  QV_MGRS_SIZE = 32  // MGRS text buffers, terminator included
};

#define QV_DECLARE_KIND(KIND)                                                   \
  void qv_##KIND##_del(qv_struct_t* def);                                       \
  qv_struct_t* qv_##KIND##_clone(const qv_struct_t* def);                       \
  int qv_##KIND##_name(const qv_struct_t* def, char* buffer);                   \
  int qv_##KIND##_to_string(const qv_struct_t* def, char* buffer);              \
  int qv_##KIND##_to_string_ext(const qv_struct_t* def, int flag, char* buffer); \
  qv_struct_t* qv_##KIND##_from_string(const char* text);                       \
  qv_authority_t* qv_##KIND##_authority(const qv_struct_t* def);                \
  int qv_##KIND##_authority_set(qv_struct_t* def, qv_authority_t* record);

// The common functions of the list above, for the two kinds of coordinate system.
QV_DECLARE_KIND(geogcs)
QV_DECLARE_KIND(projcs)
#undef QV_DECLARE_KIND

// ---- either kind of coordinate system ----
int qv_geogcs_p(const qv_struct_t* def);  // non-zero for a geographic coordinate system
int qv_projcs_p(const qv_struct_t* def);  // non-zero for a projected coordinate system
void qv_coordsys_del(qv_struct_t* def);   // frees a coordinate system (any kind, in fact)
// Deep copy of a geographic or projected system; null for null or another kind.
qv_struct_t* qv_coordsys_clone(const qv_struct_t* def);
// PRJ text of a geographic or projected system: the same grammar, flag 0 plain, 1 with the
// authority records. Answers 0 and *status 0 on success; -1 with an empty buffer and a
// non-zero *status (QV_PRJ_UNREADABLE) when refused. A null status pointer is allowed.
int qv_coordsys_to_prjstring(const qv_struct_t* def, int flag, char* buffer, int* status);

// Statuses of the PRJ readers and writers.
enum qv_prj_status_t {
  QV_PRJ_OK = 0,
  QV_PRJ_UNREADABLE = -1,  // not one coordinate system text (or a text too long / refused)
  QV_PRJ_BLANK = -100      // null, empty or only blanks
};

// ---- new coordinate systems (null when refused; the parts are taken over in every case) ----
// Geographic: a datum, a prime meridian and an angular unit (factor finite and > 0).
qv_struct_t* qv_geogcs_new(const char* name, qv_struct_t* datum, qv_struct_t* primem,
                           qv_struct_t* unit);
// Projected: a geographic system, a projection, 16 parameter slots (null = empty; the array
// may be null: then the projection's defaults, copied) and a linear unit. A parameter in a
// slot other than its own (qv_parameter_index) is refused, as is one of an unknown name.
qv_struct_t* qv_projcs_new(const char* name, qv_struct_t* geogcs, qv_struct_t* projection,
                           qv_struct_t* parameters[QV_PARAMETER_SLOTS], qv_struct_t* unit);

// ---- parts (lent: they stay the parent's) ----
qv_struct_t* qv_geogcs_datum(const qv_struct_t* geogcs);
qv_struct_t* qv_geogcs_primem(const qv_struct_t* geogcs);
qv_struct_t* qv_geogcs_unit(const qv_struct_t* geogcs);        // angular
qv_struct_t* qv_projcs_geogcs(const qv_struct_t* projcs);
qv_struct_t* qv_projcs_projection(const qv_struct_t* projcs);
qv_struct_t* qv_projcs_unit(const qv_struct_t* projcs);        // linear
// Fills array[16] with the parameters by slot (lent, null = empty); answers how many, -1 for
// null or another kind. Values may be edited in place (qv_parameter_value_set).
int qv_projcs_parameters(const qv_struct_t* projcs, qv_struct_t* array[QV_PARAMETER_SLOTS]);
// Copy expressed in other units (cloned, not taken over; null keeps that unit): lengths are
// converted to the new linear unit, angles (the geographic system's unit and the projection's
// angular parameters) to the new angular unit, so that the copy describes the same mapping.
// Null for a null or non-projected system, or a unit of another kind or an unusable factor.
qv_struct_t* qv_projcs_clone_alterunits(const qv_struct_t* projcs, const qv_struct_t* linear,
                                        const qv_struct_t* angular);

// ---- equality (non-zero when equal; authority records are not compared) ----
// Geographic: names ignoring case, datums (qv_datum_eq), prime meridian longitudes and unit
// factors (relative 1e-12).
int qv_geogcs_eq(const qv_struct_t* a, const qv_struct_t* b);
// Projected: names ignoring case, geographic systems, projection names ignoring case,
// parameters by slot (names ignoring case, values relative 1e-12), linear unit factors.
int qv_projcs_eq(const qv_struct_t* a, const qv_struct_t* b);
// As qv_projcs_eq with every name ignored: the system's, its parts' and its parameters'
// (a parameter is still matched by its slot). The projection method must be the same.
int qv_projcs_eqnn(const qv_struct_t* a, const qv_struct_t* b);

// ---- coordinate systems by code (AUTHORITY["EPSG",code] on the result) ----
qv_struct_t* qv_factory(int code);         // geographic or projected
qv_struct_t* qv_factory_geogcs(int code);  // null for a code of another kind
qv_struct_t* qv_factory_projcs(int code);

// ---- the horizontal-vertical pair (kind QV_KIND_HVCOORDSYS) ----
// New pair of a geographic or projected system and an optional vertical system (null = none);
// takes over both, also when it refuses (null coordsys, or parts of the wrong kinds).
qv_struct_t* qv_hvcoordsys_new(qv_struct_t* coordsys, qv_struct_t* vertcs);
void qv_hvcoordsys_del(qv_struct_t* pair);
qv_struct_t* qv_hvcoordsys_clone(const qv_struct_t* pair);
qv_struct_t* qv_hvcoordsys_coordsys(const qv_struct_t* pair);  // lent
qv_struct_t* qv_hvcoordsys_vertcs(const qv_struct_t* pair);    // lent, null when none
int qv_hvcoordsys_to_string(const qv_struct_t* pair, char* buffer);                 // 0 / -1
int qv_hvcoordsys_to_string_ext(const qv_struct_t* pair, int flag, char* buffer);   // 0 / -1
// Reads a GEOGCS or PROJCS text, optionally followed by ",VERTCS[...]".
qv_struct_t* qv_hvcoordsys_from_string(const char* text);
// PRJ text of a pair (plain); 0 / -1 with *status as qv_coordsys_to_prjstring.
int qv_hvcoordsys_to_prjstring(const qv_struct_t* pair, char* buffer, int* status);
// Reads PRJ text into a pair; *status QV_PRJ_OK, QV_PRJ_BLANK (null result) or
// QV_PRJ_UNREADABLE (null result). A null status pointer is allowed.
qv_struct_t* qv_hvcoordsys_from_prjstring(const char* text, int* status);

// ---- point conversion ----
// A point as WKSPoint lays it out: x (longitude) then y (latitude).
typedef struct qv_point_t {
  double x;
  double y;
} qv_point_t;

// Prepares the arithmetic of a projected system on the calling thread (done lazily by the
// conversions otherwise). 0 when the system can be computed, -1 when not (null, another kind,
// or a method or parameters the arithmetic does not take).
int qv_projcs_load_constants(const qv_struct_t* projcs);
// Convert count points in place, geographic (the projected system's geographic unit and prime
// meridian) to projected (its linear unit) and back. A point that cannot be converted (outside
// the projection's domain, or not finite) becomes (NaN, NaN) and is not counted. Answers the
// number of points converted; 0 when the system cannot be computed, points is null or count
// is not positive. A definition may be used by several threads at once: each thread keeps its
// own prepared arithmetic; only editing it needs the caller's exclusion.
int qv_geog_to_proj(const qv_struct_t* projcs, qv_point_t* points, int count);
int qv_proj_to_geog(const qv_struct_t* projcs, qv_point_t* points, int count);

// ---- angles and geodesics ----
// The angle (radians) brought into one turn about zero, (-pi, pi]; NaN stays NaN.
double qv_delta(double angle);
// The point at `distance` (in the unit of the axis a) from (lon1, lat1) along the geodesic of
// azimuth `azimuth` (clockwise from north), on the ellipsoid of semi-major axis a and squared
// eccentricity e2 (0 for a sphere). Angles in radians. 0 on success; -1 (outputs NaN) for
// unusable arguments. Either output pointer may be null.
int qv_geodesic_coordinate(double a, double e2, double lon1, double lat1, double distance,
                           double azimuth, double* lon2, double* lat2);
// The inverse problem: distance and azimuths (radians; at the first point, and forward at the
// second) between two points. 0, or -1 with NaN outputs. Output pointers may be null.
int qv_geodesic_distance(double a, double e2, double lon1, double lat1, double lon2,
                         double lat2, double* distance, double* azimuth12, double* azimuth21);

// ---- MGRS (military grid reference system) ----
// Modes: 0 automatic and 1 standard lettering (AA scheme), computed on the geographic
// system's own spheroid; 2 (old lettering) and any other mode are not supported and convert
// nothing.
// To text: points in the geographic system's unit; precision = digits per coordinate (0-5);
// round non-zero rounds to the nearest grid square of that precision instead of truncating.
// Each text (no blanks, upper case) goes to strings[i]; a point that cannot be converted gives
// an empty text. Answers how many were converted (0 for bad arguments).
int qv_geog_to_mgrs_extended(const qv_struct_t* geogcs, int count, const qv_point_t* points,
                             int precision, short round, int mode,
                             char strings[][QV_MGRS_SIZE]);
// From text: each text (blanks allowed, case ignored, at most QV_MGRS_SIZE - 1 bytes) gives
// the centre of its grid square in the geographic system's unit; one that cannot be read
// gives (NaN, NaN). Answers how many were converted.
int qv_mgrs_to_geog_extended(const qv_struct_t* geogcs, int count, const char* const strings[],
                             int mode, qv_point_t* points);

// ---- projection information ----
// Pole codes (two bits each in qv_pcsinfo_t::poles):
//   location (bits 0-1 north, 4-5 south) - where the pole lands in the plane:
//     0 QV_POLE_NOWHERE  the pole has no position: it maps to infinity, or lies outside the
//                        horizon;
//     1 QV_POLE_EDGE     it lies on the horizon's boundary (a cylindrical projection's top
//                        edge, a conic's outer arc, a transverse aspect's meridian end);
//     2 QV_POLE_CENTRE   it lies inside the horizon and the meridians meet there, so that
//                        geometry can turn around it (a polar aspect's centre, a conic's apex,
//                        an oblique azimuthal view that holds the pole): the central meridian's
//                        image is needed to cut such geometry;
//     3 QV_POLE_INSIDE   reserved: an inside point the meridians do not meet at; no method of
//                        our tables answers it.
//   geometry (bits 2-3 north, 6-7 south) - what the pole maps to:
//     0 QV_POLE_NONE     nothing finite (infinity) or not mapped;
//     1 QV_POLE_POINT    a point;
//     2 QV_POLE_LINE     a straight segment (cylindrical and pseudo-cylindrical with flat
//                        poles);
//     3 QV_POLE_CURVE    a curved line (a conic's pole arc).
enum qv_pole_t {
  QV_POLE_NOWHERE = 0,
  QV_POLE_EDGE = 1,
  QV_POLE_CENTRE = 2,
  QV_POLE_INSIDE = 3,
  QV_POLE_NONE = 0,
  QV_POLE_POINT = 1,
  QV_POLE_LINE = 2,
  QV_POLE_CURVE = 3
};

// Info flags (qv_pcsinfo_t::flags).
enum qv_pcsinfo_flag_t {
  QV_PCSINFO_EDGE_DUPLICATED = 1,   // the horizon spans a full turn: its west and east edges
                                    // are one meridian, met twice
  QV_PCSINFO_CONVEX_HULL = 2,       // the projected horizon is convex
  QV_PCSINFO_ENTIRE_WORLD = 4,      // the horizon covers the whole earth
  QV_PCSINFO_DENSIFY = 8,           // the projected horizon's edges are curved: densify them
  QV_PCSINFO_CENTRAL_VERTICAL = 16, // the central meridian maps to a vertical line
  QV_PCSINFO_EXTENDED = 32          // the record carries the extent
};

// The projection information of a projected system. Owned by the caller: qv_pcsinfo_del.
typedef struct qv_pcsinfo_t {
  double central_longitude;  // in the geographic system's angular unit
  double extent[4];          // xmin, ymin, xmax, ymax of the projected horizon, linear unit
                             // (extended record; NaN otherwise)
  unsigned char poles;       // pole codes, see above
  unsigned char flags;       // qv_pcsinfo_flag_t
} qv_pcsinfo_t;

// flags 0 plain record, 1 extended (with the extent). Null for null, non-projected or a method
// our tables do not describe.
qv_pcsinfo_t* qv_pcsinfo_generate_extended(const qv_struct_t* projcs, int flags);
void qv_pcsinfo_del(qv_pcsinfo_t* info);

// ---- horizons ----
// A horizon is a list of records (an array; the first record's `count` holds the array's
// length). Owned by the caller: qv_horizon_del frees the list with its points.
enum {
  QV_HORIZON_RECTANGLE = 0,  // points[0] lower-left, points[1] upper-right
  QV_HORIZON_POLYGON = 1,    // a ring of `size` points (closed: last equals first)
  QV_HORIZON_REPLICATE_WEST = 1,  // replicate bits: copy one full turn west
  QV_HORIZON_REPLICATE_EAST = 2   // ... and east
};

typedef struct qv_horizon_t {
  int count;       // records in the list (read from the first)
  int kind;        // QV_HORIZON_RECTANGLE or QV_HORIZON_POLYGON
  int inclusive;   // (first record) 1: the records enclose the valid region; 0: they enclose
                   // regions to exclude
  int replicate;   // QV_HORIZON_REPLICATE_* bits (exclusive lists)
  int size;        // number of points
  qv_point_t* points;
} qv_horizon_t;

// The horizon in the projected system's plane (linear unit): one rectangle.
qv_horizon_t* qv_horizon_pcs_generate(const qv_struct_t* projcs);
// The horizon in longitude and latitude (the geographic system's unit): one rectangle, or one
// inclusive ring where the valid region is a cap (oblique azimuthal aspects).
qv_horizon_t* qv_generate_horizon(const qv_struct_t* projcs);
void qv_horizon_del(qv_horizon_t* list);

// =============================================================================================
// Geographic transformations (GEOGTRAN) and their methods (METHOD).
//
// Texts: METHOD["Geocentric_Translation"]
//        GEOGTRAN["NAD_1927_To_WGS_1984_1",GEOGCS[...],GEOGCS[...],METHOD[...],
//                 PARAMETER["X_Axis_Translation",-8.0],...]
// (first system, second system, method, parameters in slot order, empty slots left out; a
// grid method names its grid file as the name of the parameter in slot 15, whose value is 0).
// The extended text (flag 1) adds AUTHORITY[...] as for every other kind. At most
// QV_TEXT_SIZE - 1 bytes.
//
// Methods and the slots of their parameters (EPSG units: meters, arc-seconds, parts per
// million, the systems' angular unit for Longitude_Rotation):
//   Geocentric_Translation (9603), Molodensky (9604), Molodensky_Abridged (9605):
//       0-2 X/Y/Z_Axis_Translation
//   Position_Vector (9606), Coordinate_Frame (9607): 0-2 translations, 3-5
//       X/Y/Z_Axis_Rotation, 6 Scale_Difference
//   Molodensky_Badekas (9636): the seven of Position_Vector, then 7-9
//       X/Y/Z_Coordinate_Of_Rotation_Origin
//   Longitude_Rotation (9601): 5 Longitude_Rotation
//   NADCON (9613), HARN (9613 with a HARN grid), NTv2 (9615): 15 the grid file
// Our own codes: 108473 is EPSG 1193 run from its second system to its first.
// Parameter codes (qv_factory_parameter): 100040-100046 and 100048-100050 in the order above;
// Longitude_Rotation has none (qv_factory_code 0). The reader puts each parameter in the slot its method gives its
// name and refuses names the method lacks; a grid method takes at most its one file.
// From the EPSG database: a grid is named as the database names it ("BETA2007.gsb"); NADCON
// by its latitude file ("conus.las", the longitude file being the same name with ".los");
// HARN is 9613 with a grid whose base name ends in "hpgn". Names are the words of PROJ's name
// joined by '_', "to" spelt "To" ("NAD27_To_WGS_84_1").
// =============================================================================================

#define QV_DECLARE_KIND(KIND)                                                   \
  void qv_##KIND##_del(qv_struct_t* def);                                       \
  qv_struct_t* qv_##KIND##_clone(const qv_struct_t* def);                       \
  int qv_##KIND##_name(const qv_struct_t* def, char* buffer);                   \
  int qv_##KIND##_to_string(const qv_struct_t* def, char* buffer);              \
  int qv_##KIND##_to_string_ext(const qv_struct_t* def, int flag, char* buffer); \
  qv_struct_t* qv_##KIND##_from_string(const char* text);                       \
  qv_authority_t* qv_##KIND##_authority(const qv_struct_t* def);                \
  int qv_##KIND##_authority_set(qv_struct_t* def, qv_authority_t* record);

QV_DECLARE_KIND(geogtran)
QV_DECLARE_KIND(method)
#undef QV_DECLARE_KIND

// Method by name (one of the names above; null for any other).
qv_struct_t* qv_method_new(const char* name);
// Method by EPSG method code (9601, 9603-9607, 9613, 9615, 9636); null for any other.
qv_struct_t* qv_factory_method(int code);

// New transformation from two geographic systems, a method and 16 parameter slots (null =
// empty; the array may be null). Takes over every part, also when it refuses (null or
// wrong-kind parts, a name over 63 bytes). No authority record.
qv_struct_t* qv_geogtran_new(const char* name, qv_struct_t* geogcs1, qv_struct_t* geogcs2,
                             qv_struct_t* method, qv_struct_t* parameters[QV_PARAMETER_SLOTS]);
qv_struct_t* qv_geogtran_geogcs1(const qv_struct_t* geogtran);  // lent
qv_struct_t* qv_geogtran_geogcs2(const qv_struct_t* geogtran);  // lent
qv_struct_t* qv_geogtran_method(const qv_struct_t* geogtran);   // lent
// Fills array[16] with the parameters by slot (lent, null = empty; values may be edited in
// place); answers how many, -1 for null or another kind.
int qv_geogtran_parameters(const qv_struct_t* geogtran, qv_struct_t* array[QV_PARAMETER_SLOTS]);
// Non-zero when equal: names ignoring case, both systems (qv_geogcs_eq), method names, and
// parameters by slot (names ignoring case, values relative 1e-12).
int qv_geogtran_eq(const qv_struct_t* a, const qv_struct_t* b);

// Transformations by code: EPSG transformations below 100000 whose method is one of the list
// above (AUTHORITY["EPSG",code]), and our own codes. Null for any other code.
qv_struct_t* qv_factory_geogtran(int code);

// ---- arithmetic ----
enum {
  QV_GEOGTRAN_UNUSABLE = -1,     // null, another kind, or parameters the arithmetic refuses
  QV_GEOGTRAN_GRID_MISSING = -2  // a grid method whose grid file is not found
};
// Prepares the arithmetic on the calling thread (done lazily by the conversions otherwise);
// a grid is searched in the data folder (qv_datahome_get), then in PROJ's search path.
// 0, or QV_GEOGTRAN_UNUSABLE / QV_GEOGTRAN_GRID_MISSING.
int qv_geogtran_load_constants(const qv_struct_t* geogtran);
// Non-zero when the calling thread holds prepared arithmetic of the transformation.
int qv_geogtran_isconstloaded(const qv_struct_t* geogtran);
// Drops the calling thread's prepared arithmetic of the transformation.
void qv_geogtran_unload_constants(const qv_struct_t* geogtran);
// Convert count points in place from the first system to the second (geog1_to_geog2) or
// back, each in its system's angular unit and from its own prime meridian. A point that cannot
// be converted (outside a grid's coverage, or not finite) becomes (NaN, NaN) and is not
// counted. Answers the number of points converted, or QV_GEOGTRAN_UNUSABLE /
// QV_GEOGTRAN_GRID_MISSING, in which case no point changes. `flags` is 0. A definition may be
// used by several threads at once, as for projections.
int qv_geog1_to_geog2(const qv_struct_t* geogtran, int count, qv_point_t* points, int flags);
int qv_geog2_to_geog1(const qv_struct_t* geogtran, int count, qv_point_t* points, int flags);

// ---- tables ----
// A row of a predefined table: a factory code and the definition's name.
typedef struct qv_table_row_t {
  int code;
  char name[QV_NAME_SIZE];
} qv_table_row_t;
// The predefined transformations (every code qv_factory_geogtran makes, ascending), vertical
// datums and vertical systems. *count receives the rows; null (count 0) when there are none.
// Owned by the caller: qv_table_del.
qv_table_row_t* qv_predefined_geogtran(int* count);
qv_table_row_t* qv_predefined_vdatum(int* count);
qv_table_row_t* qv_predefined_vertcs(int* count);
void qv_table_del(qv_table_row_t* table);

// The default transformation list: rows of (transformation code, system code, system code)
// in a fixed order. Answers the row count; *rows points at the engine's own table.
typedef struct qv_default_geogtran_t {
  int geogtran;
  int geogcs1;
  int geogcs2;
} qv_default_geogtran_t;
int qv_default_geogtran_list(const qv_default_geogtran_t** rows);

// The codes in [low, high) that the factory of a kind makes (QV_KIND_UNIT, QV_KIND_SPHEROID,
// QV_KIND_DATUM, QV_KIND_PRIMEM, QV_KIND_PROJECTION), ascending, without asking for each
// code. Writes at most `room` codes; answers how many there are (which may exceed room).
int qv_factory_codes(int kind, int low, int high, int* codes, int room);
