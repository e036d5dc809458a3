// Coordinate-system texts of the engine over arbitrary bytes: the GEOGCS, PROJCS, pair and PRJ
// readers get the bytes, and whatever parses must write a text that reads back to the same
// text, plain and extended, and to an equal system. A projected system read is then prepared
// and run on a few points, and described, which must neither fail unsafely nor report more
// points converted than it was given.
#include <cmath>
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

int Write(const qv_struct_t* def, int flag, char* text) {
  switch (qv_kind(def)) {
    case QV_KIND_GEOGCS: return qv_geogcs_to_string_ext(def, flag, text);
    case QV_KIND_PROJCS: return qv_projcs_to_string_ext(def, flag, text);
    default: return qv_hvcoordsys_to_string_ext(def, flag, text);
  }
}

Ptr Read(int kind, const char* text) {
  switch (kind) {
    case QV_KIND_GEOGCS: return Ptr(qv_geogcs_from_string(text));
    case QV_KIND_PROJCS: return Ptr(qv_projcs_from_string(text));
    default: return Ptr(qv_hvcoordsys_from_string(text));
  }
}

bool Equal(const qv_struct_t* a, const qv_struct_t* b) {
  if (qv_kind(a) == QV_KIND_HVCOORDSYS) {
    const qv_struct_t* va = qv_hvcoordsys_vertcs(a);
    const qv_struct_t* vb = qv_hvcoordsys_vertcs(b);
    if (!va != !vb || (va && !qv_vertcs_eq(va, vb))) return false;
    a = qv_hvcoordsys_coordsys(a);
    b = qv_hvcoordsys_coordsys(b);
  }
  return qv_geogcs_p(a) ? qv_geogcs_eq(a, b) != 0 : qv_projcs_eq(a, b) != 0;
}

void RoundTrip(const qv_struct_t* def, int flag) {
  char text[QV_TEXT_SIZE];
  // Our text may be longer than the one read (1 becomes 1.0): then it is refused, not cut.
  if (Write(def, flag, text) != 0) {
    Check(text[0] == '\0');
    return;
  }
  Check(std::strlen(text) < QV_TEXT_SIZE);
  Ptr again = Read(qv_kind(def), text);
  Check(again != nullptr);
  char second[QV_TEXT_SIZE];
  Check(Write(again.get(), flag, second) == 0);
  Check(std::strcmp(text, second) == 0);
  Check(Equal(def, again.get()));
}

void Exercise(const qv_struct_t* projcs) {
  qv_projcs_load_constants(projcs);
  qv_point_t points[4] = {{0, 0}, {10, 45}, {-170, -80}, {NAN, 1}};
  int converted = qv_geog_to_proj(projcs, points, 4);
  Check(converted >= 0 && converted <= 3);
  converted = qv_proj_to_geog(projcs, points, 4);
  Check(converted >= 0 && converted <= 3);
  qv_pcsinfo_t* info = qv_pcsinfo_generate_extended(projcs, 0);
  if (info) Check((info->flags & QV_PCSINFO_EXTENDED) == 0);
  qv_pcsinfo_del(info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);  // adds the terminator
  for (int kind : {QV_KIND_GEOGCS, QV_KIND_PROJCS, QV_KIND_HVCOORDSYS}) {
    Ptr def = Read(kind, text.c_str());
    if (!def) continue;
    Check(qv_kind(def.get()) == kind);
    RoundTrip(def.get(), 0);
    RoundTrip(def.get(), 1);
    Ptr copy(kind == QV_KIND_HVCOORDSYS ? qv_hvcoordsys_clone(def.get()) : qv_coordsys_clone(def.get()));
    Check(copy && Equal(def.get(), copy.get()));
    if (kind == QV_KIND_PROJCS) Exercise(def.get());
  }
  int status = 1;
  Ptr prj(qv_hvcoordsys_from_prjstring(text.c_str(), &status));
  Check((prj != nullptr) == (status == QV_PRJ_OK));
  Check(status == QV_PRJ_OK || status == QV_PRJ_BLANK || status == QV_PRJ_UNREADABLE);
  if (prj) {
    char out[QV_TEXT_SIZE];
    int written = 1;
    if (qv_hvcoordsys_to_prjstring(prj.get(), out, &written) == 0) {
      Check(written == QV_PRJ_OK);
      Ptr back(qv_hvcoordsys_from_prjstring(out, &status));
      Check(back && status == QV_PRJ_OK && Equal(prj.get(), back.get()));
    }
  }
  return 0;
}
