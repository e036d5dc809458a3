/*
 * Carries a figure into the 3D library's engine as one linear path. ExportVrxFigure drives the
 * sequence: Open gets the engine, a new geometry and its path access, ReserveLinear asks for room,
 * FillLinearPath copies the arrays and sets the counts, and HandOut passes the geometry on. If a
 * step fails, the VrxExport on the stack ends the export and releases what it still holds.
 */
#include "geometry/core/VrxExport.h"

#include <cstring>

#include "framework/Messages.h"
#include "geometry/core/GeometryErrors.h"
#include "vexa/geometry.h"

namespace KOVA {

VrxExport::~VrxExport() {
  // EndExport is called through m_engine, so the engine's reference goes last. m_begun keeps an
  // Open that failed before BeginExport from ending an export it did not start.
  if (m_access) m_access->Release();
  if (m_begun) m_engine->EndExport();
  if (m_geometry) m_geometry->Release();
  if (m_engine) m_engine->Release();
}

HRESULT VrxExport::Open(IUnknown* engine) {
  if (!engine) return E_POINTER;
  if (FAILED(engine->QueryInterface(IID_IVRXEngine, reinterpret_cast<void**>(&m_engine))) || !m_engine) {
    m_engine = nullptr;
    return m_owner->Error(E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, m_iid);
  }
  HRESULT hr = m_engine->CreateGeometry(&m_geometry);
  if (FAILED(hr)) {
    m_geometry = nullptr;
    return hr;
  }
  if (!m_geometry) return m_owner->Error(E_FAIL, VX_MSG_MISSING_INTERFACE, 0, m_iid);
  m_engine->BeginExport();
  m_begun = true;
  if (FAILED(m_geometry->QueryInterface(IID_IVRXSimplePathAccess, reinterpret_cast<void**>(&m_access))) ||
      !m_access) {
    m_access = nullptr;
    return NoPath(E_NOTIMPL);
  }
  return S_OK;
}

HRESULT VrxExport::NoPath(HRESULT hr) { return m_owner->Error(hr, VX_MSG_MISSING_INTERFACE, 0, m_iid); }

HRESULT VrxExport::ReserveLinear(LONG pointCount, LONG partCount, BYTE* buffer, ULONG flags, IVRXLinearPath** path,
                                 LONG* reservation) {
  *path = nullptr;
  *reservation = -1;
  m_geometry->SelectPathForm(1);
  IVRXLinearPath* linear = nullptr;
  HRESULT hr = m_access->get_LinearPath(&linear);
  if (FAILED(hr) || !linear) return NoPath(FAILED(hr) ? hr : E_NOTIMPL);
  *reservation = linear->ReserveMemoryEx(pointCount, partCount, buffer, flags);
  // A refused reservation still returns S_OK with *path null, so callers must test the path as
  // well as the HRESULT, as ExportVrxFigure does for its E_OUTOFMEMORY.
  if (*reservation >= 0) *path = linear;
  return S_OK;
}

HRESULT VrxExport::SimplePath(IVRXSimplePath** path) {
  *path = nullptr;
  m_geometry->SelectPathForm(0);
  HRESULT hr = m_access->get_SimplePath(path);
  if (FAILED(hr) || !*path) {
    *path = nullptr;
    return NoPath(FAILED(hr) ? hr : E_NOTIMPL);
  }
  return S_OK;
}

void VrxExport::HandOut(IUnknown** out) {
  *out = m_geometry;
  // Clearing the member moves the reference to the caller; otherwise the destructor would release
  // a reference the caller now owns.
  m_geometry = nullptr;
}

void FillLinearPath(IVRXLinearPath* path, const WKSPoint* points, LONG pointCount, const int32_t* partStarts,
                    LONG partCount, LONG partFlag) {
  if (pointCount > 0) std::memcpy(path->get_Points(), points, sizeof(WKSPoint) * static_cast<size_t>(pointCount));
  if (partCount > 0) {
    // The byte copy needs LONG and int32_t to have the same width.
    std::memcpy(path->get_PartStarts(), partStarts, sizeof(LONG) * static_cast<size_t>(partCount));
    LONG* flags = path->get_PartFlags();
    for (LONG i = 0; i < partCount; ++i) flags[i] = partFlag;
  }
  path->SetCounts(pointCount, partCount);
}

HRESULT ExportVrxFigure(UnknownErrorBase* owner, IUnknown* engine, const VrxFigure& figure, ULONG flags,
                        BYTE* buffer, IUnknown** out) {
  VrxExport vrx(owner, IID_IVRXShape);
  HRESULT hr = vrx.Open(engine);
  if (FAILED(hr)) return hr;
  IVRXLinearPath* path = nullptr;
  LONG reservation = 0;
  hr = vrx.ReserveLinear(figure.pointCount, 1, figure.passStorage ? buffer : nullptr,
                         figure.passStorage ? flags : 0, &path, &reservation);
  if (FAILED(hr)) return hr;
  if (!path) return owner->Error(E_OUTOFMEMORY, c_msgNoVrxRoom, 0, IID_IVRXShape);
  const int32_t start = 0;
  FillLinearPath(path, figure.points, figure.pointCount, &start, 1, figure.partFlag);
  path->SetExtent(&figure.extent, VRX_EXTENT_VALID);
  // Or-ing keeps the flags the path already has.
  if (figure.pathFlags) path->put_Flags(path->get_Flags() | figure.pathFlags);
  vrx.HandOut(out);
  return S_OK;
}

}  // namespace KOVA
