#include "geometry/polycurves/core/Clip.h"

#include <algorithm>
#include <cmath>

#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA::PolyCore {

WKSPoint PointOnWindow(const WKSEnvelope& w, double d) {
  const double width = w.XMax - w.XMin, height = w.YMax - w.YMin;
  const double perimeter = 2 * (width + height);
  d = std::fmod(d, perimeter);
  if (d < 0) d += perimeter;
  if (d <= height) return {w.XMin, w.YMin + d};
  if (d <= height + width) return {w.XMin + d - height, w.YMax};
  if (d <= 2 * height + width) return {w.XMax, w.YMax - (d - height - width)};
  return {w.XMax - (d - 2 * height - width), w.YMin};
}

int WindowSideOf(const WKSEnvelope& w, double d) {
  const double width = w.XMax - w.XMin, height = w.YMax - w.YMin;
  if (d < height) return 0;
  if (d < height + width) return 1;
  if (d < 2 * height + width) return 2;
  return 3;
}

bool ProperlyInside(const WKSEnvelope& w, const WKSPoint& p) {
  return w.XMin < p.X && p.X < w.XMax && w.YMin < p.Y && p.Y < w.YMax;
}

// An inside run between two outside ones (undecided runs between count for neither) begins with
// an entering crossing and ends with a leaving one.
void KeepChanges(const WindowCrossing* ring, const RingRun* runs, size_t m, std::vector<WindowCrossing>& kept) {
  bool anyInside = false, anyOutside = false;
  for (size_t k = 0; k < m; ++k) {
    anyInside = anyInside || runs[k] == RingRun::Inside;
    anyOutside = anyOutside || runs[k] == RingRun::Outside;
  }
  if (!anyInside || !anyOutside) return;
  for (size_t k = 0; k < m; ++k) {
    if (runs[k] != RingRun::Inside) continue;
    size_t before = k, after = (k + 1) % m;
    do before = (before + m - 1) % m;
    while (runs[before] == RingRun::Undecided);
    while (runs[after] == RingRun::Undecided) after = (after + 1) % m;
    if (runs[before] == RingRun::Outside) {
      kept.push_back(ring[k]);
      kept.back().entering = true;
    }
    if (runs[after] == RingRun::Outside) {
      kept.push_back(ring[(k + 1) % m]);
      kept.back().entering = false;
    }
  }
}

void LinkAlongRings(std::vector<WindowCrossing>& crossings) {
  const size_t n = crossings.size();
  for (size_t i = 0; i < n; ++i) {
    size_t next = i + 1;
    if (next == n || crossings[next].part != crossings[i].part) {
      next = i;
      while (next > 0 && crossings[next - 1].part == crossings[i].part) --next;
    }
    crossings[i].nextInPart = next;
  }
}

bool LinkAlongWindow(std::vector<WindowCrossing>& crossings, const WKSEnvelope& w, double t,
                     const std::function<double(const WindowCrossing&, int side)>& slope) {
  const size_t n = crossings.size();
  if (n == 0) return true;
  const double perimeter = 2 * ((w.XMax - w.XMin) + (w.YMax - w.YMin));
  std::vector<size_t> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = i;
  auto before = [&](size_t ia, size_t ib) {
    const WindowCrossing& a = crossings[ia];
    const WindowCrossing& b = crossings[ib];
    if (b.windowDistance > a.windowDistance + t) return true;
    if (a.windowDistance - t > b.windowDistance) return false;
    const int side = WindowSideOf(w, a.windowDistance);
    const double sa = slope(a, side), sb = slope(b, side);
    if (sa < sb - 1e-8) return true;
    if (sa > sb + 1e-8) return false;
    return a.entering && !b.entering;
  };
  std::stable_sort(sorted.begin(), sorted.end(), before);
  crossings[sorted[n - 1]].last = true;
  for (size_t k = 0; k < n; ++k) {
    WindowCrossing& earlier = crossings[sorted[k == 0 ? n - 1 : k - 1]];
    WindowCrossing& later = crossings[sorted[k]];
    if (earlier.entering == later.entering) return false;
    earlier.nextOnWindow = sorted[k];
    const double gap = std::fabs(later.windowDistance - earlier.windowDistance);
    if (gap <= t || std::fabs(gap - perimeter) <= t) later.windowDistance = earlier.windowDistance;
  }
  return true;
}

void MarkTouches(std::vector<WindowCrossing>& crossings, std::vector<int32_t>& wholeParts) {
  const size_t n = crossings.size();
  for (size_t i = 0; i < n; ++i) {
    WindowCrossing& c = crossings[i];
    const WindowCrossing& d = crossings[c.nextOnWindow];
    if (!c.entering && d.windowDistance == c.windowDistance && d.part == c.part && d.segment == c.segment &&
        d.ratio == c.ratio) {
      c.consumed = crossings[c.nextOnWindow].consumed = true;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!crossings[i].consumed || (i > 0 && crossings[i - 1].part == crossings[i].part)) continue;
    bool all = true;
    for (size_t k = i; k < n && crossings[k].part == crossings[i].part; ++k) all = all && crossings[k].consumed;
    if (all) wholeParts.push_back(crossings[i].part);
  }
}

void WindowCornersBetween(const WKSEnvelope& w, double from, double end, double t,
                          const std::function<void(const WKSPoint&)>& corner) {
  const double width = w.XMax - w.XMin, height = w.YMax - w.YMin;
  const double perimeter = 2 * (width + height);
  const int firstSide = WindowSideOf(w, std::fmod(from, perimeter));
  double at = firstSide == 0   ? height
              : firstSide == 1 ? height + width
              : firstSide == 2 ? 2 * height + width
                               : perimeter;
  int k = firstSide + 1;
  while (at < end - t) {
    corner(WKS::Corner(w, k));
    at += (k % 2 == 1) ? width : height;
    ++k;
  }
}

namespace {

// The largest crossing count a segment kernel answers, a leading 0 and a trailing 1.
constexpr int c_LineCrossingRoom = 16;

// Where the line crosses the window's boundary, ascending, without touching pairs: two equal
// values are a touch and go together, so a run of equal values loses them in pairs and an odd
// run keeps one. Values that are not numbers are dropped.
int32_t LineWindowCrossings(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& window, bool exactWindow,
                            double* t) {
  constexpr short c_WantParameters = -1;
  LONG count = Vector2D::EnvelopeIntersection(a, b, window, c_WantParameters, t, nullptr, nullptr, exactWindow);
  if (count <= 0) return 0;
  count = std::min<LONG>(count, c_LineCrossingRoom - 2);
  double* end = std::remove_if(t, t + count, [](double v) { return std::isnan(v); });
  count = static_cast<LONG>(end - t);
  std::sort(t, end);
  constexpr double removed = -1.0;  // crossings lie in [0, 1]
  for (LONG i = 1; i < count; ++i)
    if (t[i] == t[i - 1]) t[i - 1] = t[i] = removed;
  end = std::remove_if(t, t + count, [](double v) { return !(v > removed); });
  return static_cast<int32_t>(end - t);
}

}  // namespace

void ClipLinesToWindow(const PolyView& poly, const WKSEnvelope& window, double tolerance, bool exactWindow,
                       std::vector<PartStore>& out) {
  const double t = std::isnan(tolerance) ? 0.0 : tolerance;
  WKSEnvelope inner = window, outer = window;
  WKS::Expand(inner, -t, -t);
  WKS::Expand(outer, t, t);
  bool open = false, startInside = false;
  auto add = [&](const WKSPoint& a, const WKSPoint& b) {
    if (!open) {
      out.emplace_back(0, false);
      open = true;
    }
    *out.back().AppendRecords(1) = Ends{a, b};
  };
  for (int32_t p = 0; p < poly.partCount; ++p) {
    const PartView& part = poly.parts[p];
    for (int32_t i = 0; i < part.segments; ++i) {
      const WKSPoint& from = part.From(static_cast<size_t>(i));
      const WKSPoint& to = part.To(static_cast<size_t>(i));
      if (i == 0) {
        open = false;
        startInside = WKS::ContainsPoint(inner, from);
      }
      const WKSEnvelope box{std::fmin(from.X, to.X), std::fmin(from.Y, to.Y), std::fmax(from.X, to.X),
                            std::fmax(from.Y, to.Y)};
      if (WKS::Contains(outer, box)) {
        add(from, to);
        startInside = WKS::ContainsPoint(inner, to);
      } else {
        double c[c_LineCrossingRoom];
        int32_t n = 0;
        if (startInside) c[n++] = 0.0;
        const int32_t crossings = LineWindowCrossings(from, to, window, exactWindow, c + n);
        if (crossings == 0 || c[0] > 0.0) open = false;
        if (crossings == 0) {
          startInside = false;
        } else {
          // A crossing at the start of a line that starts inside is that start again.
          if (startInside && c[1] == 0.0)
            std::copy(c + 2, c + 1 + crossings, c + 1), n += crossings - 1;
          else
            n += crossings;
          if (c[n - 1] != 1.0 && n % 2 == 1) {
            c[n++] = 1.0;
            startInside = true;
          } else {
            startInside = false;
          }
          for (int32_t k = 0; k + 1 < n; k += 2) {
            add(Vector2D::QueryPoint(from, to, 0, c[k], true), Vector2D::QueryPoint(from, to, 0, c[k + 1], true));
            // The line leaves the window there.
            if (c[k + 1] < 1.0) open = false;
          }
        }
      }
    }
    open = false;
  }
}

}  // namespace KOVA::PolyCore
