// The XML form of the precision model, through the XML framework's serialize data objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UcsTestUtil.h"
#include "framework/ResultCodes.h"
#include "obcore/obxml.h"
#include "xml/xmlobjects.h"

using KOVA::UnknownCoordinateSystem;

using namespace vxtest;
using namespace vxtest::spatialref;

namespace {

// One element of a document: written by Serialize, then read back by Deserialize.
class XmlElement {
 public:
  // The namespace goes into the context before the first Write or Read, because it decides what
  // the object puts into its element: a populated 32-bit object gives eleven children under
  // c_xml_ns_kova_92 and seven under c_xml_ns_kova_90.
  explicit XmlElement(const wchar_t* ns) : m_context(std::make_shared<KOVA::vxxml::DataContext>()) {
    m_context->documentNamespace = ns;
  }
  HRESULT Write(UnknownCoordinateSystem* o) { return Run(o, true); }
  HRESULT Read(UnknownCoordinateSystem* o) { return Run(o, false); }
  // Children are listed in document order, so a comparison with this list checks the order of the
  // elements as well as their presence.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& c : m_element.children) names.push_back(c->name);
    return names;
  }
  void Add(const wchar_t* name, const wchar_t* text) {
    auto child = std::make_unique<KOVA::vxxml::DataElement>();
    child->name = name;
    child->text = text;
    m_element.children.push_back(std::move(child));
  }
  KOVA::vxxml::DataElement m_element;

 private:
  // Both directions work on the same m_element, so a Read after a Write parses what was just
  // written, and a Read after Add calls parses a document built by hand. The data object lives for
  // one call only; Release gives back the reference that came with new.
  HRESULT Run(UnknownCoordinateSystem* o, bool writing) {
    auto* data = new KOVA::vxxml::XMLSerializeData(m_context, &m_element, writing, 0);
    HRESULT hr = writing ? static_cast<IXMLSerialize*>(o)->Serialize(data)
                         : static_cast<IXMLSerialize*>(o)->Deserialize(data);
    data->Release();
    return hr;
  }
  std::shared_ptr<KOVA::vxxml::DataContext> m_context;
};

// Fractions such as -123.456789, 0.1 and 1.0 / 3 have no exact binary form, so a text form that
// drops digits shows up as changed bits. The Z tolerance is not set here, so its default value
// makes the trip too. A failed ASSERT leaves this function only; the calling test goes on.
void Populate(const Ucs& o, bool high) {
  o->put_IsHighPrecision(high ? VARIANT_TRUE : VARIANT_FALSE);
  ASSERT_EQ(o->SetFalseOriginAndUnits(-123.456789, 0.1, 1234.5678), S_OK);
  ASSERT_EQ(o->SetZFalseOriginAndUnits(-5000, 1000), S_OK);
  ASSERT_EQ(o->SetMFalseOriginAndUnits(0, 3), S_OK);
  o->put_XYTolerance(0.0123456789);
  o->put_MTolerance(1.0 / 3);
}

// Grids, kind and tolerances come back bit for bit (the strings are not part of this form).
TEST(UnknownCoordinateSystemXml, RoundTripsExactly) {
  for (bool high : {false, true}) {
    SCOPED_TRACE(high);
    Ucs o;
    Populate(o, high);
    XmlElement e(c_xml_ns_kova_92);
    ASSERT_EQ(e.Write(o.get()), S_OK);
    EXPECT_EQ(e.m_element.typeName, L"UnknownCoordinateSystem");
    EXPECT_EQ(e.m_element.typeNs, c_xml_ns_kova_92);
    EXPECT_EQ(e.Names(), (std::vector<std::wstring>{L"XOrigin", L"YOrigin", L"XYScale", L"ZOrigin", L"ZScale",
                                                    L"MOrigin", L"MScale", L"XYTolerance", L"ZTolerance",
                                                    L"MTolerance", L"HighPrecision"}));
    Ucs back;
    ASSERT_EQ(e.Read(back.get()), S_OK);
    // Saving both objects for the same document version compares their saved state in one step,
    // with the doubles byte for byte instead of within a tolerance.
    EXPECT_EQ(SavedBytes(back.get(), 2), SavedBytes(o.get(), 2));
  }
}

TEST(UnknownCoordinateSystemXml, OldestNamespace) {
  Ucs low;
  Populate(low, false);
  XmlElement e(c_xml_ns_kova_90);
  ASSERT_EQ(e.Write(low.get()), S_OK);
  // The oldest namespace has no place for the tolerances or for HighPrecision, so only the seven
  // grid values are written.
  EXPECT_EQ(e.Names(), (std::vector<std::wstring>{L"XOrigin", L"YOrigin", L"XYScale", L"ZOrigin", L"ZScale",
                                                  L"MOrigin", L"MScale"}));
  Ucs high;
  Populate(high, true);
  XmlElement e64(L"HTTP://WWW.VEXA-GEOMETRY.ORG/SCHEMAS/VEXA/9.0");  // compared without case
  ASSERT_EQ(e64.Write(high.get()), S_OK);
  // A 64-bit grid cannot be told apart without HighPrecision, so nothing of it is written here;
  // the call still succeeds and names the type.
  EXPECT_TRUE(e64.Names().empty());
  EXPECT_EQ(e64.m_element.typeName, L"UnknownCoordinateSystem");
  // A new object reports a 64-bit grid without creating one.
  Ucs fresh;
  XmlElement e3(c_xml_ns_kova_92);
  ASSERT_EQ(e3.Write(fresh.get()), S_OK);
  EXPECT_EQ(e3.Names(), (std::vector<std::wstring>{L"HighPrecision"}));
  LONG_PTR impl = 0;
  EXPECT_EQ(fresh->get_PrecisionImpl(&impl), VX_E_EMPTY);
  BSTR ns = nullptr;
  ASSERT_EQ(fresh->get_MinNamespaceSupported(&ns), S_OK);
  EXPECT_STREQ(ns, c_xml_ns_kova_90);
  SysFreeString(ns);
}

TEST(UnknownCoordinateSystemXml, ReadingDocuments) {
  // Where a document gives a grid but no tolerance, the expected one equals two grid units: 2 /
  // 2000 = 0.001 and 2 / 10 = 0.2.
  struct Case {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> elements;
    HRESULT hr;
    double xyUnits, xyTolerance;  // NaN units: no XY grid
    bool high;
  } cases[] = {
      {"XY without YOrigin", {{L"XOrigin", L"1"}, {L"XYScale", L"10"}}, S_OK, kNaN, kNaN, false},
      {"tolerance given", {{L"XOrigin", L"0"}, {L"YOrigin", L"0"}, {L"XYScale", L"2000"}, {L"XYTolerance", L"0.01"}},
       S_OK, 2000, 0.01, false},
      {"minimum installed", {{L"XOrigin", L"0"}, {L"YOrigin", L"0"}, {L"XYScale", L"2000"}}, S_OK, 2000, 0.001,
       false},
      {"64-bit", {{L"HighPrecision", L"true"}, {L"XOrigin", L"0"}, {L"YOrigin", L"0"}, {L"XYScale", L"10"}}, S_OK,
       10, 0.2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlElement e(c_xml_ns_kova_92);
    for (auto& [n, t] : c.elements) e.Add(n, t);
    Ucs o;
    EXPECT_EQ(e.Read(o.get()), c.hr);
    // The NaN in u stands for "no XY grid" when the getter leaves it alone. t starts at 0 instead,
    // so the NaN tolerance of the first case has to come from get_XYTolerance itself.
    double x, y, u = kNaN, t = 0;
    o->GetFalseOriginAndUnits(&x, &y, &u);
    EXPECT_TRUE(Same(u, c.xyUnits));
    o->get_XYTolerance(&t);
    EXPECT_TRUE(Same(t, c.xyTolerance)) << t;
    VARIANT_BOOL high = VARIANT_FALSE;
    // Three of the documents carry no HighPrecision element and must read as 32-bit, although a
    // new object reports a 64-bit grid.
    o->get_IsHighPrecision(&high);
    EXPECT_EQ(high, c.high ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

// A document the setters refuse, or one whose numbers do not read, leaves the object alone.
TEST(UnknownCoordinateSystemXml, RefusedDocumentsChangeNothing) {
  // Each document has one bad value. In the fourth the XY grid is good and only ZScale is refused,
  // which shows that nothing is applied before the whole document has been accepted.
  std::vector<std::vector<std::pair<const wchar_t*, const wchar_t*>>> documents = {
      {{L"XOrigin", L"0"}, {L"YOrigin", L"0"}, {L"XYScale", L"0"}},
      {{L"XOrigin", L"NaN"}, {L"YOrigin", L"0"}, {L"XYScale", L"10"}},
      {{L"XOrigin", L"0"}, {L"YOrigin", L"zero"}, {L"XYScale", L"10"}},
      {{L"XOrigin", L"0"}, {L"YOrigin", L"0"}, {L"XYScale", L"10"}, {L"ZOrigin", L"0"}, {L"ZScale", L"-1"}},
      {{L"MTolerance", L"x"}},
      {{L"HighPrecision", L"maybe"}},
  };
  for (size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(i);
    XmlElement e(c_xml_ns_kova_92);
    for (auto& [n, t] : documents[i]) e.Add(n, t);
    Ucs o;
    o->put_IsHighPrecision(VARIANT_TRUE);
    o->SetDomain(0, 100, 0, 100);
    // The object gets a kind and a domain of its own before this snapshot, so a refused read that
    // resets it to defaults is noticed as well as one that applies a part.
    std::vector<uint8_t> before = SavedBytes(o.get(), 2);
    EXPECT_TRUE(FAILED(e.Read(o.get())));
    EXPECT_EQ(SavedBytes(o.get(), 2), before);
  }
}

}  // namespace
