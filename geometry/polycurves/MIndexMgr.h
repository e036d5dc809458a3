// The M index of an edit representation: built once from the representation's current Ms,
// bound to it, and dropped by every invalidation. Intrusively counted: the representation
// holds one reference, and a query in progress may hold another.
#pragma once

#include "vexa/geometry.h"
#include "vexa/multipoint.h"

namespace KOVA {

class EditPolyBase;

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
  // Adds to points the points carrying m, each moved lateralOffset sideways.
  HRESULT GetPointsAtM(double m, double lateralOffset, IGeometryCollection* points);
  // Adds to normals the normal lines at m, length long.
  HRESULT GetNormalsAtM(double m, double length, IGeometryCollection* normals);
  // Adds to subcurves the paths between the two Ms.
  HRESULT GetSubcurveBetweenMs(double fromM, double toM, IGeometryCollection* subcurves);
  // ---- end MIndexMgr.cpp ----

 private:
  ~MIndexMgr();

  LONG m_refs = 1;
  EditPolyBase* m_owner;
};

}  // namespace KOVA
