// Edit representations built directly from parts of lines for the enumerator tests: a holder
// that owns the representation and its parts, and the vertex naming scheme that lets every
// delivered vertex and segment say where it came from.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"

namespace vxtest::polycurves {
inline namespace edit_enum_fixture_h {

// Vertex i of part p lies at (100 p + i, p) unless the points are given; its M is 10 p + i.
inline WKSPoint Place(LONG part, LONG vertex) { return {100.0 * part + vertex, static_cast<double>(part)}; }
inline double MAt(LONG part, LONG vertex) { return 10.0 * part + vertex; }

// The representation kinds as the tests make them, whatever of the M collection is not built
// yet answering E_NOTIMPL.
template <class Base>
struct Made : Base {
  explicit Made(IUnknown* outer) : Base(outer) {}
  HRESULT get_MMin(double*) override { return E_NOTIMPL; }
  HRESULT get_MMax(double*) override { return E_NOTIMPL; }
  HRESULT MultiplyMs(double) override { return E_NOTIMPL; }
  HRESULT OffsetMs(double) override { return E_NOTIMPL; }
};

// A representation of kind Rep with parts of kind Part. The holder keeps a reference on each
// part it built (the representation holds its own), so a test can read a part that an
// operation replaced.
template <class Rep = KOVA::EditPolyline, class Part = KOVA::Path>
struct HeldEdit {
  Rep* rep = new Made<Rep>(nullptr);
  std::vector<IPath*> parts;

  // Parts of the given point counts, on the naming scheme.
  HeldEdit(std::initializer_list<LONG> pointCounts, uint8_t awareness = 0) {
    std::vector<std::vector<WKSPoint>> shapes;
    LONG p = 0;
    for (LONG n : pointCounts) {
      shapes.emplace_back();
      for (LONG i = 0; i < n; ++i) shapes.back().push_back(Place(p, i));
      ++p;
    }
    Build(shapes, awareness);
  }
  HeldEdit(const std::vector<std::vector<WKSPoint>>& shapes, uint8_t awareness) { Build(shapes, awareness); }
  HeldEdit(const HeldEdit&) = delete;
  HeldEdit& operator=(const HeldEdit&) = delete;
  ~HeldEdit() {
    rep->InternalRelease();
    for (IPath* part : parts) part->Release();
  }

  KOVA::PathBase* PartAt(LONG i) const { return static_cast<KOVA::PathBase*>(parts[i]); }
  Rep* operator->() const { return rep; }

 private:
  void Build(const std::vector<std::vector<WKSPoint>>& shapes, uint8_t awareness) {
    rep->m_awareness = awareness;
    LONG p = 0;
    for (const auto& points : shapes) {
      std::vector<double> ms, zs;
      for (size_t i = 0; i < points.size(); ++i) {
        ms.push_back(MAt(p, static_cast<LONG>(i)));
        zs.push_back(0.0);
      }
      Part* part = new Part(nullptr);
      EXPECT_EQ(part->BuildLines(static_cast<LONG>(points.size()), points.data(), (awareness & kovaAttrZ) ? zs.data() : nullptr,
                                 (awareness & kovaAttrM) ? ms.data() : nullptr, nullptr, awareness, nullptr),
                S_OK);
      IPath* face = static_cast<KOVA::PathBase*>(part);
      parts.push_back(face);  // the reference new made
      face->AddRef();
      rep->m_parts.Insert(face);
      ++p;
    }
  }
};

using HeldPolyline = HeldEdit<KOVA::EditPolyline, KOVA::Path>;
using HeldPolygon = HeldEdit<KOVA::EditPolygon, KOVA::Ring>;

// The X and Y of a point.
inline WKSPoint Coords(IPoint* point) {
  WKSPoint w{};
  point->QueryCoords(&w.X, &w.Y);
  return w;
}

}  // namespace edit_enum_fixture_h
}  // namespace vxtest::polycurves
