// The path's awareness, attribute summary and M operations, on paths built internally.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/polycurves/Path.h"
#include "support/FakeSpatialReference.h"
#include "vexa/results.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A path that shows its one-point vertex and counts the reversals asked of it.
class AttrTestPath : public KOVA::Path {
 public:
  AttrTestPath() : Path(nullptr) {}
  KOVA::Point& OnePoint() { return m_point; }
  HRESULT ReverseOrientation() override {
    ++reversals;
    return S_OK;
  }
  int reversals = 0;
};

// Holds a path of lines through (i, i) with the Ms (and Zs) given, M aware (Z aware with Zs).
struct AttrPathHolder {
  explicit AttrPathHolder(std::vector<double> ms, std::vector<double> zs = {}, ISpatialReference* sr = nullptr) {
    path = new AttrTestPath;
    std::vector<WKSPoint> pts;
    size_t n = ms.empty() ? zs.size() : ms.size();
    for (size_t i = 0; i < n; ++i) pts.push_back({static_cast<double>(i), static_cast<double>(i)});
    uint8_t flags = static_cast<uint8_t>((ms.empty() ? 0 : kovaAttrM) | (zs.empty() ? 0 : kovaAttrZ));
    EXPECT_EQ(path->BuildLines(static_cast<LONG>(n), pts.data(), zs.empty() ? nullptr : zs.data(),
                               ms.empty() ? nullptr : ms.data(), nullptr, flags, sr),
              S_OK);
  }
  AttrPathHolder() : path(new AttrTestPath) {}
  ~AttrPathHolder() { static_cast<IPath*>(path)->Release(); }
  AttrPathHolder(const AttrPathHolder&) = delete;
  AttrPathHolder& operator=(const AttrPathHolder&) = delete;
  AttrTestPath* operator->() const { return path; }
  LONG Monotonicity() const {
    LONG m = -1;
    EXPECT_EQ(path->get_MMonotonicity(&m), S_OK);
    return m;
  }
  LONG SegmentAwareness(LONG i) const {
    IAttributeAwareness* a = nullptr;
    EXPECT_EQ(path->SegmentAt(i)->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&a)), S_OK);
    LONG mask = -1;
    a->get_AttributeAwareness(&mask);
    a->Release();
    return mask;
  }
  AttrTestPath* path;
};

ISpatialReference* WithMTolerance(FakeSpatialReference* sr, double tolerance) {
  sr->mTolerance = tolerance;
  return static_cast<ISpatialReference2*>(sr);
}

TEST(PathAttributes, NewPathIsAwareOfNothingAndRefusesBadMasks) {
  AttrPathHolder p;
  LONG mask = -1;
  EXPECT_EQ(p->get_AttributeAwareness(&mask), S_FALSE);
  EXPECT_EQ(mask, 0);
  VARIANT_BOOL aware = VARIANT_TRUE;
  EXPECT_EQ(p->get_ZAware(&aware), S_FALSE);
  EXPECT_EQ(aware, VARIANT_FALSE);
  VARIANT_BOOL simple;
  EXPECT_EQ(p->get_ZSimple(&simple), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(p->get_PointIDSimple(&simple), VX_E_NOT_ID_AWARE);
  EXPECT_EQ(p->DropMs(), VX_E_NOT_M_AWARE);
  LONG mono;
  EXPECT_EQ(p->get_MMonotonicity(&mono), VX_E_NOT_M_AWARE);
  EXPECT_EQ(p->get_MMonotonicity(nullptr), E_POINTER);
  EXPECT_EQ(p->OrientByMs(), VX_E_NOT_M_AWARE);
  EXPECT_EQ(p->get_AttributeAwareness(nullptr), E_POINTER);

  EXPECT_EQ(p->put_AttributeAwareness(0x100), E_INVALIDARG);
  EXPECT_EQ(p->get_AttributeAwareness(&mask), S_FALSE);
  EXPECT_EQ(p->put_AttributeAwareness(0xFF), S_OK);
  EXPECT_EQ(p->get_AttributeAwareness(&mask), S_OK);
  EXPECT_EQ(mask, 0xD0);
  EXPECT_EQ(p->DropAttribute(0x20), E_INVALIDARG);
  EXPECT_EQ(p->DropAttribute(0x100), E_INVALIDARG);
  EXPECT_EQ(p->put_MAware(VARIANT_FALSE), S_OK);
  EXPECT_EQ(p->get_AttributeAwareness(&mask), S_OK);
  EXPECT_EQ(mask, kovaAttrZ | kovaAttrPointID);
  EXPECT_EQ(p->put_AttributeAwareness(0), S_OK);
  EXPECT_EQ(p->get_AttributeAwareness(&mask), S_FALSE);
}

// Codes: 1 increases, 4 decreases, 5 both; +2 a level step, +8 an empty M.
TEST(PathAttributes, MonotonicityCodesUnderTheMTolerance) {
  struct Case {
    std::vector<double> ms;
    double tolerance;
    LONG code;
    double first, last;
  } cases[] = {
      {{1, 2, 2, 5}, 0.5, 3, 1, 5},    {{5, 3, 1}, 0.5, 4, 5, 1},        {{1, kNaN, 3}, 0.5, 9, 1, 3},
      {{1, 1.2}, 0.5, 2, 1, 1.2},      {{1, 1.2}, 0.1, 1, 1, 1.2},       {{2, 2}, 0.0, 2, 2, 2},
      {{1, 3, 2}, 0.5, 5, 1, 2},       {{kNaN, 2, 3}, 0.5, 9, 2, 3},     {{1, 3, kNaN}, 0.5, 9, 1, 3},
      {{kNaN, kNaN}, 0.5, 8, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case of " << c.ms.size() << " Ms, first " << c.ms[0] << ", tolerance "
                                    << c.tolerance);
    auto* sr = new FakeSpatialReference;
    AttrPathHolder p(c.ms, {}, WithMTolerance(sr, c.tolerance));
    static_cast<ISpatialReference2*>(sr)->Release();
    EXPECT_EQ(p.Monotonicity(), c.code);
    double first = 0, last = 0;
    EXPECT_EQ(p->QueryFirstLastM(&first, &last), S_OK);
    EXPECT_TRUE(std::isnan(c.first) ? std::isnan(first) : first == c.first) << first;
    EXPECT_TRUE(std::isnan(c.last) ? std::isnan(last) : last == c.last) << last;
  }
}

TEST(PathAttributes, EmptyAndOnePointSummaries) {
  AttrPathHolder empty;
  ASSERT_EQ(empty->put_MAware(VARIANT_TRUE), S_OK);
  LONG simple = 0, defined = -1;
  EXPECT_EQ(empty->get_AttributeSimple(&simple), S_OK);
  EXPECT_EQ(simple, 0xD0);
  EXPECT_EQ(empty->get_AttributeDefined(&defined), S_FALSE);
  EXPECT_EQ(defined, 0);
  EXPECT_EQ(empty.Monotonicity(), 0);
  double first = 0, last = 0;
  EXPECT_EQ(empty->QueryFirstLastM(&first, &last), S_OK);
  EXPECT_TRUE(std::isnan(first) && std::isnan(last));

  AttrPathHolder one;
  WKSPoint p{1, 2};
  ASSERT_EQ(one->BuildLines(1, &p, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  ASSERT_EQ(one->put_MAware(VARIANT_TRUE), S_OK);
  LONG pointAware = 0;
  one->OnePoint().get_AttributeAwareness(&pointAware);
  EXPECT_EQ(pointAware, kovaAttrM);
  EXPECT_EQ(one.Monotonicity(), 8);  // its one M is empty
  one->OnePoint().put_M(7.5);
  one->InvalThis(KOVA::geometryInvalAll);
  EXPECT_EQ(one.Monotonicity(), 0);
  double mMin = 0;
  EXPECT_EQ(one->get_VertexAttributeMin(kovaAttrM, &mMin), S_OK);
  EXPECT_EQ(mMin, 7.5);
  EXPECT_EQ(one->get_AttributeDefined(&defined), S_OK);
  EXPECT_EQ(defined, kovaAttrM);
  EXPECT_EQ(one->ClearAttributesAndAwareness(), S_OK);
  one->OnePoint().get_AttributeAwareness(&pointAware);
  EXPECT_EQ(pointAware, 0);
}

TEST(PathAttributes, ZAtOneEndIsDefinedButNotSimple) {
  AttrPathHolder p({}, {5, kNaN});
  LONG simple = -1, defined = 0;
  EXPECT_EQ(p->get_AttributeSimple(&simple), S_FALSE);
  EXPECT_EQ(simple, 0);
  EXPECT_EQ(p->get_AttributeDefined(&defined), S_OK);
  EXPECT_EQ(defined, kovaAttrZ);
  double zMin = 0, zMax = 0, idMin = 0;
  EXPECT_EQ(p->get_VertexAttributeMin(kovaAttrZ, &zMin), S_OK);
  EXPECT_EQ(p->get_VertexAttributeMax(kovaAttrZ, &zMax), S_OK);
  EXPECT_EQ(zMin, 5);
  EXPECT_EQ(zMax, 5);
  EXPECT_EQ(p->get_VertexAttributeMin(kovaAttrPointID, &idMin), S_OK);
  EXPECT_EQ(idMin, 0);  // the ID's empty value: the summary keeps no ID range
  VARIANT_BOOL zSimple = VARIANT_TRUE;
  EXPECT_EQ(p->get_ZSimple(&zSimple), S_FALSE);
  EXPECT_EQ(zSimple, VARIANT_FALSE);
}

// Dropping corrects a current summary in place; it must agree with a summary made afresh.
TEST(PathAttributes, DropMsKeepsAwarenessAndEmptiesTheSummary) {
  for (bool summaryFirst : {false, true}) {
    SCOPED_TRACE(summaryFirst ? "summary current" : "summary stale");
    AttrPathHolder p({1, 2, 3}, {4, 5, 6});
    if (summaryFirst) {
      EXPECT_EQ(p.Monotonicity(), 1);
    }
    EXPECT_EQ(p->DropMs(), S_OK);
    VARIANT_BOOL aware = VARIANT_FALSE, simple = VARIANT_TRUE;
    EXPECT_EQ(p->get_MAware(&aware), S_OK);
    EXPECT_EQ(aware, VARIANT_TRUE);
    EXPECT_EQ(p->get_MSimple(&simple), S_FALSE);
    EXPECT_EQ(simple, VARIANT_FALSE);
    double first = 0, last = 0, mMax = 0, zMax = 0;
    EXPECT_EQ(p->QueryFirstLastM(&first, &last), S_OK);
    EXPECT_TRUE(std::isnan(first) && std::isnan(last));
    EXPECT_EQ(p.Monotonicity(), 8);
    p->get_VertexAttributeMax(kovaAttrM, &mMax);
    EXPECT_TRUE(std::isnan(mMax));
    p->get_VertexAttributeMax(kovaAttrZ, &zMax);
    EXPECT_EQ(zMax, 6);  // Zs stay
    double m0 = 0, m1 = 0;
    p->SegmentAt(1)->QueryVertexAttributes(kovaAttrM, &m0, &m1);
    EXPECT_TRUE(std::isnan(m0) && std::isnan(m1));
  }
}

TEST(PathAttributes, AwarenessChangesReachEverySegment) {
  AttrPathHolder p({1, 2, 3});
  ASSERT_EQ(p->SegmentCount(), 2);
  EXPECT_EQ(p->put_AttributeAwareness(kovaAttrZ | kovaAttrM | kovaAttrPointID), S_OK);
  for (LONG i = 0; i < 2; ++i) EXPECT_EQ(p.SegmentAwareness(i), kovaAttrZ | kovaAttrM | kovaAttrPointID);
  EXPECT_EQ(p->put_ZAware(VARIANT_FALSE), S_OK);
  for (LONG i = 0; i < 2; ++i) EXPECT_EQ(p.SegmentAwareness(i), kovaAttrM | kovaAttrPointID);
  EXPECT_EQ(p->ClearAttributesAndAwareness(), S_OK);
  for (LONG i = 0; i < 2; ++i) EXPECT_EQ(p.SegmentAwareness(i), 0);
  LONG mask = -1;
  EXPECT_EQ(p->get_AttributeAwareness(&mask), S_FALSE);
  // Awareness changes make the summary stale: M aware again, the cleared Ms read as empty.
  EXPECT_EQ(p->put_MAware(VARIANT_TRUE), S_OK);
  EXPECT_EQ(p.Monotonicity(), 8);
}

TEST(PathAttributes, OrientByMsReversesOnlyDecreasingPaths) {
  struct Case {
    std::vector<double> ms;
    int reversals;
  } cases[] = {{{5, 3, 1}, 1}, {{1, 3, 5}, 0}, {{1, 3, 2}, 0}, {{5, 5, 1}, 1}, {{kNaN, kNaN}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first M " << c.ms[0] << ", second " << c.ms[1]);
    AttrPathHolder p(c.ms);
    EXPECT_EQ(p->OrientByMs(), S_OK);
    EXPECT_EQ(p->reversals, c.reversals);
  }
}

TEST(PathAttributes, EnvelopeCarriesTheSummaryRanges) {
  AttrPathHolder p({3, kNaN, -1}, {10, 20, 15});
  WKSEnvelope e;
  IEnvelope* env = nullptr;
  ASSERT_EQ(p->get_Envelope(&env), S_OK);
  double zMin = 0, zMax = 0, mMin = 0, mMax = 0;
  env->get_ZMin(&zMin);
  env->get_ZMax(&zMax);
  env->get_MMin(&mMin);
  env->get_MMax(&mMax);
  env->QueryWKSCoords(&e);
  env->Release();
  EXPECT_EQ(zMin, 10);
  EXPECT_EQ(zMax, 20);
  EXPECT_EQ(mMin, -1);
  EXPECT_EQ(mMax, 3);
  EXPECT_EQ(e.XMax, 2);
}

}  // namespace
