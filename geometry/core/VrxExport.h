// Exports into the 3D library, which the caller brings as an engine. One VrxExport is one
// export: the engine's new geometry, bracketed by the engine's begin and end calls, with the
// geometry's path access. Every way out ends the export; a geometry not handed out is released.
#pragma once

#include <cstdint>

#include "framework/Unknown.h"
#include "vexa/vrx.h"

namespace KOVA {

class VrxExport {
 public:
  VrxExport(UnknownErrorBase* owner, REFIID iid) noexcept : m_owner(owner), m_iid(iid) {}
  ~VrxExport();
  VrxExport(const VrxExport&) = delete;
  VrxExport& operator=(const VrxExport&) = delete;

  // Makes the geometry and begins. E_POINTER for no engine, E_INVALIDARG for an object that is
  // no engine, the engine's own failure as it is, E_NOTIMPL for a geometry without path access.
  HRESULT Open(IUnknown* engine);
  IVRXGeometry* Geometry() const { return m_geometry; }
  // The engine, for geometries that make parts of their own.
  IVRXEngine* Engine() const { return m_engine; }
  // Selects the linear form and reserves room in it; *reservation is the path's answer, and a
  // negative one leaves *path null (the caller may fall back to the simple form).
  HRESULT ReserveLinear(LONG pointCount, LONG partCount, BYTE* buffer, ULONG flags, IVRXLinearPath** path,
                        LONG* reservation);
  // Selects the simple form and reaches its path.
  HRESULT SimplePath(IVRXSimplePath** path);
  // The caller takes the geometry's reference.
  void HandOut(IUnknown** out);

 private:
  HRESULT NoPath(HRESULT hr);

  UnknownErrorBase* m_owner;
  REFIID m_iid;
  IVRXEngine* m_engine = nullptr;
  IVRXGeometry* m_geometry = nullptr;
  IVRXSimplePathAccess* m_access = nullptr;
  bool m_begun = false;
};

// Copies whole arrays into a reserved linear path: the points, the part starts and one flag
// for every part, then the counts.
void FillLinearPath(IVRXLinearPath* path, const WKSPoint* points, LONG pointCount, const int32_t* partStarts,
                    LONG partCount, LONG partFlag);

// A geometry that the 3D library takes as one linear part (a point, a box).
struct VrxFigure {
  WKSPoint points[4];
  LONG pointCount = 0;
  LONG partFlag = 0;
  WKSEnvelope extent;
  ULONG pathFlags = 0;
  bool passStorage = false;  // hands the caller's flags and buffer to the reservation
};

// The whole export of one figure; *out receives the new geometry.
HRESULT ExportVrxFigure(UnknownErrorBase* owner, IUnknown* engine, const VrxFigure& figure, ULONG flags,
                        BYTE* buffer, IUnknown** out);

}  // namespace KOVA
