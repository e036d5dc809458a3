// The 3D vector through COM: its identity, emptiness, polar form, products and rotations
// against closed forms, and the records of its refusals.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/geometry3d.h"
#include "vexa/results.h"

namespace {

// Drives 3D vectors created by class identifier through their COM interfaces and compares the
// answers with literals or with values worked out here by standard maths. Case tables hold vectors
// as plain arrays: Make turns an array into a COM object, Of reads one back and ExpectNear
// compares component by component. Checks on an error record clear the thread's record with
// SetErrorInfo, make the failing call and then read the record. Rodrigues computes rotations apart
// from the library, and ForeignVector supplies an IVector that cannot give IVector3D.
constexpr double pi = std::numbers::pi;
using V3 = std::array<double, 3>;

class Vector3DClient : public VexaClient {
 protected:
  ComPtr<IVector3D> Make(const V3& c) {
    ComPtr<IVector3D> v = New<IVector3D>(CLSID_Vector3D);
    if (v) v->SetComponents(c[0], c[1], c[2]);
    return v;
  }
  static V3 Of(IVector3D* v) {
    V3 c{};
    v->QueryComponents(&c[0], &c[1], &c[2]);
    return c;
  }
  // Sums and products come back as IVector, so this asks for IVector3D before reading. A null
  // pointer or a failed query yields zeros, which then miss a non-zero expected value instead of
  // crashing the test.
  static V3 Of(IVector* v) {
    ComPtr<IVector3D> v3;
    if (v) v->QueryInterface(IID_IVector3D, v3.VoidAddress());
    return v3 ? Of(v3.Get()) : V3{};
  }
  // A tolerance of 0 demands exact equality. It suits whole numbers and halves, which doubles hold
  // exactly; results that pass through roots or trigonometry need the default or a wider one.
  static void ExpectNear(const V3& got, const V3& want, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
  }
  static std::wstring Source() {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo takes the record off the thread, so one failure can be read only once. It
    // returns S_FALSE when there is none, which gives an empty string here.
    if (GetErrorInfo(0, info.Address()) != S_OK || !info) return L"";
    BSTR text = nullptr;
    info->GetSource(&text);
    std::wstring s = text ? text : L"";
    SysFreeString(text);
    return s;
  }
};

TEST_F(Vector3DClient, IdentityAndInterfaces) {
  ComPtr<IUnknown> unknown = New<IUnknown>(CLSID_Vector3D);
  ASSERT_TRUE(unknown);
  ComPtr<IVector> v;
  ComPtr<IVector3D> v3;
  ComPtr<IClone> clone;
  ASSERT_EQ(unknown.As(&v), S_OK);
  ASSERT_EQ(unknown.As(&v3), S_OK);
  ASSERT_EQ(unknown.As(&clone), S_OK);
  // IVector and IVector3D are one interface pointer.
  EXPECT_EQ(static_cast<void*>(v.Get()), static_cast<void*>(v3.Get()));
  ComPtr<IPoint> notAPoint;
  EXPECT_EQ(unknown.As(&notAPoint), E_NOINTERFACE);
  ComPtr<IClassID> id;
  ASSERT_EQ(unknown.As(&id), S_OK);
  CLSID clsid{};
  // The class identifier read back must be the one the object was created with.
  EXPECT_EQ(id->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Vector3D));
  LONG dimension = 0;
  EXPECT_EQ(v->get_Dimension(&dimension), S_OK);
  EXPECT_EQ(dimension, 3);
  EXPECT_EQ(v->get_Dimension(nullptr), E_POINTER);
}

TEST_F(Vector3DClient, EmptinessFollowsX) {
  ComPtr<IVector3D> v = New<IVector3D>(CLSID_Vector3D);
  ASSERT_TRUE(v);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(v->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  double x = 0, m = 0;
  EXPECT_EQ(v->get_XComponent(&x), S_OK);
  // An empty vector still answers S_OK for X, and NaN is the value that marks it empty.
  EXPECT_TRUE(std::isnan(x));
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(v->get_Magnitude(&m), VX_E_EMPTY);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The operation cannot be performed on an empty geometry.");
  // A second refusal is needed here because reading the description has used up the first record.
  EXPECT_EQ(v->Scale(2), VX_E_EMPTY);
  EXPECT_EQ(Source(), L"\"kova.Vector3D\"");
  // Y alone leaves it empty; X makes it whole again, with the other components kept.
  EXPECT_EQ(v->put_YComponent(4), S_OK);
  // The return code carries the answer too: S_OK for empty, S_FALSE for not empty. Callers that
  // test only for success cannot tell the two apart.
  EXPECT_EQ(v->get_IsEmpty(&empty), S_OK);
  v->SetComponents(1, 2, 3);
  // SetEmpty leaves Y and Z in place: {1, 2, 3} emptied and then given X = 5 reads {5, 2, 3}.
  EXPECT_EQ(v->SetEmpty(), S_OK);
  EXPECT_EQ(v->put_XComponent(5), S_OK);
  EXPECT_EQ(v->get_IsEmpty(&empty), S_FALSE);
  EXPECT_EQ(empty, VARIANT_FALSE);
  ExpectNear(Of(v.Get()), {5, 2, 3}, 0);
  double c = 0;
  SetErrorInfo(0, nullptr);
  // Indexes run from 0 to 2, so 3 and -1 are the nearest ones outside on either side.
  EXPECT_EQ(v->get_ComponentByIndex(3, &c), E_INVALIDARG);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The index is outside the collection.");
  EXPECT_EQ(v->put_ComponentByIndex(-1, 0), E_INVALIDARG);
  EXPECT_EQ(v->get_IsEmpty(nullptr), E_POINTER);
  EXPECT_EQ(v->QueryComponents(&c, nullptr, &c), E_POINTER);
}

TEST_F(Vector3DClient, AzimuthAndInclinationOfDirections) {
  struct Case {
    V3 v;
    HRESULT azimuthHr;
    double azimuth;
    HRESULT inclinationHr;
    double inclination;
  };
  // Azimuth runs clockwise from +Y within 0 to 2 pi: +X is pi/2, -Y is pi, -X is 3 pi/2.
  // Inclination is the angle above the XY plane, so {1, 0, 1} gives pi/4. A vertical vector has no
  // azimuth and a zero vector has neither angle; those answer VX_S_NO_POINT with the value 0.
  const Case cases[] = {
      {{1, 0, 0}, S_OK, pi / 2, S_OK, 0},
      {{0, -1, 0}, S_OK, pi, S_OK, 0},
      {{-1, 0, 0}, S_OK, 3 * pi / 2, S_OK, 0},
      {{0, 1, 5}, S_OK, 0, S_OK, std::asin(5 / std::sqrt(26.0))},
      {{1, 0, 1}, S_OK, pi / 2, S_OK, pi / 4},
      {{0, 0, 5}, VX_S_NO_POINT, 0, S_OK, pi / 2},
      {{0, 0, -2}, VX_S_NO_POINT, 0, S_OK, -pi / 2},
      {{0, 0, 0}, VX_S_NO_POINT, 0, VX_S_NO_POINT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v[0] << ", " << c.v[1] << ", " << c.v[2]);
    ComPtr<IVector3D> v = Make(c.v);
    // Starting from -1, which no case expects, shows that the 0 of a VX_S_NO_POINT answer is
    // really written.
    double a = -1, i = -1;
    EXPECT_EQ(v->get_Azimuth(&a), c.azimuthHr);
    EXPECT_NEAR(a, c.azimuth, 1e-15);
    EXPECT_EQ(v->get_Inclination(&i), c.inclinationHr);
    EXPECT_NEAR(i, c.inclination, 1e-15);
    // The polar query answers with the azimuth's code and reads back the same three values.
    double pa = -1, pinc = -1, pm = -1;
    EXPECT_EQ(v->PolarQuery(&pa, &pinc, &pm), c.azimuthHr);
    EXPECT_NEAR(pa, c.azimuth, 1e-15);
    EXPECT_NEAR(pinc, c.inclination, 1e-15);
    EXPECT_NEAR(pm, std::hypot(c.v[0], c.v[1], c.v[2]), 1e-15);
  }
}

TEST_F(Vector3DClient, PolarFormsRoundTrip) {
  struct Case {
    double azimuth, inclination, magnitude;
  };
  // Azimuths stay in [0, 2 pi), inclinations strictly between -pi/2 and pi/2, and magnitudes above
  // 0. Only then does a vector have a single polar form, so that reading it back must give the
  // numbers put in.
  const Case cases[] = {{0, 0, 1}, {pi / 2, 0, 2}, {0.3, 0.7, 5}, {4, -1.2, 0.25}, {2 * pi - 0.1, 1.5, 1e6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.azimuth << " " << c.inclination << " " << c.magnitude);
    ComPtr<IVector3D> v = New<IVector3D>(CLSID_Vector3D);
    ASSERT_EQ(v->PolarSet(c.azimuth, c.inclination, c.magnitude), S_OK);
    // The length of the vector's shadow on the XY plane. For azimuth pi/2, inclination 0 and
    // magnitude 2 it is 2, and the vector is {2, 0, 0}. Sine goes with X and cosine with Y because
    // azimuth starts at +Y.
    const double h = c.magnitude * std::cos(c.inclination);
    ExpectNear(Of(v.Get()), {h * std::sin(c.azimuth), h * std::cos(c.azimuth), c.magnitude * std::sin(c.inclination)},
               1e-12 * c.magnitude);
    double a = 0, i = 0, m = 0;
    ASSERT_EQ(v->PolarQuery(&a, &i, &m), S_OK);
    EXPECT_NEAR(a, c.azimuth, 1e-12);
    EXPECT_NEAR(i, c.inclination, 1e-12);
    // The tolerance grows with the length, as rounding does: a magnitude of 1e6 may be off by
    // 1e-6.
    EXPECT_NEAR(m, c.magnitude, 1e-12 * c.magnitude);
    // A polar move by nothing changes nothing.
    ASSERT_EQ(v->PolarMove(0, 0, 0), S_OK);
    double m2 = 0;
    v->get_Magnitude(&m2);
    EXPECT_NEAR(m2, c.magnitude, 1e-12 * c.magnitude);
  }
}

TEST_F(Vector3DClient, LengthsAndAnglesPut) {
  ComPtr<IVector3D> v = Make({3, 0, 4});
  // The length is 5, so the factor is -2/5 = -0.4: a negative magnitude turns the vector round.
  EXPECT_EQ(v->put_Magnitude(-2), S_OK);
  ExpectNear(Of(v.Get()), {-1.2, 0, -1.6});
  EXPECT_EQ(v->put_Magnitude(0), S_OK);
  ExpectNear(Of(v.Get()), {0, 0, 0}, 0);
  EXPECT_EQ(v->Normalize(), S_FALSE);
  v = Make({0, 0, 2});
  // A vertical vector has no azimuth of its own and tips towards +Y, as if its azimuth were 0. The
  // length 2 is kept: 2 cos(pi/4) and 2 sin(pi/4) are both the root of 2.
  EXPECT_EQ(v->put_Inclination(pi / 4), S_OK);
  ExpectNear(Of(v.Get()), {0, std::sqrt(2.0), std::sqrt(2.0)});
  v = Make({0, 0, 0});
  // A zero vector has no length to tilt, so the call answers S_FALSE rather than an error.
  EXPECT_EQ(v->put_Inclination(pi / 4), S_FALSE);
  v = Make({0, 0, 3});
  EXPECT_EQ(v->put_Azimuth(1), S_FALSE);
  ExpectNear(Of(v.Get()), {0, 0, 3}, 0);
  v = Make({0, 2, 7});
  // Only the horizontal part turns: its length 2 moves from +Y to +X, and Z stays 7.
  EXPECT_EQ(v->put_Azimuth(pi / 2), S_OK);
  ExpectNear(Of(v.Get()), {2, 0, 7});
  // The next steps build on this result: {2, 0, 7} becomes {-1, 0, -3.5}, and the move by {1, 2,
  // 3} gives {0, 2, -0.5}.
  EXPECT_EQ(v->Scale(-0.5), S_OK);
  ExpectNear(Of(v.Get()), {-1, 0, -3.5});
  EXPECT_EQ(v->Move(1, 2, 3), S_OK);
  ExpectNear(Of(v.Get()), {0, 2, -0.5});
}

// Rodrigues' form v cos a + (k x v) sin a + k (k . v)(1 - cos a) with the unit axis k.
V3 Rodrigues(const V3& v, const V3& axis, double a) {
  // Dividing by the length lets a case use an axis of any length but zero: {0, 0, 5} becomes {0,
  // 0, 1}.
  const double n = std::hypot(axis[0], axis[1], axis[2]);
  const V3 k{axis[0] / n, axis[1] / n, axis[2] / n};
  // The order k x v sets the sense of rotation. With v = {1, 0, 0}, k = {0, 0, 1} and a quarter
  // turn, kv is {0, 1, 0} and kd is 0, so X turns to Y, counter-clockwise seen from the tip of the
  // axis.
  const V3 kv{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
  const double kd = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
  V3 r{};
  for (int i = 0; i < 3; ++i) r[i] = v[i] * std::cos(a) + kv[i] * std::sin(a) + k[i] * kd * (1 - std::cos(a));
  return r;
}

TEST_F(Vector3DClient, RotationsFollowRodrigues) {
  struct Case {
    V3 v, axis;
    double angle;
  };
  // The cases take in axes that are not unit length, a negative angle, a half turn and a full
  // turn, which must bring the vector back.
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 5}, pi / 2},    {{0, 1, 0}, {1, 0, 0}, pi / 2},   {{1, 2, 3}, {1, 1, 1}, 2.1},
      {{-4, 0.5, 2}, {0.2, -3, 1}, -0.7}, {{1, 1, 0}, {0, 0, 1}, 2 * pi}, {{3, -1, 2}, {1, 2, -2}, pi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle);
    ComPtr<IVector3D> v = Make(c.v), axis = Make(c.axis);
    ASSERT_EQ(v->Rotate(c.angle, axis.Get()), S_OK);
    ExpectNear(Of(v.Get()), Rodrigues(c.v, c.axis, c.angle), 1e-12 * 8);
  }
  ComPtr<IVector3D> v = Make({1, 0, 0}), zero = Make({0, 0, 0}), empty = New<IVector3D>(CLSID_Vector3D);
  SetErrorInfo(0, nullptr);
  // A zero axis has no direction to turn about. It is refused with a code of its own, apart from
  // an empty axis and a null one.
  EXPECT_EQ(v->Rotate(1, zero.Get()), VX_E_ZERO_LENGTH);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(v->Rotate(1, empty.Get()), VX_E_EMPTY);
  EXPECT_EQ(v->Rotate(1, nullptr), E_POINTER);
}

TEST_F(Vector3DClient, ProductsSumsAndDifferences) {
  ComPtr<IVector3D> a = Make({1, 2, 3}), b = Make({-2, 0.5, 4});
  ComPtr<IVector> r;
  ASSERT_EQ(a->CrossProduct(b.Get(), r.Address()), S_OK);
  // Works out to {6.5, -10, 4.5}, the same values ConstructCrossProduct must give below.
  ExpectNear(Of(r.Get()), {2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2}, 0);
  ASSERT_EQ(a->AddVector(b.Get(), r.Address()), S_OK);
  ExpectNear(Of(r.Get()), {-1, 2.5, 7}, 0);
  ASSERT_EQ(a->SubtractVector(b.Get(), r.Address()), S_OK);
  ExpectNear(Of(r.Get()), {3, 1.5, -1}, 0);
  double dot = 0;
  EXPECT_EQ(a->DotProduct(b.Get(), &dot), S_OK);
  EXPECT_EQ(dot, -2 + 1 + 12);
  ComPtr<IVector3D> c = New<IVector3D>(CLSID_Vector3D);
  // The Construct methods store the result in the vector they are called on, here one that starts
  // empty, instead of handing back another object.
  EXPECT_EQ(c->ConstructCrossProduct(a.Get(), b.Get()), S_OK);
  ExpectNear(Of(c.Get()), {6.5, -10, 4.5}, 0);
  EXPECT_EQ(c->ConstructSubtractVector(a.Get(), b.Get()), S_OK);
  ExpectNear(Of(c.Get()), {3, 1.5, -1}, 0);

  // ConstructDifference: the first point minus the second.
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point), q = New<IPoint>(CLSID_Point);
  ComPtr<IZAware> pz, qz;
  p.As(&pz);
  q.As(&qz);
  // Both points are made Z aware before Z is set, and the expected third component is 5 - 3 = 2.
  pz->put_ZAware(VARIANT_TRUE);
  qz->put_ZAware(VARIANT_TRUE);
  p->PutCoords(5, 5);
  p->put_Z(5);
  q->PutCoords(1, 2);
  q->put_Z(3);
  EXPECT_EQ(c->ConstructDifference(p.Get(), q.Get()), S_OK);
  ExpectNear(Of(c.Get()), {4, 3, 2}, 0);

  // Refusals: an empty operand, and an object that is no 3D vector.
  ComPtr<IVector3D> empty = New<IVector3D>(CLSID_Vector3D);
  // The empty vector is tried as argument, as the object called and as second operand, since each
  // position needs its own check.
  EXPECT_EQ(a->AddVector(empty.Get(), r.Address()), VX_E_EMPTY);
  EXPECT_EQ(empty->DotProduct(a.Get(), &dot), VX_E_EMPTY);
  EXPECT_EQ(c->ConstructAddVector(a.Get(), empty.Get()), VX_E_EMPTY);
  EXPECT_EQ(a->CrossProduct(nullptr, r.Address()), E_POINTER);
  EXPECT_EQ(a->CrossProduct(b.Get(), nullptr), E_POINTER);
}

// An IVector of another implementation: not empty, but no IVector3D.
class ForeignVector final : public IVector {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // With only these two interfaces granted, a request for IVector3D fails, which is what marks
    // the object as another kind.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IVector)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the count is fixed and Release must not delete it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT get_Dimension(LONG*) override { return E_NOTIMPL; }
  // Answering "not empty" keeps the refusal from being VX_E_EMPTY, so the test reaches the check
  // of the vector's kind.
  HRESULT get_IsEmpty(VARIANT_BOOL* e) override {
    *e = VARIANT_FALSE;
    return S_FALSE;
  }
  HRESULT SetEmpty() override { return E_NOTIMPL; }
  HRESULT get_ComponentByIndex(LONG, double*) override { return E_NOTIMPL; }
  HRESULT put_ComponentByIndex(LONG, double) override { return E_NOTIMPL; }
  HRESULT get_Magnitude(double*) override { return E_NOTIMPL; }
  HRESULT put_Magnitude(double) override { return E_NOTIMPL; }
  HRESULT Normalize() override { return E_NOTIMPL; }
  HRESULT Scale(double) override { return E_NOTIMPL; }
  HRESULT AddVector(IVector*, IVector**) override { return E_NOTIMPL; }
  HRESULT SubtractVector(IVector*, IVector**) override { return E_NOTIMPL; }
  HRESULT ConstructAddVector(IVector*, IVector*) override { return E_NOTIMPL; }
  HRESULT ConstructSubtractVector(IVector*, IVector*) override { return E_NOTIMPL; }
  HRESULT DotProduct(IVector*, double*) override { return E_NOTIMPL; }
};

TEST_F(Vector3DClient, AnotherVectorKindIsRefusedAsSuch) {
  ComPtr<IVector3D> a = Make({1, 2, 3});
  ForeignVector foreign;
  ComPtr<IVector> r;
  double dot = 0;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->AddVector(&foreign, r.Address()), VX_E_NOT_A_VECTOR);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The argument is not a 3D vector.");
  EXPECT_EQ(a->DotProduct(&foreign, &dot), VX_E_NOT_A_VECTOR);
  EXPECT_EQ(a->ConstructCrossProduct(a.Get(), &foreign), VX_E_NOT_A_VECTOR);
  ComPtr<IClone> clone;
  a.As(&clone);
  ComPtr<IClone> pointClone;
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  p.As(&pointClone);
  // Assigning from a point is an error, while comparing with one is a fair question whose answer
  // is "not equal".
  EXPECT_EQ(clone->Assign(pointClone.Get()), VX_E_NOT_A_VECTOR);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(clone->IsEqual(pointClone.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(Vector3DClient, CopiesAndComparisons) {
  ComPtr<IVector3D> a = Make({1, 2, 3});
  ComPtr<IClone> ca;
  a.As(&ca);
  ComPtr<IClone> copy;
  ASSERT_EQ(ca->Clone(copy.Address()), S_OK);
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(ca->IsEqual(copy.Get(), &b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  // IsEqual compares values and IsIdentical compares objects, so a clone passes the first and not
  // the second.
  EXPECT_EQ(ca->IsIdentical(copy.Get(), &b), S_FALSE);
  EXPECT_EQ(ca->IsIdentical(ca.Get(), &b), S_OK);
  struct Case {
    V3 x, y;
    bool xEmpty, yEmpty;
    HRESULT hr;
  };
  // The first pair differs by 1e-7 in Z and already counts as different.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3.0000001}, false, false, S_FALSE},
      {{1, 2, 3}, {1, 2, 3}, false, false, S_OK},
      {{1, 2, 3}, {1, 5, 6}, true, true, S_OK},  // two empty vectors, whatever their Y and Z
      {{1, 2, 3}, {1, 2, 3}, false, true, S_FALSE},
  };
  for (const Case& c : cases) {
    ComPtr<IVector3D> x = Make(c.x), y = Make(c.y);
    if (c.xEmpty) x->SetEmpty();
    if (c.yEmpty) y->SetEmpty();
    ComPtr<IClone> cx, cy;
    x.As(&cx);
    y.As(&cy);
    EXPECT_EQ(cx->IsEqual(cy.Get(), &b), c.hr);
    EXPECT_EQ(b, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
  }
  // Assign from an empty vector empties.
  ComPtr<IVector3D> empty = New<IVector3D>(CLSID_Vector3D);
  ComPtr<IClone> ce;
  empty.As(&ce);
  // The interface ca belongs to the same object as a, so the assignment shows when a is asked.
  EXPECT_EQ(ca->Assign(ce.Get()), S_OK);
  EXPECT_EQ(a->get_IsEmpty(&b), S_OK);
}

}  // namespace
