// The trapezoidal dicer. The edges never split: at every scan position the active edges are
// ordered afresh (exact rational comparisons of their y there), and a crossing of two
// neighbours ends the slab at the crossing's rounded x, so the order is right again at the
// next position. Two edges that stay neighbouring partners across positions keep one open
// trapezoid, which is only written when the pairing changes or an edge ends.
#include "geometry/polycurves/PolygonDicer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "vexa/platform/windows.h"

namespace KOVA {

namespace {

constexpr int32_t c_opPolygonParts = 1, c_opPoints = 2, c_opRing = 3, c_opPolygonBegin = 4, c_opPolygonEnd = 5,
                  c_opMoveTo = 11, c_opEnd = 13, c_opTrapezoids = 14;

int32_t Word(const BYTE* at) {
  int32_t v = 0;
  std::memcpy(&v, at, 4);
  return v;
}

void Put(BYTE* at, int32_t v) { std::memcpy(at, &v, 4); }

int32_t Saturated(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

PolygonDicer::~PolygonDicer() = default;

int64_t PolygonDicer::ABoverC(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const bool negative = a != 0 && b != 0 && ((a < 0) != (b < 0)) != (c < 0);
  const unsigned __int128 ab = static_cast<unsigned __int128>(a < 0 ? -static_cast<__int128>(a) : a) *
                               static_cast<unsigned __int128>(b < 0 ? -static_cast<__int128>(b) : b);
  const unsigned __int128 cc = static_cast<unsigned __int128>(c < 0 ? -static_cast<__int128>(c) : c);
  const unsigned __int128 q = (2 * ab + cc) / (2 * cc);  // rounded half up on the magnitude
  const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<int32_t>::max()) + 1;
  const int64_t magnitude = static_cast<int64_t>(q > limit ? limit : q);
  return Saturated(negative ? -magnitude : magnitude);
}

int PolygonDicer::QuadCmp(int64_t a, int64_t b, int64_t c, int64_t d) {
  const __int128 left = static_cast<__int128>(a) * b, right = static_cast<__int128>(c) * d;
  return left < right ? 0 : (left == right ? 1 : 2);
}

// ---- Reading the list --------------------------------------------------------------------------

void PolygonDicer::AddRing(const BYTE* points, int32_t count) {
  if (count < 2) return;
  for (int32_t i = 0; i < count; ++i) {
    const BYTE* a = points + 8 * static_cast<size_t>(i);
    const BYTE* b = points + 8 * static_cast<size_t>(i + 1 < count ? i + 1 : 0);
    const int32_t ax = Word(a), ay = Word(a + 4), bx = Word(b), by = Word(b + 4);
    if (ax == bx) continue;  // parallel to the scan: it bounds no slab
    Edge e;
    if (ax < bx) {
      e.lowerX = ax, e.lowerY = ay, e.upperX = bx, e.upperY = by;
    } else {
      e.lowerX = bx, e.lowerY = by, e.upperX = ax, e.upperY = ay;
    }
    e.order = static_cast<int32_t>(m_edges.size());
    m_edges.push_back(e);
  }
}

bool PolygonDicer::ReadRings(const BYTE* list, LONG size) {
  // Every count is checked against the bytes left before anything it names is read.
  LONGLONG at = 0;
  auto left = [&] { return static_cast<LONGLONG>(size) - at; };
  while (true) {
    if (left() < 4) return false;
    const int32_t type = Word(list + at);
    switch (type) {
      case c_opEnd:
        return true;
      case c_opPolygonBegin:
      case c_opPolygonEnd:
        at += 4;
        break;
      case c_opMoveTo:
        if (left() < 12) return false;
        at += 12;
        break;
      case c_opPoints:
      case c_opRing: {
        if (left() < 8) return false;
        const int32_t count = Word(list + at + 4);
        if (count < 0 || left() - 8 < 8 * static_cast<LONGLONG>(count)) return false;
        m_points += count;
        AddRing(list + at + 8, count);
        at += 8 + 8 * static_cast<LONGLONG>(count);
        break;
      }
      case c_opPolygonParts: {
        if (left() < 12) return false;
        const int32_t parts = Word(list + at + 4), points = Word(list + at + 8);
        if (parts < 0 || points < 0 || left() - 12 < 4 * static_cast<LONGLONG>(parts) + 8 * static_cast<LONGLONG>(points))
          return false;
        const BYTE* counts = list + at + 12;
        const BYTE* xy = counts + 4 * static_cast<size_t>(parts);
        LONGLONG used = 0;
        for (int32_t i = 0; i < parts; ++i) {
          const int32_t count = Word(counts + 4 * static_cast<size_t>(i));
          if (count < 0 || used + count > points) return false;
          AddRing(xy + 8 * used, count);
          used += count;
        }
        if (used != points) return false;
        m_points += points;
        at += 12 + 4 * static_cast<LONGLONG>(parts) + 8 * static_cast<LONGLONG>(points);
        break;
      }
      default:
        return false;  // curves and anything else are drawn as they are
    }
  }
}

// ---- Output ------------------------------------------------------------------------------------

void PolygonDicer::StartOutput(BYTE* buffer, LONG capacity) {
  m_out = buffer;
  m_outCapacity = capacity;
  m_owned = false;
  std::memset(m_out, 0, static_cast<size_t>(capacity));
  std::memset(m_out + capacity - c_GuardBytes, 0xFF, c_GuardBytes);
  Put(m_out, c_opTrapezoids);
  Put(m_out + 4, 0);
  m_written = 8;
}

bool PolygonDicer::Grow() {
  const LONGLONG wanted = std::max<LONGLONG>(m_written + m_written / 2, static_cast<LONGLONG>(m_written) + c_MinimumGrowth);
  if (wanted > std::numeric_limits<LONG>::max()) return false;
  BYTE* grown = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<size_t>(wanted)));
  if (!grown) return false;
  const LONG capacity = static_cast<LONG>(wanted);
  std::memset(grown, 0, static_cast<size_t>(capacity));
  std::memset(grown + capacity - c_GuardBytes, 0xFF, c_GuardBytes);
  std::memcpy(grown, m_out, static_cast<size_t>(m_written));
  if (m_owned) CoTaskMemFree(m_out);
  m_out = grown;
  m_outCapacity = capacity;
  m_owned = true;
  return true;
}

bool PolygonDicer::Emit(const int32_t (&xy)[8]) {
  if (m_written + 32 > m_outCapacity - c_GuardBytes && !Grow()) {
    m_failed = true;
    return false;
  }
  std::memcpy(m_out + m_written, xy, 32);
  m_written += 32;
  Put(m_out + 4, ++m_count);
  return true;
}

// ---- The scan ----------------------------------------------------------------------------------

int32_t PolygonDicer::YAt(const Edge& e, int64_t x) {
  if (x <= e.lowerX || e.lowerY == e.upperY) return e.lowerY;
  if (x >= e.upperX) return e.upperY;
  return Saturated(e.lowerY + ABoverC(x - e.lowerX, static_cast<int64_t>(e.upperY) - e.lowerY,
                                      static_cast<int64_t>(e.upperX) - e.lowerX));
}

int PolygonDicer::CompareAt(const Edge& e, const Edge& f, int64_t x) {
  // y = (lowerY dx + (x - lowerX) dy) / dx with dx > 0; cross-multiplied in 128 bits.
  const int64_t dxe = static_cast<int64_t>(e.upperX) - e.lowerX, dxf = static_cast<int64_t>(f.upperX) - f.lowerX;
  const __int128 ne = static_cast<__int128>(e.lowerY) * dxe + static_cast<__int128>(x - e.lowerX) * (static_cast<int64_t>(e.upperY) - e.lowerY);
  const __int128 nf = static_cast<__int128>(f.lowerY) * dxf + static_cast<__int128>(x - f.lowerX) * (static_cast<int64_t>(f.upperY) - f.lowerY);
  const __int128 l = ne * dxf, r = nf * dxe;
  return l < r ? -1 : (l > r ? 1 : 0);
}

bool PolygonDicer::Below(const Edge& a, const Edge& b, int64_t x) const {
  // A total order: y at x, then the slope (the lower one just right of x), then ring order.
  if (int c = CompareAt(a, b, x); c != 0) return c < 0;
  const int s = QuadCmp(static_cast<int64_t>(a.upperY) - a.lowerY, static_cast<int64_t>(b.upperX) - b.lowerX,
                        static_cast<int64_t>(b.upperY) - b.lowerY, static_cast<int64_t>(a.upperX) - a.lowerX);
  if (s != 1) return s == 0;
  return a.order < b.order;
}

bool PolygonDicer::Trapezoid(const Edge& a, const Edge& b, int32_t x0, int32_t x1) {
  if (x0 == x1) return true;
  if (a.lowerY == a.upperY && b.lowerY == b.upperY) {
    const int32_t low = std::min(a.lowerY, b.lowerY), high = std::max(a.lowerY, b.lowerY);
    const int32_t rect[8] = {x0, low, x1, low, x1, high, x0, high};
    return Emit(rect);
  }
  const int32_t a0 = YAt(a, x0), b0 = YAt(b, x0), a1 = YAt(a, x1), b1 = YAt(b, x1);
  const int32_t piece[8] = {x0, std::min(a0, b0), x0, std::max(a0, b0), x1, std::max(a1, b1), x1, std::min(a1, b1)};
  return Emit(piece);
}

void PolygonDicer::Open(int32_t lower, int32_t upper, int32_t x) {
  Edge& l = m_edges[static_cast<size_t>(lower)];
  Edge& u = m_edges[static_cast<size_t>(upper)];
  l.partner = upper, u.partner = lower;
  l.startX = u.startX = x;
  l.lowerOfPair = true, u.lowerOfPair = false;
}

bool PolygonDicer::Close(int32_t e, int32_t x) {
  Edge& a = m_edges[static_cast<size_t>(e)];
  if (a.partner < 0) return true;
  Edge& b = m_edges[static_cast<size_t>(a.partner)];
  const bool ok = Trapezoid(a, b, a.startX, x);
  a.partner = b.partner = -1;
  return ok;
}

int32_t PolygonDicer::Scan() {
  const size_t count = m_edges.size();
  if (count == 0) return 1;
  // One edge slot per point and a sixteenth more for crossings, at least 2048 in all: the
  // crossings beyond that end the scan early, as do more than the active capacity at once.
  const LONGLONG edgeCapacity = std::max<LONGLONG>(m_points + m_points / 16, 2048);
  LONGLONG crossingsLeft = edgeCapacity - static_cast<LONGLONG>(count);
  const size_t activeCapacity = static_cast<size_t>(std::max<LONGLONG>(m_points / 8, 256));
  std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) {
    return a.lowerX != b.lowerX ? a.lowerX < b.lowerX : a.order < b.order;
  });
  std::vector<int32_t> active;
  active.reserve(activeCapacity);
  size_t next = 0;
  int64_t x = m_edges[0].lowerX;
  int32_t result = 1;
  while (next < count || !active.empty()) {
    // Edges ending here close their trapezoids and leave.
    size_t kept = 0;
    for (int32_t e : active) {
      if (m_edges[static_cast<size_t>(e)].upperX <= x) {
        if (!Close(e, static_cast<int32_t>(x))) return -1;
      } else {
        active[kept++] = e;
      }
    }
    active.resize(kept);
    while (next < count && m_edges[next].lowerX <= x) {
      if (active.size() + 1 >= activeCapacity) {
        result = 1;
        goto stop;
      }
      active.push_back(static_cast<int32_t>(next++));
    }
    if (active.empty()) {
      if (next < count) x = m_edges[next].lowerX;
      continue;
    }
    std::sort(active.begin(), active.end(), [&](int32_t a, int32_t b) {
      return Below(m_edges[static_cast<size_t>(a)], m_edges[static_cast<size_t>(b)], x);
    });
    int64_t nextX = next < count ? m_edges[next].lowerX : std::numeric_limits<int64_t>::max();
    for (int32_t e : active) nextX = std::min<int64_t>(nextX, m_edges[static_cast<size_t>(e)].upperX);
    // The first crossing of neighbours before nextX ends the slab there.
    int64_t slabEnd = nextX;
    for (size_t i = 0; i + 1 < active.size(); ++i) {
      const Edge& a = m_edges[static_cast<size_t>(active[i])];
      const Edge& b = m_edges[static_cast<size_t>(active[i + 1])];
      if (CompareAt(a, b, nextX) <= 0) continue;
      const long double sa = static_cast<long double>(a.upperY - static_cast<int64_t>(a.lowerY)) / (a.upperX - static_cast<int64_t>(a.lowerX));
      const long double sb = static_cast<long double>(b.upperY - static_cast<int64_t>(b.lowerY)) / (b.upperX - static_cast<int64_t>(b.lowerX));
      const long double cx = (static_cast<long double>(b.lowerY) - a.lowerY + a.lowerX * sa - b.lowerX * sb) / (sa - sb);
      const long double rounded = std::round(cx);
      const int64_t at = std::isfinite(rounded) ? static_cast<int64_t>(std::clamp<long double>(rounded, x + 1, nextX)) : nextX;
      slabEnd = std::min(slabEnd, at);
    }
    if (slabEnd < nextX && --crossingsLeft < 0) {
      result = 1;
      goto stop;
    }
    // Even-odd: first with second, third with fourth. A pair that goes on keeps its trapezoid.
    for (size_t i = 0; i < active.size(); i += 2) {
      const int32_t lower = active[i];
      if (i + 1 == active.size()) {
        if (!Close(lower, static_cast<int32_t>(x))) return -1;
        break;
      }
      const int32_t upper = active[i + 1];
      const Edge& l = m_edges[static_cast<size_t>(lower)];
      if (l.partner == upper && l.lowerOfPair) continue;
      if (!Close(lower, static_cast<int32_t>(x)) || !Close(upper, static_cast<int32_t>(x))) return -1;
      Open(lower, upper, static_cast<int32_t>(x));
    }
    x = slabEnd;
  }
  return 1;
stop:
  for (int32_t e : active)
    if (!Close(e, static_cast<int32_t>(x))) return -1;
  return result;
}

int32_t PolygonDicer::Dice(BYTE** buffer, LONG capacity, LONG size, LONG* outSize) {
  if (!buffer || !*buffer || !outSize || size < 0 || capacity < size) {
    if (outSize) *outSize = size;
    return 0;
  }
  *outSize = size;
  m_edges.clear();
  m_points = 0;
  m_count = 0;
  m_failed = false;
  bool read = false;
  try {
    read = ReadRings(*buffer, size);
  } catch (const std::bad_alloc&) {
    // No room for the edges: an empty list stands for the polygon.
    m_edges.clear();
    m_edges.shrink_to_fit();
    read = true;
    m_failed = true;
  }
  if (!read) return 0;
  int32_t result = -1;
  if (capacity - c_GuardBytes >= 8 + 32) {
    StartOutput(*buffer, capacity);
  } else {
    // Too small to hold a trapezoid under the guard: the list starts in a block of its own.
    m_out = *buffer;
    m_written = 0;
    m_owned = false;
    if (!Grow()) return -1;  // nothing written: the caller's list stands
    StartOutput(m_out, m_outCapacity);
    m_owned = true;
  }
  if (!m_failed) {
    try {
      result = Scan();
    } catch (const std::bad_alloc&) {
      result = -1;
    }
  }
  if (m_failed) result = -1;
  Put(m_out + m_written, c_opEnd);
  m_written += 4;
  *buffer = m_out;
  *outSize = m_written;
  return result;
}

}  // namespace KOVA
