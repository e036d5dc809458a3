// A polygon read from a shape buffer answers with one ring orientation whether it stays in
// shape mode or is switched to the edit representation, through the class factory and COM
// only. The well-known binary shows it: its size and bytes depend on which rings are exterior.
// A ring that does not close is closed by its chord from the last vertex to the first in
// both modes, so its orientation is that closed ring's.
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "support/ShapeWkbReads.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace {

using Bytes = std::vector<BYTE>;

class ShapeRingOrientationClient : public VexaClient {
 protected:
  // The polygon of one ring, in shape mode or switched.
  ComPtr<IWkb> Polygon(const std::vector<double>& xy, bool edit) {
    vxtest::Form f;
    f.type = 5;
    f.parts = {0};
    f.xy = xy;
    ComPtr<IWkb> w = New<IWkb>(CLSID_Polygon);
    vxtest::ReadShape(w.Get(), f, edit);
    return w;
  }

  // The form's answer and bytes.
  static HRESULT Write(IWkb* w, Bytes* out) {
    LONG size = 0;
    HRESULT hr = w->get_WkbSize(&size);
    if (FAILED(hr)) return hr;
    out->assign(static_cast<size_t>(size), 0);
    return w->ExportToWkb(&size, out->data());
  }
};

// Open rings whose points in order turn one way while the ring closed by its chord turns the
// other: the chord decides.
TEST_F(ShapeRingOrientationClient, AnOpenRingTurnsAsItsClosingChordMakesItInBothModes) {
  struct Case {
    const char* name;
    std::vector<double> xy;
    HRESULT answer;
  };
  const Case cases[] = {
      // In point order clockwise, closed counter-clockwise: a hole, so no polygon to write.
      {"hole by its chord", {0, 0, 0, 1, 1, 1, 2, 10}, VX_E_NOT_KNOWN_SIMPLE},
      // In point order counter-clockwise, closed clockwise: an exterior ring.
      {"exterior by its chord", {0, 0, 1, 1, 1, 2, -2, -10}, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes shapeBytes, editBytes;
    ComPtr<IWkb> shape = Polygon(c.xy, false), edit = Polygon(c.xy, true);
    EXPECT_EQ(Write(shape.Get(), &shapeBytes), c.answer);
    EXPECT_EQ(Write(edit.Get(), &editBytes), c.answer);
    EXPECT_EQ(shapeBytes, editBytes);
  }
}

}  // namespace
