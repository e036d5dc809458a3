// The segment graph lies above the polycurves: they reach its operators through the internal
// interface its class answers, made fresh for each call.
#pragma once

#include "framework/Unknown.h"
#include "vexa/clsid.h"
#include "vexa/graph.h"

namespace KOVA {

inline HRESULT g_GraphOperations(ComPtr<ISegmentGraphOperations>& roads) {
  return roads.CreateInstance(CLSID_SegmentGraph);
}

}  // namespace KOVA
