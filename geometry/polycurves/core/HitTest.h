// The nearest segment midpoint and the nearest boundary point of a part, over its view. The
// plain lines (line records, and live lines of the library's own class, whose ends the view
// holds) are measured here with the line's own arithmetic, so that they answer what their
// objects would; every other segment (a curve, another maker's segment) is measured by the
// caller's callback, on a curve record's value or through the segment's object.
//
// Each search keeps the first of equal candidates, and a first candidate exactly on the
// starting value counts, so that a radius found by an earlier search finds it again.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/polycurves/core/PolyView.h"

namespace KOVA::PolyCore {

// The acceptance rule of every search: strictly nearer, or the first candidate at the start
// value.
inline bool HitAccepts(double d, double best, bool found) { return d < best || (!found && d == best); }

// The best candidate so far, across the parts searched one after another.
struct HitBest {
  double value;  // squared distance for midpoints, distance for the boundary
  bool found = false;
  int32_t part = -1, segment = -1;
  bool right = false;  // the boundary's side, as the winning segment alone tells it
};

// The squared distance from q to the midpoint of the line from a to b; NaN for an empty line.
double LineMidpointDistance2(const WKSPoint& a, const WKSPoint& b, const WKSPoint& q);
// The distance from q to the line from a to b, and whether q lies right of it (when right is
// not null); NaN (and left) for an empty line.
double LineDistance(const WKSPoint& a, const WKSPoint& b, const WKSPoint& q, bool* right);

// Whether segment i of the view reads as a line here: not a special, or a live line of the
// library's own class.
inline bool ReadsAsLine(const SpecialView* s) { return !s || (s->kind == SegKind::Line && !s->foreign); }

// The special at segment i of a walk in ascending order (k the next special's place), or null
// for a plain line. A view without ends (another maker's part, which the caller reads through
// its objects) has none to read: every segment is then `unread`, naming its index.
inline const SpecialView* SpecialAt(const PartView& part, int32_t i, int32_t& k, SpecialView& unread) {
  if (!part.ends) {
    unread = SpecialView{};
    unread.index = i;
    return &unread;
  }
  return k < part.specialCount && part.specials[k].index == i ? &part.specials[k++] : nullptr;
}

// The search over one part that the three below share. measure(i, s, unread, best, &value,
// &right) measures segment i (s its special, null for a plain line record; unread true where the
// view has no ends to read, s then naming the index only) and answers false where it gives no
// candidate.
template <class Measure>
void NearestOf(const PartView& part, int32_t partIndex, HitBest& best, Measure&& measure) {
  int32_t k = 0;
  SpecialView unread{};
  for (int32_t i = 0; i < part.segments; ++i) {
    const SpecialView* s = SpecialAt(part, i, k, unread);
    double d = NAN;
    bool right = false;
    if (!measure(i, s, s == &unread, best.value, &d, &right)) continue;
    if (HitAccepts(d, best.value, best.found)) {
      best.value = d;
      best.part = partIndex;
      best.segment = i;
      best.right = right;
      best.found = true;
    }
  }
}

// The midpoint search over one part. other(const SpecialView&, double* d2) measures a special
// that does not read as a line; it answers false for a segment that gives no candidate.
template <class Other>
void NearestMidpoint(const PartView& part, int32_t partIndex, const WKSPoint& q, HitBest& best, Other&& other) {
  NearestOf(part, partIndex, best,
            [&](int32_t i, const SpecialView* s, bool unread, double, double* d2, bool*) {
              if (unread || !ReadsAsLine(s)) return other(*s, d2);
              *d2 = s ? LineMidpointDistance2(s->ends.from, s->ends.to, q)
                      : LineMidpointDistance2(part.From(i), part.To(i), q);
              return true;
            });
}

// The boundary search over one part. other(const SpecialView&, double best, double* d,
// bool* right) measures a special that does not read as a line, with the best distance so far
// (a curve whose grown box misses the point need not be measured: it answers false).
template <class Other>
void NearestBoundary(const PartView& part, int32_t partIndex, const WKSPoint& q, bool wantSide, HitBest& best,
                     Other&& other) {
  NearestOf(part, partIndex, best,
            [&](int32_t i, const SpecialView* s, bool unread, double sofar, double* d, bool* right) {
              if (unread || !ReadsAsLine(s)) return other(*s, sofar, d, right);
              const WKSPoint& a = s ? s->ends.from : part.From(i);
              const WKSPoint& b = s ? s->ends.to : part.To(i);
              *d = LineDistance(a, b, q, wantSide ? right : nullptr);
              return true;
            });
}

// A plain line record's ends in space: Z is NaN where the part holds no Zs.
inline void EndsInSpace(const PartView& part, int32_t i, WKSPointZ* a, WKSPointZ* b) {
  const WKSPoint& f = part.From(i);
  const WKSPoint& t = part.To(i);
  *a = WKSPointZ{f.X, f.Y, part.z ? part.z[part.At(i, 0)] : NAN};
  *b = WKSPointZ{t.X, t.Y, part.z ? part.z[part.At(i, 1)] : NAN};
}

// As a line answers QueryPoint3D at ratio 0.5, squared from q in space; NaN where the line
// refuses (a Z that is not a number at either end).
double LineMidpointDistance2(const WKSPointZ& a, const WKSPointZ& b, const WKSPointZ& q);
// As a line answers QueryPointAndDistance3D without extension: the distance from q in space;
// NaN for an empty line.
double LineDistance(const WKSPointZ& a, const WKSPointZ& b, const WKSPointZ& q);

// The searches in space. Plain line records are measured by line(a, b) on their ends in space
// (NaN: no candidate); every special, a live line among them, by other(const SpecialView&,
// double best, double* value), which answers false where the segment gives no candidate.
template <class Line, class Other>
void NearestInSpace(const PartView& part, int32_t partIndex, HitBest& best, Line&& line, Other&& other) {
  NearestOf(part, partIndex, best,
            [&](int32_t i, const SpecialView* s, bool, double sofar, double* d, bool*) {
              if (s) return other(*s, sofar, d);
              WKSPointZ a, b;
              EndsInSpace(part, i, &a, &b);
              *d = line(a, b);
              return true;
            });
}

}  // namespace KOVA::PolyCore
