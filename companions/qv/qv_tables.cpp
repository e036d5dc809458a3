#include "qv/qv_tables.h"

#include "qv/qv.h"
#include "qv/qv_model.h"

namespace qv {
namespace {

// Slots are fixed per parameter, not per method, so a projected system can put any parameter
// at its index; names that no method uses together share a slot.
constexpr ParameterInfo kParameters[] = {
    {100001, "False_Easting", 0, 0.0, kLength},
    {100002, "False_Northing", 1, 0.0, kLength},
    {100003, "Scale_Factor", 5, 1.0, kFactor},
    {100004, "Azimuth", 7, 0.0, kAngle},
    {100010, "Central_Meridian", 2, 0.0, kAngle},
    {100011, "Longitude_Of_Origin", 2, 0.0, kAngle},
    {100012, "Longitude_Of_Center", 10, 0.0, kAngle},
    {100021, "Latitude_Of_Origin", 6, 0.0, kAngle},
    {100022, "Latitude_Of_Center", 11, 0.0, kAngle},
    {100023, "Central_Parallel", 6, 0.0, kAngle},
    {100025, "Standard_Parallel_1", 3, 0.0, kAngle},
    {100026, "Standard_Parallel_2", 4, 0.0, kAngle},
    {100027, "Pseudo_Standard_Parallel_1", 3, 0.0, kAngle},
    {100030, "Longitude_Of_1st_Point", 8, 0.0, kAngle},
    {100031, "Latitude_Of_1st_Point", 3, 0.0, kAngle},
    {100032, "Longitude_Of_2nd_Point", 9, 0.0, kAngle},
    {100033, "Latitude_Of_2nd_Point", 4, 0.0, kAngle},
    {100034, "X_Scale", 12, 1.0, kFactor},
    {100035, "Y_Scale", 13, 1.0, kFactor},
    {100036, "XY_Plane_Rotation", 14, 0.0, kAngle},
    {100037, "Height", 15, 0.0, kLength},
    // Datum transformation parameters (placed by position, not by slot).
    {100040, "X_Axis_Translation", -1, 0.0, kLength},
    {100041, "Y_Axis_Translation", -1, 0.0, kLength},
    {100042, "Z_Axis_Translation", -1, 0.0, kLength},
    {100043, "X_Axis_Rotation", -1, 0.0, kFactor},
    {100044, "Y_Axis_Rotation", -1, 0.0, kFactor},
    {100045, "Z_Axis_Rotation", -1, 0.0, kFactor},
    {100046, "Scale_Difference", -1, 0.0, kFactor},
    // A longitude rotation's one value; no factory code of its own (0).
    {0, "Longitude_Rotation", -1, 0.0, kAngle},
    {100048, "X_Coordinate_Of_Rotation_Origin", -1, 0.0, kLength},
    {100049, "Y_Coordinate_Of_Rotation_Origin", -1, 0.0, kLength},
    {100050, "Z_Coordinate_Of_Rotation_Origin", -1, 0.0, kLength},
    // Vertical system parameters.
    {100060, "Vertical_Shift", -1, 0.0, kLength},
    {100061, "Direction", -1, 1.0, kFactor},
};

constexpr const char* FE = "False_Easting";
constexpr const char* FN = "False_Northing";
constexpr const char* CM = "Central_Meridian";
constexpr const char* SF = "Scale_Factor";
constexpr const char* LO = "Latitude_Of_Origin";
constexpr const char* SP1 = "Standard_Parallel_1";
constexpr const char* SP2 = "Standard_Parallel_2";
constexpr const char* LONC = "Longitude_Of_Center";
constexpr const char* LATC = "Latitude_Of_Center";
constexpr const char* AZ = "Azimuth";

// The false origin and the central meridian, which nearly every method has.
#define QV_ORIGIN {FE, 0, "x_0"}, {FN, 0, "y_0"}, {CM, 0, "lon_0"}
#define QV_CENTRE {FE, 0, "x_0"}, {FN, 0, "y_0"}, {LONC, 0, "lon_0"}, {LATC, 0, "lat_0"}

// Names are ours. A method without a PROJ form has definitions but no arithmetic: its
// conversions, horizons and projection information answer none.
//   Mercator_Auxiliary_Sphere: spherical Mercator on the semi-major axis (web maps).
//   Stereographic_North_Pole / _South_Pole: polar stereographic by its standard parallel.
//   Polar_Stereographic: the same, the pole chosen by the standard parallel's sign.
//   Polar_Stereographic_Variant_A: polar stereographic by its scale at the pole.
//   Double_Stereographic: the oblique stereographic of the conformal sphere.
constexpr MethodInfo kMethods[] = {
    {43001, "Transverse_Mercator", {QV_ORIGIN, {SF, 1, "k_0"}, {LO, 0, "lat_0"}},
     "tmerc", kTransverse, kPlain, 45},
    {43002, "Mercator", {QV_ORIGIN, {SP1, 0, "lat_ts"}}, "merc", kCylindrical, kPlain, 85},
    {43003, "Lambert_Conformal_Conic",
     {QV_ORIGIN, {SP1, 30, "lat_1"}, {SP2, 60, "lat_2"}, {SF, 1, "k_0"}, {LO, 0, "lat_0"}},
     "lcc", kConicOpen, kPlain, 80},
    {43004, "Albers",
     {QV_ORIGIN, {SP1, 30, "lat_1"}, {SP2, 60, "lat_2"}, {LO, 0, "lat_0"}},
     "aea", kConicClosed, kPlain, 90},
    {43005, "Equidistant_Conic",
     {QV_ORIGIN, {SP1, 30, "lat_1"}, {SP2, 60, "lat_2"}, {LO, 0, "lat_0"}},
     "eqdc", kConicClosed, kPlain, 90},
    {43006, "Stereographic", {QV_ORIGIN, {SF, 1, "k_0"}, {LO, 0, "lat_0"}},
     "stere", kAzimuthal, kPlain, 120},
    {43007, "Polar_Stereographic", {QV_ORIGIN, {SP1, 90, "lat_ts"}},
     "stere", kAzimuthal, kPoleBySign, 120},
    {43008, "Plate_Carree", {QV_ORIGIN}, "eqc", kCylindricalFlat, kPlain, 90},
    {43009, "Equidistant_Cylindrical", {QV_ORIGIN, {SP1, 0, "lat_ts"}},
     "eqc", kCylindricalFlat, kPlain, 90},
    {43010, "Orthographic", {QV_CENTRE}, "ortho", kAzimuthal, kPlain, 89.9},
    {43011, "Gnomonic", {QV_CENTRE}, "gnom", kAzimuthal, kPlain, 80},
    {43012, "Sinusoidal", {QV_ORIGIN}, "sinu", kPseudoPointed, kPlain, 90},
    {43013, "Mollweide", {QV_ORIGIN}, "moll", kPseudoPointed, kPlain, 90},
    {43014, "Robinson", {QV_ORIGIN}, "robin", kPseudoFlat, kPlain, 90},
    {43015, "Azimuthal_Equidistant", {QV_ORIGIN, {LO, 0, "lat_0"}},
     "aeqd", kAzimuthal, kPlain, 179.5},
    {43016, "Lambert_Azimuthal_Equal_Area", {QV_ORIGIN, {LO, 0, "lat_0"}},
     "laea", kAzimuthal, kPlain, 179.5},
    {43017, "Cassini", {QV_ORIGIN, {SF, 1, nullptr}, {LO, 0, "lat_0"}},
     "cass", kTransverse, kPlain, 30},
    {43018, "Hotine_Oblique_Mercator",
     {{FE, 0, nullptr}, {FN, 0, nullptr}, {SF, 1, nullptr}, {AZ, 0, nullptr},
      {LONC, 0, nullptr}, {LATC, 0, nullptr}},
     nullptr, kNoFamily, kPlain, 0},
    {43019, "Krovak",
     {{FE, 0, nullptr},
      {FN, 0, nullptr},
      {"Pseudo_Standard_Parallel_1", 78.5, nullptr},
      {SF, 0.9999, nullptr},
      {AZ, 30.28813975277778, nullptr},
      {LONC, 24.83333333333333, nullptr},
      {LATC, 49.5, nullptr},
      {"X_Scale", 1, nullptr},
      {"Y_Scale", 1, nullptr},
      {"XY_Plane_Rotation", 0, nullptr}},
     nullptr, kNoFamily, kPlain, 0},
    {43020, "Gauss_Kruger", {QV_ORIGIN, {SF, 1, "k_0"}, {LO, 0, "lat_0"}},
     "tmerc", kTransverse, kPlain, 45},
    {43021, "Miller_Cylindrical", {QV_ORIGIN}, "mill", kCylindricalFlat, kSpherical, 90},
    {43022, "Equal_Earth", {QV_ORIGIN}, "eqearth", kPseudoFlat, kPlain, 90},
    {43023, "Cylindrical_Equal_Area", {QV_ORIGIN, {SP1, 0, "lat_ts"}},
     "cea", kCylindricalFlat, kPlain, 90},
    {43024, "Hotine_Oblique_Mercator_Two_Point",
     {{FE, 0, nullptr},
      {FN, 0, nullptr},
      {SF, 1, nullptr},
      {LATC, 0, nullptr},
      {"Longitude_Of_1st_Point", 0, nullptr},
      {"Latitude_Of_1st_Point", 0, nullptr},
      {"Longitude_Of_2nd_Point", 0, nullptr},
      {"Latitude_Of_2nd_Point", 0, nullptr}},
     nullptr, kNoFamily, kPlain, 0},
    {43025, "Vertical_Near_Side_Perspective", {QV_CENTRE, {"Height", 35800000, "h"}},
     "nsper", kAzimuthal, kSpherical, 0},
    {43026, "Mercator_Auxiliary_Sphere", {QV_ORIGIN}, "webmerc", kCylindrical, kPlain,
     85.0511287798066},
    {43027, "Stereographic_North_Pole", {QV_ORIGIN, {SP1, 90, "lat_ts"}},
     "stere +lat_0=90", kAzimuthal, kPlain, 120},
    {43028, "Stereographic_South_Pole", {QV_ORIGIN, {SP1, -90, "lat_ts"}},
     "stere +lat_0=-90", kAzimuthal, kPlain, 120},
    {43029, "Polar_Stereographic_Variant_A", {QV_ORIGIN, {SF, 1, "k_0"}, {LO, 90, "lat_0"}},
     "stere", kAzimuthal, kPolarOrigin, 120},
    {43030, "Double_Stereographic", {QV_ORIGIN, {SF, 1, "k_0"}, {LO, 0, "lat_0"}},
     "sterea", kAzimuthal, kPlain, 120},
};
#undef QV_ORIGIN
#undef QV_CENTRE

// EPSG methods of the database's projected systems, by EPSG method code, with the EPSG
// parameter codes each needs. Special handling (qv_factory.cpp) by method code: 9801 copies
// the latitude of origin to both standard parallels; 9829 takes the south pole method for a
// southern standard parallel; 9804 turns the scale at the equator into the latitude of true
// scale.
constexpr EpsgMethod kEpsgMethods[] = {
    {9807, "Transverse_Mercator", {{8801, LO}, {8802, CM}, {8805, SF}, {8806, FE}, {8807, FN}}},
    {9802, "Lambert_Conformal_Conic",
     {{8821, LO}, {8822, CM}, {8823, SP1}, {8824, SP2}, {8826, FE}, {8827, FN}}},
    {9801, "Lambert_Conformal_Conic", {{8801, LO}, {8802, CM}, {8805, SF}, {8806, FE}, {8807, FN}}},
    {1024, "Mercator_Auxiliary_Sphere", {{8801, nullptr}, {8802, CM}, {8806, FE}, {8807, FN}}},
    {9810, "Polar_Stereographic_Variant_A",
     {{8801, LO}, {8802, CM}, {8805, SF}, {8806, FE}, {8807, FN}}},
    {9829, "Stereographic_North_Pole", {{8832, SP1}, {8833, CM}, {8806, FE}, {8807, FN}}},
    {9804, "Mercator", {{8801, nullptr}, {8802, CM}, {8805, SP1}, {8806, FE}, {8807, FN}}},
    {9805, "Mercator", {{8823, SP1}, {8802, CM}, {8806, FE}, {8807, FN}}},
    {9822, "Albers", {{8821, LO}, {8822, CM}, {8823, SP1}, {8824, SP2}, {8826, FE}, {8827, FN}}},
    {1028, "Equidistant_Cylindrical", {{8823, SP1}, {8801, nullptr}, {8802, CM}, {8806, FE}, {8807, FN}}},
    {9842, "Equidistant_Cylindrical", {{8823, SP1}, {8801, nullptr}, {8802, CM}, {8806, FE}, {8807, FN}}},
    {9820, "Lambert_Azimuthal_Equal_Area", {{8801, LO}, {8802, CM}, {8806, FE}, {8807, FN}}},
    {9806, "Cassini", {{8801, LO}, {8802, CM}, {8806, FE}, {8807, FN}}},
    {9835, "Cylindrical_Equal_Area", {{8823, SP1}, {8802, CM}, {8806, FE}, {8807, FN}}},
    {9809, "Double_Stereographic", {{8801, LO}, {8802, CM}, {8805, SF}, {8806, FE}, {8807, FN}}},
};

// Geographic transformation methods and the parameter of each slot. Units are EPSG's: meters
// for translations and origins, arc-seconds for rotations, parts per million for the scale,
// the systems' angular unit for the longitude rotation.
#define QV_TRANSLATIONS "X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation"
#define QV_SEVEN QV_TRANSLATIONS, "X_Axis_Rotation", "Y_Axis_Rotation", "Z_Axis_Rotation", \
                 "Scale_Difference"
constexpr TransformMethod kTransformMethods[] = {
    {9603, "Geocentric_Translation", false, {QV_TRANSLATIONS}},
    {9604, "Molodensky", false, {QV_TRANSLATIONS}},
    {9605, "Molodensky_Abridged", false, {QV_TRANSLATIONS}},
    {9606, "Position_Vector", false, {QV_SEVEN}},
    {9607, "Coordinate_Frame", false, {QV_SEVEN}},
    {9636, "Molodensky_Badekas", false,
     {QV_SEVEN, "X_Coordinate_Of_Rotation_Origin", "Y_Coordinate_Of_Rotation_Origin",
      "Z_Coordinate_Of_Rotation_Origin"}},
    {9601, "Longitude_Rotation", false,
     {nullptr, nullptr, nullptr, nullptr, nullptr, "Longitude_Rotation"}},
    {9613, "NADCON", true, {}},
    {9613, "HARN", true, {}},
    {9615, "NTv2", true, {}},
};
#undef QV_SEVEN
#undef QV_TRANSLATIONS

// Coordinate systems of our own (codes from 100000 on), by their text.
#define QV_WGS84_GCS                                                                    \
  "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"       \
  "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]"
#define QV_SPHERE_GCS                                                                     \
  "GEOGCS[\"GCS_Sphere_6371007\",DATUM[\"D_Sphere_6371007\",SPHEROID[\"Sphere_6371007\"," \
  "6371007.0,0.0]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]"
#define QV_WORLD(NAME, GCS, METHOD)                                                    \
  "PROJCS[\"" NAME "\"," GCS ",PROJECTION[\"" METHOD "\"],PARAMETER[\"False_Easting\"," \
  "0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],"        \
  "UNIT[\"Meter\",1.0]]"

constexpr OwnSystem kOwnSystems[] = {
    {100100, QV_SPHERE_GCS},
    {100101, QV_WORLD("World_Equal_Earth_WGS_1984", QV_WGS84_GCS, "Equal_Earth")},
    {100102, QV_WORLD("World_Mollweide_WGS_1984", QV_WGS84_GCS, "Mollweide")},
    {100103, QV_WORLD("World_Sinusoidal_Sphere_6371007", QV_SPHERE_GCS, "Sinusoidal")},
    {100104, QV_WORLD("World_Plate_Carree_WGS_1984", QV_WGS84_GCS, "Plate_Carree")},
};
#undef QV_WORLD
#undef QV_SPHERE_GCS
#undef QV_WGS84_GCS

// Linear units the EPSG unit range lacks.
constexpr OwnUnit kOwnUnits[] = {
    {109001, "Millimeter", 0.001, QV_UNIT_LINEAR},
    {109002, "Centimeter", 0.01, QV_UNIT_LINEAR},
    {109003, "Decimeter", 0.1, QV_UNIT_LINEAR},
    {109004, "Inch", 0.0254, QV_UNIT_LINEAR},
};

struct Override {
  int kind;
  int code;
  const char* name;
};

// Names the library fixes where the derivation rule from the database name would differ.
constexpr Override kOverrides[] = {
    {QV_KIND_SPHEROID, 7030, "WGS_1984"},
    {QV_KIND_DATUM, 6326, "D_WGS_1984"},
    {QV_KIND_GEOGCS, 4326, "GCS_WGS_1984"},
};

template <class Entry, size_t N>
const Entry* ByCode(const Entry (&table)[N], int code) {
  for (const auto& e : table)
    if (e.code == code) return &e;
  return nullptr;
}

template <class Entry, size_t N>
const Entry* ByName(const Entry (&table)[N], std::string_view name) {
  for (const auto& e : table)
    if (EqualNoCase(e.name, name)) return &e;
  return nullptr;
}

}  // namespace

const ParameterInfo* FindParameter(int code) { return code ? ByCode(kParameters, code) : nullptr; }
const ParameterInfo* FindParameter(std::string_view name) { return ByName(kParameters, name); }
const MethodInfo* FindMethod(int code) { return ByCode(kMethods, code); }
const MethodInfo* FindMethod(std::string_view name) { return ByName(kMethods, name); }
const OwnUnit* FindOwnUnit(int code) { return ByCode(kOwnUnits, code); }
const OwnSystem* FindOwnSystem(int code) { return ByCode(kOwnSystems, code); }
const EpsgMethod* FindEpsgMethod(int code) { return ByCode(kEpsgMethods, code); }

const TransformMethod* FindTransformMethod(std::string_view name) {
  return ByName(kTransformMethods, name);
}
const TransformMethod* FindTransformMethod(int code) { return ByCode(kTransformMethods, code); }

int TransformSlot(const TransformMethod& method, std::string_view parameter) {
  if (method.grid) return kGeogtranGridSlot;
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i)
    if (method.slots[i] && EqualNoCase(method.slots[i], parameter)) return i;
  return -1;
}

const MethodInfo* Methods(size_t* count) {
  *count = sizeof kMethods / sizeof kMethods[0];
  return kMethods;
}

const OwnUnit* OwnUnits(size_t* count) {
  *count = sizeof kOwnUnits / sizeof kOwnUnits[0];
  return kOwnUnits;
}

const char* OverrideName(int kind, int code) {
  for (const auto& o : kOverrides)
    if (o.kind == kind && o.code == code) return o.name;
  return nullptr;
}

}  // namespace qv
