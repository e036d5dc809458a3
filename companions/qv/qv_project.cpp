// Projection arithmetic: a projected definition becomes a PROJ operation, prepared once per
// thread for each distinct definition, and points run through it in place.
//
// Definitions are never changed here, so a definition shared read-only by several threads
// needs no lock: each thread keeps its own context and operations. A thread finds its
// operation by the values the arithmetic depends on (not by the definition's address), so an
// edited definition, or a new one at a freed address, never meets a stale operation.
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_proj.h"
#include "qv/qv_tables.h"

namespace qv {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295769237;
// Operations a thread keeps; the least recently used goes first beyond that.
constexpr size_t kPreparedPerThread = 16;
// Points per pass: the scaling, PROJ and the check run over a block that stays in cache.
constexpr int kBlock = 512;

// Poles whose image lies at infinity. PROJ answers a finite, meaningless number for some of
// them (spherical Mercator at a pole, polar stereographic at the opposite pole); such a point
// is one the method cannot convert.
enum : int { kNorthSingular = 1, kSouthSingular = 2 };
constexpr double kPoleTolerance = 1e-12;  // radians
constexpr double kHalfPi = 1.57079632679489661923;

struct Operation {
  Ptr def;        // the values it was built from
  PJ* pj = nullptr;  // null: the definition cannot be computed
  double radiansPerUnit = 1.0;
  int singular = 0;  // kNorthSingular | kSouthSingular
};

// The thread's PROJ state; operations go before the context they were made in.
struct ThreadState {
  PJ_CONTEXT* ctx = nullptr;
  bool failed = false;
  std::vector<Operation> operations;  // most recently used first
  ~ThreadState() {
    for (Operation& op : operations)
      if (op.pj) proj_destroy(op.pj);
    operations.clear();
    if (ctx) proj_context_destroy(ctx);
  }
};

thread_local ThreadState t_state;

void PutNumber(std::string& out, double d) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void PutKey(std::string& out, const char* key, double value, const char* suffix = "") {
  out += " +";
  out += key;
  out += '=';
  PutNumber(out, value);
  out += suffix;
}

const MethodParameter* MethodParameterNamed(const MethodInfo& method, std::string_view name) {
  for (const MethodParameter& mp : method.parameters) {
    if (!mp.name) break;
    if (EqualNoCase(mp.name, name)) return &mp;
  }
  return nullptr;
}

// Same values for the arithmetic: method, spheroid, units, parameters by slot. Exact
// comparison: an operation is reused only for the very numbers it was built from.
bool SameArithmetic(const qv_struct_t& a, const qv_struct_t& b) {
  const qv_struct_t* ma = a.parts[kProjcsProjection].get();
  const qv_struct_t* mb = b.parts[kProjcsProjection].get();
  if (!ma || !mb || ma->name != mb->name) return false;
  const qv_struct_t* ga = a.parts[kProjcsGeogcs].get();
  const qv_struct_t* gb = b.parts[kProjcsGeogcs].get();
  if (!ga || !gb) return false;
  const qv_struct_t* da = ga->parts[kGeogcsDatum].get();
  const qv_struct_t* db = gb->parts[kGeogcsDatum].get();
  const qv_struct_t* sa = da ? da->parts[kDatumSpheroid].get() : nullptr;
  const qv_struct_t* sb = db ? db->parts[kDatumSpheroid].get() : nullptr;
  if (!sa || !sb || sa->value[0] != sb->value[0] || sa->value[1] != sb->value[1]) return false;
  const qv_struct_t* ua = ga->parts[kGeogcsUnit].get();
  const qv_struct_t* ub = gb->parts[kGeogcsUnit].get();
  if (!ua || !ub || ua->value[0] != ub->value[0]) return false;
  ua = a.parts[kProjcsUnit].get();
  ub = b.parts[kProjcsUnit].get();
  if (!ua || !ub || ua->value[0] != ub->value[0]) return false;
  for (size_t i = 0; i < a.params.size(); ++i) {
    const qv_struct_t* x = a.params[i].get();
    const qv_struct_t* y = b.params[i].get();
    if (!x != !y) return false;
    if (x && (x->name != y->name || x->value[0] != y->value[0])) return false;
  }
  return true;
}

// The parts of a projected definition the arithmetic reads; false when one is missing.
struct Parts {
  const MethodInfo* method = nullptr;
  const qv_struct_t* spheroid = nullptr;
  double radiansPerUnit = 0.0;  // geographic unit
  double metersPerUnit = 0.0;   // linear unit
};

bool ReadParts(const qv_struct_t& projcs, Parts& parts) {
  if (projcs.kind != QV_KIND_PROJCS) return false;
  const qv_struct_t* projection = projcs.parts[kProjcsProjection].get();
  const qv_struct_t* gcs = projcs.parts[kProjcsGeogcs].get();
  const qv_struct_t* linear = projcs.parts[kProjcsUnit].get();
  if (!projection || !gcs || !linear) return false;
  const qv_struct_t* datum = gcs->parts[kGeogcsDatum].get();
  const qv_struct_t* angular = gcs->parts[kGeogcsUnit].get();
  if (!datum || !angular) return false;
  parts.spheroid = datum->parts[kDatumSpheroid].get();
  parts.method = FindMethod(std::string_view(projection->name));
  parts.radiansPerUnit = angular->value[0];
  parts.metersPerUnit = linear->value[0];
  return parts.spheroid && parts.method && parts.method->proj &&
         UnitFactorOk(parts.radiansPerUnit) && UnitFactorOk(parts.metersPerUnit) &&
         SpheroidAxisOk(parts.spheroid->value[0]);
}

// The poles a method sends to infinity, from its family (see qv_horizon.cpp).
int SingularPoles(const qv_struct_t& projcs, const Parts& parts) {
  const MethodInfo& method = *parts.method;
  if (method.family == kCylindrical) return kNorthSingular | kSouthSingular;
  if (method.family != kAzimuthal) return 0;
  const std::string_view proj(method.proj);
  if (!proj.starts_with("stere") && proj != "gnom") return 0;
  // A polar aspect: the pole opposite its centre.
  double centre = 0;
  if (proj.find("+lat_0=90") != std::string_view::npos) {
    centre = 90;
  } else if (proj.find("+lat_0=-90") != std::string_view::npos) {
    centre = -90;
  } else {
    const char* name = method.rule == kPoleBySign ? "Standard_Parallel_1" : nullptr;
    for (const MethodParameter& mp : method.parameters) {
      if (!mp.name) break;
      if (!name && mp.projKey && std::string_view(mp.projKey) == "lat_0") name = mp.name;
    }
    const ParameterInfo* info = name ? FindParameter(std::string_view(name)) : nullptr;
    const qv_struct_t* p = info ? projcs.params[static_cast<size_t>(info->slot)].get() : nullptr;
    if (!p) return 0;
    centre = p->value[0] * parts.radiansPerUnit / kRadiansPerDegree;
    if (method.rule == kPoleBySign) centre = centre > 0 ? 90 : -90;
  }
  if (std::fabs(centre - 90.0) < 1e-9) return kSouthSingular;
  if (std::fabs(centre + 90.0) < 1e-9) return kNorthSingular;
  return 0;
}

PJ* Build(PJ_CONTEXT* ctx, const qv_struct_t& projcs) {
  std::string text;
  if (!ProjString(projcs, text)) return nullptr;
  PJ* pj = proj_create(ctx, text.c_str());
  if (!pj) return nullptr;
  // A text that makes something other than one forward-and-back conversion is refused.
  if (!proj_angular_input(pj, PJ_FWD) || proj_angular_output(pj, PJ_FWD) ||
      !proj_pj_info(pj).has_inverse) {
    proj_destroy(pj);
    return nullptr;
  }
  return pj;
}

}  // namespace

PJ_CONTEXT* NewContext() {
  PJ_CONTEXT* ctx = proj_context_create();
  if (!ctx) return nullptr;
  proj_log_level(ctx, PJ_LOG_NONE);
  proj_context_set_enable_network(ctx, 0);
  // The program's data folder wins when it holds a database; else PROJ finds its own.
  if (const char* home = qv_datahome_get()) {
    std::string db = std::string(home) + "/proj.db";
    struct stat st {};
    if (stat(db.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      const char* paths[] = {home};
      proj_context_set_search_paths(ctx, 1, paths);
    }
  }
  return ctx;
}

PJ_CONTEXT* Context() {
  ThreadState& state = t_state;
  if (state.ctx || state.failed) return state.ctx;
  state.ctx = NewContext();
  state.failed = !state.ctx;
  return state.ctx;
}

bool ProjString(const qv_struct_t& projcs, std::string& out) {
  Parts parts;
  if (!ReadParts(projcs, parts)) return false;
  const MethodInfo& method = *parts.method;
  out = "+proj=";
  out += method.proj;
  const double a = parts.spheroid->value[0];
  const double inverse = parts.spheroid->value[2];
  if (method.rule == kSpherical || inverse == 0.0) {
    PutKey(out, "R", a);
  } else {
    PutKey(out, "a", a);
    PutKey(out, "rf", inverse);
  }
  const double toDegrees = parts.radiansPerUnit / kRadiansPerDegree;
  for (const auto& slot : projcs.params) {
    if (!slot) continue;
    const MethodParameter* mp = MethodParameterNamed(method, slot->name);
    const ParameterInfo* info = FindParameter(std::string_view(slot->name));
    if (!mp || !info) return false;  // a parameter the method does not have
    const double value = slot->value[0];
    if (!mp->projKey) {
      // Not passed on: only the value the method's formulas take for granted.
      double comparable = info->measure == kAngle ? value * toDegrees : value;
      if (std::fabs(comparable - mp->defaultValue) > 1e-9) return false;
      continue;
    }
    switch (info->measure) {
      case kAngle: PutKey(out, mp->projKey, value * parts.radiansPerUnit, "r"); break;
      case kLength: PutKey(out, mp->projKey, value * parts.metersPerUnit); break;
      default: PutKey(out, mp->projKey, value); break;
    }
  }
  if (method.rule == kPoleBySign || method.rule == kPolarOrigin) {
    const char* name = method.rule == kPoleBySign ? "Standard_Parallel_1" : "Latitude_Of_Origin";
    const ParameterInfo* info = FindParameter(std::string_view(name));
    const qv_struct_t* p = projcs.params[static_cast<size_t>(info->slot)].get();
    if (!p) return false;
    double degrees = p->value[0] * toDegrees;
    if (method.rule == kPoleBySign) {
      if (degrees == 0.0 || !std::isfinite(degrees)) return false;
      out += degrees > 0 ? " +lat_0=90" : " +lat_0=-90";
    } else if (std::fabs(std::fabs(degrees) - 90.0) > 1e-9) {
      return false;  // the polar variant is centred on a pole
    }
  }
  if (parts.metersPerUnit != 1.0) PutKey(out, "to_meter", parts.metersPerUnit);
  return true;
}

namespace {

const Operation* Find(const qv_struct_t& projcs) {
  ThreadState& state = t_state;
  auto& ops = state.operations;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (!SameArithmetic(*ops[i].def, projcs)) continue;
    if (i != 0) std::swap(ops[0], ops[i]);  // keep the busy one first
    return &ops[0];
  }
  Parts parts;
  if (!ReadParts(projcs, parts)) return nullptr;
  PJ_CONTEXT* ctx = Context();
  if (!ctx) return nullptr;
  Operation op;
  op.def = Clone(&projcs);
  op.radiansPerUnit = parts.radiansPerUnit;
  op.pj = Build(ctx, projcs);
  op.singular = SingularPoles(projcs, parts);
  if (ops.size() >= kPreparedPerThread) {
    if (ops.back().pj) proj_destroy(ops.back().pj);
    ops.pop_back();
  }
  // A refused definition is remembered too, so that it is not built again on every call.
  ops.insert(ops.begin(), std::move(op));
  return &ops[0];
}

}  // namespace

PJ* Prepared(const qv_struct_t& projcs, double* radiansPerUnit) {
  const Operation* op = Find(projcs);
  if (!op) return nullptr;
  if (radiansPerUnit) *radiansPerUnit = op->radiansPerUnit;
  return op->pj;
}

int Convert(const qv_struct_t* projcs, qv_point_t* points, int count, bool forward) {
  if (!points || count <= 0) return 0;
  const Operation* op = nullptr;
  if (projcs && projcs->kind == QV_KIND_PROJCS) {
    op = NoThrow<const Operation*>(nullptr, [&] { return Find(*projcs); });
  }
  if (!op || !op->pj) {
    for (int i = 0; i < count; ++i) points[i].x = points[i].y = NAN;
    return 0;
  }
  PJ* pj = op->pj;
  const double in = forward ? op->radiansPerUnit : 1.0;
  const double out = forward ? 1.0 : 1.0 / op->radiansPerUnit;
  // Latitudes (radians) at or beyond which a forward point is refused.
  const double north = forward && (op->singular & kNorthSingular) ? kHalfPi - kPoleTolerance : INFINITY;
  const double south = forward && (op->singular & kSouthSingular) ? -kHalfPi + kPoleTolerance : -INFINITY;
  int converted = 0;
  for (int start = 0; start < count; start += kBlock) {
    const int n = count - start < kBlock ? count - start : kBlock;
    qv_point_t* block = points + start;
    // PROJ refuses HUGE_VAL at once; a NaN would travel through its formulas.
    for (int i = 0; i < n; ++i) {
      double x = block[i].x * in, y = block[i].y * in;
      if (std::isfinite(x) && std::isfinite(y) && y < north && y > south) {
        block[i].x = x;
        block[i].y = y;
      } else {
        block[i].x = block[i].y = HUGE_VAL;
      }
    }
    proj_trans_generic(pj, forward ? PJ_FWD : PJ_INV, &block[0].x, sizeof(qv_point_t),
                       static_cast<size_t>(n), &block[0].y, sizeof(qv_point_t),
                       static_cast<size_t>(n), nullptr, 0, 0, nullptr, 0, 0);
    for (int i = 0; i < n; ++i) {
      double x = block[i].x, y = block[i].y;
      if (std::isfinite(x) && std::isfinite(y)) {
        block[i].x = x * out;
        block[i].y = y * out;
        ++converted;
      } else {
        block[i].x = block[i].y = NAN;
      }
    }
  }
  return converted;
}

}  // namespace qv

int qv_projcs_load_constants(const qv_struct_t* projcs) {
  if (!projcs || projcs->kind != QV_KIND_PROJCS) return -1;
  PJ* pj = qv::NoThrow<PJ*>(nullptr, [&] { return qv::Prepared(*projcs, nullptr); });
  return pj ? 0 : -1;
}

int qv_geog_to_proj(const qv_struct_t* projcs, qv_point_t* points, int count) {
  return qv::Convert(projcs, points, count, true);
}

int qv_proj_to_geog(const qv_struct_t* projcs, qv_point_t* points, int count) {
  return qv::Convert(projcs, points, count, false);
}
