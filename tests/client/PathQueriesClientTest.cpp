// Queries and smoothing of paths and rings through COM only: what an empty chain, a refused
// offset and an index outside the vertices answer, each with its error record.
#include <cmath>
#include <functional>
#include <string>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Runs one table of calls against an empty path and then an empty ring, checking the result code
// and the interface and class named in the error record. Every row wraps its call in a function
// with the same three arguments, so the loop needs to know nothing about the method. The same
// objects serve all rows of a pass, so a row must leave the chain empty for those after it.
const double c_NaN = std::nan("");

class PathQueriesClient : public VexaClient {};

struct RefusalCase {
  const char* name;
  HRESULT hr;
  // The interface the record must name, which can differ from the IPath pointer the call is made
  // through.
  const GUID* iid;
  std::function<HRESULT(IPath*, IPoint*, ILine*)> call;
};

// The rows also fix which check wins on an empty chain: Generalize(0) and Generalize(NaN) are bad
// arguments, while Generalize(1) gets as far as the empty refusal.
TEST_F(PathQueriesClient, EmptyChainsRefuseWithRecords) {
  const RefusalCase cases[] = {
      {"QueryPoint", VX_E_EMPTY, &IID_ICurve,
       [](IPath* p, IPoint* pt, ILine*) { return p->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, pt); }},
      {"QueryPointAndDistance", VX_E_EMPTY, &IID_ICurve,
       [](IPath* p, IPoint* pt, ILine*) {
         // The starting values differ from the expected NaN and VARIANT_FALSE, so the check proves
         // that the refused call wrote all three outputs.
         double along = 0, from = 0;
         VARIANT_BOOL right = VARIANT_TRUE;
         HRESULT hr = p->QueryPointAndDistance(kovaNoExtension, pt, VARIANT_FALSE, pt, &along, &from, &right);
         EXPECT_TRUE(std::isnan(along) && std::isnan(from) && right == VARIANT_FALSE);
         return hr;
       }},
      {"QueryTangent", VX_E_EMPTY, &IID_ICurve,
       [](IPath* p, IPoint*, ILine* l) { return p->QueryTangent(kovaNoExtension, 0, VARIANT_FALSE, 1, l); }},
      {"QueryNormal", VX_E_EMPTY, &IID_ICurve,
       [](IPath* p, IPoint*, ILine* l) { return p->QueryNormal(kovaNoExtension, 0, VARIANT_FALSE, 1, l); }},
      {"GetSubcurve", VX_E_EMPTY, &IID_ICurve,
       [](IPath* p, IPoint*, ILine*) {
         // A non-null marker that is never dereferenced; it shows that GetSubcurve itself sets the
         // output to null when it refuses.
         ICurve* sub = reinterpret_cast<ICurve*>(1);
         HRESULT hr = p->GetSubcurve(0, 1, VARIANT_FALSE, &sub);
         EXPECT_EQ(sub, nullptr);
         return hr;
       }},
      {"Generalize(0)", E_INVALIDARG, &IID_IPath, [](IPath* p, IPoint*, ILine*) { return p->Generalize(0); }},
      {"Generalize(NaN)", E_INVALIDARG, &IID_IPath, [](IPath* p, IPoint*, ILine*) { return p->Generalize(c_NaN); }},
      {"Generalize(1)", VX_E_EMPTY, &IID_IPath, [](IPath* p, IPoint*, ILine*) { return p->Generalize(1); }},
      {"Smooth", VX_E_EMPTY, &IID_IPath, [](IPath* p, IPoint*, ILine*) { return p->Smooth(0); }},
      {"SmoothLocal", VX_E_EMPTY, &IID_IPath, [](IPath* p, IPoint*, ILine*) { return p->SmoothLocal(0); }},
      {"QueryChordLengthTangents", VX_E_INDEX_OUT_OF_RANGE, &IID_IPath,
       [](IPath* p, IPoint* pt, ILine*) { return p->QueryChordLengthTangents(1, pt, nullptr, pt, nullptr); }},
      {"SetChordLengthTangents", VX_E_INDEX_OUT_OF_RANGE, &IID_IPath,
       [](IPath* p, IPoint* pt, ILine*) { return p->SetChordLengthTangents(-2, pt, pt); }},
      {"QueryPoint3D", VX_E_NOT_Z_AWARE, &IID_ICurve3D,
       [](IPath* p, IPoint* pt, ILine*) {
         ComPtr<ICurve3D> c;
         EXPECT_EQ(p->QueryInterface(IID_ICurve3D, c.VoidAddress()), S_OK);
         // The chain is empty as well, but the missing Z awareness is what gets reported.
         return c->QueryPoint3D(kovaNoExtension, 0, VARIANT_FALSE, pt);
       }},
  };
  for (const auto& [clsid, progID] : {std::pair{&CLSID_Path, L"kova.Path"}, std::pair{&CLSID_Ring, L"kova.Ring"}}) {
    ComPtr<IPath> path = New<IPath>(*clsid);
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    ASSERT_TRUE(path && point && line);
    for (const RefusalCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Without this, a record left by an earlier row could pass for one set by this call.
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(c.call(path.Get(), point.Get(), line.Get()), c.hr);
      const ErrorRecordTaken record = TakeErrorRecord();
      EXPECT_TRUE(IsEqualGUID(record.iid, *c.iid));
      // A substring search, because the names in this table are written without the quotation
      // marks.
      EXPECT_NE(record.source.find(progID), std::wstring::npos);
    }
  }
}

}  // namespace
