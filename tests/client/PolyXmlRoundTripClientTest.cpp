// Round trips of the XML form of curved polylines and polygons as a client meets them: random
// geometries of every segment kind with Z, M and IDs, made through segments (edit
// representation) or read from their shape buffer (shape representation), written, read and
// written again by the library's XML serializer; documents whose arcs the reader rebuilds; and
// a document whose arc no writer could write.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/xml.h"

namespace {

// A small generator of our own: the same numbers on every platform and library.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  uint64_t Next() {
    m_state += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t m_state;
};

const wchar_t c_documentHead[] =
    L"<Doc xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
    L"xmlns:v='http://www.vexa-geometry.org/schemas/vexa/9.3' xsi:type='v:PolylineN'>"
    L"<HasM>true</HasM><PathArray xsi:type='v:ArrayOfPath'><Path xsi:type='v:Path'>"
    L"<SegmentArray xsi:type='v:ArrayOfSegment'>";
const wchar_t c_documentTail[] = L"</SegmentArray></Path></PathArray></Doc>";

std::wstring Point(const wchar_t* element, const wchar_t* x, const wchar_t* y, const wchar_t* m = nullptr) {
  std::wstring p = std::wstring(L"<") + element + L" xsi:type='v:PointN'><X>" + x + L"</X><Y>" + y + L"</Y>";
  if (m) p += std::wstring(L"<M>") + m + L"</M>";
  return p + L"</" + element + L">";
}

// A circular-arc element as another writer may put it: the centre need not fit the ends.
std::wstring ArcElement(const wchar_t* fx, const wchar_t* fy, const wchar_t* tx, const wchar_t* ty, const wchar_t* cx,
                        const wchar_t* cy, bool ccw) {
  return L"<Segment xsi:type='v:CircularArc'>" + Point(L"FromPoint", fx, fy, L"1") + Point(L"ToPoint", tx, ty, L"2") +
         Point(L"CenterPoint", cx, cy) + L"<IsCounterClockwise>" + (ccw ? L"true" : L"false") +
         L"</IsCounterClockwise><IsMinor>false</IsMinor><IsLine>false</IsLine></Segment>";
}

class PolyXmlRoundTrip : public VexaClient {
 protected:
  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  // A segment of a random kind from `from` towards `to` (an elliptic arc ends on its own
  // ellipse); a line where a curve cannot be made.
  ComPtr<ISegment> Segment(Random& r, const WKSPoint& from, const WKSPoint& to) {
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    const WKSPoint mid{(from.X + to.X) / 2, (from.Y + to.Y) / 2};
    switch (r.Below(4)) {
      case 1: {
        ComPtr<IConstructCircularArc> arc = New<IConstructCircularArc>(CLSID_CircularArc);
        const double bulge = r.Uniform(-0.8, 0.8);
        if (arc->ConstructThreePoints(Pt(from.X, from.Y).Get(), Pt(mid.X - dy * bulge, mid.Y + dx * bulge).Get(),
                                      Pt(to.X, to.Y).Get(), VARIANT_FALSE) == S_OK)
          return As<ISegment>(arc.Get());
        break;
      }
      case 2: {
        ComPtr<IBezierCurve> curve = New<IBezierCurve>(CLSID_BezierCurve);
        ComPtr<IPoint> p[4] = {Pt(from.X, from.Y),
                               Pt(from.X + dx / 3 + r.Uniform(-1, 1) * dy, from.Y + dy / 3 + r.Uniform(-1, 1) * dx),
                               Pt(from.X + 2 * dx / 3 + r.Uniform(-1, 1) * dy, from.Y + 2 * dy / 3 + r.Uniform(-1, 1) * dx),
                               Pt(to.X, to.Y)};
        IPoint* raw[4] = {p[0].Get(), p[1].Get(), p[2].Get(), p[3].Get()};
        if (curve->PutCoords(4, raw) == S_OK) return As<ISegment>(curve.Get());
        break;
      }
      case 3: {
        // A turned ellipse through `from` and four more of its points.
        const double rotation = r.Uniform(-3, 3), ratio = r.Uniform(0.2, 0.95);
        const double cr = std::cos(rotation), sr = std::sin(rotation);
        const double a = std::hypot(dx, dy) * r.Uniform(0.6, 1.5);
        const double v0 = r.Uniform(0, 6.283), sweep = r.Uniform(0.5, 5.5) * (r.Below(2) ? 1 : -1);
        const double x0 = a * std::cos(v0), y0 = a * ratio * std::sin(v0);
        const WKSPoint c{from.X - (x0 * cr - y0 * sr), from.Y - (x0 * sr + y0 * cr)};
        auto onEllipse = [&](double v) {
          const double x = a * std::cos(v), y = a * ratio * std::sin(v);
          return Pt(c.X + x * cr - y * sr, c.Y + x * sr + y * cr);
        };
        ComPtr<IConstructEllipticArc> arc = New<IConstructEllipticArc>(CLSID_EllipticArc);
        if (arc->ConstructUpToFivePoints(Pt(from.X, from.Y).Get(), onEllipse(v0 + sweep).Get(),
                                         onEllipse(v0 + sweep / 2).Get(), onEllipse(v0 + sweep / 4).Get(),
                                         onEllipse(v0 + 3 * sweep / 4).Get()) == S_OK)
          return As<ISegment>(arc.Get());
        break;
      }
      default: break;
    }
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    EXPECT_EQ(line->PutCoords(Pt(from.X, from.Y).Get(), Pt(to.X, to.Y).Get()), S_OK);
    return As<ISegment>(line.Get());
  }

  // A polyline or polygon of one to three parts of random segments, each starting where the
  // one before ends; every vertex gets a Z, an M and an ID.
  ComPtr<IGeometry> MakeRandom(Random& r, bool polygon) {
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(polygon ? CLSID_Polygon : CLSID_Polyline);
    As<IAttributeAwareness>(g.Get())->put_AttributeAwareness(kovaAttrZ | kovaAttrM | kovaAttrPointID);
    const int parts = 1 + r.Below(3);
    for (int k = 0; k < parts; ++k) {
      ComPtr<ISegmentCollection> part = New<ISegmentCollection>(polygon ? CLSID_Ring : CLSID_Path);
      const double cx = r.Uniform(-1000, 1000), cy = r.Uniform(-1000, 1000), size = r.Uniform(1, 100);
      const int n = (polygon ? 3 : 1) + r.Below(5);
      std::vector<WKSPoint> v;
      for (int i = 0; i < n; ++i) {
        const double angle = -6.283185307179586 * i / n;  // clockwise rings
        const double d = size * r.Uniform(0.5, 1.0);
        v.push_back({cx + d * std::cos(angle), cy + d * std::sin(angle)});
      }
      v.push_back(polygon ? v.front() : WKSPoint{cx + r.Uniform(-size, size), cy + r.Uniform(-size, size)});
      WKSPoint from = v[0];
      for (size_t i = 0; i + 1 < v.size(); ++i) {
        ComPtr<ISegment> s = Segment(r, from, v[i + 1]);
        ComPtr<IPoint> end;
        s->get_ToPoint(end.Address());
        end->QueryCoords(&from.X, &from.Y);
        EXPECT_EQ(part->AddSegment(s.Get(), nullptr, nullptr), S_OK);
      }
      EXPECT_EQ(g->AddGeometry(As<IGeometry>(part.Get()).Get(), nullptr, nullptr), S_OK);
    }
    ComPtr<IPointCollection> points = As<IPointCollection>(g.Get());
    LONG count = 0;
    points->get_PointCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
      points->QueryPoint(i, p.Get());
      p->put_Z(r.Uniform(-50, 50));
      p->put_M(r.Uniform(0, 1000));
      p->put_ID(static_cast<LONG>(r.Below(1000)));
      points->UpdatePoint(i, p.Get());
    }
    return As<IGeometry>(g.Get());
  }

  HRESULT TryWrite(IUnknown* object, std::wstring& out) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Doc"), text = nullptr;
    HRESULT hr = serializer->WriteDocument(nullptr, name, nullptr, object, &text);
    out = text ? text : L"";
    SysFreeString(name);
    SysFreeString(text);
    return hr;
  }
  std::wstring Write(IUnknown* object) {
    std::wstring out;
    EXPECT_EQ(TryWrite(object, out), S_OK);
    return out;
  }
  HRESULT TryRead(const std::wstring& text, ComPtr<IUnknown>& object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR document = SysAllocString(text.c_str());
    HRESULT hr = serializer->ReadDocument(document, nullptr, object.Address());
    SysFreeString(document);
    return hr;
  }
  ComPtr<IUnknown> Read(const std::wstring& text) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(TryRead(text, object), S_OK);
    return object;
  }
  // The geometry read from its own shape buffer: a new object in the shape representation.
  ComPtr<IGeometry> ThroughShape(IGeometry* g, bool polygon) {
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShape(&size, bytes.data())));
    ComPtr<IKOVAShape2> back = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    EXPECT_EQ(back->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    return As<IGeometry>(back.Get());
  }

  static bool Equal(IUnknown* a, IUnknown* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(As<IClone>(a)->IsEqual(As<IClone>(b).Get(), &equal), S_OK);
    return equal == VARIANT_TRUE;
  }
  // Two geometries equal as wholes and part by part.
  static void ExpectEqualParts(IUnknown* a, IUnknown* b, const std::string& what) {
    EXPECT_TRUE(Equal(a, b)) << what;
    ComPtr<IGeometryCollection> pa = As<IGeometryCollection>(a), pb = As<IGeometryCollection>(b);
    LONG na = -1, nb = -2;
    pa->get_GeometryCount(&na);
    pb->get_GeometryCount(&nb);
    ASSERT_EQ(na, nb) << what;
    for (LONG k = 0; k < na; ++k) {
      ComPtr<IGeometry> x, y;
      pa->get_Geometry(k, x.Address());
      pb->get_Geometry(k, y.Address());
      EXPECT_TRUE(Equal(x.Get(), y.Get())) << what << ", part " << k;
    }
  }
  // The written geometry's curves and the read one's run through the same points, within
  // 1e-9 of the written extent.
  void ExpectSameCurves(IUnknown* written, IUnknown* read, const std::string& what) {
    ComPtr<IEnvelope> box;
    As<IGeometry>(written)->get_Envelope(box.Address());
    double width = 0, height = 0;
    box->get_Width(&width);
    box->get_Height(&height);
    const double tolerance = 1e-9 * std::max(width, height);
    ComPtr<ISegmentCollection> a = As<ISegmentCollection>(written), b = As<ISegmentCollection>(read);
    LONG na = -1, nb = -2;
    a->get_SegmentCount(&na);
    b->get_SegmentCount(&nb);
    ASSERT_EQ(na, nb) << what;
    for (LONG i = 0; i < na; ++i) {
      ComPtr<ISegment> s, t;
      a->get_Segment(i, s.Address());
      b->get_Segment(i, t.Address());
      for (double ratio : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        ComPtr<IPoint> p = New<IPoint>(CLSID_Point), q = New<IPoint>(CLSID_Point);
        ASSERT_EQ(s->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, p.Get()), S_OK);
        ASSERT_EQ(t->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, q.Get()), S_OK);
        double px = 0, py = 0, qx = 0, qy = 0;
        p->QueryCoords(&px, &py);
        q->QueryCoords(&qx, &qy);
        EXPECT_LE(std::hypot(px - qx, py - qy), tolerance) << what << ", segment " << i << " at " << ratio;
      }
    }
  }
};

// Written, read and written again, a document stays the same to the byte; what is read twice
// is equal, part by part, and runs through the written curves' points.
TEST_F(PolyXmlRoundTrip, RandomCurvedGeometriesAreFixedPoints) {
  Random r(37);
  int withEllipticArcs = 0;
  for (int i = 0; i < 300; ++i) {
    const bool polygon = r.Below(2) == 1;
    ComPtr<IGeometry> edit = MakeRandom(r, polygon);
    ComPtr<IGeometry> shape = ThroughShape(edit.Get(), polygon);
    int mode = 0;
    for (IGeometry* source : {edit.Get(), shape.Get()}) {
      const std::string what = "geometry " + std::to_string(i) + (mode++ ? " (shape)" : " (edit)");
      const std::wstring first = Write(source);
      if (first.find(L"EllipticArc") != std::wstring::npos) ++withEllipticArcs;
      ComPtr<IUnknown> back = Read(first);
      ASSERT_TRUE(back) << what;
      const std::wstring second = Write(back.Get());
      EXPECT_EQ(second, first) << what;
      ComPtr<IUnknown> again = Read(second);
      ASSERT_TRUE(again) << what;
      ExpectEqualParts(back.Get(), again.Get(), what);
      ExpectSameCurves(source, back.Get(), what);
    }
  }
  EXPECT_GT(withEllipticArcs, 100);  // the generator makes what it is meant to make
}

// Documents another writer may have written, whose arcs the reader rebuilds from their ends:
// the centre of a near half circle (rounding far along the bisector), an arc far from the
// origin, a centre that does not fit the ends. The first write already writes what the reader
// makes of it, and the paths read the first and the second time are equal.
TEST_F(PolyXmlRoundTrip, ArcsRebuiltOnReadingAreWrittenAsRebuilt) {
  struct Case {
    const char* what;
    std::wstring segments;
  } cases[] = {
      {"near half circle", ArcElement(L"1000000", L"0", L"-1000000", L"0.001", L"0.3", L"-0.2", true)},
      {"half circle of the seed", ArcElement(L"0", L"1", L"-1", L"0", L"0", L"0", true)},
      {"far from the origin", ArcElement(L"500000001", L"200000000", L"500000000", L"200000001", L"500000000",
                                         L"200000000", false)},
      {"centre off the bisector",
       ArcElement(L"0", L"0", L"10", L"0", L"3", L"-7", true) + ArcElement(L"10", L"0", L"20", L"5", L"30", L"0", false)},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> first = Read(c_documentHead + c.segments + c_documentTail);
    ASSERT_TRUE(first) << c.what;
    const std::wstring written = Write(first.Get());
    ComPtr<IUnknown> second = Read(written);
    ASSERT_TRUE(second) << c.what;
    ExpectEqualParts(first.Get(), second.Get(), c.what);
    EXPECT_EQ(Write(second.Get()), written) << c.what;
    // The centre written is the one the arc read has.
    ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(second.Get());
    ComPtr<ISegment> s;
    ASSERT_EQ(segments->get_Segment(0, s.Address()), S_OK);
    ComPtr<IPoint> center = New<IPoint>(CLSID_Point);
    ASSERT_EQ(As<ICircularArc>(s.Get())->QueryCenterPoint(center.Get()), S_OK);
    double x = 0, y = 0;
    center->QueryCoords(&x, &y);
    ComPtr<IUnknown> third = Read(written);
    ComPtr<ISegment> t;
    As<ISegmentCollection>(third.Get())->get_Segment(0, t.Address());
    ComPtr<IPoint> again = New<IPoint>(CLSID_Point);
    As<ICircularArc>(t.Get())->QueryCenterPoint(again.Get());
    double x2 = 0, y2 = 0;
    again->QueryCoords(&x2, &y2);
    EXPECT_EQ(x, x2) << c.what;
    EXPECT_EQ(y, y2) << c.what;
  }
}

// An arc built in memory whose centre the reader would put elsewhere by a rounding: half
// circles and arcs of large radius, far from the origin. Its first document is its last.
TEST_F(PolyXmlRoundTrip, ArcsMadeInMemoryWriteTheirReadCentreTheFirstTime) {
  Random r(71);
  for (int i = 0; i < 200; ++i) {
    const double scale = std::pow(10.0, r.Uniform(-2, 8));
    const WKSPoint c{r.Uniform(-1, 1) * scale * 10, r.Uniform(-1, 1) * scale * 10};
    const double sweep = i % 4 == 0 ? 3.141592653589793 : r.Uniform(-6.2, 6.2);
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    ASSERT_EQ(arc->PutCoordsByAngle(Pt(c.X, c.Y).Get(), r.Uniform(0, 6.28), sweep, scale), S_OK);
    ComPtr<ISegmentCollection> line = New<ISegmentCollection>(CLSID_Polyline);
    ASSERT_EQ(line->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
    const std::wstring first = Write(line.Get());
    ComPtr<IUnknown> back = Read(first);
    ASSERT_TRUE(back);
    EXPECT_EQ(Write(back.Get()), first) << i;
  }
}

// A Bezier curve whose ends meet (a loop) reads back with its inner control points: put one at
// a time, the first would leave a curve whose other inner point lies at its ends, a point.
TEST_F(PolyXmlRoundTrip, ClosedBezierCurvesReadBackWithTheirControlPoints) {
  ComPtr<IBezierCurve> loop = New<IBezierCurve>(CLSID_BezierCurve);
  ComPtr<IPoint> p[4] = {Pt(0, 0), Pt(-128, 20), Pt(20, 1280), Pt(0, 0)};
  IPoint* raw[4] = {p[0].Get(), p[1].Get(), p[2].Get(), p[3].Get()};
  ASSERT_EQ(loop->PutCoords(4, raw), S_OK);
  ComPtr<ISegmentCollection> line = New<ISegmentCollection>(CLSID_Polyline);
  As<IAttributeAwareness>(line.Get())->put_AttributeAwareness(kovaAttrM);
  ASSERT_EQ(line->AddSegment(As<ISegment>(loop.Get()).Get(), nullptr, nullptr), S_OK);
  const std::wstring first = Write(line.Get());
  ComPtr<IUnknown> back = Read(first);
  ASSERT_TRUE(back);
  ExpectSameCurves(line.Get(), back.Get(), "loop");
  ComPtr<ISegment> s;
  ASSERT_EQ(As<ISegmentCollection>(back.Get())->get_Segment(0, s.Address()), S_OK);
  ComPtr<IPoint> inner = New<IPoint>(CLSID_Point);
  ASSERT_EQ(As<IBezierCurve>(s.Get())->QueryCoord(2, inner.Get()), S_OK);
  double x = 0, y = 0;
  inner->QueryCoords(&x, &y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 1280);
  EXPECT_EQ(Write(back.Get()), first);
}

// Curves whose form says less than they hold, each written as the curve it is or refused: an arc
// of no sweep between coinciding ends (the ends' form is a full circle) is the point there; an
// arc of nearly a full turn between ends close together keeps a centre that fits its ends to a
// rounding (put anew, it moves far along the chord); a flat ellipse begun at its centre gives no
// axis, and the writer refuses it with its own message rather than write another curve.
TEST_F(PolyXmlRoundTrip, CurvesTheFormCannotSayAreWrittenAsWhatTheyAreOrRefused) {
  auto single = [&](ISegment* segment) {
    ComPtr<ISegmentCollection> line = New<ISegmentCollection>(CLSID_Polyline);
    EXPECT_EQ(line->AddSegment(segment, nullptr, nullptr), S_OK);
    return line;
  };
  {
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    ASSERT_EQ(arc->PutCoordsByAngle(Pt(-100, 50).Get(), 0.0, 0.0, 31875000), S_OK);
    ComPtr<ISegmentCollection> line = single(As<ISegment>(arc.Get()).Get());
    const std::wstring first = Write(line.Get());
    ComPtr<IUnknown> back = Read(first);
    ASSERT_TRUE(back);
    ExpectSameCurves(line.Get(), back.Get(), "arc of no sweep");
    EXPECT_EQ(Write(back.Get()), first);
  }
  {
    // Ends 0.4375 apart, the centre 4e7 off their bisector: the ends lie on the circle to 5e-10.
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    const WKSPoint c{40000000, 184000000};
    const double r = std::hypot(2858.5 - c.X, 3476 - c.Y);
    const double a0 = std::atan2(3476 - c.Y, 2858.5 - c.X), a1 = std::atan2(3476 - c.Y, 2858.9375 - c.X);
    ASSERT_EQ(arc->PutCoordsByAngle(Pt(c.X, c.Y).Get(), a0, (a1 - a0) - 6.283185307179586, r), S_OK);
    ComPtr<ISegmentCollection> line = single(As<ISegment>(arc.Get()).Get());
    const std::wstring first = Write(line.Get());
    ComPtr<IUnknown> back = Read(first);
    ASSERT_TRUE(back);
    ExpectSameCurves(line.Get(), back.Get(), "nearly a full turn");
    EXPECT_EQ(Write(back.Get()), first);
  }
  {
    ComPtr<IEllipticArc> flat = New<IEllipticArc>(CLSID_EllipticArc);
    // Ratio 0 about (1.728e9, -1), begun a quarter turn in: at the centre itself.
    ASSERT_EQ(flat->PutCoordsByAngle(VARIANT_FALSE, Pt(1.728e9, -1).Get(), 1.5707963267948966, 6.283185307179586, 0.0,
                                     64, 0.0),
              S_OK);
    ComPtr<ISegmentCollection> line = single(As<ISegment>(flat.Get()).Get());
    std::wstring text;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(TryWrite(line.Get(), text), VX_E_BAD_VALUE);
    EXPECT_TRUE(text.empty());
    EXPECT_NE(TakeErrorText().find(L"elliptic arc has no XML form"), std::wstring::npos);
  }
}

// What the extent says is what the geometry read answers: worked out from what is written, not
// from a box the geometry keeps (a shape buffer's) or from values its empty vertices hold. A
// path of lines that do not join (a line, then empty ones) keeps every end.
TEST_F(PolyXmlRoundTrip, ExtentsAndEndsAreThoseOfWhatIsWritten) {
  ComPtr<ISegmentCollection> path = New<ISegmentCollection>(CLSID_Path);
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  ASSERT_EQ(line->PutCoords(Pt(128, 0).Get(), Pt(384, 512).Get()), S_OK);
  ASSERT_EQ(path->AddSegment(As<ISegment>(line.Get()).Get(), nullptr, nullptr), S_OK);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(path->AddSegment(As<ISegment>(New<ILine>(CLSID_Line).Get()).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometryCollection> polyline = New<IGeometryCollection>(CLSID_Polyline);
  As<IAttributeAwareness>(polyline.Get())->put_AttributeAwareness(kovaAttrM);
  ASSERT_EQ(polyline->AddGeometry(As<IGeometry>(path.Get()).Get(), nullptr, nullptr), S_OK);
  {
    const std::wstring first = Write(polyline.Get());
    EXPECT_NE(first.find(L"<XMax>384</XMax>"), std::wstring::npos) << first.c_str();
    ComPtr<IUnknown> back = Read(first);
    ASSERT_TRUE(back);
    EXPECT_EQ(Write(back.Get()), first);
    ComPtr<ISegment> kept;
    ASSERT_EQ(As<ISegmentCollection>(back.Get())->get_Segment(0, kept.Address()), S_OK);
    ComPtr<IPoint> end;
    ASSERT_EQ(kept->get_ToPoint(end.Address()), S_OK);
    double x = 0, y = 0;
    end->QueryCoords(&x, &y);
    EXPECT_EQ(x, 384);
    EXPECT_EQ(y, 512);
  }
  // Its copy through the shape buffer keeps the box of the buffer, which the XML does not.
  ComPtr<IGeometry> shape = ThroughShape(As<IGeometry>(polyline.Get()).Get(), false);
  const std::wstring shaped = Write(shape.Get());
  EXPECT_EQ(Write(Read(shaped).Get()), shaped);
  // A ring of empty vertices whose Z and M were set: no place, so no range.
  ComPtr<IPointCollection> ring = New<IPointCollection>(CLSID_Ring);
  As<IAttributeAwareness>(ring.Get())->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  for (int i = 0; i < 3; ++i) {
    ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
    As<IAttributeAwareness>(empty.Get())->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
    empty->put_Z(7);
    empty->put_M(640000000);
    ASSERT_TRUE(SUCCEEDED(ring->AddPoint(empty.Get(), nullptr, nullptr)));
  }
  ComPtr<IGeometryCollection> polygon = New<IGeometryCollection>(CLSID_Polygon);
  As<IAttributeAwareness>(polygon.Get())->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  ASSERT_EQ(polygon->AddGeometry(As<IGeometry>(ring.Get()).Get(), nullptr, nullptr), S_OK);
  const std::wstring first = Write(polygon.Get());
  EXPECT_EQ(Write(Read(first).Get()), first);
}

// Ends far out (an end at 7e49 or 1e200 about a centre at the origin) leave the construction
// without an arc, which no writer could write: the reader refuses the document with a record
// and hands out nothing. Whatever it takes of such far arcs (an end at 1e70), either way round,
// writes and reads back to the same document.
TEST_F(PolyXmlRoundTrip, ReaderRefusesAnArcTheWriterCouldNotWrite) {
  const wchar_t c_far[] = L"9999999999999999999999999999999999999999999999999999999999999999999990";
  SetErrorInfo(0, nullptr);
  ComPtr<IUnknown> object;
  const HRESULT hr =
      TryRead(c_documentHead + ArcElement(L"0", L"7e49", L"-1", L"0", L"0", L"0", false) + c_documentTail, object);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_FALSE(object);
  EXPECT_FALSE(TakeErrorText().empty());

  for (const wchar_t* y : {c_far, L"7e49", L"1e200", L"1e7"}) {
    for (bool ccw : {false, true}) {
      ComPtr<IUnknown> back;
      if (FAILED(TryRead(c_documentHead + ArcElement(L"0", y, L"-1", L"0", L"0", L"0", ccw) + c_documentTail, back))) {
        EXPECT_FALSE(back);
        continue;
      }
      std::wstring first;
      ASSERT_EQ(TryWrite(back.Get(), first), S_OK) << ccw;
      EXPECT_EQ(Write(Read(first).Get()), first) << ccw;
    }
  }
}

}  // namespace
