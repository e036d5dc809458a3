// The 3D-library export of points and envelopes through COM, checked as the calls a recording
// engine receives.
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/RecordingVrxEngine.h"

namespace {

using Calls = std::vector<std::string>;

// Exports envelopes and points to a recording engine and compares its log, a list of strings in
// call order, with the exact sequence expected. The Export helper obtains IVRXShape from a
// geometry and passes on the engine, clip, flags and data. The tests cover the figures drawn,
// geometries that yield nothing, and failures at successive stages. Since whole logs are compared,
// an added, dropped or reordered call fails a test.
class VrxExportClient : public VexaClient {};

HRESULT Export(IUnknown* geometry, vxtest::Engine& engine, const WKSEnvelope* clip, IUnknown** out,
               LONG flags = 0, LONG_PTR data = 0) {
  ComPtr<IVRXShape> vrx;
  EXPECT_EQ(geometry->QueryInterface(IID_IVRXShape, vrx.VoidAddress()), S_OK);
  // The interface takes a non-const clip pointer, while the tests keep their clips const; hence
  // the cast.
  return vrx->ExportToVRXShape(static_cast<IVRXEngine*>(&engine), const_cast<WKSEnvelope*>(clip), flags, data, out);
}

TEST_F(VrxExportClient, EnvelopeIsOneClosedFigureOfItsFourCorners) {
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(box->PutCoords(1, 2, 5, 4), S_OK);
  vxtest::Engine engine;
  IUnknown* out = nullptr;
  ASSERT_EQ(Export(box.Get(), engine, nullptr, &out, 0x3, 0x2000), S_OK);
  ASSERT_NE(out, nullptr);
  // The corners run from the upper left through upper right and lower right to lower left, and the
  // first is not repeated. The flags 0x3 and the data 0x2000 given to Export must arrive in
  // Reserve unchanged.
  EXPECT_EQ(engine.log->calls,
            (Calls{"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 4 1 buffer 0x2000 flags 0x3",
                   "Linear 4 1: 1 4, 5 4, 5 2, 1 2 | 0/1", "Linear Extent 1 2 5 4 kind 2", "Linear Flags 0x30000",
                   "End"}));
  out->Release();
}

TEST_F(VrxExportClient, PointIsOneVertexAndIgnoresTheStorage) {
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  ASSERT_EQ(point->PutCoords(3, 7), S_OK);
  vxtest::Engine engine;
  IUnknown* out = nullptr;
  ASSERT_EQ(Export(point.Get(), engine, nullptr, &out, 0x3, 0x2000), S_OK);
  // The same 0x3 and 0x2000 are passed as for the envelope, yet Reserve sees no buffer and zero
  // flags. The extent shrinks to the point itself.
  EXPECT_EQ(engine.log->calls,
            (Calls{"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 1 1 buffer (nil) flags 0x0",
                   "Linear 1 1: 3 7 | 0/0", "Linear Extent 3 7 3 7 kind 2", "End"}));
  out->Release();
}

TEST_F(VrxExportClient, NothingForEmptyOrOutsideTheClip) {
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  ComPtr<IEnvelope> emptyBox = New<IEnvelope>(CLSID_Envelope);
  ComPtr<IPoint> emptyPoint = New<IPoint>(CLSID_Point);
  ASSERT_EQ(box->PutCoords(0, 0, 2, 2), S_OK);
  ASSERT_EQ(point->PutCoords(2, 2), S_OK);
  // The box ends at 2 and apart begins at 3, so they share nothing. The clip edge shares only the
  // corner (2, 2), and touching is enough to export.
  const WKSEnvelope apart{3, 3, 4, 4}, edge{2, 2, 4, 4};
  struct Case {
    const char* name;
    IUnknown* geometry;
    const WKSEnvelope* clip;
    bool exports;
  };
  const std::vector<Case> cases = {
      {"empty envelope", emptyBox.Get(), nullptr, false}, {"empty point", emptyPoint.Get(), nullptr, false},
      {"envelope apart", box.Get(), &apart, false},       {"point apart", point.Get(), &apart, false},
      {"envelope touching", box.Get(), &edge, true},      {"point on the edge", point.Get(), &edge, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::Engine engine;
    // A non-null start value shows that an export of nothing, which still succeeds, sets the
    // result to null.
    IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
    ASSERT_EQ(Export(c.geometry, engine, c.clip, &out), S_OK);
    EXPECT_EQ(out != nullptr, c.exports);
    // When nothing is exported the engine is not called at all, not even to create a geometry.
    EXPECT_EQ(engine.log->calls.empty(), !c.exports);
    if (out) out->Release();
  }
}

TEST_F(VrxExportClient, FailuresEndTheExport) {
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(box->PutCoords(0, 0, 2, 2), S_OK);
  vxtest::Knobs noCreate, noAccess, noRoom;
  noCreate.createResult = E_ACCESSDENIED;
  noAccess.pathAccess = false;
  noRoom.reservation = -1;
  struct Case {
    const char* name;
    vxtest::Knobs knobs;
    HRESULT hr;
    Calls calls;
  };
  // Each case stops one stage later than the one before. Once Begin has been called, End must
  // follow even on failure; when creation itself is refused there is nothing to end.
  const std::vector<Case> cases = {
      {"engine refuses", noCreate, E_ACCESSDENIED, {"CreateGeometry"}},
      {"no path access", noAccess, E_NOTIMPL, {"CreateGeometry", "Begin", "End"}},
      {"no room", noRoom, E_OUTOFMEMORY,
       {"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 4 1 buffer (nil) flags 0x0", "End"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::Engine engine(c.knobs);
    IUnknown* out = nullptr;
    EXPECT_EQ(Export(box.Get(), engine, nullptr, &out), c.hr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(engine.log->calls, c.calls);
  }
  // Not an engine at all, and no engine.
  IUnknown* out = nullptr;
  ComPtr<IVRXShape> vrx;
  ASSERT_EQ(box->QueryInterface(IID_IVRXShape, vrx.VoidAddress()), S_OK);
  // The box is a live COM object but no engine, so it gets a different code from a null pointer.
  EXPECT_EQ(vrx->ExportToVRXShape(box.Get(), nullptr, 0, 0, &out), E_INVALIDARG);
  EXPECT_EQ(vrx->ExportToVRXShape(nullptr, nullptr, 0, 0, &out), E_POINTER);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
