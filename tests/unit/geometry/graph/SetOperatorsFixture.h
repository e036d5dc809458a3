// Shared by the set operator tests: inputs made as part stores (lines, curves, attributes),
// loaded into a graph as the views loading reads, planarized, and the operators' rings and
// paths read back as vertices and measured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/core/Measures.h"
#include "geometry/polycurves/core/PartStore.h"
#include "geometry/polycurves/core/PolyView.h"
#include "GraphTolerances.h"

namespace vxtest::graph {
inline namespace set_operators_fixture_h {

using KOVA::GraphOutput;
using KOVA::SegmentGraph;
using KOVA::PolyCore::EndAttributes;
using KOVA::PolyCore::PartStore;

constexpr uint8_t c_ZM = KOVA::PolyCore::c_AwareZ | KOVA::PolyCore::c_AwareM;

// A vertex with its Z and M (empty: NaN).
struct Vertex {
  double x, y, z = NAN, m = NAN;
};

// One input: its parts (rings or paths) as stores, and the view of them loading reads.
class Shape {
 public:
  explicit Shape(uint8_t awareness = 0) : m_out(awareness) {}

  // A part through the vertices in order, lines between them (a ring given closed).
  Shape& Part(const std::vector<Vertex>& vertices, bool ring) {
    m_out.BeginPart(ring);
    for (size_t i = 0; i + 1 < vertices.size(); ++i) Line(vertices[i], vertices[i + 1]);
    return *this;
  }
  Shape& Ring(const std::vector<WKSPoint>& points) {
    std::vector<Vertex> v;
    for (const WKSPoint& p : points) v.push_back({p.X, p.Y});
    return Part(v, true);
  }
  // One segment after the last part's last.
  Shape& Line(const Vertex& a, const Vertex& b) {
    const EndAttributes ends[2] = {{a.z, a.m, 0}, {b.z, b.m, 0}};
    m_out.Append(KOVA::Ends{{a.x, a.y}, {b.x, b.y}}, ends);
    return *this;
  }
  Shape& Curve(const KOVA::SegmentValue& value) {
    const EndAttributes ends[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
    m_out.Append(value, ends);
    return *this;
  }

  const KOVA::PolyCore::PolyView& View() {
    m_scratch.clear();
    m_views.clear();
    for (size_t i = 0; i < m_out.PartCount(); ++i) {
      m_scratch.push_back(std::make_unique<KOVA::PolyCore::ViewScratch>());
      m_views.push_back(m_out.Part(i).View(*m_scratch.back()));
    }
    m_view.parts = m_views.data();
    m_view.partCount = static_cast<int32_t>(m_views.size());
    m_view.awareness = m_out.Awareness();
    return m_view;
  }
  WKSEnvelope Envelope() const {
    WKSEnvelope box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < m_out.PartCount(); ++i) {
      const WKSEnvelope b = KOVA::PolyCore::Envelope(m_out.Part(i));
      box = {std::min(box.XMin, b.XMin), std::min(box.YMin, b.YMin), std::max(box.XMax, b.XMax),
             std::max(box.YMax, b.YMax)};
    }
    return box;
  }
  size_t SegmentCount() const {
    size_t n = 0;
    for (size_t i = 0; i < m_out.PartCount(); ++i) n += m_out.Part(i).Count();
    return n;
  }

 private:
  GraphOutput m_out;
  std::vector<std::unique_ptr<KOVA::PolyCore::ViewScratch>> m_scratch;
  std::vector<KOVA::PolyCore::PartView> m_views;
  KOVA::PolyCore::PolyView m_view;
};

// The signed area of each part (positive: clockwise).
inline std::vector<double> RingAreas(const GraphOutput& out) {
  std::vector<double> areas;
  KOVA::PolyCore::Workspace ws;
  for (size_t i = 0; i < out.PartCount(); ++i) areas.push_back(KOVA::PolyCore::RingArea(out.Part(i), ws));
  return areas;
}
inline double TotalArea(const GraphOutput& out) {
  double sum = 0;
  for (double a : RingAreas(out)) sum += a;
  return sum;
}

// The vertices of a part with the attributes its segments start with (the last: the end's).
inline std::vector<Vertex> Vertices(const PartStore& part) {
  std::vector<Vertex> v;
  for (size_t i = 0; i < part.Count(); ++i) {
    const KOVA::Ends& e = part.Records()[i];
    v.push_back({e.from.X, e.from.Y, part.Zs() ? part.Zs()[2 * i] : NAN, part.Ms() ? part.Ms()[2 * i] : NAN});
    if (i + 1 == part.Count())
      v.push_back({e.to.X, e.to.Y, part.Zs() ? part.Zs()[2 * i + 1] : NAN, part.Ms() ? part.Ms()[2 * i + 1] : NAN});
  }
  return v;
}

// A graph with the thread's XY (and Z, M) tolerances in force for the test's life.
class SetOperatorTest : public ::testing::Test {
 protected:
  // The inputs loaded in order (as areas or as lines) and planarized.
  void Build(const std::vector<Shape*>& inputs, bool areas) {
    size_t n = 0;
    WKSEnvelope box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (Shape* in : inputs) {
      n += in->SegmentCount();
      const WKSEnvelope b = in->Envelope();
      box = {std::min(box.XMin, b.XMin), std::min(box.YMin, b.YMin), std::max(box.XMax, b.XMax),
             std::max(box.YMax, b.YMax)};
    }
    graph.SetEmpty();
    graph.PreflightMemory(n);
    graph.SetTolerance(1e-9);
    graph.SetEnvelope(box);
    owners.assign(inputs.size(), 0);
    for (size_t i = 0; i < inputs.size(); ++i)
      graph.Load(inputs[i]->View(), areas ? SegmentGraph::InputKind::Polygon : SegmentGraph::InputKind::Polyline,
                 areas, &owners[i]);
    graph.Planarize();
  }

  SegmentGraph graph;
  std::vector<int> owners;

 private:
  ScopedGraphTolerances m_tolerances{1e-6};
};

}  // namespace set_operators_fixture_h
}  // namespace vxtest::graph
