// Definitions by factory code: the EPSG database through PROJ below 100000, our own tables
// from 100000 on (and for projection methods and parameters). No PROJ object outlives a call.
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_proj.h"
#include "qv/qv_tables.h"

namespace qv {
namespace {

// The dividing line is exclusive below: 99999 still goes to PROJ, 100000 already goes to our
// tables. Unit and Coordsys branch on it, and InDatabaseRange keeps the database lookups on their
// side of it.
constexpr int kFirstOwnCode = 100000;
constexpr double kDegreesPerRadian = 57.295779513082320876798;
// Also the factor a degree unit carries in value[0]. ProjcsOf compares it with the geographic unit
// to learn whether default angles need rescaling.
constexpr double kDegreesToRadians = 0.017453292519943295769237;

// Sole owner of one PROJ object, destroyed at scope exit, so the many early returns below leak
// nothing. Copying is deleted because two owners would destroy the same object twice; functions
// can still return a Pj by value since the temporary is built in place.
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

// The result is empty for a code outside 1 to 99999, for a missing context and for a failed lookup
// alike. Callers need just the one test, and cannot tell these cases apart.
Pj FromDatabase(int code, PJ_CATEGORY category) {
  PJ_CONTEXT* ctx = Context();
  if (!ctx || !InDatabaseRange(code)) return Pj(nullptr);
  std::string text = std::to_string(code);
  return Pj(proj_create_from_database(ctx, "EPSG", text.c_str(), category, 0, nullptr));
}

// Plain ASCII ranges, independent of the locale. The bytes of an accented UTF-8 letter therefore
// count as separators in DeriveName.
bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Our naming rule for database names: words of letters and digits joined by '_' (an
// apostrophe joins its word); for units each word starts upper case and "metre" is spelt
// "Meter"; a datum gets the prefix "D_", a geographic system "GCS_". At most 63 bytes.
std::string DeriveName(const char* source, int kind) {
  std::string out = kind == QV_KIND_DATUM ? "D_" : kind == QV_KIND_GEOGCS ? "GCS_" : "";
  std::string word;
  // Appends the finished word to the name. An empty word is skipped, so a run of separators such
  // as ") / " yields one underscore, and the test on the last character keeps the prefix "GCS_"
  // from getting a second one: "WGS 84" becomes "GCS_WGS_84".
  auto flush = [&] {
    if (word.empty()) return;
    if (kind == QV_KIND_UNIT) {
      // Runs before the capital is set, because the search is for lower case: "kilometre" becomes
      // "kilometer", then "Kilometer". The loop ends since "meter" no longer contains "metre".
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
  // The last word has no separator after it, so it is still pending here.
  flush();
  if (out.size() > kMaxName) out.resize(kMaxName);
  return out;
}

// A fixed name from the override table wins and is used as it stands, without the prefix, spelling
// or length rules of DeriveName.
std::string NameFor(int kind, int code, const char* source) {
  if (const char* fixed = OverrideName(kind, code)) return fixed;
  return DeriveName(source, kind);
}

// Replaces whatever authority the record had. Codes of our own tables are stamped "EPSG" too,
// which is how qv_factory_code can hand them back.
void Stamp(qv_struct_t& def, int code) {
  def.authority.reset(new qv_authority_t{"EPSG", code, ""});
}

// Returns 0 when the object has no identifier, belongs to another authority or has a code that
// does not start with a number. Callers take 0 as "no code" and leave the record unstamped.
int DatabaseCode(PJ* pj) {
  const char* auth = proj_get_id_auth_name(pj, 0);
  const char* code = proj_get_id_code(pj, 0);
  if (!auth || !code || std::strcmp(auth, "EPSG") != 0) return 0;
  int value = 0;
  return std::sscanf(code, "%d", &value) == 1 ? value : 0;
}

// The factor converts to the base unit, metre or radian, so a foot has 0.3048. The category string
// decides the unit type, and a category outside the three known ones gives null.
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

// Unit codes from either side of the dividing line end in the same kind of stamped record. An own
// code missing from the table gives null and is not tried in the database.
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

// Takes the axis and the inverse flattening; the semi-minor axis and the computed flag are fetched
// but not used. With code 0 the spheroid is still built, just without an authority.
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

// The type test matters because the datum category of the database also holds vertical datums,
// which have no ellipsoid. A datum without a usable spheroid gives null, so a returned datum has
// its spheroid part filled.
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
  // The suffix is cut before naming, so "World Geodetic System 1984 ensemble" is named like the
  // plain datum. The strict size comparison keeps a name made of the suffix alone from becoming
  // empty.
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
  // Goes through radians: Paris at 2.5969213 grads becomes 2.33722917 degrees. Skipping this for
  // degrees avoids the rounding of a multiplication there and back.
  if (!unitName || std::strcmp(unitName, "degree") != 0) degrees = longitude * toRadians * kDegreesPerRadian;
  if (!std::isfinite(degrees)) return nullptr;
  Ptr p = Make(QV_KIND_PRIMEM, NameFor(QV_KIND_PRIMEM, code, proj_get_name(pm.p)).c_str());
  p->value[0] = degrees;
  Stamp(*p, code);
  return p;
}

// Gives null for a horizontal datum, which the same database category can return. Code 0 gives a
// datum without an authority.
Ptr VdatumOf(PJ* datum, int code) {
  // Dynamic frames (NN2000, RH2000) are vertical datums like the static ones.
  PJ_TYPE type = proj_get_type(datum);
  if (type != PJ_TYPE_VERTICAL_REFERENCE_FRAME && type != PJ_TYPE_DYNAMIC_VERTICAL_REFERENCE_FRAME)
    return nullptr;
  Ptr v = Make(QV_KIND_VDATUM, NameFor(QV_KIND_VDATUM, code, proj_get_name(datum)).c_str());
  if (code) Stamp(*v, code);
  return v;
}

Ptr Vdatum(int code) {
  Pj d = FromDatabase(code, PJ_CATEGORY_DATUM);
  return d ? VdatumOf(d.p, code) : nullptr;
}

// Attaches the code of our parameter table when the name is known there. A name that is not in the
// table still gives a parameter, but without an authority.
Ptr ParameterNamed(const char* name, double value) {
  Ptr p = Make(QV_KIND_PARAMETER, name);
  p->value[0] = value;
  if (const ParameterInfo* info = FindParameter(std::string_view(name))) Stamp(*p, info->code);
  return p;
}

// Builds a vertical system from its datum, the unit of its single axis and two parameters, shift
// and direction. Any other type of system gives null.
Ptr Vertcs(int code) {
  Pj crs = FromDatabase(code, PJ_CATEGORY_CRS);
  if (!crs || proj_get_type(crs.p) != PJ_TYPE_VERTICAL_CRS) return nullptr;
  PJ_CONTEXT* ctx = Context();
  Ptr datum;
  if (Pj d{proj_crs_get_datum(ctx, crs.p)}) {
    datum = VdatumOf(d.p, DatabaseCode(d.p));
  } else if (Pj e{proj_crs_get_datum_ensemble(ctx, crs.p)}) {
    // An ensemble has no single datum to read, so its name alone makes the datum, with no override
    // lookup and no code.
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
  // No EPSG unit was found, so one is made from the axis's own name and factor. It has no
  // authority.
  if (!unit) {
    if (!UnitFactorOk(factor)) return nullptr;
    unit = Make(QV_KIND_UNIT, DeriveName(unitName, QV_KIND_UNIT).c_str());
    unit->value[0] = factor;
  }
  unit->unitType = QV_UNIT_LINEAR;
  // Depth systems, whose axis points down, get -1. Up, a missing direction or any other word gives
  // 1.
  double sense = direction && std::strcmp(direction, "down") == 0 ? -1.0 : 1.0;
  Ptr v = Make(QV_KIND_VERTCS, NameFor(QV_KIND_VERTCS, code, proj_get_name(crs.p)).c_str());
  v->parts[kVertcsDatum] = std::move(datum);
  v->parts[kVertcsUnit] = std::move(unit);
  v->params[0] = ParameterNamed("Vertical_Shift", 0.0);
  v->params[1] = ParameterNamed("Direction", sense);
  Stamp(*v, code);
  return v;
}

// The projection record comes from our method table, not from PROJ, and is filled with defaults.
// ProjcsOf uses it for the projection part, so a method code missing here makes the whole
// projected system fail.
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

// ---- coordinate systems ----

constexpr int kDegreeCode = 9102;
// "degree (supplier to define representation)": the degree under another code.
constexpr int kDegreeAlias = 9122;

// Same rule as DatabaseCode, for identifiers that PROJ hands out as strings with an axis, a method
// or a parameter. Here too 0 means "not an EPSG code".
int CodeOf(const char* authority, const char* code) {
  int value = 0;
  if (!authority || !code || std::strcmp(authority, "EPSG") != 0) return 0;
  return std::sscanf(code, "%d", &value) == 1 ? value : 0;
}

// The unit of the first axis of a system's coordinate system, of the given type.
Ptr AxisUnit(PJ* crs, int type) {
  PJ_CONTEXT* ctx = Context();
  Pj cs(proj_crs_get_coordinate_system(ctx, crs));
  if (!cs || proj_cs_get_axis_count(ctx, cs.p) < 2) return nullptr;
  const char *unitName = nullptr, *unitAuthority = nullptr, *unitCode = nullptr;
  double factor = 0;
  if (!proj_cs_get_axis_info(ctx, cs.p, 0, nullptr, nullptr, nullptr, &factor, &unitName,
                             &unitAuthority, &unitCode))
    return nullptr;
  int code = CodeOf(unitAuthority, unitCode);
  // Folding the alias into 9102 gives systems quoted under either code the same unit record, with
  // the same name and authority.
  if (code == kDegreeAlias) code = kDegreeCode;
  Ptr unit = code ? Unit(code) : nullptr;
  if (!unit) {
    if (!UnitFactorOk(factor)) return nullptr;
    unit = Make(QV_KIND_UNIT, DeriveName(unitName, QV_KIND_UNIT).c_str());
    unit->value[0] = factor;
    unit->unitType = type;
  }
  // A unit found by code brings its own type, so a metre on the axis of a geographic system is
  // refused here. A unit made just above has the requested type and passes.
  if (unit->unitType != type) return nullptr;
  return unit;
}

// Assembles datum, prime meridian and angular unit, and gives null if one of them fails. The 3D
// type is accepted because the base of a projected system may have it; Coordsys itself passes on
// just the 2D type.
Ptr GeogcsOf(PJ* crs, int code) {
  PJ_CONTEXT* ctx = Context();
  PJ_TYPE type = proj_get_type(crs);
  if (type != PJ_TYPE_GEOGRAPHIC_2D_CRS && type != PJ_TYPE_GEOGRAPHIC_3D_CRS) return nullptr;
  // A datum ensemble stands for its datum, under the ensemble's code.
  Pj forced(proj_crs_get_datum_forced(ctx, crs));
  if (!forced) return nullptr;
  int datumCode = DatabaseCode(forced.p);
  // The forced datum of an ensemble may carry no code of its own, so the ensemble's code is taken
  // instead.
  if (!datumCode) {
    if (Pj ensemble{proj_crs_get_datum_ensemble(ctx, crs)}) datumCode = DatabaseCode(ensemble.p);
  }
  Ptr datum = datumCode ? Datum(datumCode) : nullptr;
  // When the code is 0 or its lookup gives no geodetic datum, the datum is built from the PROJ
  // object at hand, keeping the code if there is one.
  if (!datum) datum = DatumOf(forced.p, datumCode);
  if (!datum) return nullptr;
  Pj pm(proj_get_prime_meridian(ctx, crs));
  if (!pm) return nullptr;
  // Looked up again by code, so a prime meridian without an EPSG code makes the whole system fail.
  Ptr primem = Primem(DatabaseCode(pm.p));
  if (!primem) return nullptr;
  Ptr unit = AxisUnit(crs, QV_UNIT_ANGULAR);
  if (!unit) return nullptr;
  Ptr g = Make(QV_KIND_GEOGCS, NameFor(QV_KIND_GEOGCS, code, proj_get_name(crs)).c_str());
  g->parts[kGeogcsDatum] = std::move(datum);
  g->parts[kGeogcsPrimem] = std::move(primem);
  g->parts[kGeogcsUnit] = std::move(unit);
  if (code) Stamp(*g, code);
  return g;
}

// A value of the database in our units: angles in the geographic unit, lengths in the
// projected unit. A database unit within 1e-12 of ours leaves the value untouched, so that
// degrees stay the numbers the database gives.
bool ConvertValue(double value, double toBase, const char* category, double angular,
                  double linear, double& out) {
  // A zero, negative or non-finite factor is refused before it can reach the division or the
  // comparison.
  if (!std::isfinite(value) || !std::isfinite(toBase) || toBase <= 0) return false;
  double target = 1.0;
  if (category && std::strcmp(category, "angular") == 0) {
    target = angular;
  } else if (category && std::strcmp(category, "linear") == 0) {
    target = linear;
  } else if (!category || std::strcmp(category, "scale") != 0) {
    return false;
  }
  // Through the base unit: 1000 metres in a projected unit of 0.3048 become 3280.84, and 55 grads
  // in a degree system become 49.5. Scales have a target of 1.
  out = SameValue(toBase, target) ? value : value * toBase / target;
  return std::isfinite(out);
}

// The latitude of true scale (radians) of a Mercator whose scale at the equator is k0 on a
// spheroid of flattening f; false for a scale above 1.
bool TrueScaleLatitude(double k0, double f, double& latitude) {
  // Solves k0 = cos(lat) / sqrt(1 - e2 sin²(lat)) for sin²(lat), with e2 the squared eccentricity.
  // On a sphere, k0 = 0.5 gives s2 = 0.75 and a latitude of 60 degrees; k0 = 1 gives the equator.
  double e2 = f * (2.0 - f);
  double kk = k0 * k0;
  // Written as a negated comparison so that NaN fails as well. Above 1 the quotient would turn
  // negative and have no square root.
  if (!(k0 > 0.0) || k0 > 1.0) return false;
  double s2 = (1.0 - kk) / (1.0 - kk * e2);
  latitude = std::asin(std::sqrt(s2));
  return std::isfinite(latitude);
}

// Unlike ParameterNamed it attaches no authority; qv_factory_code still finds the code of such a
// parameter by its name.
Ptr ParameterValue(const char* name, double value) {
  Ptr p = Make(QV_KIND_PARAMETER, name);
  p->value[0] = value;
  return p;
}

// Translates a projected system in three steps: the database parameters are collected into slots,
// a few methods are recast into the form our tables use, and the target method's parameter list is
// then filled from the slots or from defaults. Anything that cannot be carried over gives null
// rather than an approximate system.
Ptr ProjcsOf(PJ* crs, int code) {
  PJ_CONTEXT* ctx = Context();
  if (proj_get_type(crs) != PJ_TYPE_PROJECTED_CRS) return nullptr;
  Pj base(proj_crs_get_geodetic_crs(ctx, crs));
  if (!base) return nullptr;
  Ptr gcs = GeogcsOf(base.p, DatabaseCode(base.p));
  if (!gcs) return nullptr;
  Ptr unit = AxisUnit(crs, QV_UNIT_LINEAR);
  if (!unit) return nullptr;
  Pj conversion(proj_crs_get_coordoperation(ctx, crs));
  if (!conversion) return nullptr;
  const char *methodName = nullptr, *methodAuthority = nullptr, *methodCode = nullptr;
  if (!proj_coordoperation_get_method_info(ctx, conversion.p, &methodName, &methodAuthority,
                                           &methodCode))
    return nullptr;
  const int epsgMethod = CodeOf(methodAuthority, methodCode);
  const EpsgMethod* mapping = FindEpsgMethod(epsgMethod);
  if (!mapping) return nullptr;  // a method our tables do not take
  // Both are factors to the base unit, radians and metres per unit. The parameter values below are
  // converted into these two units.
  const double angular = gcs->parts[kGeogcsUnit]->value[0];
  const double linear = unit->value[0];

  std::string methodOurs = mapping->method;
  // Left uninitialised on purpose of the flags: a slot may be read only where given is true.
  double values[QV_PARAMETER_SLOTS];
  bool given[QV_PARAMETER_SLOTS] = {};
  int count = proj_coordoperation_get_param_count(ctx, conversion.p);
  for (int i = 0; i < count; ++i) {
    const char *name = nullptr, *authority = nullptr, *paramCode = nullptr, *category = nullptr;
    double value = 0, toBase = 0;
    if (!proj_coordoperation_get_param(ctx, conversion.p, i, &name, &authority, &paramCode,
                                       &value, nullptr, &toBase, nullptr, nullptr, nullptr,
                                       &category))
      return nullptr;
    int epsgParam = CodeOf(authority, paramCode);
    const EpsgParameter* target = nullptr;
    for (const EpsgParameter& p : mapping->parameters)
      if (p.code && p.code == epsgParam) target = &p;
    if (!target) return nullptr;  // a parameter our method cannot carry
    double converted = 0;
    if (!ConvertValue(value, toBase, category, angular, linear, converted)) return nullptr;
    // An entry without a name marks a parameter our method has no place for. Zero loses nothing
    // and is dropped; another value would change the projection, so the system is refused.
    if (!target->name) {
      if (converted != 0.0) return nullptr;  // only the value our method implies
      continue;
    }
    const ParameterInfo* info = FindParameter(std::string_view(target->name));
    if (!info || info->slot < 0) return nullptr;
    values[info->slot] = converted;
    given[info->slot] = true;
  }
  // These three names must stay in the parameter table, since the lookups are dereferenced
  // directly.
  const int kSP1 = FindParameter(std::string_view("Standard_Parallel_1"))->slot;
  const int kSP2 = FindParameter(std::string_view("Standard_Parallel_2"))->slot;
  const int kLO = FindParameter(std::string_view("Latitude_Of_Origin"))->slot;
  switch (epsgMethod) {
    case 9801:  // one standard parallel: the cone touches at the latitude of origin
      if (!given[kLO]) return nullptr;
      // With a latitude of origin of 46.5, both parallels become 46.5 as well. They are marked as
      // given so that the method's defaults do not replace them.
      values[kSP1] = values[kSP2] = values[kLO];
      given[kSP1] = given[kSP2] = true;
      break;
    case 9829:
      // The sign of the standard parallel tells the pole: -71 selects the south pole method, while
      // 70 keeps the method named in the mapping.
      if (given[kSP1] && values[kSP1] < 0) methodOurs = "Stereographic_South_Pole";
      break;
    case 9804: {  // the scale at the equator, held in SP1's place, becomes a parallel
      double latitude = 0;
      if (!given[kSP1] || !TrueScaleLatitude(values[kSP1], gcs->parts[kGeogcsDatum]
                                                               ->parts[kDatumSpheroid]
                                                               ->value[1],
                                             latitude))
        return nullptr;
      // The latitude comes back in radians and is stored in the geographic unit, like the other
      // angles. This replaces the scale, so it has to happen before the slots are copied into the
      // record.
      values[kSP1] = latitude / angular;
      break;
    }
    default:
      break;
  }
  // Looked up after the switch, which may have changed the method name.
  const MethodInfo* method = FindMethod(std::string_view(methodOurs));
  if (!method) return nullptr;
  Ptr projcs = Make(QV_KIND_PROJCS, NameFor(QV_KIND_PROJCS, code, proj_get_name(crs)).c_str());
  // The method's parameters, each with the database's value or else its default.
  for (const MethodParameter& mp : method->parameters) {
    if (!mp.name) break;
    const ParameterInfo* info = FindParameter(std::string_view(mp.name));
    if (!info || info->slot < 0) return nullptr;
    double value = given[info->slot] ? values[info->slot] : mp.defaultValue;
    // Values from the database are already in the geographic unit, so this touches defaults alone.
    // In a system using grads, a default of 90 degrees becomes 100.
    if (!given[info->slot] && info->measure == kAngle && !SameValue(kDegreesToRadians, angular))
      value = mp.defaultValue * (kDegreesToRadians / angular);  // defaults are in degrees
    // The position is the parameter's fixed slot, not its order in the method's list, so unused
    // slots stay empty.
    projcs->params[static_cast<size_t>(info->slot)] = ParameterValue(mp.name, value);
  }
  projcs->parts[kProjcsGeogcs] = std::move(gcs);
  projcs->parts[kProjcsProjection] = Projection(method->code);
  projcs->parts[kProjcsUnit] = std::move(unit);
  if (!projcs->parts[kProjcsProjection]) return nullptr;
  Stamp(*projcs, code);
  return projcs;
}

// A system of our own table; kind 0 takes either.
Ptr OwnCoordsys(int code, int kind) {
  const OwnSystem* own = FindOwnSystem(code);
  if (!own) return nullptr;
  Ptr def = FromText(own->text, QV_KIND_HVCOORDSYS);
  if (!def || !def->parts[kPairCoordsys]) return nullptr;
  Ptr cs = std::move(def->parts[kPairCoordsys]);
  if (kind && cs->kind != kind) return nullptr;
  Stamp(*cs, code);
  return cs;
}

// The kind filter runs before a system is built, so asking for the wrong kind gives null without
// the work. Vertical, compound and 3D geographic systems also give null; vertical ones have their
// own entry, qv_factory_vertcs.
Ptr Coordsys(int code, int kind) {
  if (code >= kFirstOwnCode) return OwnCoordsys(code, kind);
  Pj crs = FromDatabase(code, PJ_CATEGORY_CRS);
  if (!crs) return nullptr;
  PJ_TYPE type = proj_get_type(crs.p);
  if (type == PJ_TYPE_PROJECTED_CRS) return kind == QV_KIND_GEOGCS ? nullptr : ProjcsOf(crs.p, code);
  if (type == PJ_TYPE_GEOGRAPHIC_2D_CRS)
    return kind == QV_KIND_PROJCS ? nullptr : GeogcsOf(crs.p, code);
  return nullptr;
}

// Boundary between the C++ code and the plain entry points: a thrown exception becomes a null
// result, and ownership of a finished definition passes to the caller as a raw pointer.
template <class F>
qv_struct_t* Guarded(F&& f) {
  return NoThrow<qv_struct_t*>(nullptr, [&] { return f().release(); });
}

}  // namespace
}  // namespace qv

// Tells whether the first axis runs north or south: 1 for 4326, which lists latitude first, and 0
// for 32633, which starts with easting. Own codes, unknown codes and systems with fewer than two
// axes give 0 as well.
int qv_factory_axis_north_first(int code) {
  using namespace qv;
  return NoThrow<int>(0, [&]() -> int {
  Pj crs = FromDatabase(code, PJ_CATEGORY_CRS);
  if (!crs) return 0;
  PJ_CONTEXT* ctx = Context();
  // A compound system's first axes are its horizontal part's.
  Pj horizontal(proj_get_type(crs.p) == PJ_TYPE_COMPOUND_CRS ? proj_crs_get_sub_crs(ctx, crs.p, 0) : nullptr);
  Pj cs(proj_crs_get_coordinate_system(ctx, horizontal ? horizontal.p : crs.p));
  if (!cs || proj_cs_get_axis_count(ctx, cs.p) < 2) return 0;
  const char* direction = nullptr;
  if (!proj_cs_get_axis_info(ctx, cs.p, 0, nullptr, nullptr, &direction, nullptr, nullptr, nullptr, nullptr) ||
      !direction)
    return 0;
  return std::strcmp(direction, "north") == 0 || std::strcmp(direction, "south") == 0 ? 1 : 0;
  });
}

// An EPSG stamp on the record comes first, matched without regard to case. Projections and
// parameters without one are identified by name in our tables; other kinds give 0.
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

// Like the entry points below, returns a definition the caller owns, or null when the code is
// unknown or the definition cannot be built.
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

// Kind 0 accepts a geographic or a projected system; the two entry points below give null when the
// code names the other kind.
qv_struct_t* qv_factory(int code) { return qv::Guarded([&] { return qv::Coordsys(code, 0); }); }
qv_struct_t* qv_factory_geogcs(int code) {
  return qv::Guarded([&] { return qv::Coordsys(code, QV_KIND_GEOGCS); });
}
qv_struct_t* qv_factory_projcs(int code) {
  return qv::Guarded([&] { return qv::Coordsys(code, QV_KIND_PROJCS); });
}
