// The box of points gathered one by one, as the 3D kernels read an operand's extent: a NaN Z
// anywhere leaves the Z range NaN, so that their check sees a Z-aware operand whose Zs are not
// all numbers.
#pragma once

#include <cmath>

#include "obcore/wks.h"

namespace KOVA {

class PointBox {
 public:
  void Add(const WKSPointZ& p) {
    m_box = WKS::Union(m_box, WKSEnvelopeZ{p.X, p.Y, p.Z, p.X, p.Y, p.Z});
    m_nanZ = m_nanZ || std::isnan(p.Z);
  }
  WKSEnvelopeZ Box() const {
    WKSEnvelopeZ e = m_box;
    if (m_nanZ) e.ZMin = e.ZMax = c_WKSNaN;
    return e;
  }

 private:
  WKSEnvelopeZ m_box = WKS::EmptyEnvelopeZ();
  bool m_nanZ = false;
};

}  // namespace KOVA
