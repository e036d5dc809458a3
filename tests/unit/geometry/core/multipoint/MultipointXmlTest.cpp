// The multipoint's and the typed arrays' XML forms through the library's own XML framework:
// serializer -> document text -> serializer, and the same text again.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/collections/GeometryArrays.h"
#include "framework/ClassFactory.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "xml/GeometryXmlTypes.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/clsid.h"
#include "xml/xml.h"
#include "support/GeometryForms.h"
#include "support/ServeClass.h"

using KOVA::ComPtr;
using KOVA::UnknownCoordinateSystem;
using KOVA::VxXmlCreateObject;
using KOVA::VxXmlRegisterType;
using KOVA::VxXmlUnregisterType;
using KOVA::c_bstr_xml_serialize_NoSpatialReference;
using KOVA::c_bstr_xml_serialize_XMLBinary;
using KOVA::c_xml_ns_kova;
using KOVA::c_xml_type_ArrayOfGeometry;
using KOVA::c_xml_type_ArrayOfPoint;
using KOVA::c_xml_type_ArrayOfRelationResult;
using KOVA::c_xml_type_Envelope;
using KOVA::c_xml_type_EnvelopeN;
using KOVA::c_xml_type_MultipointB;
using KOVA::c_xml_type_MultipointN;
using KOVA::c_xml_type_PointB;
using KOVA::c_xml_type_PointN;
using KOVA::c_xml_type_RelationResult;
using KOVA::c_xml_type_UnknownCoordinateSystem;

namespace {

// Writes multipoints, points and typed arrays to XML text, reads the text back into new objects
// and writes those again, expecting the identical text. The fixture first registers a class
// provider and the XML type names, then creates the serializer that Write and Read share; teardown
// undoes this in reverse. Write passes its options as properties, and Read returns whatever object
// the document's type name leads to. Comparing text catches lost digits, and separate checks on
// shape bytes, masks, extents and spatial references catch what equal text could hide.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// This binary has no class table: it offers the classes that reading these documents creates.
HRESULT Provider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  // A class read from a document must be listed here as well as in the type table: the table leads
  // from the XML name to the class id, and this function from the id to an object.
  if (IsEqualGUID(clsid, CLSID_Multipoint)) return vxtest::ServeClass<KOVA::Multipoint>(iid, out);
  if (IsEqualGUID(clsid, CLSID_Point)) return vxtest::ServeClass<KOVA::Point>(iid, out);
  if (IsEqualGUID(clsid, CLSID_Envelope)) return vxtest::ServeClass<KOVA::Envelope>(iid, out);
  if (IsEqualGUID(clsid, CLSID_PointArray)) return vxtest::ServeClass<KOVA::PointArray>(iid, out);
  if (IsEqualGUID(clsid, CLSID_GeometryArray)) return vxtest::ServeClass<KOVA::GeometryArray>(iid, out);
  if (IsEqualGUID(clsid, CLSID_RelationResultArray)) return vxtest::ServeClass<KOVA::RelationResultArray>(iid, out);
  if (IsEqualGUID(clsid, CLSID_XMLRelationResult)) return vxtest::ServeClass<KOVA::XMLRelationResult>(iid, out);
  if (IsEqualGUID(clsid, CLSID_UnknownCoordinateSystem)) return vxtest::ServeClass<UnknownCoordinateSystem>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Holds the address of the name's pointer, not the name itself, which is why registration
// dereferences it once.
struct TypeEntry {
  const wchar_t* const* type;
  const CLSID* clsid;
};
// The normal and binary forms of multipoint and point are different XML types that lead to the
// same class, so the object read back does not depend on the form.
const TypeEntry c_types[] = {
    {&c_xml_type_MultipointN, &CLSID_Multipoint},  {&c_xml_type_MultipointB, &CLSID_Multipoint},
    {&c_xml_type_PointN, &CLSID_Point},            {&c_xml_type_PointB, &CLSID_Point},
    {&c_xml_type_Envelope, &CLSID_Envelope},       {&c_xml_type_EnvelopeN, &CLSID_Envelope},
    {&c_xml_type_ArrayOfPoint, &CLSID_PointArray}, {&c_xml_type_ArrayOfGeometry, &CLSID_GeometryArray},
    {&c_xml_type_ArrayOfRelationResult, &CLSID_RelationResultArray},
    {&c_xml_type_RelationResult, &CLSID_XMLRelationResult},
    {&c_xml_type_UnknownCoordinateSystem, &CLSID_UnknownCoordinateSystem},
};

// Only its address matters: it serves as a unique module handle under which the provider is
// registered and later removed.
int s_module;

class XmlForms : public ::testing::Test {
 protected:
  void SetUp() override {
    VxRegisterClassProvider(reinterpret_cast<HMODULE>(&s_module), Provider);
    for (const TypeEntry& t : c_types) ASSERT_EQ(VxXmlRegisterType(c_xml_ns_kova, *t.type, *t.clsid), S_OK);
    ASSERT_EQ(VxXmlCreateObject(CLSID_XMLSerializer, IID_IXMLSerializer, m_serializer.VoidAddress()), S_OK);
  }
  void TearDown() override {
    // The serializer goes first, while the types and the provider it works with are still
    // registered.
    m_serializer.Reset();
    for (const TypeEntry& t : c_types) VxXmlUnregisterType(c_xml_ns_kova, *t.type);
    VxUnregisterClassProvider(reinterpret_cast<HMODULE>(&s_module));
  }

  // Flags preset through the serializer's properties.
  std::wstring Write(IUnknown* object, bool binary = false, bool noSpatialReference = false) {
    ComPtr<IPropertySet> props;
    EXPECT_EQ(VxXmlCreateObject(CLSID_PropertySet, IID_IPropertySet, props.VoidAddress()), S_OK);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = binary ? VARIANT_TRUE : VARIANT_FALSE;
    // One VARIANT serves both properties, one after the other; a boolean owns no memory, so it
    // needs no clearing.
    props->SetProperty(c_bstr_xml_serialize_XMLBinary, &v);
    V_BOOL(&v) = noSpatialReference ? VARIANT_TRUE : VARIANT_FALSE;
    props->SetProperty(c_bstr_xml_serialize_NoSpatialReference, &v);
    BString name(L"Geometry"), ns(L""), document;
    EXPECT_EQ(m_serializer->WriteDocument(props.Get(), name.Get(), ns.Get(), object, document.Address()), S_OK);
    // A failed write may leave no document. Returning an empty string then lets the test fail on
    // its comparisons instead of crashing on a null pointer.
    return document.Get() ? std::wstring(document.Get()) : std::wstring();
  }
  HRESULT Read(const std::wstring& text, IUnknown** object) {
    BString document(text.c_str());
    return m_serializer->ReadDocument(document.Get(), nullptr, object);
  }

  // Makes the shared sample of three points, whose values are hard to carry through text: 0.1 has
  // no exact binary form, -1e-300 and 1e300 need exponents, and NaN and negative zero need
  // spellings of their own. The Z, M and ID values are passed in whatever the awareness, which
  // alone decides what the multipoint claims to carry.
  static ComPtr<IPointCollection5> Multipoint(LONG awareness, ISpatialReference* sr) {
    ComPtr<IPointCollection5> mp;
    // Attach takes over the reference that came with new, so there is nothing further to release.
    mp.Attach(static_cast<IPointCollection5*>(new KOVA::Multipoint(static_cast<IUnknown*>(nullptr))));
    ComPtr<IAttributeAwareness> aa;
    aa.QueryFrom(mp.Get());
    aa->put_AttributeAwareness(awareness);
    _WKSPointVA va[3] = {{1, 2, 3, 4, 5}, {0.1, -1e-300, kNaN, kNaN, -6}, {7, 8, -0.0, 1e300, 0}};
    mp->SetWKSPointVA(3, va);
    ComPtr<IGeometry> g;
    g.QueryFrom(mp.Get());
    g->putref_SpatialReference(sr);
    return mp;
  }
  static ComPtr<ISpatialReference> SpatialReference() {
    ComPtr<ISpatialReference> sr;
    sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
    return sr;
  }
  static std::vector<BYTE> Shape(IUnknown* o) { return vxtest::ShapeBytes(o); }

  ComPtr<IXMLSerializer> m_serializer;
};

// Counts occurrences of a piece of text, not parsed elements, so a piece such as "<Point" also
// matches longer names that begin with it.
size_t Count(const std::wstring& text, const std::wstring& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs both XML forms under several awareness masks. The text comparison alone could miss a value
// lost in the first write, because the second write would lose it too; the shape bytes and the
// mask are therefore compared with the source object.
TEST_F(XmlForms, MultipointBothFormsRoundTripExactly) {
  ComPtr<ISpatialReference> sr = SpatialReference();
  struct Case {
    LONG awareness;
    bool binary;
  } cases[] = {{0, false},
               {kovaAttrZ | kovaAttrM | kovaAttrPointID, false},
               {kovaAttrM, false},
               {0, true},
               {kovaAttrZ | kovaAttrPointID, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "awareness " << c.awareness << (c.binary ? " binary" : " normal"));
    ComPtr<IPointCollection5> mp = Multipoint(c.awareness, sr.Get());
    std::wstring text = Write(mp.Get(), c.binary);
    // The type name in the text proves that the binary option took effect; without this check a
    // normal document would pass the round trip just as well.
    EXPECT_NE(text.find(c.binary ? L"MultipointB" : L"MultipointN"), std::wstring::npos);
    ComPtr<IUnknown> back;
    ASSERT_EQ(Read(text, back.Address()), S_OK);
    EXPECT_EQ(Write(back.Get(), c.binary), text);
    EXPECT_EQ(Shape(back.Get()), Shape(mp.Get()));
    ComPtr<IAttributeAwareness> aa;
    aa.QueryFrom(back.Get());
    LONG mask = -1;
    aa->get_AttributeAwareness(&mask);
    EXPECT_EQ(mask, c.awareness);
    // Every point read carries the multipoint's spatial reference.
    ComPtr<IGeometry> g;
    g.QueryFrom(back.Get());
    ComPtr<ISpatialReference> read;
    g->get_SpatialReference(read.Address());
    ASSERT_TRUE(read);
    ComPtr<IPointCollection> pc;
    pc.QueryFrom(back.Get());
    for (LONG i = 0; i < 3; ++i) {
      ComPtr<IPoint> p;
      pc->get_Point(i, p.Address());
      ComPtr<ISpatialReference> psr;
      p->get_SpatialReference(psr.Address());
      // Compares pointers, not contents: the points share the very object the multipoint holds and
      // do not carry equal copies.
      EXPECT_EQ(psr.Get(), read.Get()) << i;
    }
  }
}

// Serialize switches the points' spatial references off for itself only: a caller's preset
// stays, and a later geometry of the document keeps its own when there was none.
TEST_F(XmlForms, SerializeRestoresTheNoSpatialReferenceFlag) {
  ComPtr<ISpatialReference> sr = SpatialReference();
  ComPtr<IPointCollection5> mp = Multipoint(0, sr.Get());
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new KOVA::Point(3, 4, sr.Get())));
  // The single point stands between two multipoints, so it is written right after a multipoint has
  // switched the flag and would lose its spatial reference if the flag were left on.
  ComPtr<IGeometryArray> array;
  array.Attach(static_cast<IGeometryArray*>(new KOVA::GeometryArray(nullptr)));
  ComPtr<IGeometry> g;
  g.QueryFrom(mp.Get());
  array->Add(g.Get());
  array->Add(p.Get());
  array->Add(g.Get());
  for (bool preset : {false, true}) {
    SCOPED_TRACE(preset ? "preset" : "not preset");
    std::wstring text = Write(array.Get(), false, preset);
    // Three means one for each geometry in the array. If the inner points wrote theirs too, each
    // multipoint would add three more and the count would be 9. With the preset the count stays 0,
    // even after the first multipoint has restored the flag.
    EXPECT_EQ(Count(text, L"<SpatialReference"), preset ? 0u : 3u);
    ComPtr<IUnknown> back;
    ASSERT_EQ(Read(text, back.Address()), S_OK);
    EXPECT_EQ(Write(back.Get(), false, preset), text);
    ComPtr<IGeometryArray> read;
    read.QueryFrom(back.Get());
    ComPtr<IGeometry> point;
    // Index 1 is the single point between the multipoints; it has a spatial reference after
    // reading only when the flag was not preset.
    ASSERT_EQ(read->get_Element(1, point.Address()), S_OK);
    ComPtr<ISpatialReference> psr;
    point->get_SpatialReference(psr.Address());
    EXPECT_EQ(psr.Get() != nullptr, !preset);
  }
}

// The stored extent is only a claim: the multipoint's extent comes from its points.
TEST_F(XmlForms, StoredExtentIsRecomputedFromThePoints) {
  ComPtr<IPointCollection5> mp = Multipoint(0, nullptr);
  std::wstring text = Write(mp.Get());
  size_t at = text.find(L"<XMin>0.1</XMin>");
  // Stops here if the text is not found, because replacing at npos would throw. The message prints
  // the document, so a changed number format is easy to see.
  ASSERT_NE(at, std::wstring::npos) << std::string(text.begin(), text.end());
  // The searched text is 16 characters long: 6 for the opening tag, 3 for the number and 7 for the
  // closing tag. Only the claimed minimum changes; the points stay, so 0.1 must come back.
  text.replace(at, 16, L"<XMin>-100</XMin>");
  ComPtr<IUnknown> back;
  ASSERT_EQ(Read(text, back.Address()), S_OK);
  ComPtr<IGeometry3> g;
  g.QueryFrom(back.Get());
  WKSEnvelope e{};
  g->QueryWKSEnvelope(&e);
  EXPECT_EQ(e.XMin, 0.1);
  EXPECT_EQ(e.YMax, 8);
}

TEST_F(XmlForms, ArraysRoundTripExactly) {
  ComPtr<IPointArray> points;
  points.Attach(static_cast<IPointArray*>(new KOVA::PointArray(nullptr)));
  std::wstring empty = Write(points.Get());
  EXPECT_NE(empty.find(L":ArrayOfPoint\""), std::wstring::npos);
  // The piece has no trailing space here, so it would catch an element whose name merely begins
  // with Point.
  EXPECT_EQ(Count(empty, L"<Point"), 0u);
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new KOVA::Point(1, 2, nullptr)));
  points->Add(p.Get());
  // The same object is added twice on purpose: it must be written out in full both times, giving
  // two elements and not one plus a reference.
  points->Add(p.Get());
  std::wstring text = Write(points.Get());
  EXPECT_EQ(Count(text, L"<Point "), 2u);
  ComPtr<IUnknown> back;
  ASSERT_EQ(Read(text, back.Address()), S_OK);
  EXPECT_EQ(Write(back.Get()), text);

  ComPtr<IRelationResultArray> pairs;
  pairs.Attach(static_cast<IRelationResultArray*>(new KOVA::RelationResultArray(nullptr)));
  kovaRelationPair in[2] = {{0, 1}, {2, 3}};
  pairs->Add(&in[0]);
  pairs->Add(&in[1]);
  text = Write(pairs.Get());
  EXPECT_NE(text.find(L"<rightIndex>3</rightIndex>"), std::wstring::npos);
  // Lets go of the point array, so that the next read starts with an empty pointer and cannot be
  // confused with the earlier result.
  back.Reset();
  ASSERT_EQ(Read(text, back.Address()), S_OK);
  ComPtr<IRelationResultArray> read;
  ASSERT_EQ(read.QueryFrom(back.Get()), S_OK);
  LONG n = 0;
  read->get_Count(&n);
  ASSERT_EQ(n, 2);
  for (LONG i = 0; i < 2; ++i) {
    // Neither index in the input is -1, so an element that was not filled in cannot pass for a
    // correct one.
    kovaRelationPair got{-1, -1};
    read->get_Element(i, &got);
    EXPECT_EQ(got.leftIndex, in[i].leftIndex);
    EXPECT_EQ(got.rightIndex, in[i].rightIndex);
  }
  EXPECT_EQ(Write(back.Get()), text);
}

}  // namespace
