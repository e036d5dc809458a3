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
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/OwnLine.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/ShapeWriter.h"

namespace KOVA {

namespace {

constexpr uint32_t c_ZBit = ShapePolyBase::c_ZBit;
constexpr uint32_t c_MBit = ShapePolyBase::c_MBit;
constexpr uint32_t c_CurveBit = ShapePolyBase::c_CurveBit;
constexpr uint32_t c_IDBit = ShapePolyBase::c_IDBit;
constexpr size_t c_HeaderBytes = 44;
constexpr LONG c_MaxDenseLinesPerSegment = 12000;
constexpr HRESULT c_hrCurvesWritten = static_cast<HRESULT>(0x233);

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

// A curve record's size in a buffer (its vertex index included) added to bytes; false for
// anything but a curve held as its value.
bool CurveRecordSize(const PathBase* path, LONG k, uint64_t* bytes) {
  const PolyCore::Special* s = path ? path->Store().FindSpecial(static_cast<size_t>(k)) : nullptr;
  if (!s || s->Live()) return false;
  const size_t body = s->Kind() == PolyCore::SegKind::Arc      ? CurveRecords::c_ArcBytes
                      : s->Kind() == PolyCore::SegKind::Bezier ? CurveRecords::c_BezierBytes
                                                               : CurveRecords::c_EllipticArcBytes;
  *bytes += 4 + body;
  return true;
}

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
  const uint32_t word = PolyCore::ShapeTypeWord(IsPolygonShape(), mods);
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
        if (!dense && CurveRecordSize(segments.Own(), k, &curveBytes)) {
          ++records;
          continue;
        }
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

namespace {

// The parts as the core writer reads them: an own path's store in place (its held side arrays,
// as the objects made from its records would answer), another maker's part through a store of
// its segments adopted for the walk.
class PartViews {
 public:
  // resolved, when given, holds each part's own path as the caller found it. Throws
  // std::bad_alloc.
  explicit PartViews(const EditPolyBase& poly, const PathBase* const* resolved = nullptr) {
    const LONG parts = poly.PartCount();
    m_views.resize(static_cast<size_t>(parts));
    m_scratch.resize(static_cast<size_t>(parts));
    m_stores.resize(static_cast<size_t>(parts));
    m_paths.resize(static_cast<size_t>(parts));
    for (LONG i = 0; i < parts; ++i) {
      const size_t k = static_cast<size_t>(i);
      const PathBase* path = resolved ? resolved[k] : poly.PartImpl(i);
      m_paths[k] = path;
      const PolyCore::PartStore* store = path ? &path->Store() : nullptr;
      if (!store) {
        // Read once, through the segment collection, as the live segments of a store.
        EditPolyBase::PartSegments segments(poly, i);
        std::vector<ComPtr<ISegment>> held(static_cast<size_t>(segments.Count()));
        std::vector<ISegment*> raw(held.size());
        for (LONG j = 0; j < segments.Count(); ++j) {
          held[static_cast<size_t>(j)] = ComPtr<ISegment>(segments.At(j));
          raw[static_cast<size_t>(j)] = held[static_cast<size_t>(j)].Get();
        }
        auto own = std::make_unique<PolyCore::PartStore>();
        SegmentSlots::AdoptedRun adopted(raw.data(), raw.size());
        own->Replace(0, 0, adopted.Run());
        adopted.Taken();
        store = own.get();
        m_foreign.push_back(std::move(own));
      }
      m_stores[k] = store;
      PolyCore::PartView v = store->View(m_scratch[k]);
      if (v.segments > 0) {
        v.z = store->Zs();
        v.m = store->Ms();
        v.id = store->Ids();
      }
      m_views[k] = v;
    }
  }

  const PolyCore::PartView* Data() const { return m_views.data(); }
  size_t Size() const { return m_views.size(); }
  const PolyCore::PartStore& Store(int32_t part) const { return *m_stores[static_cast<size_t>(part)]; }
  // The own path of a part; null for another maker's.
  const PathBase* Path(int32_t part) const { return m_paths[static_cast<size_t>(part)]; }
  bool HasCurveValues(PolyCore::SegKind kind) const {
    for (const PolyCore::PartView& v : m_views)
      for (int32_t k = 0; k < v.specialCount; ++k)
        if (!v.specials[k].live && v.specials[k].kind == kind) return true;
    return false;
  }

 private:
  std::vector<PolyCore::PartView> m_views;
  std::vector<PolyCore::ViewScratch> m_scratch;
  std::vector<const PolyCore::PartStore*> m_stores;
  std::vector<const PathBase*> m_paths;
  std::vector<std::unique_ptr<PolyCore::PartStore>> m_foreign;
};

// Live segments are read and written through their objects, as they answer; a curve record
// whose value settles on no record is promoted, so that its object answers the failure with
// its record.
class ObjectSpecials final : public PolyCore::ShapeSpecials {
 public:
  ObjectSpecials(const PartViews& views, short recordForm) : m_views(views), m_recordForm(recordForm) {}

  HRESULT Failure() const { return m_failure; }

  void ReadLive(int32_t part, const PolyCore::SpecialView& s, PolyCore::Ends* ends,
                PolyCore::EndAttributes attrs[2]) override {
    ISegment* object = ObjectAt(part, s);
    End e[2]{};
    ReadEnd(m_probe, object, false, e[0]);
    ReadEnd(m_probe, object, true, e[1]);
    *ends = PolyCore::Ends{e[0].point, e[1].point};
    for (int k = 0; k < 2; ++k) attrs[k] = PolyCore::EndAttributes{e[k].z, e[k].m, static_cast<int32_t>(e[k].id)};
  }

  Answer WriteRecord(int32_t part, const PolyCore::SpecialView& s, const WKSPoint& from, const WKSPoint& to,
                     uint8_t* out, size_t room, size_t* written) override {
    ISegment* object = ObjectAt(part, s);
    ComPtr<IKOVASegment2> record;
    if (!IsCurve(m_probe, object, &record) || !record) return Answer::Line;
    LONG size = 0;
    if (FAILED(record->get_KOVASegmentSize(&size)) || size <= 4 || room < static_cast<size_t>(size - 4))
      return Answer::NoRoom;
    LONG bytes = size - 4;
    HRESULT hr;
    if (EllipticArc* arc = g_OwnSegment<EllipticArc>(object)) {
      // The record describes the arc between the vertices written.
      hr = arc->ExportRecordBetween(from, to, out, &bytes);
    } else {
      // The library's own circular arc keeps the form it holds (see the core writer).
      short form = m_recordForm;
      if (const Arc* own = form ? g_OwnSegment<Arc>(object) : nullptr)
        form = (own->Value().m_flags & ArcImpl::FlagInterior) ? form : 0;
      hr = record->ExportToKOVASegment2(form, out, &bytes);
    }
    if (FAILED(hr)) {
      m_failure = hr;
      return Answer::Failed;
    }
    if (bytes <= 0 || bytes > size - 4) return Answer::NoRoom;
    *written = static_cast<size_t>(bytes);
    return Answer::Written;
  }

 private:
  ISegment* ObjectAt(int32_t part, const PolyCore::SpecialView& s) const {
    const PolyCore::PartStore& store = m_views.Store(part);
    const PolyCore::Special* special = store.FindSpecial(static_cast<size_t>(s.index));
    if (special && special->Live()) return SegmentSlots::ObjectOf(store.Live(*special));
    return m_views.Path(part)->SegmentAt(s.index);  // promotes (may throw std::bad_alloc)
  }

  const PartViews& m_views;
  const short m_recordForm;
  const OwnLineProbe m_probe;
  HRESULT m_failure = S_OK;
};

}  // namespace

HRESULT EditPolyBase::WriteShape(LONG exportFlags, LONG typeWord, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!Shape::ValidExportFlags(exportFlags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  return vxGuard(this, IID_IKOVAShape2, [&]() -> HRESULT {
    const LONG capacity = *size;
    UpdateEnvelope();
    const PartViews views(*this);
    PolyCore::ShapeWriteOptions options;
    options.polygon = typeWord == kovaShapePolygon;
    options.blocks = BlocksDue(exportFlags);
    options.keepNaN = (exportFlags & kovaShapeExportNoNaNReplace) != 0;
    options.trueCurves = (exportFlags & kovaShapeExportTrueCurves) != 0;
    ObjectSpecials specials(views, options.trueCurves ? 1 : 0);
    // An elliptic arc's record is settled under the tolerance its segment reads it under.
    std::optional<ToleranceScope> scope;
    if (views.HasCurveValues(PolyCore::SegKind::Elliptic)) scope.emplace(m_spatialReference, false, 0);
    const PolyCore::ShapeWritten written =
        PolyCore::WriteShape(views.Data(), views.Size(), m_envelope, options, specials, buffer,
                             capacity > 0 ? static_cast<size_t>(capacity) : 0);
    switch (written.status) {
      case PolyCore::ShapeWritten::Status::TooLarge:
        return Error(E_OUTOFMEMORY, c_msgShapeCounts, 0, IID_IKOVAShape2);
      case PolyCore::ShapeWritten::Status::TooSmall:
        return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IKOVAShape2);
      case PolyCore::ShapeWritten::Status::Failed: return specials.Failure();
      case PolyCore::ShapeWritten::Status::Written: break;
    }
    for (int k = 0; k < 4; ++k) m_attributeOffsets[k] = static_cast<LONG>(written.offsets[k]);
    *size = static_cast<LONG>(written.bytes);
    return written.records > 0 ? c_hrCurvesWritten : S_OK;
  });
}

bool EditPolyBase::WritePlaneOfOwnLines(LONG typeWord, std::vector<BYTE>& out, WKSEnvelope& extent) const {
  const LONG parts = PartCount();
  if (parts == 0) return false;
  std::vector<const PathBase*> paths(static_cast<size_t>(parts));
  for (LONG i = 0; i < parts; ++i) {
    const PathBase* path = PartImpl(i);
    if (!path || path->SegmentCount() == 0) return false;
    paths[static_cast<size_t>(i)] = path;
  }
  const PartViews views(*this, paths.data());
  return PolyCore::WritePlane(views.Data(), views.Size(), typeWord == kovaShapePolygon, out, extent);
}

bool EditPolyBase::PlaneOfOwnLines(std::vector<int32_t>& starts, std::vector<double>& xy) const {
  const LONG parts = PartCount();
  if (parts == 0) return false;
  PolyCore::ViewScratch scratch;
  for (LONG i = 0; i < parts; ++i) {
    const PathBase* path = PartImpl(i);
    if (!path || path->SegmentCount() == 0 || !PolyCore::AppendPlane(path->Store().View(scratch), starts, xy))
      return false;
  }
  return true;
}

}  // namespace KOVA
