// The texture settings singleton and the compression component as a client meets them: ranges
// and refusals with their records, one settings object per thread, packing within capacities,
// and texture codes that round trip or fail without writing past the caller's memory.
#include <cmath>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/patches.h"

namespace {

// Drives the settings object and the compression object purely through their COM interfaces and
// checks both the result codes and the state left after each call. The settings tests rely on
// creation giving back the calling thread's one object, so a value put through one pointer is seen
// through another. The packing and texture tests use lengths as capacity going in and as size
// coming out. Destination buffers are filled with 0xEE and made one byte longer than the room the
// call is told of, so a write past the room shows in the last byte.
class TextureComponentsClient : public VexaClient {};

TEST_F(TextureComponentsClient, SettingsStartAtTheirDefaultsAndRefuseFactorsOutOfRange) {
  ComPtr<ITexturePersistenceProperties> s = CoNew<ITexturePersistenceProperties>(CLSID_TexturePersistenceProperties);
  ASSERT_TRUE(s);
  // 5 is neither VARIANT_FALSE (0) nor VARIANT_TRUE (-1), so reading 0 afterwards proves the
  // getter wrote it.
  VARIANT_BOOL save = 5;
  double factor = 0;
  EXPECT_EQ(S_OK, s->get_SaveScaledTextures(&save));
  EXPECT_EQ(VARIANT_FALSE, save);
  EXPECT_EQ(S_OK, s->get_TextureScaleFactor(&factor));
  EXPECT_EQ(1.0, factor);
  // Both ends of the range 1 to 10 are accepted. NaN needs its own case because it compares false
  // with everything: a test of the form "below 1 or above 10" would let it in.
  struct Case {
    double factor;
    HRESULT expected;
  } cases[] = {{1.0, S_OK}, {10.0, S_OK}, {0.999, E_INVALIDARG}, {10.001, E_INVALIDARG},
               {std::nan(""), E_INVALIDARG}, {-HUGE_VAL, E_INVALIDARG}, {4.5, S_OK}};
  // The last accepted factor. After 10.0 goes in, the four refused values must each leave 10.0
  // readable, and the closing 4.5 shows that a refusal does not block later changes.
  double kept = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(c.expected, s->put_TextureScaleFactor(c.factor));
    if (c.expected == S_OK) {
      kept = c.factor;
    } else {
      ErrorRecordTaken r = TakeErrorRecord();
      EXPECT_TRUE(IsEqualGUID(IID_ITexturePersistenceProperties, r.iid));
      EXPECT_FALSE(r.description.empty());
    }
    EXPECT_EQ(S_OK, s->get_TextureScaleFactor(&factor));
    EXPECT_EQ(kept, factor);
  }
  // Stored as given, not normalised.
  EXPECT_EQ(S_OK, s->put_SaveScaledTextures(1));
  EXPECT_EQ(S_OK, s->get_SaveScaledTextures(&save));
  // VARIANT_TRUE is -1, so a setter that normalised its input would give -1 here instead of 1.
  EXPECT_EQ(1, save);
  EXPECT_EQ(E_POINTER, s->get_SaveScaledTextures(nullptr));
  EXPECT_EQ(E_POINTER, s->get_TextureScaleFactor(nullptr));
}

TEST_F(TextureComponentsClient, SettingsAreOnePerThread) {
  ComPtr<ITexturePersistenceProperties> a = CoNew<ITexturePersistenceProperties>(CLSID_TexturePersistenceProperties);
  ComPtr<ITexturePersistenceProperties> b = CoNew<ITexturePersistenceProperties>(CLSID_TexturePersistenceProperties);
  EXPECT_EQ(a.Get(), b.Get());
  ASSERT_EQ(S_OK, a->put_TextureScaleFactor(3.0));
  double other = 0;
  // The thread is joined in the same statement, so the captured local is written before it is read
  // below and outlives the lambda.
  std::thread([&] {
    CoInitializeEx(nullptr, 0);
    ComPtr<ITexturePersistenceProperties> c =
        CoNew<ITexturePersistenceProperties>(CLSID_TexturePersistenceProperties);
    c->get_TextureScaleFactor(&other);
    // Released by hand because the destructor would run only at the end of the lambda, after COM
    // has been shut down on this thread.
    c.Reset();
    CoUninitialize();
  }).join();
  // The variable began at 0 and the first thread set 3.0, so 1.0 can only be the default of a
  // separate object.
  EXPECT_EQ(1.0, other);
}

TEST_F(TextureComponentsClient, PackingKeepsWithinItsCapacities) {
  ComPtr<IZlibCompression> z = CoNew<IZlibCompression>(CLSID_Compression);
  ASSERT_TRUE(z);
  std::vector<BYTE> source(5000);
  // The bytes repeat with a period of 13, which is why 5000 of them can be expected to pack into
  // fewer than 500.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<BYTE>(i % 13);
  LONG bound = 0;
  ASSERT_EQ(S_OK, z->GetMaxCompressedSize(LONG(source.size()), &bound));
  EXPECT_GE(bound, 5000);
  std::vector<BYTE> packed(size_t(bound) + 1, 0xEE);
  LONG length = bound;
  ASSERT_EQ(S_OK, z->Compress(LONG(source.size()), source.data(), &length, packed.data()));
  EXPECT_LT(length, 500);
  std::vector<BYTE> back(source.size() + 1, 0xEE);
  LONG unpacked = LONG(source.size());
  ASSERT_EQ(S_OK, z->Uncompress(length, packed.data(), &unpacked, back.data()));
  EXPECT_EQ(LONG(source.size()), unpacked);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), back.begin()));
  EXPECT_EQ(0xEE, back[source.size()]);

  // Too little room, or damaged bytes: refused with a length of 0 and nothing past the room.
  std::vector<BYTE> small(11, 0xEE);
  LONG room = 10;
  // The same shortage has two codes: packing into 10 bytes is an invalid argument, while unpacking
  // into 10 bytes, below, is a failure.
  EXPECT_EQ(E_INVALIDARG, z->Compress(LONG(source.size()), source.data(), &room, small.data()));
  EXPECT_EQ(0, room);
  EXPECT_EQ(0xEE, small[10]);
  room = 10;
  EXPECT_EQ(E_FAIL, z->Uncompress(length, packed.data(), &room, small.data()));
  EXPECT_EQ(0, room);
  EXPECT_EQ(0xEE, small[10]);
  // The room is whole again, so the three missing packed bytes are the sole reason for the next
  // refusal.
  room = LONG(source.size());
  EXPECT_EQ(E_FAIL, z->Uncompress(length - 3, packed.data(), &room, back.data()));
  EXPECT_EQ(E_INVALIDARG, z->GetMaxCompressedSize(-1, &bound));
  EXPECT_EQ(E_INVALIDARG, z->put_Level(10));
  EXPECT_EQ(S_OK, z->put_Level(0));
}

TEST_F(TextureComponentsClient, TexturesRoundTripLosslesslyWhateverTheQuality) {
  ComPtr<IZlibCompression> z = CoNew<IZlibCompression>(CLSID_Compression);
  ComPtr<ITextureCompression> t = As<ITextureCompression>(z.Get());
  const LONG columns = 32, rows = 8, bpp = 3;
  std::vector<BYTE> pixels(size_t(columns * rows * bpp));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>((i * 7) / 5);
  std::vector<BYTE> first;
  for (LONG quality : {1, 75, 99}) {
    SCOPED_TRACE(quality);
    ASSERT_EQ(S_OK, t->PutQuality(quality));
    // The pixels take 32 * 8 * 3 = 768 bytes.
    LONG size = LONG(pixels.size()), q = 0;
    BYTE* buffer = nullptr;
    ASSERT_EQ(S_OK, t->CompressTexture(3, columns, rows, bpp, pixels.data(), &size, &buffer));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(S_OK, t->GetQuality(&q));
    EXPECT_EQ(quality, q);
    // Copied out because the component's buffer is given back at the end of each pass, while the
    // first pass's bytes are compared with those of later ones.
    std::vector<BYTE> stored(buffer, buffer + size);
    if (first.empty()) first = stored;
    EXPECT_EQ(first, stored);  // the quality changes no byte
    std::vector<BYTE> back(pixels.size() + 1, 0xEE);
    EXPECT_EQ(S_OK, t->UncompressTexture(3, columns, rows, bpp, size, buffer, LONG(pixels.size()), back.data()));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), back.begin()));
    EXPECT_EQ(0xEE, back[pixels.size()]);
    // A destination one byte short is refused.
    EXPECT_EQ(E_FAIL, t->UncompressTexture(3, columns, rows, bpp, size, buffer, LONG(pixels.size()) - 1, back.data()));
    EXPECT_EQ(S_OK, t->ReleaseBuffer(buffer));
  }
  EXPECT_EQ(E_INVALIDARG, t->PutQuality(0));
  EXPECT_EQ(E_INVALIDARG, t->PutQuality(100));
  LONG q = 0;
  t->GetQuality(&q);
  // 99 is what the loop's last pass set, so neither refused quality replaced it.
  EXPECT_EQ(99, q);

  // Raw types give the pixels back; a type we do not code is refused.
  LONG size = 0;
  BYTE* buffer = nullptr;
  ASSERT_EQ(S_OK, t->CompressTexture(2, columns, rows, bpp, pixels.data(), &size, &buffer));
  EXPECT_EQ(LONG(pixels.size()), size);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), buffer));
  t->ReleaseBuffer(buffer);
  EXPECT_EQ(E_INVALIDARG, t->CompressTexture(7, columns, rows, bpp, pixels.data(), &size, &buffer));
  // The variable still held the address released just above, so null shows that the failing call
  // cleared it and the caller has nothing stale to release.
  EXPECT_EQ(nullptr, buffer);
  // Dimensions whose pixels pass 31 bits are refused before anything is read.
  EXPECT_EQ(E_INVALIDARG, t->CompressTexture(3, 32767, 32767, 255, pixels.data(), &size, &buffer));
  EXPECT_EQ(E_INVALIDARG, t->UncompressTexture(3, -1, rows, bpp, 4, pixels.data(), 10, pixels.data()));
}

}  // namespace
