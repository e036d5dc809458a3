// The inner object that holds a polyline's or polygon's geometry. A facade (PolyBase) holds
// exactly one at a time: the shape representation, a view of one shape buffer, or the edit
// representation, an array of part objects. Both are aggregated into the facade (their
// controlling unknown is the facade's IGeometry5) and answer the operations below, so the
// facade forwards these without looking at the mode; what only one kind answers the facade
// reaches through AsShape() or AsEdit().
#pragma once

#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"

namespace KOVA {

class ShapePolyBase;
class EditPolyBase;
class BitSet;

class PolycurveRepresentation : public Unknown {
 public:
  // Block order of the attribute offsets.
  enum { c_ZOffset = 0, c_MOffset = 1, c_IDOffset = 2, c_CurveOffset = 3 };

  explicit PolycurveRepresentation(IUnknown* outer) noexcept : Unknown(outer) {}

  virtual ShapePolyBase* AsShape() { return nullptr; }
  virtual EditPolyBase* AsEdit() { return nullptr; }

  // Operations of both kinds.
  virtual HRESULT get_GeometryType(kovaGeometryType* type) = 0;
  virtual HRESULT get_Dimension(kovaGeometryDimension* dimension) = 0;
  virtual HRESULT get_SpatialReference(ISpatialReference** sr) = 0;
  // What get_SpatialReference answers, uncounted: the representation holds it.
  virtual ISpatialReference* HeldSpatialReference() const = 0;
  virtual HRESULT putref_SpatialReference(ISpatialReference* sr) = 0;
  virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;
  virtual HRESULT SetEmpty() = 0;
  virtual HRESULT QueryEnvelope(IEnvelope* envelope) = 0;
  virtual HRESULT get_Envelope(IEnvelope** envelope) = 0;
  virtual HRESULT Project(ISpatialReference* sr) = 0;
  virtual HRESULT SnapToSpatialReference() = 0;
  virtual HRESULT GeoNormalize() = 0;
  virtual HRESULT GeoNormalizeFromLongitude(double longitude) = 0;
  virtual HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                            VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) = 0;

  virtual HRESULT SetWKSPoints(LONG count, WKSPoint* points) = 0;
  // In place; the shape kind writes into an attached buffer only after taking its own copy.
  virtual HRESULT Move(double dx, double dy) = 0;
  virtual HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) = 0;
  virtual HRESULT Move3D(double dx, double dy, double dz) = 0;

  virtual HRESULT QueryKOVAShapeType(LONG* type, LONG* modifiers) = 0;
  // The offset of a modifier's block in the last buffer written (read), from m_attributeOffsets.
  virtual HRESULT GetModifierOffset(LONG modifier, LONG* offset);
  virtual HRESULT get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) = 0;
  virtual HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) = 0;

  virtual HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) = 0;
  virtual HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) = 0;
  // Becomes a copy of another geometry of its kind.
  virtual HRESULT Assign(IClone* source) = 0;
  virtual HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) = 0;
  virtual HRESULT UpdateEnvelope() = 0;
  virtual HRESULT get_IsOpen(VARIANT_BOOL* open) = 0;
  virtual HRESULT get_AttributeAwareness(LONG* awareness) = 0;
  // The M snap to the spatial reference's M precision.
  virtual HRESULT Snap() = 0;
  virtual HRESULT GeoNormalizeEx(ISpatialReference* sr, double step, BitSet* ringOrientation) = 0;

  // Byte offsets of the Z, M, ID and curve blocks in the last buffer written (the shape kind:
  // or read); -1 for a block that was not there.
  LONG m_attributeOffsets[4] = {-1, -1, -1, -1};
};

}  // namespace KOVA
