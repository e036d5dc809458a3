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
  VX_MSG_GCS_TEXT_REFUSED = 299,  // text, code or stream of no geographic coordinate system
  VX_MSG_PCS_TEXT_REFUSED = 300,  // the same for a projected coordinate system
  VX_MSG_GCS_PART_NOT_LOADABLE = 458,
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
};
// ---- end PrecisionModel.cpp ----

// ---- SpatialReferenceEnvironment.cpp: messages ----
enum SpatialReferenceEnvironmentMessage : unsigned short {
  VX_MSG_SPATIALREFERENCEENVIRONMENT_NONE_ = 0,
};
// ---- end SpatialReferenceEnvironment.cpp ----

