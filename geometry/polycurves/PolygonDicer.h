// The trapezoidal dicer: replaces the polygon records of a drawing buffer by trapezoids, so a
// filled polygon too large for the device is drawn as many small convex pieces. A scan along x
// in integer device coordinates: every trapezoid has two sides parallel to the y axis (at two
// scan positions) and two on polygon edges; the region is the even-odd one of all rings, each
// taken as closed.
//
// Output (over the caller's buffer): word 14, the trapezoid count, the trapezoids (four device
// points each: (x0, yLow0), (x0, yHigh0), (x1, yHigh1), (x1, yLow1); one between two edges
// parallel to the x axis is written as the rectangle (x0, yLow), (x1, yLow), (x1, yHigh),
// (x0, yHigh)), then the end word 13.
#pragma once

#include <cstdint>
#include <vector>

#include "vexa/platform/windows.h"

namespace KOVA {

class PolygonDicer {
 public:
  // The last bytes of the output buffer held back: the end word always fits, and growth starts
  // before a trapezoid would reach them.
  static constexpr LONG c_GuardBytes = 256;
  // A new output buffer holds at least this much beyond the bytes written.
  static constexpr LONG c_MinimumGrowth = 320;

  PolygonDicer() = default;
  ~PolygonDicer();
  PolygonDicer(const PolygonDicer&) = delete;
  PolygonDicer& operator=(const PolygonDicer&) = delete;

  // Replaces the display list in *buffer (size bytes used of capacity) by its trapezoid list;
  // *outSize receives the list's bytes, end word included. Answers:
  //   1  diced (the scan may have stopped early at its edge or active-list limits: what it
  //      emitted stands);
  //   0  the list holds a record the dicer does not read (curves, unknown or malformed
  //      records): *buffer is unchanged and *outSize = size;
  //  -1  memory ran out: the list emitted so far is ended and handed back.
  // When the list outgrows *buffer it moves to a CoTaskMemAlloc'd block that replaces *buffer
  // (the caller frees that one; its own buffer is never freed here).
  int32_t Dice(BYTE** buffer, LONG capacity, LONG size, LONG* outSize);

  // a * b / c rounded half away from zero, exact; 0 when c is 0; saturated to 32 bits.
  static int64_t ABoverC(int64_t a, int64_t b, int64_t c);
  // a * b against c * d, exact: 0 less, 1 equal, 2 greater.
  static int QuadCmp(int64_t a, int64_t b, int64_t c, int64_t d);

  struct Edge {
    int32_t lowerX, lowerY;  // the end with the smaller x
    int32_t upperX, upperY;
    int32_t order;           // position in the rings: the last tie break
    int32_t partner = -1;    // the edge bounding the same open trapezoid
    int32_t startX = 0;      // where that trapezoid began
    bool lowerOfPair = false;
  };

 private:
  bool ReadRings(const BYTE* list, LONG size);
  void AddRing(const BYTE* points, int32_t count);
  int32_t Scan();
  // Whether a runs below b just right of scan position x.
  bool Below(const Edge& a, const Edge& b, int64_t x) const;
  // y of e at x, against y of f at x: -1, 0, 1.
  static int CompareAt(const Edge& e, const Edge& f, int64_t x);
  static int32_t YAt(const Edge& e, int64_t x);
  void Open(int32_t lower, int32_t upper, int32_t x);
  // Emits the open trapezoid of e and its partner up to x and clears both.
  bool Close(int32_t e, int32_t x);
  bool Trapezoid(const Edge& a, const Edge& b, int32_t x0, int32_t x1);
  bool Emit(const int32_t (&xy)[8]);
  bool Grow();
  void StartOutput(BYTE* buffer, LONG capacity);

  std::vector<Edge> m_edges;
  LONG m_points = 0;
  BYTE* m_out = nullptr;
  LONG m_outCapacity = 0;
  LONG m_written = 0;
  int32_t m_count = 0;
  bool m_owned = false;  // m_out is the dicer's
  bool m_failed = false;
};

}  // namespace KOVA
