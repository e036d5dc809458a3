// The M index of an edit representation: built once from the representation's current Ms,
// bound to it, and dropped by every invalidation. Intrusively counted: the representation
// holds one reference, and a query in progress may hold another.
//
// The index is a vector of the segments' places and Ms sorted by their larger M (equal keys in
// reverse insertion order), searched by bisection; it holds no segment object, so that an index
// over records makes none. It only chooses candidates, each handed out with an object to read:
// the queries hand the candidates, in walk order, to the same walkers the unindexed queries
// feed with the segments that may answer (PointsAtMWalk, SubcurveWalk below), so both roads
// give the same answers.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"

namespace KOVA {

class EditPolyBase;

// A segment of the walk over all parts: its part, its index there and across all parts. The
// object is the one the slot holds or, for a record, a temporary made from it (a query promotes
// nothing); held holds it for as long as the walk segment lives.
struct MWalkSegment {
  ISegment* segment;
  LONG part;
  LONG index;
  LONG flat;
  ComPtr<ISegment> held;
};

class MIndexMgr {
 public:
  explicit MIndexMgr(EditPolyBase& owner);
  MIndexMgr(const MIndexMgr&) = delete;
  MIndexMgr& operator=(const MIndexMgr&) = delete;

  void AddRef() { ++m_refs; }
  void Release() {
    if (--m_refs == 0) delete this;
  }

  // ---- MIndexMgr.cpp: the queries ----
  // Appends to out, in walk order, every indexed segment whose Ms can reach lo..hi widened by
  // tolerance, each with its object; builds the index first when there is none (throws
  // std::bad_alloc).
  void Candidates(double lo, double hi, double tolerance, std::vector<MWalkSegment>& out);
  LONG IndexedCount() const { return static_cast<LONG>(m_elements.size()); }
  // Gives s (its part and index set) the object to read it through, held by s; false when a
  // part of another origin lends none. Throws std::bad_alloc.
  static bool s_Resolve(const EditPolyBase& poly, MWalkSegment& s);
  // ---- end MIndexMgr.cpp ----

 private:
  struct Element {
    double key;  // the larger M
    double low;  // the smaller M
    LONG part;
    LONG index;
    LONG flat;
  };
  ~MIndexMgr() = default;
  void Build();

  LONG m_refs = 1;
  EditPolyBase* m_owner;
  bool m_built = false;
  std::vector<Element> m_elements;
  double m_largestSpan = 0.0;  // the largest |to M - from M| of an indexed segment
};

// The walk of GetPointsAtM. Take the segments in walk order; a segment skipped (a flat index
// not following the last one) counts as one without points.
class PointsAtMWalk {
 public:
  PointsAtMWalk(double m, double offset, bool monotonic, IPointCollection* result)
      : m_m(m), m_offset(offset), m_monotonic(monotonic), m_result(result) {}
  // False when the walk is over: monotonic Ms have passed m.
  bool Take(const MWalkSegment& s);
  // Whether a segment without points would end the walk (Take would answer false for it).
  bool Over() const { return m_found && m_monotonic; }
  HRESULT Result() const { return m_hr; }

  // Puts point at |offset| from the vertex that ends previous and starts current, along the
  // mean of the two segments' unit normals there (the previous one's when they cancel).
  static HRESULT s_OffsetAtVertex(double offset, ISegment* previous, ISegment* current, IPoint* point);

 private:
  bool NoPoints();

  double m_m, m_offset;
  bool m_monotonic;
  IPointCollection* m_result;
  HRESULT m_hr = S_OK;
  ISegment* m_previous = nullptr;  // the last segment taken (not counted: the walk is shorter than the owner)
  LONG m_lastFlat = -2, m_lastPart = -1;
  bool m_previousAtEnd = false;
  bool m_found = false;
};

// The walk of GetSubcurveBetweenMsEx: collects the pieces between the two Ms into paths.
class SubcurveWalk {
 public:
  // against: for monotonic Ms, whether toM runs against them.
  SubcurveWalk(double fromM, double toM, bool monotonic, bool against, ISpatialReference* sr, LONG awareness,
               IGeometryCollection* result)
      : m_fromM(fromM), m_toM(toM), m_monotonic(monotonic), m_against(against), m_sr(sr), m_awareness(awareness),
        m_result(result) {}
  ~SubcurveWalk();
  SubcurveWalk(const SubcurveWalk&) = delete;
  SubcurveWalk& operator=(const SubcurveWalk&) = delete;
  bool Take(const MWalkSegment& s);
  // Whether a segment without a piece would end the walk (Take would answer false for it).
  bool Over() const { return m_found && m_monotonic; }
  // Hands the last path to the result.
  HRESULT Finish();

 private:
  HRESULT FlushPath();

  double m_fromM, m_toM;
  bool m_monotonic, m_against;
  ISpatialReference* m_sr;
  LONG m_awareness;
  IGeometryCollection* m_result;
  HRESULT m_hr = S_OK;
  std::vector<ISegment*> m_pieces;  // of the current path, in walk order; one reference each
  bool m_pathAgainst = false;
  bool m_found = false;
  LONG m_lastFlat = -2;                  // the last segment taken
  LONG m_lastPart = -1, m_lastIndex = -1;  // the segment of the last piece
  double m_pieceFromM = 0.0, m_pieceToM = 0.0;  // the Ms of the last piece
};

}  // namespace KOVA
