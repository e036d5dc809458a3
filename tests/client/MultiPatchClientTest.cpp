// The multipatch through COM only: its class and interfaces, its shape buffer in every form
// and back byte for byte, the refusals of damaged buffers, streams and clones.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"
#include "support/TestStreams.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/multipatch.h"
#include "vexa/envelope.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/xml.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

constexpr HRESULT kWrongShapeType = VX_E_WRONG_TYPE;
// Two unrelated refusals share this code below: a classic buffer of only two points, and Assign
// from an object that is no geometry.
constexpr HRESULT kOnePoint = VX_E_ONE_POINT;
constexpr HRESULT kOtherGeometry = VX_E_OTHER_GEOMETRY_TYPE;
// Asks an export for the plain current form. With flags 0 the same data comes out packed behind a
// 12-byte head.
constexpr LONG kUnpacked = 2048;
// Keeps NaN Zs and Ms as NaN. Without it they are written as -DBL_MAX, so byte comparisons that
// may meet NaNs need this flag.
constexpr LONG kKeepNaN = 8;

template <class I>
ComPtr<I> Create(REFCLSID clsid) {
  // The interface id is derived from the template argument, so the pointer's type and the id asked
  // for cannot drift apart.
  ComPtr<I> p;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), p.VoidAddress()), S_OK);
  return p;
}

// Moves multipatches in and out as bytes and as XML text. Imported and Exported form the pair
// behind most tests: a layout becomes bytes, the bytes a multipatch, and the export is compared
// with what went in. WriteXml and ReadXml do the same for documents. The imported buffers live as
// long as the fixture, because an attached multipatch goes on reading them.
class MultiPatchClient : public VexaClient {
 protected:
  ComPtr<IKOVAShape2> NewMultiPatch() { return Create<IKOVAShape2>(CLSID_MultiPatch); }

  ComPtr<IKOVAShape2> Imported(std::vector<uint8_t> bytes, LONG flags = 0) {
    ComPtr<IKOVAShape2> mp = NewMultiPatch();
    // The buffer is moved into the fixture before its address is taken. Later imports may make the
    // outer vector grow, but that moves the inner vectors and leaves their heap blocks in place,
    // so the addresses given to attached multipatches stay valid.
    m_kept.push_back(std::move(bytes));
    std::vector<uint8_t>& b = m_kept.back();
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(flags, &n, b.data()), S_OK);
    // The import reports through n how many bytes it took; here that must be the whole buffer.
    EXPECT_EQ(static_cast<size_t>(n), b.size());
    return mp;
  }

  // First asks for the size, then writes. The size is an upper bound: n goes in as the capacity
  // and comes back as the bytes written, which may be fewer, so the vector is cut to n at the end.
  static std::vector<uint8_t> Exported(const ComPtr<IKOVAShape2>& mp, LONG flags) {
    LONG n = 0;
    EXPECT_EQ(mp->get_KOVAShapeSizeEx2(flags, &n), S_OK);
    std::vector<uint8_t> b(static_cast<size_t>(n));
    EXPECT_EQ(mp->ExportToKOVAShapeEx2(flags, &n, b.data()), S_OK);
    EXPECT_LE(static_cast<size_t>(n), b.size());
    b.resize(static_cast<size_t>(n));
    return b;
  }

  // The whole document through the library's serializer, with the binary form when asked.
  std::wstring WriteXml(IUnknown* object, bool binary, HRESULT expected = S_OK) {
    ComPtr<IXMLSerializer> serializer(Create<IXMLSerializer>(CLSID_XMLSerializer));
    ComPtr<IPropertySet> props(Create<IPropertySet>(CLSID_PropertySet));
    BSTR flag = SysAllocString(L"XMLBinary");
    VARIANT v;
    VariantInit(&v);
    // The property is a plain boolean that the serializer passes on to the object; true selects
    // the binary form, false the form with separate parts.
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = binary ? VARIANT_TRUE : VARIANT_FALSE;
    props->SetProperty(flag, &v);
    BSTR name = SysAllocString(L"Geometry"), ns = SysAllocString(L""), doc = nullptr;
    EXPECT_EQ(serializer->WriteDocument(props.Get(), name, ns, object, &doc), expected);
    // A failed write may leave no document, in which case the text is empty; the callers' expected
    // argument decides whether that counts as an error.
    std::wstring text = doc ? doc : L"";
    SysFreeString(doc);
    SysFreeString(ns);
    SysFreeString(name);
    SysFreeString(flag);
    return text;
  }
  HRESULT ReadXml(const std::wstring& text, IUnknown** object) {
    ComPtr<IXMLSerializer> serializer(Create<IXMLSerializer>(CLSID_XMLSerializer));
    BSTR doc = SysAllocString(text.c_str());
    HRESULT hr = serializer->ReadDocument(doc, nullptr, object);
    SysFreeString(doc);
    return hr;
  }

  // Buffers an attached multipatch reads stay alive for the test.
  std::vector<std::vector<uint8_t>> m_kept;
};

TEST_F(MultiPatchClient, ClassAnswersItsInterfacesInOrder) {
  ComPtr<IKOVAShape2> mp = NewMultiPatch();
  ASSERT_TRUE(mp);
  ComPtr<IGeometry> g = As<IGeometry>(mp);
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(g->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryMultiPatch);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  CLSID clsid{};
  EXPECT_EQ(As<IPersistStream>(mp)->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_MultiPatch));

  // Each chain base hands out the pointer of its most derived interface.
  struct Case {
    const IID* asked;
    const IID* handedOut;
  };
  const Case answered[] = {
      {&IID_IVRXShape, &IID_IVRXShape},       {&IID_IWin32Shape, &IID_IWin32Shape},
      {&IID_IKOVAShape, &IID_IKOVAShape2},    {&IID_IKOVAShape2, &IID_IKOVAShape2},
      {&IID_IGeometry, &IID_IGeometry5},      {&IID_IGeometry2, &IID_IGeometry5},
      {&IID_IGeometry3, &IID_IGeometry5},     {&IID_IGeometry4, &IID_IGeometry5},
      {&IID_IGeometry5, &IID_IGeometry5},     {&IID_IZAware, &IID_IZAware},
      {&IID_IMAware, &IID_IMAware},           {&IID_IZCollection, &IID_IZCollection},
      {&IID_IMCollection, &IID_IMCollection}, {&IID_IPointIDAware, &IID_IPointIDAware},
      {&IID_IAttributeAwareness, &IID_IAttributeAwareness},
      {&IID_IPersistStream, &IID_IPersistStream}, {&IID_IPersist, &IID_IPersistStream},
      {&IID_IClone, &IID_IClone},             {&IID_ITransform3D, &IID_ITransform3D},
      {&IID_IGeneralMultiPatchInfo, &IID_IGeneralMultiPatchInfo}, {&IID_IXMLSerialize, &IID_IXMLSerialize},
      {&IID_ITransform2D, &IID_ITransform2D}, {&IID_IXMLVersionSupport, &IID_IXMLVersionSupport},
      {&IID_IHitTest, &IID_IHitTest},         {&IID_IProximityOperator3D, &IID_IProximityOperator3D},
      {&IID_IRelationalOperator3D, &IID_IRelationalOperator3D},
      {&IID_IOpenGLShape, &IID_IOpenGLShape}, {&IID_ITriangulatedShape, &IID_ITriangulatedShape},
      {&IID_ITopologicalOperator, &IID_ITopologicalOperator3}, {&IID_ITopologicalOperator2, &IID_ITopologicalOperator3},
      {&IID_ITopologicalOperator3, &IID_ITopologicalOperator3}, {&IID_IArea, &IID_IArea},
      {&IID_IArea3D, &IID_IArea3D},           {&IID_IVolume, &IID_IVolume},
      {&IID_IPointCollection, &IID_IPointCollection4}, {&IID_IPointCollection4, &IID_IPointCollection4},
      // parts and rings
      {&IID_IGeometryCollection, &IID_IGeometryCollection},
      {&IID_IMultiPatch, &IID_IMultiPatch2},  {&IID_IMultiPatch2, &IID_IMultiPatch2},
  };
  for (const Case& c : answered) {
    SCOPED_TRACE(GuidText(*c.asked).c_str());
    void* asked = nullptr;
    void* handed = nullptr;
    ASSERT_EQ(mp->QueryInterface(*c.asked, &asked), S_OK);
    ASSERT_EQ(mp->QueryInterface(*c.handedOut, &handed), S_OK);
    EXPECT_EQ(asked, handed);
    // Each successful query added a reference, also when both pointers are equal, so both are
    // released.
    static_cast<IUnknown*>(asked)->Release();
    static_cast<IUnknown*>(handed)->Release();
  }
  // What waits for the multipatch geometry answers E_NOTIMPL with its record.
  EXPECT_EQ(As<ITopologicalOperator3>(mp)->GeoNormalizeEx(nullptr, 0), E_NOTIMPL);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  // Every edit ends the known-simple state.
  ComPtr<ITopologicalOperator> topology = As<ITopologicalOperator>(mp);
  // Importing counts as an edit. The state is set by hand first, so that the S_FALSE after the
  // import can only come from the import.
  ASSERT_EQ(As<ITopologicalOperator2>(mp)->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  VARIANT_BOOL known = VARIANT_FALSE;
  EXPECT_EQ(topology->get_IsKnownSimple(&known), S_OK);
  std::vector<uint8_t> bytes = CurrentForm(vxtest::ThreeParts());
  LONG n = static_cast<LONG>(bytes.size());
  ASSERT_EQ(mp->ImportFromKOVAShape(&n, bytes.data()), S_OK);
  EXPECT_EQ(topology->get_IsKnownSimple(&known), S_FALSE);
  EXPECT_EQ(known, VARIANT_FALSE);

  for (const IID* refused : {&IID_IPointCollection2, &IID_IPointCollection3, &IID_IWkb}) {
    void* p = nullptr;
    EXPECT_EQ(mp->QueryInterface(*refused, &p), E_NOINTERFACE);
    // COM requires the output to be null when an interface is refused.
    EXPECT_EQ(p, nullptr);
  }
}

// Every combination of the optional sections reads and writes back byte for byte: unpacked,
// packed and attached.
TEST_F(MultiPatchClient, CurrentFormRoundTripsForEveryModifierCombination) {
  // The five bits of mask switch Ms, IDs, normals, texture coordinates and materials. Mask 19, for
  // instance, is 16 + 2 + 1: materials, IDs and Ms.
  for (int mask = 0; mask < 32; ++mask) {
    SCOPED_TRACE(mask);
    MultiPatchLayout s = vxtest::ThreeParts();
    s.ms = mask & 1;
    s.ids = mask & 2;
    s.normals = mask & 4;
    if (mask & 8) {
      s.textureDimension = 2;
      s.textureCount = 9;
    }
    if (mask & 16) {
      s.TwoMaterials();
      // The second part's descriptor also gets a bit above its kind, so the round trip must keep
      // the whole word and not the kind alone.
      s.parts[1].descriptor |= 1 << 16;
    }
    const std::vector<uint8_t> bytes = CurrentForm(s);

    ComPtr<IKOVAShape2> copied = Imported(bytes);
    LONG size = 0;
    ASSERT_EQ(copied->get_KOVAShapeSizeEx2(kUnpacked, &size), S_OK);
    // The size is an upper bound: the material block is counted with a word to spare.
    EXPECT_EQ(static_cast<size_t>(size), bytes.size() + (s.material.empty() ? 0 : 4));
    EXPECT_EQ(Exported(copied, kUnpacked | kKeepNaN), bytes);

    // The default export is packed and reads back as the same multipatch.
    const std::vector<uint8_t> packed = Exported(copied, 0);
    ASSERT_GE(packed.size(), 12u);
    // The packed head is three words: the type word with its modifier byte kept and 0x00F00036
    // below it, the unpacked length, and the packed length. The packed bytes follow, so the total
    // is the third word plus 12.
    EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(packed, 0)),
              (vxtest::MultiPatchTypeWord(s) & 0xFF000000u) | 0x00F00036u);
    EXPECT_EQ(static_cast<size_t>(vxtest::Int32At(packed, 4)), bytes.size());
    EXPECT_EQ(static_cast<size_t>(vxtest::Int32At(packed, 8)) + 12, packed.size());
    ComPtr<IKOVAShape2> unpacked = NewMultiPatch();
    std::vector<uint8_t> p = packed;
    LONG n = static_cast<LONG>(p.size());
    ASSERT_EQ(unpacked->ImportFromKOVAShape(&n, p.data()), S_OK);
    EXPECT_EQ(static_cast<size_t>(n), packed.size());  // the caller's bytes taken
    EXPECT_EQ(Exported(unpacked, kUnpacked | kKeepNaN), bytes);

    // Flag 4 attaches the multipatch to the kept buffer instead of copying it; the export must not
    // show the difference.
    ComPtr<IKOVAShape2> attached = Imported(bytes, 4);
    EXPECT_EQ(Exported(attached, kUnpacked | kKeepNaN), bytes);

    // The recorded offsets name where each written section starts.
    const size_t P = s.parts.size(), N = static_cast<size_t>(s.Points());
    // The head takes 44 bytes: type word 4, box 32, part count 4 and point count 4. Each part adds
    // a start and a descriptor, 8 bytes, and each point its X and Y, 16. With 4 parts and 16
    // points the Z section would start at 44 + 32 + 256 = 332.
    const LONG z = static_cast<LONG>(44 + 8 * P + 16 * N);
    LONG offset = 0;
    ASSERT_EQ(copied->GetModifierOffset(static_cast<LONG>(0x80000000u), &offset), S_OK);
    EXPECT_EQ(offset, z);
    ASSERT_EQ(copied->GetModifierOffset(0x40000000, &offset), S_OK);
    // The M offset names the M range, not the count before it: past the Z range of 16 bytes, N Zs
    // and the 4-byte count. A section that was not written answers -1.
    EXPECT_EQ(offset, s.ms ? z + 16 + static_cast<LONG>(8 * N) + 4 : -1);
    LONG type = 0, modifiers = 0;
    ASSERT_EQ(copied->QueryKOVAShapeType(&type, &modifiers), S_OK);
    EXPECT_EQ(type, 54);
    // The type is split in two: the code 54 on its own, and the modifiers in the top byte.
    EXPECT_EQ(static_cast<uint32_t>(modifiers), vxtest::MultiPatchTypeWord(s) & 0xFF000000u);
  }
}

TEST_F(MultiPatchClient, ModifierOffsetsAndFlags) {
  ComPtr<IKOVAShape2> mp = NewMultiPatch();
  LONG offset = 0;
  // Nothing has been read or written yet, so a known modifier answers S_OK with -1. A value that
  // is no modifier is an error, not an absent section.
  EXPECT_EQ(mp->GetModifierOffset(static_cast<LONG>(0x80000000u), &offset), S_OK);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(mp->GetModifierOffset(0x20000000, &offset), S_OK);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(mp->GetModifierOffset(0x80, &offset), E_INVALIDARG);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  LONG size = 0;
  // Size and export must refuse the same flags, also when a refused bit comes together with the
  // valid 2048. The export sets n to 0, so a caller who ignores the result finds no bytes to use.
  for (LONG flags : {16, 16 | 2048, 0x1000}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(mp->get_KOVAShapeSizeEx2(flags, &size), E_INVALIDARG);
    std::vector<uint8_t> out(256);
    LONG n = static_cast<LONG>(out.size());
    EXPECT_EQ(mp->ExportToKOVAShapeEx2(flags, &n, out.data()), E_INVALIDARG);
    EXPECT_EQ(n, 0);
  }
  // A buffer of 12 bytes or fewer is an empty multipatch with no modifier at all.
  std::vector<uint8_t> tiny(12, 0xEE);
  LONG n = 12;
  ASSERT_EQ(mp->ImportFromKOVAShape(&n, tiny.data()), S_OK);
  // Every current form written carries Z.
  std::vector<uint8_t> out = Exported(mp, kUnpacked);
  EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(out, 0)), 0x80000036u);
  // An empty current form still has its 44-byte head and the 16-byte Z range; the other 20 bytes
  // hold the zero counts of Ms, IDs, normals, texture vertices and materials.
  EXPECT_EQ(out.size(), 80u);
}

// The writer never passes the capacity it is given; an unpacked form that does not fit fails
// with no size, packed bytes that do not fit fall back to the unpacked form.
TEST_F(MultiPatchClient, WritersKeepToTheCapacity) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ids = true;
  const std::vector<uint8_t> bytes = CurrentForm(s);
  ComPtr<IKOVAShape2> mp = Imported(bytes);
  // Unpacked, packed and classic output in turn, each offered one byte less than it needs.
  for (LONG flags : {kUnpacked, 0, 994}) {
    SCOPED_TRACE(flags);
    LONG need = 0;
    ASSERT_EQ(mp->get_KOVAShapeSizeEx2(flags, &need), S_OK);
    const std::vector<uint8_t> whole = Exported(mp, flags);
    // The array is longer than the capacity claimed for it, and the filler marks what the writer
    // left alone. The loop below starts at the first byte past that capacity, so even one byte too
    // many is caught.
    std::vector<uint8_t> out(whole.size() + 64, 0xCD);
    LONG n = static_cast<LONG>(whole.size() - 1);
    const HRESULT hr = mp->ExportToKOVAShapeEx2(flags, &n, out.data());
    // A packed export has a second way out, so either result is accepted, as long as n stays
    // within the capacity on success and is 0 on failure. The other two forms have only the
    // failure.
    if (flags == 0) {
      // Packed bytes one short fall back to the unpacked form when it fits; it does not here.
      if (SUCCEEDED(hr)) {
        EXPECT_LE(static_cast<size_t>(n), whole.size() - 1);
      } else {
        EXPECT_EQ(n, 0);
      }
    } else {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_EQ(n, 0);
    }
    for (size_t i = whole.size() - 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCD) << i;
  }
  // Incompressible room: a capacity of the unpacked length always suffices.
  LONG need = 0;
  ASSERT_EQ(mp->get_KOVAShapeSizeEx2(0, &need), S_OK);
  std::vector<uint8_t> out(static_cast<size_t>(need));
  // The size reported for flags 0 covers the unpacked fallback too, so a buffer of that size works
  // however badly the data packs.
  LONG n = need;
  ASSERT_EQ(mp->ExportToKOVAShapeEx2(0, &n, out.data()), S_OK);
  EXPECT_LE(n, need);
}

// The no-data rule: Zs and Ms below -1e38 read as NaN; NaNs are written as the most negative
// double unless the flags keep them.
TEST_F(MultiPatchClient, NoDataValuesReadAsNaN) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = true;
  std::vector<uint8_t> bytes = CurrentForm(s);
  const size_t N = static_cast<size_t>(s.Points()), P = s.parts.size();
  // zs is the first Z value: head, parts, X and Y, then the 16 bytes of Z range. ms is the first M
  // value: past the Zs, the 4-byte M count and the 16 bytes of M range.
  const size_t zs = 44 + 8 * P + 16 * N + 16, ms = zs + 8 * N + 4 + 16;
  // The second Z and the third M get values on the no-data side of the limit, one of them the
  // value the writer itself uses and one that it does not.
  vxtest::PutDouble(bytes, zs + 8, -DBL_MAX);
  vxtest::PutDouble(bytes, ms + 16, -1e39);
  ComPtr<IKOVAShape2> mp = Imported(bytes);
  const std::vector<uint8_t> kept = Exported(mp, kUnpacked | kKeepNaN);
  EXPECT_TRUE(std::isnan(vxtest::DoubleAt(kept, zs + 8)));
  EXPECT_TRUE(std::isnan(vxtest::DoubleAt(kept, ms + 16)));
  const std::vector<uint8_t> replaced = Exported(mp, kUnpacked);
  EXPECT_EQ(vxtest::DoubleAt(replaced, zs + 8), -DBL_MAX);
  // The M went in as -1e39 and comes out as -DBL_MAX: after reading it is only a NaN, so the
  // number it came from is gone.
  EXPECT_EQ(vxtest::DoubleAt(replaced, ms + 16), -DBL_MAX);
}

// Damaged buffers answer at once with the wrong-type failure and leave the multipatch as it was.
TEST_F(MultiPatchClient, HostileBuffersAreRefused) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = true;
  s.textureDimension = 2;
  s.textureCount = 9;
  s.TwoMaterials();
  const std::vector<uint8_t> good = CurrentForm(s);
  const size_t P = s.parts.size(), N = static_cast<size_t>(s.Points());
  // Past the 44-byte head, 8 bytes per part, 24 per point for X, Y and Z, and the Z range.
  const size_t mCount = 44 + 8 * P + 24 * N + 16;
  // The M section is its count, range and N values. The two further words are the zero counts of
  // IDs and normals, sections this layout leaves out.
  const size_t textureCount = mCount + 4 + 16 + 8 * N + 4 + 4;
  // The texture section holds its count and dimension, one start per part and 9 vertices of two
  // 4-byte floats.
  const size_t materialCount = textureCount + 4 + 4 + 4 * P + 4 * 2 * 9;
  struct Case {
    const char* name;
    size_t at;
    int32_t value;
  };
  // Each row overwrites one word of a good buffer. Some counts aim at overflow: 0x10000000 points
  // of 16 bytes make 2 to the 32nd, which is 0 in 32 bits, as do 0x20000000 texture vertices of 8
  // bytes. A size check in 32-bit arithmetic would let them through.
  const Case cases[] = {
      {"part count past the bytes", 36, 0x7FFFFFFF},
      {"negative part count", 36, -1},
      {"point count past the bytes", 40, 0x10000000},
      {"negative point count", 40, -3},
      {"first part not at 0", 44, 1},
      {"part starts descending", 48, 9},
      {"part start past the points", 52, 14},
      {"part kind 7", 44 + 4 * P, 7},
      {"M count neither 0 nor N", mCount, 5},
      {"texture dimension 4", textureCount + 4, 4},
      {"texture start past the texture vertices", textureCount + 8 + 4, 10},
      {"texture vertex count past the bytes", textureCount, 0x20000000},
      {"material offsets descending", materialCount + 8, 13},
      {"material record past its material's end", materialCount + 12, 5},
      {"material length past the bytes", materialCount + 12, 0x7FFFFFF0},
      {"type code 55", 0, static_cast<int32_t>(0x80000037u)},
      {"curves modifier", 0, static_cast<int32_t>(0xA0000036u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = good;
    vxtest::PutInt32(bad, c.at, c.value);
    // The multipatch holds good content first, so the export after the refused import shows
    // whether anything was overwritten on the way.
    ComPtr<IKOVAShape2> mp = Imported(good);
    LONG n = static_cast<LONG>(bad.size());
    EXPECT_EQ(mp->NonTrustedImportFromKOVAShape(&n, bad.data()), kWrongShapeType);
    EXPECT_NE(vxtest::ErrorDescription(), L"");
    EXPECT_EQ(Exported(mp, kUnpacked | kKeepNaN), good);
    // The count is passed by address and may have been changed by the failed import, so it is set
    // again before attaching.
    n = static_cast<LONG>(bad.size());
    EXPECT_EQ(mp->AttachToKOVAShape(&n, bad.data()), kWrongShapeType);
  }
  // Every truncation of a good buffer past the 12-byte minimum is refused.
  for (size_t cut = 13; cut < good.size(); cut += 7) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    ComPtr<IKOVAShape2> mp = NewMultiPatch();
    LONG n = static_cast<LONG>(bad.size());
    EXPECT_EQ(mp->ImportFromKOVAShape(&n, bad.data()), kWrongShapeType);
  }
}

TEST_F(MultiPatchClient, HostilePackedBuffersAreRefused) {
  ComPtr<IKOVAShape2> source = Imported(CurrentForm(vxtest::ThreeParts()));
  const std::vector<uint8_t> packed = Exported(source, 0);
  struct Case {
    const char* name;
    size_t at;
    int32_t value;
  };
  // Words 4 and 8 of the head are the unpacked and packed lengths. The buffer's full size is 12
  // more than the bytes after the head, so it is too long as a packed length. The unpacked length
  // has to match exactly: one less and one more are both refused.
  const Case cases[] = {
      {"packed length past the input", 8, static_cast<int32_t>(packed.size())},
      {"negative packed length", 8, -1},
      {"unpacked length beyond what the bytes can hold", 4, 0x7FFFFFFF},
      {"unpacked length shorter than the stream", 4, vxtest::Int32At(packed, 4) - 1},
      {"unpacked length longer than the stream", 4, vxtest::Int32At(packed, 4) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = packed;
    vxtest::PutInt32(bad, c.at, c.value);
    ComPtr<IKOVAShape2> mp = NewMultiPatch();
    LONG n = static_cast<LONG>(bad.size());
    EXPECT_EQ(mp->ImportFromKOVAShape(&n, bad.data()), kWrongShapeType);
  }
  std::vector<uint8_t> garbled = packed;
  // The 12-byte head and the first two packed bytes stay as they were, so the lengths still agree
  // and the refusal has to come from unpacking the bytes or from checking what they give.
  for (size_t i = 14; i < garbled.size(); i += 3) garbled[i] ^= 0x5A;
  ComPtr<IKOVAShape2> mp = NewMultiPatch();
  LONG n = static_cast<LONG>(garbled.size());
  EXPECT_EQ(mp->ImportFromKOVAShape(&n, garbled.data()), kWrongShapeType);
}

// The classic form: Zs and Ms only, one fan per triangle of a triangles part, rings that
// follow no first ring made first rings; it reads back as the current form.
TEST_F(MultiPatchClient, ClassicFormWritesFansAndRepairsRings) {
  MultiPatchLayout s;
  // A strip, two rings that follow no first ring, then a triangles part of 7 points.
  s.parts = {{0, 0}, {3, 5}, {6, 5}, {9, 6}};
  for (int i = 0; i < 16; ++i) {
    s.xyz.push_back(i);
    s.xyz.push_back(2 * i);
    s.xyz.push_back(3 * i);
  }
  s.ms = true;
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s));
  const std::vector<uint8_t> classic = Exported(mp, 994 & ~32);
  ASSERT_GE(classic.size(), 44u);
  EXPECT_EQ(vxtest::Int32At(classic, 0), 31);
  const int32_t parts = vxtest::Int32At(classic, 36), points = vxtest::Int32At(classic, 40);
  // The strip and the two rings stay one part each. The triangles part has 7 points, which make
  // two whole triangles and so two fans: 3 + 2 = 5 parts.
  EXPECT_EQ(parts, 5);
  EXPECT_EQ(points, 15);  // the triangles part's trailing point has no triangle
  // Both rings go in as kind 5 and come out as kind 4, since neither follows a first ring. The
  // triangles part, kind 6, becomes two parts of kind 1 that start at 9 and 12.
  const std::vector<int32_t> starts = {0, 3, 6, 9, 12}, kinds = {0, 4, 4, 1, 1};
  for (int32_t i = 0; i < parts; ++i) {
    EXPECT_EQ(vxtest::Int32At(classic, 44 + 4 * i), starts[i]) << i;
    EXPECT_EQ(vxtest::Int32At(classic, 44 + 4 * (parts + i)), kinds[i]) << i;
  }
  // The classic form keeps starts and kinds in two separate runs, 8 bytes per part together: 44 +
  // 40 + 240 + 16 = 340. The Ms follow the Zs directly as a range and 15 values, with no count
  // between them, so the buffer is 340 + 120 + 16 + 120 = 596 bytes.
  const size_t zs = 44 + 8 * 5 + 16 * 15 + 16;
  EXPECT_EQ(vxtest::DoubleAt(classic, zs + 8 * 14), 3.0 * 14);
  EXPECT_EQ(classic.size(), zs + 8 * 15 + 16 + 8 * 15);
  LONG offset = 0;
  ASSERT_EQ(mp->GetModifierOffset(0x10000000, &offset), S_OK);
  // The offsets describe the last buffer written, and the classic form just exported has no such
  // section.
  EXPECT_EQ(offset, -1);

  ComPtr<IKOVAShape2> back = NewMultiPatch();
  std::vector<uint8_t> c = classic;
  LONG n = static_cast<LONG>(c.size());
  ASSERT_EQ(back->ImportFromKOVAShape(&n, c.data()), S_OK);
  const std::vector<uint8_t> current = Exported(back, kUnpacked);
  // The fans and repaired rings are read as they stand, so the result has Z and M set in its type
  // word and 15 points, not the 16 it began with.
  EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(current, 0)), 0xC0000036u);
  EXPECT_EQ(vxtest::Int32At(current, 40), 15);

  // Without the bytes after the Zs a classic buffer has no M.
  std::vector<uint8_t> noMs(classic.begin(), classic.begin() + static_cast<std::ptrdiff_t>(zs + 8 * 15));
  n = static_cast<LONG>(noMs.size());
  ASSERT_EQ(back->ImportFromKOVAShape(&n, noMs.data()), S_OK);
  EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(Exported(back, kUnpacked), 0)), 0x80000036u);
}

// Normals and texture coordinates packed into a classic buffer's Ms become sections of their
// own; the Ms stay, so the classic export gives the same bytes back.
TEST_F(MultiPatchClient, ClassicMsCarryNormalsAndTextureCoordinates) {
  // The packed form: normal X and Y indexes in bits 1-9 and 10-18 of the high half, the normal
  // marker bit 20, the texture marker bit 21; texture S and T indexes in the low half.
  auto packed = [](double x, double y, double s, double t) {
    // Normal components from -1 to 1 are scaled to 0 to 510, which fits 9 bits: a component of 0
    // is stored as 255.
    const uint64_t hi = (static_cast<uint64_t>((x + 1) * 255) << 1) | (static_cast<uint64_t>((y + 1) * 255) << 10) |
                        (1u << 20) | (1u << 21);
    // Texture coordinates are stored as (value + 1) * 21000 in 16 bits: 0.5 becomes 31500 and 0.25
    // becomes 26250. One step is about 0.00005, well inside the tolerance used below.
    const uint64_t lo = static_cast<uint64_t>((s + 1) * 21000) | (static_cast<uint64_t>((t + 1) * 21000) << 16);
    double v;
    const uint64_t bits = (hi << 32) | lo;
    // The bits are copied, not converted: the number itself means nothing. Read as a double it is
    // a tiny positive value near 1e-307, no NaN, so it passes through the M range and the no-data
    // rule like an ordinary M.
    std::memcpy(&v, &bits, 8);
    return v;
  };
  // A classic buffer made by hand: type, box, one part of three points starting at 0 with kind 1,
  // the X and Y pairs, Z range and Zs, then M range and Ms. The order of these calls is the
  // layout.
  vxtest::ByteWriter w;
  const int32_t n = 3;
  w.Int(31);
  for (double v : {0.0, 0.0, 1.0, 1.0}) w.Double(v);
  w.Int(1);
  w.Int(n);
  w.Int(0);
  w.Int(1);
  for (double v : {0.0, 0.0, 1.0, 0.0, 0.0, 1.0}) w.Double(v);
  w.Double(0);
  w.Double(0);
  for (int i = 0; i < n; ++i) w.Double(0);
  const double ms[3] = {packed(0, 0, 0.5, 0.25), packed(0, 0, 0.75, 0.5), packed(0, 0, 1.0, 0.75)};
  w.Double(std::fmin(ms[0], std::fmin(ms[1], ms[2])));
  w.Double(std::fmax(ms[0], std::fmax(ms[1], ms[2])));
  for (double m : ms) w.Double(m);
  const std::vector<uint8_t> classic = w.bytes;

  ComPtr<IKOVAShape2> mp = Imported(classic);
  const std::vector<uint8_t> current = Exported(mp, kUnpacked | kKeepNaN);
  EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(current, 0)), 0xCC000036u);  // Z, M, normals, textures
  // With one part and three points: 44 + 8 + 72 + 16 for head, part, coordinates and Z range, 4 +
  // 16 + 24 for the Ms, then the ID and normal counts of 4 each, which puts the first normal at
  // 192.
  const size_t normals = 44 + 8 + 24 * n + 16 + 4 + 16 + 8 * n + 4 + 4;
  ASSERT_EQ(vxtest::Int32At(current, normals - 4), n);
  float z = 0;
  std::memcpy(&z, current.data() + normals + 8, 4);
  // Only X and Y are stored in an M, so Z has to be worked out from the unit length: with both at
  // 0 it is 1.
  EXPECT_NEAR(z, 1.0f, 1e-3);
  // Three normals of three floats take 36 bytes, so the texture section starts at 228.
  const size_t textures = normals + 12 * n;
  ASSERT_EQ(vxtest::Int32At(current, textures), n);
  EXPECT_EQ(vxtest::Int32At(current, textures + 4), 2);
  float st[2] = {0, 0};
  // 12 skips the count, the dimension and the one part start; 8 more skips the first vertex's two
  // floats.
  std::memcpy(st, current.data() + textures + 12 + 8, 8);  // the second texture vertex
  EXPECT_NEAR(st[0], 0.75f, 1e-3);
  EXPECT_NEAR(st[1], 0.5f, 1e-3);
  EXPECT_EQ(Exported(mp, 994 & ~32), classic);
}

// The current form accepts a part of two points, and the classic writer writes it, but reading
// that classic buffer is refused. The receiving multipatch was filled beforehand to show that the
// refusal leaves it unchanged.
TEST_F(MultiPatchClient, ClassicBufferOfTwoPointsIsRefused) {
  MultiPatchLayout s;
  s.parts = {{0, 0}};
  s.xyz = {0, 0, 0, 1, 1, 1};
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s));
  std::vector<uint8_t> classic = Exported(mp, 994);
  ComPtr<IKOVAShape2> back = Imported(CurrentForm(vxtest::ThreeParts()));
  LONG n = static_cast<LONG>(classic.size());
  EXPECT_EQ(back->ImportFromKOVAShape(&n, classic.data()), kOnePoint);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  EXPECT_EQ(Exported(back, kUnpacked), CurrentForm(vxtest::ThreeParts()));
}

TEST_F(MultiPatchClient, CloneEqualityAndAssignment) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.normals = true;
  // Attached to the fixture's buffer, so cloning and assigning are checked for a multipatch that
  // reads outside bytes.
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s), 4);
  ComPtr<IClone> clone;
  ASSERT_EQ(As<IClone>(mp)->Clone(clone.Address()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(As<IClone>(mp)->IsEqual(clone.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(Exported(As<IKOVAShape2>(clone), kUnpacked), CurrentForm(s));

  ComPtr<IKOVAShape2> other = Imported(CurrentForm(vxtest::ThreeParts()));
  // The two differ only in the normals section, which is enough to make them unequal. The answer
  // comes twice, as S_FALSE and as the flag.
  EXPECT_EQ(As<IClone>(mp)->IsEqual(As<IClone>(other).Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  ASSERT_EQ(As<IClone>(other)->Assign(As<IClone>(mp).Get()), S_OK);
  EXPECT_EQ(As<IClone>(mp)->IsEqual(As<IClone>(other).Get(), &equal), S_OK);

  ComPtr<IClone> polygon = Create<IClone>(CLSID_Polygon);
  // A geometry of another kind and an object that is no geometry get different errors, so a caller
  // can tell them apart. Comparing with the polygon is no error, just unequal.
  EXPECT_EQ(As<IClone>(other)->Assign(polygon.Get()), kOtherGeometry);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  ComPtr<IClone> notAGeometry = Create<IClone>(CLSID_UnknownCoordinateSystem);
  if (notAGeometry) {
    EXPECT_EQ(As<IClone>(other)->Assign(notAGeometry.Get()), kOnePoint);
  }
  EXPECT_EQ(As<IClone>(mp)->IsEqual(polygon.Get(), &equal), S_FALSE);
}

TEST_F(MultiPatchClient, StreamsOfBothVersionsLoadBack) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = true;
  s.ids = true;
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s));
  ComPtr<IPersistStream> ps = As<IPersistStream>(mp);
  // S_OK from IsDirty means there are unsaved changes; S_FALSE would mean none.
  EXPECT_EQ(ps->IsDirty(), S_OK);

  // A current document keeps everything.
  const std::vector<uint8_t> saved = vxtest::Saved(ps.Get());
  ASSERT_GE(saved.size(), 6u);
  int16_t version = 0;
  // The stream opens with a 16-bit version, copied out because the bytes carry no alignment
  // promise.
  std::memcpy(&version, saved.data(), 2);
  EXPECT_EQ(version, 2);
  ULARGE_INTEGER max{};
  ASSERT_EQ(ps->GetSizeMax(&max), S_OK);
  // GetSizeMax has to be an upper bound for what Save writes, not the exact size.
  EXPECT_GE(max.QuadPart, saved.size());
  ComPtr<IPersistStream> loaded = Create<IPersistStream>(CLSID_MultiPatch);
  auto in = vxtest::MemoryStream(saved);
  ASSERT_EQ(loaded->Load(in.get()), S_OK);
  EXPECT_EQ(Exported(As<IKOVAShape2>(loaded), kUnpacked | kKeepNaN), CurrentForm(s));

  // The oldest documents get version 1 and the classic form with Z only.
  auto old = vxtest::MemoryStream();
  // The target document's version is read from the stream, so it must be set before Save; the same
  // multipatch then comes out in another format.
  ASSERT_EQ(As<IVxDocumentVersion>(old.get())->SetDocumentVersion(0), S_OK);
  ASSERT_EQ(ps->Save(old.get(), TRUE), S_OK);
  const std::vector<uint8_t> oldBytes = vxtest::Contents(old.get());
  std::memcpy(&version, oldBytes.data(), 2);
  EXPECT_EQ(version, 1);
  // The shape buffer begins at byte 6, so this is its type word, the classic 31.
  EXPECT_EQ(vxtest::Int32At(oldBytes, 6), 31);
  ComPtr<IPersistStream> fromOld = Create<IPersistStream>(CLSID_MultiPatch);
  auto oldIn = vxtest::MemoryStream(oldBytes);
  ASSERT_EQ(fromOld->Load(oldIn.get()), S_OK);
  const std::vector<uint8_t> zOnly = Exported(As<IKOVAShape2>(fromOld), kUnpacked);
  // The Ms and IDs are lost on this way, while the Zs and the number of points survive.
  EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(zOnly, 0)), 0x80000036u);
  EXPECT_EQ(vxtest::Int32At(zOnly, 40), s.Points());

  // An empty multipatch saved for the oldest documents loads back empty.
  ComPtr<IPersistStream> empty = Create<IPersistStream>(CLSID_MultiPatch);
  auto emptyOld = vxtest::MemoryStream();
  ASSERT_EQ(As<IVxDocumentVersion>(emptyOld.get())->SetDocumentVersion(0), S_OK);
  ASSERT_EQ(empty->Save(emptyOld.get(), TRUE), S_OK);
  auto emptyIn = vxtest::MemoryStream(vxtest::Contents(emptyOld.get()));
  // The reading stream is told the old document version as well, so Load sees the same version
  // that Save saw.
  ASSERT_EQ(As<IVxDocumentVersion>(emptyIn.get())->SetDocumentVersion(0), S_OK);
  EXPECT_EQ(loaded->Load(emptyIn.get()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(As<IGeometry>(loaded)->get_IsEmpty(&isEmpty), S_OK);

  // A later version, a cut stream and a length the stream does not hold fail.
  std::vector<uint8_t> v3 = saved;
  // The version's low byte comes first, so this makes it 3.
  v3[0] = 3;
  auto v3In = vxtest::MemoryStream(v3);
  EXPECT_EQ(loaded->Load(v3In.get()), E_FAIL);
  // The cuts fall inside the version, inside the four bytes between version and shape, and inside
  // the shape itself.
  for (size_t cut : {size_t{1}, size_t{5}, saved.size() / 2}) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> shortBytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
    auto shortIn = vxtest::MemoryStream(shortBytes);
    EXPECT_TRUE(FAILED(loaded->Load(shortIn.get())));
  }
}

TEST_F(MultiPatchClient, EnvelopeOfTheBuffer) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = true;
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s));
  ComPtr<IEnvelope> e;
  ASSERT_EQ(As<IGeometry>(mp)->get_Envelope(e.Address()), S_OK);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0, zmin = 0, zmax = 0, mmax = 0;
  ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
  EXPECT_EQ(xmin, 0);
  EXPECT_EQ(ymin, 0);
  EXPECT_EQ(xmax, 12);
  EXPECT_EQ(ymax, 6);
  e->get_ZMin(&zmin);
  e->get_ZMax(&zmax);
  e->get_MMax(&mmax);
  EXPECT_EQ(zmin, 0);
  EXPECT_EQ(zmax, 4);
  EXPECT_EQ(mmax, 0.5 + 12);
  // A stored envelope with a NaN is made from the points.
  std::vector<uint8_t> bytes = CurrentForm(s);
  // The box follows the 4-byte type word, so this spoils its first value. One NaN is enough to
  // distrust the stored box, and the points give the same limits again.
  vxtest::PutDouble(bytes, 4, std::numeric_limits<double>::quiet_NaN());
  ComPtr<IKOVAShape2> fromPoints = Imported(bytes);
  WKSEnvelope w{};
  ASSERT_EQ(As<IGeometry5>(fromPoints)->QueryWKSEnvelope(&w), S_OK);
  EXPECT_EQ(w.XMin, 0);
  EXPECT_EQ(w.YMax, 6);
}

// Awareness switches and Z and M edits, each checked against the bytes written after it.
TEST_F(MultiPatchClient, AwarenessAndValueEditsShowInTheBytes) {
  const MultiPatchLayout zOnly = vxtest::ThreeParts();
  const size_t P = zOnly.parts.size(), N = static_cast<size_t>(zOnly.Points());
  // The three offsets build on each other, and a current form with Z always has these sections.
  // Only mCount is handed to the checks; they step back from it to reach the Zs.
  const size_t zRange = 44 + 8 * P + 16 * N, zs = zRange + 16, mCount = zs + 8 * N;
  struct Case {
    const char* name;
    bool ms;
    // Plain function pointers, so the lambdas in the table cannot capture anything; that is why
    // the point count and the M count's offset come in as arguments.
    HRESULT (*edit)(IUnknown*);
    void (*check)(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, size_t N, size_t mCount);
  };
  const Case cases[] = {
      {"M on makes NaN Ms", false, [](IUnknown* o) { return As<IMAware>(o)->put_MAware(VARIANT_TRUE); },
       [](const std::vector<uint8_t>&, const std::vector<uint8_t>& a, size_t n, size_t at) {
         EXPECT_EQ(vxtest::Int32At(a, at), static_cast<int32_t>(n));
         // n + 2 doubles follow the count: the two of the range and one per point. The range of Ms
         // that are all NaN is NaN too.
         for (size_t i = 0; i < n + 2; ++i) EXPECT_TRUE(std::isnan(vxtest::DoubleAt(a, at + 4 + 8 * i))) << i;
         EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(a, 0)), 0xC0000036u);
       }},
      {"M off keeps the bytes of the rest", true, [](IUnknown* o) { return As<IMAware>(o)->put_MAware(VARIANT_FALSE); },
       [](const std::vector<uint8_t>& b, const std::vector<uint8_t>& a, size_t, size_t at) {
         EXPECT_EQ(vxtest::Int32At(a, at), 0);
         // The comparison starts at 4 because the type word loses its M bit, and ends at the M
         // count, where the two buffers part.
         EXPECT_TRUE(std::equal(b.begin() + 4, b.begin() + static_cast<std::ptrdiff_t>(at), a.begin() + 4));
       }},
      {"IDs on makes zero IDs", false, [](IUnknown* o) { return As<IPointIDAware>(o)->put_PointIDAware(VARIANT_TRUE); },
       [](const std::vector<uint8_t>&, const std::vector<uint8_t>& a, size_t n, size_t at) {
         // With no Ms the M section is just its zero count, so the ID count stands 4 bytes after
         // it and the first ID 8 bytes after it.
         EXPECT_EQ(vxtest::Int32At(a, at + 4), static_cast<int32_t>(n));
         for (size_t i = 0; i < n; ++i) EXPECT_EQ(vxtest::Int32At(a, at + 8 + 4 * i), 0) << i;
       }},
      {"awareness 0 keeps Z", true, [](IUnknown* o) { return As<IAttributeAwareness>(o)->put_AttributeAwareness(0); },
       [](const std::vector<uint8_t>&, const std::vector<uint8_t>& a, size_t, size_t) {
         // A multipatch cannot go without Z, so clearing all awareness removes the M bit and
         // leaves the Z bit.
         EXPECT_EQ(static_cast<uint32_t>(vxtest::Int32At(a, 0)), 0x80000036u);
       }},
      {"Zs times -2", false, [](IUnknown* o) { return As<IZCollection>(o)->MultiplyZs(-2); },
       [](const std::vector<uint8_t>& b, const std::vector<uint8_t>& a, size_t n, size_t at) {
         const size_t zs = at - 8 * n;
         for (size_t i = 0; i < n; ++i) EXPECT_EQ(vxtest::DoubleAt(a, zs + 8 * i), -2 * vxtest::DoubleAt(b, zs + 8 * i));
         // A negative factor turns the range round: the new minimum is -2 times the old maximum. A
         // range of 0 to 4 becomes -8 to 0; scaling the two ends in place would leave the minimum
         // above the maximum.
         EXPECT_EQ(vxtest::DoubleAt(a, zs - 16), -2 * vxtest::DoubleAt(b, zs - 8));
         EXPECT_EQ(vxtest::DoubleAt(a, zs - 8), -2 * vxtest::DoubleAt(b, zs - 16));
       }},
      {"Ms plus 1.5", true, [](IUnknown* o) { return As<IMCollection>(o)->OffsetMs(1.5); },
       [](const std::vector<uint8_t>& b, const std::vector<uint8_t>& a, size_t n, size_t at) {
         // The loop covers the range as well as the values, so an offset that forgets to move the
         // range fails here.
         for (size_t i = 0; i < n + 2; ++i)
           EXPECT_EQ(vxtest::DoubleAt(a, at + 4 + 8 * i), vxtest::DoubleAt(b, at + 4 + 8 * i) + 1.5) << i;
       }},
      {"Ms dropped", true, [](IUnknown* o) { return As<IMAware>(o)->DropMs(); },
       [](const std::vector<uint8_t>&, const std::vector<uint8_t>& a, size_t n, size_t at) {
         for (size_t i = 0; i < n + 2; ++i) EXPECT_TRUE(std::isnan(vxtest::DoubleAt(a, at + 4 + 8 * i))) << i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MultiPatchLayout s = zOnly;
    s.ms = c.ms;
    const std::vector<uint8_t> input = CurrentForm(s);
    // Attached: the edits must not reach the caller's bytes.
    ComPtr<IKOVAShape2> mp = Imported(input, 4);
    const std::vector<uint8_t> before = Exported(mp, kUnpacked | kKeepNaN);
    ASSERT_EQ(c.edit(mp.Get()), S_OK);
    c.check(before, Exported(mp, kUnpacked | kKeepNaN), N, mCount);
    // Imported put this case's buffer last in m_kept, so it is the one the multipatch was attached
    // to.
    EXPECT_EQ(m_kept.back(), input);
  }
  (void)zRange;

  // M off and on again gives the same Ms back.
  MultiPatchLayout s = zOnly;
  s.ms = true;
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s));
  // Switching M off hides the Ms from the output but does not discard them; DropMs above is the
  // call that does.
  ASSERT_EQ(As<IMAware>(mp)->put_MAware(VARIANT_FALSE), S_OK);
  ASSERT_EQ(As<IMAware>(mp)->put_MAware(VARIANT_TRUE), S_OK);
  EXPECT_EQ(Exported(mp, kUnpacked | kKeepNaN), CurrentForm(s));
}

TEST_F(MultiPatchClient, AttributeRefusals) {
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(vxtest::ThreeParts()));
  // The bytes from before are compared after all the refused calls, so a call that fails but has
  // already changed something is noticed.
  const std::vector<uint8_t> before = Exported(mp, kUnpacked);
  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(As<IZAware>(mp)->get_ZAware(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(As<IZAware>(mp)->put_ZAware(VARIANT_FALSE), E_INVALIDARG);
  EXPECT_NE(vxtest::ErrorDescription(), L"");
  // Dropping Zs is declined with the success code S_FALSE, while switching Z off is an error;
  // callers testing only for failure will not notice the first.
  EXPECT_EQ(As<IZAware>(mp)->DropZs(), S_FALSE);
  EXPECT_EQ(As<IAttributeAwareness>(mp)->put_AttributeAwareness(256), E_INVALIDARG);
  // The layout has neither Ms nor IDs, so calls that work on their values name the missing
  // awareness in their error.
  EXPECT_EQ(As<IMCollection>(mp)->OffsetMs(1), VX_E_NOT_M_AWARE);
  EXPECT_EQ(As<IMAware>(mp)->get_MSimple(&flag), VX_E_NOT_M_AWARE);
  EXPECT_EQ(As<IPointIDAware>(mp)->DropPointIDs(), VX_E_NOT_ID_AWARE);
  EXPECT_EQ(Exported(mp, kUnpacked), before);
  LONG defined = 0;
  EXPECT_EQ(As<IAttributeAwareness>(mp)->get_AttributeDefined(&defined), S_OK);
  EXPECT_EQ(defined, 128);
}

// The normal form writes the parts as their own objects and reads back to the same text; the
// caller's flag against spatial references is back as it was after the write.
TEST_F(MultiPatchClient, NormalXmlFormReadsBackToTheSameText) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = true;
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s));
  ASSERT_EQ(As<IMAware>(mp)->put_MAware(VARIANT_TRUE), S_OK);
  ComPtr<ISpatialReference> sr = Create<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(As<IGeometry>(mp)->putref_SpatialReference(sr.Get()), S_OK);
  const std::wstring text = WriteXml(mp.Get(), false);
  EXPECT_NE(text.find(L"MultiPatchN"), std::wstring::npos);
  EXPECT_NE(text.find(L"SurfacePatchArray"), std::wstring::npos);
  EXPECT_NE(text.find(L"SpatialReference"), std::wstring::npos);
  ComPtr<IUnknown> back;
  ASSERT_EQ(ReadXml(text, back.Address()), S_OK);
  ASSERT_TRUE(back);
  // The form carries no ring roles: the first ring comes back a first ring because it follows
  // none, as a reread shape buffer's does, so both forms give the same multipatch.
  EXPECT_EQ(Exported(As<IKOVAShape2>(back), kUnpacked | kKeepNaN), Exported(mp, kUnpacked | kKeepNaN));
  EXPECT_EQ(WriteXml(back.Get(), true), WriteXml(mp.Get(), true));
  EXPECT_EQ(WriteXml(back.Get(), false), text);

  // An empty multipatch writes an empty array and reads back empty, with its awareness.
  ComPtr<IKOVAShape2> empty = NewMultiPatch();
  // Awareness is set on a multipatch with no points, so it has to be written as a property of its
  // own; there are no Ms from which it could be inferred.
  ASSERT_EQ(As<IMAware>(empty)->put_MAware(VARIANT_TRUE), S_OK);
  const std::wstring none = WriteXml(empty.Get(), false);
  ComPtr<IUnknown> emptyBack;
  ASSERT_EQ(ReadXml(none, emptyBack.Address()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE, aware = VARIANT_FALSE;
  As<IGeometry>(emptyBack)->get_IsEmpty(&isEmpty);
  As<IMAware>(emptyBack)->get_MAware(&aware);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
  EXPECT_EQ(aware, VARIANT_TRUE);
  // So does its binary form: a shape buffer without points keeps its M awareness.
  ComPtr<IUnknown> binaryBack;
  ASSERT_EQ(ReadXml(WriteXml(empty.Get(), true), binaryBack.Address()), S_OK);
  aware = VARIANT_FALSE;
  As<IMAware>(binaryBack)->get_MAware(&aware);
  EXPECT_EQ(aware, VARIANT_TRUE);

  // A part that is no patch or ring is refused.
  std::wstring bad = text;
  const size_t at = bad.find(L"vx:Ring");
  ASSERT_NE(at, std::wstring::npos);
  // Replaces seven characters, the length of the name found, with a different class name. Only the
  // first occurrence changes, so the document stays well formed apart from one element.
  bad.replace(at, 7, L"vx:Point");
  ComPtr<IUnknown> refused;
  EXPECT_TRUE(FAILED(ReadXml(bad, refused.Address())));
}

TEST_F(MultiPatchClient, BinaryXmlFormReadsBackToTheSameText) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = true;
  // Normals are switched on so that the binary form is also checked on a section besides
  // coordinates and Ms.
  s.normals = true;
  ComPtr<IKOVAShape2> mp = Imported(CurrentForm(s));
  ComPtr<ISpatialReference> sr = Create<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(As<IGeometry>(mp)->putref_SpatialReference(sr.Get()), S_OK);
  const std::wstring text = WriteXml(mp.Get(), true);
  EXPECT_NE(text.find(L"MultiPatchB"), std::wstring::npos);
  ComPtr<IUnknown> back;
  ASSERT_EQ(ReadXml(text, back.Address()), S_OK);
  ASSERT_TRUE(back);
  // The bytes must equal the original layout, not just a second export, so a loss on the first
  // write would show.
  EXPECT_EQ(Exported(As<IKOVAShape2>(back), kUnpacked | kKeepNaN), CurrentForm(s));
  ComPtr<ISpatialReference> backSr;
  ASSERT_EQ(As<IGeometry>(back)->get_SpatialReference(backSr.Address()), S_OK);
  EXPECT_TRUE(backSr);
  EXPECT_EQ(WriteXml(back.Get(), true), text);

  // Damaged bytes in the document go through the bounded reader.
  const size_t at = text.find(L"<Bytes");
  ASSERT_NE(at, std::wstring::npos);
  std::wstring bad = text;
  // Starts just behind the end of the opening tag, whatever attributes it has, so the tag stays
  // intact and only the content changes.
  const size_t start = bad.find(L'>', at) + 1;
  // Eight characters are replaced by eight others, so the length stays the same and only the start
  // of the shape is damaged.
  bad.replace(start, 8, L"AAAAAAAA");
  ComPtr<IUnknown> refused;
  EXPECT_TRUE(FAILED(ReadXml(bad, refused.Address())));
}

}  // namespace
