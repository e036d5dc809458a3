// The stepping half of a vertex enumerator over several parts: Reset, ResetToEnd, SetAt, Skip,
// the steps that deliver a vertex (as a new point, into the caller's point, as a WKS record)
// and the in-part cycle, over PartWalk and a part cursor of the owner's. Heirs read the vertex
// under the position and write it; they hold their owner alive.
//
// The cursor is PartWalk's policy (`LONG Enter(LONG part)`, `bool Held() const`) over the
// owner's parts; the counts are taken at creation by the heir (`m_walk.parts`, `m_walk.total`).
#pragma once

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "geometry/core/PartWalk.h"
#include "geometry/core/Point.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"

namespace KOVA {

template <class Cursor>
class PartsEnumVertex : public Unknown, public IEnumVertex2 {
 public:
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = vxQueryInterfaces<IEnumVertex2, IEnumVertex>(this, iid, out);
    return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
  }

  HRESULT Reset() override {
    auto& w = m_walk;
    if (w.total == 0) return S_FALSE;
    if (w.pending && w.part == 0 && w.index == 0 && w.cursor.Held()) return S_OK;
    w.First();
    return S_OK;
  }

  HRESULT ResetToEnd() override {
    if (m_walk.total == 0) return S_FALSE;
    m_walk.Last();
    return S_OK;
  }

  // Indexes below 0 (and beyond the counts) name the last part or vertex.
  HRESULT SetAt(LONG partIndex, LONG vertexIndex) override {
    if (m_walk.total == 0) return S_FALSE;
    if (partIndex == 0 && vertexIndex == 0) return Reset();
    m_walk.Place(partIndex, vertexIndex);
    return S_OK;
  }

  // Skip(0) leaves the cursor (and a pending vertex) where it is.
  HRESULT Skip(LONG count) override {
    if (m_walk.total == 0) return S_FALSE;
    if (count == 0) return OnVertex() ? S_OK : S_FALSE;
    return count > 0 ? m_walk.SkipForward(count) : m_walk.SkipBack(-static_cast<int64_t>(count));
  }

  HRESULT QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) override {
    if (!point) return E_POINTER;
    return QueryStep(1, point, partIndex, vertexIndex);
  }

  HRESULT QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) override {
    if (!point) return E_POINTER;
    return QueryStep(-1, point, partIndex, vertexIndex);
  }

  // Within the part the first vertex follows the last.
  HRESULT QueryNextInPart(IPoint* point, LONG* vertexIndex) override {
    if (!point) return E_POINTER;
    auto& w = m_walk;
    if (w.total == 0 || w.PastEnd()) {
      if (vertexIndex) *vertexIndex = -1;
      point->SetEmpty();
      return S_FALSE;
    }
    if (w.part < 0) Reset();
    if (w.pending)
      w.pending = false;
    else
      w.index = w.index >= w.items - 1 ? 0 : w.index + 1;
    if (!OnVertex()) {
      if (vertexIndex) *vertexIndex = -1;
      point->SetEmpty();
      return S_FALSE;
    }
    if (vertexIndex) *vertexIndex = w.index;
    ReadVertex(point);
    return S_OK;
  }

  HRESULT Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) override {
    return NewPoint(point, [&](IPoint* p) { return QueryNext(p, partIndex, vertexIndex); });
  }

  HRESULT Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) override {
    return NewPoint(point, [&](IPoint* p) { return QueryPrevious(p, partIndex, vertexIndex); });
  }

  HRESULT NextInPart(IPoint** point, LONG* vertexIndex) override {
    return NewPoint(point, [&](IPoint* p) { return QueryNextInPart(p, vertexIndex); });
  }

  HRESULT WKSNext(WKSPoint* point, LONG* partIndex, LONG* vertexIndex) override {
    if (!point) return E_POINTER;
    if (Skip(1) != S_OK || !OnVertex()) {
      if (partIndex) *partIndex = -1;
      if (vertexIndex) *vertexIndex = -1;
      point->X = point->Y = NumericConstants::TheNaN;
      return S_FALSE;
    }
    if (partIndex) *partIndex = m_walk.part;
    if (vertexIndex) *vertexIndex = m_walk.index;
    ReadWKS(point);
    return S_OK;
  }

  HRESULT IsLastInPart(VARIANT_BOOL* isLast) override {
    return AnswerFlag(isLast, OnVertex() && m_walk.index == m_walk.items - 1);
  }

 protected:
  PartsEnumVertex() noexcept : Unknown(nullptr) {}
  PartsEnumVertex(const PartsEnumVertex& other) noexcept : Unknown(nullptr), m_walk(other.m_walk) {}

  bool OnVertex() const { return m_walk.cursor.Held() && m_walk.OnItem(); }

  // Copy the vertex under the position (OnVertex()) into the caller's point or record.
  virtual void ReadVertex(IPoint* point) = 0;
  virtual void ReadWKS(WKSPoint* point) = 0;

  PartWalk<Cursor> m_walk;

 private:
  // Steps by n and copies the vertex reached into point; S_FALSE (indexes -1, point empty)
  // off the vertices.
  HRESULT QueryStep(LONG n, IPoint* point, LONG* partIndex, LONG* vertexIndex) {
    if (Skip(n) != S_OK || !OnVertex()) {
      if (partIndex) *partIndex = -1;
      if (vertexIndex) *vertexIndex = -1;
      point->SetEmpty();
      return S_FALSE;
    }
    if (partIndex) *partIndex = m_walk.part;
    if (vertexIndex) *vertexIndex = m_walk.index;
    ReadVertex(point);
    return S_OK;
  }

  // Each point handed out is a new one, the caller's: changing it leaves the owner alone.
  template <class Query>
  HRESULT NewPoint(IPoint** point, Query&& query) {
    if (!point) return E_POINTER;
    *point = nullptr;
    return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
      ComPtr<IPoint> made;
      made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
      HRESULT hr = query(made.Get());
      if (hr == S_OK) *point = made.Detach();
      return hr;
    });
  }
};

}  // namespace KOVA
