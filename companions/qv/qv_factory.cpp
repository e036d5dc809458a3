// Definitions by factory code: the EPSG database through PROJ below 100000, our own tables
// from 100000 on (and for projection methods and parameters). No PROJ object outlives a call.
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_tables.h"

namespace qv {
namespace {

constexpr int kFirstOwnCode = 100000;
constexpr double kDegreesPerRadian = 57.295779513082320876798;

// One PROJ context per thread, made on first use and destroyed when the thread ends.
struct ThreadContext {
  PJ_CONTEXT* ctx = nullptr;
  ~ThreadContext() {
    if (ctx) proj_context_destroy(ctx);
  }
};

thread_local ThreadContext t_context;

PJ_CONTEXT* Context() {
  if (t_context.ctx) return t_context.ctx;
  PJ_CONTEXT* ctx = proj_context_create();
  if (!ctx) return nullptr;
  proj_log_level(ctx, PJ_LOG_NONE);
  // The program's data folder wins when it holds a database; else PROJ finds its own.
  if (const char* home = qv_datahome_get()) {
    std::string db = std::string(home) + "/proj.db";
    struct stat st {};
    if (stat(db.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      const char* paths[] = {home};
      proj_context_set_search_paths(ctx, 1, paths);
    }
  }
  t_context.ctx = ctx;
  return ctx;
}

struct Pj {
  PJ* p = nullptr;
  explicit Pj(PJ* pj) : p(pj) {}
  Pj(const Pj&) = delete;
  Pj& operator=(const Pj&) = delete;
  ~Pj() {
    if (p) proj_destroy(p);
  }
  explicit operator bool() const { return p != nullptr; }
};

bool InDatabaseRange(int code) { return code > 0 && code < kFirstOwnCode; }

Pj FromDatabase(int code, PJ_CATEGORY category) {
  PJ_CONTEXT* ctx = Context();
  if (!ctx || !InDatabaseRange(code)) return Pj(nullptr);
  std::string text = std::to_string(code);
  return Pj(proj_create_from_database(ctx, "EPSG", text.c_str(), category, 0, nullptr));
}

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Our naming rule for database names: words of letters and digits joined by '_' (an
// apostrophe joins its word); for units each word starts upper case and "metre" is spelt
// "Meter"; a datum gets the prefix "D_". At most 63 bytes.
std::string DeriveName(const char* source, int kind) {
  std::string out = kind == QV_KIND_DATUM ? "D_" : "";
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    if (kind == QV_KIND_UNIT) {
      for (size_t at; (at = word.find("metre")) != std::string::npos;) word.replace(at, 5, "meter");
      if (word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
    }
    if (!out.empty() && out.back() != '_') out += '_';
    out += word;
    word.clear();
  };
  for (const char* p = source ? source : ""; *p; ++p) {
    if (IsAlnum(*p)) {
      word += *p;
    } else if (*p != '\'') {
      flush();
    }
  }
  flush();
  if (out.size() > kMaxName) out.resize(kMaxName);
  return out;
}

std::string NameFor(int kind, int code, const char* source) {
  if (const char* fixed = OverrideName(kind, code)) return fixed;
  return DeriveName(source, kind);
}

void Stamp(qv_struct_t& def, int code) {
  def.authority.reset(new qv_authority_t{"EPSG", code, ""});
}

int DatabaseCode(PJ* pj) {
  const char* auth = proj_get_id_auth_name(pj, 0);
  const char* code = proj_get_id_code(pj, 0);
  if (!auth || !code || std::strcmp(auth, "EPSG") != 0) return 0;
  int value = 0;
  return std::sscanf(code, "%d", &value) == 1 ? value : 0;
}

Ptr UnitFromDatabase(int code) {
  PJ_CONTEXT* ctx = Context();
  if (!ctx || !InDatabaseRange(code)) return nullptr;
  std::string text = std::to_string(code);
  const char* name = nullptr;
  const char* category = nullptr;
  double factor = 0.0;
  if (!proj_uom_get_info_from_database(ctx, "EPSG", text.c_str(), &name, &factor, &category))
    return nullptr;
  int type = QV_UNIT_UNKNOWN;
  if (category && std::strcmp(category, "linear") == 0) type = QV_UNIT_LINEAR;
  if (category && std::strcmp(category, "angular") == 0) type = QV_UNIT_ANGULAR;
  if (category && std::strcmp(category, "scale") == 0) type = QV_UNIT_SCALE;
  if (type == QV_UNIT_UNKNOWN || !UnitFactorOk(factor)) return nullptr;  // time, parametric
  Ptr unit = Make(QV_KIND_UNIT, NameFor(QV_KIND_UNIT, code, name).c_str());
  unit->value[0] = factor;
  unit->unitType = type;
  Stamp(*unit, code);
  return unit;
}

Ptr Unit(int code) {
  if (code >= kFirstOwnCode) {
    const OwnUnit* own = FindOwnUnit(code);
    if (!own) return nullptr;
    Ptr unit = Make(QV_KIND_UNIT, own->name);
    unit->value[0] = own->factor;
    unit->unitType = own->type;
    Stamp(*unit, code);
    return unit;
  }
  return UnitFromDatabase(code);
}

Ptr SpheroidOf(PJ* ellipsoid, int code) {
  double a = 0, b = 0, inverse = 0;
  int computed = 0;
  if (!proj_ellipsoid_get_parameters(Context(), ellipsoid, &a, &b, &computed, &inverse))
    return nullptr;
  Ptr s = Make(QV_KIND_SPHEROID, NameFor(QV_KIND_SPHEROID, code, proj_get_name(ellipsoid)).c_str());
  // A sphere reports inverse flattening 0, which our record reads the same way.
  if (!SpheroidAxisOk(a) || !SetInverseFlattening(*s, inverse)) return nullptr;
  s->value[0] = a;
  if (code) Stamp(*s, code);
  return s;
}

Ptr Spheroid(int code) {
  Pj e = FromDatabase(code, PJ_CATEGORY_ELLIPSOID);
  return e ? SpheroidOf(e.p, code) : nullptr;
}

Ptr DatumOf(PJ* datum, int code) {
  PJ_TYPE type = proj_get_type(datum);
  if (type != PJ_TYPE_GEODETIC_REFERENCE_FRAME && type != PJ_TYPE_DYNAMIC_GEODETIC_REFERENCE_FRAME)
    return nullptr;
  Pj ellipsoid(proj_get_ellipsoid(Context(), datum));
  if (!ellipsoid) return nullptr;
  Ptr s = SpheroidOf(ellipsoid.p, DatabaseCode(ellipsoid.p));
  if (!s) return nullptr;
  std::string name = proj_get_name(datum) ? proj_get_name(datum) : "";
  constexpr std::string_view kEnsemble = " ensemble";
  if (name.size() > kEnsemble.size() && name.ends_with(kEnsemble))
    name.resize(name.size() - kEnsemble.size());
  Ptr d = Make(QV_KIND_DATUM, NameFor(QV_KIND_DATUM, code, name.c_str()).c_str());
  d->parts[kDatumSpheroid] = std::move(s);
  if (code) Stamp(*d, code);
  return d;
}

Ptr Datum(int code) {
  Pj d = FromDatabase(code, PJ_CATEGORY_DATUM);
  return d ? DatumOf(d.p, code) : nullptr;
}

Ptr Primem(int code) {
  Pj pm = FromDatabase(code, PJ_CATEGORY_PRIME_MERIDIAN);
  if (!pm) return nullptr;
  double longitude = 0, toRadians = 0;
  const char* unitName = nullptr;
  if (!proj_prime_meridian_get_parameters(Context(), pm.p, &longitude, &toRadians, &unitName))
    return nullptr;
  // Stored in degrees whatever unit the database gives; degrees stay untouched.
  double degrees = longitude;
  if (!unitName || std::strcmp(unitName, "degree") != 0) degrees = longitude * toRadians * kDegreesPerRadian;
  if (!std::isfinite(degrees)) return nullptr;
  Ptr p = Make(QV_KIND_PRIMEM, NameFor(QV_KIND_PRIMEM, code, proj_get_name(pm.p)).c_str());
  p->value[0] = degrees;
  Stamp(*p, code);
  return p;
}

Ptr VdatumOf(PJ* datum, int code) {
  if (proj_get_type(datum) != PJ_TYPE_VERTICAL_REFERENCE_FRAME) return nullptr;
  Ptr v = Make(QV_KIND_VDATUM, NameFor(QV_KIND_VDATUM, code, proj_get_name(datum)).c_str());
  if (code) Stamp(*v, code);
  return v;
}

Ptr Vdatum(int code) {
  Pj d = FromDatabase(code, PJ_CATEGORY_DATUM);
  return d ? VdatumOf(d.p, code) : nullptr;
}

Ptr ParameterNamed(const char* name, double value) {
  Ptr p = Make(QV_KIND_PARAMETER, name);
  p->value[0] = value;
  if (const ParameterInfo* info = FindParameter(std::string_view(name))) Stamp(*p, info->code);
  return p;
}

Ptr Vertcs(int code) {
  Pj crs = FromDatabase(code, PJ_CATEGORY_CRS);
  if (!crs || proj_get_type(crs.p) != PJ_TYPE_VERTICAL_CRS) return nullptr;
  PJ_CONTEXT* ctx = Context();
  Ptr datum;
  if (Pj d{proj_crs_get_datum(ctx, crs.p)}) {
    datum = VdatumOf(d.p, DatabaseCode(d.p));
  } else if (Pj e{proj_crs_get_datum_ensemble(ctx, crs.p)}) {
    datum = Make(QV_KIND_VDATUM, DeriveName(proj_get_name(e.p), QV_KIND_VDATUM).c_str());
  }
  if (!datum) return nullptr;
  Pj cs(proj_crs_get_coordinate_system(ctx, crs.p));
  if (!cs || proj_cs_get_axis_count(ctx, cs.p) != 1) return nullptr;
  const char *direction = nullptr, *unitName = nullptr, *unitAuthority = nullptr, *unitCode = nullptr;
  double factor = 0;
  if (!proj_cs_get_axis_info(ctx, cs.p, 0, nullptr, nullptr, &direction, &factor, &unitName,
                             &unitAuthority, &unitCode))
    return nullptr;
  Ptr unit;
  int unitNumber = 0;
  if (unitAuthority && unitCode && std::strcmp(unitAuthority, "EPSG") == 0 &&
      std::sscanf(unitCode, "%d", &unitNumber) == 1)
    unit = Unit(unitNumber);
  if (!unit) {
    if (!UnitFactorOk(factor)) return nullptr;
    unit = Make(QV_KIND_UNIT, DeriveName(unitName, QV_KIND_UNIT).c_str());
    unit->value[0] = factor;
  }
  unit->unitType = QV_UNIT_LINEAR;
  double sense = direction && std::strcmp(direction, "down") == 0 ? -1.0 : 1.0;
  Ptr v = Make(QV_KIND_VERTCS, NameFor(QV_KIND_VERTCS, code, proj_get_name(crs.p)).c_str());
  v->parts[kVertcsDatum] = std::move(datum);
  v->parts[kVertcsUnit] = std::move(unit);
  v->params[0] = ParameterNamed("Vertical_Shift", 0.0);
  v->params[1] = ParameterNamed("Direction", sense);
  Stamp(*v, code);
  return v;
}

Ptr Projection(int code) {
  const MethodInfo* method = FindMethod(code);
  if (!method) return nullptr;
  Ptr p = Make(QV_KIND_PROJECTION, method->name);
  FillProjectionDefaults(*p);
  Stamp(*p, code);
  return p;
}

Ptr Parameter(int code) {
  const ParameterInfo* info = FindParameter(code);
  if (!info) return nullptr;
  Ptr p = Make(QV_KIND_PARAMETER, info->name);
  p->value[0] = info->defaultValue;
  Stamp(*p, code);
  return p;
}

template <class F>
qv_struct_t* Guarded(F&& f) {
  return NoThrow<qv_struct_t*>(nullptr, [&] { return f().release(); });
}

}  // namespace
}  // namespace qv

int qv_factory_code(const qv_struct_t* def) {
  if (!def) return 0;
  if (def->authority && qv::EqualNoCase(def->authority->name, "EPSG")) return def->authority->code;
  if (def->kind == QV_KIND_PROJECTION) {
    const qv::MethodInfo* m = qv::FindMethod(std::string_view(def->name));
    return m ? m->code : 0;
  }
  if (def->kind == QV_KIND_PARAMETER) {
    const qv::ParameterInfo* p = qv::FindParameter(std::string_view(def->name));
    return p ? p->code : 0;
  }
  return 0;
}

qv_struct_t* qv_factory_unit(int code) { return qv::Guarded([&] { return qv::Unit(code); }); }
qv_struct_t* qv_factory_spheroid(int code) {
  return qv::Guarded([&] { return qv::Spheroid(code); });
}
qv_struct_t* qv_factory_datum(int code) { return qv::Guarded([&] { return qv::Datum(code); }); }
qv_struct_t* qv_factory_primem(int code) { return qv::Guarded([&] { return qv::Primem(code); }); }
qv_struct_t* qv_factory_projection(int code) {
  return qv::Guarded([&] { return qv::Projection(code); });
}
qv_struct_t* qv_factory_parameter(int code) {
  return qv::Guarded([&] { return qv::Parameter(code); });
}
qv_struct_t* qv_factory_vdatum(int code) { return qv::Guarded([&] { return qv::Vdatum(code); }); }
qv_struct_t* qv_factory_vertcs(int code) { return qv::Guarded([&] { return qv::Vertcs(code); }); }
