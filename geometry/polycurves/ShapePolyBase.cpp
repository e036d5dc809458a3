// The shape representation's data: construction, copies, the block, the simple queries, the
// flyweight segments and the curve records decoded once into values.
#include "geometry/polycurves/ShapePolyBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "geometry/core/Envelope.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "vexa/segments.h"

namespace KOVA {

// A new shape has zero counts, null arrays and no block of its own. The ranges need setting here
// because the class gives those arrays no initial value; NaN marks them as holding no value.
ShapePolyBase::ShapePolyBase(IUnknown* outer, uint32_t typeWord) : PolycurveRepresentation(outer), m_typeWord(typeWord) {
  m_mRange[0] = m_mRange[1] = c_WKSNaN;
  m_zRange[0] = m_zRange[1] = c_WKSNaN;
  WKS::SetEmpty(m_envelope);
}

// The counts and curve bytes are copied in the initializer list because BasicAssign sizes and lays
// out the new block from this object's members, not from the source's. The curve cursor,
// flyweights and decoded curve values are not copied and start empty.
ShapePolyBase::ShapePolyBase(IUnknown* outer, const ShapePolyBase& source)
    : PolycurveRepresentation(outer),
      m_typeWord(source.m_typeWord),
      m_pointCount(source.m_pointCount),
      m_partCount(source.m_partCount),
      m_curveCount(source.m_curveCount),
      m_curveBytes(source.m_curveBytes),
      m_envelope(source.m_envelope),
      m_spatialReference(source.m_spatialReference),
      m_knownSimple(source.m_knownSimple) {
  m_mRange[0] = source.m_mRange[0];
  m_mRange[1] = source.m_mRange[1];
  m_zRange[0] = source.m_zRange[0];
  m_zRange[1] = source.m_zRange[1];
  if (m_spatialReference) m_spatialReference->AddRef();
  // m_memory is still null here, so BasicAssign finds no old block and its final free does
  // nothing.
  m_ownsMemory = true;
  if (FAILED(BasicAssign(source))) throw std::bad_alloc();
}

ShapePolyBase::~ShapePolyBase() {
  // An attached buffer belongs to the caller and is left alone. An owned block must come from the
  // malloc family, as the calloc in BasicAssign does.
  if (m_ownsMemory) std::free(m_memory);
  if (m_spatialReference) m_spatialReference->Release();
  DropFlyweights();
}

const wchar_t* ShapePolyBase::GetHelpFile() { return c_vexaHelpFile; }

void ShapePolyBase::DropFlyweights() {
  if (!m_flyweights) return;
  // Last made, first dropped.
  if (m_flyweights->line) static_cast<ISegment*>(m_flyweights->line)->Release();
  // The null checks matter when UpdateFlyweights stopped part way, since the kinds not yet made
  // are still null.
  if (m_flyweights->bezier) static_cast<ISegment*>(m_flyweights->bezier)->Release();
  if (m_flyweights->ellipticArc) static_cast<ISegment*>(m_flyweights->ellipticArc)->Release();
  if (m_flyweights->arc) static_cast<ISegment*>(m_flyweights->arc)->Release();
  delete m_flyweights;
  m_flyweights = nullptr;
}

// Makes all four segments or none; a later call returns at once while the set exists.
void ShapePolyBase::UpdateFlyweights() {
  if (m_flyweights) return;
  auto* f = new ShapeFlyweights;
  try {
    f->arc = FlyweightOuter::Make<Arc>();
    f->ellipticArc = FlyweightOuter::Make<EllipticArc>();
    f->bezier = FlyweightOuter::Make<BezierCurve>();
    f->line = FlyweightOuter::Make<Line>();
  } catch (...) {
    // The partial set is stored first so that DropFlyweights can release it. If the Bezier fails,
    // for example, the two arcs are released, the other two pointers are null, and m_flyweights
    // ends up null again, so the next call starts afresh.
    m_flyweights = f;
    DropFlyweights();
    throw;
  }
  m_flyweights = f;
  // putref_SpatialReference reaches only flyweights that already exist, so a set made later has to
  // pick up the held reference here.
  if (m_spatialReference) {
    static_cast<ISegment*>(f->arc)->putref_SpatialReference(m_spatialReference);
    static_cast<ISegment*>(f->ellipticArc)->putref_SpatialReference(m_spatialReference);
    static_cast<ISegment*>(f->bezier)->putref_SpatialReference(m_spatialReference);
    static_cast<ISegment*>(f->line)->putref_SpatialReference(m_spatialReference);
  }
}

// Each record is read as the segment the edit representation would make of it reads it: by
// the one curve-record reader, under the tolerance the parts are built under.
void ShapePolyBase::UpdateCurveValues() {
  // The flag is kept apart from the vector because an empty vector is also a valid result, for a
  // shape without curves. If decoding throws, the flag stays false and the next call clears the
  // vector and decodes again.
  if (m_curveValuesValid) return;
  m_curveValues.clear();
  if (m_curveCount > 0 && m_curves && m_curveBytes > 0) {
    ToleranceScope scope(m_spatialReference, false, 0);
    PolyCore::DecodeShapeCurves(m_points, m_pointCount, m_curves, static_cast<size_t>(m_curveBytes), m_curveCount,
                                m_curveValues);
  }
  m_curveValuesValid = true;
}

// The view also gets a pointer into m_curveValues, which Inval clears. A view is therefore spent
// after any Inval, even one that leaves the points as they were, such as a change of spatial
// reference.
void ShapePolyBase::BuildView(PolyCore::ShapeView& view) {
  UpdateCurveValues();
  PolyCore::ShapeArrays a;
  a.partCount = m_partCount;
  a.pointCount = m_pointCount;
  a.partStarts = m_partStarts;
  a.points = m_points;
  a.zs = m_zs;
  a.ms = m_ms;
  a.ids = m_ids;
  a.curves = m_curveValues.data();
  a.curveCount = m_curveValues.size();
  a.rings = IsPolygonKind();
  view.Build(a);
}

// Sums the blocks of the layout in 64 bits, where 32-bit counts cannot overflow. One part and five
// points with Zs give 4 + 80 + (16 + 40) = 140 bytes, and 144 with the lead for the odd part
// count. On false, size is not written.
bool ShapePolyBase::BlockSize(int32_t partCount, int32_t pointCount, bool zs, bool ms, bool curves,
                              int32_t curveBytes, bool ids, size_t& size) {
  if (partCount < 0 || pointCount < 0 || curveBytes < 0) return false;
  uint64_t n = static_cast<uint64_t>(pointCount);
  uint64_t bytes = 4ull * static_cast<uint64_t>(partCount) + 16ull * n;
  if (zs) bytes += 16 + 8 * n;
  if (ms) bytes += 16 + 8 * n;
  if (curves) bytes += 4 + static_cast<uint64_t>(curveBytes);
  if (ids) bytes += 4 * n;
  if (bytes > static_cast<uint64_t>(INT32_MAX)) return false;  // a shape buffer's sizes are 32-bit
  // Added after the limit check because the lead belongs to the block in memory and is not part of
  // the shape buffer's own size.
  if (partCount & 1) bytes += 4;  // the lead that aligns the doubles (LeadPad)
  size = static_cast<size_t>(bytes);
  return true;
}

size_t ShapePolyBase::LeadPad(const BYTE* block, int32_t partCount) {
  const uintptr_t points = reinterpret_cast<uintptr_t>(block) + 4u * static_cast<uint32_t>(partCount);
  // With the block on an 8-byte boundary, one part puts the points at offset 4, so the lead is 4;
  // two parts put them at offset 8, so it is 0. The outer remainder turns a full 8 into 0.
  return (alignof(double) - points % alignof(double)) % alignof(double);
}

// The counts and m_curveBytes must be final, and the block sized by BlockSize with the same flags.
// It overwrites m_memory without freeing, so a caller that owns the old block must keep its
// pointer first.
void ShapePolyBase::PointInto(BYTE* block, bool zs, bool ms, bool curves, bool ids) {
  BYTE* p = block + LeadPad(block, m_partCount);
  m_memory = block;
  m_partStarts = reinterpret_cast<int32_t*>(p);
  p += 4 * static_cast<size_t>(m_partCount);
  m_points = reinterpret_cast<WKSPoint*>(p);
  p += 16 * static_cast<size_t>(m_pointCount);
  m_zs = nullptr;
  if (zs) {
    // The minimum and maximum stand just before the values, so m_zs - 2 addresses them; the Ms
    // follow the same pattern, and the curve count word lies at m_curves - 4.
    m_zs = reinterpret_cast<double*>(p + 16);
    p += 16 + 8 * static_cast<size_t>(m_pointCount);
  }
  m_ms = nullptr;
  if (ms) {
    m_ms = reinterpret_cast<double*>(p + 16);
    p += 16 + 8 * static_cast<size_t>(m_pointCount);
  }
  m_curves = nullptr;
  if (curves) {
    m_curves = p + 4;
    p += 4 + static_cast<size_t>(m_curveBytes);
  }
  m_ids = ids ? reinterpret_cast<int32_t*>(p) : nullptr;
}

// Array by array, so that the copy takes the canonical layout whatever the source's block
// holds between its arrays.
HRESULT ShapePolyBase::BasicAssign(const ShapePolyBase& source) {
  // This object's counts and curve bytes must already match the source's, since they set the
  // length of every copy below. Up to the allocation nothing but the flyweights changes, so a
  // failure keeps the old block and its arrays.
  DropFlyweights();
  const bool zs = source.m_zs != nullptr, ms = source.m_ms != nullptr, ids = source.m_ids != nullptr;
  const bool curves = source.m_curves != nullptr || m_curveCount != 0;
  size_t size = 0;
  if (!BlockSize(m_partCount, m_pointCount, zs, ms, curves, m_curveBytes, ids, size)) return E_OUTOFMEMORY;
  // Zeroed memory gives defined content to any array the source lacks. An empty shape has size 0
  // and asks for one byte, so that a null result can only mean failure.
  BYTE* block = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
  if (!block) return E_OUTOFMEMORY;
  BYTE* old = m_ownsMemory ? m_memory : nullptr;
  const size_t n = static_cast<size_t>(m_pointCount);
  // The source's pointers are read before PointInto, which would overwrite them when the source is
  // this object.
  const int32_t* srcParts = source.m_partStarts;
  const WKSPoint* srcPoints = source.m_points;
  const double* srcZ = source.m_zs;
  const double* srcM = source.m_ms;
  const BYTE* srcCurves = source.m_curves;
  const int32_t* srcIds = source.m_ids;
  const int32_t curveCount = source.m_curveCount;
  // The shared curve cursor points into the block being replaced: it moves with the records.
  const BYTE* cursor = m_curveCursor;
  const BYTE* oldCurves = m_curves;
  PointInto(block, zs, ms, curves, ids);
  // A cursor 60 bytes into the old records ends up 60 bytes into the new ones. It becomes null
  // when either side has no curve block.
  m_curveCursor = cursor && oldCurves && m_curves ? m_curves + (cursor - oldCurves) : nullptr;
  if (srcParts && m_partCount) std::memcpy(m_partStarts, srcParts, 4 * static_cast<size_t>(m_partCount));
  if (srcPoints && n) std::memcpy(m_points, srcPoints, 16 * n);
  if (zs) {
    // The range comes from the cached member, not from the source's block, so the block and
    // m_zRange agree after the copy.
    std::memcpy(m_zs - 2, m_zRange, 16);
    if (n) std::memcpy(m_zs, srcZ, 8 * n);
  }
  if (ms) {
    std::memcpy(m_ms - 2, m_mRange, 16);
    if (n) std::memcpy(m_ms, srcM, 8 * n);
  }
  if (curves) {
    std::memcpy(m_curves - 4, &curveCount, 4);
    if (srcCurves && m_curveBytes) std::memcpy(m_curves, srcCurves, static_cast<size_t>(m_curveBytes));
  }
  if (ids && n) std::memcpy(m_ids, srcIds, 4 * n);
  std::memcpy(m_attributeOffsets, source.m_attributeOffsets, sizeof m_attributeOffsets);
  m_ownsMemory = true;
  std::free(old);  // after the copy: source may be this object
  Inval();
  return S_OK;
}

// The flyweights and the curve cursor are left as they are; only values derived from the content
// go.
void ShapePolyBase::Inval() {
  m_curveValues.clear();
  m_curveValuesValid = false;
}

HRESULT ShapePolyBase::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT ShapePolyBase::putref_SpatialReference(ISpatialReference* sr) {
  // The new reference is taken before the old one is released, because both may be the same object
  // with no other holder.
  if (sr) sr->AddRef();
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = sr;
  Inval();  // curves are read under the reference's tolerance
  if (m_flyweights) {
    static_cast<ISegment*>(m_flyweights->arc)->putref_SpatialReference(sr);
    static_cast<ISegment*>(m_flyweights->ellipticArc)->putref_SpatialReference(sr);
    static_cast<ISegment*>(m_flyweights->bezier)->putref_SpatialReference(sr);
    static_cast<ISegment*>(m_flyweights->line)->putref_SpatialReference(sr);
  }
  return S_OK;
}

HRESULT ShapePolyBase::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  bool is = m_pointCount == 0;
  *empty = is ? VARIANT_TRUE : VARIANT_FALSE;
  // The answer is also in the return code. S_FALSE is a success code, so testing with SUCCEEDED
  // does not tell the two answers apart.
  return is ? S_OK : S_FALSE;
}

// The virtual Inval lets a polygon drop its area too. The spatial reference, type word and
// flyweights stay, but with the arrays null the shape is no longer aware of Z, M or IDs.
HRESULT ShapePolyBase::SetEmpty() {
  Inval();
  if (m_ownsMemory) std::free(m_memory);
  m_memory = nullptr;
  m_points = nullptr;
  m_partStarts = nullptr;
  m_ids = nullptr;
  m_zs = m_ms = nullptr;
  m_curves = nullptr;
  m_curveCursor = nullptr;
  m_pointCount = m_partCount = m_curveCount = m_curveBytes = 0;
  m_ownsMemory = false;
  WKS::SetEmpty(m_envelope);
  return S_OK;
}

HRESULT ShapePolyBase::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  envelope->putref_SpatialReference(m_spatialReference);
  IAttributeAwareness* aware = nullptr;
  if (SUCCEEDED(envelope->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware))) && aware) {
    // Cleared first so that an envelope the caller reuses keeps no Z or M from earlier use. Point
    // IDs are not passed on.
    aware->ClearAttributesAndAwareness();
    LONG mask = (m_zs ? kovaAttrZ : 0) | (m_ms ? kovaAttrM : 0);
    if (mask) aware->put_AttributeAwareness(mask);
    aware->Release();
  }
  // Comes after the reference and awareness are set, so the envelope of an empty shape still
  // carries both.
  if (m_pointCount == 0) return envelope->SetEmpty();
  WKSEnvelope e = m_envelope;
  HRESULT hr = envelope->PutWKSCoords(&e);
  if (FAILED(hr)) return hr;
  if (m_zs) {
    envelope->put_ZMin(m_zRange[0]);
    envelope->put_ZMax(m_zRange[1]);
  }
  if (m_ms) {
    envelope->put_MMin(m_mRange[0]);
    envelope->put_MMax(m_mRange[1]);
  }
  return S_OK;
}

HRESULT ShapePolyBase::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    Envelope* made = new Envelope(static_cast<IUnknown*>(nullptr));
    *envelope = made;
    return QueryEnvelope(made);
  });
}

HRESULT ShapePolyBase::get_IsKnownSimple(VARIANT_BOOL* knownSimple) {
  if (!knownSimple) return E_POINTER;
  // An empty shape counts as simple whatever the flag says.
  bool is = m_knownSimple || m_pointCount == 0;
  *knownSimple = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

HRESULT ShapePolyBase::put_IsKnownSimple(VARIANT_BOOL knownSimple) {
  // Only VARIANT_TRUE, which is -1, sets the flag; a plain 1 is taken as false.
  m_knownSimple = knownSimple == VARIANT_TRUE;
  return S_OK;
}

HRESULT ShapePolyBase::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  *envelope = m_envelope;
  return S_OK;
}

// One closed part is enough to answer false; the shape is open only when no part is closed, which
// includes having no parts. Ends are compared exactly in X and Y, without tolerance or Z, so a
// part of one point counts as closed.
HRESULT ShapePolyBase::get_IsOpen(VARIANT_BOOL* open) {
  if (!open) return E_POINTER;
  for (int32_t i = 0; i < m_partCount; ++i) {
    // A part ends where the next begins, and the last ends at the point count. Starts 0 and 5 with
    // 9 points give points 0 to 4 and 5 to 8.
    int32_t first = 0, next = m_pointCount;
    std::memcpy(&first, m_partStarts + i, 4);
    if (i + 1 < m_partCount) std::memcpy(&next, m_partStarts + i + 1, 4);
    int32_t last = next - 1;
    // Skips empty parts and starts that would lead outside the points; such parts do not affect
    // the answer.
    if (first < 0 || last < first || last >= m_pointCount) continue;
    // The arrays lie at any byte offset of the buffer: read through memcpy.
    WKSPoint a, b;
    std::memcpy(&a, m_points + first, sizeof a);
    std::memcpy(&b, m_points + last, sizeof b);
    if (a.X == b.X && a.Y == b.Y) {
      *open = VARIANT_FALSE;
      return S_FALSE;
    }
  }
  *open = VARIANT_TRUE;
  return S_OK;
}

// Awareness follows from which arrays are present, not from the bits of m_typeWord.
HRESULT ShapePolyBase::get_AttributeAwareness(LONG* awareness) {
  if (!awareness) return E_POINTER;
  *awareness = (m_zs ? kovaAttrZ : 0) | (m_ms ? kovaAttrM : 0) | (m_ids ? kovaAttrPointID : 0);
  return S_OK;
}

// ---- The two kinds ------------------------------------------------------------------------------

ShapePolygon::ShapePolygon(IUnknown* outer) : ShapePolyBase(outer, kovaShapePolygon) {}
// The cached area is not copied; the new polygon starts with it unknown and computes its own.
ShapePolygon::ShapePolygon(IUnknown* outer, const ShapePolygon& source) : ShapePolyBase(outer, source) {}

HRESULT ShapePolygon::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IWin32Shape>(this, iid, out);
  // S_FALSE passes the request on to the base lookup; any other result, success or failure, is
  // final.
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

HRESULT ShapePolygon::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryPolygon;
  return S_OK;
}

HRESULT ShapePolygon::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry2Dimension;
  return S_OK;
}

// The area depends on the points and curves, so it lapses together with the decoded curve values.
void ShapePolygon::Inval() {
  ShapePolyBase::Inval();
  m_areaKnown = false;
}

ShapePolyline::ShapePolyline(IUnknown* outer) : ShapePolyBase(outer, kovaShapePolyline) {}
ShapePolyline::ShapePolyline(IUnknown* outer, const ShapePolyline& source) : ShapePolyBase(outer, source) {}

HRESULT ShapePolyline::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IWin32Shape>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

HRESULT ShapePolyline::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryPolyline;
  return S_OK;
}

HRESULT ShapePolyline::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry1Dimension;
  return S_OK;
}

}  // namespace KOVA
