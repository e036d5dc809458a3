// The stack transformation over a matrix: what it answers through ITransformation, its
// identity and reference counting, and its refusals.
#include "geometry/segments/MatrixTransformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/ScaleTransformation.h"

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
  // The library's own code reads the matrix itself, not a copy.
  ASSERT_EQ(i->QueryInterface(KOVA::IID_IKOVAAffineMatrixImpl, &out), S_OK);
  EXPECT_EQ(static_cast<KOVA::IKOVAAffineMatrixImpl*>(out)->QueryMatrix(), &m);
  // Releases past the references given out free nothing: the object lives on the stack.
  for (int k = 0; k < 3; ++k) i->Release();
  i->AddRef();
  double xy[2] = {1, 2};
  EXPECT_EQ(i->TransformPointsFF(kovaTransformForward, 1, xy, xy), S_OK);
}

// A transformation of another library: it maps points by a function of its own, answers no
// interface but ITransformation and notes the points it was handed.
class ForeignTransformation final : public vxtest::StackTransformation {
 public:
  using Map = WKSPoint (*)(const AffineMatrix&, WKSPoint);
  ForeignTransformation(const AffineMatrix& m, Map map) : m_matrix(m), m_map(map) {}
  HRESULT TransformPointsFF(kovaTransformDirection, LONG count, double* in, double* out) override {
    for (LONG i = 0; i < count; ++i) {
      seen.push_back({in[2 * i], in[2 * i + 1]});
      const WKSPoint p = m_map(m_matrix, {in[2 * i], in[2 * i + 1]});
      out[2 * i] = p.X;
      out[2 * i + 1] = p.Y;
    }
    return S_OK;
  }

  std::vector<WKSPoint> seen;

 private:
  const AffineMatrix& m_matrix;
  Map m_map;
};

WKSPoint ByMatrix(const AffineMatrix& m, WKSPoint p) { return m.Transform(p); }

// Mirrors and negative determinants reverse orientation; rotations, scales (a half turn
// included), the identity, a flattening map and NaN do not. Our own transformation answers
// by its determinant, a foreign one by three sampled points: both agree on affine maps.
TEST(MatrixTransformation, IsReflective) {
  struct Case {
    const char* what;
    void (*build)(AffineMatrix&);
    bool reflective;
  } cases[] = {
      {"identity", [](AffineMatrix&) {}, false},
      {"rotation", [](AffineMatrix& m) { m.Rotate(2.5); }, false},
      {"uniform scale and move", [](AffineMatrix& m) { m.Scale(3, 3); m.Move(-7, 4); }, false},
      {"half turn", [](AffineMatrix& m) { m.Scale(-1, -1); }, false},
      {"shear", [](AffineMatrix& m) { const double c[6] = {1, 5, 0, 0, 1, 0}; m.SetLinearCoefficients(c); }, false},
      {"flattened", [](AffineMatrix& m) { m.Scale(0, 1); }, false},
      {"NaN", [](AffineMatrix& m) { m.Rotate(std::numeric_limits<double>::quiet_NaN()); }, false},
      {"mirror in the x axis", [](AffineMatrix& m) { m.Scale(1, -1); }, true},
      {"mirror in the line y = x about (1, 1)",
       [](AffineMatrix& m) {
         m.Move(-1, -1);
         m.Rotate(-kPi / 4);
         m.Scale(1, -1);
         m.Rotate(kPi / 4);
         m.Move(1, 1);
       },
       true},
      {"negative determinant with rotation and move",
       [](AffineMatrix& m) { m.Scale(-2, 0.5); m.Rotate(1); m.Move(100, 100); }, true},
  };
  const WKSEnvelope empty = {std::numeric_limits<double>::quiet_NaN(), 0, 1, 1};
  const WKSEnvelope box = {-5, 2, 10, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix m;
    c.build(m);
    MatrixTransformation own(m);
    ForeignTransformation foreign(m, ByMatrix);
    for (const WKSEnvelope& extent : {empty, box}) {
      EXPECT_EQ(MatrixTransformation::IsReflective(&own, extent), c.reflective);
      EXPECT_EQ(MatrixTransformation::IsReflective(&foreign, extent), c.reflective);
    }
    EXPECT_EQ(m.Determinant() < 0, c.reflective);
  }
  EXPECT_FALSE(MatrixTransformation::IsReflective(nullptr, box));
}

// A foreign transformation is sampled at three corners of an extent with area, else at the
// fixed points; a map that folds the plane answers for the part the extent covers.
TEST(MatrixTransformation, IsReflectiveSamplesAForeignTransformation) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  AffineMatrix m;
  auto fold = [](const AffineMatrix&, WKSPoint p) -> WKSPoint { return {std::fabs(p.X), p.Y}; };
  struct Case {
    const char* what;
    WKSEnvelope extent;
    WKSPoint p0, p1, p2;
    bool reflective;
  } cases[] = {
      {"left of the fold", {-4, 1, -2, 3}, {-4, 1}, {-2, 1}, {-4, 3}, true},
      {"right of the fold", {2, 1, 4, 3}, {2, 1}, {4, 1}, {2, 3}, false},
      {"empty", {nan, nan, nan, nan}, {0, 0}, {10000, 0}, {0, 10000}, false},
      {"no area", {-4, 1, -2, 1}, {0, 0}, {10000, 0}, {0, 10000}, false},
      {"NaN area", {-4, 1, -2, nan}, {0, 0}, {10000, 0}, {0, 10000}, false},
      {"negative area", {-2, 1, -4, 3}, {0, 0}, {10000, 0}, {0, 10000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignTransformation t(m, fold);
    EXPECT_EQ(MatrixTransformation::IsReflective(&t, c.extent), c.reflective);
    ASSERT_EQ(t.seen.size(), 3u);
    const WKSPoint expected[3] = {c.p0, c.p1, c.p2};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.seen[i].X, expected[i].X) << i;
      EXPECT_EQ(t.seen[i].Y, expected[i].Y) << i;
    }
  }
}

}  // namespace
