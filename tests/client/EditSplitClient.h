// What the splitting, densification and construction client tests share: polylines and
// polygons imported from shape buffers and switched to their edit form by asking for an edit
// interface, and their part counts and extents read back.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

class EditClient : public VexaClient {
 protected:
  // A polyline (or polygon) of the parts given as x, y lists; with attributes, vertex k of
  // the whole shape gets z = 10k, m = k and id = k / 2 + 1 (pairs of vertices share an ID).
  ComPtr<IPolycurve3> Make(const std::vector<std::vector<double>>& parts, bool attributes = false,
                           bool polygon = false) {
    vxtest::Form f;
    f.type = attributes ? (polygon ? 51u : 50u) | vxtest::kZ | vxtest::kM | vxtest::kIDs : (polygon ? 5u : 3u);
    f.z = f.m = f.ids = attributes;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    int32_t k = 0;
    for (const auto& part : parts) {
      f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
      for (size_t i = 0; i + 1 < part.size(); i += 2, ++k) {
        f.xy.push_back(part[i]);
        f.xy.push_back(part[i + 1]);
        minX = std::fmin(minX, part[i]);
        maxX = std::fmax(maxX, part[i]);
        minY = std::fmin(minY, part[i + 1]);
        maxY = std::fmax(maxY, part[i + 1]);
        if (attributes) {
          f.zs.push_back(10.0 * k);
          f.ms.push_back(k);
          f.idValues.push_back(k / 2 + 1);
        }
      }
    }
    f.box[0] = minX;
    f.box[1] = minY;
    f.box[2] = maxX;
    f.box[3] = maxY;
    f.zRange[0] = 0;
    f.zRange[1] = 10.0 * (k - 1);
    f.mRange[0] = 0;
    f.mRange[1] = k - 1;
    return Import(f, polygon);
  }

  // One part from the vertices, with a circular arc (center form) starting at each vertex
  // index listed (counter-clockwise, minor).
  ComPtr<IPolycurve3> MakeCurved(const std::vector<double>& xy, const std::vector<std::vector<double>>& arcs) {
    vxtest::Form f;
    f.type = 50u | vxtest::kCurves;
    f.curves = true;
    f.parts = {0};
    f.xy = xy;
    // The vertices' box holds the tests' quarter arcs too.
    f.box[0] = f.box[1] = HUGE_VAL;
    f.box[2] = f.box[3] = -HUGE_VAL;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      f.box[0] = std::fmin(f.box[0], xy[i]);
      f.box[1] = std::fmin(f.box[1], xy[i + 1]);
      f.box[2] = std::fmax(f.box[2], xy[i]);
      f.box[3] = std::fmax(f.box[3], xy[i + 1]);
    }
    for (const auto& a : arcs) vxtest::AddArc(f, static_cast<int32_t>(a[0]), a[1], a[2], 8 | 16);
    return Import(f, false);
  }

  ComPtr<IPolycurve3> Import(const vxtest::Form& f, bool polygon) {
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    std::vector<unsigned char> bytes = vxtest::Build(f);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    ComPtr<IPolycurve3> edit;
    EXPECT_EQ(shape->QueryInterface(IID_IPolycurve3, edit.VoidAddress()), S_OK);
    return edit;
  }

  static LONG PartCount(IUnknown* g) {
    ComPtr<IGeometryCollection> parts;
    EXPECT_EQ(g->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    LONG count = -1;
    if (parts) {
      EXPECT_EQ(parts->get_GeometryCount(&count), S_OK);
    }
    return count;
  }

  static WKSEnvelope Extent(IUnknown* g) {
    WKSEnvelope e{NAN, NAN, NAN, NAN};
    ComPtr<IGeometry3> g3;
    EXPECT_EQ(g->QueryInterface(IID_IGeometry3, g3.VoidAddress()), S_OK);
    if (g3) {
      EXPECT_EQ(g3->QueryWKSEnvelope(&e), S_OK);
    }
    return e;
  }

  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
};
