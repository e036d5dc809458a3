// Shape records: a checked copy of one shape buffer on a coordinate reference of its own. The
// buffer is outside data to the record, so every count and offset is checked against its
// length before the record takes it; a refused buffer leaves the record as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "hx/hx.h"
#include "hx/hx_geos.h"

struct _HxShapeRecord {
  _HxCoordRefRecord* reference = nullptr;
  // The whole buffer as loaded; a fresh record holds the 4-byte null shape.
  std::vector<unsigned char> bytes = std::vector<unsigned char>(4, 0);
  int32_t baseType = 0;
  int32_t pointCount = 0;
  int32_t partCount = 0;
};

namespace {

// Layout of the poly forms: type word, envelope, part and point counts, part starts, XY.
constexpr size_t c_PolyHeader = 44;
constexpr size_t c_MultipointHeader = 40;

enum Family { c_None, c_Point, c_Multipoint, c_Poly };

struct TypeInfo {
  int32_t base;
  Family family;
};

// The base type and layout family of a type word's basic type; false for a type the record
// does not take (multipatches and unknown codes).
bool Classify(uint32_t typeWord, TypeInfo& info) {
  switch (typeWord & 0xFFu) {
    case 0: info = {0, c_None}; return true;
    case 1: case 9: case 11: case 21: case 52: info = {1, c_Point}; return true;
    case 3: case 10: case 13: case 23: case 50: info = {3, c_Poly}; return true;
    case 5: case 15: case 19: case 25: case 51: info = {5, c_Poly}; return true;
    case 8: case 18: case 20: case 28: case 53: info = {8, c_Multipoint}; return true;
    default: return false;
  }
}

int32_t LoadInt32(const unsigned char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

double LoadDouble(const unsigned char* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// One ring of the record: its closed vertex range in the buffer's XY block.
struct RingView {
  const unsigned char* xy;  // first vertex
  int32_t count;            // vertices in the buffer
  bool closed;              // last vertex equals the first
  double area;              // signed, clockwise positive
  double minX, minY, maxX, maxY;
};

double X(const RingView& r, int32_t i) { return LoadDouble(r.xy + 16 * static_cast<size_t>(i)); }
double Y(const RingView& r, int32_t i) { return LoadDouble(r.xy + 16 * static_cast<size_t>(i) + 8); }

void Measure(RingView& r) {
  double sum = 0;
  r.minX = r.minY = INFINITY;
  r.maxX = r.maxY = -INFINITY;
  double px = X(r, r.count - 1), py = Y(r, r.count - 1);
  for (int32_t i = 0; i < r.count; ++i) {
    const double x = X(r, i), y = Y(r, i);
    sum += (px - x) * (py + y);
    px = x;
    py = y;
    // Plain comparisons, no library calls; a NaN coordinate is skipped as fmin would.
    r.minX = x < r.minX ? x : r.minX;
    r.maxX = x > r.maxX ? x : r.maxX;
    r.minY = y < r.minY ? y : r.minY;
    r.maxY = y > r.maxY ? y : r.maxY;
  }
  // The shoelace sum above is positive for counter-clockwise rings.
  r.area = -0.5 * sum;
  r.closed = X(r, 0) == X(r, r.count - 1) && Y(r, 0) == Y(r, r.count - 1);
}

// Crossing test of (x, y) against a ring; points on the boundary may go either way.
bool Inside(const RingView& r, double x, double y) {
  if (x < r.minX || x > r.maxX || y < r.minY || y > r.maxY) return false;
  bool in = false;
  double px = X(r, r.count - 1), py = Y(r, r.count - 1);
  for (int32_t i = 0; i < r.count; ++i) {
    const double qx = X(r, i), qy = Y(r, i);
    if ((qy > y) != (py > y) && x < px + (y - py) * (qx - px) / (qy - py)) in = !in;
    px = qx;
    py = qy;
  }
  return in;
}

// The scan of one polygon for its label: a horizontal line through the middle of the shell's
// height, moved off every vertex to the midpoint of the nearest vertex heights above and below
// that middle, and on it the widest stretch inside the polygon. Vertices on the line would
// make its crossings ambiguous; between two vertex heights every crossing is a proper one.
struct Scan {
  double width = 0;  // of the widest stretch; 0 when the line crosses nothing
  double x = 0, y = 0;  // the stretch's midpoint, or the shell's first vertex
};

// Calls visit(x0, y0, x1, y1) for every edge of the ring, the closing edge of an open one too.
template <class Visit>
void ForEachEdge(const RingView& r, Visit&& visit) {
  double px = X(r, 0), py = Y(r, 0);
  for (int32_t i = 1; i < r.count; ++i) {
    const double x = X(r, i), y = Y(r, i);
    visit(px, py, x, y);
    px = x;
    py = y;
  }
  if (!r.closed) visit(px, py, X(r, 0), Y(r, 0));
}

Scan ScanPolygon(const RingView& shell, const std::vector<const RingView*>& holes, std::vector<double>& crossings) {
  double lo = shell.minY, hi = shell.maxY;
  const double centre = (lo + hi) / 2.0;
  auto narrow = [&](const RingView& r) {
    for (int32_t i = 0; i < r.count; ++i) {
      const double y = Y(r, i);
      if (y <= centre) {
        if (y > lo) lo = y;
      } else if (y < hi) {
        hi = y;
      }
    }
  };
  narrow(shell);
  for (const RingView* h : holes) narrow(*h);
  const double line = (hi + lo) / 2.0;

  crossings.clear();
  auto cross = [&](const RingView& r) {
    if (line < r.minY || line > r.maxY) return;
    ForEachEdge(r, [&](double x0, double y0, double x1, double y1) {
      if ((y0 > line && y1 > line) || (y0 < line && y1 < line) || y0 == y1) return;
      // An end on the line counts once: with the edge that leaves it upwards.
      if ((y0 == line && y1 < line) || (y1 == line && y0 < line)) return;
      crossings.push_back(x0 == x1 ? x0 : x0 + (line - y0) / ((y1 - y0) / (x1 - x0)));
    });
  };
  cross(shell);
  for (const RingView* h : holes) cross(*h);

  Scan best;
  best.x = X(shell, 0);
  best.y = Y(shell, 0);
  // A slope that underflows can make a crossing NaN; it sorts last, so no pair reads past the
  // end and the order stays strict.
  std::sort(crossings.begin(), crossings.end(),
            [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const double width = crossings[i + 1] - crossings[i];
    if (width > best.width) {
      best.width = width;
      best.x = (crossings[i] + crossings[i + 1]) / 2.0;
      best.y = line;
    }
  }
  return best;
}

// The rings of a polygon record grouped: exterior rings run clockwise; each hole goes to the
// smallest exterior ring that holds its first vertex, and a hole inside none is left out. A
// shape without a clockwise ring (one not simplified yet) has every ring taken as an exterior
// ring. Rings of fewer than three vertices or no area are passed over.
void GroupRings(const _HxShapeRecord* shape, std::vector<RingView>& rings, std::vector<size_t>& shells,
                std::vector<std::vector<size_t>>& holes) {
  const unsigned char* base = shape->bytes.data();
  const unsigned char* xy = base + c_PolyHeader + 4 * static_cast<size_t>(shape->partCount);
  rings.reserve(static_cast<size_t>(shape->partCount));
  for (int32_t i = 0; i < shape->partCount; ++i) {
    const int32_t start = LoadInt32(base + c_PolyHeader + 4 * static_cast<size_t>(i));
    const int32_t end = i + 1 < shape->partCount ? LoadInt32(base + c_PolyHeader + 4 * static_cast<size_t>(i + 1))
                                                 : shape->pointCount;
    RingView r{xy + 16 * static_cast<size_t>(start), end - start, false, 0, 0, 0, 0, 0};
    if (r.count < 3) continue;
    Measure(r);
    if (r.area == 0 || !std::isfinite(r.area)) continue;
    rings.push_back(r);
  }
  bool anyShell = false;
  for (const RingView& r : rings) anyShell = anyShell || r.area > 0;
  for (size_t i = 0; i < rings.size(); ++i)
    if (rings[i].area > 0 || !anyShell) shells.push_back(i);
  holes.assign(shells.size(), {});
  if (!anyShell || shells.empty()) return;
  for (size_t i = 0; i < rings.size(); ++i) {
    if (rings[i].area > 0) continue;
    if (shells.size() == 1) {
      holes[0].push_back(i);
      continue;
    }
    size_t best = shells.size();
    for (size_t s = 0; s < shells.size(); ++s) {
      const RingView& shell = rings[shells[s]];
      if (best < shells.size() && shell.area >= rings[shells[best]].area) continue;
      if (Inside(shell, X(rings[i], 0), Y(rings[i], 0))) best = s;
    }
    if (best < shells.size()) holes[best].push_back(i);
  }
}

}  // namespace

int HxShapeCreate(const _HxCoordRefRecord* reference, _HxShapeRecord** shape) {
  if (!shape) return HX_SHAPE_E_NULL;
  *shape = nullptr;
  if (!reference) return HX_SHAPE_E_NULL;
  _HxShapeRecord* record = new (std::nothrow) _HxShapeRecord;
  if (!record) return HX_SHAPE_E_MEMORY;
  if (HxCoordRefCreate(&record->reference) != HX_OK || HxCoordRefDuplicate(reference, record->reference) != HX_OK) {
    HxShapeFree(record);
    return HX_SHAPE_E_MEMORY;
  }
  *shape = record;
  return HX_SHAPE_OK;
}

void HxShapeFree(_HxShapeRecord* shape) {
  if (!shape) return;
  HxCoordRefFree(shape->reference);
  delete shape;
}

int HxShapeFromBinary(const void* buffer, int32_t size, int32_t* bytesRead, _HxShapeRecord* shape) {
  if (!shape || !buffer) return HX_SHAPE_E_NULL;
  if (size < 4) return HX_SHAPE_E_BADBUFFER;
  const auto* p = static_cast<const unsigned char*>(buffer);
  const uint64_t have = static_cast<uint64_t>(size);
  uint32_t typeWord;
  std::memcpy(&typeWord, p, 4);
  TypeInfo info;
  if (!Classify(typeWord, info)) return HX_SHAPE_E_TYPE;
  int32_t points = 0, parts = 0;
  switch (info.family) {
    case c_None:
      break;
    case c_Point:
      if (have < 20) return HX_SHAPE_E_BADBUFFER;
      points = std::isnan(LoadDouble(p + 4)) ? 0 : 1;
      break;
    case c_Multipoint:
      if (have < c_MultipointHeader) return HX_SHAPE_E_BADBUFFER;
      points = LoadInt32(p + 36);
      if (points < 0 || c_MultipointHeader + 16 * static_cast<uint64_t>(points) > have) return HX_SHAPE_E_BADBUFFER;
      break;
    case c_Poly: {
      if (have < c_PolyHeader) return HX_SHAPE_E_BADBUFFER;
      parts = LoadInt32(p + 36);
      points = LoadInt32(p + 40);
      if (parts < 0 || points < 0 || (points > 0 && parts == 0) || (points == 0 && parts > 0))
        return HX_SHAPE_E_BADBUFFER;
      const uint64_t need = c_PolyHeader + 4 * static_cast<uint64_t>(parts) + 16 * static_cast<uint64_t>(points);
      if (need > have) return HX_SHAPE_E_BADBUFFER;
      // Part starts: the first at 0, none going back, each inside the point block.
      int32_t previous = 0;
      for (int32_t i = 0; i < parts; ++i) {
        const int32_t start = LoadInt32(p + c_PolyHeader + 4 * static_cast<size_t>(i));
        if ((i == 0 && start != 0) || start < previous || start >= points) return HX_SHAPE_E_BADBUFFER;
        previous = start;
      }
      break;
    }
  }
  try {
    std::vector<unsigned char> copy(p, p + have);
    shape->bytes.swap(copy);
  } catch (const std::bad_alloc&) {
    return HX_SHAPE_E_MEMORY;
  }
  shape->baseType = info.base;
  shape->pointCount = points;
  shape->partCount = parts;
  if (bytesRead) *bytesRead = size;
  return HX_SHAPE_OK;
}

int HxShapeGetBinarySize(const _HxShapeRecord* shape, int32_t* size) {
  if (!shape || !size) return HX_SHAPE_E_NULL;
  *size = static_cast<int32_t>(shape->bytes.size());
  return HX_SHAPE_OK;
}

int HxShapeToBinary(const _HxShapeRecord* shape, int32_t size, int32_t* bytesWritten, void* buffer) {
  if (!shape || !buffer) return HX_SHAPE_E_NULL;
  if (size < 0 || static_cast<size_t>(size) < shape->bytes.size()) return HX_SHAPE_E_SIZE;
  std::memcpy(buffer, shape->bytes.data(), shape->bytes.size());
  if (bytesWritten) *bytesWritten = static_cast<int32_t>(shape->bytes.size());
  return HX_SHAPE_OK;
}

int HxShapeGetType(const _HxShapeRecord* shape, int32_t* type) {
  if (!shape || !type) return HX_SHAPE_E_NULL;
  *type = shape->baseType;
  return HX_SHAPE_OK;
}

int HxShapeGetNumPoints(const _HxShapeRecord* shape, int32_t part, int32_t subPart, int32_t* count) {
  if (!shape || !count) return HX_SHAPE_E_NULL;
  if (part != 0 || subPart != 0) return HX_SHAPE_E_TYPE;
  *count = shape->pointCount;
  return HX_SHAPE_OK;
}

int HxShapeGetCoordRef(const _HxShapeRecord* shape, _HxCoordRefRecord* reference) {
  if (!shape || !reference) return HX_SHAPE_E_NULL;
  return HxCoordRefDuplicate(shape->reference, reference) == HX_OK ? HX_SHAPE_OK : HX_SHAPE_E_INTERNAL;
}

int HxCoordRefSetXYByEnvelope(_HxCoordRefRecord* reference, double xMin, double yMin, double xMax, double yMax) {
  if (!reference) return HX_E_NULL;
  if (!std::isfinite(xMin) || !std::isfinite(yMin) || !std::isfinite(xMax) || !std::isfinite(yMax) || xMax < xMin ||
      yMax < yMin)
    return HX_E_BADVALUE;
  double extent = std::fmax(xMax - xMin, yMax - yMin);
  // A point or a rectangle too small to divide still gets a grid around it; a little slack
  // keeps the far corner inside the range after rounding.
  const double floor = std::fmax(1.0, std::fmax(std::fabs(xMin), std::fabs(yMin))) * 1e-9;
  if (!(extent > floor)) extent = floor;
  return HxCoordRefSetXY(reference, xMin, yMin, HxCoordRefGridLimit(reference) / (extent * (1.0 + 1e-9)));
}

// The rings as GroupRings groups them.
int HxShapeGenerateLabelPoint(const _HxShapeRecord* shape, WKSPoint* label) {
  if (!shape || !label) return HX_SHAPE_E_NULL;
  if (shape->baseType != 5) return HX_SHAPE_E_TYPE;
  if (shape->pointCount == 0) return HX_SHAPE_E_EMPTY;
  try {
    std::vector<RingView> rings;
    std::vector<size_t> shells;
    std::vector<std::vector<size_t>> holes;
    GroupRings(shape, rings, shells, holes);
    if (shells.empty()) return HX_SHAPE_E_EMPTY;
    // The polygon whose stretch is widest gives the label; the first one wins a tie, and one
    // the line misses still counts over none.
    bool found = false;
    Scan best;
    std::vector<double> crossings;
    std::vector<const RingView*> inner;
    for (size_t s = 0; s < shells.size(); ++s) {
      inner.clear();
      for (size_t k : holes[s]) inner.push_back(&rings[k]);
      const Scan scan = ScanPolygon(rings[shells[s]], inner, crossings);
      if (!found || scan.width > best.width) best = scan;
      found = true;
    }
    const double x = best.x, y = best.y;
    if (std::isnan(x) || std::isnan(y)) return HX_SHAPE_E_INTERNAL;
    *label = {x, y};
    return HX_SHAPE_OK;
  } catch (const std::bad_alloc&) {
    return HX_SHAPE_E_MEMORY;
  }
}

namespace {

GEOSCoordSequence* SequenceOf(GEOSContextHandle_t h, const unsigned char* xy, int32_t count, bool close) {
  const unsigned char* last = xy + 16 * static_cast<size_t>(count > 0 ? count - 1 : 0);
  const bool add = close && count > 0 &&
                   (LoadDouble(xy) != LoadDouble(last) || LoadDouble(xy + 8) != LoadDouble(last + 8));
  const unsigned n = static_cast<unsigned>(count) + (add ? 1u : 0u);
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, n, 2);
  if (!s) return nullptr;
  for (int32_t i = 0; i < count; ++i)
    GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), LoadDouble(xy + 16 * static_cast<size_t>(i)),
                         LoadDouble(xy + 16 * static_cast<size_t>(i) + 8));
  if (add) GEOSCoordSeq_setXY_r(h, s, n - 1, LoadDouble(xy), LoadDouble(xy + 8));
  return s;
}

// Collections take over their members, also when they fail.
GEOSGeometry* CollectionOf(GEOSContextHandle_t h, int type, std::vector<GEOSGeometry*>& members) {
  for (GEOSGeometry* m : members)
    if (!m) {
      for (GEOSGeometry* k : members)
        if (k) GEOSGeom_destroy_r(h, k);
      return nullptr;
    }
  return GEOSGeom_createCollection_r(h, type, members.data(), static_cast<unsigned>(members.size()));
}

}  // namespace

bool HxShapeIsEmptyRecord(const _HxShapeRecord* shape) { return !shape || shape->pointCount == 0; }

GEOSGeometry* HxShapeGeometry(GEOSContextHandle_t h, const _HxShapeRecord* shape) {
  if (!h || !shape) return nullptr;
  const unsigned char* base = shape->bytes.data();
  std::vector<GEOSGeometry*> members;
  switch (shape->baseType) {
    case 1:
      if (shape->pointCount == 0) return GEOSGeom_createEmptyPoint_r(h);
      return GEOSGeom_createPointFromXY_r(h, LoadDouble(base + 4), LoadDouble(base + 12));
    case 8:
      for (int32_t i = 0; i < shape->pointCount; ++i) {
        const unsigned char* p = base + c_MultipointHeader + 16 * static_cast<size_t>(i);
        members.push_back(GEOSGeom_createPointFromXY_r(h, LoadDouble(p), LoadDouble(p + 8)));
      }
      return CollectionOf(h, GEOS_MULTIPOINT, members);
    case 3: {
      const unsigned char* xy = base + c_PolyHeader + 4 * static_cast<size_t>(shape->partCount);
      for (int32_t i = 0; i < shape->partCount; ++i) {
        const int32_t start = LoadInt32(base + c_PolyHeader + 4 * static_cast<size_t>(i));
        const int32_t end = i + 1 < shape->partCount ? LoadInt32(base + c_PolyHeader + 4 * static_cast<size_t>(i + 1))
                                                     : shape->pointCount;
        if (end - start < 2) continue;
        GEOSCoordSequence* s = SequenceOf(h, xy + 16 * static_cast<size_t>(start), end - start, false);
        members.push_back(s ? GEOSGeom_createLineString_r(h, s) : nullptr);
      }
      return CollectionOf(h, GEOS_MULTILINESTRING, members);
    }
    case 5: {
      std::vector<RingView> rings;
      std::vector<size_t> shells;
      std::vector<std::vector<size_t>> holes;
      GroupRings(shape, rings, shells, holes);
      for (size_t k = 0; k < shells.size(); ++k) {
        auto ring = [&](const RingView& r) {
          GEOSCoordSequence* s = SequenceOf(h, r.xy, r.count, true);
          return s ? GEOSGeom_createLinearRing_r(h, s) : nullptr;
        };
        GEOSGeometry* shell = ring(rings[shells[k]]);
        std::vector<GEOSGeometry*> inner;
        bool ok = shell != nullptr;
        for (size_t i : holes[k]) {
          inner.push_back(ring(rings[i]));
          ok = ok && inner.back();
        }
        if (!ok) {
          if (shell) GEOSGeom_destroy_r(h, shell);
          for (GEOSGeometry* g : inner)
            if (g) GEOSGeom_destroy_r(h, g);
          members.push_back(nullptr);
          continue;
        }
        members.push_back(GEOSGeom_createPolygon_r(h, shell, inner.data(), static_cast<unsigned>(inner.size())));
      }
      return CollectionOf(h, GEOS_MULTIPOLYGON, members);
    }
    default:
      return GEOSGeom_createEmptyCollection_r(h, GEOS_GEOMETRYCOLLECTION);
  }
}
