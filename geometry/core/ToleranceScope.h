// Scoped tolerances: a scope copies the XY tolerance and, when asked, the Z and M tolerances
// of its operands into the calling thread's record and puts the earlier ones back when it
// ends. Kernels read the record, never arguments.
#pragma once

#include "geometry/core/PairFacts.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"

namespace KOVA {

struct ThreadGlobals;

class AttributeToleranceScope {
 public:
  // Takes the bits of attributeMask (all of its low byte with force, else those without a
  // tolerance in force) and installs their tolerances from g.
  AttributeToleranceScope(LONG attributeMask, IGeometry* g, bool force);
  ~AttributeToleranceScope();
  AttributeToleranceScope(const AttributeToleranceScope&) = delete;
  AttributeToleranceScope& operator=(const AttributeToleranceScope&) = delete;

  LONG Mask() const { return m_mask; }

  void SetBySpatialReference(LONG bits, ISpatialReferenceTolerance* tolerance, bool restrict);
  void SetByEnvelope(LONG bits, IEnvelope* extent, bool restrict);
  void SetByGeometry(LONG bits, IGeometry* g, bool restrict);
  void SetByGeometries(LONG bits, IGeometry* a, IGeometry* b, bool restrict);
  static LONG s_GetAware(IGeometry* a, IGeometry* b);

 private:
  friend class ToleranceScope;
  struct TakeBits {};
  AttributeToleranceScope(LONG attributeMask, bool force, TakeBits);
  LONG Restrict(LONG bits, bool restrict) const { return restrict ? (bits & m_mask) : bits; }

  LONG m_mask;
  // What was in force for the bits taken, given back at the end.
  double m_savedZTolerance;
  double m_savedMTolerance;
  ULONG m_savedBits;
};

class ToleranceScope {
 public:
  ToleranceScope(ISpatialReference* sr, bool force, LONG attributeMask);
  ToleranceScope(ISpatialReference* sr, double magnitude, bool force, LONG attributeMask);
  ToleranceScope(IGeometry* g, bool force, LONG attributeMask, bool fromAwareness);
  ToleranceScope(IGeometry* a, IGeometry* b, bool force, LONG attributeMask, bool fromAwareness);
  // The XY tolerance of a pair whose common reference the caller has already found: the one in
  // force, else the reference's, else the pair's default grid. The thread's record is read
  // once, and the reference asked only when no tolerance is in force.
  ToleranceScope(ISpatialReference* common, IGeometry* a, IGeometry* b);
  // The same over operands already read: their boxes are taken only when the extent decides.
  ToleranceScope(ISpatialReference* common, PairOperand& a, PairOperand& b);
  // The same over the operands' boxes, read already.
  ToleranceScope(ISpatialReference* common, const WKSEnvelope& boxA, const WKSEnvelope& boxB);
  // Exactly ToleranceScope(a, b, false, attributeMask, false); without attributes, and given
  // both operands' facts (g_FactsOf), the XY tolerance is taken from those.
  ToleranceScope(IGeometry* a, IGeometry* b, LONG attributeMask, const PairFacts* factsA, const PairFacts* factsB);
  ~ToleranceScope();
  ToleranceScope(const ToleranceScope&) = delete;
  ToleranceScope& operator=(const ToleranceScope&) = delete;

  // These always replace the XY tolerance, whatever force was.
  void SetBySpatialReference(ISpatialReferenceTolerance* tolerance, bool withAttributes);
  void SetByEnvelope(WKSEnvelope& extent);
  void SetByGeometries(IGeometry* a, IGeometry* b, bool withAttributes);

 private:
  void Begin(ISpatialReference* sr, bool force, LONG attributeMask);
  void BeginGeometries(IGeometry* a, IGeometry* b, bool force, LONG attributeMask, bool fromAwareness);

  AttributeToleranceScope* m_attributeScope = nullptr;
  ThreadGlobals* m_globals;
  double m_savedXYTolerance;
};

// Two points lie apart: farther than the XY tolerance in force in metric 0 (in 3D the larger of
// the XY and Z tolerances, Z included); with no tolerance in force, not the same coordinates.
bool g_DisjointPtPtValue(const WKSPointZ& p, const WKSPointZ& q, bool is3D);
// Its test in the plane for a tolerance given: farther apart than it in metric 0 (a NaN
// distance meets).
inline bool g_PointsApartXY(const WKSPoint& p, const WKSPoint& q, double tolerance) {
  return WKS::Norm(WKS::Sub(p, q), 0) > tolerance;
}

// True when either reference is null or both are one object; otherwise the first one's
// comparison chosen by the flags (left longitude; full IClone equality; without vertical
// systems).
bool g_SpatialReferencesAreEqual(ISpatialReference* a, ISpatialReference* b, bool leftLongitude, bool full);
// The geometry form: a missing reference is compatible with everything; `common` (may be
// null) receives the reference the result should carry.
bool g_SpatialReferencesAreEqual(IGeometry* a, IGeometry* b, ISpatialReference** common, bool leftLongitude,
                                 bool full);

}  // namespace KOVA
