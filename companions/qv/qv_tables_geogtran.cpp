// Tables of codes: the predefined transformations, vertical datums and vertical systems, the
// default transformation list, and the codes each component factory makes.
//
// The database's codes of a kind come from one listing (proj_get_codes_from_database,
// deprecated codes included, since the factory makes those too); a listed code is kept when
// our factory makes it, so a table never names a code the factory refuses. Each listing is
// made once per process, under a lock, and kept until the library goes.
#include <proj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_proj.h"
#include "qv/qv_tables.h"

namespace {

constexpr int kFirstOwnCode = 100000;

const qv_default_geogtran_t kDefaultGeogtrans[] = {
#include "qv/qv_default_geogtran.inc"
};
static_assert(sizeof kDefaultGeogtrans / sizeof kDefaultGeogtrans[0] == 490);

// The EPSG codes below 100000 PROJ's database lists for the types, ascending, once each.
std::vector<int> DatabaseCodes(std::initializer_list<PJ_TYPE> types) {
  std::vector<int> codes;
  PJ_CONTEXT* ctx = qv::Context();
  if (!ctx) return codes;
  for (PJ_TYPE type : types) {
    PROJ_STRING_LIST list = proj_get_codes_from_database(ctx, "EPSG", type, 1);
    for (PROJ_STRING_LIST p = list; p && *p; ++p) {
      int code = 0;
      char tail = 0;
      if (std::sscanf(*p, "%d%c", &code, &tail) == 1 && code > 0 && code < kFirstOwnCode)
        codes.push_back(code);
    }
    proj_string_list_destroy(list);
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

struct Row {
  int code;
  std::string name;
};

// The rows of the listed codes that `make` turns into definitions.
template <class Make>
std::vector<Row> MadeRows(const std::vector<int>& codes, Make make) {
  std::vector<Row> rows;
  for (int code : codes) {
    qv_struct_t* def = make(code);
    if (!def) continue;
    char name[QV_NAME_SIZE];
    qv_name(def, name);
    qv_struct_del(def);
    rows.push_back({code, name});
  }
  return rows;
}

// A table computed once per process.
class Cached {
 public:
  template <class Compute>
  const std::vector<Row>* Get(Compute compute) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!done_) {
      try {
        rows_ = compute();
        done_ = true;
      } catch (const std::bad_alloc&) {
        rows_.clear();
        return nullptr;
      }
    }
    return &rows_;
  }

 private:
  std::mutex mutex_;
  bool done_ = false;
  std::vector<Row> rows_;
};

Cached g_geogtrans, g_vdatums, g_vertcss, g_units, g_spheroids, g_datums, g_primems;

// A copy of the rows for the caller; null (count 0) when there are none.
qv_table_row_t* HandOut(const std::vector<Row>* rows, int* count) {
  if (count) *count = 0;
  if (!rows || rows->empty()) return nullptr;
  auto* table = new (std::nothrow) qv_table_row_t[rows->size()];
  if (!table) return nullptr;
  for (size_t i = 0; i < rows->size(); ++i) {
    table[i].code = (*rows)[i].code;
    std::memset(table[i].name, 0, sizeof table[i].name);
    qv::CopyOut((*rows)[i].name, table[i].name, sizeof table[i].name);
  }
  if (count) *count = static_cast<int>(rows->size());
  return table;
}

const std::vector<Row>* Geogtrans() {
  return g_geogtrans.Get([] {
    std::vector<int> codes = DatabaseCodes({PJ_TYPE_TRANSFORMATION});
    const int* own = nullptr;
    int owned = qv::OwnGeogtranCodes(&own);
    codes.insert(codes.end(), own, own + owned);
    return MadeRows(codes, qv_factory_geogtran);
  });
}

const std::vector<Row>* CodesOf(int kind) {
  switch (kind) {
    case QV_KIND_UNIT:
      return g_units.Get([] {
        std::vector<int> codes;
        PJ_CONTEXT* ctx = qv::Context();
        int count = 0;
        PROJ_UNIT_INFO** list = ctx ? proj_get_units_from_database(ctx, "EPSG", nullptr, 1, &count) : nullptr;
        for (int i = 0; i < count && list; ++i) {
          int code = 0;
          char tail = 0;
          if (list[i]->code && std::sscanf(list[i]->code, "%d%c", &code, &tail) == 1 && code > 0 &&
              code < kFirstOwnCode)
            codes.push_back(code);
        }
        proj_unit_list_destroy(list);
        size_t ownCount = 0;
        const qv::OwnUnit* own = qv::OwnUnits(&ownCount);
        for (size_t i = 0; i < ownCount; ++i) codes.push_back(own[i].code);
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        return MadeRows(codes, qv_factory_unit);
      });
    case QV_KIND_SPHEROID:
      return g_spheroids.Get([] { return MadeRows(DatabaseCodes({PJ_TYPE_ELLIPSOID}), qv_factory_spheroid); });
    case QV_KIND_DATUM:
      return g_datums.Get([] {
        return MadeRows(DatabaseCodes({PJ_TYPE_GEODETIC_REFERENCE_FRAME,
                                       PJ_TYPE_DYNAMIC_GEODETIC_REFERENCE_FRAME, PJ_TYPE_DATUM_ENSEMBLE}),
                        qv_factory_datum);
      });
    case QV_KIND_PRIMEM:
      return g_primems.Get([] { return MadeRows(DatabaseCodes({PJ_TYPE_PRIME_MERIDIAN}), qv_factory_primem); });
    default:
      return nullptr;
  }
}

}  // namespace

qv_table_row_t* qv_predefined_geogtran(int* count) { return HandOut(Geogtrans(), count); }

qv_table_row_t* qv_predefined_vdatum(int* count) {
  return HandOut(g_vdatums.Get([] {
                   return MadeRows(DatabaseCodes({PJ_TYPE_VERTICAL_REFERENCE_FRAME,
                                                  PJ_TYPE_DYNAMIC_VERTICAL_REFERENCE_FRAME}),
                                   qv_factory_vdatum);
                 }),
                 count);
}

qv_table_row_t* qv_predefined_vertcs(int* count) {
  return HandOut(g_vertcss.Get([] { return MadeRows(DatabaseCodes({PJ_TYPE_VERTICAL_CRS}), qv_factory_vertcs); }),
                 count);
}

void qv_table_del(qv_table_row_t* table) { delete[] table; }

int qv_default_geogtran_list(const qv_default_geogtran_t** rows) {
  if (rows) *rows = kDefaultGeogtrans;
  return static_cast<int>(sizeof kDefaultGeogtrans / sizeof kDefaultGeogtrans[0]);
}

int qv_factory_codes(int kind, int low, int high, int* codes, int room) {
  return qv::NoThrow(0, [&] {
  std::vector<int> found;
  if (kind == QV_KIND_PROJECTION) {
    size_t count = 0;
    const qv::MethodInfo* methods = qv::Methods(&count);
    for (size_t i = 0; i < count; ++i) found.push_back(methods[i].code);
    std::sort(found.begin(), found.end());
  } else if (const std::vector<Row>* rows = CodesOf(kind)) {
    for (const Row& row : *rows) found.push_back(row.code);
  }
  int total = 0;
  for (int code : found) {
    if (code < low || code >= high) continue;
    if (codes && total < room) codes[total] = code;
    ++total;
  }
  return total;
  });
}
