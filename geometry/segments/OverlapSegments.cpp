#include "geometry/segments/OverlapSegments.h"

#include <memory>
#include <type_traits>
#include <variant>

#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/NewSegments.h"

namespace KOVA {

void g_HandOutOverlapPieces(const OverlapPieces& cut, const OverlapSegmentSources& sources,
                            ITopologicalSegment** pieces, LONG* configuration) {
  NewSegments<Segment> made(3);
  for (int i = 0; i < cut.count; ++i) {
    const Segment* host = sources.hosts[cut.hosts[i] == OverlapOrigin::Other ? 1 : 0];
    ISpatialReference* sr = host ? host->SpatialReference() : sources.sr;
    std::unique_ptr<SegmentAttributes> start;
    if (host && host->Attributes()) start = std::make_unique<SegmentAttributes>(*host->Attributes());
    Segment& piece = std::visit(
        [&](const auto& value) -> Segment& {
          using V = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<V, Ends>) return made.Make<Line>(value.from, value.to, sr);
          if constexpr (std::is_same_v<V, ArcImpl>) return made.Make<Arc>(value, sr);
          if constexpr (std::is_same_v<V, BezierCurveImpl>) return made.Make<BezierCurve>(value, sr);
          if constexpr (std::is_same_v<V, EllipticArcImpl>) {
            EllipticArc& arc = made.Make<EllipticArc>(sr);
            arc.Value() = value;
            return arc;
          }
        },
        cut.pieces[i]);
    if (start) piece.ReplaceAttributes(start.release());
    if (ISegment* from = sources.attributes[static_cast<int>(cut.origins[i])])
      piece.InterpolateAttributesBetweenSegments(from, from);
  }
  for (int i = 0; i < cut.count; ++i) pieces[i] = made.Topological(static_cast<size_t>(i));
  made.HandOut();
  *configuration = cut.code;
}

}  // namespace KOVA
