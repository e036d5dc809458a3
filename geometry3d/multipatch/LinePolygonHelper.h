// A polygon of straight segments as a multipatch of one triangles part: the polygon's own
// triangulated form (its rings by the odd rule), written as one multipatch buffer and imported
// once. The caller's polygon is read through a copy.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"

namespace KOVA {

// The current form of a multipatch of one triangles part over `vertices` (three per triangle),
// with Zs and nothing else.
std::vector<BYTE> TrianglesPartBuffer(const WKSPointZ* vertices, int64_t count);

class LinePolygonHelper : public Unknown, public ILinePolygonHelper {
 public:
  explicit LinePolygonHelper(IUnknown* outer) : Unknown(outer) {}

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"LinePolygonHelper"; }
  HRESULT GetCLSID(CLSID* out) override;

  HRESULT Triangulate(IUnknown* polygon, IGeometry** out, VARIANT_BOOL* done) override;
};

}  // namespace KOVA
