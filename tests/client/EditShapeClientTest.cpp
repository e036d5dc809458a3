// The shape buffer of polylines and polygons in edit mode, through the class factory and COM
// only: every type, curve kind and export flag written from the parts reads back into a
// shape-mode geometry that writes the same bytes again, and straight geometries write what
// the shape representation writes; the peers' polygon records come back as the peers wrote
// them; the room the caller gives is never exceeded.
#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "PolycurveClient.h"
#include "support/PeerShapeRecords.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using Bytes = std::vector<BYTE>;
using vxtest::Form;

constexpr HRESULT c_hrCurvesWritten = static_cast<HRESULT>(0x233);

class EditShapeClient : public VexaClient {
 protected:
  ComPtr<IKOVAShape2> Imported(bool polygon, Bytes bytes) {
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    return s;
  }
  // The buffer written: the estimate first, which must hold it.
  static Bytes Export(IKOVAShape2* s, LONG flags, HRESULT* answer = nullptr) {
    LONG size = 0;
    EXPECT_EQ(s->get_KOVAShapeSizeEx2(flags, &size), S_OK);
    Bytes out(static_cast<size_t>(size));
    LONG written = size;
    const HRESULT hr = s->ExportToKOVAShapeEx2(flags, &written, out.data());
    EXPECT_TRUE(hr == S_OK || hr == c_hrCurvesWritten) << std::hex << hr;
    EXPECT_LE(written, size);
    out.resize(static_cast<size_t>(written > 0 ? written : 0));
    if (answer) *answer = hr;
    return out;
  }
  static void SwitchToEdit(IKOVAShape2* s) {
    ComPtr<IPolycurve> curve;
    ASSERT_EQ(s->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
    ASSERT_FALSE(PolycurveInShapeMode(s));
  }
};

// Two closed parts of 5 and 4 points with the attributes asked for; the box and the ranges
// are those of the values, as a writer puts them. Curves: an arc, a Bezier and an elliptic
// arc, on the first part.
Form TwoParts(uint32_t type, bool z, bool m, bool ids, bool curves) {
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
    if (ids) f.idValues.push_back(i - 3);
  }
  f.zRange[0] = 0;
  f.zRange[1] = 16;
  f.mRange[0] = 0.5;
  f.mRange[1] = 8.5;
  if (curves) {
    f.curves = true;
    vxtest::AddArc(f, 1, 5, 10, 16);
    vxtest::AddBezier(f, 2, 12, 8, 12, 2);
    const double e[5] = {5, 0, 0, 5, 0.5};
    vxtest::AddEllipticArc(f, 3, e, 0);
  }
  return f;
}

TEST_F(EditShapeClient, EveryFormReadsBackAndWritesTheSameBytesAgain) {
  struct Case {
    const char* name;
    bool polygon;
    uint32_t type;
    bool z, m, ids, curves;
  };
  const uint32_t Z = vxtest::kZ, M = vxtest::kM, C = vxtest::kCurves, I = vxtest::kIDs;
  const Case cases[] = {
      {"polyline", false, 3, false, false, false, false},
      {"polyline Z", false, 10, true, false, false, false},
      {"polyline M", false, 23, false, true, false, false},
      {"polyline ZM", false, 13, true, true, false, false},
      {"polyline IDs", false, 50 | I, false, false, true, false},
      {"polyline ZM IDs", false, 50 | Z | M | I, true, true, true, false},
      {"polyline curves", false, 50 | C, false, false, false, true},
      {"polyline ZM curves IDs", false, 50 | Z | M | C | I, true, true, true, true},
      {"polygon", true, 5, false, false, false, false},
      {"polygon Z", true, 19, true, false, false, false},
      {"polygon M", true, 25, false, true, false, false},
      {"polygon ZM", true, 15, true, true, false, false},
      {"polygon M IDs", true, 51 | M | I, false, true, true, false},
      {"polygon curves", true, 51 | C, false, false, false, true},
      {"polygon Z curves IDs", true, 51 | Z | C | I, true, false, true, true},
  };
  // Every export flag; the dense ones only where there is nothing to densify.
  const LONG straightFlags[] = {0, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x380, 0x400, 0x478, 0x800, 0xFF9};
  const LONG curveFlags[] = {0, 0x8, 0x10, 0x20, 0x40, 0x380, 0x400, 0x408, 0x478, 0x800};
  for (const Case& c : cases) {
    const Bytes in = vxtest::Build(TwoParts(c.type, c.z, c.m, c.ids, c.curves));
    std::vector<LONG> flagList(c.curves ? std::begin(curveFlags) : std::begin(straightFlags),
                               c.curves ? std::end(curveFlags) : std::end(straightFlags));
    for (LONG flags : flagList) {
      SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
      ComPtr<IKOVAShape2> s = Imported(c.polygon, in);
      const Bytes shapeForm = Export(s.Get(), flags);
      SwitchToEdit(s.Get());
      HRESULT answer = S_OK;
      const Bytes editForm = Export(s.Get(), flags, &answer);
      const bool recordsWritten = c.curves;
      EXPECT_EQ(answer, recordsWritten ? c_hrCurvesWritten : S_OK);
      if (!c.curves) {
        EXPECT_EQ(editForm, shapeForm);
      }
      ComPtr<IKOVAShape2> back = Imported(c.polygon, editForm);
      EXPECT_EQ(Export(back.Get(), flags), editForm);
      // The type and the offsets of the last buffer written agree with the buffer.
      LONG type = 0, modifiers = 0, zAt = 0;
      ASSERT_EQ(s->QueryKOVAShapeType(&type, &modifiers), S_OK);
      uint32_t word = 0;
      std::memcpy(&word, editForm.data(), 4);
      EXPECT_EQ(static_cast<uint32_t>(type) | static_cast<uint32_t>(modifiers), word);
      ASSERT_EQ(s->GetModifierOffset(static_cast<LONG>(Z), &zAt), S_OK);
      LONG backZ = 0;
      ASSERT_EQ(back->GetModifierOffset(static_cast<LONG>(Z), &backZ), S_OK);
      EXPECT_EQ(zAt, backZ);
    }
  }
}

TEST_F(EditShapeClient, PeersPolygonRecordsComeBackAsThePeersWroteThem) {
  using namespace vxtest;
  const std::vector<Bytes> records = {Bytes(std::begin(kGdalBox), std::end(kGdalBox)),
                                      Bytes(std::begin(kGdalBoxM), std::end(kGdalBoxM)),
                                      Bytes(std::begin(kGdalBoxZM), std::end(kGdalBoxZM)),
                                      Bytes(std::begin(kShapelibBoxCounterClockwise),
                                            std::end(kShapelibBoxCounterClockwise)),
                                      Bytes(std::begin(kShapelibBoxZMCounterClockwise),
                                            std::end(kShapelibBoxZMCounterClockwise))};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    ComPtr<IKOVAShape2> s = Imported(true, records[i]);
    SwitchToEdit(s.Get());
    EXPECT_EQ(Export(s.Get(), 0), records[i]);
  }
}

TEST_F(EditShapeClient, TheCallersRoomIsNeverExceeded) {
  const Bytes in = vxtest::Build(TwoParts(50 | vxtest::kZ | vxtest::kCurves | vxtest::kIDs, true, false,
                                             true, true));
  ComPtr<IKOVAShape2> s = Imported(false, in);
  SwitchToEdit(s.Get());
  const Bytes written = Export(s.Get(), 0x400);
  // Short of the fixed part, and short of the curve records only.
  for (size_t room : {size_t{0}, size_t{60}, written.size() - 1, written.size() - 4 * 9 - 1}) {
    SCOPED_TRACE(room);
    Bytes buffer(written.size() + 32, 0x5A);
    LONG size = static_cast<LONG>(room);
    EXPECT_EQ(s->ExportToKOVAShapeEx2(0x400, &size, buffer.data()), E_INVALIDARG);
    for (size_t k = room; k < buffer.size(); ++k) ASSERT_EQ(buffer[k], 0x5A) << k;
    ComPtr<IErrorInfo> record;
    EXPECT_EQ(GetErrorInfo(0, record.Address()), S_OK);
  }
  EXPECT_EQ(Export(s.Get(), 0x400), written);
}

// Each refusal's record names the interface of the representation that answers: the size of a
// shape-mode buffer is the buffer's (IKOVAShape), that of the edit representation's writer the
// export's (IKOVAShape2); the export is IKOVAShape2 and the modifier offset IKOVAShape in both.
TEST_F(EditShapeClient, FlagsOutsideTheMaskAreRefused) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit mode" : "shape mode");
    ComPtr<IKOVAShape2> s = Imported(false, vxtest::Build(TwoParts(3, false, false, false, false)));
    if (edit) SwitchToEdit(s.Get());
    LONG size = 1000;
    Bytes buffer(1000);
    LONG offset = 0;
    struct {
      const char* call;
      std::function<HRESULT()> run;
      const IID* iid;
    } const cases[] = {
        {"size", [&] { return s->get_KOVAShapeSizeEx2(0x1000, &size); }, edit ? &IID_IKOVAShape2 : &IID_IKOVAShape},
        {"export", [&] { return s->ExportToKOVAShapeEx2(0x1000, &size, buffer.data()); }, &IID_IKOVAShape2},
        {"modifier offset", [&] { return s->GetModifierOffset(1, &offset); }, &IID_IKOVAShape},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.call);
      EXPECT_EQ(c.run(), E_INVALIDARG);
      const ErrorRecordTaken r = TakeErrorRecord();
      EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid)) << GuidText(r.iid).c_str();
      EXPECT_FALSE(r.description.empty());
    }
    EXPECT_EQ(PolycurveInShapeMode(s.Get()), !edit);
  }
}

// A vertex with one NaN coordinate is kept as it came: asking for the awareness (the
// interface, its masks) only reads, so the buffer written afterwards is the one read.
TEST_F(EditShapeClient, AwarenessReadsLeaveAHalfEmptyVertexAsItWas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Kind {
    const char* name;
    const CLSID* clsid;
    Bytes bytes;
  };
  auto poly = [&](uint32_t type, double x, double y) {
    Form f;
    f.type = type;
    f.box[2] = f.box[3] = 10;
    f.parts = {0};
    f.xy = {0, 0, 0, 10, x, y, 10, 0, 0, 0};
    return vxtest::Build(f);
  };
  auto multipoint = [&](double x, double y) {
    vxtest::Bytes b;
    b.U32(8);
    for (double v : {0.0, 0.0, 10.0, 10.0}) b.D(v);
    b.I32(3);
    for (double v : {0.0, 0.0, x, y, 10.0, 10.0}) b.D(v);
    return b.data;
  };
  std::vector<Kind> kinds;
  for (const auto& [x, y] : {std::pair{5.0, nan}, std::pair{nan, 5.0}}) {
    kinds.push_back({"polygon", &CLSID_Polygon, poly(5, x, y)});
    kinds.push_back({"polyline", &CLSID_Polyline, poly(3, x, y)});
    kinds.push_back({"multipoint", &CLSID_Multipoint, multipoint(x, y)});
  }
  struct Read {
    const char* name;
    std::function<void(IAttributeAwareness*)> run;
  };
  LONG mask = 0;
  const Read reads[] = {
      {"interface only", [](IAttributeAwareness*) {}},
      {"awareness", [&](IAttributeAwareness* a) { a->get_AttributeAwareness(&mask); }},
      {"defined", [&](IAttributeAwareness* a) { a->get_AttributeDefined(&mask); }},
      {"simple", [&](IAttributeAwareness* a) { a->get_AttributeSimple(&mask); }},
  };
  for (size_t k = 0; k < kinds.size(); ++k) {
    for (const Read& r : reads) {
      SCOPED_TRACE(std::string(kinds[k].name) + (k < 3 ? " (x, NaN) " : " (NaN, y) ") + r.name);
      ComPtr<IKOVAShape2> s = New<IKOVAShape2>(*kinds[k].clsid);
      Bytes in = kinds[k].bytes;
      LONG size = static_cast<LONG>(in.size());
      ASSERT_EQ(s->ImportFromKOVAShapeEx(0, &size, in.data()), S_OK);
      const Bytes before = Export(s.Get(), 0);
      ComPtr<IAttributeAwareness> aware;
      ASSERT_EQ(s->QueryInterface(IID_IAttributeAwareness, aware.VoidAddress()), S_OK);
      r.run(aware.Get());
      EXPECT_EQ(Export(s.Get(), 0), before);
      // A multipoint's member with a NaN coordinate is an empty point from the start.
      if (*kinds[k].clsid != CLSID_Multipoint) {
        EXPECT_EQ(before, kinds[k].bytes);
      }
    }
  }
  // The same face writes: a new mask builds the parts and is what is read next.
  for (bool polygon : {false, true}) {
    SCOPED_TRACE(polygon ? "polygon" : "polyline");
    ComPtr<IKOVAShape2> s = Imported(polygon, vxtest::Build(TwoParts(polygon ? 19 : 10, true, false, false, false)));
    ComPtr<IAttributeAwareness> aware;
    ASSERT_EQ(s->QueryInterface(IID_IAttributeAwareness, aware.VoidAddress()), S_OK);
    EXPECT_TRUE(PolycurveInShapeMode(s.Get()));
    EXPECT_EQ(aware->get_AttributeAwareness(&mask), S_OK);
    EXPECT_EQ(mask, kovaAttrZ);
    EXPECT_EQ(aware->get_AttributeDefined(&mask), S_OK);
    EXPECT_EQ(mask, kovaAttrZ);
    EXPECT_EQ(aware->put_AttributeAwareness(kovaAttrZ | kovaAttrM), S_OK);
    EXPECT_FALSE(PolycurveInShapeMode(s.Get()));
    EXPECT_EQ(aware->get_AttributeAwareness(&mask), S_OK);
    EXPECT_EQ(mask, kovaAttrZ | kovaAttrM);
    EXPECT_EQ(aware->put_AttributeAwareness(0x100), E_INVALIDARG);
  }
}

}  // namespace

namespace {

// The arrays the OpenGL form hands out, copied.
struct OpenGLArrays {
  LONG type = 0, parts = 0, points = 0;
  Bytes bytes;
};

OpenGLArrays OpenGL(IKOVAShape2* s) {
  ComPtr<IOpenGLShape> gl;
  OpenGLArrays a;
  EXPECT_EQ(s->QueryInterface(IID_IOpenGLShape, gl.VoidAddress()), S_OK);
  BYTE* buffer = nullptr;
  LONG size = 0;
  short allocated = 0;
  EXPECT_EQ(gl->ExportToOpenGLShape(&a.type, &a.parts, &a.points, &buffer, &size, &allocated), S_OK);
  if (buffer) a.bytes.assign(buffer, buffer + size);
  if (allocated) CoTaskMemFree(buffer);
  return a;
}

TEST_F(EditShapeClient, OpenGLArraysInEditModeAreThoseOfShapeMode) {
  for (bool polygon : {false, true}) {
    SCOPED_TRACE(polygon);
    const Bytes in = vxtest::Build(
        TwoParts(polygon ? 51 | vxtest::kZ | vxtest::kM | vxtest::kIDs : 13, true, true, polygon, false));
    ComPtr<IKOVAShape2> s = Imported(polygon, in);
    const OpenGLArrays shapeMode = OpenGL(s.Get());
    SwitchToEdit(s.Get());
    const OpenGLArrays editMode = OpenGL(s.Get());
    EXPECT_EQ(editMode.type, shapeMode.type);
    EXPECT_EQ(editMode.parts, 2);
    EXPECT_EQ(editMode.points, 9);
    EXPECT_EQ(editMode.bytes, shapeMode.bytes);
  }
}

}  // namespace

namespace {

Bytes Drawing(IKOVAShape2* s, short restart) {
  ComPtr<IWin32Shape2> draw;
  EXPECT_EQ(s->QueryInterface(IID_IWin32Shape2, draw.VoidAddress()), S_OK);
  Bytes room(4096);
  BYTE* buffer = room.data();
  LONG size = static_cast<LONG>(room.size());
  short dice = 0;
  EXPECT_EQ(draw->ExportToWin32ShapeEx(restart, nullptr, nullptr, &size, &buffer, 0, &dice), S_OK);
  Bytes out(buffer, buffer + size);
  if (buffer != room.data()) CoTaskMemFree(buffer);
  return out;
}

TEST_F(EditShapeClient, DrawingInEditModeIsThatOfShapeMode) {
  for (bool curves : {false, true}) {
    SCOPED_TRACE(curves);
    const Bytes in = vxtest::Build(TwoParts(curves ? 51 | vxtest::kCurves : 5, false, false, false, curves));
    ComPtr<IKOVAShape2> s = Imported(true, in);
    const Bytes shapeMode = Drawing(s.Get(), 0);
    // A restart runs on a copy: this geometry keeps its mode and its parts' starts.
    const Bytes restarted = Drawing(s.Get(), 1);
    EXPECT_NE(restarted, shapeMode);
    EXPECT_TRUE(PolycurveInShapeMode(s.Get()));
    SwitchToEdit(s.Get());
    EXPECT_EQ(Drawing(s.Get(), 0), shapeMode);
    EXPECT_EQ(Drawing(s.Get(), 1), restarted);
  }
}

}  // namespace
