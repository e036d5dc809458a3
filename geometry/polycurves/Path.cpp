// The path's identity, interface table, copies, vertex update by index, XML type name and the
// removal of degenerate segments.
#include "geometry/polycurves/Path.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "vexa/clsid.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

namespace {
// "The object does not offer an interface the operation needs."
constexpr unsigned short c_msgMissingInterface = 60325;
}  // namespace

Path::Path(IUnknown* outer) : PathBase(outer) {}

HRESULT Path::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = QueryPathFaces(iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Path::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Path;
  return S_OK;
}

HRESULT Path::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryPath;
  return S_OK;
}

HRESULT Path::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry1Dimension;
  return S_OK;
}

HRESULT Path::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

HRESULT Path::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // Made empty and then copied, so that a copy that fails is reported, not handed out empty.
    Path* made = new Path(static_cast<IUnknown*>(nullptr));
    HRESULT hr = made->PathBase::Assign(static_cast<IClone*>(this));
    if (FAILED(hr)) {
      static_cast<IClone*>(made)->Release();
      return hr;
    }
    *copy = static_cast<IClone*>(made);
    return S_OK;
  });
}

HRESULT Path::Assign(IClone* source) {
  if (!source) return E_POINTER;
  IGeometry* geometry = nullptr;
  kovaGeometryType type = kovaGeometryNull;
  if (SUCCEEDED(source->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometry)))) {
    if (FAILED(geometry->get_GeometryType(&type))) type = kovaGeometryNull;
    geometry->Release();
  }
  // A ring's segments come over as they are, the closing one included.
  if (type != kovaGeometryPath && type != kovaGeometryRing) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
  return PathBase::Assign(source);
}

HRESULT Path::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  IPath* path = nullptr;
  if (FAILED(other->QueryInterface(IID_IPath, reinterpret_cast<void**>(&path)))) return S_FALSE;
  HRESULT hr = PathBaseEqual(path, *equal);
  path->Release();
  return hr;
}

HRESULT Path::UpdatePoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  const LONGLONG n = SegmentCount();
  LONGLONG at = index == -1 ? n : index;
  // An empty path has no vertex; a one-point path only vertex 0.
  const LONGLONG last = n > 0 ? n : IsOnePoint() ? 0 : -1;
  if (at < 0 || at > last) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    HRESULT hr = S_OK;
    if (n == 0) {
      // The lone vertex takes a copy of the point, awareness and reference included.
      IClone* clone = nullptr;
      if (FAILED(point->QueryInterface(IID_IClone, reinterpret_cast<void**>(&clone))))
        return Error(E_INVALIDARG, c_msgMissingInterface, 0, IID_IPointCollection);
      m_point = clone;
      clone->Release();
    } else {
      // Both ends move in place, as whoever shares the segments sees; any object a move needs
      // is made first.
      const LONG i = static_cast<LONG>(at);
      const VertexValue value = ValueOfPoint(point);
      if (i > 0) PrepareEndWrite(i - 1, true, value);
      if (i < n) PrepareEndWrite(i, false, value);
      if (i > 0) hr = WriteEnd(i - 1, true, point, value);
      if (SUCCEEDED(hr) && i < n) hr = WriteEnd(i, false, point, value);
    }
    InvalThis(geometryInvalAll);
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT Path::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  HRESULT hr = data->SetTypeName(c_bstr_xml_type_Path);
  if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(c_bstr_xml_ns_kova);
  return FAILED(hr) ? hr : PathBase::Serialize(data);
}

void Path::RemoveDegenerateSegments() {
  UpdateAttributes();
  const ThreadGlobals* globals = GetGlobals();
  const double t = globals->xyToleranceSet ? globals->xyTolerance : NumericConstants::TheNaN;
  for (LONG i = SegmentCount() - 1; i >= 0; --i) {
    ISegment* segment = SegmentAt(i);
    VARIANT_BOOL empty = VARIANT_FALSE;
    double length = 0.0;
    segment->get_IsEmpty(&empty);
    segment->get_Length(&length);
    if (empty || (!std::isnan(t) && length <= t)) RemoveSegments(i, 1, VARIANT_TRUE);
  }
}

}  // namespace KOVA
