// The multipatch shape buffer beside shapelib's: shapelib's SHPT_MULTIPATCH records of a TIN,
// a strip, a fan and rings with holes read through COM with the same parts and coordinates, and
// shapelib reads the library's classic export back as the same object.
#include <shapefil.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "vexa/geometry.h"

namespace {

using Bytes = std::vector<BYTE>;

// One multipatch in the arrays SHPCreateObject takes. Each entry of starts is the index of a
// part's first point, with its type at the same place in kinds. The arrays x, y, z and m must be
// equally long, since only the length of x is passed on as the point count.
struct Patch {
  const char* name;
  std::vector<int> starts, kinds;
  std::vector<double> x, y, z, m;  // shapelib takes the Ms yet writes no M block
};

int32_t Int32At(const Bytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// The copy is needed because doubles in a shape buffer need not lie on an 8-byte boundary: with
// one part the coordinates begin at byte 52.
double DoubleAt(const Bytes& b, size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
// File codes, lengths and record numbers in a shapefile are big-endian, while the rest is
// little-endian, hence the two writers.
void PutBig32(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<BYTE>(v >> 24);
  b[at + 1] = static_cast<BYTE>(v >> 16);
  b[at + 2] = static_cast<BYTE>(v >> 8);
  b[at + 3] = static_cast<BYTE>(v);
}
void PutLittle32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

std::vector<Patch> Patches() {
  std::vector<Patch> out;
  // A TIN: four triangles, each a fan of three points.
  Patch tin{"TIN", {0, 3, 6, 9}, {1, 1, 1, 1}, {}, {}, {}, {}};
  // The triangles share no points: a corner common to two of them is listed again, which makes 12
  // points for 4 triangles.
  const double tx[] = {0, 1, 0, 1, 1, 0, 1, 2, 1, 2, 2, 1}, ty[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1};
  for (int i = 0; i < 12; ++i) {
    tin.x.push_back(tx[i]);
    tin.y.push_back(ty[i]);
    // Heights run from 0 to 5.5 with no repeats, so a Z read from the wrong place shows.
    tin.z.push_back(0.5 * i);
    tin.m.push_back(10 + i);
  }
  out.push_back(tin);
  out.push_back({"strip", {0}, {0}, {0, 0, 1, 1, 2, 2}, {0, 1, 0, 1, 0, 1}, {1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5}});
  out.push_back({"fan", {0}, {1}, {0, 1, 1, 0, -1}, {0, 0, 1, 1, 1}, {5, 5, 5, 5, 5}, {1, 1, 1, 1, 1}});
  // Outer ring with a hole, then a first ring with a ring inside it.
  out.push_back({"rings with holes",
                 {0, 5, 10, 15},
                 {2, 3, 4, 5},
                 {0, 0, 10, 10, 0, 2, 8, 8, 2, 2, 20, 20, 30, 30, 20, 22, 28, 28, 22, 22},
                 {0, 10, 10, 0, 0, 2, 2, 8, 8, 2, 0, 10, 10, 0, 0, 2, 2, 8, 8, 2},
                 {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4},
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}});
  return out;
}

class ShapelibMultiPatchPeer : public VexaClient {
 protected:
  // Both directions use this one path. A test must take shapelib's record into memory before
  // WriteFile overwrites the file, and the next patch overwrites it again.
  std::string Base() const { return (m_dir / "patch").string(); }

  // The content of the one record shapelib writes for p.
  Bytes ShapelibRecord(Patch p) {
    SHPHandle h = SHPCreate(Base().c_str(), SHPT_MULTIPATCH);
    EXPECT_NE(h, nullptr);
    if (!h) return {};
    SHPObject* o = SHPCreateObject(SHPT_MULTIPATCH, -1, static_cast<int>(p.starts.size()), p.starts.data(),
                                   p.kinds.data(), static_cast<int>(p.x.size()), p.x.data(), p.y.data(), p.z.data(),
                                   p.m.data());
    // The id -1 appends, and the call returns the index of the new record, which is 0 in a new
    // file.
    EXPECT_EQ(SHPWriteObject(h, -1, o), 0);
    SHPDestroyObject(o);
    // Closing completes the file on disk, so it has to come before the file is read back.
    SHPClose(h);
    std::ifstream in(Base() + ".shp", std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(file.size(), 108u);
    // The 100-byte file header and the 8-byte record header are cut off. As there is only one
    // record, all that follows is its content.
    return file.size() > 108 ? Bytes(file.begin() + 108, file.end()) : Bytes{};
  }

  // Writes `record` as the one record of a multipatch file, with its index, for shapelib to read.
  void WriteFile(const Bytes& record) {
    Bytes header(100, 0);
    PutBig32(header, 0, 9994);
    PutLittle32(header, 28, 1000);
    PutLittle32(header, 32, SHPT_MULTIPATCH);
    // The box follows the record's 4-byte type, so the record must hold at least 36 bytes. The
    // header's Z and M ranges stay zero.
    std::memcpy(header.data() + 36, record.data() + 4, 32);  // the XY envelope
    Bytes shp = header, shx = header;
    // Shapefile lengths count 16-bit words: a record of 212 bytes gives (100 + 8 + 212) / 2 = 160
    // here and 106 in its record header. The index file holds one 8-byte entry, so its length is
    // 54.
    PutBig32(shp, 24, static_cast<uint32_t>((100 + 8 + record.size()) / 2));
    PutBig32(shx, 24, (100 + 8) / 2);
    Bytes recordHeader(8, 0);
    // Record numbers in the file start at 1, although SHPReadObject counts from 0.
    PutBig32(recordHeader, 0, 1);
    PutBig32(recordHeader, 4, static_cast<uint32_t>(record.size() / 2));
    shp.insert(shp.end(), recordHeader.begin(), recordHeader.end());
    shp.insert(shp.end(), record.begin(), record.end());
    Bytes index(8, 0);
    // The entry's offset is in words too: 50 words are the 100 bytes before the record header.
    PutBig32(index, 0, 50);
    PutBig32(index, 4, static_cast<uint32_t>(record.size() / 2));
    shx.insert(shx.end(), index.begin(), index.end());
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete when SHPOpen comes to read them.
    std::ofstream(Base() + ".shp", std::ios::binary).write(reinterpret_cast<const char*>(shp.data()), shp.size());
    std::ofstream(Base() + ".shx", std::ios::binary).write(reinterpret_cast<const char*>(shx.data()), shx.size());
  }

  ComPtr<IKOVAShape2> Read(Bytes record) {
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    LONG n = static_cast<LONG>(record.size());
    EXPECT_EQ(mp->ImportFromKOVAShape(&n, record.data()), S_OK);
    return mp;
  }

  // Asks for the size first, then exports into a buffer of that size and cuts it to the length the
  // export reports.
  static Bytes Export(IKOVAShape2* mp, LONG flags) {
    LONG n = 0;
    EXPECT_EQ(mp->get_KOVAShapeSizeEx2(flags, &n), S_OK);
    Bytes out(static_cast<size_t>(n));
    EXPECT_EQ(mp->ExportToKOVAShapeEx2(flags, &n, out.data()), S_OK);
    out.resize(static_cast<size_t>(n));
    return out;
  }
};

TEST_F(ShapelibMultiPatchPeer, ShapelibRecordsReadWithTheirPartsAndCoordinates) {
  for (const Patch& p : Patches()) {
    SCOPED_TRACE(p.name);
    ComPtr<IKOVAShape2> mp = Read(ShapelibRecord(p));
    const Bytes current = Export(mp.Get(), kovaShapeExportMultiPatchOwn);
    // The fixed head is 44 bytes: type, box, part count at 36 and point count at 40. Without it
    // the reads below would leave the buffer.
    ASSERT_GE(current.size(), 44u);
    // shapelib's multipatch records end after the Zs: the record length tells there is no M.
    EXPECT_EQ(static_cast<uint32_t>(Int32At(current, 0)), 0x80000036u);
    const size_t P = p.starts.size(), N = p.x.size();
    // Both counts are asserted, not just expected, because the loops and offsets below rest on
    // them.
    ASSERT_EQ(Int32At(current, 36), static_cast<int32_t>(P));
    ASSERT_EQ(Int32At(current, 40), static_cast<int32_t>(N));
    for (size_t i = 0; i < P; ++i) {
      EXPECT_EQ(Int32At(current, 44 + 4 * i), p.starts[i]) << i;
      // The low four bits carry the part's kind; the mask leaves any higher bits out of the
      // comparison.
      EXPECT_EQ(Int32At(current, 44 + 4 * (P + i)) & 0xF, p.kinds[i]) << i;
    }
    // Starts and kinds take 4 bytes each per part, then come the XY pairs and a 16-byte Z range
    // before the Zs. For the rings, with 4 parts and 20 points, xy is 76 and zs is 76 + 320 + 16 =
    // 412.
    const size_t xy = 44 + 8 * P, zs = xy + 16 * N + 16;
    for (size_t i = 0; i < N; ++i) {
      EXPECT_EQ(DoubleAt(current, xy + 16 * i), p.x[i]) << i;
      EXPECT_EQ(DoubleAt(current, xy + 16 * i + 8), p.y[i]) << i;
      EXPECT_EQ(DoubleAt(current, zs + 8 * i), p.z[i]) << i;
    }
  }
}

TEST_F(ShapelibMultiPatchPeer, ShapelibReadsTheClassicExportBack) {
  for (const Patch& p : Patches()) {
    SCOPED_TRACE(p.name);
    ComPtr<IKOVAShape2> mp = Read(ShapelibRecord(p));
    // The classic form.
    const Bytes classic = Export(mp.Get(), kovaShapeExportStripIDs | kovaShapeExportStripTextures |
                                               kovaShapeExportStripNormals | kovaShapeExportStripMaterials);
    // Checked before the file is written, because WriteFile puts the multipatch type in the file
    // header whatever the record holds.
    ASSERT_EQ(Int32At(classic, 0), SHPT_MULTIPATCH);
    WriteFile(classic);
    SHPHandle h = SHPOpen(Base().c_str(), "rb");
    ASSERT_NE(h, nullptr);
    SHPObject* o = SHPReadObject(h, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nSHPType, SHPT_MULTIPATCH);
    // A wrong count has to stop the test here, since the loops run to shapelib's counts and index
    // the patch's arrays.
    ASSERT_EQ(o->nParts, static_cast<int>(p.starts.size()));
    ASSERT_EQ(o->nVertices, static_cast<int>(p.x.size()));
    for (int i = 0; i < o->nParts; ++i) {
      EXPECT_EQ(o->panPartStart[i], p.starts[i]) << i;
      EXPECT_EQ(o->panPartType[i], p.kinds[i]) << i;
    }
    for (int i = 0; i < o->nVertices; ++i) {
      EXPECT_EQ(o->padfX[i], p.x[i]) << i;
      EXPECT_EQ(o->padfY[i], p.y[i]) << i;
      EXPECT_EQ(o->padfZ[i], p.z[i]) << i;
    }
    SHPDestroyObject(o);
    SHPClose(h);
  }
}

// Ms the library writes in the classic form are the ones shapelib reads.
TEST_F(ShapelibMultiPatchPeer, ShapelibReadsTheClassicMs) {
  vxtest::MultiPatchLayout layout = vxtest::ThreeParts();
  // Must be set before CurrentForm builds the buffer, or the Ms would not be in it.
  layout.ms = true;
  ComPtr<IKOVAShape2> mp = Read(vxtest::CurrentForm(layout));
  WriteFile(Export(mp.Get(), kovaShapeExportStripIDs | kovaShapeExportStripTextures | kovaShapeExportStripNormals |
                                 kovaShapeExportStripMaterials));
  SHPHandle h = SHPOpen(Base().c_str(), "rb");
  ASSERT_NE(h, nullptr);
  SHPObject* o = SHPReadObject(h, 0);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->nVertices, layout.Points());
  EXPECT_TRUE(o->bMeasureIsUsed);
  for (int i = 0; i < o->nVertices; ++i) {
    // The coordinates lie flat, three to a point, so the Z of point 2 is at index 8.
    EXPECT_EQ(o->padfZ[i], layout.xyz[3 * i + 2]) << i;
    EXPECT_EQ(o->padfM[i], 0.5 + i) << i;
  }
  SHPDestroyObject(o);
  SHPClose(h);
}

}  // namespace
