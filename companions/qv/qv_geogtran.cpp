// Geographic transformations and their methods: construction, parts, equality, and the
// definitions of EPSG transformation codes from PROJ's database.
//
// Factory rules:
// - An EPSG transformation is taken when its method is one of our table (qv_tables.cpp) and
//   both its systems are geographic 2D systems our factory makes (qv_factory_geogcs).
// - Parameters keep EPSG's units whatever unit the database stores them in: translations and
//   rotation origins in meters, rotations in arc-seconds, the scale in parts per million, the
//   longitude rotation in degrees, converted to the first system's angular unit when that is
//   not the degree. Molodensky's axis and flattening differences are not kept: the arithmetic
//   takes them from the two systems' spheroids.
// - A grid method keeps the file the database names (as it names it, e.g. "BETA2007.gsb") as
//   the name of its slot-15 parameter. NADCON's pair of files is kept by its latitude file
//   ("conus.las"); the longitude file is the same name with ".los".
// - HARN: EPSG method 9613 whose grid file's base name ends in "hpgn" (the HARN grids are
//   "<state>hpgn.las"); any other 9613 grid is NADCON.
// - Names: the words of letters and digits of PROJ's name joined by '_', "to" spelt "To"
//   ("NAD27 to WGS 84 (1)" gives "NAD27_To_WGS_84_1"), cut at 63 bytes.
#include <proj.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_proj.h"
#include "qv/qv_tables.h"

using qv::Ptr;

namespace {

constexpr int kFirstOwnCode = 100000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kRadiansPerArcSecond = kPi / 648000.0;

const qv_struct_t* OfKind(const qv_struct_t* def, int kind) {
  return def && def->kind == kind ? def : nullptr;
}

Ptr NewMethod(const qv::TransformMethod& method, int code) {
  Ptr m = qv::Make(QV_KIND_METHOD, method.name);
  if (code) m->authority.reset(new qv_authority_t{"EPSG", code, ""});
  return m;
}

// ---- the database ----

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

int EpsgCode(const char* authority, const char* code) {
  int value = 0;
  if (!authority || !code || std::strcmp(authority, "EPSG") != 0) return 0;
  return std::sscanf(code, "%d", &value) == 1 ? value : 0;
}

int DatabaseCode(PJ* pj) { return EpsgCode(proj_get_id_auth_name(pj, 0), proj_get_id_code(pj, 0)); }

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string NameFrom(const char* source) {
  std::string out, word;
  auto flush = [&] {
    if (word.empty()) return;
    if (word == "to") word = "To";
    if (!out.empty()) out += '_';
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
  if (out.size() > qv::kMaxName) out.resize(qv::kMaxName);
  return out;
}

bool IsHarnGrid(std::string_view file) {
  std::string_view base = file.substr(0, file.rfind('.'));
  return base.size() >= 4 && qv::EqualNoCase(base.substr(base.size() - 4), "hpgn");
}

// A value of the database in the unit EPSG gives the parameter (`unitCode` of EPSG, whose
// size in the base unit is `unitToBase`); a value already in that unit stays as it is.
bool InUnit(double value, int valueUnit, double toBase, int unitCode, double unitToBase,
            double& out) {
  if (!std::isfinite(value)) return false;
  if (valueUnit == unitCode) {
    out = value;
    return true;
  }
  if (!std::isfinite(toBase) || toBase <= 0.0) return false;
  out = value * toBase / unitToBase;
  return std::isfinite(out);
}

Ptr ParameterNamed(const char* name, double value) {
  Ptr p = qv::Make(QV_KIND_PARAMETER, name);
  if (!p) return nullptr;
  p->value[0] = value;
  return p;
}

Ptr GeogtranFromDatabase(int code) {
  PJ_CONTEXT* ctx = qv::Context();
  if (!ctx || code <= 0 || code >= kFirstOwnCode) return nullptr;
  std::string text = std::to_string(code);
  Pj op(proj_create_from_database(ctx, "EPSG", text.c_str(), PJ_CATEGORY_COORDINATE_OPERATION, 0,
                                  nullptr));
  if (!op || proj_get_type(op.p) != PJ_TYPE_TRANSFORMATION) return nullptr;
  const char *methodName = nullptr, *methodAuthority = nullptr, *methodCode = nullptr;
  if (!proj_coordoperation_get_method_info(ctx, op.p, &methodName, &methodAuthority, &methodCode))
    return nullptr;
  const int epsgMethod = EpsgCode(methodAuthority, methodCode);
  const qv::TransformMethod* method = qv::FindTransformMethod(epsgMethod);
  if (!method) return nullptr;

  Pj source(proj_get_source_crs(ctx, op.p)), target(proj_get_target_crs(ctx, op.p));
  if (!source || !target) return nullptr;
  Ptr first(qv_factory_geogcs(DatabaseCode(source.p)));
  Ptr second(qv_factory_geogcs(DatabaseCode(target.p)));
  if (!first || !second) return nullptr;
  const double angular = first->parts[qv::kGeogcsUnit]->value[0];

  std::array<Ptr, QV_PARAMETER_SLOTS> slots;
  std::string grid;
  const int count = proj_coordoperation_get_param_count(ctx, op.p);
  for (int i = 0; i < count; ++i) {
    const char *name = nullptr, *authority = nullptr, *paramCode = nullptr, *valueText = nullptr;
    const char *unitName = nullptr, *unitAuthority = nullptr, *unitCode = nullptr;
    double value = 0, toBase = 0;
    if (!proj_coordoperation_get_param(ctx, op.p, i, &name, &authority, &paramCode, &value,
                                       &valueText, &toBase, &unitName, &unitAuthority, &unitCode,
                                       nullptr))
      return nullptr;
    const int unit = EpsgCode(unitAuthority, unitCode);
    int slot = -1;
    double ours = 0;
    bool ok = true;
    switch (EpsgCode(authority, paramCode)) {
      case 8605: case 8606: case 8607:  // translations
        slot = EpsgCode(authority, paramCode) - 8605;
        ok = InUnit(value, unit, toBase, 9001, 1.0, ours);
        break;
      case 8608: case 8609: case 8610:  // rotations
        slot = 3 + EpsgCode(authority, paramCode) - 8608;
        ok = InUnit(value, unit, toBase, 9104, kRadiansPerArcSecond, ours);
        break;
      case 8611:  // scale difference
        slot = 6;
        ok = InUnit(value, unit, toBase, 9202, 1e-6, ours);
        break;
      case 8617: case 8618: case 8667:  // ordinates of the rotation origin
        slot = EpsgCode(authority, paramCode) == 8667 ? 9 : 7 + EpsgCode(authority, paramCode) - 8617;
        ok = InUnit(value, unit, toBase, 9001, 1.0, ours);
        break;
      case 8602:  // longitude offset: degrees, then the first system's unit
        slot = 5;
        ok = InUnit(value, unit, toBase, 9102, kRadiansPerDegree, ours);
        if (ok && !qv::SameValue(angular, kRadiansPerDegree)) ours = ours * kRadiansPerDegree / angular;
        ok = ok && std::isfinite(ours);
        break;
      case 8656:  // NTv2 file
      case 8657:  // NADCON latitude file
        if (!valueText || !*valueText) return nullptr;
        grid = valueText;
        continue;
      case 8658:  // NADCON longitude file: implied by the latitude file
      case 8654:  // Molodensky axis and flattening differences: from the spheroids
      case 8655:
        continue;
      default:
        return nullptr;  // a parameter our model cannot carry
    }
    if (!ok || slot < 0 || !method->slots[slot] || slots[static_cast<size_t>(slot)]) return nullptr;
    slots[static_cast<size_t>(slot)] = ParameterNamed(method->slots[slot], ours);
  }
  if (method->grid) {
    if (grid.empty() || !qv::NameFits(grid)) return nullptr;
    if (epsgMethod == 9613 && IsHarnGrid(grid)) method = qv::FindTransformMethod("HARN");
    slots[qv::kGeogtranGridSlot] = ParameterNamed(grid.c_str(), 0.0);
  } else {
    // Every slot of the method holds a value, zero when the database leaves one out.
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i)
      if (method->slots[i] && !slots[static_cast<size_t>(i)])
        slots[static_cast<size_t>(i)] = ParameterNamed(method->slots[i], 0.0);
  }
  // The parameters and the method carry no records: their names and slots say what they are,
  // and the extended text of a seven- or ten-parameter transformation must stay in 1023 bytes.

  Ptr g = qv::Make(QV_KIND_GEOGTRAN, NameFrom(proj_get_name(op.p)).c_str());
  g->parts[qv::kGeogtranGeogcs1] = std::move(first);
  g->parts[qv::kGeogtranGeogcs2] = std::move(second);
  g->parts[qv::kGeogtranMethod] = NewMethod(*method, 0);
  g->params = std::move(slots);
  g->authority.reset(new qv_authority_t{"EPSG", code, ""});
  return g;
}

// Our own transformations: an EPSG geocentric translation run from its second system to its
// first (the exact inverse: the translation negated).
struct OwnGeogtran {
  int code;
  int reverses;
  const char* name;
};
constexpr OwnGeogtran kOwnGeogtrans[] = {
    {108473, 1193, "WGS_84_To_NTF_1"},
};

Ptr OwnGeogtranOf(int code) {
  for (const OwnGeogtran& own : kOwnGeogtrans) {
    if (own.code != code) continue;
    Ptr base = GeogtranFromDatabase(own.reverses);
    if (!base || !qv::EqualNoCase(base->parts[qv::kGeogtranMethod]->name, "Geocentric_Translation"))
      return nullptr;
    std::swap(base->parts[qv::kGeogtranGeogcs1], base->parts[qv::kGeogtranGeogcs2]);
    for (size_t i = 0; i < 3; ++i)
      if (base->params[i]) base->params[i]->value[0] = -base->params[i]->value[0];
    base->name = own.name;
    base->authority.reset(new qv_authority_t{"EPSG", code, ""});
    return base;
  }
  return nullptr;
}

template <class F>
qv_struct_t* Guarded(F&& f) {
  return qv::NoThrow<qv_struct_t*>(nullptr, [&] { return f().release(); });
}

}  // namespace

namespace qv {
// The own codes, for the table of predefined transformations.
int OwnGeogtranCodes(const int** codes) {
  static const int kCodes[] = {kOwnGeogtrans[0].code};
  *codes = kCodes;
  return static_cast<int>(sizeof kCodes / sizeof kCodes[0]);
}
}  // namespace qv

// ---- methods ----

qv_struct_t* qv_method_new(const char* name) {
  std::string_view n = qv::NameView(name);
  const qv::TransformMethod* method = qv::FindTransformMethod(n);
  if (!method || !qv::EqualNoCase(n, method->name)) return nullptr;
  return Guarded([&] { return NewMethod(*method, 0); });
}

qv_struct_t* qv_factory_method(int code) {
  const qv::TransformMethod* method = qv::FindTransformMethod(code);
  if (!method) return nullptr;
  return Guarded([&] { return NewMethod(*method, code); });
}

// ---- transformations ----

qv_struct_t* qv_geogtran_new(const char* name, qv_struct_t* geogcs1, qv_struct_t* geogcs2,
                             qv_struct_t* method, qv_struct_t* parameters[QV_PARAMETER_SLOTS]) {
  Ptr first(geogcs1), second(geogcs2), how(method);
  std::array<Ptr, QV_PARAMETER_SLOTS> slots;
  bool ok = true;
  if (parameters) {
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i].reset(parameters[i]);
      if (slots[i] && slots[i]->kind != QV_KIND_PARAMETER) ok = false;
    }
  }
  if (!ok || !OfKind(first.get(), QV_KIND_GEOGCS) || !OfKind(second.get(), QV_KIND_GEOGCS) ||
      !OfKind(how.get(), QV_KIND_METHOD))
    return nullptr;
  return Guarded([&]() -> Ptr {
    Ptr g = qv::Make(QV_KIND_GEOGTRAN, name);
    if (!g) return nullptr;
    g->parts[qv::kGeogtranGeogcs1] = std::move(first);
    g->parts[qv::kGeogtranGeogcs2] = std::move(second);
    g->parts[qv::kGeogtranMethod] = std::move(how);
    g->params = std::move(slots);
    return g;
  });
}

namespace {
qv_struct_t* GeogtranPart(const qv_struct_t* geogtran, int slot) {
  const qv_struct_t* g = OfKind(geogtran, QV_KIND_GEOGTRAN);
  return g ? g->parts[static_cast<size_t>(slot)].get() : nullptr;
}
}  // namespace

qv_struct_t* qv_geogtran_geogcs1(const qv_struct_t* geogtran) {
  return GeogtranPart(geogtran, qv::kGeogtranGeogcs1);
}
qv_struct_t* qv_geogtran_geogcs2(const qv_struct_t* geogtran) {
  return GeogtranPart(geogtran, qv::kGeogtranGeogcs2);
}
qv_struct_t* qv_geogtran_method(const qv_struct_t* geogtran) {
  return GeogtranPart(geogtran, qv::kGeogtranMethod);
}

int qv_geogtran_parameters(const qv_struct_t* geogtran, qv_struct_t* array[QV_PARAMETER_SLOTS]) {
  if (!array) return -1;
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) array[i] = nullptr;
  const qv_struct_t* g = OfKind(geogtran, QV_KIND_GEOGTRAN);
  if (!g) return -1;
  int count = 0;
  for (size_t i = 0; i < g->params.size(); ++i) {
    array[i] = g->params[i].get();
    if (array[i]) ++count;
  }
  return count;
}

int qv_geogtran_eq(const qv_struct_t* a, const qv_struct_t* b) {
  a = OfKind(a, QV_KIND_GEOGTRAN);
  b = OfKind(b, QV_KIND_GEOGTRAN);
  if (!a || !b || !qv::EqualNoCase(a->name, b->name)) return 0;
  if (!qv_geogcs_eq(a->parts[qv::kGeogtranGeogcs1].get(), b->parts[qv::kGeogtranGeogcs1].get()) ||
      !qv_geogcs_eq(a->parts[qv::kGeogtranGeogcs2].get(), b->parts[qv::kGeogtranGeogcs2].get()))
    return 0;
  const qv_struct_t* ma = a->parts[qv::kGeogtranMethod].get();
  const qv_struct_t* mb = b->parts[qv::kGeogtranMethod].get();
  if (!ma || !mb || !qv::EqualNoCase(ma->name, mb->name)) return 0;
  for (size_t i = 0; i < a->params.size(); ++i) {
    const qv_struct_t* x = a->params[i].get();
    const qv_struct_t* y = b->params[i].get();
    if (!x != !y) return 0;
    if (x && (!qv::EqualNoCase(x->name, y->name) || !qv::SameValue(x->value[0], y->value[0])))
      return 0;
  }
  return 1;
}

qv_struct_t* qv_factory_geogtran(int code) {
  return Guarded([&] { return code >= kFirstOwnCode ? OwnGeogtranOf(code) : GeogtranFromDatabase(code); });
}
