// Helpers of the projection engine tests: owned definitions and text shortcuts.
#pragma once

#include <memory>
#include <string>

#include "qv/qv.h"

// Lets the tests hold definitions without releasing them by hand and pick the writer or reader by
// kind at run time. QvPtr runs qv_struct_del on the definition it holds, so a raw pointer put into
// one must have no other owner. QvText switches on the definition's own kind, while QvParse
// switches on the kind the caller asks for, so a test can hand a text to the wrong reader. A
// refused write comes back as "<fail>" and a refused read as an empty QvPtr, and callers check for
// these before they go on.
struct QvDel {
  void operator()(qv_struct_t* p) const { qv_struct_del(p); }
};
using QvPtr = std::unique_ptr<qv_struct_t, QvDel>;

// Plain (flag 0) or extended (flag 1) text of any supported kind; "<fail>" when refused.
inline std::string QvText(const qv_struct_t* d, int flag = 0) {
  char buffer[QV_TEXT_SIZE];
  // Stays at -1 for a kind outside the switch, so such a definition gives "<fail>" and the
  // unfilled buffer is not read.
  int rc = -1;
  switch (qv_kind(d)) {
    case QV_KIND_UNIT: rc = qv_unit_to_string_ext(d, flag, buffer); break;
    case QV_KIND_SPHEROID: rc = qv_spheroid_to_string_ext(d, flag, buffer); break;
    case QV_KIND_DATUM: rc = qv_datum_to_string_ext(d, flag, buffer); break;
    case QV_KIND_PRIMEM: rc = qv_primem_to_string_ext(d, flag, buffer); break;
    case QV_KIND_PARAMETER: rc = qv_parameter_to_string_ext(d, flag, buffer); break;
    case QV_KIND_PROJECTION: rc = qv_projection_to_string_ext(d, flag, buffer); break;
    case QV_KIND_VDATUM: rc = qv_vdatum_to_string_ext(d, flag, buffer); break;
    case QV_KIND_VERTCS: rc = qv_vertcs_to_string_ext(d, flag, buffer); break;
    case QV_KIND_GEOGCS: rc = qv_geogcs_to_string_ext(d, flag, buffer); break;
    case QV_KIND_PROJCS: rc = qv_projcs_to_string_ext(d, flag, buffer); break;
    case QV_KIND_HVCOORDSYS: rc = qv_hvcoordsys_to_string_ext(d, flag, buffer); break;
    default: break;
  }
  return rc == 0 ? std::string(buffer) : std::string("<fail>");
}

// Parses a text as the given kind.
inline QvPtr QvParse(int kind, const char* text) {
  switch (kind) {
    case QV_KIND_UNIT: return QvPtr(qv_unit_from_string(text));
    case QV_KIND_SPHEROID: return QvPtr(qv_spheroid_from_string(text));
    case QV_KIND_DATUM: return QvPtr(qv_datum_from_string(text));
    case QV_KIND_PRIMEM: return QvPtr(qv_primem_from_string(text));
    case QV_KIND_PARAMETER: return QvPtr(qv_parameter_from_string(text));
    case QV_KIND_PROJECTION: return QvPtr(qv_projection_from_string(text));
    case QV_KIND_VDATUM: return QvPtr(qv_vdatum_from_string(text));
    case QV_KIND_VERTCS: return QvPtr(qv_vertcs_from_string(text));
    case QV_KIND_GEOGCS: return QvPtr(qv_geogcs_from_string(text));
    case QV_KIND_PROJCS: return QvPtr(qv_projcs_from_string(text));
    case QV_KIND_HVCOORDSYS: return QvPtr(qv_hvcoordsys_from_string(text));
    default: return nullptr;
  }
}

// The slot of a parameter name in projected systems.
inline int QvSlot(const char* name) {
  // The value 0.0 is a filler, since the caller asks by name; p releases the temporary definition
  // on return.
  QvPtr p(qv_parameter_new(name, 0.0));
  return qv_parameter_index(p.get());
}

inline std::string QvName(const qv_struct_t* d) {
  char buffer[QV_NAME_SIZE];
  return qv_name(d, buffer) == 0 ? std::string(buffer) : std::string("<fail>");
}
