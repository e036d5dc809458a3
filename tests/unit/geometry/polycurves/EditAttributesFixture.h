// Edit representations built directly from parts for the attribute tests: each part a list of
// vertices with Z, M and ID, the awareness given, and readers of the values that the parts'
// segments hold at every vertex in flat order.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"

namespace editattrs {

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Vtx {
  double x, y, z = kNaN, m = kNaN;
  LONG id = 0;
};
using PartSpec = std::vector<Vtx>;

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
  Held(std::initializer_list<PartSpec> parts, uint8_t awareness) : Held(new Poly(nullptr), parts, awareness) {}
  Held(Poly* made, std::initializer_list<PartSpec> parts, uint8_t awareness) : poly(made) {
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

// NaN equals NaN; numbers within 1e-9.
inline ::testing::AssertionResult SameValues(const std::vector<double>& got, const std::vector<double>& want) {
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = std::isnan(want[i]) ? std::isnan(got[i]) : std::fabs(got[i] - want[i]) <= 1e-9;
  if (same) return ::testing::AssertionSuccess();
  auto text = [](const std::vector<double>& v) {
    std::string s;
    for (double d : v) s += std::to_string(d) + " ";
    return s;
  };
  return ::testing::AssertionFailure() << "got " << text(got) << "want " << text(want);
}

// Vertices along the x axis at the given xs, with the values given (NaN for none).
inline PartSpec AlongX(std::initializer_list<double> xs, std::initializer_list<double> values, LONG attribute) {
  PartSpec out;
  auto v = values.begin();
  for (double x : xs) {
    Vtx t{x, 0.0};
    double value = v == values.end() ? kNaN : *v++;
    if (attribute == kovaAttrZ) t.z = value;
    if (attribute == kovaAttrM) t.m = value;
    if (attribute == kovaAttrPointID) t.id = static_cast<LONG>(value);
    out.push_back(t);
  }
  return out;
}

}  // namespace editattrs
