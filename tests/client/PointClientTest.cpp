// The point through COM only: creation by class identifier, its forms, and unloading.
#include <cmath>
#include <cstring>
#include <vector>

#include <string>
#include <thread>

#include "ClientFixture.h"
#include "vexa/multipoint.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/xml.h"

namespace {

// Exercises a point as a client sees it: made by its class factory, reached only through COM
// interfaces, and judged by the HRESULTs and bytes it returns. The tests carry its coordinates and
// attributes through shape buffers, well-known binary, streams and XML, then cover release across
// threads, empty points, clipping and the boundary. Several finish by expecting canUnloadNow to
// answer S_OK, which holds only once every object and factory is released. Their ComPtrs therefore
// live in an inner block that closes before that check, and a new reference belongs inside the
// block too.
class PointClient : public VexaClient {
 protected:
  // Returns a null pointer when the factory or the creation fails. The check is an EXPECT because
  // a GoogleTest ASSERT cannot be used in a function that returns a value.
  ComPtr<IPoint> NewPoint() {
    ComPtr<IClassFactory> factory = Factory(CLSID_Point);
    ComPtr<IPoint> p;
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPoint, p.VoidAddress()), S_OK);
    }
    return p;
  }
};

TEST_F(PointClient, AnswersItsInterfacesAndRoundTripsShapeAndWkb) {
  ComPtr<IPoint> p = NewPoint();
  ASSERT_NE(p.Get(), nullptr);
  for (const IID* iid : {&IID_IGeometry, &IID_IGeometry5, &IID_IMAware, &IID_IZAware, &IID_IPointIDAware,
                         &IID_IConstructPoint2, &IID_IRelationalOperator, &IID_IProximityOperator,
                         &IID_ITopologicalOperator, &IID_IHitTest, &IID_IWkb, &IID_IKOVAShape, &IID_IKOVAShape2,
                         &IID_IWin32Shape, &IID_IPersistStream, &IID_IClone, &IID_ITransform2D, &IID_ITransform3D,
                         &IID_IAttributeAwareness, &IID_IPointAttributes2, &IID_IMSnap, &IID_IXMLSerialize,
                         &IID_IConversionMGRS, &IID_IProximityOperator3D, &IID_IRelationalOperator3D,
                         &IID_IXMLVersionSupport, &IID_IVRXShape}) {
    ComPtr<IUnknown> i;
    EXPECT_EQ(p->QueryInterface(*iid, i.VoidAddress()), S_OK) << GuidText(*iid).c_str();
  }
  p->PutCoords(1, 2);
  ComPtr<IAttributeAwareness> aa = As<IAttributeAwareness>(p);
  // The mask is 208 (0xD0). Z, M and ID must all be on for the 40-byte record expected below.
  aa->put_AttributeAwareness(128 | 64 | 16);
  p->put_Z(3);
  p->put_M(4);
  p->put_ID(7);
  ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(p);
  LONG size = 0;
  ASSERT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
  // 4 bytes of type word, 16 of X and Y, 8 of Z, 8 of M and 4 of ID make 40.
  ASSERT_EQ(size, 40);
  std::vector<BYTE> b(40);
  ASSERT_EQ(shape->ExportToKOVAShape(&size, b.data()), S_OK);
  uint32_t word;
  std::memcpy(&word, b.data(), 4);
  // The top byte repeats the awareness mask: 128 + 64 + 16 = 0xD0.
  EXPECT_EQ(word, 0xD0000034u);

  ComPtr<IPoint> q = NewPoint();
  ComPtr<IKOVAShape2> qs = As<IKOVAShape2>(q);
  // One byte less than the record needs must be refused. The size is passed by address, so it is
  // set again before the call that should succeed.
  size = 39;
  EXPECT_EQ(qs->ImportFromKOVAShape(&size, b.data()), E_INVALIDARG);
  size = 40;
  ASSERT_EQ(qs->ImportFromKOVAShape(&size, b.data()), S_OK);
  LONG id = 0;
  q->get_ID(&id);
  EXPECT_EQ(id, 7);

  ComPtr<IWkb> wkb = As<IWkb>(p);
  // One byte of byte order, 4 of type and 16 of X and Y: 21 bytes, although p also holds Z, M and
  // an ID.
  BYTE w[21];
  ASSERT_EQ(wkb->ExportToWkb(&size, w), S_OK);
  EXPECT_EQ(size, 21);
  ComPtr<IWkb> qw = As<IWkb>(q);
  ASSERT_EQ(qw->ImportFromWkb(&size, w), S_OK);
  VARIANT_BOOL aware = VARIANT_TRUE;
  ComPtr<IZAware> qz = As<IZAware>(q);
  // The shape buffer had given q a Z. Reading two-dimensional WKB takes that awareness away, and
  // the HRESULT itself carries the answer.
  EXPECT_EQ(qz->get_ZAware(&aware), S_FALSE);
}

TEST_F(PointClient, StreamRoundTripAndUnload) {
  {  // every reference goes before the unload check
    ComPtr<IPoint> p = NewPoint();
    ASSERT_NE(p.Get(), nullptr);
    p->PutCoords(5, 6);
    ComPtr<IPersistStream> ps = As<IPersistStream>(p);
    ComPtr<IStream> s;
    // TRUE makes the stream free its memory block on its last release, so nothing is left to free
    // by hand.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Address()), S_OK);
    ASSERT_EQ(ps->Save(s.Get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    // Save leaves the position at the end of what it wrote; without the rewind, Load would find
    // nothing to read.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IPoint> q = NewPoint();
    ComPtr<IPersistStream> qs = As<IPersistStream>(q);
    ASSERT_EQ(qs->Load(s.Get()), S_OK);
    double x = 0, y = 0;
    q->QueryCoords(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

// Points made on one thread (one by one and by a multipoint's WKB read) are released on
// another; the threads end and the library unloads. Nothing may leak (the sanitizer build) or
// race (the ThreadSanitizer stage runs this case: its name holds "Threads").
TEST_F(PointClient, PointsReleasedOnOtherThreadsThenUnload) {
  constexpr int c_threads = 4, c_points = 300;
  // A multipoint's WKB is 9 bytes (byte order, type, count) and then a whole 21-byte point record
  // per member: 9 + 21 * 300 = 6309 bytes. The zero fill supplies the upper bytes of each type
  // word, so only the low byte is set below.
  std::vector<BYTE> wkb(9 + 21 * c_points, 0);
  wkb[0] = 1;
  wkb[1] = 4;
  std::memcpy(&wkb[5], &c_points, 4);
  for (int i = 0; i < c_points; ++i) {
    BYTE* part = &wkb[9 + 21 * static_cast<size_t>(i)];
    part[0] = 1;
    part[1] = 1;
    // Member 3, for example, is (3, -3), written after its 5-byte header.
    const double xy[2] = {static_cast<double>(i), -1.0 * i};
    std::memcpy(part + 5, xy, 16);
  }
  {
    ComPtr<IClassFactory> points = Factory(CLSID_Point), multipoints = Factory(CLSID_Multipoint);
    ASSERT_TRUE(points && multipoints);
    // Sized before any thread starts, so the outer vector never reallocates and each thread
    // appends only to its own slot without a lock. The pointers are raw because the second round
    // releases them explicitly.
    std::vector<std::vector<IUnknown*>> made(c_threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < c_threads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < c_points; ++i) {
          IUnknown* p = nullptr;
          // A failed ASSERT here returns from the lambda only; the other threads go on and are
          // still joined.
          ASSERT_EQ(points->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&p)), S_OK);
          made[static_cast<size_t>(t)].push_back(p);
        }
        IWkb* mp = nullptr;
        ASSERT_EQ(multipoints->CreateInstance(nullptr, IID_IWkb, reinterpret_cast<void**>(&mp)), S_OK);
        LONG n = static_cast<LONG>(wkb.size());
        // Each thread reads from its own copy, as the call takes a non-const pointer.
        std::vector<BYTE> bytes = wkb;
        ASSERT_EQ(mp->ImportFromWkb(&n, bytes.data()), S_OK);
        made[static_cast<size_t>(t)].push_back(mp);
      });
    // The join makes every write to the slots visible to the second round, which reads them
    // without a lock.
    for (std::thread& th : threads) th.join();
    // The joined threads must leave the vector, since joining them a second time below would
    // throw.
    threads.clear();
    for (int t = 0; t < c_threads; ++t)
      threads.emplace_back([&, t] {
        // Each slot is emptied exactly once and by a different index than filled it: thread 0
        // releases slot 1, and thread 3 wraps round to slot 0. A slot holds 300 points and one
        // multipoint.
        for (IUnknown* p : made[static_cast<size_t>((t + 1) % c_threads)]) p->Release();
        // New points here take the blocks of the other thread's points.
        ComPtr<IPoint> p;
        ASSERT_EQ(points->CreateInstance(nullptr, IID_IPoint, p.VoidAddress()), S_OK);
        ASSERT_EQ(p->PutCoords(1, 2), S_OK);
      });
    for (std::thread& th : threads) th.join();
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

// Both XML forms: the library's serializer writes the document and makes a new point of its
// recorded type when it reads it back.
TEST_F(PointClient, BothXmlFormsRoundTripThroughTheFramework) {
  {  // every reference goes before the unload check
    ComPtr<IXMLSerializer> serializer;
    ASSERT_EQ(CoCreateInstance(CLSID_XMLSerializer, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerializer,
                               serializer.VoidAddress()),
              S_OK);
    ComPtr<IPoint> p = NewPoint();
    ASSERT_NE(p.Get(), nullptr);
    ComPtr<IAttributeAwareness> aa = As<IAttributeAwareness>(p);
    aa->put_AttributeAwareness(128 | 64 | 16);
    p->PutCoords(0.1, -2.5);
    p->put_Z(3);
    // Values such as 0.1 and 1e-300 survive the text form only if it is written with enough
    // digits, because the result is compared byte for byte.
    p->put_M(1e-300);
    p->put_ID(-7);
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(p);
    BYTE expected[40];
    LONG size = 40;
    ASSERT_EQ(shape->ExportToKOVAShape(&size, expected), S_OK);
    BSTR name = SysAllocString(L"Point"), ns = SysAllocString(L""), binaryFlag = SysAllocString(L"XMLBinary");
    for (bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "elements");
      ComPtr<IPropertySet> props;
      ASSERT_EQ(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                                 props.VoidAddress()),
                S_OK);
      VARIANT v;
      VariantInit(&v);
      V_VT(&v) = VT_BOOL;
      // VARIANT_TRUE is -1, not 1, so the C++ bool is translated rather than assigned. A VT_BOOL
      // owns nothing and needs no clearing.
      V_BOOL(&v) = binary ? VARIANT_TRUE : VARIANT_FALSE;
      ASSERT_EQ(props->SetProperty(binaryFlag, &v), S_OK);
      BSTR document = nullptr;
      ASSERT_EQ(serializer->WriteDocument(props.Get(), name, ns, p.Get(), &document), S_OK);
      std::wstring text(document);
      // Proves that the flag chose the form; both forms would otherwise pass the comparison below
      // alike.
      EXPECT_NE(text.find(binary ? L"PointB" : L"PointN"), std::wstring::npos);
      ComPtr<IUnknown> back;
      ASSERT_EQ(serializer->ReadDocument(document, nullptr, back.Address()), S_OK);
      ASSERT_NE(back.Get(), nullptr);
      ComPtr<IKOVAShape2> backShape = As<IKOVAShape2>(back);
      BYTE got[40] = {};
      size = 40;
      ASSERT_EQ(backShape->ExportToKOVAShape(&size, got), S_OK);
      EXPECT_EQ(size, 40);
      // One comparison covers the type word, X, Y, Z, M and the ID.
      EXPECT_EQ(std::memcmp(got, expected, 40), 0);

      if (!binary) {
        // X NaN with Y 5 reads as an empty point, not as (5, 5).
        size_t at = text.find(L"<X>0.1</X>");
        ASSERT_NE(at, std::wstring::npos);
        // The text replaced is 10 characters long. Only the element form spells the coordinates
        // out, hence the test for it, and the edit works on a copy, leaving the document as
        // written.
        text.replace(at, 10, L"<X>NaN</X>");
        BSTR damaged = SysAllocString(text.c_str());
        ASSERT_EQ(serializer->ReadDocument(damaged, nullptr, back.Address()), S_OK);
        ComPtr<IGeometry> g = As<IGeometry>(back);
        VARIANT_BOOL empty = VARIANT_FALSE;
        EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
        EXPECT_EQ(empty, VARIANT_TRUE);
        SysFreeString(damaged);
      }
      SysFreeString(document);
    }
    SysFreeString(binaryFlag);
    SysFreeString(ns);
    SysFreeString(name);
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

// A point Z record without its M reads as a Z point; Y NaN is empty whatever X holds; an empty
// anchor is refused by a constraint.
TEST_F(PointClient, PeerRecordsEmptinessAndEmptyAnchors) {
  {
    ComPtr<IPoint> p = NewPoint();
    ASSERT_NE(p.Get(), nullptr);
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(p);
    // 4 bytes of type word and three doubles: 28 bytes, with no room for an M.
    BYTE record[28] = {};
    const uint32_t word = 11;
    const double xyz[3] = {1, 2, 3};
    std::memcpy(record, &word, 4);
    std::memcpy(record + 4, xyz, sizeof xyz);
    LONG size = 28;
    ASSERT_EQ(shape->ImportFromKOVAShape(&size, record), S_OK);
    EXPECT_EQ(size, 28);
    LONG aware = 0;
    As<IAttributeAwareness>(p)->get_AttributeAwareness(&aware);
    // Only the Z bit is on: the absent M is not reported as held.
    EXPECT_EQ(aware, 128);
    double z = 0;
    EXPECT_EQ(p->get_Z(&z), S_OK);
    EXPECT_EQ(z, 3);

    const double noY = std::nan("");
    // Y starts at offset 12, after the word and X; X stays 1.
    std::memcpy(record + 12, &noY, 8);
    size = 28;
    ASSERT_EQ(shape->ImportFromKOVAShape(&size, record), S_OK);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(p->get_IsEmpty(&empty), S_OK);

    ComPtr<IPoint> anchor = NewPoint();
    p->PutCoords(6, 8);
    // The anchor was never given coordinates. Taken as (0, 0), it would lie 10 away and pull the
    // point to (3, 4); the refusal must leave (6, 8) as it was.
    EXPECT_EQ(p->ConstrainDistance(5, anchor.Get()), VX_E_EMPTY);
    double x = 0, y = 0;
    p->QueryCoords(&x, &y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 8);
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(PointClient, EnvelopeAndClip) {
  {  // every reference goes before the unload check
    ComPtr<IPoint> p = NewPoint();
    ASSERT_NE(p.Get(), nullptr);
    p->PutCoords(2, 3);
    ComPtr<IEnvelope> e;
    ASSERT_EQ(p->get_Envelope(e.Address()), S_OK);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
    // The envelope of a point has no extent: its minimum and maximum are the point's own
    // coordinates.
    EXPECT_EQ(xmin, 2);
    EXPECT_EQ(ymax, 3);
    ComPtr<ITopologicalOperator> topo = As<ITopologicalOperator>(p);
    e->PutCoords(0, 0, 2, 3);  // the point sits on the upper-right corner
    ASSERT_EQ(topo->Clip(e.Get()), S_OK);
    // Starts at the opposite of the expected answer, so a call that wrote nothing would fail the
    // check.
    VARIANT_BOOL empty = VARIANT_TRUE;
    p->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_FALSE);
    // Now (2, 3) lies outside. Clip changes the point itself, which ends up empty.
    e->PutCoords(0, 0, 1, 1);
    ASSERT_EQ(topo->Clip(e.Get()), S_OK);
    p->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

// A point has no boundary: it answers a new empty multipoint in its own spatial reference,
// empty or not.
TEST_F(PointClient, BoundaryIsAnEmptyMultipointInTheSameReference) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IPoint> placed = NewPoint(), empty = NewPoint();
  placed->PutCoords(2, 3);
  for (IPoint* p : {placed.Get(), empty.Get()}) {
    p->putref_SpatialReference(sr.Get());
    ComPtr<ITopologicalOperator> topo = As<ITopologicalOperator>(p);
    ComPtr<IGeometry> boundary;
    ASSERT_EQ(topo->get_Boundary(boundary.Address()), S_OK);
    ASSERT_NE(boundary.Get(), nullptr);
    kovaGeometryType type = kovaGeometryNull;
    boundary->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryMultipoint);
    VARIANT_BOOL isEmpty = VARIANT_FALSE;
    EXPECT_EQ(boundary->get_IsEmpty(&isEmpty), S_OK);
    EXPECT_EQ(isEmpty, VARIANT_TRUE);
    ComPtr<ISpatialReference> its;
    boundary->get_SpatialReference(its.Address());
    // COM guarantees one pointer per object only for IUnknown, so identity is compared through it
    // and not through ISpatialReference.
    ComPtr<IUnknown> a, b;
    its->QueryInterface(IID_IUnknown, a.VoidAddress());
    sr->QueryInterface(IID_IUnknown, b.VoidAddress());
    EXPECT_EQ(a.Get(), b.Get());
    // A new object each time, not the point itself.
    ComPtr<IGeometry> again;
    ASSERT_EQ(topo->get_Boundary(again.Address()), S_OK);
    // Both boundaries are still held here, so different addresses do mean different objects.
    EXPECT_NE(again.Get(), boundary.Get());
    EXPECT_EQ(topo->get_Boundary(nullptr), E_POINTER);
  }
}

}  // namespace
