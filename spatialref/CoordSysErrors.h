// Message numbers of the coordinate systems' and the environment's error records. A number
// already named in spatialref/SpatialReferenceComponent.h (211, 240, 313, ...) is used from
// there, not named again.
#pragma once

// ---- GeographicCoordinateSystem.cpp: messages ----
enum GeographicCoordinateSystemMessage : unsigned short {
  VX_MSG_GEOGRAPHICCOORDINATESYSTEM_NONE_ = 0,
};
// ---- end GeographicCoordinateSystem.cpp ----

// ---- ProjectedCoordinateSystem.cpp: messages ----
enum ProjectedCoordinateSystemMessage : unsigned short {
  VX_MSG_PROJECTEDCOORDINATESYSTEM_NONE_ = 0,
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

