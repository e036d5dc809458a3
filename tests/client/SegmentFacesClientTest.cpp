// Every interface of every segment class through COM: one pointer per interface for the whole
// life of the object, the object's identity and every other interface from every face, and
// references counted on the object whichever face takes them. A line keeps its rarely asked
// interfaces in a block made at the first query for one of them: each test starts on a fresh
// object so that every interface is once the one whose query makes it, and the block lives
// exactly as long as the line (AddressSanitizer and LeakSanitizer watch the frees).
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace {

struct SegmentClass {
  const char* name;
  const CLSID* clsid;
  std::vector<const IID*> interfaces;  // everything the class answers
};

// The interfaces every segment class answers.
const std::vector<const IID*> c_segmentInterfaces = {
    &IID_IGeometry,     &IID_ICurve,      &IID_ICurve2,          &IID_ICurve3,         &IID_ISegment,
    &IID_ITopologicalSegment, &IID_ITopologicalSegment2, &IID_IClone, &IID_IKOVASegment, &IID_IKOVASegment2,
    &IID_IProximityOperator, &IID_ITransform2D, &IID_ISegmentZ,     &IID_ISegmentM,       &IID_ISegmentID,
    &IID_IAttributeAwareness, &IID_ISupportErrorInfo, &IID_IClassID,
};

std::vector<const IID*> With(std::vector<const IID*> more) {
  std::vector<const IID*> all = c_segmentInterfaces;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

const std::vector<SegmentClass>& Classes() {
  static const std::vector<SegmentClass> classes = {
      {"line", &CLSID_Line,
       With({&IID_ILine, &IID_ILine2, &IID_ISegmentZ2, &IID_ICurve3D, &IID_IProximityOperator3D,
             &IID_IConstructLine})},
      {"circular arc", &CLSID_CircularArc,
       With({&IID_ICircularArc, &IID_IConstructCircularArc, &IID_IConstructCircularArc2, &IID_IWin32Shape,
             &IID_IWkbSegment})},
      {"elliptic arc", &CLSID_EllipticArc,
       With({&IID_IEllipticArc, &IID_IConstructEllipticArc, &IID_IWin32Shape, &IID_IWkbSegment})},
      {"Bezier curve", &CLSID_BezierCurve,
       With({&IID_IBezierCurve, &IID_IBezierCurve2, &IID_IBezierCurveGEN, &IID_IConstructBezierCurve,
             &IID_IWin32Shape, &IID_IWkbSegment})},
  };
  return classes;
}

std::string Name(REFIID iid) {
  const std::wstring text = GuidText(iid);
  return std::string(text.begin(), text.end());
}

IUnknown* Query(IUnknown* from, REFIID iid) {
  IUnknown* p = nullptr;
  EXPECT_EQ(from->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK) << Name(iid);
  return p;
}

// The count the object reports after one more reference and one fewer through p.
ULONG CountThrough(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

class SegmentFacesClient : public VexaClient {
 protected:
  ComPtr<IUnknown> NewObject(const SegmentClass& c) {
    ComPtr<IClassFactory> factory = Factory(*c.clsid);
    ComPtr<IUnknown> object;
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.VoidAddress()), S_OK);
    }
    return object;
  }
};

TEST_F(SegmentFacesClient, EveryInterfaceIsOnePointerThatAnswersTheObjectsIdentityAndInterfaces) {
  for (const SegmentClass& c : Classes()) {
    for (const IID* first : c.interfaces) {
      SCOPED_TRACE(std::string(c.name) + ", first asked " + Name(*first));
      ComPtr<IUnknown> object = NewObject(c);
      ASSERT_TRUE(object);
      IUnknown* face = Query(object.Get(), *first);
      ASSERT_NE(face, nullptr);
      for (const IID* other : c.interfaces) {
        IUnknown* fromObject = Query(object.Get(), *other);
        IUnknown* again = Query(object.Get(), *other);
        IUnknown* fromFace = Query(face, *other);
        EXPECT_EQ(fromObject, again) << Name(*other);
        EXPECT_EQ(fromObject, fromFace) << Name(*other);
        // Identity and the face itself from the other face.
        IUnknown* identity = Query(fromFace, IID_IUnknown);
        IUnknown* back = Query(fromFace, *first);
        EXPECT_EQ(identity, object.Get());
        EXPECT_EQ(back, face);
        for (IUnknown* p : {fromObject, again, fromFace, identity, back}) p->Release();
      }
      face->Release();
      EXPECT_EQ(CountThrough(object.Get()), 1u) << "a query kept a reference";
    }
  }
  EXPECT_EQ(canUnloadNow(), S_OK) << "an object outlived its last reference";
}

// A reference taken through any face is one on the object; a face alone keeps the object, and
// its last release ends the object with its tear-offs.
TEST_F(SegmentFacesClient, ReferencesThroughEveryFaceCountOnTheObjectThatAFaceAloneKeeps) {
  for (const SegmentClass& c : Classes()) {
    for (const IID* iid : c.interfaces) {
      SCOPED_TRACE(std::string(c.name) + " " + Name(*iid));
      ComPtr<IUnknown> object = NewObject(c);
      ASSERT_TRUE(object);
      IUnknown* face = Query(object.Get(), *iid);
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(CountThrough(object.Get()), 2u);
      EXPECT_EQ(face->AddRef(), 3u);
      EXPECT_EQ(CountThrough(object.Get()), 3u);
      EXPECT_EQ(object.Detach()->Release(), 2u);
      EXPECT_EQ(face->Release(), 1u);
      // Only the face holds the object now: it still answers, through itself and as a segment.
      IUnknown* again = Query(face, *iid);
      ASSERT_EQ(again, face);
      again->Release();
      ComPtr<ISegment> segment;
      ASSERT_EQ(face->QueryInterface(IID_ISegment, segment.VoidAddress()), S_OK);
      VARIANT_BOOL empty = VARIANT_FALSE;
      EXPECT_EQ(segment->get_IsEmpty(&empty), S_OK);
      segment = nullptr;
      EXPECT_EQ(face->Release(), 0u);
      EXPECT_EQ(canUnloadNow(), S_OK) << "the last release through a face left the object";
    }
  }
}

// A line's tear-offs work on the line they belong to: what is set through them is the line's
// own, seen through its resident faces, and a copy of the line makes a block of its own.
TEST_F(SegmentFacesClient, LineTearOffsWorkOnTheLineTheyBelongTo) {
  ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
  ASSERT_TRUE(line);
  WKSPoint from{0, 0}, to{3, 4};
  ASSERT_EQ(line->PutWKSCoords(&from, &to), S_OK);
  ComPtr<IAttributeAwareness> aware = As<IAttributeAwareness>(line.Get());
  ASSERT_TRUE(aware);
  ASSERT_EQ(aware->put_AttributeAwareness(kovaAttrZ | kovaAttrM | kovaAttrPointID), S_OK);

  ComPtr<ISegmentZ2> z = As<ISegmentZ2>(line.Get());
  ComPtr<ISegmentM> m = As<ISegmentM>(line.Get());
  ComPtr<ISegmentID> ids = As<ISegmentID>(line.Get());
  ComPtr<ICurve3D> curve = As<ICurve3D>(line.Get());
  ComPtr<IProximityOperator> proximity = As<IProximityOperator>(line.Get());
  ComPtr<IKOVASegment2> record = As<IKOVASegment2>(line.Get());
  ASSERT_TRUE(z && m && ids && curve && proximity && record);
  ASSERT_EQ(z->SetZs(1, 13), S_OK);
  ASSERT_EQ(m->SetMs(5, 7), S_OK);
  ASSERT_EQ(ids->SetIDs(8, 9), S_OK);
  double length = 0;
  ASSERT_EQ(curve->get_Length3D(&length), S_OK);
  EXPECT_DOUBLE_EQ(length, 13.0);
  LONG bytes = -1;
  ASSERT_EQ(record->get_KOVASegmentSize(&bytes), S_OK);
  EXPECT_EQ(bytes, 0);  // a line has no curve record

  ComPtr<IPoint> probe = New<IPoint>(CLSID_Point);
  ASSERT_TRUE(probe);
  ASSERT_EQ(probe->PutCoords(3, 0), S_OK);
  ComPtr<IPoint> nearest;
  ASSERT_EQ(proximity->ReturnNearestPoint(probe.Get(), kovaNoExtension, nearest.Address()), S_OK);
  double x = 0, y = 0;
  ASSERT_EQ(nearest->QueryCoords(&x, &y), S_OK);
  EXPECT_NEAR(x, 27.0 / 25, 1e-12);
  EXPECT_NEAR(y, 36.0 / 25, 1e-12);

  ComPtr<ISegment> segment = As<ISegment>(line.Get());
  ASSERT_TRUE(segment);
  double z0 = 0, z1 = 0, m0 = 0, m1 = 0, id0 = 0, id1 = 0;
  ASSERT_EQ(segment->QueryVertexAttributes(kovaAttrZ, &z0, &z1), S_OK);
  ASSERT_EQ(segment->QueryVertexAttributes(kovaAttrM, &m0, &m1), S_OK);
  ASSERT_EQ(segment->QueryVertexAttributes(kovaAttrPointID, &id0, &id1), S_OK);
  EXPECT_EQ(z0, 1.0);
  EXPECT_EQ(z1, 13.0);
  EXPECT_EQ(m0, 5.0);
  EXPECT_EQ(m1, 7.0);
  EXPECT_EQ(id0, 8.0);
  EXPECT_EQ(id1, 9.0);

  ComPtr<IClone> clone = As<IClone>(line.Get());
  ASSERT_TRUE(clone);
  ComPtr<IClone> copy;
  ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
  ComPtr<ISegmentZ> copyZ = As<ISegmentZ>(copy.Get());
  ASSERT_TRUE(copyZ);
  EXPECT_NE(static_cast<IUnknown*>(copyZ.Get()), static_cast<IUnknown*>(z.Get()));
  ASSERT_EQ(copyZ->SetZs(2, 3), S_OK);
  ASSERT_EQ(z->GetZs(&z0, &z1), S_OK);
  EXPECT_EQ(z0, 1.0) << "the copy's tear-off changed the original";
}

}  // namespace
