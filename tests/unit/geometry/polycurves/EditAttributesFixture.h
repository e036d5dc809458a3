// Edit representations built directly from parts for the attribute tests: each part a list of
// vertices with Z, M and ID, the awareness given, and readers of the values that the parts'
// segments hold at every vertex in flat order.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "support/AttributeVertices.h"

namespace vxtest::polycurves {
inline namespace edit_attributes_fixture_h {

using vxtest::AlongX;
using vxtest::kNaN;
using vxtest::Ms;
using vxtest::SameValues;
using Vtx = vxtest::Vertex;
using PartSpec = vxtest::Part;

// A polyline whose split is scripted, for the operations that split before they write.
class ScriptedSplitPolyline : public KOVA::EditPolyline {
 public:
  ScriptedSplitPolyline() : EditPolyline(nullptr) {}
  HRESULT SplitAtDistance(double, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL* happened, LONG* part,
                          LONG* segment) override {
    *happened = splitHappened;
    *part = partIndex;
    *segment = segmentIndex;
    return splitResult;
  }
  HRESULT splitResult = S_OK;
  VARIANT_BOOL splitHappened = VARIANT_FALSE;
  LONG partIndex = 0, segmentIndex = 0;
};

template <class Poly, class Part>
class Held {
 public:
  Held(std::initializer_list<PartSpec> parts, uint8_t awareness)
      : Held(new Poly(nullptr), std::vector<PartSpec>(parts), awareness) {}
  Held(const std::vector<PartSpec>& parts, uint8_t awareness) : Held(new Poly(nullptr), parts, awareness) {}
  Held(Poly* made, const std::vector<PartSpec>& parts, uint8_t awareness) : poly(made) {
    poly->m_awareness = awareness;
    for (const PartSpec& spec : parts) {
      Part* part = new Part(static_cast<IUnknown*>(nullptr));
      std::vector<WKSPoint> xy;
      std::vector<double> zs, ms;
      std::vector<LONG> ids;
      for (const Vtx& v : spec) {
        xy.push_back({v.x, v.y});
        zs.push_back(v.z);
        ms.push_back(v.m);
        ids.push_back(v.id);
      }
      EXPECT_EQ(part->BuildLines(static_cast<LONG>(xy.size()), xy.data(), zs.data(), ms.data(), ids.data(),
                                 awareness, nullptr),
                S_OK);
      poly->m_parts.Insert(static_cast<IPath*>(static_cast<KOVA::PathBase*>(part)));
    }
  }
  ~Held() {
    // The parts are taken back here, so the representation ends empty whatever its own
    // destructor does with parts.
    for (LONG i = 0; i < poly->m_parts.Count(); ++i) poly->m_parts[i]->Release();
    poly->m_parts.RemoveAll();
    static_cast<IPolycurve4*>(poly)->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Poly* operator->() const { return poly; }

  // The attribute at every vertex in flat order, read from the segments' ends.
  std::vector<double> Values(LONG attribute) const {
    std::vector<double> out;
    KOVA::EditPolyBase::VertexAt v{0, 0};
    double step;
    bool across;
    for (bool more = poly->FirstVertex(v); more; more = poly->NextVertex(v, &step, &across))
      out.push_back(poly->VertexValue(v, attribute));
    return out;
  }
  // Part p's segment i: its from and to value.
  std::pair<double, double> Ends(LONG p, LONG i, LONG attribute) const {
    double from = kNaN, to = kNaN;
    poly->PartSegment(p, i)->QueryVertexAttributes(static_cast<kovaGeometryAttributes>(attribute), &from, &to);
    return {from, to};
  }

  Poly* poly;
};

using Line = Held<KOVA::EditPolyline, KOVA::Path>;
using Gon = Held<KOVA::EditPolygon, KOVA::Ring>;

}  // namespace edit_attributes_fixture_h
}  // namespace vxtest::polycurves
