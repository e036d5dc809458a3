// Where the graph's operators write what they emit: parts (paths or rings) of segment values,
// each part a polycurve core store, which the caller turns into one shape buffer or polycurve.
// Lines are records, curves curve records; nothing here is a COM object.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/polycurves/core/PartStore.h"
#include "kernel/SegmentValue.h"

namespace KOVA {

class GraphOutput {
 public:
  // A new, empty part after the others.
  void BeginPart(bool ring);
  // One segment after the last of the last part (a first path is begun when there is none).
  void Append(const SegmentValue& segment);

  size_t PartCount() const noexcept { return m_parts.size(); }
  const PolyCore::PartStore& Part(size_t i) const { return m_parts[i]; }
  std::vector<PolyCore::PartStore>& Parts() noexcept { return m_parts; }

 private:
  std::vector<PolyCore::PartStore> m_parts;
};

}  // namespace KOVA
