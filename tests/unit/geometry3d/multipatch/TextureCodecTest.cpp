// The texture codec and the box filter on plain bytes: lossless round trips, raw and undecoded
// types, outputs bounded by their capacity, and scaling against hand-computed box means.
#include "geometry3d/multipatch/TextureCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace TC = KOVA::TextureCodec;

// The standard fixes the sequence mt19937 yields for a seed, so a given n and seed produce the
// same bytes on every run and a failure can be repeated. Each byte is the low eight bits of one
// draw.
std::vector<uint8_t> Noise(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(g());
  return v;
}

TEST(TextureCodec, LosslessAndRawTypesRoundTrip) {
  struct Case {
    const char* what;
    int32_t type;
    std::vector<uint8_t> pixels;
    // Set only where the pixels repeat enough to compress; random bytes give deflate nothing to
    // remove, so no size is demanded of them.
    bool shrinks;
  } cases[] = {
      {"flat deflated", 3, std::vector<uint8_t>(3 * 64 * 64, 200), true},
      {"noise deflated", 3, Noise(4 * 17 * 9, 7), false},
      {"raw, first revision", 1, Noise(12, 1), false},
      {"raw", 2, Noise(12, 2), false},
      {"empty", 3, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> stored;
    ASSERT_EQ(S_OK, TC::Encode(c.type, c.pixels.data(), c.pixels.size(), stored));
    // Types 1 and 2 are stored byte for byte; only type 3 goes through the compressor.
    if (c.type != 3) {
      EXPECT_EQ(c.pixels, stored);
    }
    if (c.shrinks) {
      // 12288 equal bytes must end up below 614.
      EXPECT_LT(stored.size(), c.pixels.size() / 20);
    }
    // The eight spare bytes are included in the capacity passed to Decode, so only the pixel count
    // can stop it before the 0xAB marker. For the empty case the marker is back[0].
    std::vector<uint8_t> back(c.pixels.size() + 8, 0xAB);
    ASSERT_EQ(S_OK, TC::Decode(c.type, stored.data(), stored.size(), c.pixels.size(), back.data(), back.size()));
    EXPECT_TRUE(std::equal(c.pixels.begin(), c.pixels.end(), back.begin()));
    // Nothing written past the pixels.
    EXPECT_EQ(0xAB, back[c.pixels.size()]);
  }
}

TEST(TextureCodec, DecodingFailsRatherThanReadOrWriteTooFar) {
  std::vector<uint8_t> pixels(300, 9), stored;
  ASSERT_EQ(S_OK, TC::Encode(3, pixels.data(), pixels.size(), stored));
  // Larger than or equal to each capacity below, so a decoder that respects its capacity stays
  // inside this buffer even when it fails late.
  std::vector<uint8_t> out(400);
  struct Case {
    const char* what;
    int32_t type;
    std::vector<uint8_t> bytes;
    // raw is the pixel size the caller expects, capacity the room it claims. The stream really
    // holds 300 bytes, so 299 and 301 put the expectation one off on either side.
    size_t raw, capacity;
  } cases[] = {
      {"capacity below the pixels", 3, stored, 300, 299},
      {"the stream holds more than the pixels", 3, stored, 299, 300},
      {"the stream ends before the pixels", 3, stored, 301, 400},
      {"truncated stream", 3, {stored.begin(), stored.end() - 2}, 300, 300},
      {"damaged stream", 3, {0x12, 0x34, 0x56, 0x78}, 300, 300},
      {"raw shorter than its pixels", 2, std::vector<uint8_t>(299), 300, 300},
      {"a type we do not decode", 5, stored, 300, 300},
      {"type zero", 0, stored, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(E_FAIL, TC::Decode(c.type, c.bytes.data(), c.bytes.size(), c.raw, out.data(), c.capacity));
  }
  // Encode reports an unsupported type as a bad argument, while Decode above answers E_FAIL for
  // one.
  EXPECT_EQ(E_INVALIDARG, TC::Encode(4, pixels.data(), pixels.size(), stored));
}

TEST(TextureCodec, BoxFilterAveragesEachBox) {
  // 4 x 2 pixels of two channels; factor 2 makes 2 x 1, each the rounded mean of a 2 x 2 box.
  const std::vector<uint8_t> pixels = {0, 100, 10, 100, 20, 0, 31, 0,  //
                                       2, 100, 12, 101, 40, 0, 50, 1};
  int nc = 0, nr = 0;
  std::vector<uint8_t> out;
  ASSERT_EQ(S_OK, TC::Scale(4, 2, 2, pixels.data(), pixels.size(), 2.0, &nc, &nr, out));
  EXPECT_EQ(2, nc);
  EXPECT_EQ(1, nr);
  // The right box gives (20+31+40+50)/4 = 35.25, so 35, and (0+0+0+1)/4, so 0.
  EXPECT_EQ((std::vector<uint8_t>{6, 100, 35, 0}), out);  // (0+10+2+12)/4, (100+100+100+101)/4 rounded

  // Factor 1 keeps every pixel; uneven boxes still cover the whole texture.
  std::vector<uint8_t> noise = Noise(5 * 3 * 3, 4);
  ASSERT_EQ(S_OK, TC::Scale(5, 3, 3, noise.data(), noise.size(), 1.0, &nc, &nr, out));
  EXPECT_EQ(5, nc);
  EXPECT_EQ(3, nr);
  // out still held the previous result, so this equality also requires Scale to replace the
  // contents, not append to them.
  EXPECT_EQ(noise, out);
  std::vector<uint8_t> flat(5 * 3, 77);
  ASSERT_EQ(S_OK, TC::Scale(5, 3, 1, flat.data(), flat.size(), 2.5, &nc, &nr, out));
  // 5 / 2.5 is 2 columns and 3 / 2.5 = 1.2 becomes 1 row.
  EXPECT_EQ(2, nc);
  EXPECT_EQ(1, nr);
  EXPECT_EQ((std::vector<uint8_t>{77, 77}), out);
  // Never below one pixel.
  ASSERT_EQ(S_OK, TC::Scale(5, 3, 1, flat.data(), flat.size(), 10.0, &nc, &nr, out));
  // 5 / 10 and 3 / 10 are both under one pixel and are raised to 1.
  EXPECT_EQ(1, nc);
  EXPECT_EQ(1, nr);
  EXPECT_EQ(77, out[0]);
}

TEST(TextureCodec, ScalingRefusesBadFactorsAndShortPixels) {
  std::vector<uint8_t> px(16, 1), out;
  int nc = -1, nr = -1;
  // NaN compares false with everything, so a plain "less than 1" test would let it through.
  for (double f : {std::nan(""), std::numeric_limits<double>::infinity(), 0.5, 0.0, -2.0}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(E_INVALIDARG, TC::Scale(4, 4, 1, px.data(), px.size(), f, &nc, &nr, out));
  }
  // Two channels of 4 x 4 need 32 bytes and only 16 are given.
  EXPECT_EQ(E_INVALIDARG, TC::Scale(4, 4, 2, px.data(), px.size(), 2.0, &nc, &nr, out));
  EXPECT_EQ(E_INVALIDARG, TC::Scale(-4, 4, 1, px.data(), px.size(), 2.0, &nc, &nr, out));
  // The sizes keep their starting value through all the refusals.
  EXPECT_EQ(-1, nc);
}

}  // namespace
