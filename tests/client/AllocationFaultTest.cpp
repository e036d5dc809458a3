// Fault injection along the main paths a client takes through the spatial-reference components,
// the XML classes and the typed arrays: the k-th allocation fails, for every k until the path no
// longer meets one, from the C++ heap or the platform's heaps. Each call then fails with an error
// record, or succeeds without leaving one, and a failed call leaves its object as it was. No
// object outlives the test (the library can unload); under LSan nothing leaks.
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "FailingAllocator.h"
#include "PolycurveClient.h"
#include "support/PolyShapeBytes.h"
#include "vexa/arrays.h"
#include "vexa/coordsys.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/xml.h"

namespace {

class AllocationFault : public VexaClient {
 protected:
  void TearDown() override {
    EXPECT_EQ(canUnloadNow(), S_OK) << "an object outlived the test";
    VexaClient::TearDown();
  }

  struct Case {
    const char* name;
    std::function<ComPtr<IUnknown>()> make;           // the target, made outside the window
    std::function<std::wstring(IUnknown*)> state;     // what a failed call must leave alone
    std::function<HRESULT(IUnknown*)> op;             // the call under test
  };

  static void EveryAllocationFails(const Case& c) {
    vxtest::EveryAllocationFails(
        c.name, c.make, [&c](const ComPtr<IUnknown>& t) { return c.state(t.Get()); },
        [&c](const ComPtr<IUnknown>& t) { return c.op(t.Get()); }, [] { return TakeErrorText(); });
  }

  static std::wstring Bstr(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : L"<null>";
    SysFreeString(text);
    return out;
  }

  // A component's extended text and strings.
  static std::wstring ComponentState(IUnknown* object) {
    ComPtr<IKOVASpatialReferenceGEN2> text;
    ComPtr<ISpatialReferenceInfo> info;
    if (FAILED(object->QueryInterface(IID_IKOVASpatialReferenceGEN2, text.VoidAddress())) ||
        FAILED(object->QueryInterface(IID_ISpatialReferenceInfo, info.VoidAddress())))
      return L"<no component>";
    BSTR extended = nullptr, alias = nullptr, abbreviation = nullptr, remarks = nullptr;
    LONG bytes = 0;
    text->ExportToKOVASpatialReference2(&extended, &bytes);
    info->get_Alias(&alias);
    info->get_Abbreviation(&abbreviation);
    info->get_Remarks(&remarks);
    return Bstr(extended) + L"|" + Bstr(alias) + L"|" + Bstr(abbreviation) + L"|" + Bstr(remarks);
  }

  // An unknown coordinate system's grid and tolerance.
  static std::wstring GridState(IUnknown* object) {
    ComPtr<ISpatialReference> sr;
    ComPtr<ISpatialReferenceTolerance> tolerance;
    if (FAILED(object->QueryInterface(IID_ISpatialReference, sr.VoidAddress())) ||
        FAILED(object->QueryInterface(IID_ISpatialReferenceTolerance, tolerance.VoidAddress())))
      return L"<no grid>";
    double x = 0, y = 0, units = 0, xy = 0, zOrigin = 0, zUnits = 0;
    sr->GetFalseOriginAndUnits(&x, &y, &units);
    sr->GetZFalseOriginAndUnits(&zOrigin, &zUnits);
    tolerance->get_XYTolerance(&xy);
    std::wostringstream s;
    s << x << L' ' << y << L' ' << units << L' ' << zOrigin << L' ' << zUnits << L' ' << xy;
    return s.str();
  }

  static std::wstring PointState(IPoint* p) {
    std::wostringstream s;
    VARIANT_BOOL empty = VARIANT_FALSE;
    p->get_IsEmpty(&empty);
    double x = 0, y = 0;
    if (!empty) p->QueryCoords(&x, &y);
    s << int(empty) << L' ' << x << L' ' << y;
    return s.str();
  }

  static std::wstring ArrayState(IUnknown* object) {
    ComPtr<IPointArray> array;
    if (FAILED(object->QueryInterface(IID_IPointArray, array.VoidAddress()))) return L"<no array>";
    LONG n = 0;
    array->get_Count(&n);
    std::wstring s = std::to_wstring(n) + L":";
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IPoint> p;
      array->get_Element(i, p.Address());
      s += L" " + (p ? PointState(p.Get()) : L"<null>");
    }
    return s;
  }

  static std::wstring NoState(IUnknown*) { return L""; }

  template <class I>
  static ComPtr<IUnknown> AsUnknown(const ComPtr<I>& object) {
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(object.As(IID_IUnknown, &unknown), S_OK);
    return unknown;
  }

  ComPtr<IUnknown> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return AsUnknown(p);
  }

  ComPtr<IUnknown> NewPointArray(int n) {
    ComPtr<IPointArray> array = New<IPointArray>(CLSID_PointArray);
    for (int i = 0; i < n; ++i) {
      ComPtr<IUnknown> p = NewPoint(i, -i);
      ComPtr<IPoint> point;
      p->QueryInterface(IID_IPoint, point.VoidAddress());
      EXPECT_EQ(array->Add(point.Get()), S_OK);
    }
    return AsUnknown(array);
  }

  ComPtr<IUnknown> NewComponent(REFCLSID clsid, const wchar_t* text) {
    ComPtr<IKOVASpatialReference> component = New<IKOVASpatialReference>(clsid);
    BSTR b = SysAllocString(text);
    LONG read = 0;
    EXPECT_EQ(component->ImportFromKOVASpatialReference(b, &read), S_OK);
    SysFreeString(b);
    return AsUnknown(component);
  }

  // The object's stream form in a stream made outside the window.
  static ComPtr<IStream> Saved(IUnknown* object) {
    ComPtr<IStream> stream = EmptyStream();
    EXPECT_EQ(SaveTo(stream.Get(), object), S_OK);
    return stream;
  }

  static ComPtr<IStream> EmptyStream() {
    ComPtr<IStream> stream;
    EXPECT_EQ(VxCreateMemoryStream(nullptr, 0, stream.Address()), S_OK);
    return stream;
  }

  static HRESULT SaveTo(IStream* stream, IUnknown* object) {
    ComPtr<IPersistStream> persist;
    object->QueryInterface(IID_IPersistStream, persist.VoidAddress());
    return persist->Save(stream, FALSE);
  }

  static HRESULT LoadFrom(IStream* stream, IUnknown* object) {
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IPersistStream> persist;
    object->QueryInterface(IID_IPersistStream, persist.VoidAddress());
    return persist->Load(stream);
  }

  // The document the serializer writes for an object, made outside the window.
  std::wstring Document(IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Object"), document = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, nullptr, object, &document), S_OK);
    SysFreeString(name);
    return Bstr(document);
  }
};

TEST_F(AllocationFault, ComponentsCreatedDefinedPersistedAndLoaded) {
  const wchar_t* c_datum =
      L"DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563],AUTHORITY[\"EPSG\",6326]]";
  ComPtr<IClassFactory> unitFactory = Factory(CLSID_LinearUnit);
  ComPtr<IUnknown> savedDatum = NewComponent(CLSID_Datum, c_datum);
  ComPtr<IStream> datumStream = Saved(savedDatum.Get());
  auto foot = [this] { return NewComponent(CLSID_LinearUnit, L"UNIT[\"Foot\",0.3048]"); };
  auto grid = [this] {
    ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    EXPECT_EQ(sr->SetFalseOriginAndUnits(-1000, -2000, 100), S_OK);
    EXPECT_EQ(sr->SetZFalseOriginAndUnits(-50, 1000), S_OK);
    return AsUnknown(sr);
  };
  ComPtr<IStream> gridStream;
  {
    ComPtr<IUnknown> saved = grid();
    ComPtr<ISpatialReference> sr;
    saved->QueryInterface(IID_ISpatialReference, sr.VoidAddress());
    sr->SetFalseOriginAndUnits(0, 0, 10000);
    gridStream = Saved(saved.Get());
  }
  auto meterDatum = [this] {
    return NewComponent(CLSID_Datum, L"DATUM[\"D_Sphere\",SPHEROID[\"Sphere\",6371000.0,0.0]]");
  };
  // Inputs and output streams are made outside the window: only the call under test allocates.
  BSTR name = SysAllocString(L"Pace"), alias = SysAllocString(L"step"), remarks = SysAllocString(L"two feet");
  BSTR datumText = SysAllocString(c_datum);
  ComPtr<IStream> out;
  auto sphereWithStream = [&] {
    out = EmptyStream();
    return meterDatum();
  };
  const Case cases[] = {
      {"create a unit", [] { return ComPtr<IUnknown>(); }, NoState,
       [&](IUnknown*) {
         ComPtr<ILinearUnit> unit;
         return unitFactory->CreateInstance(nullptr, IID_ILinearUnit, unit.VoidAddress());
       }},
      {"define a unit", foot, ComponentState,
       [&](IUnknown* u) {
         ComPtr<ILinearUnitEdit> edit;
         u->QueryInterface(IID_ILinearUnitEdit, edit.VoidAddress());
         double factor = 0.75;
         return edit->DefineEx(name, alias, nullptr, remarks, &factor);
       }},
      {"define a datum by text", meterDatum, ComponentState,
       [&](IUnknown* d) {
         ComPtr<IKOVASpatialReference> text;
         d->QueryInterface(IID_IKOVASpatialReference, text.VoidAddress());
         LONG read = 0;
         return text->ImportFromKOVASpatialReference(datumText, &read);
       }},
      {"save a datum", sphereWithStream, ComponentState, [&](IUnknown* d) { return SaveTo(out.Get(), d); }},
      {"load a datum", meterDatum, ComponentState,
       [&datumStream](IUnknown* d) { return LoadFrom(datumStream.Get(), d); }},
      {"set the grid of an unknown coordinate system", grid, GridState,
       [](IUnknown* g) {
         ComPtr<ISpatialReference> sr;
         g->QueryInterface(IID_ISpatialReference, sr.VoidAddress());
         return sr->SetFalseOriginAndUnits(5, 6, 1000);
       }},
      {"load an unknown coordinate system", grid, GridState,
       [&gridStream](IUnknown* g) { return LoadFrom(gridStream.Get(), g); }},
  };
  for (const Case& c : cases) EveryAllocationFails(c);
  for (BSTR b : {name, alias, remarks, datumText}) SysFreeString(b);
}

TEST_F(AllocationFault, PointTypedArrayAndUnitThroughTheXmlClasses) {
  ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
  ComPtr<IUnknown> point = NewPoint(1.5, -2.25);
  ComPtr<IUnknown> array = NewPointArray(3);
  auto foot = [this] { return NewComponent(CLSID_LinearUnit, L"UNIT[\"Foot\",0.3048,AUTHORITY[\"EPSG\",9002]]"); };
  ComPtr<IUnknown> unit = foot();
  const std::wstring pointDocument = Document(point.Get());
  const std::wstring arrayDocument = Document(array.Get());
  const std::wstring unitDocument = Document(unit.Get());
  BSTR name = SysAllocString(L"Object");
  BSTR pointText = SysAllocString(pointDocument.c_str()), arrayText = SysAllocString(arrayDocument.c_str());
  BSTR unitText = SysAllocString(unitDocument.c_str());
  auto write = [&](IUnknown* object) {
    BSTR document = nullptr;
    HRESULT hr = serializer->WriteDocument(nullptr, name, nullptr, object, &document);
    SysFreeString(document);
    return hr;
  };
  auto read = [&](BSTR document) {
    ComPtr<IUnknown> object;
    return serializer->ReadDocument(document, nullptr, object.Address());
  };
  auto pointState = [](IUnknown* p) {
    ComPtr<IPoint> point;
    p->QueryInterface(IID_IPoint, point.VoidAddress());
    return PointState(point.Get());
  };
  const Case cases[] = {
      {"serialize a point", [&] { return NewPoint(1.5, -2.25); }, pointState, write},
      {"deserialize a point", [] { return ComPtr<IUnknown>(); }, NoState,
       [&](IUnknown*) { return read(pointText); }},
      {"serialize a point array", [&] { return NewPointArray(3); }, ArrayState, write},
      {"deserialize a point array", [] { return ComPtr<IUnknown>(); }, NoState,
       [&](IUnknown*) { return read(arrayText); }},
      {"serialize a unit", foot, ComponentState, write},
      {"deserialize a unit", [] { return ComPtr<IUnknown>(); }, NoState,
       [&](IUnknown*) { return read(unitText); }},
  };
  for (const Case& c : cases) EveryAllocationFails(c);
  for (BSTR b : {name, pointText, arrayText, unitText}) SysFreeString(b);
}

TEST_F(AllocationFault, TypedArrayAddedPersistedAndLoaded) {
  ComPtr<IUnknown> extra = NewPoint(7, 8);
  ComPtr<IPoint> extraPoint;
  extra->QueryInterface(IID_IPoint, extraPoint.VoidAddress());
  ComPtr<IUnknown> source = NewPointArray(3);
  ComPtr<IStream> stream = Saved(source.Get());
  // 16 points fill the first block of the array: one more makes it grow.
  auto full = [this] { return NewPointArray(16); };
  ComPtr<IStream> out;
  auto fullWithStream = [&] {
    out = EmptyStream();
    return full();
  };
  const Case cases[] = {
      {"add", full, ArrayState,
       [&extraPoint](IUnknown* a) {
         ComPtr<IPointArray> array;
         a->QueryInterface(IID_IPointArray, array.VoidAddress());
         return array->Add(extraPoint.Get());
       }},
      {"insert", full, ArrayState,
       [&extraPoint](IUnknown* a) {
         ComPtr<IPointArray> array;
         a->QueryInterface(IID_IPointArray, array.VoidAddress());
         return array->Insert(0, extraPoint.Get());
       }},
      {"save", fullWithStream, ArrayState, [&](IUnknown* a) { return SaveTo(out.Get(), a); }},
      {"load", full, ArrayState, [&stream](IUnknown* a) { return LoadFrom(stream.Get(), a); }},
  };
  for (const Case& c : cases) EveryAllocationFails(c);
}

// A copy of a polygon in edit mode clones its rings: one that meets a failing allocation
// fails with its record, never hands out a copy with an empty ring.
TEST_F(AllocationFault, PolygonRingsClonedWholeOrNotAtAll) {
  auto polygon = [this] {
    ComPtr<IPointCollection4> points = New<IPointCollection4>(CLSID_Polygon);
    WKSPoint ring[] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
    EXPECT_EQ(points->AddWKSPoints(5, ring), S_OK);
    return AsUnknown(points);
  };
  auto clone = [](IUnknown* object, bool ring) {
    ComPtr<IClone> source;
    if (ring) {
      ComPtr<IGeometryCollection> parts;
      ComPtr<IGeometry> part;
      object->QueryInterface(IID_IGeometryCollection, parts.VoidAddress());
      parts->get_Geometry(0, part.Address());
      part->QueryInterface(IID_IClone, source.VoidAddress());
    } else {
      object->QueryInterface(IID_IClone, source.VoidAddress());
    }
    ComPtr<IClone> copy;
    HRESULT hr = source->Clone(copy.Address());
    if (FAILED(hr)) return hr;
    // What is handed out is the whole copy.
    VARIANT_BOOL equal = VARIANT_FALSE;
    return source->IsEqual(copy.Get(), &equal) == S_OK && equal ? S_OK : E_UNEXPECTED;
  };
  const Case cases[] = {
      {"ring", polygon, NoState, [&clone](IUnknown* g) { return clone(g, true); }},
      {"polygon", polygon, NoState, [&clone](IUnknown* g) { return clone(g, false); }},
  };
  for (const Case& c : cases) EveryAllocationFails(c);
}

// A polyline switched from its shape buffer holds records, not segment objects: handing a
// segment out makes its object. A get_Segment that meets a failing allocation answers
// E_OUTOFMEMORY with its record and no segment, the polyline as it was; once it succeeds, a
// second request gives the same object. A point along the polyline is measured on the records
// and asked of a line made for the query alone: nothing the polyline keeps is allocated.
TEST_F(AllocationFault, SegmentOfASwitchedPolylineHandedOutOrNothingChanges) {
  auto switched = [this] {
    ComPtr<IPointCollection4> points = New<IPointCollection4>(CLSID_Polyline);
    std::vector<WKSPoint> line;
    for (int i = 0; i < 60; ++i) line.push_back({static_cast<double>(i), static_cast<double>(i % 3)});
    EXPECT_EQ(points->SetWKSPoints(60, line.data()), S_OK);
    ComPtr<IPolycurve> edit;
    EXPECT_EQ(points.As(IID_IPolycurve, &edit), S_OK);  // the switch to the edit representation
    return AsUnknown(points);
  };
  auto state = [](IUnknown* object) {
    ComPtr<IKOVAShape2> shape;
    ComPtr<IVRXShape> mode;
    if (FAILED(object->QueryInterface(IID_IKOVAShape2, shape.VoidAddress())) ||
        FAILED(object->QueryInterface(IID_IVRXShape, mode.VoidAddress())))
      return std::wstring(L"<no geometry>");
    VARIANT_BOOL edit = VARIANT_FALSE;
    mode->DbgIsSlowMode(&edit);
    LONG size = 0;
    shape->get_KOVAShapeSizeEx2(0, &size);
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    if (FAILED(shape->ExportToKOVAShapeEx2(0, &size, buffer.data()))) return std::wstring(L"<no shape>");
    return std::to_wstring(edit) + L" " + std::wstring(buffer.begin(), buffer.end());
  };
  auto segment = [](IUnknown* object, bool ofPart) -> HRESULT {
    ComPtr<ISegmentCollection> segments;
    if (ofPart) {
      ComPtr<IGeometryCollection> parts;
      ComPtr<IGeometry> part;
      object->QueryInterface(IID_IGeometryCollection, parts.VoidAddress());
      HRESULT hr = parts->get_Geometry(0, part.Address());
      if (FAILED(hr)) return hr;
      part->QueryInterface(IID_ISegmentCollection, segments.VoidAddress());
    } else {
      object->QueryInterface(IID_ISegmentCollection, segments.VoidAddress());
    }
    ISegment* first = reinterpret_cast<ISegment*>(1);
    HRESULT hr = segments->get_Segment(7, &first);
    if (FAILED(hr)) return first ? E_UNEXPECTED : hr;  // no segment with a failure
    ComPtr<ISegment> held, again;
    held.Attach(first);
    if (FAILED(hr = segments->get_Segment(7, again.Address()))) return hr;
    return again.Get() == held.Get() ? S_OK : E_UNEXPECTED;
  };
  ComPtr<IPoint> along = New<IPoint>(CLSID_Point);
  auto pointAlong = [&along](IUnknown* object) -> HRESULT {
    ComPtr<ICurve> curve;
    object->QueryInterface(IID_ICurve, curve.VoidAddress());
    return curve->QueryPoint(kovaNoExtension, 30.5, VARIANT_FALSE, along.Get());
  };
  const Case cases[] = {
      {"the polyline's segment", switched, state, [&segment](IUnknown* g) { return segment(g, false); }},
      {"the part's segment", switched, state, [&segment](IUnknown* g) { return segment(g, true); }},
  };
  for (const Case& c : cases) EveryAllocationFails(c);
  auto target = switched();
  const std::wstring before = state(target.Get());
  {
    vxtest::FailAllocation fail(0);
    EXPECT_EQ(pointAlong(target.Get()), S_OK);
    EXPECT_FALSE(vxtest::FailAllocation::Happened());
  }
  double x = 0, y = 0;
  along->QueryCoords(&x, &y);
  double rest = 30.5, expected = -1;  // the zigzag's lines, one after another
  for (int i = 0; expected < 0; ++i) {
    const double length = std::hypot(1.0, ((i + 1) % 3) - (i % 3));
    if (rest <= length) expected = i + rest / length;
    rest -= length;
  }
  EXPECT_NEAR(x, expected, 1e-9);
  EXPECT_EQ(state(target.Get()), before);
}

// A line keeps its rarely asked interfaces in a block that the first query for one of them
// makes. Without memory for it that query answers E_OUTOFMEMORY, hands out nothing and takes no
// reference, and the next query makes the block; a line the factory makes as one of them goes
// again, with the record every failed creation has.
TEST_F(AllocationFault, LineTearOffsMadeOnQueryOrNotAtAll) {
  ComPtr<IClassFactory> factory = Factory(CLSID_Line);
  ASSERT_TRUE(factory);
  for (const IID* iid : {&IID_ISegmentZ, &IID_ICurve3D, &IID_IKOVASegment2, &IID_IClassID}) {
    SCOPED_TRACE(GuidText(*iid).c_str());
    ComPtr<IUnknown> line;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, line.VoidAddress()), S_OK);
    void* face = reinterpret_cast<void*>(1);
    HRESULT hr;
    {
      vxtest::FailAllocation fail(0);
      hr = line->QueryInterface(*iid, &face);
      EXPECT_TRUE(vxtest::FailAllocation::Happened());
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(face, nullptr);
    line->AddRef();
    EXPECT_EQ(line->Release(), 1u) << "the failed query kept a reference";

    IUnknown* made = nullptr;
    IUnknown* again = nullptr;
    ASSERT_EQ(line->QueryInterface(*iid, reinterpret_cast<void**>(&made)), S_OK);
    ASSERT_EQ(line->QueryInterface(*iid, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(made, again);
    made->Release();
    again->Release();
  }
  const Case made = {"line made as a tear-off", [] { return ComPtr<IUnknown>(); }, NoState,
                     [&factory](IUnknown*) {
                       ComPtr<ISegmentZ> z;
                       return factory->CreateInstance(nullptr, IID_ISegmentZ, z.VoidAddress());
                     }};
  EveryAllocationFails(made);
}

// Coordinate systems attach the thread's spatial-reference environment, which keeps the
// library loaded until the thread ends: the unload check does not apply.
class AllocationFaultWithSystems : public AllocationFault {
 protected:
  void TearDown() override { VexaClient::TearDown(); }
};

// A projection that meets a failing allocation fails and leaves the geometry as it was: its
// shape form (stored box included), its mode and its spatial reference.
TEST_F(AllocationFaultWithSystems, PolycurvesProjectedOrLeftAsTheyWere) {
  ComPtr<ISpatialReference> wgs, utm;
  ASSERT_EQ(NewComponent(CLSID_GeographicCoordinateSystem,
                         L"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
                         L"298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]")
                .As(IID_ISpatialReference, &wgs),
            S_OK);
  ASSERT_EQ(NewComponent(CLSID_ProjectedCoordinateSystem,
                         L"PROJCS[\"UTM_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
                         L"6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]],"
                         L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
                         L"PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],"
                         L"PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],"
                         L"UNIT[\"Meter\",1.0]]")
                .As(IID_ISpatialReference, &utm),
            S_OK);
  auto make = [&](CLSID clsid, bool edit) -> std::function<ComPtr<IUnknown>()> {
    return [this, &wgs, clsid, edit] {
      ComPtr<IPointCollection4> points = New<IPointCollection4>(clsid);
      WKSPoint line[] = {{13, 50}, {15, 52}, {16, 50}, {13, 50}};
      EXPECT_EQ(edit ? points->AddWKSPoints(4, line) : points->SetWKSPoints(4, line), S_OK);
      ComPtr<IGeometry> g;
      EXPECT_EQ(points.As(IID_IGeometry, &g), S_OK);
      g->putref_SpatialReference(wgs.Get());
      return AsUnknown(points);
    };
  };
  auto state = [&wgs](IUnknown* object) {
    ComPtr<IKOVAShape2> shape;
    ComPtr<IGeometry> g;
    ComPtr<IVRXShape> mode;
    if (FAILED(object->QueryInterface(IID_IKOVAShape2, shape.VoidAddress())) ||
        FAILED(object->QueryInterface(IID_IGeometry, g.VoidAddress())) ||
        FAILED(object->QueryInterface(IID_IVRXShape, mode.VoidAddress())))
      return std::wstring(L"<no geometry>");
    VARIANT_BOOL edit = VARIANT_FALSE;
    mode->DbgIsSlowMode(&edit);
    ComPtr<ISpatialReference> sr;
    g->get_SpatialReference(sr.Address());
    LONG size = 0;
    shape->get_KOVAShapeSizeEx2(0, &size);
    std::wstring bytes(static_cast<size_t>(size), L'\0');
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    if (FAILED(shape->ExportToKOVAShapeEx2(0, &size, buffer.data()))) return std::wstring(L"<no shape>");
    for (size_t i = 0; i < buffer.size(); ++i) bytes[i] = buffer[i];
    return std::to_wstring(edit) + (sr.Get() == wgs.Get() ? L" wgs " : L" other ") + bytes;
  };
  auto project = [&utm](IUnknown* object) {
    ComPtr<IGeometry> g;
    object->QueryInterface(IID_IGeometry, g.VoidAddress());
    return g->Project(utm.Get());
  };
  const Case cases[] = {
      {"polyline, shape mode", make(CLSID_Polyline, false), state, project},
      {"polyline, edit mode", make(CLSID_Polyline, true), state, project},
      {"polygon, shape mode", make(CLSID_Polygon, false), state, project},
      {"polygon, edit mode", make(CLSID_Polygon, true), state, project},
  };
  for (const Case& c : cases) EveryAllocationFails(c);
}

// An interface of the parts, asked of a polygon read from a buffer, switches it to them: a
// switch that meets a failing allocation answers that failure on the request, with its record,
// and leaves the polygon in shape mode as it was. It never answers that the class lacks the
// interface.
TEST_F(AllocationFault, PolygonSwitchedToItsPartsByAnInterfaceRequest) {
  vxtest::Form f;
  f.type = 51 | vxtest::kCurves;
  f.box[2] = f.box[3] = 10;
  f.parts = {0};
  f.xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  f.curves = true;
  const double upperHalf[5] = {5, 10, 0, 5, 0.5};
  vxtest::AddEllipticArc(f, 1, upperHalf, 0x1000);
  vxtest::AddBezier(f, 2, 12, 8, 12, 2);
  const std::vector<unsigned char> bytes = vxtest::Build(f);
  auto polygon = [&] {
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(CLSID_Polygon);
    std::vector<unsigned char> copy = bytes;
    LONG size = static_cast<LONG>(copy.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(0, &size, copy.data()), S_OK);
    return AsUnknown(s);
  };
  auto state = [](IUnknown* g) {
    ComPtr<IKOVAShape2> s;
    g->QueryInterface(IID_IKOVAShape2, s.VoidAddress());
    LONG size = 0;
    s->get_KOVAShapeSizeEx2(0x400, &size);
    std::vector<BYTE> out(static_cast<size_t>(size));
    s->ExportToKOVAShapeEx2(0x400, &size, out.data());
    std::wostringstream text;
    text << (PolycurveInShapeMode(g) ? L"shape" : L"edit");
    for (BYTE b : out) text << L' ' << int(b);
    return text.str();
  };
  auto ask = [](REFIID iid) {
    return [&iid](IUnknown* g) {
      ComPtr<IUnknown> face;
      const HRESULT hr = g->QueryInterface(iid, face.VoidAddress());
      EXPECT_EQ(SUCCEEDED(hr), static_cast<bool>(face));
      EXPECT_NE(hr, E_NOINTERFACE) << "the class has the interface";
      return hr;
    };
  };
  const Case cases[] = {
      {"area", polygon, state, ask(IID_IArea)},
      {"curve", polygon, state, ask(IID_ICurve)},
      {"polycurve", polygon, state, ask(IID_IPolycurve)},
  };
  for (const Case& c : cases) EveryAllocationFails(c);
}

// A redimension that meets a failing allocation either takes effect or leaves every element as
// it was: a shrink must not release the dropped cells and then report a failure with the old
// bounds, whose cells it emptied.
TEST_F(AllocationFault, SafeArrayRedimTakesEffectOrKeepsEveryElement) {
  struct Case {
    const char* name;
    VARTYPE vt;
    ULONG to;
  } const cases[] = {
      {"texts shrunk", VT_BSTR, 1},     {"variants shrunk", VT_VARIANT, 1}, {"texts emptied", VT_BSTR, 0},
      {"texts grown", VT_BSTR, 40},     {"variants grown", VT_VARIANT, 40},
  };
  constexpr ULONG kFrom = 3;
  // The texts of the array's first n cells, "-" for an empty one.
  auto texts = [](SAFEARRAY* a, ULONG n) {
    std::wstring out;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(a, &data))) return std::wstring(L"<locked>");
    for (ULONG i = 0; i < n; ++i) {
      BSTR b = a->fFeatures & FADF_VARIANT ? (V_VT(static_cast<VARIANT*>(data) + i) == VT_BSTR
                                                   ? V_BSTR(static_cast<VARIANT*>(data) + i)
                                                   : nullptr)
                                             : static_cast<BSTR*>(data)[i];
      out += (b ? std::wstring(b, SysStringLen(b)) : L"-") + L"|";
    }
    SafeArrayUnaccessData(a);
    return out;
  };
  for (const Case& c : cases) {
    for (long k = 0;; ++k) {
      SCOPED_TRACE(testing::Message() << c.name << ", allocation " << k);
      ASSERT_LT(k, 10);
      SAFEARRAY* a = SafeArrayCreateVector(c.vt, 0, kFrom);
      ASSERT_NE(a, nullptr);
      for (LONG i = 0; i < static_cast<LONG>(kFrom); ++i) {
        BSTR text = SysAllocString((L"cell" + std::to_wstring(i)).c_str());
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = text;
        ASSERT_EQ(SafeArrayPutElement(a, &i, c.vt == VT_VARIANT ? static_cast<void*>(&v) : text), S_OK);
        VariantClear(&v);
      }
      const std::wstring before = texts(a, kFrom);
      SAFEARRAYBOUND bound{c.to, 0};
      HRESULT hr;
      bool failed;
      {
        vxtest::FailAllocation fail(k);
        hr = SafeArrayRedim(a, &bound);
        failed = vxtest::FailAllocation::Happened();
      }
      LONG upper = 0;
      ASSERT_EQ(SafeArrayGetUBound(a, 1, &upper), S_OK);
      const ULONG kept = std::min(c.to, kFrom);
      if (SUCCEEDED(hr)) {
        EXPECT_EQ(upper, static_cast<LONG>(c.to) - 1);
        EXPECT_EQ(texts(a, kept), before.substr(0, 6 * kept));
        if (c.to > kFrom) {
          std::wstring fresh;  // cells a growth adds are empty
          for (ULONG i = kFrom; i < c.to; ++i) fresh += L"-|";
          EXPECT_EQ(texts(a, c.to).substr(6 * kFrom), fresh);
        }
      } else {
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        EXPECT_EQ(upper, static_cast<LONG>(kFrom) - 1);
        EXPECT_EQ(texts(a, kFrom), before);
      }
      EXPECT_EQ(SafeArrayDestroy(a), S_OK);
      if (!failed) {
        EXPECT_EQ(hr, S_OK);
        break;
      }
    }
  }
}

}  // namespace
