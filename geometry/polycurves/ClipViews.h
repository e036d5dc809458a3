// The parts of a polyline or polygon as views of lines, for the clips that cut them as values.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "geometry/polycurves/PolycurveRepresentation.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/polycurves/core/PolyView.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"

namespace KOVA {

// The parts as views of lines, when they are: no curve and no other maker's segment (the
// library's own line objects held in slots are read in place), every coordinate a number, and
// attribute arrays exactly for the attributes of awareness. poly's awareness is then that of
// the geometry. False for any other geometry, which is clipped through its segments. held takes
// the held objects' ends and attributes, read once, and must outlive the views.
// With curveRecords, curve records count too, with their ends' attributes, which the clips then
// ask through RecordClipCurves.
bool LineViews(PolycurveRepresentation& rep, LONG awareness, PolyCore::ShapeView& shape,
               std::vector<PolyCore::PartView>& parts, std::vector<PolyCore::SpecialView>& held,
               PolyCore::PolyView& poly, bool curveRecords = false);

// What the window clips ask of curve records, answered as each curve's segment answers it, by
// an object made for the query from the record's value and attributes, of the geometry's
// awareness and in its spatial reference (no slot is promoted): the line clip's crossings and
// pieces, and the ring clip's crossings, tangents, crossings of a half-line and pieces; pieces
// come back as records, with the attributes the object's subcurve gave their ends.
class RecordClipCurves final : public PolyCore::ClipCurves {
 public:
  RecordClipCurves(ISpatialReference* sr, LONG awareness, IEnvelope* window, bool exactWindow)
      : m_sr(sr), m_awareness(static_cast<uint8_t>(awareness & PolyCore::c_AwareAll)), m_window(window),
        m_exactWindow(exactWindow) {}
  int32_t Crossings(int32_t part, const PolyCore::SpecialView& s, double* t) override;
  PolyCore::PieceAnswer Piece(int32_t part, const PolyCore::SpecialView& s, double from, double to,
                              PolyCore::CurvePiece* piece) override;
  int32_t BoundaryCrossings(int32_t part, const PolyCore::SpecialView& s, double* ratios,
                            double* distances) override;
  bool TangentAt(int32_t part, const PolyCore::SpecialView& s, double ratio, WKSPoint* p, WKSPoint* q,
                 double* length) override;
  int32_t HorizontalCrossings(int32_t part, const PolyCore::SpecialView& s, const WKSPoint& p) override;
  PolyCore::PieceAnswer RingPiece(int32_t part, const PolyCore::SpecialView& s, double from, double to,
                                  const WKSPoint* newFrom, const WKSPoint* newTo,
                                  PolyCore::CurvePiece* piece) override;

 private:
  // The object for curve s of the part; the last one made serves the calls after it.
  ISegment* Object(int32_t part, const PolyCore::SpecialView& s);

  ISpatialReference* m_sr;
  uint8_t m_awareness;
  IEnvelope* m_window;
  bool m_exactWindow;
  int32_t m_part = -1, m_index = -1;
  ComPtr<ISegment> m_object;
  // The line the tangents are written into, made at the first.
  ComPtr<ILine> m_tangent;
  ComPtr<ISegment> m_tangentSegment;
};

// The Z and M tolerances a line's subcurve interpolates with inside a clip of a geometry of this
// awareness and spatial reference: those in force, else the reference's, which the line's own
// scope would put in force. False when an aware attribute would be left without either (the line
// would take one from its own extent): its segments then cut themselves.
bool LineCutTolerances(ISpatialReference* sr, LONG awareness, PolyCore::AttributeTolerances& tolerances);

// The stores as new parts of the result, of the awareness and spatial reference given, each
// taking its store whole, in one call; an empty result without any. Part is the path or ring
// class, Face the interface its IGeometry is reached through.
template <class Part, class Face>
HRESULT DeliverStores(std::vector<PolyCore::PartStore>& stores, ISpatialReference* sr, LONG awareness,
                      IGeometryCollection* result) {
  if (stores.empty()) {
    ComPtr<IGeometry> g;
    HRESULT hr = g.QueryFrom(result);
    return SUCCEEDED(hr) ? g->SetEmpty() : hr;
  }
  std::vector<ComPtr<IGeometry>> made(stores.size());
  std::vector<IGeometry*> faces(stores.size());
  for (size_t k = 0; k < stores.size(); ++k) {
    auto* part = new Part(static_cast<IUnknown*>(nullptr));
    made[k].Attach(static_cast<IGeometry*>(static_cast<Face*>(part)));
    ComPtr<IAttributeAwareness> aware;
    if (SUCCEEDED(aware.QueryFrom(made[k].Get()))) aware->put_AttributeAwareness(awareness);
    if (sr) made[k]->putref_SpatialReference(sr);
    part->TakeStore(std::move(stores[k]));
    faces[k] = made[k].Get();
  }
  return result->SetGeometries(static_cast<LONG>(faces.size()), faces.data());
}

}  // namespace KOVA
