// The frame every operator over the segment graph starts with. An operator is a plain class (no
// COM identity, no reference count, no virtual operation) that a caller builds on the stack over
// a graph it has loaded and planarized; its Extract operations read the graph's labels and
// write what they make into a GraphOutput, which the caller (or the operator's COM edge) hands
// out as one geometry.
//
// The frame holds:
//   - the graph, not owned: it outlives the operator and the operator changes it;
//   - a first and a second label, the label bits of two loaded inputs, in the order the operator
//     names them (which input sits first differs per operator; none where it reads no labels);
//   - the attribute information of the outputs, from the graph's first input: its awareness
//     mask, and the attribute flag, set when it is aware of anything. Without a first input
//     both stay clear.
//
// Which member each operator reads:
//   operator                   first label         second label        attributes
//   PolylineCutOperator        input 0 (polyline)  input 1 (cutter)    flag
//   PolygonCutOperator         input 1 (cutter)    input 0 (polygon)   flag
//   PolylineReshapeOperator    input 0 (polyline)  input 1 (path)      flag
//   RingReshapeOperator        input 1 (path)      input 0 (ring)      flag
//   RingReshapeExOperator      input 1 (path)      input 0 (ring)      mask
//   SimplePolylineOperator     none                none                mask
//   PolygonSetOperator         input 0             input 1             flag
//   PolylineSetOperator        none                none                mask
// The flag is handed on unchanged as the attributes argument of emission (SegmentEdge::
// EmitSegment's attribute form, and the faces' emission); the mask also says which attributes
// the outputs carry.
//
// The awareness is the one loading read with the input's values (its view's, or its shape
// buffer's), kept with its label association: the graph holds no reference to its inputs, so an
// operator never asks one of them. An input aware of nothing gives a clear flag even where its
// own awareness query would answer S_OK: its records carry no attributes, so emission with or
// without them makes the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "geometry/graph/SegmentGraph.h"

namespace KOVA {

class GraphOperator {
 public:
  // An operator that reads no label in a slot.
  static constexpr size_t c_NoLabel = std::numeric_limits<size_t>::max();

  GraphOperator(const GraphOperator&) = delete;
  GraphOperator& operator=(const GraphOperator&) = delete;

  SegmentGraph& Graph() const noexcept { return m_graph; }
  uint8_t FirstLabel() const noexcept { return m_firstLabel; }
  uint8_t SecondLabel() const noexcept { return m_secondLabel; }
  bool AttributeFlag() const noexcept { return m_attributeFlag; }
  int32_t AttributeMask() const noexcept { return m_attributeMask; }

 protected:
  // The labels of inputs `first` and `second` (c_NoLabel: none; an index past the inputs throws
  // SegmentGraphError "no such input"), and input 0's awareness.
  GraphOperator(SegmentGraph& graph, size_t first, size_t second) : m_graph(graph) {
    if (first != c_NoLabel) m_firstLabel = graph.GetLabel(first);
    if (second != c_NoLabel) m_secondLabel = graph.GetLabel(second);
    if (graph.InputCount() > 0) {
      const SegmentGraph::LabelAssociation& input = graph.Input(0);
      m_attributeFlag = input.awareness != 0;
      m_attributeMask = input.awareness;
    }
  }
  ~GraphOperator() = default;

  SegmentGraph& m_graph;
  uint8_t m_firstLabel = 0;
  uint8_t m_secondLabel = 0;
  bool m_attributeFlag = false;
  int32_t m_attributeMask = 0;
};

}  // namespace KOVA
