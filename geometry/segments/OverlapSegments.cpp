/*
 * Turns the value pieces of a broken overlap into segment objects. Each piece starts with its
 * host's spatial reference and a copy of its end attributes, then interpolates from the segment
 * its origin selects. Local holders keep the pieces until the last is made; only then are the
 * caller's array and code written.
 */
#include "geometry/segments/OverlapSegments.h"

#include <memory>

#include "framework/Unknown.h"
#include "geometry/segments/Segment.h"
#include "geometry/segments/SegmentFactory.h"

namespace KOVA {

void g_HandOutOverlapPieces(const OverlapPieces& cut, const OverlapSegmentSources& sources,
                            ITopologicalSegment** pieces, LONG* configuration) {
  // There is room for three pieces, so cut.count must not exceed that.
  ComPtr<ITopologicalSegment2> made[3];
  for (int i = 0; i < cut.count; ++i) {
    const Segment* host = sources.hosts[cut.hosts[i] == OverlapOrigin::Other ? 1 : 0];
    std::unique_ptr<SegmentAttributes> start;
    if (host && host->Attributes()) start = std::make_unique<SegmentAttributes>(*host->Attributes());
    Segment* piece = g_NewSegmentOf(cut.pieces[i], host ? host->SpatialReference() : sources.sr);
    made[i].Attach(static_cast<ITopologicalSegment2*>(piece));
    if (start) piece->ReplaceAttributes(start.release());
    if (ISegment* from = sources.attributes[static_cast<int>(cut.origins[i])])
      piece->InterpolateAttributesBetweenSegments(from, from);
  }
  for (int i = 0; i < cut.count; ++i) pieces[i] = made[i].Detach();
  *configuration = cut.code;
}

}  // namespace KOVA
