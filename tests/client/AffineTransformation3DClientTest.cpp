// The 3D affine transformation through COM: identity, compositions against their closed
// forms, inverses, rounding, its automation twins' array checks and its control-point fit
// against an independent least-squares solve.
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/geometry3d.h"
#include "vexa/results.h"

namespace {

constexpr double pi = std::numbers::pi;
using V3 = std::array<double, 3>;

// A map of space as x' = x A + t (row vectors), the test's own arithmetic.
struct Affine {
  // Row r tells where source axis r goes, so a[r][c] carries source component r into result
  // component c. The defaults make a fresh Affine the identity.
  double a[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  V3 t{0, 0, 0};
  // Each result component sums down a column. With a[0][1] = 0.5 and the rest identity, the point
  // (2, 0, 0) goes to (2, 1, 0).
  V3 Apply(const V3& p) const {
    V3 r{};
    for (int c = 0; c < 3; ++c) r[c] = p[0] * a[0][c] + p[1] * a[1][c] + p[2] * a[2][c] + t[c];
    return r;
  }
};

// Shared by all tests here, the fit tests through Fit3DClient. The helpers wrap the COM calls so
// that a test can compare plain V3 values.
class AffineTransformation3DClient : public VexaClient {
 protected:
  ComPtr<ITransformation3D> Make() { return New<ITransformation3D>(CLSID_AffineTransformation3D); }
  // If the vector cannot be created the empty pointer is returned as it is, so a caller that
  // passes its Get() hands over a null.
  ComPtr<IVector3D> Vector(const V3& c) {
    ComPtr<IVector3D> v = New<IVector3D>(CLSID_Vector3D);
    if (v) v->SetComponents(c[0], c[1], c[2]);
    return v;
  }
  // The same point is passed as input and output, so every use also checks that transforming in
  // place works.
  static V3 Forward(ITransformation3D* t, const V3& p) {
    WKSPointZ q{p[0], p[1], p[2]};
    EXPECT_EQ(t->Transform(1, &q, &q), S_OK);
    return {q.X, q.Y, q.Z};
  }
  // ITransformation3D::Transform takes no direction, so the inverse is reached through
  // ITransformation, where the direction is an argument. A singular map answers S_FALSE and fails
  // the expectation here; tests of such maps call TransformPointsFF themselves.
  static V3 Reverse(ITransformation3D* t, const V3& p) {
    ComPtr<ITransformation> plain;
    t->QueryInterface(IID_ITransformation, plain.VoidAddress());
    // This form takes a flat run of x, y, z. The count passed below is in points, so 1 covers all
    // three doubles.
    double xyz[3] = {p[0], p[1], p[2]};
    EXPECT_EQ(plain->TransformPointsFF(kovaTransformReverse, 1, xyz, xyz), S_OK);
    return {xyz[0], xyz[1], xyz[2]};
  }
  // A tolerance of 0 demands equality, which the tests use where the arithmetic is exact in
  // doubles, such as small whole numbers.
  static void ExpectNear(const V3& got, const V3& want, double tol) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
  }
};

TEST_F(AffineTransformation3DClient, AnswersItsInterfacesAsOneObject) {
  ComPtr<IUnknown> u = New<IUnknown>(CLSID_AffineTransformation3D);
  ASSERT_TRUE(u);
  ComPtr<ITransformation3D> t3;
  ComPtr<ITransformation3DGEN> t3gen;
  ComPtr<IAffineTransformation3D> a3;
  ComPtr<IAffineTransformation3DGEN> a3gen;
  ComPtr<ITransformation> t;
  ComPtr<ITransformationGEN> tgen;
  ComPtr<IClone> clone;
  ASSERT_EQ(u.As(&t3), S_OK);
  ASSERT_EQ(u.As(&t3gen), S_OK);
  ASSERT_EQ(u.As(&a3), S_OK);
  ASSERT_EQ(u.As(&a3gen), S_OK);
  ASSERT_EQ(u.As(&t), S_OK);
  ASSERT_EQ(u.As(&tgen), S_OK);
  ASSERT_EQ(u.As(&clone), S_OK);
  // Both interfaces must come back at one address, and so must their array twins below. Comparing
  // as void pointers checks the address itself, with no conversion between interface types.
  EXPECT_EQ(static_cast<void*>(t.Get()), static_cast<void*>(a3.Get()));
  EXPECT_EQ(static_cast<void*>(tgen.Get()), static_cast<void*>(a3gen.Get()));
  // A new object is the identity both ways.
  ExpectNear(Forward(t3.Get(), {1, 2, 3}), {1, 2, 3}, 0);
  ExpectNear(Reverse(t3.Get(), {1, 2, 3}), {1, 2, 3}, 0);
  // Starting from -1 makes a call that reports S_OK without writing its outputs fail the zero
  // checks.
  double r = -1, f = -1;
  EXPECT_EQ(a3->GetRMSError(&r, &f), S_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(f, 0);
  // The comparisons, integer input and measures are not offered.
  VARIANT_BOOL b;
  EXPECT_EQ(clone->IsEqual(clone.Get(), &b), E_NOTIMPL);
  LONG li[3] = {1, 2, 3};
  double d[3];
  EXPECT_EQ(t->TransformPointsIF(kovaTransformForward, 1, li, d), E_NOTIMPL);
  EXPECT_EQ(t->TransformMeasuresFF(kovaTransformForward, 1, d, d), E_NOTIMPL);
}

TEST_F(AffineTransformation3DClient, CompositionsApplyInOrder) {
  // Move then scale, scale then move, and a move pre-multiplied onto a scale.
  ComPtr<ITransformation3D> t = Make();
  t->Translate(Vector({1, 0, 0}).Get());
  // Each call is applied after what the object already holds: (0 + 1) * 2 = 2 here, while the
  // reverse order below gives 0 * 2 + 1 = 1.
  t->Scale(2, 2, 2);
  ExpectNear(Forward(t.Get(), {0, 0, 0}), {2, 0, 0}, 0);
  t = Make();
  t->Scale(2, 2, 2);
  t->Translate(Vector({1, 0, 0}).Get());
  ExpectNear(Forward(t.Get(), {0, 0, 0}), {1, 0, 0}, 0);
  ComPtr<ITransformation3D> move = Make(), scale = Make();
  move->Translate(Vector({1, 0, 0}).Get());
  scale->Scale(2, 2, 2);
  // PreMultiply puts the argument's map before the object's own, so the result equals moving and
  // then scaling: (0 + 1) * 2 = 2.
  ASSERT_EQ(scale->PreMultiply(move.Get()), S_OK);
  ExpectNear(Forward(scale.Get(), {0, 0, 0}), {2, 0, 0}, 0);
  // Composing with itself squares the map.
  ComPtr<ITransformation3D> twice = Make();
  twice->Scale(3, 1, 1);
  twice->Translate(Vector({1, 2, 3}).Get());
  // The argument is the very object being changed, so its matrix must not be overwritten while it
  // is still being read. For x the map 3x + 1 runs twice: 1 becomes 4, then 13.
  ASSERT_EQ(twice->PostMultiply(twice.Get()), S_OK);
  ExpectNear(Forward(twice.Get(), {1, 1, 1}), {(3 * 1 + 1) * 3 + 1, 1 + 2 + 2, 1 + 3 + 3}, 1e-15);
}

// Rotations about an axis through the origin against Rodrigues' form, and their inverses.
TEST_F(AffineTransformation3DClient, RotationsAboutAxesAndTheirInverses) {
  struct Case {
    V3 axis;
    double angle;
    V3 p, want;
  };
  // A positive angle turns counter-clockwise seen from the tip of the axis: about z, x goes to y.
  // The (1, 1, 1) axis cycles the coordinates in a third of a turn. The axes of length other than
  // 1 check that only the direction counts, since an unnormalized axis would also stretch the
  // point.
  const Case cases[] = {
      {{0, 0, 1}, pi / 2, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, pi / 2, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, pi / 2, {0, 0, 1}, {1, 0, 0}},
      {{1, 1, 1}, 2 * pi / 3, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -3}, pi, {2, 1, 5}, {-2, -1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle);
    ComPtr<ITransformation3D> t = Make();
    ASSERT_EQ(t->Rotate(c.angle, Vector(c.axis).Get()), S_OK);
    // pi and the sines and cosines are rounded, so these results are compared within a few units
    // of the last place and not exactly.
    ExpectNear(Forward(t.Get(), c.p), c.want, 1e-15 * 8);
    ExpectNear(Reverse(t.Get(), c.want), c.p, 1e-15 * 8);
  }
  ComPtr<ITransformation3D> t = Make();
  // Clearing the thread's error object first ensures that a description read afterwards was set by
  // the calls that follow.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(t->Rotate(1, Vector({0, 0, 0}).Get()), E_INVALIDARG);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The rotation axis is empty or has no length.");
  // A new vector that was never given components is refused with the same code as a zero one; a
  // null pointer gets E_POINTER instead.
  EXPECT_EQ(t->Rotate(1, New<IVector3D>(CLSID_Vector3D).Get()), E_INVALIDARG);
  EXPECT_EQ(t->Rotate(1, nullptr), E_POINTER);
}

TEST_F(AffineTransformation3DClient, RandomCompositionsInvert) {
  // The fixed seed makes the engine repeat its sequence on each run, so a failing composition can
  // be reproduced.
  std::mt19937_64 rng(52);
  std::uniform_real_distribution<double> u(-10, 10), s(0.2, 5);
  for (int k = 0; k < 50; ++k) {
    ComPtr<ITransformation3D> t = Make();
    // Factors stay at or above 0.2 in size, which keeps the map well away from singular. The
    // negative z factor makes each map a mirror, so inverses with a negative determinant are
    // covered too.
    t->Scale(s(rng), s(rng), -s(rng));
    t->Rotate(u(rng), Vector({u(rng), u(rng), u(rng)}).Get());
    t->Translate(Vector({u(rng), u(rng), u(rng)}).Get());
    const V3 p{u(rng), u(rng), u(rng)};
    ExpectNear(Reverse(t.Get(), Forward(t.Get(), p)), p, 1e-12 * 10);
  }
}

TEST_F(AffineTransformation3DClient, SingularMapsHaveNoReverse) {
  ComPtr<ITransformation3D> t = Make();
  t->Scale(1, 1, 0);
  ComPtr<ITransformation> plain;
  t.As(&plain);
  double xyz[3] = {1, 2, 3};
  // Scaling z by 0 loses it for good, so no reverse exists. The call answers S_FALSE, a success
  // code that a FAILED test would miss, and leaves z at 3. The forward direction still works and
  // gives 0.
  EXPECT_EQ(plain->TransformPointsFF(kovaTransformReverse, 1, xyz, xyz), S_FALSE);
  EXPECT_EQ(xyz[2], 3);
  EXPECT_EQ(plain->TransformPointsFF(kovaTransformForward, 1, xyz, xyz), S_OK);
  EXPECT_EQ(xyz[2], 0);
  // Rounding half away from zero to device integers.
  ComPtr<ITransformation3D> id = Make();
  id.As(&plain);
  // The halves tell the rounding rules apart: truncation or rounding to even would turn 0.5 and
  // -0.5 into 0, where 1 and -1 are wanted. 1.49 shows that values below a half go down.
  double in[3] = {0.5, -0.5, 1.49};
  LONG out[3] = {};
  EXPECT_EQ(plain->TransformPointsFI(kovaTransformForward, 1, in, out), S_OK);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], -1);
  EXPECT_EQ(out[2], 1);
}

// A 3D transformation of another implementation: its matrix cannot be read.
class ForeignTransformation final : public ITransformation3D {
 public:
  // Only the two interfaces it implements are answered, so a caller asking for any other, such as
  // the affine one, gets E_NOINTERFACE.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation3D)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the counts are constants and Release never deletes.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Every operation reports success, so a refusal to compose must come from the library's own
  // check and not from a failure in here.
  HRESULT Reset() override { return S_OK; }
  HRESULT Translate(IVector3D*) override { return S_OK; }
  HRESULT Scale(double, double, double) override { return S_OK; }
  HRESULT Rotate(double, IVector3D*) override { return S_OK; }
  HRESULT PostMultiply(ITransformation3D*) override { return S_OK; }
  HRESULT PreMultiply(ITransformation3D*) override { return S_OK; }
  HRESULT Transform(LONG, WKSPointZ*, WKSPointZ*) override { return S_OK; }
};

TEST_F(AffineTransformation3DClient, ComposesOnlyWithItsOwnKind) {
  ComPtr<ITransformation3D> t = Make();
  // A map other than the identity makes the last check meaningful: the refused calls must leave
  // the factor of 2 in place.
  t->Scale(2, 2, 2);
  ForeignTransformation foreign;
  EXPECT_EQ(t->PostMultiply(&foreign), E_INVALIDARG);
  EXPECT_EQ(t->PreMultiply(&foreign), E_INVALIDARG);
  EXPECT_EQ(t->PostMultiply(nullptr), E_POINTER);
  ExpectNear(Forward(t.Get(), {1, 1, 1}), {2, 2, 2}, 0);
}

// The caller owns the array and must destroy it. The access is ended before returning, since a
// locked array cannot be destroyed or freely reused.
SAFEARRAY* Doubles(std::initializer_list<double> values) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
  double* data = nullptr;
  SafeArrayAccessData(a, reinterpret_cast<void**>(&data));
  for (double v : values) *data++ = v;
  SafeArrayUnaccessData(a);
  return a;
}

TEST_F(AffineTransformation3DClient, ArrayFormsCheckTheirArraysFirst) {
  ComPtr<ITransformation3D> t = Make();
  t->Translate(Vector({1, 2, 3}).Get());
  ComPtr<ITransformation3DGEN> gen;
  ComPtr<ITransformationGEN> tgen;
  t.As(&gen);
  t.As(&tgen);
  SAFEARRAY* in = Doubles({1, 1, 1, 2, 2, 2});
  SAFEARRAY* out = Doubles({0, 0, 0, 0, 0, 0});
  // Six doubles are two points. (1, 1, 1) moves to (2, 3, 4) and (2, 2, 2) to (3, 4, 5), so the
  // first and last elements become 2 and 5.
  ASSERT_EQ(gen->Transform(&in, &out), S_OK);
  double* data = nullptr;
  SafeArrayAccessData(out, reinterpret_cast<void**>(&data));
  EXPECT_EQ(data[0], 2);
  EXPECT_EQ(data[5], 5);
  SafeArrayUnaccessData(out);
  // One array serves as input and output, and the reverse brings back the starting values 1 and 2.
  ASSERT_EQ(tgen->TransformPointsFF(kovaTransformReverse, &out, &out), S_OK);
  SafeArrayAccessData(out, reinterpret_cast<void**>(&data));
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[5], 2);
  SafeArrayUnaccessData(out);

  // Three by two holds six doubles, the right number for two points, so only the dimension count
  // can be the reason for refusal.
  SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 0}};
  SAFEARRAY* square = SafeArrayCreate(VT_R8, 2, bounds);
  SAFEARRAY* ints = SafeArrayCreateVector(VT_I4, 0, 6);
  SAFEARRAY* partial = Doubles({1, 2, 3, 4});
  SAFEARRAY* shorter = Doubles({0, 0, 0});
  SAFEARRAY* none = nullptr;
  // The array forms take the address of an array pointer, so null can occur at two levels: an
  // address holding a null array, or no address at all. Both are listed and both give E_POINTER.
  struct Case {
    const char* name;
    SAFEARRAY** in;
    SAFEARRAY** out;
    HRESULT hr;
    const wchar_t* message;
  };
  const Case cases[] = {
      {"two dimensions", &square, &out, E_INVALIDARG, L"The point array must be one-dimensional."},
      {"integers", &ints, &out, E_INVALIDARG, L"The point array must be one-dimensional."},
      {"part of a point", &partial, &out, E_INVALIDARG, L"The point array must be one-dimensional."},
      {"short output", &in, &shorter, E_INVALIDARG,
       L"The point array's count is negative, or the output array is shorter than the input."},
      {"null array", &none, &out, E_POINTER, L""},
      {"null pointer", nullptr, &out, E_POINTER, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(gen->Transform(c.in, c.out), c.hr);
    EXPECT_EQ(vxtest::ErrorDescription(), c.message);
    // The counted twins check the same, without a record.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(tgen->TransformPointsFF(kovaTransformForward, c.in, c.out), c.hr == E_POINTER ? E_POINTER : E_INVALIDARG);
    EXPECT_EQ(vxtest::ErrorDescription(), L"");
  }
  // Every array is unlocked again: each can be destroyed.
  for (SAFEARRAY* a : {in, out, square, ints, partial, shorter}) EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

// The least-squares affine map over pairs, by the normal equations in long double: the test's
// own solve, apart from the library's decomposition.
Affine ReferenceFit(const std::vector<V3>& from, const std::vector<V3>& to) {
  // Each source point becomes v = (1, x, y, z). n sums the products v v' and rhs sums v times the
  // target, so unknown row 0 is the translation and rows 1 to 3 are the rows of the matrix. The
  // sources must not be coplanar, or n is singular and the divisions below fail.
  long double n[4][4] = {}, rhs[4][3] = {};
  for (size_t i = 0; i < from.size(); ++i) {
    const long double v[4] = {1, from[i][0], from[i][1], from[i][2]};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) n[r][c] += v[r] * v[c];
      for (int c = 0; c < 3; ++c) rhs[r][c] += v[r] * to[i][c];
    }
  }
  for (int col = 0; col < 4; ++col) {
    // The largest remaining entry of the column is chosen as pivot, which limits rounding growth
    // and avoids a zero on the diagonal. When the row is already in place the swaps exchange it
    // with itself.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(n[r][col]) > std::fabs(n[pivot][col])) pivot = r;
    for (int c = 0; c < 4; ++c) std::swap(n[col][c], n[pivot][c]);
    for (int c = 0; c < 3; ++c) std::swap(rhs[col][c], rhs[pivot][c]);
    // Rows above the pivot are cleared as well as those below, so n ends up diagonal and no back
    // substitution is needed.
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // The factor is taken before the loop because the loop overwrites n[r][col], from which it
      // is computed.
      const long double f = n[r][col] / n[col][col];
      for (int c = 0; c < 4; ++c) n[r][c] -= f * n[col][c];
      for (int c = 0; c < 3; ++c) rhs[r][c] -= f * rhs[col][c];
    }
  }
  Affine m;
  for (int c = 0; c < 3; ++c) {
    // With n diagonal each unknown is one division. Row 0 gives the translation, hence the shift
    // by one for the matrix rows.
    m.t[c] = static_cast<double>(rhs[0][c] / n[0][0]);
    for (int r = 0; r < 3; ++r) m.a[r][c] = static_cast<double>(rhs[r + 1][c] / n[r + 1][r + 1]);
  }
  return m;
}

class Fit3DClient : public AffineTransformation3DClient {
 protected:
  // from and to must have equal length, as the check loop indexes both by the size of from. The
  // object is returned even when the fit is expected to fail, so that a test can look at the state
  // left behind.
  ComPtr<IAffineTransformation3D> Fit(std::vector<V3> from, std::vector<V3> to, HRESULT expected) {
    ComPtr<IAffineTransformation3D> a = New<IAffineTransformation3D>(CLSID_AffineTransformation3D);
    std::vector<WKSPointZ> f, t;
    for (const V3& p : from) f.push_back({p[0], p[1], p[2]});
    for (const V3& p : to) t.push_back({p[0], p[1], p[2]});
    const std::vector<WKSPointZ> f0 = f, t0 = t;
    EXPECT_EQ(a->DefineFromControlPointsEx(static_cast<LONG>(f.size()), f.data(), t.data()), expected);
    // The given arrays are only read.
    for (size_t i = 0; i < f.size(); ++i) {
      EXPECT_EQ(f[i].X, f0[i].X);
      EXPECT_EQ(t[i].Z, t0[i].Z);
    }
    return a;
  }
  static ComPtr<ITransformation3D> As3D(const ComPtr<IAffineTransformation3D>& a) {
    ComPtr<ITransformation3D> t;
    a.As(&t);
    return t;
  }
};

TEST_F(Fit3DClient, ExactFitsReproduceTheirMaps) {
  Affine m;
  const double a[3][3] = {{2, 0.5, -1}, {0.3, 1.5, 0.2}, {-0.4, 0.1, 3}};
  std::memcpy(m.a, a, sizeof(a));
  m.t = {10, -20, 5};
  // The first four points span space and fix the map alone; the other two make the system
  // overdetermined but still consistent, so the residuals must vanish.
  const std::vector<V3> from = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 3, 4}, {-5, 1, 7}};
  std::vector<V3> to;
  for (const V3& p : from) to.push_back(m.Apply(p));
  ComPtr<IAffineTransformation3D> fit = Fit(from, to, S_OK);
  // The probe is not a control point, so it tests the map itself. By the matrix above it goes to
  // (15, -21.4, 4.6).
  const V3 probe{3, -2, 1};
  ExpectNear(Forward(As3D(fit).Get(), probe), m.Apply(probe), 1e-12 * 30);
  // Starting from 1 makes outputs that were never written fail the limits below.
  double r = 1, f = 1;
  ASSERT_EQ(fit->GetRMSError(&r, &f), S_OK);
  EXPECT_LT(f, 1e-12);
  EXPECT_LT(r, 1e-12);
  for (LONG i = 0; i < static_cast<LONG>(from.size()); ++i) {
    ASSERT_EQ(fit->GetControlPointError(i, &r, &f), S_OK);
    EXPECT_LT(f, 1e-12);
  }
  SetErrorInfo(0, nullptr);
  // Indices run from 0 to 5 for the six pairs, so 6 is the first one outside.
  EXPECT_EQ(fit->GetControlPointError(static_cast<LONG>(from.size()), &r, &f), E_INVALIDARG);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The control point index is outside the fit's control points.");
}

TEST_F(Fit3DClient, NoisyFitsMatchAnIndependentSolve) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-100, 100), noise(-0.01, 0.01);
  Affine m;
  const double a[3][3] = {{0.9, 0.1, 0}, {-0.1, 1.1, 0.05}, {0.02, -0.03, 0.95}};
  std::memcpy(m.a, a, sizeof(a));
  m.t = {1000, 2000, 30};
  std::vector<V3> from, to;
  for (int i = 0; i < 200; ++i) {
    from.push_back({u(rng), u(rng), u(rng)});
    V3 q = m.Apply(from.back());
    for (double& c : q) c += noise(rng);
    to.push_back(q);
  }
  ComPtr<IAffineTransformation3D> fit = Fit(from, to, S_OK);
  const Affine ref = ReferenceFit(from, to);
  // The fit is compared with the reference solve and not with m, because the noise shifts the best
  // map away from m. The points include the origin, which shows the translation alone.
  for (const V3& p : {V3{0, 0, 0}, V3{50, -50, 20}, V3{-100, 100, -100}})
    ExpectNear(Forward(As3D(fit).Get(), p), ref.Apply(p), 1e-8);
  // The one pair moved far gets the largest forward residual.
  to[17][1] += 5;
  fit = Fit(from, to, S_OK);
  double worst = 0, r = 0, f = 0;
  // If no residual is above 0, the index stays at -1 and the check below fails.
  LONG worstAt = -1;
  for (LONG i = 0; i < 200; ++i) {
    fit->GetControlPointError(i, &r, &f);
    if (f > worst) worst = f, worstAt = i;
  }
  EXPECT_EQ(worstAt, 17);
}

TEST_F(Fit3DClient, ShortCutsAndFailures) {
  const std::vector<V3> plane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  auto mapped = [&](auto f) {
    std::vector<V3> out;
    for (const V3& p : plane) out.push_back(f(p));
    return out;
  };
  // A translation and a uniform scale fit even from coplanar sources.
  ComPtr<IAffineTransformation3D> fit =
      Fit(plane, mapped([](const V3& p) { return V3{p[0] + 10, p[1] + 20, p[2] + 30}; }), S_OK);
  // The probe lies off the plane of the sources. A general solve would know nothing about z there,
  // so getting 35 = 5 + 30 shows that the translation was recognised as such.
  ExpectNear(Forward(As3D(fit).Get(), {0, 0, 5}), {10, 20, 35}, 1e-12);
  fit = Fit(plane, mapped([](const V3& p) { return V3{2 * p[0], 2 * p[1], 2 * p[2]}; }), S_OK);
  ExpectNear(Forward(As3D(fit).Get(), {0, 0, 5}), {0, 0, 10}, 1e-12);
  // All pairs share the difference (3, 2, 1), so even coinciding sources count as a translation,
  // and the origin goes to that difference.
  fit = Fit({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}, {4, 4, 4}}, S_OK);
  ExpectNear(Forward(As3D(fit).Get(), {0, 0, 0}), {3, 2, 1}, 1e-12);

  // A non-uniform scale of coplanar sources determines no map: the count is 0 afterwards.
  SetErrorInfo(0, nullptr);
  // All sources and targets have z = 0, so nothing tells how z maps, and unequal x and y factors
  // rule out the uniform scale.
  fit = Fit(plane, mapped([](const V3& p) { return V3{2 * p[0], 3 * p[1], p[2]}; }), VX_E_ZERO_LENGTH);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  double r = 0, f = 0;
  // With no control points kept, even index 0 is out of range.
  EXPECT_EQ(fit->GetControlPointError(0, &r, &f), E_INVALIDARG);
  // After this failure the object maps as the identity, with no trace of the 2 and 3 factors.
  ExpectNear(Forward(As3D(fit).Get(), {1, 2, 3}), {1, 2, 3}, 0);
  // Sources that all coincide with differing targets: no map either.
  Fit({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, VX_E_ZERO_LENGTH);
  // Coplanar targets of solid sources: the map is kept, it has no inverse.
  fit = Fit({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
            VX_E_ZERO_LENGTH);
  // The z axis goes to (1, 1, 0) like its target, so no result has a z and the determinant is 0.
  // Forward works although the fit returned an error, so a failure code alone does not mean that
  // the map is the identity.
  ExpectNear(Forward(As3D(fit).Get(), {0, 0, 1}), {1, 1, 0}, 1e-12);
  // Three pairs are too few, however consistent.
  SetErrorInfo(0, nullptr);
  // These pairs are equal and would pass as a translation by zero, so the count is checked before
  // the short cuts apply.
  Fit({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, VX_E_TOO_FEW_CONTROL_POINTS);
  EXPECT_EQ(vxtest::ErrorDescription(), L"Too few control points: the conformal fit needs two, the affine fit three, the projective and the 3D affine fit four.");
  ComPtr<IAffineTransformation3D> a = New<IAffineTransformation3D>(CLSID_AffineTransformation3D);
  // Four is enough pairs, which leaves the null arrays as the reason for the failure.
  EXPECT_EQ(a->DefineFromControlPointsEx(4, nullptr, nullptr), E_POINTER);
}

TEST_F(Fit3DClient, PointObjectForms) {
  const V3 from[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // This list keeps a reference to each point for the whole test, because the pointers in raw own
  // nothing.
  std::vector<ComPtr<IPoint>> points;
  SAFEARRAY* sources = SafeArrayCreateVector(VT_UNKNOWN, 0, 4);
  SAFEARRAY* targets = SafeArrayCreateVector(VT_UNKNOWN, 0, 4);
  IUnknown** s = nullptr;
  IUnknown** t = nullptr;
  SafeArrayAccessData(sources, reinterpret_cast<void**>(&s));
  SafeArrayAccessData(targets, reinterpret_cast<void**>(&t));
  std::vector<IPoint*> raw[2];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) {
      ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
      ComPtr<IZAware> z;
      p.As(&z);
      z->put_ZAware(VARIANT_TRUE);
      // Sources have k = 0 and targets k = 1, so the targets are the sources moved by 5 in x, the
      // translation expected from the fit.
      p->PutCoords(from[i][0] + 5 * k, from[i][1]);
      p->put_Z(from[i][2]);
      raw[k].push_back(p.Get());
      (k == 0 ? s : t)[i] = p.Get();
      // The array element is written directly, which counts no reference. SafeArrayDestroy
      // releases each element of a VT_UNKNOWN array, so the array needs a reference of its own.
      p->AddRef();
      points.push_back(p);
    }
  SafeArrayUnaccessData(sources);
  SafeArrayUnaccessData(targets);
  ComPtr<IAffineTransformation3DGEN> gen = New<IAffineTransformation3DGEN>(CLSID_AffineTransformation3D);
  ASSERT_EQ(gen->DefineFromControlPoints(&sources, &targets), S_OK);
  ComPtr<ITransformation3D> t3;
  gen.As(&t3);
  ExpectNear(Forward(t3.Get(), {0, 0, 0}), {5, 0, 0}, 1e-12);
  // A missing point in the counted form; a wrong element type in the array form.
  ComPtr<IAffineTransformation3D> a;
  gen.As(&a);
  // Only the raw list loses this point; the targets array still holds it and stays complete for
  // the next check.
  raw[1][2] = nullptr;
  EXPECT_EQ(a->DefineFromControlPoints(4, raw[0].data(), raw[1].data()), VX_E_NOT_A_POINT);
  SAFEARRAY* doubles = Doubles({1, 2, 3, 4});
  EXPECT_EQ(gen->DefineFromControlPoints(&doubles, &targets), E_INVALIDARG);
  // Destroying the two object arrays also releases the references added for their elements.
  for (SAFEARRAY* array : {sources, targets, doubles}) EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

}  // namespace
