// The planar affine transformation through COM: identity and lookup, compositions and
// inverses against closed forms, rounding, the fits (exact, failing, noisy against an
// independent solve), envelopes, reflections, projection and the automation forms' checks.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/srfactory.h"
#include "vexa/transform2d.h"

namespace {

// Drives the affine transformation object through its COM interfaces and compares the answers with
// values worked out by hand or solved independently. Tests create their objects through the
// fixture's helpers, build a matrix from steps, coefficients, control points, envelopes or lines,
// and read it back by moving points or querying the six coefficients, ordered so that X = c0 x +
// c1 y + c2 and Y = c3 x + c4 y + c5. Where the error text matters, the thread's record is cleared
// before the failing call and read straight after it. Refusals are often followed by a check that
// the earlier matrix still stands.
constexpr double c_pi = 3.141592653589793;

using vxtest::ErrorDescription;

// The thread's record as "source: description" (reading it takes it off the thread).
std::wstring ErrorSourceAndText() {
  IErrorInfo* info = nullptr;
  // With no record on the thread GetErrorInfo answers S_FALSE, which is a success code, so the
  // test is against S_OK. The empty string then fails a comparison instead of a null pointer being
  // used.
  if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
  BSTR source = nullptr, text = nullptr;
  info->GetSource(&source);
  info->GetDescription(&text);
  // A null BSTR stands for an empty string, but std::wstring must not be built from a null
  // pointer, hence the two substitutions.
  std::wstring out = std::wstring(source ? source : L"") + L": " + (text ? text : L"");
  // The caller owns both strings and the record it took off the thread; SysFreeString accepts
  // null.
  SysFreeString(source);
  SysFreeString(text);
  info->Release();
  return out;
}

class AffineClient : public VexaClient {
 protected:
  ComPtr<IAffineTransformation2D3> NewAffine() { return New<IAffineTransformation2D3>(CLSID_AffineTransformation2D); }

  // Moves a copy of one point in place, passing the same array as input and output. The result
  // code is dropped, so a call that declines to move anything shows up as the point coming back
  // unchanged.
  static WKSPoint Apply(IAffineTransformation2D3* t, WKSPoint p, kovaTransformDirection d = kovaTransformForward) {
    double xy[2] = {p.X, p.Y};
    t->TransformPointsFF(d, 1, xy, xy);
    return {xy[0], xy[1]};
  }

  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  ComPtr<IEnvelope> NewEnvelope(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(x0, y0, x1, y1);
    return e;
  }

  ComPtr<ILine> NewLine(double x0, double y0, double x1, double y1) {
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    // The two temporary points live until the end of the full expression, so the raw pointers hold
    // for the whole PutCoords call.
    line->PutCoords(NewPoint(x0, y0).Get(), NewPoint(x1, y1).Get());
    return line;
  }
};

// ---- identity and lookup ----------------------------------------------------------------------

TEST_F(AffineClient, AnswersItsInterfacesAndNamesItselfInRecords) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  ASSERT_TRUE(t);
  // The four planar interfaces share one part; the automation forms, Z shift and clone answer too.
  void* part = nullptr;
  // The four interfaces must come back at one address, so a pointer to any of them is the same
  // object part. The reference is released at once because t keeps the object alive, and the saved
  // address is only compared, not called.
  for (REFIID iid : {IID_ITransformation, IID_IAffineTransformation2D, IID_IAffineTransformation2D2,
                     IID_IAffineTransformation2D3}) {
    void* p = nullptr;
    ASSERT_EQ(t->QueryInterface(iid, &p), S_OK);
    if (!part) part = p;
    EXPECT_EQ(p, part);
    static_cast<IUnknown*>(p)->Release();
  }
  // These interfaces only have to answer; their addresses may differ from the planar part and are
  // not compared.
  for (REFIID iid : {IID_ITransformationGEN, IID_IAffineTransformation2D3GEN, IID_IClone, IID_IZShift}) {
    void* p = nullptr;
    EXPECT_EQ(t->QueryInterface(iid, &p), S_OK);
    if (p) static_cast<IUnknown*>(p)->Release();
  }
  void* p = nullptr;
  EXPECT_EQ(t->QueryInterface(IID_IProjectiveTransformation2D, &p), E_NOINTERFACE);

  ComPtr<IClassID> classID;
  ASSERT_EQ(t.As(&classID), S_OK);
  CLSID clsid{};
  EXPECT_EQ(classID->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_AffineTransformation2D));

  // Clears what an earlier call may have left on the thread, so that the text read below belongs
  // to this failure.
  SetErrorInfo(0, nullptr);
  double r = 0, f = 0;
  // Without a fit there are no control points, so even index 0 is out of range.
  EXPECT_EQ(t->GetControlPointError(0, &r, &f), E_INVALIDARG);
  EXPECT_EQ(ErrorSourceAndText(),
            L"\"kova.AFfineTransformation2D\": The control point index is outside the fit's control points.");
}

TEST_F(AffineClient, NewObjectIsTheIdentity) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  // Starts at a value the identity does not give, so a getter that succeeds without writing is
  // noticed.
  double v = -1;
  EXPECT_EQ(t->get_XScale(&v), S_OK);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(t->get_YScale(&v), S_OK);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(t->get_Rotation(&v), S_OK);
  EXPECT_EQ(v, 0);
  VARIANT_BOOL reflective = VARIANT_TRUE;
  // The answer is given twice: S_FALSE with VARIANT_FALSE for no, S_OK with VARIANT_TRUE for yes.
  // Both codes pass SUCCEEDED, so a caller must compare the code or read the flag.
  EXPECT_EQ(t->get_IsReflective(&reflective), S_FALSE);
  EXPECT_EQ(reflective, VARIANT_FALSE);
  double r = -1, f = -1;
  // Without a fit the overall error is a plain zero with S_OK, unlike the error of a single
  // control point, which is refused.
  EXPECT_EQ(t->GetRMSError(&r, &f), S_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(f, 0);
  ComPtr<IZShift> z;
  ASSERT_EQ(t.As(&z), S_OK);
  double oz = 0, dz = 0;
  EXPECT_EQ(z->GetZShift(&oz, &dz), S_OK);
  // NaN in both values is how an unset Z shift reads; zero would be a real shift.
  EXPECT_TRUE(std::isnan(oz) && std::isnan(dz));
  ComPtr<IPoint> origin;
  ASSERT_EQ(t->get_MoveOrigin(origin.Address()), S_OK);
  double x = -1, y = -1;
  origin->QueryCoords(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // With no Z shift set, the move origin is a point without Z awareness.
  ComPtr<IZAware> aware;
  ASSERT_EQ(origin.As(&aware), S_OK);
  VARIANT_BOOL zAware = VARIANT_TRUE;
  aware->get_ZAware(&zAware);
  EXPECT_EQ(zAware, VARIANT_FALSE);
  // The null check has to come before the others: GetControlPointError with index 0 would answer
  // E_INVALIDARG on this object, yet a null output gives E_POINTER.
  for (HRESULT hr : {t->get_XScale(nullptr), t->get_Rotation(nullptr), t->GetRMSError(nullptr, &f),
                     t->GetControlPointError(0, &r, nullptr), z->GetZShift(&oz, nullptr), t->get_MoveOrigin(nullptr),
                     t->put_MoveOrigin(nullptr), t->get_IsReflective(nullptr)})
    EXPECT_EQ(hr, E_POINTER);
}

// ---- composition and the inverse ---------------------------------------------------------------

struct Step {
  // A move or scale takes its x part from a and its y part from b. A rotation takes its angle in
  // radians from a and ignores b.
  char op;  // 'm' move, 's' scale, 'r' rotate
  double a, b;
};

TEST_F(AffineClient, StepsApplyInCallOrderAndTheReverseUndoesThem) {
  struct Case {
    std::vector<Step> steps;
    WKSPoint in, out;
  };
  // The first two cases hold the same steps in opposite order. Moving (1, 0) by (1, 2) gives (2,
  // 2), and the quarter turn takes that to (-2, 2); turning first gives (0, 1), and the move then
  // gives (1, 3). In the fourth, (6, 7) goes to (1, 2), (-1, -2) and (4, 3).
  const Case cases[] = {
      {{{'m', 1, 2}, {'r', c_pi / 2, 0}}, {1, 0}, {-2, 2}},
      {{{'r', c_pi / 2, 0}, {'m', 1, 2}}, {1, 0}, {1, 3}},
      {{{'s', 2, 3}, {'m', -1, 1}}, {1, 1}, {1, 4}},
      {{{'m', -5, -5}, {'r', c_pi, 0}, {'m', 5, 5}}, {6, 7}, {4, 3}},  // a half turn about (5, 5)
      {{{'s', 1, -1}}, {3, 4}, {3, -4}},
  };
  for (const Case& c : cases) {
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    for (const Step& s : c.steps) {
      // Each call is applied after what the matrix already does. An op other than 'm' or 's' is
      // run as a rotation.
      HRESULT hr = s.op == 'm' ? t->Move(s.a, s.b) : s.op == 's' ? t->Scale(s.a, s.b) : t->Rotate(s.a);
      EXPECT_EQ(hr, S_OK);
    }
    const WKSPoint image = Apply(t.Get(), c.in);
    EXPECT_NEAR(image.X, c.out.X, 1e-12);
    EXPECT_NEAR(image.Y, c.out.Y, 1e-12);
    // The reverse starts from the expected output, not from the computed image, so an error in the
    // forward direction cannot cancel out in the way back.
    const WKSPoint back = Apply(t.Get(), c.out, kovaTransformReverse);
    EXPECT_NEAR(back.X, c.in.X, 1e-12);
    EXPECT_NEAR(back.Y, c.in.Y, 1e-12);
  }
}

TEST_F(AffineClient, PostAndPreMultiplyWrapTheTransformation) {
  // B, then the transformation as it was, then A.
  ComPtr<IAffineTransformation2D3> t = NewAffine(), a = NewAffine(), b = NewAffine();
  t->Rotate(c_pi / 2);
  a->Move(10, 0);
  b->Scale(2, 2);
  // PostMultiply adds a step that runs last and PreMultiply one that runs first, so the order of
  // these two calls does not matter to the result.
  ASSERT_EQ(t->PostMultiply(a.Get()), S_OK);
  ASSERT_EQ(t->PreMultiply(b.Get()), S_OK);
  const WKSPoint p = Apply(t.Get(), {1, 0});  // (2, 0) -> (0, 2) -> (10, 2)
  EXPECT_NEAR(p.X, 10, 1e-12);
  EXPECT_NEAR(p.Y, 2, 1e-12);

  // The automation forms take the other's automation interface.
  ComPtr<IAffineTransformation2D3GEN> gen, other;
  ASSERT_EQ(t.As(&gen), S_OK);
  ASSERT_EQ(a.As(&other), S_OK);
  // gen and t are two interfaces of one object, so this adds the move by 10 a second time and the
  // image of (1, 0) goes from x = 10 to x = 20.
  EXPECT_EQ(gen->PostMultiply(other.Get()), S_OK);
  EXPECT_NEAR(Apply(t.Get(), {1, 0}).X, 20, 1e-12);
  EXPECT_EQ(t->PostMultiply(nullptr), E_POINTER);
}

// An implementation of the interface from elsewhere: its matrix cannot be read, so it is refused.
struct ForeignAffine : IAffineTransformation2D {
  // Answers IUnknown and the two interfaces it really has. A request for anything else fails with
  // E_NOINTERFACE, which is what lets the object under test notice that this is not one of its own
  // kind.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IAffineTransformation2D) ||
        IsEqualGUID(iid, IID_ITransformation)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack and is not counted: QueryInterface takes no reference,
  // and Release deletes nothing and reports a count above zero.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // This and the methods below answer E_NOTIMPL and write nothing, so a composition that tried to
  // rebuild the matrix from the public getters would get no values to work with.
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT putref_SpatialReference(ISpatialReference*) override { return E_NOTIMPL; }
  HRESULT get_SpatialReference(ISpatialReference**) override { return E_NOTIMPL; }
  HRESULT Reset() override { return E_NOTIMPL; }
  HRESULT DefineFromControlPointsEx(LONG, WKSPoint*, WKSPoint*) override { return E_NOTIMPL; }
  HRESULT DefineFromControlPoints(LONG, IPoint**, IPoint**) override { return E_NOTIMPL; }
  HRESULT DefineFromEnvelopes(IEnvelope*, IEnvelope*) override { return E_NOTIMPL; }
  HRESULT DefineFromEnvelopesEx(IEnvelope*, IEnvelope*, IEnvelope*, short, short, short) override { return E_NOTIMPL; }
  HRESULT DefineReflection(ILine*) override { return E_NOTIMPL; }
  HRESULT GetRMSError(double*, double*) override { return E_NOTIMPL; }
  HRESULT GetControlPointError(LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT get_XScale(double*) override { return E_NOTIMPL; }
  HRESULT get_YScale(double*) override { return E_NOTIMPL; }
  HRESULT get_XTranslation(double*) override { return E_NOTIMPL; }
  HRESULT get_YTranslation(double*) override { return E_NOTIMPL; }
  HRESULT get_Rotation(double*) override { return E_NOTIMPL; }
  HRESULT Scale(double, double) override { return E_NOTIMPL; }
  HRESULT put_MoveOrigin(IPoint*) override { return E_NOTIMPL; }
  HRESULT MoveVector(ILine*) override { return E_NOTIMPL; }
  HRESULT Move(double, double) override { return E_NOTIMPL; }
  HRESULT Rotate(double) override { return E_NOTIMPL; }
  HRESULT PostMultiply(IAffineTransformation2D*) override { return E_NOTIMPL; }
  HRESULT PreMultiply(IAffineTransformation2D*) override { return E_NOTIMPL; }
  HRESULT get_IsReflective(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Project(ISpatialReference*) override { return E_NOTIMPL; }
};

TEST_F(AffineClient, CompositionRefusesAForeignImplementation) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  t->Move(1, 1);
  ForeignAffine foreign;
  // Both directions of composition must refuse before touching the matrix. The final check uses a
  // tolerance of 0, so the move by (1, 1) has to be there exactly.
  EXPECT_EQ(t->PostMultiply(&foreign), E_INVALIDARG);
  EXPECT_EQ(t->PreMultiply(&foreign), E_INVALIDARG);
  EXPECT_NEAR(Apply(t.Get(), {0, 0}).X, 1, 0);  // unchanged
}

TEST_F(AffineClient, SingularMatrixHasNoReverse) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  // A zero x scale makes the determinant 0: the forward direction still works, but all x values
  // fall together and cannot be told apart again.
  t->Scale(0, 1);
  VARIANT_BOOL reflective = VARIANT_TRUE;
  // Only a negative determinant mirrors the plane, so a determinant of 0 counts as not reflective.
  EXPECT_EQ(t->get_IsReflective(&reflective), S_FALSE);
  double xy[4] = {1, 2, 3, 4};
  // S_FALSE is a success code, so SUCCEEDED alone does not tell a caller that no point was moved.
  // The array must keep its input values.
  EXPECT_EQ(t->TransformPointsFF(kovaTransformReverse, 2, xy, xy), S_FALSE);
  EXPECT_EQ(xy[0], 1);
  EXPECT_EQ(xy[3], 4);
  LONG ints[4] = {7, 7, 7, 7};
  // With a separate output array nothing is written at all: the input is not copied or rounded
  // over, and the sevens stay.
  EXPECT_EQ(t->TransformPointsFI(kovaTransformReverse, 2, xy, ints), S_FALSE);
  EXPECT_EQ(ints[0], 7);
  double c[6] = {9, 9, 9, 9, 9, 9};
  // The coefficient array is likewise left as the caller filled it when there is no inverse.
  EXPECT_EQ(t->QueryLinearCoefficients(kovaTransformReverse, c), S_FALSE);
  EXPECT_EQ(c[0], 9);
  // Reset is needed first, since a scale applied on top of the singular matrix would leave it
  // singular. From the identity, Scale(1, -1) gives a determinant of -1, which is reflective.
  t->Reset();
  t->Scale(1, -1);
  EXPECT_EQ(t->get_IsReflective(&reflective), S_OK);
  EXPECT_EQ(reflective, VARIANT_TRUE);
}

TEST_F(AffineClient, DevicePointsRoundHalfAwayFromZero) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  // The halves tell the rounding rules apart: rounding to even would turn 2.5 into 2 and 0.5 into
  // 0, and adding a half and flooring would turn -2.5 into -2. The last two values lie far outside
  // LONG and must stop at its limits instead of wrapping.
  const double in[] = {2.5, -2.5, 0.5, -0.5, -0.4, 0.4, 1e12, -1e12};
  // The minimum is written as a difference because 2147483648 does not fit a 32-bit signed
  // integer.
  const LONG expected[] = {3, -3, 1, -1, 0, 0, 2147483647, -2147483647 - 1};
  double xy[8];
  std::copy(std::begin(in), std::end(in), xy);
  LONG out[8] = {};
  // The count is in points, so 4 covers all eight numbers.
  EXPECT_EQ(t->TransformPointsFI(kovaTransformForward, 4, xy, out), S_OK);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << in[i];
}

TEST_F(AffineClient, PropertiesOfScaleThenRotate) {
  struct Case {
    double sx, sy, a;
  };
  // Scaling first and rotating afterwards keeps the matrix columns perpendicular, with the scales
  // as their lengths. For {2, 3, 0.3} they are (2 cos 0.3, 2 sin 0.3) and (-3 sin 0.3, 3 cos 0.3),
  // of lengths 2 and 3. The half turn must be reported as plus pi, not minus pi.
  for (const Case& c : {Case{2, 3, 0.3}, Case{0.5, 4, -2.5}, Case{1, 1, c_pi}, Case{7, 2, 1.4}}) {
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    t->Scale(c.sx, c.sy);
    t->Rotate(c.a);
    double xs = 0, ys = 0, r = 0;
    t->get_XScale(&xs);
    t->get_YScale(&ys);
    t->get_Rotation(&r);
    EXPECT_NEAR(xs, c.sx, 1e-12);
    EXPECT_NEAR(ys, c.sy, 1e-12);
    EXPECT_NEAR(r, c.a, 1e-12);
  }
}

TEST_F(AffineClient, CoefficientsBothWays) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  // For the point (1, 2) the rows give X = 2*1 + 1*2 + 5 = 9 and Y = -1*1 + 3*2 + 7 = 12.
  double c[6] = {2, 1, 5, -1, 3, 7};
  ASSERT_EQ(t->SetLinearCoefficients(kovaTransformForward, c), S_OK);
  const WKSPoint p = Apply(t.Get(), {1, 2});
  EXPECT_DOUBLE_EQ(p.X, 2 + 2 + 5);
  EXPECT_DOUBLE_EQ(p.Y, -1 + 6 + 7);
  // The reverse coefficients make the forward ones their inverse, whatever the matrix held.
  t->Rotate(0.7);
  // Read as the way back, x = 0.5 u - 1.5 and y = 0.5 v - 2, so the forward direction is u = 2 x +
  // 3 and v = 2 y + 4.
  double inv[6] = {0.5, 0, -1.5, 0, 0.5, -2};
  ASSERT_EQ(t->SetLinearCoefficients(kovaTransformReverse, inv), S_OK);
  double fwd[6];
  ASSERT_EQ(t->QueryLinearCoefficients(kovaTransformForward, fwd), S_OK);
  const double expected[6] = {2, 0, 3, 0, 2, 4};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(fwd[i], expected[i], 1e-12) << i;
  // Both rows have the same linear part, so the determinant is 1*1 - 1*1 = 0 and no forward matrix
  // can be derived. The call fails and the earlier coefficients stay in force.
  double singular[6] = {1, 1, 0, 1, 1, 0};
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(t->SetLinearCoefficients(kovaTransformReverse, singular), E_FAIL);
  EXPECT_EQ(ErrorDescription(), L"The reverse coefficients describe no transformation that can be inverted.");
  ASSERT_EQ(t->QueryLinearCoefficients(kovaTransformForward, fwd), S_OK);
  EXPECT_NEAR(fwd[0], 2, 1e-12);  // unchanged
}

// ---- fits ------------------------------------------------------------------------------------

TEST_F(AffineClient, ExactFitsHitTheirClosedForms) {
  struct Case {
    bool conformal;
    std::vector<WKSPoint> from, to;
    double c[6];
  };
  // The third case can be read off its points: (0, 0) to (3, 4) gives the move, (1, 0) to (5, 5)
  // gives the first column (2, 1), and (0, 1) to (2, 7) the second column (-1, 3). The second and
  // fourth have more pairs than the fit needs, but the pairs agree, so the residuals are still
  // zero.
  const Case cases[] = {
      // a scale by 2, a quarter turn and a move by (10, 10)
      {true, {{0, 0}, {1, 0}}, {{10, 10}, {10, 12}}, {0, -2, 10, 2, 0, 10}},
      {true, {{0, 0}, {1, 1}, {2, 0}}, {{5, 5}, {8, 8}, {11, 5}}, {3, 0, 5, 0, 3, 5}},
      {false, {{0, 0}, {1, 0}, {0, 1}}, {{3, 4}, {5, 5}, {2, 7}}, {2, -1, 3, 1, 3, 4}},
      {false, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {1, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    // The fit takes non-const pointers, so it works on copies that can be compared with the
    // originals afterwards.
    std::vector<WKSPoint> from = c.from, to = c.to;
    const LONG n = static_cast<LONG>(from.size());
    HRESULT hr = c.conformal ? t->DefineConformalFromControlPointsEx(n, from.data(), to.data())
                             : t->DefineFromControlPointsEx(n, from.data(), to.data());
    ASSERT_EQ(hr, S_OK);
    double got[6];
    t->QueryLinearCoefficients(kovaTransformForward, got);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.c[i], 1e-12) << i;
    // Starting at 1 makes an error that was never written fail the checks below.
    double r = 1, f = 1;
    t->GetRMSError(&r, &f);
    EXPECT_LT(r, 1e-12);
    EXPECT_LT(f, 1e-12);
    for (LONG i = 0; i < n; ++i) EXPECT_EQ(from[i].X, c.from[i].X);  // the caller's points untouched
  }
}

TEST_F(AffineClient, FailedFitsLeaveNoControlPoints) {
  struct Case {
    bool conformal;
    std::vector<WKSPoint> from, to;
    HRESULT hr;
    const wchar_t* message;
  };
  const wchar_t* tooFew = L"Too few control points: the conformal fit needs two, the affine fit three, the projective and the 3D affine fit four.";
  // A conformal fit has four unknowns and an affine one six, and each pair gives two equations,
  // hence two and three pairs at least. The last three cases have enough pairs but no solution:
  // sources on one line, sources in one spot, and a NaN coordinate. A null message means the text
  // is not compared.
  const Case cases[] = {
      {true, {{0, 0}}, {{1, 1}}, VX_E_TOO_FEW_CONTROL_POINTS, tooFew},
      {false, {{0, 0}, {1, 0}}, {{1, 1}, {2, 2}}, VX_E_TOO_FEW_CONTROL_POINTS, tooFew},
      {false, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 0}, {0, 1}}, VX_E_CANNOT_FIT, nullptr},
      {true, {{3, 3}, {3, 3}}, {{0, 0}, {1, 0}}, VX_E_CANNOT_FIT, nullptr},
      {false, {{0, 0}, {1, 0}, {std::nan(""), 1}}, {{0, 0}, {1, 0}, {0, 1}}, VX_E_CANNOT_FIT, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pairs " << c.from.size() << " conformal " << c.conformal);
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    // A fit before, so that a failure must clear what it left.
    WKSPoint a[3] = {{0, 0}, {1, 0}, {0, 1}}, b[3] = {{1, 1}, {2, 1}, {1, 3}};
    ASSERT_EQ(t->DefineFromControlPointsEx(3, a, b), S_OK);
    std::vector<WKSPoint> from = c.from, to = c.to;
    SetErrorInfo(0, nullptr);
    const LONG n = static_cast<LONG>(from.size());
    HRESULT hr = c.conformal ? t->DefineConformalFromControlPointsEx(n, from.data(), to.data())
                             : t->DefineFromControlPointsEx(n, from.data(), to.data());
    EXPECT_EQ(hr, c.hr);
    if (c.message) {
      EXPECT_EQ(ErrorDescription(), c.message);
    }
    // Too few pairs are refused before anything changes; a fit that fails leaves the identity.
    const bool refused = c.hr == VX_E_TOO_FEW_CONTROL_POINTS;
    double r = 0, f = 0;
    EXPECT_EQ(t->GetControlPointError(0, &r, &f), refused ? S_OK : E_INVALIDARG);
    // The earlier fit is X = x + 1, Y = 2 y + 1, which sends (5, 6) to (6, 13). After a failed fit
    // the identity returns (5, 6) itself.
    const WKSPoint p = Apply(t.Get(), {5, 6});
    EXPECT_EQ(p.X, refused ? 6 : 5);
    EXPECT_EQ(p.Y, refused ? 13 : 6);
  }
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  WKSPoint a[3];
  EXPECT_EQ(t->DefineFromControlPointsEx(3, nullptr, a), E_POINTER);
}

TEST_F(AffineClient, NoisyFitsMatchAnIndependentLeastSquaresSolve) {
  // A fixed seed draws the same points on each run, so a failure can be repeated.
  std::mt19937 random(52);
  std::normal_distribution<double> noise(0, 0.05);
  std::uniform_real_distribution<double> place(-100, 100);
  for (bool conformal : {false, true}) {
    const int n = 40;
    std::vector<WKSPoint> from(n), to(n);
    for (int i = 0; i < n; ++i) {
      from[i] = {place(random), place(random)};
      // The underlying map is a similarity (1.5 and 0.4 in the conformal pattern), so both kinds
      // of fit describe it and the noise alone causes the residuals.
      to[i] = {1.5 * from[i].X - 0.4 * from[i].Y + 20 + noise(random), 0.4 * from[i].X + 1.5 * from[i].Y - 7 + noise(random)};
    }
    // The same model as an overdetermined system, solved by Eigen's QR.
    const int p = conformal ? 4 : 6;
    // Each pair fills two rows, one for its x and one for its y target, with one column per
    // unknown.
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(2 * n, p);
    Eigen::VectorXd rhs(2 * n);
    for (int i = 0; i < n; ++i) {
      const double x = from[i].X, y = from[i].Y;
      if (conformal) {  // u = a x - b y + c, v = b x + a y + d
        a.row(2 * i) << x, -y, 1, 0;
        a.row(2 * i + 1) << y, x, 0, 1;
      } else {  // u = c0 x + c1 y + c2, v = c3 x + c4 y + c5
        a.row(2 * i) << x, y, 1, 0, 0, 0;
        a.row(2 * i + 1) << 0, 0, 0, x, y, 1;
      }
      rhs(2 * i) = to[i].X;
      rhs(2 * i + 1) = to[i].Y;
    }
    const Eigen::VectorXd s = a.colPivHouseholderQr().solve(rhs);
    double expected[6];
    if (conformal) {
      // Spreads the four conformal unknowns a, b, c, d over the six coefficients: (a, -b, c) for X
      // and (b, a, d) for Y.
      const double e[6] = {s(0), -s(1), s(2), s(1), s(0), s(3)};
      std::copy(e, e + 6, expected);
    } else {
      for (int i = 0; i < 6; ++i) expected[i] = s(i);
    }
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    HRESULT hr = conformal ? t->DefineConformalFromControlPointsEx(n, from.data(), to.data())
                           : t->DefineFromControlPointsEx(n, from.data(), to.data());
    ASSERT_EQ(hr, S_OK);
    double got[6];
    t->QueryLinearCoefficients(kovaTransformForward, got);
    // The tolerance grows with the coefficient: about 2.1e-8 for the move of 20, close to 1e-9 for
    // a coefficient near zero.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], 1e-9 * (1 + std::fabs(expected[i]))) << i;
    // Residuals: each forward one is the distance of its image to the target; the RMS theirs.
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      double r = 0, f = 0;
      ASSERT_EQ(t->GetControlPointError(i, &r, &f), S_OK);
      const double u = got[0] * from[i].X + got[1] * from[i].Y + got[2];
      const double v = got[3] * from[i].X + got[4] * from[i].Y + got[5];
      EXPECT_NEAR(f, std::hypot(u - to[i].X, v - to[i].Y), 1e-9);
      sum += f * f;
    }
    double rr = 0, fr = 0;
    t->GetRMSError(&rr, &fr);
    // The mean is taken over the number of pairs, not over the degrees of freedom left after the
    // fit.
    EXPECT_NEAR(fr, std::sqrt(sum / n), 1e-12);
    // Guards against residuals that are all zero, for which the comparisons with sums of
    // themselves would mean little.
    EXPECT_GT(fr, 0.01);
  }
}

TEST_F(AffineClient, PointObjectFitsReadEveryElementOrRefuse) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  // The vector holds the references; the arrays below carry raw pointers that are good only while
  // it lives. The fit sends (0, 0) to (0, 10) and (1, 0) to (2, 0).
  std::vector<ComPtr<IPoint>> keep = {NewPoint(0, 0), NewPoint(1, 0), NewPoint(0, 10), NewPoint(2, 0)};
  IPoint* from[2] = {keep[0].Get(), keep[1].Get()};
  IPoint* to[2] = {keep[2].Get(), keep[3].Get()};
  ASSERT_EQ(t->DefineConformalFromControlPoints(2, from, to), S_OK);
  const WKSPoint p = Apply(t.Get(), {1, 0});
  EXPECT_NEAR(p.X, 2, 1e-12);
  EXPECT_NEAR(p.Y, 0, 1e-12);
  // A hole inside the array has its own error code, distinct from the E_POINTER given for a
  // missing array.
  IPoint* holes[2] = {keep[0].Get(), nullptr};
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(t->DefineConformalFromControlPoints(2, from, holes), VX_E_NOT_A_POINT);
  EXPECT_EQ(ErrorDescription(), L"A control point is missing or is not a point.");
}

// ---- envelopes, reflections, move vectors ----------------------------------------------------

TEST_F(AffineClient, EnvelopesMapCornerToCorner) {
  struct Case {
    WKSEnvelope from, to;
    short origin, aspect, flip;
    WKSPoint in, out;
  };
  // With flip the y axis runs the other way, so the lower edge 0 lands on the upper edge 400. With
  // aspect the smaller of the factors 10/10 and 10/20 is used on both axes, so (15, 25) lies (10,
  // 20) from the corner and lands on (5, 10). With origin nothing is moved: (5, 5) times 20/10 is
  // (10, 10).
  const Case cases[] = {
      {{0, 0, 10, 10}, {100, 200, 300, 400}, 0, 0, 0, {0, 0}, {100, 200}},
      {{0, 0, 10, 10}, {100, 200, 300, 400}, 0, 0, 0, {10, 10}, {300, 400}},
      {{0, 0, 10, 10}, {100, 200, 300, 400}, 0, 0, 1, {0, 0}, {100, 400}},
      {{0, 0, 10, 10}, {100, 200, 300, 400}, 0, 0, 1, {10, 10}, {300, 200}},
      {{5, 5, 15, 25}, {0, 0, 10, 10}, 0, 1, 0, {15, 25}, {5, 10}},   // factor 0.5 on both axes
      {{5, 5, 15, 15}, {0, 0, 20, 20}, 1, 0, 0, {5, 5}, {10, 10}},    // about the coordinate origin
  };
  for (const Case& c : cases) {
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    ComPtr<IEnvelope> a = NewEnvelope(c.from.XMin, c.from.YMin, c.from.XMax, c.from.YMax);
    ComPtr<IEnvelope> b = NewEnvelope(c.to.XMin, c.to.YMin, c.to.XMax, c.to.YMax);
    ASSERT_EQ(t->DefineFromEnvelopesEx(a.Get(), b.Get(), nullptr, c.origin, c.aspect, c.flip), S_OK);
    const WKSPoint p = Apply(t.Get(), c.in);
    EXPECT_NEAR(p.X, c.out.X, 1e-12);
    EXPECT_NEAR(p.Y, c.out.Y, 1e-12);
  }
  // The adjusted envelope is what maps onto all of the target.
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  ComPtr<IEnvelope> adjusted = New<IEnvelope>(CLSID_Envelope);
  // The factors are 10/10 and 10/20, and the smaller one, 0.5, holds for both axes. A target side
  // of 10 then needs 10 / 0.5 = 20 in the source, so the width grows from 10 to 20 and the height
  // stays at 20.
  ASSERT_EQ(t->DefineFromEnvelopesEx(NewEnvelope(0, 0, 10, 20).Get(), NewEnvelope(0, 0, 10, 10).Get(), adjusted.Get(), 0,
                                     1, 0),
            S_OK);
  double w = 0, h = 0;
  adjusted->get_Width(&w);
  adjusted->get_Height(&h);
  EXPECT_DOUBLE_EQ(w, 20);
  EXPECT_DOUBLE_EQ(h, 20);
}

TEST_F(AffineClient, EnvelopesWithoutSizeAreRefusedAndChangeNothing) {
  struct Case {
    bool emptyFrom;
    WKSEnvelope from, to;
  };
  // Covers an empty source, a source without width, one without height, and a target that is a
  // single point. In the last case both envelopes have a size, but 1e300 / 1e-300 overflows to
  // infinity.
  const Case cases[] = {
      {true, {}, {0, 0, 1, 1}},
      {false, {0, 0, 0, 5}, {0, 0, 1, 1}},
      {false, {0, 0, 5, 0}, {0, 0, 1, 1}},
      {false, {0, 0, 5, 5}, {1, 1, 1, 1}},
      {false, {0, 0, 1e-300, 1}, {0, 0, 1e300, 1}},
  };
  for (const Case& c : cases) {
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    // A matrix other than the identity is needed here, or a refusal that reset the transformation
    // would look like one that changed nothing.
    t->Move(3, 4);
    ComPtr<IEnvelope> a = c.emptyFrom ? New<IEnvelope>(CLSID_Envelope) : NewEnvelope(c.from.XMin, c.from.YMin, c.from.XMax, c.from.YMax);
    ComPtr<IEnvelope> b = NewEnvelope(c.to.XMin, c.to.YMin, c.to.XMax, c.to.YMax);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(t->DefineFromEnvelopes(a.Get(), b.Get()), E_INVALIDARG);
    EXPECT_EQ(ErrorDescription(), L"The envelopes are empty or of no size, or give a scale that is not finite.");
    const WKSPoint p = Apply(t.Get(), {0, 0});
    EXPECT_EQ(p.X, 3);
    EXPECT_EQ(p.Y, 4);
  }
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  EXPECT_EQ(t->DefineFromEnvelopes(nullptr, NewEnvelope(0, 0, 1, 1).Get()), E_POINTER);
}

TEST_F(AffineClient, ReflectionsMirrorAcrossTheLine) {
  struct Case {
    WKSPoint a, b, in, out;
  };
  // The diagonal swaps x and y. Across the horizontal line y = 2, 5 becomes 2*2 - 5 = -1; across
  // the vertical line x = 1, 4 becomes 2*1 - 4 = -2. The length of the line plays no part.
  const Case cases[] = {
      {{0, 0}, {1, 1}, {1, 0}, {0, 1}},
      {{0, 2}, {5, 2}, {3, 5}, {3, -1}},
      {{1, 0}, {1, 7}, {4, 4}, {-2, 4}},
  };
  for (const Case& c : cases) {
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    ASSERT_EQ(t->DefineReflection(NewLine(c.a.X, c.a.Y, c.b.X, c.b.Y).Get()), S_OK);
    const WKSPoint p = Apply(t.Get(), c.in);
    EXPECT_NEAR(p.X, c.out.X, 1e-12);
    EXPECT_NEAR(p.Y, c.out.Y, 1e-12);
    VARIANT_BOOL reflective = VARIANT_FALSE;
    // The result code carries the answer: a mirror gives S_OK, where a map that keeps orientation
    // would give S_FALSE.
    EXPECT_EQ(t->get_IsReflective(&reflective), S_OK);
  }
}

TEST_F(AffineClient, MoveVectorMovesAndTakesTheLinesZShift) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  t->Scale(2, 2);
  ComPtr<ILine> line = NewLine(1, 1, 4, 5);
  // The line stands for the vector from its start to its end, (3, 4), applied after the scale: (1,
  // 1) goes to (2, 2) and then to (5, 6).
  ASSERT_EQ(t->MoveVector(line.Get()), S_OK);
  WKSPoint p = Apply(t.Get(), {1, 1});
  EXPECT_DOUBLE_EQ(p.X, 5);
  EXPECT_DOUBLE_EQ(p.Y, 6);
  ComPtr<IZShift> z;
  ASSERT_EQ(t.As(&z), S_OK);
  double oz = 0, dz = 0;
  z->GetZShift(&oz, &dz);
  EXPECT_TRUE(std::isnan(dz));  // a line without Zs leaves it

  ComPtr<ISegmentZ> segmentZ;
  ASSERT_EQ(line.As(&segmentZ), S_OK);
  // The start's Z becomes the origin of the shift and the difference its amount: 2 - 5 = -3. The
  // second MoveVector also moves x and y again, which is not looked at here.
  ASSERT_EQ(segmentZ->SetZs(5, 2), S_OK);
  ASSERT_EQ(t->MoveVector(line.Get()), S_OK);
  z->GetZShift(&oz, &dz);
  EXPECT_EQ(oz, 5);
  EXPECT_EQ(dz, -3);
}

TEST_F(AffineClient, CloneCopiesTheFit) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  // Four pairs that no affine map meets exactly, because (1, 0) goes to (2, 0.1) while the others
  // suit a plain scale by 2. The residuals are therefore not zero, and comparing them shows that
  // they were copied.
  WKSPoint a[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, b[4] = {{0, 0}, {2, 0.1}, {0, 2}, {2, 2}};
  ASSERT_EQ(t->DefineFromControlPointsEx(4, a, b), S_OK);
  ComPtr<IClone> clone, copy;
  ASSERT_EQ(t.As(&clone), S_OK);
  ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
  ComPtr<IAffineTransformation2D3> c;
  ASSERT_EQ(copy.As(&c), S_OK);
  for (LONG i = 0; i < 4; ++i) {
    double r1 = 0, f1 = 0, r2 = 0, f2 = 0;
    t->GetControlPointError(i, &r1, &f1);
    c->GetControlPointError(i, &r2, &f2);
    // Compared for equality without a tolerance: the copy has to report the same numbers, not
    // merely close ones.
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(f1, f2);
  }
  // Resetting the source must not reach the copy, so the two cannot share their control points.
  t->Reset();
  double r = 0, f = 0;
  EXPECT_EQ(t->GetControlPointError(0, &r, &f), E_INVALIDARG);
  EXPECT_EQ(c->GetControlPointError(0, &r, &f), S_OK);  // independent
  EXPECT_EQ(clone->Clone(nullptr), E_POINTER);
  VARIANT_BOOL same = VARIANT_FALSE;
  // Comparison is not offered, even between an object and its own clone.
  EXPECT_EQ(clone->IsEqual(copy.Get(), &same), E_NOTIMPL);
}

// ---- projection into another spatial reference ------------------------------------------------

class AffineProjectClient : public AffineClient {
 protected:
  void SetUp() override {
    // An override replaces the base fixture's SetUp, so it has to be called here, before objects
    // are created.
    AffineClient::SetUp();
    ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IProjectedCoordinateSystem> p;
    // 3857 is the EPSG code of Web Mercator in metres and 4326 below that of WGS 84 in degrees, so
    // projecting between them changes the units as well as the shape.
    ASSERT_EQ(env->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
    ASSERT_EQ(p.As(&mercator), S_OK);
    ComPtr<IGeographicCoordinateSystem> g;
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
    ASSERT_EQ(g.As(&wgs84), S_OK);
  }
  // (x, y) from one reference into another through a point.
  WKSPoint ProjectPoint(WKSPoint p, ISpatialReference* from, ISpatialReference* to) {
    ComPtr<IPoint> point = NewPoint(p.X, p.Y);
    point->putref_SpatialReference(from);
    point->Project(to);
    WKSPoint out{};
    point->QueryCoords(&out.X, &out.Y);
    return out;
  }
  ComPtr<ISpatialReference> mercator, wgs84;
};

TEST_F(AffineProjectClient, SimilaritiesKeepTheirPointsAcrossAProjection) {
  struct Case {
    double scale, angle, dx, dy;
  };
  // A pure move, a move with a uniform scale (which the translation form keeps), a rotation
  // about a fixed point, and a similarity whose m11 is 1.
  const double a = std::acos(1 / 1.25);
  for (const Case& c : {Case{1, 0, 0.01, 0.02}, Case{1.5, 0, 0.01, 0}, Case{1, 0.3, 0.5, -0.2}, Case{1.25, a, 0.2, 0.1}}) {
    ComPtr<IAffineTransformation2D3> t = NewAffine();
    t->putref_SpatialReference(wgs84.Get());
    t->Scale(c.scale, c.scale);
    t->Rotate(c.angle);
    t->Move(c.dx, c.dy);
    ASSERT_EQ(t->Project(mercator.Get()), S_OK);
    ComPtr<ISpatialReference> sr;
    t->get_SpatialReference(sr.Address());
    // The reference must be the very object passed to Project, not an equal copy.
    EXPECT_EQ(sr.Get(), mercator.Get());
    double s = 0, r = 0;
    t->get_XScale(&s);
    t->get_Rotation(&r);
    // Only the translation is rewritten for the new system; the scale and the angle come through
    // the projection as they were set.
    EXPECT_NEAR(s, c.scale, 1e-9);
    EXPECT_NEAR(r, c.angle, 1e-9);
  }
  // A translation in degrees becomes the move between the projected point and its image.
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  t->putref_SpatialReference(wgs84.Get());
  t->Move(1, 0);
  ASSERT_EQ(t->Project(mercator.Get()), S_OK);
  // One degree east along the equator is about 111319.49 metres in Web Mercator, and the projected
  // transformation has to send the projected origin exactly that far.
  const WKSPoint o = ProjectPoint({0, 0}, wgs84.Get(), mercator.Get());
  const WKSPoint image = ProjectPoint({1, 0}, wgs84.Get(), mercator.Get());
  const WKSPoint p = Apply(t.Get(), o);
  EXPECT_NEAR(p.X, image.X, 1e-6);
  EXPECT_NEAR(p.Y, image.Y, 1e-6);
}

TEST_F(AffineProjectClient, ASkewIsNoSimilarity) {
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  // A similarity needs c0 = c4 and c1 = -c3. Here c1 is 0.02 while c3 is 0, a slight skew that the
  // projection refuses, leaving the coefficients in place.
  double c[6] = {1, 0.02, 0, 0, 1, 0};
  t->SetLinearCoefficients(kovaTransformForward, c);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(t->Project(mercator.Get()), E_FAIL);
  EXPECT_EQ(ErrorDescription(), L"Only a transformation of rotation, uniform scale and move can be projected.");
  double got[6];
  t->QueryLinearCoefficients(kovaTransformForward, got);
  EXPECT_EQ(got[1], 0.02);
}

// ---- automation forms -----------------------------------------------------------------------

SAFEARRAY* Vector(VARTYPE vt, ULONG n, LONG lower = 0) { return SafeArrayCreateVector(vt, lower, n); }

TEST_F(AffineClient, AutomationArraysAreCheckedBeforeTheyAreRead) {
  ComPtr<IAffineTransformation2D3GEN> gen;
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  t->Move(1, 2);
  ASSERT_EQ(t.As(&gen), S_OK);
  // Each bound is an element count followed by a lower bound, so this is a 2 by 2 array. It holds
  // four doubles like its partner and is refused for its shape alone.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  struct Case {
    const char* name;
    SAFEARRAY* in;
    SAFEARRAY* out;
    bool integers;  // the FI form
    HRESULT hr;
  };
  // The arrays are created here and destroyed in the loop as each case is done. Lower bounds of 1
  // and 7 are accepted since only the element count matters, an empty array is a success with
  // nothing to do, and a longer output is fine where a shorter one is refused.
  std::vector<Case> cases = {
      {"doubles", Vector(VT_R8, 5), Vector(VT_R8, 5), false, S_OK},
      {"longer output", Vector(VT_R8, 4), Vector(VT_R8, 9), false, S_OK},
      {"device output", Vector(VT_R8, 4), Vector(VT_I4, 4), true, S_OK},
      {"shorter output", Vector(VT_R8, 6), Vector(VT_R8, 4), false, E_INVALIDARG},
      {"floats in", Vector(VT_R4, 4), Vector(VT_R8, 4), false, E_INVALIDARG},
      {"variants out", Vector(VT_R8, 4), Vector(VT_VARIANT, 4), false, E_INVALIDARG},
      {"longs where doubles go", Vector(VT_R8, 4), Vector(VT_I4, 4), false, E_INVALIDARG},
      {"doubles where longs go", Vector(VT_R8, 4), Vector(VT_R8, 4), true, E_INVALIDARG},
      {"two dimensions", SafeArrayCreate(VT_R8, 2, bounds), Vector(VT_R8, 4), false, E_INVALIDARG},
      {"bounds from 1", Vector(VT_R8, 4, 1), Vector(VT_R8, 4, 7), false, S_OK},
      {"empty", Vector(VT_R8, 0), Vector(VT_R8, 0), false, S_OK},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRESULT hr = c.integers ? gen->TransformPointsFI(kovaTransformForward, &c.in, &c.out)
                            : gen->TransformPointsFF(kovaTransformForward, &c.in, &c.out);
    EXPECT_EQ(hr, c.hr);
    SafeArrayDestroy(c.in);
    SafeArrayDestroy(c.out);
  }
  // Five doubles are two points; the fifth stays.
  SAFEARRAY* in = Vector(VT_R8, 5);
  double* data = nullptr;
  SafeArrayAccessData(in, reinterpret_cast<void**>(&data));
  for (int i = 0; i < 5; ++i) data[i] = i;
  SafeArrayUnaccessData(in);
  // One array serves as input and output. The move by (1, 2) turns 0, 1, 2, 3, 4 into 1, 3, 3, 5,
  // 4: the odd fifth number belongs to no pair and is not touched.
  ASSERT_EQ(gen->TransformPointsFF(kovaTransformForward, &in, &in), S_OK);
  SafeArrayAccessData(in, reinterpret_cast<void**>(&data));
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[1], 3);
  EXPECT_EQ(data[3], 5);
  EXPECT_EQ(data[4], 4);
  SafeArrayUnaccessData(in);
  // A pointer to a null array and a null pointer are both answered with E_POINTER.
  SAFEARRAY* none = nullptr;
  EXPECT_EQ(gen->TransformPointsFF(kovaTransformForward, &none, &in), E_POINTER);
  EXPECT_EQ(gen->TransformPointsFF(kovaTransformForward, nullptr, &in), E_POINTER);
  EXPECT_EQ(gen->TransformMeasuresFF(kovaTransformForward, &in, &in), E_NOTIMPL);
  SafeArrayDestroy(in);

  // Coefficients: at least six doubles.
  for (ULONG n : {5u, 6u, 8u}) {
    SAFEARRAY* c = Vector(VT_R8, n);
    // Eight elements are accepted like six, so the length is a minimum and not an exact size.
    EXPECT_EQ(gen->QueryLinearCoefficients(kovaTransformForward, &c), n < 6 ? E_INVALIDARG : S_OK) << n;
    EXPECT_EQ(gen->SetLinearCoefficients(kovaTransformForward, &c), n < 6 ? E_INVALIDARG : S_OK) << n;
    SafeArrayDestroy(c);
  }
  // The right length with the wrong element type is still refused; integers are not converted.
  SAFEARRAY* ints = Vector(VT_I4, 6);
  EXPECT_EQ(gen->QueryLinearCoefficients(kovaTransformForward, &ints), E_INVALIDARG);
  SafeArrayDestroy(ints);
}

TEST_F(AffineClient, AutomationPointArraysAreQueriedNotRewritten) {
  ComPtr<IAffineTransformation2D3GEN> gen;
  ComPtr<IAffineTransformation2D3> t = NewAffine();
  ASSERT_EQ(t.As(&gen), S_OK);
  ComPtr<IPoint> pts[4] = {NewPoint(0, 0), NewPoint(1, 0), NewPoint(5, 5), NewPoint(5, 7)};
  SAFEARRAY* from = Vector(VT_UNKNOWN, 2);
  SAFEARRAY* to = Vector(VT_UNKNOWN, 2);
  for (LONG i = 0; i < 2; ++i) {
    // SafeArrayPutElement takes a reference of its own for an interface element and
    // SafeArrayDestroy gives it back, so the points held in pts outlive the arrays.
    SafeArrayPutElement(from, &i, static_cast<IUnknown*>(pts[i].Get()));
    SafeArrayPutElement(to, &i, static_cast<IUnknown*>(pts[2 + i].Get()));
  }
  // The pairs (0, 0) to (5, 5) and (1, 0) to (5, 7) describe a scale by 2, a quarter turn and a
  // move by (5, 5).
  ASSERT_EQ(gen->DefineConformalFromControlPoints(&from, &to), S_OK);
  const WKSPoint p = Apply(t.Get(), {1, 0});
  EXPECT_NEAR(p.X, 5, 1e-12);
  EXPECT_NEAR(p.Y, 7, 1e-12);
  // The caller's elements are what it put there.
  IUnknown** items = nullptr;
  // The array lends its element pointers without a reference, so they are only looked at between
  // access and unaccess.
  SafeArrayAccessData(from, reinterpret_cast<void**>(&items));
  EXPECT_EQ(items[1], static_cast<IUnknown*>(pts[1].Get()));
  SafeArrayUnaccessData(from);
  SafeArrayDestroy(from);

  struct Case {
    const char* name;
    SAFEARRAY* from;
    HRESULT hr;
  };
  // Each source is paired with the two-element target from above, which is why that array is
  // destroyed only after the loop. The last case has the right type and length, but its elements
  // are null, so it fails as a missing point and not as a bad array.
  Case cases[] = {
      {"doubles", Vector(VT_R8, 2), E_INVALIDARG},
      {"longer source", Vector(VT_UNKNOWN, 3), E_INVALIDARG},
      {"empty elements", Vector(VT_UNKNOWN, 2), VX_E_NOT_A_POINT},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gen->DefineConformalFromControlPoints(&c.from, &to), c.hr);
    SafeArrayDestroy(c.from);
  }
  SafeArrayDestroy(to);
}

}  // namespace
