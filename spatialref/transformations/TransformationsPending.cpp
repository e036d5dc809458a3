// Stub bodies of what is not built yet; each block goes when its file is written.
#include "framework/Messages.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "spatialref/transformations/GeoTransformationMethods.h"
#include "spatialref/transformations/GeoTransformationOperationSet.h"

namespace KOVA {


}  // namespace KOVA
