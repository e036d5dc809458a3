// Shapefile records that GDAL and shapelib wrote (tests/support/PeerShapeRecords.h) read by the
// point, multipoint and envelope through COM: the coordinates, awareness and emptiness the peer
// was given, and our own form of what was read beside the peer's bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/PeerShapeRecords.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"

namespace {

using Bytes = std::vector<BYTE>;
using namespace vxtest;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Kind { Point, Multipoint, Envelope };

// How our export of the geometry read compares with the peer's record.
enum class Ours {
  Same,       // byte for byte
  TypeWord,   // the same but for the type word: a Z record without M is our Z-only type
  RingStart,  // the same but for the ring's points: ours starts at the lower left corner
  OwnForm,    // a form we do not write for the class (the null shape, a point form read as a
              // multipoint): ours is the class's full form, empty or not
};

// A point's values (aligned, unlike the packed _WKSPointVA).
struct XYZM {
  double x, y, z, m;
};

// What the peer was given: the points (x, y, z, m) of a point or multipoint, or the lower and
// upper corners (x, y, z, m) of a box, with the awareness the record carries.
struct Case {
  const char* name;
  Kind kind;
  Bytes record;
  LONG aware;  // Z 128, M 64
  std::vector<XYZM> values;
  Ours ours;
  uint32_t ourType;  // the type word of our export
};

template <size_t N>
Bytes R(const unsigned char (&b)[N]) {
  return Bytes(b, b + N);
}

XYZM P(double x, double y, double z = kNaN, double m = kNaN) { return {x, y, z, m}; }

const LONG Z = kovaAttrZ, M = kovaAttrM;

const std::vector<XYZM> kThree = {P(1, 2), P(-3.5, 4), P(0.25, -8)};
const std::vector<XYZM> kThreeZ = {P(1, 2, 5), P(-3.5, 4, 6), P(0.25, -8, -1)};
const std::vector<XYZM> kThreeM = {P(1, 2, kNaN, 7), P(-3.5, 4, kNaN, 8), P(0.25, -8, kNaN, 9)};
const std::vector<XYZM> kThreeZM = {P(1, 2, 5, 7), P(-3.5, 4, 6, 8), P(0.25, -8, -1, 9)};
const std::vector<XYZM> kBox = {P(-1.5, 2, 5, 7), P(3, 4.25, 6, 8)};

const Case kCases[] = {
    {"GDAL point", Kind::Point, R(kGdalPoint), 0, {P(1.5, -2.25)}, Ours::Same, 1},
    {"GDAL point Z (type 11 without M)", Kind::Point, R(kGdalPointZ), Z, {P(1.5, -2.25, 3)}, Ours::TypeWord, 9},
    {"GDAL point M", Kind::Point, R(kGdalPointM), M, {P(1.5, -2.25, kNaN, 4)}, Ours::Same, 21},
    {"GDAL point ZM", Kind::Point, R(kGdalPointZM), Z | M, {P(1.5, -2.25, 3, 4)}, Ours::Same, 11},
    {"GDAL null point", Kind::Point, R(kGdalPointNull), 0, {}, Ours::OwnForm, 1},
    {"GDAL POINT EMPTY", Kind::Point, R(kGdalPointEmpty), 0, {}, Ours::OwnForm, 1},
    {"GDAL multipoint", Kind::Multipoint, R(kGdalMultipoint), 0, kThree, Ours::Same, 8},
    {"GDAL multipoint Z (type 18 without M)", Kind::Multipoint, R(kGdalMultipointZ), Z, kThreeZ, Ours::TypeWord, 20},
    {"GDAL multipoint M", Kind::Multipoint, R(kGdalMultipointM), M, kThreeM, Ours::Same, 28},
    {"GDAL multipoint ZM", Kind::Multipoint, R(kGdalMultipointZM), Z | M, kThreeZM, Ours::Same, 18},
    {"GDAL MULTIPOINT EMPTY", Kind::Multipoint, R(kGdalMultipointEmpty), 0, {}, Ours::OwnForm, 8},
    {"GDAL point read as a multipoint", Kind::Multipoint, R(kGdalPointZM), Z | M, {P(1.5, -2.25, 3, 4)},
     Ours::OwnForm, 18},
    {"GDAL box", Kind::Envelope, R(kGdalBox), 0, kBox, Ours::Same, 5},
    {"GDAL box Z (type 15 without M)", Kind::Envelope, R(kGdalBoxZ), Z, kBox, Ours::TypeWord, 19},
    {"GDAL box M", Kind::Envelope, R(kGdalBoxM), M, kBox, Ours::Same, 25},
    {"GDAL box ZM", Kind::Envelope, R(kGdalBoxZM), Z | M, kBox, Ours::Same, 15},
    {"GDAL box given counter-clockwise", Kind::Envelope, R(kGdalBoxCounterClockwise), 0, kBox, Ours::RingStart, 5},
    {"GDAL POLYGON EMPTY", Kind::Envelope, R(kGdalBoxEmpty), 0, {}, Ours::OwnForm, 5},
    {"shapelib counter-clockwise box", Kind::Envelope, R(kShapelibBoxCounterClockwise), 0, kBox, Ours::RingStart, 5},
    {"shapelib counter-clockwise box ZM", Kind::Envelope, R(kShapelibBoxZMCounterClockwise), Z | M, kBox,
     Ours::RingStart, 15},
};

class PeerRecordsClient : public VexaClient {
 protected:
  ComPtr<IUnknown> NewOf(Kind kind) {
    switch (kind) {
      case Kind::Point: return New<IUnknown>(CLSID_Point);
      case Kind::Multipoint: return New<IUnknown>(CLSID_Multipoint);
      case Kind::Envelope: return New<IUnknown>(CLSID_Envelope);
    }
    return {};
  }

  // Imports the record; the bytes read come back.
  static LONG Import(IUnknown* g, Bytes record) {
    LONG n = static_cast<LONG>(record.size());
    EXPECT_EQ(As<IKOVAShape2>(g)->ImportFromKOVAShape(&n, record.data()), S_OK) << TakeErrorText().c_str();
    return n;
  }

  static Bytes Export(IUnknown* g) {
    ComPtr<IKOVAShape2> s = As<IKOVAShape2>(g);
    LONG n = 0;
    EXPECT_EQ(s->get_KOVAShapeSize(&n), S_OK);
    Bytes b(static_cast<size_t>(n));
    EXPECT_EQ(s->ExportToKOVAShape(&n, b.data()), S_OK);
    b.resize(static_cast<size_t>(n));
    return b;
  }

  static LONG Awareness(IUnknown* g) {
    VARIANT_BOOL z = VARIANT_FALSE, m = VARIANT_FALSE;
    As<IZAware>(g)->get_ZAware(&z);
    As<IMAware>(g)->get_MAware(&m);
    return (z ? Z : 0) | (m ? M : 0);
  }

  // The geometry's values in the table's terms; none for an empty geometry.
  static std::vector<XYZM> Values(Kind kind, IUnknown* g) {
    std::vector<XYZM> out;
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_TRUE(SUCCEEDED(As<IGeometry>(g)->get_IsEmpty(&empty)));
    if (empty) return out;
    if (kind == Kind::Point) {
      ComPtr<IPoint> p = As<IPoint>(g);
      XYZM v = P(0, 0);
      p->QueryCoords(&v.x, &v.y);
      p->get_Z(&v.z);
      p->get_M(&v.m);
      out.push_back(v);
    } else if (kind == Kind::Multipoint) {
      ComPtr<IPointCollection5> mp = As<IPointCollection5>(g);
      LONG n = 0;
      mp->get_PointCount(&n);
      std::vector<_WKSPointVA> va(static_cast<size_t>(n));
      if (n) {
        EXPECT_EQ(mp->QueryWKSPointVA(0, n, va.data()), S_OK);
      }
      for (const _WKSPointVA& v : va) out.push_back(P(v.m_x, v.m_y, v.m_z, v.m_m));
    } else {
      ComPtr<IEnvelope> e = As<IEnvelope>(g);
      XYZM lo = P(0, 0), hi = P(0, 0);
      e->QueryCoords(&lo.x, &lo.y, &hi.x, &hi.y);
      e->get_ZMin(&lo.z);
      e->get_ZMax(&hi.z);
      e->get_MMin(&lo.m);
      e->get_MMax(&hi.m);
      out = {lo, hi};
    }
    return out;
  }

  // The values and awareness are what the peer was given; Z and M count only where aware.
  static void ExpectAsGiven(const Case& c, IUnknown* g) {
    EXPECT_EQ(Awareness(g), c.aware);
    const std::vector<XYZM> got = Values(c.kind, g);
    ASSERT_EQ(got.size(), c.values.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].x, c.values[i].x);
      EXPECT_EQ(got[i].y, c.values[i].y);
      if (c.aware & Z) {
        EXPECT_EQ(got[i].z, c.values[i].z);
      }
      if (c.aware & M) {
        EXPECT_EQ(got[i].m, c.values[i].m);
      }
    }
  }
};

TEST_F(PeerRecordsClient, PeersRecordsReadAsGivenAndWriteBackAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> g = NewOf(c.kind);
    ASSERT_TRUE(g);
    // The whole record is read.
    EXPECT_EQ(Import(g.Get(), c.record), static_cast<LONG>(c.record.size()));
    ExpectAsGiven(c, g.Get());

    const Bytes ours = Export(g.Get());
    ASSERT_GE(ours.size(), 4u);
    uint32_t type = 0;
    std::memcpy(&type, ours.data(), 4);
    EXPECT_EQ(type, c.ourType);
    switch (c.ours) {
      case Ours::Same:
        EXPECT_EQ(ours, c.record);
        break;
      case Ours::TypeWord:
        ASSERT_EQ(ours.size(), c.record.size());
        EXPECT_TRUE(std::equal(ours.begin() + 4, ours.end(), c.record.begin() + 4));
        break;
      case Ours::RingStart: {
        // The ring's 80 bytes at 48; header, counts and the Z and M blocks are the peer's.
        ASSERT_EQ(ours.size(), c.record.size());
        Bytes a = ours, b = c.record;
        std::fill(a.begin() + 48, a.begin() + 128, 0);
        std::fill(b.begin() + 48, b.begin() + 128, 0);
        EXPECT_EQ(a, b);
        EXPECT_NE(ours, c.record);
        break;
      }
      case Ours::OwnForm:
        EXPECT_NE(ours, c.record);
        break;
    }
    // Whatever the bytes, ours read back are the geometry the peer was given.
    ComPtr<IUnknown> back = NewOf(c.kind);
    EXPECT_EQ(Import(back.Get(), ours), static_cast<LONG>(ours.size()));
    ExpectAsGiven(c, back.Get());
  }
}

// A record cut inside its points is refused with an error record and leaves the geometry as
// it was.
TEST_F(PeerRecordsClient, PeersRecordsCutShortAreRefusedAndChangeNothing) {
  for (const Case& c : kCases) {
    if (c.values.empty()) continue;
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> g = NewOf(c.kind);
    ASSERT_TRUE(g);
    Import(g.Get(), c.record);
    const Bytes before = Export(g.Get());
    // Cut into the XY part of the record's form, where no reader can stop.
    const BYTE type = c.record[0];
    const size_t cut = type == 5 || type == 15 || type == 25 ? 100 : type == 8 || type == 18 || type == 28 ? 60 : 19;
    ASSERT_LT(cut, c.record.size());
    Bytes shortRecord(c.record.begin(), c.record.begin() + static_cast<long>(cut));
    LONG n = static_cast<LONG>(shortRecord.size());
    EXPECT_EQ(As<IKOVAShape2>(g)->ImportFromKOVAShape(&n, shortRecord.data()), E_INVALIDARG);
    EXPECT_NE(TakeErrorText(), L"");
    EXPECT_EQ(Export(g.Get()), before);
  }
}

// A Z record with M that ends inside its M part is the peer's Z record without M: the length
// tells, and the geometry read has Z and no M.
TEST_F(PeerRecordsClient, ZRecordsCutInTheirMPartReadAsZOnly) {
  const struct {
    const char* name;
    Kind kind;
    Bytes record;
    LONG zOnlySize;
  } cases[] = {
      {"point", Kind::Point, R(kGdalPointZM), 28},
      {"multipoint", Kind::Multipoint, R(kGdalMultipointZM), 128},
      {"box", Kind::Envelope, R(kGdalBoxZM), 184},
  };
  for (const auto& c : cases) {
    const LONG whole = static_cast<LONG>(c.record.size());
    for (LONG cut : {c.zOnlySize, (c.zOnlySize + whole) / 2, whole - 1}) {
      SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(cut) + " bytes");
      ComPtr<IUnknown> g = NewOf(c.kind);
      ASSERT_TRUE(g);
      Bytes record(c.record.begin(), c.record.begin() + cut);
      EXPECT_EQ(Import(g.Get(), record), c.zOnlySize);
      EXPECT_EQ(Awareness(g.Get()), Z);
    }
  }
}

}  // namespace
