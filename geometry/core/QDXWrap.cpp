// The road to the shape library: geometries go over as their shape buffers, on the grid of
// their spatial reference or, without one, on a private 64-bit grid over their extent.
#include "geometry/core/QDXWrap.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <memory>
#include <new>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/clsid.h"
#include "vexa/platform/oleauto.h"

namespace KOVA {

namespace {

// The shape library's grid of a spatial reference, null when it has none.
const _HxCoordRefRecord* GridOf(ISpatialReference* sr) {
  // The integer the reference hands out is read as a pointer to its grid record. It is borrowed:
  // nothing here frees it, and the reference has to be held while it is in use. A successful call
  // that leaves 0 also counts as no grid.
  LONG_PTR impl = 0;
  if (!sr || FAILED(sr->get_PrecisionImpl(&impl))) return nullptr;
  return reinterpret_cast<const _HxCoordRefRecord*>(impl);
}

// An extent grown by margin on every side; an empty geometry's grid lies over the unit
// square, so that its empty record can still be made.
WKSEnvelope Grown(WKSEnvelope e, double margin) {
  // The comparisons are negated so that NaN bounds fail them as well as inverted ones; both take
  // the unit square.
  if (!(e.XMin <= e.XMax) || !(e.YMin <= e.YMax)) return {0.0, 0.0, 1.0, 1.0};
  // A margin that is NaN or infinite is ignored instead of spoiling the bounds. With margin 2, an
  // X range of 0 to 10 becomes -2 to 12.
  if (std::isfinite(margin)) {
    e.XMin -= margin;
    e.YMin -= margin;
    e.XMax += margin;
    e.YMax += margin;
  }
  return e;
}

// Starts from NaN bounds, so a geometry without IGeometry3 still gives a result, which Grown turns
// into the unit square.
WKSEnvelope EnvelopeOf(IGeometry* geometry) {
  WKSEnvelope e{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
  ComPtr<IGeometry3> g3;
  if (SUCCEEDED(g3.QueryFrom(geometry))) g3->QueryWKSEnvelope(&e);
  return e;
}

// A new record on the chosen grid, the private one laid over extent (the geometry's envelope,
// asked only then when null).
int NewRecord(IGeometry* geometry, ISpatialReference* sr, const WKSEnvelope* extent, double margin,
              _HxShapeRecord** shape) {
  // Holds the geometry's own reference until the record is created, because grid may point at data
  // obtained from it.
  ComPtr<ISpatialReference> own;
  const _HxCoordRefRecord* grid = GridOf(sr);
  // The geometry's own reference is asked only when no sr was passed. An sr that has no grid goes
  // straight to the private one.
  if (!grid && !sr && SUCCEEDED(geometry->get_SpatialReference(own.Address()))) grid = GridOf(own.Get());
  if (grid) return HxShapeCreate(grid, shape);
  _HxCoordRefRecord* privateGrid = nullptr;
  int status = HxCoordRefCreate(&privateGrid);
  if (status == HX_OK) status = HxCoordRefSetPrecision(privateGrid, 64);
  // A caller that already knows the extent spares the envelope query here.
  const WKSEnvelope e = Grown(extent ? *extent : EnvelopeOf(geometry), margin);
  if (status == HX_OK) status = HxCoordRefSetXYByEnvelope(privateGrid, e.XMin, e.YMin, e.XMax, e.YMax);
  if (status == HX_OK) status = HxShapeCreate(privateGrid, shape);
  // Reached on success and failure alike, since each step above runs only while status is still
  // HX_OK. The record outlives this handle.
  HxCoordRefFree(privateGrid);
  return status;
}

// A geometry's shape buffer under flags: one size query, one export into buffer (grown when it
// is short).
int ExportInto(IGeometry* geometry, LONG flags, std::vector<BYTE>& buffer, LONG& size) {
  ComPtr<IKOVAShape2> source;
  if (FAILED(source.QueryFrom(geometry))) return HX_SHAPE_E_TYPE;
  size = 0;
  if (FAILED(source->get_KOVAShapeSizeEx2(flags, &size)) || size < 0) return HX_SHAPE_E_BADBUFFER;
  try {
    // The buffer only grows. If a first geometry needs 200 bytes and a second 120, it stays at 200
    // and size alone tells how much is valid. The empty() test gives a zero-sized shape one byte,
    // so data() has storage to point at.
    if (buffer.size() < static_cast<size_t>(size) || buffer.empty())
      buffer.resize(std::max<size_t>(static_cast<size_t>(size), 1));
  } catch (const std::bad_alloc&) {
    return HX_SHAPE_E_MEMORY;
  }
  if (FAILED(source->ExportToKOVAShapeEx2(flags, &size, buffer.data()))) return HX_SHAPE_E_BADBUFFER;
  // The export may rewrite size, so it is checked again before a reader relies on it.
  if (size < 0 || static_cast<size_t>(size) > buffer.size()) return HX_SHAPE_E_BADBUFFER;
  return HX_SHAPE_OK;
}

bool Empty(IGeometry* g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return g->get_IsEmpty(&empty) == S_OK;
}

// The relation string as the shape library's text: its true length, printable ASCII (tabs
// allowed), no zeros, within the cap.
int NarrowRelation(BSTR relation, std::string& text) {
  // A null BSTR is refused here, although COM convention treats it as an empty string.
  if (!relation) return HX_SHAPE_E_RELATION_SYNTAX;
  const UINT length = SysStringLen(relation);
  if (length > static_cast<UINT>(HX_RELATION_TEXT_CAP)) return HX_SHAPE_E_RELATION_LENGTH;
  text.clear();
  for (UINT i = 0; i < length; ++i) {
    const wchar_t c = relation[i];
    // An embedded zero falls below 0x20 and is refused. Otherwise the later c_str() call would
    // pass on a text that ends early, and only part of the relation would be compiled.
    if (c != L'\t' && (c < 0x20 || c > 0x7E)) return HX_SHAPE_E_RELATION_SYNTAX;
    text.push_back(static_cast<char>(c));
  }
  return HX_SHAPE_OK;
}

// Lets unique_ptr free a record on every return path; a null pointer never reaches the deleter.
struct RecordDeleter {
  void operator()(_HxShapeRecord* r) const { HxShapeFree(r); }
};
using Record = std::unique_ptr<_HxShapeRecord, RecordDeleter>;

}  // namespace

int g_ExportOBToQDX(IGeometry* geometry, LONG flags, _HxShapeRecord** shape, ISpatialReference* sr, double margin) {
  if (!shape) return HX_SHAPE_E_NULL;
  *shape = nullptr;
  if (!geometry) return HX_SHAPE_E_NULL;
  // From here on *shape may be set while a later step still fails. The record is left in place
  // then, not freed here.
  const int status = NewRecord(geometry, sr, nullptr, margin, shape);
  if (status != HX_SHAPE_OK) return status;

  ComPtr<IKOVAShape2> source;
  if (FAILED(source.QueryFrom(geometry))) return HX_SHAPE_E_TYPE;
  LONG size = 0;
  if (FAILED(source->get_KOVAShapeSizeEx2(flags, &size)) || size < 0) return HX_SHAPE_E_BADBUFFER;
  // At least one byte is allocated, and the nothrow form turns a lack of memory into a status
  // instead of an exception.
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size > 0 ? static_cast<size_t>(size) : 1]);
  if (!buffer) return HX_SHAPE_E_MEMORY;
  if (FAILED(source->ExportToKOVAShapeEx2(flags, &size, buffer.get()))) return HX_SHAPE_E_BADBUFFER;
  int32_t read = 0;
  return HxShapeFromBinary(buffer.get(), size, &read, *shape);
}

// For a caller that already holds the exported bytes: it skips the size query and the export and
// goes from the new record straight to the read. The extent matters only if the geometry's
// reference supplies no grid.
int g_RecordOfShapeBuffer(IGeometry* geometry, const BYTE* buffer, LONG size, const WKSEnvelope& extent,
                          _HxShapeRecord** shape) {
  if (!shape) return HX_SHAPE_E_NULL;
  *shape = nullptr;
  if (!geometry || !buffer) return HX_SHAPE_E_NULL;
  const int status = NewRecord(geometry, nullptr, &extent, 0.0, shape);
  if (status != HX_SHAPE_OK) return status;
  int32_t read = 0;
  return HxShapeFromBinary(buffer, size, &read, *shape);
}

int g_ExportOBToQDX(IGeometry* a, IGeometry* b, LONG flags, ISpatialReference* sr, _HxShapeRecord** shapeA,
                    _HxShapeRecord** shapeB) {
  if (!shapeA || !shapeB) return HX_SHAPE_E_NULL;
  *shapeA = *shapeB = nullptr;
  if (!a || !b) return HX_SHAPE_E_NULL;
  // Both records stay with these local owners until both buffers have been read. Only the two
  // releases at the end hand them over, so any earlier return frees whatever was made.
  Record ra, rb;
  {
    const _HxCoordRefRecord* grid = GridOf(sr);
    _HxCoordRefRecord* privateGrid = nullptr;
    int status = HX_OK;
    if (!grid) {
      // The union of both envelopes, without margin; an empty pair lies over the unit square.
      WKSEnvelope e = WKS::Union(EnvelopeOf(a), EnvelopeOf(b));
      e = Grown(e, 0.0);
      status = HxCoordRefCreate(&privateGrid);
      if (status == HX_OK) status = HxCoordRefSetPrecision(privateGrid, 64);
      if (status == HX_OK) status = HxCoordRefSetXYByEnvelope(privateGrid, e.XMin, e.YMin, e.XMax, e.YMax);
      grid = privateGrid;
    }
    _HxShapeRecord* made = nullptr;
    // The assignment inside the condition carries the status forward: if the first record fails,
    // the second is not attempted and the return below reports the first failure.
    if (status == HX_OK && (status = HxShapeCreate(grid, &made)) == HX_SHAPE_OK) ra.reset(made);
    made = nullptr;
    if (status == HX_OK && (status = HxShapeCreate(grid, &made)) == HX_SHAPE_OK) rb.reset(made);
    // privateGrid is still null when sr supplied the grid, so the borrowed grid is never passed to
    // this call.
    HxCoordRefFree(privateGrid);
    if (status != HX_OK) return status;
  }
  std::vector<BYTE> buffer;
  LONG size = 0;
  int32_t read = 0;
  int status = ExportInto(a, flags, buffer, size);
  if (status == HX_SHAPE_OK) status = HxShapeFromBinary(buffer.data(), size, &read, ra.get());
  // The second export overwrites the bytes of the first, so a's record has to be read before this
  // line.
  if (status == HX_SHAPE_OK) status = ExportInto(b, flags, buffer, size);
  if (status == HX_SHAPE_OK) status = HxShapeFromBinary(buffer.data(), size, &read, rb.get());
  if (status != HX_SHAPE_OK) return status;
  *shapeA = ra.release();
  *shapeB = rb.release();
  return HX_SHAPE_OK;
}

int g_ExportQDXToOB(_HxShapeRecord* shape, ISpatialReference* sr, IGeometry** geometry) {
  if (!geometry) return HX_SHAPE_E_NULL;
  *geometry = nullptr;
  if (!shape) return HX_SHAPE_E_NULL;
  int32_t type = 0;
  int status = HxShapeGetType(shape, &type);
  if (status != HX_SHAPE_OK) return status;
  const CLSID* cls = type == 1 ? &CLSID_Point : type == 3 ? &CLSID_Polyline : type == 5 ? &CLSID_Polygon
                   : type == 8 ? &CLSID_Multipoint : nullptr;
  // Type 8, for example, selects the multipoint class, while a code outside the four leaves cls
  // null and ends here before anything is created.
  if (!cls) return HX_SHAPE_E_TYPE;
  ComPtr<IGeometry> made;
  if (FAILED(made.CreateInstance(*cls))) return HX_SHAPE_E_TYPE;
  // Calls the overload that fills an existing geometry. On failure the local pointer releases the
  // new object and *geometry remains null.
  if ((status = g_ExportQDXToOB(shape, made.Get())) != HX_SHAPE_OK) return status;
  made->putref_SpatialReference(sr);
  *geometry = made.Detach();
  return HX_SHAPE_OK;
}

int g_ExportQDXToOB(_HxShapeRecord* shape, IGeometry* target) {
  if (!shape || !target) return HX_SHAPE_E_NULL;
  int32_t size = 0;
  int status = HxShapeGetBinarySize(shape, &size);
  if (status != HX_SHAPE_OK) return status;
  std::vector<BYTE> buffer;
  try {
    // The vector has at least one byte even for size 0, but the library is told the true size
    // below, not the padded one.
    buffer.resize(static_cast<size_t>(std::max<int32_t>(size, 1)));
  } catch (const std::bad_alloc&) {
    return HX_SHAPE_E_MEMORY;
  }
  int32_t written = 0;
  if ((status = HxShapeToBinary(shape, size, &written, buffer.data())) != HX_SHAPE_OK) return status;
  ComPtr<IKOVAShape> into;
  if (FAILED(into.QueryFrom(target))) return HX_SHAPE_E_TYPE;
  LONG length = size;
  // Whatever error the geometry returns is folded into one shape-library status, so its HRESULT
  // does not reach the caller.
  return FAILED(into->ImportFromKOVAShape(&length, buffer.data())) ? HX_SHAPE_E_BADBUFFER : HX_SHAPE_OK;
}

int g_DelegateGeneralRelationOpToQDX(IGeometry* a, IGeometry* b, BSTR relation, ISpatialReference* sr, short* result) {
  if (!a || !b || !result) return HX_SHAPE_E_NULL;
  std::string text;
  int status = NarrowRelation(relation, text);
  if (status != HX_SHAPE_OK) return status;
  // The text is compiled first: a malformed one is refused whatever the geometries.
  _HxRelationCode* compiled = nullptr;
  if ((status = HxCompareCompile(text.c_str(), &compiled)) != HX_SHAPE_OK) return status;
  // Owns the compiled relation from here, so the early returns below need no cleanup of their own.
  std::unique_ptr<_HxRelationCode, void (*)(_HxRelationCode*)> code(compiled, &HxCodeFree);
  if (Empty(a) || Empty(b)) {
    *result = VARIANT_FALSE;
    return HX_SHAPE_OK;
  }
  _HxShapeRecord* sa = nullptr;
  _HxShapeRecord* sb = nullptr;
  if ((status = g_ExportOBToQDX(a, b, 124, sr, &sa, &sb)) != HX_SHAPE_OK) return status;
  // Ownership is taken only after success; on failure the pair export leaves both pointers null.
  Record ra(sa), rb(sb);
  HxRelationRecord record{};
  int32_t flags = 0;
  // The geometries are compared once into a relation record with flags; the compiled text is then
  // evaluated against that record, not against the shapes.
  if ((status = HxShapeFindRelation(ra.get(), rb.get(), &record, &flags)) != HX_SHAPE_OK) return status;
  int32_t typeA = 0, typeB = 0;
  HxShapeGetType(ra.get(), &typeA);
  HxShapeGetType(rb.get(), &typeB);
  const int holds = HxEvaluateRelation(typeA, typeB, flags, &record, code.get());
  // A negative answer is an error status and is passed on with *result untouched. Otherwise 1
  // means the relation holds and any other value means it does not.
  if (holds < 0) return holds;
  *result = holds == 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return HX_SHAPE_OK;
}

int g_DelegateRelOpToQDX(IGeometry* a, IGeometry* b, ISpatialReference* sr, short* result, HxPredicate predicate) {
  if (!a || !b || !result || !predicate) return HX_SHAPE_E_NULL;
  *result = VARIANT_FALSE;
  // b is tested before a, and the order matters when both are empty: HxShapeIsContaining then
  // gives true, whereas testing a first would give false.
  if (Empty(b)) {
    if (predicate == &HxShapeIsContaining) *result = VARIANT_TRUE;
    return HX_SHAPE_OK;
  }
  if (Empty(a)) return HX_SHAPE_OK;
  // a's topology cache serves as its record when it has one (borrowed, never freed here).
  LONG_PTR cache = 0;
  ComPtr<ITopologicalOperator> topology;
  // If the interface is missing, cache stays 0 and the branch that exports both geometries runs.
  if (SUCCEEDED(topology.QueryFrom(a))) topology->get_TopologyCache(&cache);
  int status;
  Record ra, rb;
  const _HxShapeRecord* recordA = reinterpret_cast<const _HxShapeRecord*>(cache);
  if (recordA) {
    _HxShapeRecord* sb = nullptr;
    status = g_ExportOBToQDX(b, 124, &sb, sr, 0.0);
    // Taken over before status is checked, because the single export can fail with its record
    // already set.
    rb.reset(sb);
  } else {
    _HxShapeRecord* sa = nullptr;
    _HxShapeRecord* sb = nullptr;
    status = g_ExportOBToQDX(a, b, 124, sr, &sa, &sb);
    ra.reset(sa);
    rb.reset(sb);
    // recordA only observes; ra keeps ownership in this branch and stays null in the other.
    recordA = ra.get();
  }
  if (status != HX_SHAPE_OK) return status;
  *result = predicate(recordA, rb.get()) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return HX_SHAPE_OK;
}

// Meant for failing statuses only: there is no success case, so 0 would also come out as
// VX_E_SHAPE_KERNEL_FAILED.
HRESULT g_ErrorQDXToOB(LONG code) {
  switch (code) {
    case -2049: return VX_E_SHAPE_KERNEL_INPUT;
    case -2021: return VX_E_SNAP_REFUSED;
    case -2018: return VX_E_SHAPE_KERNEL_REFUSED;
    case -2015: return VX_E_GRID_TOO_SMALL;
    case -2012: return VX_E_POINT_LIMIT;
    default: break;
  }
  // The specific codes are matched first, then the rest of the range shares one result. So -2015
  // gives VX_E_GRID_TOO_SMALL, -2030 gives VX_E_KERNEL_FAILURE and -3000 falls through to the last
  // line.
  if (code >= -2048 && code <= -2001) return VX_E_KERNEL_FAILURE;
  return VX_E_SHAPE_KERNEL_FAILED;
}

}  // namespace KOVA
