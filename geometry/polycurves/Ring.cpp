// The ring's identity, interface table, copies, forwarders and invalidation.
#include "geometry/polycurves/Ring.h"

#include "vexa/clsid.h"

namespace KOVA {

Ring::Ring(IUnknown* outer) : PathBase(outer) {}

// The copy's area, centroid and label start invalid: the base copy empties the flags.
Ring::Ring(const Ring& source) : PathBase(source) {}

HRESULT Ring::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_ISegmentCollection)) {
    *out = static_cast<ISegmentCollection*>(this);
  } else if (IsEqualGUID(iid, IID_IGeometry)) {
    *out = static_cast<IPath*>(static_cast<PathBase*>(this));
  } else if (IsEqualGUID(iid, IID_ICurve) || IsEqualGUID(iid, IID_IRing) || IsEqualGUID(iid, IID_IRing2) ||
             IsEqualGUID(iid, IID_IPath)) {
    *out = static_cast<IRing2*>(this);
  } else if (IsEqualGUID(iid, IID_ICurve3D)) {
    *out = static_cast<ICurve3D*>(this);
  } else if (IsEqualGUID(iid, IID_IRingImpl)) {
    *out = static_cast<IRingImpl*>(this);
  } else if (IsEqualGUID(iid, IID_IArea)) {
    *out = static_cast<IArea*>(this);
  } else {
    HRESULT hr = QueryPathFaces(iid, out);
    return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
}

HRESULT Ring::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Ring;
  return S_OK;
}

HRESULT Ring::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryRing;
  return S_OK;
}

HRESULT Ring::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry2Dimension;
  return S_OK;
}

HRESULT Ring::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

HRESULT Ring::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    *copy = static_cast<IClone*>(new Ring(*this));
    return S_OK;
  });
}

void Ring::InvalThis(geometryInvalWhatEnum what) {
  if (what == geometryInvalAttributes)
    m_flags &= static_cast<uint16_t>(~(c_CentroidValid | c_LabelValid));
  else
    m_flags &= static_cast<uint16_t>(~(c_CentroidValid | c_AreaValid | c_LabelValid));
  PathBase::InvalThis(what);
}

// The ring answers these on its IRing2 face as the base does on its IPath face.
HRESULT Ring::get_SpatialReference(ISpatialReference** sr) { return PathBase::get_SpatialReference(sr); }
HRESULT Ring::putref_SpatialReference(ISpatialReference* sr) { return PathBase::putref_SpatialReference(sr); }
HRESULT Ring::get_IsEmpty(VARIANT_BOOL* empty) { return PathBase::get_IsEmpty(empty); }
HRESULT Ring::SetEmpty() { return PathBase::SetEmpty(); }
HRESULT Ring::QueryEnvelope(IEnvelope* envelope) { return PathBase::QueryEnvelope(envelope); }
HRESULT Ring::get_Envelope(IEnvelope** envelope) { return PathBase::get_Envelope(envelope); }
HRESULT Ring::Project(ISpatialReference* sr) { return PathBase::Project(sr); }
HRESULT Ring::SnapToSpatialReference() { return PathBase::SnapToSpatialReference(); }
HRESULT Ring::GeoNormalize() { return E_NOTIMPL; }
HRESULT Ring::GeoNormalizeFromLongitude(double) { return E_NOTIMPL; }
HRESULT Ring::get_Length(double* length) { return PathBase::get_Length(length); }
HRESULT Ring::get_FromPoint(IPoint** from) { return PathBase::get_FromPoint(from); }
HRESULT Ring::put_FromPoint(IPoint* from) { return PathBase::put_FromPoint(from); }
HRESULT Ring::QueryFromPoint(IPoint* from) { return PathBase::QueryFromPoint(from); }
HRESULT Ring::get_ToPoint(IPoint** to) { return PathBase::get_ToPoint(to); }
HRESULT Ring::put_ToPoint(IPoint* to) { return PathBase::put_ToPoint(to); }
HRESULT Ring::QueryToPoint(IPoint* to) { return PathBase::QueryToPoint(to); }
HRESULT Ring::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  return PathBase::QueryPoint(extension, distance, asRatio, point);
}
HRESULT Ring::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                    double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) {
  return PathBase::QueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide);
}
HRESULT Ring::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                           ILine* tangent) {
  return PathBase::QueryTangent(extension, distance, asRatio, length, tangent);
}
HRESULT Ring::QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                          ILine* normal) {
  return PathBase::QueryNormal(extension, distance, asRatio, length, normal);
}
HRESULT Ring::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  return PathBase::GetSubcurve(fromDistance, toDistance, asRatio, subcurve);
}
HRESULT Ring::Generalize(double maxAllowableOffset) { return PathBase::Generalize(maxAllowableOffset); }
HRESULT Ring::Smooth(double maxAllowableOffset) { return PathBase::Smooth(maxAllowableOffset); }
HRESULT Ring::SmoothLocal(LONG vertexIndex) { return PathBase::SmoothLocal(vertexIndex); }
HRESULT Ring::QueryChordLengthTangents(LONG vertexIndex, IPoint* inTangent, VARIANT_BOOL* inFixed, IPoint* outTangent,
                                       VARIANT_BOOL* outFixed) {
  return PathBase::QueryChordLengthTangents(vertexIndex, inTangent, inFixed, outTangent, outFixed);
}
HRESULT Ring::SetChordLengthTangents(LONG vertexIndex, IPoint* inTangent, IPoint* outTangent) {
  return PathBase::SetChordLengthTangents(vertexIndex, inTangent, outTangent);
}

}  // namespace KOVA
