// What the client tests of the segments a path, a ring and a polyline hand out share: the
// segment end readers, and the three subjects (a path and a ring copied, so that they hold their
// segments as values, and a polyline switched to its edit representation) built on one zigzag.
#pragma once

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "client/ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"

namespace vxtest {
inline namespace held_segments_client_h {

// A client fixture with readers of a segment's ends (NaN where the segment leaves them unset).
class SegmentEndsClient : public VexaClient {
 protected:
  static WKSPoint From(ISegment* s) {
    WKSPoint p{NAN, NAN};
    s->QueryWKSFromPoint(&p);
    return p;
  }
  static WKSPoint To(ISegment* s) {
    WKSPoint p{NAN, NAN};
    s->QueryWKSToPoint(&p);
    return p;
  }
};

// The subjects as the interface I (IPointCollection4 or ISegmentCollection); every test checks
// that nothing it made outlives it.
template <class I>
class HeldSegmentsClient : public SegmentEndsClient {
 protected:
  void TearDown() override {
    EXPECT_EQ(canUnloadNow(), S_OK) << "a segment or geometry outlived the test";
    VexaClient::TearDown();
  }

  static std::vector<WKSPoint> Zigzag(int n) {
    std::vector<WKSPoint> points;
    for (int i = 0; i < n; ++i) points.push_back({2.0 * i, (i % 2) ? 1.5 : 0.0});
    return points;
  }

  // A copy of a path (or ring) of lines: a copy holds its segments as values.
  ComPtr<I> Copied(REFCLSID clsid, const std::vector<WKSPoint>& points) {
    ComPtr<IPointCollection4> made = New<IPointCollection4>(clsid);
    std::vector<WKSPoint> p = points;
    EXPECT_EQ(made->AddWKSPoints(static_cast<LONG>(p.size()), p.data()), S_OK);
    ComPtr<IClone> source, copy;
    EXPECT_EQ(made.As(IID_IClone, &source), S_OK);
    EXPECT_EQ(source->Clone(copy.Address()), S_OK);
    ComPtr<I> result;
    EXPECT_EQ(copy.As(VX_IID_OF(I), &result), S_OK);
    return result;
  }

  // A polyline read from its points, switched to the edit representation.
  ComPtr<I> Switched(const std::vector<WKSPoint>& points) {
    ComPtr<IPointCollection4> line = New<IPointCollection4>(CLSID_Polyline);
    std::vector<WKSPoint> p = points;
    EXPECT_EQ(line->SetWKSPoints(static_cast<LONG>(p.size()), p.data()), S_OK);
    ComPtr<IPolycurve> edit;
    EXPECT_EQ(line.As(IID_IPolycurve, &edit), S_OK);
    if constexpr (std::is_same_v<I, IPointCollection4>) {
      return line;
    } else {
      ComPtr<I> result;
      EXPECT_EQ(line.As(VX_IID_OF(I), &result), S_OK);
      return result;
    }
  }

  struct Subject {
    const char* name;
    std::function<ComPtr<I>()> make;
  };
  std::vector<Subject> Subjects() {
    const std::vector<WKSPoint> open = Zigzag(6);
    std::vector<WKSPoint> closed = open;
    closed.push_back(open[0]);
    return {{"path", [this, open] { return Copied(CLSID_Path, open); }},
            {"ring", [this, closed] { return Copied(CLSID_Ring, closed); }},
            {"polyline", [this, open] { return Switched(open); }}};
  }
};

}  // namespace held_segments_client_h
}  // namespace vxtest
