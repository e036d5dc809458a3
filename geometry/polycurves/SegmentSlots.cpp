/*
 * Moves segments between two forms: values recorded in the part store, and live objects held by
 * its slots. Adopt sorts an incoming object into line, library curve or foreign adapter and takes
 * one reference, which Release gives back through the slot's ops table; AdoptedRun does both for
 * an array. MakeFromRecord and MakeFromCurve go from values to an object, RecordOf from an object
 * to values. Both directions rest on RecordAttributes for what an object holds at its ends, so the
 * two forms can be compared bit for bit. An absent Z or M is NaN and an absent id is 0.
 */
#include "geometry/polycurves/SegmentSlots.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>
#include <variant>

#include "framework/NumericConstants.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/polycurves/OwnLine.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentFactory.h"
#include "geometry/segments/SegmentGeneric.h"
#include "kernel/WKSOps.h"

namespace KOVA::SegmentSlots {

namespace {

using PolyCore::EndAttributes;
using PolyCore::IncomingSpecial;
using PolyCore::LiveOps;
using PolyCore::LiveSlot;
using PolyCore::SegKind;

constexpr double c_NaN = NumericConstants::TheNaN;

// The cast names one base on the way to ISegment, so that the pointer is the same one
// OwnFromObject later undoes.
ISegment* Face(Segment* s) { return static_cast<ITopologicalSegment2*>(s); }

// The store keeps an own segment's canonical ISegment face: the one its query for ISegment
// gives, which is its ITopologicalSegment2 face.
template <class T>
T* OwnFromObject(const void* object) {
  // A void pointer must first go back to the exact type it was stored from, ISegment; the further
  // casts then adjust it base by base. Casting straight to T would skip those adjustments and
  // could give a wrong address.
  return static_cast<T*>(static_cast<ITopologicalSegment2*>(static_cast<ISegment*>(const_cast<void*>(object))));
}

// A segment without an attribute record reads as NaN, NaN, 0 at both ends, the same values
// ValuesOf gives for a store without those arrays.
void ReadSegmentAttributes(const Segment& s, EndAttributes out[2]) {
  const SegmentAttributes* a = s.Attributes();
  if (!a) {
    out[0] = out[1] = EndAttributes{c_NaN, c_NaN, 0};
    return;
  }
  out[0] = EndAttributes{a->from.z, a->from.m, a->from.id};
  out[1] = EndAttributes{a->to.z, a->to.m, a->to.id};
}

// The table of one of the library's own classes: its object is read in place.
template <class T>
struct OwnTable {
  static void ReleaseObject(void* object) noexcept { static_cast<ISegment*>(object)->Release(); }
  static void ReadAttributes(const void* object, EndAttributes out[2]) {
    ReadSegmentAttributes(*OwnFromObject<T>(object), out);
  }
  static constexpr LiveOps c_Ops{&ReleaseObject, &ReadAttributes};
};

// Another maker's segment, asked through its interfaces; the adapter holds the slot's
// reference.
class ComForeignSegment final : public PolyCore::ForeignSegment {
 public:
  // Takes its own reference, so the adapter's lifetime alone keeps the segment alive; the caller's
  // reference is untouched.
  explicit ComForeignSegment(ISegment* segment) : m_segment(segment) { m_segment->AddRef(); }
  ~ComForeignSegment() override { m_segment->Release(); }
  // A copy would release the same single reference a second time.
  ComForeignSegment(const ComForeignSegment&) = delete;
  ComForeignSegment& operator=(const ComForeignSegment&) = delete;

  ISegment* Object() const { return m_segment; }

  PolyCore::Ends QueryEnds() const override {
    PolyCore::Ends ends{{c_NaN, c_NaN}, {c_NaN, c_NaN}};
    // Each end is reset by itself: a refused from point leaves a good to point standing, and
    // anything a failing call wrote is discarded.
    if (FAILED(m_segment->QueryWKSFromPoint(&ends.from))) ends.from = WKSPoint{c_NaN, c_NaN};
    if (FAILED(m_segment->QueryWKSToPoint(&ends.to))) ends.to = WKSPoint{c_NaN, c_NaN};
    return ends;
  }
  void QueryAttributes(EndAttributes out[2]) const override {
    _kovaPointAttributes from{c_NaN, c_NaN, 0, 0}, to{c_NaN, c_NaN, 0, 0};
    // One call answers for both ends, so a failure blanks both, including whatever was partly
    // written.
    if (FAILED(m_segment->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &from, &to)))
      from = to = _kovaPointAttributes{c_NaN, c_NaN, 0, 0};
    out[0] = EndAttributes{from.z, from.m, from.id};
    out[1] = EndAttributes{to.z, to.m, to.id};
  }
  // Each measure as the segment answers it; a refused envelope or correction adds nothing, a
  // refused length is what the call left.
  WKSEnvelope Envelope(const PolyCore::Ends&) const override {
    WKSEnvelope e;
    if (FAILED(m_segment->QueryWKSEnvelope(&e))) return WKSEnvelope{c_NaN, c_NaN, c_NaN, c_NaN};
    return e;
  }
  double Length(const PolyCore::Ends&) const override {
    double length = 0.0;
    m_segment->get_Length(&length);
    return length;
  }
  // Stays 0 for a segment that does not offer ICurve3D. The queried interface carries its own
  // reference, given back here.
  double Length3D() const override {
    double length = 0.0;
    ICurve3D* curve = nullptr;
    if (SUCCEEDED(m_segment->QueryInterface(IID_ICurve3D, reinterpret_cast<void**>(&curve)))) {
      curve->get_Length3D(&length);
      curve->Release();
    }
    return length;
  }
  double AreaCorrection() const override {
    double c = 0.0;
    return SUCCEEDED(m_segment->QueryAreaCorrection(&c)) ? c : 0.0;
  }
  // False means there is nothing to add: either the segment refused, and the outputs are cleared
  // again, or it answered with all three zero.
  bool CentroidCorrection(double& x, double& y, double& area) const override {
    x = y = area = 0.0;
    if (FAILED(m_segment->QueryCentroidCorrection(&x, &y, &area))) {
      x = y = area = 0.0;
      return false;
    }
    return !(x == 0.0 && y == 0.0 && area == 0.0);
  }

 private:
  ISegment* m_segment;
};

// Here the slot's object is the adapter, not the segment: deleting it runs the destructor that
// releases the segment.
struct ForeignTable {
  static void ReleaseObject(void* object) noexcept { delete static_cast<ComForeignSegment*>(object); }
  static void ReadAttributes(const void* object, EndAttributes out[2]) {
    static_cast<const ComForeignSegment*>(object)->QueryAttributes(out);
  }
  static constexpr LiveOps c_Ops{&ReleaseObject, &ReadAttributes};
};

// What an object made from a record holds at its two ends: the awareness bits, and a record at
// all only with some awareness or some value.
bool RecordAttributes(uint8_t awareness, const EndValues& v, PointAttributes out[2]) {
  const uint8_t supported = static_cast<uint8_t>(awareness & PolyCore::c_AwareAll);
  for (int e = 0; e < 2; ++e) out[e] = PointAttributes{v.z[e], v.m[e], v.id[e], supported};
  return supported != 0 || out[0].DefinedMask() != 0 || out[1].DefinedMask() != 0;
}

// Compares bytes because NaN stands for an absent value: with == two absent Zs would never match.
// It also keeps 0.0 and -0.0 apart.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SamePoint(const PointAttributes& a, const PointAttributes& b) {
  return SameBits(a.z, b.z) && SameBits(a.m, b.m) && a.id == b.id && a.awareness == b.awareness;
}

}  // namespace

// For a foreign slot the object pointer is the adapter, so the segment has to be fetched through
// it; casting it to ISegment would be wrong. The result is borrowed, with no reference added.
ISegment* ObjectOf(const LiveSlot& slot) {
  if (slot.foreign) return static_cast<const ComForeignSegment*>(slot.foreign)->Object();
  return static_cast<ISegment*>(slot.object);
}

// Null for a foreign segment, whose object cannot be cast to Segment. Otherwise borrowed, as in
// ObjectOf.
Segment* OwnOf(const PolyCore::Special& special, const LiveSlot& slot) {
  if (special.Foreign() || slot.foreign) return nullptr;
  return OwnFromObject<Segment>(slot.object);
}

// The result holds one reference, to be given back by Release. The slot's ends and value pointers
// point into the object itself, so they last only as long as that reference does.
IncomingSpecial Adopt(ISegment* segment) {
  IncomingSpecial in;
  const OwnLineProbe probe;
  if (const Line* line = probe(segment)) {
    // The slot reads the line's two points in place as one Ends, which needs them side by side,
    // from before to.
    assert(line->StoredEnds() + 1 == &line->To());
    in.kind = SegKind::Line;
    in.live = LiveSlot{segment, &OwnTable<Line>::c_Ops, reinterpret_cast<const PolyCore::Ends*>(line->StoredEnds()),
                       nullptr, nullptr};
    segment->AddRef();
    return in;
  }
  // The library's own curves, exactly of their class (a derived class may answer otherwise than
  // its stored value says), reached through the face the path keeps.
  if (Segment* own = g_OwnSegment<Segment>(segment); own && Face(own) == segment) {
    const std::type_info& type = typeid(*own);
    const void* value = nullptr;
    const LiveOps* ops = nullptr;
    if (type == typeid(Arc)) {
      in.kind = SegKind::Arc;
      value = &static_cast<const Arc*>(own)->Value();
      ops = &OwnTable<Arc>::c_Ops;
    } else if (type == typeid(BezierCurve)) {
      in.kind = SegKind::Bezier;
      value = &static_cast<const BezierCurve*>(own)->Value();
      ops = &OwnTable<BezierCurve>::c_Ops;
    } else if (type == typeid(EllipticArc)) {
      in.kind = SegKind::Elliptic;
      value = &static_cast<const EllipticArc*>(own)->Value();
      ops = &OwnTable<EllipticArc>::c_Ops;
    }
    if (ops) {
      in.live = LiveSlot{segment, ops, nullptr, value, nullptr};
      segment->AddRef();
      return in;
    }
  }
  auto* adapter = new ComForeignSegment(segment);
  // Each foreign segment is filed as Line whatever its shape; the slot's foreign pointer is what
  // marks it. The adapter is allocated before any reference is taken, so a throwing allocation
  // leaves nothing to undo.
  in.kind = SegKind::Line;
  in.live = LiveSlot{adapter, &ForeignTable::c_Ops, nullptr, nullptr, adapter};
  return in;
}

// Does nothing for a special that carries a curve value or has no release function, so it can be
// run over mixed entries.
void Release(const IncomingSpecial& special) noexcept {
  if (special.curve || !special.live.ops || !special.live.ops->release) return;
  special.live.ops->release(special.live.object);
}

// The arrays hold two entries a segment, from then to: segment 3 reads places 6 and 7. An array
// the store does not have leaves its NaN or 0.
EndValues ValuesOf(const PolyCore::PartStore& store, size_t i) {
  EndValues v{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};
  const double* z = store.Zs();
  const double* m = store.Ms();
  const int32_t* id = store.Ids();
  for (size_t e = 0; e < 2; ++e) {
    if (z) v.z[e] = z[2 * i + e];
    if (m) v.m[e] = m[2 * i + e];
    if (id) v.id[e] = id[2 * i + e];
  }
  return v;
}

EndValues ValuesOf(const Segment& segment) {
  EndValues v{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};
  if (const SegmentAttributes* a = segment.Attributes()) {
    const PointAttributes* ends[2] = {&a->from, &a->to};
    for (int e = 0; e < 2; ++e) {
      v.z[e] = ends[e]->z;
      v.m[e] = ends[e]->m;
      v.id[e] = ends[e]->id;
    }
  }
  return v;
}

// A segment without attributes matches only a record that would produce none. Awareness bits count
// too: equal values under different awareness are not the same.
bool SameAsRecord(const Segment& segment, uint8_t awareness, const EndValues& values) {
  PointAttributes expected[2];
  const bool held = RecordAttributes(awareness, values, expected);
  const SegmentAttributes* a = segment.Attributes();
  if (!a) return !held;
  return held && SamePoint(a->from, expected[0]) && SamePoint(a->to, expected[1]);
}

namespace {

// A new object of the curve's class holding the value, without attributes.
Segment* NewFromCurve(const PolyCore::CurveValue& curve, ISpatialReference* sr) {
  // Whichever curve type the variant holds is wrapped as a SegmentValue, from which the factory
  // picks the class.
  return g_NewSegmentOf(std::visit([](const auto& value) { return SegmentValue(value); }, curve), sr);
}

// The attributes an object made from a record with these values holds; null for none. Made
// before the object, so that nothing is left behind when either throws.
std::unique_ptr<SegmentAttributes> NewRecordAttributes(uint8_t awareness, const EndValues& values) {
  PointAttributes ends[2];
  if (!RecordAttributes(awareness, values, ends)) return nullptr;
  return std::make_unique<SegmentAttributes>(ends[0], ends[1]);
}

}  // namespace

ISegment* MakeFromRecord(const PolyCore::PartStore& store, size_t i, uint8_t awareness, ISpatialReference* sr) {
  const PolyCore::Special* special = store.FindSpecial(i);
  // A live slot has its object already, and its attributes are read from that object rather than
  // from the store's arrays.
  assert(!special || !special->Live());
  std::unique_ptr<SegmentAttributes> attributes = NewRecordAttributes(awareness, ValuesOf(store, i));
  Segment* made = nullptr;
  if (!special) {
    const PolyCore::Ends& record = store.Records()[i];
    made = new Line(record.from, record.to, sr);
  } else {
    made = NewFromCurve(store.Curve(*special), sr);
  }
  // release() hands the attributes over to the object; null means it gets none.
  made->ReplaceAttributes(attributes.release());
  return Face(made);
}

// Null values give an object without attributes, whatever the awareness. With values, awareness
// alone is enough to give it a record.
ISegment* MakeFromCurve(const PolyCore::CurveValue& curve, ISpatialReference* sr, uint8_t awareness,
                        const EndValues* values) {
  std::unique_ptr<SegmentAttributes> attributes;
  if (values) attributes = NewRecordAttributes(awareness, *values);
  Segment* made = NewFromCurve(curve, sr);
  made->ReplaceAttributes(attributes.release());
  return Face(made);
}

// Returns true only when the form can stand in for the object without loss. False comes early for
// a class other than these four, exactly matched, with the ends and values not filled in.
bool RecordOf(const Segment& segment, uint8_t awareness, uint8_t held, RecordForm* form) {
  const std::type_info& type = typeid(segment);
  form->curve = type != typeid(Line);
  if (type == typeid(Line)) {
    const Line& line = static_cast<const Line&>(segment);
    form->ends = PolyCore::Ends{line.From(), line.To()};
  } else if (type == typeid(Arc)) {
    form->value = static_cast<const Arc&>(segment).Value();
  } else if (type == typeid(BezierCurve)) {
    form->value = static_cast<const BezierCurve&>(segment).Value();
  } else if (type == typeid(EllipticArc)) {
    form->value = static_cast<const EllipticArc&>(segment).Value();
  } else {
    return false;
  }
  if (form->curve) form->ends = PolyCore::EndsOf(form->value);
  const EndValues all = ValuesOf(segment);
  // Only the dimensions in held are copied. If the segment has M 4 and held lacks M, the form
  // keeps NaN, the comparison below fails, and the M is not dropped silently.
  form->values = EndValues{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};
  for (int e = 0; e < 2; ++e) {
    if (held & PolyCore::c_AwareZ) form->values.z[e] = all.z[e];
    if (held & PolyCore::c_AwareM) form->values.m[e] = all.m[e];
    if (held & PolyCore::c_AwareID) form->values.id[e] = all.id[e];
  }
  return SameAsRecord(segment, awareness, form->values);
}

// Every segment becomes a special, indexed by its place in the run, not in a path. A segment
// listed twice is adopted twice, with a reference for each.
AdoptedRun::AdoptedRun(ISegment* const* segments, size_t count) {
  m_specials.reserve(count);
  try {
    for (size_t k = 0; k < count; ++k) {
      m_specials.push_back(Adopt(segments[k]));  // room reserved: only Adopt throws
      m_specials.back().index = k;
    }
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the segments adopted so far
    // are released here.
    for (const IncomingSpecial& s : m_specials) Release(s);
    throw;
  }
  m_run.count = count;
  m_run.specials = m_specials.data();
  m_run.specialCount = count;
}

AdoptedRun::~AdoptedRun() {
  // Entries whose ops are null by now are passed over by Release.
  for (const IncomingSpecial& s : m_specials) Release(s);
}

// Ask in ascending order, since m_next never moves back. With specials at 2 and 5, At(3) moves on
// to 5; a later At(2) would miss its special and read the store's arrays instead.
EndValues EndValueCursor::At(size_t i) {
  const auto specials = m_store.Specials();
  while (m_next < specials.size() && static_cast<size_t>(specials[m_next].index) < i) ++m_next;
  m_live = m_next < specials.size() && static_cast<size_t>(specials[m_next].index) == i && specials[m_next].Live();
  if (!m_live) return ValuesOf(m_store, i);
  const LiveSlot& slot = m_store.Live(specials[m_next]);
  if (!slot.ops || !slot.ops->readAttributes) return ValuesOf(m_store, i);
  EndAttributes a[2];
  slot.ops->readAttributes(slot.object, a);
  return EndValues{{a[0].z, a[1].z}, {a[0].m, a[1].m}, {a[0].id, a[1].id}};
}

// Leaves out untouched when it returns false, that is, when such an object would have no attribute
// record.
bool RecordAttributesOf(uint8_t awareness, const EndValues& values, SegmentAttributes* out) {
  PointAttributes ends[2];
  if (!RecordAttributes(awareness, values, ends)) return false;
  out->from = ends[0];
  out->to = ends[1];
  return true;
}

// Returns false when the value could not be held. Segment 4's to end is place 9 in each array.
bool PutRecordValue(PolyCore::PartStore& store, size_t i, int end, LONG attribute, double value) {
  assert(!(store.FindSpecial(i) && store.FindSpecial(i)->Live()));
  const size_t at = 2 * i + static_cast<size_t>(end);
  if (attribute == kovaAttrZ || attribute == kovaAttrM) {
    double* values = attribute == kovaAttrZ ? store.ZsForWrite() : store.MsForWrite();
    // Without an array every value already reads as NaN, so writing NaN is no loss, while a number
    // is refused. Ids follow the same rule with 0.
    if (!values) return std::isnan(value);
    values[at] = value;
    return true;
  }
  if (attribute != kovaAttrPointID) return true;  // no attribute of a segment: nothing to hold
  const int32_t id = WKS::SaturatingInt32(value);
  int32_t* ids = store.IdsForWrite();
  if (!ids) return id == 0;
  ids[at] = id;
  return true;
}

}  // namespace KOVA::SegmentSlots
