// The elliptic arc's own interfaces: IEllipticArc (center, ends, rotation, axis ratio, angles
// and orientation, and the ways to set them) and IConstructEllipticArc (the arc from an
// envelope, through up to five points, as a quarter ellipse, or between two points inside an
// envelope).
//
// Angles are polar angles in radians. Where an operation takes `ellipseStd`, a true value
// means standard position: end points relative to the center with the major axis along +X,
// angles measured from the major axis; false means the map frame (angles from +X). The center
// is always in the map frame. The rotation is the direction of the major axis, counter-
// clockwise from +X, in [0, 2pi); the ratio is semi-minor / semi-major, in [0, 1]. The central
// angle is signed: positive for a counter-clockwise arc, magnitude at most 2pi. A "line arc"
// has a semi-minor axis within the XY tolerance, a "point arc" a semi-major axis within it.
#pragma once

#include "vexa/circulararc.h"
#include "vexa/segments.h"

// {CC7B4978-DA54-46BF-878F-C3CC8C19D63A}
VX_DEFINE_GUID(IID_IEllipticArc, 0xCC7B4978, 0xDA54, 0x46BF, 0x87, 0x8F, 0xC3, 0xCC, 0x8C, 0x19, 0xD6, 0x3A);
// {A4E8D62E-08CC-44D8-9D0A-D0E859FCBC49}
VX_DEFINE_GUID(IID_IConstructEllipticArc, 0xA4E8D62E, 0x08CC, 0x44D8, 0x9D, 0x0A, 0xD0, 0xE8, 0x59, 0xFC, 0xBC,
               0x49);

// A piece of an ellipse between two ends.
struct IEllipticArc : public ICurve {
  // Every argument may be null. The ends carry their Z, M and ID.
  virtual HRESULT QueryCoords(VARIANT_BOOL ellipseStd, IPoint* center, IPoint* from, IPoint* to, double* rotation,
                              double* minorMajorRatio, VARIANT_BOOL* isCCW, VARIANT_BOOL* isMinor) = 0;  // 29
  // Fails with VX_E_BAD_VALUE and leaves the arc empty when the ends do not lie on the ellipse
  // given by center, rotation and ratio.
  virtual HRESULT PutCoords(VARIANT_BOOL ellipseStd, IPoint* center, IPoint* from, IPoint* to, double rotation,
                            double minorMajorRatio, kovaArcOrientation orientation) = 0;  // 30
  // The center, the start's angle, the signed central angle, rotation, semi-major axis and ratio.
  virtual HRESULT QueryCoordsByAngle(VARIANT_BOOL ellipseStd, IPoint* center, double* fromAngle,
                                     double* centralAngle, double* rotation, double* semiMajor,
                                     double* minorMajorRatio) = 0;  // 31
  // The arc of the given ellipse from fromAngle over centralAngle.
  virtual HRESULT PutCoordsByAngle(VARIANT_BOOL ellipseStd, IPoint* center, double fromAngle, double centralAngle,
                                   double rotation, double semiMajor, double minorMajorRatio) = 0;  // 32
  // A new point at the center; the caller releases it.
  virtual HRESULT get_CenterPoint(IPoint** center) = 0;                                          // 33
  // Copies the center into the caller's point.
  virtual HRESULT QueryCenterPoint(IPoint* center) = 0;                                          // 34
  // The semi-major and semi-minor axes and their ratio.
  virtual HRESULT GetAxes(double* semiMajor, double* semiMinor, double* minorMajorRatio) = 0;   // 35
  // New axes about the same center and rotation; both ends keep their parameters.
  virtual HRESULT PutAxes(double semiMajor, double minorMajorRatio) = 0;                         // 36
  // The start's angle, (-pi, pi].
  virtual HRESULT get_FromAngle(VARIANT_BOOL ellipseStd, double* angle) = 0;                     // 37
  // Moves the start to angle on the ellipse.
  virtual HRESULT put_FromAngle(VARIANT_BOOL ellipseStd, double angle) = 0;                      // 38
  // The end's angle, (-pi, pi].
  virtual HRESULT get_ToAngle(VARIANT_BOOL ellipseStd, double* angle) = 0;                       // 39
  // Moves the end to angle on the ellipse.
  virtual HRESULT put_ToAngle(VARIANT_BOOL ellipseStd, double angle) = 0;                        // 40
  // The signed central angle.
  virtual HRESULT get_CentralAngle(double* angle) = 0;                                           // 41
  // The sign is ignored: the arc keeps its orientation.
  virtual HRESULT put_CentralAngle(double angle) = 0;                                            // 42
  // Whether the arc is a point arc.
  virtual HRESULT get_IsPoint(VARIANT_BOOL* isPoint) = 0;                                        // 43
  // Whether the arc is a line arc.
  virtual HRESULT get_IsLine(VARIANT_BOOL* isLine) = 0;                                          // 44
  // Whether the arc turns counter-clockwise.
  virtual HRESULT get_IsCounterClockwise(VARIANT_BOOL* isCCW) = 0;                               // 45
  // Sets the turning direction between the same ends.
  virtual HRESULT put_IsCounterClockwise(VARIANT_BOOL isCCW) = 0;                                // 46
  // Whether the arc is at most half the ellipse.
  virtual HRESULT get_IsMinor(VARIANT_BOOL* isMinor) = 0;                                        // 47
  // Chooses the shorter or longer arc between the same ends.
  virtual HRESULT put_IsMinor(VARIANT_BOOL isMinor) = 0;                                         // 48
  // The other part of the ellipse between the same ends, run the other way.
  virtual HRESULT Complement() = 0;                                                              // 49
  // Whether the ellipse is a circle (ratio 1).
  virtual HRESULT get_IsCircular(VARIANT_BOOL* isCircular) = 0;                                  // 50
};

// Constructs the elliptic arc; each method replaces its geometry.
struct IConstructEllipticArc : public IUnknown {
  // The full clockwise ellipse inscribed in the envelope, from and to the middle of its top.
  virtual HRESULT ConstructEnvelope(IEnvelope* envelope) = 0;  // 3
  // The arc through the given points (nulls are skipped; a repeated first point closes it).
  // S_FALSE when the arc misses a given point.
  virtual HRESULT ConstructUpToFivePoints(IPoint* p1, IPoint* p2, IPoint* p3, IPoint* p4, IPoint* p5) = 0;  // 4
  // A quarter of the axis-parallel ellipse whose semi-axes are the ends' differences.
  virtual HRESULT ConstructQuarterEllipse(IPoint* from, IPoint* to, VARIANT_BOOL isCCW) = 0;  // 5
  // The arc between the points on the axis-parallel ellipse centred in the envelope; a quarter
  // ellipse when the points do not fit one.
  virtual HRESULT ConstructTwoPointsEnvelope(IPoint* from, IPoint* to, IEnvelope* envelope,
                                             kovaArcOrientation orientation) = 0;  // 6
};

VX_INTERFACE_IID(IEllipticArc, IID_IEllipticArc);
VX_INTERFACE_IID(IConstructEllipticArc, IID_IConstructEllipticArc);
