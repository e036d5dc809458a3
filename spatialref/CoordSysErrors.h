// Message numbers of the coordinate systems' and the environment's error records. A number
// already named in spatialref/SpatialReferenceComponent.h (211, 240, 313, ...) is used from
// there, not named again.
#pragma once

namespace KOVA {

// ---- GeographicCoordinateSystem.cpp: messages ----
enum GeographicCoordinateSystemMessage : unsigned short {
  VX_MSG_GEOGRAPHICCOORDINATESYSTEM_NONE_ = 0,
  VX_MSG_GCS_BAD_PARAMETER = 87,           // SetFalseOriginAndUnits: a NaN value
  VX_MSG_GCS_ASSIGN_OTHER_CLASS = 355,     // Assign from another class
  VX_MSG_GCS_DEFINE_UNIT = 356,            // Define's arguments, by argument
  VX_MSG_GCS_DEFINE_ABBREVIATION = 357,
  VX_MSG_GCS_DEFINE_REMARKS = 358,
  VX_MSG_GCS_DEFINE_ALIAS = 359,
  VX_MSG_GCS_DEFINE_NAME = 360,
  VX_MSG_GCS_DEFINE_USAGE = 361,
  VX_MSG_GCS_DEFINE_DATUM = 362,
  VX_MSG_GCS_DEFINE_PRIMEM = 363,
  VX_MSG_GCS_ASSIGN_PART = 458,            // Assign to the geographic part of a projected system
  VX_MSG_GCS_MGRS_TO_TEXT = 460,
  VX_MSG_GCS_MGRS_FROM_TEXT = 486,
  VX_MSG_GCS_VALUES_REFUSED = 515,         // SetFalseOriginAndUnits: the grid refused the values
  VX_MSG_GCS_NOT_FINITE = 60923,           // a longitude or extent that is not a finite number
};
// ---- end GeographicCoordinateSystem.cpp ----

// ---- ProjectedCoordinateSystem.cpp: messages ----
enum ProjectedCoordinateSystemMessage : unsigned short {
  VX_MSG_PROJECTEDCOORDINATESYSTEM_NONE_ = 0,
  VX_MSG_PCS_INVALID_ARGUMENT = 87,
  VX_MSG_PCS_FALSE_ORIGIN = 246,
  VX_MSG_PCS_ASSIGN_OTHER_CLASS = 386,
  VX_MSG_PCS_PROJECTION = 387,
  VX_MSG_PCS_UNIT = 388,
  VX_MSG_PCS_GCS = 389,
  VX_MSG_PCS_NAME = 390,
  VX_MSG_PCS_USAGE = 391,
  VX_MSG_PCS_REMARKS = 392,
  VX_MSG_PCS_ALIAS = 393,
  VX_MSG_PCS_ABBREVIATION = 394,
};
// ---- end ProjectedCoordinateSystem.cpp ----

// ---- ProjectedCoordinateSystemHorizon.cpp: messages ----
enum ProjectedCoordinateSystemHorizonMessage : unsigned short {
  VX_MSG_PROJECTEDCOORDINATESYSTEMHORIZON_NONE_ = 0,
};
// ---- end ProjectedCoordinateSystemHorizon.cpp ----

// ---- CoordSysForms.cpp: messages ----
enum CoordSysFormsMessage : unsigned short {
  VX_MSG_COORDSYSFORMS_NONE_ = 0,
  VX_MSG_GCS_TEXT_REFUSED = 299,  // text, code or stream of no geographic coordinate system
  VX_MSG_PCS_TEXT_REFUSED = 300,  // the same for a projected coordinate system
  VX_MSG_GCS_STORED_TEXT = 459,
};
// ---- end CoordSysForms.cpp ----

// ---- CoordSysHints.cpp: messages ----
enum CoordSysHintsMessage : unsigned short {
  VX_MSG_COORDSYSHINTS_NONE_ = 0,
};
// ---- end CoordSysHints.cpp ----

// ---- PrecisionModel.cpp: messages ----
enum PrecisionModelMessage : unsigned short {
  VX_MSG_PRECISIONMODEL_NONE_ = 0,
  VX_MSG_PRECISION_INVALID_ARG = 87,
  VX_MSG_PRECISION_DIMENSION_NOT_SET = 262,
  VX_MSG_PRECISION_NEGATIVE_RESOLUTION = 354,
  VX_MSG_PRECISION_NOT_SET = 514,
  VX_MSG_PRECISION_REFUSED = 515,
  VX_MSG_PRECISION_INVALID = 16389,
};
// ---- end PrecisionModel.cpp ----

// ---- SpatialReferenceEnvironment.cpp: messages ----
enum SpatialReferenceEnvironmentMessage : unsigned short {
  VX_MSG_SPATIALREFERENCEENVIRONMENT_NONE_ = 0,
  VX_MSG_FACTORY_NOT_GEOGRAPHIC = 299,
  VX_MSG_FACTORY_NOT_PROJECTED = 300,
  // The unit code lies outside the unit ranges: VX_MSG_XML_DEFINITION_UNKNOWN (301).
  VX_MSG_FACTORY_VERTICAL_DATUM_UNKNOWN = 395,
  VX_MSG_FACTORY_COORDSYS_UNKNOWN = 401,
  VX_MSG_FACTORY_SPHEROID_UNKNOWN = 402,
  VX_MSG_FACTORY_DATUM_UNKNOWN = 403,
  VX_MSG_FACTORY_PRIMEM_UNKNOWN = 404,
  VX_MSG_FACTORY_PROJECTION_UNKNOWN = 405,
  VX_MSG_FACTORY_PARAMETER_UNKNOWN = 406,
  VX_MSG_FACTORY_VERTCS_UNKNOWN = 445,
};
// ---- end SpatialReferenceEnvironment.cpp ----

}  // namespace KOVA
