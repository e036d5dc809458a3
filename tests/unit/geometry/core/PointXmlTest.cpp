// The point's two XML forms through the library's own XML framework: writer -> document text
// -> reader -> a new point made through the type map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/ClassFactory.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "xml/GeometryXmlTypes.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/clsid.h"
#include "xml/xml.h"
#include "support/GeometryForms.h"
#include "support/ServeClass.h"

using namespace KOVA;

namespace {

// This binary has no class table: it offers the classes that reading a point creates.
HRESULT Provider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  // PointN and PointB are both registered to this one class, so either form ends here. The
  // reference class is needed only when the document carries a spatial reference.
  if (IsEqualGUID(clsid, CLSID_Point)) return vxtest::ServeClass<Point>(iid, out);
  if (IsEqualGUID(clsid, CLSID_UnknownCoordinateSystem)) return vxtest::ServeClass<UnknownCoordinateSystem>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Holds the addresses of the name variables, not the names, so each name is read when TearDown
// runs. A type registered in SetUp must be listed here too, or it stays registered after the test.
const wchar_t* const* const c_types[] = {&c_xml_type_PointN, &c_xml_type_PointB,
                                         &c_xml_type_UnknownCoordinateSystem};

// Only its address matters: cast to HMODULE, it is the key under which the provider is registered
// and later removed, so both calls must use the same variable.
int s_module;

// Sets up the class provider, the type names and one serializer for each test, and takes them down
// again afterwards.
class PointXml : public ::testing::Test {
 protected:
  void SetUp() override {
    VxRegisterClassProvider(reinterpret_cast<HMODULE>(&s_module), Provider);
    ASSERT_EQ(VxXmlRegisterType(c_xml_ns_kova, c_xml_type_PointN, CLSID_Point), S_OK);
    ASSERT_EQ(VxXmlRegisterType(c_xml_ns_kova, c_xml_type_PointB, CLSID_Point), S_OK);
    ASSERT_EQ(VxXmlRegisterType(c_xml_ns_kova, c_xml_type_UnknownCoordinateSystem, CLSID_UnknownCoordinateSystem),
              S_OK);
    ASSERT_EQ(VxXmlCreateObject(CLSID_XMLSerializer, IID_IXMLSerializer, m_serializer.VoidAddress()), S_OK);
  }
  void TearDown() override {
    // The serializer goes first, while the types and the provider it works with are still
    // registered.
    m_serializer.Reset();
    for (const wchar_t* const* t : c_types) VxXmlUnregisterType(c_xml_ns_kova, *t);
    VxUnregisterClassProvider(reinterpret_cast<HMODULE>(&s_module));
  }

  // Writes the object as a document whose root element is Point. The XMLBinary property picks the
  // form: true gives PointB, false PointN. The checks are EXPECT because ASSERT cannot be used in
  // a function that returns a value; a write that yields no document returns an empty string.
  std::wstring Write(IUnknown* object, bool binary) {
    ComPtr<IPropertySet> props;
    EXPECT_EQ(VxXmlCreateObject(CLSID_PropertySet, IID_IPropertySet, props.VoidAddress()), S_OK);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = binary ? VARIANT_TRUE : VARIANT_FALSE;
    props->SetProperty(c_bstr_xml_serialize_XMLBinary, &v);
    BString name(L"Point"), ns(L""), document;
    EXPECT_EQ(m_serializer->WriteDocument(props.Get(), name.Get(), ns.Get(), object, document.Address()), S_OK);
    return document.Get() ? std::wstring(document.Get()) : std::wstring();
  }
  // Returns null when the document gives no object, so callers assert the result before they use
  // it.
  ComPtr<IPoint> Read(const std::wstring& text) {
    BString document(text.c_str());
    ComPtr<IUnknown> object;
    EXPECT_EQ(m_serializer->ReadDocument(document.Get(), nullptr, object.Address()), S_OK) << Narrow(text);
    ComPtr<IPoint> p;
    if (object) {
      EXPECT_EQ(p.QueryFrom(object.Get()), S_OK);
    }
    return p;
  }
  // Cuts each wide character down to a char. It serves failure messages only, where the mostly
  // ASCII document text stays readable.
  static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
  static std::vector<BYTE> Shape(IUnknown* o) { return vxtest::ShapeBytes(o); }

  ComPtr<IXMLSerializer> m_serializer;
};

// Builds a point with fixed values for the attributes it is aware of: Z -3.25, M 1e-300 and ID -7.
// The tests below search for these very values in the written text, so changing one here means
// changing it there.
ComPtr<IPoint> NewPoint(double x, double y, LONG awareness, ISpatialReference* sr) {
  ComPtr<IPoint> p;
  // The cast of the null picks the constructor that takes an IUnknown pointer. Attach takes over
  // the new object's first reference without adding another.
  p.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  ComPtr<IAttributeAwareness> aa;
  aa.QueryFrom(p.Get());
  aa->put_AttributeAwareness(awareness);
  p->PutCoords(x, y);
  if (awareness & kovaAttrZ) p->put_Z(-3.25);
  if (awareness & kovaAttrM) p->put_M(1e-300);
  if (awareness & kovaAttrPointID) p->put_ID(-7);
  // A value given to an empty point makes it a point again: empty it last.
  if (std::isnan(x)) p->SetEmpty();
  ComPtr<IGeometry> g;
  g.QueryFrom(p.Get());
  g->putref_SpatialReference(sr);
  return p;
}

TEST_F(PointXml, BothFormsRoundTripExactly) {
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  // The numbers are ones that a careless text form would damage: 0.1 has no exact binary value,
  // 1e300 and -2.5e-17 need an exponent, and -0.0 can lose its sign. The last case is an empty
  // point that is Z aware.
  struct Case {
    double x, y;
    LONG awareness;
    bool withReference;
  } cases[] = {{0.1, -2.5e-17, 0, false},
               {1, 2, kovaAttrZ | kovaAttrM | kovaAttrPointID, true},
               {1e300, -0.0, kovaAttrM, false},
               {NAN, NAN, kovaAttrZ, true}};
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "binary " << binary << " x " << c.x << " awareness " << c.awareness);
      ComPtr<IPoint> p = NewPoint(c.x, c.y, c.awareness, c.withReference ? sr.Get() : nullptr);
      std::wstring text = Write(p.Get(), binary);
      EXPECT_NE(text.find(binary ? L"PointB" : L"PointN"), std::wstring::npos) << Narrow(text);
      ComPtr<IPoint> back = Read(text);
      ASSERT_TRUE(back);
      // Starts at -1, which no case expects, so a call that writes nothing fails the comparison.
      LONG aware = -1;
      ComPtr<IAttributeAwareness> aa;
      aa.QueryFrom(back.Get());
      aa->get_AttributeAwareness(&aware);
      // The element form makes a point aware only of values that are not NaN, and an empty
      // point has none: only the binary form keeps its awareness.
      bool lossless = binary || !std::isnan(c.x);
      EXPECT_EQ(aware, lossless ? c.awareness : 0);
      if (lossless) {
        // Compares bytes, not numbers: 0.0 == -0.0 holds for doubles, but their bytes differ, so a
        // lost sign shows up here.
        EXPECT_EQ(Shape(back.Get()), Shape(p.Get()));
        // The same text again: writer and reader agree on every name.
        EXPECT_EQ(Write(back.Get(), binary), text);
      } else {
        VARIANT_BOOL empty = VARIANT_FALSE;
        ComPtr<IGeometry> g;
        g.QueryFrom(back.Get());
        EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
      }
      ComPtr<ISpatialReference> backSR;
      back->get_SpatialReference(backSR.Address());
      // Checks that a reference came back or stayed away. The one read is a new object, so it is
      // not compared with sr.
      EXPECT_EQ(backSR.Get() != nullptr, c.withReference);
    }
  }
}

TEST_F(PointXml, ElementFormWritesXYMZIDInOrder) {
  ComPtr<IPoint> p = NewPoint(1, 2, kovaAttrZ | kovaAttrM | kovaAttrPointID, nullptr);
  std::wstring text = Write(p.Get(), false);
  size_t x = text.find(L"<X>"), y = text.find(L"<Y>"), m = text.find(L"<M>"), z = text.find(L"<Z>"),
         id = text.find(L"<ID>");
  // Checking ID alone is enough. A tag that is not found gives npos, the largest size_t, so if any
  // earlier tag were missing, one of the comparisons below would fail.
  ASSERT_NE(id, std::wstring::npos) << Narrow(text);
  EXPECT_LT(x, y);
  EXPECT_LT(y, m);
  EXPECT_LT(m, z);
  EXPECT_LT(z, id);
}

// X and Y are taken together: a NaN in either one is an empty point, never the other
// coordinate twice; an empty point takes awareness but no values.
TEST_F(PointXml, ElementFormReadingRules) {
  // X and Y differ, so the results show which coordinate was used. Z is left out; M and ID are
  // there to be edited.
  ComPtr<IPoint> source = NewPoint(1, 5, kovaAttrM | kovaAttrPointID, nullptr);
  const std::wstring text = Write(source.Get(), false);
  // Returns a copy of the written text with the first match replaced. The check that the match
  // exists keeps a case from passing on unedited text if the writer's number format changes.
  auto with = [&text](const std::wstring& from, const std::wstring& to) {
    std::wstring t = text;
    size_t at = t.find(from);
    EXPECT_NE(at, std::wstring::npos) << Narrow(from);
    if (at != std::wstring::npos) t.replace(at, from.size(), to);
    return t;
  };
  // Each row edits one element and lists what the reader must make of it. A missing X differs from
  // a NaN one: the point is not empty and takes Y for both, giving 5, 5. A NaN M drops the M
  // awareness, leaving only the ID bit, while an ID of 0 is an ordinary value and keeps its
  // awareness.
  struct Case {
    const char* what;
    std::wstring text;
    bool empty;
    double x, y;
    LONG awareness;
    double m;
    LONG id;
  } cases[] = {
      {"as written", text, false, 1, 5, kovaAttrM | kovaAttrPointID, 1e-300, -7},
      {"X NaN", with(L"<X>1</X>", L"<X>NaN</X>"), true, NAN, NAN, kovaAttrM | kovaAttrPointID, NAN, 0},
      {"Y NaN", with(L"<Y>5</Y>", L"<Y>NaN</Y>"), true, NAN, NAN, kovaAttrM | kovaAttrPointID, NAN, 0},
      {"no X", with(L"<X>1</X>", L""), false, 5, 5, kovaAttrM | kovaAttrPointID, 1e-300, -7},
      {"M NaN", with(L"<M>1e-300</M>", L"<M>NaN</M>"), false, 1, 5, kovaAttrPointID, NAN, -7},
      {"ID 0", with(L"<ID>-7</ID>", L"<ID>0</ID>"), false, 1, 5, kovaAttrM | kovaAttrPointID, 1e-300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPoint> p = Read(c.text);
    ASSERT_TRUE(p);
    ComPtr<IGeometry> g;
    g.QueryFrom(p.Get());
    VARIANT_BOOL empty = VARIANT_FALSE;
    g->get_IsEmpty(&empty);
    EXPECT_EQ(empty != 0, c.empty);
    LONG aware = -1;
    ComPtr<IAttributeAwareness> aa;
    aa.QueryFrom(p.Get());
    aa->get_AttributeAwareness(&aware);
    EXPECT_EQ(aware, c.awareness);
    // An empty point is checked for its state and awareness only, so m and id in those rows are
    // not compared.
    if (c.empty) continue;
    double x = 0, y = 0, m = 0;
    // Starts at 1 so that the row expecting ID 0 passes only if get_ID really writes the 0.
    LONG id = 1;
    p->QueryCoords(&x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    p->get_M(&m);
    if (std::isnan(c.m)) {
      EXPECT_TRUE(std::isnan(m));
    } else {
      EXPECT_EQ(m, c.m);
    }
    p->get_ID(&id);
    EXPECT_EQ(id, c.id);
  }
}

// Damages each form in its own way: a word in place of a number in the element form, and a byte
// block too short for a point in the binary one. Both must fail the read and leave the out pointer
// null.
TEST_F(PointXml, DamagedFormsFailAndMakeNoPoint) {
  ComPtr<IPoint> source = NewPoint(1, 5, 0, nullptr);
  std::wstring element = Write(source.Get(), false), binary = Write(source.Get(), true);
  size_t at = element.find(L"<Y>5</Y>");
  ASSERT_NE(at, std::wstring::npos);
  // The 8 is the length of the text found above, 3 characters for the opening tag, 1 for the digit
  // and 4 for the closing tag.
  element.replace(at, 8, L"<Y>five</Y>");
  // The search leaves off the closing bracket, so the tag is found even if it carries attributes.
  // The content then runs from after the next > up to the following <.
  size_t open = binary.find(L"<Bytes");
  ASSERT_NE(open, std::wstring::npos) << Narrow(binary);
  size_t text = binary.find(L'>', open) + 1;
  binary.replace(text, binary.find(L'<', text) - text, L"AQAAAA==");  // 4 bytes: type 1, no coordinates
  for (const std::wstring& t : {element, binary}) {
    BString document(t.c_str());
    ComPtr<IUnknown> object;
    EXPECT_TRUE(FAILED(m_serializer->ReadDocument(document.Get(), nullptr, object.Address()))) << Narrow(t);
    EXPECT_FALSE(object);
  }
}

}  // namespace
