// The buffer construction class: buffers of many geometries by one distance or one each, with
// distance offsets, sides, ends, outside only, union and explode, through the engine's buffer
// runs. Inputs are read once into coordinate arrays; each result is one shape buffer imported
// once. The object refuses re-entry while it runs (a progress callback that changes options or
// starts a construction), and any buffer run started from inside another on the same thread.
#pragma once

#include <memory>
#include <vector>

#include "framework/Unknown.h"
#include "geometry/engine/BufferGeographic.h"
#include "vexa/buffer.h"
#include "vexa/results.h"
#include "vexa/srcomponents.h"

namespace KOVA {

class BufferConstruction : public Unknown,
                           public IBufferConstruction,
                           public IBufferConstructionProperties,
                           public IGeometricBufferSourceSink {
 public:
  explicit BufferConstruction(IUnknown* outer);
  ~BufferConstruction() override;
  BufferConstruction(const BufferConstruction&) = delete;
  BufferConstruction& operator=(const BufferConstruction&) = delete;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"BufferConstruction"; }
  const wchar_t* GetProgID() override { return L"\"kova.BufferConstruction\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }
  HRESULT GetCLSID(CLSID* out) override;

  // IBufferConstruction
  HRESULT ConstructBuffers(IEnumGeometry* inputs, double distance, IGeometryCollection* outputs) override;
  HRESULT ConstructBuffersByDistances(IGeometricBufferSourceSink* sourceSink) override;
  HRESULT ConstructBuffersByDistances2(IEnumGeometry* inputs, IDoubleArray* distances,
                                       IGeometryCollection* outputs) override;
  HRESULT Buffer(IGeometry* geometry, double distance, IGeometry** result) override;
  HRESULT get_EmptyBufferIDs(ILongArray** ids) override;

  // IBufferConstructionProperties
  HRESULT putref_BufferProgress(IBufferProgress* progress) override;
  HRESULT get_BufferProgress(IBufferProgress** progress) override;
  HRESULT putref_DistanceOffsets(IDoubleArray* offsets) override;
  HRESULT get_DistanceOffsets(IDoubleArray** offsets) override;
  HRESULT putref_Unit(IUnit* unit) override;
  HRESULT get_Unit(IUnit** unit) override;
  HRESULT put_SideOption(kovaBufferConstructionSideEnum side) override;
  HRESULT get_SideOption(kovaBufferConstructionSideEnum* side) override;
  HRESULT put_OutsideOnly(VARIANT_BOOL outsideOnly) override;
  HRESULT get_OutsideOnly(VARIANT_BOOL* outsideOnly) override;
  HRESULT put_EndOption(kovaBufferConstructionEndEnum end) override;
  HRESULT get_EndOption(kovaBufferConstructionEndEnum* end) override;
  HRESULT put_GenerateCurves(VARIANT_BOOL generate) override;
  HRESULT get_GenerateCurves(VARIANT_BOOL* generate) override;
  HRESULT put_DensifyDeviation(double deviation) override;
  HRESULT get_DensifyDeviation(double* deviation) override;
  HRESULT put_UnionOverlappingBuffers(VARIANT_BOOL unite) override;
  HRESULT get_UnionOverlappingBuffers(VARIANT_BOOL* unite) override;
  HRESULT put_ExplodeBuffers(VARIANT_BOOL explode) override;
  HRESULT get_ExplodeBuffers(VARIANT_BOOL* explode) override;

  // IGeometricBufferSourceSink: this object's own, over the sources ConstructBuffersByDistances2
  // sets.
  HRESULT ReadNext(LONG* id, IGeometry** geometry, double* distance) override;
  HRESULT WriteNext(LONG id, IGeometry* geometry) override;

  // One distance offset's engine step, for the progress callback: done of total features
  // (Step, then StepsCompleted). VX_E_BUFFER_CANCELLED when the client stops.
  HRESULT ReportStep(LONG done, LONG total);
  // The start of the part-th of parts sequences (one per distance offset).
  HRESULT ReportSequence(LONG part, LONG parts);

 private:
  // One input of a construction: its ID, geometry and (per-geometry routes) distance.
  struct Item {
    LONG id;
    ComPtr<IGeometry> geometry;
    double distance;
  };
  // Fails while a construction runs (VX_E_BUFFER_BUSY).
  HRESULT CheckIdle();
  // The construction over the inputs; out receives each buffer with the ID of the input it
  // buffers (-1 for a union of several).
  template <class Out>
  HRESULT Run(std::vector<Item>& items, double distance, Out&& out);
  // Whether inputs of the dimension need the engine's own buffer run (unions of lines or areas,
  // one side, flat ends, outside only) rather than one buffer at a time.
  bool CallsEngine(LONG dimension) const;
  // The inputs written to temporary streams by dimension (the files removed on return) and read
  // back as copies in the first input's spatial reference, by dimension in the order written.
  HRESULT Stage(std::vector<Item>& items);
  // Inputs of a geographic system by distances in metres (factor: metres per
  // distance unit): each point's circle placed about it on the spheroid, a multipoint's and
  // (uniting) a run's united.
  template <class Out>
  HRESULT RunGeographic(std::vector<Item>& items, ISpatialReference* sr, double factor,
                        const std::vector<double>& offsets, std::vector<int32_t>& empty, Out&& out);
  // The geographic buffer of one input by d metres into out (null when empty).
  HRESULT GeographicBuffer(IGeometry* geometry, ISpatialReference* sr, double d, IGeometry** out);
  // The same for a polyline, polygon or other input of lines or areas: buffered by d metres in
  // the azimuthal plane about its box's centre, the outline brought back.
  HRESULT GeographicPlaneBuffer(IGeometry* geometry, ISpatialReference* sr, double d, IGeometry** out);
  // An outline's rings about one centre (outer rings clockwise, each followed by its holes,
  // anticlockwise, in its plane; geo the same vertices on the spheroid). When one of them goes
  // around a pole or (holdsBoth, asked of a ring of the plane) holds both, or when forced, the
  // region they bound (each outer ring's less its own holes, united) written within the
  // horizon: a pole's cap closed along the horizon's edge meridian and the pole's parallel, both
  // poles' region as the horizon less what the outline leaves out, other rings cut at the edge
  // meridian. S_FALSE, nothing made, otherwise.
  HRESULT PoleOutline(const std::vector<std::vector<WKSPoint>>& plane, const std::vector<std::vector<WKSPoint>>& geo,
                      bool polar, const GeoBufferPlacer& place,
                      const std::function<bool(const std::vector<WKSPoint>&)>& holdsBoth, bool force,
                      ISpatialReference* sr, IGeometry** out);
  // One polygon of the rings as they are, with the spatial reference.
  HRESULT RingsPolygon(const std::vector<std::vector<WKSPoint>>& rings, ISpatialReference* sr, IGeometry** out);
  // The whole horizon of the geographic system as one polygon.
  HRESULT HorizonPolygon(ISpatialReference* sr, IGeometry** out);
  // The polygon of the rings' union (one ring: that ring), with the spatial reference.
  HRESULT UnitedPolygon(const std::vector<std::vector<WKSPoint>>& rings, ISpatialReference* sr, IGeometry** out);
  // The union of the polygons into a new polygon with the spatial reference.
  HRESULT UnionOf(const std::vector<ComPtr<IGeometry>>& polygons, ISpatialReference* sr, IGeometry** out);

  ComPtr<IBufferProgress> m_progress;
  ComPtr<IDoubleArray> m_offsets;
  ComPtr<IUnit> m_unit;
  ComPtr<ILongArray> m_emptyIds;
  ComPtr<IEnumGeometry> m_source;
  ComPtr<IGeometryCollection> m_sink;
  ComPtr<IDoubleArray> m_distances;
  LONG m_readIndex = 0;
  kovaBufferConstructionSideEnum m_side = kovaBufferSideBoth;
  kovaBufferConstructionEndEnum m_end = kovaBufferEndRound;
  double m_deviation = -1.0;
  bool m_curves = true;
  bool m_outsideOnly = false;
  bool m_unite = false;
  bool m_explode = false;
  bool m_busy = false;
  // The azimuthal system of the last geographic system buffered in, and the circle template of
  // the last distance (metres).
  std::unique_ptr<GeoBufferAzimuthal> m_azimuthal;
  std::vector<WKSPoint> m_template;
  double m_templateDistance = 0;
};

}  // namespace KOVA
