#include "kernel/Generalize.h"

namespace KOVA {

namespace {

constexpr size_t c_InitialStack = 85;

// Places compare by segment, then parameter: a split place must lie strictly inside the
// stretch it splits, or the walk would not advance.
bool Before(const DouglasRec& a, const DouglasRec& b) {
  return a.segment < b.segment || (a.segment == b.segment && a.parameter < b.parameter);
}

}  // namespace

double g_MaxDistanceFromLine(const GeneralizeRun& run, double tolerance, const DouglasRec& from,
                             const DouglasRec& to, DouglasRec* farthest, bool threeD) {
  double maximum = tolerance;
  for (LONG i = from.segment; i <= to.segment; ++i) {
    const double lo = i == from.segment ? from.parameter : 0.0;
    const double hi = i == to.segment ? to.parameter : 1.0;
    DouglasRec candidate;
    const double d = run.MaxDistanceFromLine(i, from, to, lo, hi, maximum, threeD, &candidate);
    if (d > maximum) {
      maximum = d;
      candidate.segment = i;
      if (farthest) *farthest = candidate;
    }
  }
  return maximum > tolerance ? maximum : 0.0;
}

LONG g_Generalize(const GeneralizeRun& run, LONG count, LONG maxLines, double tolerance,
                  std::vector<DouglasRec>& places, bool threeD) {
  places.clear();
  if (count <= 0) return 0;
  if (!(tolerance >= 0)) tolerance = 0;
  const auto lines = [&] { return static_cast<LONG>(places.empty() ? 0 : places.size() - 1); };

  std::vector<DouglasRec> stack;
  stack.reserve(c_InitialStack);
  DouglasRec end = run.ToPlace(count - 1);
  end.segment = count - 1;
  end.parameter = 1;
  stack.push_back(end);
  DouglasRec current = run.FromPlace(0);
  current.segment = 0;
  current.parameter = 0;
  const bool closed = current.x == end.x && current.y == end.y && (!threeD || current.z == end.z);

  // A closed run's first chord has no length; its first three stretches are measured without
  // tolerance so that a ring flat within it still keeps its two farthest places.
  DouglasRec spare[3];
  double spareDistance[3] = {0, 0, 0};
  for (LONG k = 0; !stack.empty(); ++k) {
    const double measuring = closed && k <= 2 ? 0.0 : tolerance;
    DouglasRec farthest;
    const double d = g_MaxDistanceFromLine(run, measuring, current, stack.back(), &farthest, threeD);
    const bool inside = d > 0 && Before(current, farthest) && Before(farthest, stack.back());
    if (inside && (d > tolerance || k == 0)) {
      // Every place on the stack still ends a line of its own.
      if (lines() + static_cast<LONG>(stack.size()) >= maxLines) return -1;
      stack.push_back(farthest);
      continue;
    }
    if (closed && (k == 1 || k == 2) && inside) {
      spare[k] = farthest;
      spareDistance[k] = d;
    }
    if (lines() >= maxLines) return -1;
    if (places.empty()) places.push_back(current);
    places.push_back(stack.back());
    current = stack.back();
    stack.pop_back();
  }

  if (closed) {
    if (lines() < 2) {
      places.clear();
      return 0;
    }
    if (lines() == 2) {
      // The line made in iteration 1 is line 0, the one made in iteration 2 line 1.
      const int k = spareDistance[2] > spareDistance[1] ? 2 : 1;
      if (spareDistance[k] > 0) {
        if (maxLines <= 2) return -1;
        places.insert(places.begin() + k, spare[k]);
      }
    }
  }
  return lines();
}

}  // namespace KOVA
