// Transformation texts of the engine over arbitrary bytes: the GEOGTRAN and METHOD readers get
// the bytes, and whatever reads must write a text that reads back to the same text, plain and
// extended, and to an equal definition; its parts and parameters must be where the model
// says.
#include <cstring>
#include <memory>
#include <string>

#include "FuzzLibrary.h"
#include "qv/qv.h"

namespace {

using vxfuzz::Check;

struct Del {
  void operator()(qv_struct_t* p) const { qv_struct_del(p); }
};
using Ptr = std::unique_ptr<qv_struct_t, Del>;

void RoundTrip(const qv_struct_t* def, int flag) {
  char text[QV_TEXT_SIZE];
  // Our text may be longer than the one read (1 becomes 1.0): then it is refused, not cut.
  if (qv_geogtran_to_string_ext(def, flag, text) != 0) {
    Check(text[0] == '\0');
    return;
  }
  Check(std::strlen(text) < QV_TEXT_SIZE);
  Ptr again(qv_geogtran_from_string(text));
  Check(again != nullptr);
  char second[QV_TEXT_SIZE];
  Check(qv_geogtran_to_string_ext(again.get(), flag, second) == 0);
  Check(std::strcmp(text, second) == 0);
  Check(qv_geogtran_eq(def, again.get()) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);  // adds the terminator
  Ptr def(qv_geogtran_from_string(text.c_str()));
  if (def) {
    Check(qv_kind(def.get()) == QV_KIND_GEOGTRAN);
    Check(qv_geogcs_p(qv_geogtran_geogcs1(def.get())) && qv_geogcs_p(qv_geogtran_geogcs2(def.get())));
    Check(qv_kind(qv_geogtran_method(def.get())) == QV_KIND_METHOD);
    qv_struct_t* slots[QV_PARAMETER_SLOTS];
    int count = qv_geogtran_parameters(def.get(), slots);
    Check(count >= 0 && count <= QV_PARAMETER_SLOTS);
    for (qv_struct_t* p : slots) Check(!p || qv_kind(p) == QV_KIND_PARAMETER);
    RoundTrip(def.get(), 0);
    RoundTrip(def.get(), 1);
    Ptr copy(qv_geogtran_clone(def.get()));
    Check(copy && qv_geogtran_eq(def.get(), copy.get()));
  }
  Ptr method(qv_method_from_string(text.c_str()));
  if (method) {
    char name[QV_NAME_SIZE];
    Check(qv_method_name(method.get(), name) == 0);
    Ptr same(qv_method_new(name));
    Check(same != nullptr);
  }
  return 0;
}
