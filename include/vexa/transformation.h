// The transformation interface that geometries are transformed and drawn through.
//
// Points travel as x, y pairs (count pairs), measures as single values (count values). In each
// name the first letter is the input's type and the second the output's: F a double, I a
// 32-bit integer (device coordinates). Direction kovaTransformForward applies the
// transformation; any other value applies its reverse. Input and output may be the same array.
#pragma once

#include "vexa/geometry.h"
#include "vexa/iids.h"
#include "vexa/platform/windows.h"

struct ITransformation : public IUnknown {
  // Transforms count measures (lengths) between doubles.
  virtual HRESULT TransformMeasuresFF(kovaTransformDirection direction, LONG count, double* in, double* out) = 0;  // 3
  // Transforms count measures from doubles to device integers.
  virtual HRESULT TransformMeasuresFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) = 0;    // 4
  // Transforms count measures from device integers to doubles.
  virtual HRESULT TransformMeasuresIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) = 0;    // 5
  // Transforms count measures between device integers.
  virtual HRESULT TransformMeasuresII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) = 0;      // 6
  // Transforms count x,y pairs between doubles.
  virtual HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) = 0;    // 7
  // Transforms count x,y pairs from doubles to device integers.
  virtual HRESULT TransformPointsFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) = 0;      // 8
  // Transforms count x,y pairs from device integers to doubles.
  virtual HRESULT TransformPointsIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) = 0;      // 9
  // Transforms count x,y pairs between device integers.
  virtual HRESULT TransformPointsII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) = 0;        // 10
};

VX_INTERFACE_IID(ITransformation, IID_ITransformation);

// A transformation of 3D space. Transform maps count (X, Y, Z) records forward; input and
// output may be the same array. Its objects also answer ITransformation, whose point forms
// then read and write (X, Y, Z) triples and take a direction.
struct ITransformation3D : public IUnknown {
  // Back to the identity.
  virtual HRESULT Reset() = 0;                                               // 3
  // Appends a move by v.
  virtual HRESULT Translate(IVector3D* v) = 0;                               // 4
  // Appends a scaling about the origin.
  virtual HRESULT Scale(double sx, double sy, double sz) = 0;                // 5
  // Appends a rotation by angle (radians) about axis through the origin.
  virtual HRESULT Rotate(double angle, IVector3D* axis) = 0;                 // 6
  // Applies other after this transformation.
  virtual HRESULT PostMultiply(ITransformation3D* other) = 0;                // 7
  // Applies other before this transformation.
  virtual HRESULT PreMultiply(ITransformation3D* other) = 0;                 // 8
  // Maps count (X, Y, Z) records.
  virtual HRESULT Transform(LONG count, WKSPointZ* in, WKSPointZ* out) = 0;  // 9
};

VX_INTERFACE_IID(ITransformation3D, IID_ITransformation3D);
