// A polygon that read a shape buffer built by polyshape, in process, handed out as one of its
// interfaces (the caller's reference).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "support/PolyShapeBytes.h"

namespace vxtest::polycurves {
inline namespace polygon_from_shape_h {

template <class I>
I* ReadPolygon(const vxtest::Form& f, REFIID iid) {
  KOVA::Polygon* p = new KOVA::Polygon(static_cast<IUnknown*>(nullptr));
  std::vector<unsigned char> bytes = vxtest::Build(f);
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(static_cast<IKOVAShape2*>(p)->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  I* face = nullptr;
  static_cast<IGeometry5*>(p)->QueryInterface(iid, reinterpret_cast<void**>(&face));
  static_cast<IGeometry5*>(p)->Release();
  return face;
}

}  // namespace polygon_from_shape_h
}  // namespace vxtest::polycurves
