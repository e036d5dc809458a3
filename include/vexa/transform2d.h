// The planar transformations a client creates: the affine transformation (a 3x3 matrix on row
// vectors, x' = x m00 + y m10 + m20, y' = x m01 + y m11 + m21) with its control-point fits, and
// the projective transformation (x' = (p0 x + p1 y + p2) / d, y' = (p3 x + p4 y + p5) / d with
// d = 1 + p6 x + p7 y). Both are ITransformations, so geometries transform through them.
//
// Move, Scale and Rotate append: a later call applies after an earlier one. Fits keep per
// control point a reverse residual (source space: the source against the reverse image of its
// target) and a forward residual (target space: the image of the source against its target).
// The GEN interfaces are the automation forms: SAFEARRAY** where the plain ones take a count and
// arrays (VT_R8 for coordinates and coefficients, VT_UNKNOWN or VT_DISPATCH for points).
#pragma once

#include "vexa/geometry.h"
#include "vexa/geotransformation.h"
#include "vexa/iids.h"
#include "vexa/platform/oleauto.h"
#include "vexa/platform/windows.h"
#include "vexa/transformation.h"

struct IEnvelope;
struct ILine;
struct IPoint;
struct ISpatialReference;

struct IAffineTransformation2D : public ITransformation {
  // The spatial reference the transformation is defined in (null allowed).
  virtual HRESULT putref_SpatialReference(ISpatialReference* sr) = 0;                           // 11
  virtual HRESULT get_SpatialReference(ISpatialReference** sr) = 0;                             // 12
  // The identity; no residuals, move origin (0, 0), no Z shift. Keeps the spatial reference and
  // the last fit's RMS values.
  virtual HRESULT Reset() = 0;                                                                  // 13
  // The least-squares affine map carrying from[i] to to[i]; at least three pairs.
  virtual HRESULT DefineFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) = 0;          // 14
  virtual HRESULT DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) = 0;              // 15
  // The map carrying one envelope onto another.
  virtual HRESULT DefineFromEnvelopes(IEnvelope* from, IEnvelope* to) = 0;                      // 16
  // The same; adjusted (may be null) receives the part of the source space that maps onto to.
  // scaleAboutOrigin scales about (0, 0) instead of from's lower left corner, keepAspect uses
  // the smaller factor for both axes, flipY maps from's bottom onto to's top.
  virtual HRESULT DefineFromEnvelopesEx(IEnvelope* from, IEnvelope* to, IEnvelope* adjusted, short scaleAboutOrigin,
                                        short keepAspect, short flipY) = 0;                     // 17
  // The reflection across the infinite line through the line's from point and along it.
  virtual HRESULT DefineReflection(ILine* line) = 0;                                            // 18
  virtual HRESULT GetRMSError(double* reverseRMS, double* forwardRMS) = 0;                      // 19
  virtual HRESULT GetControlPointError(LONG index, double* reverseError, double* forwardError) = 0;  // 20
  virtual HRESULT get_XScale(double* scale) = 0;                                                // 21
  virtual HRESULT get_YScale(double* scale) = 0;                                                // 22
  virtual HRESULT get_XTranslation(double* dx) = 0;                                             // 23
  virtual HRESULT get_YTranslation(double* dy) = 0;                                             // 24
  // Counter-clockwise, radians.
  virtual HRESULT get_Rotation(double* angle) = 0;                                              // 25
  // About the coordinate origin.
  virtual HRESULT Scale(double sx, double sy) = 0;                                              // 26
  virtual HRESULT put_MoveOrigin(IPoint* origin) = 0;                                           // 27
  // A move along the line (projected into the transformation's spatial reference), with the
  // line's Z difference as Z shift when both ends have Z.
  virtual HRESULT MoveVector(ILine* line) = 0;                                                  // 28
  virtual HRESULT Move(double dx, double dy) = 0;                                               // 29
  // Counter-clockwise, radians, about the coordinate origin.
  virtual HRESULT Rotate(double angle) = 0;                                                     // 30
  // other applies after this transformation; other must be one of this library's.
  virtual HRESULT PostMultiply(IAffineTransformation2D* other) = 0;                             // 31
  // other applies before this transformation; other must be one of this library's.
  virtual HRESULT PreMultiply(IAffineTransformation2D* other) = 0;                              // 32
  // S_OK with TRUE for a negative determinant, S_FALSE with FALSE otherwise.
  virtual HRESULT get_IsReflective(VARIANT_BOOL* reflective) = 0;                               // 33
  // Re-expresses a similarity transformation in another spatial reference.
  virtual HRESULT Project(ISpatialReference* sr) = 0;                                           // 34
};

VX_INTERFACE_IID(IAffineTransformation2D, IID_IAffineTransformation2D);

struct IAffineTransformation2D2 : public IAffineTransformation2D {
  // A point at the move origin, in the transformation's spatial reference.
  virtual HRESULT get_MoveOrigin(IPoint** origin) = 0;  // 35
};

VX_INTERFACE_IID(IAffineTransformation2D2, IID_IAffineTransformation2D2);

struct IAffineTransformation2D3 : public IAffineTransformation2D2 {
  // The least-squares similarity (rotation, uniform scale, move); at least two pairs.
  virtual HRESULT DefineConformalFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) = 0;  // 36
  virtual HRESULT DefineConformalFromControlPoints(LONG n, IPoint** from, IPoint** to) = 0;      // 37
  // Six coefficients: x' = c0 x + c1 y + c2, y' = c3 x + c4 y + c5 (reverse: the inverse's).
  virtual HRESULT QueryLinearCoefficients(kovaTransformDirection direction, double* c) = 0;      // 38
  virtual HRESULT SetLinearCoefficients(kovaTransformDirection direction, double* c) = 0;        // 39
};

VX_INTERFACE_IID(IAffineTransformation2D3, IID_IAffineTransformation2D3);

// The automation form of IAffineTransformation2D3, in its order.
struct IAffineTransformation2D3GEN : public IUnknown {
  virtual HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 3
  virtual HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 4
  virtual HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 5
  virtual HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 6
  virtual HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 7
  virtual HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 8
  virtual HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 9
  virtual HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 10
  virtual HRESULT putref_SpatialReference(ISpatialReference* sr) = 0;                                          // 11
  virtual HRESULT get_SpatialReference(ISpatialReference** sr) = 0;                                            // 12
  virtual HRESULT Reset() = 0;                                                                                 // 13
  // Arrays of point interfaces; the source array may be shorter than the target array.
  virtual HRESULT DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) = 0;                               // 14
  virtual HRESULT DefineFromEnvelopes(IEnvelope* from, IEnvelope* to) = 0;                                     // 15
  virtual HRESULT DefineFromEnvelopesEx(IEnvelope* from, IEnvelope* to, IEnvelope* adjusted, short scaleAboutOrigin,
                                        short keepAspect, short flipY) = 0;                                    // 16
  virtual HRESULT DefineReflection(ILine* line) = 0;                                                           // 17
  virtual HRESULT GetRMSError(double* reverseRMS, double* forwardRMS) = 0;                                     // 18
  virtual HRESULT GetControlPointError(LONG index, double* reverseError, double* forwardError) = 0;            // 19
  virtual HRESULT get_XScale(double* scale) = 0;                                                               // 20
  virtual HRESULT get_YScale(double* scale) = 0;                                                               // 21
  virtual HRESULT get_XTranslation(double* dx) = 0;                                                            // 22
  virtual HRESULT get_YTranslation(double* dy) = 0;                                                            // 23
  virtual HRESULT get_Rotation(double* angle) = 0;                                                             // 24
  virtual HRESULT Scale(double sx, double sy) = 0;                                                             // 25
  virtual HRESULT put_MoveOrigin(IPoint* origin) = 0;                                                          // 26
  virtual HRESULT MoveVector(ILine* line) = 0;                                                                 // 27
  virtual HRESULT Move(double dx, double dy) = 0;                                                              // 28
  virtual HRESULT Rotate(double angle) = 0;                                                                    // 29
  virtual HRESULT PostMultiply(IAffineTransformation2D3GEN* other) = 0;                                        // 30
  virtual HRESULT PreMultiply(IAffineTransformation2D3GEN* other) = 0;                                         // 31
  virtual HRESULT get_IsReflective(VARIANT_BOOL* reflective) = 0;                                              // 32
  virtual HRESULT Project(ISpatialReference* sr) = 0;                                                          // 33
  virtual HRESULT get_MoveOrigin(IPoint** origin) = 0;                                                         // 34
  virtual HRESULT DefineConformalFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) = 0;                      // 35
  // One dimension of at least six VT_R8.
  virtual HRESULT QueryLinearCoefficients(kovaTransformDirection direction, SAFEARRAY** c) = 0;                // 36
  virtual HRESULT SetLinearCoefficients(kovaTransformDirection direction, SAFEARRAY** c) = 0;                  // 37
};

VX_INTERFACE_IID(IAffineTransformation2D3GEN, IID_IAffineTransformation2D3GEN);

// A Z shift that a Z-aware geometry's points take when they are transformed: zOffset is added
// to their Z when it is finite; originZ is the Z of the move origin. NaN until set.
struct IZShift : public IUnknown {
  virtual HRESULT PutZShift(double originZ, double zOffset) = 0;    // 3
  virtual HRESULT GetZShift(double* originZ, double* zOffset) = 0;  // 4
};

VX_INTERFACE_IID(IZShift, IID_IZShift);

// A planar projective transformation of eight parameters p0..p7; p8 is the horizon tolerance:
// a point with (|p6| + |p7|) p8 >= |d| has no image and comes out as NaN, NaN.
struct IProjectiveTransformation2D : public ITransformation {
  virtual HRESULT putref_SpatialReference(ISpatialReference* sr) = 0;                                // 11
  virtual HRESULT get_SpatialReference(ISpatialReference** sr) = 0;                                  // 12
  // The identity; no residuals. Keeps the spatial reference and the RMS values.
  virtual HRESULT Reset() = 0;                                                                       // 13
  // A least-squares fit to four or more pairs, refined by Gauss-Newton steps from five on.
  virtual HRESULT DefineFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) = 0;               // 14
  virtual HRESULT DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) = 0;                   // 15
  virtual HRESULT GetRMSError(double* reverseRMS, double* forwardRMS) = 0;                           // 16
  virtual HRESULT GetControlPointError(LONG index, double* reverseError, double* forwardError) = 0;  // 17
  // Not available: E_NOTIMPL.
  virtual HRESULT Project(ISpatialReference* sr) = 0;                                                // 18
  // Eight doubles p0..p7 (reverse: the inverse's).
  virtual HRESULT QueryTransformationParameters(kovaTransformDirection direction, double* p) = 0;    // 19
  // Nine doubles; the ninth is read and replaced by 0.
  virtual HRESULT SetTransformationParameters(kovaTransformDirection direction, double* p) = 0;      // 20
};

VX_INTERFACE_IID(IProjectiveTransformation2D, IID_IProjectiveTransformation2D);

// The automation form of IProjectiveTransformation2D, in its order.
struct IProjectiveTransformation2DGEN : public IUnknown {
  virtual HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 3
  virtual HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 4
  virtual HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 5
  virtual HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;  // 6
  virtual HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 7
  virtual HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 8
  virtual HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 9
  virtual HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;    // 10
  virtual HRESULT putref_SpatialReference(ISpatialReference* sr) = 0;                                          // 11
  virtual HRESULT get_SpatialReference(ISpatialReference** sr) = 0;                                            // 12
  virtual HRESULT Reset() = 0;                                                                                 // 13
  virtual HRESULT DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) = 0;                               // 14
  virtual HRESULT GetRMSError(double* reverseRMS, double* forwardRMS) = 0;                                     // 15
  virtual HRESULT GetControlPointError(LONG index, double* reverseError, double* forwardError) = 0;            // 16
  virtual HRESULT Project(ISpatialReference* sr) = 0;                                                          // 17
  // At least eight VT_R8 (query), nine (set).
  virtual HRESULT QueryTransformationParameters(kovaTransformDirection direction, SAFEARRAY** p) = 0;          // 18
  virtual HRESULT SetTransformationParameters(kovaTransformDirection direction, SAFEARRAY** p) = 0;            // 19
};

VX_INTERFACE_IID(IProjectiveTransformation2DGEN, IID_IProjectiveTransformation2DGEN);
