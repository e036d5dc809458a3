// The stack transformation over a matrix: what it answers through ITransformation, its
// identity and reference counting, and its refusals.
#include "geometry/segments/MatrixTransformation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using KOVA::AffineMatrix;
using KOVA::MatrixTransformation;

constexpr double kPi = 3.14159265358979323846;

TEST(MatrixTransformation, TransformsPointsThroughTheMatrix) {
  AffineMatrix m;  // a quarter turn about (1, 1)
  m.Move(-1, -1);
  m.Rotate(kPi / 2);
  m.Move(1, 1);
  MatrixTransformation t(m);
  ITransformation* i = &t;
  double xy[4] = {2, 1, 1, 3};
  ASSERT_EQ(i->TransformPointsFF(kovaTransformForward, 2, xy, xy), S_OK);
  EXPECT_NEAR(xy[0], 1, 1e-12);
  EXPECT_NEAR(xy[1], 2, 1e-12);
  EXPECT_NEAR(xy[2], -1, 1e-12);
  EXPECT_NEAR(xy[3], 1, 1e-12);
  ASSERT_EQ(i->TransformPointsFF(kovaTransformReverse, 2, xy, xy), S_OK);
  EXPECT_NEAR(xy[0], 2, 1e-12);
  EXPECT_NEAR(xy[3], 3, 1e-12);
  // Any direction other than forward is the reverse.
  double p[2] = {1, 2};
  ASSERT_EQ(i->TransformPointsFF(static_cast<kovaTransformDirection>(7), 1, p, p), S_OK);
  EXPECT_NEAR(p[0], 2, 1e-12);
  EXPECT_NEAR(p[1], 1, 1e-12);

  double in[2] = {2.4, 1};  // to (1, 2.4)
  LONG device[2] = {0, 0};
  ASSERT_EQ(i->TransformPointsFI(kovaTransformForward, 1, in, device), S_OK);
  EXPECT_EQ(device[0], 1);
  EXPECT_EQ(device[1], 2);
  // The matrix is read at each call, not copied.
  m.Reset();
  ASSERT_EQ(i->TransformPointsFI(kovaTransformForward, 1, in, device), S_OK);
  EXPECT_EQ(device[0], 2);
  EXPECT_EQ(device[1], 1);
}

TEST(MatrixTransformation, RefusalsAndMissingInverse) {
  AffineMatrix flat;
  flat.Scale(1, 0);
  MatrixTransformation t(flat);
  ITransformation* i = &t;
  double xy[2] = {3, 4};
  LONG n[2] = {5, 6};
  EXPECT_EQ(i->TransformPointsFF(kovaTransformReverse, 1, xy, xy), S_FALSE);
  EXPECT_EQ(i->TransformPointsFI(kovaTransformReverse, 1, xy, n), S_FALSE);
  EXPECT_EQ(xy[0], 3);
  EXPECT_EQ(n[0], 5);
  EXPECT_EQ(i->TransformPointsFF(kovaTransformForward, 1, nullptr, xy), E_POINTER);
  EXPECT_EQ(i->TransformPointsFF(kovaTransformForward, 1, xy, nullptr), E_POINTER);
  EXPECT_EQ(i->TransformPointsFI(kovaTransformForward, 1, xy, nullptr), E_POINTER);
  EXPECT_EQ(i->TransformPointsFF(kovaTransformForward, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(i->TransformPointsIF(kovaTransformForward, 1, n, xy), E_NOTIMPL);
  EXPECT_EQ(i->TransformPointsII(kovaTransformForward, 1, n, n), E_NOTIMPL);
  EXPECT_EQ(i->TransformMeasuresFF(kovaTransformForward, 1, xy, xy), E_NOTIMPL);
  EXPECT_EQ(i->TransformMeasuresFI(kovaTransformForward, 1, xy, n), E_NOTIMPL);
  EXPECT_EQ(i->TransformMeasuresIF(kovaTransformForward, 1, n, xy), E_NOTIMPL);
  EXPECT_EQ(i->TransformMeasuresII(kovaTransformForward, 1, n, n), E_NOTIMPL);
  EXPECT_EQ(xy[0], 3);
  EXPECT_EQ(n[0], 5);
}

TEST(MatrixTransformation, IdentityAndCounting) {
  AffineMatrix m;
  MatrixTransformation t(m);
  ITransformation* i = &t;
  void* out = reinterpret_cast<void*>(1);
  ASSERT_EQ(i->QueryInterface(IID_ITransformation, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(i));
  ASSERT_EQ(i->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(i));
  EXPECT_EQ(i->QueryInterface(IID_IAffineTransformation2D, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(i->QueryInterface(IID_ITransformation, nullptr), E_POINTER);
  // Releases past the references given out free nothing: the object lives on the stack.
  for (int k = 0; k < 3; ++k) i->Release();
  i->AddRef();
  double xy[2] = {1, 2};
  EXPECT_EQ(i->TransformPointsFF(kovaTransformForward, 1, xy, xy), S_OK);
}

}  // namespace
