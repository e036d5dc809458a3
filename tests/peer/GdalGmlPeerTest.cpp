// GML beside GDAL/OGR's reader and writer: our elements read by OGR_G_CreateFromGML and by the
// GML driver inside a feature collection, and OGR's own GML 2 and GML 3 read by us and written
// back. The library is reached through COM only.
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <cpl_conv.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/gml.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/srfactory.h"
#include "vexa/xml.h"

namespace {

// Each wide character is cut down to one byte, so the result is right only while the text is
// ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

using Ring = std::vector<WKSPoint>;

// Owns the handle it is given and destroys it at the end of the scope, also when an ASSERT leaves
// the test early. Handles borrowed from a parent, such as those of OGR_G_GetGeometryRef, must not
// be wrapped here, since the parent frees them.
struct OgrGeometry {
  OGRGeometryH h = nullptr;
  explicit OgrGeometry(OGRGeometryH g) : h(g) {}
  ~OgrGeometry() {
    if (h) OGR_G_DestroyGeometry(h);
  }
};

class GdalGmlPeer : public VexaClient {
 protected:
  // The base fixture is set up first; GDALOpenEx can find the GML driver only once the drivers are
  // registered.
  void SetUp() override {
    VexaClient::SetUp();
    GDALAllRegister();
  }
  ComPtr<ISpatialReference> Sr(LONG code) {
    ComPtr<ISpatialReferenceFactory3> factory = CoNew<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(factory->CreateSpatialReference(code, sr.Address()), S_OK);
    return sr;
  }
  // Builds the property set handed to WriteXML and ReadXML. Format 0 stands for GML 2 and 1 for
  // GML 3, as the rewrite in the last test maps them. The spatial reference is put in only when
  // one is given, which only the reading call does.
  ComPtr<IPropertySet> Options(LONG format, LONG srsFormat, ISpatialReference* sr = nullptr) {
    ComPtr<IPropertySet> set = CoNew<IPropertySet>(CLSID_PropertySet);
    auto put = [&](const wchar_t* name, VARIANT v) {
      BSTR key = SysAllocString(name);
      set->SetProperty(key, &v);
      SysFreeString(key);
    };
    VARIANT v;
    // One variant serves every property: put takes it by value, so the type set here holds until
    // the spatial reference changes it.
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = format;
    put(L"geometryFormat", v);
    V_I4(&v) = srsFormat;
    put(L"requestSRSFormat", v);
    V_I4(&v) = 1;
    put(L"defaultAxisOrder", v);
    if (sr) {
      V_VT(&v) = VT_UNKNOWN;
      // The variant borrows the pointer without an AddRef, so it must not go through VariantClear:
      // the release there would drop a reference that belongs to the caller.
      V_UNKNOWN(&v) = sr;
      put(L"spatialRef", v);
    }
    return set;
  }
  ComPtr<IXMLFlags> Determine() {
    ComPtr<IXMLFlags> flags = CoNew<IXMLFlags>(CLSID_XMLFlags);
    BSTR key = SysAllocString(L"determineAOFromSRSFormat");
    flags->SetFlag(key, VARIANT_TRUE);
    SysFreeString(key);
    return flags;
  }
  // Builds a geometry from a shape buffer, so the doubles go in as bits and not through text. For
  // type 8 only parts[0] is used, as a multipoint has no parts.
  ComPtr<IGeometry> Shape(REFCLSID clsid, uint32_t type, const std::vector<Ring>& parts, ISpatialReference* sr) {
    ComPtr<IKOVAShape> shape = CoNew<IKOVAShape>(clsid);
    std::vector<unsigned char> bytes;
    if (type == 8) {
      vxtest::Bytes b;
      b.U32(8);
      // Four zeros fill the place of the box, which is not worked out from the points. With the
      // type, the box and the count, three points make 4 + 32 + 4 + 48 = 88 bytes.
      for (int i = 0; i < 4; ++i) b.D(0);
      b.I32(static_cast<int32_t>(parts[0].size()));
      for (const WKSPoint& p : parts[0]) b.D(p.X), b.D(p.Y);
      bytes = b.data;
    } else {
      bytes = vxtest::BuildParts(type, parts);
    }
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    ComPtr<IGeometry> g = As<IGeometry>(shape.Get());
    g->putref_SpatialReference(sr);
    // Only polygons are simplified. Multipoints and polylines go on as imported, and the expected
    // lists rely on their points and parts keeping that order.
    if (type == 5) As<ITopologicalOperator>(g.Get())->Simplify();
    return g;
  }
  // The element writes into the writer object, and the same object is then asked for its text
  // through IXMLStream. A null string comes back as an empty one.
  std::wstring Write(REFCLSID clsid, IGeometry* g, IPropertySet* options, IXMLFlags* flags) {
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(clsid);
    element->Init(g);
    ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
    EXPECT_EQ(As<IXMLObjectElement>(element.Get())->WriteXML(writer.Get(), options, flags, nullptr, nullptr), S_OK);
    BSTR text = nullptr;
    As<IXMLStream>(writer.Get())->SaveToString(&text);
    std::wstring out = text ? text : L"";
    SysFreeString(text);
    return out;
  }
  HRESULT Read(REFCLSID clsid, const std::wstring& doc, IPropertySet* options, IXMLFlags* flags, ComPtr<IGeometry>* out) {
    // One reader object is used through two interfaces: it is loaded as a stream here and handed
    // to ReadXML as an IXMLReader below.
    ComPtr<IXMLStream> stream = CoNew<IXMLStream>(CLSID_XMLReader);
    BSTR text = SysAllocString(doc.c_str());
    HRESULT hr = stream->LoadFromString(text);
    SysFreeString(text);
    // Text that does not load ends the read here, leaving *out untouched.
    if (FAILED(hr)) return hr;
    ComPtr<IGMLGeometry> element = CoNew<IGMLGeometry>(clsid);
    hr = As<IXMLObjectElement>(element.Get())->ReadXML(As<IXMLReader>(stream.Get()).Get(), options, flags);
    // The geometry is fetched even after a failed ReadXML, and the result returned is that of
    // ReadXML, so callers must check it before they use *out.
    element->get_Geometry(out->Address());
    return hr;
  }
  // Every part's points of an OGR geometry in order (rings of polygons one after another).
  static void Collect(OGRGeometryH g, std::vector<Ring>& parts) {
    const int members = OGR_G_GetGeometryCount(g);
    // A geometry with members and no points of its own is a container, and its members are walked
    // in its place. A multipolygon of one polygon with a hole goes down two levels and adds two
    // entries, the shell and then the hole. An empty geometry adds one empty ring.
    if (members > 0 && OGR_G_GetPointCount(g) == 0) {
      for (int i = 0; i < members; ++i) Collect(OGR_G_GetGeometryRef(g, i), parts);
      return;
    }
    Ring ring;
    for (int i = 0; i < OGR_G_GetPointCount(g); ++i) ring.push_back({OGR_G_GetX(g, i), OGR_G_GetY(g, i)});
    parts.push_back(ring);
  }
  // Part counts and lengths are compared first, so the indexing below stays in range. Comparing
  // bits tells -0.0 from 0.0, which == would take as equal.
  static bool SameBits(const std::vector<Ring>& a, const std::vector<Ring>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
      if (a[k].size() != b[k].size()) return false;
      for (size_t i = 0; i < a[k].size(); ++i)
        if (std::bit_cast<uint64_t>(a[k][i].X) != std::bit_cast<uint64_t>(b[k][i].X) ||
            std::bit_cast<uint64_t>(a[k][i].Y) != std::bit_cast<uint64_t>(b[k][i].Y))
          return false;
    }
    return true;
  }
};

// This is 2^53, the bound up to which a double holds every whole number; its 16 digits must all
// survive the trip through text.
const double k53 = 9007199254740992.0;

// (a) Our GML 2 and GML 3 read by OGR: the multi type and every coordinate's bits, in order.
TEST_F(GdalGmlPeer, OurElementsReadInOgrAsTheMultiTypeWithTheSameBits) {
  ComPtr<ISpatialReference> sr = Sr(3857);
  struct Case {
    const char* name;
    REFCLSID clsid;
    uint32_t type;
    std::vector<Ring> parts;
    OGRwkbGeometryType ogrType;
    // Polygon rings are expected reversed from the same start: the clockwise shell (0,0), (0,1),
    // (1,1), (1,0) comes back as (0,0), (1,0), (1,1), (0,1). A multipoint's single part comes back
    // as one list per point, because each point is a member of its own.
    std::vector<Ring> expected;  // in document order
  } cases[] = {
      {"multipoint", CLSID_GMLMultiPoint, 8, {{{1e20, 1e-7}, {-0.0, k53}, {0.1, -2.5}}}, wkbMultiPoint,
       {{{1e20, 1e-7}}, {{-0.0, k53}}, {{0.1, -2.5}}}},
      {"polyline of two parts", CLSID_GMLPolyline, 3, {{{0, 0}, {1e20, 1e-7}}, {{-0.0, 5}, {k53, 6}, {7, 8}}},
       wkbMultiLineString, {{{0, 0}, {1e20, 1e-7}}, {{-0.0, 5}, {k53, 6}, {7, 8}}}},
      {"polygon with a hole", CLSID_GMLPolygon, 5,
       {{{0, 0}, {0, 1e7}, {1e7, 1e7}, {1e7, 0}, {0, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}}, wkbMultiPolygon,
       {{{0, 0}, {1e7, 0}, {1e7, 1e7}, {0, 1e7}, {0, 0}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}}},
      {"polygon of two exteriors", CLSID_GMLPolygon, 5,
       {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{5, 5}, {5, 6}, {6, 6}, {6, 5}, {5, 5}}}, wkbMultiPolygon,
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}}}},
  };
  for (const Case& c : cases) {
    for (LONG format : {0L, 1L}) {
      SCOPED_TRACE(testing::Message() << c.name << " format " << format);
      // The shape and the options are temporaries that live to the end of this statement, which
      // keeps the raw pointers from Get() valid throughout the call to Write.
      const std::wstring text =
          Write(c.clsid, Shape(IsEqualGUID(c.clsid, CLSID_GMLPolyline) ? CLSID_Polyline
                               : IsEqualGUID(c.clsid, CLSID_GMLPolygon) ? CLSID_Polygon : CLSID_Multipoint,
                               c.type, c.parts, sr.Get()).Get(),
                Options(format, 1).Get(), nullptr);
      OgrGeometry g(OGR_G_CreateFromGML(Narrow(text).c_str()));
      ASSERT_TRUE(g.h) << Narrow(text);
      // Flattening drops the Z and M flags, so only the base type is compared.
      EXPECT_EQ(wkbFlatten(OGR_G_GetGeometryType(g.h)), c.ogrType);
      std::vector<Ring> read;
      Collect(g.h, read);
      EXPECT_TRUE(SameBits(read, c.expected)) << Narrow(text);
    }
  }
  // An envelope: OGR reads it as the polygon of its corners.
  for (LONG format : {0L, 1L}) {
    ComPtr<IEnvelope> e = CoNew<IEnvelope>(CLSID_Envelope);
    e->PutCoords(-0.0, 1e-7, k53, 1e20);
    e->putref_SpatialReference(sr.Get());
    OgrGeometry g(OGR_G_CreateFromGML(
        Narrow(Write(CLSID_GMLEnvelope, As<IGeometry>(e.Get()).Get(), Options(format, 1).Get(), nullptr)).c_str()));
    ASSERT_TRUE(g.h);
    OGREnvelope box;
    OGR_G_GetEnvelope(g.h, &box);
    // The envelope went in with -0.0, but == does not see the sign of zero; unlike the cases
    // above, this checks values and not bits.
    EXPECT_EQ(box.MinX, 0.0);
    EXPECT_EQ(box.MinY, 1e-7);
    EXPECT_EQ(box.MaxX, k53);
    EXPECT_EQ(box.MaxY, 1e20);
  }
}

// (b) Our element inside a feature collection opened by the GML driver: the EPSG code and the
// same longitude and latitude for the URN form in authority order and for "EPSG:" in X, Y.
TEST_F(GdalGmlPeer, TheGmlDriverFindsTheCodeAndTheSameLongitudeAndLatitude) {
  ComPtr<ISpatialReference> sr = Sr(4326);
  ComPtr<IPoint> point = CoNew<IPoint>(CLSID_Point);
  // Both numbers are exact in binary, so they can be compared with ==, and they differ, so swapped
  // axes would show as 50.5 and 7.25.
  point->PutCoords(7.25, 50.5);
  point->putref_SpatialReference(sr.Get());
  struct Case {
    LONG format, srsFormat;
  } cases[] = {{1, 2}, {1, 1}, {0, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.srsFormat);
    const std::wstring element =
        Write(CLSID_GMLPoint, As<IGeometry>(point.Get()).Get(), Options(c.format, c.srsFormat).Get(), Determine().Get());
    // A new name for each case keeps the GML driver from picking up a .gfs schema file it may have
    // left beside an earlier document.
    const std::filesystem::path file = m_dir / ("points" + std::to_string(n++) + ".gml");
    {
      // The inner scope closes the stream, so the whole document is on disk before GDALOpenEx
      // reads it.
      std::ofstream out(file);
      out << "<?xml version=\"1.0\"?>\n<ogr:FeatureCollection xmlns:ogr=\"http://ogr.maptools.org/\" "
             "xmlns:gml=\"http://www.opengis.net/gml\"><gml:featureMember><ogr:points fid=\"points.0\">"
             "<ogr:geometryProperty>"
          << Narrow(element) << "</ogr:geometryProperty></ogr:points></gml:featureMember></ogr:FeatureCollection>\n";
    }
    // With this option the driver turns latitude-first coordinates round: a position written as
    // 50.5 7.25 under a URN reads as X 7.25, Y 50.5, so one pair of expectations serves every
    // case.
    const char* openOptions[] = {"INVERT_AXIS_ORDER_IF_LAT_LONG=YES", nullptr};
    // The list admits the GML driver alone, so no other driver can answer for the file.
    const char* drivers[] = {"GML", nullptr};
    GDALDatasetH ds = GDALOpenEx(file.c_str(), GDAL_OF_VECTOR, drivers, openOptions, nullptr);
    ASSERT_TRUE(ds) << Narrow(element);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    ASSERT_TRUE(layer);
    OGRFeatureH feature = OGR_L_GetNextFeature(layer);
    ASSERT_TRUE(feature);
    OGRGeometryH g = OGR_F_GetGeometryRef(feature);
    ASSERT_TRUE(g);
    OGRSpatialReferenceH srs = OGR_G_GetSpatialReference(g);
    ASSERT_TRUE(srs);
    EXPECT_STREQ(OSRGetAuthorityCode(srs, nullptr), "4326");
    EXPECT_EQ(OGR_G_GetX(g, 0), 7.25) << Narrow(element);
    EXPECT_EQ(OGR_G_GetY(g, 0), 50.5);
    // The geometry and its spatial reference belong to the feature, so every check on them comes
    // before this line. The feature in turn must go before its dataset is closed.
    OGR_F_Destroy(feature);
    GDALClose(ds);
  }
}

// (c) OGR's own GML 2 and GML 3 read by us give the same geometry, and what we write of it
// reads in OGR as it came.
TEST_F(GdalGmlPeer, OgrOutputReadsInUsAndOurRewriteReadsInOgrAsItCame) {
  ComPtr<ISpatialReference> sr = Sr(3857);
  const char* wkts[] = {"LINESTRING (0 0,1.5 2.25,123456789.125 -0.001)",
                        "MULTILINESTRING ((0 0,1 1),(5 5,6 7,8 -9))",
                        "POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,2 8,8 8,8 2,2 2))",
                        "MULTIPOLYGON (((0 0,1 0,1 1,0 1,0 0)),((5 5,6 5,6 6,5 6,5 5)))",
                        "POINT (0.1 -2.5)",
                        "MULTIPOINT ((1 2),(3 4))"};
  for (const char* wkt : wkts) {
    for (const char* format : {"FORMAT=GML2", "FORMAT=GML3"}) {
      SCOPED_TRACE(testing::Message() << wkt << " " << format);
      OGRGeometryH source = nullptr;
      // OGR_G_CreateFromWkt moves the pointer it is given past the text it has read, so it gets a
      // copy and wkt still names the case in the trace.
      char* text = const_cast<char*>(wkt);
      ASSERT_EQ(OGR_G_CreateFromWkt(&text, nullptr, &source), OGRERR_NONE);
      OgrGeometry original(source);
      char* options[] = {const_cast<char*>(format), nullptr};
      char* gml = OGR_G_ExportToGMLEx(original.h, options);
      ASSERT_TRUE(gml);
      std::string doc = gml;
      // OGR allocated the text, so CPLFree has to release it; doc already holds a copy.
      CPLFree(gml);
      // OGR leaves the prefix to its caller's document: declare it on the element.
      doc.insert(doc.find_first_of(" >"), " xmlns:gml=\"http://www.opengis.net/gml\"");
      const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(original.h));
      // Single and multi lines share one element class, and so do single and multi polygons, the
      // last branch. Points and multipoints have one each.
      REFCLSID clsid = type == wkbPoint ? CLSID_GMLPoint
                       : type == wkbMultiPoint ? CLSID_GMLMultiPoint
                       : (type == wkbLineString || type == wkbMultiLineString) ? CLSID_GMLPolyline
                                                                                 : CLSID_GMLPolygon;
      ComPtr<IGeometry> ours;
      // The source was made without a spatial reference, so its GML names none, and the options
      // supply it. The format passed is 1 for GML 2 text as well.
      ASSERT_EQ(Read(clsid, Wide(doc), Options(1, 1, sr.Get()).Get(), nullptr, &ours), S_OK) << doc;
      const std::wstring back = Write(clsid, ours.Get(), Options(std::string(format) == "FORMAT=GML3" ? 1 : 0, 1).Get(),
                                      nullptr);
      OgrGeometry again(OGR_G_CreateFromGML(Narrow(back).c_str()));
      ASSERT_TRUE(again.h) << Narrow(back);
      // We write every polyline and polygon in its multi form: a lone one is its one member.
      OGRGeometryH compared = again.h;
      // A LINESTRING comes back as a multi line with one member, and that member is compared. A
      // source that was multi already has the same type and is compared whole. The member is
      // borrowed from again, which must outlive it.
      if (wkbFlatten(OGR_G_GetGeometryType(again.h)) != type && OGR_G_GetGeometryCount(again.h) == 1)
        compared = OGR_G_GetGeometryRef(again.h, 0);
      EXPECT_TRUE(OGR_G_Equals(compared, original.h)) << doc << "\n" << Narrow(back);
    }
  }
}

}  // namespace
