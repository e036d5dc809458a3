// The XML forms of segments, paths and rings as a client meets them: serializers, segments and
// paths made by class identifier, documents written and read by the library's XML serializer,
// and refused documents that answer an error record.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/path.h"
#include "vexa/segments.h"
#include "vexa/xml.h"

namespace {

// Builds one segment of each kind, hands it to the serializer of its class, and sends the document
// through Write and Read to compare both the object and the text that come back. A segment travels
// inside a serializer, while the derived path fixture gives paths and rings to Write directly. The
// refusal tests start from a document that was just written, damage one place in it, clear the
// thread's error record and expect a failure, no object and an error text. The sample segments
// join end to end, so the same ones also make up paths and rings.
class SegmentXmlClient : public VexaClient {
 protected:
  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  ComPtr<ISegment> Line(double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 0) {
    ComPtr<ILine> line = CoNew<ILine>(CLSID_Line);
    // The temporary points live until the whole call has returned, so the raw pointers taken from
    // them stay valid during it.
    EXPECT_EQ(line->PutCoords(Pt(x0, y0).Get(), Pt(x1, y1).Get()), S_OK);
    return As<ISegment>(line.Get());
  }
  ComPtr<ISegment> Arc() {
    ComPtr<ICircularArc> arc = CoNew<ICircularArc>(CLSID_CircularArc);
    // Both ends lie 0.5 from the center (1, 0.5). Clockwise from (1, 0) to (1, 1) runs through
    // (0.5, 0.5), the left half of the circle.
    EXPECT_EQ(arc->PutCoords(Pt(1, 0.5).Get(), Pt(1, 0).Get(), Pt(1, 1).Get(), kovaArcClockwise), S_OK);
    return As<ISegment>(arc.Get());
  }
  ComPtr<ISegment> PointArc() {
    ComPtr<ICircularArc> arc = CoNew<ICircularArc>(CLSID_CircularArc);
    // Radius 0 puts both ends on (2, 3), so the end points cannot tell the angles; the text of
    // this arc is therefore searched for an angle element.
    EXPECT_EQ(arc->PutCoordsByAngle(Pt(2, 3).Get(), 0.25, 1.5, 0.0), S_OK);
    return As<ISegment>(arc.Get());
  }
  ComPtr<ISegment> Bezier() {
    ComPtr<IBezierCurve> curve = CoNew<IBezierCurve>(CLSID_BezierCurve);
    ComPtr<IPoint> pts[4] = {Pt(1, 1), Pt(1.25, 2), Pt(1.75, -1), Pt(2, 1)};
    // The raw array only borrows the pointers; pts keeps the four points alive until PutCoords has
    // returned.
    IPoint* raw[4] = {pts[0].Get(), pts[1].Get(), pts[2].Get(), pts[3].Get()};
    EXPECT_EQ(curve->PutCoords(4, raw), S_OK);
    return As<ISegment>(curve.Get());
  }
  ComPtr<ISegment> Ellipse() {
    ComPtr<IEllipticArc> arc = CoNew<IEllipticArc>(CLSID_EllipticArc);
    // Around the center (2, 2) with half axes 2 and 1, the ratio 0.5, both ends fit the ellipse:
    // (2, 1) is 1 below and (4, 2) is 2 to the right. Counter-clockwise this is a quarter of it.
    EXPECT_EQ(arc->PutCoords(VARIANT_FALSE, Pt(2, 2).Get(), Pt(2, 1).Get(), Pt(4, 2).Get(), 0.0, 0.5,
                             kovaArcCounterClockwise),
              S_OK);
    return As<ISegment>(arc.Get());
  }
  // The serializer of the class, holding the segment.
  ComPtr<IXMLSerialize> Holding(REFCLSID serializer, ISegment* segment) {
    ComPtr<IXMLSerializeImpl> impl = CoNew<IXMLSerializeImpl>(serializer);
    // Setting the segment does not check its kind against the serializer: the refusal test puts a
    // line into a Bezier serializer here and expects the failure only on writing.
    EXPECT_EQ(impl->putref_Segment(segment), S_OK);
    return As<IXMLSerialize>(impl.Get());
  }

  std::wstring Write(IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Doc"), text = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, nullptr, object, &text), S_OK);
    // A failed write may leave the text null; the caller then gets an empty string beside the
    // recorded failure. Both BSTRs belong to this method, and SysFreeString accepts null.
    std::wstring out = text ? text : L"";
    SysFreeString(name);
    SysFreeString(text);
    return out;
  }
  HRESULT Read(const std::wstring& text, ComPtr<IUnknown>& object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR document = SysAllocString(text.c_str());
    // The result is returned and not checked here, because the round trips need success and the
    // refusal tests need failure.
    HRESULT hr = serializer->ReadDocument(document, nullptr, object.Address());
    SysFreeString(document);
    return hr;
  }
  static bool Equal(ISegment* a, ISegment* b) {
    ComPtr<IClone> clone = As<IClone>(a);
    // Starts as false, so a comparison that fails without an answer counts as unequal.
    VARIANT_BOOL same = VARIANT_FALSE;
    clone->IsEqual(As<IClone>(b).Get(), &same);
    return same == VARIANT_TRUE;
  }
};

TEST_F(SegmentXmlClient, EveryKindRoundTripsToTheSameTextAndAnEqualSegment) {
  // The type is searched from its colon to its closing quote, so any namespace prefix fits but a
  // longer name does not. The two circular arcs share a type, and only the mark tells their forms
  // apart.
  struct Case {
    const char* kind;
    const CLSID* serializer;
    std::function<ComPtr<ISegment>()> make;
    const wchar_t* type;
    const wchar_t* mark;  // an element only this form writes
  } cases[] = {
      {"line", &CLSID_XMLLine, [&] { return Line(); }, L":Line\"", L"<ToPoint"},
      {"circular arc", &CLSID_XMLCircularArc, [&] { return Arc(); }, L":CircularArc\"", L"<IsCounterClockwise>"},
      {"arc that is a point", &CLSID_XMLCircularArc, [&] { return PointArc(); }, L":CircularArc\"", L"<FromAngle>"},
      {"Bezier curve", &CLSID_XMLBezierCurve, [&] { return Bezier(); }, L":BezierCurve\"", L"<ControlPointArray"},
      {"elliptic arc", &CLSID_XMLEllipticArc, [&] { return Ellipse(); }, L":EllipticArc\"",
       L"<EllipseStd>false</EllipseStd>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ComPtr<ISegment> segment = c.make();
    std::wstring text = Write(Holding(*c.serializer, segment.Get()).Get());
    EXPECT_NE(text.find(c.type), std::wstring::npos);
    EXPECT_NE(text.find(c.mark), std::wstring::npos);
    ComPtr<IUnknown> back;
    ASSERT_EQ(Read(text, back), S_OK);
    ComPtr<ISegment> read;
    // What is read back is a serializer again, and the segment has to be taken out of it.
    ASSERT_EQ(As<IXMLSerializeImpl>(back.Get())->get_Segment(read.Address()), S_OK);
    ASSERT_TRUE(read);
    EXPECT_TRUE(Equal(read.Get(), segment.Get()));
    // The object that was read is written again without rewrapping, so a value that changed on the
    // way shows in the text even where IsEqual does not look at it.
    EXPECT_EQ(Write(back.Get()), text);
  }
}

// The form a path of curves writes its segments in: a segment array of serializers.
TEST_F(SegmentXmlClient, ASegmentArrayOfEveryKindRoundTrips) {
  // Index i pairs a segment with the serializer of its kind, so both arrays must keep the same
  // order.
  ComPtr<ISegment> segments[] = {Line(), Arc(), Bezier(), Ellipse()};
  const CLSID* serializers[] = {&CLSID_XMLLine, &CLSID_XMLCircularArc, &CLSID_XMLBezierCurve, &CLSID_XMLEllipticArc};
  ComPtr<ISegmentArray> array = CoNew<ISegmentArray>(CLSID_SegmentArray);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(array->Add(Holding(*serializers[i], segments[i].Get()).Get()), S_OK);
  std::wstring text = Write(array.Get());
  ComPtr<IUnknown> back;
  ASSERT_EQ(Read(text, back), S_OK);
  ComPtr<ISegmentArray> read = As<ISegmentArray>(back.Get());
  LONG count = 0;
  read->get_Count(&count);
  // Stops the test on a wrong count, before the loop asks for elements that may not exist.
  ASSERT_EQ(count, 4);
  for (LONG i = 0; i < 4; ++i) {
    ComPtr<IXMLSerialize> element;
    ASSERT_EQ(read->get_Element(i, element.Address()), S_OK);
    ComPtr<ISegment> segment;
    As<IXMLSerializeImpl>(element.Get())->get_Segment(segment.Address());
    EXPECT_TRUE(Equal(segment.Get(), segments[i].Get())) << "segment " << i;
  }
  EXPECT_EQ(Write(back.Get()), text);
}

TEST_F(SegmentXmlClient, MalformedFormsAreRefusedWithARecord) {
  std::wstring arc = Write(Holding(CLSID_XMLCircularArc, Arc().Get()).Get());
  std::wstring bezier = Write(Holding(CLSID_XMLBezierCurve, Bezier().Get()).Get());
  std::wstring line = Write(Holding(CLSID_XMLLine, Line().Get()).Get());
  // Erases from the start of the first mark to the end of the next closing mark, tags included. An
  // opening mark without its bracket, such as <ToPoint, also fits a tag with attributes.
  auto cut = [](std::wstring s, const std::wstring& from, const std::wstring& to) {
    size_t a = s.find(from);
    size_t b = s.find(to, a) + to.size();
    return s.erase(a, b - a);
  };
  struct Case {
    const char* what;
    std::wstring text;
  } cases[] = {
      {"arc with neither flags nor angles", cut(arc, L"<IsCounterClockwise>", L"</IsLine>")},
      {"line without its to point", cut(line, L"<ToPoint", L"</ToPoint>")},
      {"Bezier without its degree", cut(bezier, L"<Degree>", L"</Degree>")},
      {"Bezier whose control points are no point array", [&] {
         std::wstring s = bezier;
         // Replaces the first occurrence only; 12 is the length of ArrayOfPoint. The points
         // themselves stay as they were, so the declared type alone is wrong.
         size_t at = s.find(L"ArrayOfPoint");
         return s.replace(at, 12, L"ArrayOfSegment");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops any earlier record, so the text found after the read comes from this refusal.
    SetErrorInfo(0, nullptr);
    ComPtr<IUnknown> back;
    EXPECT_TRUE(FAILED(Read(c.text, back)));
    EXPECT_FALSE(back);
    EXPECT_NE(TakeErrorText(), L"");
  }
  // A serializer holding nothing, or a segment of another kind, has nothing to write.
  ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
  // One text pointer serves both refused writes; it starts null, and freeing it is harmless if
  // neither sets it.
  BSTR name = SysAllocString(L"Doc"), text = nullptr;
  EXPECT_TRUE(FAILED(serializer->WriteDocument(nullptr, name, nullptr, Holding(CLSID_XMLBezierCurve, Line().Get()).Get(),
                                               &text)));
  EXPECT_TRUE(FAILED(serializer->WriteDocument(nullptr, name, nullptr,
                                               CoNew<IXMLSerialize>(CLSID_XMLCircularArc).Get(), &text)));
  SysFreeString(name);
  SysFreeString(text);
}

// Paths and rings in their XML forms: lines only write a point array, one curve makes a segment
// array; either reads back to an equal path of the same segment kinds and vertices and writes
// the same text again.
class PathXmlFormsClient : public SegmentXmlClient {
 protected:
  ComPtr<IUnknown> FromPoints(REFCLSID clsid, std::vector<WKSPoint> points) {
    ComPtr<IPointCollection> made = New<IPointCollection>(clsid);
    // An empty list leaves the new path untouched, so the call is not made with a count of 0.
    if (!points.empty()) {
      EXPECT_EQ(made->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    }
    return As<IUnknown>(made.Get());
  }
  ComPtr<IUnknown> FromSegments(REFCLSID clsid, std::vector<ComPtr<ISegment>> segments) {
    ComPtr<ISegmentCollection> made = New<ISegmentCollection>(clsid);
    // Segments are added in list order. The callers list them so that each starts where the one
    // before ended, and a ring's last one ends where its first began.
    for (ComPtr<ISegment>& s : segments) EXPECT_EQ(made->AddSegment(s.Get(), nullptr, nullptr), S_OK);
    return As<IUnknown>(made.Get());
  }


  // Kind and end points of every segment, the ends by their bits; the one vertex of a path
  // without segments.
  static std::vector<uint64_t> Shape(IUnknown* path) {
    ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(path);
    ComPtr<IPointCollection> points = As<IPointCollection>(path);
    std::vector<uint64_t> out;
    // Starting at -1 keeps a count that was never written apart from the 0 of an empty path.
    LONG n = -1, vertices = -1;
    segments->get_SegmentCount(&n);
    points->get_PointCount(&vertices);
    // Two counts come first, then five entries for each segment: its kind and four coordinates. A
    // path of five segments gives 2 + 5 * 5 = 27 entries.
    out.push_back(static_cast<uint64_t>(n));
    out.push_back(static_cast<uint64_t>(vertices));
    auto bits = [&](WKSPoint p) {
      // Comparing bits tells 0.0 from -0.0, which compare equal as doubles.
      out.push_back(std::bit_cast<uint64_t>(p.X));
      out.push_back(std::bit_cast<uint64_t>(p.Y));
    };
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      segments->get_Segment(i, s.Address());
      kovaGeometryType type = kovaGeometryNull;
      s->get_GeometryType(&type);
      out.push_back(static_cast<uint64_t>(type));
      WKSPoint from{}, to{};
      s->QueryWKSFromPoint(&from);
      s->QueryWKSToPoint(&to);
      bits(from);
      bits(to);
    }
    // The loop above records nothing for a single point, so without this step the one-point path
    // (3, 4) would match any other one-point path.
    if (n == 0 && vertices == 1) {
      WKSPoint p{};
      points->QueryWKSPoints(0, 1, &p);
      bits(p);
    }
    return out;
  }
};

TEST_F(PathXmlFormsClient, BothFormsRoundTripToAnEqualPathAndTheSameText) {
  // The path of lines carries -1e300 and 5e-324, the smallest positive double, so the text must
  // keep very large and very small values exactly.
  struct Case {
    const char* name;
    std::function<ComPtr<IUnknown>()> make;
    const wchar_t* type;
    const wchar_t* form;   // the array this form writes
    const wchar_t* other;  // the array it must not write
  } cases[] = {
      {"path of lines", [&] { return FromPoints(CLSID_Path, {{0, 0}, {1, 0}, {1, 1}, {2, 3.5}, {-1e300, 5e-324}}); },
       L":Path\"", L"<PointArray", L"<SegmentArray"},
      {"ring of lines", [&] { return FromPoints(CLSID_Ring, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}); }, L":Ring\"",
       L"<PointArray", L"<SegmentArray"},
      {"empty path", [&] { return FromPoints(CLSID_Path, {}); }, L":Path\"", L"<PointArray", L"<SegmentArray"},
      {"one-point path", [&] { return FromPoints(CLSID_Path, {{3, 4}}); }, L":Path\"", L"<PointArray",
       L"<SegmentArray"},
      {"path of every segment kind",
       [&] {
         // The ends meet at (1, 0), (1, 1), (2, 1) and (4, 2), which makes one connected path.
         return FromSegments(CLSID_Path,
                             {Line(0, 0, 1, 0), Arc(), Bezier(), Ellipse(), Line(4, 2, 5, 2)});
       },
       L":Path\"", L"<SegmentArray", L"<PointArray"},
      {"ring with a curve",
       [&] { return FromSegments(CLSID_Ring, {Line(1, 1, 1, 0), Arc()}); }, L":Ring\"", L"<SegmentArray",
       L"<PointArray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> path = c.make();
    std::wstring text = Write(path.Get());
    EXPECT_NE(text.find(c.type), std::wstring::npos);
    EXPECT_NE(text.find(c.form), std::wstring::npos);
    EXPECT_EQ(text.find(c.other), std::wstring::npos);
    ComPtr<IUnknown> back;
    ASSERT_EQ(Read(text, back), S_OK);
    ASSERT_TRUE(back);
    // Compares kinds and exact end points independently of the library's own IsEqual, which is
    // asked next.
    EXPECT_EQ(Shape(back.Get()), Shape(path.Get()));
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(As<IClone>(back.Get())->IsEqual(As<IClone>(path.Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(Write(back.Get()), text);
  }
}

// A document that breaks either form hands out no path and leaves an error record.
TEST_F(PathXmlFormsClient, BrokenFormsAreRefusedWithARecord) {
  // Only the third point has Y 1, which is the value the number case below turns into a word.
  const std::wstring points = Write(FromPoints(CLSID_Path, {{0, 0}, {1, 0}, {1, 1}}).Get());
  const std::wstring segments = Write(FromSegments(CLSID_Ring, {Line(1, 1, 1, 0), Arc()}).Get());
  // Changes one occurrence, the first or the last, and returns an empty string when there is none.
  auto replaced = [](std::wstring s, const std::wstring& what, const std::wstring& with, bool last) {
    size_t at = last ? s.rfind(what) : s.find(what);
    return at == std::wstring::npos ? std::wstring() : s.replace(at, what.size(), with);
  };
  auto cut = [](std::wstring s, const std::wstring& from, const std::wstring& to) {
    // If the opening mark is missing, the second search starts past the end and finds nothing
    // either, so testing b covers both marks.
    size_t a = s.find(from), b = s.find(to, a);
    // With a at 10 and b at 50, a closing tag of 10 characters gives 50 + 10 - 10 = 50 erased
    // characters, and the text goes on from position 60.
    return b == std::wstring::npos ? std::wstring() : s.erase(a, b + to.size() - a);
  };
  // The ring begins with its line, so the first <ToPoint that the last case cuts is the line's and
  // not the arc's.
  struct Case {
    const char* what;
    std::wstring text;
  } cases[] = {
      {"point array of segment type", replaced(points, L"ArrayOfPoint", L"ArrayOfSegment", false)},
      {"point that is no number", replaced(points, L"<Y>1</Y>", L"<Y>one</Y>", true)},
      {"segment array of point type", replaced(segments, L"ArrayOfSegment", L"ArrayOfPoint", false)},
      {"line without its to point", cut(segments, L"<ToPoint", L"</ToPoint>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An edit that found nothing to change stops the test here; otherwise an empty document would
    // be refused for the wrong reason.
    ASSERT_FALSE(c.text.empty());
    SetErrorInfo(0, nullptr);
    ComPtr<IUnknown> back;
    EXPECT_TRUE(FAILED(Read(c.text, back)));
    EXPECT_FALSE(back);
    EXPECT_NE(TakeErrorText(), L"");
  }
}

}  // namespace
