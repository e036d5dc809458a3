// Moves, rotations, scales and transformations of polylines and polygons through the class
// factory and COM only: straight buffers in place (the caller's attached bytes untouched),
// the known-simple state under reflections, curved buffers waiting for the edit
// representation; the network vertex records as bytes; the window clips that are answered.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "support/ScaleTransformation.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using Bytes = std::vector<BYTE>;
using vxtest::Form;

// (0,0) (0,10) (10,10) | (20,0) (23,4): a polyline of two parts.
Form TwoParts(bool curves = false) {
  // The box holds the smallest x and y, then the largest x and y. The entries of parts are indexes
  // of first points, so {0, 3} gives points 0 to 2 to the first part and 3 to 4 to the second.
  Form f;
  f.type = 3;
  f.box[0] = 0;
  f.box[1] = 0;
  f.box[2] = 23;
  f.box[3] = 10;
  f.parts = {0, 3};
  f.xy = {0, 0, 0, 10, 10, 10, 20, 0, 23, 4};
  if (curves) {
    f.type = 50;
    f.curves = true;
    vxtest::AddArc(f, 0, 5, 5);
  }
  return f;
}

// A client's own transformation: a shift, or a refusal.
class ClientShift : public vxtest::StackTransformation {
 public:
  explicit ClientShift(double dx, bool refuse = false) : m_dx(dx), m_refuse(refuse) {}
  // Points are interleaved as x, y pairs. Each value is read before the same position is written,
  // so the loop also works when in and out are one array.
  HRESULT TransformPointsFF(kovaTransformDirection, LONG n, double* in, double* out) override {
    // The refusal comes before the first write, so out is left as the caller had it.
    if (m_refuse) return E_ACCESSDENIED;
    for (LONG i = 0; i < n; ++i) {
      out[2 * i] = in[2 * i] + m_dx;
      out[2 * i + 1] = in[2 * i + 1];
    }
    return S_OK;
  }

 private:
  double m_dx;
  bool m_refuse;
};

class PolyCoordsClient : public VexaClient {
 protected:
  // With the attach flag the shape works on the caller's own bytes, so buffer is taken by
  // reference and must outlive the shape. The tests declare the buffer first, which makes it the
  // last to be destroyed.
  ComPtr<IKOVAShape2> Imported(bool polygon, Bytes& buffer, LONG flags) {
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(buffer.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(flags, &size, buffer.data()), S_OK);
    return s;
  }
  // Reads through IPointCollection4, so it serves the multipoint of a boundary as well as
  // polylines and polygons. An empty geometry gives an empty vector without a query, since data()
  // of an empty vector may be null.
  static std::vector<WKSPoint> Points(IUnknown* g) {
    ComPtr<IPointCollection4> pc;
    EXPECT_EQ(g->QueryInterface(IID_IPointCollection4, pc.VoidAddress()), S_OK);
    LONG n = 0;
    pc->get_PointCount(&n);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    if (n) {
      EXPECT_EQ(pc->QueryWKSPoints(0, n, out.data()), S_OK);
    }
    return out;
  }
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  ComPtr<IEnvelope> NewEnvelope(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(x0, y0, x1, y1);
    return e;
  }
};

void ExpectPoints(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& want) {
  // A fatal assertion leaves only this helper: with unequal counts the loop is skipped, which
  // keeps the indexing in range, but the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, 1e-12) << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-12) << i;
  }
}

TEST_F(PolyCoordsClient, TransformsWorkOnACopyOfAnAttachedBuffer) {
  Bytes buffer = vxtest::Build(TwoParts());
  const Bytes before = buffer;
  ComPtr<IKOVAShape2> line = Imported(false, buffer, kovaShapeImportAttach);
  ComPtr<ITransform2D> t;
  ASSERT_EQ(line->QueryInterface(IID_ITransform2D, t.VoidAddress()), S_OK);

  ASSERT_EQ(t->Move(1, 2), S_OK);
  ComPtr<IPoint> origin = NewPoint(1, 2);
  ASSERT_EQ(t->Rotate(origin.Get(), std::numbers::pi / 2), S_OK);  // (x, y) -> (3 - y, x + 1)
  ASSERT_EQ(t->Scale(origin.Get(), 2, 1), S_OK);                   // x -> 2 x - 1
  // The third vertex, traced: (10, 10) moves to (11, 12), turns to (3 - 12, 11 + 1) = (-9, 12),
  // and scales to (2 * -9 - 1, 12) = (-19, 12).
  ExpectPoints(Points(line.Get()), {{1, 2}, {-19, 2}, {-19, 12}, {1, 22}, {-7, 25}});
  EXPECT_EQ(buffer, before);

  ClientShift shift(100);
  ASSERT_EQ(t->Transform(kovaTransformForward, &shift), S_OK);
  WKSEnvelope e{};
  ComPtr<IGeometry3> g3;
  ASSERT_EQ(line->QueryInterface(IID_IGeometry3, g3.VoidAddress()), S_OK);
  g3->QueryWKSEnvelope(&e);
  // Before the shift x ran from -19 to 1, so adding 100 gives 81 to 101; y is passed through and
  // its top stays 25.
  EXPECT_EQ(e.XMin, 81);
  EXPECT_EQ(e.XMax, 101);
  EXPECT_EQ(e.YMax, 25);
  // The first failure of the client's transformation comes back.
  ClientShift refusing(0, true);
  EXPECT_EQ(t->Transform(kovaTransformForward, &refusing), E_ACCESSDENIED);
  EXPECT_EQ(buffer, before);
}

TEST_F(PolyCoordsClient, KnownSimpleSurvivesRotationsAndScalesThatDoNotMirror) {
  // The sign of sx * sy decides. A product of -1 mirrors the ring and reverses its direction, so
  // the state is dropped; -1 by -1 is a half turn and 3 by 0.5 only stretches, so both keep it.
  struct Case {
    double sx, sy;
    VARIANT_BOOL kept;
  } cases[] = {{-1, 1, VARIANT_FALSE}, {-1, -1, VARIANT_TRUE}, {3, 0.5, VARIANT_TRUE}};
  vxtest::Form square;
  square.type = 5;
  square.box[2] = square.box[3] = 1;
  square.parts = {0};
  // Up, right, down and back: a clockwise ring, closed by repeating its first point.
  square.xy = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
  for (const Case& c : cases) {
    // Each case gets a new polygon, because the mirroring case clears the state the next one
    // starts from.
    Bytes buffer = vxtest::Build(square);
    ComPtr<IKOVAShape2> polygon = Imported(true, buffer, 0);
    ComPtr<ITopologicalOperator2> topo;
    ASSERT_EQ(polygon->QueryInterface(IID_ITopologicalOperator2, topo.VoidAddress()), S_OK);
    topo->put_IsKnownSimple(VARIANT_TRUE);
    ComPtr<ITransform2D> t;
    polygon->QueryInterface(IID_ITransform2D, t.VoidAddress());
    ComPtr<IPoint> origin = NewPoint(0.5, 0.5);
    ASSERT_EQ(t->Rotate(origin.Get(), 1.0), S_OK);
    VARIANT_BOOL simple = VARIANT_FALSE;
    topo->get_IsKnownSimple(&simple);
    // Checked before the scale, so that a state lost in the rotation is not blamed on the scale
    // factors.
    EXPECT_EQ(simple, VARIANT_TRUE);
    ASSERT_EQ(t->Scale(origin.Get(), c.sx, c.sy), S_OK);
    topo->get_IsKnownSimple(&simple);
    EXPECT_EQ(simple, c.kept) << c.sx << " " << c.sy;
  }
}

// Curves are transformed on the parts: the geometry leaves the shape form for good.
TEST_F(PolyCoordsClient, CurvedBuffersAreTransformedOnTheirParts) {
  Bytes buffer = vxtest::Build(TwoParts(true));
  ComPtr<IKOVAShape2> line = Imported(false, buffer, 0);
  ComPtr<ITransform2D> t;
  line->QueryInterface(IID_ITransform2D, t.VoidAddress());
  ComPtr<IVRXShape> vrx;
  line->QueryInterface(IID_IVRXShape, vrx.VoidAddress());
  EXPECT_EQ(t->Rotate(nullptr, 1.0), E_POINTER);
  // The mode is read from the result code, so no output is passed: S_FALSE means still in shape
  // form, S_OK means switched to the parts.
  EXPECT_EQ(vrx->DbgIsSlowMode(nullptr), S_FALSE);  // a refused argument needs no parts
  ComPtr<IPoint> origin = NewPoint(0, 0);
  t->Rotate(origin.Get(), 1.0);
  EXPECT_EQ(vrx->DbgIsSlowMode(nullptr), S_OK);
}

TEST_F(PolyCoordsClient, NetworkRecordsAsBytes) {
  Bytes buffer = vxtest::Build(TwoParts());
  ComPtr<IKOVAShape2> line = Imported(false, buffer, 0);
  ComPtr<INetworkShape> net;
  ASSERT_EQ(line->QueryInterface(IID_INetworkShape, net.VoidAddress()), S_OK);
  // One record takes 52 bytes, with no padding at its end. That is no multiple of 8, so doubles in
  // later records can be misaligned and are read with memcpy. The 0xEE fill shows which bytes the
  // export leaves alone.
  Bytes records(52 * 5, 0xEE);
  ASSERT_EQ(net->ExportToNetworkShape(reinterpret_cast<kovaGeometryNetworkVertexInfo*>(records.data())), S_OK);
  // Lengths 10 + 10 + 5 = 25; the gap between the parts is not walked.
  struct Want {
    // The ratio is the length walked so far over the total: 10 / 25 = 0.4, then 20 / 25 = 0.8,
    // which the start of the second part repeats. Angles are degrees clockwise from the y axis,
    // hence atan2(dx, dy) with dx = 3 and dy = 4; -1 stands where a part has no segment before or
    // after the vertex.
    double x, y;
    int16_t partEnd;
    int32_t part;
    double ratio, in, out;
  } want[] = {{0, 0, 0, 0, 0, -1, 0},        {0, 10, 0, 0, 0.4, 0, 90},
              {10, 10, 1, 0, 0.8, 90, -1},   {20, 0, 0, 1, 0.8, -1, std::atan2(3, 4) * 180 / std::numbers::pi},
              {23, 4, 1, 1, 1, std::atan2(3, 4) * 180 / std::numbers::pi, -1}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const BYTE* r = records.data() + 52 * i;
    double x, y, ratio, in, out;
    int16_t partEnd;
    int32_t part, vertex;
    std::memcpy(&x, r, 8);
    std::memcpy(&y, r + 8, 8);
    std::memcpy(&partEnd, r + 16, 2);
    // The two bytes between the 16-bit flag and the 32-bit part number are not written by the
    // export.
    EXPECT_EQ(r[18], 0xEE);
    EXPECT_EQ(r[19], 0xEE);
    std::memcpy(&part, r + 20, 4);
    std::memcpy(&ratio, r + 24, 8);
    std::memcpy(&in, r + 32, 8);
    std::memcpy(&out, r + 40, 8);
    std::memcpy(&vertex, r + 48, 4);
    EXPECT_EQ(x, want[i].x);
    EXPECT_EQ(y, want[i].y);
    EXPECT_EQ(partEnd, want[i].partEnd);
    EXPECT_EQ(part, want[i].part);
    EXPECT_NEAR(ratio, want[i].ratio, 1e-15);
    EXPECT_NEAR(in, want[i].in, 1e-12);
    EXPECT_NEAR(out, want[i].out, 1e-12);
    // Vertex numbers run through the whole geometry and do not restart: (20, 0) is vertex 3
    // although it opens part 1.
    EXPECT_EQ(vertex, i);
  }
  EXPECT_EQ(net->ExportToNetworkShape(nullptr), E_POINTER);
}

// Edited parts give the records their buffer gives.
TEST_F(PolyCoordsClient, NetworkRecordsOfEditedPartsAreTheBuffers) {
  Bytes buffer = vxtest::Build(TwoParts());
  ComPtr<IKOVAShape2> line = Imported(false, buffer, 0);
  ComPtr<INetworkShape> net;
  ASSERT_EQ(line->QueryInterface(IID_INetworkShape, net.VoidAddress()), S_OK);
  // Both arrays start with the same fill, so bytes the export skips compare equal and whole
  // records can be compared at once.
  Bytes before(52 * 5, 0xEE), after(52 * 5, 0xEE);
  ASSERT_EQ(net->ExportToNetworkShape(reinterpret_cast<kovaGeometryNetworkVertexInfo*>(before.data())), S_OK);
  ComPtr<IPolycurve> curve;
  ASSERT_EQ(line->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);  // switches to the parts
  ASSERT_EQ(net->ExportToNetworkShape(reinterpret_cast<kovaGeometryNetworkVertexInfo*>(after.data())), S_OK);
  EXPECT_EQ(after, before);
}

TEST_F(PolyCoordsClient, WindowClipsThatAreAnswered) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    HRESULT hr;
    // Used below only as yes or no: any nonzero value means that all n points of the source are
    // expected.
    size_t kept;  // points of the result
  } cases[] = {{"holds", -1, -1, 30, 30, S_OK, 5},
               {"misses", 50, 50, 60, 60, S_OK, 0},
               {"zero area", 0, 0, 30, 0, VX_E_DEGENERATE, 0},
               {"cuts", 0, 0, 5, 5, S_OK, 0}};
  for (bool polygon : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(polygon ? "polygon " : "polyline ") + c.what);
      Form f = TwoParts();
      if (polygon) {
        f.type = 5;
        f.parts = {0};
        f.xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
        f.box[2] = 10;
      }
      Bytes buffer = vxtest::Build(f);
      // Clip changes its geometry in place, so every case imports its own source.
      ComPtr<IKOVAShape2> source = Imported(polygon, buffer, 0);
      const size_t n = f.xy.size() / 2;
      ComPtr<ITopologicalOperator> topo;
      ASSERT_EQ(source->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
      ComPtr<IGeometry> result = New<IGeometry>(polygon ? CLSID_Polygon : CLSID_Polyline);
      ComPtr<IEnvelope> window = NewEnvelope(c.x0, c.y0, c.x1, c.y1);
      // Runs before Clip because it writes to a separate result and must find the source whole.
      EXPECT_EQ(topo->QueryClipped(window.Get(), result.Get()), c.hr);
      if (std::string(c.what) == "cuts") continue;  // the pieces: PolyClipClientTest
      EXPECT_EQ(Points(result.Get()).size(), c.kept ? n : 0);
      EXPECT_EQ(topo->Clip(window.Get()), c.hr);
      // The zero-area window is refused with an error and the source keeps its points; only the
      // window that misses empties it.
      EXPECT_EQ(Points(source.Get()).size(), std::string(c.what) == "misses" ? 0 : n);
    }
  }
}

TEST_F(PolyCoordsClient, DomainClipWithoutASpatialReferenceChangesNothing) {
  Bytes buffer = vxtest::Build(TwoParts());
  ComPtr<IKOVAShape2> line = Imported(false, buffer, 0);
  ComPtr<ITopologicalOperator5> topo;
  ASSERT_EQ(line->QueryInterface(IID_ITopologicalOperator5, topo.VoidAddress()), S_OK);
  EXPECT_EQ(topo->ClipToDomain(), S_OK);
  EXPECT_EQ(Points(line.Get()).size(), 5u);
}

TEST_F(PolyCoordsClient, BoundaryIsTheDistinctPartEnds) {
  Form f = TwoParts();
  // Entries 8 and 9 are the x and y of point 4, the last one.
  f.xy[8] = 10;  // the second part ends where the first does
  f.xy[9] = 10;
  Bytes buffer = vxtest::Build(f);
  ComPtr<IKOVAShape2> line = Imported(false, buffer, 0);
  ComPtr<ITopologicalOperator2> topo;
  ASSERT_EQ(line->QueryInterface(IID_ITopologicalOperator2, topo.VoidAddress()), S_OK);
  topo->put_IsKnownSimple(VARIANT_TRUE);
  ComPtr<IGeometry> boundary;
  ASSERT_EQ(topo->get_Boundary(boundary.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  boundary->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryMultipoint);
  // The four part ends are (0,0), (10,10), (20,0) and (10,10) again; the repeated one appears
  // once, which leaves three points.
  ExpectPoints(Points(boundary.Get()), {{0, 0}, {10, 10}, {20, 0}});
  // Only the state changes here, not the points: the same line that had a boundary is now refused
  // one, and the output stays null.
  topo->put_IsKnownSimple(VARIANT_FALSE);
  ComPtr<IGeometry> refused;
  EXPECT_EQ(topo->get_Boundary(refused.Address()), VX_E_NOT_KNOWN_SIMPLE);
  EXPECT_EQ(refused.Get(), nullptr);
}

}  // namespace
