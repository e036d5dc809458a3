// The path's and ring's transformations and rigid stretch through COM only: what an empty
// path or ring created by class identifier answers, and the error records of its refusals.
// (Content through COM needs the point and segment editing; the unit tests cover it.)
#include <cmath>
#include <string>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/results.h"
#include "vexa/transformation.h"

namespace {

// Makes geometries by class identifier, calls them and compares each HRESULT, then reads COM's
// error record to see which class signed a refusal. That record is one slot per thread, so a check
// that reads it clears it first, makes one call and reads it straight after.
const double c_NaN = std::nan("");

class PathTransformClient : public VexaClient {
 protected:
  // The source of the thread's error record; empty without one.
  static std::wstring RecordSource() {
    // GetErrorInfo hands the record over and clears the thread's slot, so a second call without a
    // new failure finds nothing.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Address()) != S_OK || !info) return L"";
    BSTR source = nullptr;
    info->GetSource(&source);
    // A wide string cannot be built from a null pointer, hence the test; the copy is taken before
    // the BSTR is freed.
    std::wstring text = source ? source : L"";
    SysFreeString(source);
    return text;
  }
};

TEST_F(PathTransformClient, EmptyPathsAndRingsAnswerEveryTransformation) {
  struct Kind {
    const CLSID* clsid;
    const wchar_t* source;
  };
  // The escaped quotation marks belong to the expected source and are compared too.
  const Kind kinds[] = {{&CLSID_Path, L"\"kova.Path\""}, {&CLSID_Ring, L"\"kova.Ring\""}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(testing::Message() << (k.clsid == &CLSID_Path ? "path" : "ring"));
    ComPtr<IPath> path = New<IPath>(*k.clsid);
    ASSERT_TRUE(path);
    ComPtr<ITransform2D> t2;
    ComPtr<ITransform3D> t3;
    ComPtr<IVertexAttribute> attributes;
    ASSERT_EQ(path.As(&t2), S_OK);
    ASSERT_EQ(path.As(&t3), S_OK);
    ASSERT_EQ(path.As(&attributes), S_OK);
    ComPtr<IPoint> origin = New<IPoint>(CLSID_Point);

    EXPECT_EQ(t2->Scale(origin.Get(), 2, 2), S_OK);
    EXPECT_EQ(t2->Rotate(origin.Get(), 1), S_OK);
    // A null origin is refused although an empty path has no point to scale.
    EXPECT_EQ(t2->Scale(nullptr, 2, 2), E_POINTER);
    EXPECT_EQ(t2->Transform(kovaTransformForward, nullptr), E_POINTER);
    // Even a NaN factor is accepted here, as there is no vertex to multiply.
    EXPECT_EQ(attributes->MultiplyVertexAttributes(kovaAttrZ, c_NaN), S_OK);
    EXPECT_EQ(attributes->OffsetVertexAttributes(kovaAttrM, 2), S_OK);

    // Not Z aware, even when empty.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(t3->Transform3D(kovaTransformForward, origin.Get()), VX_E_NOT_Z_AWARE);
    EXPECT_EQ(RecordSource(), k.source);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(t3->Move3D(1, 1, 1), VX_E_NOT_Z_AWARE);
    EXPECT_EQ(RecordSource(), k.source);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(t3->Scale3D(origin.Get(), 2, 2, 2), VX_E_NOT_Z_AWARE);
    EXPECT_EQ(RecordSource(), k.source);
    IGeometry* projected = nullptr;
    EXPECT_EQ(t3->ProjectToPlane(origin.Get(), nullptr, nullptr, &projected), E_NOTIMPL);
    EXPECT_EQ(projected, nullptr);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(path->get_IsEmpty(&empty), S_OK);
  }
}

TEST_F(PathTransformClient, RigidStretchRefusesIndicesOutsideTheSource) {
  ComPtr<IPath> path = New<IPath>(CLSID_Path);
  ComPtr<IPath> source = New<IPath>(CLSID_Path);
  ComPtr<IPoint> to = New<IPoint>(CLSID_Point);
  ASSERT_TRUE(path && source && to);
  ComPtr<IConstructPath> construct;
  ASSERT_EQ(path.As(&construct), S_OK);
  EXPECT_EQ(construct->ConstructRigidStretch(nullptr, 0, 0, 0, to.Get()), E_POINTER);
  // The source has no segments, yet the null end point is what must be reported, not the index.
  EXPECT_EQ(construct->ConstructRigidStretch(source.Get(), 0, 0, 0, nullptr), E_POINTER);
  SetErrorInfo(0, nullptr);
  // With both pointers valid, -1 lies below the first index.
  EXPECT_EQ(construct->ConstructRigidStretch(source.Get(), -1, 0, 0, to.Get()), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(RecordSource(), L"\"kova.Path\"");
}

}  // namespace
