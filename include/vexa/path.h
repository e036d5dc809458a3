// Paths and rings: connected chains of segments. IPath extends the curve with generalization
// and smoothing; IRing (and IRing2) add what a closed chain answers; ISegmentCollection edits
// the chain segment by segment; IConstructPath builds a path from another; the M summary
// of a chain is IMSegmentationInternal, and IRingImpl the point a ring ordering probes with.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
//
// Indexes: -1 is the end (adding) or the last element (reading); a count of -1 runs to the
// end; anything outside the chain answers VX_E_INDEX_OUT_OF_RANGE. Segments handed to a chain are shared,
// not copied: the chain keeps a reference to the caller's object and gives it its spatial
// reference and attribute awareness. Segments handed out are the chain's own objects.
// IID_IPath and IID_IRing are defined with the path and ring arrays (vexa/arrays.h).
#pragma once

#include "vexa/arrays.h"
#include "vexa/enumerators.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"

// {6C60590D-48FE-4EF7-BD22-C7A76C3C7D30}
VX_DEFINE_GUID(IID_ISegmentCollection, 0x6C60590D, 0x48FE, 0x4EF7, 0xBD, 0x22, 0xC7, 0xA7, 0x6C, 0x3C, 0x7D, 0x30);
// {296F5768-30DB-4CD7-9CE7-5544C289BD60}
VX_DEFINE_GUID(IID_IRing2, 0x296F5768, 0x30DB, 0x4CD7, 0x9C, 0xE7, 0x55, 0x44, 0xC2, 0x89, 0xBD, 0x60);
// {F6C6F36C-6638-4324-A60E-ED24D87F3E99}
VX_DEFINE_GUID(IID_IConstructPath, 0xF6C6F36C, 0x6638, 0x4324, 0xA6, 0x0E, 0xED, 0x24, 0xD8, 0x7F, 0x3E, 0x99);
// {757BA504-9C43-469E-96B4-CC2AE885AFA0}
VX_DEFINE_GUID(IID_IMSegmentationInternal, 0x757BA504, 0x9C43, 0x469E, 0x96, 0xB4, 0xCC, 0x2A, 0xE8, 0x85, 0xAF, 0xA0);
// {B9387026-365E-4C98-A3B7-92E63C07C09D}
VX_DEFINE_GUID(IID_IRingImpl, 0xB9387026, 0x365E, 0x4C98, 0xA3, 0xB7, 0x92, 0xE6, 0x3C, 0x07, 0xC0, 0x9D);

// The segments of a path, ring or polycurve as an indexed list.
struct ISegmentCollection : public IUnknown {
  // The number of segments.
  virtual HRESULT get_SegmentCount(LONG* count) = 0;                                                  // 3
  // The chain's own segment at index, one reference for the caller.
  virtual HRESULT get_Segment(LONG index, ISegment** segment) = 0;                                    // 4
  // Adds segment (shared, not copied) at the end, or before/after the index a VARIANT gives.
  virtual HRESULT AddSegment(ISegment* segment, VARIANT* before, VARIANT* after) = 0;                 // 5
  // Fills the caller's array with count of the chain's segments from index, one reference each.
  virtual HRESULT QuerySegments(LONG index, LONG count, ISegment** segments) = 0;                     // 6
  // Adds count segments (shared) at the end.
  virtual HRESULT AddSegments(LONG count, ISegment** segments) = 0;                                   // 7
  // Adds another chain's segments at the end.
  virtual HRESULT AddSegmentCollection(ISegmentCollection* source) = 0;                               // 8
  // Inserts count segments (shared) before index.
  virtual HRESULT InsertSegments(LONG index, LONG count, ISegment** segments) = 0;                    // 9
  // Inserts another chain's segments before index.
  virtual HRESULT InsertSegmentCollection(LONG index, ISegmentCollection* source) = 0;                // 10
  // Inserts count of another chain's segments, from start, before index.
  virtual HRESULT InsertSegmentCollectionEx(LONG index, LONG start, LONG count,
                                            ISegmentCollection* source) = 0;                          // 11
  // Replaces goingAway segments from index with comingIn segments (shared).
  virtual HRESULT ReplaceSegments(LONG index, LONG comingIn, LONG goingAway, ISegment** segments) = 0;  // 12
  // Replaces goingAway segments from index with another chain's segments.
  virtual HRESULT ReplaceSegmentCollection(LONG index, LONG goingAway, ISegmentCollection* source) = 0;  // 13
  // Removes count segments from index; closeGap joins the neighbours across the gap.
  virtual HRESULT RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) = 0;                  // 14
  // Replaces the segments with one full circular arc about center.
  virtual HRESULT SetCircle(IPoint* center, double radius) = 0;                                       // 15
  // Replaces the segments with the four lines of the envelope's boundary.
  virtual HRESULT SetRectangle(IEnvelope* envelope) = 0;                                              // 16
  // Replaces every segment with count segments (shared).
  virtual HRESULT SetSegments(LONG count, ISegment** segments) = 0;                                   // 17
  // Replaces every segment with another chain's segments.
  virtual HRESULT SetSegmentCollection(ISegmentCollection* source) = 0;                               // 18
  // A new segment enumerator over the chain; the caller releases it.
  virtual HRESULT get_EnumSegments(IEnumSegment** segments) = 0;                                      // 19
  // A new curve cursor at the chain's start; the caller releases it.
  virtual HRESULT get_EnumCurve(IEnumCurve** curve) = 0;                                              // 20
  // Whether any segment is not a line.
  virtual HRESULT HasNonLinearSegments(VARIANT_BOOL* nonLinear) = 0;                                  // 21
  // A new enumerator over the segments within query's extent; the caller releases it.
  virtual HRESULT get_IndexedEnumSegments(IGeometry* query, IEnumSegment** segments) = 0;             // 22
  // Fills attributes missing at shared vertices from the neighbouring segment's.
  virtual HRESULT SynchronizeEmptyAttributes() = 0;                                                   // 23
  // Tells the chain that segments handed out were changed by the caller, so cached lengths and extents are dropped.
  virtual HRESULT SegmentsChanged() = 0;                                                              // 24
};

// A connected chain of segments, each starting where the previous ends.
struct IPath : public ICurve {
  // Removes vertices so the path stays within maxAllowableOffset of the original; curves become lines.
  virtual HRESULT Generalize(double maxAllowableOffset) = 0;                                          // 29
  // Replaces the path by Bezier curves within maxAllowableOffset.
  virtual HRESULT Smooth(double maxAllowableOffset) = 0;                                              // 30
  // Smooths the joint at vertexIndex.
  virtual HRESULT SmoothLocal(LONG vertexIndex) = 0;                                                  // 31
  // The tangents into and out of vertexIndex and whether each is fixed.
  virtual HRESULT QueryChordLengthTangents(LONG vertexIndex, IPoint* inTangent, VARIANT_BOOL* inFixed,
                                           IPoint* outTangent, VARIANT_BOOL* outFixed) = 0;           // 32
  // Sets the tangents into and out of vertexIndex.
  virtual HRESULT SetChordLengthTangents(LONG vertexIndex, IPoint* inTangent, IPoint* outTangent) = 0;  // 33
};

// A closed path: the boundary of a polygon part.
struct IRing : public IPath {
  // A new curve of the piece between two distances, going either way round; the caller releases it.
  virtual HRESULT GetSubcurveEx(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                                VARIANT_BOOL counterClockwise, VARIANT_BOOL keepOrientation,
                                ICurve** subcurve) = 0;                                               // 34
  // Whether the ring is an exterior ring (oriented clockwise).
  virtual HRESULT get_IsExterior(VARIANT_BOOL* exterior) = 0;                                         // 35
  // Replaces the piece of the ring between where reshapePath meets it; *success says whether it did.
  virtual HRESULT Reshape(IPath* reshapePath, VARIANT_BOOL* success) = 0;                             // 36
  // Closes the ring with a line from its end to its start when they differ.
  virtual HRESULT Close() = 0;                                                                        // 37
};
// Adds reshaping into two new parts.
struct IRing2 : public IRing {
  // Reshapes as Reshape, handing out the two new parts; the caller releases both.
  virtual HRESULT ReshapeEx(IPath* reshapePath, IGeometry** firstPart, IGeometry** secondPart) = 0;   // 38
};

// Constructs a path from another.
struct IConstructPath : public IUnknown {
  // source with movedIndex moved to newPoint, stretched rigidly between the two anchor vertices.
  virtual HRESULT ConstructRigidStretch(IPath* source, LONG movedIndex, LONG anchorIndex1, LONG anchorIndex2,
                                        IPoint* newPoint) = 0;                                        // 3
};

// Monotonicity bits: 1 some step increases, 4 some step decreases, 2 a level step, 8 an empty M.
struct IMSegmentationInternal : public IUnknown {
  // The monotonicity bits of the chain's m values.
  virtual HRESULT get_MMonotonicity(LONG* monotonicity) = 0;                                          // 3
  // The first and last m of the chain.
  virtual HRESULT QueryFirstLastM(double* first, double* last) = 0;                                   // 4
  // Reverses the chain when its m values decrease.
  virtual HRESULT OrientByMs() = 0;                                                                   // 5
};

struct IRingImpl : public IUnknown {
  // A point just inside the ring, on the side asked for, into the caller's point.
  virtual HRESULT QueryInnerRingPoint(VARIANT_BOOL rightSide, IPoint* point) = 0;                     // 3
};

VX_INTERFACE_IID(ISegmentCollection, IID_ISegmentCollection);
VX_INTERFACE_IID(IPath, IID_IPath);
VX_INTERFACE_IID(IRing, IID_IRing);
VX_INTERFACE_IID(IRing2, IID_IRing2);
VX_INTERFACE_IID(IConstructPath, IID_IConstructPath);
VX_INTERFACE_IID(IMSegmentationInternal, IID_IMSegmentationInternal);
VX_INTERFACE_IID(IRingImpl, IID_IRingImpl);
