// The multipoint and the typed arrays through COM only: created by class identifier, edited
// through their interfaces, and carried through every exchange form and back unchanged.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/xml.h"

namespace {

// Stands for a missing Z or M and for the Y of an empty point. NaN is unequal even to itself, so
// the tests look for it with std::isnan or compare whole buffers byte for byte.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The identifier is the one I declares unless given, as for an object held as IUnknown.
template <class I>
ComPtr<I> Create(REFCLSID clsid, REFIID iid = VX_IID_OF(I)) {
  // A failed creation is only an EXPECT, so the test goes on and this returns a null pointer.
  // NewPoint therefore checks it before PutCoords.
  ComPtr<I> p;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, p.VoidAddress()), S_OK)
      << GuidText(clsid).c_str();
  return p;
}

// Two interface pointers of one COM object may differ in value, so both sides are queried for
// IUnknown, which COM keeps the same for an object's whole life. Two nulls count as the same
// object, a null and an object do not.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return a == b;
  return As<IUnknown>(a).Get() == As<IUnknown>(b).Get();
}

// The helpers turn a multipoint into bytes or text through one exchange form each, so a round trip
// can be checked by comparing whole buffers. They check results with EXPECT, which reports a
// failure but does not stop the test. The array tests below run on the same fixture under another
// name.
class MultipointClient : public VexaClient {
 protected:
  ComPtr<IPointCollection5> NewMultipoint() { return Create<IPointCollection5>(CLSID_Multipoint); }
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = Create<IPoint>(CLSID_Point);
    if (p) p->PutCoords(x, y);
    return p;
  }
  ComPtr<ISpatialReference> NewSpatialReference() { return Create<ISpatialReference>(CLSID_UnknownCoordinateSystem); }

  // Reads the coordinates the points have now, so a change made through a point handed out by
  // get_Point shows up here. An empty collection is answered without a query, as data() of an
  // empty vector may be null.
  static std::vector<WKSPoint> Coords(IPointCollection* pc) {
    LONG n = 0;
    pc->get_PointCount(&n);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    if (n) {
      EXPECT_EQ(pc->QueryWKSPoints(0, n, out.data()), S_OK);
    }
    return out;
  }
  // Asks for the size first and exports into a buffer of just that length. The count goes in as
  // the room available and comes back as the bytes written, so the last check holds the reported
  // size to the real one. Both calls must get the same flags.
  static std::vector<BYTE> Shape(IUnknown* o, LONG flags = 0) {
    ComPtr<IKOVAShape2> s(As<IKOVAShape2>(o));
    LONG n = 0;
    EXPECT_EQ(s->get_KOVAShapeSizeEx2(flags, &n), S_OK);
    std::vector<BYTE> b(static_cast<size_t>(n));
    EXPECT_EQ(s->ExportToKOVAShapeEx2(flags, &n, b.data()), S_OK);
    EXPECT_EQ(static_cast<size_t>(n), b.size());
    return b;
  }
  static std::vector<BYTE> Wkb(IUnknown* o) {
    ComPtr<IWkb> w(As<IWkb>(o));
    LONG n = 0;
    EXPECT_EQ(w->get_WkbSize(&n), S_OK);
    std::vector<BYTE> b(static_cast<size_t>(n));
    EXPECT_EQ(w->ExportToWkb(&n, b.data()), S_OK);
    return b;
  }
  // Reads the stream from its first byte, wherever the seek pointer stands: after a Save it is at
  // the end, and without the first Seek nothing would be read. The second Seek leaves the stream
  // ready for another reader.
  static std::vector<BYTE> StreamBytes(IStream* s) {
    STATSTG st{};
    s->Stat(&st, 1);
    std::vector<BYTE> b(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!b.empty()) s->Read(b.data(), static_cast<ULONG>(b.size()), &read);
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return b;
  }
  // Builds a memory stream that frees its own memory on the last release. It is rewound after the
  // write, because a Load starts at the current position and would otherwise meet the end at once.
  static ComPtr<IStream> StreamOf(const std::vector<BYTE>& b) {
    ComPtr<IStream> s;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Address()), S_OK);
    ULONG w = 0;
    if (!b.empty()) s->Write(b.data(), static_cast<ULONG>(b.size()), &w);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return s;
  }
  // The bytes are returned whatever Save answered, so a test can name the failure it expects and
  // still look at what was written before it. RelationResultArrayCopiesPairs relies on this.
  static std::vector<BYTE> Saved(IUnknown* o, HRESULT expected = S_OK) {
    ComPtr<IPersistStream> ps(As<IPersistStream>(o));
    ComPtr<IStream> s(StreamOf({}));
    EXPECT_EQ(ps->Save(s.Get(), TRUE), expected);
    return StreamBytes(s.Get());
  }

  // The whole document through the library's serializer, with the binary form when asked.
  std::wstring WriteXml(IUnknown* object, bool binary = false) {
    ComPtr<IXMLSerializer> serializer(Create<IXMLSerializer>(CLSID_XMLSerializer));
    ComPtr<IPropertySet> props(Create<IPropertySet>(CLSID_PropertySet));
    BSTR flag = SysAllocString(L"XMLBinary");
    VARIANT v;
    VariantInit(&v);
    // The variant holds only a boolean, so it needs no VariantClear; the strings around it do have
    // to be freed one by one below.
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = binary ? VARIANT_TRUE : VARIANT_FALSE;
    props->SetProperty(flag, &v);
    BSTR name = SysAllocString(L"Geometry"), ns = SysAllocString(L""), doc = nullptr;
    EXPECT_EQ(serializer->WriteDocument(props.Get(), name, ns, object, &doc), S_OK);
    // A failed write leaves doc null and gives an empty text. The searches in the tests then fail
    // as ordinary expectations instead of reading through a null pointer.
    std::wstring text = doc ? doc : L"";
    SysFreeString(doc);
    SysFreeString(ns);
    SysFreeString(name);
    SysFreeString(flag);
    return text;
  }
  // Hands the result back unchecked, since some tests expect the read to be refused. A returned
  // object carries a reference that the caller owns.
  HRESULT ReadXml(const std::wstring& text, IUnknown** object) {
    ComPtr<IXMLSerializer> serializer(Create<IXMLSerializer>(CLSID_XMLSerializer));
    BSTR doc = SysAllocString(text.c_str());
    HRESULT hr = serializer->ReadDocument(doc, nullptr, object);
    SysFreeString(doc);
    return hr;
  }

  // A multipoint of (0,0) and (1,1).
  ComPtr<IPointCollection5> TwoPoints() {
    ComPtr<IPointCollection5> mp = NewMultipoint();
    WKSPoint two[2] = {{0, 0}, {1, 1}};
    EXPECT_EQ(mp->AddWKSPoints(2, two), S_OK);
    return mp;
  }
};

// Counts places where the text starts with what, so a search for an opening tag without its
// closing bracket also finds tags with attributes, but not closing tags, which begin with a slash.
// The search resumes one character on, so overlapping matches count too.
size_t Count(const std::wstring& text, const std::wstring& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// GetErrorInfo takes the record off the thread, so a second call in a row finds none. A test that
// wants to tie a record to one call clears the old one with SetErrorInfo first.
bool HasErrorRecord() {
  ComPtr<IErrorInfo> info;
  HRESULT hr = GetErrorInfo(0, info.Address());
  return hr == S_OK && info;
}

TEST_F(MultipointClient, CreatedByClassIdentifier) {
  ComPtr<IPointCollection5> mp(NewMultipoint());
  ASSERT_TRUE(mp);
  // All interfaces are asked of the same object. A missing one does not end the loop; its
  // identifier is printed, so one run lists everything that is not answered.
  for (const IID* iid : {&IID_IGeometry, &IID_IGeometry5, &IID_IMultipoint, &IID_IMAware, &IID_IMCollection,
                         &IID_IZAware, &IID_IZCollection, &IID_IPointIDAware, &IID_IVertexAttribute,
                         &IID_IPointCollection, &IID_IPointCollection4, &IID_IGeometryCollection, &IID_IWkb,
                         &IID_IKOVAShape, &IID_IKOVAShape2, &IID_IWin32Shape, &IID_ITopologicalOperator,
                         &IID_ITopologicalOperator2, &IID_IPersistStream, &IID_IPersist, &IID_IClone,
                         &IID_ITransform2D, &IID_IAttributeAwareness, &IID_ISpatialIndex, &IID_IXMLSerialize,
                         &IID_IXMLVersionSupport}) {
    ComPtr<IUnknown> i;
    EXPECT_EQ(mp->QueryInterface(*iid, i.VoidAddress()), S_OK) << GuidText(*iid).c_str();
  }
  ComPtr<IGeometry5> g(As<IGeometry5>(mp));
  kovaGeometryType type = kovaGeometryNull;
  // Each variable starts with the opposite of the value expected, so a getter that returns S_OK
  // without writing its result is caught. A new multipoint is empty, unchanged and already known
  // to be simple.
  VARIANT_BOOL empty = VARIANT_FALSE, changed = VARIANT_TRUE, simple = VARIANT_FALSE;
  EXPECT_EQ(g->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryMultipoint);
  EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  g->get_Changed(&changed);
  EXPECT_EQ(changed, VARIANT_FALSE);
  ComPtr<ITopologicalOperator2> topo(As<ITopologicalOperator2>(mp));
  topo->get_IsKnownSimple(&simple);
  EXPECT_EQ(simple, VARIANT_TRUE);
  ComPtr<IPersistStream> ps(As<IPersistStream>(mp));
  CLSID id{};
  EXPECT_EQ(ps->GetClassID(&id), S_OK);
  EXPECT_TRUE(IsEqualGUID(id, CLSID_Multipoint));
}

// AddPoint and AddGeometry take the same positions; (9,9) goes into (0,0), (1,1).
TEST_F(MultipointClient, PositionsOfAddPointAndAddGeometry) {
  // None passes a null VARIANT pointer and Omitted a VT_ERROR variant with DISP_E_PARAMNOTFOUND;
  // both mean that no position is given. The other kinds carry a number as a long, a short or a
  // string, which the method has to convert.
  enum Kind { None, Omitted, I4, I2, Text };
  struct Position {
    Kind kind;
    LONG value;
    const wchar_t* text;
  };
  // With two points, before i puts the new point at i and after i puts it at i + 1. So before
  // takes 0 to 2, with -1 for the end, and after takes -1 to 1. After 2 would mean position 3 and
  // is refused. The row with 0x7FFFFFFF covers an index that would overflow if one were added to
  // it before the range check.
  struct Case {
    const char* name;
    Position before, after;
    HRESULT hr;
    LONG at;  // where (9,9) lands, -1 when nothing is added
  } cases[] = {
      {"append", {None, 0, nullptr}, {None, 0, nullptr}, S_OK, 2},
      {"both omitted", {Omitted, 0, nullptr}, {Omitted, 0, nullptr}, S_OK, 2},
      {"before 0", {I4, 0, nullptr}, {Omitted, 0, nullptr}, S_OK, 0},
      {"after 0", {Omitted, 0, nullptr}, {I4, 0, nullptr}, S_OK, 1},
      {"before -1 appends", {I4, -1, nullptr}, {None, 0, nullptr}, S_OK, 2},
      {"after -1 goes first", {None, 0, nullptr}, {I4, -1, nullptr}, S_OK, 0},
      {"after the last", {None, 0, nullptr}, {I4, 1, nullptr}, S_OK, 2},
      {"before as text", {Text, 0, L"1"}, {None, 0, nullptr}, S_OK, 1},
      {"after as a short", {None, 0, nullptr}, {I2, 0, nullptr}, S_OK, 1},
      {"before past the end", {I4, 3, nullptr}, {None, 0, nullptr}, VX_E_INDEX_OUT_OF_RANGE, -1},
      {"after past the end", {None, 0, nullptr}, {I4, 2, nullptr}, VX_E_INDEX_OUT_OF_RANGE, -1},
      {"after the largest index", {None, 0, nullptr}, {I4, 0x7FFFFFFF, nullptr}, VX_E_INDEX_OUT_OF_RANGE, -1},
      {"both given", {I4, 0, nullptr}, {I4, 0, nullptr}, DISP_E_BADPARAMCOUNT, -1},
      {"text that is no number", {Text, 0, L"one"}, {None, 0, nullptr}, DISP_E_TYPEMISMATCH, -1},
  };
  auto make = [](const Position& p, VARIANT* v) -> VARIANT* {
    // Initialised even for None, where null is returned, because the caller clears both variants
    // in every case and VariantClear must not see an uninitialised one.
    VariantInit(v);
    switch (p.kind) {
      case None: return nullptr;
      case Omitted: V_VT(v) = VT_ERROR; V_ERROR(v) = DISP_E_PARAMNOTFOUND;  // the parameter was omitted
 break;
      case I4: V_VT(v) = VT_I4; V_I4(v) = p.value; break;
      case I2: V_VT(v) = VT_I2; V_I2(v) = static_cast<SHORT>(p.value); break;
      case Text: V_VT(v) = VT_BSTR; V_BSTR(v) = SysAllocString(p.text); break;
    }
    return v;
  };
  // Every row runs through both methods, each time on a fresh multipoint of two points, so no row
  // depends on an earlier one.
  for (bool throughGeometryCollection : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (throughGeometryCollection ? " (AddGeometry)" : " (AddPoint)"));
      ComPtr<IPointCollection5> mp(TwoPoints());
      ComPtr<IPoint> p(NewPoint(9, 9));
      VARIANT b, a;
      VARIANT* before = make(c.before, &b);
      VARIANT* after = make(c.after, &a);
      // Drops any record left by an earlier row; a record found after the call then comes from
      // this call.
      SetErrorInfo(0, nullptr);
      HRESULT hr;
      if (throughGeometryCollection) {
        ComPtr<IGeometryCollection> gc(As<IGeometryCollection>(mp));
        hr = gc->AddGeometry(p.Get(), before, after);
      } else {
        hr = mp->AddPoint(p.Get(), before, after);
      }
      // Frees the string a Text position allocated. It is done before the checks, since a failing
      // ASSERT leaves the test at once.
      VariantClear(&b);
      VariantClear(&a);
      EXPECT_EQ(hr, c.hr);
      if (FAILED(c.hr)) {
        EXPECT_TRUE(HasErrorRecord());
      }
      std::vector<WKSPoint> got = Coords(mp.Get());
      if (c.at < 0) {
        EXPECT_EQ(got.size(), 2u);
      } else {
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[static_cast<size_t>(c.at)].X, 9);
        // The stored point is the caller's object itself.
        ComPtr<IPoint> stored;
        ASSERT_EQ(mp->get_Point(c.at, stored.Address()), S_OK);
        EXPECT_TRUE(SameObject(stored.Get(), p.Get()));
      }
    }
  }
}

// A batch is taken whole or not at all, and indexes are checked against the current count. The
// calls share one multipoint and build on each other, so their order matters.
TEST_F(MultipointClient, GeometryCollectionRefusesWhatIsNoPoint) {
  ComPtr<IPointCollection5> mp(TwoPoints());
  ComPtr<IGeometryCollection> gc(As<IGeometryCollection>(mp));
  ComPtr<IEnvelope> envelope(Create<IEnvelope>(CLSID_Envelope));
  envelope->PutCoords(0, 0, 2, 2);
  ComPtr<IPoint> p(NewPoint(5, 5)), empty(Create<IPoint>(CLSID_Point));
  // An empty point is no position: nothing is added.
  EXPECT_EQ(gc->AddGeometry(empty.Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(gc->AddGeometry(envelope.Get(), nullptr, nullptr), VX_E_NOT_A_POINT);
  // The valid point comes first, so a method that added items while checking them would leave a
  // third point behind. The count of two after both calls shows that nothing of the batch was
  // kept.
  IGeometry* items[2] = {p.Get(), envelope.Get()};
  EXPECT_EQ(gc->AddGeometries(2, items), VX_E_NOT_A_POINT);
  EXPECT_EQ(gc->InsertGeometries(0, 2, items), VX_E_NOT_A_POINT);
  EXPECT_EQ(Coords(mp.Get()).size(), 2u);
  EXPECT_EQ(gc->InsertGeometries(3, 1, items), VX_E_INDEX_OUT_OF_RANGE);
  // Two elements from index 1 would end at 3, past the count of 2. The next call removes (0,0),
  // which leaves (1,1) as the only point.
  EXPECT_EQ(gc->RemoveGeometries(1, 2), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(gc->RemoveGeometries(0, 1), S_OK);
  ASSERT_EQ(Coords(mp.Get()).size(), 1u);
  EXPECT_EQ(Coords(mp.Get())[0].X, 1);

  IGeometry* out[2] = {nullptr, nullptr};
  // Here -1 means up to the end, while any other negative count such as -2 is a bad value. The
  // start must still name an element: index 1 with one point left is out of range even with -1.
  EXPECT_EQ(gc->QueryGeometries(0, -2, out), VX_E_BAD_VALUE);
  EXPECT_EQ(gc->QueryGeometries(1, -1, out), VX_E_INDEX_OUT_OF_RANGE);
  ASSERT_EQ(gc->QueryGeometries(0, -1, out), S_OK);
  ComPtr<IGeometry> first;
  // QueryGeometries returns a reference the caller owns. Attach takes it over without adding
  // another, so the smart pointer releases it once.
  first.Attach(out[0]);
  ASSERT_NE(out[0], nullptr);
  // A non-null value that is never followed; it only shows that get_Geometry sets its result to
  // null when it refuses the index.
  IGeometry* g = reinterpret_cast<IGeometry*>(&out);
  EXPECT_EQ(gc->get_Geometry(1, &g), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(g, nullptr);

  // SetGeometryCollection from another multipoint shares its point objects.
  ComPtr<IPointCollection5> other(TwoPoints());
  ComPtr<IGeometryCollection> ogc(As<IGeometryCollection>(other));
  ASSERT_EQ(gc->SetGeometryCollection(ogc.Get()), S_OK);
  ComPtr<IPoint> mine, theirs;
  mp->get_Point(1, mine.Address());
  other->get_Point(1, theirs.Address());
  EXPECT_TRUE(SameObject(mine.Get(), theirs.Get()));
  LONG n = 0;
  gc->get_GeometryCount(&n);
  // One point was left before SetGeometryCollection, so two means that the old content was
  // replaced; appending would give three.
  EXPECT_EQ(n, 2);
}

TEST_F(MultipointClient, PointCollectionEdits) {
  ComPtr<IPointCollection5> mp(TwoPoints());
  ComPtr<IPoint> a(NewPoint(5, 5)), b(NewPoint(6, 6));
  IPoint* items[2] = {a.Get(), b.Get()};
  // Inserting at 1 gives (0,0), (5,5), (6,6), (1,1). The replacement then puts one point in the
  // place of the first two, which leaves (6,6), (6,6), (1,1), with the object b stored twice.
  ASSERT_EQ(mp->InsertPoints(1, 2, items), S_OK);
  ASSERT_EQ(mp->ReplacePoints(0, 1, 2, items + 1), S_OK);  // (6,6) for (0,0),(5,5)
  std::vector<WKSPoint> got = Coords(mp.Get());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].X, 6);
  EXPECT_EQ(got[1].X, 6);
  EXPECT_EQ(got[2].X, 1);
  EXPECT_EQ(mp->RemovePoints(2, 2), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(mp->InsertPoints(-2, 1, items), VX_E_INDEX_OUT_OF_RANGE);
  WKSPoint w[3];
  EXPECT_EQ(mp->QueryWKSPoints(0, -1, w), VX_E_INDEX_OUT_OF_RANGE);  // no "to the end" here
  // RemovePoints, unlike QueryWKSPoints above, does take -1 as up to the end: from index 1 it
  // removes two of the three points.
  EXPECT_EQ(mp->RemovePoints(1, -1), S_OK);
  EXPECT_EQ(Coords(mp.Get()).size(), 1u);

  // get_Point hands out the stored object, QueryPoint copies into the caller's.
  ComPtr<IPoint> stored, copy(Create<IPoint>(CLSID_Point));
  ASSERT_EQ(mp->get_Point(0, stored.Address()), S_OK);
  ASSERT_EQ(mp->QueryPoint(0, copy.Get()), S_OK);
  // Moving the stored object moves the multipoint's point as well, from 6 to 8, while the copy
  // filled by QueryPoint before the move keeps 6.
  stored->PutCoords(8, 8);
  double x = 0, y = 0;
  copy->QueryCoords(&x, &y);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(Coords(mp.Get())[0].X, 8);

  // Records with every attribute go in and out with the awareness the multipoint has.
  ComPtr<IAttributeAwareness> aa(As<IAttributeAwareness>(mp));
  ASSERT_EQ(aa->put_AttributeAwareness(kovaAttrZ | kovaAttrM | kovaAttrPointID), S_OK);
  // The values of a record are X, Y, Z, M and the identifier, in that order. The missing Z of the
  // second one must come back as NaN and must not become 0.
  _WKSPointVA va[2] = {{1, 2, 3, 4, 5}, {6, 7, kNaN, 9, 10}};
  ASSERT_EQ(mp->SetWKSPointVA(2, va), S_OK);
  _WKSPointVA back[2];
  ASSERT_EQ(mp->QueryWKSPointVA(0, 2, back), S_OK);
  // The records are packed: their doubles are read into locals, not bound in place.
  const double z0 = back[0].m_z, z1 = back[1].m_z, m1 = back[1].m_m;
  const LONG id1 = back[1].m_id;
  EXPECT_EQ(z0, 3);
  EXPECT_TRUE(std::isnan(z1));
  EXPECT_EQ(m1, 9);
  EXPECT_EQ(id1, 10);
  ComPtr<IZCollection> zc(As<IZCollection>(mp));
  double zmax = 0;
  EXPECT_EQ(zc->get_ZMax(&zmax), S_OK);
  // The range skips the NaN: of the Z values 3 and NaN the maximum is 3.
  EXPECT_EQ(zmax, 3);
  // The null pointer is refused even though a count of 0 means that nothing would be read from it.
  EXPECT_EQ(mp->SetWKSPoints(0, nullptr), E_POINTER);
}

// Every edit leaves nothing derived from the old points: extent, ranges, and the flags.
TEST_F(MultipointClient, EditsInvalidateCachesAndFlags) {
  struct Case {
    const char* name;
    // The rows are lambdas without captures, which convert to a plain function pointer. Each gets
    // the same prepared point, and those that build their own record ignore it.
    HRESULT (*edit)(IPointCollection5*, IPoint*);
    // Of the edits in the table only UpdatePoint, which puts a new point in the place of one
    // already there, leaves the known-simple flag set.
    bool staysKnownSimple;
    // AddWKSPoints gives 2 because its point brings no Z, so the maximum stays that of the old
    // points. Rows that carry Z 90 must report it, though the maximum 2 was asked for just before.
    double zmax;  // after the edit; the new point has Z 90
  } cases[] = {
      {"AddPoint", [](IPointCollection5* m, IPoint* p) { return m->AddPoint(p, nullptr, nullptr); }, false, 90},
      {"InsertPoints", [](IPointCollection5* m, IPoint* p) { return m->InsertPoints(0, 1, &p); }, false, 90},
      {"SetPoints", [](IPointCollection5* m, IPoint* p) { return m->SetPoints(1, &p); }, false, 90},
      {"UpdatePoint", [](IPointCollection5* m, IPoint* p) { return m->UpdatePoint(0, p); }, true, 90},
      {"AddWKSPoints", [](IPointCollection5* m, IPoint*) { WKSPoint w{50, 50}; return m->AddWKSPoints(1, &w); }, false, 2},
      {"SetWKSPointZs", [](IPointCollection5* m, IPoint*) { WKSPointZ w{50, 50, 90}; return m->SetWKSPointZs(1, &w); }, false, 90},
      {"InsertWKSPointVA",
       [](IPointCollection5* m, IPoint*) { _WKSPointVA w{50, 50, 90, 0, 0}; return m->InsertWKSPointVA(0, 1, &w); }, false, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointCollection5> mp(TwoPoints());
    ComPtr<IGeometry5> g(As<IGeometry5>(mp));
    ComPtr<IZAware> za(As<IZAware>(mp));
    ComPtr<IZCollection> zc(As<IZCollection>(mp));
    ComPtr<ITopologicalOperator2> topo(As<ITopologicalOperator2>(mp));
    za->put_ZAware(VARIANT_TRUE);
    WKSPointZ zs[2] = {{0, 0, 1}, {1, 1, 2}};
    mp->SetWKSPointZs(2, zs);
    WKSEnvelope before{};
    double zmax = 0;
    g->QueryWKSEnvelope(&before);  // fills the caches
    zc->get_ZMax(&zmax);
    EXPECT_EQ(zmax, 2);
    // Both flags are set only now, after the points are in place, because the edits that build the
    // multipoint change them too. What is read after the edit is then its doing alone.
    topo->put_IsKnownSimple(VARIANT_TRUE);
    g->put_Changed(VARIANT_FALSE);

    ComPtr<IPoint> p(NewPoint(50, 50));
    ComPtr<IZAware> pz(As<IZAware>(p));
    pz->put_ZAware(VARIANT_TRUE);
    p->put_Z(90);
    ASSERT_EQ(c.edit(mp.Get(), p.Get()), S_OK);

    WKSEnvelope after{};
    g->QueryWKSEnvelope(&after);
    // The old extent ended at X 1, so a result still taken from the cache filled above would show
    // 1 instead of 50.
    EXPECT_EQ(after.XMax, 50);
    EXPECT_EQ(zc->get_ZMax(&zmax), S_OK);
    EXPECT_EQ(zmax, c.zmax);
    VARIANT_BOOL changed = VARIANT_FALSE, simple = VARIANT_FALSE;
    g->get_Changed(&changed);
    topo->get_IsKnownSimple(&simple);
    EXPECT_EQ(changed, VARIANT_TRUE);
    EXPECT_EQ(simple != VARIANT_FALSE, c.staysKnownSimple);
  }
}

// Each awareness gives its type word, and the form reads back to the same bytes.
TEST_F(MultipointClient, ShapeBufferRoundTripsByteForByte) {
  // Without identifiers each mix of Z and M has a type of its own. With identifiers the type is 53
  // plus a bit for each attribute: 0x80000000 for Z, 0x40000000 for M and 0x10000000 for the
  // identifiers. All three give 0xD0000000, as 8 + 4 + 1 = 13.
  struct Case {
    LONG awareness;
    uint32_t type;
  } cases[] = {
      {0, 8},
      {kovaAttrZ, 20},
      {kovaAttrM, 28},
      {kovaAttrZ | kovaAttrM, 18},
      {kovaAttrPointID, 53u | 0x10000000u},
      {kovaAttrZ | kovaAttrPointID, 53u | 0x90000000u},
      {kovaAttrM | kovaAttrPointID, 53u | 0x50000000u},
      {kovaAttrZ | kovaAttrM | kovaAttrPointID, 53u | 0xD0000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.awareness);
    ComPtr<IPointCollection5> mp(NewMultipoint());
    ComPtr<IAttributeAwareness> aa(As<IAttributeAwareness>(mp));
    aa->put_AttributeAwareness(c.awareness);
    // Values that an inexact path would alter: NaN, a negative identifier, 1e300 and negative
    // zero. Negative zero equals zero as a double, so only the comparison of bytes below can tell
    // whether it survived.
    _WKSPointVA va[3] = {{1, 2, 3, 4, 5}, {-6, 7, kNaN, kNaN, -1}, {0.1, 1e300, -0.0, 9, 0}};
    ASSERT_EQ(mp->SetWKSPointVA(3, va), S_OK);
    std::vector<BYTE> b = Shape(mp.Get());
    // The head takes 40 bytes and a point 16. Z and M each add a range of 16 bytes and 8 bytes a
    // point, the identifiers 4 bytes a point and no range. With everything on, three points take
    // 40 + 48 + 40 + 40 + 12 = 180 bytes.
    size_t size = 40 + 16 * 3;
    if (c.awareness & kovaAttrZ) size += 16 + 8 * 3;
    if (c.awareness & kovaAttrM) size += 16 + 8 * 3;
    if (c.awareness & kovaAttrPointID) size += 4 * 3;
    ASSERT_EQ(b.size(), size);
    uint32_t word = 0;
    std::memcpy(&word, b.data(), 4);
    EXPECT_EQ(word, c.type);

    // This multipoint is never told its awareness; it has to take it from the type word, which the
    // mask at the end of the loop checks.
    ComPtr<IPointCollection5> back(NewMultipoint());
    ComPtr<IKOVAShape2> s(As<IKOVAShape2>(back));
    LONG n = static_cast<LONG>(b.size());
    ASSERT_EQ(s->ImportFromKOVAShape(&n, b.data()), S_OK);
    EXPECT_EQ(static_cast<size_t>(n), b.size());
    EXPECT_EQ(Shape(back.Get()), b);
    ComPtr<IAttributeAwareness> ba(As<IAttributeAwareness>(back));
    LONG mask = -1;
    ba->get_AttributeAwareness(&mask);
    EXPECT_EQ(mask, c.awareness);
  }
}

// A damaged or foreign buffer is refused with an error record and the multipoint keeps its points.
TEST_F(MultipointClient, ShapeReaderRefusesWhatItCannotRead) {
  ComPtr<IPointCollection5> src(TwoPoints());
  // The good buffer is 72 bytes long: 40 for the head, with the count at offset 36, and 16 for
  // each of the two points. Each row damages its own copy of it.
  std::vector<BYTE> good = Shape(src.Get());
  struct Case {
    const char* name;
    void (*damage)(std::vector<BYTE>&);
    HRESULT hr;
  } cases[] = {
      {"polyline type", [](std::vector<BYTE>& b) { b[0] = 3; }, VX_E_WRONG_TYPE},
      {"type above the last", [](std::vector<BYTE>& b) { b[0] = 54; }, VX_E_WRONG_TYPE},
      // 16 x 2^28 wraps to 0 in 32 bits, so the count would seem to fit 40 bytes.
      {"count that wraps in 32 bits", [](std::vector<BYTE>& b) { b.resize(40); uint32_t n = 0x10000000; std::memcpy(&b[36], &n, 4); }, E_INVALIDARG},
      {"one point short", [](std::vector<BYTE>& b) { b.erase(b.end() - 16, b.end()); }, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b = good;
    c.damage(b);
    ComPtr<IPointCollection5> mp(NewMultipoint());
    // The point at (7,7) is there before the import. It can only survive if the reader checks the
    // type, the count and the length before it replaces any points.
    WKSPoint keep{7, 7};
    mp->AddWKSPoints(1, &keep);
    ComPtr<IKOVAShape2> s(As<IKOVAShape2>(mp));
    SetErrorInfo(0, nullptr);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(s->ImportFromKOVAShape(&n, b.data()), c.hr);
    EXPECT_TRUE(HasErrorRecord());
    ASSERT_EQ(Coords(mp.Get()).size(), 1u);
    EXPECT_EQ(Coords(mp.Get())[0].X, 7);
  }
}

TEST_F(MultipointClient, ImportsGiveThePointsTheMultipointsSpatialReference) {
  ComPtr<IPointCollection5> src(TwoPoints());
  std::vector<BYTE> shape = Shape(src.Get()), wkb = Wkb(src.Get());
  ComPtr<ISpatialReference> sr(NewSpatialReference());
  for (bool fromWkb : {false, true}) {
    SCOPED_TRACE(fromWkb ? "WKB" : "shape buffer");
    ComPtr<IPointCollection5> mp(NewMultipoint());
    ComPtr<IGeometry> g(As<IGeometry>(mp));
    // The reference is set before the import, and neither form carries one. The reader must keep
    // it and pass it on to the points it makes.
    ASSERT_EQ(g->putref_SpatialReference(sr.Get()), S_OK);
    std::vector<BYTE> b = fromWkb ? wkb : shape;
    LONG n = static_cast<LONG>(b.size());
    if (fromWkb) {
      ComPtr<IWkb> w(As<IWkb>(mp));
      ASSERT_EQ(w->ImportFromWkb(&n, b.data()), S_OK);
    } else {
      ComPtr<IKOVAShape2> s(As<IKOVAShape2>(mp));
      ASSERT_EQ(s->ImportFromKOVAShape(&n, b.data()), S_OK);
    }
    for (LONG i = 0; i < 2; ++i) {
      ComPtr<IPoint> p;
      ASSERT_EQ(mp->get_Point(i, p.Address()), S_OK);
      ComPtr<ISpatialReference> psr;
      p->get_SpatialReference(psr.Address());
      // Compares identity, not content: a point has to hold the same reference object as the
      // multipoint, not an equal copy.
      EXPECT_TRUE(SameObject(psr.Get(), sr.Get()));
    }
  }
}

TEST_F(MultipointClient, WkbRoundTripsAndLeavesTheCallersBytes) {
  ComPtr<IPointCollection5> src(TwoPoints());
  std::vector<BYTE> b = Wkb(src.Get());
  // The head is a byte order mark, a 4-byte type and a 4-byte count, 9 bytes in all. Each point is
  // a complete geometry of 21 bytes with its own mark and type, so two points give 9 + 2 x 21 =
  // 51.
  ASSERT_EQ(b.size(), 51u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 4);
  EXPECT_EQ(b[5], 2);
  EXPECT_EQ(b[9], 1);
  EXPECT_EQ(b[10], 1);

  // The same multipoint with every number big-endian, and with only its second part so.
  auto swapped = [](std::vector<BYTE> w, bool all) {
    // Reverses the bytes of one number in place; width is 4 for a type or count and 8 for a
    // coordinate.
    auto flip = [&w](size_t at, size_t width) {
      for (size_t i = 0; i < width / 2; ++i) std::swap(w[at + i], w[at + width - 1 - i]);
    };
    if (all) {
      w[0] = 0;
      flip(1, 4);
      flip(5, 4);
    }
    for (size_t part = all ? 0 : 1; part < 2; ++part) {
      // The parts start at 9 and 30. Inside a part the mark is at 0, the type at 1, X at 5 and Y
      // at 13. When only the second part is swapped, the reader must go by each part's own mark
      // and not by the one in the head.
      size_t at = 9 + 21 * part;
      w[at] = 0;
      flip(at + 1, 4);
      flip(at + 5, 8);
      flip(at + 13, 8);
    }
    return w;
  };
  for (const std::vector<BYTE>& in : {b, swapped(b, true), swapped(b, false)}) {
    std::vector<BYTE> copy = in;
    ComPtr<IPointCollection5> mp(NewMultipoint());
    ComPtr<IWkb> w(As<IWkb>(mp));
    LONG n = static_cast<LONG>(copy.size());
    ASSERT_EQ(w->ImportFromWkb(&n, copy.data()), S_OK);
    EXPECT_EQ(n, 51);
    // The reader may not swap the numbers inside the caller's buffer. The next check shows that
    // the export is little-endian again, whatever order came in.
    EXPECT_EQ(copy, in);
    EXPECT_EQ(Wkb(mp.Get()), b);
  }

  std::vector<BYTE> line = b;
  // The second part starts at 30, so 31 is the low byte of its type. The first part is still a
  // good point, so the error appears only when reading has already begun.
  line[31] = 2;  // the second part is a line string
  ComPtr<IPointCollection5> mp(TwoPoints());
  ComPtr<IWkb> w(As<IWkb>(mp));
  WKSPoint keep{7, 7};
  mp->SetWKSPoints(1, &keep);
  LONG n = static_cast<LONG>(line.size());
  EXPECT_EQ(w->ImportFromWkb(&n, line.data()), E_INVALIDARG);
  EXPECT_EQ(Coords(mp.Get()).size(), 1u);
}

// The empty multipoint writes 01 04000000 00000000, as GEOS does for MULTIPOINT EMPTY, and
// reads that back as the empty multipoint.
TEST_F(MultipointClient, EmptyMultipointWkbRoundTrips) {
  const std::vector<BYTE> empty = {1, 4, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Wkb(NewMultipoint().Get()), empty);
  // Starts with two points, so the empty form has to clear them; an import that ignored a count of
  // 0 would leave both.
  ComPtr<IPointCollection5> mp(TwoPoints());
  std::vector<BYTE> in = empty;
  LONG n = static_cast<LONG>(in.size());
  SetErrorInfo(0, nullptr);
  ASSERT_EQ(As<IWkb>(mp)->ImportFromWkb(&n, in.data()), S_OK);
  // Reading an empty multipoint is a normal success and must not leave an error record either.
  EXPECT_FALSE(HasErrorRecord());
  EXPECT_EQ(n, 9);
  EXPECT_TRUE(Coords(mp.Get()).empty());
  EXPECT_EQ(Wkb(mp.Get()), empty);
}

// A Z record with M (type 18) whose length ends after the Z part, as shapefile writers write
// it, reads as Z without M; its point with Y NaN is empty, as the same point in a point form.
TEST_F(MultipointClient, ReadersTakePeersZRecordsAndOneEmptinessRule) {
  std::vector<BYTE> record;
  // Appends the bytes of the value as it lies in memory, so the argument's type sets the width
  // written. That is why the integers below name their type and the coordinates are written as
  // doubles.
  auto put = [&record](auto v) {
    BYTE t[sizeof v];
    std::memcpy(t, &v, sizeof v);
    record.insert(record.end(), t, t + sizeof v);
  };
  put(uint32_t{18});
  for (double v : {1.0, 2.0, 1.0, 2.0}) put(v);
  put(int32_t{2});
  for (double v : {1.0, 2.0, 1.0, kNaN}) put(v);
  for (double v : {5.0, 6.0, 5.0, 6.0}) put(v);
  ComPtr<IPointCollection5> mp(NewMultipoint());
  LONG n = static_cast<LONG>(record.size());
  ASSERT_EQ(As<IKOVAShape2>(mp)->ImportFromKOVAShape(&n, record.data()), S_OK);
  // The 104 bytes are the head of 40, two points of 16, the Z range of 16 and two Z values of 8.
  // The reader has to report exactly these as used and find no room left for M.
  EXPECT_EQ(n, 40 + 32 + 16 + 16);
  VARIANT_BOOL z = VARIANT_FALSE, m = VARIANT_TRUE;
  As<IZAware>(mp)->get_ZAware(&z);
  As<IMAware>(mp)->get_MAware(&m);
  EXPECT_EQ(z, VARIANT_TRUE);
  EXPECT_EQ(m, VARIANT_FALSE);
  ComPtr<IPoint> second;
  ASSERT_EQ(mp->get_Point(1, second.Address()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  second->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);

  std::vector<BYTE> pointForm;
  // The swap empties the record, because the lambda holds a reference to that vector and can only
  // append to it.
  record.swap(pointForm);
  put(uint32_t{1});
  put(1.0);
  put(kNaN);
  n = static_cast<LONG>(record.size());
  // The point form goes into the same multipoint, which then holds just that one point. NaN in Y
  // alone makes it empty, although X is 1.
  ASSERT_EQ(As<IKOVAShape2>(mp)->ImportFromKOVAShape(&n, record.data()), S_OK);
  ComPtr<IPoint> only;
  ASSERT_EQ(mp->get_Point(0, only.Address()), S_OK);
  empty = VARIANT_FALSE;
  only->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

// A refused edit leaves the points and the changed flag as they were.
TEST_F(MultipointClient, RefusedEditLeavesPointsAndChangedFlag) {
  ComPtr<IPointCollection5> mp(TwoPoints());
  ComPtr<IGeometry5> g(As<IGeometry5>(mp));
  // TwoPoints has already set the flag by adding its points, so it is cleared here for the refused
  // edits to be seen on their own.
  g->put_Changed(VARIANT_FALSE);
  WKSPoint p{9, 9};
  // The three calls fail in different ways: a negative count, a start past the end, and a range
  // from 1 that would end at 3 with only two points there.
  EXPECT_EQ(mp->SetWKSPoints(-1, &p), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(mp->InsertWKSPoints(5, 1, &p), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(mp->RemovePoints(1, 2), VX_E_INDEX_OUT_OF_RANGE);
  VARIANT_BOOL changed = VARIANT_TRUE;
  g->get_Changed(&changed);
  EXPECT_EQ(changed, VARIANT_FALSE);
  EXPECT_EQ(Coords(mp.Get()).size(), 2u);
}

TEST_F(MultipointClient, StreamRoundTripsByteForByte) {
  ComPtr<IPointCollection5> mp(NewMultipoint());
  ComPtr<IAttributeAwareness> aa(As<IAttributeAwareness>(mp));
  aa->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  _WKSPointVA va[2] = {{1, 2, 3, 4, 0}, {6, 7, kNaN, 9, 0}};
  mp->SetWKSPointVA(2, va);
  ComPtr<ISpatialReference> sr(NewSpatialReference());
  ComPtr<IGeometry> g(As<IGeometry>(mp));
  g->putref_SpatialReference(sr.Get());
  std::vector<BYTE> saved = Saved(mp.Get());
  // The stream starts with a 2-byte version and a 4-byte length, then the shape buffer. Its 136
  // bytes are 40 for the head, 32 for the points and 32 each for Z and M. The total must be
  // larger, because the spatial reference follows.
  ASSERT_GT(saved.size(), 6u + 136);
  EXPECT_EQ(saved[0], 2);
  int32_t length = 0;
  std::memcpy(&length, &saved[2], 4);
  EXPECT_EQ(length, 40 + 32 + 2 * (16 + 16));

  ComPtr<IPointCollection5> back(NewMultipoint());
  ComPtr<IPersistStream> ps(As<IPersistStream>(back));
  ComPtr<IStream> s(StreamOf(saved));
  ASSERT_EQ(ps->Load(s.Get()), S_OK);
  EXPECT_EQ(Saved(back.Get()), saved);
  // The points read carry the spatial reference read with them.
  ComPtr<IGeometry> bg(As<IGeometry>(back));
  ComPtr<ISpatialReference> bsr, psr;
  bg->get_SpatialReference(bsr.Address());
  ASSERT_TRUE(bsr);
  ComPtr<IPoint> p;
  back->get_Point(1, p.Address());
  p->get_SpatialReference(psr.Address());
  EXPECT_TRUE(SameObject(psr.Get(), bsr.Get()));

  // Version 3 is one above the version written here. The load goes into a multipoint that already
  // has points, and the refusal must leave both of them.
  ComPtr<IStream> newer(StreamOf({3, 0, 40, 0, 0, 0}));
  EXPECT_EQ(ps->Load(newer.Get()), E_FAIL);
  EXPECT_TRUE(HasErrorRecord());
  EXPECT_EQ(Coords(back.Get()).size(), 2u);
}

TEST_F(MultipointClient, BothXmlFormsRoundTripExactly) {
  ComPtr<IPointCollection5> mp(NewMultipoint());
  ComPtr<IAttributeAwareness> aa(As<IAttributeAwareness>(mp));
  aa->put_AttributeAwareness(kovaAttrM | kovaAttrPointID);
  // 0.1 and 1e-300 come back exactly only if the text carries enough digits. The Z values are NaN
  // because this multipoint has M and identifiers but no Z.
  _WKSPointVA va[2] = {{0.1, -2.5, kNaN, 4, 7}, {1e-300, 3, kNaN, kNaN, -8}};
  mp->SetWKSPointVA(2, va);
  ComPtr<ISpatialReference> sr(NewSpatialReference());
  ComPtr<IGeometry> g(As<IGeometry>(mp));
  g->putref_SpatialReference(sr.Get());
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "normal");
    std::wstring text = WriteXml(mp.Get(), binary);
    EXPECT_NE(text.find(binary ? L"MultipointB" : L"MultipointN"), std::wstring::npos);
    if (!binary) {
      EXPECT_NE(text.find(L"<HasID>true</HasID>"), std::wstring::npos);
      EXPECT_NE(text.find(L"<HasZ>false</HasZ>"), std::wstring::npos);
      EXPECT_NE(text.find(L"<HasM>true</HasM>"), std::wstring::npos);
      EXPECT_NE(text.find(L"ArrayOfPoint"), std::wstring::npos);
      // The points go without spatial references: the multipoint's element carries it once.
      EXPECT_EQ(Count(text, L"<SpatialReference"), 1u);
    }
    ComPtr<IUnknown> object;
    ASSERT_EQ(ReadXml(text, object.Address()), S_OK);
    ASSERT_TRUE(object);
    EXPECT_EQ(WriteXml(object.Get(), binary), text);
    // The text alone could hide a loss that happens in both writes, so the object read is also
    // compared with the original by its shape buffer.
    EXPECT_EQ(Shape(object.Get()), Shape(mp.Get()));
    ComPtr<IPointCollection> pc(As<IPointCollection>(object));
    ComPtr<IGeometry> og(As<IGeometry>(object));
    ComPtr<ISpatialReference> osr, psr;
    og->get_SpatialReference(osr.Address());
    ASSERT_TRUE(osr);
    ComPtr<IPoint> p;
    pc->get_Point(0, p.Address());
    p->get_SpatialReference(psr.Address());
    // The document holds the reference once, yet each form must leave the first point sharing the
    // very object read for the multipoint.
    EXPECT_TRUE(SameObject(psr.Get(), osr.Get()));
  }
}

// The multipoint switches the points' spatial references off only for itself: a point
// written after it in the same document keeps its own.
TEST_F(MultipointClient, LaterGeometriesOfTheDocumentKeepTheirSpatialReference) {
  ComPtr<ISpatialReference> sr(NewSpatialReference());
  ComPtr<IPointCollection5> mp(TwoPoints());
  ComPtr<IGeometry> g(As<IGeometry>(mp));
  g->putref_SpatialReference(sr.Get());
  ComPtr<IPoint> p(NewPoint(3, 4));
  p->putref_SpatialReference(sr.Get());
  ComPtr<IGeometryArray> array(Create<IGeometryArray>(CLSID_GeometryArray));
  ASSERT_EQ(array->Add(g.Get()), S_OK);
  ASSERT_EQ(array->Add(p.Get()), S_OK);
  std::wstring text = WriteXml(array.Get());
  // One reference belongs to the multipoint and one to the single point. The two points inside the
  // multipoint write none; a switch left off after it would give 1 here.
  EXPECT_EQ(Count(text, L"<SpatialReference"), 2u);
  ComPtr<IUnknown> object;
  ASSERT_EQ(ReadXml(text, object.Address()), S_OK);
  ComPtr<IGeometryArray> back(As<IGeometryArray>(object));
  ComPtr<IGeometry> second;
  ASSERT_EQ(back->get_Element(1, second.Address()), S_OK);
  ComPtr<ISpatialReference> psr;
  second->get_SpatialReference(psr.Address());
  EXPECT_TRUE(psr);
  EXPECT_EQ(WriteXml(object.Get()), text);
}

// The record is written as integers straight away: it needs no more room than it reports.
TEST_F(MultipointClient, DrawingRecordFitsItsReportedSize) {
  ComPtr<IPointCollection5> mp(NewMultipoint());
  WKSPoint w[3] = {{2.5, -2.5}, {0.4, -0.4}, {1e12, -1e12}};
  mp->AddWKSPoints(3, w);
  ComPtr<IWin32Shape> shape(As<IWin32Shape>(mp));
  // Three points need 12 + 8 x 3 = 36 bytes. The buffer has exactly that size, so a writer that
  // used more room along the way would run past its end.
  std::vector<BYTE> record(12 + 8 * 3);
  BYTE* buffer = record.data();
  LONG n = static_cast<LONG>(record.size());
  ASSERT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &n, &buffer, VARIANT_FALSE, nullptr), S_OK);
  EXPECT_EQ(n, 36);
  int32_t v[9];
  std::memcpy(v, record.data(), sizeof v);
  // The words with index 2 to 7 are the three points. Halves round away from zero, so 2.5 gives 3
  // and -2.5 gives -3, while 0.4 gives 0. Coordinates beyond 32 bits stop at the largest and
  // smallest integer instead of wrapping.
  const int32_t expected[9] = {12, 3, 3, -3, 0, 0, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), 13};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(v[i], expected[i]) << i;
  // One byte too few must be refused as a whole, not cut short.
  n = 35;
  EXPECT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &n, &buffer, VARIANT_FALSE, nullptr), E_INVALIDARG);
}

// ---- The typed arrays --------------------------------------------------------------------

struct ArrayClass {
  const char* name;
  const CLSID* clsid;
  const IID* iid;
  // The first version at which the array reports support. A polyline array has 2, so it answers
  // false for 1 and true for 2, and its lowest namespace must be the one NamespaceOfVersion gives
  // for 2.
  LONG minimumVersion;
  const wchar_t* xmlType;
};
// One test runs over this table, so an array class added here gets the same checks for creation,
// versions, XML type and stream without new code.
const ArrayClass c_arrays[] = {
    {"GeometryArray", &CLSID_GeometryArray, &IID_IGeometryArray, 3, L"ArrayOfGeometry"},
    {"PointArray", &CLSID_PointArray, &IID_IPointArray, 1, L"ArrayOfPoint"},
    {"PathArray", &CLSID_PathArray, &IID_IPathArray, 1, L"ArrayOfPath"},
    {"RingArray", &CLSID_RingArray, &IID_IRingArray, 1, L"ArrayOfRing"},
    {"SegmentArray", &CLSID_SegmentArray, &IID_ISegmentArray, 1, L"ArrayOfSegment"},
    {"SurfacePatchArray", &CLSID_SurfacePatchArray, &IID_ISurfacePatchArray, 1, L"ArrayOfSurfacePatch"},
    {"PolylineArray", &CLSID_PolylineArray, &IID_IPolylineArray, 2, L"ArrayOfPolyline"},
    {"PolygonArray", &CLSID_PolygonArray, &IID_IPolygonArray, 2, L"ArrayOfPolygon"},
    {"RelationResultArray", &CLSID_RelationResultArray, &IID_IRelationResultArray, 3, L"ArrayOfRelationResult"},
};

// Any version other than 1 and 2 gets the last namespace; in the table above that is only 3.
const wchar_t* NamespaceOfVersion(LONG version) {
  switch (version) {
    case 1: return L"http://www.vexa-geometry.org/schemas/vexa/9.0";
    case 2: return L"http://www.vexa-geometry.org/schemas/vexa/9.2";
    default: return L"http://www.vexa-geometry.org/schemas/vexa/9.3";
  }
}

using ArrayClient = MultipointClient;

TEST_F(ArrayClient, EveryArrayIsCreatedByClassIdentifier) {
  for (const ArrayClass& c : c_arrays) {
    SCOPED_TRACE(c.name);
    // Asks for the array's own interface while holding it as IUnknown, so one loop can serve all
    // the classes and still fail when a class does not answer its interface.
    ComPtr<IUnknown> array(Create<IUnknown>(*c.clsid, *c.iid));
    ASSERT_TRUE(array);
    for (const IID* iid : {&IID_IPersistStream, &IID_IPersist, &IID_IXMLSerialize, &IID_IDocumentVersionSupport,
                           &IID_IXMLVersionSupport}) {
      ComPtr<IUnknown> i(As<IUnknown>(array, *iid));
    }
    ComPtr<IPersistStream> ps(As<IPersistStream>(array));
    CLSID id{};
    EXPECT_EQ(ps->GetClassID(&id), S_OK);
    EXPECT_TRUE(IsEqualGUID(id, *c.clsid));
    EXPECT_EQ(ps->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(ps->GetSizeMax(nullptr), E_NOTIMPL);

    ComPtr<IDocumentVersionSupport> dv(As<IDocumentVersionSupport>(array));
    // Neither VARIANT_TRUE nor VARIANT_FALSE, so the method must really write its answer.
    VARIANT_BOOL supported = 7;
    EXPECT_EQ(dv->IsSupportedAtVersion(c.minimumVersion - 1, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_FALSE);
    EXPECT_EQ(dv->IsSupportedAtVersion(c.minimumVersion, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    // Starts as the array itself, so the null seen afterwards was written by the call: it succeeds
    // but offers no replacement object.
    IUnknown* converted = array.Get();
    EXPECT_EQ(dv->ConvertToSupportedObject(1, &converted), S_OK);
    EXPECT_EQ(converted, nullptr);
    ComPtr<IXMLVersionSupport> xv(As<IXMLVersionSupport>(array));
    BSTR ns = nullptr;
    ASSERT_EQ(xv->get_MinNamespaceSupported(&ns), S_OK);
    EXPECT_STREQ(ns, NamespaceOfVersion(c.minimumVersion));
    SysFreeString(ns);

    // An empty array declares its type and holds no child.
    std::wstring text = WriteXml(array.Get());
    // The colon before the name and the quote after it match the whole type name, so a longer name
    // that merely contains it does not count.
    EXPECT_NE(text.find(std::wstring(L":") + c.xmlType + L"\""), std::wstring::npos);
    EXPECT_EQ(text.find(L"<Geometry>", 10), std::wstring::npos);
    // The six bytes are a 2-byte version of 1 and a 4-byte count of 0; an empty array writes
    // nothing after them.
    EXPECT_EQ(Saved(array.Get()), (std::vector<BYTE>{1, 0, 0, 0, 0, 0}));
  }
}

TEST_F(ArrayClient, ObjectArrayPositionsAndReferences) {
  ComPtr<IPointArray> a(Create<IPointArray>(CLSID_PointArray));
  ComPtr<IPoint> p(NewPoint(1, 2)), q(NewPoint(3, 4));
  // Release returns the count that is left, so adding and releasing one reference reads the
  // current number without changing it.
  auto refs = [](IPoint* o) {
    o->AddRef();
    return static_cast<LONG>(o->Release());
  };
  IPoint* out = p.Get();
  // Both arguments are bad here, and the null result pointer is reported ahead of the index.
  EXPECT_EQ(a->get_Element(-1, nullptr), E_POINTER);
  EXPECT_EQ(a->get_Element(0, &out), E_INVALIDARG);
  EXPECT_EQ(a->Insert(1, p.Get()), E_INVALIDARG);
  EXPECT_EQ(a->Insert(-2, p.Get()), E_INVALIDARG);
  // Refused inserts may not hold on to the object: only the test's own reference is there.
  EXPECT_EQ(refs(p.Get()), 1);
  EXPECT_EQ(a->Insert(-1, p.Get()), S_OK);  // appends
  EXPECT_EQ(a->Insert(1, p.Get()), S_OK);   // at the count: appends
  EXPECT_EQ(a->Insert(0, q.Get()), S_OK);
  // The array now holds q, p, p and keeps a reference for each place, which with the test's own
  // makes 3. Removing index 1 drops one of them, and RemoveAll the other.
  EXPECT_EQ(refs(p.Get()), 3);
  LONG n = 0;
  a->get_Count(&n);
  EXPECT_EQ(n, 3);
  {  // released again before the counts below
    ComPtr<IPoint> element;
    ASSERT_EQ(a->get_Element(0, element.Address()), S_OK);
    EXPECT_EQ(element.Get(), q.Get());
  }
  EXPECT_EQ(a->Remove(-1), E_INVALIDARG);
  EXPECT_EQ(a->Remove(3), E_INVALIDARG);
  EXPECT_EQ(a->Remove(1), S_OK);
  EXPECT_EQ(refs(p.Get()), 2);
  EXPECT_EQ(a->RemoveAll(), S_OK);
  EXPECT_EQ(a->RemoveAll(), S_OK);
  EXPECT_EQ(refs(p.Get()), 1);
  EXPECT_EQ(refs(q.Get()), 1);
  ComPtr<IPersistStream> ps(As<IPersistStream>(a));
  // IsDirty answers S_OK for changed and S_FALSE for unchanged, so it must be compared by value;
  // SUCCEEDED would be true for both.
  EXPECT_EQ(ps->IsDirty(), S_OK);
}

TEST_F(ArrayClient, ObjectArrayStreamForm) {
  ComPtr<IPointArray> a(Create<IPointArray>(CLSID_PointArray));
  ComPtr<IPoint> p(NewPoint(1, 2)), q(NewPoint(3, 4));
  a->Add(p.Get());
  a->Add(q.Get());
  std::vector<BYTE> saved = Saved(a.Get());
  ASSERT_GT(saved.size(), 6u);
  EXPECT_EQ(saved[0], 1);
  // The low byte of the 4-byte count, which follows the 2-byte version. The elements come after
  // these six bytes.
  EXPECT_EQ(saved[2], 2);

  ComPtr<IPointArray> back(Create<IPointArray>(CLSID_PointArray));
  ComPtr<IPersistStream> ps(As<IPersistStream>(back));
  ComPtr<IStream> s(StreamOf(saved));
  ASSERT_EQ(ps->Load(s.Get()), S_OK);
  EXPECT_EQ(ps->IsDirty(), S_FALSE);
  EXPECT_EQ(Saved(back.Get()), saved);
  ComPtr<IPoint> second;
  ASSERT_EQ(back->get_Element(1, second.Address()), S_OK);
  double x = 0, y = 0;
  second->QueryCoords(&x, &y);
  EXPECT_EQ(x, 3);
  // Loading creates new points: the coordinates match those of q, but the object is another one.
  EXPECT_FALSE(SameObject(second.Get(), q.Get()));

  // A newer version is refused and the elements stay; version 0 reads like 1.
  struct Case {
    std::vector<BYTE> bytes;
    HRESULT hr;
    // All rows load into the same array, one after the other. The second ends in the middle of the
    // count, and like the first it must leave both elements. The last row is a valid empty array
    // and clears them, so it has to stay last.
    LONG count;
  } cases[] = {{{2, 0, 0, 0, 0, 0}, E_FAIL, 2}, {{1, 0, 1, 0}, STG_E_READFAULT, 2}, {{0, 0, 0, 0, 0, 0}, S_OK, 0}};
  for (const Case& c : cases) {
    ComPtr<IStream> in(StreamOf(c.bytes));
    EXPECT_EQ(ps->Load(in.Get()), c.hr);
    LONG n = -1;
    back->get_Count(&n);
    EXPECT_EQ(n, c.count);
  }
}

TEST_F(ArrayClient, ObjectArrayXmlForm) {
  ComPtr<IPointArray> a(Create<IPointArray>(CLSID_PointArray));
  ComPtr<IPoint> p(NewPoint(1, 2)), q(NewPoint(0.1, -3));
  a->Add(p.Get());
  a->Add(q.Get());
  a->Add(p.Get());
  std::wstring text = WriteXml(a.Get());
  // The point p is in the array twice and is written out in full both times. The space in the
  // search text keeps longer tag names that start the same way out of the count.
  EXPECT_EQ(Count(text, L"<Point "), 3u);
  ComPtr<IUnknown> object;
  ASSERT_EQ(ReadXml(text, object.Address()), S_OK);
  ComPtr<IPointArray> back(As<IPointArray>(object));
  LONG n = 0;
  back->get_Count(&n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(WriteXml(object.Get()), text);

  // Any object with an XML form is a segment array's element, and comes back as one.
  ComPtr<ISegmentArray> segments(Create<ISegmentArray>(CLSID_SegmentArray));
  ComPtr<IXMLSerialize> xp(As<IXMLSerialize>(p));
  ASSERT_EQ(segments->Add(xp.Get()), S_OK);
  text = WriteXml(segments.Get());
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, read.Address()), S_OK);
  EXPECT_EQ(WriteXml(read.Get()), text);

  // A child that is not the array's element kind ends the read.
  ComPtr<IGeometryArray> mixed(Create<IGeometryArray>(CLSID_GeometryArray));
  ComPtr<IPointCollection5> mp(TwoPoints());
  ComPtr<IGeometry> mg(As<IGeometry>(mp));
  mixed->Add(p.Get());
  mixed->Add(mg.Get());
  text = WriteXml(mixed.Get());
  size_t at = text.find(L"ArrayOfGeometry");
  ASSERT_NE(at, std::wstring::npos);
  // The 15 characters of ArrayOfGeometry are replaced, so the text now claims to be a point array
  // while its second child is a multipoint. The first child is a proper point, and still no partly
  // filled array may come back.
  text.replace(at, 15, L"ArrayOfPoint");
  ComPtr<IUnknown> refused;
  EXPECT_EQ(ReadXml(text, refused.Address()), E_NOINTERFACE);
  EXPECT_FALSE(refused);
}

TEST_F(ArrayClient, RelationResultArrayCopiesPairs) {
  ComPtr<IRelationResultArray> r(Create<IRelationResultArray>(CLSID_RelationResultArray));
  kovaRelationPair pairs[2] = {{0, 1}, {2, 3}};
  // The second pair goes in first and the other is inserted before it, so index 0 has to give {0,
  // 1}.
  ASSERT_EQ(r->Add(&pairs[1]), S_OK);
  ASSERT_EQ(r->Insert(0, &pairs[0]), S_OK);
  EXPECT_EQ(r->Insert(3, &pairs[0]), E_INVALIDARG);
  pairs[0].leftIndex = 9;  // the array holds its own copy
  kovaRelationPair got{-1, -1};
  ASSERT_EQ(r->get_Element(0, &got), S_OK);
  EXPECT_EQ(got.leftIndex, 0);
  // Changes only the caller's record. Reading the element again gives 1, so what get_Element hands
  // out is a copy as well.
  got.rightIndex = 7;
  r->get_Element(0, &got);
  EXPECT_EQ(got.rightIndex, 1);
  EXPECT_EQ(r->get_Element(2, &got), E_INVALIDARG);
  // Pairs have no stream form: the version and count are written, then the refusal.
  EXPECT_EQ(Saved(r.Get(), E_NOTIMPL), (std::vector<BYTE>{1, 0, 2, 0, 0, 0}));
}

// Reading the pairs back needs the pair serializer's class and its XML type in the library's
// tables.
TEST_F(ArrayClient, RelationResultArrayXmlRoundTrip) {
  ComPtr<IRelationResultArray> r(Create<IRelationResultArray>(CLSID_RelationResultArray));
  kovaRelationPair pairs[2] = {{0, 1}, {2, 3}};
  r->Add(&pairs[0]);
  r->Add(&pairs[1]);
  kovaRelationPair got{-1, -1};
  std::wstring text = WriteXml(r.Get());
  EXPECT_EQ(Count(text, L"<RelationResult"), 2u);
  // The value 2 occurs only as the left index of the second pair, so this finds that pair's own
  // element in the text.
  EXPECT_NE(text.find(L"<leftIndex>2</leftIndex>"), std::wstring::npos);
  ComPtr<IUnknown> object;
  ASSERT_EQ(ReadXml(text, object.Address()), S_OK);
  ComPtr<IRelationResultArray> back(As<IRelationResultArray>(object));
  LONG n = 0;
  back->get_Count(&n);
  ASSERT_EQ(n, 2);
  back->get_Element(1, &got);
  EXPECT_EQ(got.leftIndex, 2);
  EXPECT_EQ(got.rightIndex, 3);
}

// The polyline, polygon and surface patch arrays are in the library's XML type table: what
// they write reads back as the same array and writes the same text again.
TEST_F(ArrayClient, TypedGeometryArraysReadBackFromXml) {
  // Makes a geometry of the given class from plain coordinates. The points are taken by value, so
  // the braced lists at the calls become a vector whose data can be passed on.
  auto shape = [&](const CLSID& clsid, std::vector<WKSPoint> points) {
    ComPtr<IPointCollection4> pc(Create<IPointCollection4>(clsid));
    EXPECT_EQ(pc->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    return pc;
  };
  ComPtr<IPolylineArray> lines(Create<IPolylineArray>(CLSID_PolylineArray));
  for (double y : {0.0, 2.5})
    ASSERT_EQ(lines->Add(As<IPolyline>(shape(CLSID_Polyline, {{0, y}, {1, y + 1}})).Get()), S_OK);
  ComPtr<IPolygonArray> polygons(Create<IPolygonArray>(CLSID_PolygonArray));
  // The ring is given closed, with its first point repeated at the end.
  ASSERT_EQ(polygons->Add(As<IPolygon>(shape(CLSID_Polygon, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}})).Get()), S_OK);
  // Left empty on purpose of the table below, which expects 0 children: for this class the round
  // trip covers the array's own type, not its elements.
  ComPtr<ISurfacePatchArray> patches(Create<ISurfacePatchArray>(CLSID_SurfacePatchArray));
  const struct {
    const char* name;
    // A borrowed pointer: the smart pointers above own the arrays and have to outlive the loop.
    IUnknown* array;
    const IID* iid;
    const wchar_t* child;
    size_t children;
  } cases[] = {
      {"PolylineArray", lines.Get(), &IID_IPolylineArray, L"<Polyline ", 2},
      {"PolygonArray", polygons.Get(), &IID_IPolygonArray, L"<Polygon ", 1},
      {"SurfacePatchArray", patches.Get(), &IID_ISurfacePatchArray, L"<SurfacePatch", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring text = WriteXml(c.array);
    EXPECT_EQ(Count(text, c.child), c.children);
    ComPtr<IUnknown> object;
    ASSERT_EQ(ReadXml(text, object.Address()), S_OK);
    ASSERT_TRUE(object);
    // Asks the object read for the interface of its own array class, so a document that came back
    // as some other kind of array would not pass.
    ComPtr<IUnknown> typed(As<IUnknown>(object, *c.iid));
    EXPECT_EQ(WriteXml(object.Get()), text);
  }
}

}  // namespace
