// The multipatch's export into the 3D library: one part object a part (a ring group one for the
// group), its figures in the part's simple path, counterclockwise in XY. Strips and fans give
// the union of their triangles, triangle parts every whole triple as its own figure, ring
// groups their rings as stored; a lone inner ring and unknown kinds are skipped, as the
// footprint skips them.
#include <cmath>
#include <vector>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/core/VrxExport.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/MultiPatchFootprint.h"

namespace KOVA {

namespace {

// Path flag bits of the 3D library: a part of triangles, and a strip's outline besides.
constexpr ULONG c_trianglePathFlags = 0x40000;
constexpr ULONG c_stripPathFlags = 0x40009;

void Figure(IVRXSimplePath* path, const WKSPoint* points, size_t n) {
  if (n == 0) return;
  path->MoveTo(&points[0]);
  for (size_t i = 1; i < n; ++i) path->LineTo(&points[i]);
  path->CloseFigure();
}

bool Overlap(const WKSEnvelope& a, const WKSEnvelope& b) {
  return a.XMin <= b.XMax && b.XMin <= a.XMax && a.YMin <= b.YMax && b.YMin <= a.YMax;
}

}  // namespace

HRESULT MultiPatch::ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG, LONG_PTR, IUnknown** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  const MultiPatchGeometry::PartReader parts(m_buffer);
  if (parts.Points() == 0) return S_OK;
  const WKSEnvelope& box = m_buffer.Envelope();
  if (clip && (std::isnan(box.XMin) || std::isnan(clip->XMin) || !(clip->XMin <= clip->XMax) ||
               !(clip->YMin <= clip->YMax) || !Overlap(box, *clip)))
    return S_OK;
  return vxGuard(this, IID_IVRXShape, [&]() -> HRESULT {
    VrxExport out(this, IID_IVRXShape);
    HRESULT hr = out.Open(engine);
    if (FAILED(hr)) return hr;
    ToleranceScope scope(m_sr, (box.XMax - box.XMin) + (box.YMax - box.YMin), false, 0);
    const double tolerance = GetGlobals()->xyTolerance;
    std::vector<WKSPoint> figure, shadows;
    for (int32_t i = 0; i < parts.Parts();) {
      const int32_t kind = parts.Kind(i);
      int32_t last = i;
      if (kind == MultiPatchFormat::c_innerRing ||
          (kind != MultiPatchFormat::c_triangleStrip && kind != MultiPatchFormat::c_triangleFan &&
           kind != MultiPatchFormat::c_triangles && kind != MultiPatchFormat::c_outerRing &&
           kind != MultiPatchFormat::c_firstRing && kind != MultiPatchFormat::c_ring)) {
        ++i;
        continue;
      }
      if (kind == MultiPatchFormat::c_outerRing || kind == MultiPatchFormat::c_firstRing)
        last = MultiPatchGeometry::LastRingOfGroup(parts, i);
      ComPtr<IUnknown> part;
      if (FAILED(hr = out.Engine()->CreatePart(part.Address()))) return hr;
      if (!part) return E_FAIL;
      if (FAILED(hr = out.Geometry()->AddPart(-1, part.Get()))) return hr;
      ComPtr<IVRXSimplePathAccess> access;
      IVRXSimplePath* path = nullptr;
      if (FAILED(hr = access.QueryFrom(part.Get())) || FAILED(hr = access->get_SimplePath(&path)) || !path)
        return Error(FAILED(hr) ? hr : E_NOTIMPL, VX_MSG_MISSING_INTERFACE, 0, IID_IVRXShape);
      if (kind == MultiPatchFormat::c_triangles) {
        // Every whole triple, counterclockwise; no union.
        const int32_t begin = parts.Begin(i), count = parts.Count(i);
        for (int32_t k = 0; 3 * k + 2 < count; ++k) {
          WKSPoint t[3] = {parts.XY(begin + 3 * k), parts.XY(begin + 3 * k + 1), parts.XY(begin + 3 * k + 2)};
          const double c = (t[1].X - t[0].X) * (t[2].Y - t[0].Y) - (t[1].Y - t[0].Y) * (t[2].X - t[0].X);
          if (c < 0) std::swap(t[1], t[2]);
          Figure(path, t, 3);
        }
        path->put_Flags(path->get_Flags() | c_trianglePathFlags);
      } else if (kind == MultiPatchFormat::c_triangleStrip || kind == MultiPatchFormat::c_triangleFan) {
        // The union of the part's triangles: its rings turned counterclockwise.
        const int32_t begin = parts.Begin(i);
        const int32_t start = 0, descriptor = kind;
        const std::vector<WKSPoint> xy = [&] {
          std::vector<WKSPoint> v(static_cast<size_t>(parts.Count(i)));
          for (size_t k = 0; k < v.size(); ++k) v[k] = parts.XY(begin + static_cast<int32_t>(k));
          return v;
        }();
        std::vector<double> zs(xy.size(), 0.0);
        const MultiPatchGeometry::PartReader one(&start, &descriptor, 1, xy.data(), zs.data(),
                                                 static_cast<int32_t>(xy.size()));
        if (MultiPatchGeometry::PartShadows(one, nullptr, shadows) == MultiPatchGeometry::ShadowStatus::OutOfMemory)
          return E_OUTOFMEMORY;
        std::vector<int32_t> starts;
        std::vector<double> ring;
        if (FAILED(hr = UniteShadows(shadows, tolerance, starts, ring, IID_IVRXShape))) return hr;
        const size_t points = ring.size() / 2;
        for (size_t r = 0; r < starts.size(); ++r) {
          const size_t from = static_cast<size_t>(starts[r]);
          size_t to = r + 1 < starts.size() ? static_cast<size_t>(starts[r + 1]) : points;
          if (to > points || from >= to) continue;
          // Closed rings repeat their first point: the figure closes itself.
          if (to - from > 1 && ring[2 * from] == ring[2 * (to - 1)] && ring[2 * from + 1] == ring[2 * (to - 1) + 1])
            --to;
          figure.clear();
          for (size_t k = to; k-- > from;) figure.push_back({ring[2 * k], ring[2 * k + 1]});
          Figure(path, figure.data(), figure.size());
        }
        path->put_Flags(path->get_Flags() |
                        (kind == MultiPatchFormat::c_triangleStrip ? c_stripPathFlags : c_trianglePathFlags));
      } else {
        // A ring group: each ring of three points or more as stored.
        for (int32_t r = i; r <= last; ++r) {
          const int32_t begin = parts.Begin(r), count = parts.Count(r);
          if (count < 3) continue;
          figure.clear();
          for (int32_t k = 0; k < count; ++k) figure.push_back(parts.XY(begin + k));
          if (figure.front().X == figure.back().X && figure.front().Y == figure.back().Y) figure.pop_back();
          Figure(path, figure.data(), figure.size());
        }
        path->put_Flags(path->get_Flags() & ~c_trianglePathFlags);
      }
      i = last + 1;
    }
    out.HandOut(geometry);
    return S_OK;
  });
}

}  // namespace KOVA
