// Relation strings as a client hands them in: the bytes are taken as 16-bit characters of a
// relation string (zeros, controls and characters beyond ASCII included) and, cut to bytes, as
// a narrow text;
// the string is evaluated for a pair of geometries made through COM, the text compiled and
// matched against the pair's matrix. Every call answers a status of its own; a refused one leaves
// the answer as it was; whatever compiles as a bare pattern matches as GEOS's pattern match does.
//
// Bytes: a pair selector, then the string's characters two bytes each (little-endian).
#include <geos_c.h>

#include <cstring>
#include <string>
#include <vector>

#include "FuzzLibrary.h"
#include "geometry/core/QDXWrap.h"
#include "hx/hx.h"
#include "vexa/platform/oleauto.h"
#include "vexa/results.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Create;
using vxfuzz::Query;
using vxfuzz::Ref;

// A polyline (type 3) or polygon (type 5) of one part, through its shape-buffer interface.
Ref<IGeometry> Make(uint32_t type, const std::vector<double>& xy) {
  std::vector<uint8_t> b;
  auto put = [&](const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  double box[4] = {xy[0], xy[1], xy[0], xy[1]};
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    box[0] = std::min(box[0], xy[i]), box[2] = std::max(box[2], xy[i]);
    box[1] = std::min(box[1], xy[i + 1]), box[3] = std::max(box[3], xy[i + 1]);
  }
  const int32_t parts = 1, points = static_cast<int32_t>(xy.size() / 2), start = 0;
  put(&type, 4);
  put(box, sizeof box);
  put(&parts, 4);
  put(&points, 4);
  put(&start, 4);
  put(xy.data(), xy.size() * sizeof(double));
  Ref<IKOVAShape2> shape = Create<IKOVAShape2>(type == 5 ? CLSID_Polygon : CLSID_Polyline, IID_IKOVAShape2);
  LONG n = static_cast<LONG>(b.size());
  Check(shape->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &n, b.data()) == S_OK);
  return Query<IGeometry>(shape.get(), IID_IGeometry);
}

struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

bool BarePattern(const std::string& t) {
  if (t.size() != 9) return false;
  for (char c : t)
    if (!std::strchr("TFtf*012", c)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Geos geos;
  const std::vector<double> square = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  Ref<IGeometry> a = Make(5, square);
  Ref<IGeometry> b = data[0] % 3 == 0   ? Make(5, {5, 5, 5, 15, 15, 15, 15, 5, 5, 5})
                     : data[0] % 3 == 1 ? Make(3, {-5, 5, 15, 5})
                                        : Make(3, {2, 2, 8, 8});
  // The wide string, with its true length.
  std::wstring wide;
  for (size_t i = 1; i + 1 < size; i += 2) wide.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  short answer = 7;
  const int status = KOVA::g_DelegateGeneralRelationOpToQDX(a.get(), b.get(), text, nullptr, &answer);
  SysFreeString(text);
  if (status != 0) {
    Check(answer == 7);
    Check(status == HX_SHAPE_E_RELATION_SYNTAX || status == HX_SHAPE_E_RELATION_LENGTH);
    Check(KOVA::g_ErrorQDXToOB(status) == VX_E_KERNEL_FAILURE);
  } else {
    Check(answer == VARIANT_TRUE || answer == VARIANT_FALSE);
  }

  // The string's characters cut to bytes, as a narrow text, compiled and matched on the pair's
  // matrix.
  std::string narrow;
  for (wchar_t c : wide) narrow.push_back(static_cast<char>(c & 0xFF));
  _HxShapeRecord* ra = nullptr;
  _HxShapeRecord* rb = nullptr;
  Check(KOVA::g_ExportOBToQDX(a.get(), b.get(), 124, nullptr, &ra, &rb) == HX_SHAPE_OK);
  HxRelationRecord relation{};
  Check(HxShapeFindRelation(ra, rb, &relation, nullptr) == HX_SHAPE_OK);
  _HxRelationCode* code = nullptr;
  const int compiled = HxCompareCompile(narrow.c_str(), &code);
  if (compiled != HX_SHAPE_OK) {
    Check(code == nullptr);
  } else {
    const int holds = HxEvaluateRelation(0, 0, 0, &relation, code);
    Check(holds == 0 || holds == 1);
    // GEOS's match reads T and F in capitals only; the language takes either case.
    std::string zeroEnded(narrow.c_str());
    for (char& c : zeroEnded) c = c == 't' ? 'T' : c == 'f' ? 'F' : c;
    if (BarePattern(zeroEnded))
      Check((GEOSRelatePatternMatch_r(geos.h, relation.matrix, zeroEnded.c_str()) == 1) == (holds == 1));
    HxCodeFree(code);
  }
  HxShapeFree(ra);
  HxShapeFree(rb);
  return 0;
}
