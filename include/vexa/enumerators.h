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

struct IEnumVertex : public IUnknown {
  virtual HRESULT Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) = 0;           // 3
  virtual HRESULT QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) = 0;       // 4
  virtual HRESULT Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) = 0;       // 5
  virtual HRESULT QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) = 0;   // 6
  virtual HRESULT NextInPart(IPoint** point, LONG* vertexIndex) = 0;                      // 7
  virtual HRESULT QueryNextInPart(IPoint* point, LONG* vertexIndex) = 0;                  // 8
  virtual HRESULT Skip(LONG count) = 0;                                                   // 9
  virtual HRESULT Reset() = 0;                                                            // 10
  virtual HRESULT Clone(IEnumVertex** copy) = 0;                                          // 11
  virtual HRESULT ResetToEnd() = 0;                                                       // 12
  virtual HRESULT SetAt(LONG partIndex, LONG vertexIndex) = 0;                            // 13
  virtual HRESULT IsLastInPart(VARIANT_BOOL* isLast) = 0;                                 // 14
  virtual HRESULT put_X(double x) = 0;                                                    // 15
  virtual HRESULT put_Y(double y) = 0;                                                    // 16
  virtual HRESULT put_Z(double z) = 0;                                                    // 17
  virtual HRESULT put_M(double m) = 0;                                                    // 18
  virtual HRESULT put_ID(LONG id) = 0;                                                    // 19
  virtual HRESULT put_Attribute(kovaGeometryAttributes attribute, double value) = 0;      // 20
};
struct IEnumVertex2 : public IEnumVertex {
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

struct IEnumSegment : public IUnknown {
  virtual HRESULT NextEx(_kovaSegmentInfo* info) = 0;                                     // 3
  virtual HRESULT Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) = 0;      // 4
  virtual HRESULT Skip(LONG count) = 0;                                                   // 5
  virtual HRESULT Reset() = 0;                                                            // 6
  virtual HRESULT Clone(IEnumSegment** copy) = 0;                                         // 7
  virtual HRESULT ResetToEnd() = 0;                                                       // 8
  virtual HRESULT Previous(ISegment** segment, LONG* partIndex, LONG* segmentIndex) = 0;  // 9
  virtual HRESULT SetAt(LONG partIndex, LONG segmentIndex) = 0;                           // 10
  virtual HRESULT NextInPartEx(_kovaSegmentInfo* info) = 0;                               // 11
  virtual HRESULT NextInPart(ISegment** segment, LONG* segmentIndex) = 0;                 // 12
  virtual HRESULT IsLastInPart(VARIANT_BOOL* isLast) = 0;                                 // 13
  virtual HRESULT get_IsRecycling(VARIANT_BOOL* recycling) = 0;                           // 14
};

// Stop options of a curve cursor (bits) and its stop reasons.
enum kovaCurveIteratorEnum {
  kovaCurveIteratorNoStop = 0,
  kovaCurveIteratorStopAtPartBegin = 1,
  kovaCurveIteratorStopAtPartEnd = 2,
  kovaCurveIteratorRanOut = 4
};

struct IEnumCurve : public IUnknown {
  virtual HRESULT Clone(IEnumCurve** copy) = 0;                                           // 3
  virtual HRESULT Reset() = 0;                                                            // 4
  virtual HRESULT Next(double distance) = 0;                                              // 5
  virtual HRESULT get_Segment(ISegment** segment) = 0;                                    // 6
  virtual HRESULT get_SegmentDistance(double* distance) = 0;                              // 7
  virtual HRESULT get_CurveDistance(double* distance) = 0;                                // 8
  virtual HRESULT get_SegmentIndex(LONG* index) = 0;                                      // 9
  virtual HRESULT get_PartIndex(LONG* index) = 0;                                         // 10
  virtual HRESULT get_StopReason(kovaCurveIteratorEnum* reason) = 0;                      // 11
  virtual HRESULT get_StopOptions(kovaCurveIteratorEnum* options) = 0;                    // 12
  virtual HRESULT put_StopOptions(kovaCurveIteratorEnum options) = 0;                     // 13
};
struct IEnumCurve2 : public IEnumCurve {
  virtual HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                              ICurve** subcurve) = 0;                                     // 14
  virtual HRESULT QuerySubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                                ICurve* subcurve) = 0;                                    // 15
  virtual HRESULT QueryPoint(double distance, VARIANT_BOOL asRatio, IPoint* point) = 0;   // 16
};

VX_INTERFACE_IID(IEnumVertex, IID_IEnumVertex);
VX_INTERFACE_IID(IEnumVertex2, IID_IEnumVertex2);
VX_INTERFACE_IID(IEnumSegment, IID_IEnumSegment);
VX_INTERFACE_IID(IEnumCurve, IID_IEnumCurve);
VX_INTERFACE_IID(IEnumCurve2, IID_IEnumCurve2);
