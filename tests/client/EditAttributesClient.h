// Polylines and polygons with Z, M and IDs for the attribute client tests: built from a shape
// buffer of the parts given, switched to their parts by asking for an edit interface, and read
// back vertex by vertex through their parts' point collections.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/AttributeVertices.h"
#include "support/PolyShapeBytes.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace vxtest::client {
inline namespace edit_attributes_client_h {

using vxtest::AlongX;
using vxtest::kNaN;
using vxtest::Ms;
using vxtest::SameValues;
using CV = vxtest::Vertex;
using CPart = vxtest::Part;

class EditAttributesClient : public VexaClient {
 protected:
  // The geometry (as IUnknown) in shape mode; awareness is what the buffer's type says.
  ComPtr<IUnknown> Make(bool polygon, const std::vector<CPart>& parts, LONG awareness) {
    vxtest::Form f;
    const bool z = awareness & kovaAttrZ, m = awareness & kovaAttrM, ids = awareness & kovaAttrPointID;
    // The general types carry a curve section, here an empty one.
    f.type = (polygon ? 51u : 50u) | vxtest::kCurves | (z ? vxtest::kZ : 0u) | (m ? vxtest::kM : 0u) |
             (ids ? vxtest::kIDs : 0u);
    f.curves = true;
    f.z = z;
    f.m = m;
    f.ids = ids;
    double lo[4] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX}, hi[4] = {-DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    auto widen = [&](int k, double v) {
      if (std::isnan(v)) return;
      lo[k] = std::min(lo[k], v);
      hi[k] = std::max(hi[k], v);
    };
    int32_t start = 0;
    for (const CPart& part : parts) {
      f.parts.push_back(start);
      start += static_cast<int32_t>(part.size());
      for (const CV& v : part) {
        f.xy.push_back(v.x);
        f.xy.push_back(v.y);
        widen(0, v.x);
        widen(1, v.y);
        widen(2, v.z);
        widen(3, v.m);
        if (z) f.zs.push_back(v.z);
        if (m) f.ms.push_back(std::isnan(v.m) ? -DBL_MAX : v.m);
        if (ids) f.idValues.push_back(v.id);
      }
    }
    auto orZero = [](double a, double b) { return a <= b ? a : 0.0; };
    f.box[0] = orZero(lo[0], hi[0]);
    f.box[1] = orZero(lo[1], hi[1]);
    f.box[2] = orZero(hi[0], hi[0]);
    f.box[3] = orZero(hi[1], hi[1]);
    f.zRange[0] = orZero(lo[2], hi[2]);
    f.zRange[1] = orZero(hi[2], hi[2]);
    f.mRange[0] = orZero(lo[3], hi[3]);
    f.mRange[1] = orZero(hi[3], hi[3]);
    std::vector<unsigned char> bytes = vxtest::Build(f);
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK) << std::string(TakeErrorText().size(), 'x') << " " << (TakeErrorText(), 0);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(shape->QueryInterface(IID_IUnknown, unknown.VoidAddress()), S_OK);
    return unknown;
  }
  ComPtr<IUnknown> Line(const std::vector<CPart>& parts, LONG awareness) { return Make(false, parts, awareness); }
  ComPtr<IUnknown> Gon(const std::vector<CPart>& parts, LONG awareness) { return Make(true, parts, awareness); }

  // The attribute at every vertex, part by part in order.
  std::vector<double> Values(IUnknown* g, LONG attribute) {
    std::vector<double> out;
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(g);
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    LONG count = 0;
    if (!parts || !point) return out;
    parts->get_GeometryCount(&count);
    for (LONG p = 0; p < count; ++p) {
      ComPtr<IGeometry> part;
      EXPECT_EQ(parts->get_Geometry(p, part.Address()), S_OK);
      ComPtr<IPointCollection> points = As<IPointCollection>(part.Get());
      LONG n = 0;
      if (points) points->get_PointCount(&n);
      for (LONG i = 0; i < n; ++i) {
        EXPECT_EQ(points->QueryPoint(i, point.Get()), S_OK);
        double value = kNaN;
        if (attribute == kovaAttrPointID) {
          LONG id = 0;
          point->get_ID(&id);
          value = id;
        } else {
          point->get_VertexAttribute(static_cast<kovaGeometryAttributes>(attribute), &value);
        }
        out.push_back(value);
      }
    }
    return out;
  }

  // The failure and its error record: interface and text.
  static void ExpectFailure(HRESULT got, HRESULT want, REFIID iid, const wchar_t* text) {
    EXPECT_EQ(got, want);
    ErrorRecordTaken r = TakeErrorRecord(got);
    EXPECT_TRUE(IsEqualGUID(r.iid, iid)) << GuidText(r.iid).c_str();
    EXPECT_EQ(r.description, text);
  }
};

}  // namespace edit_attributes_client_h
}  // namespace vxtest::client
