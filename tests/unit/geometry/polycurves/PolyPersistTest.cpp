// The stream and byte XML forms of polylines and polygons: byte-for-byte round trips at every
// document version, the older arc records before version 2, refusals of damaged streams and
// byte arrays that leave the geometry as it was, and the spatial reference rules of both.
// Both forms wrap the shape buffer; while its import and export are not served these tests
// have nothing to check and say so.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShapeFillFixture.h"
#include "framework/ClassFactory.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "obcore/obcore.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/ErrorRecord.h"
#include "support/ServeClass.h"
#include "support/TestStreams.h"
#include "vexa/clsid.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

using KOVA::ComPtr;
using KOVA::UnknownCoordinateSystem;
using KOVA::VxXmlCreateObject;
using KOVA::VxXmlRegisterType;
using KOVA::VxXmlUnregisterType;
using KOVA::c_bstr_xml_serialize_NoSpatialReference;
using KOVA::c_bstr_xml_serialize_XMLBinary;
using KOVA::c_xml_ns_kova;
using KOVA::c_xml_type_PolygonB;
using KOVA::c_xml_type_PolylineB;
using KOVA::c_xml_type_UnknownCoordinateSystem;

using vxtest::polycurves::ArcBody;
using vxtest::polycurves::CurveRecord;
using vxtest::polycurves::Parts;
using vxtest::polycurves::ShapeFill;

namespace {

// Serves the three classes these tests create by identifier; *out is cleared first, so an unknown
// identifier answers with a null pointer. SetUp installs this function both as the registered
// class provider and as the local class source, so one line here covers both routes.
HRESULT Provider(REFCLSID clsid, REFIID iid, void** out) {
  *out = nullptr;
  if (IsEqualGUID(clsid, CLSID_Polygon)) return vxtest::ServeClass<KOVA::Polygon>(iid, out);
  if (IsEqualGUID(clsid, CLSID_Polyline)) return vxtest::ServeClass<KOVA::Polyline>(iid, out);
  if (IsEqualGUID(clsid, CLSID_UnknownCoordinateSystem)) return vxtest::ServeClass<UnknownCoordinateSystem>(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}



using Bytes = std::vector<uint8_t>;

// A negative documentVersion leaves the stream without a version set, as Load's default does. An
// empty vector goes in as null with size 0, because data() of an empty vector may be any pointer.
ComPtr<IStream> StreamOf(const Bytes& bytes, int documentVersion) {
  ComPtr<IStream> s;
  EXPECT_EQ(VxCreateMemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()), s.Address()),
            S_OK);
  if (documentVersion >= 0) ObStreamSetDocumentVersion(s.Get(), static_cast<kovaVemoraVersion>(documentVersion));
  return s;
}

Bytes Contents(IStream* s) { return vxtest::Contents(s); }

struct Sample {
  const char* name;
  bool polygon;
  ShapeFill fill;
};

// The tests also pick entries by position: [0] is the polyline with Z, M and IDs, [1] the arc, [2]
// the polygon with a hole. New samples belong at the end.
std::vector<Sample> Samples() {
  ShapeFill zm = Parts({0, 3}, {{0, 0}, {1, 0}, {2, 1}, {5, 5}, {6, 5}});
  zm.zs = {1, 2, 3, 4, 5};
  zm.ms = {0.5, -2e38, 7, 8, 9};
  zm.ids = {1, 2, 3, 4, 5};
  ShapeFill arc = Parts({0}, {{1, 0}, {0, 1}, {-1, 0}, {-1, -1}});
  arc.curves = CurveRecord(0, ArcBody(0, 0));
  arc.curveCount = 1;
  // The outer ring runs clockwise and the hole counter-clockwise, each closed by repeating its
  // first vertex: five points per ring, so the second part starts at 5.
  ShapeFill ring = Parts({0, 5}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}});
  return {{"polyline with Z, M and IDs", false, zm},
          {"polyline with an arc", false, arc},
          {"polygon with a hole", true, ring},
          {"empty polygon", true, ShapeFill{}}};
}

class PolyPersist : public ::testing::Test {
 protected:
  void SetUp() override {
    VxRegisterClassProvider(VxModuleFromAddress(reinterpret_cast<const void*>(&Provider)), Provider);
    // Stream loads create the classes they name from the library's own source.
    m_savedSource = ObGetLocalClassSource();
    // The former source is saved just before this, since TearDown must put it back: the setting
    // outlives the test and would otherwise leave Provider in force for later ones.
    ObSetLocalClassSource(&Provider);
    VxXmlRegisterType(c_xml_ns_kova, c_xml_type_PolygonB, CLSID_Polygon);
    VxXmlRegisterType(c_xml_ns_kova, c_xml_type_PolylineB, CLSID_Polyline);
    VxXmlRegisterType(c_xml_ns_kova, c_xml_type_UnknownCoordinateSystem, CLSID_UnknownCoordinateSystem);
    m_sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  }
  void TearDown() override {
    VxXmlUnregisterType(c_xml_ns_kova, c_xml_type_PolygonB);
    VxXmlUnregisterType(c_xml_ns_kova, c_xml_type_PolylineB);
    VxXmlUnregisterType(c_xml_ns_kova, c_xml_type_UnknownCoordinateSystem);
    ObSetLocalClassSource(m_savedSource);
    VxUnregisterClassProvider(VxModuleFromAddress(reinterpret_cast<const void*>(&Provider)));
  }

  // The new object is attached to g before Fill writes its shape buffer, so it already has an
  // owner. The default f gives an empty geometry.
  static ComPtr<IGeometry> Make(bool polygon, const ShapeFill& f = ShapeFill{}) {
    ComPtr<IGeometry> g;
    if (polygon) {
      auto* p = new KOVA::Polygon(nullptr);
      g.Attach(static_cast<IGeometry5*>(p));
      vxtest::polycurves::Fill(*p->ShapeKind(), f);
    } else {
      auto* p = new KOVA::Polyline(nullptr);
      g.Attach(static_cast<IGeometry5*>(p));
      vxtest::polycurves::Fill(*p->ShapeKind(), f);
    }
    return g;
  }
  // What the geometry saves into a stream of the document version; false while the shape
  // buffer is not served.
  static bool Save(IGeometry* g, int documentVersion, Bytes& out) {
    ComPtr<IPersistStream> ps;
    EXPECT_EQ(ps.QueryFrom(g), S_OK);
    ComPtr<IStream> s = StreamOf({}, documentVersion);
    const HRESULT hr = ps->Save(s.Get(), TRUE);
    // E_NOTIMPL alone is the sign to skip, and out is then left unassigned. Another failure is
    // recorded by the check below, yet the method still returns true, so it shows up as a failed
    // test rather than a skipped one.
    if (hr == E_NOTIMPL) return false;
    EXPECT_EQ(hr, S_OK);
    out = Contents(s.Get());
    return true;
  }
  static HRESULT Load(IGeometry* g, const Bytes& bytes, int documentVersion = -1) {
    ComPtr<IPersistStream> ps;
    EXPECT_EQ(ps.QueryFrom(g), S_OK);
    return ps->Load(StreamOf(bytes, documentVersion).Get());
  }
  // The first call gets the byte count, the second fills a buffer of that size. Both need the same
  // flags, since the record form they choose can change the size.
  static Bytes Shape(IGeometry* g, LONG flags) {
    ComPtr<IKOVAShape2> shape;
    EXPECT_EQ(shape.QueryFrom(g), S_OK);
    LONG n = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(flags, &n), S_OK);
    Bytes out(static_cast<size_t>(n));
    EXPECT_EQ(shape->ExportToKOVAShapeEx2(flags, &n, out.data()), S_OK);
    return out;
  }
  static ComPtr<ISpatialReference> SpatialReferenceOf(IGeometry* g) {
    ComPtr<ISpatialReference> sr;
    g->get_SpatialReference(sr.Address());
    return sr;
  }

  ComPtr<ISpatialReference> m_sr;
  ObClassSourceProc m_savedSource = nullptr;
};

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body.
// Inside the loops below it ends the whole test, not just one round.
#define SKIP_WITHOUT_SHAPE_BUFFER(ok) \
  if (!(ok)) GTEST_SKIP() << "the shape buffer's import and export are not served yet"

}  // namespace

// Each sample is saved, compared with a direct export, loaded into an empty geometry and saved
// again. Four samples, four versions and two reference states make 32 rounds.
TEST_F(PolyPersist, StreamsRoundTripByteForByteAtEveryDocumentVersion) {
  for (const Sample& sample : Samples()) {
    for (int version : {0, 1, 2, 3}) {
      for (bool withSR : {false, true}) {
        SCOPED_TRACE(std::string(sample.name) + ", document version " + std::to_string(version) +
                     (withSR ? ", with a spatial reference" : ""));
        ComPtr<IGeometry> g = Make(sample.polygon, sample.fill);
        if (withSR) g->putref_SpatialReference(m_sr.Get());
        Bytes first;
        SKIP_WITHOUT_SHAPE_BUFFER(Save(g.Get(), version, first));
        // Version 2, the buffer's byte count and the buffer in the document's record form.
        const Bytes shape = Shape(g.Get(), version < 2 ? 0 : kovaShapeExportTrueCurves);
        // The 6 is 2 bytes of version and 4 of count; at least 16 bytes follow the buffer for the
        // spatial reference or its null marker. The check is fatal because the copies below read
        // at these offsets.
        ASSERT_GE(first.size(), 6 + shape.size() + 16);
        int16_t streamVersion = 0;
        int32_t count = 0;
        // The count sits at offset 2, which is not aligned for an int32_t, so the fields are
        // copied out instead of read through a cast pointer.
        std::memcpy(&streamVersion, first.data(), 2);
        std::memcpy(&count, first.data() + 2, 4);
        EXPECT_EQ(streamVersion, 2);
        EXPECT_EQ(count, static_cast<int32_t>(shape.size()));
        EXPECT_EQ(Bytes(first.begin() + 6, first.begin() + 6 + count), shape);
        ComPtr<IGeometry> back = Make(sample.polygon);
        ASSERT_EQ(Load(back.Get(), first, version), S_OK);
        Bytes second;
        ASSERT_TRUE(Save(back.Get(), version, second));
        EXPECT_EQ(second, first);
        // Only presence is compared: the loaded reference is an object made by the load, not m_sr
        // itself.
        EXPECT_EQ(SpatialReferenceOf(back.Get()).Get() != nullptr, withSR);
        ULARGE_INTEGER bound{};
        ComPtr<IPersistStream> ps;
        ps.QueryFrom(g.Get());
        ASSERT_EQ(ps->GetSizeMax(&bound), S_OK);
        EXPECT_GE(bound.QuadPart, first.size());
      }
    }
  }
}

TEST_F(PolyPersist, DamagedStreamsLeaveTheGeometryAsItWas) {
  for (bool polygon : {false, true}) {
    // A good stream of the class, without spatial reference (its null marker is 16 bytes).
    ComPtr<IGeometry> source = Make(polygon, Samples()[polygon ? 2 : 0].fill);
    Bytes good;
    SKIP_WITHOUT_SHAPE_BUFFER(Save(source.Get(), -1, good));
    const int32_t shapeBytes = static_cast<int32_t>(good.size()) - 6 - 16;
    // This helper and withVersion patch one field in a fresh copy of good, the count at offset 2
    // or the version at offset 0, so such a case differs from a loadable stream in that field
    // alone.
    auto withCount = [&](int32_t n) {
      Bytes b = good;
      std::memcpy(b.data() + 2, &n, 4);
      return b;
    };
    auto withVersion = [&](int16_t v) {
      Bytes b = good;
      std::memcpy(b.data(), &v, 2);
      return b;
    };
    Bytes pointsLie = good;
    // At 16 bytes for an x,y pair, 0x10000000 points would need 2^32 bytes, which wraps to 0 in
    // 32-bit arithmetic. The count lies at offset 40 of the buffer, after the type (4), the box
    // (32) and the part count (4).
    const int32_t huge = 0x10000000;
    std::memcpy(pointsLie.data() + 6 + 40, &huge, 4);  // the point count
    Bytes trailing = good;
    // Four zero bytes go between the buffer and the null marker, and the count grows by the same
    // four. The frame thus agrees with the stream, and only the shape inside is shorter than its
    // frame.
    trailing.insert(trailing.begin() + 6 + shapeBytes, {0, 0, 0, 0});
    const int32_t longer = shapeBytes + 4;
    std::memcpy(trailing.data() + 2, &longer, 4);
    // The count 0x7FFFFFF0 is positive, so a sign check passes it and the length of the stream has
    // to refuse it. Cutting 5 bytes off the end leaves 11 of the marker's 16, and the one-byte
    // stream stops within the 2-byte version.
    struct Case {
      const char* name;
      Bytes bytes;
      HRESULT hr;  // S_OK: any failure
    } const cases[] = {
        {"version 3", withVersion(3), E_FAIL},
        {"negative version", withVersion(-1), E_FAIL},
        {"negative byte count", withCount(-5), STG_E_INVALIDHEADER},
        {"byte count past the stream", withCount(0x7FFFFFF0), S_OK},
        {"stream ends inside the buffer", Bytes(good.begin(), good.begin() + 6 + shapeBytes / 2), S_OK},
        {"buffer claims more points", pointsLie, S_OK},
        {"frame longer than its buffer", trailing, STG_E_INVALIDHEADER},
        {"stream ends inside the spatial reference marker", Bytes(good.begin(), good.end() - 5), S_OK},
        {"one byte", Bytes{2}, S_OK},
    };
    // For polylines the target holds the arc sample while the streams come from the Z, M one, so a
    // partly applied load would show. For polygons both hold the same rings, and the spatial
    // reference set below tells them apart.
    ComPtr<IGeometry> g = Make(polygon, polygon ? Samples()[2].fill : Samples()[1].fill);
    g->putref_SpatialReference(m_sr.Get());
    Bytes before;
    ASSERT_TRUE(Save(g.Get(), -1, before));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (polygon ? ", polygon" : ", polyline"));
      // Clears the thread's error object, so the description found after the load stems from this
      // case and not from an earlier one.
      SetErrorInfo(0, nullptr);
      const HRESULT hr = Load(g.Get(), c.bytes);
      if (c.hr != S_OK) {
        EXPECT_EQ(hr, c.hr);
      } else {
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
      }
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
      Bytes after;
      ASSERT_TRUE(Save(g.Get(), -1, after));
      EXPECT_EQ(after, before);
    }
    // A stream already at its end empties the geometry.
    EXPECT_EQ(Load(g.Get(), Bytes{}), S_FALSE);
    VARIANT_BOOL empty = VARIANT_FALSE;
    g->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
  }
}

// A one-point polyline is a geometry its import takes (and says so): saved, it loads back
// in place of what the geometry held, at every stream version.
TEST_F(PolyPersist, OnePointStreamsLoadTheirPoint) {
  ShapeFill one = Parts({0}, {{3, 4}});
  one.zs = {7};
  ComPtr<IGeometry> source = Make(false, one);
  Bytes saved;
  SKIP_WITHOUT_SHAPE_BUFFER(Save(source.Get(), -1, saved));
  int32_t count = 0;
  std::memcpy(&count, saved.data() + 2, 4);
  for (int16_t version : {1, 2}) {
    SCOPED_TRACE(version);
    // Version 1 is made from the version 2 bytes by dropping what follows the buffer, the spatial
    // reference marker, and overwriting the version field. For 2 the overwrite puts the same value
    // back.
    Bytes stream = version == 2 ? saved : Bytes(saved.begin(), saved.begin() + 6 + count);
    std::memcpy(stream.data(), &version, 2);
    // The target starts with five vertices in two parts, so a load that merely appended or did
    // nothing would fail the comparison.
    ComPtr<IGeometry> g = Make(false, Samples()[0].fill);
    ASSERT_EQ(Load(g.Get(), stream), S_OK);
    EXPECT_EQ(Shape(g.Get(), 0), Shape(source.Get(), 0));
    Bytes again;
    ASSERT_TRUE(Save(g.Get(), -1, again));
    if (version == 2) {
      EXPECT_EQ(again, saved);
    }
  }
}

TEST_F(PolyPersist, OlderStreamsKeepTheGeometrysSpatialReference) {
  ComPtr<IGeometry> source = Make(false, Samples()[0].fill);
  Bytes v2;
  SKIP_WITHOUT_SHAPE_BUFFER(Save(source.Get(), -1, v2));
  int32_t count = 0;
  std::memcpy(&count, v2.data() + 2, 4);
  for (int16_t version : {0, 1}) {
    SCOPED_TRACE(version);
    Bytes old(v2.begin(), v2.begin() + 6 + count);  // no spatial reference in these
    std::memcpy(old.data(), &version, 2);
    ComPtr<IGeometry> g = Make(false);
    // The reference is set before the load, and the check afterwards is on the pointer: the very
    // same object must remain, not an equal one.
    g->putref_SpatialReference(m_sr.Get());
    ASSERT_EQ(Load(g.Get(), old), S_OK);
    EXPECT_EQ(SpatialReferenceOf(g.Get()).Get(), m_sr.Get());
    EXPECT_EQ(Shape(g.Get(), kovaShapeExportTrueCurves), Shape(source.Get(), kovaShapeExportTrueCurves));
  }
}

TEST_F(PolyPersist, SizeMaxCountsTheSpatialReference) {
  ComPtr<IGeometry> g = Make(true);
  ComPtr<IPersistStream> ps;
  ASSERT_EQ(ps.QueryFrom(g.Get()), S_OK);
  ULARGE_INTEGER plain{}, withSR{};
  const HRESULT hr = ps->GetSizeMax(&plain);
  SKIP_WITHOUT_SHAPE_BUFFER(hr != E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  // 44 is the 4-byte type, the 32-byte box and two 4-byte counts, with no parts or points after
  // them; the total comes to 66.
  EXPECT_EQ(plain.QuadPart, 44u + 6u + 16u);  // empty polygon buffer, frame, null marker
  g->putref_SpatialReference(m_sr.Get());
  ASSERT_EQ(ps->GetSizeMax(&withSR), S_OK);
  Bytes saved;
  ASSERT_TRUE(Save(g.Get(), -1, saved));
  EXPECT_GT(withSR.QuadPart, plain.QuadPart);
  EXPECT_GE(withSR.QuadPart, saved.size());
  EXPECT_EQ(ps->GetSizeMax(nullptr), E_POINTER);
}

// ---- XML ------------------------------------------------------------------------------------

namespace {

class PolyXml : public PolyPersist {
 protected:
  // The base SetUp runs first, so classes and XML types are registered before the serializer
  // exists; TearDown goes the opposite way and drops the serializer before they are withdrawn.
  void SetUp() override {
    PolyPersist::SetUp();
    ASSERT_EQ(VxXmlCreateObject(CLSID_XMLSerializer, IID_IXMLSerializer, m_serializer.VoidAddress()), S_OK);
  }
  void TearDown() override {
    m_serializer.Reset();
    PolyPersist::TearDown();
  }
  HRESULT Write(IUnknown* object, bool binary, bool noSR, std::wstring& text) {
    ComPtr<IPropertySet> props;
    EXPECT_EQ(VxXmlCreateObject(CLSID_PropertySet, IID_IPropertySet, props.VoidAddress()), S_OK);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = binary ? VARIANT_TRUE : VARIANT_FALSE;
    props->SetProperty(c_bstr_xml_serialize_XMLBinary, &v);
    V_BOOL(&v) = noSR ? VARIANT_TRUE : VARIANT_FALSE;
    props->SetProperty(c_bstr_xml_serialize_NoSpatialReference, &v);
    BSTR name = SysAllocString(L"Geometry"), ns = SysAllocString(L""), document = nullptr;
    const HRESULT hr = m_serializer->WriteDocument(props.Get(), name, ns, object, &document);
    // A null document gives an empty text, and SysFreeString below accepts null as well. The
    // HRESULT goes back unchecked, so callers can tell E_NOTIMPL from other failures.
    text = document ? document : L"";
    SysFreeString(name);
    SysFreeString(ns);
    SysFreeString(document);
    return hr;
  }
  HRESULT Read(const std::wstring& text, IUnknown** object) {
    BSTR document = SysAllocString(text.c_str());
    const HRESULT hr = m_serializer->ReadDocument(document, nullptr, object);
    SysFreeString(document);
    return hr;
  }

  ComPtr<IXMLSerializer> m_serializer;
};

}  // namespace

TEST_F(PolyXml, ByteFormRoundTripsAndKeepsShapeMode) {
  for (const Sample& sample : Samples()) {
    for (bool noSR : {false, true}) {
      SCOPED_TRACE(std::string(sample.name) + (noSR ? ", NoSpatialReference" : ""));
      ComPtr<IGeometry> g = Make(sample.polygon, sample.fill);
      // The reference is set in both rounds, so its absence from the text has to come from the
      // NoSpatialReference property.
      g->putref_SpatialReference(m_sr.Get());
      std::wstring text;
      const HRESULT hr = Write(g.Get(), true, noSR, text);
      SKIP_WITHOUT_SHAPE_BUFFER(hr != E_NOTIMPL);
      ASSERT_EQ(hr, S_OK);
      EXPECT_NE(text.find(sample.polygon ? L"PolygonB" : L"PolylineB"), std::wstring::npos);
      EXPECT_EQ(text.find(L"<SpatialReference") != std::wstring::npos, !noSR);
      VARIANT_BOOL slow = VARIANT_TRUE;
      ComPtr<IVRXShape> mode;
      ASSERT_EQ(mode.QueryFrom(g.Get()), S_OK);
      EXPECT_EQ(mode->DbgIsSlowMode(&slow), S_FALSE);  // still in shape mode
      ComPtr<IUnknown> object;
      ASSERT_EQ(Read(text, object.Address()), S_OK);
      ComPtr<IGeometry> back;
      ASSERT_EQ(back.QueryFrom(object.Get()), S_OK);
      EXPECT_EQ(Shape(back.Get(), 0), Shape(g.Get(), 0));
      EXPECT_EQ(SpatialReferenceOf(back.Get()).Get() != nullptr, !noSR);
      std::wstring again;
      ASSERT_EQ(Write(back.Get(), true, noSR, again), S_OK);
      EXPECT_EQ(again, text);
    }
  }
}

// The element form is written from part arrays made by class identifier, which this binary
// does not serve (the client tests round-trip it): the writer passes that failure on.
TEST_F(PolyXml, ElementFormIsWrittenThroughThePartArrayClass) {
  ComPtr<IGeometry> g = Make(true, Samples()[2].fill);
  g->putref_SpatialReference(m_sr.Get());
  std::wstring text;
  SetErrorInfo(0, nullptr);
  const HRESULT hr = Write(g.Get(), false, false, text);
  EXPECT_TRUE(FAILED(hr));
  // E_NOTIMPL is how an unserved shape buffer answers elsewhere in these tests, so excluding it
  // shows that the failure comes from another step.
  EXPECT_NE(hr, E_NOTIMPL);
}

TEST_F(PolyXml, CutByteArraysAreRefused) {
  ComPtr<IGeometry> g = Make(false, Samples()[0].fill);
  std::wstring text;
  const HRESULT hr = Write(g.Get(), true, true, text);
  SKIP_WITHOUT_SHAPE_BUFFER(hr != E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  const Bytes shape = Shape(g.Get(), 0);
  // The document with its Bytes element cut to a few base64 quads: a buffer that ends early.
  const size_t open = text.find(L"<Bytes"), start = text.find(L'>', open) + 1, end = text.find(L"</Bytes>");
  ASSERT_NE(end, std::wstring::npos);
  // Four base64 characters hold three bytes, so 0, 8 and 64 characters leave 0, 6 and 48 bytes.
  // Multiples of four keep the quads whole, so what is tested is the short buffer, not broken
  // base64.
  for (size_t keep : {size_t{0}, size_t{8}, size_t{64}}) {
    SCOPED_TRACE(keep);
    if (start + keep >= end) continue;
    std::wstring cut = text.substr(0, start + keep) + text.substr(end);
    ComPtr<IUnknown> object;
    EXPECT_TRUE(FAILED(Read(cut, object.Address())));
  }
  ComPtr<IXMLSerialize> xs;
  ASSERT_EQ(xs.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(xs->Deserialize(nullptr), E_POINTER);
  EXPECT_EQ(xs->Serialize(nullptr), E_POINTER);
  EXPECT_EQ(Shape(g.Get(), 0), shape);
}
