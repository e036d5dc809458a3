// Where the graph's operators write what they emit: parts (paths or rings) of segment values,
// each part a polycurve core store, which the caller turns into one shape buffer or polycurve.
// Lines are records, curves curve records, attributes the stores' side arrays; nothing here is
// a COM object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/polycurves/core/PartStore.h"
#include "kernel/SegmentValue.h"

namespace KOVA {

class GraphOutput {
 public:
  // Parts aware of the attributes in awareness (PolyCore::c_Aware* bits): the awareness of the
  // geometry that will take them, which its parts share.
  explicit GraphOutput(uint8_t awareness = 0) noexcept : m_awareness(awareness) {}

  // A new, empty part after the others.
  void BeginPart(bool ring);
  // One segment after the last of the last part (a first path is begun when there is none); its
  // ends' attributes empty.
  void Append(const SegmentValue& segment);
  // The same with its start's and end's attributes, written into the side arrays the part holds
  // (those of its awareness; the others are not kept).
  void Append(const SegmentValue& segment, const PolyCore::EndAttributes attributes[2]);

  uint8_t Awareness() const noexcept { return m_awareness; }
  size_t PartCount() const noexcept { return m_parts.size(); }
  const PolyCore::PartStore& Part(size_t i) const { return m_parts[i]; }
  std::vector<PolyCore::PartStore>& Parts() noexcept { return m_parts; }

 private:
  void Append(const SegmentValue& segment, PolyCore::SegmentRun& run);

  std::vector<PolyCore::PartStore> m_parts;
  uint8_t m_awareness;
};

}  // namespace KOVA
