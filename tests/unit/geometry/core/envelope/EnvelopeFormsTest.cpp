// Round trips of every envelope kind (awareness, emptiness, defined and undefined ranges)
// through the shape buffer with every export and import flag, WKB and the stream versions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "obcore/obpersist.h"
#include "geometry/core/Envelope.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/clsid.h"
#include "support/TestStreams.h"

using KOVA::ClassFactory;
using KOVA::ComPtr;
using KOVA::UnknownCoordinateSystem;

using KOVA::Envelope;

namespace {

// An envelope that can live on the stack, with no outer object. It is destroyed at the end of its
// block whatever its reference count, so nothing may hold a reference to it for longer.
struct Local : Envelope {
  Local() : Envelope(static_cast<IUnknown*>(nullptr)) {}
};

// One kind of envelope.
struct Kind {
  LONG aware;
  bool empty;
  bool defined;  // the ranges it is aware of hold values
};

std::string Name(const Kind& k) {
  return "aware " + std::to_string(k.aware) + (k.empty ? " empty" : "") + (k.defined ? " defined" : " undefined");
}

std::vector<Kind> AllKinds() {
  std::vector<Kind> kinds;
  // Adding 0L gives the list elements one common type, which the loop's initializer list needs.
  // The condition below drops the undefined kind without attributes, as it has no range to leave
  // undefined: 2 kinds without awareness and 4 for each of the other three make 14.
  for (LONG aware : {0L + 0, 0L + kovaAttrZ, 0L + kovaAttrM, 0L + (kovaAttrZ | kovaAttrM)})
    for (bool empty : {false, true})
      for (bool defined : {true, false})
        if (defined || aware) kinds.push_back({aware, empty, defined});
  return kinds;
}

// Awareness is set before the ranges that belong to it. An undefined kind stops after the
// awareness, and its ranges are then expected to be NaN.
void Make(Envelope& e, const Kind& k) {
  if (!k.empty) e.PutCoords(-1.25, 2.5, 3.75, 1e6);
  if (k.aware) e.put_AttributeAwareness(k.aware);
  if (k.defined && (k.aware & kovaAttrZ)) e.PutZCoords(-7.5, 0.125);
  if (k.defined && (k.aware & kovaAttrM)) e.PutMCoords(3, 9);
}

// Empty boxes and undefined ranges hold NaN, which a plain comparison would call different from
// itself. The bits of the NaN don't count here.
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Box, awareness and the ranges of the attributes in `compared`.
void ExpectSame(Envelope& a, Envelope& b, LONG compared) {
  const WKSEnvelope& x = a.Box();
  const WKSEnvelope& y = b.Box();
  EXPECT_TRUE(SameValue(x.XMin, y.XMin) && SameValue(x.YMin, y.YMin) && SameValue(x.XMax, y.XMax) &&
              SameValue(x.YMax, y.YMax));
  double a0, a1, b0, b1;
  if (compared & kovaAttrZ) {
    a.QueryZCoords(&a0, &a1);
    b.QueryZCoords(&b0, &b1);
    EXPECT_TRUE(SameValue(a0, b0) && SameValue(a1, b1)) << a0 << " " << b0 << " / " << a1 << " " << b1;
  }
  if (compared & kovaAttrM) {
    a.QueryMCoords(&a0, &a1);
    b.QueryMCoords(&b0, &b1);
    EXPECT_TRUE(SameValue(a0, b0) && SameValue(a1, b1)) << a0 << " " << b0 << " / " << a1 << " " << b1;
  }
}

// Exports with a buffer of the promised size plus 8 guard bytes, then cuts the result to the
// length actually written.
std::vector<BYTE> Shape(Envelope& e, LONG flags) {
  LONG bound = 0;
  EXPECT_EQ(e.get_KOVAShapeSizeEx2(flags, &bound), S_OK);
  std::vector<BYTE> b(static_cast<size_t>(bound) + 8, 0xEE);
  // Goes in as the room available and comes back as the number of bytes written.
  LONG n = bound;
  EXPECT_EQ(e.ExportToKOVAShapeEx2(flags, &n, b.data()), S_OK);
  EXPECT_LE(n, bound);
  EXPECT_EQ(b[static_cast<size_t>(bound)], 0xEE);  // nothing past the bound
  b.resize(static_cast<size_t>(n));
  return b;
}

TEST(EnvelopeShapeRoundTrip, EveryKindWithEveryExportFlag) {
  const LONG flagSets[] = {0,  kovaShapeExportNoNaNReplace, kovaShapeExportStripZs, kovaShapeExportStripMs,
                           48, 56, 6, 0x3C0, 0xC01, 0xFFF};
  for (const Kind& k : AllKinds()) {
    for (LONG flags : flagSets) {
      SCOPED_TRACE(Name(k) + " flags " + std::to_string(flags));
      Local e;
      Make(e, k);
      std::vector<BYTE> b = Shape(e, flags);
      // Bit 16 strips Z and bit 32 strips M. An envelope aware of both writes only M with flags
      // 16, and neither with 48.
      LONG written = k.aware & ~((flags & 16) ? kovaAttrZ : 0) & ~((flags & 32) ? kovaAttrM : 0);
      size_t blocks = ((written & kovaAttrZ) ? 1 : 0) + ((written & kovaAttrM) ? 1 : 0);
      // The empty form has 44 bytes: type 4, box 32, two counts 8. A ring adds its part start of 4
      // and five points of 16, which makes 128. An attribute block takes 56 bytes in either form,
      // so an empty envelope with Z has 100.
      ASSERT_EQ(b.size(), (k.empty ? 44u : 128u) + 56 * blocks);
      uint32_t type;
      std::memcpy(&type, b.data(), 4);
      const uint32_t types[4] = {5, 25, 19, 15};  // none, M, Z, both
      // Z adds 2 to the index and M adds 1, so M alone gives type 25 and Z alone 19.
      EXPECT_EQ(type, types[((written & kovaAttrZ) ? 2 : 0) + ((written & kovaAttrM) ? 1 : 0)]);
      LONG shapeType = 0, modifiers = -1;
      // These calls take no flags and must describe the export just made, stripped attributes
      // included. They therefore have to come after Shape and before another export of the same
      // envelope.
      e.QueryKOVAShapeType(&shapeType, &modifiers);
      EXPECT_EQ(static_cast<uint32_t>(shapeType), type);
      LONG zAt = 0, mAt = 0;
      e.GetModifierOffset(static_cast<LONG>(0x80000000u), &zAt);
      e.GetModifierOffset(0x40000000, &mAt);
      // The Z block comes first and M follows it. With both attributes a full envelope has them at
      // 128 and 184, an empty one at 44 and 100; M alone moves up to the Z position.
      LONG blockStart = k.empty ? 44 : 128;
      EXPECT_EQ(zAt, (written & kovaAttrZ) ? blockStart : -1);
      EXPECT_EQ(mAt, (written & kovaAttrM) ? blockStart + ((written & kovaAttrZ) ? 56 : 0) : -1);
      // Undefined values: the most negative double unless the flag keeps NaN.
      if ((written & kovaAttrZ) && !k.defined) {
        double v;
        std::memcpy(&v, b.data() + zAt, 8);
        if (flags & kovaShapeExportNoNaNReplace)
          EXPECT_TRUE(std::isnan(v));
        else
          EXPECT_EQ(v, -1.7976931348623157e308);
      }

      // Each import form reads it back into a fresh envelope; the same export follows.
      for (LONG importFlags : {0, 2, 4}) {
        Local back;
        LONG n = static_cast<LONG>(b.size());
        ASSERT_EQ(back.ImportFromKOVAShapeEx(importFlags, &n, b.data()), S_OK);
        EXPECT_EQ(n, static_cast<LONG>(b.size()));
        EXPECT_EQ(back.Awareness(), written);
        // Also covers undefined ranges: whether the bytes held NaN or the most negative double,
        // the reader must turn them back into NaN.
        ExpectSame(e, back, written);
        std::vector<BYTE> again = Shape(back, flags);
        EXPECT_EQ(again, b);
      }
    }
  }
}

TEST(EnvelopeShapeRoundTrip, SizeFormsAndNaNSwitch) {
  Local e;
  // Aware of both attributes but with undefined ranges. The sizes below must follow the modifiers
  // passed in, so 0 gives 128 in spite of that awareness.
  Make(e, {kovaAttrZ | kovaAttrM, false, false});
  struct Case {
    LONG modifiers;
    LONG size;
  } cases[] = {{0, 128}, {static_cast<LONG>(0x80000000u), 184}, {0x40000000, 184}, {static_cast<LONG>(0xC0000000u), 240},
               {static_cast<LONG>(0xF0000000u), 240}};
  for (const Case& c : cases) {
    LONG size = 0;
    ASSERT_EQ(e.get_KOVAShapeSizeEx(c.modifiers, &size), S_OK);
    EXPECT_EQ(size, c.size) << std::hex << c.modifiers;
  }
  std::vector<BYTE> b(240);
  for (VARIANT_BOOL translate : {VARIANT_TRUE, VARIANT_FALSE}) {
    LONG n = 240;
    ASSERT_EQ(e.ExportToKOVAShapeEx(0, translate, &n, b.data()), S_OK);
    double z;
    std::memcpy(&z, b.data() + 128, 8);
    // The first Z value lies right behind the 128 bytes of the plain form. It stays NaN only when
    // translation is off.
    EXPECT_EQ(std::isnan(z), translate == VARIANT_FALSE);
  }
  LONG n = 240;
  // The first bit above 0xFFF is refused, and the length is set to 0 so that the caller doesn't
  // take the buffer as filled.
  EXPECT_EQ(e.ExportToKOVAShapeEx2(0x1000, &n, b.data()), E_INVALIDARG);
  EXPECT_EQ(n, 0);
}

// The null shape (type 0, four bytes) empties the envelope, as the point and multipoint
// readers take it; its awareness stays.
TEST(EnvelopeShapeRoundTrip, NullShapeEmpties) {
  Local e;
  e.PutCoords(1, 2, 3, 4);
  e.put_AttributeAwareness(kovaAttrZ);
  // Four bytes of type 0 and four of filler. The length must come back as 4, which shows that the
  // filler was not consumed.
  BYTE null[8] = {0, 0, 0, 0, 0xAB, 0xAB, 0xAB, 0xAB};
  LONG n = 8;
  ASSERT_EQ(e.ImportFromKOVAShape(&n, null), S_OK);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(WKS::IsEmpty(e.Box()));
  EXPECT_EQ(e.Awareness(), kovaAttrZ);
  // Too short even for the type. The import must fail before it touches the envelope, so the box
  // set here survives.
  n = 3;
  e.PutCoords(1, 2, 3, 4);
  EXPECT_EQ(e.ImportFromKOVAShape(&n, null), E_INVALIDARG);
  EXPECT_EQ(e.Box().XMax, 3);
}

// A box with a NaN corner coordinate (any payload) empties the envelope whole, ring or no ring:
// its first export is the empty form with the library's NaN, which reads back to itself.
TEST(EnvelopeShapeRoundTrip, NaNCornerEmptiesWholeAndSettlesAtOnce) {
  const double payload = [] {
    const uint64_t bits = 0xFFF4000000000ABCull;  // a negative NaN with a payload of its own
    double d;
    // Copies the bits instead of converting the number, which keeps the payload.
    std::memcpy(&d, &bits, 8);
    return d;
  }();
  struct Case {
    const char* name;
    double box[4];
    bool ring;
    uint32_t type;
  } cases[] = {
      {"payload XMin with a ring", {payload, 2, 3, 4}, true, 5},
      {"payload YMax with a ring, Z and M", {1, 2, 3, payload}, true, 15},
      {"payload box without a ring", {payload, payload, payload, payload}, false, 5},
      {"one payload without a ring, M", {1, payload, 3, 4}, false, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Room for type, box and the two counts, 44 bytes in all. The ring and the attribute blocks
    // are appended below, filled with zeros.
    std::vector<BYTE> b(4 + 32 + 8);
    std::memcpy(b.data(), &c.type, 4);
    std::memcpy(b.data() + 4, c.box, 32);
    // The counts of parts and points stand at offset 36, behind the type and the box: 1 and 5 with
    // a ring, otherwise 0 and 0.
    const int32_t counts[2] = {c.ring ? 1 : 0, c.ring ? 5 : 0};
    std::memcpy(b.data() + 36, counts, 8);
    if (c.ring) b.resize(b.size() + 4 + 80, 0);  // part start 0; the ring is not read
    const size_t blocks = c.type == 15 ? 2 : c.type == 25 ? 1 : 0;
    b.resize(b.size() + 56 * blocks, 0);
    Local e;
    // Starts from a filled box, so that an import which leaves the envelope alone can't pass for
    // one that empties it.
    e.PutCoords(10, 20, 30, 40);
    LONG n = static_cast<LONG>(b.size());
    ASSERT_EQ(e.ImportFromKOVAShape(&n, b.data()), S_OK);
    EXPECT_EQ(n, static_cast<LONG>(b.size()));
    const WKSEnvelope& box = e.Box();
    const WKSEnvelope canonical = WKS::EmptyEnvelope();
    // Compares bytes because the NaN itself matters here: neither the foreign payload nor one of
    // the valid corners may remain.
    EXPECT_EQ(std::memcmp(&box, &canonical, sizeof box), 0);
    const std::vector<BYTE> first = Shape(e, 0);
    // The empty form is expected even where the input had a ring, so 128 bytes shrink to 44, with
    // the attribute blocks kept.
    ASSERT_EQ(first.size(), 44u + 56 * blocks);
    Local back;
    n = static_cast<LONG>(first.size());
    std::vector<BYTE> copy = first;
    ASSERT_EQ(back.ImportFromKOVAShape(&n, copy.data()), S_OK);
    EXPECT_EQ(Shape(back, 0), first);
  }
}

TEST(EnvelopeWkbRoundTrip, EveryKindKeepsItsAttributesAndReference) {
  for (const Kind& k : AllKinds()) {
    SCOPED_TRACE(Name(k));
    Local e;
    Make(e, k);
    // An empty envelope is the empty polygon, no ring.
    const LONG size = k.empty ? 9 : 93;
    // Sized for the larger form. WKB has 1 byte for the byte order, 4 for the type and 4 for the
    // ring count, so 9 when empty. One ring adds a point count of 4 and five points of 16, which
    // makes 93.
    std::vector<BYTE> w(93);
    LONG n = 93;
    ASSERT_EQ(e.ExportToWkb(&n, w.data()), S_OK);
    ASSERT_EQ(n, size);
    w.resize(static_cast<size_t>(size));
    // Into an envelope with other attributes: only the box changes.
    Local back;
    // Gives the target a Z range of -7.5 to 0.125 and then another box. The import must replace
    // the box and leave the range as it is.
    Make(back, {kovaAttrZ, false, true});
    back.PutCoords(100, 100, 200, 200);
    n = size;
    ASSERT_EQ(back.ImportFromWkb(&n, w.data()), S_OK);
    EXPECT_EQ(n, size);
    // With a mask of 0 only the boxes are compared, since the WKB written here carries neither Z
    // nor M.
    ExpectSame(e, back, 0);
    EXPECT_EQ(back.Awareness(), kovaAttrZ);
    double lo = 0;
    back.get_ZMin(&lo);
    EXPECT_EQ(lo, -7.5);
    std::vector<BYTE> again(93);
    n = 93;
    back.ExportToWkb(&n, again.data());
    again.resize(static_cast<size_t>(n));
    EXPECT_EQ(again, w);
  }
}

// The class source that loading a persisted spatial reference asks: only the unknown
// coordinate system is offered.
HRESULT ReferenceSource(REFCLSID clsid, REFIID iid, void** out) {
  // Holds its first reference for the whole run.
  static IClassFactory* const factory = new ClassFactory<UnknownCoordinateSystem>();
  *out = nullptr;
  // The out pointer is already null at this point, so a refused class leaves the caller nothing to
  // release.
  if (!IsEqualGUID(clsid, CLSID_UnknownCoordinateSystem)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory->QueryInterface(iid, out);
}

// Loading a stream that holds a spatial reference needs a class source to create it. Each test
// installs its own source and puts the former one back, so other tests are not affected.
class EnvelopeStreamVersions : public ::testing::Test {
 protected:
  void SetUp() override {
    m_savedSource = ObGetLocalClassSource();
    ObSetLocalClassSource(&ReferenceSource);
  }
  void TearDown() override { ObSetLocalClassSource(m_savedSource); }
  ObClassSourceProc m_savedSource = nullptr;

  static ComPtr<IStream> NewStream(const std::vector<BYTE>& bytes) {
    ComPtr<IStream> s;
    EXPECT_EQ(VxCreateMemoryStream(bytes.data(), static_cast<ULONG>(bytes.size()), s.Address()), S_OK);
    return s;
  }
  static std::vector<BYTE> Saved(Envelope& e) { return vxtest::Saved(static_cast<IPersistStream*>(&e)); }
  // The caller owns the one reference returned: the query adds it, and the one from new is
  // released here.
  static ISpatialReference* NewReference() {
    UnknownCoordinateSystem* ucs = new UnknownCoordinateSystem(nullptr);
    ISpatialReference* sr = nullptr;
    EXPECT_EQ(ucs->QueryInterface(IID_ISpatialReference, reinterpret_cast<void**>(&sr)), S_OK);
    ucs->Release();
    return sr;
  }
  static bool HasReference(Envelope& e) {
    ComPtr<ISpatialReference> sr;
    e.get_SpatialReference(sr.Address());
    return sr.Get() != nullptr;
  }
};

TEST_F(EnvelopeStreamVersions, OneTwoAndThreeForEveryKind) {
  for (const Kind& k : AllKinds()) {
    for (bool withReference : {false, true}) {
      SCOPED_TRACE(Name(k) + (withReference ? " with reference" : ""));
      Local e;
      Make(e, k);
      if (withReference) {
        ISpatialReference* sr = NewReference();
        e.putref_SpatialReference(sr);
        // The envelope holds its own reference by now, so the local one can go.
        sr->Release();
      }
      std::vector<BYTE> v3 = Saved(e);
      size_t pairs = ((k.aware & kovaAttrZ) ? 16 : 0) + ((k.aware & kovaAttrM) ? 16 : 0);
      // The fixed fields are version 2 bytes, box 32 and awareness 4, followed by 16 bytes for
      // each range the envelope is aware of. That makes 38 bytes without attributes and 70 with Z
      // and M.
      size_t fields = 2 + 32 + 4 + pairs;
      // Version 3 goes on after these fields even without a reference, because the slot for it is
      // still written.
      ASSERT_GT(v3.size(), fields);
      ULARGE_INTEGER bound{};
      ASSERT_EQ(e.GetSizeMax(&bound), S_OK);
      EXPECT_GE(bound.QuadPart, v3.size());

      // Version 3: everything, and saved again the same bytes.
      Local back3;
      // The temporary stream lives until the end of the statement, which is long enough for Load.
      ASSERT_EQ(back3.Load(NewStream(v3).Get()), S_OK);
      EXPECT_EQ(back3.Awareness(), k.aware);
      ExpectSame(e, back3, k.aware);
      EXPECT_EQ(HasReference(back3), withReference);
      EXPECT_EQ(Saved(back3), v3);

      // Version 2: the same fields without the reference; the target keeps its own.
      std::vector<BYTE> v2(v3.begin(), v3.begin() + static_cast<long>(fields));
      // The version is stored low byte first, so changing one byte is enough.
      v2[0] = 2;
      Local back2;
      // The target gets a reference beforehand. Version 2 says nothing about one, so loading must
      // not clear it.
      ISpatialReference* own = NewReference();
      back2.putref_SpatialReference(own);
      own->Release();
      ASSERT_EQ(back2.Load(NewStream(v2).Get()), S_OK);
      EXPECT_EQ(back2.Awareness(), k.aware);
      ExpectSame(e, back2, k.aware);
      EXPECT_TRUE(HasReference(back2));

      // Version 1: the box alone; attributes go.
      std::vector<BYTE> v1(v3.begin(), v3.begin() + 34);
      v1[0] = 1;
      Local back1;
      // Starts with a Z range so that its loss can be seen. The 34 bytes hold only version and
      // box, and after loading them no range record may be left.
      Make(back1, {kovaAttrZ, false, true});
      ASSERT_EQ(back1.Load(NewStream(v1).Get()), S_OK);
      EXPECT_EQ(back1.MinMax(), nullptr);
      ExpectSame(e, back1, 0);
    }
  }
}

}  // namespace
