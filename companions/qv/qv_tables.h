// Our own tables: projection methods with their parameters, the projection parameters with
// their slots, the arithmetic and horizon description of each method, the EPSG methods we map,
// and the definitions of codes from 100000 on.
#pragma once

#include <cstddef>
#include <string_view>

#include "qv/qv.h"

namespace qv {

// What a parameter's value measures, which decides how a change of units converts it.
enum Measure : int { kFactor = 0, kAngle = 1, kLength = 2 };

struct ParameterInfo {
  int code;
  const char* name;
  int slot;  // place among the 16 projection slots, -1 for parameters of other kinds
  double defaultValue;
  int measure;  // Measure
};

struct MethodParameter {
  const char* name;
  double defaultValue;
  const char* projKey;  // the PROJ key the value goes to ("lon_0", ...), null: not passed
};

// How a method's horizon and poles are described (qv_horizon.cpp derives the records).
enum Family : int {
  kNoFamily = 0,
  kCylindrical,      // poles at infinity: latitude band, full turn
  kCylindricalFlat,  // whole world, poles map to segments
  kTransverse,       // band of longitude about the central meridian, poles points on its edge
  kConicOpen,        // conformal conic: the far pole at infinity, the near one the apex
  kConicClosed,      // equal-area / equidistant conics: whole world, poles arcs
  kAzimuthal,        // a cap about the centre (polar, equatorial or oblique aspect)
  kPseudoPointed,    // pseudo-cylindrical, whole world, poles points
  kPseudoFlat,       // pseudo-cylindrical, whole world, poles segments
};

// Builder rules for methods whose PROJ form needs more than the key table.
enum Rule : int {
  kPlain = 0,
  kPoleBySign,      // lat_0 = +-90 by the sign of Standard_Parallel_1
  kPolarOrigin,     // Latitude_Of_Origin must be +-90
  kSpherical,       // the sphere of the semi-major axis
};

struct MethodInfo {
  int code;
  const char* name;
  MethodParameter parameters[10];  // ends at the first null name
  const char* proj;   // PROJ operation with fixed arguments, null: no arithmetic
  int family;         // Family
  int rule;           // Rule
  double reach;       // azimuthal: cap radius in degrees; transverse: half width; conic:
                      // latitude reached beyond the equator on the far side
};

struct OwnUnit {
  int code;
  const char* name;
  double factor;
  int type;  // qv_unit_type_t
};

// A coordinate system of our own, given by its text.
struct OwnSystem {
  int code;
  const char* text;
};

// The EPSG method a projected system of the database uses, mapped to one of ours: each EPSG
// parameter code goes to one of our parameters (a null name: the value must be 0).
struct EpsgParameter {
  int code;
  const char* name;
};

struct EpsgMethod {
  int code;
  const char* method;  // our method name
  EpsgParameter parameters[8];
};

// Methods of geographic transformations: the EPSG method code, whether the method names a
// grid file in slot 15 (its only parameter), and the parameter name each slot carries (null:
// unused). NADCON and HARN share the EPSG method 9613; HARN is its use with a HARN grid.
struct TransformMethod {
  int code;
  const char* name;
  bool grid;
  const char* slots[QV_PARAMETER_SLOTS];
};

const ParameterInfo* FindParameter(int code);
const ParameterInfo* FindParameter(std::string_view name);  // ignoring case
const MethodInfo* FindMethod(int code);
const MethodInfo* FindMethod(std::string_view name);  // ignoring case
const OwnUnit* FindOwnUnit(int code);
const OwnSystem* FindOwnSystem(int code);
const EpsgMethod* FindEpsgMethod(int code);
const TransformMethod* FindTransformMethod(std::string_view name);  // ignoring case
const TransformMethod* FindTransformMethod(int code);  // 9613 gives NADCON
// The slot a method gives a parameter name (15 for a grid method, whatever the name), -1 when
// the method has no such parameter.
int TransformSlot(const TransformMethod& method, std::string_view parameter);
// Our own transformation codes (qv_geogtran.cpp), ascending; answers how many.
int OwnGeogtranCodes(const int** codes);
// Our projection methods, for the listing of codes.
const MethodInfo* Methods(size_t* count);
// Our own units, for the listing of codes.
const OwnUnit* OwnUnits(size_t* count);

// A name fixed by the library for an EPSG code of the given kind, or null.
const char* OverrideName(int kind, int code);

}  // namespace qv
