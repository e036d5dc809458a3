// What the client tests of polylines and polygons between shape buffers and WKB share: a
// geometry read from a shape buffer (and switched to the edit form when asked), the WKB it
// writes, and the values a vertex carries.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "client/ComPtr.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace vxtest {
inline namespace shape_wkb_reads_h {

// The form's buffer read into g, which the edit form then takes over when asked.
inline void ReadShape(IUnknown* g, const vxtest::Form& form, bool edit) {
  ComPtr<IKOVAShape2> s;
  EXPECT_EQ(g->QueryInterface(IID_IKOVAShape2, s.VoidAddress()), S_OK);
  std::vector<BYTE> b = vxtest::Build(form);
  LONG size = static_cast<LONG>(b.size());
  EXPECT_EQ(s->ImportFromKOVAShapeEx(0, &size, b.data()), S_OK);
  if (edit) {
    ComPtr<IPolycurve> switched;
    EXPECT_EQ(g->QueryInterface(IID_IPolycurve, switched.VoidAddress()), S_OK);
  }
}

// The WKB the geometry writes, all of what it said it would.
inline std::vector<BYTE> WkbOf(IWkb* w) {
  LONG size = 0;
  EXPECT_EQ(w->get_WkbSize(&size), S_OK);
  std::vector<BYTE> out(static_cast<size_t>(size));
  LONG written = size;
  EXPECT_EQ(w->ExportToWkb(&written, out.data()), S_OK);
  EXPECT_EQ(written, size);
  return out;
}

// A point's coordinates and attributes (zero where the point answers nothing).
struct PointValues {
  double x = 0, y = 0, z = 0, m = 0;
  LONG id = 0;
};
inline PointValues ValuesOf(IPoint* p) {
  PointValues v;
  p->QueryCoords(&v.x, &v.y);
  p->get_Z(&v.z);
  p->get_M(&v.m);
  p->get_ID(&v.id);
  return v;
}

}  // namespace shape_wkb_reads_h
}  // namespace vxtest
