// A half-line in space: an origin and a direction. Its tests run under the tolerances of the
// geometry they meet and hand the half-line to the 3D kernel as a long segment flagged to run
// on past its end.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "kernel/Vector.h"
#include "obcore/wks.h"
#include "vexa/geometry3d.h"
#include "vexa/spatialref.h"

namespace KOVA {

class Ray final : public Unknown, public IRay2, public IWin32Shape, public IClone {
 public:
  // Empty, with origin and vector NaN until they are put.
  explicit Ray(IUnknown* outer);
  Ray(const Ray& other);
  ~Ray() override;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Ray"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.Ray\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // IClone
  HRESULT Clone(IClone** result) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  // IGeometry
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT Project(ISpatialReference*) override { return E_NOTIMPL; }
  HRESULT SnapToSpatialReference() override { return E_NOTIMPL; }
  HRESULT GeoNormalize() override { return E_NOTIMPL; }
  HRESULT GeoNormalizeFromLongitude(double) override { return E_NOTIMPL; }
  // IRay, IRay2. An empty ray meets nothing: its tests answer S_FALSE (FALSE, no point).
  HRESULT QueryOrigin(IPoint* origin) override;
  HRESULT get_Origin(IPoint** origin) override;
  HRESULT put_Origin(IPoint* origin) override;
  HRESULT QueryVector(IVector3D* vector) override;
  HRESULT get_Vector(IVector3D** vector) override;
  HRESULT put_Vector(IVector3D* vector) override;
  HRESULT QueryPointAtDistance(double distance, IPoint* point) override;
  HRESULT GetPointAtDistance(double distance, IPoint** point) override;
  HRESULT Intersects(IGeometry* other, VARIANT_BOOL* intersects) override;
  HRESULT QueryFirstIntersection(IGeometry* other, IPoint* point) override;
  HRESULT Intersect(IGeometry* other, IPointCollection* points) override;
  HRESULT GetEnumIntersect(IGeometry* other, IEnumIntersection** intersections) override;
  HRESULT QueryPlaneIntersection(WKSPointZ* normal, double d, IPoint* point) override;
  // IWin32Shape: only an empty ray exports, as nothing.
  HRESULT ExportToWin32Shape(ITransformation*, IEnvelope*, LONG* size, BYTE** buffer, short, short*) override;

 private:
  // What one scan over a geometry's elements found: whether anything was hit, the chosen hit,
  // and (when asked) the distances of the exact hits along the ray, ascending, each once.
  struct Hits {
    bool found = false;
    bool wantPoint = false;
    bool stopAtFirst = false;
    std::vector<double>* distances = nullptr;
    WKSPointZ point{};
    double best = 1.7976931348623157e308;  // along the ray, among exact hits
    double nearBest = 1.7976931348623157e308;  // off the ray, among near hits
    bool exactSeen = false;
    // Entry and exit of an envelope.
    WKSPointZ box[2]{};
    int boxCount = 0;
    void AddDistance(double t);
    bool Done() const { return found && !distances && (stopAtFirst || !wantPoint); }
  };

  void Normalize();
  void HoldReference(ISpatialReference* sr);
  void Prepare(IGeometry* output);
  // The long segment the kernel takes for the half-line.
  WKSPointZ FarEnd() const;
  bool MeetsBox(const WKSEnvelopeZ& box, WKSPointZ* points, int* count) const;
  // S_OK with a hit, S_FALSE without; E_UNEXPECTED for a geometry of another kind.
  HRESULT Scan(IGeometry* g, Hits& hits);
  void ScanPoints(const WKSPointZ* points, LONG n, Hits& hits) const;
  void ScanChords(const WKSPointZ* points, LONG n, const LONG* starts, LONG parts, Hits& hits) const;
  void ScanTriangles(const WKSTriangleZ* triangles, LONG n, Hits& hits) const;
  bool BoxMet(IGeometry* g, WKSEnvelopeZ* extent);

  ISpatialReference2* m_spatialReference = nullptr;
  WKSPointZ m_origin;
  WKSPointZ m_vector;
  bool m_empty = true;
  bool m_normalized = false;
};

}  // namespace KOVA
