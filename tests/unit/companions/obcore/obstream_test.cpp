/*
 * Checks the byte-level stream helpers: what ObStreamWrite puts on the wire for each element type,
 * what ObStreamRead makes of it, and which status and byte count come back when a stream or an
 * argument is bad. Most type checks go through ExpectWireForm, which writes, compares the raw
 * bytes and reads back from the same stream. Memory streams serve the normal cases, while
 * FakeStream serves those where a stream fails, takes too few bytes or lacks the version
 * interface. The last tests cover the document version held by a stream and the table lookup that
 * turns a version into a save version.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "obcore/obcore.h"
#include "support/TestStreams.h"

using vxtest::Contents;
using vxtest::FakeStream;
using vxtest::MemoryStream;
using vxtest::Rewind;
using Bytes = std::vector<uint8_t>;

namespace {

template <class T>
void ExpectWireForm(const std::vector<T>& values, const Bytes& wire) {
  // Counts passed to the stream helpers are bytes, not elements: two shorts make 4, two doubles
  // 16.
  auto stream = MemoryStream();
  ULONG bytes = static_cast<ULONG>(values.size() * sizeof(T));
  ULONG done = 0;
  ASSERT_EQ(ObStreamWrite(stream.get(), values.data(), bytes, &done), S_OK);
  EXPECT_EQ(done, bytes);
  EXPECT_EQ(Contents(stream.get()), wire);

  std::vector<T> back(values.size());
  done = 0;
  // No Rewind stands between the write and this read, so the read relies on Contents leaving the
  // stream at its start.
  ASSERT_EQ(ObStreamRead(stream.get(), back.data(), bytes, &done), S_OK);
  EXPECT_EQ(done, bytes);
  // Bytes are compared, so T needs no equality operator and a double must come back bit for bit.
  EXPECT_EQ(std::memcmp(back.data(), values.data(), bytes), 0);
}

}  // namespace

TEST(ObStream, EachElementTypeHasItsLittleEndianWireForm) {
  {
    SCOPED_TRACE("short");
    ExpectWireForm<short>({-2, 0x1234}, {0xFE, 0xFF, 0x34, 0x12});
  }
  {
    SCOPED_TRACE("LONG");
    // Two values fill exactly eight bytes, which holds LONG to four bytes even on platforms where
    // long has eight.
    ExpectWireForm<LONG>({0x01020304, -1}, {0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
  }
  {
    SCOPED_TRACE("ULONG");
    ExpectWireForm<ULONG>({0xDEADBEEFu}, {0xEF, 0xBE, 0xAD, 0xDE});
  }
  {
    SCOPED_TRACE("double");
    // 1.0 is 0x3FF0000000000000 and -2.5 is 0xC004000000000000, stored lowest byte first, so the
    // sign and exponent come last.
    ExpectWireForm<double>({1.0, -2.5}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0});
  }
  {
    SCOPED_TRACE("char");
    ExpectWireForm<char>({'A', '\x80'}, {0x41, 0x80});
  }
  {
    SCOPED_TRACE("unsigned char");
    ExpectWireForm<unsigned char>({0x00, 0xFF}, {0x00, 0xFF});
  }
  {
    SCOPED_TRACE("bool");
    // std::vector<bool> holds no bool array: checked by hand.
    auto stream = MemoryStream();
    bool flags[2] = {true, false};
    ASSERT_EQ(ObStreamWrite(stream.get(), flags, 2, nullptr), S_OK);
    EXPECT_EQ(Contents(stream.get()), (Bytes{0x01, 0x00}));
    // The target starts with the opposite values, so a read that stored nothing would fail both
    // checks.
    bool back[2] = {false, true};
    ASSERT_EQ(ObStreamRead(stream.get(), back, 2, nullptr), S_OK);
    EXPECT_TRUE(back[0]);
    EXPECT_FALSE(back[1]);
  }
  {
    SCOPED_TRACE("wchar_t");
    // U+1F600 needs more than 16 bits; its four-byte form shows that a wchar_t travels as one
    // 32-bit unit and not as a surrogate pair.
    ExpectWireForm<wchar_t>({L'A', static_cast<wchar_t>(0x1F600)}, {0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00});
  }
  {
    SCOPED_TRACE("GUID");
    const GUID g = {0x01020304, 0x0506, 0x0708, {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}};
    // The first three fields are each stored low byte first, the last eight bytes in array order.
    // Dumping the 16 bytes as one number would give a different sequence.
    ExpectWireForm<GUID>({g}, {0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                               0x0E, 0x0F, 0x10});
  }
}

TEST(ObStream, ValueHelpersRoundTripSpecialDoubles) {
  auto stream = MemoryStream();
  const double values[] = {c_WKSNaN, -0.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::denorm_min()};
  for (double v : values) ASSERT_EQ(ObStreamWriteValue(stream.get(), v), S_OK);
  Rewind(stream.get());
  for (double v : values) {
    double back = 0;
    ASSERT_EQ(ObStreamReadValue(stream.get(), back), S_OK);
    // Comparing bits is what makes the check work: a NaN is unequal to itself, and -0.0 == 0.0
    // would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v));
  }
}

TEST(ObStream, AnyNonZeroByteReadsAsTrue) {
  auto stream = MemoryStream({0x00, 0x01, 0x7F, 0xFF});
  // Each flag starts as the opposite of what its byte should give. 0x7F and 0xFF must be turned
  // into true, not copied into the bool as they are.
  bool flags[4] = {true, false, false, false};
  ASSERT_EQ(ObStreamRead(stream.get(), flags, 4, nullptr), S_OK);
  EXPECT_FALSE(flags[0]);
  EXPECT_TRUE(flags[1]);
  EXPECT_TRUE(flags[2]);
  EXPECT_TRUE(flags[3]);
}

TEST(ObStream, ShortReadFailsAndLeavesValueUnchanged) {
  auto stream = MemoryStream({0x01, 0x02, 0x03});
  LONG value = 77;
  // A LONG needs four bytes and the stream holds three, so the helper fails and must not store the
  // partial value.
  EXPECT_EQ(ObStreamReadValue(stream.get(), value), STG_E_READFAULT);
  EXPECT_EQ(value, 77);

  // The failed read used up the three bytes; without going back the next read would report 0
  // instead of 3.
  Rewind(stream.get());
  double d = 5.0;
  ULONG done = 99;
  EXPECT_EQ(ObStreamRead(stream.get(), &d, 8, &done), STG_E_READFAULT);
  EXPECT_EQ(done, 3u);

  auto empty = MemoryStream();
  GUID g = IID_IStream;
  // The same rule at the other extreme: no data at all is a read fault too, not a quiet end of
  // stream.
  EXPECT_EQ(ObStreamReadValue(empty.get(), g), STG_E_READFAULT);
  EXPECT_EQ(g, IID_IStream);
}

TEST(ObStream, ShortWriteIsAFault) {
  // The stream takes five of the eight bytes. The count still reports them, though the call as a
  // whole fails.
  FakeStream stream({}, 5);
  double d = 1.0;
  ULONG done = 0;
  EXPECT_EQ(ObStreamWrite(&stream, &d, 8, &done), STG_E_WRITEFAULT);
  EXPECT_EQ(done, 5u);
}

TEST(ObStream, StreamFailurePassesThrough) {
  FakeStream stream({1, 2, 3, 4});
  stream.m_failWith = STG_E_ACCESSDENIED;
  LONG v = 3;
  // The stream's own status must reach the caller, not be replaced by the generic read or write
  // fault.
  EXPECT_EQ(ObStreamReadValue(&stream, v), STG_E_ACCESSDENIED);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(ObStreamWriteValue(&stream, v), STG_E_ACCESSDENIED);
}

TEST(ObStream, ArgumentsAreChecked) {
  auto stream = MemoryStream();
  short s[2] = {1, 2};
  ULONG done = 9;
  // Three bytes are no whole number of two-byte shorts. The count is reset to 0 even though the
  // call is refused.
  EXPECT_EQ(ObStreamWrite(stream.get(), s, 3, &done), E_INVALIDARG);
  EXPECT_EQ(done, 0u);
  GUID g{};
  // Half a GUID: 8 bytes against an element size of 16.
  EXPECT_EQ(ObStreamRead(stream.get(), &g, 8, nullptr), E_INVALIDARG);
  EXPECT_EQ(ObStreamWrite(nullptr, s, 4, nullptr), E_POINTER);
  EXPECT_EQ(ObStreamWrite(stream.get(), static_cast<const short*>(nullptr), 4, nullptr), E_POINTER);
  EXPECT_EQ(ObStreamWrite(stream.get(), s, 0, nullptr), S_OK);
  // None of the calls above, refused or zero-length, may have put a byte into the stream.
  EXPECT_TRUE(Contents(stream.get()).empty());
}

TEST(ObStream, DocumentVersionFromStream) {
  struct Case {
    LONG stored;
    kovaVemoraVersion expected;
  };
  const Case cases[] = {
      {VX_DEFAULT_DOCUMENT_VERSION, kovaVemoraVersionCurrent},
      {0, kovaVemoraVersion0},
      {1, kovaVemoraVersion1},
      {2, kovaVemoraVersion2},
      {3, kovaVemoraVersion3},
      {4, kovaVemoraVersionCurrent},
      {-1, kovaVemoraVersion0},
      {std::numeric_limits<LONG>::min(), kovaVemoraVersion0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto stream = MemoryStream();
    IVxDocumentVersion* dv = nullptr;
    // Going through the interface allows any LONG to be stored, including values outside the
    // enumeration such as -1.
    ASSERT_EQ(stream->QueryInterface(IID_IVxDocumentVersion, reinterpret_cast<void**>(&dv)), S_OK);
    ASSERT_EQ(dv->SetDocumentVersion(c.stored), S_OK);
    // Gives back the reference that QueryInterface added; the stream itself stays held by its own
    // pointer.
    dv->Release();
    // Negative values fall to version 0 and 4, being past the last known number, reads as current.
    EXPECT_EQ(ObStreamGetDocumentVersion(stream.get()), c.expected);
  }
}

TEST(ObStream, DocumentVersionSetAndDefaults) {
  auto stream = MemoryStream();
  EXPECT_EQ(ObStreamGetDocumentVersion(stream.get()), kovaVemoraVersionCurrent);  // never set
  ASSERT_EQ(ObStreamSetDocumentVersion(stream.get(), kovaVemoraVersion1), S_OK);
  EXPECT_EQ(ObStreamGetDocumentVersion(stream.get()), kovaVemoraVersion1);

  FakeStream plain;
  // A stream without the version interface reads as current, but setting a version on it is an
  // error, since nothing could keep the value.
  EXPECT_EQ(ObStreamGetDocumentVersion(&plain), kovaVemoraVersionCurrent);
  EXPECT_EQ(ObStreamSetDocumentVersion(&plain, kovaVemoraVersion2), E_NOINTERFACE);
  EXPECT_EQ(ObStreamSetDocumentVersion(nullptr, kovaVemoraVersion2), E_POINTER);
}

TEST(ObStream, SaveVersionTableIsClamped) {
  const short table[] = {1, 1, 3};
  struct Case {
    LONG documentVersion;
    short expected;
  };
  const Case cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 3}, {3, 3}, {1000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documentVersion);
    // The version is the index into the table, held to 0..count-1: -5 uses entry 0 and gives 1,
    // 1000 uses entry 2 and gives 3.
    EXPECT_EQ(ObStreamGetSaveVersion(c.documentVersion, 3, table), c.expected);
  }
  const short four[] = {0, 1, 2, 2};
  EXPECT_EQ(ObStreamGetSaveVersion(kovaVemoraVersion3, 4, four), 2);
  // With no entries or no table there is nothing to index, and the result is 0.
  EXPECT_EQ(ObStreamGetSaveVersion(2, 0, table), 0);
  EXPECT_EQ(ObStreamGetSaveVersion(2, 3, nullptr), 0);
}
