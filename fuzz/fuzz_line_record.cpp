// The curve-record import of the segment classes on arbitrary records, end points, attribute
// values and rooms. A refused record leaves the segment as it was; an accepted one reads no
// more than its room, exports within the room it asks for, and the export re-imports to the
// same bytes and the same segment.
//
// Input: byte 0 picks the class (a row of c_classes), bytes 1-2 are the room (signed 16-bit,
// little-endian, held to the record's length so that the caller never overstates its buffer),
// byte 3 says which of Z, M and ID values are passed, then come the end points, Z, M and ID
// pairs (missing bytes read as 0) and, after that fixed header, the record itself. A class
// with curve queries also measures, bounds, samples and densifies what it accepted.
#include <array>
#include <cstring>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "FuzzLibrary.h"
#include "vexa/segments.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Ref;

// One row per segment class that reads curve records.
struct CurveClass {
  const CLSID* clsid;
  // The record a refused import must leave in place; none: the empty segment's own record.
  std::vector<BYTE> seed;
  // Whether a copy read back from the export must compare equal to the original.
  bool comparesEqual;
  // Whether what it accepts is run through its length, envelope, a point and Densify.
  bool queries;
  // Whether what it accepts is densified and divided into pieces.
  bool cuts;
  // Whether the import recomputes a value from the ends (the elliptic arc's semi-major axis) or
  // may snap an end: the export then need not give back the bytes read, but what it writes reads
  // back, between the ends the segment holds, to the same segment and the same bytes.
  bool settles;
  // Whether a record of another type, or one that describes no segment, leaves the segment
  // empty and without attributes (the elliptic arc's rule) rather than as it was.
  bool emptiesOnBadRecord;
};

// The circular arc's center-form record of the quarter circle about (1, 4) from (1, 2) to (3, 4).
std::vector<BYTE> QuarterArcRecord() {
  std::vector<BYTE> r(24);
  const int32_t type = 1;
  const double center[2] = {1, 4};
  const uint32_t flags = 8 | 16;
  std::memcpy(r.data(), &type, 4);
  std::memcpy(r.data() + 4, center, 16);
  std::memcpy(r.data() + 20, &flags, 4);
  return r;
}

// The Bezier curve's record of the inner control points (1, 6) and (3, 6).
std::vector<BYTE> ArchBezierRecord() {
  std::vector<BYTE> r(36);
  const int32_t type = 4;
  const double inner[4] = {1, 6, 3, 6};
  std::memcpy(r.data(), &type, 4);
  std::memcpy(r.data() + 4, inner, 32);
  return r;
}

// The elliptic arc's record of the half ellipse about (2, 3) from (1, 2) to (3, 4): rotation
// pi / 4, a = sqrt 2, ratio 0.5, counter-clockwise.
std::vector<BYTE> HalfEllipseRecord() {
  std::vector<BYTE> r(48);
  const int32_t type = 5;
  const double values[5] = {2, 3, std::atan(1.0), std::sqrt(2.0), 0.5};
  const uint32_t flags = 0x800 | 0x1000;
  std::memcpy(r.data(), &type, 4);
  std::memcpy(r.data() + 4, values, 40);
  std::memcpy(r.data() + 44, &flags, 4);
  return r;
}

const CurveClass c_classes[] = {
    {&CLSID_Line, {}, true, false, false, false, false},
    // The arc's equality is built apart from its records.
    {&CLSID_CircularArc, QuarterArcRecord(), false, true, false, false, false},
    // The Bezier curve's equality and measures are built apart from its records.
    {&CLSID_BezierCurve, ArchBezierRecord(), false, false, true, false, false},
    // The elliptic arc's equality and measures are built apart from its records.
    {&CLSID_EllipticArc, HalfEllipseRecord(), false, false, false, true, true},
};
constexpr size_t c_classCount = sizeof c_classes / sizeof c_classes[0];

// The input's fixed header: selector, room, flags, two points, Z, M and ID pairs.
constexpr size_t c_headerBytes = 4 + 4 * 8 + 2 * 8 + 2 * 8 + 2 * 4;

// What a caller hands ImportFromKOVASegment beside the record.
struct Ends {
  WKSPoint from{}, to{};
  double zs[2]{}, ms[2]{};
  LONG ids[2]{};
  bool hasZ = false, hasM = false, hasIDs = false;

  bool Finite() const {
    auto finite = [](std::initializer_list<double> ds) {
      return std::all_of(ds.begin(), ds.end(), [](double d) { return std::isfinite(d); });
    };
    return finite({from.X, from.Y, to.X, to.Y}) && (!hasZ || finite({zs[0], zs[1]})) &&
           (!hasM || finite({ms[0], ms[1]}));
  }

  HRESULT ImportInto(IKOVASegment* segment, LONG room, BYTE* record, LONG* bytesRead) const {
    WKSPoint f = from, t = to;
    double z[2] = {zs[0], zs[1]}, m[2] = {ms[0], ms[1]};
    LONG id[2] = {ids[0], ids[1]};
    return segment->ImportFromKOVASegment(&f, &t, hasZ ? z : nullptr, hasM ? m : nullptr, hasIDs ? id : nullptr, room,
                                          record, bytesRead);
  }
};

// Reads the header fields in order; bytes past the input read as 0.
class HeaderReader {
 public:
  HeaderReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <class T>
  T Next() {
    std::array<uint8_t, sizeof(T)> bytes{};
    for (size_t i = 0; i < sizeof(T); ++i, ++at_)
      if (at_ < size_) bytes[i] = data_[at_];
    return std::bit_cast<T>(bytes);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A double by its bits, so that NaNs compare too.
uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }

// Everything a client can ask the segment about itself: points, lengths, attributes with their
// answers, awareness, emptiness and the record it exports. Equal snapshots are the same segment.
struct Snapshot {
  std::vector<uint64_t> values;
  std::vector<BYTE> record;
  bool operator==(const Snapshot&) const = default;
};

std::vector<BYTE> Exported(IUnknown* object) {
  Ref<IKOVASegment> segment = vxfuzz::Query<IKOVASegment>(object, IID_IKOVASegment);
  std::vector<BYTE> out(256);
  LONG written = static_cast<LONG>(out.size());
  HRESULT hr = segment->ExportToKOVASegment(out.data(), &written);
  Check(hr == S_OK && written >= 4 && written <= static_cast<LONG>(out.size()));
  out.resize(static_cast<size_t>(written));
  return out;
}

Snapshot Take(IUnknown* object) {
  Snapshot s;
  auto add = [&](HRESULT hr, std::initializer_list<double> ds) {
    s.values.push_back(static_cast<uint32_t>(hr));
    for (double d : ds) s.values.push_back(Bits(d));
  };
  Ref<ISegment> segment = vxfuzz::Query<ISegment>(object, IID_ISegment);
  VARIANT_BOOL empty = VARIANT_FALSE;
  add(segment->get_IsEmpty(&empty), {static_cast<double>(empty)});
  WKSPoint from{}, to{};
  add(segment->QueryWKSFromPoint(&from), {from.X, from.Y});
  add(segment->QueryWKSToPoint(&to), {to.X, to.Y});
  double length = 0;
  add(segment->get_Length(&length), {length});
  Ref<ICurve3D> curve3D;
  if (object->QueryInterface(IID_ICurve3D, curve3D.outVoid()) == S_OK) {
    double length3D = 0;
    add(curve3D->get_Length3D(&length3D), {length3D});
  }
  for (kovaGeometryAttributes a : {kovaAttrZ, kovaAttrM, kovaAttrPointID}) {
    VARIANT_BOOL aware = VARIANT_FALSE;
    add(segment->get_VertexAttributeAware(a, &aware), {static_cast<double>(aware)});
    double f = 0, t = 0;
    add(segment->QueryVertexAttributes(a, &f, &t), {f, t});
  }
  Ref<ISegmentID> ids = vxfuzz::Query<ISegmentID>(object, IID_ISegmentID);
  LONG fromID = 0, toID = 0;
  add(ids->GetIDs(&fromID, &toID), {static_cast<double>(fromID), static_cast<double>(toID)});
  s.record = Exported(object);
  return s;
}

// A segment of the class with points and attribute values of its own, so that a refused
// import can be seen to leave it as it was.
Ref<IUnknown> Seeded(const CurveClass& kind) {
  Ref<IUnknown> object = vxfuzz::Create<IUnknown>(*kind.clsid, IID_IUnknown);
  Ref<IKOVASegment> segment = vxfuzz::Query<IKOVASegment>(object.get(), IID_IKOVASegment);
  std::vector<BYTE> record = kind.seed.empty() ? Exported(object.get()) : kind.seed;
  Ends seed;
  seed.from = {1, 2};
  seed.to = kind.seed.empty() ? WKSPoint{3, 5} : WKSPoint{3, 4};
  seed.zs[0] = 7, seed.zs[1] = 8, seed.ms[0] = 9, seed.ms[1] = 10, seed.ids[0] = 11, seed.ids[1] = 12;
  seed.hasZ = seed.hasM = seed.hasIDs = true;
  LONG read = 0;
  Check(seed.ImportInto(segment.get(), static_cast<LONG>(record.size()), record.data(), &read) == S_OK);
  return object;
}

// The queries a ring or a drawing asks of an accepted segment: none may hang, crash or hand
// out more pieces than asked for.
void RunQueries(IUnknown* object) {
  Ref<ISegment> segment = vxfuzz::Query<ISegment>(object, IID_ISegment);
  double length = 0;
  segment->get_Length(&length);
  WKSEnvelope box{};
  Check(segment->QueryWKSEnvelope(&box) == S_OK);
  Ref<IPoint> point = vxfuzz::Create<IPoint>(CLSID_Point, IID_IPoint);
  segment->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, point.get());
  Ref<IKOVASegment2> record = vxfuzz::Query<IKOVASegment2>(object, IID_IKOVASegment2);
  LONG bound = 0;
  record->get_MaxDenseSegments(1e-3 * (1 + std::fabs(length)), &bound);
  constexpr LONG c_capacity = 8;
  for (double deviation : {0.0, 1e-3 * (1 + std::fabs(length))}) {
    ILine* lines[c_capacity] = {};
    LONG count = -1;
    if (SUCCEEDED(segment->Densify(c_capacity, deviation, &count, lines))) Check(count >= 1 && count <= c_capacity);
    for (ILine* line : lines)
      if (line) line->Release();
  }
}

// Lines and pieces of whatever curve was accepted, with deviations and lengths on the scale of
// its own length (which may be huge, zero or not a number): each call ends, keeps within the
// caller's array, hands out nothing when it fails and joins what it hands out end to end.
void RunCuts(IUnknown* object) {
  Ref<ISegment> segment = vxfuzz::Query<ISegment>(object, IID_ISegment);
  double length = 0;
  segment->get_Length(&length);
  // A line with a coordinate that is not a number is empty: only finite joints can be compared.
  const auto joined = [](ISegment* a, ISegment* b) {
    WKSPoint p{}, q{};
    a->QueryWKSToPoint(&p);
    b->QueryWKSFromPoint(&q);
    const bool finite = std::isfinite(p.X + p.Y + q.X + q.Y);
    return !finite || (std::bit_cast<uint64_t>(p.X) == std::bit_cast<uint64_t>(q.X) &&
                       std::bit_cast<uint64_t>(p.Y) == std::bit_cast<uint64_t>(q.Y));
  };
  constexpr LONG c_capacity = 8;
  for (double deviation : {0.0, 1e-9 * length, 1e-2 * length, std::nan("")}) {
    ILine* lines[c_capacity + 1] = {};
    LONG count = -1;
    const HRESULT hr = segment->Densify(c_capacity, deviation, &count, lines);
    Check(SUCCEEDED(hr) ? count >= 1 && count <= c_capacity : count == 0);
    Check(!lines[c_capacity] && (SUCCEEDED(hr) || !lines[0]));
    for (LONG i = 1; i < count; ++i) {
      Ref<ISegment> a = vxfuzz::Query<ISegment>(lines[i - 1], IID_ISegment);
      Ref<ISegment> b = vxfuzz::Query<ISegment>(lines[i], IID_ISegment);
      Check(joined(a.get(), b.get()));
    }
    for (ILine* line : lines)
      if (line) line->Release();
  }
  // As ratios the pieces are bounded whatever the length: at most ceil(1 / 0.3) + 1 of them.
  const struct {
    double offset, length;
    VARIANT_BOOL asRatio;
  } divisions[] = {{0, 0.3, VARIANT_TRUE}, {0.5, 0.25, VARIANT_TRUE}, {0, length / 4, VARIANT_FALSE}};
  for (const auto& d : divisions) {
    ISegment* pieces[c_capacity + 1] = {};
    LONG count = -1;
    const HRESULT hr = segment->SplitDivideLength(d.offset, d.length, d.asRatio, &count, pieces);
    Check(SUCCEEDED(hr) ? count >= 1 && count <= 5 : count == 0 && !pieces[0]);
    Check(!pieces[c_capacity]);
    for (LONG i = 1; i < count; ++i) Check(joined(pieces[i - 1], pieces[i]));
    for (ISegment* piece : pieces)
      if (piece) piece->Release();
  }
}

// A new segment of the class read from exactly the bytes given, with the given ends.
Ref<IUnknown> ReadBack(const CurveClass& kind, std::vector<BYTE> bytes, const Ends& ends) {
  Ref<IUnknown> copy = vxfuzz::Create<IUnknown>(*kind.clsid, IID_IUnknown);
  Ref<IKOVASegment> segment = vxfuzz::Query<IKOVASegment>(copy.get(), IID_IKOVASegment);
  LONG read = 0;
  Check(ends.ImportInto(segment.get(), static_cast<LONG>(bytes.size()), bytes.data(), &read) == S_OK);
  Check(read == static_cast<LONG>(bytes.size()));
  return copy;
}

// The record in the form the option asks for (the interior-point form: 1), read back into a new
// segment of the class and written again: once read, a record is written as it was read.
void CheckFormIsStable(const CurveClass& kind, IUnknown* object, const Ends& ends, short option) {
  auto written = [option](IUnknown* o) {
    Ref<IKOVASegment2> segment = vxfuzz::Query<IKOVASegment2>(o, IID_IKOVASegment2);
    std::vector<BYTE> out(256);
    LONG size = static_cast<LONG>(out.size());
    Check(segment->ExportToKOVASegment2(option, out.data(), &size) == S_OK && size <= static_cast<LONG>(out.size()));
    out.resize(static_cast<size_t>(size));
    return out;
  };
  auto readBack = [&](std::vector<BYTE> bytes) { return ReadBack(kind, std::move(bytes), ends); };
  Ref<IUnknown> once = readBack(written(object));
  const std::vector<BYTE> first = written(once.get());
  Ref<IUnknown> twice = readBack(first);
  Check(written(twice.get()) == first);
}

bool EmptyAndBare(IUnknown* object) {
  Ref<ISegment> segment = vxfuzz::Query<ISegment>(object, IID_ISegment);
  Ref<IAttributeAwareness> attributes = vxfuzz::Query<IAttributeAwareness>(object, IID_IAttributeAwareness);
  VARIANT_BOOL empty = VARIANT_FALSE;
  LONG aware = -1, defined = -1;
  segment->get_IsEmpty(&empty);
  attributes->get_AttributeAwareness(&aware);
  attributes->get_AttributeDefined(&defined);
  return empty == VARIANT_TRUE && aware == 0 && defined == 0;
}

// A settled type-5 record: an empty arc writes zeros for its five doubles; any other writes
// numbers, and a flag word without bits beyond the defined 18.
void CheckSettledRecord(const std::vector<BYTE>& r) {
  if (r.size() != 48) return;
  double values[5];
  uint32_t flags = 0;
  std::memcpy(values, r.data() + 4, 40);
  std::memcpy(&flags, r.data() + 44, 4);
  Check((flags & ~0x3FFFFu) == 0);
  for (double d : values) Check((flags & 1) ? Bits(d) == 0 : std::isfinite(d));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  HeaderReader header(data, size);
  const CurveClass& kind = c_classes[header.Next<uint8_t>() % c_classCount];
  const int16_t rawRoom = header.Next<int16_t>();
  const uint8_t flags = header.Next<uint8_t>();
  Ends ends;
  ends.from = {header.Next<double>(), header.Next<double>()};
  ends.to = {header.Next<double>(), header.Next<double>()};
  ends.zs[0] = header.Next<double>(), ends.zs[1] = header.Next<double>();
  ends.ms[0] = header.Next<double>(), ends.ms[1] = header.Next<double>();
  ends.ids[0] = header.Next<LONG>(), ends.ids[1] = header.Next<LONG>();
  ends.hasZ = flags & 1;
  ends.hasM = flags & 2;
  ends.hasIDs = flags & 4;

  // Exactly the record's bytes on the heap: ASan sees any read past them.
  const size_t recordSize = size > c_headerBytes ? size - c_headerBytes : 0;
  std::vector<BYTE> record(data + size - recordSize, data + size);
  const LONG room = std::min<LONG>(rawRoom, static_cast<LONG>(recordSize));

  Ref<IUnknown> object = Seeded(kind);
  Ref<IKOVASegment> segment = vxfuzz::Query<IKOVASegment>(object.get(), IID_IKOVASegment);
  const Snapshot before = Take(object.get());
  LONG read = -1;
  HRESULT hr = ends.ImportInto(segment.get(), room, record.empty() ? nullptr : record.data(), &read);
  Check(std::equal(record.begin(), record.end(), data + size - recordSize));  // the caller's bytes stay
  if (FAILED(hr)) {
    Check(read == 0 || read == -1);
    Check(Take(object.get()) == before || (kind.emptiesOnBadRecord && EmptyAndBare(object.get())));
    return 0;
  }
  Check(read >= 4 && read <= room);
  if (kind.queries) RunQueries(object.get());
  if (kind.cuts) RunCuts(object.get());

  // The export needs as much room as it writes: one byte less is refused and writes nothing.
  const Snapshot after = Take(object.get());
  std::vector<BYTE> exported = after.record;
  if (!exported.empty()) {
    std::vector<BYTE> small(exported.size() - 1, 0xA5);
    LONG written = static_cast<LONG>(small.size());
    Check(FAILED(segment->ExportToKOVASegment(small.empty() ? nullptr : small.data(), &written)) || small.empty());
    if (!small.empty()) {
      Check(written == 0);
      Check(std::all_of(small.begin(), small.end(), [](BYTE b) { return b == 0xA5; }));
    }
  }

  // The export re-imports, within exactly its own length, to the same bytes and segment.
  Ref<IUnknown> back;
  if (kind.settles) {
    // The record travels with the ends the segment holds (the import may have snapped them),
    // as a polycurve's point array carries them; from the second export on, the segment and
    // its bytes read back as they were.
    Ends own = ends;
    Ref<ISegment> held = vxfuzz::Query<ISegment>(object.get(), IID_ISegment);
    held->QueryWKSFromPoint(&own.from);
    held->QueryWKSToPoint(&own.to);
    back = ReadBack(kind, exported, own);
    const Snapshot first = Take(back.get());
    Check(first == after);
    Check(Take(ReadBack(kind, first.record, own).get()) == first);
    CheckSettledRecord(first.record);
  } else {
    back = ReadBack(kind, exported, ends);
    Check(Take(back.get()) == after);
  }
  Ref<IClone> a = vxfuzz::Query<IClone>(object.get(), IID_IClone);
  Ref<IClone> b = vxfuzz::Query<IClone>(back.get(), IID_IClone);
  VARIANT_BOOL equal = VARIANT_FALSE;
  a->IsEqual(b.get(), &equal);
  // NaN and infinities are never within a tolerance of themselves: only a segment of finite
  // numbers must compare equal to its copy.
  if (kind.comparesEqual && ends.Finite()) Check(equal == VARIANT_TRUE);
  if (kind.queries) CheckFormIsStable(kind, object.get(), ends, 1);
  return 0;
}
