// Paths and rings as a client meets them: made by class identifier, answering the interfaces
// of their lookup tables (a path refuses IPointCollection2 and IPointCollection3), naming
// themselves in error records, copying from paths and rings only, and replacing vertices
// only within their range.
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/vexa.h"

namespace {

// Runs client-level checks on path and ring objects that are created afresh inside the tests, so
// no geometry carries over from one test to the next. The fixture supplies a line segment built
// from two point objects and a reader of the thread's error record. Reading the record also clears
// it, so a refused call is followed by its read before another call can leave a new record. The
// identity test runs over a table of classes, and the vertex test over a table of indices with the
// coordinates expected after the edit.
class PathClient : public VexaClient {
 protected:
  // The source and interface of the thread's error record.
  static std::wstring ErrorSource(GUID* iid = nullptr) {
    // GetErrorInfo hands the record over and clears it, so a second read without a new failure
    // gives an empty string. In that case iid is left as the caller set it, which is why callers
    // pass a zeroed GUID.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Address()) != S_OK || !info) return L"";
    BSTR source = nullptr;
    info->GetSource(&source);
    if (iid) info->GetGUID(iid);
    // A null BSTR stands for an empty string, but std::wstring cannot be built from a null
    // pointer. The text has to be copied before the BSTR, which the caller owns, is freed.
    std::wstring text = source ? source : L"";
    SysFreeString(source);
    return text;
  }

  // A line from a to b, made by class identifier.
  ComPtr<ISegment> NewLine(double ax, double ay, double bx, double by) {
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    ComPtr<IPoint> a = New<IPoint>(CLSID_Point), b = New<IPoint>(CLSID_Point);
    a->PutCoords(ax, ay);
    b->PutCoords(bx, by);
    EXPECT_EQ(line->PutCoords(a.Get(), b.Get()), S_OK);
    ComPtr<ISegment> segment;
    // The query adds a reference of its own, so the segment outlives the release of line at the
    // end of the function.
    line->QueryInterface(IID_ISegment, segment.VoidAddress());
    return segment;
  }
};

struct ClassIdentity {
  const char* name;
  const CLSID* clsid;
  // Compared with the whole source string, so the quotation marks are part of the expected text.
  const wchar_t* progID;
  std::vector<const IID*> lookup;
};

// The ring answers every interface listed for the path and four more: IRing, IRing2, IRingImpl and
// IArea. An interface added to the path's list belongs in the ring's too if both classes are to
// keep answering it.
const ClassIdentity c_identities[] = {
    {"path",
     &CLSID_Path,
     L"\"kova.Path\"",
     {&IID_IGeometry, &IID_ICurve, &IID_ICurve3D, &IID_IPath, &IID_ITransform2D, &IID_ITransform3D,
      &IID_IPointCollection, &IID_IPointCollection4, &IID_ISegmentCollection, &IID_IConstructPath, &IID_IClone,
      &IID_IMAware, &IID_IZAware, &IID_IPointIDAware, &IID_IAttributeAwareness, &IID_IVertexAttribute,
      &IID_IMSegmentationInternal, &IID_IXMLSerialize}},
    {"ring",
     &CLSID_Ring,
     L"\"kova.Ring\"",
     {&IID_ISegmentCollection, &IID_IGeometry, &IID_ICurve, &IID_IRing, &IID_IRing2, &IID_IPath, &IID_ICurve3D,
      &IID_IRingImpl, &IID_IArea, &IID_ITransform2D, &IID_ITransform3D, &IID_IPointCollection,
      &IID_IPointCollection4, &IID_IConstructPath, &IID_IClone, &IID_IMAware, &IID_IZAware, &IID_IPointIDAware,
      &IID_IAttributeAwareness, &IID_IVertexAttribute, &IID_IMSegmentationInternal, &IID_IXMLSerialize}},
};

TEST_F(PathClient, IdentityLookupAndErrorRecords) {
  for (const ClassIdentity& c : c_identities) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> object = New<IUnknown>(*c.clsid);
    ASSERT_TRUE(object);
    for (const IID* iid : c.lookup) {
      ComPtr<IUnknown> face;
      ASSERT_EQ(object->QueryInterface(*iid, face.VoidAddress()), S_OK);
      ComPtr<IUnknown> back;
      // COM identity: IUnknown asked of any interface of an object has to be the same pointer. A
      // lookup entry that led to a separate object would pass the first query and fail here.
      ASSERT_EQ(face->QueryInterface(IID_IUnknown, back.VoidAddress()), S_OK);
      EXPECT_EQ(back.Get(), object.Get());
    }
    // The point collection's later versions are implemented but not handed out.
    for (const IID* refused : {&IID_IPointCollection2, &IID_IPointCollection3}) {
      ComPtr<IUnknown> face;
      EXPECT_EQ(object->QueryInterface(*refused, face.VoidAddress()), E_NOINTERFACE);
      // A refused query must also leave the out pointer null, or a client would release something
      // it was never given.
      EXPECT_FALSE(face);
    }
    ComPtr<IGeometry> geometry;
    object->QueryInterface(IID_IGeometry, geometry.VoidAddress());
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(geometry->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, *c.clsid == CLSID_Path ? kovaGeometryPath : kovaGeometryRing);

    ComPtr<ISegmentCollection> segments;
    object->QueryInterface(IID_ISegmentCollection, segments.VoidAddress());
    ComPtr<ISegment> none;
    // A new object has no segments, so even index 0 is outside. The call is made to provoke the
    // error record read below.
    EXPECT_EQ(segments->get_Segment(0, none.Address()), VX_E_INDEX_OUT_OF_RANGE);
    GUID iid{};
    EXPECT_EQ(ErrorSource(&iid), c.progID);
    EXPECT_TRUE(IsEqualGUID(iid, IID_ISegmentCollection));
  }
}

TEST_F(PathClient, AssignTakesPathsAndRingsOnly) {
  ComPtr<IClone> path = New<IClone>(CLSID_Path);
  ComPtr<IClone> ring = New<IClone>(CLSID_Ring);
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IGeometry> ringGeometry;
  ring->QueryInterface(IID_IGeometry, ringGeometry.VoidAddress());
  // The reference is put on the ring alone, so finding one on the path afterwards shows that
  // Assign carried it over.
  ASSERT_EQ(ringGeometry->putref_SpatialReference(sr.Get()), S_OK);

  // A ring's segments come over as they are, the closing one included.
  ComPtr<ISegmentCollection> ringSegments;
  ring->QueryInterface(IID_ISegmentCollection, ringSegments.VoidAddress());
  // The first add decides which outcome is expected below: three segments forming a closed
  // triangle, or none at all.
  const bool canAdd = ringSegments->AddSegment(NewLine(0, 0, 1, 0).Get(), nullptr, nullptr) == S_OK;
  if (canAdd) {
    ringSegments->AddSegment(NewLine(1, 0, 1, 1).Get(), nullptr, nullptr);
    ringSegments->AddSegment(NewLine(1, 1, 0, 0).Get(), nullptr, nullptr);
  }
  ASSERT_EQ(path->Assign(ring.Get()), S_OK);
  ComPtr<IGeometry> pathGeometry;
  path->QueryInterface(IID_IGeometry, pathGeometry.VoidAddress());
  ComPtr<ISpatialReference> taken;
  EXPECT_EQ(pathGeometry->get_SpatialReference(taken.Address()), S_OK);
  EXPECT_TRUE(taken);
  ComPtr<ISegmentCollection> pathSegments;
  path->QueryInterface(IID_ISegmentCollection, pathSegments.VoidAddress());
  LONG count = -1;
  EXPECT_EQ(pathSegments->get_SegmentCount(&count), S_OK);
  EXPECT_EQ(count, canAdd ? 3 : 0);
  if (canAdd) {
    // Copies, not the ring's own segments.
    ComPtr<ISegment> mine, theirs;
    // Index 2 is the closing line from (1,1) to (0,0), the one most easily lost when a ring is
    // copied into a path.
    pathSegments->get_Segment(2, mine.Address());
    ringSegments->get_Segment(2, theirs.Address());
    EXPECT_NE(mine.Get(), theirs.Get());
  }

  // A point, or an envelope, is no path: refused with a record, the path unchanged.
  for (const CLSID* other : {&CLSID_Point, &CLSID_Envelope}) {
    ComPtr<IClone> source = New<IClone>(*other);
    // Clears any earlier record, so that the one read below can come only from this Assign.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(path->Assign(source.Get()), VX_E_WRONG_TYPE);
    GUID iid{};
    EXPECT_EQ(ErrorSource(&iid), L"\"kova.Path\"");
    // The call goes through IClone, yet the record is expected to name IGeometry.
    EXPECT_TRUE(IsEqualGUID(iid, IID_IGeometry));
    EXPECT_EQ(pathSegments->get_SegmentCount(&count), S_OK);
    EXPECT_EQ(count, canAdd ? 3 : 0);
  }
  EXPECT_EQ(path->Assign(nullptr), E_POINTER);
}

TEST_F(PathClient, UpdatePointStaysWithinTheVertices) {
  ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Path);
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  p->PutCoords(5, 6);
  // An empty path has no vertex at all, not even the last one.
  for (LONG index : {0, -1, 1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(points->UpdatePoint(index, p.Get()), VX_E_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(ErrorSource(), L"\"kova.Path\"");
  }
  // Index 0 is also out of range in an empty path, so this fixes which refusal wins: the null
  // point is answered first.
  EXPECT_EQ(points->UpdatePoint(0, nullptr), E_POINTER);

  ComPtr<ISegmentCollection> segments;
  points->QueryInterface(IID_ISegmentCollection, segments.VoidAddress());
  ASSERT_EQ(segments->AddSegment(NewLine(0, 0, 1, 0).Get(), nullptr, nullptr), S_OK);
  segments->AddSegment(NewLine(1, 0, 2, 0).Get(), nullptr, nullptr);
  segments->AddSegment(NewLine(2, 0, 3, 0).Get(), nullptr, nullptr);
  // Three segments have four vertices, numbered 0 to 3. Index -1 means the last one, so (3,0)
  // becomes (5,6); 4 is one past the end, and -2 has no special meaning. The refused rows list the
  // unchanged coordinates.
  const struct {
    LONG index;
    HRESULT hr;
    std::vector<WKSPoint> vertices;
  } cases[] = {
      {-1, S_OK, {{0, 0}, {1, 0}, {2, 0}, {5, 6}}},
      {1, S_OK, {{0, 0}, {5, 6}, {2, 0}, {3, 0}}},
      {0, S_OK, {{5, 6}, {1, 0}, {2, 0}, {3, 0}}},
      {4, VX_E_INDEX_OUT_OF_RANGE, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {-2, VX_E_INDEX_OUT_OF_RANGE, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Each case edits its path, so each needs a new one; otherwise the vertex moved by one row
    // would show up in the next.
    ComPtr<IPointCollection> fresh = New<IPointCollection>(CLSID_Path);
    ComPtr<ISegmentCollection> chain;
    fresh->QueryInterface(IID_ISegmentCollection, chain.VoidAddress());
    for (int i = 0; i < 3; ++i) chain->AddSegment(NewLine(i, 0, i + 1, 0).Get(), nullptr, nullptr);
    EXPECT_EQ(fresh->UpdatePoint(c.index, p.Get()), c.hr);
    for (LONG i = 0; i < 3; ++i) {
      ComPtr<ISegment> s;
      ASSERT_EQ(chain->get_Segment(i, s.Address()), S_OK);
      WKSPoint from{}, to{};
      s->QueryWKSFromPoint(&from);
      s->QueryWKSToPoint(&to);
      // An inner vertex is checked twice, as the end of one segment and the start of the next. For
      // index 1, segment 0 must end and segment 1 must start at (5,6); moving one side alone would
      // tear the path.
      EXPECT_EQ(from.X, c.vertices[static_cast<size_t>(i)].X) << i;
      EXPECT_EQ(from.Y, c.vertices[static_cast<size_t>(i)].Y) << i;
      EXPECT_EQ(to.X, c.vertices[static_cast<size_t>(i) + 1].X) << i;
      EXPECT_EQ(to.Y, c.vertices[static_cast<size_t>(i) + 1].Y) << i;
    }
  }
}

}  // namespace
