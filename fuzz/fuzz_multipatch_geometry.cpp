// The multipatch's geometry on arbitrary buffers: whatever it imports, the triangle list stays
// within its block, the 3D area and volume answer a number or an error, the footprint's area
// and the drawing records stay within what they claim; its union with itself holds every part
// twice and its shape buffer reads back as written.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "FuzzForms.h"
#include "vexa/multipatch.h"
#include "vexa/polycurve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<BYTE> copy(data, data + size);
  vxfuzz::Ref<IKOVAShape2> mp = vxfuzz::Create<IKOVAShape2>(CLSID_MultiPatch, IID_IKOVAShape2);
  LONG n = static_cast<LONG>(size);
  if (FAILED(mp->ImportFromKOVAShapeEx(0, &n, copy.empty() ? nullptr : copy.data()))) return 0;

  vxfuzz::Ref<ITriangulatedShape> triangles = vxfuzz::Query<ITriangulatedShape>(mp.get(), IID_ITriangulatedShape);
  LONG count = -1, bytes = -1, estimate = -1;
  BYTE* block = nullptr;
  short allocated = 1;
  const HRESULT listed = triangles->ExportToTriangulatedShape(&count, &block, &bytes, &allocated);
  const HRESULT sized = triangles->get_TriangulatedShapeSize(&estimate);
  if (SUCCEEDED(listed)) {
    vxfuzz::Check(SUCCEEDED(sized));
    vxfuzz::Check(allocated == 0 && count >= 0 && bytes >= 72LL * count && bytes >= estimate);
    vxfuzz::Check(count == 0 || block != nullptr);
    double sum = 0;
    const WKSPointZ* v = reinterpret_cast<const WKSPointZ*>(block);
    for (LONG i = 0; i < 3 * count; ++i) sum += v[i].X + v[i].Y;  // every vertex is readable
    (void)sum;
  }
  double area = 0, volume = 0;
  vxfuzz::Ref<IArea3D> area3D = vxfuzz::Query<IArea3D>(mp.get(), IID_IArea3D);
  vxfuzz::Check(SUCCEEDED(area3D->get_Area3D(&area)) == SUCCEEDED(listed));
  vxfuzz::Ref<IVolume> solid = vxfuzz::Query<IVolume>(mp.get(), IID_IVolume);
  vxfuzz::Check(SUCCEEDED(solid->get_Volume(&volume)) == SUCCEEDED(listed));
  vxfuzz::Check(!(volume < 0));

  vxfuzz::Ref<IGeneralMultiPatchInfo> info = vxfuzz::Query<IGeneralMultiPatchInfo>(mp.get(), IID_IGeneralMultiPatchInfo);
  LONG parts = 0, points = 0;
  info->get_PatchCount(&parts);
  info->get_VertexCount(&points);
  vxfuzz::Ref<IGeometry> self = vxfuzz::Query<IGeometry>(mp.get(), IID_IGeometry);
  IGeometry* united = nullptr;
  const HRESULT joined = vxfuzz::Query<ITopologicalOperator>(mp.get(), IID_ITopologicalOperator)->Union(self.get(), &united);
  vxfuzz::Check(SUCCEEDED(joined) || joined == E_OUTOFMEMORY || joined == E_INVALIDARG);
  if (SUCCEEDED(joined)) {
    vxfuzz::Ref<IGeometry> result(united);
    vxfuzz::Ref<IGeneralMultiPatchInfo> twice =
        vxfuzz::Query<IGeneralMultiPatchInfo>(result.get(), IID_IGeneralMultiPatchInfo);
    LONG parts2 = 0, points2 = 0;
    twice->get_PatchCount(&parts2);
    twice->get_VertexCount(&points2);
    vxfuzz::Check(parts2 == 2 * parts && points2 == 2 * points);
    const vxfuzz::BufferForm form = vxfuzz::ShapeForm(1);
    const std::vector<BYTE> written = vxfuzz::Written(result.get(), form);
    vxfuzz::Check(vxfuzz::WrittenBack(CLSID_MultiPatch, form, written) == written);
  }

  vxfuzz::Ref<IArea> footprint = vxfuzz::Query<IArea>(mp.get(), IID_IArea);
  double shadow = 0;
  // The area's rounding grows with the coordinates' size: a sliver among coordinates of 1e78
  // has an area far below what the sum can resolve, and so no sign to check.
  WKSEnvelope box{};
  vxfuzz::Query<IGeometry3>(mp.get(), IID_IGeometry3)->QueryWKSEnvelope(&box);
  LONG vertices = 0;
  vxfuzz::Query<IPointCollection>(mp.get(), IID_IPointCollection)->get_PointCount(&vertices);
  const double span = std::fmax(std::fabs(box.XMin), std::fabs(box.XMax)) * std::fmax(std::fabs(box.YMin), std::fabs(box.YMax));
  const double slack = 64 * DBL_EPSILON * span * std::fmax(1.0, static_cast<double>(vertices));
  if (SUCCEEDED(footprint->get_Area(&shadow))) vxfuzz::Check(!(shadow < -slack));

  vxfuzz::Ref<IWin32Shape> drawing = vxfuzz::Query<IWin32Shape>(mp.get(), IID_IWin32Shape);
  LONG drawn = 0;
  BYTE* records = nullptr;
  if (SUCCEEDED(drawing->ExportToWin32Shape(nullptr, nullptr, &drawn, &records, 0, nullptr))) {
    vxfuzz::Check(drawn >= 0 && (drawn == 0 || records != nullptr));
    if (drawn) vxfuzz::Check(std::memcmp(records + drawn - 4, "\x0d\0\0\0", 4) == 0);
    CoTaskMemFree(records);
  }

  return 0;
}
