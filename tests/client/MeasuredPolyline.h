// Measured polylines for the M client tests: parts of x, y pairs with one M per vertex, read
// in from an M-aware shape buffer (its box and M range taken from the values).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComPtr.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

struct MeasuredPart {
  std::vector<double> xy;  // x0 y0 x1 y1 ...
  std::vector<double> ms;
};

// Imports the parts into shape and asks for its M segmentation, which switches it to editing.
inline ComPtr<IMSegmentation3> ImportMeasured(IKOVAShape2* shape, const std::vector<MeasuredPart>& parts) {
  vxtest::Form f;
  f.type = 23;
  f.m = true;
  f.box[0] = f.box[1] = f.mRange[0] = INFINITY;
  f.box[2] = f.box[3] = f.mRange[1] = -INFINITY;
  for (const MeasuredPart& p : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.xy.begin(), p.xy.end());
    f.ms.insert(f.ms.end(), p.ms.begin(), p.ms.end());
    for (double m : p.ms) f.mRange[0] = std::fmin(f.mRange[0], m), f.mRange[1] = std::fmax(f.mRange[1], m);
  }
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
    f.box[0] = std::fmin(f.box[0], f.xy[i]), f.box[2] = std::fmax(f.box[2], f.xy[i]);
    f.box[1] = std::fmin(f.box[1], f.xy[i + 1]), f.box[3] = std::fmax(f.box[3], f.xy[i + 1]);
  }
  std::vector<unsigned char> bytes = vxtest::Build(f);
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  ComPtr<IMSegmentation3> m;
  EXPECT_EQ(shape->QueryInterface(IID_IMSegmentation3, m.VoidAddress()), S_OK);
  return m;
}
