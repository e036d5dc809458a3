// The envelope's outside forms (shape buffer, WKB, drawing record, stream, XML) and its
// queries (relations, proximity, hit test).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/GeometryXml.h"
#include "geometry/core/Point.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/formats/ShapeBuffer.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "geometry/formats/Wkb.h"
#include "obcore/obcore.h"
#include "xml/GeometryXmlTypes.h"
#include "vexa/clsid.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;
// HitTest uses this as the squared limit of an unbounded search. It is finite, so the strict d <
// limit test still turns down an infinite or NaN distance.
constexpr double c_MaxDouble = 1.7976931348623157e308;

// VARIANT_TRUE is -1, so a C++ bool converted directly would give 1 and fail a comparison with
// VARIANT_TRUE.
VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

enum : unsigned short { c_msgXmlCorners = 60405 };

// The box whose corners a ring of four points (the closing point dropped) runs through, in
// either direction from any corner; false when the ring is no box. A box of zero width or
// height passes, its corners pairwise the same.
bool BoxOfRing(const WKSPoint (&p)[4], WKSEnvelope* box) {
  // Tested before the extremes are taken: fmin and fmax pass over a NaN operand, and an infinite
  // corner would otherwise give a box without a finite size.
  for (const WKSPoint& q : p)
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return false;
  WKSEnvelope b{p[0].X, p[0].Y, p[0].X, p[0].Y};
  for (const WKSPoint& q : p) {
    b.XMin = std::fmin(b.XMin, q.X);
    b.YMin = std::fmin(b.YMin, q.Y);
    b.XMax = std::fmax(b.XMax, q.X);
    b.YMax = std::fmax(b.YMax, q.Y);
  }
  // Exact comparison is right here, with no tolerance, because the box limits are copies of the
  // ring's own coordinates.
  auto corner = [&](const WKSPoint& q) { return (q.X == b.XMin || q.X == b.XMax) && (q.Y == b.YMin || q.Y == b.YMax); };
  // True when r has the other X and the other Y than q. In a box of zero width both X limits are
  // equal, so the test asks for the same X again and still passes.
  auto opposite = [&](const WKSPoint& q, const WKSPoint& r) {
    return r.X == (q.X == b.XMin ? b.XMax : b.XMin) && r.Y == (q.Y == b.YMin ? b.YMax : b.YMin);
  };
  // For (0,0), (0,2), (3,2), (3,0) the edges share X, Y, X, Y in turn, the last one running from
  // p[3] back to p[0].
  for (int i = 0; i < 4; ++i) {
    const WKSPoint &q = p[i], &r = p[(i + 1) % 4];
    if (!corner(q) || (q.X != r.X && q.Y != r.Y)) return false;  // every edge runs along an axis
  }
  // The edge test alone lets a ring through that doubles back: (0,0), (0,2), (0,0), (3,0) has four
  // corner points and axis-parallel edges, yet p[2] equals p[0] instead of lying across from it.
  if (!opposite(p[0], p[2]) || !opposite(p[1], p[3])) return false;
  *box = b;
  return true;
}

uint32_t TypeWordFor(LONG awareness) {
  bool z = awareness & kovaAttrZ, m = awareness & kovaAttrM;
  return z ? (m ? kovaShapePolygonZM : kovaShapePolygonZ) : (m ? kovaShapePolygonM : kovaShapePolygon);
}

// The fixed part is 4 bytes of type, 32 of box and 8 of counts, 44 in all; a non-empty box adds a
// 4-byte part start and 80 bytes of ring, giving 128. Z and M add 56 each, so a non-empty ZM
// record takes 240.
LONG ShapeSizeFor(LONG awareness, bool empty) {
  LONG n = empty ? Envelope::c_EmptyShapeSize : Envelope::c_ShapeSize;
  if (awareness & kovaAttrZ) n += Envelope::c_AttributeBlockSize;
  if (awareness & kovaAttrM) n += Envelope::c_AttributeBlockSize;
  return n;
}

// The closed ring of the box's five corners, as both the shape buffer and WKB hold it.
template <class Writer>
void WriteCornerRing(Writer& w, const WKSEnvelope& box) {
  // Five corners are asked for so that the last repeats the first and closes the ring: 5 points of
  // 16 bytes, 80 in all, which both size constants count on.
  WKSPoint ring[5];
  WKS::QueryCorners(box, 5, ring);
  for (const WKSPoint& p : ring) {
    w.WriteDouble(p.X);
    w.WriteDouble(p.Y);
  }
}

// One Z or M block: the range (lo, hi), then a value for each of the five ring points, alternating
// lo and hi and ending on lo because the fifth point is the first again. Seven doubles make the 56
// bytes of c_AttributeBlockSize. The flags go along with each value so that the writer can decide
// how a NaN is written.
void WriteBlock(Shape::Writer& w, double lo, double hi, LONG flags) {
  const double v[7] = {lo, hi, lo, hi, lo, hi, lo};
  for (double d : v) w.WriteCoordinate(d, flags);
}

// The hit part types the envelope reads.
constexpr LONG kovaPartVertex = 1, kovaPartBoundary = 4, kovaPartMidpoint = 8, kovaPartCentroid = 32;

// The side of the ring (0 left, 1 top, 2 right, 3 bottom, the order of the ring's segments
// from the lower-left corner) at a distance along the boundary; a corner belongs to the side
// that starts there, as a segment owns its from-point.
LONG SideAt(const WKSEnvelope& box, double along) {
  // With width 3 and height 2 the distances split as [0,2) left, [2,5) top, [5,7) right and [7,10]
  // bottom; the full perimeter 10 still counts as bottom. A box shrunk to a point gives side 0.
  const double w = box.XMax - box.XMin, h = box.YMax - box.YMin;
  // Written as a negation so that a NaN distance is refused along with a negative one.
  if (!(along >= 0)) return -1;
  if (along < h) return 0;
  if (along < h + w) return 1;
  if (along < 2 * h + w) return 2;
  if (along <= 2 * (h + w)) return w == 0 && h == 0 ? 0 : 3;
  return -1;
}

// v clamped into [lo, hi]; NaN when any of them is NaN, so an undefined range gives an
// undefined coordinate instead of the query's own.
double ClampToRange(double v, double lo, double hi) {
  if (std::isnan(v) || std::isnan(lo) || std::isnan(hi)) return NumericConstants::TheNaN;
  // Expects lo <= hi; callers put the range in order first.
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// ---- Shape buffer ------------------------------------------------------------------------

LONG Envelope::WrittenAwareness(LONG flags) const {
  // Both the size query and the export go through this mask, so with the same flags they agree on
  // which blocks are present. A strip flag only affects what is written; the envelope keeps its
  // attributes.
  LONG aware = Awareness();
  if (flags & kovaShapeExportStripZs) aware &= ~kovaAttrZ;
  if (flags & kovaShapeExportStripMs) aware &= ~kovaAttrM;
  return aware & c_SupportedEnvelopeAttributes;
}

// The type comes from the offsets that ExportToKOVAShapeEx2 records, not from the current
// awareness. While both offsets are -1 the answer is the plain polygon, even for an envelope that
// is aware of Z or M.
HRESULT Envelope::QueryKOVAShapeType(LONG* type, LONG* modifiers) {
  if (!type || !modifiers) return E_POINTER;
  LONG written = (m_shapeZOffset >= 0 ? kovaAttrZ : 0) | (m_shapeMOffset >= 0 ? kovaAttrM : 0);
  *type = static_cast<LONG>(TypeWordFor(written));
  *modifiers = 0;
  return S_OK;
}

// Pass the same flags as for the export: stripping Z or M lowers the answer by 56 bytes, for
// example from 184 to 128 for an envelope with Z alone.
HRESULT Envelope::get_KOVAShapeSizeEx2(LONG flags, LONG* size) {
  if (!size) return E_POINTER;
  // The bound of a non-empty envelope serves an empty one too.
  *size = ShapeSizeFor(WrittenAwareness(flags), false);
  return S_OK;
}


// On entry size holds the buffer's capacity, on success the number of bytes written. Once the
// pointers are checked it is zeroed, so a failed call reports no bytes.
HRESULT Envelope::ExportToKOVAShapeEx2(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  LONG capacity = *size;
  *size = 0;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  LONG aware = WrittenAwareness(flags);
  bool empty = WKS::IsEmpty(m_box);
  // The exact size, unlike the bound from get_KOVAShapeSizeEx2: an empty envelope without
  // attributes needs 44 bytes, and a buffer of that size is accepted.
  LONG needed = ShapeSizeFor(aware, empty);
  if (capacity < needed) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IKOVAShape2);

  // The writer is bounded by the computed size rather than by the caller's capacity, so a mismatch
  // between ShapeSizeFor and the writes below shows up in w.Failed().
  Shape::Writer w(buffer, static_cast<size_t>(needed));
  w.WriteUInt32(TypeWordFor(aware));
  w.WriteDouble(m_box.XMin);
  w.WriteDouble(m_box.YMin);
  w.WriteDouble(m_box.XMax);
  w.WriteDouble(m_box.YMax);
  // Part count and point count: one ring of five points, or neither when the box is empty. The
  // importer accepts just these two pairs.
  w.WriteInt32(empty ? 0 : 1);
  w.WriteInt32(empty ? 0 : 5);
  if (!empty) {
    // Start index of the single part.
    w.WriteInt32(0);
    WriteCornerRing(w, m_box);
  }
  // The offsets stay local until the whole record is written, so a failed export keeps the ones
  // from before. With both attributes a non-empty box has Z at 128 and M at 184; an empty one has
  // them at 44 and 100.
  LONG zAt = -1, mAt = -1;
  if (aware & kovaAttrZ) {
    zAt = static_cast<LONG>(w.Position());
    // m_minMax cannot be null here: Awareness() yields no bits without the records, and the mask
    // comes from there.
    WriteBlock(w, m_minMax[0].z, m_minMax[1].z, flags);
  }
  if (aware & kovaAttrM) {
    mAt = static_cast<LONG>(w.Position());
    WriteBlock(w, m_minMax[0].m, m_minMax[1].m, flags);
  }
  if (w.Failed()) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IKOVAShape2);
  m_shapeZOffset = zAt;
  m_shapeMOffset = mAt;
  *size = static_cast<LONG>(w.Position());
  return S_OK;
}

// The modifiers are ignored. A false translateNaN becomes the flag that keeps NaN values from
// being replaced; true is the default behaviour of the Ex2 form.
HRESULT Envelope::ExportToKOVAShapeEx(LONG, VARIANT_BOOL translateNaN, LONG* size, BYTE* buffer) {
  return ExportToKOVAShapeEx2(translateNaN ? 0 : kovaShapeExportNoNaNReplace, size, buffer);
}

// Gives the byte position of the Z or M block that ExportToKOVAShapeEx2 recorded. The answer is
// -1, with S_OK, for a modifier the envelope does not support and for a block that was not
// written.
HRESULT Envelope::GetModifierOffset(LONG modifier, LONG* offset) {
  if (!offset) return E_POINTER;
  *offset = -1;
  // Modifiers live in the top byte; a set bit in the lower 24 means that the caller passed
  // something else, such as a full type word.
  if (modifier & 0x00FFFFFF) return Error(E_INVALIDARG, c_msgModifier, 0, IID_IKOVAShape);
  uint32_t mod = static_cast<uint32_t>(modifier);
  if (!(mod & Shape::c_SupportedEnvelopeModifiers)) return S_OK;
  *offset = mod == kovaShapeHasMs ? m_shapeMOffset : m_shapeZOffset;
  return S_OK;
}

// On entry size holds the bytes available, on success the bytes consumed, so a caller can step on
// to what follows the record. Failures past the pointer check leave it at 0.
HRESULT Envelope::ImportFromKOVAShapeEx(LONG flags, LONG* size, BYTE* buffer) {
  return vxGuard(this, IID_IKOVAShape, [&]() -> HRESULT {
    if (!size || !buffer) return E_POINTER;
    // A zero or negative size becomes an empty buffer; cast directly, a negative one would turn
    // into a huge size_t.
    size_t available = *size > 0 ? static_cast<size_t>(*size) : 0;
    *size = 0;
    if (flags & ~Shape::c_ShapeImportMask) return Error(E_INVALIDARG, c_msgImportFlags, 0, IID_IKOVAShape2);

    // Everything is read and checked before the envelope changes.
    Shape::Reader r(buffer, available);
    uint32_t type = 0;
    if (!r.ReadUInt32(type)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
    if (type == kovaShapeNull) {
      // The null shape, as the point and multipoint readers take it: nothing but the word.
      SetEmpty();
      *size = 4;
      return S_OK;
    }
    LONG aware;
    // The type word alone says which blocks follow the ring. Other shape types are refused, even
    // where their points would form a box.
    switch (type) {
      case kovaShapePolygon: aware = 0; break;
      case kovaShapePolygonZM: aware = kovaAttrZ | kovaAttrM; break;
      case kovaShapePolygonZ: aware = kovaAttrZ; break;
      case kovaShapePolygonM: aware = kovaAttrM; break;
      default: return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape);
    }
    WKSEnvelope box;
    int32_t parts = 0, points = 0, start = 0;
    if (!r.ReadDouble(box.XMin) || !r.ReadDouble(box.YMin) || !r.ReadDouble(box.XMax) || !r.ReadDouble(box.YMax) ||
        !r.ReadInt32(parts) || !r.ReadInt32(points))
      return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
    // An envelope is written as no ring or as one ring of five points; other counts belong to a
    // general polygon.
    if (!((parts == 0 && points == 0) || (parts == 1 && points == 5)))
      return Error(E_INVALIDARG, c_msgShapeCounts, 0, IID_IKOVAShape);
    // One rule with the other readers: a box with a NaN corner coordinate is empty as a whole,
    // written back as the empty form, so that what it writes reads back to the same bytes.
    const bool empty = points == 0 || WKS::IsEmpty(box);
    // The ring is stepped over, not read: the box comes from the record's header. Its 80 bytes
    // must still be there, and the single part must start at point 0.
    if (points != 0) {
      if (!r.ReadInt32(start)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
      if (start != 0) return Error(E_INVALIDARG, c_msgShapeCounts, 0, IID_IKOVAShape);
      if (!r.Skip(80)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
    }
    // NaN marks a range that the record does not hold.
    double z[2] = {c_NaN, c_NaN}, m[2] = {c_NaN, c_NaN};
    if (aware & kovaAttrZ) {
      // The range is read and the five values per point, 40 bytes, are skipped, since WriteBlock
      // derives them from the range anyway.
      if (!r.ReadCoordinate(z[0]) || !r.ReadCoordinate(z[1]) || !r.Skip(40))
        return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
    }
    // A peer's Z record may end before its optional M part: the envelope then has no M.
    if (type == kovaShapePolygonZM && !Shape::HasOptionalMeasures(r, 5, true)) aware = kovaAttrZ;
    if (aware & kovaAttrM) {
      if (!r.ReadCoordinate(m[0]) || !r.ReadCoordinate(m[1]) || !r.Skip(40))
        return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
    }

    if (aware) EnsureMinMax();  // allocated before anything changes
    m_box = box;
    // After SetEmpty the range records are reset or released, so an empty record does not keep the
    // ranges the envelope had before; those it carries itself are stored below.
    if (empty) {
      SetEmpty();
      if (aware)
        m_minMax[0] = m_minMax[1] = PointAttributes{c_NaN, c_NaN, 0, 0};  // as a fresh record
      else
        ReleaseMinMax();
    }
    // Only ranges that the record really held are stored. A ZM record without its measures has
    // already been reduced to Z, so no M range is set for it.
    if (aware) {
      put_AttributeAwareness(aware);
      if (aware & kovaAttrZ) {
        m_minMax[0].z = z[0];
        m_minMax[1].z = z[1];
      }
      if (aware & kovaAttrM) {
        m_minMax[0].m = m[0];
        m_minMax[1].m = m[1];
      }
    }
    *size = static_cast<LONG>(r.Position());
    return S_OK;
  });
}


// ---- WKB ---------------------------------------------------------------------------------

HRESULT Envelope::get_WkbSize(LONG* size) {
  // A non-empty box takes 1 byte of byte order, 4 of type, 4 of ring count, 4 of point count and
  // 80 of points: 93. The empty polygon stops after the ring count, at 9. Z and M are not part of
  // this form, so awareness does not change the size.
  if (!size) return E_POINTER;
  *size = WKS::IsEmpty(m_box) ? c_EmptyWkbSize : c_WkbSize;
  return S_OK;
}

// Size is the capacity on entry and the bytes written on success; it is 0 when the buffer is too
// small, and the buffer is then untouched.
HRESULT Envelope::ExportToWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  LONG capacity = *size;
  *size = 0;
  // An empty envelope is the empty polygon, no ring: NaN points are no form a peer reads.
  const bool empty = WKS::IsEmpty(m_box);
  const LONG needed = empty ? c_EmptyWkbSize : c_WkbSize;
  if (capacity < needed) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWkb);
  Wkb::Writer w(buffer, static_cast<size_t>(needed));
  w.WriteHeader(Wkb::c_Polygon);
  if (empty) {
    w.WriteUInt32(0);
  } else {
    // A polygon of one closed ring through the corners.
    w.WriteUInt32(1);
    // Four corners and the closing point, matching the five points WriteCornerRing writes.
    w.WriteUInt32(5);
    WriteCornerRing(w, m_box);
  }
  *size = needed;
  return S_OK;
}

// Accepts a polygon only if its single ring is an axis-parallel box. m_box is assigned once the
// ring has passed, so a refused buffer leaves the envelope as it was.
HRESULT Envelope::ImportFromWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  LONG available = *size;
  *size = 0;
  Wkb::Reader r(buffer, available > 0 ? static_cast<size_t>(available) : 0);
  // Nine bytes, the empty polygon, is the shortest valid input, so the header and ring count can
  // be read without further length checks.
  if (!r.Has(c_EmptyWkbSize)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  uint32_t rings = 0, points = 0;
  if (r.ReadPlainHeader({Wkb::c_Polygon}) != Wkb::Fault::None || !r.ReadUInt32(rings) || rings > 1)
    return Error(E_INVALIDARG, c_msgWkbNotRectangle, 0, IID_IWkb);
  // Z, M and the spatial reference stay whatever the box becomes.
  if (rings == 0) {
    m_box = WKS::EmptyEnvelope();
    *size = static_cast<LONG>(r.Position());
    return S_OK;
  }
  // A ring is announced, so its point count must follow; the read below relies on this test and
  // does not check its result.
  if (!r.Has(Wkb::c_CountSize)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  r.ReadUInt32(points);
  // Peers close the ring or leave the closing point out.
  if (points != 4 && points != 5) return Error(E_INVALIDARG, c_msgWkbNotRectangle, 0, IID_IWkb);
  // Covers the reads in the loop, which ignore their results: 64 bytes for four points, 80 for
  // five.
  if (!r.Has(16 * uint64_t{points})) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  WKSPoint ring[5];
  for (uint32_t i = 0; i < points; ++i) {
    r.ReadDouble(ring[i].X);
    r.ReadDouble(ring[i].Y);
  }
  // Five NaN points stand for an empty box and skip the ring test. Four NaN points do not: they go
  // to BoxOfRing, which refuses coordinates that are not finite.
  bool allNaN = true;
  for (uint32_t i = 0; i < points; ++i) allNaN = allNaN && WKS::IsEmpty(ring[i]);
  WKSEnvelope box = WKS::EmptyEnvelope();
  if (allNaN && points == 5) {
    // The form older versions wrote for an empty envelope.
  } else {
    const WKSPoint corners[4] = {ring[0], ring[1], ring[2], ring[3]};
    // The point count is tested first because ring[4] is not filled when the buffer holds four
    // points. A closing point must match the first exactly.
    const bool closed = points == 4 || (ring[4].X == ring[0].X && ring[4].Y == ring[0].Y);
    if (!closed || !BoxOfRing(corners, &box)) return Error(E_INVALIDARG, c_msgWkbNotRectangle, 0, IID_IWkb);
  }
  m_box = box;
  *size = static_cast<LONG>(r.Position());
  return S_OK;
}

// ---- Drawing and 3D exports ----------------------------------------------------------------

HRESULT Envelope::ExportToWin32Shape(ITransformation* transformation, IEnvelope*, LONG* size, BYTE** buffer, short,
                                     short*) {
  // The caller supplies the memory behind *buffer and its capacity in size; size returns the bytes
  // written, or 0 on failure. The envelope argument and the two short ones are ignored.
  if (!size || !buffer || !*buffer) return E_POINTER;
  const LONG capacity = *size;
  *size = 0;
  bool empty = WKS::IsEmpty(m_box);
  // An empty envelope still produces a valid record: the end mark alone.
  LONG needed = empty ? Drawing::c_endSize : Drawing::c_rectangleSize;
  if (!Drawing::Fits(capacity, needed)) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  if (empty) {
    Drawing::WriteEnd(*buffer);
    *size = needed;
    return S_OK;
  }
  if (transformation) {
    // Two opposite corners are enough, because the record holds a rectangle and not a ring. If the
    // transformation fails, its error is returned with size still 0.
    double corners[4] = {m_box.XMin, m_box.YMin, m_box.XMax, m_box.YMax};
    LONG device[4];
    HRESULT hr = Drawing::TransformToDevice(transformation, 2, corners, device);
    if (FAILED(hr)) return hr;
    Drawing::WriteDeviceRectangle(*buffer, device);
  } else {
    Drawing::WriteRectangle(*buffer, m_box);
  }
  *size = needed;
  return S_OK;
}

bool Envelope::DrawsNothingIn(const WKSEnvelope* clip) const {
  // A null clip means no clipping. A clip box with a NaN XMin counts as empty, so nothing can be
  // drawn inside it.
  return WKS::IsEmpty(m_box) || (clip && (std::isnan(clip->XMin) || !WKS::Intersects(m_box, *clip)));
}

void Envelope::GetVrxFigure(VrxFigure& figure) const {
  // The extent is sorted so that it stays valid for a box whose minimum exceeds its maximum; the
  // four points below use the box as stored.
  double x0 = std::min(m_box.XMin, m_box.XMax), x1 = std::max(m_box.XMin, m_box.XMax);
  double y0 = std::min(m_box.YMin, m_box.YMax), y1 = std::max(m_box.YMin, m_box.YMax);
  figure.points[0] = WKSPoint{m_box.XMin, m_box.YMax};
  figure.points[1] = WKSPoint{m_box.XMax, m_box.YMax};
  figure.points[2] = WKSPoint{m_box.XMax, m_box.YMin};
  figure.points[3] = WKSPoint{m_box.XMin, m_box.YMin};
  figure.pointCount = 4;
  figure.partFlag = VRX_PART_CLOSED;
  figure.extent = WKSEnvelope{x0, y0, x1, y1};
  // A box is one simple convex figure.
  figure.pathFlags = VRX_PATH_SIMPLE | VRX_PATH_CONVEX;
  figure.passStorage = true;
}

// ---- Stream --------------------------------------------------------------------------------

HRESULT SpatialReferenceSizeMax(ISpatialReference* sr, ULONGLONG* bytes) {
  // Sixteen bytes for the class identifier or the null marker, which is the whole cost when there
  // is no reference.
  ULONGLONG bound = sizeof(GUID);
  if (sr) {
    ComPtr<IPersistStream> ps;
    ULARGE_INTEGER inner{};
    // A reference that cannot be persisted has no size, and bytes is left unset, as on other
    // failures here.
    if (FAILED(ps.QueryFrom(sr))) return E_FAIL;
    HRESULT hr = ps->GetSizeMax(&inner);
    if (FAILED(hr)) return hr;
    bound += inner.QuadPart;
  }
  *bytes = bound;
  return S_OK;
}

HRESULT Envelope::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // Version, box, mask, both pairs, then the persisted spatial reference.
  ULONGLONG sr = 0;
  HRESULT hr = SpatialReferenceSizeMax(m_spatialReference, &sr);
  if (FAILED(hr)) return hr;
  // An upper bound: both 16-byte pairs are counted although Save writes them only for the
  // attributes present. Without a spatial reference it comes to 70 + 16 = 86 bytes.
  size->QuadPart = 2 + 32 + 4 + 16 + 16 + sr;
  return S_OK;
}

// The order is version, box, mask, M pair, Z pair, spatial reference. LoadStaged reads by
// position, so a change here needs a new c_StreamVersion and a branch there.
HRESULT Envelope::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  HRESULT hr = ObStreamWriteValue(stream, c_StreamVersion);
  double box[4] = {m_box.XMin, m_box.YMin, m_box.XMax, m_box.YMax};
  if (SUCCEEDED(hr)) hr = ObStreamWrite(stream, box, sizeof box, nullptr);
  // Four bytes that tell the reader which pairs follow; a pair whose bit is clear is left out, not
  // written as NaN.
  int mask = Awareness();
  if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, mask);
  // M comes before Z here, the reverse of the shape buffer.
  if (SUCCEEDED(hr) && (mask & kovaAttrM)) {
    double pair[2] = {m_minMax[0].m, m_minMax[1].m};
    hr = ObStreamWrite(stream, pair, sizeof pair, nullptr);
  }
  if (SUCCEEDED(hr) && (mask & kovaAttrZ)) {
    double pair[2] = {m_minMax[0].z, m_minMax[1].z};
    hr = ObStreamWrite(stream, pair, sizeof pair, nullptr);
  }
  if (SUCCEEDED(hr)) hr = SaveObject(m_spatialReference, stream, clearDirty);
  // Other success codes are folded into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Envelope::Load(IStream* stream) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    // Read into a copy: a stream that fails half-way leaves this envelope as it was.
    Envelope staged(*this);
    HRESULT hr = staged.LoadStaged(stream);
    if (FAILED(hr)) {
      // LoadStaged answers E_FAIL for a version newer than c_StreamVersion, hence the version
      // message; failures other than this and lack of memory are reported as a damaged stream.
      if (hr == E_FAIL) return Error(hr, c_msgStreamVersion, 0, IID_IPersistStream);
      if (hr == E_OUTOFMEMORY) return Error(hr, c_outOfMemoryText, 0, IID_IPersistStream);
      return Error(hr, c_msgDamagedStream, 0, IID_IPersistStream);
    }
    *this = staged;
    return S_OK;
  });
}

// Runs on the staged copy made by Load, so it may change members as it reads and return at the
// first failure.
HRESULT Envelope::LoadStaged(IStream* stream) {
  short version = 0;
  HRESULT hr = ObStreamReadValue(stream, version);
  if (FAILED(hr)) return hr;
  // The layout of a newer version is unknown, so nothing past the version number is read.
  if (version > c_StreamVersion) return E_FAIL;
  double box[4];
  hr = ObStreamRead(stream, box, sizeof box, nullptr);
  if (FAILED(hr)) return hr;
  m_box = {box[0], box[1], box[2], box[3]};
  // Version 1 ends after the box. The staged copy may have brought ranges along from the target
  // envelope, so they are dropped here.
  if (version == 1) {
    ReleaseMinMax();
    return S_OK;
  }
  int mask = 0;
  if (FAILED(hr = ObStreamReadValue(stream, mask))) return hr;
  // A mask with bits above the low byte cannot come from a sound stream; stopping here avoids
  // reading pairs at wrong positions.
  if (mask & ~0xFF) return STG_E_INVALIDHEADER;
  // The setters allocate the range record: a failure ends the load.
  if (mask && FAILED(hr = put_AttributeAwareness(mask))) return hr;
  // The pairs have to be read in Save's order, M and then Z, since nothing but the mask tells them
  // apart.
  if (mask & kovaAttrM) {
    double pair[2];
    if (FAILED(hr = ObStreamRead(stream, pair, sizeof pair, nullptr))) return hr;
    if (FAILED(hr = put_MMin(pair[0])) || FAILED(hr = put_MMax(pair[1]))) return hr;
  }
  if (mask & kovaAttrZ) {
    double pair[2];
    if (FAILED(hr = ObStreamRead(stream, pair, sizeof pair, nullptr))) return hr;
    if (FAILED(hr = put_ZMin(pair[0])) || FAILED(hr = put_ZMax(pair[1]))) return hr;
  }
  // A version 2 stream ends with the ranges, so no spatial reference is read from it.
  if (version == 3) {
    ComPtr<ISpatialReference> sr;
    hr = LoadObject(reinterpret_cast<void**>(sr.Address()), IID_ISpatialReference, stream, nullptr);
    if (FAILED(hr)) return hr;
    SetSpatialReference(sr.Get());
  }
  return S_OK;
}

// ---- XML -----------------------------------------------------------------------------------

HRESULT Envelope::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  bool binary = false;
  HRESULT hr = OpenGeometryElement(data, &binary);
  if (FAILED(hr)) return hr;
  if (binary) {
    if (FAILED(hr = WriteShapeBytesElement(data, c_bstr_xml_type_EnvelopeB, this))) return hr;
  } else {
    if (FAILED(hr = data->SetTypeName(c_bstr_xml_type_EnvelopeN))) return hr;
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_XMin, m_box.XMin))) return hr;
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_YMin, m_box.YMin))) return hr;
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_XMax, m_box.XMax))) return hr;
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_YMax, m_box.YMax))) return hr;
    // The range elements appear only for attributes the envelope is aware of; to the reader, a
    // missing minimum means that the document says nothing about that range.
    if (HasAware(kovaAttrZ)) {
      if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_ZMin, m_minMax[0].z))) return hr;
      if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_ZMax, m_minMax[1].z))) return hr;
    }
    if (HasAware(kovaAttrM)) {
      if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_MMin, m_minMax[0].m))) return hr;
      if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_MMax, m_minMax[1].m))) return hr;
    }
  }
  // Written for both forms, because the shape bytes hold no spatial reference.
  hr = WriteSpatialReferenceElement(data, m_spatialReference);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Envelope::Deserialize(IXMLSerializeData* data) {
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    // Elements are applied to a copy, so a document that fails at a late element does not leave
    // this envelope half changed.
    Envelope staged(*this);
    HRESULT hr = staged.DeserializeStaged(data);
    if (FAILED(hr)) return hr;
    *this = staged;
    return S_OK;
  });
}

HRESULT Envelope::DeserializeStaged(IXMLSerializeData* data) {
  LONG index = -1;
  HRESULT hr;
  // The presence of the Bytes element selects the form, not the type name; the number elements are
  // then not looked at.
  if (data->FindElement(c_bstr_xml_element_Bytes, &index) == S_OK) {
    std::vector<BYTE> bytes;
    if (FAILED(hr = ReadShapeBytesElement(data, index, bytes))) return hr;
    // No byte array (S_FALSE) reads as an empty buffer, which the import refuses.
    LONG size = static_cast<LONG>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
    if (FAILED(hr = ImportFromKOVAShape(&size, bytes.data()))) return hr;
  } else {
    const BSTR corners[4] = {c_bstr_xml_element_XMin, c_bstr_xml_element_YMin, c_bstr_xml_element_XMax,
                             c_bstr_xml_element_YMax};
    // The corners come together or not at all: a box with one corner missing would be half
    // defined, and one NaN corner empties the whole box, never part of it.
    double v[4] = {c_NaN, c_NaN, c_NaN, c_NaN};
    // With no corner present the box stays as it is, with four it is replaced; one to three are an
    // error.
    int present = 0;
    for (int i = 0; i < 4; ++i) {
      if (data->FindElement(corners[i], &index) != S_OK) continue;
      if (FAILED(hr = data->ReadDoubleElement(index, &v[i]))) return hr;
      ++present;
    }
    if (present != 0 && present != 4) return Error(E_INVALIDARG, c_msgXmlCorners, 0, IID_IXMLSerialize);
    if (present == 4) {
      if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]) || std::isnan(v[3]))
        SetEmpty();
      else
        m_box = WKSEnvelope{v[0], v[1], v[2], v[3]};  // as the corner setters, without Normalize
    }
    // Element names and setters as one table row, so that M and Z go through the same loop.
    struct Range {
      BSTR minName, maxName;
      HRESULT (Envelope::*aware)(VARIANT_BOOL);
      HRESULT (Envelope::*putMin)(double);
      HRESULT (Envelope::*putMax)(double);
    };
    const Range ranges[2] = {
        {c_bstr_xml_element_MMin, c_bstr_xml_element_MMax, &Envelope::put_MAware, &Envelope::put_MMin, &Envelope::put_MMax},
        {c_bstr_xml_element_ZMin, c_bstr_xml_element_ZMax, &Envelope::put_ZAware, &Envelope::put_ZMin, &Envelope::put_ZMax}};
    // A minimum that is missing or NaN leaves the range and its awareness alone. A number switches
    // the awareness on and is stored. After that a missing maximum keeps the awareness with the
    // minimum alone, while a NaN maximum switches it off again.
    for (const Range& r : ranges) {
      if (data->FindElement(r.minName, &index) != S_OK) continue;
      double lo = c_NaN;
      if (FAILED(hr = data->ReadDoubleElement(index, &lo))) return hr;
      if (std::isnan(lo)) continue;
      (this->*r.aware)(VARIANT_TRUE);
      (this->*r.putMin)(lo);
      if (data->FindElement(r.maxName, &index) != S_OK) continue;
      double hi = c_NaN;
      if (FAILED(hr = data->ReadDoubleElement(index, &hi))) return hr;
      if (std::isnan(hi))
        (this->*r.aware)(VARIANT_FALSE);
      else
        (this->*r.putMax)(hi);
    }
  }
  // Read after either form. Without the element the reference stays; an element whose object is
  // not a spatial reference clears it.
  if (data->FindElement(c_bstr_xml_element_SpatialReference, &index) == S_OK) {
    ComPtr<IUnknown> object;
    hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_SpatialReference, object.Address());
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sr;
    if (object) sr.QueryFrom(object.Get());
    SetSpatialReference(sr.Get());
  }
  return S_OK;
}

// ---- Relations and proximity ------------------------------------------------------------

HRESULT Envelope::Equals(IGeometry* other, VARIANT_BOOL* equal) {
  // A geometry that does not answer IClone cannot be compared by IsEqual, so it counts as
  // different, with S_FALSE rather than an error.
  if (!other || !equal) return E_POINTER;
  ComPtr<IClone> clone;
  if (FAILED(clone.QueryFrom(other))) {
    *equal = VARIANT_FALSE;
    return S_FALSE;
  }
  return IsEqual(clone.Get(), equal);
}

// Finds the nearest point on the boundary, so a query inside the box is moved to a side. The 3D
// variant differs: it clamps to the box and leaves an inside point where it is.
HRESULT Envelope::QueryNearestPoint(IPoint* query, kovaSegmentExtension, IPoint* nearest) {
  if (!query || !nearest) return E_POINTER;
  nearest->putref_SpatialReference(m_spatialReference);
  // HitTest writes the point only on a hit, so emptying it first makes an empty envelope answer an
  // empty point.
  nearest->SetEmpty();
  // A radius of -1 lifts the distance limit and 4 is kovaPartBoundary. The result code is not
  // needed: a miss shows in the empty point.
  HitTest(query, -1.0, 4, nearest, nullptr, nullptr, nullptr, nullptr, nullptr);
  return S_OK;
}

// Creates the point and lets QueryNearestPoint fill it. On success the caller owns the reference;
// on failure, such as a null query, the point is released and nearest stays null.
HRESULT Envelope::ReturnNearestPoint(IPoint* query, kovaSegmentExtension, IPoint** nearest) {
  if (!nearest) return E_POINTER;
  *nearest = nullptr;
  Point* p = new (std::nothrow) Point(static_cast<IUnknown*>(nullptr));
  if (!p) return E_OUTOFMEMORY;
  IPoint* ip = static_cast<IPoint*>(p);
  HRESULT hr = QueryNearestPoint(query, kovaNoExtension, ip);
  if (FAILED(hr)) {
    p->Release();
    return hr;
  }
  *nearest = ip;
  return hr;
}

HRESULT Envelope::QueryNearestPoint3D(IPoint* query, kovaSegmentExtension, IPoint* nearest) {
  // Tested before the pointers, and also what allows m_minMax to be read further down without a
  // null test.
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
  if (!query || !nearest) return E_POINTER;
  nearest->putref_SpatialReference(m_spatialReference);
  nearest->SetEmpty();
  // Preset to NaN so that coordinates the query cannot supply are seen as undefined below.
  double x = c_NaN, y = c_NaN, z = c_NaN;
  {
    ErrorRecordScope keep;  // an empty query answers an empty point, not a failure
    query->QueryCoords(&x, &y);
    query->get_Z(&z);
  }
  // An empty box or query has no nearest point: the result stays empty rather than taking
  // the query's or a corner's coordinates.
  WKSEnvelope box = m_box;
  // Done on a copy: clamping needs XMin <= XMax and YMin <= YMax, and a query must not change the
  // envelope.
  WKS::Normalize(box);
  if (WKS::IsEmpty(box) || std::isnan(x) || std::isnan(y)) return S_OK;
  double zmin = m_minMax[0].z, zmax = m_minMax[1].z;
  // The Z range gets the same ordering. A NaN limit fails the comparison, stays in place and makes
  // the resulting Z NaN.
  if (zmin > zmax) std::swap(zmin, zmax);
  // For X 0 to 3, Y 0 to 2 and Z 0 to 4, the query (5, 1, 9) gives (3, 1, 4); a query inside the
  // box gives itself.
  nearest->PutCoords(ClampToRange(x, box.XMin, box.XMax), ClampToRange(y, box.YMin, box.YMax));
  nearest->put_Z(ClampToRange(z, zmin, zmax));
  return S_OK;
}

HRESULT Envelope::ReturnNearestPoint3D(IPoint* query, kovaSegmentExtension, IPoint** nearest) {
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
  if (!nearest) return E_POINTER;
  *nearest = nullptr;
  Point* p = new (std::nothrow) Point(static_cast<IUnknown*>(nullptr));
  if (!p) return E_OUTOFMEMORY;
  IPoint* ip = static_cast<IPoint*>(p);
  ComPtr<IZAware> za;
  // The new point is made Z aware before the query fills it, so that the Z it receives counts as
  // one of its attributes.
  if (SUCCEEDED(za.QueryFrom(ip))) za->put_ZAware(VARIANT_TRUE);
  HRESULT hr = QueryNearestPoint3D(query, kovaNoExtension, ip);
  if (FAILED(hr)) {
    p->Release();
    return hr;
  }
  *nearest = ip;
  return hr;
}

// Returns S_OK on a hit and S_FALSE on a miss. The optional outputs may be null; hitPoint,
// hitDistance, hitSegmentIndex and rightSide are left alone on a miss, so callers should look at
// the result or at hit first.
HRESULT Envelope::HitTest(IPoint* query, double searchRadius, LONG partType, IPoint* hitPoint, double* hitDistance,
                          LONG* hitPartIndex, LONG* hitSegmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) {
  if (!query) return E_POINTER;
  if (WKS::IsEmpty(m_box)) {
    if (hit) *hit = VARIANT_FALSE;
    return S_FALSE;
  }
  // Distances are compared squared, which saves a root per candidate. A radius of 3 gives 9, and
  // since the test is strict, a point exactly 3 away misses and a radius of 0 finds nothing. Only
  // -1.0 itself means unlimited.
  double limit = searchRadius == -1.0 ? c_MaxDouble : searchRadius * searchRadius;
  // If the query has no coordinates these stay NaN, the distances become NaN, and the d < limit
  // tests fail.
  double qx = c_NaN, qy = c_NaN;
  {
    ErrorRecordScope keep;
    query->QueryCoords(&qx, &qy);
  }
  // The envelope has a single part, so the index is 0 whether or not something is hit.
  if (hitPartIndex) *hitPartIndex = 0;
  auto d2 = [&](const WKSPoint& p) { return (p.X - qx) * (p.X - qx) + (p.Y - qy) * (p.Y - qy); };
  bool found = false;
  WKSPoint best{c_NaN, c_NaN};
  double bestD2 = c_NaN;

  // One kind of part is tested per call, the boundary first, then midpoints or vertices, then the
  // centroid. A mask of 5, vertex and boundary, is therefore answered from the boundary alone.
  if (partType & kovaPartBoundary) {
    // The boundary helpers want XMin <= XMax; a box left inverted by the coordinate setters
    // has the same boundary.
    WKSEnvelope box = m_box;
    WKS::Normalize(box);
    WKSPoint p{qx, qy};
    Envelope2D::ProjectToBoundary(box, p);
    double d = d2(p);
    if (d < limit) {
      found = true;
      best = p;
      bestD2 = d;
      // The projected point's distance along the ring is turned into the side number; -1 leaves
      // the caller's index untouched.
      LONG side = SideAt(box, Envelope2D::BoundaryDistance(box, p));
      if (hitSegmentIndex && side >= 0) *hitSegmentIndex = side;
    }
  } else if (partType & (kovaPartVertex | kovaPartMidpoint)) {
    WKSPoint c = WKS::Center(m_box);
    WKSPoint candidates[4];
    // Midpoints take precedence over vertices when both bits are set. The reported index is the
    // position in this list: bottom, left, top, right.
    if (partType & kovaPartMidpoint) {
      candidates[0] = {c.X, m_box.YMin};
      candidates[1] = {m_box.XMin, c.Y};
      candidates[2] = {c.X, m_box.YMax};
      candidates[3] = {m_box.XMax, c.Y};
    } else {
      for (int i = 0; i < 4; ++i) candidates[i] = Envelope2D::Corner(m_box, i);
    }
    for (LONG i = 0; i < 4; ++i) {
      double d = d2(candidates[i]);
      if (!(d < limit)) continue;
      found = true;
      // Narrowing the limit makes the nearest candidate win, and the strict test keeps the first
      // of equals: from the centre of a square the four corners tie and index 0 is reported.
      limit = bestD2 = d;
      best = candidates[i];
      if (hitSegmentIndex) *hitSegmentIndex = i;
    }
  } else if (partType & kovaPartCentroid) {
    // The centroid belongs to no side, so the segment index is not written.
    WKSPoint c = WKS::Center(m_box);
    if (d2(c) < limit) {
      found = true;
      best = c;
      bestD2 = d2(c);
    }
  }

  if (found) {
    if (hitPoint) hitPoint->PutCoords(best.X, best.Y);
    if (hitDistance) *hitDistance = std::sqrt(bestD2);
  }
  if (hit) *hit = Bool(found);
  if (!found) return S_FALSE;
  // The ring runs clockwise from the lower-left corner, up the left side first, so its right side
  // is the interior and the test reduces to whether the box contains the query.
  if (rightSide) *rightSide = Bool(WKS::ContainsPoint(m_box, WKSPoint{qx, qy}));
  return S_OK;
}

}  // namespace KOVA
