// The circular arc's own interfaces: ICircularArc (center, radius, angles, orientation and the
// ways to set them) and IConstructCircularArc / IConstructCircularArc2 (the arc built from the
// measures a draughtsman knows, from a tangent segment, from a bearing, or as a fillet).
//
// Angles are radians counter-clockwise from +X. The central angle is signed: positive for a
// counter-clockwise arc. A "line arc" is the straight segment between the ends (infinite
// radius); queries of center, radius or angles on it answer the success code 0x00040201 and
// leave their outputs as documented (NaN or an empty point). A "point arc" has radius 0 and
// keeps its angles.
#pragma once

#include "vexa/segments.h"

// {D7AE8011-93D4-4FA7-8815-E77E7ECA4922}
VX_DEFINE_GUID(IID_ICircularArc, 0xD7AE8011, 0x93D4, 0x4FA7, 0x88, 0x15, 0xE7, 0x7E, 0x7E, 0xCA, 0x49, 0x22);
// {0680FAA4-433B-4588-882B-625C38DB999A}
VX_DEFINE_GUID(IID_IConstructCircularArc, 0x0680FAA4, 0x433B, 0x4588, 0x88, 0x2B, 0x62, 0x5C, 0x38, 0xDB, 0x99,
               0x9A);
// {34D583AD-ED29-4ABE-A58C-5FD0A66E6F6F}
VX_DEFINE_GUID(IID_IConstructCircularArc2, 0x34D583AD, 0xED29, 0x4ABE, 0xA5, 0x8C, 0x5F, 0xD0, 0xA6, 0x6E, 0x6F,
               0x6F);

// The orientation request of ICircularArc::PutCoords.
enum kovaArcOrientation {
  kovaArcClockwise = 0,
  kovaArcCounterClockwise = 1,
  kovaArcMinor = 2,  // the shorter arc between the ends, either direction
  kovaArcMajor = 3,  // the longer arc between the ends
};

// A piece of a circle between two ends.
struct ICircularArc : public ICurve {
  // The center, the ends (with their Z, M and ID) and the two orientation flags as stored;
  // every pointer may be null.
  virtual HRESULT QueryCoords(IPoint* center, IPoint* from, IPoint* to, VARIANT_BOOL* isCCW,
                              VARIANT_BOOL* isMinor) = 0;                                           // 29
  // The arc about the center (moved onto the ends' perpendicular bisector when it is not
  // equidistant) from the from point to the to point, turning as requested.
  virtual HRESULT PutCoords(IPoint* center, IPoint* from, IPoint* to, kovaArcOrientation orientation) = 0;  // 30
  // The center (into the caller's point), the angle of the start, the signed central angle and the radius.
  virtual HRESULT QueryCoordsByAngle(IPoint* center, double* fromAngle, double* centralAngle,
                                     double* radius) = 0;                                           // 31
  // The arc about center of radius from fromAngle over centralAngle (counter-clockwise when positive).
  virtual HRESULT PutCoordsByAngle(IPoint* center, double fromAngle, double centralAngle,
                                   double radius) = 0;                                              // 32
  // The radius becomes the distance from the center to the point.
  virtual HRESULT PutRadiusByPoint(IPoint* point) = 0;                 // 33
  // A new point at the center; the caller releases it.
  virtual HRESULT get_CenterPoint(IPoint** center) = 0;                // 34
  // Copies the center into the caller's point.
  virtual HRESULT QueryCenterPoint(IPoint* center) = 0;                // 35
  // The radius (NaN for a line arc).
  virtual HRESULT get_Radius(double* radius) = 0;                      // 36
  // Sets the radius about the same center, keeping the angles.
  virtual HRESULT put_Radius(double radius) = 0;                       // 37
  // The angle of the start seen from the center.
  virtual HRESULT get_FromAngle(double* angle) = 0;                    // 38
  // Moves the start to angle on the circle, keeping the end.
  virtual HRESULT put_FromAngle(double angle) = 0;                     // 39
  // The angle of the end seen from the center.
  virtual HRESULT get_ToAngle(double* angle) = 0;                      // 40
  // Moves the end to angle on the circle, keeping the start.
  virtual HRESULT put_ToAngle(double angle) = 0;                       // 41
  // The signed central angle.
  virtual HRESULT get_CentralAngle(double* angle) = 0;                 // 42
  // Sets the central angle, keeping the start and the center.
  virtual HRESULT put_CentralAngle(double angle) = 0;                  // 43
  // The distance between the chord's midpoint and the arc's (signed by orientation).
  virtual HRESULT get_ChordHeight(double* height) = 0;                 // 44
  // Reshapes the arc between the same ends to the chord height.
  virtual HRESULT put_ChordHeight(double height) = 0;                  // 45
  // Whether the arc is a line arc.
  virtual HRESULT get_IsLine(VARIANT_BOOL* isLine) = 0;                // 46
  // Whether the arc is a point arc (radius 0).
  virtual HRESULT get_IsPoint(VARIANT_BOOL* isPoint) = 0;              // 47
  // Whether the arc turns counter-clockwise.
  virtual HRESULT get_IsCounterClockwise(VARIANT_BOOL* isCCW) = 0;     // 48
  // Sets the turning direction between the same ends (the other arc of the same circle when it changes).
  virtual HRESULT put_IsCounterClockwise(VARIANT_BOOL isCCW) = 0;      // 49
  // Whether the arc is at most half the circle.
  virtual HRESULT get_IsMinor(VARIANT_BOOL* isMinor) = 0;              // 50
  // Chooses the shorter or longer arc between the same ends on the same circle.
  virtual HRESULT put_IsMinor(VARIANT_BOOL isMinor) = 0;               // 51
  // The other arc of the same circle between the same ends, traversed the other way round.
  virtual HRESULT Complement() = 0;                                    // 52
};

// Every construction overwrites the arc's geometry; attributes are not taken from the inputs.
// atStart non-zero continues the segment backwards from its start, zero forwards from its end.
struct IConstructCircularArc : public IUnknown {
  // Between two ends with the given radius, direction and minor/major choice.
  virtual HRESULT ConstructEndPointsRadius(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double radius,
                                           VARIANT_BOOL isMinor) = 0;                               // 3
  // Between two ends over the given central angle.
  virtual HRESULT ConstructEndPointsAngle(IPoint* from, IPoint* to, VARIANT_BOOL isCCW,
                                          double centralAngle) = 0;                                 // 4
  // Between two ends with the given arc length.
  virtual HRESULT ConstructEndPointsArc(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double arcLength) = 0;  // 5
  // Between two ends with the given tangent length.
  virtual HRESULT ConstructEndPointsTangent(IPoint* from, IPoint* to, VARIANT_BOOL isCCW,
                                            double tangentLength) = 0;                              // 6
  // About center from from over the given arc length.
  virtual HRESULT ConstructArcDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double arcLength) = 0;  // 7
  // About center from from with the given chord length.
  virtual HRESULT ConstructChordDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW,
                                         double chordLength) = 0;                                   // 8
  // About center from from with the given tangent length.
  virtual HRESULT ConstructTangentDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW,
                                           double tangentLength) = 0;                               // 9
  // Tangent to the segment at the chosen end, with the given radius and arc length.
  virtual HRESULT ConstructTangentRadiusArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                            double radius, double arcLength) = 0;                   // 10
  // Tangent to the segment at the chosen end, with the given radius and chord length.
  virtual HRESULT ConstructTangentRadiusChord(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                              double radius, double chordLength) = 0;               // 11
  // Tangent to the segment, with the given radius and tangent length.
  virtual HRESULT ConstructTangentRadiusTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                                double radius, double tangentLength) = 0;           // 12
  // Tangent to the segment, with the given radius and central angle.
  virtual HRESULT ConstructTangentRadiusAngle(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                              double radius, double centralAngle) = 0;              // 13
  // Tangent to the segment, with the given central angle and arc length.
  virtual HRESULT ConstructTangentAngleArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                           double centralAngle, double arcLength) = 0;              // 14
  // Tangent to the segment, with the given central angle and chord length.
  virtual HRESULT ConstructTangentAngleChord(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                             double centralAngle, double chordLength) = 0;          // 15
  // Tangent to the segment, with the given central angle and tangent length.
  virtual HRESULT ConstructTangentAngleTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                               double centralAngle, double tangentLength) = 0;      // 16
  // Tangent to the segment, with the given chord and arc lengths.
  virtual HRESULT ConstructTangentChordArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                           double chordLength, double arcLength) = 0;               // 17
  // Tangent to the segment, with the given chord and tangent lengths.
  virtual HRESULT ConstructTangentChordTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                               double chordLength, double tangentLength) = 0;       // 18
  // Tangent to the segment, with the given arc and tangent lengths.
  virtual HRESULT ConstructTangentArcTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                             double arcLength, double tangentLength) = 0;           // 19
  // bearing: the direction of the chord from the from point, radians counter-clockwise from +X.
  // From from along the chord bearing, with the given radius and central angle.
  virtual HRESULT ConstructBearingRadiusAngle(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                              double centralAngle) = 0;                             // 20
  // From from along the chord bearing, with the given radius and arc length.
  virtual HRESULT ConstructBearingRadiusArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                            double arcLength) = 0;                                  // 21
  // From from along the chord bearing, with the given radius and chord length, minor or major.
  virtual HRESULT ConstructBearingRadiusChord(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                              double chordLength, VARIANT_BOOL isMinor) = 0;        // 22
  // From from along the chord bearing, with the given radius and tangent length.
  virtual HRESULT ConstructBearingRadiusTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                                double tangentLength) = 0;                          // 23
  // From from along the chord bearing, with the given central angle and arc length.
  virtual HRESULT ConstructBearingAngleArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double centralAngle,
                                           double arcLength) = 0;                                   // 24
  // From from along the chord bearing, with the given central angle and chord length.
  virtual HRESULT ConstructBearingAngleChord(IPoint* from, double bearing, VARIANT_BOOL isCCW,
                                             double centralAngle, double chordLength) = 0;          // 25
  // From from along the chord bearing, with the given central angle and tangent length.
  virtual HRESULT ConstructBearingAngleTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW,
                                               double centralAngle, double tangentLength) = 0;      // 26
  // From from along the chord bearing, with the given chord and arc lengths.
  virtual HRESULT ConstructBearingChordArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double chordLength,
                                           double arcLength) = 0;                                   // 27
  // From from along the chord bearing, with the given chord and tangent lengths.
  virtual HRESULT ConstructBearingChordTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW,
                                               double chordLength, double tangentLength) = 0;       // 28
  // From from along the chord bearing, with the given arc and tangent lengths.
  virtual HRESULT ConstructBearingArcTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double arcLength,
                                             double tangentLength) = 0;                             // 29
  // keepCenter: keep the center computed from the three points even where the arc snaps.
  virtual HRESULT ConstructThreePoints(IPoint* from, IPoint* middle, IPoint* to, VARIANT_BOOL keepCenter) = 0;  // 30
  // The arc tangent to both segments that starts at the point of one nearest to from; the hint
  // (may be null) picks the corner region the fillet lies in.
  virtual HRESULT ConstructFilletPoint(ISegment* first, ISegment* second, IPoint* from, IPoint* hint) = 0;  // 31
  // The arc of the given radius tangent to both segments, in the corner hint picks; VX_E_NO_FILLET when none fits.
  virtual HRESULT ConstructFilletRadius(ISegment* first, ISegment* second, double radius, IPoint* hint) = 0;  // 32
  // The smallest and largest fillet radius whose tangent points lie on both segments; -1 for a
  // bound that does not exist.
  virtual HRESULT QueryFilletRadiusRange(ISegment* first, ISegment* second, IPoint* hint, double* minRadius,
                                         double* maxRadius) = 0;                                    // 33
  // The arc tangent to the segment at one end that passes through the point.
  virtual HRESULT ConstructTangentAndPoint(ISegment* tangent, VARIANT_BOOL atStart, IPoint* point) = 0;  // 34
  // Between two ends with the given chord height.
  virtual HRESULT ConstructEndPointsChordHeight(IPoint* from, IPoint* to, VARIANT_BOOL isCCW,
                                                double chordHeight) = 0;                            // 35
  // The full circle of radius |radius| about the center, starting and ending at its top.
  virtual HRESULT ConstructCircle(IPoint* center, double radius, VARIANT_BOOL isCCW) = 0;  // 36
};

// Adds chord constructions that choose the minor or major arc.
struct IConstructCircularArc2 : public IConstructCircularArc {
  // As ConstructChordDistance, isMinor choosing between the two arcs.
  virtual HRESULT ConstructChordDistanceEx(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double chordLength,
                                           VARIANT_BOOL isMinor) = 0;                               // 37
  // As ConstructTangentRadiusChord, isMinor choosing between the two arcs.
  virtual HRESULT ConstructTangentRadiusChordEx(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                                double radius, double chordLength,
                                                VARIANT_BOOL isMinor) = 0;                          // 38
};

VX_INTERFACE_IID(ICircularArc, IID_ICircularArc);
VX_INTERFACE_IID(IConstructCircularArc, IID_IConstructCircularArc);
VX_INTERFACE_IID(IConstructCircularArc2, IID_IConstructCircularArc2);
