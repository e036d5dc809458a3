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

// Kinds of definition (qv_kind). Later kinds (coordinate systems, transformations) follow.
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
  QV_KIND_GEOGTRAN = 11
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
