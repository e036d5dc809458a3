// Offsets as a client asks for them: the bytes give a polyline or polygon through its untrusted
// shape reader, a distance, the options and a bevel ratio, and ConstructOffset of
// IConstructCurve makes the offset into a new geometry of the same class. The call answers a
// known code, never changes its source, and every vertex of the result of a finite source is
// finite.
//
// Bytes: a flags byte (bit 0: a polygon), the distance and the bevel ratio as two doubles, an
// options byte, then the shape buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "FuzzLibrary.h"
#include "vexa/vexa.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Create;
using vxfuzz::Query;
using vxfuzz::Ref;

std::vector<uint8_t> ShapeBytes(IUnknown* g) {
  Ref<IKOVAShape2> shape = Query<IKOVAShape2>(g, IID_IKOVAShape2);
  LONG size = 0;
  Check(SUCCEEDED(shape->get_KOVAShapeSizeEx2(0, &size)) && size >= 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  Check(SUCCEEDED(shape->ExportToKOVAShapeEx2(0, &size, bytes.data())));
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

bool Known(HRESULT hr) {
  const HRESULT codes[] = {S_OK,           E_INVALIDARG,         E_NOTIMPL,           E_OUTOFMEMORY,
                           E_FAIL,         VX_E_BAD_VALUE,       VX_E_WRONG_TYPE,     VX_E_ENGINE_TOPOLOGY,
                           VX_E_ENGINE_CAPACITY, VX_E_ENGINE_PRECISION, VX_E_SNAP_REFUSED, VX_E_KERNEL_FAILURE,
                           VX_E_PLANARIZE_FAILED};
  return std::find(std::begin(codes), std::end(codes), hr) != std::end(codes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 18) return 0;
  const bool polygon = data[0] & 1;
  double distance = 0, bevel = 0;
  std::memcpy(&distance, data + 1, 8);
  std::memcpy(&bevel, data + 9, 8);
  const LONG options = data[17] & 15;
  Ref<IKOVAShape2> shape = Create<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline, IID_IKOVAShape2);
  std::vector<uint8_t> copy(data + 18, data + size);
  LONG n = static_cast<LONG>(copy.size());
  if (shape->NonTrustedImportFromKOVAShape(&n, copy.data()) != S_OK) return 0;
  Ref<IPolycurve> source = Query<IPolycurve>(shape.get(), IID_IPolycurve);
  // Asking for the awareness may move the source into its edit form first.
  LONG mask = 0;
  Query<IAttributeAwareness>(source.get(), IID_IAttributeAwareness)->get_AttributeAwareness(&mask);
  const std::vector<uint8_t> before = ShapeBytes(source.get());

  Ref<IConstructCurve> target = Create<IConstructCurve>(polygon ? CLSID_Polygon : CLSID_Polyline, IID_IConstructCurve);
  VARIANT how, ratio;
  V_VT(&how) = VT_I4;
  V_I4(&how) = options;
  V_VT(&ratio) = VT_R8;
  V_R8(&ratio) = bevel;
  const HRESULT hr = target->ConstructOffset(source.get(), distance, &how, &ratio);
  Check(Known(hr));
  Check(ShapeBytes(source.get()) == before);
  Ref<IPointCollection> points = Query<IPointCollection>(target.get(), IID_IPointCollection);
  LONG count = 0;
  points->get_PointCount(&count);
  std::vector<WKSPoint> xy(static_cast<size_t>(count));
  if (count > 0) points->QueryWKSPoints(0, count, xy.data());
  // A distance within the tolerance answers a copy of the source, which keeps whatever the
  // source holds: only a finite source must give a finite result.
  Ref<IPointCollection> given = Query<IPointCollection>(source.get(), IID_IPointCollection);
  LONG sourceCount = 0;
  given->get_PointCount(&sourceCount);
  std::vector<WKSPoint> sourceXY(static_cast<size_t>(sourceCount));
  if (sourceCount > 0) given->QueryWKSPoints(0, sourceCount, sourceXY.data());
  const bool finiteSource = std::all_of(sourceXY.begin(), sourceXY.end(),
                                        [](const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
  if (hr == S_OK && std::isfinite(distance) && finiteSource)
    for (const WKSPoint& p : xy) Check(std::isfinite(p.X) && std::isfinite(p.Y));
  return 0;
}
