// Generalization of a run of consecutive segments into lines by the Douglas-Peucker rule: the
// kept places are the run's vertices or points inside curved segments, since each segment
// measures its own deviation from a chord. COM-free: the segment classes answer the run's
// questions through GeneralizeRun, and the caller makes the lines (with the vertex attributes
// interpolated at each kept place) from consecutive places.
#pragma once

#include <vector>

#include "vexa/platform/windows.h"

namespace KOVA {

// One place on the run.
struct DouglasRec {
  double x = 0;
  double y = 0;
  LONG segment = 0;     // the run's segment that holds the place
  double parameter = 0; // on that segment: 0 at its start, 1 at its end
  double z = 0;         // in 3D; NaN where the source has none
};

class GeneralizeRun {
 public:
  // The start and the end of segment i as places (parameters 0 and 1).
  virtual DouglasRec FromPlace(LONG i) const = 0;
  virtual DouglasRec ToPlace(LONG i) const = 0;
  // The place of segment i between parameters from and to farthest from the chord a-b (in 3D
  // measured in space). Answers its distance and fills farthest (x, y, parameter, z) when that
  // is greater than maximum; otherwise answers a value not greater than maximum.
  virtual double MaxDistanceFromLine(LONG i, const DouglasRec& a, const DouglasRec& b, double from, double to,
                                     double maximum, bool threeD, DouglasRec* farthest) const = 0;

 protected:
  ~GeneralizeRun() = default;
};

// The largest distance of the run between the two places from the chord between them, with
// the place where it occurs in farthest, when it is greater than tolerance; else 0. Of equally
// far places the first along the run is kept.
double g_MaxDistanceFromLine(const GeneralizeRun& run, double tolerance, const DouglasRec& from,
                             const DouglasRec& to, DouglasRec* farthest, bool threeD);

// Generalizes segments 0 .. count - 1 of the run within tolerance. places receives the kept
// places in run order, each consecutive pair one line. Answers the number of lines; 0 (places
// empty) for no segments or a closed run that collapses to fewer than two lines; -1 when more
// than maxLines lines would be needed (places then holds the lines made so far). A tolerance
// that is NaN or negative counts as 0: nothing deviates within it.
LONG g_Generalize(const GeneralizeRun& run, LONG count, LONG maxLines, double tolerance,
                  std::vector<DouglasRec>& places, bool threeD);

}  // namespace KOVA
