// The stream form of the precision model: every document version, exact bytes, hostile input.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "UcsTestUtil.h"
#include "framework/ResultCodes.h"
#include "support/TestStreams.h"

using KOVA::UnknownCoordinateSystem;

using namespace vxtest;
using namespace vxtest::spatialref;

namespace {

// Saves precision models to bytes, loads them back and compares exactly, so a change to the layout
// shows at once. Populate gives an object grids and tolerances of its own; Version3 builds the
// current layout by hand as a reference that does not depend on Save. Older layouts lose
// tolerances or 64-bit grids, and the tests fix what the loader puts in their place. Damaged
// streams must fail and leave the target as it was. Unset values are written as this one NaN bit
// pattern, which byte comparison needs to be exact.
const double kLibNaN = std::bit_cast<double>(0x7FF8000000000001ull);

// 32-bit grids on all three dimensions and tolerances of its own.
void Populate(const Ucs& o, bool high = false) {
  // The kind comes before the grids and the tolerances after them. Setting the tolerances last
  // replaces the installed 0.002, 0.2 and 0.02 with different values, so a test can tell stored
  // tolerances from derived ones.
  o->put_IsHighPrecision(high ? VARIANT_TRUE : VARIANT_FALSE);
  ASSERT_EQ(o->SetFalseOriginAndUnits(1, 2, 1000), S_OK);
  ASSERT_EQ(o->SetZFalseOriginAndUnits(3, 10), S_OK);
  ASSERT_EQ(o->SetMFalseOriginAndUnits(-4, 100), S_OK);
  o->put_XYTolerance(0.05);
  o->put_ZTolerance(0.5);
  o->put_MTolerance(0.25);
}

// Takes the getter as a member pointer, so one helper serves all three dimensions.
double Tol(const Ucs& o, HRESULT (UnknownCoordinateSystem::*get)(double*)) {
  double t = 0;
  (o.get()->*get)(&t);
  return t;
}

// The form written for document version 2 and later: stream version 3.
std::vector<uint8_t> Version3(const std::wstring& alias, double zTolerance, double zUnits = 10) {
  // M has no grid in this form, so its origin, units and tolerance are NaN. The ten doubles are
  // the XY origin and units, then the Z pair, the M pair and the three tolerances.
  return Bytes{}
      .put<int16_t>(3)
      .text(L"Unknown")
      .text(L"Ab")
      .text(alias)
      .text(L"Remarks")
      .put<int16_t>(0)
      .put(1.0)
      .put(2.0)
      .put(1000.0)
      .put(3.0)
      .put(zUnits)
      .put(kLibNaN)
      .put(kLibNaN)
      .put(0.002)
      .put(zTolerance)
      .put(kLibNaN)
      .b;
}

TEST(UnknownCoordinateSystemStream, ExactBytesOfVersion3) {
  Ucs o;
  o->put_IsHighPrecision(VARIANT_FALSE);
  o->SetFalseOriginAndUnits(1, 2, 1000);  // installs the XY tolerance 0.002
  o->SetZFalseOriginAndUnits(3, 10);
  o->put_ZTolerance(0.5);
  std::vector<uint8_t> expected = Bytes{}
                                      .put<int16_t>(3)
                                      .text(L"Unknown")
                                      .text(L"")
                                      .text(L"")
                                      .text(L"")
                                      .put<int16_t>(0)
                                      .put(1.0)
                                      .put(2.0)
                                      .put(1000.0)
                                      .put(3.0)
                                      .put(10.0)
                                      .put(kLibNaN)
                                      .put(kLibNaN)
                                      .put(0.002)
                                      .put(0.5)
                                      .put(kLibNaN)
                                      .b;
  EXPECT_EQ(SavedBytes(o.get(), 2), expected);
  EXPECT_EQ(SavedBytes(o.get()), expected);  // a stream without a version is current
  ULARGE_INTEGER size{};
  ASSERT_EQ(o->GetSizeMax(&size), S_OK);
  // The size is exact here, not just an upper limit.
  EXPECT_EQ(size.QuadPart, expected.size());
}

// The alias travels in the fourth record and comes back.
TEST(UnknownCoordinateSystemStream, NamesAndAliasRoundTrip) {
  std::vector<uint8_t> bytes = Version3(L"Alias", 0.2);
  Ucs o;
  ASSERT_EQ(LoadBytes(o.get(), bytes), S_OK);
  BSTR text = nullptr;
  o->get_Alias(&text);
  EXPECT_STREQ(text, L"Alias");
  SysFreeString(text);
  o->get_Abbreviation(&text);
  EXPECT_STREQ(text, L"Ab");
  SysFreeString(text);
  // Equal bytes also cover the remarks, which are not read back through a getter here.
  EXPECT_EQ(SavedBytes(o.get(), 2), bytes);
  IClone* copy = nullptr;
  ASSERT_EQ(o->Clone(&copy), S_OK);
  Ucs clone(static_cast<UnknownCoordinateSystem*>(copy));
  EXPECT_EQ(SavedBytes(clone.get(), 2), bytes);
}

TEST(UnknownCoordinateSystemStream, EveryDocumentVersionRoundTrips) {
  for (int document : {0, 1, 2, -1}) {
    SCOPED_TRACE(document);
    Ucs o;
    Populate(o);
    std::vector<uint8_t> bytes = SavedBytes(o.get(), document);
    // The first byte is the low half of the version word: documents 0 and 1 get stream version 1,
    // the others version 3.
    EXPECT_EQ(bytes[0], document == 0 || document == 1 ? 1 : 3);
    Ucs back;
    ASSERT_EQ(LoadBytes(back.get(), bytes), S_OK);
    VARIANT_BOOL high = VARIANT_TRUE;
    back->get_IsHighPrecision(&high);
    EXPECT_EQ(high, VARIANT_FALSE);
    // Holds for the old layout as well, although its tolerances come back different, because this
    // comparison does not look at tolerances.
    EXPECT_EQ(o->IsPrecisionEqual(back.sr(), nullptr), S_OK);
    if (document == 0 || document == 1) {
      // The old layout has no tolerances: twice each resolution.
      EXPECT_DOUBLE_EQ(Tol(back, &UnknownCoordinateSystem::get_XYTolerance), 0.002);
      EXPECT_DOUBLE_EQ(Tol(back, &UnknownCoordinateSystem::get_ZTolerance), 0.2);
      EXPECT_DOUBLE_EQ(Tol(back, &UnknownCoordinateSystem::get_MTolerance), 0.02);
    } else {
      EXPECT_EQ(SavedBytes(back.get(), 2), SavedBytes(o.get(), 2));
    }
  }
}

TEST(UnknownCoordinateSystemStream, SixtyFourBitGridInTheOldLayout) {
  Ucs o;
  Populate(o, true);
  Ucs back;
  // The old layout cannot hold a 64-bit grid, so the loaded object has neither a grid nor a
  // reference nor a tolerance. Saving for an old document therefore loses the precision without an
  // error on loading.
  ASSERT_EQ(LoadBytes(back.get(), SavedBytes(o.get(), 1)), S_OK);
  EXPECT_EQ(back->HasXYPrecision(nullptr), S_FALSE);
  LONG_PTR impl = 0;
  EXPECT_EQ(back->get_PrecisionImpl(&impl), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(Tol(back, &UnknownCoordinateSystem::get_XYTolerance)));

  // The current layout keeps the kind, also into an object whose reference had the other one.
  Ucs low;
  low->put_IsHighPrecision(VARIANT_FALSE);
  ASSERT_EQ(LoadBytes(low.get(), SavedBytes(o.get(), 2)), S_OK);
  VARIANT_BOOL high = VARIANT_FALSE;
  low->get_IsHighPrecision(&high);
  EXPECT_EQ(high, VARIANT_TRUE);
  EXPECT_EQ(SavedBytes(low.get(), 2), SavedBytes(o.get(), 2));
}

TEST(UnknownCoordinateSystemStream, StoredTolerancesAndVersionZero) {
  struct Case {
    double stored, loaded;
  } cases[] = {{0, 0.001}, {-3, 0.001}, {0.005, 0.005}, {kLibNaN, kLibNaN}};
  for (const Case& c : cases) {
    Ucs o;
    ASSERT_EQ(LoadBytes(o.get(), Version3(L"", c.stored, 10000)), S_OK);
    EXPECT_TRUE(Same(Tol(o, &UnknownCoordinateSystem::get_ZTolerance), c.loaded)) << c.stored;
  }
  // A stored zero with a coarse grid gets the minimum as its default.
  Ucs coarse;
  ASSERT_EQ(LoadBytes(coarse.get(), Version3(L"", 0, 10)), S_OK);
  // With units 10 the minimum of 0.2 exceeds 0.001 and wins.
  EXPECT_DOUBLE_EQ(Tol(coarse, &UnknownCoordinateSystem::get_ZTolerance), 0.2);

  // Version 0 carries the strings only: the grids stay.
  Ucs o;
  Populate(o);
  std::vector<uint8_t> v0 = Bytes{}.put<int16_t>(0).text(L"Name").text(L"").text(L"").text(L"").b;
  ASSERT_EQ(LoadBytes(o.get(), v0), S_OK);
  EXPECT_EQ(o->HasMPrecision(nullptr), S_OK);
  BSTR name = nullptr;
  o->get_Name(&name);
  EXPECT_STREQ(name, L"Name");
  SysFreeString(name);
}

// Nothing a stream holds makes the object crash, allocate without bound or change on failure.
TEST(UnknownCoordinateSystemStream, HostileStreamsLeaveTheObjectAlone) {
  std::vector<uint8_t> good = Version3(L"", 0.2);
  // Copies the good stream and overwrites one double, so the damage is confined to that value.
  auto withValueAt = [&](size_t offset, double v) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + offset, &v, 8);
    return b;
  };
  // Version word, the texts as a four-byte count plus four bytes per character, and one more
  // 16-bit word: 2 + 32 + 12 + 4 + 32 + 2 = 84. The XY units then lie 16 bytes further, at 100,
  // and the Z units at 116.
  size_t values = 2 + (4 + 7 * 4) + (4 + 2 * 4) + 4 + (4 + 7 * 4) + 2;  // first double
  // A stream that ends early gives STG_E_READFAULT, an unknown version E_FAIL and an unusable
  // value STG_E_INVALIDHEADER. Cutting 12 bytes leaves the grid values complete and breaks off in
  // the tolerances, so nothing may be applied before the whole stream has been read.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    HRESULT hr;
  } cases[] = {
      {"empty", {}, STG_E_READFAULT},
      {"half a version word", {3}, STG_E_READFAULT},
      {"version only", Bytes{}.put<int16_t>(3).b, STG_E_READFAULT},
      {"version 4", Bytes{}.put<int16_t>(4).b, E_FAIL},
      {"negative version", Bytes{}.put<int16_t>(-1).text(L"").text(L"").text(L"").text(L"").b, E_FAIL},
      {"text above the buffer", Bytes{}.put<int16_t>(3).text(std::wstring(1024, L'a')).b, STG_E_INVALIDHEADER},
      {"huge text count", Bytes{}.put<int16_t>(3).put<uint32_t>(0xFFFFFFFFu).b, STG_E_INVALIDHEADER},
      {"text cut short", Bytes{}.put<int16_t>(1).put<int32_t>(5).put<int32_t>(65).b, STG_E_READFAULT},
      {"surrogate character", Bytes{}.put<int16_t>(1).put<int32_t>(1).put<int32_t>(0xD800).b, STG_E_INVALIDHEADER},
      {"values cut short", std::vector<uint8_t>(good.begin(), good.end() - 12), STG_E_READFAULT},
      {"zero XY units", withValueAt(values + 16, 0.0), STG_E_INVALIDHEADER},
      {"infinite origin", withValueAt(values, std::numeric_limits<double>::infinity()), STG_E_INVALIDHEADER},
      {"negative Z units", withValueAt(values + 32, -10.0), STG_E_INVALIDHEADER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ucs o;
    // The target starts out filled, since a partial load into an empty object would be harder to
    // notice.
    Populate(o);
    std::vector<uint8_t> before = SavedBytes(o.get(), 2);
    ClearError();
    EXPECT_EQ(LoadBytes(o.get(), c.bytes), c.hr);
    ErrorRecord e = TakeError();
    EXPECT_TRUE(e.present);
    EXPECT_EQ(e.iid, IID_IPersistStream);
    EXPECT_EQ(SavedBytes(o.get(), 2), before);
  }
  // A text of exactly the buffer's size is accepted.
  std::vector<uint8_t> longest =
      Bytes{}.put<int16_t>(0).text(std::wstring(1023, L'n')).text(L"").text(L"").text(L"").b;
  Ucs o;
  EXPECT_EQ(LoadBytes(o.get(), longest), S_OK);
  ULARGE_INTEGER size{};
  o->GetSizeMax(&size);
  // GetSizeMax is a limit, so it may exceed what is written but must not fall below it.
  EXPECT_GE(size.QuadPart, SavedBytes(o.get(), 2).size());
}

TEST(UnknownCoordinateSystemStream, WriteFailuresArePassedOn) {
  Ucs o;
  Populate(o);
  size_t full = SavedBytes(o.get(), 2).size();
  // The stream fills up before the version, in the middle of it, inside the first text and one
  // byte before the end. The exact code is left open; what counts is that a short write is not
  // reported as success.
  for (size_t capacity : {size_t{0}, size_t{1}, size_t{20}, full - 1}) {
    vxtest::FakeStream s({}, capacity);
    EXPECT_TRUE(FAILED(o->Save(&s, TRUE))) << capacity;
  }
  vxtest::FakeStream s({}, full);
  EXPECT_EQ(o->Save(&s, TRUE), S_OK);
  EXPECT_EQ(o->Save(nullptr, TRUE), E_POINTER);
  EXPECT_EQ(o->Load(nullptr), E_POINTER);
  ULARGE_INTEGER size{};
  Ucs fresh;
  ASSERT_EQ(fresh->GetSizeMax(&size), S_OK);
  // The fixed part is 2 for the version, 4 * 4 for the text counts, 2 for the other word and 10 *
  // 8 for the doubles, 100 in all; the 4 * 7 is the name "Unknown". Missing grids do not make the
  // form shorter.
  EXPECT_EQ(size.QuadPart, 100u + 4 * 7);
}

}  // namespace
