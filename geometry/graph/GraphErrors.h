// The failures of the segment graph and of the steps built on it. Every failure is a
// SegmentGraphError, so a caller that discards a graph on any failure catches the one base;
// the derived kinds carry what a caller may want to report or retry on. Each carries a fixed
// text and allocates nothing, so it can be thrown when memory is short. Running out of memory
// is std::bad_alloc (VxOutOfMemory), as everywhere in the library.
//
//   SegmentGraphError      the graph is not what an operation needs; what() says how:
//                          "bad topology", "Invalid graph" (a boundary walk finds no edge to
//                          take), "infinite loop" (a walk around a node or along a chain does
//                          not end), "FindContainingFace", "no graph is active" (a pooled
//                          record made outside every graph scope), ...
//   DynamicSnapError       the sweep gave up or snapping became inconsistent; Where() is the
//                          point where it happened.
//   DuplicateSegmentError  two start events of one segment compared equal; Segment() is it.
//   GraphResultError       a failure the callers answer as a result code of their own: Code()
//                          is VX_E_NOT_KNOWN_SIMPLE when an input's own label lies on an edge and
//                          on both of its sides (the input is not simple).
#pragma once

#include <exception>

#include "framework/ResultCodes.h"
#include "obcore/wks.h"

namespace KOVA {

struct GraphSegment;

class SegmentGraphError : public std::exception {
 public:
  explicit SegmentGraphError(const char* text) noexcept : m_text(text) {}
  const char* what() const noexcept override { return m_text; }

 private:
  const char* m_text;
};

class DynamicSnapError : public SegmentGraphError {
 public:
  explicit DynamicSnapError(const WKSPoint& where) noexcept : SegmentGraphError("dynamic snap"), m_where(where) {}
  const WKSPoint& Where() const noexcept { return m_where; }

 private:
  WKSPoint m_where;
};

class DuplicateSegmentError : public SegmentGraphError {
 public:
  explicit DuplicateSegmentError(const GraphSegment* segment) noexcept
      : SegmentGraphError("duplicate segment"), m_segment(segment) {}
  const GraphSegment* Segment() const noexcept { return m_segment; }

 private:
  const GraphSegment* m_segment;
};

class GraphResultError : public SegmentGraphError {
 public:
  explicit GraphResultError(HRESULT code) noexcept : SegmentGraphError("inconsistent labels"), m_code(code) {}
  HRESULT Code() const noexcept { return m_code; }

 private:
  HRESULT m_code;
};

}  // namespace KOVA
