// The multipatch's moves, 2D and 3D transformations, projection and snapping through COM:
// vertices and normals against closed forms, a transformation and its inverse giving the input
// back, refused arguments and failed projections leaving everything as it was, and the
// caller's attached memory never written.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/geometry3d.h"
#include "vexa/multipatch.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/srfactory.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

// Multipatches are imported from a generated layout, changed through the transform and geometry
// interfaces, then exported again and compared number by number. Make does the import and keeps
// the bytes alive; Read exports and splits the result into vertices, normals, envelope and Z
// range, so the checks see stored data rather than what a getter reports. Most tests take one
// reading before the change and one after, and derive the expected values from the first. The
// projection fixture adds a geographic and a projected reference on top of the same helpers.
constexpr LONG kUnpacked = 2048;
// Import flag under which the multipatch works on the caller's memory, so the bytes must outlive
// the object.
constexpr LONG kAttach = 4;

// The buffer's values as the exported bytes hold them (no Ms, no IDs in these layouts).
struct Values {
  // Three values a vertex, x, y, z, although the buffer stores the XY pairs and the Zs in separate
  // runs. The normals below have the same stride, widened from float.
  std::vector<double> xyz;
  std::vector<double> normals;
  WKSEnvelope envelope{};
  double zMin = 0, zMax = 0;
};

class MultiPatchTransformClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    layout = vxtest::ThreeParts();
    layout.normals = true;
  }
  void TearDown() override {
    // The test body's own pointers are released by now, so no attached multipatch still refers to
    // these bytes.
    kept.clear();
    VexaClient::TearDown();
  }

  ComPtr<IGeometry> Make(const MultiPatchLayout& l, LONG flags = 0) {
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    // Growing the outer vector moves the inner ones without moving their bytes, so memory attached
    // by an earlier Make stays where it is. The reference b, however, holds only until the next
    // push_back.
    kept.push_back(CurrentForm(l));
    std::vector<uint8_t>& b = kept.back();
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(flags, &n, b.data()), S_OK);
    return As<IGeometry>(mp);
  }

  static Values Read(IGeometry* g) {
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(kUnpacked, &size), S_OK);
    std::vector<uint8_t> b(static_cast<size_t>(size));
    EXPECT_EQ(shape->ExportToKOVAShapeEx2(kUnpacked, &size, b.data()), S_OK);
    Values v;
    const size_t parts = static_cast<size_t>(vxtest::Int32At(b, 36));
    const size_t n = static_cast<size_t>(vxtest::Int32At(b, 40));
    v.envelope = {vxtest::DoubleAt(b, 4), vxtest::DoubleAt(b, 12), vxtest::DoubleAt(b, 20), vxtest::DoubleAt(b, 28)};
    // The header takes 44 bytes, each part eight more, and the Z range of 16 bytes sits between
    // the points and the Zs. With 3 parts and 13 points the XYs start at 44 + 24 = 68 and the Zs
    // at 68 + 208 + 16 = 292.
    const size_t xy = 44 + 8 * parts, zs = xy + 16 * n + 16;
    v.zMin = vxtest::DoubleAt(b, xy + 16 * n);
    v.zMax = vxtest::DoubleAt(b, xy + 16 * n + 8);
    for (size_t i = 0; i < n; ++i) {
      v.xyz.push_back(vxtest::DoubleAt(b, xy + 16 * i));
      v.xyz.push_back(vxtest::DoubleAt(b, xy + 16 * i + 8));
      v.xyz.push_back(vxtest::DoubleAt(b, zs + 8 * i));
    }
    size_t at = zs + 8 * n;
    // Each optional section starts with a count word that is there even when the section is empty.
    // With 13 points the M word lies at 396; without Ms and IDs the normal count follows at 404,
    // with Ms 120 bytes later.
    at += 4 + (vxtest::Int32At(b, at) ? 16 + 8 * n : 0);  // Ms
    at += 4 + (vxtest::Int32At(b, at) ? 4 * n : 0);       // IDs
    const size_t normals = static_cast<size_t>(vxtest::Int32At(b, at));
    at += 4;
    for (size_t i = 0; i < 3 * normals; ++i) {
      // Copied rather than cast, since the offset need not be aligned for a float.
      float f;
      std::memcpy(&f, b.data() + at + 4 * i, 4);
      v.normals.push_back(f);
    }
    return v;
  }

  // A NaN z, the default, means a point without Z; the point is made Z aware only when a height is
  // given.
  ComPtr<IPoint> PointAt(double x, double y, double z = std::nan("")) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    if (!std::isnan(z)) {
      EXPECT_EQ(As<IZAware>(p)->put_ZAware(VARIANT_TRUE), S_OK);
      EXPECT_EQ(p->put_Z(z), S_OK);
    }
    return p;
  }
  // Used inline as Vector(...).Get(), the temporary lives until the end of the full statement,
  // which covers the call it is passed to.
  ComPtr<IVector3D> Vector(double x, double y, double z) {
    ComPtr<IVector3D> v = New<IVector3D>(CLSID_Vector3D);
    EXPECT_EQ(v->SetComponents(x, y, z), S_OK);
    return v;
  }

  static void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // goes on. A tolerance of 0 demands equal values.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "value " << i;
  }

  MultiPatchLayout layout;
  std::vector<std::vector<uint8_t>> kept;
};

TEST_F(MultiPatchTransformClient, MovesShiftVerticesEnvelopeAndZRange) {
  ComPtr<IGeometry> mp = Make(layout);
  const Values before = Read(mp.Get());
  // The three moves add up to (1 + 0.5, -2 + 0.25, 3 - 1) = (1.5, -1.75, 2), which is what the
  // loop below expects.
  ASSERT_EQ(As<ITransform3D>(mp)->Move3D(1, -2, 3), S_OK);
  ASSERT_EQ(As<ITransform2D>(mp)->Move(0.5, 0.25), S_OK);
  ASSERT_EQ(As<ITransform3D>(mp)->MoveVector3D(Vector(0, 0, -1).Get()), S_OK);
  const Values after = Read(mp.Get());
  std::vector<double> expected = before.xyz;
  for (size_t i = 0; i < expected.size(); i += 3) {
    expected[i] += 1.5;
    expected[i + 1] -= 1.75;
    expected[i + 2] += 2;
  }
  ExpectNear(after.xyz, expected, 1e-12);
  EXPECT_DOUBLE_EQ(after.envelope.XMin, before.envelope.XMin + 1.5);
  EXPECT_DOUBLE_EQ(after.envelope.YMax, before.envelope.YMax - 1.75);
  EXPECT_DOUBLE_EQ(after.zMin, before.zMin + 2);
  EXPECT_DOUBLE_EQ(after.zMax, before.zMax + 2);
  ExpectNear(after.normals, before.normals, 0);

  // A line moves by its XY difference only.
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  // The ends differ by 4 in Z as well, so a move that used the height would show in the last check
  // of the loop.
  ASSERT_EQ(line->PutCoords(PointAt(0, 0, 5).Get(), PointAt(3, 4, 9).Get()), S_OK);
  ASSERT_EQ(As<ITransform2D>(mp)->MoveVector(line.Get()), S_OK);
  const Values moved = Read(mp.Get());
  for (size_t i = 0; i < expected.size(); i += 3) {
    EXPECT_NEAR(moved.xyz[i], expected[i] + 3, 1e-12);
    EXPECT_NEAR(moved.xyz[i + 1], expected[i + 1] + 4, 1e-12);
    EXPECT_EQ(moved.xyz[i + 2], expected[i + 2]);
  }

  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_MultiPatch);
  // Having no vertices to move is a success, not an error.
  EXPECT_EQ(As<ITransform3D>(empty)->Move3D(1, 2, 3), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(empty->get_IsEmpty(&isEmpty), S_OK);
}

TEST_F(MultiPatchTransformClient, RefusedArgumentsChangeNothing) {
  ComPtr<IGeometry> mp = Make(layout);
  const Values before = Read(mp.Get());
  const double nan = std::nan("");
  ComPtr<ITransform2D> t2 = As<ITransform2D>(mp);
  ComPtr<ITransform3D> t3 = As<ITransform3D>(mp);
  // A point that never got coordinates, unlike a null pointer, which has cases of its own.
  ComPtr<IPoint> emptyOrigin = New<IPoint>(CLSID_Point);
  ComPtr<IUnknown> notATransformation = New<IUnknown>(CLSID_Point);
  struct Case {
    const char* what;
    // Plain function pointers, so the lambdas capture nothing; every object a case may need is
    // therefore passed to all of them.
    HRESULT (*call)(ITransform2D*, ITransform3D*, IPoint*, IUnknown*, IVector3D*, IVector3D*);
    HRESULT expected;
    const wchar_t* text;  // part of the record's description; null: no record expected
  };
  // Both are refused as a rotation axis: one has components but no direction, the other was never
  // given any.
  ComPtr<IVector3D> zero = Vector(0, 0, 0), emptyVector = New<IVector3D>(CLSID_Vector3D);
  const Case cases[] = {
      {"Move NaN dx", [](ITransform2D* a, ITransform3D*, IPoint*, IUnknown*, IVector3D*, IVector3D*) { return a->Move(std::nan(""), 0); },
       E_INVALIDARG, L"X"},
      {"Move3D NaN dy", [](ITransform2D*, ITransform3D* b, IPoint*, IUnknown*, IVector3D*, IVector3D*) { return b->Move3D(0, std::nan(""), 0); },
       E_INVALIDARG, L"Y"},
      {"Move3D NaN dz", [](ITransform2D*, ITransform3D* b, IPoint*, IUnknown*, IVector3D*, IVector3D*) { return b->Move3D(0, 0, std::nan("")); },
       E_INVALIDARG, L"Z"},
      {"MoveVector3D empty", [](ITransform2D*, ITransform3D* b, IPoint*, IUnknown*, IVector3D*, IVector3D* e) { return b->MoveVector3D(e); },
       E_INVALIDARG, L"X"},
      {"Scale empty origin", [](ITransform2D* a, ITransform3D*, IPoint* o, IUnknown*, IVector3D*, IVector3D*) { return a->Scale(o, 2, 2); },
       E_INVALIDARG, L"number"},
      {"Rotate empty origin", [](ITransform2D* a, ITransform3D*, IPoint* o, IUnknown*, IVector3D*, IVector3D*) { return a->Rotate(o, 1); },
       E_INVALIDARG, L"number"},
      {"Scale3D empty origin", [](ITransform2D*, ITransform3D* b, IPoint* o, IUnknown*, IVector3D*, IVector3D*) { return b->Scale3D(o, 2, 2, 2); },
       E_INVALIDARG, L"number"},
      {"RotateVector3D zero axis", [](ITransform2D*, ITransform3D* b, IPoint*, IUnknown*, IVector3D* z, IVector3D*) { return b->RotateVector3D(z, 1); },
       E_INVALIDARG, L"axis"},
      {"RotateVector3D empty axis", [](ITransform2D*, ITransform3D* b, IPoint*, IUnknown*, IVector3D*, IVector3D* e) { return b->RotateVector3D(e, 1); },
       E_INVALIDARG, L"axis"},
      {"Transform3D no transformation", [](ITransform2D*, ITransform3D* b, IPoint*, IUnknown* u, IVector3D*, IVector3D*) { return b->Transform3D(kovaTransformForward, u); },
       E_INVALIDARG, L"transformation"},
      {"Transform3D null", [](ITransform2D*, ITransform3D* b, IPoint*, IUnknown*, IVector3D*, IVector3D*) { return b->Transform3D(kovaTransformForward, nullptr); },
       E_POINTER, nullptr},
      {"Transform null", [](ITransform2D* a, ITransform3D*, IPoint*, IUnknown*, IVector3D*, IVector3D*) { return a->Transform(kovaTransformForward, nullptr); },
       E_POINTER, nullptr},
      {"Scale null origin", [](ITransform2D* a, ITransform3D*, IPoint*, IUnknown*, IVector3D*, IVector3D*) { return a->Scale(nullptr, 1, 1); },
       E_POINTER, nullptr},
  };
  (void)nan;
  for (const Case& c : cases) {
    // Clears the thread's error record, so that a description left by the previous case cannot
    // satisfy this one.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(t2.Get(), t3.Get(), emptyOrigin.Get(), notATransformation.Get(), zero.Get(), emptyVector.Get()),
              c.expected)
        << c.what;
    if (c.text) {
      EXPECT_NE(vxtest::ErrorDescription().find(c.text), std::wstring::npos) << c.what;
    }
    // All cases share one multipatch and one first reading, so even a tiny change by a refused
    // call would fail here and in the cases after it.
    const Values after = Read(mp.Get());
    ExpectNear(after.xyz, before.xyz, 0);
    ExpectNear(after.normals, before.normals, 0);
  }
}

TEST_F(MultiPatchTransformClient, PlanarRotationAndScaleKeepZsAndNormals) {
  layout.xyz[0] = 11;  // the strip's first vertex (11, 0, 1)
  layout.xyz[1] = 0;
  ComPtr<IGeometry> mp = Make(layout);
  const Values before = Read(mp.Get());
  ASSERT_EQ(As<ITransform2D>(mp)->Rotate(PointAt(10, 0).Get(), std::numbers::pi / 2), S_OK);
  const Values turned = Read(mp.Get());
  for (size_t i = 0; i < before.xyz.size(); i += 3) {
    // (x, y) about (10, 0) by a quarter turn: (10 - y, x - 10).
    EXPECT_NEAR(turned.xyz[i], 10 - before.xyz[i + 1], 1e-12);
    EXPECT_NEAR(turned.xyz[i + 1], before.xyz[i] - 10, 1e-12);
    EXPECT_EQ(turned.xyz[i + 2], before.xyz[i + 2]);
  }
  EXPECT_NEAR(turned.xyz[0], 10, 1e-12);
  EXPECT_NEAR(turned.xyz[1], 1, 1e-12);
  ExpectNear(turned.normals, before.normals, 0);

  // The first vertex, now at (10, 1), goes to (1 + 2 * 9, 2 - 3 * -1) = (19, 5). The negative
  // factor also mirrors Y.
  ASSERT_EQ(As<ITransform2D>(mp)->Scale(PointAt(1, 2).Get(), 2, -3), S_OK);
  const Values scaled = Read(mp.Get());
  double xmin = INFINITY, xmax = -INFINITY;
  for (size_t i = 0; i < before.xyz.size(); i += 3) {
    EXPECT_NEAR(scaled.xyz[i], 1 + 2 * (turned.xyz[i] - 1), 1e-12);
    EXPECT_NEAR(scaled.xyz[i + 1], 2 - 3 * (turned.xyz[i + 1] - 2), 1e-12);
    xmin = std::fmin(xmin, scaled.xyz[i]);
    xmax = std::fmax(xmax, scaled.xyz[i]);
  }
  // The envelope is recomputed from the points.
  EXPECT_DOUBLE_EQ(scaled.envelope.XMin, xmin);
  EXPECT_DOUBLE_EQ(scaled.envelope.XMax, xmax);
}

TEST_F(MultiPatchTransformClient, SpatialTransformationsTurnNormalsByTheInverseTranspose) {
  // Normals of the surface z = x (unit (-1, 0, 1) / sqrt 2) at every vertex.
  const double h = 1 / std::sqrt(2.0);
  ComPtr<IGeometry> mp = Make(layout);
  ComPtr<ITransform3D> t3 = As<ITransform3D>(mp);
  ComPtr<ITransformation3D> set = New<ITransformation3D>(CLSID_AffineTransformation3D);
  ASSERT_EQ(set->Rotate(std::numbers::pi / 2, Vector(0, 1, 0).Get()), S_OK);
  // A quarter turn about Y takes the stored normal (0, 0.6, 0.8) to (0.8, 0.6, 0).
  ASSERT_EQ(t3->Transform3D(kovaTransformForward, set.Get()), S_OK);
  const Values turned = Read(mp.Get());
  for (size_t i = 0; i < turned.normals.size(); i += 3) {
    // Normals are stored as 32-bit floats, hence a wider tolerance than for the vertices.
    EXPECT_NEAR(turned.normals[i], 0.8, 1e-6);
    EXPECT_NEAR(turned.normals[i + 1], 0.6, 1e-6);
    EXPECT_NEAR(turned.normals[i + 2], 0, 1e-6);
  }

  struct Case {
    const char* what;
    double sx, sy, sz;
    double n[3];  // the stored normal (0, 0.6, 0.8) turned, before unit length
  };
  // Under diag(sx, sy, sz) a normal goes by diag(1/sx, 1/sy, 1/sz); a reflection keeps the side.
  const Case cases[] = {
      {"uniform", 3, 3, 3, {0, 0.6, 0.8}},
      {"stretch in Y", 1, 2, 1, {0, 0.3, 0.8}},
      {"flatten in Z", 1, 1, 4, {0, 0.6, 0.2}},
      {"mirror in Y", 1, -1, 1, {0, -0.6, 0.8}},
  };
  (void)h;
  for (const Case& c : cases) {
    // A fresh multipatch for each case, or the scales would pile up.
    ComPtr<IGeometry> g = Make(layout);
    const Values before = Read(g.Get());
    ASSERT_EQ(As<ITransform3D>(g)->Scale3D(PointAt(1, 1, 1).Get(), c.sx, c.sy, c.sz), S_OK) << c.what;
    const Values after = Read(g.Get());
    // The table gives directions only. For the stretch in Y, (0, 0.6 / 2, 0.8) = (0, 0.3, 0.8) has
    // length sqrt(0.73), about 0.854, so the stored normal should be about (0, 0.351, 0.936).
    const double length = std::sqrt(c.n[0] * c.n[0] + c.n[1] * c.n[1] + c.n[2] * c.n[2]);
    for (size_t i = 0; i < after.normals.size(); i += 3)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(after.normals[i + k], c.n[k] / length, 1e-6) << c.what;
    for (size_t i = 0; i < before.xyz.size(); i += 3) {
      EXPECT_NEAR(after.xyz[i], 1 + c.sx * (before.xyz[i] - 1), 1e-12) << c.what;
      EXPECT_NEAR(after.xyz[i + 1], 1 + c.sy * (before.xyz[i + 1] - 1), 1e-12) << c.what;
      EXPECT_NEAR(after.xyz[i + 2], 1 + c.sz * (before.xyz[i + 2] - 1), 1e-12) << c.what;
    }
  }
}

TEST_F(MultiPatchTransformClient, TransformationAndItsInverseGiveTheInputBack) {
  ComPtr<IGeometry> mp = Make(layout);
  const Values before = Read(mp.Get());
  ComPtr<ITransformation3D> t = New<ITransformation3D>(CLSID_AffineTransformation3D);
  // An uneven scale under a turn about a slanted axis: the reverse pass must undo the steps in
  // opposite order, and the normals cannot simply follow the vertices.
  ASSERT_EQ(t->Scale(2, 0.5, 3), S_OK);
  ASSERT_EQ(t->Rotate(0.7, Vector(1, 2, 3).Get()), S_OK);
  ASSERT_EQ(t->Translate(Vector(100, -50, 7).Get()), S_OK);
  ComPtr<ITransform3D> t3 = As<ITransform3D>(mp);
  ASSERT_EQ(t3->Transform3D(kovaTransformForward, t.Get()), S_OK);
  const Values there = Read(mp.Get());
  // Makes sure the forward pass moved something; otherwise the round trip would prove nothing.
  EXPECT_GT(std::fabs(there.xyz[0] - before.xyz[0]), 1);
  ASSERT_EQ(t3->Transform3D(kovaTransformReverse, t.Get()), S_OK);
  const Values back = Read(mp.Get());
  ExpectNear(back.xyz, before.xyz, 1e-12);
  ExpectNear(back.normals, before.normals, 1e-6);
  EXPECT_NEAR(back.zMin, before.zMin, 1e-12);
  EXPECT_NEAR(back.zMax, before.zMax, 1e-12);

  // A map without inverse applied in reverse changes nothing.
  ComPtr<ITransformation3D> flat = New<ITransformation3D>(CLSID_AffineTransformation3D);
  // A factor of 0 flattens all Zs to one value, so the map has determinant 0 and cannot be
  // reversed.
  ASSERT_EQ(flat->Scale(1, 1, 0), S_OK);
  EXPECT_TRUE(FAILED(t3->Transform3D(kovaTransformReverse, flat.Get())));
  ExpectNear(Read(mp.Get()).xyz, back.xyz, 0);
}

TEST_F(MultiPatchTransformClient, FootprintFollowsTheVertices) {
  ComPtr<IGeometry> mp = Make(layout);
  ComPtr<IArea> area = As<IArea>(mp);
  ComPtr<IPoint> centroid = New<IPoint>(CLSID_Point);
  double before = 0;
  ASSERT_EQ(area->get_Area(&before), S_OK);
  // Area and centroid are read before the first step as well, so values remembered from here would
  // fail the later checks.
  ASSERT_EQ(area->QueryCentroid(centroid.Get()), S_OK);
  double cx = 0, cy = 0;
  centroid->QueryCoords(&cx, &cy);
  struct Step {
    const char* what;
    HRESULT (*run)(IGeometry*, IPoint*);
    // where the centroid (x, y) goes, and the factor of the area
    double (*x)(double, double);
    double (*y)(double, double);
    double areaFactor;
  };
  // The steps build on one another. An affine map carries a centroid to the image of that
  // centroid, so each step needs just its formula for one point; the area grows by the determinant
  // in the plane, 2 * 3 = 6 for the scale.
  const Step steps[] = {
      {"move", [](IGeometry* g, IPoint*) { return As<ITransform3D>(g)->Move3D(3, -4, 1); },
       [](double x, double) { return x + 3; }, [](double, double y) { return y - 4; }, 1},
      {"quarter turn about the origin",
       [](IGeometry* g, IPoint* o) { return As<ITransform2D>(g)->Rotate(o, std::numbers::pi / 2); },
       [](double, double y) { return -y; }, [](double x, double) { return x; }, 1},
      {"scale about the origin", [](IGeometry* g, IPoint* o) { return As<ITransform2D>(g)->Scale(o, 2, 3); },
       [](double x, double) { return 2 * x; }, [](double, double y) { return 3 * y; }, 6},
      {"quarter turn about Z in space",
       [](IGeometry* g, IPoint*) {
         ComPtr<IVector3D> axis;
         // A lambda without captures cannot reach the fixture's Vector helper, so the axis is
         // created directly. EXPECT is needed because ASSERT does not compile in a function that
         // returns a value.
         EXPECT_EQ(CoCreateInstance(CLSID_Vector3D, nullptr, CLSCTX_INPROC_SERVER, IID_IVector3D, axis.VoidAddress()),
                   S_OK);
         axis->SetComponents(0, 0, 1);
         return As<ITransform3D>(g)->RotateVector3D(axis.Get(), std::numbers::pi / 2);
       },
       [](double, double y) { return -y; }, [](double x, double) { return x; }, 1},
  };
  ComPtr<IPoint> origin = PointAt(0, 0);
  double a = before;
  for (const Step& step : steps) {
    ASSERT_EQ(step.run(mp.Get(), origin.Get()), S_OK) << step.what;
    double now = 0, x = 0, y = 0;
    ASSERT_EQ(area->get_Area(&now), S_OK) << step.what;
    ASSERT_EQ(area->QueryCentroid(centroid.Get()), S_OK) << step.what;
    centroid->QueryCoords(&x, &y);
    // Both coordinates are worked out before cx and cy change, because a quarter turn takes each
    // from the other. The expected centroid, not the measured one, is carried on, so rounding does
    // not creep into the reference.
    const double ex = step.x(cx, cy), ey = step.y(cx, cy);
    EXPECT_NEAR(x, ex, 1e-9) << step.what;
    EXPECT_NEAR(y, ey, 1e-9) << step.what;
    EXPECT_NEAR(now, a * step.areaFactor, 1e-9) << step.what;
    cx = ex;
    cy = ey;
    a = now;
  }
}

TEST_F(MultiPatchTransformClient, AttachedMemoryIsNeverWritten) {
  ComPtr<IGeometry> mp = Make(layout, kAttach);
  // A copy taken before the first change; kept.back() itself is the memory the multipatch is
  // attached to.
  const std::vector<uint8_t> original = kept.back();
  ASSERT_EQ(As<ITransform3D>(mp)->Move3D(5, 5, 5), S_OK);
  ASSERT_EQ(As<ITransform3D>(mp)->RotateVector3D(Vector(0, 0, 1).Get(), 0.3), S_OK);
  EXPECT_EQ(kept.back(), original);
  // Shows that the changes did take effect, only not in the caller's bytes.
  EXPECT_NE(Read(mp.Get()).xyz[0], layout.xyz[0]);
}

class MultiPatchProjectionClient : public MultiPatchTransformClient {
 protected:
  void SetUp() override {
    MultiPatchTransformClient::SetUp();
    factory = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    // 4326 is WGS 84 in degrees and 3857 is Web Mercator in metres.
    ASSERT_EQ(factory->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
    gcs = As<ISpatialReference>(g);
    ComPtr<IProjectedCoordinateSystem> p;
    ASSERT_EQ(factory->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
    pcs = As<ISpatialReference>(p);
  }
  void TearDown() override {
    // The references are dropped while the base fixture is still set up, hence before its
    // TearDown.
    factory = nullptr;
    gcs = nullptr;
    pcs = nullptr;
    MultiPatchTransformClient::TearDown();
  }
  ComPtr<ISpatialReferenceFactory> factory;
  ComPtr<ISpatialReference> gcs, pcs;
};

TEST_F(MultiPatchProjectionClient, ProjectsVerticesAndBack) {
  ComPtr<IGeometry> mp = Make(layout);
  ASSERT_EQ(mp->putref_SpatialReference(gcs.Get()), S_OK);
  const Values before = Read(mp.Get());
  ASSERT_EQ(mp->Project(pcs.Get()), S_OK);
  const Values there = Read(mp.Get());
  // Web Mercator on the sphere of 6378137 m: x = R lon, y = R ln tan(pi/4 + lat/2).
  const double R = 6378137, d = std::numbers::pi / 180;
  // Layout coordinates count as degrees here: x = 10 becomes 6378137 * 10 * pi / 180, about
  // 1113194.908 m, and y = 0 stays 0. Heights are not projected and must match exactly.
  for (size_t i = 0; i < before.xyz.size(); i += 3) {
    EXPECT_NEAR(there.xyz[i], R * before.xyz[i] * d, 1e-6);
    EXPECT_NEAR(there.xyz[i + 1], R * std::log(std::tan(std::numbers::pi / 4 + before.xyz[i + 1] * d / 2)), 1e-6);
    EXPECT_EQ(there.xyz[i + 2], before.xyz[i + 2]);
  }
  ExpectNear(there.normals, before.normals, 0);
  ComPtr<ISpatialReference> sr;
  ASSERT_EQ(mp->get_SpatialReference(sr.Address()), S_OK);
  // The multipatch must hand back the very object it was projected to, not an equal one.
  EXPECT_EQ(sr.Get(), pcs.Get());
  ASSERT_EQ(mp->Project(gcs.Get()), S_OK);
  ExpectNear(Read(mp.Get()).xyz, before.xyz, 1e-9);

  // Hint 16 only labels.
  ASSERT_EQ(As<IGeometry5>(mp)->Project5(pcs.Get(), 16), S_OK);
  // The numbers are still degrees, although the reference is now the projected one.
  ExpectNear(Read(mp.Get()).xyz, before.xyz, 1e-9);
  // An empty multipatch takes the new reference.
  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_MultiPatch);
  ASSERT_EQ(empty->putref_SpatialReference(gcs.Get()), S_OK);
  EXPECT_EQ(empty->Project(pcs.Get()), S_OK);
  ASSERT_EQ(empty->get_SpatialReference(sr.Address()), S_OK);
  EXPECT_EQ(sr.Get(), pcs.Get());
}

TEST_F(MultiPatchProjectionClient, FailedProjectionKeepsTheData) {
  // A pole has no place in Web Mercator.
  layout.xyz[1] = 90;
  ComPtr<IGeometry> mp = Make(layout);
  // Only the first vertex sits at latitude 90, where the logarithm in the formula has no finite
  // value. The others could be projected, so a run that wrote results as it went would leave a
  // mixture behind.
  ASSERT_EQ(mp->putref_SpatialReference(gcs.Get()), S_OK);
  const Values before = Read(mp.Get());
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(mp->Project(pcs.Get()), VX_E_POINT_LOST_IN_PROJECTION);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  ExpectNear(Read(mp.Get()).xyz, before.xyz, 0);
  ComPtr<ISpatialReference> sr;
  ASSERT_EQ(mp->get_SpatialReference(sr.Address()), S_OK);
  // The old reference has to stay together with the old coordinates, or the data would be misread
  // as metres.
  EXPECT_EQ(sr.Get(), gcs.Get());
}

TEST_F(MultiPatchProjectionClient, SnapsVerticesToTheGrids) {
  // Ms lengthen the buffer, which Read skips; the reference below gets grids for XY and Z only,
  // and snapping must still succeed.
  layout.ms = true;
  layout.xyz[0] = 0.12345;
  layout.xyz[1] = 0.98765;
  layout.xyz[2] = 1.23456;
  ComPtr<IGeometry> mp = Make(layout);
  // Without a reference nothing happens.
  const Values loose = Read(mp.Get());
  EXPECT_EQ(mp->SnapToSpatialReference(), S_OK);
  EXPECT_EQ(Read(mp.Get()).xyz, loose.xyz);

  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  // 100 units make an XY step of 0.01 counted from -1000, and the 10 units for Z a step of 0.1.
  ASSERT_EQ(sr->SetFalseOriginAndUnits(-1000, -1000, 100), S_OK);
  ASSERT_EQ(sr->SetZFalseOriginAndUnits(-1000, 10), S_OK);
  ASSERT_EQ(mp->putref_SpatialReference(sr.Get()), S_OK);
  ASSERT_EQ(mp->SnapToSpatialReference(), S_OK);
  const Values snapped = Read(mp.Get());
  // Values go to the nearest grid line: (0.12345 + 1000) * 100 = 100012.345 rounds to 100012,
  // which is 0.12. Y gives 100098.765 and rounds up to 0.99, where cutting off would give 0.98; Z
  // gives 10012.3456 and becomes 1.2.
  EXPECT_NEAR(snapped.xyz[0], 0.12, 1e-9);
  EXPECT_NEAR(snapped.xyz[1], 0.99, 1e-9);
  EXPECT_NEAR(snapped.xyz[2], 1.2, 1e-9);
  EXPECT_NEAR(snapped.envelope.XMin, 0, 1e-9);
}

}  // namespace
