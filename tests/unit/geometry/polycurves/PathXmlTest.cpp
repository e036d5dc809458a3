// The path's XML content and equality, through the library's XML serializer: document text ->
// path -> the same text, for both forms, and refused elements that leave the path whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/collections/GeometryArrays.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentXml.h"
#include "obcore/obcore.h"
#include "support/FakeSpatialReference.h"
#include "support/ServeClass.h"
#include "vexa/circulararc.h"
#include "vexa/clsid.h"
#include "vexa/ellipticarc.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

using KOVA::ComPtr;
using KOVA::Unknown;
using KOVA::VxXmlCreateObject;
using KOVA::VxXmlRegisterType;
using KOVA::VxXmlUnregisterType;
using KOVA::c_bstr_xml_ns_kova;
using KOVA::c_xml_ns_kova;
using KOVA::vxQueryInterfaces;

namespace {

// {5D1A3C2E-8B47-4F0A-9E61-2C7B9D0F4A11}
const CLSID CLSID_PathXmlInto = {0x5D1A3C2E, 0x8B47, 0x4F0A, {0x9E, 0x61, 0x2C, 0x7B, 0x9D, 0x0F, 0x4A, 0x11}};

// The document element's object: writes a path's content under the type "Path" (the base's
// form, as the path class writes it) and reads a document into the path it is pointed at.
class PathXmlDoc : public Unknown, public IXMLSerialize {
 public:
  explicit PathXmlDoc(IUnknown* outer) : Unknown(outer) {}
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    // IXMLSerialize is answered here, and every other interface id falls through to the base,
    // which also keeps the object's identity as IUnknown.
    HRESULT hr = vxQueryInterfaces<IXMLSerialize>(this, iid, out);
    return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
  }
  HRESULT Serialize(IXMLSerializeData* data) override {
    // The type name written is the one that c_pathXmlTypes ties to CLSID_PathXmlInto, so reading
    // the text back creates a PathXmlDoc again, and through it reaches the path chosen by the
    // test.
    data->SetTypeName(BString(L"PathInto").Get());
    data->SetTypeNamespace(c_bstr_xml_ns_kova);
    // The qualified name turns off virtual dispatch: PathBase's version runs even where a derived
    // class overrides Serialize.
    return s_path->PathBase::Serialize(data);
  }
  // The serializer creates this object while reading and the test has no pointer to it, so the
  // path's own result is left in s_result for ReadInto to pick up.
  HRESULT Deserialize(IXMLSerializeData* data) override { return s_result = s_path->Deserialize(data); }

  // Static because the instance used for reading is made through the class provider, which has no
  // way to pass a path in. The pointer is borrowed, and must be set before each document is
  // written or read; Write and ReadInto do so.
  static inline KOVA::Path* s_path = nullptr;
  static inline HRESULT s_result = S_OK;
};

// The out pointer is cleared first, so a class id that matches no branch leaves null beside
// CLASS_E_CLASSNOTAVAILABLE.
HRESULT Provider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  if (IsEqualGUID(clsid, CLSID_Point)) return vxtest::ServeClass<KOVA::Point>(iid, out);
  if (IsEqualGUID(clsid, CLSID_PointArray)) return vxtest::ServeClass<KOVA::PointArray>(iid, out);
  if (IsEqualGUID(clsid, CLSID_SegmentArray)) return vxtest::ServeClass<KOVA::SegmentArray>(iid, out);
  if (IsEqualGUID(clsid, CLSID_XMLLine)) return vxtest::ServeClass<KOVA::XMLLine>(iid, out);
  if (IsEqualGUID(clsid, CLSID_XMLCircularArc)) return vxtest::ServeClass<KOVA::XMLCircularArc>(iid, out);
  if (IsEqualGUID(clsid, CLSID_XMLEllipticArc)) return vxtest::ServeClass<KOVA::XMLEllipticArc>(iid, out);
  if (IsEqualGUID(clsid, CLSID_XMLBezierCurve)) return vxtest::ServeClass<KOVA::XMLBezierCurve>(iid, out);
  if (IsEqualGUID(clsid, CLSID_PathXmlInto)) return vxtest::ServeClass<PathXmlDoc>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// One row ties an XML type name to the class created for it. SetUp and TearDown walk the same
// table, so what is registered and what is removed stay in step.
struct PathXmlType {
  const wchar_t* type;
  const CLSID* clsid;
};
// Each class id here has its branch in Provider. A new row needs one too, or the type would be
// registered without this provider being able to create its object.
const PathXmlType c_pathXmlTypes[] = {
    {L"PointN", &CLSID_Point},           {L"ArrayOfPoint", &CLSID_PointArray},
    {L"ArrayOfSegment", &CLSID_SegmentArray}, {L"Line", &CLSID_XMLLine},
    {L"CircularArc", &CLSID_XMLCircularArc},  {L"EllipticArc", &CLSID_XMLEllipticArc},
    {L"BezierCurve", &CLSID_XMLBezierCurve},  {L"PathInto", &CLSID_PathXmlInto},
};

// Just the address is used, as a module handle unique to these tests; the value is not read.
// Registering and unregistering must name the same address.
int s_pathXmlModule;

// Every path of these tests, so that a test can put curves of its own into it.
class XmlTestPath : public KOVA::Path {
 public:
  XmlTestPath() : Path(nullptr) {}
};

// The cast goes up by one fixed base, so every caller gets the same ISegment pointer for an
// object. It adds no reference: the one from new still belongs to the caller.
ISegment* AsSegment(KOVA::Segment* s) { return static_cast<ITopologicalSegment2*>(s); }

class PathXml : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but googletest still runs TearDown, which therefore
  // has to cope with a setup that stopped halfway.
  void SetUp() override {
    VxRegisterClassProvider(reinterpret_cast<HMODULE>(&s_pathXmlModule), Provider);
    for (const PathXmlType& t : c_pathXmlTypes) ASSERT_EQ(VxXmlRegisterType(c_xml_ns_kova, t.type, *t.clsid), S_OK);
    ASSERT_EQ(VxXmlCreateObject(CLSID_XMLSerializer, IID_IXMLSerializer, m_serializer.VoidAddress()), S_OK);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the serializer goes first, while the types and the class provider
    // it may use are still registered.
    m_serializer.Reset();
    for (const PathXmlType& t : c_pathXmlTypes) VxXmlUnregisterType(c_xml_ns_kova, t.type);
    VxUnregisterClassProvider(reinterpret_cast<HMODULE>(&s_pathXmlModule));
    // Gives back the reference each path got from new. Tests must not release a path from NewPath
    // or Lines themselves, or this would be one release too many.
    for (KOVA::Path* p : m_paths) static_cast<IPath*>(p)->Release();
  }

  KOVA::Path* NewPath() {
    m_paths.push_back(new XmlTestPath);
    return m_paths.back();
  }
  // Lines through the points, M aware when Ms are given.
  KOVA::Path* Lines(const std::vector<WKSPoint>& pts, const std::vector<double>& ms = {}) {
    // The M array is passed without a length of its own, so ms must be empty or hold one value for
    // each point. A failed build is reported by EXPECT, yet the path is still returned.
    KOVA::Path* p = NewPath();
    EXPECT_EQ(p->BuildLines(static_cast<LONG>(pts.size()), pts.data(), nullptr, ms.empty() ? nullptr : ms.data(),
                            nullptr, ms.empty() ? 0 : kovaAttrM, nullptr),
              S_OK);
    return p;
  }
  // Replaces segment i of a path made here by a segment of the test's own.
  static void Put(KOVA::Path* p, LONG i, ISegment* s) {
    // Nothing here checks the ends, so the new segment should run between the same vertices as the
    // one it replaces: in the curve test the arc put at index 1 goes from (1,0) to (1,1), just as
    // the line there did.
    p->SetSegment(i, s);  // the path's own reference; the caller's is taken over
    s->Release();
    p->InvalThis(KOVA::geometryInvalAll);
  }

  std::wstring Write(KOVA::Path* p) {
    PathXmlDoc::s_path = p;
    // The object lives on the stack and is lent to the serializer for the length of the
    // WriteDocument call.
    PathXmlDoc doc(nullptr);
    BString name(L"Path"), ns(L""), text;
    EXPECT_EQ(m_serializer->WriteDocument(nullptr, name.Get(), ns.Get(), static_cast<IXMLSerialize*>(&doc),
                                          text.Address()),
              S_OK);
    // A std::wstring must not be built from a null pointer, so a write that gave no text yields an
    // empty string, and the caller's text checks then fail in the normal way.
    return text.Get() ? std::wstring(text.Get()) : std::wstring();
  }
  // Reads the document into p; answers the path's Deserialize.
  HRESULT ReadInto(KOVA::Path* p, const std::wstring& text) {
    PathXmlDoc::s_path = p;
    // Preset to a failure, so a document refused before the path's Deserialize is reached cannot
    // pass on the S_OK of an earlier read.
    PathXmlDoc::s_result = E_UNEXPECTED;
    ComPtr<IUnknown> object;
    HRESULT hr = m_serializer->ReadDocument(BString(text.c_str()).Get(), nullptr, object.Address());
    // The path's failure takes precedence over the reader's code. If the path succeeded, the
    // reader's code is returned, so a success here means that neither of them failed.
    return FAILED(PathXmlDoc::s_result) ? PathXmlDoc::s_result : hr;
  }

  ComPtr<IXMLSerializer> m_serializer;
  std::vector<KOVA::Path*> m_paths;
};

size_t Occurrences(const std::wstring& text, const std::wstring& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches would be counted as
  // well.
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<WKSPoint> Vertices(KOVA::Path* p) {
  std::vector<WKSPoint> v;
  for (LONG i = 0; i < p->SegmentCount(); ++i) {
    WKSPoint from, to;
    ComPtr<IPoint> f, t;
    p->SegmentAt(i)->get_FromPoint(f.Address());
    p->SegmentAt(i)->get_ToPoint(t.Address());
    f->QueryCoords(&from.X, &from.Y);
    t->QueryCoords(&to.X, &to.Y);
    // The start point is taken from the first segment alone and the end point from each one, so n
    // segments give n + 1 vertices and an empty path gives none. A gap between two segments would
    // not show.
    if (i == 0) v.push_back(from);
    v.push_back(to);
  }
  return v;
}

bool SegmentsEqual(KOVA::Path* a, KOVA::Path* b) {
  if (a->SegmentCount() != b->SegmentCount()) return false;
  for (LONG i = 0; i < a->SegmentCount(); ++i) {
    ComPtr<IClone> ca, cb;
    ca.QueryFrom(a->SegmentAt(i));
    cb.QueryFrom(b->SegmentAt(i));
    // Reset for each pair, so an IsEqual that fails without writing its answer counts as unequal.
    VARIANT_BOOL same = VARIANT_FALSE;
    ca->IsEqual(cb.Get(), &same);
    if (!same) return false;
  }
  return true;
}

TEST_F(PathXml, LinesWriteTheirVerticesAndReadBackToTheSameText) {
  // Four vertices make three lines. The third M is NaN, which checks that a vertex without a
  // measure survives the round trip among others that have one.
  KOVA::Path* p = Lines({{0, 0}, {1, 0}, {1, 1}, {2, 3.5}}, {0, 1.5, NAN, 4});
  std::wstring text = Write(p);
  EXPECT_NE(text.find(L"PointArray"), std::wstring::npos);
  EXPECT_EQ(text.find(L"SegmentArray"), std::wstring::npos);
  // The blank after the name keeps the enclosing PointArray element out of the count.
  EXPECT_EQ(Occurrences(text, L"<Point "), 4u);
  KOVA::Path* back = NewPath();
  // Lines made p M aware through kovaAttrM, while NewPath sets no attribute, so the target is
  // given the same awareness before it reads.
  back->put_MAware(VARIANT_TRUE);
  ASSERT_EQ(ReadInto(back, text), S_OK);
  EXPECT_EQ(back->SegmentCount(), 3);
  EXPECT_TRUE(SegmentsEqual(p, back));
  EXPECT_EQ(Write(back), text);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(back->PathBaseEqual(static_cast<IPath*>(p), equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(PathXml, EmptyAndOnePointPathsWritePointArrays) {
  KOVA::Path* empty = NewPath();
  std::wstring text = Write(empty);
  EXPECT_NE(text.find(L"PointArray"), std::wstring::npos);
  EXPECT_EQ(Occurrences(text, L"<Point "), 0u);
  KOVA::Path* fromEmpty = NewPath();
  ASSERT_EQ(ReadInto(fromEmpty, text), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(fromEmpty->get_IsEmpty(&isEmpty), S_OK);

  WKSPoint one{3, 4};
  KOVA::Path* single = Lines({one});
  // Makes sure the path really is in its one-point state; otherwise the text below would say
  // nothing about that case.
  ASSERT_TRUE(single->IsOnePoint());
  text = Write(single);
  EXPECT_EQ(Occurrences(text, L"<Point "), 1u);
  KOVA::Path* back = NewPath();
  ASSERT_EQ(ReadInto(back, text), S_OK);
  EXPECT_TRUE(back->IsOnePoint());
  EXPECT_EQ(Write(back), text);
}

TEST_F(PathXml, ACurveMakesEveryLineASegmentElement) {
  // Six points give five lines, at indexes 0 to 4. Those at 0 and 4 stay lines, so curves end up
  // with a line on either side.
  KOVA::Path* p = Lines({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {4, 2}, {5, 2}});
  // A half circle, a cubic curve and a quarter ellipse in place of segments 1 to 3.
  auto* arc = new KOVA::Arc(static_cast<IUnknown*>(nullptr));
  KOVA::Point c(static_cast<IUnknown*>(nullptr)), f(static_cast<IUnknown*>(nullptr)),
      t(static_cast<IUnknown*>(nullptr));
  // The centre lies midway between (1,0) and (1,1), so the radius is 0.5; going counter-clockwise
  // from the lower point, the arc bulges to the right.
  c.PutCoords(1, 0.5);
  f.PutCoords(1, 0);
  t.PutCoords(1, 1);
  ASSERT_EQ(arc->PutCoords(&c, &f, &t, kovaArcCounterClockwise), S_OK);
  Put(p, 1, AsSegment(arc));
  auto* bezier = new KOVA::BezierCurve(static_cast<IUnknown*>(nullptr));
  KOVA::Point c1(static_cast<IUnknown*>(nullptr)), c2(static_cast<IUnknown*>(nullptr)),
      b0(static_cast<IUnknown*>(nullptr)), b3(static_cast<IUnknown*>(nullptr));
  b0.PutCoords(1, 1);
  c1.PutCoords(1.25, 2);
  c2.PutCoords(1.75, -1);
  b3.PutCoords(2, 1);
  IPoint* control[4] = {&b0, &c1, &c2, &b3};
  ASSERT_EQ(bezier->PutCoords(4, control), S_OK);
  Put(p, 2, AsSegment(bezier));
  auto* ellipse = new KOVA::EllipticArc(static_cast<IUnknown*>(nullptr));
  KOVA::Point ec(static_cast<IUnknown*>(nullptr)), ef(static_cast<IUnknown*>(nullptr)),
      et(static_cast<IUnknown*>(nullptr));
  ec.PutCoords(2, 2);
  ef.PutCoords(2, 1);
  et.PutCoords(4, 2);
  // From the centre (2,2) the start is 1 below and the end 2 to the right. Both lie on the axes of
  // an unrotated ellipse, so the ratio is 1 / 2 = 0.5 and the counter-clockwise sweep is a quarter
  // turn.
  ASSERT_EQ(ellipse->PutCoords(VARIANT_FALSE, &ec, &ef, &et, 0.0, 0.5, kovaArcCounterClockwise), S_OK);
  Put(p, 3, AsSegment(ellipse));

  std::wstring text = Write(p);
  EXPECT_NE(text.find(L"SegmentArray"), std::wstring::npos);
  EXPECT_EQ(text.find(L"<PointArray"), std::wstring::npos);
  // Colon and closing quote pin the match to the end of a prefixed type name, whatever the prefix
  // is, so an element such as IsLine is not counted. The two hits are the lines left at indexes 0
  // and 4.
  EXPECT_EQ(Occurrences(text, L":Line\""), 2u);
  EXPECT_EQ(Occurrences(text, L":CircularArc\""), 1u);
  EXPECT_EQ(Occurrences(text, L":BezierCurve\""), 1u);
  EXPECT_EQ(Occurrences(text, L":EllipticArc\""), 1u);
  KOVA::Path* back = NewPath();
  ASSERT_EQ(ReadInto(back, text), S_OK);
  ASSERT_EQ(back->SegmentCount(), 5);
  const kovaGeometryType kinds[] = {kovaGeometryLine, kovaGeometryCircularArc, kovaGeometryBezier3Curve,
                                    kovaGeometryEllipticArc, kovaGeometryLine};
  for (LONG i = 0; i < 5; ++i) {
    // Preset to the null type, so a getter that writes nothing shows up as a mismatch.
    kovaGeometryType type = kovaGeometryNull;
    back->SegmentAt(i)->get_GeometryType(&type);
    EXPECT_EQ(type, kinds[i]) << "segment " << i;
  }
  EXPECT_TRUE(SegmentsEqual(p, back));
  EXPECT_EQ(Write(back), text);
}

// Reading appends to what the path holds, and only once the whole element was read.
TEST_F(PathXml, ReadingAppendsOnlyWhatWasReadWhole) {
  std::wstring points = Write(Lines({{5, 5}, {6, 5}, {6, 6}}));
  KOVA::Path* p = Lines({{0, 0}, {5, 5}});
  ASSERT_EQ(ReadInto(p, points), S_OK);
  EXPECT_EQ(p->SegmentCount(), 4);  // (5,5) to itself, then the two read lines
  // The vertices are (0,0), (5,5), (5,5), (6,5), (6,6): the joining segment repeats (5,5), which
  // makes five, and index 4 is the last point read.
  std::vector<WKSPoint> v = Vertices(p);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[4].X, 6);
  EXPECT_EQ(v[4].Y, 6);

  KOVA::Path* curved = Lines({{0, 0}, {1, 0}, {2, 0}});
  auto* arc = new KOVA::Arc(static_cast<IUnknown*>(nullptr));
  KOVA::Point c(static_cast<IUnknown*>(nullptr)), f(static_cast<IUnknown*>(nullptr)),
      t(static_cast<IUnknown*>(nullptr));
  c.PutCoords(1.5, 0);
  f.PutCoords(1, 0);
  t.PutCoords(2, 0);
  ASSERT_EQ(arc->PutCoords(&c, &f, &t, kovaArcClockwise), S_OK);
  Put(curved, 1, AsSegment(arc));
  std::wstring segments = Write(curved);
  // The first case below cuts the text at this element. Were it missing, find would return npos
  // and erase would throw instead of the test failing plainly.
  ASSERT_NE(segments.find(L"IsCounterClockwise"), std::wstring::npos);

  struct Case {
    const char* what;
    std::wstring text;
  } cases[] = {
      // The arc's orientation flags and angles are both gone.
      {"arc without its form", [&] {
         // Each case edits a copy, so the source text stays whole for the next one. erase returns
         // a reference to s, but the lambda's deduced return type is a value, so the string is
         // copied out before s goes away.
         std::wstring s = segments;
         size_t from = s.find(L"<IsCounterClockwise>");
         // The 9 is the length of the closing tag, so the cut takes it along and the rest stays
         // well-formed XML.
         size_t to = s.find(L"</IsLine>") + 9;
         return s.erase(from, to - from);
       }()},
      {"line without its to point", [&] {
         std::wstring s = segments;
         // The first ToPoint in the text belongs to the line at index 0, ahead of the arc. The 10
         // below is again the length of the closing tag.
         size_t from = s.find(L"<ToPoint");
         size_t to = s.find(L"</ToPoint>") + 10;
         return s.erase(from, to - from);
       }()},
      {"point array of another type", [&] {
         std::wstring s = points;
         size_t at = s.find(L"ArrayOfPoint");
         return s.replace(at, 12, L"ArrayOfSegment");
       }()},
      {"point array whose last point is no number", [&] {
         std::wstring s = points;
         // Just the last vertex, (6,6), has a Y of 6. The two points before it are readable, so
         // this case shows that they are not kept when a later one fails.
         return s.replace(s.rfind(L"<Y>6</Y>"), 8, L"<Y>six</Y>");
       }()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    KOVA::Path* q = Lines({{0, 0}, {1, 1}});
    std::wstring before = Write(q);
    // Clears the thread's COM error object, so nothing left by an earlier case is carried into
    // this read.
    SetErrorInfo(0, nullptr);
    EXPECT_TRUE(FAILED(ReadInto(q, k.text)));
    EXPECT_EQ(q->SegmentCount(), 1);
    // Comparing the text as well as the count would also reveal a change to the one segment that
    // was there.
    EXPECT_EQ(Write(q), before);
  }

  KOVA::Path* q = Lines({{0, 0}, {1, 1}});
  // An element of the right type with neither array in it: the read succeeds and appends nothing.
  std::wstring neither = L"<Path xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:v='" +
                         std::wstring(c_xml_ns_kova) + L"' xsi:type='v:PathInto'/>";
  EXPECT_EQ(ReadInto(q, neither), S_OK);
  EXPECT_EQ(q->SegmentCount(), 1);
}

TEST_F(PathXml, EqualityUnderTheToleranceAndReferences) {
  KOVA::Path* a = Lines({{0, 0}, {1, 0}, {1, 1}});
  KOVA::Path* same = Lines({{0, 0}, {1, 0}, {1, 1}});
  KOVA::Path* other = Lines({{0, 0}, {1, 0}, {1, 2}});
  KOVA::Path* shorter = Lines({{0, 0}, {1, 0}});
  VARIANT_BOOL eq = VARIANT_FALSE;
  ComPtr<ISegmentCollection> face;
  // Goes out through another interface and back to IPath, so the path is compared with itself as a
  // caller holding some other interface would reach it.
  face.QueryFrom(static_cast<IPath*>(a));
  ComPtr<IPath> again;
  again.QueryFrom(face.Get());
  EXPECT_EQ(a->PathBaseEqual(again.Get(), eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  EXPECT_EQ(a->PathBaseEqual(static_cast<IPath*>(same), eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  // The answer comes twice: S_OK goes with VARIANT_TRUE, and S_FALSE, which is still a success
  // code, with VARIANT_FALSE. FAILED would not tell the two apart.
  EXPECT_EQ(a->PathBaseEqual(static_cast<IPath*>(other), eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(a->PathBaseEqual(static_cast<IPath*>(shorter), eq), S_FALSE);

  auto* sr1 = new FakeSpatialReference;
  auto* sr2 = new FakeSpatialReference;
  same->putref_SpatialReference(static_cast<ISpatialReference2*>(sr1));
  EXPECT_EQ(a->PathBaseEqual(static_cast<IPath*>(same), eq), S_OK);  // a has none: passes
  EXPECT_EQ(eq, VARIANT_TRUE);
  a->putref_SpatialReference(static_cast<ISpatialReference2*>(sr2));
  // Now both paths have a reference and the two differ, so coordinates that are still equal no
  // longer suffice.
  EXPECT_EQ(a->PathBaseEqual(static_cast<IPath*>(same), eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  static_cast<ISpatialReference2*>(sr1)->Release();
  static_cast<ISpatialReference2*>(sr2)->Release();

  KOVA::Path* empty1 = NewPath();
  KOVA::Path* empty2 = NewPath();
  WKSPoint pt{1, 1};
  KOVA::Path* single = Lines({pt});
  EXPECT_EQ(empty1->PathBaseEqual(static_cast<IPath*>(empty2), eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  // Asked in both directions, so the empty path is tested as the object and as the argument.
  EXPECT_EQ(empty1->PathBaseEqual(static_cast<IPath*>(single), eq), S_FALSE);
  EXPECT_EQ(single->PathBaseEqual(static_cast<IPath*>(empty1), eq), S_FALSE);
}

TEST(SegmentXmlSerializers, HoldAndHandOutTheirSegment) {
  KOVA::XMLLine* s = new KOVA::XMLLine(nullptr);
  ComPtr<IXMLSerializeImpl> impl;
  // Attach takes over the reference from new without adding one, so impl alone releases the
  // serializer at the end.
  impl.Attach(static_cast<IXMLSerializeImpl*>(s));
  ComPtr<ISegment> got;
  EXPECT_EQ(impl->get_Segment(got.Address()), S_OK);
  // With no segment put in yet, the getter succeeds and hands out null.
  EXPECT_EQ(got.Get(), nullptr);
  ComPtr<ISegment> line;
  line.Attach(AsSegment(new KOVA::Line(static_cast<IUnknown*>(nullptr))));
  EXPECT_EQ(impl->putref_Segment(line.Get()), S_OK);
  EXPECT_EQ(impl->get_Segment(got.Address()), S_OK);
  // The very same object comes back, not a copy of it.
  EXPECT_EQ(got.Get(), line.Get());
  // Null is accepted as a value here, not refused as a bad argument.
  EXPECT_EQ(impl->putref_Segment(nullptr), S_OK);
  ComPtr<IXMLVersionSupport> version;
  ASSERT_EQ(version.QueryFrom(impl.Get()), S_OK);
  BString ns;
  EXPECT_EQ(version->get_MinNamespaceSupported(ns.Address()), S_OK);
  EXPECT_EQ(std::wstring(ns.Get()), std::wstring(c_xml_ns_kova_90));
  EXPECT_EQ(version->get_MinNamespaceSupported(nullptr), E_POINTER);
}

}  // namespace
