// The forms of a geometry as a test compares them, through the public interfaces only.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "vexa/geometry.h"

namespace vxtest {
inline namespace geometry_forms_h {

// The shape buffer of o, which must answer IKOVAShape2.
inline std::vector<BYTE> ShapeBytes(IUnknown* o) {
  IKOVAShape2* s = nullptr;
  if (!o || FAILED(o->QueryInterface(IID_IKOVAShape2, reinterpret_cast<void**>(&s))) || !s) {
    ADD_FAILURE() << "no shape buffer";
    return {};
  }
  LONG n = 0;
  s->get_KOVAShapeSize(&n);
  std::vector<BYTE> b(static_cast<size_t>(n));
  EXPECT_EQ(s->ExportToKOVAShape(&n, b.data()), S_OK);
  s->Release();
  return b;
}

}  // namespace geometry_forms_h
}  // namespace vxtest
