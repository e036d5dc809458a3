// What the point, the point collection and the polycurves share when they move their coordinates
// through an ITransformation: an affine transformation adapted to their spatial reference, its
// Z shift, and the spatial references a geographic transformation moves points between.
#pragma once

#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/geotransformation.h"
#include "vexa/spatialref.h"

namespace KOVA {

// The transformation a geometry in own applies in place of t: t itself, or, for a planar affine
// transformation defined in another spatial reference, a copy of it re-expressed in own (its
// Project). A geometry or a transformation without a spatial reference shares any. S_OK with
// *use set; a copy that cannot be re-expressed (no similarity, a point lost in the projection)
// answers its failure with its record, and the geometry must not move: its coordinates would
// otherwise be moved by a map of another coordinate system.
HRESULT g_PointTransformFor(ITransformation* t, ISpatialReference* own, ComPtr<ITransformation>* use);

// The Z a transformation adds to the points of a Z-aware geometry: the Z offset of its IZShift
// when that is finite, else 0.
double g_PointTransformZOffset(ITransformation* t);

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

// A point's X, Y and Z as a geometry in own reads them: a point in another spatial reference
// is projected there on a copy, the caller's point untouched. An empty point gives NaNs. A
// copy that cannot be made or projected answers that failure.
HRESULT g_LocalPoint(ISpatialReference* own, IPoint* point, WKSPointZ& local);

}  // namespace KOVA
