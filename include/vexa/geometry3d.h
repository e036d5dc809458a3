// 3D value objects: the free vector, the affine transformation of space with its fit to
// control points, the sphere and the ray.
//
// Angles are radians. Azimuth is measured in the XY plane clockwise from +Y (+X is pi/2);
// inclination is the angle above the XY plane. Matrices act on row vectors: a point (x, y, z)
// becomes (x, y, z, 1) * M, and Move, Scale and Rotate append a step after those held.
#pragma once

#include "vexa/geometry.h"
#include "vexa/geotransformation.h"
#include "vexa/iids.h"
#include "vexa/platform/windows.h"
#include "vexa/transformation.h"

struct IEnumIntersection;

// A free vector of any dimension. Empty until its first component is set.
struct IVector : public IUnknown {
  virtual HRESULT get_Dimension(LONG* dimension) = 0;                        // 3
  // S_OK with TRUE when empty, S_FALSE with FALSE otherwise.
  virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;                      // 4
  virtual HRESULT SetEmpty() = 0;                                            // 5
  // Component 0, 1 or 2; NaN for an empty vector.
  virtual HRESULT get_ComponentByIndex(LONG index, double* value) = 0;      // 6
  virtual HRESULT put_ComponentByIndex(LONG index, double value) = 0;       // 7
  virtual HRESULT get_Magnitude(double* length) = 0;                         // 8
  // Rescales to length; a negative length reverses the direction. S_FALSE for a zero vector.
  virtual HRESULT put_Magnitude(double length) = 0;                          // 9
  virtual HRESULT Normalize() = 0;                                           // 10
  virtual HRESULT Scale(double factor) = 0;                                  // 11
  // New vectors this + other and this - other; the caller releases them.
  virtual HRESULT AddVector(IVector* other, IVector** result) = 0;          // 12
  virtual HRESULT SubtractVector(IVector* other, IVector** result) = 0;     // 13
  // This vector := a + b, a - b.
  virtual HRESULT ConstructAddVector(IVector* a, IVector* b) = 0;           // 14
  virtual HRESULT ConstructSubtractVector(IVector* a, IVector* b) = 0;      // 15
  virtual HRESULT DotProduct(IVector* other, double* result) = 0;           // 16
};

VX_INTERFACE_IID(IVector, IID_IVector);

struct IVector3D : public IVector {
  virtual HRESULT get_XComponent(double* x) = 0;                             // 17
  virtual HRESULT put_XComponent(double x) = 0;                              // 18
  virtual HRESULT get_YComponent(double* y) = 0;                             // 19
  virtual HRESULT put_YComponent(double y) = 0;                              // 20
  virtual HRESULT get_ZComponent(double* z) = 0;                             // 21
  virtual HRESULT put_ZComponent(double z) = 0;                              // 22
  virtual HRESULT get_Inclination(double* angle) = 0;                        // 23
  virtual HRESULT put_Inclination(double angle) = 0;                         // 24
  virtual HRESULT get_Azimuth(double* angle) = 0;                            // 25
  virtual HRESULT put_Azimuth(double angle) = 0;                             // 26
  virtual HRESULT Move(double dx, double dy, double dz) = 0;                 // 27
  virtual HRESULT QueryComponents(double* x, double* y, double* z) = 0;      // 28
  virtual HRESULT SetComponents(double x, double y, double z) = 0;           // 29
  // This vector := a - b (the points' X, Y and Z).
  virtual HRESULT ConstructDifference(IPoint* a, IPoint* b) = 0;            // 30
  // Turns counter-clockwise by angle about axis, seen from the axis's tip.
  virtual HRESULT Rotate(double angle, IVector3D* axis) = 0;                 // 31
  virtual HRESULT PolarSet(double azimuth, double inclination, double magnitude) = 0;        // 32
  virtual HRESULT PolarQuery(double* azimuth, double* inclination, double* magnitude) = 0;  // 33
  virtual HRESULT PolarMove(double dAzimuth, double dInclination, double dMagnitude) = 0;    // 34
  // A new vector this x other; the caller releases it.
  virtual HRESULT CrossProduct(IVector* other, IVector** result) = 0;       // 35
  virtual HRESULT ConstructCrossProduct(IVector* a, IVector* b) = 0;        // 36
};

VX_INTERFACE_IID(IVector3D, IID_IVector3D);

// ITransformation3D for automation clients: Transform takes SAFEARRAYs of WKSPointZ records.
struct ITransformation3DGEN : public IUnknown {
  virtual HRESULT Reset() = 0;                                               // 3
  virtual HRESULT Translate(IVector3D* v) = 0;                               // 4
  virtual HRESULT Scale(double sx, double sy, double sz) = 0;                // 5
  virtual HRESULT Rotate(double angle, IVector3D* axis) = 0;                 // 6
  virtual HRESULT PostMultiply(ITransformation3D* other) = 0;                // 7
  virtual HRESULT PreMultiply(ITransformation3D* other) = 0;                 // 8
  virtual HRESULT Transform(SAFEARRAY** in, SAFEARRAY** out) = 0;            // 9
};

VX_INTERFACE_IID(ITransformation3DGEN, IID_ITransformation3DGEN);

// The 3D affine transformation's point transforms (ITransformation on (X, Y, Z) triples) and
// its fit to control points. Residuals are distances per pair: reverse in the source space,
// forward in the target space.
struct IAffineTransformation3D : public ITransformation {
  // Least squares over n >= 4 pairs.
  virtual HRESULT DefineFromControlPointsEx(LONG n, WKSPointZ* from, WKSPointZ* to) = 0;  // 11
  virtual HRESULT DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) = 0;        // 12
  // The reverse and the forward root-mean-square error of the last fit.
  virtual HRESULT GetRMSError(double* reverse, double* forward) = 0;                       // 13
  virtual HRESULT GetControlPointError(LONG index, double* reverse, double* forward) = 0;  // 14
};

VX_INTERFACE_IID(IAffineTransformation3D, IID_IAffineTransformation3D);

// The automation form: point arrays of X, Y, Z doubles (VT_R8) and control points as arrays
// of IPoint (VT_UNKNOWN or VT_DISPATCH).
struct IAffineTransformation3DGEN : public ITransformationGEN {
  virtual HRESULT DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) = 0;           // 11
  virtual HRESULT GetRMSError(double* reverse, double* forward) = 0;                       // 12
  virtual HRESULT GetControlPointError(LONG index, double* reverse, double* forward) = 0;  // 13
};

VX_INTERFACE_IID(IAffineTransformation3DGEN, IID_IAffineTransformation3DGEN);

// A center and a radius in space.
struct ISphere : public IGeometry {
  virtual HRESULT QueryCenter(IPoint* center) = 0;                           // 15
  virtual HRESULT get_Center(IPoint** center) = 0;                           // 16
  virtual HRESULT put_Center(IPoint* center) = 0;                            // 17
  virtual HRESULT get_Radius(double* radius) = 0;                            // 18
  // A NaN or negative radius empties the sphere (a success code with an error record).
  virtual HRESULT put_Radius(double radius) = 0;                             // 19
};

VX_INTERFACE_IID(ISphere, IID_ISphere);

// A half-line from an origin along a direction. Its tests measure in the other geometry's
// tolerances.
struct IRay : public IGeometry {
  virtual HRESULT QueryOrigin(IPoint* origin) = 0;                           // 15
  virtual HRESULT get_Origin(IPoint** origin) = 0;                           // 16
  virtual HRESULT put_Origin(IPoint* origin) = 0;                            // 17
  // The unit direction.
  virtual HRESULT QueryVector(IVector3D* vector) = 0;                        // 18
  virtual HRESULT get_Vector(IVector3D** vector) = 0;                        // 19
  virtual HRESULT put_Vector(IVector3D* vector) = 0;                         // 20
  virtual HRESULT QueryPointAtDistance(double distance, IPoint* point) = 0;  // 21
  virtual HRESULT GetPointAtDistance(double distance, IPoint** point) = 0;   // 22
  virtual HRESULT Intersects(IGeometry* other, VARIANT_BOOL* intersects) = 0;  // 23
  // The hit nearest to the origin.
  virtual HRESULT QueryFirstIntersection(IGeometry* other, IPoint* point) = 0;  // 24
  // Every hit, in order along the ray.
  virtual HRESULT Intersect(IGeometry* other, IPointCollection* points) = 0;  // 25
  virtual HRESULT GetEnumIntersect(IGeometry* other, IEnumIntersection** intersections) = 0;  // 26
};

VX_INTERFACE_IID(IRay, IID_IRay);

struct IRay2 : public IRay {
  // Where the ray meets the plane normal . p = d; S_FALSE when it does not.
  virtual HRESULT QueryPlaneIntersection(WKSPointZ* normal, double d, IPoint* point) = 0;  // 27
};

VX_INTERFACE_IID(IRay2, IID_IRay2);
