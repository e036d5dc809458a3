// Polyline and polygon shape buffers through the class factory and COM only: byte round trips
// copied and attached, the older entry points' modifier words, offsets and types, the hostile
// buffers the reader refuses (with an error record, the geometry unchanged), and the dense
// export of curves, which waits for the edit representation.
#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using Bytes = std::vector<BYTE>;
using vxtest::Form;

class PolyShapeClient : public VexaClient {
 protected:
  ComPtr<IKOVAShape2> Make(bool polygon) { return New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline); }

  static HRESULT Import(IKOVAShape2* s, LONG flags, Bytes& b, LONG* read = nullptr) {
    LONG size = static_cast<LONG>(b.size());
    HRESULT hr = s->ImportFromKOVAShapeEx(flags, &size, b.data());
    if (read) *read = size;
    return hr;
  }
  static Bytes Export(IKOVAShape2* s, LONG flags) {
    LONG size = 0;
    EXPECT_EQ(s->get_KOVAShapeSizeEx2(flags, &size), S_OK);
    Bytes out(static_cast<size_t>(size > 0 ? size : 0));
    EXPECT_EQ(s->ExportToKOVAShapeEx2(flags, &size, out.data()), S_OK);
    EXPECT_EQ(static_cast<size_t>(size), out.size());
    return out;
  }
  // Runs check on a polygon read from held, for the export flags 0 and 4, each in shape mode
  // and in edit mode (which check switches to); a fatal failure ends the runs.
  template <class Check>
  void ForHeldPolygons(const char* name, const Bytes& held, Check check) {
    for (LONG flags : {0, 4}) {
      for (bool edit : {false, true}) {
        SCOPED_TRACE(std::string(name) + " flags " + std::to_string(flags) + (edit ? ", edit mode" : ""));
        ComPtr<IKOVAShape2> s = Make(true);
        Bytes keep = held;
        ASSERT_EQ(Import(s.Get(), 0, keep), S_OK);
        check(s, flags, edit);
        if (HasFatalFailure()) return;
      }
    }
  }
};

// Two parts of 5 and 4 points, as a polygon's rings; attributes and curves as asked.
Form TwoRings(uint32_t type, bool z, bool m, bool ids, bool curves) {
  Form f;
  f.type = type;
  f.box[0] = 0;
  f.box[1] = 0;
  f.box[2] = 10;
  f.box[3] = 10;
  f.parts = {0, 5};
  f.xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 8, 2, 5, 8, 2, 2};
  f.z = z;
  f.m = m;
  f.ids = ids;
  for (int i = 0; i < 9; ++i) {
    if (z) f.zs.push_back(i * 2.0);
    if (m) f.ms.push_back(i == 4 ? -DBL_MAX : i + 0.5);
    if (ids) f.idValues.push_back(i + 1);
  }
  f.zRange[0] = 0;
  f.zRange[1] = 16;
  f.mRange[0] = 0.5;
  f.mRange[1] = 8.5;
  if (curves) {
    f.curves = true;
    vxtest::AddArc(f, 1, 5, 10, 16);
    vxtest::AddBezier(f, 6, 4, 0, 6, 0);
  }
  return f;
}

TEST_F(PolyShapeClient, BuffersRoundTripByteForByteCopiedAndAttached) {
  struct Case {
    bool polygon;
    uint32_t type;
    bool z, m, ids, curves;
  } cases[] = {
      {false, 3, false, false, false, false},
      {false, 10, true, false, false, false},
      {false, 13, true, true, false, false},
      {false, 23, false, true, false, false},
      {true, 5, false, false, false, false},
      {true, 19, true, false, false, false},
      {true, 15, true, true, false, false},
      {true, 25, false, true, false, false},
      {false, 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves | vxtest::kIDs, true, true, true, true},
      {true, 51 | vxtest::kM | vxtest::kCurves | vxtest::kIDs, false, true, true, true},
      {true, 51 | vxtest::kIDs, false, false, true, false},
  };
  for (const Case& c : cases) {
    for (LONG flags : {0, 2, 4, 6}) {
      SCOPED_TRACE(std::to_string(c.type) + " flags " + std::to_string(flags));
      Bytes in = vxtest::Build(TwoRings(c.type, c.z, c.m, c.ids, c.curves));
      const Bytes original = in;
      ComPtr<IKOVAShape2> s = Make(c.polygon);
      LONG read = 0;
      ASSERT_EQ(Import(s.Get(), flags, in, &read), S_OK);
      EXPECT_EQ(read, static_cast<LONG>(in.size()));
      EXPECT_EQ(in, original);
      EXPECT_EQ(Export(s.Get(), kovaShapeExportTrueCurves), original);
      // A copy owns its bytes: the caller's buffer may go once the copy is made.
      ComPtr<IClone> copy;
      ASSERT_EQ(As<IClone>(s)->Clone(copy.Address()), S_OK);
      in.assign(in.size(), 0xA5);
      EXPECT_EQ(Export(As<IKOVAShape2>(copy).Get(), kovaShapeExportTrueCurves), original);
    }
  }
}

// Without flag 1024 a circular arc is written in its older center form; other records and the
// geometry itself stay as they are.
TEST_F(PolyShapeClient, ArcRecordsAreWrittenInTheOlderFormWithoutTrueCurves) {
  Form f;
  f.type = 50 | vxtest::kCurves;
  f.parts = {0};
  f.xy = {0, 0, 2, 0, 4, 0};
  f.curves = true;
  vxtest::AddArc(f, 0, 1, -1, 128 | 16 | 8);  // the counter-clockwise half circle through (1, -1)
  vxtest::AddBezier(f, 1, 3, 1, 3.5, 1);
  Bytes in = vxtest::Build(f);
  ComPtr<IKOVAShape2> s = Make(false);
  ASSERT_EQ(Import(s.Get(), 0, in), S_OK);
  const Bytes older = Export(s.Get(), 0);
  const size_t body = 44 + 4 + 48 + 4 + 8;
  ASSERT_EQ(older.size(), in.size());
  EXPECT_NEAR(vxtest::GetD(older, body), 1, 1e-12);
  EXPECT_NEAR(vxtest::GetD(older, body + 8), 0, 1e-12);
  uint32_t flags = 0;
  std::memcpy(&flags, &older[body + 16], 4);
  EXPECT_EQ(flags & 128u, 0u);
  EXPECT_TRUE(std::equal(older.begin() + body + 20, older.end(), in.begin() + body + 20)) << "the Bezier as it was";
  EXPECT_EQ(Export(s.Get(), kovaShapeExportTrueCurves), in);
}

// A curve record is taken only when the parts can be built from it between its vertices: a
// geometry that read a buffer always switches to its parts, as every edit interface asks. One
// that describes no segment there is refused as the rest of a malformed buffer is, in either
// mode and copied or attached, and the geometry stays as it was.
TEST_F(PolyShapeClient, CurveRecordsThePartsCannotBeBuiltFromAreRefused) {
  // A clockwise square ring; the record stands on its top side, from (0, 10) to (10, 10).
  auto ring = [](auto addRecord) {
    Form f;
    f.type = 51 | vxtest::kCurves;
    f.box[2] = f.box[3] = 10;
    f.parts = {0};
    f.xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
    f.curves = true;
    addRecord(f);
    return vxtest::Build(f);
  };
  const double tiny[5] = {5, 10, 0, 1e-274, 1e-274};
  const double upperHalf[5] = {5, 10, 0, 5, 0.5};
  struct Case {
    const char* name;
    Bytes buffer;
  } const refused[] = {
      {"elliptic arc with damaged axes and flag word",
       ring([&](Form& f) { vxtest::AddEllipticArc(f, 1, tiny, 0x07070707); })},
      {"elliptic arc with damaged axes", ring([&](Form& f) { vxtest::AddEllipticArc(f, 1, tiny, 0x1000); })},
      {"elliptic arc, empty and a line", ring([&](Form& f) { vxtest::AddEllipticArc(f, 1, upperHalf, 0x41); })},
      {"circular arc with every flag", ring([](Form& f) { vxtest::AddArc(f, 1, 5, 10, 0xFFFFFFFFu); })},
      {"empty circular arc between two points", ring([](Form& f) { vxtest::AddArc(f, 1, 5, 10, 1); })},
      {"Bezier curve with a control point that is no number",
       ring([](Form& f) { vxtest::AddBezier(f, 1, 2, 12, std::nan(""), 12); })},
  };
  const Bytes held = vxtest::Build(TwoRings(25, false, true, false, false));
  for (const Case& c : refused) {
    ASSERT_NO_FATAL_FAILURE(ForHeldPolygons(c.name, held, [&](const ComPtr<IKOVAShape2>& s, LONG flags, bool edit) {
      if (edit) {
        ComPtr<IArea> area;
        ASSERT_EQ(s->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
      }
      const Bytes before = Export(s.Get(), 0);
      Bytes bad = c.buffer;
      LONG read = -1;
      EXPECT_EQ(Import(s.Get(), flags, bad, &read), VX_E_WRONG_TYPE);
      EXPECT_EQ(read, 0);
      const ErrorRecordTaken r = TakeErrorRecord();
      EXPECT_TRUE(IsEqualGUID(r.iid, IID_IKOVAShape2)) << GuidText(r.iid).c_str();
      EXPECT_FALSE(r.description.empty());
      EXPECT_EQ(Export(s.Get(), 0), before);
      EXPECT_EQ(bad, c.buffer);
    }));
  }
  // The same ring with a sound elliptic arc: every interface of the parts is there, with
  // numbers.
  Bytes good = ring([&](Form& f) { vxtest::AddEllipticArc(f, 1, upperHalf, 0x1000); });
  ComPtr<IKOVAShape2> s = Make(true);
  ASSERT_EQ(Import(s.Get(), 0, good), S_OK);
  double area = 0, length = 0;
  ASSERT_EQ(As<IArea>(s)->get_Area(&area), S_OK);
  ASSERT_EQ(As<ICurve>(s)->get_Length(&length), S_OK);
  EXPECT_NEAR(area, 100 + 3.14159265358979323846 * 5 * 2.5 / 2, 1e-9);
  EXPECT_TRUE(std::isfinite(length));
  ComPtr<IPolycurve> curve;
  EXPECT_EQ(s->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
}

// The old entry points: a modifier word names the blocks to keep; flag 8's NaNs come with a
// zero second argument.
TEST_F(PolyShapeClient, OlderEntryPointsTranslateTheirModifierWords) {
  Bytes in = vxtest::Build(TwoRings(51 | vxtest::kZ | vxtest::kM | vxtest::kIDs, true, true, true, false));
  ComPtr<IKOVAShape2> s = Make(true);
  LONG n = static_cast<LONG>(in.size());
  ASSERT_EQ(s->ImportFromKOVAShape(&n, in.data()), S_OK);
  struct Case {
    uint32_t modifiers;
    size_t size;
    uint32_t word;
  } cases[] = {
      {0xF0000000u, 44 + 8 + 144 + 88 + 88 + 36, 51 | vxtest::kZ | vxtest::kM | vxtest::kIDs},
      {0x80000000u, 44 + 8 + 144 + 88, 19},
      {0x50000000u, 44 + 8 + 144 + 88 + 36, 51 | vxtest::kM | vxtest::kIDs},
      {0, 196, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifiers);
    LONG size = 0;
    ASSERT_EQ(s->get_KOVAShapeSizeEx(static_cast<LONG>(c.modifiers), &size), S_OK);
    EXPECT_EQ(static_cast<size_t>(size), c.size);
    Bytes out(c.size);
    ASSERT_EQ(s->ExportToKOVAShapeEx(static_cast<LONG>(c.modifiers), VARIANT_TRUE, &size, out.data()), S_OK);
    uint32_t word = 0;
    std::memcpy(&word, out.data(), 4);
    EXPECT_EQ(word, c.word);
    LONG type = 0, modifiers = 0;
    ASSERT_EQ(s->QueryKOVAShapeType(&type, &modifiers), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(type) | static_cast<uint32_t>(modifiers), c.word);
  }
  // The M block after the Z block; the legacy value comes back as NaN with a zero argument.
  LONG size = static_cast<LONG>(in.size());
  Bytes out(in.size());
  ASSERT_EQ(s->ExportToKOVAShapeEx(0xF0000000, VARIANT_FALSE, &size, out.data()), S_OK);
  LONG mAt = 0;
  ASSERT_EQ(s->GetModifierOffset(static_cast<LONG>(vxtest::kM), &mAt), S_OK);
  EXPECT_EQ(mAt, 44 + 8 + 144 + 88);
  EXPECT_TRUE(std::isnan(vxtest::GetD(out, static_cast<size_t>(mAt) + 16 + 4 * 8)));
  ASSERT_EQ(s->ExportToKOVAShape(&size, out.data()), S_OK);
  EXPECT_EQ(out, in);
  EXPECT_EQ(s->GetModifierOffset(0x40000001, &mAt), E_INVALIDARG);
  EXPECT_FALSE(TakeErrorText().empty());
  ASSERT_EQ(s->GetModifierOffset(0x08000000, &mAt), S_OK);
  EXPECT_EQ(mAt, -1);
}

TEST_F(PolyShapeClient, NewGeometriesAnswerTheirKindsEmptyForm) {
  for (bool polygon : {false, true}) {
    ComPtr<IKOVAShape2> s = Make(polygon);
    LONG type = 0, modifiers = -1;
    ASSERT_EQ(s->QueryKOVAShapeType(&type, &modifiers), S_OK);
    EXPECT_EQ(type, polygon ? 5 : 3);
    EXPECT_EQ(modifiers, 0);
    EXPECT_EQ(s->QueryKOVAShapeType(nullptr, &modifiers), E_POINTER);
    const Bytes out = Export(s.Get(), 0);
    ASSERT_EQ(out.size(), 44u);
    EXPECT_EQ(out[0], polygon ? 5 : 3);
    EXPECT_TRUE(std::isnan(vxtest::GetD(out, 4)));
  }
}

// Refused buffers: the code, an error record, and the geometry as it was.
TEST_F(PolyShapeClient, HostileBuffersAreRefusedWithRecordsAndChangeNothing) {
  const Bytes good = vxtest::Build(TwoRings(51 | vxtest::kZ | vxtest::kCurves, true, false, false, true));
  const size_t curveAt = 44 + 8 + 144 + 88;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
    HRESULT hr;
  } cases[] = {
      {"polyline type", [](Bytes& b) { b[0] = 3; }, VX_E_WRONG_TYPE},
      {"not a shape type", [](Bytes& b) { b[0] = 52; }, VX_E_WRONG_TYPE},
      {"truncated header", [](Bytes& b) { b.resize(40); }, VX_E_WRONG_TYPE},
      // 16 x 2^28 wraps to 0 in 32 bits: a count that would seem to fit.
      {"point count that wraps", [](Bytes& b) { vxtest::PutI32(b, 40, 0x10000000); }, VX_E_WRONG_TYPE},
      {"part count past the buffer", [](Bytes& b) { vxtest::PutI32(b, 36, 1000); }, VX_E_WRONG_TYPE},
      {"part start past the points", [](Bytes& b) { vxtest::PutI32(b, 48, 10); }, VX_E_WRONG_TYPE},
      {"part starts decreasing", [](Bytes& b) { vxtest::PutI32(b, 44, 3); }, VX_E_WRONG_TYPE},
      {"curve count too large", [=](Bytes& b) { vxtest::PutI32(b, curveAt, 3); }, VX_E_WRONG_TYPE},
      {"curve record across rings", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4 + 28, 4); }, VX_E_WRONG_TYPE},
      {"curve records out of order", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4, 7); }, VX_E_WRONG_TYPE},
      {"Z block truncated", [](Bytes& b) { b.resize(44 + 8 + 144 + 40); }, VX_E_WRONG_TYPE},
      {"last record truncated", [](Bytes& b) { b.pop_back(); }, VX_E_WRONG_TYPE},
      {"unknown curve type", [=](Bytes& b) { vxtest::PutI32(b, curveAt + 4 + 28 + 4, 3); }, E_FAIL},
      {"flags", nullptr, E_INVALIDARG},
  };
  const Bytes held = vxtest::Build(TwoRings(25, false, true, false, false));
  for (const Case& c : cases) {
    // In edit mode too: the parts stay as they were.
    ASSERT_NO_FATAL_FAILURE(ForHeldPolygons(c.name, held, [&](const ComPtr<IKOVAShape2>& s, LONG flags, bool edit) {
      if (edit) {
        ComPtr<IGeometry> part;
        ASSERT_EQ(As<IGeometryCollection>(s)->get_Geometry(0, part.Address()), S_OK);
        ASSERT_EQ(As<IVRXShape>(s)->DbgIsSlowMode(nullptr), S_OK);
      }
      const Bytes before = Export(s.Get(), 0);
      Bytes bad = good;
      if (c.spoil) c.spoil(bad);
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(Import(s.Get(), c.spoil ? flags : flags | 16, bad), c.hr);
      EXPECT_FALSE(TakeErrorText().empty());
      EXPECT_EQ(Export(s.Get(), 0), before);
    }));
  }
  // An unknown curve type answers E_FAIL and the offset of its record.
  ComPtr<IKOVAShape2> s = Make(true);
  Bytes bad = good;
  vxtest::PutI32(bad, curveAt + 4 + 28 + 4, 3);
  LONG read = 0;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(Import(s.Get(), 0, bad, &read), E_FAIL);
  EXPECT_FALSE(TakeErrorText().empty());
  EXPECT_EQ(read, static_cast<LONG>(curveAt + 4 + 28));
  EXPECT_EQ(s->ImportFromKOVAShape(nullptr, bad.data()), E_POINTER);
  read = 8;
  EXPECT_EQ(s->ImportFromKOVAShape(&read, nullptr), E_POINTER);
  EXPECT_EQ(read, 0);
}

// Trusted imports are known simple; a one-point buffer stays loaded and answers its failure.
TEST_F(PolyShapeClient, TrustAndTheOnePointBuffer) {
  Bytes in = vxtest::Build(TwoRings(5, false, false, false, false));
  for (LONG flags : {0, 2, 4, 6}) {
    ComPtr<IKOVAShape2> s = Make(true);
    ASSERT_EQ(Import(s.Get(), flags, in), S_OK);
    ComPtr<ITopologicalOperator2> topo = As<ITopologicalOperator2>(s);
    VARIANT_BOOL simple = VARIANT_FALSE;
    HRESULT hr = topo->get_IsKnownSimple(&simple);
    if (hr == E_NOTIMPL) continue;  // the facade's answer comes with its operations
    EXPECT_EQ(hr, flags & 2 ? S_FALSE : S_OK);
  }
  Form one;
  one.type = 3;
  one.parts = {0};
  one.xy = {1, 2};
  Bytes b = vxtest::Build(one);
  ComPtr<IKOVAShape2> s = Make(false);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(Import(s.Get(), 0, b), VX_E_ONE_POINT);
  EXPECT_FALSE(TakeErrorText().empty());
  EXPECT_EQ(Export(s.Get(), 0), b);
}

// A dense export of curves needs the edit representation: not yet, and the geometry keeps its
// curves; a straight buffer writes dense as it is.
// Densifying curves needs the parts: the geometry switches to them and keeps its curves; a
// buffer read afterwards is read into the parts.
TEST_F(PolyShapeClient, DenseExportOfCurvesSwitchesAndKeepsTheGeometry) {
  Bytes curved = vxtest::Build(TwoRings(51 | vxtest::kCurves, false, false, false, true));
  ComPtr<IKOVAShape2> s = Make(true);
  ASSERT_EQ(Import(s.Get(), 0, curved), S_OK);
  ComPtr<IVRXShape> vrx;
  ASSERT_EQ(s->QueryInterface(IID_IVRXShape, vrx.VoidAddress()), S_OK);
  ComPtr<IGeometryCollection> parts;
  ASSERT_EQ(s->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
  LONG size = 0;
  EXPECT_EQ(vrx->DbgIsSlowMode(nullptr), S_FALSE);
  s->get_KOVAShapeSizeEx2(2, &size);
  EXPECT_EQ(vrx->DbgIsSlowMode(nullptr), S_OK);
  LONG count = 0;
  EXPECT_EQ(parts->get_GeometryCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  Bytes out(curved.size());
  size = static_cast<LONG>(out.size());
  EXPECT_EQ(s->ExportToKOVAShapeEx2(0x1000, &size, out.data()), E_INVALIDARG);

  Bytes straight = vxtest::Build(TwoRings(5, false, false, false, false));
  ASSERT_EQ(Import(s.Get(), 0, straight), S_OK);
  EXPECT_EQ(vrx->DbgIsSlowMode(nullptr), S_OK);
  EXPECT_EQ(parts->get_GeometryCount(&count), S_OK);
  EXPECT_EQ(count, 2);
}

}  // namespace
