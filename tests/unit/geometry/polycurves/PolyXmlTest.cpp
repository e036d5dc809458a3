// Reading the element form of polylines into a geometry that already has content, through a
// scripted serialize data: what is read goes in whole, with the geometry's spatial reference
// and awareness; a refused body leaves the geometry as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/collections/GeometryArrays.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Ring.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/results.h"
#include "xml/GeometryXmlTypes.h"

using KOVA::ComPtr;
using KOVA::UnknownCoordinateSystem;
using KOVA::c_xml_element_HasM;

namespace {

// The elements a body holds: booleans or objects, by name. Everything else is refused.
class ScriptedData final : public IXMLSerializeData {
 public:
  // Flag answers ReadBooleanElement and object answers ReadObjectElement. Nothing checks which of
  // the two a test meant to fill, so a body entry sets the unused one to 0 or nullptr.
  struct Element {
    std::wstring name;
    VARIANT_BOOL flag;
    IUnknown* object;  // not held: the test keeps it
  };
  explicit ScriptedData(std::vector<Element> elements) : m_elements(std::move(elements)) {}

  // Refuses every interface, IUnknown included, and nulls the output. A reader has to work through
  // the IXMLSerializeData pointer it was handed.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object lives on the stack of Read; a real count reaching
  // zero must never delete it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeName(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTypeNamespace(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetTypeName(BSTR) override { return E_NOTIMPL; }
  HRESULT SetTypeNamespace(BSTR) override { return E_NOTIMPL; }
  HRESULT GetElementCount(LONG* count) override {
    *count = static_cast<LONG>(m_elements.size());
    return S_OK;
  }
  HRESULT GetElementName(LONG, BSTR*) override { return E_NOTIMPL; }
  // The first element whose name matches exactly wins. A missing name gives index -1 with S_FALSE,
  // which is a success code, so a caller that only tests for failure would go on with -1.
  HRESULT FindElement(BSTR name, LONG* index) override {
    for (size_t i = 0; i < m_elements.size(); ++i)
      if (m_elements[i].name == name) {
        *index = static_cast<LONG>(i);
        return S_OK;
      }
    *index = -1;
    return S_FALSE;
  }
  HRESULT GetElementType(LONG, BSTR*, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReadStringElement(LONG, BSTR*) override { return E_NOTIMPL; }
  // The index is not range-checked here or in ReadObjectElement: only an index that FindElement
  // found may be passed.
  HRESULT ReadBooleanElement(LONG index, VARIANT_BOOL* value) override {
    *value = m_elements[static_cast<size_t>(index)].flag;
    return S_OK;
  }
  HRESULT ReadByteElement(LONG, BYTE*) override { return E_NOTIMPL; }
  HRESULT ReadShortElement(LONG, SHORT*) override { return E_NOTIMPL; }
  HRESULT ReadIntegerElement(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT ReadFloatElement(LONG, FLOAT*) override { return E_NOTIMPL; }
  HRESULT ReadDoubleElement(LONG, double*) override { return E_NOTIMPL; }
  HRESULT ReadDateElement(LONG, DATE*) override { return E_NOTIMPL; }
  // The type name and namespace asked for are ignored, so an object of the wrong class gets
  // through to the reader, which has to find that out itself. A null object still answers S_OK;
  // that is the "nothing for the paths" case.
  HRESULT ReadObjectElement(LONG index, BSTR, BSTR, IUnknown** object) override {
    *object = m_elements[static_cast<size_t>(index)].object;
    // The caller receives a reference of its own, as COM output pointers require; the test keeps
    // the one it made.
    if (*object) (*object)->AddRef();
    return S_OK;
  }
  HRESULT ReadBinaryElement(LONG, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT ReadVariantElement(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT WriteStringElement(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT WriteBooleanElement(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT WriteByteElement(BSTR, BYTE) override { return E_NOTIMPL; }
  HRESULT WriteShortElement(BSTR, SHORT) override { return E_NOTIMPL; }
  HRESULT WriteIntegerElement(BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT WriteFloatElement(BSTR, FLOAT) override { return E_NOTIMPL; }
  HRESULT WriteDoubleElement(BSTR, double) override { return E_NOTIMPL; }
  HRESULT WriteDateElement(BSTR, DATE) override { return E_NOTIMPL; }
  HRESULT WriteObjectElement(BSTR, IUnknown*) override { return E_NOTIMPL; }
  HRESULT WriteBinaryElement(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT WriteVariantElement(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SetSerializeFlag(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT GetSerializeFlag(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetDocumentNamespace(BSTR*) override { return E_NOTIMPL; }

 private:
  // The position in this vector is the index that the Find and Read methods exchange.
  std::vector<Element> m_elements;
};

// Passes the reference a new object starts with to the smart pointer, without adding another that
// nobody would release.
template <class T>
ComPtr<T> Own(T* made) {
  ComPtr<T> p;
  p.Attach(made);
  return p;
}

// A horizontal path from (0, y) to (1, y). Its y serves as the path's identity, which PartYs reads
// back.
ComPtr<IPath> NewPath(double y) {
  ComPtr<IPath> path = Own<IPath>(new KOVA::Path(nullptr));
  ComPtr<IPointCollection> points;
  points.QueryFrom(path.Get());
  WKSPoint pts[] = {{0, y}, {1, y}};
  points->AddWKSPoints(2, pts);
  return path;
}

LONG AwarenessOf(IUnknown* g) {
  ComPtr<IAttributeAwareness> a;
  // The mask stays -1 when the object lacks the interface. No test here expects that value, so the
  // failure shows as a mismatch.
  LONG mask = -1;
  if (SUCCEEDED(a.QueryFrom(g))) a->get_AttributeAwareness(&mask);
  return mask;
}

// The Y of every part's first vertex.
std::vector<double> PartYs(IGeometry* g) {
  ComPtr<IGeometryCollection> parts;
  parts.QueryFrom(g);
  LONG n = 0;
  parts->get_GeometryCount(&n);
  std::vector<double> ys;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> part;
    parts->get_Geometry(i, part.Address());
    ComPtr<IPointCollection> points;
    points.QueryFrom(part.Get());
    // Starts as zero, a Y that no path in these tests has, so a vertex that was not read does not
    // pass for an expected one.
    WKSPoint p{};
    points->QueryWKSPoints(0, 1, &p);
    ys.push_back(p.Y);
  }
  return ys;
}

// SetUp builds a new line for each test, and Read feeds it one scripted body; the tests then
// compare parts, awareness and spatial reference with what SetUp left.
class PolyXmlRead : public ::testing::Test {
 protected:
  // A Z-aware polyline of one path at y = 9 under a spatial reference.
  void SetUp() override {
    m_sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
    m_line.Attach(static_cast<IGeometry5*>(new KOVA::Polyline(nullptr)));
    ComPtr<IAttributeAwareness> aware;
    aware.QueryFrom(m_line.Get());
    // Z is on before any body is read and the bodies bring only M, so the two can be told apart
    // afterwards.
    aware->put_AttributeAwareness(kovaAttrZ);
    ComPtr<IGeometryCollection> parts;
    parts.QueryFrom(m_line.Get());
    // No body holds a path at y = 9, so finding 9 means the old content is still there.
    ASSERT_EQ(parts->AddGeometry(NewPath(9).Get(), nullptr, nullptr), S_OK);
    m_line->putref_SpatialReference(m_sr.Get());
  }
  // The scripted data only has to outlive the Deserialize call. The check inside is an EXPECT
  // because gtest's fatal assertions cannot be used in a function that returns a value.
  HRESULT Read(std::vector<ScriptedData::Element> elements) {
    ScriptedData data(std::move(elements));
    ComPtr<IXMLSerialize> xs;
    EXPECT_EQ(xs.QueryFrom(m_line.Get()), S_OK);
    return xs->Deserialize(&data);
  }

  ComPtr<ISpatialReference> m_sr;
  ComPtr<IGeometry> m_line;
};

TEST_F(PolyXmlRead, ARefusedBodyLeavesTheGeometryAsItWas) {
  ComPtr<IPathArray> paths = Own<IPathArray>(new KOVA::PathArray(nullptr));
  paths->Add(NewPath(1).Get());
  ComPtr<IPathArray> withRing = Own<IPathArray>(new KOVA::PathArray(nullptr));
  // The good path comes before the ring. A reader that put parts into the line while still
  // checking them would leave y = 1 behind.
  withRing->Add(NewPath(1).Get());
  ComPtr<IRing> ring = Own<IRing>(new KOVA::Ring(nullptr));
  withRing->Add(ring.Get());
  ComPtr<IRingArray> rings = Own<IRingArray>(new KOVA::RingArray(nullptr));
  const std::wstring hasM = c_xml_element_HasM, array = L"PathArray";
  // Each body also says HasM is true, so a reader that switched on M before it refused the paths
  // would fail the awareness check.
  struct Case {
    const char* name;
    std::vector<ScriptedData::Element> body;
    HRESULT hr;
  } cases[] = {
      {"no path array", {{hasM, VARIANT_TRUE, nullptr}}, E_FAIL},
      {"a ring array for the paths", {{hasM, VARIANT_TRUE, nullptr}, {array, 0, rings.Get()}}, E_FAIL},
      {"nothing for the paths", {{hasM, VARIANT_TRUE, nullptr}, {array, 0, nullptr}}, E_FAIL},
      {"a ring among the paths", {{hasM, VARIANT_TRUE, nullptr}, {array, 0, withRing.Get()}}, VX_E_WRONG_TYPE},
  };
  // All cases run on the same line, which works because each refusal must leave it as SetUp made
  // it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing, null or wrong array gives E_FAIL; an array of the right class holding a part of
    // the wrong kind gives VX_E_WRONG_TYPE.
    EXPECT_EQ(Read(c.body), c.hr);
    EXPECT_EQ(PartYs(m_line.Get()), std::vector<double>({9}));
    EXPECT_EQ(AwarenessOf(m_line.Get()), kovaAttrZ);
  }
}

TEST_F(PolyXmlRead, PartsReadTakeTheGeometrysSpatialReferenceAndAwareness) {
  ComPtr<IPathArray> paths = Own<IPathArray>(new KOVA::PathArray(nullptr));
  // Kept in variables because the checks below look at these two objects themselves: the line's
  // settings must reach the very paths the array held, not just copies of them.
  ComPtr<IPath> a = NewPath(1), b = NewPath(2);
  paths->Add(a.Get());
  paths->Add(b.Get());
  ASSERT_EQ(Read({{c_xml_element_HasM, VARIANT_TRUE, nullptr}, {L"PathArray", 0, paths.Get()}}), S_OK);
  // The parts read replace the old one: {1, 2}, not {9, 1, 2}.
  EXPECT_EQ(PartYs(m_line.Get()), std::vector<double>({1, 2}));
  // Awareness is only switched on: Z stays, M comes.
  EXPECT_EQ(AwarenessOf(m_line.Get()), kovaAttrZ | kovaAttrM);
  for (IPath* part : {a.Get(), b.Get()}) {
    EXPECT_EQ(AwarenessOf(part), kovaAttrZ | kovaAttrM);
    ComPtr<ISpatialReference> sr;
    part->get_SpatialReference(sr.Address());
    // Compares pointers: the parts share the line's spatial reference object, not merely an equal
    // one.
    EXPECT_EQ(sr.Get(), m_sr.Get());
  }
  ComPtr<ITopologicalOperator> topo;
  ASSERT_EQ(topo.QueryFrom(m_line.Get()), S_OK);
  // Starts as false, so a getter that wrote nothing would fail the check that a line just read is
  // known to be simple.
  VARIANT_BOOL known = VARIANT_FALSE;
  topo->get_IsKnownSimple(&known);
  EXPECT_EQ(known, VARIANT_TRUE);
}

}  // namespace
