#include "qv/qv_tables.h"

#include "qv/qv.h"
#include "qv/qv_model.h"

namespace qv {
namespace {

// Slots are fixed per parameter, not per method, so a projected system can put any parameter
// at its index; names that no method uses together share a slot.
constexpr ParameterInfo kParameters[] = {
    {100001, "False_Easting", 0, 0.0},
    {100002, "False_Northing", 1, 0.0},
    {100003, "Scale_Factor", 5, 1.0},
    {100004, "Azimuth", 7, 0.0},
    {100010, "Central_Meridian", 2, 0.0},
    {100011, "Longitude_Of_Origin", 2, 0.0},
    {100012, "Longitude_Of_Center", 2, 0.0},
    {100021, "Latitude_Of_Origin", 6, 0.0},
    {100022, "Latitude_Of_Center", 6, 0.0},
    {100025, "Standard_Parallel_1", 3, 0.0},
    {100026, "Standard_Parallel_2", 4, 0.0},
    {100027, "Pseudo_Standard_Parallel_1", 3, 0.0},
    {100030, "Longitude_Of_Point_1", 8, 0.0},
    {100031, "Latitude_Of_Point_1", 9, 0.0},
    {100032, "Longitude_Of_Point_2", 10, 0.0},
    {100033, "Latitude_Of_Point_2", 11, 0.0},
    {100034, "X_Scale", 12, 1.0},
    {100035, "Y_Scale", 13, 1.0},
    {100036, "XY_Plane_Rotation", 14, 0.0},
    {100037, "Height", 15, 0.0},
    // Datum transformation parameters (placed by position, not by slot).
    {100040, "X_Axis_Translation", -1, 0.0},
    {100041, "Y_Axis_Translation", -1, 0.0},
    {100042, "Z_Axis_Translation", -1, 0.0},
    {100043, "X_Axis_Rotation", -1, 0.0},
    {100044, "Y_Axis_Rotation", -1, 0.0},
    {100045, "Z_Axis_Rotation", -1, 0.0},
    {100046, "Scale_Difference", -1, 0.0},
    {100048, "X_Coordinate_Of_Rotation_Origin", -1, 0.0},
    {100049, "Y_Coordinate_Of_Rotation_Origin", -1, 0.0},
    {100050, "Z_Coordinate_Of_Rotation_Origin", -1, 0.0},
    // Vertical system parameters.
    {100060, "Vertical_Shift", -1, 0.0},
    {100061, "Direction", -1, 1.0},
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

constexpr MethodInfo kMethods[] = {
    {43001, "Transverse_Mercator", {{FE, 0}, {FN, 0}, {CM, 0}, {SF, 1}, {LO, 0}}},
    {43002, "Mercator", {{FE, 0}, {FN, 0}, {CM, 0}, {SP1, 0}}},
    {43003, "Lambert_Conformal_Conic",
     {{FE, 0}, {FN, 0}, {CM, 0}, {SP1, 30}, {SP2, 60}, {SF, 1}, {LO, 0}}},
    {43004, "Albers", {{FE, 0}, {FN, 0}, {CM, 0}, {SP1, 30}, {SP2, 60}, {LO, 0}}},
    {43005, "Equidistant_Conic", {{FE, 0}, {FN, 0}, {CM, 0}, {SP1, 30}, {SP2, 60}, {LO, 0}}},
    {43006, "Stereographic", {{FE, 0}, {FN, 0}, {CM, 0}, {SF, 1}, {LO, 0}}},
    {43007, "Polar_Stereographic", {{FE, 0}, {FN, 0}, {CM, 0}, {SP1, 90}}},
    {43008, "Plate_Carree", {{FE, 0}, {FN, 0}, {CM, 0}}},
    {43009, "Equidistant_Cylindrical", {{FE, 0}, {FN, 0}, {CM, 0}, {SP1, 0}}},
    {43010, "Orthographic", {{FE, 0}, {FN, 0}, {LONC, 0}, {LATC, 0}}},
    {43011, "Gnomonic", {{FE, 0}, {FN, 0}, {LONC, 0}, {LATC, 0}}},
    {43012, "Sinusoidal", {{FE, 0}, {FN, 0}, {CM, 0}}},
    {43013, "Mollweide", {{FE, 0}, {FN, 0}, {CM, 0}}},
    {43014, "Robinson", {{FE, 0}, {FN, 0}, {CM, 0}}},
    {43015, "Azimuthal_Equidistant", {{FE, 0}, {FN, 0}, {CM, 0}, {LO, 0}}},
    {43016, "Lambert_Azimuthal_Equal_Area", {{FE, 0}, {FN, 0}, {CM, 0}, {LO, 0}}},
    {43017, "Cassini", {{FE, 0}, {FN, 0}, {CM, 0}, {SF, 1}, {LO, 0}}},
    {43018, "Hotine_Oblique_Mercator",
     {{FE, 0}, {FN, 0}, {SF, 1}, {AZ, 0}, {LONC, 0}, {LATC, 0}}},
    {43019, "Krovak",
     {{FE, 0},
      {FN, 0},
      {"Pseudo_Standard_Parallel_1", 78.5},
      {SF, 0.9999},
      {AZ, 30.28813975277778},
      {LONC, 24.83333333333333},
      {LATC, 49.5},
      {"X_Scale", 1},
      {"Y_Scale", 1},
      {"XY_Plane_Rotation", 0}}},
    {43020, "Gauss_Kruger", {{FE, 0}, {FN, 0}, {CM, 0}, {SF, 1}, {LO, 0}}},
    {43021, "Miller_Cylindrical", {{FE, 0}, {FN, 0}, {CM, 0}}},
    {43022, "Equal_Earth", {{FE, 0}, {FN, 0}, {CM, 0}}},
    {43023, "Cylindrical_Equal_Area", {{FE, 0}, {FN, 0}, {CM, 0}, {SP1, 0}}},
    {43024, "Hotine_Oblique_Mercator_Two_Point",
     {{FE, 0},
      {FN, 0},
      {SF, 1},
      {LATC, 0},
      {"Longitude_Of_Point_1", 0},
      {"Latitude_Of_Point_1", 0},
      {"Longitude_Of_Point_2", 0},
      {"Latitude_Of_Point_2", 0}}},
    {43025, "Vertical_Near_Side_Perspective",
     {{FE, 0}, {FN, 0}, {LONC, 0}, {LATC, 0}, {"Height", 35800000}}},
};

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

const ParameterInfo* FindParameter(int code) { return ByCode(kParameters, code); }
const ParameterInfo* FindParameter(std::string_view name) { return ByName(kParameters, name); }
const MethodInfo* FindMethod(int code) { return ByCode(kMethods, code); }
const MethodInfo* FindMethod(std::string_view name) { return ByName(kMethods, name); }
const OwnUnit* FindOwnUnit(int code) { return ByCode(kOwnUnits, code); }

const char* OverrideName(int kind, int code) {
  for (const auto& o : kOverrides)
    if (o.kind == kind && o.code == code) return o.name;
  return nullptr;
}

}  // namespace qv
