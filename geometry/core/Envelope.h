// The envelope geometry: an axis-parallel box with optional Z and M ranges and a spatial
// reference. Other subsystems build envelopes directly, as extents, clip and query boxes.
#pragma once

#include "framework/Unknown.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PairFacts.h"
#include "geometry/core/PointAttributes.h"
#include "obcore/wks.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

// The attributes an envelope can be aware of: Z and M.
inline constexpr LONG c_SupportedEnvelopeAttributes = 0xC0;

// The most bytes a geometry's stream form takes for its spatial reference, as SaveObject
// writes it: the class identifier (or the null marker) and what the reference writes itself.
// Every geometry's GetSizeMax adds this to its own part.
HRESULT SpatialReferenceSizeMax(ISpatialReference* sr, ULONGLONG* bytes);

class Envelope : public Unknown,
                 public IGeometry5,
                 public IEnvelope3,
                 public IEnvelopeGEN,
                 public IArea,
                 public IWin32Shape,
                 public ShapeForms<Envelope>,
                 public IWkb,
                 public RelationalOperatorByTable<Envelope>,
                 public ProximityOperatorByTable<Envelope>,
                 public IHitTest,
                 public PersistStreamBase<Envelope>,
                 public CloneBase<Envelope>,
                 public ITransform2D,
                 public IAttributeAwareness,
                 public MAwareMask<Envelope>,
                 public ZAwareMask<Envelope>,
                 public IXMLSerialize,
                 public RelationalOperator3DByTable<Envelope>,
                 public ProximityOperator3DByTable<Envelope, Pending3D::ZChecked>,
                 public IEnvelope3D,
                 public XMLVersionSupport90,
                 public VRXShapeExport<Envelope>,
                 public IKOVAPairFacts {
 public:
  static constexpr short c_StreamVersion = 3;
  static constexpr LONG c_WkbSize = 93;       // a box: one ring of five points
  static constexpr LONG c_EmptyWkbSize = 9;   // the empty polygon: no ring
  static constexpr LONG c_ShapeSize = 128;
  static constexpr LONG c_EmptyShapeSize = 44;
  static constexpr LONG c_AttributeBlockSize = 56;

  explicit Envelope(IUnknown* outer);
  Envelope(double xmin, double ymin, double xmax, double ymax, ISpatialReference* sr);
  Envelope(const WKSPoint& a, const WKSPoint& b, ISpatialReference* sr);
  // minMax, when given, points at two records: the lower (ZMin, MMin) and the upper.
  Envelope(const WKSEnvelope& box, const PointAttributes* minMax, ISpatialReference* sr);
  // Z aware with the box's Z range.
  Envelope(const WKSEnvelopeZ& box, ISpatialReference* sr);
  explicit Envelope(ISpatialReference* sr);
  Envelope(LONG count, const WKSPoint* points, ISpatialReference* sr);
  Envelope(const Envelope& other);
  ~Envelope() override;

  operator WKSEnvelope&() { return m_box; }
  operator WKSEnvelope() const { return m_box; }
  operator WKSEnvelopeZ() const;
  // Copies the box and drops the attributes; the spatial reference stays.
  Envelope& operator=(const WKSEnvelope& box);
  Envelope& operator=(const Envelope& other);
  // Assign without the geometry-type test.
  Envelope& operator=(IClone* source);

  // Widens the Z and M ranges by the other envelope's (keepAware: union of awareness, else
  // only the attributes both are aware of).
  void UnionAttributes(IEnvelope* other, bool keepAware);
  // Narrows the Z and M ranges both are aware of to the other's.
  void IntersectAttributes(IEnvelope* other);

  const WKSEnvelope& Box() const { return m_box; }
  // The two records, or null without attributes.
  const PointAttributes* MinMax() const { return m_minMax; }
  LONG Awareness() const { return m_minMax ? m_minMax[0].awareness : 0; }

  // The longitude normalization on a box, with the semicircle and the angle tolerance of
  // the geographic system: a box across the cut opposite `longitude` is wrapped the other
  // way round; a box wholly past the cut moves back by whole turns; anything else stays.
  static void NormalizeLongitudes(WKSEnvelope& box, double longitude, double halfTurn, double tolerance);

  VX_DECLARE_GEOMETRY_OBJECT(Envelope)

  VX_DECLARE_IGEOMETRY5
  // The projections: EnvelopeProjection.cpp.
  VX_DECLARE_PROJECTION
  // The boxes of the image of this envelope in target, at most 20, in list; the envelope
  // itself does not change. S_FALSE when there is nothing to project (the box unchanged as
  // the only entry, none for an empty envelope).
  HRESULT ProjectExImpl(ISpatialReference* target, kovaTransformDirection direction, ITransformation* transformation,
                        LONG hint, LONG* count, WKSEnvelope* list);
  static constexpr LONG c_MaxProjectedEnvelopes = 20;

  // IEnvelope3 (and the box operations of IEnvelopeGEN)
  HRESULT get_Width(double* width) override;
  HRESULT put_Width(double width) override;
  HRESULT get_Height(double* height) override;
  HRESULT put_Depth(double depth) override;
  HRESULT get_Depth(double* depth) override;
  HRESULT put_Height(double height) override;
  HRESULT get_LowerLeft(IPoint** p) override;
  HRESULT put_LowerLeft(IPoint* p) override;
  HRESULT get_UpperLeft(IPoint** p) override;
  HRESULT put_UpperLeft(IPoint* p) override;
  HRESULT get_UpperRight(IPoint** p) override;
  HRESULT put_UpperRight(IPoint* p) override;
  HRESULT get_LowerRight(IPoint** p) override;
  HRESULT put_LowerRight(IPoint* p) override;
  HRESULT get_XMin(double* v) override;
  HRESULT put_XMin(double v) override;
  HRESULT get_YMin(double* v) override;
  HRESULT put_YMin(double v) override;
  HRESULT get_XMax(double* v) override;
  HRESULT put_XMax(double v) override;
  HRESULT get_YMax(double* v) override;
  HRESULT put_YMax(double v) override;
  HRESULT get_MMin(double* v) override;
  HRESULT put_MMin(double v) override;
  HRESULT get_MMax(double* v) override;
  HRESULT put_MMax(double v) override;
  HRESULT get_ZMin(double* v) override;
  HRESULT put_ZMin(double v) override;
  HRESULT get_ZMax(double* v) override;
  HRESULT put_ZMax(double v) override;
  HRESULT Union(IEnvelope* other) override;
  HRESULT Intersect(IEnvelope* other) override;
  HRESULT Offset(double dx, double dy) override;
  HRESULT OffsetZ(double dz) override;
  HRESULT OffsetM(double dm) override;
  HRESULT Expand(double dx, double dy, VARIANT_BOOL asRatio) override;
  HRESULT ExpandZ(double dz, VARIANT_BOOL asRatio) override;
  HRESULT ExpandM(double dm, VARIANT_BOOL asRatio) override;
  HRESULT DefineFromWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT DefineFromPoints(LONG count, IPoint** points) override;
  HRESULT QueryWKSCoords(WKSEnvelope* e) override;
  HRESULT PutWKSCoords(WKSEnvelope* e) override;
  HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) override;
  HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) override;
  HRESULT CenterAt(IPoint* p) override;
  HRESULT get_MinMaxAttributes(_kovaPointAttributes** records) override;
  HRESULT put_MinMaxAttributes(_kovaPointAttributes* records) override;
  HRESULT PutZCoords(double zmin, double zmax) override;
  HRESULT QueryZCoords(double* zmin, double* zmax) override;
  HRESULT PutMCoords(double mmin, double mmax) override;
  HRESULT QueryMCoords(double* mmin, double* mmax) override;
  HRESULT GetProjectedEnvelopes(double densification, LONG flags, ISpatialReference* target,
                                kovaTransformDirection direction, IGeoTransformation* transformation,
                                IGeometryBag** envelopes) override;
  HRESULT DefineFromWKSPoints(SAFEARRAY** points) override;
  HRESULT DefineFromPoints(SAFEARRAY** points) override;

  // The corners: 0 lower left, 1 upper left, 2 upper right, 3 lower right.
  virtual HRESULT get_Vertex(LONG corner, IPoint** p);
  virtual HRESULT put_Vertex(LONG corner, IPoint* p);

  // IEnvelope3D
  HRESULT Intersect3D(IEnvelope* other) override;
  HRESULT Union3D(IEnvelope* other) override;

  // IArea
  HRESULT get_Area(double* area) override;
  HRESULT get_Centroid(IPoint** p) override;
  HRESULT get_LabelPoint(IPoint** p) override;
  HRESULT QueryCentroid(IPoint* p) override;
  HRESULT QueryLabelPoint(IPoint* p) override;

  VX_DECLARE_IWIN32SHAPE
  VX_DECLARE_IKOVASHAPE2
  // The modifiers are the envelope's own: only the NaN switch is read.
  HRESULT ExportToKOVAShapeEx(LONG modifiers, VARIANT_BOOL replaceNaNs, LONG* size, BYTE* buffer) override;
  VX_DECLARE_IWKB

  // IRelationalOperator, IProximityOperator, IProximityOperator3D
  HRESULT Equals(IGeometry* other, VARIANT_BOOL* equals) override;
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;

  VX_DECLARE_IHITTEST
  VX_DECLARE_IPERSISTSTREAM
  VX_DECLARE_ICLONE
  VX_DECLARE_ITRANSFORM2D

  // IAttributeAwareness, IMAware, IZAware
  VX_DECLARE_IATTRIBUTEAWARENESS
  VX_DECLARE_IMAWARE_REST
  VX_DECLARE_IZAWARE_REST

  VX_DECLARE_IXMLSERIALIZE

  void ReadPairFacts(bool z, PairFacts* facts) override;

  // Empty, or apart from the clip box: nothing for the 3D library to draw.
  bool DrawsNothingIn(const WKSEnvelope* clip) const;
  // One closed part through the four corners, clockwise from the upper left, not repeated.
  void GetVrxFigure(VrxFigure& figure) const;

  // Does nothing; an envelope is always closed.
  virtual HRESULT Close() { return S_OK; }

 private:
  PointAttributes* EnsureMinMax();
  void ReleaseMinMax();
  void SetSpatialReference(ISpatialReference* sr);
  bool HasAware(LONG bit) const { return (Awareness() & bit) != 0; }
  HRESULT CheckRange(LONG bit, REFIID iid) const;
  HRESULT RangeError(LONG bit, REFIID iid);
  HRESULT PutRangeMin(LONG bit, double v);
  HRESULT PutRangeMax(LONG bit, double v);
  HRESULT AssignFrom(IClone* source);
  HRESULT NewPoint(const WKSPoint& at, IPoint** p);
  // Both this envelope and other are Z aware and other answers IEnvelope2 (in e2); else the
  // not-Z-aware failure of the 3D box operations.
  HRESULT ZAwarePartner(IEnvelope* other, ComPtr<IEnvelope2>& e2);
  HRESULT SpatialReferencesAgree(IGeometry* other, REFIID iid);
  LONG WrittenAwareness(LONG exportFlags) const;
  HRESULT LoadStaged(IStream* stream);
  HRESULT DeserializeStaged(IXMLSerializeData* data);

  WKSEnvelope m_box;
  PointAttributes* m_minMax = nullptr;
  LONG m_shapeZOffset = -1;
  LONG m_shapeMOffset = -1;
  ISpatialReference2* m_spatialReference = nullptr;
};

}  // namespace KOVA

// The class factory builds envelopes with the outer-unknown constructor.
