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
};
// ---- end SpatialReferenceEnvironment.cpp ----

