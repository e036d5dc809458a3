// The multipatch's ring groups (IMultiPatch): the rules on part kinds, rings matched to their
// parts by their first two vertices, and the XY footprint property.
#include "geometry3d/multipatch/MultiPatchRings.h"

#include <cmath>
#include <vector>

#include "framework/Messages.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "vexa/clsid.h"
#include "vexa/path.h"

namespace KOVA::MultiPatchFormat {

// The result doubles as a bit for the caller's mask: a part that is no ring gives 0, so `mask & 0`
// never selects it.
int32_t RingTypeOfKind(int32_t kind) {
  switch (kind) {
    case c_outerRing: return kovaMultiPatchOuterRing;
    case c_innerRing: return kovaMultiPatchInnerRing;
    case c_firstRing: return kovaMultiPatchFirstRing;
    case c_ring: return kovaMultiPatchRing;
    default: return 0;
  }
}

// The inverse of RingTypeOfKind; -1 marks a type that names no ring kind, which PutRingType tests
// for before it touches a descriptor.
int32_t KindOfRingType(int32_t type) {
  switch (type) {
    case kovaMultiPatchOuterRing: return c_outerRing;
    case kovaMultiPatchInnerRing: return c_innerRing;
    case kovaMultiPatchFirstRing: return c_firstRing;
    case kovaMultiPatchRing: return c_ring;
    default: return -1;
  }
}

// Outer and first rings always begin a group, while a plain ring depends on what stands before its
// run. The walk goes back over plain rings: in {first, ring, ring} part 2 reaches the first ring
// and is a follower, in {outer, ring, ring} it reaches the outer ring and begins its own group.
// `part` must be a valid index.
bool BeginsGroup(const std::vector<int32_t>& kinds, int32_t part) {
  const int32_t kind = kinds[static_cast<size_t>(part)];
  if (kind == c_outerRing || kind == c_firstRing) return true;
  if (kind != c_ring) return false;
  for (int32_t k = part - 1; k >= 0; --k) {
    const int32_t before = kinds[static_cast<size_t>(k)];
    if (before == c_firstRing) return false;
    if (before != c_ring) return true;
  }
  return true;
}

// Part numbers, in part order, of the beginning rings whose type bit is in `mask`. Plain rings
// count only ahead of the first outer or first ring: {ring, ring, outer, ring} with the plain ring
// bit gives 0 and 1, not 3.
std::vector<int32_t> ListedBeginningRings(const std::vector<int32_t>& kinds, int32_t mask) {
  std::vector<int32_t> listed;
  bool loose = true;  // no outer or first ring yet
  for (size_t k = 0; k < kinds.size(); ++k) {
    const int32_t kind = kinds[k];
    if (kind == c_outerRing || kind == c_firstRing) {
      // Cleared whether or not the mask selects this ring, so the mask never changes which plain
      // rings count as loose.
      loose = false;
      if (mask & RingTypeOfKind(kind)) listed.push_back(static_cast<int32_t>(k));
    } else if (kind == c_ring && loose && (mask & kovaMultiPatchRing)) {
      listed.push_back(static_cast<int32_t>(k));
    }
  }
  return listed;
}

// Counts the unbroken run of matching followers right after `part`: {outer, inner, inner, outer,
// inner} gives 2 for part 0. A part of another kind ends the run, and a plain or inner ring has no
// followers.
int32_t FollowerCount(const std::vector<int32_t>& kinds, int32_t part) {
  const int32_t kind = kinds[static_cast<size_t>(part)];
  const int32_t follower = kind == c_outerRing ? c_innerRing : kind == c_firstRing ? c_ring : -1;
  if (follower < 0) return 0;
  int32_t n = 0;
  for (size_t k = static_cast<size_t>(part) + 1; k < kinds.size() && kinds[k] == follower; ++k) ++n;
  return n;
}

// Walks back over parts of the same kind until the leader turns up; any other kind in between
// breaks the group, so an inner ring in {first, ring, inner} gives -1. Meant for inner and plain
// rings only: for an outer ring it would look for the outer ring before it, which is why
// FindBeginningRing turns beginning rings away first.
int32_t LeaderOf(const std::vector<int32_t>& kinds, int32_t part) {
  const int32_t follower = kinds[static_cast<size_t>(part)];
  const int32_t leader = follower == c_ring ? c_firstRing : c_outerRing;
  for (int32_t k = part - 1; k >= 0; --k) {
    const int32_t kind = kinds[static_cast<size_t>(k)];
    if (kind == leader) return k;
    if (kind != follower) return -1;
  }
  return -1;
}

}  // namespace KOVA::MultiPatchFormat

namespace KOVA {

namespace {

using namespace MultiPatchFormat;

enum : unsigned short {
  c_msgRingCount = 238,
  c_msgNoBeginningRing = 242,
  c_msgWrongRingRole = 243,
  c_msgRingNotFound = 272,
};

// A snapshot indexed by part number; it must be taken again after a descriptor changes.
std::vector<int32_t> KindsOf(const MultiPatchBuffer& buffer) {
  std::vector<int32_t> kinds(static_cast<size_t>(buffer.Sections().parts));
  for (size_t k = 0; k < kinds.size(); ++k) kinds[k] = KindOf(buffer.DescriptorOf(static_cast<int32_t>(k)));
  return kinds;
}

// NaN never equals itself, so without the second test a vertex with a NaN Z could not be matched
// to its own copy.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

// Matches by coordinates, not object identity, so a copy of a ring finds its part too. Equality is
// exact, without tolerance, and when several parts share the first two vertices the lowest part
// number of the earlier pass wins. Returns -1 for null, for fewer than two points and for no
// match.
LONG MultiPatch::FindRing(IRing* ring) const {
  ComPtr<IPointCollection4> points;
  if (!ring || FAILED(points.QueryFrom(ring))) return -1;
  LONG n = 0;
  if (FAILED(points->get_PointCount(&n)) || n < 2) return -1;
  WKSPointZ first[2];
  if (FAILED(points->QueryWKSPointZs(0, 2, first))) return -1;
  const std::vector<int32_t> kinds = KindsOf(m_buffer);
  // Rings (kind 5) are candidates before outer, inner and first rings.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t k = 0; k < kinds.size(); ++k) {
      const bool candidate = pass == 0 ? kinds[k] == c_ring
                                       : kinds[k] == c_outerRing || kinds[k] == c_innerRing || kinds[k] == c_firstRing;
      if (!candidate) continue;
      const int32_t start = m_buffer.PartStart(static_cast<int32_t>(k));
      // The start of part k + 1 is the end of part k; a shorter part would have its second vertex
      // read from the next one.
      if (m_buffer.PartStart(static_cast<int32_t>(k) + 1) - start < 2) continue;
      bool equal = true;
      for (int i = 0; i < 2 && equal; ++i) {
        const WKSPointZ p = m_buffer.PointZ(start + i);
        equal = Same(p.X, first[i].X) && Same(p.Y, first[i].Y) && Same(p.Z, first[i].Z);
      }
      if (equal) return static_cast<LONG>(k);
    }
  return -1;
}

HRESULT MultiPatch::get_BeginningRingCount(LONG mask, LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(ListedBeginningRings(KindsOf(m_buffer), mask).size());
  return S_OK;
}

// `count` must be exactly what get_BeginningRingCount gives for the same mask. Since a count below
// 1 is refused, an empty list ends in the error as well.
HRESULT MultiPatch::QueryBeginningRings(LONG mask, LONG count, IRing** rings) {
  return vxGuard(this, IID_IMultiPatch, [&]() -> HRESULT {
    if (!rings) return E_POINTER;
    const std::vector<int32_t> listed = ListedBeginningRings(KindsOf(m_buffer), mask);
    if (count < 1 || static_cast<size_t>(count) != listed.size())
      return Error(VX_E_RING_COUNT_OUT_OF_RANGE, c_msgRingCount, 0, IID_IMultiPatch);
    HRESULT hr = MakePartObjects();
    if (FAILED(hr) && hr != E_FAIL) return hr;
    for (size_t i = 0; i < listed.size(); ++i) {
      // Each ring handed out carries its own reference, which the caller releases.
      rings[i] = nullptr;
      m_partObjects[static_cast<size_t>(listed[i])]->QueryInterface(IID_IRing, reinterpret_cast<void**>(&rings[i]));
    }
    return S_OK;
  });
}

// `isBeginning` may be null, `type` may not.
HRESULT MultiPatch::GetRingType(IRing* ring, VARIANT_BOOL* isBeginning, kovaMultiPatchRingType* type) {
  if (!ring || !type) return E_POINTER;
  const LONG part = FindRing(ring);
  if (part < 0) return Error(VX_E_RING_NOT_IN_POLYGON, c_msgRingNotFound, 0, IID_IMultiPatch);
  const std::vector<int32_t> kinds = KindsOf(m_buffer);
  *type = static_cast<kovaMultiPatchRingType>(RingTypeOfKind(kinds[static_cast<size_t>(part)]));
  if (isBeginning) *isBeginning = BeginsGroup(kinds, part) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT MultiPatch::PutRingType(IRing* ring, kovaMultiPatchRingType type) {
  // Keeping the type succeeds before the ring is looked at, even when it is null.
  if (type == kovaMultiPatchKeepRingType) return S_OK;
  if (!ring) return E_POINTER;
  const LONG part = FindRing(ring);
  const int32_t kind = KindOfRingType(type);
  // Unlike GetRingType, an unknown ring is no error here: S_FALSE says that nothing was changed.
  if (part < 0 || kind < 0) return S_FALSE;
  // The kind sits in the low four bits and the rest is carried over: 0x32 set to kind 5 becomes
  // 0x35.
  const int32_t descriptor = m_buffer.DescriptorOf(part);
  // Rings left following no first ring become first rings, as a read of the buffer makes them.
  if (!m_buffer.SetDescriptor(part, (descriptor & ~0xF) | kind) || !m_buffer.RepairRingKinds())
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IMultiPatch);
  // The ring groups changed: what was derived from them goes; the part objects keep no kind.
  std::vector<ComPtr<IPointCollection>> kept = std::move(m_partObjects);
  // The part objects are out of the member during this call and put back after it, so rings
  // already handed out stay the ones the multipatch holds.
  Changed();
  m_partObjects = std::move(kept);
  return S_OK;
}

HRESULT MultiPatch::get_FollowingRingCount(IRing* beginning, LONG* count) {
  if (!beginning || !count) return E_POINTER;
  VARIANT_BOOL begins = VARIANT_FALSE;
  kovaMultiPatchRingType type = kovaMultiPatchRing;
  HRESULT hr = GetRingType(beginning, &begins, &type);
  if (FAILED(hr)) return hr;
  // A plain ring that begins its own group passes this test and counts 0 followers.
  if (!begins) return Error(VX_E_WRONG_RING_ROLE, c_msgWrongRingRole, 0, IID_IMultiPatch);
  *count = FollowerCount(KindsOf(m_buffer), FindRing(beginning));
  return S_OK;
}

HRESULT MultiPatch::QueryFollowingRings(IRing* beginning, LONG count, IRing** rings) {
  return vxGuard(this, IID_IMultiPatch, [&]() -> HRESULT {
    if (!beginning || !rings) return E_POINTER;
    if (count < 1) return Error(VX_E_RING_COUNT_OUT_OF_RANGE, c_msgRingCount, 0, IID_IMultiPatch);
    LONG n = 0;
    HRESULT hr = get_FollowingRingCount(beginning, &n);
    if (FAILED(hr)) return hr;
    // With no followers every count is refused, so callers should ask get_FollowingRingCount first
    // and skip this call on 0.
    if (count != n) return Error(VX_E_RING_COUNT_OUT_OF_RANGE, c_msgRingCount, 0, IID_IMultiPatch);
    const LONG part = FindRing(beginning);
    hr = MakePartObjects();
    if (FAILED(hr) && hr != E_FAIL) return hr;
    for (LONG i = 0; i < n; ++i) {
      rings[i] = nullptr;
      // Followers stand directly behind their beginning ring, so `part + 1 + i` stays within the
      // run FollowerCount measured.
      m_partObjects[static_cast<size_t>(part + 1 + i)]->QueryInterface(IID_IRing, reinterpret_cast<void**>(&rings[i]));
    }
    return S_OK;
  });
}

HRESULT MultiPatch::FindBeginningRing(IRing* ring, IRing** beginning) {
  return vxGuard(this, IID_IMultiPatch, [&]() -> HRESULT {
    if (!ring || !beginning) return E_POINTER;
    *beginning = nullptr;
    VARIANT_BOOL begins = VARIANT_FALSE;
    kovaMultiPatchRingType type = kovaMultiPatchRing;
    HRESULT hr = GetRingType(ring, &begins, &type);
    if (FAILED(hr)) return hr;
    if (begins) return Error(VX_E_WRONG_RING_ROLE, c_msgWrongRingRole, 0, IID_IMultiPatch);
    const LONG leader = LeaderOf(KindsOf(m_buffer), FindRing(ring));
    // Reached by an inner ring with no outer ring at the head of its run.
    if (leader < 0) return Error(VX_E_NO_BEGINNING_RING, c_msgNoBeginningRing, 0, IID_IMultiPatch);
    hr = MakePartObjects();
    if (FAILED(hr) && hr != E_FAIL) return hr;
    ComPtr<IRing> found;
    if (FAILED(found.QueryFrom(m_partObjects[static_cast<size_t>(leader)].Get())))
      return Error(VX_E_NO_BEGINNING_RING, c_msgNoBeginningRing, 0, IID_IMultiPatch);
    *beginning = found.Detach();
    return S_OK;
  });
}

// ---- The XY footprint property ------------------------------------------------------------

HRESULT MultiPatch::get_XYFootprint(IGeometry** footprint) {
  if (!footprint) return E_POINTER;
  *footprint = nullptr;
  return vxGuard(this, IID_IMultiPatch, [&]() -> HRESULT {
    // The rectangle of the envelope, a degenerate side widened so that it keeps an area.
    WKSEnvelope e = m_buffer.Sections().points > 0 ? m_buffer.Envelope() : WKSEnvelope{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
    // A NaN envelope, used when there are no points, fails all these comparisons and passes
    // through unchanged. A single location gets sides of 1e-6; a flat side gets a thousandth of
    // the other, so X 5 to 5 with Y 0 to 200 becomes X 5 to 5.2.
    if (e.XMax == e.XMin && e.YMax == e.YMin) {
      e.XMax = e.XMin + 1e-6;
      e.YMax = e.YMin + 1e-6;
    } else if (e.XMax == e.XMin) {
      e.XMax = e.XMin + (e.YMax - e.YMin) * 0.001;
    } else if (e.YMax == e.YMin) {
      e.YMax = e.YMin + (e.XMax - e.XMin) * 0.001;
    }
    ComPtr<IEnvelope> box;
    // Only supplies an envelope object; its coordinates are overwritten below.
    HRESULT hr = get_Envelope(box.Address());
    if (FAILED(hr)) return hr;
    ComPtr<ISegmentCollection> polygon;
    if (FAILED(hr = polygon.CreateInstance(CLSID_Polygon))) return hr;
    ComPtr<IGeometry> g;
    if (FAILED(hr = g.QueryFrom(polygon.Get()))) return hr;
    g->putref_SpatialReference(m_sr);
    // Without points the rectangle is skipped and the caller gets an empty polygon, not an error.
    if (!std::isnan(e.XMin)) {
      if (FAILED(hr = box->PutCoords(e.XMin, e.YMin, e.XMax, e.YMax))) return hr;
      if (FAILED(hr = polygon->SetRectangle(box.Get()))) return hr;
    }
    ComPtr<IZAware> z;
    if (SUCCEEDED(z.QueryFrom(g.Get()))) z->put_ZAware(VARIANT_FALSE);
    ComPtr<IMAware> m;
    if (SUCCEEDED(m.QueryFrom(g.Get()))) m->put_MAware(VARIANT_FALSE);
    *footprint = g.Detach();
    return S_OK;
  });
}

HRESULT MultiPatch::InvalXYFootprint() {
  m_footprint.Reset();
  return S_OK;
}

HRESULT MultiPatch::putref_XYFootprint(IGeometry* footprint) {
  m_footprint.Reset();
  // A null argument just leaves the held footprint released.
  if (footprint) m_footprint.QueryFrom(footprint);
  return S_OK;
}

}  // namespace KOVA
