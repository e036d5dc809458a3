/*
 * Builds buffer polygons around geometries by a common distance, by one distance per geometry, or
 * for a single geometry. The constructions over several inputs gather them into items and end in
 * Run, which stages or projects them, settles the unit and takes one of two routes: the planar
 * engine on a shared run grid, or RunGeographic for linear units on a geographic system. The
 * geographic route draws circles around points, buffers lines and areas in an azimuthal plane, and
 * lets PoleOutline rewrite outlines that hold a pole. Property setters refuse changes during a
 * run, except for the progress object.
 */
#include "geometry/engine/BufferConstruction.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/engine/BufferGeographic.h"
#include "geometry/engine/EngineBuffer.h"
#include "geometry/engine/EngineOverlay.h"
#include "geometry/engine/EngineRunSteps.h"
#include "geometry/operators/DispatchCommon.h"
#include "kernel/WKSOps.h"
#include "obcore/obfile.h"
#include "qv/qv.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "vexa/enumerators.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace {

// Message numbers that go to Error beside the HRESULT; c_msgFailed serves the failures that have
// no text of their own.
enum : unsigned short {
  c_msgDistanceRead = 303,
  c_msgBusy = 314,
  c_msgFailed = 315,
  c_msgSide = 317,
  c_msgEnd = 318,
  c_msgDistance = 319
};

// Buffer runs on this thread: one started from inside another (a progress callback) is refused.
thread_local int t_bufferRunDepth = 0;

// Raises the thread's depth for the length of a construction, early returns and exceptions
// included. m_busy guards one object; the depth also stops a callback from starting a run on a
// second BufferConstruction on the same thread.
struct RunDepth {
  RunDepth() { ++t_bufferRunDepth; }
  ~RunDepth() { --t_bufferRunDepth; }
  RunDepth(const RunDepth&) = delete;
  RunDepth& operator=(const RunDepth&) = delete;
};

// Holds the busy flag for one construction. The constructor does not look at the old value, so
// CheckIdle must have passed first; a nested scope would clear the flag while the outer run still
// goes on.
struct BusyScope {
  explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
  ~BusyScope() { m_busy = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  bool& m_busy;
};

// The engine's progress after each feature, handed to the client.
QN_Status ProgressOf(void* user, int32_t done, int32_t total) {
  // Category -1 marks a status whose code is an HRESULT from the client. Run looks for that
  // category and turns the code back, so a cancel or a callback's own failure is not reported as
  // an engine failure.
  const HRESULT hr = static_cast<BufferConstruction*>(user)->ReportStep(done, total);
  return SUCCEEDED(hr) ? QN_Success : QN_Status{-1, static_cast<int32_t>(hr)};
}

// The projected test comes first, so an object that offers both interfaces counts as projected. A
// null reference, or one with neither interface, gives false, and Run then takes distances as
// coordinate units with a factor of 1.
bool IsGeographic(ISpatialReference* sr) {
  if (!sr) return false;
  ComPtr<IProjectedCoordinateSystem> projected;
  if (SUCCEEDED(projected.QueryFrom(sr))) return false;
  ComPtr<IGeographicCoordinateSystem> geographic;
  return SUCCEEDED(geographic.QueryFrom(sr));
}

}  // namespace

BufferConstruction::BufferConstruction(IUnknown* outer) : Unknown(outer) {}
BufferConstruction::~BufferConstruction() = default;

HRESULT BufferConstruction::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<IBufferConstruction, IBufferConstructionProperties, IGeometricBufferSourceSink>(
      this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT BufferConstruction::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_BufferConstruction;
  return S_OK;
}

// Refuses while a construction runs on this object. Client code called during a run can re-enter,
// and a property changed at that moment would apply to some outputs and not to others.
HRESULT BufferConstruction::CheckIdle() {
  return m_busy ? Error(VX_E_BUFFER_BUSY, c_msgBusy, 0, IID_IBufferConstruction) : S_OK;
}

// ---- properties -----------------------------------------------------------------------------

namespace {

// Stores an interface property. Setting the object already held changes nothing, and null is
// accepted and clears the property.
template <class I>
HRESULT Hold(ComPtr<I>& held, I* value) {
  if (held.Get() == value) return S_OK;
  held = ComPtr<I>(value);
  return S_OK;
}

// Hands out a held interface with a reference for the caller. An unset property gives null with
// S_OK, so callers must test the pointer too.
template <class I>
HRESULT Give(const ComPtr<I>& held, I** out) {
  if (!out) return E_POINTER;
  *out = held.Get();
  if (*out) (*out)->AddRef();
  return S_OK;
}

}  // namespace

// There is no CheckIdle here, unlike in the other setters: a client may replace the progress
// object from inside a callback. The reporting methods hold their own reference during a call for
// that reason.
HRESULT BufferConstruction::putref_BufferProgress(IBufferProgress* progress) { return Hold(m_progress, progress); }
HRESULT BufferConstruction::get_BufferProgress(IBufferProgress** progress) { return Give(m_progress, progress); }

HRESULT BufferConstruction::putref_DistanceOffsets(IDoubleArray* offsets) {
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  return Hold(m_offsets, offsets);
}
HRESULT BufferConstruction::get_DistanceOffsets(IDoubleArray** offsets) { return Give(m_offsets, offsets); }

HRESULT BufferConstruction::putref_Unit(IUnit* unit) {
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  return Hold(m_unit, unit);
}
HRESULT BufferConstruction::get_Unit(IUnit** unit) { return Give(m_unit, unit); }

HRESULT BufferConstruction::put_SideOption(kovaBufferConstructionSideEnum side) {
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  // The cast to unsigned lets one comparison reject both ends of the range: -1 becomes 4294967295,
  // which is above 2. A refused value leaves the old side in place.
  if (static_cast<unsigned>(side) > 2) return Error(VX_E_BUFFER_SIDE, c_msgSide, 0, IID_IBufferConstruction);
  m_side = side;
  return S_OK;
}
HRESULT BufferConstruction::get_SideOption(kovaBufferConstructionSideEnum* side) {
  if (!side) return E_POINTER;
  *side = m_side;
  return S_OK;
}

HRESULT BufferConstruction::put_EndOption(kovaBufferConstructionEndEnum end) {
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  // The same range test as for the side, with 0 and 1 as the accepted values.
  if (static_cast<unsigned>(end) > 1) return Error(VX_E_BUFFER_END, c_msgEnd, 0, IID_IBufferConstruction);
  m_end = end;
  return S_OK;
}
HRESULT BufferConstruction::get_EndOption(kovaBufferConstructionEndEnum* end) {
  if (!end) return E_POINTER;
  *end = m_end;
  return S_OK;
}

// Generates the setter and getter of one boolean property. Any value other than VARIANT_FALSE
// counts as true and is read back as VARIANT_TRUE, so a client that puts 1 gets -1 back.
#define VX_BUFFER_FLAG(Name, field)                                          \
  HRESULT BufferConstruction::put_##Name(VARIANT_BOOL value) {               \
    if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;                     \
    field = value != VARIANT_FALSE;                                          \
    return S_OK;                                                             \
  }                                                                          \
  HRESULT BufferConstruction::get_##Name(VARIANT_BOOL* value) {              \
    if (!value) return E_POINTER;                                            \
    *value = field ? VARIANT_TRUE : VARIANT_FALSE;                           \
    return S_OK;                                                             \
  }
VX_BUFFER_FLAG(OutsideOnly, m_outsideOnly)
VX_BUFFER_FLAG(GenerateCurves, m_curves)
VX_BUFFER_FLAG(UnionOverlappingBuffers, m_unite)
VX_BUFFER_FLAG(ExplodeBuffers, m_explode)
#undef VX_BUFFER_FLAG

HRESULT BufferConstruction::put_DensifyDeviation(double deviation) {
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  // Stored unchecked, in the same unit as the distances: Run multiplies it by the unit factor
  // before g_BufferDeviation settles the value for the engine. GeographicPlaneBuffer derives its
  // own deviation from the distance instead.
  m_deviation = deviation;
  return S_OK;
}
HRESULT BufferConstruction::get_DensifyDeviation(double* deviation) {
  if (!deviation) return E_POINTER;
  *deviation = m_deviation;
  return S_OK;
}

// Gives the array of the latest run. Run makes a new array each time instead of emptying the old
// one, so an array fetched earlier keeps its IDs. The result is null before the first run or when
// the array could not be created. Buffer does not go through Run and leaves it as it was.
HRESULT BufferConstruction::get_EmptyBufferIDs(ILongArray** ids) { return Give(m_emptyIds, ids); }

// ---- the source and sink of the distance array route ----------------------------------------

HRESULT BufferConstruction::ReadNext(LONG* id, IGeometry** geometry, double* distance) {
  if (!id || !geometry || !distance) return E_POINTER;
  *geometry = nullptr;
  // The source is set during ConstructBuffersByDistances2; a direct call at another time reports
  // the end of the data.
  if (!m_source) return S_FALSE;
  ComPtr<IGeometry> g;
  const HRESULT hr = m_source->Next(g.Address());
  // A failure is passed on, while S_FALSE or a null geometry ends the sequence.
  if (hr != S_OK || !g) return FAILED(hr) ? hr : S_FALSE;
  double d = NAN;
  // The running index is both the ID and the array position: the third geometry takes element 2
  // and gets ID 2. Too few distances fail the read. ConstructBuffersByDistances reads to the end
  // before it runs, so no output has been written by then.
  if (!m_distances || FAILED(m_distances->get_Element(m_readIndex, &d)))
    return Error(VX_E_BUFFER_DISTANCE_READ, c_msgDistanceRead, 0, IID_IGeometricBufferSourceSink);
  *id = m_readIndex++;
  *distance = d;
  *geometry = g.Detach();
  return S_OK;
}

HRESULT BufferConstruction::WriteNext(LONG, IGeometry* geometry) {
  // The ID is not stored; the sink collection receives the geometry alone.
  if (!m_sink || !geometry) return E_POINTER;
  return m_sink->AddGeometry(geometry, nullptr, nullptr);
}

// ---- constructions --------------------------------------------------------------------------

namespace {

// One notification of the client's progress object; its stop is the cancel code.
template <class Call>
HRESULT Notify(IBufferProgress* progress, Call&& call) {
  if (!progress) return S_OK;
  // Starts as true, so a client that leaves the argument untouched lets the run go on.
  VARIANT_BOOL keepGoing = VARIANT_TRUE;
  const HRESULT hr = call(progress, &keepGoing);
  if (FAILED(hr)) return hr;
  return keepGoing == VARIANT_FALSE ? VX_E_BUFFER_CANCELLED : S_OK;
}

}  // namespace

HRESULT BufferConstruction::ReportStep(LONG done, LONG total) {
  // The callback may let go of itself (it may replace the progress object while busy).
  ComPtr<IBufferProgress> progress = m_progress;
  // Step comes first; a stop or failure there returns before StepsCompleted is sent.
  HRESULT hr = Notify(progress.Get(), [&](IBufferProgress* p, VARIANT_BOOL* go) { return p->Step(done, total, go); });
  if (hr != S_OK) return hr;
  // Looked up again because Step may have replaced the progress object. The second notice then
  // goes to the new object, or to nobody if the property was cleared.
  progress = m_progress;
  return Notify(progress.Get(),
                [&](IBufferProgress* p, VARIANT_BOOL* go) { return p->StepsCompleted(done, total, go); });
}

// Announces one distance offset, counted from 1. Both routes call it at the head of an offset, so
// a stop here comes before any buffer of that offset is made.
HRESULT BufferConstruction::ReportSequence(LONG part, LONG parts) {
  ComPtr<IBufferProgress> progress = m_progress;
  return Notify(progress.Get(),
                [&](IBufferProgress* p, VARIANT_BOOL* go) { return p->StartSequence(part, parts, go); });
}

// ---- staging -------------------------------------------------------------------------------

bool BufferConstruction::CallsEngine(LONG dimension) const {
  // False only for both sides, round ends, the full area, and either no union or dimension 1. In
  // that case Run stages the inputs as soon as a progress object is set, even for a single offset.
  return (m_unite && dimension != 1) || m_side != kovaBufferSideBoth || m_end != kovaBufferEndRound || m_outsideOnly;
}

// Copies the inputs through streams so that the run works on objects of its own. The result is
// grouped by dimension: an area, a point and a line with IDs 0, 1 and 2 come back in the order 1,
// 2, 0. Later code must therefore go by an item's ID and not by its input position. items must not
// be empty, and a failure leaves it unchanged.
HRESULT BufferConstruction::Stage(std::vector<Item>& items) {
  REFIID iid = IID_IBufferConstruction;
  // One stream per dimension (points, lines, areas); each input's class kept beside it to load
  // its record back into.
  struct Staged {
    // The two vectors run parallel to the stream's records: entry i describes record i. They grow
    // after a successful Write, so the count of classes is also the count of records to read back.
    std::unique_ptr<GeometryStream> stream;
    std::vector<CLSID> classes;
    std::vector<ComPtr<ISpatialReference>> references;
  } staged[3];
  ComPtr<ISpatialReference> first;
  items[0].geometry->get_SpatialReference(first.Address());
  try {
    for (const Item& item : items) {
      kovaGeometryDimension dimension = kovaGeometry0Dimension;
      item.geometry->get_Dimension(&dimension);
      const int k = dimension == kovaGeometry0Dimension ? 0 : dimension == kovaGeometry1Dimension ? 1 : 2;
      ComPtr<IPersistStream> persist;
      CLSID clsid{};
      if (FAILED(persist.QueryFrom(item.geometry.Get())) || FAILED(persist->GetClassID(&clsid)))
        return Error(E_INVALIDARG, c_msgFailed, 0, iid);
      if (!staged[k].stream) staged[k].stream = std::make_unique<GeometryStream>();
      if (HRESULT hr = staged[k].stream->Write(item.id, item.geometry.Get(), item.distance); FAILED(hr))
        return Error(hr, c_msgFailed, 0, iid);
      ComPtr<ISpatialReference> own;
      item.geometry->get_SpatialReference(own.Address());
      staged[k].classes.push_back(clsid);
      staged[k].references.push_back(own);
    }
  } catch (long hr) {
    return Error(static_cast<HRESULT>(hr), c_msgFailed, 0, iid);
  }
  // Read back by dimension, in the order written, each in the first input's reference.
  std::vector<Item> read;
  read.reserve(items.size());
  for (Staged& s : staged) {
    if (!s.stream) continue;
    if (HRESULT hr = s.stream->Reset(); FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
    // Each record is read as ID, geometry and distance, the order in which Write took them. The
    // class is created and given its own reference before the record is loaded; the projection to
    // the first input's reference follows afterwards.
    for (size_t i = 0; i < s.classes.size(); ++i) {
      int32_t id = 0;
      double distance = 0;
      ComPtr<IGeometry> g;
      HRESULT hr = s.stream->Read(&id);
      if (hr == S_FALSE) hr = STG_E_READFAULT;  // fewer records than written
      if (SUCCEEDED(hr)) hr = g.CreateInstance(s.classes[i]);
      if (SUCCEEDED(hr)) hr = g->putref_SpatialReference(s.references[i].Get());
      if (SUCCEEDED(hr)) hr = s.stream->Read(g.Get());
      if (SUCCEEDED(hr)) hr = s.stream->Read(&distance);
      if (FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
      // References are compared as objects, not by content. If either side has no reference, the
      // coordinates are taken as they are.
      if (first && s.references[i] && s.references[i].Get() != first.Get()) g->Project(first.Get());
      read.push_back({id, g, distance});
    }
  }
  // Swapped at the very end, so a failed read above leaves the caller's list intact.
  items.swap(read);
  return S_OK;
}

// ---- geographic points ----------------------------------------------------------------------

HRESULT BufferConstruction::UnitedPolygon(const std::vector<std::vector<WKSPoint>>& rings, ISpatialReference* sr,
                                          IGeometry** out) {
  REFIID iid = IID_IBufferConstruction;
  *out = nullptr;
  std::vector<ComPtr<IGeometry>> polygons;
  // Each ring becomes a polygon of its own and the union merges those that overlap, as circles
  // around near points do. RingsPolygon, in contrast, writes its rings as parts of one polygon. A
  // single ring skips the union.
  for (const std::vector<WKSPoint>& ring : rings) {
    QN_BufferShape shape;
    shape.shape.partStarts = {0};
    shape.shape.xy.reserve(2 * ring.size());
    for (const WKSPoint& p : ring) shape.shape.xy.insert(shape.shape.xy.end(), {p.X, p.Y});
    const QN_BufferShape* one[] = {&shape};
    ComPtr<IGeometry> polygon;
    if (HRESULT hr = g_BufferPolygon(this, one, 1, false, sr, iid, polygon.Address()); FAILED(hr)) return hr;
    polygons.push_back(polygon);
  }
  if (polygons.size() == 1) {
    *out = polygons[0].Detach();
    return S_OK;
  }
  return UnionOf(polygons, sr, out);
}

// Gathers the polygons in a geometry bag and lets a new polygon build the union from the bag's
// enumerator. Bag and result get the reference before the union is built. On failure *out stays
// null.
HRESULT BufferConstruction::UnionOf(const std::vector<ComPtr<IGeometry>>& polygons, ISpatialReference* sr,
                                    IGeometry** out) {
  REFIID iid = IID_IBufferConstruction;
  *out = nullptr;
  ComPtr<IGeometryCollection> bag;
  ComPtr<IGeometry> united;
  HRESULT hr = bag.CreateInstance(CLSID_GeometryBag);
  if (SUCCEEDED(hr)) hr = united.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
  ComPtr<IGeometry> bagGeometry;
  if (SUCCEEDED(bagGeometry.QueryFrom(bag.Get()))) bagGeometry->putref_SpatialReference(sr);
  for (const ComPtr<IGeometry>& p : polygons)
    if (FAILED(hr = bag->AddGeometry(p.Get(), nullptr, nullptr))) return Error(hr, c_msgFailed, 0, iid);
  united->putref_SpatialReference(sr);
  ComPtr<ITopologicalOperator> op;
  ComPtr<IEnumGeometry> members;
  if (FAILED(hr = op.QueryFrom(united.Get())) || FAILED(hr = members.QueryFrom(bag.Get())) ||
      FAILED(hr = op->ConstructUnion(members.Get())))
    return hr;
  *out = united.Detach();
  return S_OK;
}

// Writes all the rings as parts of one polygon, with no union. Part starts count points, not
// ordinates: rings of 5 and 4 points start at 0 and 5.
HRESULT BufferConstruction::RingsPolygon(const std::vector<std::vector<WKSPoint>>& rings, ISpatialReference* sr,
                                          IGeometry** out) {
  QN_BufferShape shape;
  for (const std::vector<WKSPoint>& ring : rings) {
    shape.shape.partStarts.push_back(static_cast<int32_t>(shape.shape.xy.size() / 2));
    for (const WKSPoint& p : ring) shape.shape.xy.insert(shape.shape.xy.end(), {p.X, p.Y});
  }
  const QN_BufferShape* one[] = {&shape};
  return g_BufferPolygon(this, one, 1, false, sr, IID_IBufferConstruction, out);
}

// Turns outlines that may hold a pole into polygons within the horizon. plane and geo are
// parallel: vertex i of ring r is the same place in both. S_FALSE with *out null means there was
// nothing to rewrite: no horizon, no ring around a pole without force, or no usable outer ring.
// The caller then writes the outline its ordinary way.
HRESULT BufferConstruction::PoleOutline(const std::vector<std::vector<WKSPoint>>& plane,
                                        const std::vector<std::vector<WKSPoint>>& geo, bool polar,
                                        const GeoBufferPlacer& place,
                                        const std::function<bool(const std::vector<WKSPoint>&)>& holdsBoth, bool force,
                                        ISpatialReference* sr, IGeometry** out) {
  REFIID iid = IID_IBufferConstruction;
  *out = nullptr;
  WKSEnvelope horizon{};
  {
    ComPtr<IGeographicCoordinateSystem2> geographic;
    if (FAILED(geographic.QueryFrom(sr)) || FAILED(geographic->GetHorizon(&horizon))) return S_FALSE;
  }
  enum class Kind { plain, cap, both };
  struct Ring {
    std::vector<WKSPoint> plane, geo;
    bool outer = true;
    Kind kind = Kind::plain;
  };
  std::vector<Ring> rings;
  bool any = false;
  for (size_t r = 0; r < plane.size() && r < geo.size(); ++r) {
    Ring ring{plane[r], geo[r]};
    // A closed ring needs at least four points, the first one repeated, and its two forms must
    // match vertex for vertex; other rings are passed over.
    if (ring.geo.size() < 4 || ring.plane.size() != ring.geo.size()) continue;
    // Twice the signed area, negative for a clockwise ring: (0,0), (0,1), (1,1), (1,0), (0,0)
    // gives -2 and is an outer ring. The loop does not join the last point to the first, so the
    // ring must come closed.
    double twiceArea = 0;
    for (size_t i = 0; i + 1 < ring.plane.size(); ++i)
      twiceArea += ring.plane[i].X * ring.plane[i + 1].Y - ring.plane[i + 1].X * ring.plane[i].Y;
    // Every ring is taken clockwise, its region on its right; holes are taken away at the end
    // from the outer ring they follow.
    ring.outer = twiceArea < 0;
    if (!ring.outer) {
      // Both forms are turned together so that vertex i stays the same place in each.
      std::reverse(ring.plane.begin(), ring.plane.end());
      std::reverse(ring.geo.begin(), ring.geo.end());
    }
    // The pole form is tried on a copy. It replaces the geographic ring on S_OK; on another
    // success code the ring stays as it came, ready for the seam cutting.
    std::vector<WKSPoint> cap = ring.geo;
    const HRESULT hr = g_GeoBufferPoleForm(ring.plane, cap, polar, horizon, place);
    if (FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
    if (hr == S_OK) {
      ring.geo.swap(cap);
      ring.kind = Kind::cap;
    } else if (holdsBoth && holdsBoth(ring.plane)) {
      ring.kind = Kind::both;
    }
    any = any || ring.kind != Kind::plain;
    rings.push_back(std::move(ring));
  }
  if (!any && !force) return S_FALSE;
  // Each outer ring's region with the holes that follow it, so that a part lying in another's
  // hole (both around a pole in the plane, say) keeps its buffer.
  struct Part {
    ComPtr<IGeometry> region;
    std::vector<ComPtr<IGeometry>> holes;
  };
  std::vector<Part> parts;
  for (Ring& ring : rings) {
    // A hole belongs to the latest outer ring, so the order of the rings matters. One that comes
    // before the first outer ring has nothing to be cut from.
    if (!ring.outer && parts.empty()) continue;
    ComPtr<IGeometry> region;
    if (ring.kind == Kind::cap) {
      // A cap is written as one ring and skips the seam cutting that the other kinds need.
      if (HRESULT hr = RingsPolygon({ring.geo}, sr, region.Address()); FAILED(hr)) return hr;
    } else {
      // Both poles: the horizon less the region the outline leaves out (the ring taken the other
      // way), which holds neither.
      if (ring.kind == Kind::both) {
        std::reverse(ring.plane.begin(), ring.plane.end());
        std::reverse(ring.geo.begin(), ring.geo.end());
      }
      std::vector<std::vector<WKSPoint>> pieces;
      if (HRESULT hr = g_GeoBufferSeamPieces(ring.plane, ring.geo, polar, horizon, place, pieces); FAILED(hr))
        return Error(hr, c_msgFailed, 0, iid);
      if (HRESULT hr = RingsPolygon(pieces, sr, region.Address()); FAILED(hr)) return hr;
      if (ring.kind == Kind::both) {
        ComPtr<IGeometry> whole, rest;
        ComPtr<ITopologicalOperator> op;
        if (HRESULT hr = HorizonPolygon(sr, whole.Address()); FAILED(hr)) return hr;
        HRESULT hr = op.QueryFrom(whole.Get());
        if (SUCCEEDED(hr)) hr = op->Difference(region.Get(), rest.Address());
        if (FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
        region = rest;
      }
    }
    if (ring.outer)
      parts.push_back({region, {}});
    else
      parts.back().holes.push_back(region);
  }
  if (parts.empty()) return S_FALSE;
  std::vector<ComPtr<IGeometry>> regions;
  for (Part& part : parts) {
    // Several holes are united first and taken away in one step; a single hole goes straight to
    // the difference.
    if (!part.holes.empty()) {
      ComPtr<IGeometry> taken, rest;
      if (part.holes.size() == 1) {
        taken = part.holes[0];
      } else if (HRESULT hr = UnionOf(part.holes, sr, taken.Address()); FAILED(hr)) {
        return hr;
      }
      ComPtr<ITopologicalOperator> op;
      HRESULT hr = op.QueryFrom(part.region.Get());
      if (SUCCEEDED(hr)) hr = op->Difference(taken.Get(), rest.Address());
      if (FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
      part.region = rest;
    }
    regions.push_back(part.region);
  }
  ComPtr<IGeometry> result;
  // The parts are united after their holes are cut. The other way round, the hole of one part
  // would also remove a second part lying inside it.
  if (regions.size() == 1) {
    result = regions[0];
  } else if (HRESULT hr = UnionOf(regions, sr, result.Address()); FAILED(hr)) {
    return hr;
  }
  result->putref_SpatialReference(sr);
  *out = result.Detach();
  return S_OK;
}

// Makes the polygon of the whole horizon. A reference without a horizon is an error here, whereas
// PoleOutline answers S_FALSE for it. With its single ring UnitedPolygon needs no union.
HRESULT BufferConstruction::HorizonPolygon(ISpatialReference* sr, IGeometry** out) {
  REFIID iid = IID_IBufferConstruction;
  ComPtr<IGeographicCoordinateSystem2> geographic;
  WKSEnvelope horizon{};
  HRESULT hr = geographic.QueryFrom(sr);
  if (SUCCEEDED(hr)) hr = geographic->GetHorizon(&horizon);
  if (FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
  std::vector<std::vector<WKSPoint>> rings(1);
  g_GeoBufferHorizonRing(horizon, rings.back());
  return UnitedPolygon(rings, sr, out);
}

// Buffers a line or an area by projecting it to an azimuthal plane around its middle, running the
// planar engine there and bringing the outline back. S_OK with *out null means an empty buffer,
// which RunGeographic records under the item's ID. d is a length on the spheroid, in the unit of
// its axis.
HRESULT BufferConstruction::GeographicPlaneBuffer(IGeometry* geometry, ISpatialReference* sr, double d,
                                                  IGeometry** out) {
  using namespace EngineRun;
  REFIID iid = IID_IBufferConstruction;
  *out = nullptr;
  IGeometry* one[] = {geometry};
  const EngineRunGrid run = g_EngineRunGrid(one, 1, PairDispatch::BoxOf(geometry));
  EngineInput input;
  int32_t kind = QN_SHAPE_PATHS;
  if (HRESULT hr = g_ReadBufferInput(this, geometry, run, iid, input, kind); FAILED(hr)) return hr;
  // Lines vanish by no positive distance; areas shrink by a negative one.
  if (input.xy.empty() || d == 0 || (kind != QN_SHAPE_AREA && !(d > 0))) return S_OK;
  const double a = m_azimuthal->SemiMajorAxis(), f = m_azimuthal->Flattening();
  // This first test looks at the distance alone and saves the projection; a second one below adds
  // the input's own extent.
  if (g_GeoBufferPlan(a, f, d).wholeHorizon) return HorizonPolygon(sr, out);

  // The plane is centred on the middle of the input's box, where its distances from the centre
  // are true and its distortion elsewhere smallest.
  WKSEnvelope box = WKS::EmptyEnvelope();
  for (size_t i = 0; i + 1 < input.xy.size(); i += 2) box = WKS::Union(box, WKSEnvelope{input.xy[i], input.xy[i + 1], input.xy[i], input.xy[i + 1]});
  GeoBufferPlane plane;
  if (HRESULT hr = m_azimuthal->Plane((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, plane); FAILED(hr))
    return Error(hr, c_msgFailed, 0, iid);
  // The chords' deviation of a point's circle; the input's edges follow their geographic lines
  // within a quarter of it.
  const double deviation = std::fmin(0.01 * std::fmin(std::fabs(d), g_GeoBufferMaxDistance(a, f)), 0.5);
  // As long as the maximum distance is larger than d, d = 20 gives a deviation of 0.2 and edges
  // followed to 0.05; from d = 50 on the cap of 0.5 holds, and edges are followed to 0.125.
  std::vector<int32_t> starts;
  std::vector<double> xy;
  std::vector<WKSPoint> inputGeo;
  if (HRESULT hr = plane.ToPlane(input.starts, input.xy, deviation / 4, starts, xy, &inputGeo); FAILED(hr))
    return Error(hr, c_msgFailed, 0, iid);
  // Taken before the spikes are removed: inputGeo has one entry per projected vertex, and the
  // generators pair the two lists by index. The cleaned xy and starts would no longer match it.
  const std::vector<double> inputPlane = xy;
  const std::vector<int32_t> inputStarts = starts;
  // An area's edges along a pole's parallel meet at the pole in the plane, and its edges up and
  // down the horizon's edge meridian lie on each other there: the spikes they leave go.
  if (kind == QN_SHAPE_AREA) {
    std::vector<int32_t> cleanStarts;
    std::vector<double> clean;
    const size_t count = xy.size() / 2;
    for (size_t part = 0; part < starts.size(); ++part) {
      const size_t from = static_cast<size_t>(starts[part]);
      const size_t to = part + 1 < starts.size() ? static_cast<size_t>(starts[part + 1]) : count;
      std::vector<WKSPoint> ring;
      auto same = [](const WKSPoint& p, const WKSPoint& q) { return std::hypot(p.X - q.X, p.Y - q.Y) < 1e-6; };
      // Copies the part without repeated points and without spikes. In P, A, B, A the last point
      // equals the one two places before it, so B and the second A go and P, A stay. A longer
      // spike such as P, A, B, C, B, A folds back step by step to P, A.
      for (size_t k = from; k < to; ++k) {
        const WKSPoint p{xy[2 * k], xy[2 * k + 1]};
        if (!ring.empty() && same(ring.back(), p)) continue;
        ring.push_back(p);
        while (ring.size() >= 3 && same(ring[ring.size() - 3], ring.back())) ring.resize(ring.size() - 2);
      }
      // A closed triangle takes four points; a part with fewer encloses nothing and is dropped.
      if (ring.size() < 4) continue;
      cleanStarts.push_back(static_cast<int32_t>(clean.size() / 2));
      for (const WKSPoint& p : ring) clean.insert(clean.end(), {p.X, p.Y});
    }
    starts.swap(cleanStarts);
    xy.swap(clean);
  }
  // An input that vanishes in the cleaning gives an empty buffer, not an error.
  if (starts.empty()) return S_OK;
  // The plane comes back only within the maximum of its centre, so the outline's reach (the
  // distance beyond the input's farthest vertex) is what the maximum bounds: past it the
  // horizon (earth-like) or the buffer reaching the maximum (others), as for a point.
  double reach = 0;
  // The plane's centre is its origin, so a vertex's length is its distance from the centre.
  for (size_t i = 0; i + 1 < xy.size(); i += 2) reach = std::fmax(reach, std::hypot(xy[i], xy[i + 1]));
  double distance = d;
  if (d > 0) {
    const GeoBufferPlan plan = g_GeoBufferPlan(a, f, d + reach);
    if (plan.wholeHorizon) return HorizonPolygon(sr, out);
    // If the plan leaves the sum as it is, this gives d back. If it shortens the sum, the engine
    // gets what remains beyond the farthest vertex: with a reach of 300 and a sum cut to 1000,
    // distance becomes 700.
    distance = plan.distance - reach;
    // An input reaching past the maximum itself leaves nothing the plane can bring back.
    if (!(distance > 0)) return Error(E_INVALIDARG, c_msgFailed, 0, iid);
  }

  void* context = EngineContext();
  if (!context) return Error(E_OUTOFMEMORY, c_msgFailed, 0, iid);
  // The feature points into starts and xy, so neither may change before the engine call returns.
  QN_BufferFeature feature;
  feature.shape.partCount = static_cast<int32_t>(starts.size());
  feature.shape.partStarts = starts.data();
  feature.shape.pointCount = static_cast<int32_t>(xy.size() / 2);
  feature.shape.xy = xy.data();
  feature.distance = distance;
  feature.kind = kind;
  // Union, explosion and progress are not set here: RunGeographic does these three steps itself on
  // the finished buffers.
  QN_BufferOptions options;
  options.distance = distance;
  options.deviation = deviation;
  options.side = m_side == kovaBufferSideRight  ? QN_BUFFER_SIDE_RIGHT
                 : m_side == kovaBufferSideLeft ? QN_BUFFER_SIDE_LEFT
                                                : QN_BUFFER_BOTH_SIDES;
  options.end = m_end == kovaBufferEndFlat ? QN_BUFFER_END_FLAT : QN_BUFFER_END_ROUND;
  options.outside = m_outsideOnly ? QN_BUFFER_OUTSIDE_ONLY : QN_BUFFER_FULL_AREA;
  std::vector<QN_BufferShape> shapes;
  std::vector<int32_t> emptyHere;
  const QN_Status status = QN_Buffer_Mixed(context, QN_Grid{}, &feature, 1, options, &shapes, &emptyHere);
  if (status.code != 0) return StatusFailure(this, status, iid);
  // No outline, for instance from an area shrunk away by a negative distance, leaves *out null.
  if (shapes.empty()) return S_OK;
  // The plane is true in distances from its centre only: an outline vertex misses the distance
  // by about d rho^2 / 6 a^2 at rho from it. Past a quarter of the deviation (what the input's
  // edges are followed to) every vertex offset from an input vertex goes back at the distance
  // from that vertex's place on the spheroid.
  const double rho = reach + std::fabs(distance);
  const bool snap = std::fabs(distance) * rho * rho / (6 * a * a) > deviation / 4;
  const GeoBufferGenerators generators(inputStarts, inputPlane, inputGeo, distance);
  // Back on the spheroid as chords: the plane's arcs are no arcs there.
  const double densification = GetGlobals()->projectionDensification;
  std::vector<const QN_BufferShape*> made;
  std::vector<std::vector<WKSPoint>> planeRings, geoRings;
  for (QN_BufferShape& shape : shapes) {
    // cut receives the plane position of each vertex that FromPlane writes to shape.xy. The shared
    // index keeps planeRings and geoRings parallel, as PoleOutline requires.
    std::vector<WKSPoint> cut;
    if (HRESULT hr = plane.FromPlane(shape.shape.partStarts, shape.shape.xy, densification > 0 ? densification : 0,
                                     &cut);
        FAILED(hr))
      return Error(hr, c_msgFailed, 0, iid);
    // Runs after FromPlane, since it corrects the geographic vertices already in shape.xy with the
    // help of their plane positions in cut.
    if (snap) generators.Snap(plane, shape.shape.partStarts, cut, shape.shape.xy);
    const std::vector<int32_t>& parts = shape.shape.partStarts;
    for (size_t part = 0; part < parts.size(); ++part) {
      const size_t from = static_cast<size_t>(parts[part]);
      const size_t to = part + 1 < parts.size() ? static_cast<size_t>(parts[part + 1]) : cut.size();
      planeRings.emplace_back(cut.begin() + static_cast<std::ptrdiff_t>(from),
                              cut.begin() + static_cast<std::ptrdiff_t>(to));
      geoRings.emplace_back();
      for (size_t k = from; k < to; ++k) geoRings.back().push_back({shape.shape.xy[2 * k], shape.shape.xy[2 * k + 1]});
    }
    // These values belong to the outline as the engine made it in the plane. The vertices have
    // since been rewritten as chords on the spheroid, so neither the extra vertex values nor the
    // arcs may reach g_BufferPolygon.
    shape.shape.z.clear();
    shape.shape.m.clear();
    shape.shape.id.clear();
    shape.shape.source.clear();
    shape.arc.clear();
    shape.centres.clear();
    // Points into shapes, which must not grow or move until the polygon is written.
    made.push_back(&shape);
  }
  // An outline around a pole, or holding both, is written within the horizon.
  WKSPoint poles[2] = {};
  bool imaged = false;
  {
    ComPtr<IGeographicCoordinateSystem2> geographic;
    WKSEnvelope horizon{};
    if (SUCCEEDED(geographic.QueryFrom(sr)) && SUCCEEDED(geographic->GetHorizon(&horizon))) {
      // Both poles are projected on the middle meridian of the input's box, where the plane is
      // centred. If either has no image, imaged stays false and no ring is taken as holding both.
      const double x = (box.XMin + box.XMax) / 2;
      poles[0] = {x, horizon.YMax};
      poles[1] = {x, horizon.YMin};
      imaged = plane.Forward(poles[0]) && plane.Forward(poles[1]);
    }
  }
  // A chord's point is within its sag (the deviation) of its circle.
  const GeoBufferPlacer place = [&](const WKSPoint& p, WKSPoint& g) {
    // Gives the pole and seam steps the geographic place of a point in the plane. It follows the
    // generators when the vertices were snapped and the plain inverse otherwise, so that such
    // points fit the outline they lie on.
    return snap ? generators.Place(plane, p, 2 * deviation + 1e-9 * std::fabs(distance), g) : plane.Inverse(p, g);
  };
  const HRESULT hr = PoleOutline(
      planeRings, geoRings, false, place,
      [&](const std::vector<WKSPoint>& ring) {
        return imaged && g_GeoBufferRingHolds(ring, poles[0]) && g_GeoBufferRingHolds(ring, poles[1]);
      },
      false, sr, out);
  // S_FALSE means that no outline needed the pole form, and the shapes are written directly below.
  // Success and failure both end here.
  if (hr != S_FALSE) return hr;
  return g_BufferPolygon(this, made.data(), made.size(), false, sr, iid, out);
}

// Buffers one geometry by d on the spheroid. Points and multipoints become circles placed from a
// shared template; other types go through GeographicPlaneBuffer. S_OK with *out null means an
// empty buffer.
HRESULT BufferConstruction::GeographicBuffer(IGeometry* geometry, ISpatialReference* sr, double d, IGeometry** out) {
  REFIID iid = IID_IBufferConstruction;
  *out = nullptr;
  kovaGeometryType type = kovaGeometryNull;
  geometry->get_GeometryType(&type);
  if (type != kovaGeometryPoint && type != kovaGeometryMultipoint) return GeographicPlaneBuffer(geometry, sr, d, out);
  std::vector<WKSPoint> centres;
  if (type == kovaGeometryPoint) {
    ComPtr<IPoint> point;
    VARIANT_BOOL isEmpty = VARIANT_FALSE;
    // S_FALSE is taken as the answer of a point that has coordinates. An empty point adds no
    // centre and ends as an empty buffer below.
    if (SUCCEEDED(point.QueryFrom(geometry)) && geometry->get_IsEmpty(&isEmpty) == S_FALSE) {
      WKSPoint p{};
      point->QueryCoords(&p.X, &p.Y);
      centres.push_back(p);
    }
  } else {
    ComPtr<IPointCollection> points;
    LONG n = 0;
    if (FAILED(points.QueryFrom(geometry)) || FAILED(points->get_PointCount(&n)) || n < 0)
      return Error(E_INVALIDARG, c_msgFailed, 0, iid);
    centres.resize(static_cast<size_t>(n));
    if (n > 0 && FAILED(points->QueryWKSPoints(0, n, centres.data()))) return Error(E_FAIL, c_msgFailed, 0, iid);
  }
  // A circle of no positive radius is empty.
  if (centres.empty() || !(d > 0)) return S_OK;
  const GeoBufferPlan plan = g_GeoBufferPlan(m_azimuthal->SemiMajorAxis(), m_azimuthal->Flattening(), d);
  std::vector<std::vector<WKSPoint>> rings;
  // Past the maximum on an earth-like spheroid every point's buffer is the whole horizon.
  if (plan.wholeHorizon) return HorizonPolygon(sr, out);
  {
    // The template is made from the distance alone and kept across points and items, so a run with
    // one distance builds it once. A failed build clears it, so that the empty test forces a new
    // build next time.
    if (m_template.empty() || m_templateDistance != plan.distance) {
      if (HRESULT hr = g_GeoBufferTemplate(plan.distance, m_template); FAILED(hr)) {
        m_template.clear();
        return Error(hr, c_msgFailed, 0, iid);
      }
      m_templateDistance = plan.distance;
    }
    // Without projection densification the geodesic direct problem places the template's
    // vertices, which are exactly the azimuthal system's.
    const double densification = GetGlobals()->projectionDensification;
    const bool direct = !(densification > 0);
    const double a = m_azimuthal->SemiMajorAxis(), f = m_azimuthal->Flattening();
    // e2 is the squared eccentricity, which follows from the flattening: f = 1/298.257 gives about
    // 0.00669. perUnit turns the centres' coordinates into the radians that the geodesic call
    // takes.
    const double e2 = f * (2 - f), perUnit = m_azimuthal->RadiansPerUnit();
    // The poles each circle holds: those nearer its centre than the distance.
    std::vector<std::pair<bool, bool>> holds;
    bool anyPole = false;
    for (const WKSPoint& c : centres) {
      // Infinity is the starting value, so a pole whose distance does not get written is not
      // counted as held.
      double north = INFINITY, south = INFINITY;
      qv_geodesic_distance(a, e2, c.X * perUnit, c.Y * perUnit, c.X * perUnit, NumericConstants::Pi / 2, &north,
                           nullptr, nullptr);
      qv_geodesic_distance(a, e2, c.X * perUnit, c.Y * perUnit, c.X * perUnit, -NumericConstants::Pi / 2, &south,
                           nullptr, nullptr);
      // The comparison is strict: a circle that just reaches the pole does not hold it.
      holds.push_back({north < plan.distance, south < plan.distance});
      anyPole = anyPole || holds.back().first || holds.back().second;
    }
    std::vector<std::vector<WKSPoint>> planes(centres.size());
    for (size_t i = 0; i < centres.size(); ++i) {
      rings.emplace_back();
      // The plane form of a ring is requested only when some circle holds a pole, since
      // PoleOutline is its one user here. The poles must therefore be tested before the first
      // circle is placed.
      if (HRESULT hr = m_azimuthal->Place(m_template, centres[i].X, centres[i].Y, direct ? 0 : densification, true,
                                          rings.back(), anyPole ? &planes[i] : nullptr);
          FAILED(hr))
        return Error(hr, c_msgFailed, 0, iid);
    }
    // A circle holding a pole is that pole's cap, one holding both the horizon less a cap; the
    // others are then written within the horizon too.
    if (anyPole) {
      std::vector<ComPtr<IGeometry>> regions;
      for (size_t i = 0; i < centres.size(); ++i) {
        const WKSPoint c = centres[i];
        GeoBufferPlacer place = [&, c](const WKSPoint& p, WKSPoint& g) {
          return m_azimuthal->PlaceOne(p, c.X, c.Y, direct, g);
        };
        const bool both = holds[i].first && holds[i].second;
        ComPtr<IGeometry> region;
        // The geodesic distances have already told whether both poles lie inside, so holdsBoth
        // ignores the ring it is given. force is on so that circles without a pole are also
        // written within the horizon.
        const HRESULT hr = PoleOutline({planes[i]}, {rings[i]}, true, place,
                                       [both](const std::vector<WKSPoint>&) { return both; }, true, sr,
                                       region.Address());
        if (FAILED(hr)) return hr;
        if (hr == S_OK) regions.push_back(region);
      }
      // If a circle came back as S_FALSE, the regions are dropped and the circles are united as
      // they were first placed.
      if (regions.size() == centres.size()) {
        if (regions.size() == 1) {
          *out = regions[0].Detach();
          return S_OK;
        }
        return UnionOf(regions, sr, out);
      }
    }
  }
  return UnitedPolygon(rings, sr, out);
}

// Takes the offsets one by one: make the buffers, unite, explode, then write through out. The IDs
// of inputs without a buffer go to empty, which Run stores after success; with several offsets the
// same ID can occur more than once.
template <class Out>
HRESULT BufferConstruction::RunGeographic(std::vector<Item>& items, ISpatialReference* sr, double factor,
                                          const std::vector<double>& offsets, std::vector<int32_t>& empty,
                                          Out&& out) {
  REFIID iid = IID_IBufferConstruction;
  // The helper and the circle template stay in the object between runs. Prepare fits the helper to
  // the reference of this run, and one that it refuses is reported as an invalid argument.
  if (!m_azimuthal) m_azimuthal = std::make_unique<GeoBufferAzimuthal>();
  if (FAILED(m_azimuthal->Prepare(sr))) return Error(E_INVALIDARG, c_msgFailed, 0, iid);
  const LONG n = static_cast<LONG>(items.size());
  for (size_t k = 0; k < offsets.size(); ++k) {
    if (HRESULT hr = ReportSequence(static_cast<LONG>(k + 1), static_cast<LONG>(offsets.size())); FAILED(hr))
      return hr == VX_E_BUFFER_CANCELLED ? Error(hr, c_msgFailed, 0, iid) : hr;
    // Written once the offset's buffers are all made: a cancel writes nothing of this run.
    std::vector<std::pair<LONG, ComPtr<IGeometry>>> made;
    for (LONG i = 0; i < n; ++i) {
      const Item& item = items[static_cast<size_t>(i)];
      ComPtr<IGeometry> buffer;
      // An item carries the common distance too, so both kinds of construction work here. With
      // distance 2, offset 1 and a unit of 1000 metres, the buffer gets (2 + 1) * 1000 = 3000
      // metres.
      if (HRESULT hr = GeographicBuffer(item.geometry.Get(), sr, (item.distance + offsets[k]) * factor,
                                        buffer.Address());
          FAILED(hr))
        return hr;
      // A null buffer with a success code is an empty result: its ID is noted and the run goes on.
      if (buffer)
        made.emplace_back(item.id, buffer);
      else
        empty.push_back(item.id);
      if (HRESULT hr = ReportStep(i + 1, n); FAILED(hr))
        return hr == VX_E_BUFFER_CANCELLED ? Error(hr, c_msgFailed, 0, iid) : hr;
    }
    if (m_unite && made.size() > 1) {
      // A united buffer comes from several inputs, so it gets ID -1. A lone buffer skips the union
      // and keeps its own ID.
      std::vector<ComPtr<IGeometry>> polygons;
      for (auto& m : made) polygons.push_back(m.second);
      ComPtr<IGeometry> united;
      if (HRESULT hr = UnionOf(polygons, sr, united.Address()); FAILED(hr)) return hr;
      made.assign(1, {-1, united});
    }
    // Exploded as the engine explodes planar buffers: each connected component its own output,
    // with the ID of what it came from.
    if (m_explode) {
      std::vector<std::pair<LONG, ComPtr<IGeometry>>> parts;
      for (auto& m : made) {
        ComPtr<IPolygon4> polygon;
        ComPtr<IGeometryBag> bag;
        ComPtr<IGeometryCollection> components;
        LONG count = 0;
        // A polygon is split only if its components can be listed and number two or more;
        // otherwise it is passed on whole.
        if (SUCCEEDED(polygon.QueryFrom(m.second.Get())) &&
            SUCCEEDED(polygon->get_ConnectedComponentBag(bag.Address())) && bag &&
            SUCCEEDED(components.QueryFrom(bag.Get())) && SUCCEEDED(components->get_GeometryCount(&count)) &&
            count > 1) {
          for (LONG c = 0; c < count; ++c) {
            ComPtr<IGeometry> component;
            if (HRESULT hr = components->get_Geometry(c, component.Address()); FAILED(hr) || !component)
              return Error(FAILED(hr) ? hr : E_FAIL, c_msgFailed, 0, iid);
            component->putref_SpatialReference(sr);
            parts.emplace_back(m.first, component);
          }
        } else {
          parts.push_back(m);
        }
      }
      made.swap(parts);
    }
    // Each offset is written before the next one starts, so a failure in a later offset leaves the
    // outputs of the earlier ones in place.
    for (auto& m : made)
      if (HRESULT hr = out(m.first, m.second.Get()); FAILED(hr)) return hr;
  }
  return S_OK;
}

// The shared body of the constructions over several inputs. distance is the common distance, or
// NaN to take each item's own, so callers must refuse NaN as a real distance. out receives each
// finished polygon with its ID, or -1 for one without a single source. items may be reordered or
// replaced by copies.
template <class Out>
HRESULT BufferConstruction::Run(std::vector<Item>& items, double distance, Out&& out) {
  using namespace EngineRun;
  REFIID iid = IID_IBufferConstruction;
  // Fresh empty IDs for every construction; the array's class may not be there yet.
  m_emptyIds = ComPtr<ILongArray>();
  // Failing to create the array is not an error; the run goes on without recording empty IDs.
  ComPtr<ILongArray> emptyIds;
  if (FAILED(emptyIds.CreateInstance(CLSID_LongArray))) emptyIds = ComPtr<ILongArray>();
  m_emptyIds = emptyIds;
  // The code below reads items[0], so an empty list must stop here.
  if (items.empty()) return S_OK;

  // Staged through temporary files when more than one run reads the inputs or when a progress
  // object watches inputs buffered one at a time: the runs then read copies, whatever the
  // client does to its geometries meanwhile.
  {
    LONG offsetCount = 0;
    if (m_offsets) m_offsets->get_Count(&offsetCount);
    // The dimension of the first input stands for the whole set in this decision.
    kovaGeometryDimension dimension = kovaGeometry0Dimension;
    items[0].geometry->get_Dimension(&dimension);
    if (offsetCount > 1 || (m_progress && !CallsEngine(dimension))) {
      if (HRESULT hr = Stage(items); FAILED(hr)) return hr;
    } else {
      // Inputs in another reference than the first's are read as projected copies, as staging
      // reads them back; the client's geometries stay as they are.
      ComPtr<ISpatialReference> first;
      items[0].geometry->get_SpatialReference(first.Address());
      for (size_t i = 1; first && i < items.size(); ++i) {
        ComPtr<ISpatialReference> own;
        items[i].geometry->get_SpatialReference(own.Address());
        // Compared as objects, so an equal reference held in another object still leads to a copy
        // and a projection.
        if (!own || own.Get() == first.Get()) continue;
        ComPtr<IClone> source, copy;
        ComPtr<IGeometry> projected;
        HRESULT hr = source.QueryFrom(items[i].geometry.Get());
        // Project changes the object it is called on, so the clone is what keeps the client's
        // geometry as it was.
        if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
        if (SUCCEEDED(hr)) hr = projected.QueryFrom(copy.Get());
        if (FAILED(hr)) return Error(hr, c_msgFailed, 0, iid);
        projected->Project(first.Get());
        items[i].geometry = projected;
      }
    }
  }

  // One run grid for all the inputs: the first input's spatial reference.
  std::vector<IGeometry*> geometries;
  WKSEnvelope extent = WKS::EmptyEnvelope();
  // Gathered after staging or projecting, so that the boxes are taken from the same geometries the
  // engine will read.
  for (const Item& item : items) {
    geometries.push_back(item.geometry.Get());
    extent = WKS::Union(extent, PairDispatch::BoxOf(item.geometry.Get()));
  }
  ComPtr<ISpatialReference> sr;
  items[0].geometry->get_SpatialReference(sr.Address());

  std::vector<double> offsets;
  LONG offsetCount = 0;
  if (m_offsets && SUCCEEDED(m_offsets->get_Count(&offsetCount)))
    for (LONG k = 0; k < offsetCount; ++k) {
      double o = 0;
      if (SUCCEEDED(m_offsets->get_Element(k, &o))) offsets.push_back(o);
    }
  // Without offsets there is one run at the plain distance.
  if (offsets.empty()) offsets.push_back(0);

  // Distances in the unit asked for, converted to the reference's; a linear unit on a
  // geographic system gives metres on the spheroid.
  double unitFactor = 1.0;
  ComPtr<IProjectedCoordinateSystem> projected;
  ComPtr<IAngularUnit> angular;
  ComPtr<ILinearUnit> linear;
  const bool angularUnit = m_unit && SUCCEEDED(angular.QueryFrom(m_unit.Get()));
  const bool linearUnit = m_unit && SUCCEEDED(linear.QueryFrom(m_unit.Get()));
  if (m_unit && sr && SUCCEEDED(projected.QueryFrom(sr.Get()))) {
    if (angularUnit) return Error(VX_E_BUFFER_ANGULAR_UNIT, c_msgFailed, 0, iid);
    ComPtr<ILinearUnit> own;
    double mine = 1, theirs = 1;
    if (SUCCEEDED(projected->get_CoordinateUnit(own.Address())) && own) own->get_ConversionFactor(&theirs);
    m_unit->get_ConversionFactor(&mine);
    // A unit of 1000 metres on a reference in metres gives 1000 / 1 = 1000, so a distance of 5
    // becomes 5000. If either factor is not positive, the distances are used unscaled.
    if (mine > 0 && theirs > 0) unitFactor = mine / theirs;
  } else if (IsGeographic(sr.Get()) && (linearUnit || angularUnit)) {
    double mine = 1;
    m_unit->get_ConversionFactor(&mine);
    if (linearUnit) {
      std::vector<int32_t> empty;
      // The geographic route takes the unit's factor itself and not a ratio, because it measures
      // on the spheroid and not in the reference's degrees. It also replaces the rest of this
      // method, run grid and engine call included.
      HRESULT hr = RunGeographic(items, sr.Get(), mine > 0 ? mine : 1.0, offsets, empty, out);
      if (SUCCEEDED(hr) && m_emptyIds)
        for (int32_t id : empty) m_emptyIds->Add(id);
      return hr;
    }
    ComPtr<IGeographicCoordinateSystem> geographic;
    ComPtr<IAngularUnit> own;
    double theirs = 1;
    if (SUCCEEDED(geographic.QueryFrom(sr.Get())) && SUCCEEDED(geographic->get_CoordinateUnit(own.Address())) &&
        own)
      own->get_ConversionFactor(&theirs);
    // An angular unit stays on the planar route, with distances in the reference's own angle: 30
    // minutes on a system in degrees become 30 / 60 = 0.5.
    if (mine > 0 && theirs > 0) unitFactor = mine / theirs;
  }
  EngineRunGrid run = g_EngineRunGrid(geometries.data(), static_cast<LONG>(geometries.size()), extent);
  std::vector<EngineInput> inputs(items.size());
  std::vector<int32_t> kinds(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (HRESULT hr = g_ReadBufferInput(this, items[i].geometry.Get(), run, iid, inputs[i], kinds[i]); FAILED(hr))
      return hr;
  }
  std::vector<const EngineInput*> read;
  for (const EngineInput& in : inputs) read.push_back(&in);
  // The lattice is settled from the whole set of inputs, so it has to wait until the last one is
  // read.
  g_EngineRunLattice(run, read.data(), read.size());
  void* context = EngineContext();
  if (!context) return Error(E_OUTOFMEMORY, c_msgFailed, 0, iid);

  // Feature i stands for items[i]. The engine names a shape's source by this index, and the loop
  // over the shapes turns it back into the ID.
  std::vector<QN_BufferFeature> features(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    features[i] = {inputs[i].View(), items[i].distance * unitFactor, items[i].id, kinds[i]};
  std::vector<int32_t> empty;
  for (size_t k = 0; k < offsets.size(); ++k) {
    const double offset = offsets[k];
    // Each distance offset is one sequence of the construction, one step per feature.
    if (HRESULT hr = ReportSequence(static_cast<LONG>(k + 1), static_cast<LONG>(offsets.size())); FAILED(hr))
      return hr == VX_E_BUFFER_CANCELLED ? Error(hr, c_msgFailed, 0, iid) : hr;
    QN_BufferOptions options;
    // Per-geometry distances (NaN) take each feature's own, the offset added.
    const double D = (offset + distance) * unitFactor;
    // D is NaN when the items have their own distances. Those are then worked out afresh from the
    // item for each offset and do not add up: an own distance of 5 with offsets 1 and 2 gives 6
    // and then 7.
    options.distance = D;
    if (std::isnan(distance))
      for (size_t i = 0; i < items.size(); ++i) features[i].distance = (items[i].distance + offset) * unitFactor;
    // The deviation is scaled like the distances. Individual distances have no common value to
    // offer, so 0 is passed in its place.
    options.deviation = g_BufferDeviation(m_deviation * unitFactor, run.xyTolerance, std::isnan(D) ? 0 : D);
    options.side = m_side == kovaBufferSideRight  ? QN_BUFFER_SIDE_RIGHT
                   : m_side == kovaBufferSideLeft ? QN_BUFFER_SIDE_LEFT
                                                  : QN_BUFFER_BOTH_SIDES;
    options.end = m_end == kovaBufferEndFlat ? QN_BUFFER_END_FLAT : QN_BUFFER_END_ROUND;
    options.unite = m_unite ? QN_BUFFER_UNION : QN_BUFFER_NO_UNION;
    options.explode = m_explode ? QN_BUFFER_EXPLODE : QN_BUFFER_WHOLE;
    options.outside = m_outsideOnly ? QN_BUFFER_OUTSIDE_ONLY : QN_BUFFER_FULL_AREA;
    // The engine's callback reaches ReportStep on this object through user.
    options.progress = &ProgressOf;
    options.user = this;
    std::vector<QN_BufferShape> shapes;
    std::vector<int32_t> emptyHere;
    const QN_Status status = QN_Buffer_Mixed(context, run.grid, features.data(), static_cast<int32_t>(features.size()),
                                             options, &shapes, &emptyHere);
    if (status.code != 0) {
      // The code is an HRESULT that ProgressOf packed. A cancel gets error information here, while
      // a callback's own failure is returned as it came.
      if (status.category == -1) {
        const HRESULT hr = static_cast<HRESULT>(status.code);
        return hr == VX_E_BUFFER_CANCELLED ? Error(hr, c_msgFailed, 0, iid) : hr;
      }
      return StatusFailure(this, status, iid);
    }
    for (int32_t id : emptyHere) empty.push_back(id);
    for (const QN_BufferShape& shape : shapes) {
      const QN_BufferShape* one[] = {&shape};
      ComPtr<IGeometry> polygon;
      if (HRESULT hr = g_BufferPolygon(this, one, 1, m_curves, sr.Get(), iid, polygon.Address()); FAILED(hr))
        return hr;
      // A shape without a source feature has a negative index and is written with ID -1.
      const LONG id = shape.feature >= 0 ? items[static_cast<size_t>(shape.feature)].id : -1;
      if (HRESULT hr = out(id, polygon.Get()); FAILED(hr)) return hr;
    }
  }
  // The IDs are added once all offsets have succeeded, so a failed run leaves the new array empty.
  if (m_emptyIds)
    for (int32_t id : empty) m_emptyIds->Add(id);
  return S_OK;
}

// Buffers each input by one distance. The enumerator is read to its end before any output is
// added, so a failing read leaves outputs untouched. IDs count from 0 in reading order.
HRESULT BufferConstruction::ConstructBuffers(IEnumGeometry* inputs, double distance, IGeometryCollection* outputs) {
  if (!inputs || !outputs) return E_POINTER;
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  // Tested before BusyScope and RunDepth are set up; after them the call would refuse itself.
  if (t_bufferRunDepth > 0) return Error(VX_E_BUFFER_BUSY, c_msgBusy, 0, IID_IBufferConstruction);
  // NaN tells Run to use individual distances, so it must not come in as the common one. Zero and
  // negative distances pass, unlike in Buffer.
  if (std::isnan(distance)) return Error(VX_E_BUFFER_DISTANCE, c_msgDistance, 0, IID_IBufferConstruction);
  BusyScope busy(m_busy);
  RunDepth depth;
  return vxGuard(this, IID_IBufferConstruction, [&]() -> HRESULT {
    std::vector<Item> items;
    inputs->Reset();
    for (LONG id = 0;; ++id) {
      ComPtr<IGeometry> g;
      const HRESULT hr = inputs->Next(g.Address());
      if (FAILED(hr)) return hr;
      if (hr != S_OK || !g) break;
      items.push_back({id, g, distance});
    }
    // An output bag takes the inputs' spatial reference, which its members then keep.
    ComPtr<IGeometryBag> bag;
    if (!items.empty() && SUCCEEDED(bag.QueryFrom(outputs))) {
      ComPtr<ISpatialReference> sr;
      ComPtr<IGeometry> bagGeometry;
      items[0].geometry->get_SpatialReference(sr.Address());
      if (SUCCEEDED(bagGeometry.QueryFrom(outputs))) bagGeometry->putref_SpatialReference(sr.Get());
    }
    return Run(items, distance, [&](LONG, IGeometry* g) { return outputs->AddGeometry(g, nullptr, nullptr); });
  });
}

// Reads the source to its end, then buffers and writes, so reads and writes do not alternate. The
// IDs that the source gave come back in WriteNext, with -1 for an output that has no single
// source.
HRESULT BufferConstruction::ConstructBuffersByDistances(IGeometricBufferSourceSink* sourceSink) {
  if (!sourceSink) return E_POINTER;
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  if (t_bufferRunDepth > 0) return Error(VX_E_BUFFER_BUSY, c_msgBusy, 0, IID_IBufferConstruction);
  BusyScope busy(m_busy);
  RunDepth depth;
  return vxGuard(this, IID_IBufferConstruction, [&]() -> HRESULT {
    std::vector<Item> items;
    for (;;) {
      LONG id = 0;
      double d = NAN;
      ComPtr<IGeometry> g;
      const HRESULT hr = sourceSink->ReadNext(&id, g.Address(), &d);
      if (FAILED(hr)) return hr;
      if (hr != S_OK || !g) break;
      // One NaN among the distances refuses the whole call before anything is written.
      if (std::isnan(d)) return Error(VX_E_BUFFER_DISTANCE, c_msgDistance, 0, IID_IBufferConstruction);
      items.push_back({id, g, d});
    }
    // NAN is the sign for Run to use each item's own distance.
    return Run(items, NAN, [&](LONG id, IGeometry* g) { return sourceSink->WriteNext(id, g); });
  });
}

// Turns two parallel collections into the source and sink form: the object acts as its own source
// and sink, with ReadNext and WriteNext working on the members set here.
HRESULT BufferConstruction::ConstructBuffersByDistances2(IEnumGeometry* inputs, IDoubleArray* distances,
                                                          IGeometryCollection* outputs) {
  if (!inputs || !distances || !outputs) return E_POINTER;
  // Needed here as well as in the method called below: a re-entrant call would otherwise overwrite
  // the members that the running construction reads from.
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  m_source = ComPtr<IEnumGeometry>(inputs);
  m_distances = ComPtr<IDoubleArray>(distances);
  m_sink = ComPtr<IGeometryCollection>(outputs);
  m_readIndex = 0;
  inputs->Reset();
  const HRESULT hr = ConstructBuffersByDistances(static_cast<IGeometricBufferSourceSink*>(this));
  // Dropped after success and failure alike, so that the object keeps no hold on the client's
  // collections.
  m_source = ComPtr<IEnumGeometry>();
  m_distances = ComPtr<IDoubleArray>();
  m_sink = ComPtr<IGeometryCollection>();
  return hr;
}

// Buffers one geometry without going through Run, so the distance offsets, the staging and the
// empty ID array play no part. *result is null on the refusals made before the engine is called.
HRESULT BufferConstruction::Buffer(IGeometry* geometry, double distance, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!geometry) return E_POINTER;
  if (HRESULT hr = CheckIdle(); FAILED(hr)) return hr;
  if (t_bufferRunDepth > 0) return Error(VX_E_BUFFER_BUSY, c_msgBusy, 0, IID_IBufferConstruction);
  // Zero is refused here, although ConstructBuffers accepts it; a negative distance passes.
  if (std::isnan(distance) || distance == 0)
    return Error(VX_E_BUFFER_DISTANCE, c_msgDistance, 0, IID_IBufferConstruction);
  BusyScope busy(m_busy);
  RunDepth depth;
  return vxGuard(this, IID_IBufferConstruction, [&]() -> HRESULT {
    // In the geometry's own units, whatever its system (the unit property does not apply). The
    // defaults, whatever the properties: both sides, round ends, no union; the outline
    // densified within 500 tolerances.
    EngineBufferSettings settings;
    settings.arcs = false;
    settings.capByDistance = false;
    return g_EngineBuffers(this, geometry, 1, &distance, settings, IID_IBufferConstruction, result);
  });
}

}  // namespace KOVA
