// The cubic Bezier curve's own interfaces: IBezierCurve / IBezierCurve2 (the four control
// points in every form, the chord-length tangents at the ends, the inflection point),
// IBezierCurveGEN (the same for automation clients, control points as SAFEARRAYs of IPoint)
// and IConstructBezierCurve (the curve from two end tangents).
//
// Control point 0 is the from point, 3 the to point; 1 and 2 are the inner control points,
// which carry no Z, M or ID. The degree is always 3.
#pragma once

#include "vexa/segments.h"

// {3D308B91-FBF0-46DC-B03C-CC834469429F}
VX_DEFINE_GUID(IID_IBezierCurve, 0x3D308B91, 0xFBF0, 0x46DC, 0xB0, 0x3C, 0xCC, 0x83, 0x44, 0x69, 0x42, 0x9F);
// {E812A9F3-84E9-45E6-AC28-4341E34F1AE0}
VX_DEFINE_GUID(IID_IBezierCurve2, 0xE812A9F3, 0x84E9, 0x45E6, 0xAC, 0x28, 0x43, 0x41, 0xE3, 0x4F, 0x1A, 0xE0);
// {99E61126-CB25-45FC-B883-88C8AAD14F84}
VX_DEFINE_GUID(IID_IBezierCurveGEN, 0x99E61126, 0xCB25, 0x45FC, 0xB8, 0x83, 0x88, 0xC8, 0xAA, 0xD1, 0x4F, 0x84);
// {5515A073-8EAE-4AA4-B433-AAC5222A124E}
VX_DEFINE_GUID(IID_IConstructBezierCurve, 0x5515A073, 0x8EAE, 0x4AA4, 0xB4, 0x33, 0xAA, 0xC5, 0x22, 0x2A, 0x12,
               0x4E);

// A cubic Bezier curve given by its four control points.
struct IBezierCurve : public ICurve {
  // Four points, filled in order; the ends also receive the ends' Z, M and ID.
  virtual HRESULT QueryCoords(IPoint** points) = 0;                        // 29
  // count must be 4; every point is checked before any control point changes.
  virtual HRESULT PutCoords(LONG count, IPoint** points) = 0;              // 30
  // Writes the four control points' x,y.
  virtual HRESULT QueryWKSCoords(WKSPoint* points) = 0;                    // 31
  // Four finite points; attributes and spatial reference stay.
  virtual HRESULT PutWKSCoords(WKSPoint* points) = 0;                      // 32
  // Copies control point index (0 to 3) into the caller's point; VX_E_INDEX_OUT_OF_RANGE for another index.
  virtual HRESULT QueryCoord(LONG index, IPoint* point) = 0;               // 33
  // Moves control point index (0 to 3) to point.
  virtual HRESULT PutCoord(LONG index, IPoint* point) = 0;                 // 34
  // Always 3.
  virtual HRESULT get_Degree(LONG* degree) = 0;                            // 35
  // The tangent control point at an end and whether it is the chord-length tangent.
  virtual HRESULT QueryChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL* isChordLength) = 0;  // 36
  // The tangent control point at the end and whether it is the chord-length tangent.
  virtual HRESULT QueryChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL* isChordLength) = 0;    // 37
  // Sets the inner control point at the start from a tangent point.
  virtual HRESULT SetChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL isChordLength) = 0;     // 38
  // Sets the inner control point at the end from a tangent point.
  virtual HRESULT SetChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL isChordLength) = 0;       // 39
  // The curve's inflection point into the caller's point (empty when it has none).
  virtual HRESULT QueryInflectionPoint(IPoint* point) = 0;                                          // 40
};

// Adds the straight-line test.
struct IBezierCurve2 : public IBezierCurve {
  // Whether every control point lies on the chord, so the curve is a line.
  virtual HRESULT get_IsLine(VARIANT_BOOL* isLine) = 0;  // 41
};

// The automation form: control points as one-dimensional SAFEARRAYs of IPoint (VT_UNKNOWN or
// VT_DISPATCH); the rest as IBezierCurve.
struct IBezierCurveGEN : public IUnknown {
  // Copies the four control points into an array of four points.
  virtual HRESULT QueryCoords(SAFEARRAY** points) = 0;                                               // 3
  // Sets the control points from an array of four points.
  virtual HRESULT PutCoords(SAFEARRAY** points) = 0;                                                 // 4
  // The remaining operations are those of IBezierCurve.
  virtual HRESULT QueryCoord(LONG index, IPoint* point) = 0;                                         // 5
  // Moves control point index (0 to 3) to point.
  virtual HRESULT PutCoord(LONG index, IPoint* point) = 0;                                           // 6
  // Always 3.
  virtual HRESULT get_Degree(LONG* degree) = 0;                                                      // 7
  // The tangent control point at the start and whether it is the chord-length tangent.
  virtual HRESULT QueryChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL* isChordLength) = 0;  // 8
  // The tangent control point at the end and whether it is the chord-length tangent.
  virtual HRESULT QueryChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL* isChordLength) = 0;    // 9
  // Sets the inner control point at the start from a tangent point.
  virtual HRESULT SetChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL isChordLength) = 0;     // 10
  // Sets the inner control point at the end from a tangent point.
  virtual HRESULT SetChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL isChordLength) = 0;       // 11
  // The inflection point into the caller's point (empty when there is none).
  virtual HRESULT QueryInflectionPoint(IPoint* point) = 0;                                          // 12
};

// Constructs the curve from other geometries.
struct IConstructBezierCurve : public IUnknown {
  // The curve from the from tangent's from point to the to tangent's to point whose
  // derivatives there are the two lines' vectors: the inner control points lie a third of the
  // way along each line from the curve's end.
  virtual HRESULT ConstructTangentsAtEndpoints(ILine* fromTangent, ILine* toTangent) = 0;  // 3
};

VX_INTERFACE_IID(IBezierCurve, IID_IBezierCurve);
VX_INTERFACE_IID(IBezierCurve2, IID_IBezierCurve2);
VX_INTERFACE_IID(IBezierCurveGEN, IID_IBezierCurveGEN);
VX_INTERFACE_IID(IConstructBezierCurve, IID_IConstructBezierCurve);
