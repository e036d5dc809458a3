// Z, M and ID values of polylines and polygons in edit mode through COM only: awareness rules
// and their error records, the defined and simple masks, ranges, scaling, interpolation,
// extrapolation, filling and replacement of values, and the polygon's ring-wise Z filling.
#include <functional>

#include "EditAttributesClient.h"

namespace {

using namespace vxtest::client;
// These are LONG copies of the attribute bits, so they can be joined with | and passed as
// awareness masks. Calls that take a single attribute cast them back to kovaGeometryAttributes.
constexpr LONG kZ = kovaAttrZ, kM = kovaAttrM, kID = kovaAttrPointID;

// ExpectFailure compares the whole description for equality, so a changed word or full stop in one
// of these messages fails every check that uses it.
const wchar_t* const c_textAwareness = L"The attribute awareness mask is not valid.";
const wchar_t* const c_textDrop = L"The attribute mask to drop holds bits that are no vertex attribute.";
const wchar_t* const c_textIndex = L"The index is outside the collection.";
const wchar_t* const c_textValue = L"The value is out of range, or the record does not describe a valid segment.";

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class EditAttributesCom : public EditAttributesClient {};

// Each case starts from a geometry aware of M only, so a refused mask must leave kM in place, both
// on the whole and on its first part.
TEST_F(EditAttributesCom, AwarenessRulesAndTheirErrorRecords) {
  struct Case {
    bool polygon;
    LONG put;
    HRESULT hr;
    LONG stored;
  };
  // Bits of 0x2F are accepted but not kept: 0xFF is stored as 0xFF & ~0x2F = 0xD0, and 0x2F alone
  // as 0. Bit 0x100 makes the whole call fail.
  const Case cases[] = {{false, 0x100, E_INVALIDARG, kM}, {false, 0xFF, S_OK, 0xD0}, {true, 0x2F, S_OK, 0},
                        {true, kZ | kID, S_OK, kZ | kID}, {false, kM, S_OK, kM}};
  for (const Case& c : cases) {
    // The last vertex repeats the first, so the same part serves as a closed ring for the polygon
    // and as a plain path for the polyline.
    ComPtr<IUnknown> g = Make(c.polygon, {{{0, 0, kNaN, 1}, {0, 1, kNaN, 2}, {1, 1, kNaN, 3}, {0, 0, kNaN, 1}}}, kM);
    ComPtr<IAttributeAwareness> a = As<IAttributeAwareness>(g.Get());
    const HRESULT hr = a->put_AttributeAwareness(c.put);
    if (FAILED(c.hr))
      ExpectFailure(hr, c.hr, IID_IAttributeAwareness, c_textAwareness);
    else
      EXPECT_EQ(hr, c.hr) << c.put;
    LONG mask = -1;
    // An empty mask is still a valid answer, told apart by S_FALSE. Starting at -1 shows that the
    // getter really wrote the 0.
    EXPECT_EQ(a->get_AttributeAwareness(&mask), c.stored ? S_OK : S_FALSE);
    EXPECT_EQ(mask, c.stored) << c.put;
    // The parts take the new mask.
    ComPtr<IGeometry> part;
    As<IGeometryCollection>(g.Get())->get_Geometry(0, part.Address());
    As<IAttributeAwareness>(part.Get())->get_AttributeAwareness(&mask);
    EXPECT_EQ(mask, c.stored) << c.put;
  }
  struct Drop {
    LONG mask;
    HRESULT hr;
  };
  // Dropping follows other rules than setting: 32 and 2 lie within 0x2F, which the setter ignores,
  // yet here they are refused, while 0x100, refused by the setter, passes. Each mask gets a new
  // line, so no drop sees the effect of an earlier one.
  for (const Drop& d : {Drop{32, E_INVALIDARG}, Drop{2, E_INVALIDARG}, Drop{0x100, S_OK}, Drop{kM, S_OK}}) {
    ComPtr<IUnknown> g = Line({AlongX({0, 1}, {1, 2}, kM)}, kM);
    const HRESULT hr = As<IAttributeAwareness>(g.Get())->DropAttribute(d.mask);
    if (FAILED(d.hr))
      ExpectFailure(hr, d.hr, IID_IAttributeAwareness, c_textDrop);
    else
      EXPECT_EQ(hr, d.hr) << d.mask;
  }
}

TEST_F(EditAttributesCom, AwarenessFamiliesThroughTheFacade) {
  // One row holds what differs between the Z, M and ID interfaces, so a single loop can put all
  // three through the same sequence. The lambdas query the interface anew on each call and keep no
  // reference to the geometry.
  struct Family {
    const char* what;
    LONG bit;
    HRESULT notAware;
    const IID* iid;
    const wchar_t* text;
    std::function<HRESULT(IUnknown*, VARIANT_BOOL*)> get, simple;
    std::function<HRESULT(IUnknown*, VARIANT_BOOL)> put;
    std::function<HRESULT(IUnknown*)> drop;
  };
  const Family families[] = {
      {"Z", kZ, VX_E_NOT_Z_AWARE, &IID_IZAware, L"The geometry is not aware of Z values.",
       [](IUnknown* g, VARIANT_BOOL* b) { return As<IZAware>(g)->get_ZAware(b); },
       [](IUnknown* g, VARIANT_BOOL* b) { return As<IZAware>(g)->get_ZSimple(b); },
       [](IUnknown* g, VARIANT_BOOL b) { return As<IZAware>(g)->put_ZAware(b); },
       [](IUnknown* g) { return As<IZAware>(g)->DropZs(); }},
      {"M", kM, VX_E_NOT_M_AWARE, &IID_IMAware, L"The geometry is not aware of M values.",
       [](IUnknown* g, VARIANT_BOOL* b) { return As<IMAware>(g)->get_MAware(b); },
       [](IUnknown* g, VARIANT_BOOL* b) { return As<IMAware>(g)->get_MSimple(b); },
       [](IUnknown* g, VARIANT_BOOL b) { return As<IMAware>(g)->put_MAware(b); },
       [](IUnknown* g) { return As<IMAware>(g)->DropMs(); }},
      {"ID", kID, VX_E_NOT_ID_AWARE, &IID_IPointIDAware, L"The geometry is not aware of point IDs.",
       [](IUnknown* g, VARIANT_BOOL* b) { return As<IPointIDAware>(g)->get_PointIDAware(b); },
       [](IUnknown* g, VARIANT_BOOL* b) { return As<IPointIDAware>(g)->get_PointIDSimple(b); },
       [](IUnknown* g, VARIANT_BOOL b) { return As<IPointIDAware>(g)->put_PointIDAware(b); },
       [](IUnknown* g) { return As<IPointIDAware>(g)->DropPointIDs(); }},
  };
  for (const Family& f : families) {
    // Vertex values are listed as x, y, Z, M, ID, so both vertices have a value for each attribute
    // and every family starts out simple.
    ComPtr<IUnknown> g = Line({{{0, 0, 1, 2, 3}, {1, 0, 4, 5, 6}}}, kZ | kM | kID);
    ASSERT_TRUE(As<IVertexAttribute2>(g.Get()));  // in edit mode from here on
    VARIANT_BOOL b = VARIANT_FALSE;
    EXPECT_EQ(f.get(g.Get(), &b), S_OK) << f.what;
    EXPECT_EQ(f.simple(g.Get(), &b), S_OK) << f.what;
    EXPECT_EQ(b, VARIANT_TRUE) << f.what;
    // Awareness must be off before the next checks. The getter then answers S_FALSE rather than an
    // error, while the simple query and the drop both fail with the family's own code and
    // interface.
    EXPECT_EQ(f.put(g.Get(), VARIANT_FALSE), S_OK) << f.what;
    EXPECT_EQ(f.get(g.Get(), &b), S_FALSE) << f.what;
    ExpectFailure(f.simple(g.Get(), &b), f.notAware, *f.iid, f.text);
    ExpectFailure(f.drop(g.Get()), f.notAware, *f.iid, f.text);
    LONG mask = -1;
    As<IAttributeAwareness>(g.Get())->get_AttributeAwareness(&mask);
    // Only the family's own bit may go; for Z, the mask left is kM | kID.
    EXPECT_EQ(mask, (kZ | kM | kID) & ~f.bit) << f.what;
    // Aware again, a drop leaves the attribute empty at every vertex.
    EXPECT_EQ(f.put(g.Get(), VARIANT_TRUE), S_OK) << f.what;
    EXPECT_EQ(f.drop(g.Get()), S_OK) << f.what;
    EXPECT_EQ(f.simple(g.Get(), &b), S_FALSE) << f.what;
  }
}

// An attribute is defined when at least one vertex has a value and simple when no vertex lacks
// one. Both masks answer S_FALSE when they come out as 0.
TEST_F(EditAttributesCom, DefinedAndSimpleMasksSeeEmptyValues) {
  struct Case {
    const char* what;
    std::vector<CPart> parts;
    LONG awareness, defined, simple;
  };
  // The second part has no Z at x = 5 and is given no IDs below. Together with the full part, Z
  // and ID are therefore defined but not simple, and only M stays simple.
  CPart full = AlongX({0, 1, 2}, {1, 2, 3}, kZ), holed = AlongX({5, 6}, {kNaN, 4}, kZ);
  for (CV& v : full) v.m = 1, v.id = 3;
  for (CV& v : holed) v.m = 2;
  const std::vector<Case> cases = {
      {"all values", {full}, kZ | kM | kID, kZ | kM | kID, kZ | kM | kID},
      {"an empty Z and empty IDs", {full, holed}, kZ | kM | kID, kZ | kM | kID, kM},
      {"no values at all", {AlongX({0, 1}, {}, kZ)}, kZ | kM, 0, 0},
      {"no awareness", {full}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> g = Line(c.parts, c.awareness);
    ComPtr<IAttributeAwareness> a = As<IAttributeAwareness>(g.Get());
    LONG defined = -1, simple = -1;
    EXPECT_EQ(a->get_AttributeDefined(&defined), c.defined ? S_OK : S_FALSE) << c.what;
    EXPECT_EQ(a->get_AttributeSimple(&simple), c.simple ? S_OK : S_FALSE) << c.what;
    EXPECT_EQ(defined, c.defined) << c.what;
    EXPECT_EQ(simple, c.simple) << c.what;
  }
}

// Empty values are skipped: NaN for Z and M, 0 for IDs. The IDs 0, 8, 3, 12, 0 thus range from 3
// to 12, not from 0.
TEST_F(EditAttributesCom, RangesOfZMAndIdsOverAllParts) {
  CPart a = AlongX({0, 1}, {4, 2}, kZ), b = AlongX({5, 6, 7}, {kNaN, 9, 3}, kZ);
  const double ms[] = {7, -1, 5, kNaN, 2};
  const int32_t ids[] = {0, 8, 3, 12, 0};
  // The counter runs on from the first part into the second, so the arrays list the five vertices
  // in part order: a gets Ms 7 and -1, b gets 5, NaN and 2.
  int k = 0;
  for (CPart* p : {&a, &b})
    for (CV& v : *p) v.m = ms[k], v.id = ids[k++];
  for (bool polygon : {false, true}) {
    ComPtr<IUnknown> g = Make(polygon, {a, b}, kZ | kM | kID);
    ComPtr<IVertexAttribute> va = As<IVertexAttribute>(g.Get());
    struct Case {
      LONG attribute;
      double lo, hi;
    };
    for (const Case& c : {Case{kZ, 2, 9}, Case{kM, -1, 7}, Case{kID, 3, 12}}) {
      double lo = 0, hi = 0;
      EXPECT_EQ(va->get_VertexAttributeMin(static_cast<kovaGeometryAttributes>(c.attribute), &lo), S_OK);
      EXPECT_EQ(va->get_VertexAttributeMax(static_cast<kovaGeometryAttributes>(c.attribute), &hi), S_OK);
      EXPECT_EQ(lo, c.lo) << polygon << " " << c.attribute;
      EXPECT_EQ(hi, c.hi) << polygon << " " << c.attribute;
    }
    double z = 0, m = 0;
    EXPECT_EQ(As<IZCollection>(g.Get())->get_ZMax(&z), S_OK);
    EXPECT_EQ(As<IMCollection>(g.Get())->get_MMin(&m), S_OK);
    EXPECT_EQ(z, 9);
    EXPECT_EQ(m, -1);
  }
  // Not aware: the Z reader refuses with its record.
  ComPtr<IUnknown> g = Line({AlongX({0, 1}, {1, 2}, kM)}, kM);
  double z = 0;
  ExpectFailure(As<IZCollection>(g.Get())->get_ZMin(&z), VX_E_NOT_Z_AWARE, IID_IZCollection,
                L"The geometry is not aware of Z values.");
}

// NaN as factor or offset leaves the Ms as they are, so the third case keeps the range 1 to 4. A
// negative factor swaps the ends of the range and turns ascending Ms into descending ones.
TEST_F(EditAttributesCom, MultiplyAndOffsetMoveValuesAndRanges) {
  struct Case {
    double factor, offset;
    double lo, hi;
    kovaMMonotonicEnum monotonic;
  };
  const Case cases[] = {{-2, 0, -8, -2, kovaMDescending}, {3, 1, 4, 13, kovaMAscending}, {kNaN, kNaN, 1, 4, kovaMAscending}};
  for (const Case& c : cases) {
    ComPtr<IUnknown> g = Line({AlongX({0, 1}, {1, 2}, kM), AlongX({3, 4}, {3, 4}, kM)}, kM);
    ComPtr<IMSegmentation> ms = As<IMSegmentation>(g.Get());
    kovaMMonotonicEnum monotonic = kovaMNotMonotonic;
    // Asked once before the change, so that an answer remembered from then would show up as wrong
    // in the second query.
    EXPECT_EQ(ms->get_MMonotonic(&monotonic), S_OK);
    EXPECT_EQ(ms->MultiplyMs(c.factor), S_OK);
    EXPECT_EQ(ms->OffsetMs(c.offset), S_OK);
    double lo = 0, hi = 0;
    ms->get_MMin(&lo);
    ms->get_MMax(&hi);
    EXPECT_EQ(lo, c.lo) << c.factor;
    EXPECT_EQ(hi, c.hi) << c.factor;
    EXPECT_EQ(ms->get_MMonotonic(&monotonic), S_OK);
    EXPECT_EQ(monotonic, c.monotonic) << c.factor;
    // The expected values use 1 and 0 in place of NaN. Factor 3 and offset 1 turn 1, 2, 3, 4 into
    // 4, 7, 10, 13.
    const double f = std::isnan(c.factor) ? 1 : c.factor, o = std::isnan(c.offset) ? 0 : c.offset;
    EXPECT_TRUE(SameValues(Values(g.Get(), kM), {f + o, 2 * f + o, 3 * f + o, 4 * f + o})) << c.factor;
  }
  ComPtr<IUnknown> g = Gon({{{0, 0, 1}, {0, 1, 5}, {1, 1, 3}, {0, 0, 1}}}, kZ);
  ComPtr<IZCollection> zs = As<IZCollection>(g.Get());
  double lo = 0, hi = 0;
  // The minimum is read before scaling for the same reason: Zs 1, 5, 3, 1 become -2, -10, -6, -2,
  // so the new minimum comes from the old maximum.
  zs->get_ZMin(&lo);
  EXPECT_EQ(zs->MultiplyZs(-2), S_OK);
  zs->get_ZMin(&lo);
  zs->get_ZMax(&hi);
  EXPECT_EQ(lo, -10);
  EXPECT_EQ(hi, -2);
}

// Segment lengths 1, 1, 2 in the first part, 1, 1 in the second.
TEST_F(EditAttributesCom, InterpolationAcrossParts) {
  struct Case {
    const char* what;
    LONG attribute;
    LONG fp, fv, tp, tv;
    HRESULT hr;
    std::vector<double> want;
  };
  // Values are spread by length. Within the first part, 0 to 8 over length 4 gives 0, 2, 4, 8.
  // Across both parts, 0 to 6 over length 6 gives 4 at the end of the first part and 4 again at
  // the start of the second, as stepping between parts adds no length. The two failing cases must
  // leave all values untouched.
  const std::vector<Case> cases = {
      {"within a part", kZ, 0, 0, 0, 3, S_OK, {0, 2, 4, 8, kNaN, kNaN, 6}},
      {"across parts, given backward", kZ, 1, 2, 0, 0, S_OK, {0, 1, 2, 4, 4, 5, 6}},
      {"Ms across parts", kM, 0, 3, 1, 2, S_OK, {1, kNaN, kNaN, 4, 4, 5, 6}},
      {"point past its part", kZ, 0, 0, 0, 4, VX_E_INDEX_OUT_OF_RANGE, {0, kNaN, kNaN, 8, kNaN, kNaN, 6}},
      {"empty end", kZ, 0, 0, 1, 1, VX_E_BAD_VALUE, {0, kNaN, kNaN, 8, kNaN, kNaN, 6}},
  };
  for (const Case& c : cases) {
    // Both parts have a vertex at x = 4, which makes the seven expected values easy to check
    // against x.
    CPart a = AlongX({0, 1, 2, 4}, {0, kNaN, kNaN, 8}, kZ), b = AlongX({4, 5, 6}, {kNaN, kNaN, 6}, kZ);
    const double ms[] = {1, kNaN, kNaN, 4, kNaN, kNaN, 6};
    int k = 0;
    for (CPart* p : {&a, &b})
      for (CV& v : *p) v.m = ms[k++];
    if (c.fp == 1 && c.attribute == kZ) a[3].z = kNaN;  // the walk across parts meets only the ends
    ComPtr<IUnknown> g = Line({a, b}, kZ | kM);
    // The calls go through IZ or IMSegmentation, but the error record is expected to name
    // IID_IVertexAttribute.
    HRESULT hr = c.attribute == kZ ? As<IZ>(g.Get())->InterpolateZsBetween(c.fp, c.fv, c.tp, c.tv)
                                   : As<IMSegmentation>(g.Get())->InterpolateMsBetween(c.fp, c.fv, c.tp, c.tv);
    if (c.hr == S_OK)
      EXPECT_EQ(hr, S_OK) << c.what;
    else
      ExpectFailure(hr, c.hr, IID_IVertexAttribute, c.hr == VX_E_BAD_VALUE ? c_textValue : c_textIndex);
    EXPECT_TRUE(SameValues(Values(g.Get(), c.attribute), c.want)) << c.what;
  }
}

TEST_F(EditAttributesCom, ExtrapolationBothWays) {
  struct Case {
    const char* what;
    kovaExtrapolationEnum how;
    std::vector<double> want;
  };
  // The slope comes from vertices 1 and 2: (3 - 1) / 1 = 2 per unit. That gives 1 - 2 = -1 at x =
  // 0, 3 + 2 = 5 at x = 3, and the second part goes on from 5 to 5 + 2 * 2 = 9. A one-sided mode
  // leaves the other side empty.
  const std::vector<Case> cases = {
      {"both", kovaExtrapolateBeforeAndAfter, {-1, 1, 3, 5, 5, 9}},
      {"before", kovaExtrapolateBefore, {-1, 1, 3, kNaN, kNaN, kNaN}},
      {"after", kovaExtrapolateAfter, {kNaN, 1, 3, 5, 5, 9}},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> g = Line({AlongX({0, 1, 2, 3}, {kNaN, 1, 3, kNaN}, kM), AlongX({3, 5}, {}, kM)}, kM);
    EXPECT_EQ(As<IMSegmentation>(g.Get())->ExtrapolateMs(c.how, 0, 1, 0, 2), S_OK) << c.what;
    EXPECT_TRUE(SameValues(Values(g.Get(), kM), c.want)) << c.what;
  }
  ComPtr<IUnknown> g = Line({AlongX({0, 1, 2, 3}, {kNaN, 1, 3, kNaN}, kZ)}, kZ);
  ComPtr<IVertexAttribute> va = As<IVertexAttribute>(g.Get());
  // This form takes one part and two vertices, which must be in ascending order; 2 before 1 is
  // refused as an index error. The valid call after it shows that the refusal left the geometry
  // usable, and it fills both ends.
  ExpectFailure(va->ExtrapolateVertexAttributes(kovaAttrZ, 0, 2, 1), VX_E_INDEX_OUT_OF_RANGE, IID_IVertexAttribute,
                c_textIndex);
  EXPECT_EQ(va->ExtrapolateVertexAttributes(kovaAttrZ, 0, 1, 2), S_OK);
  EXPECT_TRUE(SameValues(Values(g.Get(), kZ), {-1, 1, 3, 5}));
}

TEST_F(EditAttributesCom, FillingAndReplacingValues) {
  struct Case {
    const char* what;
    std::vector<double> in;
    VARIANT_BOOL extrapolate, fromSingle;
    std::vector<double> want;
  };
  // Gaps between values are interpolated. With the end slopes, 2, 3, 5 continues by 1 at the front
  // and by 2 at the back, giving 1 and 7. A lone value spreads only when fromSingle is set;
  // otherwise the call still returns S_OK and changes nothing.
  const std::vector<Case> cases = {
      {"between and beyond", {kNaN, 2, kNaN, 4, kNaN}, VARIANT_FALSE, VARIANT_FALSE, {1, 2, 3, 4, 5}},
      {"by the end slopes", {kNaN, 2, 3, 5, kNaN}, VARIANT_TRUE, VARIANT_FALSE, {1, 2, 3, 5, 7}},
      {"from a single value", {kNaN, kNaN, 4, kNaN, kNaN}, VARIANT_FALSE, VARIANT_TRUE, {4, 4, 4, 4, 4}},
      {"a single value alone", {kNaN, kNaN, 4, kNaN, kNaN}, VARIANT_FALSE, VARIANT_FALSE, {kNaN, kNaN, 4, kNaN, kNaN}},
  };
  for (const Case& c : cases) {
    CPart part;
    // Vertex i lies at x = i, so all segments have length 1 and the expected Ms can be worked out
    // from the positions in the list.
    for (size_t i = 0; i < c.in.size(); ++i) part.push_back({static_cast<double>(i), 0, kNaN, c.in[i]});
    ComPtr<IUnknown> g = Line({part}, kM);
    EXPECT_EQ(As<IVertexAttribute2>(g.Get())->CalculateNonSimpleVertexAttributes2(kovaAttrM, c.extrapolate,
                                                                                 c.fromSingle),
              S_OK)
        << c.what;
    EXPECT_TRUE(SameValues(Values(g.Get(), kM), c.want)) << c.what;
  }
  ComPtr<IUnknown> g = Line({AlongX({0, 1, 2, 3}, {1, 2, kNaN, 1}, kZ)}, kZ);
  // The calls from here on build on each other. Replacing 1 by 9 hits both matching vertices and
  // skips the empty one, which the next call then fills with 7 without touching the others.
  EXPECT_EQ(As<IVertexAttribute2>(g.Get())->ReplaceVertexAttributes(kovaAttrZ, 1, 9), S_OK);
  EXPECT_TRUE(SameValues(Values(g.Get(), kZ), {9, 2, kNaN, 9}));
  EXPECT_EQ(As<IZ2>(g.Get())->SetNonSimpleZs(7), S_OK);
  EXPECT_TRUE(SameValues(Values(g.Get(), kZ), {9, 2, 7, 9}));
  double lo = 0;
  As<IZCollection>(g.Get())->get_ZMin(&lo);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(As<IZ2>(g.Get())->SetConstantZ(-3), S_OK);
  EXPECT_TRUE(SameValues(Values(g.Get(), kZ), {-3, -3, -3, -3}));
  // With no empty Z left, there is nothing to fill, and that counts as success.
  EXPECT_EQ(As<IZ>(g.Get())->CalculateNonSimpleZs(), S_OK);
}

TEST_F(EditAttributesCom, PolygonFillsZsRoundItsRings) {
  // The filling treats a ring as closed. In the first, the way from 3 back to 0 passes the shared
  // start vertex at half its length of 2, hence 1.5 at both ends of the list. The second ring has
  // a single Z, and 2 spreads to all its vertices.
  ComPtr<IUnknown> g = Gon({{{0, 0, kNaN}, {0, 1, 0}, {1, 1, kNaN}, {1, 0, 3}, {0, 0, kNaN}},
                            {{5, 5, kNaN}, {6, 5, 2}, {6, 6, kNaN}, {5, 5, kNaN}}},
                           kZ);
  EXPECT_EQ(As<IZ>(g.Get())->CalculateNonSimpleZs(), S_OK);
  EXPECT_TRUE(SameValues(Values(g.Get(), kZ), {1.5, 0, 1.5, 3, 1.5, 2, 2, 2, 2}));
  // A ring without any Z has no source to fill from, so the call fails, here with IID_IZ in the
  // record.
  ComPtr<IUnknown> bare = Gon({{{0, 0, kNaN}, {0, 1, kNaN}, {1, 1, kNaN}, {0, 0, kNaN}}}, kZ);
  ExpectFailure(As<IZ>(bare.Get())->CalculateNonSimpleZs(), VX_E_NO_Z_TO_FILL, IID_IZ,
                L"A ring has empty Z values but no Z value to fill them from.");
}

TEST_F(EditAttributesCom, VerticalSegmentsAndSurfaces) {
  // The last two vertices share x and y and differ only in Z (2 and 7); that one segment is enough
  // to make the line count as vertical.
  ComPtr<IUnknown> g = Line({{{0, 0, 1}, {1, 0, 2}, {1, 0, 7}}}, kZ);
  VARIANT_BOOL vertical = VARIANT_FALSE;
  EXPECT_EQ(As<IZ>(g.Get())->get_ZVertical(&vertical), S_OK);
  EXPECT_EQ(vertical, VARIANT_TRUE);
  // Heights from a surface need one (the surfaces themselves: SurfaceZClientTest).
  EXPECT_EQ(As<IZ>(g.Get())->InterpolateFromSurface(nullptr), E_POINTER);
}

}  // namespace
