// Enumerators that geometries hand out over their own storage: vertices (IEnumVertex,
// IEnumVertex2), segments (IEnumSegment) and the distance cursor along a curve (IEnumCurve,
// IEnumCurve2). None is created by class identifier.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
//
// Position model: an enumerator stands on an element with a pending flag (Reset, ResetToEnd
// and SetAt set it): the next step in either direction hands out the element under the
// position without moving. A step that reaches an element answers S_OK, one that leaves the
// elements S_FALSE with the indexes set to -1. Counts are taken at creation: after the
// geometry gains or loses elements, the enumerator must not be used again.
#pragma once

#include "vexa/geometry.h"

struct ISegment;
struct ICurve;

// {FA19F307-7692-487C-899D-0C59B08E4570}
VX_DEFINE_GUID(IID_IEnumVertex, 0xFA19F307, 0x7692, 0x487C, 0x89, 0x9D, 0x0C, 0x59, 0xB0, 0x8E, 0x45, 0x70);
// {66AEECC1-484C-48AB-A060-209C51E852DC}
VX_DEFINE_GUID(IID_IEnumVertex2, 0x66AEECC1, 0x484C, 0x48AB, 0xA0, 0x60, 0x20, 0x9C, 0x51, 0xE8, 0x52, 0xDC);
// {EA4687FB-2665-439F-BA9B-A4D83512F4D2}
VX_DEFINE_GUID(IID_IEnumSegment, 0xEA4687FB, 0x2665, 0x439F, 0xBA, 0x9B, 0xA4, 0xD8, 0x35, 0x12, 0xF4, 0xD2);
// {EA2F5D54-F9E2-4B60-B9B0-3B9B579DFA51}
VX_DEFINE_GUID(IID_IEnumCurve, 0xEA2F5D54, 0xF9E2, 0x4B60, 0xB9, 0xB0, 0x3B, 0x9B, 0x57, 0x9D, 0xFA, 0x51);
// {7C0C7B90-B508-4CDB-8D77-B4254E7DF57C}
VX_DEFINE_GUID(IID_IEnumCurve2, 0x7C0C7B90, 0xB508, 0x4CDB, 0x8D, 0x77, 0xB4, 0x25, 0x4E, 0x7D, 0xF5, 0x7C);
// {962E647A-1CDC-4488-801B-174F23FD891D}
VX_DEFINE_GUID(IID_IEnumSplitPoint, 0x962E647A, 0x1CDC, 0x4488, 0x80, 0x1B, 0x17, 0x4F, 0x23, 0xFD, 0x89, 0x1D);
// {75713E20-BC54-4AD0-AD40-6C1549804BB8}
VX_DEFINE_GUID(IID_IEnumPointAndDistance, 0x75713E20, 0xBC54, 0x4AD0, 0xAD, 0x40, 0x6C, 0x15, 0x49, 0x80, 0x4B, 0xB8);

// Walks the vertices of a geometry, part by part.
struct IEnumVertex : public IUnknown {
  // Steps forward and hands out a new point copying the vertex (the caller releases it); S_FALSE and null past the end.
  virtual HRESULT Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) = 0;           // 3
  // Steps forward and copies the vertex into the caller's point; S_FALSE past the end.
  virtual HRESULT QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) = 0;       // 4
  // Steps back and hands out a new point copying the vertex (the caller releases it); S_FALSE and null before the first.
  virtual HRESULT Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) = 0;       // 5
  // Steps back and copies the vertex into the caller's point; S_FALSE before the first.
  virtual HRESULT QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) = 0;   // 6
  // Steps forward within the current part only; S_FALSE at its end. The caller releases the point.
  virtual HRESULT NextInPart(IPoint** point, LONG* vertexIndex) = 0;                      // 7
  // As NextInPart, copying into the caller's point.
  virtual HRESULT QueryNextInPart(IPoint* point, LONG* vertexIndex) = 0;                  // 8
  // Moves count vertices (back when negative) without handing any out; S_FALSE when that leaves the vertices.
  virtual HRESULT Skip(LONG count) = 0;                                                   // 9
  // Back before the first vertex: the next forward step gives vertex 0 of part 0.
  virtual HRESULT Reset() = 0;                                                            // 10
  // An independent enumerator over the same geometry at the same position; the caller releases it.
  virtual HRESULT Clone(IEnumVertex** copy) = 0;                                          // 11
  // To the end: the next backward step gives the last vertex.
  virtual HRESULT ResetToEnd() = 0;                                                       // 12
  // Stands on the given vertex: the next step in either direction gives it.
  virtual HRESULT SetAt(LONG partIndex, LONG vertexIndex) = 0;                            // 13
  // Whether the vertex last handed out ends its part.
  virtual HRESULT IsLastInPart(VARIANT_BOOL* isLast) = 0;                                 // 14
  // Changes the x of the vertex last handed out, in the geometry itself.
  virtual HRESULT put_X(double x) = 0;                                                    // 15
  // Changes the y of the vertex last handed out.
  virtual HRESULT put_Y(double y) = 0;                                                    // 16
  // Changes the z of the vertex last handed out.
  virtual HRESULT put_Z(double z) = 0;                                                    // 17
  // Changes the m of the vertex last handed out.
  virtual HRESULT put_M(double m) = 0;                                                    // 18
  // Changes the point identifier of the vertex last handed out.
  virtual HRESULT put_ID(LONG id) = 0;                                                    // 19
  // Changes one attribute (X, Y, Z, M or ID) of the vertex last handed out.
  virtual HRESULT put_Attribute(kovaGeometryAttributes attribute, double value) = 0;      // 20
};
// Adds a step that hands out bare coordinates (the vertex enumerator of a polyline or polygon
// in edit mode; the enumerators over split and point-and-distance records do not answer it).
struct IEnumVertex2 : public IEnumVertex {
  // Steps forward and writes the vertex's x and y; S_FALSE past the end.
  virtual HRESULT WKSNext(WKSPoint* point, LONG* partIndex, LONG* vertexIndex) = 0;       // 21
};

// What the Ex steps of a segment enumerator fill; all zero (segment null) when none is left.
struct _kovaSegmentInfo {
  LONG partIndex;
  LONG segmentIndex;
  LONG absSegmentIndex;
  VARIANT_BOOL lastInPart;
  ISegment* segment;  // one reference, the caller's
};

// Walks the segments of a path or of every part of a polycurve.
struct IEnumSegment : public IUnknown {
  // Steps forward and fills info with the segment (one reference for the caller) and its indexes; S_FALSE and all zero past the end.
  virtual HRESULT NextEx(_kovaSegmentInfo* info) = 0;                                     // 3
  // Steps forward and hands out the segment itself, not a copy (the caller releases it); S_FALSE and null past the end.
  virtual HRESULT Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) = 0;      // 4
  // Moves count segments (back when negative); S_FALSE when that leaves the segments.
  virtual HRESULT Skip(LONG count) = 0;                                                   // 5
  // Back before the first segment.
  virtual HRESULT Reset() = 0;                                                            // 6
  // An independent enumerator at the same position; the caller releases it.
  virtual HRESULT Clone(IEnumSegment** copy) = 0;                                         // 7
  // To the end: the next backward step gives the last segment.
  virtual HRESULT ResetToEnd() = 0;                                                       // 8
  // Steps back and hands out the segment (the caller releases it); S_FALSE and null before the first.
  virtual HRESULT Previous(ISegment** segment, LONG* partIndex, LONG* segmentIndex) = 0;  // 9
  // Stands on the given segment; S_FALSE, off the segments, for an index out of range.
  virtual HRESULT SetAt(LONG partIndex, LONG segmentIndex) = 0;                           // 10
  // As NextEx within the current part only; S_FALSE at its end.
  virtual HRESULT NextInPartEx(_kovaSegmentInfo* info) = 0;                               // 11
  // As Next within the current part only; S_FALSE at its end.
  virtual HRESULT NextInPart(ISegment** segment, LONG* segmentIndex) = 0;                 // 12
  // Whether the segment last handed out ends its part.
  virtual HRESULT IsLastInPart(VARIANT_BOOL* isLast) = 0;                                 // 13
  // Whether each step reuses one segment object (then copy what must outlive the step); S_FALSE with VARIANT_FALSE when each segment is its own.
  virtual HRESULT get_IsRecycling(VARIANT_BOOL* recycling) = 0;                           // 14
};

// Stop options of a curve cursor (bits) and its stop reasons.
enum kovaCurveIteratorEnum {
  kovaCurveIteratorNoStop = 0,
  kovaCurveIteratorStopAtPartBegin = 1,
  kovaCurveIteratorStopAtPartEnd = 2,
  kovaCurveIteratorRanOut = 4
};

// A cursor that moves along a curve by distance, stopping at part ends as its options say.
struct IEnumCurve : public IUnknown {
  // An independent cursor at the same place; the caller releases it.
  virtual HRESULT Clone(IEnumCurve** copy) = 0;                                           // 3
  // Back to the start of the first part.
  virtual HRESULT Reset() = 0;                                                            // 4
  // Moves distance along the curve; S_FALSE when it stopped early (see get_StopReason).
  virtual HRESULT Next(double distance) = 0;                                              // 5
  // The segment under the cursor; the caller releases it.
  virtual HRESULT get_Segment(ISegment** segment) = 0;                                    // 6
  // The cursor's distance from the start of its segment.
  virtual HRESULT get_SegmentDistance(double* distance) = 0;                              // 7
  // The cursor's distance from the start of its part.
  virtual HRESULT get_CurveDistance(double* distance) = 0;                                // 8
  // The index of the segment under the cursor, within its part.
  virtual HRESULT get_SegmentIndex(LONG* index) = 0;                                      // 9
  // The index of the part under the cursor.
  virtual HRESULT get_PartIndex(LONG* index) = 0;                                         // 10
  // Why the last Next stopped: a part's begin or end, or the curve ran out.
  virtual HRESULT get_StopReason(kovaCurveIteratorEnum* reason) = 0;                      // 11
  // Where Next stops before covering its distance.
  virtual HRESULT get_StopOptions(kovaCurveIteratorEnum* options) = 0;                    // 12
  // Sets where Next stops (kovaCurveIteratorStopAtPartBegin/End bits).
  virtual HRESULT put_StopOptions(kovaCurveIteratorEnum options) = 0;                     // 13
};
// Adds pieces and points measured from the cursor.
struct IEnumCurve2 : public IEnumCurve {
  // A new curve of the piece between the two distances from the cursor (ratios of the remaining length when asRatio); the caller releases it.
  virtual HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                              ICurve** subcurve) = 0;                                     // 14
  // As GetSubcurve, into the caller's curve.
  virtual HRESULT QuerySubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                                ICurve* subcurve) = 0;                                    // 15
  // The point at distance from the cursor (a ratio when asRatio), into the caller's point.
  virtual HRESULT QueryPoint(double distance, VARIANT_BOOL asRatio, IPoint* point) = 0;   // 16
};

// The vertices a split made, in order along the curve (Next, Previous) and in the order the
// split places were given (NextInSequence, PreviousInSequence). The record queries read the
// record the last step handed out, in the order that step walked.
struct IEnumSplitPoint : public IEnumVertex {
  // Steps forward in the given order: the record's own point (one reference for the caller); part and vertex may be null.
  virtual HRESULT NextInSequence(IPoint** point, LONG* partIndex, LONG* vertexIndex) = 0;    // 21
  // Steps back in the given order.
  virtual HRESULT PreviousInSequence(IPoint** point, LONG* partIndex, LONG* vertexIndex) = 0;  // 22
  // TRUE for every record.
  virtual HRESULT get_SplitHappened(VARIANT_BOOL* happened) = 0;                             // 23
  // The distance along the curve at which the split was made.
  virtual HRESULT get_SplitDistance(double* distance) = 0;                                   // 24
  // The curve's Z, M and ID at the split place before the split.
  virtual HRESULT QueryOldAttributes(_kovaPointAttributes* attributes) = 0;                  // 25
  // The curve's M there before the split.
  virtual HRESULT get_OldM(double* m) = 0;                                                   // 26
  // The curve's Z there before the split.
  virtual HRESULT get_OldZ(double* z) = 0;                                                   // 27
  // The curve's point ID there before the split.
  virtual HRESULT get_OldID(LONG* id) = 0;                                                   // 28
};

// The points of a curve nearest to a query point, with where they lie along the curve.
struct IEnumPointAndDistance : public IEnumVertex {
  // Whether a continuous section of the curve runs from the previous point to the current one (FALSE at the first).
  virtual HRESULT get_ContinuousSectionBefore(VARIANT_BOOL* continuous) = 0;         // 21
  // Whether one runs from the current point to the next.
  virtual HRESULT get_ContinuousSectionAfter(VARIANT_BOOL* continuous) = 0;          // 22
  // Whether the current point lies on the right side of the curve (S_FALSE when not).
  virtual HRESULT get_OnRightSide(VARIANT_BOOL* onRight) = 0;                        // 23
  // The distance of the current point along the curve (a ratio when the query asked for one).
  virtual HRESULT get_DistanceAlongCurve(double* distance) = 0;                      // 24
};

// {5A753493-CEC9-443D-9928-4CBEFA5F2978}
VX_DEFINE_GUID(IID_IEnumGeometry, 0x5A753493, 0xCEC9, 0x443D, 0x99, 0x28, 0x4C, 0xBE, 0xFA, 0x5F, 0x29, 0x78);

// Walks the members of a geometry collection (a bag, or the members an index query found).
struct IEnumGeometry : public IUnknown {
  // The next member (one reference for the caller); S_FALSE and null past the end.
  virtual HRESULT Next(IGeometry** geometry) = 0;  // 3
  // Back before the first member.
  virtual HRESULT Reset() = 0;  // 4
  // The number of members the enumeration walks.
  virtual HRESULT get_Count(LONG* count) = 0;  // 5
};

VX_INTERFACE_IID(IEnumVertex, IID_IEnumVertex);
VX_INTERFACE_IID(IEnumGeometry, IID_IEnumGeometry);
VX_INTERFACE_IID(IEnumVertex2, IID_IEnumVertex2);
VX_INTERFACE_IID(IEnumSegment, IID_IEnumSegment);
VX_INTERFACE_IID(IEnumCurve, IID_IEnumCurve);
VX_INTERFACE_IID(IEnumCurve2, IID_IEnumCurve2);
VX_INTERFACE_IID(IEnumSplitPoint, IID_IEnumSplitPoint);
VX_INTERFACE_IID(IEnumPointAndDistance, IID_IEnumPointAndDistance);
