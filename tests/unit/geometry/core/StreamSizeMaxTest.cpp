// GetSizeMax of the point, the multipoint and the envelope bounds what Save writes, in every
// state: empty or not, with or without a spatial reference (whose slot holds the null marker
// when there is none), aware of Z, M and IDs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/TestStreams.h"
#include "vexa/geometry.h"

using KOVA::ComPtr;
using KOVA::UnknownCoordinateSystem;

namespace {

struct State {
  bool empty;
  bool reference;
  LONG aware;  // kovaAttr* bits the geometry takes
};

std::vector<State> AllStates() {
  std::vector<State> out;
  for (bool empty : {true, false})
    for (bool reference : {false, true})
      for (LONG aware : {LONG{0}, LONG{kovaAttrZ}, LONG{kovaAttrM}, LONG{kovaAttrPointID},
                         LONG{kovaAttrZ | kovaAttrM | kovaAttrPointID}})
        out.push_back({empty, reference, aware});
  return out;
}

std::string Name(const State& s) {
  return std::string(s.empty ? "empty" : "full") + (s.reference ? ", reference" : "") + ", aware " +
         std::to_string(s.aware);
}

// Puts the state on a new geometry of the class through its public interfaces.
void Give(IUnknown* object, const State& s) {
  ComPtr<IAttributeAwareness> aa;
  ASSERT_EQ(aa.QueryFrom(object), S_OK);
  // The envelope takes Z and M only.
  ComPtr<IEnvelope> envelope;
  const bool isEnvelope = SUCCEEDED(envelope.QueryFrom(object));
  aa->put_AttributeAwareness(isEnvelope ? (s.aware & KOVA::c_SupportedEnvelopeAttributes) : s.aware);
  if (s.reference) {
    auto* ucs = new UnknownCoordinateSystem(nullptr);
    ComPtr<ISpatialReference> sr;
    ASSERT_EQ(ucs->QueryInterface(IID_ISpatialReference, sr.VoidAddress()), S_OK);
    ucs->Release();
    ComPtr<IGeometry> g;
    ASSERT_EQ(g.QueryFrom(object), S_OK);
    ASSERT_EQ(g->putref_SpatialReference(sr.Get()), S_OK);
  }
  if (s.empty) return;
  ComPtr<IPoint> point;
  ComPtr<IPointCollection5> points;
  if (SUCCEEDED(point.QueryFrom(object))) {
    ASSERT_EQ(point->PutCoords(1, 2), S_OK);
    point->put_Z(3);
    point->put_M(4);
    point->put_ID(5);
  } else if (SUCCEEDED(points.QueryFrom(object))) {
    _WKSPointVA va[2] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    ASSERT_EQ(points->AddWKSPointVA(2, va), S_OK);
  } else {
    ASSERT_EQ(envelope->PutCoords(1, 2, 3, 4), S_OK);
    envelope->put_ZMin(5);
    envelope->put_ZMax(6);
    envelope->put_MMin(7);
    envelope->put_MMax(8);
  }
}

}  // namespace

TEST(StreamSizeMax, BoundsWhatSaveWritesInEveryState) {
  struct Class {
    const char* name;
    IUnknown* (*make)();
  };
  const Class classes[] = {
      {"point", [] { return (new KOVA::Point(static_cast<IUnknown*>(nullptr)))->NonDelegatingUnknown(); }},
      {"multipoint", [] { return (new KOVA::Multipoint(static_cast<IUnknown*>(nullptr)))->NonDelegatingUnknown(); }},
      {"envelope", [] { return (new KOVA::Envelope(static_cast<IUnknown*>(nullptr)))->NonDelegatingUnknown(); }},
  };
  for (const Class& c : classes) {
    for (const State& s : AllStates()) {
      SCOPED_TRACE(std::string(c.name) + ": " + Name(s));
      IUnknown* object = c.make();
      Give(object, s);
      ComPtr<IPersistStream> ps;
      ASSERT_EQ(ps.QueryFrom(object), S_OK);
      const std::vector<uint8_t> saved = vxtest::Saved(ps.Get());
      ULARGE_INTEGER bound{};
      ASSERT_EQ(ps->GetSizeMax(&bound), S_OK);
      EXPECT_GE(bound.QuadPart, saved.size());
      ps.Reset();
      object->Release();
    }
  }
}
