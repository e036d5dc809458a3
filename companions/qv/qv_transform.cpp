// Datum-transformation arithmetic: a transformation definition becomes a PROJ operation built
// from our own model (never looked up by code), prepared once per thread for each distinct set
// of values, and points run through it in place.
//
// The definitions are shared read-only by threads, so nothing here writes to them: each thread
// keeps its own context and operations. A thread finds its operation by the values the
// arithmetic reads (method, both systems' spheroid, unit and prime meridian, the parameters by
// slot, the grid name), not by the definition's address. An edit in place
// (qv_parameter_value_set on a parameter the transformation lends) therefore never meets the
// operation of the old values, and a new definition at a freed address never meets a stale one.
//
// The operation itself works in radians counted from Greenwich; each system's angular unit and
// prime meridian are applied in one pass before and one after PROJ, over blocks that stay in
// cache, so that no point allocates.
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_proj.h"

namespace qv {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295769237;
constexpr double kHalfPi = 1.57079632679489661923;
// Latitudes (radians) beyond a pole by more than this are no place on the earth.
constexpr double kPoleTolerance = 1e-12;
// Operations a thread keeps; the least recently used goes first beyond that.
constexpr size_t kPreparedPerThread = 16;
// Points per pass (see qv_project.cpp).
constexpr int kBlock = 512;

enum class Method {
  kTranslation,
  kMolodensky,
  kAbridged,
  kPositionVector,
  kCoordinateFrame,
  kBadekas,
  kRotation,
  kGrid
};

struct MethodName {
  const char* name;
  Method method;
  int parameters;  // slots 0.. the method reads (the rotation reads slot 5 only)
};

constexpr MethodName kMethods[] = {
    {"Geocentric_Translation", Method::kTranslation, 3},
    {"Molodensky", Method::kMolodensky, 3},
    {"Molodensky_Abridged", Method::kAbridged, 3},
    {"Position_Vector", Method::kPositionVector, 7},
    {"Coordinate_Frame", Method::kCoordinateFrame, 7},
    {"Molodensky_Badekas", Method::kBadekas, 10},
    {"Longitude_Rotation", Method::kRotation, 0},
    {"NADCON", Method::kGrid, 0},
    {"HARN", Method::kGrid, 0},
    {"NTv2", Method::kGrid, 0},
};

constexpr int kRotationSlot = 5;

struct System {
  double radiansPerUnit = 1.0;
  double meridian = 0.0;  // radians east of Greenwich
  double axis = 0.0;
  double inverseFlattening = 0.0;  // 0: sphere
  double flattening = 0.0;
  bool operator==(const System&) const = default;
};

// The values the arithmetic reads from a definition. Exact comparison: an operation is reused
// only for the very numbers it was built from.
struct Key {
  Method method = Method::kTranslation;
  System from, to;
  double p[10] = {};
  double rotation = 0.0;
  bool operator==(const Key&) const = default;
};

bool ReadSystem(const qv_struct_t* gcs, System& out) {
  if (!gcs || gcs->kind != QV_KIND_GEOGCS) return false;
  const qv_struct_t* datum = gcs->parts[kGeogcsDatum].get();
  const qv_struct_t* primem = gcs->parts[kGeogcsPrimem].get();
  const qv_struct_t* unit = gcs->parts[kGeogcsUnit].get();
  const qv_struct_t* spheroid = datum ? datum->parts[kDatumSpheroid].get() : nullptr;
  if (!spheroid || !unit) return false;
  out.radiansPerUnit = unit->value[0];
  out.meridian = primem ? primem->value[0] * kRadiansPerDegree : 0.0;
  out.axis = spheroid->value[0];
  out.flattening = spheroid->value[1];
  out.inverseFlattening = spheroid->value[2];
  return UnitFactorOk(out.radiansPerUnit) && SpheroidAxisOk(out.axis) &&
         std::isfinite(out.meridian) && std::isfinite(out.flattening) &&
         std::isfinite(out.inverseFlattening) && out.flattening >= 0.0 && out.flattening < 1.0;
}

// A grid name PROJ can take as one file: no separators of its own text or list syntax, no
// optional marker, no control characters.
bool GridNameOk(std::string_view name) {
  if (name.empty() || name.front() == '@') return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7f || c == '"' || c == ',') return false;
  }
  return true;
}

// Reads the key; the grid name is lent from the definition. False: a definition the arithmetic
// refuses.
bool ReadKey(const qv_struct_t& gt, Key& key, std::string_view& grid) {
  if (gt.kind != QV_KIND_GEOGTRAN) return false;
  const qv_struct_t* method = gt.parts[kGeogtranMethod].get();
  if (!method) return false;
  const MethodName* found = nullptr;
  for (const MethodName& m : kMethods)
    if (EqualNoCase(m.name, method->name)) found = &m;
  if (!found) return false;
  key.method = found->method;
  if (!ReadSystem(gt.parts[kGeogtranGeogcs1].get(), key.from) ||
      !ReadSystem(gt.parts[kGeogtranGeogcs2].get(), key.to))
    return false;
  for (int i = 0; i < found->parameters; ++i) {
    const qv_struct_t* p = gt.params[static_cast<size_t>(i)].get();
    key.p[i] = p ? p->value[0] : 0.0;
    if (!std::isfinite(key.p[i])) return false;
  }
  // A scale difference of -10^6 ppm or below flattens the earth to a point.
  if ((key.method == Method::kPositionVector || key.method == Method::kCoordinateFrame ||
       key.method == Method::kBadekas) &&
      key.p[6] <= -1e6)
    return false;
  grid = {};
  if (key.method == Method::kRotation) {
    const qv_struct_t* p = gt.params[kRotationSlot].get();
    key.rotation = p ? p->value[0] : 0.0;
    if (!std::isfinite(key.rotation)) return false;
  } else if (key.method == Method::kGrid) {
    const qv_struct_t* p = gt.params[kGeogtranGridSlot].get();
    if (!p) return false;
    grid = p->name;
    if (!GridNameOk(grid)) return false;
  }
  return true;
}

void PutNumber(std::string& out, double d) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void PutKey(std::string& out, const char* key, double value) {
  out += " +";
  out += key;
  out += '=';
  PutNumber(out, value);
}

void PutEllipsoid(std::string& out, const System& s) {
  if (s.inverseFlattening == 0.0) {
    PutKey(out, "R", s.axis);
  } else {
    PutKey(out, "a", s.axis);
    PutKey(out, "rf", s.inverseFlattening);
  }
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The grid file PROJ knows under a name, from its database of grids (which also knows a
// grid's newer and older file names), when the file is on disk; empty otherwise.
std::string InstalledGrid(PJ_CONTEXT* ctx, const std::string& name) {
  const char *full = nullptr, *package = nullptr, *url = nullptr;
  int direct = 0, open = 0, available = 0;
  if (!proj_grid_get_info_from_database(ctx, name.c_str(), &full, &package, &url, &direct, &open,
                                        &available) ||
      !available || !full || !*full)
    return {};
  return full;
}

// The grid as PROJ is to open it: the data folder's file when there is one, else the file
// PROJ's database knows under the name (a NADCON grid is named by its ".las" latitude file,
// which PROJ knows by its base name), else the name for PROJ's own search path. Paths with
// blanks go in quotes.
std::string GridArgument(PJ_CONTEXT* ctx, std::string_view grid) {
  std::string path;
  if (grid.front() != '/') {
    if (const char* home = qv_datahome_get(); home && *home) {
      std::string candidate(home);
      if (candidate.back() != '/') candidate += '/';
      candidate += grid;
      if (IsRegularFile(candidate)) path = std::move(candidate);
    }
    if (path.empty()) path = InstalledGrid(ctx, std::string(grid));
    if (path.empty() && grid.size() > 4 && EqualNoCase(grid.substr(grid.size() - 4), ".las"))
      path = InstalledGrid(ctx, std::string(grid.substr(0, grid.size() - 4)));
  }
  if (path.empty()) path = grid;
  if (path.find_first_of(" \t") != std::string::npos) path = '"' + path + '"';
  return path;
}

// The PROJ text of a key: radians from Greenwich in and out. Empty for the longitude rotation,
// which needs no operation.
std::string OperationText(PJ_CONTEXT* ctx, const Key& k, std::string_view grid) {
  std::string out;
  switch (k.method) {
    case Method::kRotation:
      return out;
    case Method::kGrid:
      out = "+proj=hgridshift +grids=";
      out += GridArgument(ctx, grid);
      return out;
    case Method::kMolodensky:
    case Method::kAbridged:
      out = "+proj=molodensky";
      PutEllipsoid(out, k.from);
      PutKey(out, "da", k.to.axis - k.from.axis);
      PutKey(out, "df", k.to.flattening - k.from.flattening);
      PutKey(out, "dx", k.p[0]);
      PutKey(out, "dy", k.p[1]);
      PutKey(out, "dz", k.p[2]);
      if (k.method == Method::kAbridged) out += " +abridged";
      return out;
    default:
      break;
  }
  out = "+proj=pipeline +step +proj=cart";
  PutEllipsoid(out, k.from);
  out += k.method == Method::kBadekas ? " +step +proj=molobadekas" : " +step +proj=helmert";
  PutKey(out, "x", k.p[0]);
  PutKey(out, "y", k.p[1]);
  PutKey(out, "z", k.p[2]);
  if (k.method != Method::kTranslation) {
    // Rotations in arc-seconds and scale in parts per million, as PROJ takes them.
    PutKey(out, "rx", k.p[3]);
    PutKey(out, "ry", k.p[4]);
    PutKey(out, "rz", k.p[5]);
    PutKey(out, "s", k.p[6]);
    if (k.method == Method::kBadekas) {
      PutKey(out, "px", k.p[7]);
      PutKey(out, "py", k.p[8]);
      PutKey(out, "pz", k.p[9]);
    }
    // Molodensky-Badekas signs its rotations as the coordinate frame does.
    out += k.method == Method::kPositionVector ? " +convention=position_vector"
                                               : " +convention=coordinate_frame";
  }
  out += " +step +inv +proj=cart";
  PutEllipsoid(out, k.to);
  return out;
}

struct PjDel {
  void operator()(PJ* pj) const { proj_destroy(pj); }
};

struct Operation {
  Key key;
  std::string grid;
  std::unique_ptr<PJ, PjDel> pj;  // null for the longitude rotation
  int status = 0;                 // 0, or QV_GEOGTRAN_UNUSABLE for values PROJ refuses
};

// The thread's PROJ state; operations go before the context they were made in. A context of
// its own, so that the order in which threads' records are destroyed never matters.
struct ThreadState {
  PJ_CONTEXT* ctx = nullptr;
  bool failed = false;
  std::vector<Operation> operations;  // most recently used first
  ~ThreadState() {
    operations.clear();
    if (ctx) proj_context_destroy(ctx);
  }
};

thread_local ThreadState t_state;

PJ_CONTEXT* TransformContext() {
  ThreadState& state = t_state;
  if (state.ctx || state.failed) return state.ctx;
  // A context of the transformations' own, so that the order in which the thread's records
  // go at its end cannot matter; set up as every engine context is.
  state.ctx = qv::NewContext();
  state.failed = !state.ctx;
  return state.ctx;
}

struct Found {
  const Operation* op = nullptr;
  int status = QV_GEOGTRAN_UNUSABLE;
};

// The thread's operation for a definition, built when it has none. A missing grid is not kept:
// the next call looks again, so that a grid installed later is found.
Found Find(const qv_struct_t* gt, bool build) {
  Found result;
  if (!gt) return result;
  Key key;
  std::string_view grid;
  if (!ReadKey(*gt, key, grid)) return result;
  ThreadState& state = t_state;
  auto& ops = state.operations;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (!(ops[i].key == key) || ops[i].grid != grid) continue;
    if (i != 0) std::swap(ops[0], ops[i]);  // keep the busy one first
    result.op = &ops[0];
    result.status = ops[0].status;
    return result;
  }
  if (!build) return result;
  Operation op;
  op.key = key;
  op.grid = grid;
  if (key.method != Method::kRotation) {
    PJ_CONTEXT* ctx = TransformContext();
    if (!ctx) return result;
    const std::string text = OperationText(ctx, key, grid);
    op.pj.reset(proj_create(ctx, text.c_str()));
    if (!op.pj) {
      if (key.method == Method::kGrid) {
        result.status = QV_GEOGTRAN_GRID_MISSING;
        return result;
      }
      op.status = QV_GEOGTRAN_UNUSABLE;
    }
  }
  if (ops.size() >= kPreparedPerThread) ops.pop_back();
  // A refused definition is remembered too, so that it is not built again on every call.
  ops.insert(ops.begin(), std::move(op));
  result.op = &ops[0];
  result.status = ops[0].status;
  return result;
}

Found FindNoThrow(const qv_struct_t* gt, bool build) {
  return NoThrow<Found>(Found{}, [&] { return Find(gt, build); });
}

int Rotate(const Key& k, qv_point_t* points, int count, bool forward) {
  // The rotation is counted in the first system's unit; each system's meridian is already in
  // the rotation, which is the difference of the two.
  const System& in = forward ? k.from : k.to;
  const System& out = forward ? k.to : k.from;
  const double scale = in.radiansPerUnit / out.radiansPerUnit;
  const double shift = k.rotation * k.from.radiansPerUnit / out.radiansPerUnit;
  const double signedShift = forward ? shift : -shift;
  int converted = 0;
  for (int i = 0; i < count; ++i) {
    const double x = points[i].x * scale + signedShift;
    const double y = points[i].y * scale;
    const double latitude = points[i].y * in.radiansPerUnit;
    if (std::isfinite(x) && std::fabs(latitude) <= kHalfPi + kPoleTolerance) {
      points[i].x = x;
      points[i].y = y;
      ++converted;
    } else {
      points[i].x = points[i].y = NAN;
    }
  }
  return converted;
}

int Move(const qv_struct_t* gt, int count, qv_point_t* points, bool forward) {
  const Found found = FindNoThrow(gt, true);
  if (!found.op || found.status != 0) return found.status;
  if (!points || count <= 0) return 0;
  const Operation& op = *found.op;
  if (!op.pj) return Rotate(op.key, points, count, forward);
  const System& in = forward ? op.key.from : op.key.to;
  const System& out = forward ? op.key.to : op.key.from;
  const double inScale = in.radiansPerUnit, inMeridian = in.meridian;
  const double outScale = 1.0 / out.radiansPerUnit, outMeridian = out.meridian;
  PJ* pj = op.pj.get();
  const PJ_DIRECTION direction = forward ? PJ_FWD : PJ_INV;
  int converted = 0;
  for (int start = 0; start < count; start += kBlock) {
    const int n = count - start < kBlock ? count - start : kBlock;
    qv_point_t* block = points + start;
    // PROJ refuses HUGE_VAL at once; a NaN would travel through its formulas, and a latitude
    // beyond a pole is left to no method's judgement.
    for (int i = 0; i < n; ++i) {
      const double x = block[i].x * inScale + inMeridian, y = block[i].y * inScale;
      if (std::isfinite(x) && std::fabs(y) <= kHalfPi + kPoleTolerance) {
        block[i].x = x;
        block[i].y = y;
      } else {
        block[i].x = block[i].y = HUGE_VAL;
      }
    }
    proj_trans_generic(pj, direction, &block[0].x, sizeof(qv_point_t), static_cast<size_t>(n),
                       &block[0].y, sizeof(qv_point_t), static_cast<size_t>(n), nullptr, 0, 0,
                       nullptr, 0, 0);
    // Outside a grid's coverage PROJ answers HUGE_VAL: such a point is not converted.
    for (int i = 0; i < n; ++i) {
      const double x = block[i].x, y = block[i].y;
      if (std::isfinite(x) && std::isfinite(y)) {
        block[i].x = (x - outMeridian) * outScale;
        block[i].y = y * outScale;
        ++converted;
      } else {
        block[i].x = block[i].y = NAN;
      }
    }
  }
  return converted;
}

}  // namespace
}  // namespace qv

int qv_geogtran_load_constants(const qv_struct_t* geogtran) {
  return qv::FindNoThrow(geogtran, true).status;
}

int qv_geogtran_isconstloaded(const qv_struct_t* geogtran) {
  const qv::Found found = qv::FindNoThrow(geogtran, false);
  return found.op && found.status == 0 ? 1 : 0;
}

void qv_geogtran_unload_constants(const qv_struct_t* geogtran) {
  const qv::Found found = qv::FindNoThrow(geogtran, false);
  if (!found.op) return;
  auto& ops = qv::t_state.operations;
  // Find keeps the operation it answers first.
  ops.erase(ops.begin());
}

int qv_geog1_to_geog2(const qv_struct_t* geogtran, int count, qv_point_t* points, int) {
  return qv::Move(geogtran, count, points, true);
}

int qv_geog2_to_geog1(const qv_struct_t* geogtran, int count, qv_point_t* points, int) {
  return qv::Move(geogtran, count, points, false);
}
