// Inside of the projection engine: the definition record shared by every kind, and the
// helpers the model, the codec and the factory share. Nothing here names a PROJ type.
#pragma once

#include <array>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "qv/qv.h"

struct qv_authority_t {
  std::string name;
  int code = 0;
  std::string version;
};

// One record for every kind; which fields mean what depends on the kind:
//   unit       value[0] factor, unitType
//   spheroid   value[0] axis, value[1] flattening, value[2] inverse flattening (0: sphere)
//   datum      parts[0] spheroid
//   primem     value[0] longitude (degrees)
//   parameter  value[0] value
//   projection params: its default parameters at their slots
//   vdatum     name only
//   vertcs     parts[0] datum or vdatum, parts[1] unit, params by slot
//   geogcs     parts[0] datum, parts[1] prime meridian, parts[2] angular unit
//   projcs     parts[0] geogcs, parts[1] projection, parts[2] linear unit, params by slot
//   hvcoordsys parts[0] geogcs or projcs, parts[1] vertcs or null
//   geogtran   parts[0] first geogcs, parts[1] second geogcs, parts[2] method, params by slot
//   method     name only
struct qv_struct_t {
  struct Deleter {
    void operator()(qv_struct_t* p) const { delete p; }
  };
  using Ptr = std::unique_ptr<qv_struct_t, Deleter>;

  int kind = QV_KIND_NONE;
  std::string name;
  int unitType = QV_UNIT_UNKNOWN;
  double value[3] = {0.0, 0.0, 0.0};
  std::array<Ptr, 4> parts;
  std::array<Ptr, QV_PARAMETER_SLOTS> params;
  std::unique_ptr<qv_authority_t> authority;
};

namespace qv {

using Ptr = qv_struct_t::Ptr;

constexpr size_t kMaxName = QV_NAME_SIZE - 1;
constexpr size_t kMaxText = QV_TEXT_SIZE - 1;

// Slots of the parts of each kind.
enum : int {
  kDatumSpheroid = 0,
  kVertcsDatum = 0,
  kVertcsUnit = 1,
  kGeogcsDatum = 0,
  kGeogcsPrimem = 1,
  kGeogcsUnit = 2,
  kProjcsGeogcs = 0,
  kProjcsProjection = 1,
  kProjcsUnit = 2,
  kPairCoordsys = 0,
  kPairVertcs = 1,
  kGeogtranGeogcs1 = 0,
  kGeogtranGeogcs2 = 1,
  kGeogtranMethod = 2,
  kGeogtranGridSlot = 15
};

// Values equal within a relative 1e-12 (the tolerance of every equality of the engine).
bool SameValue(double a, double b);

// A caller's name as far as a name buffer reaches (a null name is empty).
std::string_view NameView(const char* name);

// Deep copy; null for null. Throws std::bad_alloc.
Ptr Clone(const qv_struct_t* def);

// A fresh record of a kind with a checked name (null name = empty); null when the name is
// too long. Throws std::bad_alloc.
Ptr Make(int kind, const char* name);

bool NameFits(std::string_view name);
bool EqualNoCase(std::string_view a, std::string_view b);

// Spheroid values from either flattening or inverse flattening; false when out of range.
bool SetFlattening(qv_struct_t& spheroid, double flattening);
bool SetInverseFlattening(qv_struct_t& spheroid, double inverse);

// Checked value rules shared by constructors and the parser.
bool UnitFactorOk(double factor);
bool SpheroidAxisOk(double axis);

// Fills the default parameters of a projection from the method table (by name).
void FillProjectionDefaults(qv_struct_t& projection);

// Slot a vertical system gives a parameter it reads from text: 0 for the shift, 1 for the
// direction, -1 for any other (placed in the next free slot from 2).
int VertcsSlot(std::string_view parameterName);

// Text writer of any kind; false when the text would not fit in QV_TEXT_SIZE.
bool ToText(const qv_struct_t& def, bool extended, std::string& out);
// Parser: one definition of the given kind from at most kMaxText bytes; null when refused.
Ptr FromText(std::string_view text, int kind);

// Copies `text` with its terminator into a buffer of `size` bytes; false (buffer "") when it
// does not fit.
bool CopyOut(std::string_view text, char* buffer, size_t size);

// Runs f, turning an allocation failure into `fallback`.
template <class R, class F>
R NoThrow(R fallback, F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return fallback;
  }
}

}  // namespace qv
