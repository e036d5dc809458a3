/*
 * Each public Append wraps its segment in a run of count 1 and passes it to the private overload,
 * which adds it to the last part by replacing zero segments at Count().
 */
#include "geometry/graph/GraphOutput.h"

#include <variant>

namespace KOVA {

void GraphOutput::BeginPart(bool ring) { m_parts.emplace_back(m_awareness, ring); }

void GraphOutput::Append(const SegmentValue& segment) {
  PolyCore::SegmentRun run;
  Append(segment, run);
}

void GraphOutput::Append(const SegmentValue& segment, const PolyCore::EndAttributes attributes[2]) {
  // The run wants one array per attribute, so the two ends are split into columns; run only points
  // at these locals, which must live until Append returns.
  const double z[2] = {attributes[0].z, attributes[1].z};
  const double m[2] = {attributes[0].m, attributes[1].m};
  const int32_t id[2] = {attributes[0].id, attributes[1].id};
  PolyCore::SegmentRun run;
  run.z = z;
  run.m = m;
  run.id = id;
  Append(segment, run);
}

void GraphOutput::Append(const SegmentValue& segment, PolyCore::SegmentRun& run) {
  if (m_parts.empty()) BeginPart(false);
  PolyCore::PartStore& part = m_parts.back();
  run.count = 1;
  if (const Ends* line = std::get_if<Ends>(&segment)) {
    run.ends = line;
    part.Replace(part.Count(), 0, run);
    return;
  }
  const PolyCore::CurveValue curve = std::visit(
      [](const auto& value) -> PolyCore::CurveValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Ends>)
          return ArcImpl();  // not reached: lines are records
        else
          return value;
      },
      segment);
  // A curve goes in as a special at index 0 of the run, with run.ends left untouched.
  PolyCore::IncomingSpecial special;
  special.index = 0;
  special.kind = KindOf(segment);
  special.curve = &curve;
  run.specials = &special;
  run.specialCount = 1;
  part.Replace(part.Count(), 0, run);
}

}  // namespace KOVA
