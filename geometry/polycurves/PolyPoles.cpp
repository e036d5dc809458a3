// Pole neighbours and segment ranges: what the projection asks of the facade's vertices.
#include <cmath>
#include <new>

#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "obcore/wks.h"

namespace KOVA {

namespace {

// The pole bit the latitude y stands at (0 for neither).
unsigned int PoleAt(double y, double poleLatitude) {
  const double near = poleLatitude * 1e-8;
  if (std::fabs(y - poleLatitude) < near) return 1u;
  if (std::fabs(y + poleLatitude) < near) return 2u;
  return 0;
}

// A found pole vertex leaves the mask by the side of the equator it lies on.
unsigned int PoleBitOf(double y) { return y > 0 ? 1u : 2u; }

}  // namespace

void PolyBase::AdjustPoleNeighbors(unsigned int poleMask, double poleLatitude) {
  poleMask &= 3u;
  if (poleMask == 0 || !(poleLatitude > 0)) return;
  if (ShapePolyBase* s = Shape()) {
    if (s->m_pointCount == 0 || FAILED(s->EnsureOwnedBlock())) return;
    bool changed = false;
    for (int32_t part = 0; part < s->m_partCount && poleMask; ++part) {
      const int32_t start = s->m_partStarts[part];
      const int32_t end = part + 1 < s->m_partCount ? s->m_partStarts[part + 1] : s->m_pointCount;
      const int32_t n = end - start;
      if (n <= 0) continue;
      WKSPoint* p = s->m_points + start;
      for (int32_t i = 0; i < n && poleMask; ++i) {
        const double y = p[i].Y;
        if (!(PoleAt(y, poleLatitude) & poleMask)) continue;
        p[(i + n - 1) % n].Y = y;
        p[(i + 1) % n].Y = y;
        poleMask &= ~PoleBitOf(y);
        changed = true;
      }
    }
    if (changed) {
      Invalidate();
      s->UpdateEnvelope();
    }
    return;
  }
  // Edit mode: the vertex enumerator writes through to the parts.
  ComPtr<IEnumVertex> vertices;
  if (FAILED(get_EnumVertices(vertices.Address())) || !vertices) return;
  ComPtr<IPoint> point;
  try {
    point.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  } catch (const std::bad_alloc&) {
    return;
  }
  LONG part = 0, vertex = 0;
  while (poleMask && vertices->QueryNext(point.Get(), &part, &vertex) == S_OK) {
    double x = 0, y = 0;
    if (FAILED(point->QueryCoords(&x, &y)) || !(PoleAt(y, poleLatitude) & poleMask)) continue;
    ComPtr<IGeometry> geometry;
    ComPtr<IPointCollection> partPoints;
    LONG n = 0;
    if (FAILED(get_Geometry(part, geometry.Address())) || FAILED(partPoints.QueryFrom(geometry.Get())) ||
        FAILED(partPoints->get_PointCount(&n)) || n <= 0)
      continue;
    for (LONG neighbour : {(vertex + n - 1) % n, (vertex + 1) % n}) {
      if (FAILED(vertices->SetAt(part, neighbour)) || vertices->QueryNext(point.Get(), nullptr, nullptr) != S_OK)
        continue;
      vertices->put_Y(y);
    }
    poleMask &= ~PoleBitOf(y);
    // Walk on after the pole vertex.
    vertices->SetAt(part, vertex);
    vertices->QueryNext(point.Get(), &part, &vertex);
  }
}

bool PolyBase::MaxSegmentRange(double* maxWidth, double* maxHeight) {
  if (!maxWidth && !maxHeight) return false;
  bool raised = false;
  auto offer = [&](double width, double height) {
    if (maxWidth && width > *maxWidth) {
      *maxWidth = width;
      raised = true;
    }
    if (maxHeight && height > *maxHeight) {
      *maxHeight = height;
      raised = true;
    }
  };
  if (ShapePolyBase* s = StraightShape() ? Shape() : nullptr) {
    for (int32_t part = 0; part < s->m_partCount; ++part) {
      const int32_t start = s->m_partStarts[part];
      const int32_t end = part + 1 < s->m_partCount ? s->m_partStarts[part + 1] : s->m_pointCount;
      for (int32_t i = start + 1; i < end; ++i)
        offer(std::fabs(s->m_points[i].X - s->m_points[i - 1].X), std::fabs(s->m_points[i].Y - s->m_points[i - 1].Y));
    }
    return raised;
  }
  // Curves count by their envelopes, not their chords. The edit representation's line records
  // are measured in place, as their lines measure their envelopes; other slots by their objects.
  if (EditPolyBase* edit = m_rep->AsEdit()) {
    bool read = true;
    for (LONG k = 0; k < edit->PartCount() && read; ++k) read = edit->PartImpl(k) != nullptr;
    if (read) {
      try {
        for (LONG k = 0; k < edit->PartCount(); ++k) {
          PathBase& path = *edit->PartImpl(k);
          const PolyCore::Ends* records = path.Store().Records();
          for (LONG i = 0; i < path.SegmentCount(); ++i) {
            WKSEnvelope e = WKS::EmptyEnvelope();
            if (path.IsLineRecord(i)) {
              const PolyCore::Ends& r = records[i];
              e = WKSEnvelope{std::fmin(r.from.X, r.to.X), std::fmin(r.from.Y, r.to.Y), std::fmax(r.from.X, r.to.X),
                              std::fmax(r.from.Y, r.to.Y)};
            } else if (FAILED(path.SegmentAt(i)->QueryWKSEnvelope(&e))) {
              continue;
            }
            if (!WKS::IsEmpty(e)) offer(e.XMax - e.XMin, e.YMax - e.YMin);
          }
        }
      } catch (const std::bad_alloc&) {
        // a curve record that cannot be promoted: the ranges offered so far stand
      }
      return raised;
    }
  }
  ComPtr<IEnumSegment> segments;
  if (FAILED(get_EnumSegments(segments.Address())) || !segments) return raised;
  ISegment* segment = nullptr;
  LONG part = 0, index = 0;
  while (segments->Next(&segment, &part, &index) == S_OK && segment) {
    WKSEnvelope e = WKS::EmptyEnvelope();
    if (SUCCEEDED(segment->QueryWKSEnvelope(&e)) && !WKS::IsEmpty(e)) offer(e.XMax - e.XMin, e.YMax - e.YMin);
    segment->Release();
    segment = nullptr;
  }
  return raised;
}

}  // namespace KOVA
