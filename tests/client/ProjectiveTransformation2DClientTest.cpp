// The planar projective transformation through COM: identity and lookup, exact fits against
// closed forms, noisy fits against an independent solve, the inverse, the horizon, refusals and
// the automation forms.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/transform2d.h"

namespace {

using vxtest::ErrorDescription;

using Params = std::vector<double>;  // p0..p7

// The ninth matrix element is fixed at 1, which leaves eight parameters. With the perspective case
// below, (20, 20) gives d = 1 - 40/60 = 1/3 and a numerator of 5 * 20 - 50 = 50, hence 150 on both
// axes. The tests use this formula to make exact data and to recompute errors without asking the
// object under test.
WKSPoint Map(const Params& p, WKSPoint s) {
  const double d = 1 + p[6] * s.X + p[7] * s.Y;
  return {(p[0] * s.X + p[1] * s.Y + p[2]) / d, (p[3] * s.X + p[4] * s.Y + p[5]) / d};
}

class ProjectiveClient : public VexaClient {
 protected:
  ComPtr<IProjectiveTransformation2D> NewProjective() {
    return New<IProjectiveTransformation2D>(CLSID_ProjectiveTransformation2D);
  }
  // The slots start at -99, a value none of the expected results holds, so a parameter the call
  // fails to write shows up in the comparison.
  static Params Query(IProjectiveTransformation2D* t, kovaTransformDirection d = kovaTransformForward) {
    Params p(8, -99);
    EXPECT_EQ(t->QueryTransformationParameters(d, p.data()), S_OK);
    return p;
  }
  // Passes one buffer as both source and target, so each use also checks that the call reads a
  // point's two coordinates before overwriting them.
  static WKSPoint Apply(IProjectiveTransformation2D* t, WKSPoint p, kovaTransformDirection d = kovaTransformForward) {
    double xy[2] = {p.X, p.Y};
    EXPECT_EQ(t->TransformPointsFF(d, 1, xy, xy), S_OK);
    return {xy[0], xy[1]};
  }
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
};

TEST_F(ProjectiveClient, AnswersItsInterfacesAndStartsAsTheIdentity) {
  ComPtr<IProjectiveTransformation2D> t = NewProjective();
  ASSERT_TRUE(t);
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(t->QueryInterface(IID_ITransformation, &a), S_OK);
  ASSERT_EQ(t->QueryInterface(IID_IProjectiveTransformation2D, &b), S_OK);
  // The derived interface and its base share one pointer.
  EXPECT_EQ(a, b);
  static_cast<IUnknown*>(a)->Release();
  static_cast<IUnknown*>(b)->Release();
  for (REFIID iid : {IID_ITransformationGEN, IID_IProjectiveTransformation2DGEN, IID_IClone}) {
    void* p = nullptr;
    EXPECT_EQ(t->QueryInterface(iid, &p), S_OK);
    if (p) static_cast<IUnknown*>(p)->Release();
  }
  void* p = nullptr;
  EXPECT_EQ(t->QueryInterface(IID_IAffineTransformation2D, &p), E_NOINTERFACE);
  // The ones in p0 and p4 are the diagonal; zeros in p6 and p7 keep the denominator at 1
  // everywhere.
  EXPECT_EQ(Query(t.Get()), (Params{1, 0, 0, 0, 1, 0, 0, 0}));
  // Seeded with -1, so the zeros checked next must have been written by the call.
  double r = -1, f = -1;
  EXPECT_EQ(t->GetRMSError(&r, &f), S_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(t->Project(nullptr), E_NOTIMPL);
  // Clears the thread's error record first, so the one read below can only come from the call in
  // between. That call fails because a new transformation has no control points, not even number
  // 0.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(t->GetControlPointError(0, &r, &f), E_INVALIDARG);
  IErrorInfo* info = nullptr;
  // Fetching the record takes it off the thread and passes ownership here, hence the Release at
  // the end.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR source = nullptr;
  info->GetSource(&source);
  // The quotation marks are part of the source text itself.
  EXPECT_STREQ(source, L"\"kova.ProjectiveTransformation2D\"");
  SysFreeString(source);
  info->Release();
}

TEST_F(ProjectiveClient, ExactFitsHitTheirClosedForms) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> from, to;
    Params p;
  };
  std::vector<Case> cases = {
      {"perspective", {{10, 10}, {20, 10}, {10, 20}, {20, 20}}, {{0, 0}, {100, 0}, {0, 100}, {150, 150}},
       {5, 0, -50, 0, 5, -50, -1.0 / 60, -1.0 / 60}},
      {"uniform scale", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{3, 4}, {5, 4}, {3, 6}, {5, 6}}, {2, 0, 3, 0, 2, 4, 0, 0}},
  };
  // A general map through four and through nine exact pairs.
  const Params general{1.2, 0.3, 5, -0.2, 0.9, -3, 0.001, -0.002};
  // The first four pairs give eight equations for the eight unknowns; all nine give eighteen,
  // which still agree because the targets are exact. Over these points the general map's
  // denominator stays between 0.976 and 1.011, well away from zero.
  const WKSPoint sources[9] = {{0, 0}, {10, 0}, {0, 10}, {10, 12}, {5, 3}, {2, 8}, {9, 5}, {13, 1}, {4, 14}};
  for (size_t n : {4u, 9u}) {
    Case c{n == 4 ? "general, four" : "general, nine", {}, {}, general};
    for (size_t i = 0; i < n; ++i) {
      c.from.push_back(sources[i]);
      c.to.push_back(Map(general, sources[i]));
    }
    cases.push_back(c);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IProjectiveTransformation2D> t = NewProjective();
    const LONG n = static_cast<LONG>(c.from.size());
    ASSERT_EQ(t->DefineFromControlPointsEx(n, c.from.data(), c.to.data()), S_OK);
    const Params p = Query(t.Get());
    // The tolerance is absolute near zero and relative for large values: 1e-12 for a parameter of
    // 0, 5.1e-11 for one of -50.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(p[i], c.p[i], 1e-12 * (1 + std::fabs(c.p[i]))) << i;
    double r = 1, f = 1;
    t->GetRMSError(&r, &f);
    EXPECT_LT(f, 1e-9);
    EXPECT_LT(r, 1e-9);
    for (LONG i = 0; i < n; ++i) {
      // Goes back from the given targets, not from computed images, so the reverse direction is
      // checked apart from the forward one.
      const WKSPoint back = Apply(t.Get(), c.to[i], kovaTransformReverse);
      EXPECT_NEAR(back.X, c.from[i].X, 1e-9);
      EXPECT_NEAR(back.Y, c.from[i].Y, 1e-9);
    }
  }
}

TEST_F(ProjectiveClient, PointsOnTheHorizonHaveNoImage) {
  ComPtr<IProjectiveTransformation2D> t = NewProjective();
  WKSPoint from[4] = {{10, 10}, {20, 10}, {10, 20}, {20, 20}}, to[4] = {{0, 0}, {100, 0}, {0, 100}, {150, 150}};
  ASSERT_EQ(t->DefineFromControlPointsEx(4, from, to), S_OK);
  // Here the denominator is 1 - 60/60 = 0. The parameters come from a fit, so rounding may leave
  // it slightly off zero, and the point must still count as having no image. Apply expects S_OK
  // too: such a point is marked by NaN in both coordinates and does not fail the call.
  const WKSPoint p = Apply(t.Get(), {30, 30});  // x + y = 60
  EXPECT_TRUE(std::isnan(p.X) && std::isnan(p.Y));
}

// The inverse is the matrix's: a map that sends one of the old sample points, (1000, 1000), to
// infinity still has one.
TEST_F(ProjectiveClient, TheInverseIsTheMatrixInverse) {
  ComPtr<IProjectiveTransformation2D> t = NewProjective();
  // At (1000, 1000) the denominator is 1 - 0.0005 * 2000 = 0. The points tried below have
  // denominators 1, 0.8 and 1.175.
  double p[9] = {1, 0, 0, 0, 1, 0, -0.0005, -0.0005, 7};
  ASSERT_EQ(t->SetTransformationParameters(kovaTransformForward, p), S_OK);
  EXPECT_EQ(Query(t.Get()), (Params{1, 0, 0, 0, 1, 0, -0.0005, -0.0005}));  // the ninth is not kept
  for (WKSPoint s : {WKSPoint{0, 0}, WKSPoint{100, 300}, WKSPoint{-400, 50}}) {
    const WKSPoint image = Apply(t.Get(), s);
    const WKSPoint back = Apply(t.Get(), image, kovaTransformReverse);
    EXPECT_NEAR(back.X, s.X, 1e-9);
    EXPECT_NEAR(back.Y, s.Y, 1e-9);
  }
  // Set in reverse: the forward parameters become the inverse of those given.
  double q[9] = {0.5, 0, -1.5, 0, 0.5, -2, 0, 0, 0};
  // The given map is x' = 0.5x - 1.5 and y' = 0.5y - 2. Solving for x and y gives 2x' + 3 and 2y'
  // + 4, which are the expected forward parameters.
  ASSERT_EQ(t->SetTransformationParameters(kovaTransformReverse, q), S_OK);
  const Params forward = Query(t.Get());
  const Params expected{2, 0, 3, 0, 2, 4, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(forward[i], expected[i], 1e-12) << i;
  // A singular matrix has no inverse: refused in reverse, reported when asked for.
  double singular[9] = {1, 1, 0, 1, 1, 0, 0, 0, 0};
  SetErrorInfo(0, nullptr);
  // The first two rows are equal, so the determinant is zero. A reverse set needs the inverse at
  // once and fails, leaving the earlier forward parameters, whose p0 is 2.
  EXPECT_EQ(t->SetTransformationParameters(kovaTransformReverse, singular), VX_E_CANNOT_FIT);
  EXPECT_EQ(Query(t.Get())[0], 2);
  // A forward set needs no inverse, so the same matrix is accepted and the failure waits until a
  // reverse transform asks for one. That call leaves the caller's coordinates unwritten.
  ASSERT_EQ(t->SetTransformationParameters(kovaTransformForward, singular), S_OK);
  double xy[2] = {1, 1};
  EXPECT_EQ(t->TransformPointsFF(kovaTransformReverse, 1, xy, xy), VX_E_CANNOT_FIT);
  EXPECT_EQ(xy[0], 1);
}

TEST_F(ProjectiveClient, NoisyFitsReachTheLeastSquaresOptimum) {
  // Our fit against a Levenberg-Marquardt solve of the same residuals in Eigen, started from the
  // true map: both must find the same minimum of the sum of squared image distances.
  const Params truth{1.1, 0.2, 30, -0.1, 0.95, -12, 0.0004, -0.0003};
  // The fixed seed gives the same engine sequence on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 0.2);
  std::uniform_real_distribution<double> place(0, 500);
  const int n = 30;
  std::vector<WKSPoint> from(n), to(n);
  for (int i = 0; i < n; ++i) {
    // The elements of a braced list are evaluated left to right, so X takes the first random
    // number and Y the second.
    from[i] = {place(random), place(random)};
    const WKSPoint m = Map(truth, from[i]);
    to[i] = {m.X + noise(random), m.Y + noise(random)};
  }
  Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(truth.data(), 8);
  // Returns target minus mapped point, with X and Y in alternate rows, so 30 points give 60
  // residuals.
  auto residual = [&](const Eigen::VectorXd& q) {
    Eigen::VectorXd r(2 * n);
    const Params p(q.data(), q.data() + 8);
    for (int i = 0; i < n; ++i) {
      const WKSPoint m = Map(p, from[i]);
      r(2 * i) = to[i].X - m.X;
      r(2 * i + 1) = to[i].Y - m.Y;
    }
    return r;
  };
  double lambda = 1e-3;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const Eigen::VectorXd r = residual(x);
    Eigen::MatrixXd jac(2 * n, 8);
    for (int j = 0; j < 8; ++j) {
      Eigen::VectorXd h = x;
      // The step grows with the parameter: about 3.1e-6 for the shift of 30 and 1e-7 for the tiny
      // perspective terms.
      const double step = 1e-7 * (1 + std::fabs(x(j)));
      h(j) += step;
      // The residual subtracts the mapped point, so the sign is turned to get the derivative of
      // the map itself. The step solved below can then be added to x.
      jac.col(j) = -(residual(h) - r) / step;
    }
    const Eigen::MatrixXd normal = jac.transpose() * jac;
    // Damping scales with the diagonal, not with a plain identity, because the parameters differ
    // in size by several orders: 30 beside 0.0004.
    const Eigen::VectorXd delta =
        (normal + lambda * Eigen::MatrixXd(normal.diagonal().asDiagonal())).ldlt().solve(jac.transpose() * r);
    // A step is taken only if it lowers the sum, so x never gets worse. A rejected step raises the
    // damping and the next pass tries a shorter one from the same x.
    if (residual(x + delta).squaredNorm() < r.squaredNorm()) {
      x += delta;
      lambda /= 3;
    } else {
      lambda *= 3;
    }
  }
  // Divides by the number of points, not by the 60 coordinates, to match the RMS the object
  // reports.
  const double optimum = std::sqrt(residual(x).squaredNorm() / n);

  ComPtr<IProjectiveTransformation2D> t = NewProjective();
  ASSERT_EQ(t->DefineFromControlPointsEx(n, from.data(), to.data()), S_OK);
  double r = 0, f = 0;
  t->GetRMSError(&r, &f);
  // The check has two sides: a reported error clearly below the optimum is as wrong as one above
  // it.
  EXPECT_NEAR(f, optimum, 1e-3 * optimum);
  const Params p = Query(t.Get());
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const WKSPoint m = Map(p, from[i]);
    double re = 0, fe = 0;
    ASSERT_EQ(t->GetControlPointError(i, &re, &fe), S_OK);
    // The forward error of a point is its distance from its target, measured in the target plane.
    EXPECT_NEAR(fe, std::hypot(m.X - to[i].X, m.Y - to[i].Y), 1e-9);
    sum += fe * fe;
  }
  EXPECT_NEAR(f, std::sqrt(sum / n), 1e-12);  // the RMS of the final parameters
}

// The two refusals differ. Too few pairs are turned down before anything is touched, so the
// earlier control points remain. A fit that is tried and fails drops them. The parameters of the
// last good fit survive both.
TEST_F(ProjectiveClient, FitsThatCannotBeMadeLeaveNoControlPoints) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> from, to;
    HRESULT hr;
  };
  const Case cases[] = {
      {"three pairs", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}, VX_E_TOO_FEW_CONTROL_POINTS},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, VX_E_CANNOT_FIT},
      {"not finite", {{0, 0}, {1, 0}, {0, std::nan("")}, {1, 1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
       VX_E_CANNOT_FIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IProjectiveTransformation2D> t = NewProjective();
    // A good fit comes first, so that there are parameters and control points whose fate can be
    // seen after the failure.
    WKSPoint a[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, b[4] = {{0, 0}, {2, 0}, {0, 2}, {2, 2.5}};
    ASSERT_EQ(t->DefineFromControlPointsEx(4, a, b), S_OK);
    const Params before = Query(t.Get());
    std::vector<WKSPoint> from = c.from, to = c.to;
    EXPECT_EQ(t->DefineFromControlPointsEx(static_cast<LONG>(from.size()), from.data(), to.data()), c.hr);
    double r = 0, f = 0;
    const bool refused = c.hr == VX_E_TOO_FEW_CONTROL_POINTS;
    EXPECT_EQ(t->GetControlPointError(0, &r, &f), refused ? S_OK : E_INVALIDARG);
    EXPECT_EQ(Query(t.Get()), before);
  }
  ComPtr<IProjectiveTransformation2D> t = NewProjective();
  // The count is checked before the pointers: three pairs are too few even with null arrays, while
  // four with null arrays reach the pointer check.
  EXPECT_EQ(t->DefineFromControlPointsEx(3, nullptr, nullptr), VX_E_TOO_FEW_CONTROL_POINTS);
  EXPECT_EQ(t->DefineFromControlPointsEx(4, nullptr, nullptr), E_POINTER);
  ComPtr<IPoint> keep = NewPoint(1, 1);
  IPoint* holes[4] = {keep.Get(), keep.Get(), nullptr, keep.Get()};
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(t->DefineFromControlPoints(4, holes, holes), VX_E_NOT_A_POINT);
  EXPECT_EQ(ErrorDescription(), L"A control point is missing or is not a point.");
}

TEST_F(ProjectiveClient, AutomationFormsCheckTheirArrays) {
  ComPtr<IProjectiveTransformation2D> t = NewProjective();
  ComPtr<IProjectiveTransformation2DGEN> gen;
  ASSERT_EQ(t.As(&gen), S_OK);
  struct Case {
    ULONG n;
    VARTYPE vt;
    HRESULT query, set;
  };
  // The query accepts eight or nine doubles, while setting demands nine. Nine integers fail both
  // ways, so the element type matters as well as the length.
  for (const Case& c : {Case{7, VT_R8, E_INVALIDARG, E_INVALIDARG}, Case{8, VT_R8, S_OK, E_INVALIDARG},
                        Case{9, VT_R8, S_OK, S_OK}, Case{9, VT_I4, E_INVALIDARG, E_INVALIDARG}}) {
    SAFEARRAY* p = SafeArrayCreateVector(c.vt, 0, c.n);
    EXPECT_EQ(gen->QueryTransformationParameters(kovaTransformForward, &p), c.query) << c.n;
    EXPECT_EQ(gen->SetTransformationParameters(kovaTransformForward, &p), c.set) << c.n;
    SafeArrayDestroy(p);
  }
  // The pointer to the array variable is valid here; it is the array in it that is null.
  SAFEARRAY* none = nullptr;
  EXPECT_EQ(gen->QueryTransformationParameters(kovaTransformForward, &none), E_POINTER);

  // The first four are sources and the last four their targets, the same scale by 2 and shift by
  // (3, 4) as in the uniform case above.
  ComPtr<IPoint> pts[8] = {NewPoint(0, 0), NewPoint(1, 0), NewPoint(0, 1), NewPoint(1, 1),
                           NewPoint(3, 4), NewPoint(5, 4), NewPoint(3, 6), NewPoint(5, 6)};
  SAFEARRAY* from = SafeArrayCreateVector(VT_UNKNOWN, 0, 4);
  SAFEARRAY* to = SafeArrayCreateVector(VT_UNKNOWN, 0, 4);
  for (LONG i = 0; i < 4; ++i) {
    SafeArrayPutElement(from, &i, static_cast<IUnknown*>(pts[i].Get()));
    SafeArrayPutElement(to, &i, static_cast<IUnknown*>(pts[4 + i].Get()));
  }
  ASSERT_EQ(gen->DefineFromControlPoints(&from, &to), S_OK);
  EXPECT_EQ(Query(t.Get())[0], 2);
  SAFEARRAY* doubles = SafeArrayCreateVector(VT_R8, 0, 4);
  EXPECT_EQ(gen->DefineFromControlPoints(&doubles, &to), E_INVALIDARG);
  SafeArrayDestroy(doubles);
  SafeArrayDestroy(from);
  SafeArrayDestroy(to);
}

TEST_F(ProjectiveClient, CloneIsIndependent) {
  ComPtr<IProjectiveTransformation2D> t = NewProjective();
  // The first four pairs alone fix a map with p0 = 1.6, p4 = 2 and p6 = -0.2, which sends (0.5,
  // 0.4) to about (0.889, 0.889). The fifth target is (1, 0.9), so no exact fit exists and the
  // errors compared below are not simply zero.
  WKSPoint a[5] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.4}}, b[5] = {{0, 0}, {2, 0}, {0, 2}, {2, 2.5}, {1, 0.9}};
  ASSERT_EQ(t->DefineFromControlPointsEx(5, a, b), S_OK);
  ComPtr<IClone> clone, copy;
  ASSERT_EQ(t.As(&clone), S_OK);
  ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
  ComPtr<IProjectiveTransformation2D> c;
  ASSERT_EQ(copy.As(&c), S_OK);
  EXPECT_EQ(Query(c.Get()), Query(t.Get()));
  double r1 = 0, f1 = 0, r2 = 0, f2 = 0;
  t->GetControlPointError(4, &r1, &f1);
  c->GetControlPointError(4, &r2, &f2);
  EXPECT_EQ(f1, f2);
  // Resetting the original must not take the clone's control points with it, so they have to be
  // copied and not shared.
  t->Reset();
  EXPECT_EQ(c->GetControlPointError(4, &r2, &f2), S_OK);
  EXPECT_EQ(clone->Clone(nullptr), E_POINTER);
}

}  // namespace
