// Our own tables: projection methods with their parameters, the projection parameters with
// their slots, and the definitions of codes from 100000 on.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv {

struct ParameterInfo {
  int code;
  const char* name;
  int slot;  // place among the 16 projection slots, -1 for parameters of other kinds
  double defaultValue;
};

struct MethodParameter {
  const char* name;
  double defaultValue;
};

struct MethodInfo {
  int code;
  const char* name;
  MethodParameter parameters[10];  // ends at the first null name
};

struct OwnUnit {
  int code;
  const char* name;
  double factor;
  int type;  // qv_unit_type_t
};

const ParameterInfo* FindParameter(int code);
const ParameterInfo* FindParameter(std::string_view name);  // ignoring case
const MethodInfo* FindMethod(int code);
const MethodInfo* FindMethod(std::string_view name);  // ignoring case
const OwnUnit* FindOwnUnit(int code);

// A name fixed by the library for an EPSG code of the given kind, or null.
const char* OverrideName(int kind, int code);

}  // namespace qv
