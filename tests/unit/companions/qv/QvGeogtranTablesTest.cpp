// Tables of the engine: predefined transformations and vertical definitions, the default
// transformation list and the codes of the component factories, against PROJ's database.
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

// Compares the engine's listings with what PROJ's database lists for the same kinds of object.
// Listed collects codes from PROJ and Table holds a listing from qv, so most tests come down to
// comparing two vectors of codes and then asking the factory to make what was listed. PROJ objects
// and strings are freed by hand, while qv objects go into QvPtr. The default transformation list
// is different: its rows are borrowed, and a few of them are checked against fixed numbers.
struct Ctx {
  PJ_CONTEXT* ctx = proj_context_create();
  Ctx() { proj_log_level(ctx, PJ_LOG_NONE); }
  ~Ctx() { proj_context_destroy(ctx); }
};

// The last argument asks for deprecated codes too. The list ends with a null pointer, and the
// codes are copied out as numbers before it is freed. No order is assumed, so callers sort.
std::vector<int> Listed(PJ_CONTEXT* ctx, PJ_TYPE type) {
  std::vector<int> codes;
  PROJ_STRING_LIST list = proj_get_codes_from_database(ctx, "EPSG", type, 1);
  for (PROJ_STRING_LIST p = list; p && *p; ++p) codes.push_back(std::atoi(*p));
  proj_string_list_destroy(list);
  return codes;
}

// Owns the rows and frees them on leaving the scope. The table functions return the rows and write
// `count` through a pointer, so both are set by one statement.
struct Table {
  qv_table_row_t* rows = nullptr;
  int count = 0;
  ~Table() { qv_table_del(rows); }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (int i = 0; i < count; ++i) codes.push_back(rows[i].code);
    return codes;
  }
};

// Strictly ascending: the search looks for a neighbour pair with a >= b, so 9601, 9603, 9603 fails
// on the repeated code. An empty list passes.
bool Ascending(const std::vector<int>& codes) {
  return std::adjacent_find(codes.begin(), codes.end(), std::greater_equal<int>()) == codes.end();
}

TEST(QvGeogtranTables, PredefinedTransformationsAreTheDatabasesOfOurMethods) {
  // The rule, asked of PROJ directly: transformations whose EPSG method is one of ours and
  // whose two systems are geographic 2D; and our one own code.
  Ctx c;
  const std::set<int> methods = {9601, 9603, 9604, 9605, 9606, 9607, 9613, 9615, 9636};
  std::vector<int> expected;
  for (int code : Listed(c.ctx, PJ_TYPE_TRANSFORMATION)) {
    PJ* op = proj_create_from_database(c.ctx, "EPSG", std::to_string(code).c_str(),
                                       PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
    if (!op) continue;
    const char *name, *auth, *method;
    // `method` is set only when the call succeeds, so the && must keep this order.
    bool ours = proj_coordoperation_get_method_info(c.ctx, op, &name, &auth, &method) &&
                methods.count(std::atoi(method));
    if (ours) {
      PJ* source = proj_get_source_crs(c.ctx, op);
      PJ* target = proj_get_target_crs(c.ctx, op);
      ours = proj_get_type(source) == PJ_TYPE_GEOGRAPHIC_2D_CRS &&
             proj_get_type(target) == PJ_TYPE_GEOGRAPHIC_2D_CRS;
      proj_destroy(source);
      proj_destroy(target);
    }
    // The method strings belong to the operation, so it is destroyed only after they have been
    // used.
    proj_destroy(op);
    if (ours) expected.push_back(code);
  }
  std::sort(expected.begin(), expected.end());
  // Added after sorting, by hand, as PROJ does not list it under EPSG. The equality below
  // therefore expects it as the last row.
  expected.push_back(108473);

  Table t;
  t.rows = qv_predefined_geogtran(&t.count);
  ASSERT_TRUE(t.rows);
  EXPECT_EQ(t.Codes(), expected);
  EXPECT_TRUE(Ascending(t.Codes()));
  // Every one is made under its row's name and survives both its texts within 1023 bytes.
  for (int i = 0; i < t.count; ++i) {
    SCOPED_TRACE(t.rows[i].code);
    QvPtr g(qv_factory_geogtran(t.rows[i].code));
    ASSERT_TRUE(g);
    EXPECT_EQ(QvName(g.get()), t.rows[i].name);
    for (int flag : {0, 1}) {
      char text[QV_TEXT_SIZE];
      ASSERT_EQ(qv_geogtran_to_string_ext(g.get(), flag, text), 0);
      QvPtr back(qv_geogtran_from_string(text));
      ASSERT_TRUE(back);
      EXPECT_TRUE(qv_geogtran_eq(g.get(), back.get()));
      // The plain text carries no code, so the object read from it answers 0.
      EXPECT_EQ(qv_factory_code(back.get()), flag ? t.rows[i].code : 0);
    }
  }
  // A second call hands out its own copy of the same table.
  Table again;
  again.rows = qv_predefined_geogtran(&again.count);
  // Each Table frees its own rows, so a shared pointer here would be freed twice.
  EXPECT_NE(again.rows, t.rows);
  EXPECT_EQ(again.Codes(), t.Codes());
}

TEST(QvGeogtranTables, DefaultListKeepsItsTellingRowsAndEveryRowIsMade) {
  const qv_default_geogtran_t* rows = nullptr;
  // The rows are lent, not handed over, and nothing here frees them.
  ASSERT_EQ(qv_default_geogtran_list(&rows), 490);
  ASSERT_TRUE(rows);
  const struct {
    int row, geogtran, first, second;
  } telling[] = {{0, 1059, 4246, 4326},   {1, 1060, 4318, 4326},    {2, 1062, 4319, 4326},
                 {55, 1193, 4275, 4326},  {252, 1926, 4626, 4627},  {280, 1964, 4627, 4626},
                 {416, 15928, 4313, 4258}, {417, 15929, 4313, 4258}, {488, 108473, 4326, 4275},
                 {489, 1623, 4156, 4326}};
  for (const auto& r : telling) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(rows[r.row].geogtran, r.geogtran);
    EXPECT_EQ(rows[r.row].geogcs1, r.first);
    EXPECT_EQ(rows[r.row].geogcs2, r.second);
  }
  std::set<int> codes;
  std::set<int> fixedRows;
  // The rows compared with fixed numbers above are left out of the check of systems below.
  for (const auto& r : telling) fixedRows.insert(r.row);
  for (int i = 0; i < 490; ++i) {
    SCOPED_TRACE(i);
    // insert reports false for a code already seen, so no transformation may appear in two rows.
    EXPECT_TRUE(codes.insert(rows[i].geogtran).second);
    // Made as a definition (grid rows too, whether their grid is here or not); a generated row
    // runs between its two systems in its order. (Row 417 is kept as given although 15929
    // runs to WGS 84.)
    QvPtr g(qv_factory_geogtran(rows[i].geogtran));
    ASSERT_TRUE(g) << rows[i].geogtran;
    if (fixedRows.count(i)) continue;
    EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs1(g.get())), rows[i].geogcs1);
    EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs2(g.get())), rows[i].geogcs2);
  }
}

TEST(QvGeogtranTables, VerticalTablesListWhatTheFactoryMakes) {
  Ctx c;
  struct Kind {
    const char* what;
    // Pairs a listing with the factory function that must be able to make its codes.
    qv_table_row_t* (*table)(int*);
    qv_struct_t* (*make)(int);
    // PROJ lists dynamic vertical frames under a type of their own, so the datums need both types
    // to be complete.
    std::vector<PJ_TYPE> types;
  } kinds[] = {
      {"vertical datums", qv_predefined_vdatum, qv_factory_vdatum,
       {PJ_TYPE_VERTICAL_REFERENCE_FRAME, PJ_TYPE_DYNAMIC_VERTICAL_REFERENCE_FRAME}},
      {"vertical systems", qv_predefined_vertcs, qv_factory_vertcs, {PJ_TYPE_VERTICAL_CRS}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    // The set joins the listings of several types, drops repeats and gives the ascending order the
    // qv table is compared in.
    std::set<int> listed;
    for (PJ_TYPE type : k.types)
      for (int code : Listed(c.ctx, type)) listed.insert(code);
    Table t;
    t.rows = k.table(&t.count);
    ASSERT_TRUE(t.rows);
    std::vector<int> codes = t.Codes();
    EXPECT_TRUE(Ascending(codes));
    EXPECT_EQ(std::vector<int>(listed.begin(), listed.end()), codes);
    // The codes were compared in full; making them is sampled at rows 0, 37, 74 and so on.
    for (int i = 0; i < t.count; i += 37) {
      QvPtr d(k.make(t.rows[i].code));
      ASSERT_TRUE(d) << t.rows[i].code;
      EXPECT_EQ(QvName(d.get()), t.rows[i].name);
    }
  }
}

TEST(QvGeogtranTables, FactoryCodesOfEachKind) {
  Ctx c;
  // Keeps low and leaves out high: for 7000 to 8000, code 7000 stays and 8000 goes. The result is
  // sorted and free of repeats, as the comparison needs.
  auto inRange = [](const std::vector<int>& all, int low, int high) {
    std::vector<int> out;
    for (int code : all)
      if (code >= low && code < high) out.push_back(code);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  auto codesOf = [](int kind, int low, int high) {
    // The first call has no room and only counts; the second fills a vector of that size and must
    // report the same total.
    int total = qv_factory_codes(kind, low, high, nullptr, 0);
    // A negative total would turn into a huge size, so it is raised to 0 and left for the check
    // below.
    std::vector<int> codes(static_cast<size_t>(std::max(total, 0)));
    EXPECT_EQ(qv_factory_codes(kind, low, high, codes.data(), total), total);
    return codes;
  };
  // Components: exactly the database's listing in the range, each made by the factory.
  struct Kind {
    int kind;
    PJ_TYPE type;
    int low, high;
    qv_struct_t* (*make)(int);
  } kinds[] = {
      {QV_KIND_SPHEROID, PJ_TYPE_ELLIPSOID, 7000, 8000, qv_factory_spheroid},
      {QV_KIND_PRIMEM, PJ_TYPE_PRIME_MERIDIAN, 8900, 9000, qv_factory_primem},
      {QV_KIND_DATUM, PJ_TYPE_GEODETIC_REFERENCE_FRAME, 6000, 7000, qv_factory_datum},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.kind);
    std::vector<int> codes = codesOf(k.kind, k.low, k.high);
    std::vector<int> expected = inRange(Listed(c.ctx, k.type), k.low, k.high);
    if (k.kind == QV_KIND_DATUM) {
      // PROJ lists datum ensembles apart from the reference frames. Only those the factory can
      // make are added, and the second inRange puts them in order and cuts them to the range.
      for (int code : Listed(c.ctx, PJ_TYPE_DATUM_ENSEMBLE))
        if (QvPtr(qv_factory_datum(code))) expected.push_back(code);
      expected = inRange(expected, k.low, k.high);
    }
    EXPECT_EQ(codes, expected);
    for (size_t i = 0; i < codes.size(); i += 29) EXPECT_TRUE(QvPtr(k.make(codes[i]))) << codes[i];
  }
  // Units: the database's linear units in the EPSG range, and our own from 109000.
  std::vector<int> linear = codesOf(QV_KIND_UNIT, 9000, 9100);
  EXPECT_NE(std::find(linear.begin(), linear.end(), 9001), linear.end());
  EXPECT_NE(std::find(linear.begin(), linear.end(), 9002), linear.end());
  for (int code : linear) EXPECT_EQ(qv_unit_type(QvPtr(qv_factory_unit(code)).get()), QV_UNIT_LINEAR) << code;
  EXPECT_EQ(codesOf(QV_KIND_UNIT, 109000, 109100), (std::vector<int>{109001, 109002, 109003, 109004}));
  std::vector<int> angular = codesOf(QV_KIND_UNIT, 9100, 9200);
  EXPECT_NE(std::find(angular.begin(), angular.end(), 9102), angular.end());
  // Projections: our method table.
  std::vector<int> projections = codesOf(QV_KIND_PROJECTION, 43000, 43500);
  ASSERT_FALSE(projections.empty());
  EXPECT_EQ(projections.front(), 43001);
  for (int code : projections) EXPECT_TRUE(QvPtr(qv_factory_projection(code))) << code;
  // The listing ends where the factory ends: the code after the last one makes nothing.
  EXPECT_EQ(qv_factory_projection(projections.back() + 1), nullptr);
  // Room: fewer written than there are, the count still the whole.
  int three[3] = {0, 0, 0};
  // With room for three, the first three codes are written and the return value still counts them
  // all, so a caller can see that its array was too small.
  EXPECT_EQ(qv_factory_codes(QV_KIND_PROJECTION, 43000, 43500, three, 3), static_cast<int>(projections.size()));
  EXPECT_EQ(std::vector<int>(three, three + 3), std::vector<int>(projections.begin(), projections.begin() + 3));
  // This function lists no transformations; their codes come from qv_predefined_geogtran.
  EXPECT_EQ(qv_factory_codes(QV_KIND_GEOGTRAN, 0, 200000, nullptr, 0), 0);
  // A range whose low end lies above its high end is empty, not an error.
  EXPECT_EQ(qv_factory_codes(QV_KIND_SPHEROID, 8000, 7000, nullptr, 0), 0);
}

}  // namespace
