/*
 * Moves whole geometries in and out as one shape buffer rather than vertex by vertex. The buffer
 * holds a type word, the box, a part count, the point count, the part starts, the points and, with
 * Z, a Z range and the Z values; a multipoint has neither part count nor starts, which shifts what
 * follows. ImportParts writes this layout, ExportParts reads it as far as the points, and
 * SetZDefaults overwrites the Z block of an exported buffer and imports it again.
 */
#include "gml/GmlShapes.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "vexa/multipoint.h"

namespace KOVA::gml {

namespace {

// Writes at `at` and moves it on. The buffer must already have its full size, as nothing grows
// here.
void Put(std::vector<BYTE>& b, size_t& at, const void* p, size_t n) {
  std::memcpy(b.data() + at, p, n);
  at += n;
}

// Copies the bytes out because an offset in the buffer need not be aligned for T. Callers check
// the buffer's size first.
template <class T>
T At(const std::vector<BYTE>& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

HRESULT Export(IGeometry* geometry, std::vector<BYTE>& bytes) {
  ComPtr<IKOVAShape> shape;
  HRESULT hr = shape.QueryFrom(geometry);
  if (FAILED(hr)) return E_FAIL;
  LONG size = 0;
  if (FAILED(hr = shape->get_KOVAShapeSize(&size))) return hr;
  if (size < 0) return E_FAIL;
  bytes.assign(static_cast<size_t>(size), 0);
  if (size == 0) return S_OK;
  if (FAILED(hr = shape->ExportToKOVAShape(&size, bytes.data()))) return hr;
  // The export call reports the size in `size` again, and the buffer is cut to that figure.
  bytes.resize(static_cast<size_t>(size));
  return S_OK;
}

HRESULT Import(IGeometry* geometry, std::vector<BYTE>& bytes) {
  ComPtr<IKOVAShape> shape;
  if (FAILED(shape.QueryFrom(geometry))) return E_FAIL;
  // The interface takes the size as a LONG, so more than 2^31 - 1 bytes cannot be expressed.
  if (bytes.size() > 0x7FFFFFFF) return E_OUTOFMEMORY;
  LONG size = static_cast<LONG>(bytes.size());
  return shape->ImportFromKOVAShape(&size, bytes.data());
}

bool IsMultipoint(uint32_t basic) {
  return basic == kovaShapeMultipoint || basic == kovaShapeMultipointZ || basic == kovaShapeMultipointM ||
         basic == kovaShapeMultipointZM || basic == kovaShapeGeneralMultipoint;
}

}  // namespace

HRESULT ImportParts(IGeometry* geometry, uint32_t basicType, const Parts& parts) {
  const bool multipoint = IsMultipoint(basicType);
  const size_t n = parts.points.xy.size();
  const bool withZ = !parts.points.z.empty();
  const size_t partCount = multipoint ? 0 : parts.starts.size();
  // Keeps both counts within the buffer's 32-bit fields; Import checks the total size separately.
  if (n > 0x7FFFFFF || partCount > 0x7FFFFFF) return E_OUTOFMEMORY;
  // One ring of 5 points with Z: header 4 + 32 + 8 + 4 = 48, points 80, Z block 16 + 40 = 56,
  // together 184 bytes. The Put calls below must add up to exactly this.
  const size_t header = 4 + 32 + (multipoint ? 4 : 8) + 4 * partCount;
  const size_t size = header + 16 * n + (withZ ? 16 + 8 * n : 0);
  std::vector<BYTE> bytes(size);
  // Least X, least Y, greatest X, greatest Y. Starting inside out lets the first number set both
  // ends.
  double box[4] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  double zRange[2] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (size_t i = 0; i < n; ++i) {
    const WKSPoint& p = parts.points.xy[i];
    // X and Y are tested separately, so a point with one NaN still widens the box on its other
    // axis.
    if (!std::isnan(p.X)) box[0] = std::min(box[0], p.X), box[2] = std::max(box[2], p.X);
    if (!std::isnan(p.Y)) box[1] = std::min(box[1], p.Y), box[3] = std::max(box[3], p.Y);
    if (withZ && !std::isnan(parts.points.z[i]))
      zRange[0] = std::min(zRange[0], parts.points.z[i]), zRange[1] = std::max(zRange[1], parts.points.z[i]);
  }
  // Still inside out means that no number was seen (no points, or NaN throughout); the range is
  // then written as NaN rather than as infinities.
  if (box[0] > box[2]) box[0] = box[2] = std::nan("");
  if (box[1] > box[3]) box[1] = box[3] = std::nan("");
  if (zRange[0] > zRange[1]) zRange[0] = zRange[1] = std::nan("");
  // The plain types: their number says whether Z follows the points.
  uint32_t type = basicType;
  if (basicType == kovaShapeGeneralPolyline) type = withZ ? kovaShapePolylineZ : kovaShapePolyline;
  if (basicType == kovaShapeGeneralPolygon) type = withZ ? kovaShapePolygonZ : kovaShapePolygon;
  if (multipoint) type = withZ ? kovaShapeMultipointZ : kovaShapeMultipoint;
  size_t at = 0;
  Put(bytes, at, &type, 4);
  Put(bytes, at, box, 32);
  const int32_t count = static_cast<int32_t>(n);
  if (!multipoint) {
    const int32_t pc = static_cast<int32_t>(partCount);
    Put(bytes, at, &pc, 4);
  }
  Put(bytes, at, &count, 4);
  if (partCount) Put(bytes, at, parts.starts.data(), 4 * partCount);
  if (n) Put(bytes, at, parts.points.xy.data(), 16 * n);
  if (withZ) {
    Put(bytes, at, zRange, 16);
    if (n) Put(bytes, at, parts.points.z.data(), 8 * n);
  }
  HRESULT hr = Import(geometry, bytes);
  if (FAILED(hr)) return hr;
  if (withZ) {
    ComPtr<IZAware> aware;
    if (SUCCEEDED(aware.QueryFrom(geometry))) aware->put_ZAware(VARIANT_TRUE);
  }
  return S_OK;
}

// An empty shape is S_OK with empty parts; counts or starts that do not fit the buffer are E_FAIL.
HRESULT ExportParts(IGeometry* geometry, Parts& parts) {
  parts.starts.clear();
  parts.points.Clear();
  std::vector<BYTE> bytes;
  HRESULT hr = Export(geometry, bytes);
  if (FAILED(hr)) return hr;
  if (bytes.size() < 4) return S_OK;
  const uint32_t basic = At<uint32_t>(bytes, 0) & kovaShapeBasicTypeMask;
  const bool multipoint = IsMultipoint(basic);
  // The type word and box take 36 bytes. A multipoint has its point count there; other shapes have
  // the part count there and the point count at 40.
  const size_t countAt = multipoint ? 36 : 40;
  if (bytes.size() < countAt + 4) return S_OK;  // an empty shape: its type word, perhaps a box
  const int32_t partCount = multipoint ? 1 : At<int32_t>(bytes, 36);
  const int32_t pointCount = At<int32_t>(bytes, countAt);
  if (partCount < 0 || pointCount < 0) return E_FAIL;
  const size_t startsAt = countAt + 4;
  const size_t pointsAt = startsAt + (multipoint ? 0 : 4 * static_cast<size_t>(partCount));
  // The counts come from the buffer, so they are held against its size before vectors are sized or
  // bytes copied by them.
  if (bytes.size() < pointsAt + 16 * static_cast<size_t>(pointCount)) return E_FAIL;
  // Leaves before the starts are filled, so parts without any points come out as no parts at all.
  if (pointCount == 0) return S_OK;
  parts.starts.resize(static_cast<size_t>(partCount));
  if (multipoint) {
    parts.starts[0] = 0;
  } else if (partCount) {
    std::memcpy(parts.starts.data(), bytes.data() + startsAt, 4 * static_cast<size_t>(partCount));
  }
  // A start equal to the point count is allowed: starts 0 and 5 with 5 points give parts of 5 and
  // 0 points.
  for (int32_t s : parts.starts)
    if (s < 0 || s > pointCount) return E_FAIL;
  parts.points.xy.resize(static_cast<size_t>(pointCount));
  std::memcpy(parts.points.xy.data(), bytes.data() + pointsAt, 16 * static_cast<size_t>(pointCount));
  return S_OK;
}

HRESULT SetZDefaults(IGeometry* geometry, double z) {
  ComPtr<IZAware> aware;
  if (FAILED(aware.QueryFrom(geometry))) return E_FAIL;
  // Comes before the export, so that the buffer is taken from a geometry that is already Z aware.
  HRESULT hr = aware->put_ZAware(VARIANT_TRUE);
  if (FAILED(hr)) return hr;
  ComPtr<IKOVAShape> shape;
  if (FAILED(shape.QueryFrom(geometry))) return E_FAIL;
  std::vector<BYTE> bytes;
  if (FAILED(hr = Export(geometry, bytes))) return hr;
  LONG offset = -1;
  // Without a Z block there is nothing to fill: the geometry stays Z aware and the call succeeds.
  if (FAILED(shape->GetModifierOffset(static_cast<LONG>(kovaShapeHasZs), &offset)) || offset < 0) return S_OK;
  // The Z block: its range, then one value a vertex, up to the next block or the end.
  const uint32_t basic = bytes.size() >= 4 ? At<uint32_t>(bytes, 0) & kovaShapeBasicTypeMask : 0;
  const size_t countAt = IsMultipoint(basic) ? 36 : 40;
  if (bytes.size() < countAt + 4) return S_OK;
  const int32_t pointCount = At<int32_t>(bytes, countAt);
  const size_t zAt = static_cast<size_t>(offset);
  // For 5 points the block needs 16 + 40 = 56 bytes from its offset; if they are not there, the
  // geometry keeps its values.
  if (pointCount <= 0 || bytes.size() < zAt + 16 + 8 * static_cast<size_t>(pointCount)) return S_OK;
  // One value everywhere makes the least and greatest Z equal, so the range stays true to the
  // values below.
  double range[2] = {z, z};
  std::memcpy(bytes.data() + zAt, range, 16);
  for (int32_t i = 0; i < pointCount; ++i) std::memcpy(bytes.data() + zAt + 16 + 8 * static_cast<size_t>(i), &z, 8);
  return Import(geometry, bytes);
}

// Sums width times height sum over the edges. The closing edge is not added, so the ring must
// repeat its first point. Clockwise (0,0), (0,1), (1,1), (1,0), (0,0): only the top edge
// contributes, 1 * 2 = 2, and half of that is 1; the reverse order gives -1.
double RingArea(const WKSPoint* points, size_t count) {
  double twice = 0.0;
  // Written as i + 1 < count so that a count of 0 does not wrap around; 0 or 1 points give area 0.
  for (size_t i = 0; i + 1 < count; ++i)
    twice += (points[i + 1].X - points[i].X) * (points[i + 1].Y + points[i].Y);
  return twice / 2.0;
}

}  // namespace KOVA::gml
