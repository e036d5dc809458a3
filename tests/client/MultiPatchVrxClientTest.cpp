// The multipatch's export into the 3D library through COM, into the recording engine: one part
// object a part or ring group, counterclockwise figures, the clip envelope, refusals.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "support/RecordingVrxEngine.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/vrx.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

// The figures each part object received, read back from the engine's log: one vector of
// vertices a figure, one vector of figures a part.
using Figures = std::vector<std::vector<WKSPoint>>;
std::vector<Figures> PartsOf(const vxtest::Log& log) {
  std::vector<Figures> parts;
  for (const std::string& line : log.calls) {
    double x = 0, y = 0;
    if (line == "CreatePart") parts.emplace_back();
    else if (!parts.empty() && std::sscanf(line.c_str(), "MoveTo %lf %lf", &x, &y) == 2)
      parts.back().push_back({{x, y}});
    else if (!parts.empty() && !parts.back().empty() && std::sscanf(line.c_str(), "LineTo %lf %lf", &x, &y) == 2)
      parts.back().back().push_back({x, y});
  }
  return parts;
}

double SignedArea(const std::vector<WKSPoint>& f) {
  double a = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const WKSPoint &p = f[i], &q = f[(i + 1) % f.size()];
    a += p.X * q.Y - q.X * p.Y;
  }
  return a / 2;
}

class MultiPatchVrxClient : public VexaClient {
 protected:
  ComPtr<IVRXShape> FromLayout(const MultiPatchLayout& s) {
    std::vector<uint8_t> b = CurrentForm(s);
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, b.data()), S_OK);
    return As<IVRXShape>(mp);
  }
};

TEST_F(MultiPatchVrxClient, EachPartKindBecomesCounterclockwiseFigures) {
  MultiPatchLayout s;
  // A strip covering the unit square; a lone inner ring; triangles, the second clockwise, the
  // third degenerate, one point left over; an outer ring with its inner ring.
  s.parts = {{0, 0}, {4, 3}, {8, 6}, {18, 2}, {23, 3}};
  s.xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0,                    // strip
           20, 0, 0, 21, 0, 0, 21, 1, 0, 20, 0, 0,                // lone inner ring
           2, 0, 0, 3, 0, 0, 2, 1, 0, 2, 0, 0, 2, 1, 0, 3, 0, 0,  // triangles
           4, 0, 0, 5, 0, 0, 6, 0, 0, 9, 9, 0,                    //
           10, 0, 0, 10, 4, 0, 14, 4, 0, 14, 0, 0, 10, 0, 0,      // outer ring
           11, 1, 0, 12, 1, 0, 12, 2, 0, 11, 1, 0};               // inner ring
  ComPtr<IVRXShape> vrx = FromLayout(s);
  vxtest::Engine* engine = new vxtest::Engine();
  IUnknown* out = nullptr;
  ASSERT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(engine), nullptr, 0, 0, &out), S_OK);
  ASSERT_NE(out, nullptr);
  const std::vector<Figures> parts = PartsOf(*engine->log);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(vxtest::AsGeometry(out)->parts.size(), 3u);
  // The strip: one figure, the unit square, counterclockwise.
  ASSERT_EQ(parts[0].size(), 1u);
  EXPECT_NEAR(SignedArea(parts[0][0]), 1, 1e-9);
  // Triangles: every whole triple its own counterclockwise figure, the degenerate one too.
  ASSERT_EQ(parts[1].size(), 3u);
  EXPECT_NEAR(SignedArea(parts[1][0]), 0.5, 1e-12);
  EXPECT_NEAR(SignedArea(parts[1][1]), 0.5, 1e-12);
  EXPECT_EQ(SignedArea(parts[1][2]), 0);
  EXPECT_EQ(parts[1][1][0].X, 2);
  EXPECT_EQ(parts[1][1][1].X, 3);  // second and third swapped
  // The ring group: its two rings as stored, without the repeated closing point.
  ASSERT_EQ(parts[2].size(), 2u);
  EXPECT_EQ(parts[2][0].size(), 4u);
  EXPECT_EQ(parts[2][1].size(), 3u);
  EXPECT_NEAR(SignedArea(parts[2][0]), -16, 1e-12);
  const auto& lines = engine->log->calls;
  EXPECT_EQ(lines.front(), "CreateGeometry");
  EXPECT_EQ(lines[1], "Begin");
  EXPECT_EQ(lines.back(), "End");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "AddPart -1"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Simple Flags 0x40009"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Simple Flags 0x40000"), 1);
  out->Release();
  engine->Release();
}

TEST_F(MultiPatchVrxClient, ClipEnvelopeEmptyMultipatchAndFailures) {
  MultiPatchLayout s;
  s.parts = {{0, 6}};
  s.xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  ComPtr<IVRXShape> vrx = FromLayout(s);
  struct Case {
    const char* what;
    WKSEnvelope clip;
    bool exports;
  };
  const Case cases[] = {
      {"touching along an edge", {1, 0, 2, 1}, true},
      {"overlapping", {0.5, 0.5, 3, 3}, true},
      {"apart", {1.5, 0, 2, 1}, false},
      {"apart in Y", {0, 2, 1, 3}, false},
  };
  for (const Case& c : cases) {
    vxtest::Engine* engine = new vxtest::Engine();
    WKSEnvelope clip = c.clip;
    IUnknown* out = nullptr;
    EXPECT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(engine), &clip, 0, 0, &out), S_OK) << c.what;
    EXPECT_EQ(out != nullptr, c.exports) << c.what;
    EXPECT_EQ(engine->log->calls.empty(), !c.exports) << c.what;
    if (out) out->Release();
    engine->Release();
  }
  // Nothing to export: S_OK, nothing made.
  ComPtr<IVRXShape> empty = New<IVRXShape>(CLSID_MultiPatch);
  vxtest::Engine* engine = new vxtest::Engine();
  IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(empty->ExportToVRXShape(static_cast<IVRXEngine*>(engine), nullptr, 0, 0, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(engine->log->calls.empty());
  EXPECT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(engine), nullptr, 0, 0, nullptr), E_POINTER);
  engine->Release();
  // A part the engine cannot make or add: its failure, no result, the export ended.
  for (bool create : {true, false}) {
    vxtest::Knobs knobs;
    (create ? knobs.createPartResult : knobs.addPartResult) = E_OUTOFMEMORY;
    engine = new vxtest::Engine(knobs);
    out = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(engine), nullptr, 0, 0, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(engine->log->calls.back(), "End");
    engine->Release();
  }
  VARIANT_BOOL slow = VARIANT_TRUE;
  EXPECT_EQ(vrx->DbgIsSlowMode(&slow), S_FALSE);
}

}  // namespace
