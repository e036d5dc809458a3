// The three surface patch classes through COM: identity and interface lookup, the Z-always
// rule, refused and pending operations, clone, assign and comparison between classes, vertex
// enumeration, and the XML form alone and inside an array of surface patches.
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/enumerators.h"
#include "vexa/multipoint.h"
#include "vexa/patches.h"
#include "vexa/path.h"
#include "vexa/xml.h"

namespace {

// Puts three COM classes through the same checks by way of a table that pairs each CLSID with the
// interface, geometry type and names expected of it. Patch creates an object and normally loads
// the four shared points; PointsOf and ExpectPoints read them back after an operation, and Write
// and Read carry an object to XML text and back. Several tests loop over the whole table, others
// take a single row by index. Input pointers are passed as IUnknown where possible, so a helper
// accepts whichever interface the test holds.
struct PatchClass {
  const CLSID* clsid;
  const IID* own;
  kovaGeometryType type;
  const wchar_t* xmlType;
  const wchar_t* progID;
};
// Row order matters: tests pick rows 0, 1 and 2 by index, and the error codes and geometry types
// listed in later tests follow the same order.
const PatchClass c_patches[] = {
    {&CLSID_TriangleStrip, &IID_ITriangleStrip, kovaGeometryTriangleStrip, L"TriangleStrip", L"\"kova.TriangleStrip\""},
    {&CLSID_TriangleFan, &IID_ITriangleFan, kovaGeometryTriangleFan, L"TriangleFan", L"\"kova.TriangleFan\""},
    {&CLSID_Triangles, &IID_ITriangles, kovaGeometryTriangles, L"Triangles", L"\"kova.Triangles\""},
};

// The four heights all differ, so a lost or swapped Z shows up in ExpectPoints. The values are
// small whole numbers, which lets the tests compare doubles exactly, even after a trip through XML
// text.
const WKSPointZ c_points[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}};

class SurfacePatchClient : public VexaClient {
 protected:
  // Pass filled = false for a patch without points, as needed for an assignment target or to test
  // the first additions.
  ComPtr<IPointCollection4> Patch(const PatchClass& c, bool filled = true) {
    ComPtr<IPointCollection4> p = CoNew<IPointCollection4>(*c.clsid);
    if (filled && p) {
      // AddWKSPointZs takes a non-const pointer, hence the cast. The array is shared between
      // tests, so the call must only read from it.
      EXPECT_EQ(S_OK, p->AddWKSPointZs(4, const_cast<WKSPointZ*>(c_points)));
    }
    return p;
  }
  static std::vector<WKSPointZ> PointsOf(IUnknown* patch) {
    ComPtr<IPointCollection4> pc = As<IPointCollection4>(patch);
    LONG n = 0;
    pc->get_PointCount(&n);
    std::vector<WKSPointZ> out(static_cast<size_t>(n));
    // An empty patch skips the query, since data() of an empty vector may be null.
    if (n) {
      EXPECT_EQ(S_OK, pc->QueryWKSPointZs(0, n, out.data()));
    }
    return out;
  }
  static void ExpectPoints(const std::vector<WKSPointZ>& expected, IUnknown* patch) {
    std::vector<WKSPointZ> got = PointsOf(patch);
    // A size mismatch leaves this helper before the loop can index past the shorter list. It
    // returns only from here; the calling test carries on.
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(expected[i].X, got[i].X) << i;
      EXPECT_EQ(expected[i].Y, got[i].Y) << i;
      EXPECT_EQ(expected[i].Z, got[i].Z) << i;
    }
  }
  std::wstring Write(IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Doc"), text = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, nullptr, object, &text), S_OK);
    // After a failed write text is still null and becomes an empty string, so the caller's
    // searches fail cleanly. SysFreeString accepts null.
    std::wstring out = text ? text : L"";
    SysFreeString(name);
    SysFreeString(text);
    return out;
  }
  // Returns the HRESULT unchecked, unlike Write, because some callers expect the read to be
  // refused.
  HRESULT Read(const std::wstring& text, ComPtr<IUnknown>& object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR document = SysAllocString(text.c_str());
    HRESULT hr = serializer->ReadDocument(document, nullptr, object.Address());
    SysFreeString(document);
    return hr;
  }
};

TEST_F(SurfacePatchClient, NewPatchesAreEmptyZAwareGeometriesOfTheirType) {
  for (const PatchClass& c : c_patches) {
    SCOPED_TRACE(c.xmlType);
    ComPtr<IGeometry> g = CoNew<IGeometry>(*c.clsid);
    ASSERT_TRUE(g);
    // The starting values here and below differ from the expected answers, so a call that returns
    // S_OK without writing its result is caught.
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(S_OK, g->get_GeometryType(&type));
    EXPECT_EQ(c.type, type);
    VARIANT_BOOL empty = VARIANT_FALSE, zAware = VARIANT_FALSE;
    EXPECT_EQ(S_OK, g->get_IsEmpty(&empty));
    EXPECT_EQ(VARIANT_TRUE, empty);
    EXPECT_EQ(S_OK, As<IZAware>(g.Get())->get_ZAware(&zAware));
    EXPECT_EQ(VARIANT_TRUE, zAware);
    LONG mask = 0, count = -1;
    EXPECT_EQ(S_OK, As<IAttributeAwareness>(g.Get())->get_AttributeAwareness(&mask));
    // 128 is the bit for Z: a new patch has it set before it holds a single point.
    EXPECT_EQ(128, mask);
    EXPECT_EQ(S_OK, As<IPointCollection>(g.Get())->get_PointCount(&count));
    EXPECT_EQ(0, count);
    // The class's own interface carries IGeometry's slots.
    ComPtr<IGeometry> own;
    ASSERT_EQ(S_OK, g->QueryInterface(*c.own, own.VoidAddress()));
    type = kovaGeometryNull;
    EXPECT_EQ(S_OK, own->get_GeometryType(&type));
    EXPECT_EQ(c.type, type);
  }
}

TEST_F(SurfacePatchClient, AnswersItsInterfacesAndNoOthers) {
  const IID* answered[] = {&IID_IGeometry, &IID_IGeometry2, &IID_ITransform2D, &IID_ITransform3D,
                           &IID_IPointCollection, &IID_IPointCollection4, &IID_IGeometryCollection, &IID_IClone,
                           &IID_IMAware, &IID_IZAware, &IID_IPointIDAware, &IID_IAttributeAwareness,
                           &IID_IVertexAttribute, &IID_IXMLSerialize};
  const IID* refused[] = {&IID_IPointCollection2, &IID_IPointCollection3, &IID_IPointCollection5, &IID_IGeometry3,
                          &IID_IKOVAShape, &IID_IPersistStream, &IID_IMultipoint};
  for (const PatchClass& c : c_patches) {
    SCOPED_TRACE(c.xmlType);
    ComPtr<IUnknown> u = CoNew<IUnknown>(*c.clsid);
    for (const IID* iid : answered) {
      ComPtr<IUnknown> i;
      EXPECT_EQ(S_OK, u->QueryInterface(*iid, i.VoidAddress())) << GuidText(*iid).c_str();
    }
    for (const PatchClass& other : c_patches) {
      ComPtr<IUnknown> i;
      // Comparing addresses finds the row under test. Over both loops that makes nine queries, of
      // which three succeed: a strip answers ITriangleStrip but neither of the other two.
      EXPECT_EQ(&other == &c ? S_OK : E_NOINTERFACE, u->QueryInterface(*other.own, i.VoidAddress()));
    }
    for (const IID* iid : refused) {
      ComPtr<IUnknown> i;
      EXPECT_EQ(E_NOINTERFACE, u->QueryInterface(*iid, i.VoidAddress())) << GuidText(*iid).c_str();
    }
  }
}

TEST_F(SurfacePatchClient, ZStaysWhateverTheAwarenessCalls) {
  const PatchClass& c = c_patches[0];
  ComPtr<IPointCollection4> p = Patch(c);
  ComPtr<IZAware> z = As<IZAware>(p.Get());
  ComPtr<IAttributeAwareness> a = As<IAttributeAwareness>(p.Get());
  LONG mask = 0;
  EXPECT_EQ(S_OK, z->put_ZAware(VARIANT_TRUE));
  // Setting the awareness a patch already has succeeds; taking it away fails, and so does dropping
  // the Zs.
  EXPECT_EQ(E_FAIL, z->put_ZAware(VARIANT_FALSE));
  EXPECT_FALSE(TakeErrorRecord().description.empty());
  EXPECT_EQ(E_FAIL, z->DropZs());
  // A mask of 64 lacks the Z bit, so it is refused as a whole.
  EXPECT_EQ(E_INVALIDARG, a->put_AttributeAwareness(64));
  // The record has to come from the call just above: it names IAttributeAwareness, whereas the
  // earlier refusals came through IZAware.
  ErrorRecordTaken record = TakeErrorRecord();
  EXPECT_TRUE(IsEqualGUID(IID_IAttributeAwareness, record.iid));
  EXPECT_EQ(L"\"kova.TriangleStrip\"", record.source);
  // Dropping 128 | 64 is refused because the mask includes Z, even though 64 alone isn't the
  // protected bit.
  EXPECT_EQ(E_INVALIDARG, a->DropAttribute(128 | 64));
  a->get_AttributeAwareness(&mask);
  EXPECT_EQ(128, mask);

  // Not aware of Ms or IDs: the simplicity queries and drops refuse.
  ComPtr<IMAware> m = As<IMAware>(p.Get());
  ComPtr<IPointIDAware> id = As<IPointIDAware>(p.Get());
  VARIANT_BOOL simple = VARIANT_FALSE;
  EXPECT_EQ(VX_E_NOT_M_AWARE, m->get_MSimple(&simple));
  EXPECT_EQ(VX_E_NOT_M_AWARE, m->DropMs());
  EXPECT_EQ(VX_E_NOT_ID_AWARE, id->get_PointIDSimple(&simple));
  EXPECT_EQ(VX_E_NOT_ID_AWARE, id->DropPointIDs());

  // Aware of all three, then cleared back to Z alone.
  EXPECT_EQ(S_OK, a->put_AttributeAwareness(128 | 64 | 16));
  EXPECT_EQ(S_FALSE, m->get_MSimple(&simple));  // the points have no Ms
  EXPECT_EQ(VARIANT_FALSE, simple);
  EXPECT_EQ(S_OK, a->ClearAttributesAndAwareness());
  a->get_AttributeAwareness(&mask);
  EXPECT_EQ(128, mask);
  // The original heights are still there after the refused drops and the clearing of the other
  // attributes.
  ExpectPoints({c_points, c_points + 4}, p.Get());
}

TEST_F(SurfacePatchClient, PendingOperationsChangeNothing) {
  ComPtr<IPointCollection4> p = Patch(c_patches[1]);
  ComPtr<IGeometry> g = As<IGeometry>(p.Get());
  ComPtr<IVertexAttribute> va = As<IVertexAttribute>(p.Get());
  IPoint* out[1] = {nullptr};
  ComPtr<IEnumVertex> e;
  EXPECT_EQ(E_NOTIMPL, g->GeoNormalize());
  EXPECT_EQ(E_NOTIMPL, g->GeoNormalizeFromLongitude(10));
  EXPECT_EQ(E_NOTIMPL, p->GetPoints(0, 1, out));
  EXPECT_EQ(E_NOTIMPL, p->get_IndexedEnumVertices(g.Get(), e.Address()));
  EXPECT_EQ(E_NOTIMPL, va->InterpolateVertexAttributesBetween(kovaAttrM, 0, 0, 0, 2));
  EXPECT_EQ(E_NOTIMPL, va->ExtrapolateVertexAttributes(kovaAttrM, 0, 0, 2));
  EXPECT_EQ(E_NOTIMPL, va->CalculateNonSimpleVertexAttributes(kovaAttrM));
  EXPECT_EQ(E_NOTIMPL, va->TransferAttributes(g.Get(), 64));
  // The patch was filled at the start, so a call that did part of its work before answering
  // E_NOTIMPL would show here.
  ExpectPoints({c_points, c_points + 4}, p.Get());
}

TEST_F(SurfacePatchClient, NullOutPointersAreRefused) {
  for (const PatchClass& c : c_patches) {
    SCOPED_TRACE(c.xmlType);
    ComPtr<IPointCollection4> p = Patch(c);
    ComPtr<IGeometry> g = As<IGeometry>(p.Get());
    ComPtr<IClone> clone = As<IClone>(p.Get());
    ComPtr<IXMLSerialize> xml = As<IXMLSerialize>(p.Get());
    // Only there so that the other argument is the single null one; its value isn't read.
    VARIANT_BOOL b;
    EXPECT_EQ(E_POINTER, g->get_GeometryType(nullptr));
    EXPECT_EQ(E_POINTER, g->get_Dimension(nullptr));
    EXPECT_EQ(E_POINTER, g->get_Envelope(nullptr));
    EXPECT_EQ(E_POINTER, As<IZAware>(p.Get())->get_ZAware(nullptr));
    EXPECT_EQ(E_POINTER, clone->Clone(nullptr));
    EXPECT_EQ(E_POINTER, clone->Assign(nullptr));
    EXPECT_EQ(E_POINTER, clone->IsEqual(nullptr, &b));
    EXPECT_EQ(E_POINTER, clone->IsEqual(clone.Get(), nullptr));
    EXPECT_EQ(E_POINTER, clone->IsIdentical(clone.Get(), nullptr));
    EXPECT_EQ(E_POINTER, p->get_EnumVertices(nullptr));
    EXPECT_EQ(E_POINTER, xml->Serialize(nullptr));
    EXPECT_EQ(E_POINTER, xml->Deserialize(nullptr));
  }
}

// Assign and IsEqual go only between patches of one class.
TEST_F(SurfacePatchClient, AssignAndCompareWithinOneClass) {
  // Indexed by the target's class, not the source's: the third class has no code of its own here
  // and answers E_FAIL.
  const HRESULT wrong[] = {VX_E_NOT_A_TRIANGLE_STRIP, VX_E_NOT_A_TRIANGLE_FAN, E_FAIL};
  for (size_t i = 0; i < 3; ++i) {
    const PatchClass& c = c_patches[i];
    SCOPED_TRACE(c.xmlType);
    // The target starts empty, so the four points found after the last Assign can only have come
    // from it.
    ComPtr<IClone> target = As<IClone>(Patch(c, false).Get());
    for (size_t j = 0; j < 3; ++j) {
      ComPtr<IClone> source = As<IClone>(Patch(c_patches[j]).Get());
      // Starts true, so IsEqual must write VARIANT_FALSE as well as return S_FALSE.
      VARIANT_BOOL equal = VARIANT_TRUE;
      // A source of the target's own class is covered by same, below the loop.
      if (i == j) continue;
      EXPECT_EQ(wrong[i], target->Assign(source.Get()));
      EXPECT_TRUE(IsEqualGUID(IID_IClone, TakeErrorRecord().iid));
      EXPECT_EQ(S_FALSE, target->IsEqual(source.Get(), &equal));
      EXPECT_EQ(VARIANT_FALSE, equal);
    }
    // An object that isn't a patch at all is refused with the same code as a patch of another
    // class.
    ComPtr<IClone> point = As<IClone>(CoNew<IPoint>(CLSID_Point).Get());
    EXPECT_EQ(wrong[i], target->Assign(point.Get()));
    ComPtr<IClone> same = As<IClone>(Patch(c).Get());
    EXPECT_EQ(S_OK, target->Assign(same.Get()));
    ExpectPoints({c_points, c_points + 4}, target.Get());
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(S_OK, target->IsEqual(same.Get(), &equal));
    EXPECT_EQ(VARIANT_TRUE, equal);
  }
}

TEST_F(SurfacePatchClient, ClonesAreEqualIndependentAndNotIdentical) {
  for (const PatchClass& c : c_patches) {
    SCOPED_TRACE(c.xmlType);
    ComPtr<IClone> source = As<IClone>(Patch(c).Get());
    ComPtr<IClone> copy;
    ASSERT_EQ(S_OK, source->Clone(copy.Address()));
    kovaGeometryType type = kovaGeometryNull;
    As<IGeometry>(copy.Get())->get_GeometryType(&type);
    EXPECT_EQ(c.type, type);
    VARIANT_BOOL b = VARIANT_FALSE;
    EXPECT_EQ(S_OK, source->IsEqual(copy.Get(), &b));
    // IsIdentical asks for the same object, so an equal copy gets S_FALSE and only the source
    // itself gets S_OK.
    EXPECT_EQ(S_FALSE, source->IsIdentical(copy.Get(), &b));
    EXPECT_EQ(S_OK, source->IsIdentical(source.Get(), &b));
    // Cutting the copy to three points must leave the source at four, which shows that the two
    // don't share their points.
    As<IPointCollection>(copy.Get())->RemovePoints(0, 1);
    EXPECT_EQ(4u, PointsOf(source.Get()).size());
    EXPECT_EQ(S_FALSE, source->IsEqual(copy.Get(), &b));
  }
}

TEST_F(SurfacePatchClient, EditsCountsAndEnumeratorWrites) {
  ComPtr<IPointCollection4> p = Patch(c_patches[2], false);
  // A count of zero is accepted along with a null array, and adds nothing.
  EXPECT_EQ(S_OK, p->AddPoints(0, nullptr));
  EXPECT_EQ(0u, PointsOf(p.Get()).size());
  EXPECT_EQ(S_OK, p->AddWKSPointZs(4, const_cast<WKSPointZ*>(c_points)));
  // A range past the end is refused with a record; nothing changes.
  EXPECT_TRUE(FAILED(p->RemovePoints(3, 5)));
  EXPECT_TRUE(IsEqualGUID(IID_IPointCollection, TakeErrorRecord().iid));
  EXPECT_EQ(4u, PointsOf(p.Get()).size());

  ComPtr<IEnumVertex> e;
  ASSERT_EQ(S_OK, p->get_EnumVertices(e.Address()));
  ComPtr<IPoint> at = CoNew<IPoint>(CLSID_Point);
  LONG part = -1, vertex = -1;
  ASSERT_EQ(S_OK, e->QueryNext(at.Get(), &part, &vertex));
  // The second step puts the enumerator on vertex 1, so the put_Z below changes the second point's
  // height from 2 to 9 in the patch itself, not in the point passed in.
  ASSERT_EQ(S_OK, e->QueryNext(at.Get(), &part, &vertex));
  EXPECT_EQ(1, vertex);
  EXPECT_EQ(S_OK, e->put_Z(9));
  // The enumerator keeps the patch alive.
  IPointCollection4* raw = p.Get();
  // raw takes its own reference before p lets go, so the patch can still be read below. The
  // Release after that balances it.
  raw->AddRef();
  p.Reset();
  EXPECT_EQ(9, PointsOf(raw)[1].Z);
  raw->Release();
  e.Reset();

  ComPtr<IPointCollection4> q = Patch(c_patches[2]);
  // A count of -1 means everything from the index on, so all four points go.
  EXPECT_EQ(S_OK, q->RemovePoints(0, -1));
  EXPECT_EQ(0u, PointsOf(q.Get()).size());
}

TEST_F(SurfacePatchClient, XmlFormReadsBackIntoItsClassAndAppends) {
  for (const PatchClass& c : c_patches) {
    SCOPED_TRACE(c.xmlType);
    ComPtr<IPointCollection4> p = Patch(c);
    std::wstring text = Write(p.Get());
    EXPECT_NE(std::wstring::npos, text.find(std::wstring(L"xsi:type=\"") )) << text;
    EXPECT_NE(std::wstring::npos, text.find(c.xmlType)) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"<PointArray")) << text;
    ComPtr<IUnknown> back;
    ASSERT_EQ(S_OK, Read(text, back));
    kovaGeometryType type = kovaGeometryNull;
    As<IGeometry>(back.Get())->get_GeometryType(&type);
    EXPECT_EQ(c.type, type);
    ExpectPoints({c_points, c_points + 4}, back.Get());
    // Writing the object read back must give the same text, which also covers whatever the form
    // holds besides type and points.
    EXPECT_EQ(text, Write(back.Get()));
  }
}

// A multipatch's parts as a document: strips, fans, triangle sets and rings in one array.
TEST_F(SurfacePatchClient, ArrayOfSurfacePatchesReadsBackPartByPart) {
  ComPtr<ISurfacePatchArray> array = CoNew<ISurfacePatchArray>(CLSID_SurfacePatchArray);
  for (const PatchClass& c : c_patches) {
    EXPECT_EQ(S_OK, array->Add(As<IXMLSerialize>(Patch(c).Get()).Get()));
  }
  ComPtr<IPointCollection> ring = CoNew<IPointCollection>(CLSID_Ring);
  // The ring's closing point repeats the first, which makes five points and sets it apart from the
  // four-point patches when counts are checked.
  WKSPoint square[] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}};
  EXPECT_EQ(S_OK, ring->AddWKSPoints(5, square));
  EXPECT_EQ(S_OK, array->Add(As<IXMLSerialize>(ring.Get()).Get()));

  std::wstring text = Write(array.Get());
  EXPECT_NE(std::wstring::npos, text.find(L"ArrayOfSurfacePatch")) << text;
  ComPtr<IUnknown> back;
  ASSERT_EQ(S_OK, Read(text, back));
  ComPtr<ISurfacePatchArray> read = As<ISurfacePatchArray>(back.Get());
  LONG n = 0;
  read->get_Count(&n);
  ASSERT_EQ(4, n);
  // In the order the elements were added, so this also checks that the array keeps its order
  // through the text.
  const kovaGeometryType types[] = {kovaGeometryTriangleStrip, kovaGeometryTriangleFan, kovaGeometryTriangles,
                                    kovaGeometryRing};
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IXMLSerialize> e;
    ASSERT_EQ(S_OK, read->get_Element(i, e.Address()));
    kovaGeometryType type = kovaGeometryNull;
    As<IGeometry>(e.Get())->get_GeometryType(&type);
    EXPECT_EQ(types[i], type);
    LONG count = 0;
    As<IPointCollection>(e.Get())->get_PointCount(&count);
    // Elements 0 to 2 are the patches with four points, element 3 is the ring with five.
    EXPECT_EQ(i < 3 ? 4 : 5, count);
  }
  EXPECT_EQ(text, Write(read.Get()));
}

TEST_F(SurfacePatchClient, XmlWithoutAPointArrayIsRefused) {
  // Both cases spoil a document that was written correctly, so the change made below is the only
  // reason for the refusal.
  std::wstring text = Write(Patch(c_patches[0]).Get());
  struct Case {
    const char* what;
    std::wstring from, to;
    HRESULT expected;
  } cases[] = {
      {"no point array", L"<PointArray", L"<Elsewhere", E_FAIL},
      // The reader refuses an object of another type; its failure is passed on.
      {"another object in its place", L"ArrayOfPoint", L"ArrayOfPath", E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring spoiled = text;
    size_t at = spoiled.find(c.from);
    // Without a match there would be nothing to spoil, so the case stops here. Only the first
    // occurrence is replaced.
    ASSERT_NE(std::wstring::npos, at);
    spoiled.replace(at, c.from.size(), c.to);
    // The end tag has to be renamed too, or the text would be refused as malformed XML and not for
    // its missing element. It is searched for after the first replacement, which is one character
    // shorter and shifts the rest; 12 is the length of "</PointArray".
    if (c.from == L"<PointArray") {
      size_t end = spoiled.find(L"</PointArray");
      ASSERT_NE(std::wstring::npos, end);
      spoiled.replace(end, 12, L"</Elsewhere");
    }
    ComPtr<IUnknown> back;
    EXPECT_EQ(c.expected, Read(spoiled, back));
  }
}

}  // namespace
