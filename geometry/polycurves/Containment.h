// Point-in-polygon and point-in-envelope tests: the kernels the relational operators call.
// Every polygon test is the parity of the crossings of the horizontal half-line from the point
// towards increasing X with the boundary's segments (each segment's own
// HorizontalIntersectionCount decides, within the thread's XY tolerance); a point that a
// segment finds on itself is on the boundary and ends the test. The forms differ in what a
// boundary point answers, which segments they visit and whether they open a tolerance scope.
//
// Indexed polygons are walked through their spatial index (the thin bands of the index, else
// the point's strip enumerator); others through all their segments. Failures of the
// segments, enumerators and indexes are not HRESULTs here: an enumerator that fails ends the
// walk, and an allocation that fails throws.
#pragma once

#include <cstdint>

#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/wks.h"

namespace KOVA {

class PolyBase;

class SpatialIndexMgr;

// The crossings along the enumerator's segments; 1 with *onBoundary non-zero as soon as a
// segment finds the point on itself.
LONG g_HorizontalIntersection(WKSPoint* point, IEnumSegment* segments, short* onBoundary);

// The point lies in the polygon's interior (a boundary point does not). Own tolerance scope.
bool g_ContainsPoPt(IGeometry* polygon, IGeometry* point);
// The point lies in the interior of ring number ring (0-based part order); the other rings
// are ignored. Own tolerance scope.
bool g_ContainsPoPt(IGeometry* polygon, IGeometry* point, LONG ring);
// The point is neither inside nor on the boundary. When false, *part and *segment (either may
// be null) name the boundary segment the point lies on, or are both -1 (written only when both
// are given) for an interior point. The caller's tolerance holds.
bool g_DisjointPtPo(IGeometry* point, IGeometry* polygon, LONG* part, LONG* segment);
// The same with the point's coordinates and the polygon's box already read.
bool g_DisjointPtPo(IGeometry* point, const WKSPoint& p, IGeometry* polygon, WKSEnvelope box, LONG* part,
                    LONG* segment);
// The same for one of the library's polygons, known already.
bool g_DisjointPtPo(IGeometry* point, const WKSPoint& p, PolyBase& polygon, const WKSEnvelope& box);
// The point lies in the ring's interior; every segment of the ring is visited. Own scope.
bool g_ContainsRiPt(IGeometry* ring, IGeometry* point);
// The coordinates lie inside the polygon or on its boundary; walks the boundary strips. Own
// scope.
bool g_PolygonContainsWKSPoint(IGeometry* polygon, WKSPoint& point);

// The polygon contains the envelope: the polygon's box holds it, its centre lies in the
// interior and no boundary segment meets it, its border included. An envelope that touches the
// boundary from inside is therefore not contained: the horizon clips rely on that. Own scope on
// the pair. A failure is the polygon's segment walk's (E_INVALIDARG for another maker's curve).
HRESULT g_ContainsPoEnv(IGeometry* polygon, IGeometry* envelope, bool* contains);

// The spatial index of one of the library's polygons, built on the first call even where the
// polygon's indexing is off, for the kernels that walk its strips and triangles; the polygon
// keeps it (no reference is added). Null for anything else (a multipatch's comes with its class).
SpatialIndexMgr* g_GetIndex(IGeometry* shape);

// The envelope contains the point's X and Y, no tolerance (border included).
bool g_ContainsEnvPt(IGeometry* envelope, IGeometry* point);
// The point lies outside the envelope grown by the XY tolerance (and in 3D the Z range grown
// by the Z tolerance). Own tolerance scope on the pair.
bool g_DisjointPtEnv(IGeometry* point, IGeometry* envelope, bool threeD);

// ---- the same tests on coordinates, for callers that hold many points ----
// Where the coordinates lie against the polygon under the tolerance in force, by the crossing
// rule of the tests above: outside (beyond the polygon's box grown by the tolerance, or an even
// count), inside (an odd count) or on the boundary. One of the library's polygons answers
// through the bands of its index (built on the first call); another maker's, or a tolerance
// wider than the bands', through its segments.
enum class PolygonPlace : uint8_t { Outside, Inside, Boundary };
PolygonPlace g_PolygonPlaceValue(IGeometry* polygon, const WKSPoint& point);
// The same for many points: the polygon's box, index and tolerance read once, under the
// tolerance in force when it is made.
class PolygonPlaces {
 public:
  explicit PolygonPlaces(IGeometry* polygon);
  PolygonPlace At(const WKSPoint& point) const;

 private:
  IGeometry* m_polygon;  // the caller's reference
  WKSEnvelope m_box;     // grown by the tolerance
  SpatialIndexMgr* m_index = nullptr;  // the polygon's, when it is one of ours
};
// g_DisjointPtEnv on values, under the tolerances in force.
bool g_DisjointPtEnvValue(const WKSPointZ& point, const WKSEnvelopeZ& envelope, bool threeD);

}  // namespace KOVA
