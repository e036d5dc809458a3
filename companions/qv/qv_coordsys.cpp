// Coordinate systems of the definition model: geographic and projected systems, the
// horizontal-vertical pair, their parts, copies in other units and equality.
#include <cmath>
#include <cstring>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_tables.h"

using qv::Ptr;

namespace {

// Gives back def itself when it has the wanted kind and nullptr otherwise, null input included, so
// callers check kind and null in one test.
const qv_struct_t* OfKind(const qv_struct_t* def, int kind) {
  return def && def->kind == kind ? def : nullptr;
}

// The returned pointer is borrowed: the part stays owned by def and ends with it, so a caller must
// not delete it. A wrong kind and an empty slot both give nullptr.
qv_struct_t* PartOf(const qv_struct_t* def, int kind, size_t slot) {
  const qv_struct_t* d = OfKind(def, kind);
  return d ? d->parts[slot].get() : nullptr;
}

bool IsCoordsys(const qv_struct_t* def) {
  return def && (def->kind == QV_KIND_GEOGCS || def->kind == QV_KIND_PROJCS);
}

// A unit a system can take as its unit of the given type: usable factor, and not known to
// measure something else.
bool UnitFits(const qv_struct_t* unit, int type) {
  return unit && unit->kind == QV_KIND_UNIT && qv::UnitFactorOk(unit->value[0]) &&
         (unit->unitType == QV_UNIT_UNKNOWN || unit->unitType == type);
}

// The slot a projected system gives a parameter: its own slot from the table, -1 when it has
// none (unknown names and parameters of other kinds).
int ProjectionSlot(const qv_struct_t& parameter) {
  // Because -1 matches no array index, an unknown name fails the slot check in qv_projcs_new
  // whatever position it was passed in.
  const qv::ParameterInfo* info = qv::FindParameter(std::string_view(parameter.name));
  return info ? info->slot : -1;
}

// A missing system or unit yields NAN rather than a factor, which is why
// qv_projcs_clone_alterunits tests the result with UnitFactorOk before dividing by the new factor.
double UnitFactor(const qv_struct_t* def, size_t slot) {
  const qv_struct_t* u = def ? def->parts[slot].get() : nullptr;
  return u ? u->value[0] : NAN;
}

// Compares slot by slot. A slot's position already identifies its parameter, so with names off the
// value alone decides.
bool ParametersEqual(const qv_struct_t& a, const qv_struct_t& b, bool names) {
  for (size_t i = 0; i < a.params.size(); ++i) {
    const qv_struct_t* x = a.params[i].get();
    const qv_struct_t* y = b.params[i].get();
    // A parameter present on one side only makes the systems differ; a slot empty on both sides is
    // skipped below.
    if (!x != !y) return false;
    if (!x) continue;
    if (names && !qv::EqualNoCase(x->name, y->name)) return false;
    if (!qv::SameValue(x->value[0], y->value[0])) return false;
  }
  return true;
}


// Two missing spheroids count as equal, one missing does not. Spheroid names never take part, only
// the two values.
bool SpheroidsEqual(const qv_struct_t* a, const qv_struct_t* b) {
  if (!a || !b) return !a && !b;
  return qv::SameValue(a->value[0], b->value[0]) && qv::SameValue(a->value[1], b->value[1]);
}

// Null, another kind, or a missing datum or prime meridian compares unequal, even when both sides
// lack the same thing. Prime meridians and units are matched by value only, so differing names
// there do not matter even with names on.
bool GeogcsEqual(const qv_struct_t* a, const qv_struct_t* b, bool names) {
  a = OfKind(a, QV_KIND_GEOGCS);
  b = OfKind(b, QV_KIND_GEOGCS);
  if (!a || !b) return false;
  if (names && !qv::EqualNoCase(a->name, b->name)) return false;
  const qv_struct_t* da = a->parts[qv::kGeogcsDatum].get();
  const qv_struct_t* db = b->parts[qv::kGeogcsDatum].get();
  if (!da || !db) return false;
  // With names off the datum itself is passed over and only its spheroid counts, so two different
  // datums on the same spheroid compare equal.
  if (names ? !qv_datum_eq(da, db)
            : !SpheroidsEqual(da->parts[qv::kDatumSpheroid].get(),
                              db->parts[qv::kDatumSpheroid].get()))
    return false;
  const qv_struct_t* pa = a->parts[qv::kGeogcsPrimem].get();
  const qv_struct_t* pb = b->parts[qv::kGeogcsPrimem].get();
  if (!pa || !pb || !qv::SameValue(pa->value[0], pb->value[0])) return false;
  return qv::SameValue(UnitFactor(a, qv::kGeogcsUnit), UnitFactor(b, qv::kGeogcsUnit));
}

// The names flag is handed down to the geographic system and the parameters, so one call is strict
// or loose throughout, apart from the projection name.
bool ProjcsEqual(const qv_struct_t* a, const qv_struct_t* b, bool names) {
  a = OfKind(a, QV_KIND_PROJCS);
  b = OfKind(b, QV_KIND_PROJCS);
  if (!a || !b) return false;
  if (names && !qv::EqualNoCase(a->name, b->name)) return false;
  if (!GeogcsEqual(a->parts[qv::kProjcsGeogcs].get(), b->parts[qv::kProjcsGeogcs].get(), names))
    return false;
  const qv_struct_t* ma = a->parts[qv::kProjcsProjection].get();
  const qv_struct_t* mb = b->parts[qv::kProjcsProjection].get();
  // The method is named by its projection's name, which stays compared without names.
  if (!ma || !mb || !qv::EqualNoCase(ma->name, mb->name)) return false;
  if (!qv::SameValue(UnitFactor(a, qv::kProjcsUnit), UnitFactor(b, qv::kProjcsUnit))) return false;
  return ParametersEqual(*a, *b, names);
}

// Runs a builder that returns a Ptr and releases the result to the caller, who then owns it. A
// builder that returns an empty Ptr ends as nullptr, the same value as the fallback given to
// NoThrow.
template <class F>
qv_struct_t* Guarded(F&& f) {
  return qv::NoThrow<qv_struct_t*>(nullptr, [&] { return f().release(); });
}

}  // namespace

// ---- kinds, copies ----

int qv_geogcs_p(const qv_struct_t* def) { return OfKind(def, QV_KIND_GEOGCS) != nullptr; }
int qv_projcs_p(const qv_struct_t* def) { return OfKind(def, QV_KIND_PROJCS) != nullptr; }
void qv_coordsys_del(qv_struct_t* def) { qv_struct_del(def); }

qv_struct_t* qv_coordsys_clone(const qv_struct_t* def) {
  if (!IsCoordsys(def)) return nullptr;
  return qv_struct_clone(def);
}

// ---- new systems ----

qv_struct_t* qv_geogcs_new(const char* name, qv_struct_t* datum, qv_struct_t* primem,
                           qv_struct_t* unit) {
  // The arguments are adopted before any check, so they are consumed on failure as well as on
  // success. A caller must not use or delete them after the call.
  Ptr d(datum), p(primem), u(unit);
  if (!d || d->kind != QV_KIND_DATUM || !d->parts[qv::kDatumSpheroid]) return nullptr;
  if (!p || p->kind != QV_KIND_PRIMEM || !std::isfinite(p->value[0])) return nullptr;
  if (!UnitFits(u.get(), QV_UNIT_ANGULAR)) return nullptr;
  return Guarded([&]() -> Ptr {
    Ptr g = qv::Make(QV_KIND_GEOGCS, name);
    if (!g) return nullptr;
    // UnitFits also lets a unit of unknown type through; here it is settled as angular, so the
    // finished system always holds a typed unit.
    u->unitType = QV_UNIT_ANGULAR;
    g->parts[qv::kGeogcsDatum] = std::move(d);
    g->parts[qv::kGeogcsPrimem] = std::move(p);
    g->parts[qv::kGeogcsUnit] = std::move(u);
    return g;
  });
}

qv_struct_t* qv_projcs_new(const char* name, qv_struct_t* geogcs, qv_struct_t* projection,
                           qv_struct_t* parameters[QV_PARAMETER_SLOTS], qv_struct_t* unit) {
  Ptr g(geogcs), m(projection), u(unit);
  std::array<Ptr, QV_PARAMETER_SLOTS> slots;
  // A bad parameter only clears this flag instead of returning at once. The loop has to reach the
  // last slot so that every pointer in the array is adopted and freed on failure.
  bool ok = true;
  if (parameters) {
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i].reset(parameters[i]);
      // A parameter must sit at the index the table gives it: one whose table slot is 2 is
      // accepted at parameters[2] and refused at parameters[3].
      if (slots[i] && (slots[i]->kind != QV_KIND_PARAMETER ||
                       ProjectionSlot(*slots[i]) != static_cast<int>(i)))
        ok = false;
    }
  }
  if (!ok || !g || g->kind != QV_KIND_GEOGCS || !m || m->kind != QV_KIND_PROJECTION) return nullptr;
  if (!UnitFits(u.get(), QV_UNIT_LINEAR)) return nullptr;
  return Guarded([&]() -> Ptr {
    Ptr p = qv::Make(QV_KIND_PROJCS, name);
    if (!p) return nullptr;
    // A null array means the projection's own parameters are used, as copies. This has to run
    // before m is moved into the new system below. An array holding only nulls is different: it
    // leaves all slots empty.
    if (!parameters) {
      for (size_t i = 0; i < slots.size(); ++i) slots[i] = qv::Clone(m->params[i].get());
    }
    u->unitType = QV_UNIT_LINEAR;
    p->parts[qv::kProjcsGeogcs] = std::move(g);
    p->parts[qv::kProjcsProjection] = std::move(m);
    p->parts[qv::kProjcsUnit] = std::move(u);
    p->params = std::move(slots);
    return p;
  });
}

// ---- parts ----

qv_struct_t* qv_geogcs_datum(const qv_struct_t* g) { return PartOf(g, QV_KIND_GEOGCS, qv::kGeogcsDatum); }
qv_struct_t* qv_geogcs_primem(const qv_struct_t* g) { return PartOf(g, QV_KIND_GEOGCS, qv::kGeogcsPrimem); }
qv_struct_t* qv_geogcs_unit(const qv_struct_t* g) { return PartOf(g, QV_KIND_GEOGCS, qv::kGeogcsUnit); }
qv_struct_t* qv_projcs_geogcs(const qv_struct_t* p) { return PartOf(p, QV_KIND_PROJCS, qv::kProjcsGeogcs); }
qv_struct_t* qv_projcs_projection(const qv_struct_t* p) {
  return PartOf(p, QV_KIND_PROJCS, qv::kProjcsProjection);
}
qv_struct_t* qv_projcs_unit(const qv_struct_t* p) { return PartOf(p, QV_KIND_PROJCS, qv::kProjcsUnit); }

// Returns the number of filled slots, not the highest index: with only slots 0 and 3 set the
// result is 2, and array[1] and array[2] are null. The pointers stay owned by the system.
int qv_projcs_parameters(const qv_struct_t* projcs, qv_struct_t* array[QV_PARAMETER_SLOTS]) {
  if (!array) return -1;
  // Cleared before the kind check, so the caller sees nulls rather than old contents when -1 is
  // returned for a wrong system.
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) array[i] = nullptr;
  const qv_struct_t* p = OfKind(projcs, QV_KIND_PROJCS);
  if (!p) return -1;
  int count = 0;
  for (size_t i = 0; i < p->params.size(); ++i) {
    array[i] = p->params[i].get();
    if (array[i]) ++count;
  }
  return count;
}

// Unlike the constructors, this takes nothing over: the system and both units are only read and
// copied. A null unit means that unit stays as it is, and a unit of the wrong type refuses the
// whole call.
qv_struct_t* qv_projcs_clone_alterunits(const qv_struct_t* projcs, const qv_struct_t* linear,
                                        const qv_struct_t* angular) {
  const qv_struct_t* p = OfKind(projcs, QV_KIND_PROJCS);
  if (!p) return nullptr;
  if (linear && !UnitFits(linear, QV_UNIT_LINEAR)) return nullptr;
  if (angular && !UnitFits(angular, QV_UNIT_ANGULAR)) return nullptr;
  const qv_struct_t* g = p->parts[qv::kProjcsGeogcs].get();
  double oldLinear = UnitFactor(p, qv::kProjcsUnit);
  double oldAngular = UnitFactor(g, qv::kGeogcsUnit);
  return Guarded([&]() -> Ptr {
    Ptr copy = qv::Clone(p);
    // Ratios of old to new factor; 1 (untouched values) where a unit stays.
    double lengthRatio = 1.0, angleRatio = 1.0;
    if (linear) {
      // A value times its factor must stay the same, hence old over new. Going from factor 1 to
      // 1000 gives 0.001, so a length of 500000 becomes 500. With an unusable old factor the ratio
      // stays 1 and only the unit is replaced.
      if (qv::UnitFactorOk(oldLinear) && oldLinear != linear->value[0])
        lengthRatio = oldLinear / linear->value[0];
      copy->parts[qv::kProjcsUnit] = qv::Clone(linear);
      copy->parts[qv::kProjcsUnit]->unitType = QV_UNIT_LINEAR;
    }
    if (angular && copy->parts[qv::kProjcsGeogcs]) {
      if (qv::UnitFactorOk(oldAngular) && oldAngular != angular->value[0])
        angleRatio = oldAngular / angular->value[0];
      qv_struct_t& gcs = *copy->parts[qv::kProjcsGeogcs];
      gcs.parts[qv::kGeogcsUnit] = qv::Clone(angular);
      gcs.parts[qv::kGeogcsUnit]->unitType = QV_UNIT_ANGULAR;
    }
    for (auto& param : copy->params) {
      if (!param) continue;
      const qv::ParameterInfo* info = qv::FindParameter(std::string_view(param->name));
      // Parameters the table does not know have no known measure, so their values are carried over
      // unchanged.
      if (!info) continue;
      double ratio = info->measure == qv::kLength ? lengthRatio
                     : info->measure == qv::kAngle ? angleRatio
                                                   : 1.0;
      if (ratio == 1.0) continue;
      double converted = param->value[0] * ratio;
      // An overflowing conversion drops the whole copy, so no partly converted system gets out.
      if (!std::isfinite(converted)) return nullptr;
      param->value[0] = converted;
    }
    return copy;
  });
}

// ---- equality ----

int qv_geogcs_eq(const qv_struct_t* a, const qv_struct_t* b) { return GeogcsEqual(a, b, true); }
int qv_projcs_eq(const qv_struct_t* a, const qv_struct_t* b) { return ProjcsEqual(a, b, true); }
int qv_projcs_eqnn(const qv_struct_t* a, const qv_struct_t* b) { return ProjcsEqual(a, b, false); }

// ---- the horizontal-vertical pair ----

qv_struct_t* qv_hvcoordsys_new(qv_struct_t* coordsys, qv_struct_t* vertcs) {
  Ptr h(coordsys), v(vertcs);
  // The vertical system is optional, but one of another kind is refused. Both arguments are
  // consumed either way, as h and v already own them.
  if (!IsCoordsys(h.get()) || (v && v->kind != QV_KIND_VERTCS)) return nullptr;
  return Guarded([&]() -> Ptr {
    Ptr pair = qv::Make(QV_KIND_HVCOORDSYS, nullptr);
    pair->parts[qv::kPairCoordsys] = std::move(h);
    pair->parts[qv::kPairVertcs] = std::move(v);
    return pair;
  });
}

void qv_hvcoordsys_del(qv_struct_t* pair) { qv_struct_del(pair); }

qv_struct_t* qv_hvcoordsys_clone(const qv_struct_t* pair) {
  const qv_struct_t* p = OfKind(pair, QV_KIND_HVCOORDSYS);
  return p ? qv_struct_clone(p) : nullptr;
}

qv_struct_t* qv_hvcoordsys_coordsys(const qv_struct_t* pair) {
  return PartOf(pair, QV_KIND_HVCOORDSYS, qv::kPairCoordsys);
}

qv_struct_t* qv_hvcoordsys_vertcs(const qv_struct_t* pair) {
  return PartOf(pair, QV_KIND_HVCOORDSYS, qv::kPairVertcs);
}

// ---- texts of pairs and PRJ texts ----

namespace {

// The buffer must have room for QV_TEXT_SIZE bytes. Callers pass a null def for a wrong kind,
// which leaves an empty string and returns -1.
int WriteText(const qv_struct_t* def, bool extended, char* buffer) {
  if (!buffer) return -1;
  buffer[0] = '\0';
  if (!def) return -1;
  return qv::NoThrow(-1, [&] {
    std::string text;
    if (!qv::ToText(*def, extended, text)) return -1;
    return qv::CopyOut(text, buffer, QV_TEXT_SIZE) ? 0 : -1;
  });
}

// The text up to its terminator, or nothing when it is longer than a text may be.
bool TextView(const char* text, std::string_view& view) {
  if (!text) return false;
  size_t length = strnlen(text, QV_TEXT_SIZE);
  if (length > qv::kMaxText) return false;
  view = std::string_view(text, length);
  return true;
}

qv_struct_t* ParsePair(const char* text) {
  std::string_view view;
  if (!TextView(text, view)) return nullptr;
  return Guarded([&] { return qv::FromText(view, QV_KIND_HVCOORDSYS); });
}

// Null, empty and whitespace-only texts all count as blank.
bool Blank(const char* text) {
  if (!text) return true;
  // Only the first bytes a text may hold are looked at: a longer text is unreadable anyway.
  for (size_t i = 0; i < QV_TEXT_SIZE && text[i]; ++i) {
    char c = text[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Stores the status if the caller wants it and turns it into the return code, so both always
// agree.
int Status(int* status, int value) {
  if (status) *status = value;
  return value == QV_PRJ_OK ? 0 : -1;
}

}  // namespace

int qv_hvcoordsys_to_string(const qv_struct_t* pair, char* buffer) {
  return WriteText(OfKind(pair, QV_KIND_HVCOORDSYS), false, buffer);
}

// Only a flag of exactly 1 selects the extended form; any other value, 2 for example, writes the
// plain one.
int qv_hvcoordsys_to_string_ext(const qv_struct_t* pair, int flag, char* buffer) {
  return WriteText(OfKind(pair, QV_KIND_HVCOORDSYS), flag == 1, buffer);
}

qv_struct_t* qv_hvcoordsys_from_string(const char* text) { return ParsePair(text); }

int qv_coordsys_to_prjstring(const qv_struct_t* def, int flag, char* buffer, int* status) {
  // A wrong kind is passed on as null, so it is reported as QV_PRJ_UNREADABLE just like a text
  // that could not be written.
  int rc = WriteText(IsCoordsys(def) ? def : nullptr, flag == 1, buffer);
  return Status(status, rc == 0 ? QV_PRJ_OK : QV_PRJ_UNREADABLE);
}

int qv_hvcoordsys_to_prjstring(const qv_struct_t* pair, char* buffer, int* status) {
  int rc = WriteText(OfKind(pair, QV_KIND_HVCOORDSYS), false, buffer);
  return Status(status, rc == 0 ? QV_PRJ_OK : QV_PRJ_UNREADABLE);
}

qv_struct_t* qv_hvcoordsys_from_prjstring(const char* text, int* status) {
  // Tested before parsing because both cases return nullptr; only the status tells a blank text
  // from an unreadable one.
  if (Blank(text)) {
    Status(status, QV_PRJ_BLANK);
    return nullptr;
  }
  qv_struct_t* pair = ParsePair(text);
  Status(status, pair ? QV_PRJ_OK : QV_PRJ_UNREADABLE);
  return pair;
}
