// The shape buffer written from the parts: the size estimate, the writer, the type word and
// the block offsets of the last buffer written.
//
// The writer reads the parts' segments directly (line records in place, the library's own
// lines without a call) and puts every value in its final place in one walk; only the ID block, which stands after the
// curve records, takes a second walk. *size on entry is the room at the buffer: the fixed
// part of the form is checked before anything is written, and every curve record is checked
// against the room left, so the writer never steps past the caller's buffer.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <algorithm>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/OwnLine.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/polycurves/SegmentSlots.h"

namespace KOVA {

namespace {

constexpr uint32_t c_ZBit = ShapePolyBase::c_ZBit;
constexpr uint32_t c_MBit = ShapePolyBase::c_MBit;
constexpr uint32_t c_CurveBit = ShapePolyBase::c_CurveBit;
constexpr uint32_t c_IDBit = ShapePolyBase::c_IDBit;
constexpr size_t c_HeaderBytes = 44;
constexpr LONG c_MaxDenseLinesPerSegment = 12000;
constexpr HRESULT c_hrCurvesWritten = static_cast<HRESULT>(0x233);

// The type word of a kind for the blocks written: general with its modifiers once IDs or
// curves are there, else the plain code of the Z and M blocks.
uint32_t TypeWordFor(bool polygon, uint32_t modifiers) {
  if (modifiers & (c_IDBit | c_CurveBit))
    return (polygon ? kovaShapeGeneralPolygon : kovaShapeGeneralPolyline) | modifiers;
  const bool z = modifiers & c_ZBit, m = modifiers & c_MBit;
  if (polygon) return z && m ? kovaShapePolygonZM : z ? kovaShapePolygonZ : m ? kovaShapePolygonM : kovaShapePolygon;
  return z && m ? kovaShapePolylineZM : z ? kovaShapePolylineZ : m ? kovaShapePolylineM : kovaShapePolyline;
}

// One end of a segment: its point and the attributes stored there (NaN, NaN, 0 without any).
struct End {
  WKSPoint point;
  double z, m;
  LONG id;
};

void ReadLineEnd(const Line* line, bool atTo, End& end) {
  end.point = atTo ? line->To() : line->From();
  if (const SegmentAttributes* a = line->Attributes()) {
    const PointAttributes& p = atTo ? a->to : a->from;
    end.z = p.z;
    end.m = p.m;
    end.id = p.id;
  } else {
    end.z = end.m = c_WKSNaN;
    end.id = 0;
  }
}

// A line record of an own path, read as the line made from it would answer.
void ReadRecordEnd(const PathBase& path, LONG k, bool atTo, End& end) {
  const PolyCore::Ends& r = path.Store().Records()[k];
  end.point = atTo ? r.to : r.from;
  const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(path.Store(), static_cast<size_t>(k));
  const int e = atTo ? 1 : 0;
  end.z = v.z[e];
  end.m = v.m[e];
  end.id = v.id[e];
}

void ReadEnd(const OwnLineProbe& probe, ISegment* s, bool atTo, End& end) {
  if (const Line* line = probe(s)) {
    ReadLineEnd(line, atTo, end);
    return;
  }
  end.point = WKSPoint{c_WKSNaN, c_WKSNaN};
  if (atTo)
    s->QueryWKSToPoint(&end.point);
  else
    s->QueryWKSFromPoint(&end.point);
  _kovaPointAttributes a{c_WKSNaN, c_WKSNaN, 0, 0};
  _kovaPointAttributes other{c_WKSNaN, c_WKSNaN, 0, 0};
  if (FAILED(atTo ? s->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &other, &a)
                  : s->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &a, &other)))
    a = _kovaPointAttributes{c_WKSNaN, c_WKSNaN, 0, 0};
  end.z = a.z;
  end.m = a.m;
  end.id = a.id;
}

// A non-linear segment's record interface; null for a line.
bool IsCurve(const OwnLineProbe& probe, ISegment* s, ComPtr<IKOVASegment2>* record) {
  if (probe(s)) return false;
  kovaGeometryType type = kovaGeometryNull;
  if (SUCCEEDED(s->get_GeometryType(&type)) && type == kovaGeometryLine) return false;
  if (record) record->QueryFrom(s);
  return true;
}

// The value range of a Z or M block as the values are written.
struct Range {
  double lo = c_WKSNaN, hi = c_WKSNaN;
  void Add(double v) {
    if (std::isnan(v)) return;
    if (std::isnan(lo) || v < lo) lo = v;
    if (std::isnan(hi) || v > hi) hi = v;
  }
};

void StoreDouble(BYTE* at, double v) { std::memcpy(at, &v, 8); }
void StoreInt32(BYTE* at, int32_t v) { std::memcpy(at, &v, 4); }

}  // namespace

bool EditPolyBase::IsPolygonShape() const { return false; }
bool EditPolygon::IsPolygonShape() const { return true; }

HRESULT EditPolyBase::QueryKOVAShapeType(LONG* type, LONG* modifiers) {
  if (!type || !modifiers) return E_POINTER;
  uint32_t mods = 0;
  if (m_attributeOffsets[c_ZOffset] != -1) mods |= c_ZBit;
  if (m_attributeOffsets[c_MOffset] != -1) mods |= c_MBit;
  if (m_attributeOffsets[c_IDOffset] != -1) mods |= c_IDBit;
  if (m_attributeOffsets[c_CurveOffset] != -1) mods |= c_CurveBit;
  const uint32_t word = TypeWordFor(IsPolygonShape(), mods);
  *type = static_cast<LONG>(Shape::BasicType(word));
  *modifiers = static_cast<LONG>(Shape::Modifiers(word));
  return S_OK;
}

uint8_t EditPolyBase::BlocksDue(LONG exportFlags) const {
  uint8_t due = 0;
  if ((m_awareness & kovaAttrZ) && !(exportFlags & kovaShapeExportStripZs)) due |= kovaAttrZ;
  if ((m_awareness & kovaAttrM) && !(exportFlags & kovaShapeExportStripMs)) due |= kovaAttrM;
  if ((m_awareness & kovaAttrPointID) && !(exportFlags & kovaShapeExportStripIDs)) due |= kovaAttrPointID;
  return due;
}

double EditPolyBase::DenseEstimateTolerance(bool byAngle) {
  ThreadGlobals* globals = GetGlobals();
  if (byAngle) return globals->angularAutoDensifyTolerance;
  ToleranceScope scope(static_cast<IPolycurve*>(this), false, 0, false);
  const double xy = globals->xyTolerance;
  double tolerance = globals->deviationAutoDensifyTolerance;
  if (tolerance > 0 && tolerance < xy / 2) tolerance = xy / 2;
  if (tolerance == 0) tolerance = c_AutoDensifyFactor * xy;
  return tolerance;
}

HRESULT EditPolyBase::get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) {
  if (!size) return E_POINTER;
  if (!Shape::ValidExportFlags(exportFlags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  return vxGuard(this, IID_IKOVAShape2, [&]() -> HRESULT {
    ThreadGlobals* globals = GetGlobals();
    struct AngleFlag {
      ThreadGlobals* g;
      bool saved;
      ~AngleFlag() { g->densifyByAngle = saved; }
    } restore{globals, globals->densifyByAngle};
    globals->densifyByAngle = (exportFlags & kovaShapeExportDistanceDensify) != 0;
    const bool dense = (exportFlags & Shape::c_DenseExportMask) != 0;
    const OwnLineProbe probe;
    uint64_t points = 0, curveBytes = 0, records = 0;
    double tolerance = c_WKSNaN;
    const LONG parts = PartCount();
    for (LONG i = 0; i < parts; ++i) {
      PartSegments segments(*this, i);
      LONG count = 0;
      if (PathBase* impl = PartImpl(i)) {
        impl->get_PointCount(&count);
      } else {
        ComPtr<IPointCollection> pc;
        if (SUCCEEDED(pc.QueryFrom(Part(i)))) pc->get_PointCount(&count);
      }
      points += static_cast<uint64_t>(count > 0 ? count : 0);
      if (PathBase* impl = PartImpl(i); impl && impl->Store().Specials().empty()) continue;  // line records only
      for (LONG k = 0; k < segments.Count(); ++k) {
        if (segments.IsLineRecord(k)) continue;
        ComPtr<IKOVASegment2> record;
        if (!IsCurve(probe, segments.At(k), &record) || !record) continue;
        if (!dense) {
          LONG bytes = 0;
          if (SUCCEEDED(record->get_KOVASegmentSize(&bytes)) && bytes > 0) curveBytes += static_cast<uint64_t>(bytes);
          ++records;
          continue;
        }
        if (std::isnan(tolerance)) tolerance = DenseEstimateTolerance(globals->densifyByAngle);
        LONG lines = 1;
        if (FAILED(record->get_MaxDenseSegments(tolerance, &lines)) || lines < 1) lines = 1;
        if (lines > c_MaxDenseLinesPerSegment) lines = c_MaxDenseLinesPerSegment;
        points += static_cast<uint64_t>(lines - 1);
      }
    }
    uint64_t bytes = c_HeaderBytes + 4 * static_cast<uint64_t>(parts) + 16 * points + curveBytes + 4 * records;
    if (records > 0) bytes += 4;
    const uint8_t due = BlocksDue(exportFlags);
    if (due & kovaAttrZ) bytes += 16 + 8 * points;
    if (due & kovaAttrM) bytes += 16 + 8 * points;
    if (due & kovaAttrPointID) bytes += 4 * points;
    if (bytes > static_cast<uint64_t>(INT32_MAX)) return Error(E_OUTOFMEMORY, c_msgShapeCounts, 0, IID_IKOVAShape2);
    *size = static_cast<LONG>(bytes);
    return S_OK;
  });
}

HRESULT EditPolyBase::ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) {
  return WriteShape(exportFlags, IsPolygonShape() ? kovaShapePolygon : kovaShapePolyline, size, buffer);
}

HRESULT EditPolygon::ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) {
  return WriteShape(exportFlags, kovaShapePolygon, size, buffer);
}

HRESULT EditPolyline::ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) {
  return WriteShape(exportFlags, kovaShapePolyline, size, buffer);
}

HRESULT EditPolyBase::WriteShape(LONG exportFlags, LONG typeWord, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!Shape::ValidExportFlags(exportFlags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  return vxGuard(this, IID_IKOVAShape2, [&]() -> HRESULT {
    const bool translate = !(exportFlags & kovaShapeExportNoNaNReplace);
    const short recordForm = (exportFlags & kovaShapeExportTrueCurves) ? 1 : 0;
    const LONG capacity = *size;
    UpdateEnvelope();

    // The parts written (two points or more) and their points.
    const LONG parts = PartCount();
    uint64_t writtenParts = 0, points = 0;
    std::vector<std::unique_ptr<PartSegments>> views;
    views.reserve(static_cast<size_t>(parts));
    for (LONG i = 0; i < parts; ++i) {
      views.push_back(std::make_unique<PartSegments>(*this, i));
      const LONG n = views.back()->Count();
      if (n > 0) {
        ++writtenParts;
        points += static_cast<uint64_t>(n) + 1;
      }
    }
    const uint8_t due = BlocksDue(exportFlags);
    const bool zs = due & kovaAttrZ, ms = due & kovaAttrM, ids = due & kovaAttrPointID;
    // Everything but the curve records, which are checked one by one as they are written.
    const uint64_t valueBlock = 16 + 8 * points;
    const uint64_t pointsAt = c_HeaderBytes + 4 * writtenParts;
    const uint64_t zAt = pointsAt + 16 * points;
    const uint64_t mAt = zAt + (zs ? valueBlock : 0);
    const uint64_t curveAt = mAt + (ms ? valueBlock : 0);
    const uint64_t idBytes = ids ? 4 * points : 0;
    const uint64_t fixed = curveAt + idBytes;
    if (fixed > static_cast<uint64_t>(INT32_MAX)) return Error(E_OUTOFMEMORY, c_msgShapeCounts, 0, IID_IKOVAShape2);
    if (capacity < 0 || static_cast<uint64_t>(capacity) < fixed)
      return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IKOVAShape2);
    const uint64_t room = static_cast<uint64_t>(capacity);

    int32_t counts[2] = {static_cast<int32_t>(writtenParts), static_cast<int32_t>(points)};
    std::memcpy(buffer + 4, &m_envelope, 32);
    std::memcpy(buffer + 36, counts, 8);
    if (points == 0 && !due) {
      StoreInt32(buffer, static_cast<int32_t>(TypeWordFor(typeWord == kovaShapePolygon, 0)));
      for (LONG& o : m_attributeOffsets) o = -1;
      *size = static_cast<LONG>(c_HeaderBytes + 4 * writtenParts);
      return S_OK;
    }

    const OwnLineProbe probe;
    BYTE* starts = buffer + c_HeaderBytes;
    BYTE* xy = buffer + pointsAt;
    BYTE* zOut = buffer + zAt + 16;
    BYTE* mOut = buffer + mAt + 16;
    Range zRange, mRange;
    uint64_t curveEnd = curveAt + 4;  // after the record count
    int32_t records = 0;
    int32_t vertex = 0;
    bool overflow = false;
    auto put = [&](const End& e) {
      std::memcpy(xy + 16 * static_cast<size_t>(vertex), &e.point, 16);
      if (zs) {
        zRange.Add(e.z);
        StoreDouble(zOut + 8 * static_cast<size_t>(vertex), Shape::WriteNoData(e.z, exportFlags));
      }
      if (ms) {
        mRange.Add(e.m);
        StoreDouble(mOut + 8 * static_cast<size_t>(vertex), Shape::WriteNoData(e.m, exportFlags));
      }
      ++vertex;
    };
    int32_t part = 0;
    End end{};
    for (const auto& view : views) {
      const LONG n = view->Count();
      if (n == 0) continue;
      StoreInt32(starts + 4 * static_cast<size_t>(part++), vertex);
      // An own path's line records are read in place; other segments answer through their
      // objects, a foreign part's fetched one call each.
      for (LONG k = 0; k < n; ++k) {
        if (view->IsLineRecord(k)) {
          ReadRecordEnd(*view->Own(), k, false, end);
          put(end);
          continue;
        }
        ISegment* s = view->At(k);
        // The library's own lines, the common case, go straight to the buffer.
        if (const Line* line = probe(s)) {
          ReadLineEnd(line, false, end);
          put(end);
          continue;
        }
        ComPtr<IKOVASegment2> record;
        if (IsCurve(probe, s, &record) && record) {
          // Room for the index and the record; the ID block stays reserved after them.
          const uint64_t left = room - idBytes > curveEnd ? room - idBytes - curveEnd : 0;
          LONG size = 0;
          if (FAILED(record->get_KOVASegmentSize(&size)) || size <= 4 || left < static_cast<uint64_t>(size)) {
            overflow = true;
            break;
          }
          LONG bytes = size - 4;
          HRESULT hr;
          if (EllipticArc* arc = g_OwnSegment<EllipticArc>(s)) {
            // The reader hands the record the vertices written: the arc's from point and the next
            // segment's, which need not be the arc's own to point. The record describes the arc
            // between those, so that both representations read the same curve back from it.
            End to{};
            if (k + 1 < n && view->IsLineRecord(k + 1))
              ReadRecordEnd(*view->Own(), k + 1, false, to);
            else if (k + 1 < n)
              ReadEnd(probe, view->At(k + 1), false, to);
            else
              ReadEnd(probe, s, true, to);
            ReadEnd(probe, s, false, end);
            hr = arc->ExportRecordBetween(end.point, to.point, buffer + curveEnd + 4, &bytes);
          } else {
            // The current form writes each of the library's circular arcs as it holds it: its
            // interior point when it keeps one (it was read so), else its center. A new interior
            // point would move the circle it is read back as, and the shape representation,
            // which keeps its records as they are, would write other bytes for the same arc.
            short form = recordForm;
            if (const Arc* arc = form ? g_OwnSegment<Arc>(s) : nullptr)
              form = (arc->Value().m_flags & ArcImpl::FlagInterior) ? form : 0;
            hr = record->ExportToKOVASegment2(form, buffer + curveEnd + 4, &bytes);
          }
          if (FAILED(hr)) return hr;
          if (bytes <= 0 || bytes > size - 4) {
            overflow = true;
            break;
          }
          StoreInt32(buffer + curveEnd, vertex);
          curveEnd += 4 + static_cast<uint64_t>(bytes);
          ++records;
        }
        ReadEnd(probe, s, false, end);
        put(end);
      }
      if (overflow) break;
      if (view->IsLineRecord(n - 1))
        ReadRecordEnd(*view->Own(), n - 1, true, end);
      else
        ReadEnd(probe, view->At(n - 1), true, end);
      put(end);
    }
    if (overflow) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IKOVAShape2);

    auto range = [&](BYTE* at, const Range& r) {
      const double none = translate ? Shape::c_NoDataValue : c_WKSNaN;
      StoreDouble(at, std::isnan(r.lo) ? none : r.lo);
      StoreDouble(at + 8, std::isnan(r.hi) ? none : r.hi);
    };
    LONG offsets[4] = {-1, -1, -1, -1};
    if (zs) {
      range(buffer + zAt, zRange);
      offsets[c_ZOffset] = static_cast<LONG>(zAt);
    }
    if (ms) {
      range(buffer + mAt, mRange);
      offsets[c_MOffset] = static_cast<LONG>(mAt);
    }
    uint64_t at = curveAt;
    if (records > 0) {
      StoreInt32(buffer + curveAt, records);
      offsets[c_CurveOffset] = static_cast<LONG>(curveAt);
      at = curveEnd;
    }
    if (ids) {
      offsets[c_IDOffset] = static_cast<LONG>(at);
      BYTE* idOut = buffer + at;
      int32_t i = 0;
      for (const auto& view : views) {
        const LONG n = view->Count();
        for (LONG k = 0; k < n; ++k) {
          if (view->IsLineRecord(k))
            ReadRecordEnd(*view->Own(), k, false, end);
          else
            ReadEnd(probe, view->At(k), false, end);
          StoreInt32(idOut + 4 * static_cast<size_t>(i++), static_cast<int32_t>(end.id));
        }
        if (n > 0) {
          if (view->IsLineRecord(n - 1))
            ReadRecordEnd(*view->Own(), n - 1, true, end);
          else
            ReadEnd(probe, view->At(n - 1), true, end);
          StoreInt32(idOut + 4 * static_cast<size_t>(i++), static_cast<int32_t>(end.id));
        }
      }
      at += idBytes;
    }
    uint32_t mods = 0;
    if (zs) mods |= c_ZBit;
    if (ms) mods |= c_MBit;
    if (ids) mods |= c_IDBit;
    if (records > 0) mods |= c_CurveBit;
    StoreInt32(buffer, static_cast<int32_t>(TypeWordFor(typeWord == kovaShapePolygon, mods)));
    std::memcpy(m_attributeOffsets, offsets, sizeof offsets);
    *size = static_cast<LONG>(at);
    return records > 0 ? c_hrCurvesWritten : S_OK;
  });
}

bool EditPolyBase::WritePlaneOfOwnLines(LONG typeWord, std::vector<BYTE>& out, WKSEnvelope& extent) const {
  const LONG parts = PartCount();
  if (parts == 0) return false;
  std::vector<PathBase*> paths(static_cast<size_t>(parts));
  uint64_t points = 0;
  for (LONG i = 0; i < parts; ++i) {
    PathBase* path = PartImpl(i);
    if (!path || path->SegmentCount() == 0) return false;
    paths[static_cast<size_t>(i)] = path;
    points += static_cast<uint64_t>(path->SegmentCount()) + 1;
  }
  const uint64_t pointsAt = c_HeaderBytes + 4 * static_cast<uint64_t>(parts);
  const uint64_t bytes = pointsAt + 16 * points;
  if (bytes > static_cast<uint64_t>(INT32_MAX)) return false;
  std::vector<BYTE> buffer(static_cast<size_t>(bytes));
  BYTE* starts = buffer.data() + c_HeaderBytes;
  BYTE* xy = buffer.data() + pointsAt;
  const OwnLineProbe probe;
  LinesBox box;
  int32_t vertex = 0;
  for (LONG i = 0; i < parts; ++i) {
    const PathBase& path = *paths[static_cast<size_t>(i)];
    const PolyCore::PartStore& store = path.Store();
    const LONG n = path.SegmentCount();
    StoreInt32(starts + 4 * static_cast<size_t>(i), vertex);
    // Line records, and objects that are the library's own lines, read in place.
    const auto specials = store.Specials();
    size_t next = 0;
    PolyCore::Ends ends{};
    for (LONG k = 0; k < n; ++k) {
      if (next < specials.size() && specials[next].index == k) {
        const PolyCore::Special& special = specials[next++];
        const Line* line = special.Live() ? probe(SegmentSlots::ObjectOf(store.Live(special))) : nullptr;
        if (!line) return false;
        ends = PolyCore::Ends{line->From(), line->To()};
      } else {
        ends = store.Records()[k];
      }
      std::memcpy(xy + 16 * static_cast<size_t>(vertex++), &ends.from, 16);
      box.Add(ends.from, ends.to);
    }
    std::memcpy(xy + 16 * static_cast<size_t>(vertex++), &ends.to, 16);
  }
  extent = box.any ? box.Envelope() : WKS::EmptyEnvelope();
  StoreInt32(buffer.data(), static_cast<int32_t>(TypeWordFor(typeWord == kovaShapePolygon, 0)));
  std::memcpy(buffer.data() + 4, &extent, 32);
  const int32_t counts[2] = {static_cast<int32_t>(parts), vertex};
  std::memcpy(buffer.data() + 36, counts, 8);
  out.swap(buffer);
  return true;
}

}  // namespace KOVA
