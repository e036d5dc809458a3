// The path's curve builder over arbitrary record sections. A refused section leaves the path
// empty with an error record and the caller's bytes untouched; an accepted one uses no more
// than the section and makes one segment per vertex pair, and every curve it made writes its
// record again, which builds a curve of the same kind that writes the record back the same
// (where the segment class takes back what it wrote: the builder must take exactly that).
//
// Input: byte 0 is the point count (2 to 9), byte 1 the attribute flags, byte 2 the part's
// first vertex index (0 to 3; bit 7: coordinates over the whole double range), then the points
// as pairs of doubles (missing bytes read as 0; unless bit 7 is set, coordinates beyond 1e9 or
// no numbers replaced by the point's index), then the section. Over the whole range only the
// elliptic arcs are read back: the other curves' arithmetic at extreme magnitudes is their
// record fuzzer's concern.
// The builder is internal to the library, so the path is made inside its archive; the
// library is started as its loader starts it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "FuzzLibrary.h"
#include "framework/ResultCodes.h"
#include "geometry/polycurves/Path.h"

namespace {

using vxfuzz::Check;

constexpr size_t c_headerBytes = 3;
constexpr LONG c_maxPoints = 9;
constexpr double c_maxCoordinate = 1e9;

// A path made inside the library, released at the end of the scope.
struct HeldPath {
  KOVA::Path* p = new KOVA::Path(static_cast<IUnknown*>(nullptr));  // its one reference
  HeldPath() = default;
  HeldPath(const HeldPath&) = delete;
  HeldPath& operator=(const HeldPath&) = delete;
  ~HeldPath() { static_cast<IPath*>(p)->Release(); }
  KOVA::Path* operator->() const { return p; }
};

struct Input {
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  std::vector<LONG> ids;
  uint8_t flags = 0;
  LONG first = 0;
};

kovaGeometryType TypeOf(ISegment* s) {
  kovaGeometryType t = kovaGeometryNull;
  s->get_GeometryType(&t);
  return t;
}

// A curve's record and the ends it holds (an import may settle them).
struct Curve {
  kovaGeometryType type;
  WKSPoint from, to;
  std::vector<BYTE> record;
};

Curve RecordOf(ISegment* s) {
  Curve c{TypeOf(s), {}, {}, {}};
  s->QueryWKSFromPoint(&c.from);
  s->QueryWKSToPoint(&c.to);
  vxfuzz::Ref<IKOVASegment> record = vxfuzz::Query<IKOVASegment>(s, IID_IKOVASegment);
  BYTE bytes[KOVA::PathBase::c_MaxSegmentModifierBytes];
  LONG written = static_cast<LONG>(sizeof bytes);
  Check(record->ExportToKOVASegment(bytes, &written) == S_OK && written >= 4 &&
        written <= static_cast<LONG>(sizeof bytes));
  c.record.assign(bytes, bytes + written);
  return c;
}

const CLSID& ClassOf(kovaGeometryType type) {
  return type == kovaGeometryCircularArc ? CLSID_CircularArc
         : type == kovaGeometryBezier3Curve ? CLSID_BezierCurve
                                            : CLSID_EllipticArc;
}

// The curve built again, alone, from its record between its ends: the builder takes the record
// exactly when a new segment of the class takes it, then whole, as a curve of the same kind.
// Nothing when the class itself refuses what it wrote (its own record fuzzer's concern).
std::optional<Curve> Rebuilt(const Curve& c, const Input& in) {
  WKSPoint ends[2] = {c.from, c.to};
  std::vector<BYTE> record = c.record;
  vxfuzz::Ref<IKOVASegment> alone = vxfuzz::Create<IKOVASegment>(ClassOf(c.type), IID_IKOVASegment);
  LONG read = 0;
  const bool taken = alone->ImportFromKOVASegment(&ends[0], &ends[1], nullptr, nullptr, nullptr,
                                                  static_cast<LONG>(record.size()), record.data(), &read) == S_OK;
  HeldPath path;
  std::vector<BYTE> section(4 + record.size());
  std::memcpy(section.data(), &in.first, 4);
  std::memcpy(section.data() + 4, record.data(), record.size());
  LONG used = -1;
  const HRESULT hr = path->BuildCurves(2, ends, in.zs.data(), in.ms.data(), in.ids.data(), in.flags, in.first,
                                       section.data(), section.data() + section.size(), nullptr, &used);
  Check((hr == S_OK) == taken);
  if (!taken) return std::nullopt;
  Check(used == static_cast<LONG>(section.size()) && path->SegmentCount() == 1);
  Curve again = RecordOf(path->SegmentAt(0));
  Check(again.type == c.type);
  return again;
}

// Every curve writes back the bytes it read, from the second reading on.
bool SameRecord(const Curve& a, const Curve& b) { return a.record == b.record; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  auto byteAt = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  Input in;
  const LONG n = 2 + byteAt(0) % (c_maxPoints - 1);
  in.flags = byteAt(1);
  in.first = byteAt(2) % 4;
  const bool wholeRange = (byteAt(2) & 0x80) != 0;
  size_t at = c_headerBytes;
  for (LONG i = 0; i < n; ++i) {
    double xy[2] = {0, 0};
    for (double& d : xy) {
      BYTE raw[8] = {};
      for (size_t k = 0; k < 8; ++k) raw[k] = byteAt(at + k);
      at += 8;
      std::memcpy(&d, raw, 8);
      if (!(std::fabs(d) <= c_maxCoordinate) && !(wholeRange && std::isfinite(d))) d = i;
    }
    in.points.push_back({xy[0], xy[1]});
    in.zs.push_back(i);
    in.ms.push_back(i % 3 ? i : -2e38);
    in.ids.push_back(i);
  }
  // Exactly the section's bytes on the heap: ASan sees any read past its end.
  std::vector<BYTE> section(data + std::min(at, size), data + size);
  const BYTE* begin = section.empty() ? nullptr : section.data();
  const BYTE* end = begin ? begin + section.size() : nullptr;

  HeldPath path;
  const WKSPoint seed[2] = {{1, 2}, {3, 4}};
  Check(path->BuildLines(2, seed, nullptr, nullptr, nullptr, 0, nullptr) == S_OK);
  SetErrorInfo(0, nullptr);
  LONG used = -1;
  const HRESULT hr = path->BuildCurves(n, in.points.data(), in.zs.data(), in.ms.data(), in.ids.data(), in.flags,
                                       in.first, begin, end, nullptr, &used);
  Check(std::equal(section.begin(), section.end(), data + std::min(at, size)));
  if (FAILED(hr)) {
    Check(hr == VX_E_WRONG_TYPE || hr == E_OUTOFMEMORY);
    Check(used == 0 && path->SegmentCount() == 0 && !path->IsOnePoint());
    IErrorInfo* info = nullptr;
    Check(GetErrorInfo(0, &info) == S_OK && info);
    info->Release();
    return 0;
  }
  Check(hr == S_OK && used >= 0 && static_cast<size_t>(used) <= section.size());
  Check(path->SegmentCount() == n - 1);
  // Each curve's record reads back into a curve of its kind; from the second reading on, the
  // curve and its record stay as they are.
  for (LONG i = 0; i < path->SegmentCount(); ++i) {
    ISegment* s = path->SegmentAt(i);
    if (TypeOf(s) == kovaGeometryLine || (wholeRange && TypeOf(s) != kovaGeometryEllipticArc)) continue;
    const std::optional<Curve> second = Rebuilt(RecordOf(s), in);
    if (!second) continue;
    const std::optional<Curve> third = Rebuilt(*second, in);
    if (third && !SameRecord(*third, *second)) {
      // Names the records for the reproducer before the check stops.
      std::fprintf(stderr, "type %d between (%.17g %.17g) and (%.17g %.17g):\n", static_cast<int>(second->type),
                   second->from.X, second->from.Y, second->to.X, second->to.Y);
      for (const Curve* c : {&*second, &*third}) {
        for (BYTE b : c->record) std::fprintf(stderr, "%02x", b);
        std::fprintf(stderr, "\n");
      }
    }
    Check(third && SameRecord(*third, *second));
  }
  return 0;
}
