// Drawing records: the integer device form a geometry hands to a drawing surface. A record is
// a sequence of little-endian 32-bit words; coordinates saturate at the 32-bit range instead
// of wrapping. Writers write exactly the size they name into a buffer the caller has checked.
#pragma once

#include <cstdint>

#include "obcore/wks.h"
#include "vexa/platform/windows.h"
#include "vexa/transformation.h"

namespace KOVA::Drawing {

// Record words.
inline constexpr int32_t c_opRectangle = 9;
inline constexpr int32_t c_opPolyPoints = 12;
inline constexpr int32_t c_opEnd = 13;
// Polycurve records: the compact forms (part count, point count, the part point counts, the
// points) of straight polylines and polygons; runs of points, a straight ring of a curved
// polygon, the brackets of a curved polygon, the curve records the segments write (arcs 6 and
// 7, Bezier curves 8, a count and the points), move-to, and the dicer's trapezoid list (count,
// four points each).
inline constexpr int32_t c_opPolylineParts = 0;
inline constexpr int32_t c_opPolygonParts = 1;
inline constexpr int32_t c_opPoints = 2;
inline constexpr int32_t c_opRing = 3;
inline constexpr int32_t c_opPolygonBegin = 4;
inline constexpr int32_t c_opPolygonEnd = 5;
inline constexpr int32_t c_opArcClockwise = 6;
inline constexpr int32_t c_opArcCounterClockwise = 7;
inline constexpr int32_t c_opBezier = 8;
inline constexpr int32_t c_opMoveTo = 11;
inline constexpr int32_t c_opTrapezoids = 14;

// Sizes in bytes: a bare coordinate pair, the end word alone, a rectangle with its end word,
// and a point list of n pairs with its count and end word.
inline constexpr LONG c_pointSize = 8;
inline constexpr LONG c_endSize = 4;
inline constexpr LONG c_rectangleSize = 24;
inline constexpr LONGLONG PolyPointsSize(LONG n) { return 12 + 8 * static_cast<LONGLONG>(n); }

// Every export reads the caller's capacity from *size and answers the bytes written there; a
// record of need bytes is written only when it fits, so a short buffer is never overrun. A
// capacity is a LONG, so a record that fits also has a LONG size.
inline constexpr bool Fits(LONG capacity, LONGLONG need) { return need >= 0 && need <= capacity; }

// A coordinate truncated toward zero, or rounded half away from zero; both saturate.
int32_t Truncated(double c);
int32_t Rounded(double c);

// The pair (x, y) truncated.
void WritePoint(BYTE* out, double x, double y);
void WriteEnd(BYTE* out);
// The rectangle word, the truncated corners (min x, min y, max x, max y) and the end word.
void WriteRectangle(BYTE* out, const WKSEnvelope& box);
// The point-list word, the count, n rounded pairs and the end word; pointAt(i) gives pair i.
template <class PointAt>
void WritePolyPoints(BYTE* out, LONG n, PointAt pointAt);

// With the caller's transformation the device coordinates are its own: n points (x, y pairs
// of xy) go through its TransformPointsFI (forward) into device (2n words), which starts
// zeroed. Its failure is passed on; the caller then writes nothing.
HRESULT TransformToDevice(ITransformation* transformation, LONG n, double* xy, LONG* device);
// Writers of device coordinates as they are: the pair xy[0], xy[1]; the rectangle over two
// corners given in any order (the smaller and larger X and Y are written); the point list of n
// pairs.
void WriteDevicePoint(BYTE* out, const LONG* xy);
void WriteDeviceRectangle(BYTE* out, const LONG* corners);
void WriteDevicePolyPoints(BYTE* out, LONG n, const LONG* xy);

// ---- inline --------------------------------------------------------------------------------

void WriteWord(BYTE*& out, int32_t word);

template <class PointAt>
void WritePolyPoints(BYTE* out, LONG n, PointAt pointAt) {
  WriteWord(out, c_opPolyPoints);
  WriteWord(out, n);
  for (LONG i = 0; i < n; ++i) {
    WKSPoint p = pointAt(i);
    WriteWord(out, Rounded(p.X));
    WriteWord(out, Rounded(p.Y));
  }
  WriteWord(out, c_opEnd);
}

}  // namespace KOVA::Drawing
