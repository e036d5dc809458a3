// What the point and the point collection share when they move their coordinates through an
// ITransformation: the steps that wait for the 2D/3D transformations, and the spatial
// references a geographic transformation moves points between.
#pragma once

#include "framework/Unknown.h"
#include "vexa/geotransformation.h"
#include "vexa/spatialref.h"

namespace KOVA {

// E_NOTIMPL (no record; the caller writes it) when the transformation needs a step that is not
// built: a 2D affine transformation carries a spatial reference that the coordinates would
// first be re-projected into (a geometry without a spatial reference shares any; the matrices
// the segments build on their stack answer no such interface), and a Z shift of a Z-aware
// geometry.
// S_OK otherwise. Asked before anything moves, so a refusal changes nothing.
HRESULT g_PointTransformWaits(ITransformation* transformation, ISpatialReference* own, bool zAware);

// The ends of a geographic transformation as the points see them.
struct PointTransformEnds {
  // The transformation answers IGeoTransformation.
  bool geographic = false;
  // The reference the coordinates come from: the from end when running forward, else the to
  // end. A geometry without a spatial reference takes it first.
  ComPtr<ISpatialReference> input;
  // The reference the moved coordinates are in: the other end, as its geographic system when
  // the end is a projected one (the transformation answers longitudes and latitudes).
  ComPtr<ISpatialReference> output;
};

// Fills ends; a transformation that is no geographic one leaves geographic false and both null.
void g_PointTransformEnds(kovaTransformDirection direction, ITransformation* transformation, PointTransformEnds* ends);

// The geographic system of a projected coordinate system; null for anything else.
ComPtr<ISpatialReference> g_GeographicPartOf(ISpatialReference* sr);

}  // namespace KOVA
