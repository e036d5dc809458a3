// The steps every engine run takes around its engine call (EngineOverlay.cpp defines them): the
// inputs' split copies, one read each, failures recorded, results imported once.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "geometry/engine/CurveSplitting.h"
#include "geometry/engine/EngineOverlay.h"

namespace KOVA::EngineRun {

// A failure recorded against iid with its message (0: the generic text).
HRESULT Recorded(UnknownErrorBase* self, HRESULT hr, long message, REFIID iid);
// An engine status recorded as its HRESULT and message.
HRESULT StatusFailure(UnknownErrorBase* self, const QN_Status& status, REFIID iid);
// The input read once, its curves densified with the run's coarser tolerance, or its finer one
// where curve splitting marked the geometry.
HRESULT Read(UnknownErrorBase* self, IGeometry* geometry, const EngineRunGrid& run, REFIID iid, EngineInput& input);
// The simplified values of a polygon input, for the retry after a topology failure.
QN_Status Simplified(void* context, EngineInput& input);
// Every value block the form writes gets one entry per result vertex.
void Complete(const EngineOutputForm& form, QN_PathsResult& result);
// One import of a shape buffer into target.
HRESULT ImportInto(IGeometry* target, std::vector<BYTE>& buffer);
void MarkSimple(IGeometry* g);
// The awareness of a read input, from the value blocks its shape buffer carries.
LONG AwarenessOf(const EngineInput& input);
LONG AwarenessOf(IGeometry* g);
void SetAwareness(IGeometry* g, LONG mask);

// The split copies of the inputs (EngineOverlay.h).
using SplitCopies = EngineSplitCopies;

}  // namespace KOVA::EngineRun
