// The definition model: construction, copies, parts, values and equality.
#include <cmath>
#include <cstring>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_tables.h"

namespace qv {

// Leaves one byte of a QV_NAME_SIZE buffer for the terminator, so a name accepted here can be
// written back out whole by WriteName.
bool NameFits(std::string_view name) { return name.size() <= kMaxName; }

// Reads at most QV_NAME_SIZE bytes, so an over-long name comes back as a view of exactly that
// size, which NameFits then refuses instead of storing it cut short. The view borrows the caller's
// memory and must not outlive it.
std::string_view NameView(const char* name) {
  return name ? std::string_view(name, strnlen(name, QV_NAME_SIZE)) : "";
}

bool SameValue(double a, double b) {
  // Exact equality covers two zeros, where the relative tolerance is zero as well.
  if (a == b) return true;
  // The tolerance scales with the larger magnitude: axes 6378137 and 6378137.000001 differ by
  // 1e-6, within about 6.4e-6, and are equal. Against 0 it shrinks with the other value, so 0 and
  // 1e-15 differ. NaN equals nothing, itself included.
  return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

// Folds only the ASCII letters A to Z, so the result does not depend on the locale; bytes outside
// that range must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Everything but kind and name keeps its default: zero values, unknown unit type, no parts, no
// authority. Callers taking a name from outside must test for null before filling in the rest.
Ptr Make(int kind, const char* name) {
  std::string_view n = NameView(name);
  if (!NameFits(n)) return nullptr;
  Ptr p(new qv_struct_t);
  p->kind = kind;
  p->name = n;
  return p;
}

Ptr Clone(const qv_struct_t* def) {
  if (!def) return nullptr;
  Ptr p(new qv_struct_t);
  p->kind = def->kind;
  p->name = def->name;
  p->unitType = def->unitType;
  for (int i = 0; i < 3; ++i) p->value[i] = def->value[i];
  // Recursion copies the whole tree of parts, so the copy shares no record with the original and
  // either can be deleted first. Empty slots stay empty because Clone returns null for null.
  for (size_t i = 0; i < def->parts.size(); ++i) p->parts[i] = Clone(def->parts[i].get());
  for (size_t i = 0; i < def->params.size(); ++i) p->params[i] = Clone(def->params[i].get());
  if (def->authority) p->authority.reset(new qv_authority_t(*def->authority));
  return p;
}

// The factor is used as a divisor, as in qv_vertcs_clone_alterunits, so zero has to be refused
// along with negatives, infinities and NaN.
bool UnitFactorOk(double factor) { return std::isfinite(factor) && factor > 0.0; }
bool SpheroidAxisOk(double axis) { return std::isfinite(axis) && axis > 0.0; }

// Keeps value[1] and value[2] in step, and writes neither when it refuses. The axis in value[0] is
// left to the caller.
bool SetFlattening(qv_struct_t& s, double f) {
  if (!std::isfinite(f) || f < 0.0 || f >= 1.0) return false;
  // A sphere has no finite inverse flattening, so 0 stands for it in value[2];
  // SetInverseFlattening reads 0 the same way.
  if (f == 0.0) {
    s.value[1] = s.value[2] = 0.0;
    return true;
  }
  double inverse = 1.0 / f;
  // A tiny subnormal flattening passes the range check but its reciprocal overflows: 1e-310 would
  // need 1e310.
  if (!std::isfinite(inverse)) return false;
  // The text carries 1/f; pick, among the doubles next to it, one whose reciprocal gives f
  // back exactly, so that a definition survives its own text unchanged.
  double up = inverse, down = inverse;
  // The first pass tests 1/f itself, and later passes move one double further out on both sides,
  // up to seven steps. If no candidate gives f back, inverse keeps the plain quotient.
  for (int i = 0; i < 8; ++i) {
    if (1.0 / up == f) {
      inverse = up;
      break;
    }
    if (1.0 / down == f) {
      inverse = down;
      break;
    }
    up = std::nextafter(up, INFINITY);
    down = std::nextafter(down, 0.0);
  }
  s.value[1] = f;
  s.value[2] = inverse;
  return true;
}

// Counterpart of SetFlattening for callers that hold 1/f. The given number is stored untouched and
// the flattening derived from it: 298.257223563 gives about 0.00335281.
bool SetInverseFlattening(qv_struct_t& s, double inverse) {
  if (!std::isfinite(inverse)) return false;
  if (inverse == 0.0) {
    s.value[1] = s.value[2] = 0.0;
    return true;
  }
  // An inverse of 1 or less would mean a flattening of at least 1, or a negative one, which
  // SetFlattening refuses too.
  if (inverse <= 1.0) return false;
  s.value[1] = 1.0 / inverse;
  s.value[2] = inverse;
  return true;
}

void FillProjectionDefaults(qv_struct_t& projection) {
  // Slots are emptied before the lookup, so a projection whose name is not in the method table
  // ends up with no parameters rather than stale ones.
  for (auto& slot : projection.params) slot.reset();
  const MethodInfo* method = FindMethod(projection.name);
  if (!method) return;
  for (const MethodParameter& mp : method->parameters) {
    // A null name ends the used part of a method's parameter list.
    if (!mp.name) break;
    const ParameterInfo* info = FindParameter(std::string_view(mp.name));
    // Without a table entry or a slot of its own there is no place in params for the default, so
    // it is skipped.
    if (!info || info->slot < 0) continue;
    // The result is used without a null test, so names in the method table have to fit in
    // kMaxName.
    Ptr p = Make(QV_KIND_PARAMETER, mp.name);
    p->value[0] = mp.defaultValue;
    // A code of 0 means that no EPSG record is attached.
    if (info->code) p->authority.reset(new qv_authority_t{"EPSG", info->code, ""});
    projection.params[static_cast<size_t>(info->slot)] = std::move(p);
  }
}

int VertcsSlot(std::string_view name) {
  if (EqualNoCase(name, "Vertical_Shift")) return 0;
  if (EqualNoCase(name, "Direction")) return 1;
  return -1;
}

// Never truncates: with a size of 4, "abc" fits with its terminator, while "abcd" leaves an empty
// string and returns false.
bool CopyOut(std::string_view text, char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  if (text.size() >= size) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

}  // namespace qv

using qv::Ptr;

namespace {

// Turns a definition of the wrong kind into null, so the public functions handle both cases on one
// path.
const qv_struct_t* OfKind(const qv_struct_t* def, int kind) {
  return def && def->kind == kind ? def : nullptr;
}
qv_struct_t* OfKind(qv_struct_t* def, int kind) {
  return def && def->kind == kind ? def : nullptr;
}

// With no definition the buffer is still set to an empty string, so a caller that ignores the -1
// does not read old contents.
int WriteName(const qv_struct_t* def, char* buffer) {
  if (!def) {
    qv::CopyOut("", buffer, QV_NAME_SIZE);
    return -1;
  }
  return qv::CopyOut(def->name, buffer, QV_NAME_SIZE) ? 0 : -1;
}

int WriteText(const qv_struct_t* def, bool extended, char* buffer) {
  if (!buffer) return -1;
  // Cleared before anything can fail, so a missing definition, a text that is too long and a
  // failed allocation all leave an empty string.
  buffer[0] = '\0';
  if (!def) return -1;
  return qv::NoThrow(-1, [&] {
    std::string text;
    if (!qv::ToText(*def, extended, text)) return -1;
    return qv::CopyOut(text, buffer, QV_TEXT_SIZE) ? 0 : -1;
  });
}

// The scan stops after QV_TEXT_SIZE bytes even if no terminator is found. The parsed definition is
// released to the caller, who must delete it.
qv_struct_t* Parse(const char* text, int kind) {
  if (!text) return nullptr;
  // One byte more than a text may hold tells an over-long text from a full one.
  size_t length = strnlen(text, QV_TEXT_SIZE);
  if (length > qv::kMaxText) return nullptr;
  return qv::NoThrow<qv_struct_t*>(nullptr, [&] {
    return qv::FromText(std::string_view(text, length), kind).release();
  });
}

qv_struct_t* CloneOf(const qv_struct_t* def) {
  return qv::NoThrow<qv_struct_t*>(nullptr, [&] { return qv::Clone(def).release(); });
}

int SetAuthority(qv_struct_t* def, qv_authority_t* record) {
  // Ownership is taken before def is checked, so the record is freed even when the call fails with
  // -1. A null record removes the authority the definition had.
  std::unique_ptr<qv_authority_t> owned(record);
  if (!def) return -1;
  def->authority = std::move(owned);
  return 0;
}

// A value or part of a definition of the given kind; NaN or null for any other.
double ValueOf(const qv_struct_t* def, int kind, size_t index) {
  const qv_struct_t* d = OfKind(def, kind);
  return d ? d->value[index] : NAN;
}
// The part is lent, not given: it still belongs to def, must not be deleted by the receiver, and
// is gone once def is deleted or the part replaced.
qv_struct_t* PartOf(const qv_struct_t* def, int kind, size_t slot) {
  const qv_struct_t* d = OfKind(def, kind);
  return d ? d->parts[slot].get() : nullptr;
}

// A new definition that holds one value; values are checked by the caller.
qv_struct_t* NewWithValue(int kind, const char* name, double value) {
  // The return type is spelled out because the lambda returns both nullptr and a pointer, from
  // which no single type can be deduced.
  return qv::NoThrow<qv_struct_t*>(nullptr, [&]() -> qv_struct_t* {
    Ptr p = qv::Make(kind, name);
    if (!p) return nullptr;
    p->value[0] = value;
    return p.release();
  });
}

using qv::SameValue;

// Both definitions are of `kind` and their names are equal but for case.
bool SameNamed(const qv_struct_t* a, const qv_struct_t* b, int kind) {
  a = OfKind(a, kind);
  b = OfKind(b, kind);
  return a && b && qv::EqualNoCase(a->name, b->name);
}

// Compares slot by slot, so the same parameter held in different slots counts as a difference.
// Authority records are ignored.
bool ParametersEqual(const qv_struct_t& a, const qv_struct_t& b) {
  for (size_t i = 0; i < a.params.size(); ++i) {
    const qv_struct_t* x = a.params[i].get();
    const qv_struct_t* y = b.params[i].get();
    // True when exactly one of the two slots is filled.
    if (!x != !y) return false;
    if (x && (!qv::EqualNoCase(x->name, y->name) || !SameValue(x->value[0], y->value[0])))
      return false;
  }
  return true;
}

}  // namespace

// ---- any kind ----

int qv_kind(const qv_struct_t* def) { return def ? def->kind : QV_KIND_NONE; }
int qv_name(const qv_struct_t* def, char* buffer) { return WriteName(def, buffer); }
// Deletes the parts, parameters and authority along with the definition; null is allowed. Pointers
// lent from it are invalid afterwards.
void qv_struct_del(qv_struct_t* def) { delete def; }
qv_struct_t* qv_struct_clone(const qv_struct_t* def) { return CloneOf(def); }

// ---- authority records ----

qv_authority_t* qv_authority_new(const char* name, int code, const char* version) {
  // A null name or version is stored as an empty string; one that is too long refuses the whole
  // record.
  std::string_view n = qv::NameView(name), v = qv::NameView(version);
  if (!qv::NameFits(n) || !qv::NameFits(v)) return nullptr;
  return qv::NoThrow<qv_authority_t*>(nullptr, [&] {
    return new qv_authority_t{std::string(n), code, std::string(v)};
  });
}

void qv_authority_del(qv_authority_t* record) { delete record; }

qv_authority_t* qv_authority_clone(const qv_authority_t* record) {
  if (!record) return nullptr;
  return qv::NoThrow<qv_authority_t*>(nullptr, [&] { return new qv_authority_t(*record); });
}

int qv_authority_name(const qv_authority_t* record, char* buffer) {
  // The copy runs even without a record, so the buffer is emptied before -1 is returned.
  bool ok = qv::CopyOut(record ? std::string_view(record->name) : "", buffer, QV_NAME_SIZE);
  return record && ok ? 0 : -1;
}

int qv_authority_version(const qv_authority_t* record, char* buffer) {
  bool ok = qv::CopyOut(record ? std::string_view(record->version) : "", buffer, QV_NAME_SIZE);
  return record && ok ? 0 : -1;
}

// A result of 0 can mean either no record or a record whose code is 0.
int qv_authority_authcode(const qv_authority_t* record) { return record ? record->code : 0; }

// ---- the common functions of every kind ----

#define QV_DEFINE_KIND(KIND, KINDCODE)                                                     \
  void qv_##KIND##_del(qv_struct_t* def) { delete def; }                                   \
  qv_struct_t* qv_##KIND##_clone(const qv_struct_t* def) {                                 \
    return CloneOf(OfKind(def, KINDCODE));                                                 \
  }                                                                                        \
  int qv_##KIND##_name(const qv_struct_t* def, char* buffer) {                             \
    return WriteName(OfKind(def, KINDCODE), buffer);                                       \
  }                                                                                        \
  int qv_##KIND##_to_string(const qv_struct_t* def, char* buffer) {                        \
    return WriteText(OfKind(def, KINDCODE), false, buffer);                                \
  }                                                                                        \
  int qv_##KIND##_to_string_ext(const qv_struct_t* def, int flag, char* buffer) {          \
    return WriteText(OfKind(def, KINDCODE), flag == 1, buffer);                            \
  }                                                                                        \
  qv_struct_t* qv_##KIND##_from_string(const char* text) { return Parse(text, KINDCODE); } \
  qv_authority_t* qv_##KIND##_authority(const qv_struct_t* def) {                          \
    const qv_struct_t* d = OfKind(def, KINDCODE);                                          \
    return d ? d->authority.get() : nullptr;                                               \
  }                                                                                        \
  int qv_##KIND##_authority_set(qv_struct_t* def, qv_authority_t* record) {                \
    return SetAuthority(OfKind(def, KINDCODE), record);                                    \
  }

// Each line below generates the same set of functions for one kind. All but the delete function
// filter through OfKind, so another kind behaves like null. The extended text is written only for
// a flag of exactly 1, and the authority getter lends its record. The authority setter consumes
// the record even when the kind is wrong.
QV_DEFINE_KIND(unit, QV_KIND_UNIT)
QV_DEFINE_KIND(spheroid, QV_KIND_SPHEROID)
QV_DEFINE_KIND(datum, QV_KIND_DATUM)
QV_DEFINE_KIND(primem, QV_KIND_PRIMEM)
QV_DEFINE_KIND(parameter, QV_KIND_PARAMETER)
QV_DEFINE_KIND(projection, QV_KIND_PROJECTION)
QV_DEFINE_KIND(vdatum, QV_KIND_VDATUM)
QV_DEFINE_KIND(vertcs, QV_KIND_VERTCS)
QV_DEFINE_KIND(geogcs, QV_KIND_GEOGCS)
QV_DEFINE_KIND(projcs, QV_KIND_PROJCS)
QV_DEFINE_KIND(geogtran, QV_KIND_GEOGTRAN)
QV_DEFINE_KIND(method, QV_KIND_METHOD)
#undef QV_DEFINE_KIND

// ---- new definitions from values ----

qv_struct_t* qv_unit_new(const char* name, double factor) {
  // Only the factor is stored, so unitType stays QV_UNIT_UNKNOWN for a unit built this way.
  if (!qv::UnitFactorOk(factor)) return nullptr;
  return NewWithValue(QV_KIND_UNIT, name, factor);
}

qv_struct_t* qv_spheroid_new(const char* name, double axis, double flattening) {
  if (!qv::SpheroidAxisOk(axis)) return nullptr;
  return qv::NoThrow<qv_struct_t*>(nullptr, [&]() -> qv_struct_t* {
    Ptr p = qv::Make(QV_KIND_SPHEROID, name);
    // Fills the flattening and its inverse together; on refusal the half-built record is freed by
    // its Ptr.
    if (!p || !qv::SetFlattening(*p, flattening)) return nullptr;
    p->value[0] = axis;
    return p.release();
  });
}

qv_struct_t* qv_datum_new(const char* name, qv_struct_t* spheroid) {
  // The spheroid is consumed whatever the outcome: a wrong kind, a name that is too long or a
  // failed allocation all free it. The caller must not use or delete it after the call.
  Ptr owned(spheroid);
  if (!owned || owned->kind != QV_KIND_SPHEROID) return nullptr;
  return qv::NoThrow<qv_struct_t*>(nullptr, [&]() -> qv_struct_t* {
    Ptr p = qv::Make(QV_KIND_DATUM, name);
    if (!p) return nullptr;
    p->parts[qv::kDatumSpheroid] = std::move(owned);
    return p.release();
  });
}

qv_struct_t* qv_primem_new(const char* name, double longitude) {
  if (!std::isfinite(longitude)) return nullptr;
  return NewWithValue(QV_KIND_PRIMEM, name, longitude);
}

qv_struct_t* qv_parameter_new(const char* name, double value) {
  if (!std::isfinite(value)) return nullptr;
  return NewWithValue(QV_KIND_PARAMETER, name, value);
}

qv_struct_t* qv_projection_new(const char* name) {
  return qv::NoThrow<qv_struct_t*>(nullptr, [&]() -> qv_struct_t* {
    Ptr p = qv::Make(QV_KIND_PROJECTION, name);
    if (!p) return nullptr;
    // An unknown projection name is no error here; the definition is returned with empty parameter
    // slots.
    qv::FillProjectionDefaults(*p);
    return p.release();
  });
}

qv_struct_t* qv_vdatum_new(const char* name) {
  return qv::NoThrow<qv_struct_t*>(nullptr,
                                   [&] { return qv::Make(QV_KIND_VDATUM, name).release(); });
}

qv_struct_t* qv_vertcs_new(const char* name, qv_struct_t* hvdatum,
                           qv_struct_t* parameters[QV_PARAMETER_SLOTS], qv_struct_t* unit) {
  // The datum, the unit and every parameter are owned from here on, so each failure return frees
  // them all. The caller keeps only the array itself.
  Ptr datum(hvdatum), linear(unit);
  std::array<Ptr, QV_PARAMETER_SLOTS> slots;
  bool ok = true;
  if (parameters) {
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i].reset(parameters[i]);
      // The loop goes on after a wrong kind so that the remaining parameters are also taken over
      // and freed.
      if (slots[i] && slots[i]->kind != QV_KIND_PARAMETER) ok = false;
    }
  }
  // A vertical system may rest on a geodetic datum or on a vertical one.
  if (!ok || !datum || (datum->kind != QV_KIND_DATUM && datum->kind != QV_KIND_VDATUM))
    return nullptr;
  if (!linear || linear->kind != QV_KIND_UNIT) return nullptr;
  return qv::NoThrow<qv_struct_t*>(nullptr, [&]() -> qv_struct_t* {
    Ptr p = qv::Make(QV_KIND_VERTCS, name);
    if (!p) return nullptr;
    p->parts[qv::kVertcsDatum] = std::move(datum);
    p->parts[qv::kVertcsUnit] = std::move(linear);
    p->params = std::move(slots);
    return p.release();
  });
}

// ---- values and parts ----

int qv_unit_type(const qv_struct_t* unit) {
  const qv_struct_t* u = OfKind(unit, QV_KIND_UNIT);
  return u ? u->unitType : QV_UNIT_UNKNOWN;
}

double qv_unit_factor(const qv_struct_t* unit) { return ValueOf(unit, QV_KIND_UNIT, 0); }
double qv_spheroid_axis(const qv_struct_t* spheroid) { return ValueOf(spheroid, QV_KIND_SPHEROID, 0); }
double qv_spheroid_flattening(const qv_struct_t* spheroid) { return ValueOf(spheroid, QV_KIND_SPHEROID, 1); }
double qv_primem_longitude(const qv_struct_t* primem) { return ValueOf(primem, QV_KIND_PRIMEM, 0); }
double qv_parameter_value(const qv_struct_t* parameter) { return ValueOf(parameter, QV_KIND_PARAMETER, 0); }

int qv_parameter_value_set(qv_struct_t* parameter, double value) {
  qv_struct_t* p = OfKind(parameter, QV_KIND_PARAMETER);
  // A definition holds only values its text can carry.
  if (!p || !std::isfinite(value)) return -1;
  p->value[0] = value;
  return 0;
}

// Renames the parameter in place without moving it to another slot of the definition that holds
// it. A null name makes it empty.
int qv_parameter_name_set(qv_struct_t* parameter, const char* name) {
  qv_struct_t* p = OfKind(parameter, QV_KIND_PARAMETER);
  if (!p) return -1;
  std::string_view n = qv::NameView(name);
  if (!qv::NameFits(n)) return -1;
  return qv::NoThrow(-1, [&] {
    p->name = n;
    return 0;
  });
}

// Looks the slot up by name in the parameter table; it does not tell where the parameter sits in
// its owner. Unknown names give -1.
int qv_parameter_index(const qv_struct_t* parameter) {
  const qv_struct_t* p = OfKind(parameter, QV_KIND_PARAMETER);
  if (!p) return -1;
  const qv::ParameterInfo* info = qv::FindParameter(std::string_view(p->name));
  return info ? info->slot : -1;
}

namespace {
int LendParameters(const qv_struct_t* def, qv_struct_t* array[QV_PARAMETER_SLOTS]) {
  if (!array) return -1;
  // Emptied before def is checked, so the array holds no stale pointers when -1 is returned.
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) array[i] = nullptr;
  if (!def) return -1;
  int count = 0;
  for (size_t i = 0; i < def->params.size(); ++i) {
    array[i] = def->params[i].get();
    if (array[i]) ++count;
  }
  // This counts filled slots and is not an upper index: with slots 0 and 3 filled the result is 2,
  // yet array[3] is set. Callers need to walk all QV_PARAMETER_SLOTS entries. The pointers are
  // lent.
  return count;
}
}  // namespace

int qv_parameter_projection_defaults(const qv_struct_t* projection,
                                     qv_struct_t* array[QV_PARAMETER_SLOTS]) {
  return LendParameters(OfKind(projection, QV_KIND_PROJECTION), array);
}

qv_struct_t* qv_datum_spheroid(const qv_struct_t* datum) { return PartOf(datum, QV_KIND_DATUM, qv::kDatumSpheroid); }

// The result can be of either datum kind; qv_vdatum_p tells them apart.
qv_struct_t* qv_vertcs_hvdatum(const qv_struct_t* vertcs) { return PartOf(vertcs, QV_KIND_VERTCS, qv::kVertcsDatum); }

qv_struct_t* qv_vertcs_unit(const qv_struct_t* vertcs) { return PartOf(vertcs, QV_KIND_VERTCS, qv::kVertcsUnit); }

int qv_vertcs_parameters(const qv_struct_t* vertcs, qv_struct_t* array[QV_PARAMETER_SLOTS]) {
  return LendParameters(OfKind(vertcs, QV_KIND_VERTCS), array);
}

qv_struct_t* qv_vertcs_clone_alterunits(const qv_struct_t* vertcs, const qv_struct_t* unit) {
  const qv_struct_t* v = OfKind(vertcs, QV_KIND_VERTCS);
  const qv_struct_t* u = OfKind(unit, QV_KIND_UNIT);
  if (!v || !u || !qv::UnitFactorOk(u->value[0])) return nullptr;
  const qv_struct_t* old = v->parts[qv::kVertcsUnit].get();
  return qv::NoThrow<qv_struct_t*>(nullptr, [&]() -> qv_struct_t* {
    Ptr p = qv::Clone(v);
    // The unit is cloned too, so both arguments stay untouched and remain the caller's.
    p->parts[qv::kVertcsUnit] = qv::Clone(u);
    // The shift is a length in the system's unit: keep the length, change the number.
    if (old && qv::UnitFactorOk(old->value[0])) {
      for (auto& param : p->params) {
        // Only the shift is a length; other parameters, such as the direction, keep their numbers.
        if (!param || !qv::EqualNoCase(param->name, "Vertical_Shift")) continue;
        // Going from factor 1 to factor 0.3048, a shift of 10 becomes 10 * 1 / 0.3048, about
        // 32.808.
        double converted = param->value[0] * old->value[0] / u->value[0];
        if (std::isfinite(converted)) param->value[0] = converted;
      }
    }
    return p.release();
  });
}

qv_struct_t* qv_hvdatum_clone(const qv_struct_t* hvdatum) {
  // Accepts both datum kinds, unlike the clone functions generated for a single kind.
  if (!hvdatum || (hvdatum->kind != QV_KIND_DATUM && hvdatum->kind != QV_KIND_VDATUM))
    return nullptr;
  return CloneOf(hvdatum);
}

int qv_vdatum_p(const qv_struct_t* def) { return def && def->kind == QV_KIND_VDATUM; }

// ---- equality ----

int qv_datum_eq(const qv_struct_t* a, const qv_struct_t* b) {
  if (!SameNamed(a, b, QV_KIND_DATUM)) return 0;
  const qv_struct_t* sa = a->parts[qv::kDatumSpheroid].get();
  const qv_struct_t* sb = b->parts[qv::kDatumSpheroid].get();
  // Two datums that both lack a spheroid are equal by name alone; if only one lacks it they
  // differ.
  if (!sa || !sb) return !sa && !sb;
  // The spheroid's name and inverse flattening are not compared, since the axis and flattening
  // already fix its shape.
  return SameValue(sa->value[0], sb->value[0]) && SameValue(sa->value[1], sb->value[1]);
}

int qv_vdatum_eq(const qv_struct_t* a, const qv_struct_t* b) {
  return SameNamed(a, b, QV_KIND_VDATUM);
}

int qv_vertcs_eq(const qv_struct_t* a, const qv_struct_t* b) {
  if (!SameNamed(a, b, QV_KIND_VERTCS)) return 0;
  const qv_struct_t* da = a->parts[qv::kVertcsDatum].get();
  const qv_struct_t* db = b->parts[qv::kVertcsDatum].get();
  // Unlike the spheroid in qv_datum_eq, a missing datum makes the systems unequal even when both
  // lack it.
  if (!da || !db || da->kind != db->kind) return 0;
  // The kinds are known to match here, so the kind of one side picks the comparison for both.
  if (da->kind == QV_KIND_DATUM ? !qv_datum_eq(da, db) : !qv_vdatum_eq(da, db)) return 0;
  const qv_struct_t* ua = a->parts[qv::kVertcsUnit].get();
  const qv_struct_t* ub = b->parts[qv::kVertcsUnit].get();
  // Units are compared by factor only, so differently named units of the same size count as equal.
  if (!ua || !ub || !SameValue(ua->value[0], ub->value[0])) return 0;
  return ParametersEqual(*a, *b);
}
