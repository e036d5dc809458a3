// The polyline and polygon shape buffer beside shapelib's: shapelib writes a .shp record for a
// geometry, the library (through COM only) reads the record's content and writes it back; the
// bytes must be shapelib's own. Where the two forms part (shapelib's Z types always carry the
// M block's place, a null record is four bytes), the test says how.
#include <shapefil.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace {

using Bytes = std::vector<BYTE>;

struct PeerGeometry {
  int shpType;
  std::vector<int> parts;
  std::vector<double> x, y, z, m;  // z, m empty: not given to shapelib
};

class ShapelibPeer : public VexaClient {
 protected:
  // The content of the one record shapelib writes for g: after the 100-byte file header and
  // the 8-byte record header.
  Bytes ShapelibRecord(const PeerGeometry& g) {
    const std::string base = (m_dir / "peer").string();
    SHPHandle h = SHPCreate(base.c_str(), g.shpType);
    EXPECT_NE(h, nullptr);
    if (!h) return {};
    std::vector<double> x = g.x, y = g.y, z = g.z, m = g.m;
    std::vector<int> parts = g.parts;
    SHPObject* o = SHPCreateObject(g.shpType, -1, static_cast<int>(parts.size()), parts.data(), nullptr,
                                   static_cast<int>(x.size()), x.data(), y.data(), z.empty() ? nullptr : z.data(),
                                   m.empty() ? nullptr : m.data());
    EXPECT_EQ(SHPWriteObject(h, -1, o), 0);
    SHPDestroyObject(o);
    SHPClose(h);
    std::ifstream in(base + ".shp", std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(file.size(), 108u);
    if (file.size() <= 108) return {};
    // The record header's length is in 16-bit words, big-endian.
    const size_t words = (size_t(file[104]) << 24) | (size_t(file[105]) << 16) | (size_t(file[106]) << 8) | file[107];
    EXPECT_EQ(file.size(), 108 + 2 * words);
    return Bytes(file.begin() + 108, file.end());
  }

  // What a new polyline or polygon writes after reading `record`.
  Bytes WrittenBack(bool polygon, Bytes record, LONG exportFlags = 0) {
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(record.size());
    EXPECT_EQ(s->ImportFromKOVAShape(&size, record.data()), S_OK);
    EXPECT_EQ(static_cast<size_t>(size), record.size());
    EXPECT_EQ(s->get_KOVAShapeSizeEx2(exportFlags, &size), S_OK);
    Bytes out(static_cast<size_t>(size));
    EXPECT_EQ(s->ExportToKOVAShapeEx2(exportFlags, &size, out.data()), S_OK);
    return out;
  }
};

// Two parts; the polygon's rings are closed, the outer one clockwise.
PeerGeometry TwoParts(int type, bool z, bool m) {
  PeerGeometry g;
  g.shpType = type;
  g.parts = {0, 5};
  g.x = {0, 0, 10, 10, 0, 2, 5, 8, 2};
  g.y = {0, 10, 10, 0, 0, 2, 8, 2, 2};
  for (size_t i = 0; i < g.x.size(); ++i) {
    if (z) g.z.push_back(0.5 * i - 1);
    if (m) g.m.push_back(i * 3.25);
  }
  return g;
}

TEST_F(ShapelibPeer, SimpleTypesReadAndWriteShapelibsBytes) {
  struct Case {
    const char* name;
    int type;
    bool polygon, z, m;
  } cases[] = {
      {"arc", SHPT_ARC, false, false, false},         {"polygon", SHPT_POLYGON, true, false, false},
      {"arc M", SHPT_ARCM, false, false, true},       {"polygon M", SHPT_POLYGONM, true, false, true},
      {"arc ZM", SHPT_ARCZ, false, true, true},       {"polygon ZM", SHPT_POLYGONZ, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes record = ShapelibRecord(TwoParts(c.type, c.z, c.m));
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0], c.type);
    EXPECT_EQ(WrittenBack(c.polygon, record), record);
  }
}

// shapelib's Z types are the ZM codes; without measures it ends the record after the Zs. The
// library reads that as Z only and writes the Z-only code with the same bytes after it.
TEST_F(ShapelibPeer, ZRecordsWithoutMeasuresReadAsZOnly) {
  for (bool polygon : {false, true}) {
    SCOPED_TRACE(polygon);
    const Bytes record = ShapelibRecord(TwoParts(polygon ? SHPT_POLYGONZ : SHPT_ARCZ, true, false));
    ASSERT_EQ(record.size(), 44 + 8 + 144 + 16 + 72u);
    Bytes expected = record;
    expected[0] = polygon ? 19 : 10;
    EXPECT_EQ(WrittenBack(polygon, record), expected);
  }
}

// A null record is the type word alone; the library reads it as an empty geometry, which
// writes the 44-byte empty form of its kind.
TEST_F(ShapelibPeer, NullRecordReadsAsEmpty) {
  const std::string base = (m_dir / "null").string();
  SHPHandle h = SHPCreate(base.c_str(), SHPT_ARC);
  ASSERT_NE(h, nullptr);
  SHPObject* o = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(SHPWriteObject(h, -1, o), 0);
  SHPDestroyObject(o);
  SHPClose(h);
  std::ifstream in(base + ".shp", std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), 112u);
  const Bytes record(file.begin() + 108, file.end());
  const Bytes out = WrittenBack(false, record);
  ASSERT_EQ(out.size(), 44u);
  EXPECT_EQ(out[0], 3);
  EXPECT_TRUE(std::isnan([&] {
    double v;
    std::memcpy(&v, &out[4], 8);
    return v;
  }()));
}

}  // namespace
