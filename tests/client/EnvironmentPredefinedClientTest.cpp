// The predefined sets of components as a client meets them: one member for every code the
// database knows in each kind's ranges, in increasing code order, made anew on every call.
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/srfactory.h"

namespace {

// Checks the sets handed out by the CreatePredefined operations against codes read straight from
// PROJ's database, so the expected lists are not written out here. Codes walks an ISet with Next
// and turns each member into its factory code through CodeOf; the tests then look at order, range
// and content. DatabaseCodes and DatabaseUnitCodes give the expected side, already sorted so that
// it can be compared or searched directly. Ranges are half-open throughout. Walking moves the
// set's own position, so each set is walked once.
struct Range {
  LONG low, high;  // high is past the last
};

// A member without ISpatialReferenceInfo gives -1, and so does one whose get_FactoryCode leaves
// the output alone. No range used here holds -1, so such a member fails the later checks instead
// of slipping through.
LONG CodeOf(IUnknown* member) {
  ComPtr<ISpatialReferenceInfo> info;
  if (FAILED(member->QueryInterface(IID_ISpatialReferenceInfo, info.VoidAddress()))) return -1;
  LONG code = -1;
  info->get_FactoryCode(&code);
  return code;
}

// Half-open ranges let neighbours adjoin without sharing a code: 9100 is outside {9000, 9100} and
// inside {9100, 9200}. An empty list of ranges holds nothing.
bool InRanges(LONG code, const std::vector<Range>& ranges) {
  for (const Range& r : ranges)
    if (code >= r.low && code < r.high) return true;
  return false;
}

// The database's codes of the types below 100000 that lie in the ranges, ascending.
std::vector<LONG> DatabaseCodes(const std::vector<PJ_TYPE>& types, const std::vector<Range>& ranges) {
  PJ_CONTEXT* ctx = proj_context_create();
  std::vector<LONG> codes;
  for (PJ_TYPE type : types) {
    // The last argument admits deprecated codes, so the sets are expected to hold those too.
    PROJ_STRING_LIST list = proj_get_codes_from_database(ctx, "EPSG", type, 1);
    // PROJ ends the list with a null entry and returns null on failure; the test of p covers the
    // second case, which then adds no codes.
    for (PROJ_STRING_LIST p = list; p && *p; ++p) {
      const long code = std::strtol(*p, nullptr, 10);
      if (code < 100000 && InRanges(code, ranges)) codes.push_back(code);
    }
    proj_string_list_destroy(list);
  }
  proj_context_destroy(ctx);
  std::sort(codes.begin(), codes.end());
  // A code listed under more than one of the types counts once. unique drops only equal
  // neighbours, so it has to follow the sort: {6326, 6258, 6326} becomes {6258, 6326, 6326} and
  // then {6258, 6326}.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

// The same of the units; `withFactor` keeps only those with a conversion factor (the others are
// sexagesimal notations, which the engine may leave out).
std::vector<LONG> DatabaseUnitCodes(const std::vector<Range>& ranges, bool withFactor) {
  PJ_CONTEXT* ctx = proj_context_create();
  int n = 0;
  // The null category asks for units of every kind; the ranges alone separate linear from angular
  // ones.
  PROJ_UNIT_INFO** list = proj_get_units_from_database(ctx, "EPSG", nullptr, 1, &n);
  std::vector<LONG> codes;
  for (int i = 0; i < n; ++i) {
    const long code = list[i]->code ? std::strtol(list[i]->code, nullptr, 10) : -1;
    // PROJ gives a factor of 0 where it knows no conversion, hence the test for a positive one. An
    // entry without a code became -1 above and falls outside the ranges.
    if (code < 100000 && InRanges(code, ranges) && (!withFactor || list[i]->conv_factor > 0)) codes.push_back(code);
  }
  proj_unit_list_destroy(list);
  proj_context_destroy(ctx);
  std::sort(codes.begin(), codes.end());
  return codes;
}

class EnvironmentPredefined : public VexaClient {
 protected:
  ComPtr<ISpatialReferenceFactory3> Env() { return New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment); }

  // The members' codes in set order, each member checked to answer iid.
  static std::vector<LONG> Codes(ISet* set, REFIID iid) {
    std::vector<LONG> codes;
    ComPtr<IUnknown> member;
    // Any answer but S_OK ends the walk, a failure included, so a short result does not by itself
    // prove that the set was exhausted.
    while (set->Next(member.Address()) == S_OK) {
      ComPtr<IUnknown> typed;
      EXPECT_EQ(member->QueryInterface(iid, typed.VoidAddress()), S_OK) << CodeOf(member.Get());
      codes.push_back(CodeOf(member.Get()));
    }
    return codes;
  }
};

using Operation = HRESULT (ISpatialReferenceFactory3::*)(ISet**);

TEST_F(EnvironmentPredefined, RangeSetsHoldTheDatabasesCodesInIncreasingOrder) {
  struct Case {
    const char* kind;
    Operation operation;
    const IID* iid;
    // The range below 100000 must come first: it alone is compared with the database, while the
    // later ones serve only the range check.
    std::vector<Range> ranges;
    std::vector<PJ_TYPE> types;  // empty: units
  } cases[] = {
      {"linear units", &ISpatialReferenceFactory3::CreatePredefinedLinearUnits, &IID_ILinearUnit,
       {{9000, 9100}, {109000, 109100}, {209000, 209100}}, {}},
      {"angular units", &ISpatialReferenceFactory3::CreatePredefinedAngularUnits, &IID_IAngularUnit,
       {{9100, 9200}, {209100, 209200}}, {}},
      {"spheroids", &ISpatialReferenceFactory3::CreatePredefinedSpheroids, &IID_ISpheroid,
       {{7000, 8000}, {107000, 108000}, {207000, 208000}}, {PJ_TYPE_ELLIPSOID}},
      {"prime meridians", &ISpatialReferenceFactory3::CreatePredefinedPrimeMeridians, &IID_IPrimeMeridian,
       {{8900, 9000}, {108900, 109000}, {208900, 209000}}, {PJ_TYPE_PRIME_MERIDIAN}},
      {"datums", &ISpatialReferenceFactory3::CreatePredefinedDatums, &IID_IDatum,
       {{6000, 7000}, {106000, 107000}, {206000, 207000}},
       {PJ_TYPE_GEODETIC_REFERENCE_FRAME, PJ_TYPE_DYNAMIC_GEODETIC_REFERENCE_FRAME}},
  };
  ComPtr<ISpatialReferenceFactory3> env = Env();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ComPtr<ISet> set;
    ASSERT_EQ((env.Get()->*c.operation)(set.Address()), S_OK);
    const std::vector<LONG> codes = Codes(set.Get(), *c.iid);
    LONG count = 0;
    set->get_Count(&count);
    // The walk must have reached every member the set claims to have; one that stopped early shows
    // up here.
    EXPECT_EQ(static_cast<size_t>(count), codes.size());
    std::vector<LONG> fromDatabase;
    for (size_t i = 0; i < codes.size(); ++i) {
      EXPECT_TRUE(InRanges(codes[i], c.ranges)) << codes[i];
      if (i) {
        // Strictly less, so a repeated code fails as well as one out of order.
        EXPECT_LT(codes[i - 1], codes[i]);
      }
      // Codes from 100000 up have no counterpart in the EPSG lists. Filtering keeps the ascending
      // order that the binary searches below depend on.
      if (codes[i] < 100000) fromDatabase.push_back(codes[i]);
    }
    const std::vector<Range> epsg{c.ranges.front()};
    if (c.types.empty()) {
      // Every unit with a factor, and nothing the database does not list.
      const std::vector<LONG> all = DatabaseUnitCodes(epsg, false);
      for (LONG code : DatabaseUnitCodes(epsg, true))
        EXPECT_TRUE(std::binary_search(fromDatabase.begin(), fromDatabase.end(), code)) << code;
      for (LONG code : fromDatabase) EXPECT_TRUE(std::binary_search(all.begin(), all.end(), code)) << code;
    } else {
      EXPECT_EQ(fromDatabase, DatabaseCodes(c.types, epsg));
    }
    // Two empty lists would compare equal, so the checks above could pass without having tested
    // anything.
    EXPECT_FALSE(fromDatabase.empty());
  }
}

TEST_F(EnvironmentPredefined, ProjectionsAndVerticalTables) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  ComPtr<ISet> projections;
  ASSERT_EQ(env->CreatePredefinedProjections(projections.Address()), S_OK);
  const std::vector<LONG> codes = Codes(projections.Get(), IID_IProjection);
  // Without this an empty set would pass, since the loop would have nothing to check.
  ASSERT_FALSE(codes.empty());
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_GE(codes[i], 43000);
    EXPECT_LT(codes[i], 43500);
    if (i) {
      EXPECT_LT(codes[i - 1], codes[i]);
    }
  }

  ComPtr<ISet> vdatums, vertcss;
  ASSERT_EQ(env->CreatePredefinedVerticalDatums(vdatums.Address()), S_OK);
  ASSERT_EQ(env->CreatePredefinedVerticalCoordinateSystems(vertcss.Address()), S_OK);
  const std::vector<LONG> vd = Codes(vdatums.Get(), IID_IVerticalDatum);
  const std::vector<LONG> vc = Codes(vertcss.Get(), IID_IVerticalCoordinateSystem);
  // The expected list is sorted and free of duplicates, so equality also proves the set's order
  // and no separate ascending check is needed.
  EXPECT_EQ(vd, DatabaseCodes({PJ_TYPE_VERTICAL_REFERENCE_FRAME, PJ_TYPE_DYNAMIC_VERTICAL_REFERENCE_FRAME},
                              {{0, 100000}}));
  EXPECT_EQ(vc, DatabaseCodes({PJ_TYPE_VERTICAL_CRS}, {{0, 100000}}));
  // 5703 (NAVD88 height) and its datum 5103 are among them.
  EXPECT_NE(std::find(vc.begin(), vc.end(), 5703), vc.end());
  EXPECT_NE(std::find(vd.begin(), vd.end(), 5103), vd.end());

  EXPECT_EQ(env->CreatePredefinedSpheroids(nullptr), E_POINTER);
  EXPECT_EQ(env->CreatePredefinedVerticalDatums(nullptr), E_POINTER);
}

TEST_F(EnvironmentPredefined, EveryCallMakesANewSetWithNewMembers) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  // Both sets stay alive together, so differing pointers really mean differing objects and not an
  // address used again after a release. The same holds for the two members below.
  ComPtr<ISet> a, b;
  ASSERT_EQ(env->CreatePredefinedPrimeMeridians(a.Address()), S_OK);
  ASSERT_EQ(env->CreatePredefinedPrimeMeridians(b.Address()), S_OK);
  EXPECT_NE(a.Get(), b.Get());
  ComPtr<IUnknown> first, other;
  ASSERT_EQ(a->Next(first.Address()), S_OK);
  ASSERT_EQ(b->Next(other.Address()), S_OK);
  EXPECT_NE(first.Get(), other.Get());
  EXPECT_EQ(CodeOf(first.Get()), CodeOf(other.Get()));
  // The set b has a member with the same code, yet Find does not accept a's member: it looks for
  // the object itself, not for an equal one.
  EXPECT_EQ(b->Find(first.Get()), S_FALSE);
}

}  // namespace
