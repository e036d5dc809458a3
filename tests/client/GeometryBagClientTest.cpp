// The geometry bag as a client meets it: creation by class identifier and aggregation, shared
// members, insertion positions, the index errors with their records, the envelope and
// emptiness over the members, enumeration, cloning and assignment, the indexing switch.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/GeosBuild.h"
#include "vexa/bag.h"
#include "vexa/enumerators.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/spatialref.h"

namespace {

// The answer expected for an index outside the members, whether the call adds, reads, inserts or
// removes.
constexpr HRESULT c_outOfCollection = VX_E_INDEX_OUT_OF_RANGE;
// Marks a position that is passed as a null VARIANT pointer.
constexpr VARTYPE c_noVariant = 0xFFFF;

// The tests make a bag, fill it mostly with points whose X serves as a label, act on it, and then
// compare the labels through Xs. Refused calls are checked in two ways: by the error record they
// leave and by the labels being unchanged.
class GeometryBagClient : public VexaClient {
 protected:
  // The bag is released before the base class tears down. Left to the member's destructor, the
  // release would come after the whole of TearDown.
  void TearDown() override {
    bag.Reset();
    VexaClient::TearDown();
  }

  ComPtr<IGeometryCollection> NewBag() { return New<IGeometryCollection>(CLSID_GeometryBag); }

  ComPtr<IGeometry> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return As<IGeometry>(p.Get());
  }

  // A polyline of one path through the points.
  ComPtr<IGeometry> NewPolyline(std::vector<WKSPoint> points) {
    // The points arrive by value, which gives this method its own writable array to pass to
    // AddWKSPoints.
    ComPtr<IPointCollection> line = New<IPointCollection>(CLSID_Polyline);
    EXPECT_EQ(line->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    return As<IGeometry>(line.Get());
  }

  // The X of every member, in order (NaN for a member that is no point).
  static std::vector<double> Xs(IGeometryCollection* c) {
    // Comparing the result with a list of numbers checks count, order and identity at once. NaN
    // equals nothing, itself included, so a member that is no point makes such a comparison fail.
    LONG n = 0;
    EXPECT_EQ(c->get_GeometryCount(&n), S_OK);
    std::vector<double> xs;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> g;
      EXPECT_EQ(c->get_Geometry(i, g.Address()), S_OK);
      ComPtr<IPoint> p;
      double x = NAN;
      if (SUCCEEDED(g->QueryInterface(IID_IPoint, p.VoidAddress()))) p->get_X(&x);
      xs.push_back(x);
    }
    return xs;
  }

  // A bag of the points x = 0, 1, ..., n - 1.
  void FillPoints(IGeometryCollection* c, int n) {
    // ASSERT_EQ returns from this helper alone, and the calling test goes on. The tests' own
    // checks on count or labels then show a bag that was filled short.
    for (int i = 0; i < n; ++i) ASSERT_EQ(c->AddGeometry(NewPoint(i, 0).Get(), nullptr, nullptr), S_OK);
  }

  static WKSEnvelope Box(IGeometry* g) {
    ComPtr<IEnvelope> e;
    EXPECT_EQ(g->get_Envelope(e.Address()), S_OK);
    // The box starts as NaN, so a call that yields no envelope shows up as NaN coordinates and not
    // as a plausible box at zero.
    WKSEnvelope box{NAN, NAN, NAN, NAN};
    if (e) e->QueryWKSCoords(&box);
    return box;
  }

  // Two interface pointers of one COM object may differ, but asking for IUnknown gives the same
  // pointer each time, so identity is compared there.
  static bool Same(IUnknown* a, IUnknown* b) { return As<IUnknown>(a).Get() == As<IUnknown>(b).Get(); }

  ComPtr<IGeometryCollection> bag;
};

TEST_F(GeometryBagClient, ANewBagIsAnEmptyGeometryOfTypeSeventeen) {
  bag = NewBag();
  ASSERT_TRUE(bag);
  ComPtr<IGeometry> g = As<IGeometry>(bag.Get());
  // The plain values passed out start at something other than the expected answer, here -1, so a
  // call that returns S_OK without writing anything fails its check.
  LONG n = -1;
  EXPECT_EQ(bag->get_GeometryCount(&n), S_OK);
  EXPECT_EQ(n, 0);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(g->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryBag);
  kovaGeometryDimension dimension = kovaGeometry0Dimension;
  EXPECT_EQ(g->get_Dimension(&dimension), S_OK);
  EXPECT_EQ(dimension, kovaGeometryNoDimension);
  ComPtr<IEnumGeometry> members = As<IEnumGeometry>(bag.Get());
  ComPtr<IGeometry> next = NewPoint(0, 0);
  EXPECT_EQ(members->Next(next.Address()), S_FALSE);
  EXPECT_FALSE(next);
  VARIANT_BOOL lossless = VARIANT_TRUE;
  EXPECT_EQ(As<IGeometryBag>(bag.Get())->get_LosslessExport(&lossless), S_OK);
  EXPECT_EQ(lossless, VARIANT_FALSE);
  ComPtr<ISpatialReference> sr;
  EXPECT_EQ(g->get_SpatialReference(sr.Address()), S_OK);
  EXPECT_FALSE(sr);
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(As<IPersistStream>(bag.Get())->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_GeometryBag));
  // Null out-pointers answer E_POINTER.
  EXPECT_EQ(bag->get_GeometryCount(nullptr), E_POINTER);
  EXPECT_EQ(g->get_IsEmpty(nullptr), E_POINTER);
  EXPECT_EQ(members->Next(nullptr), E_POINTER);
  // Here the null is an input, the member to add, and it gets the same E_POINTER as the null
  // outputs above.
  EXPECT_EQ(bag->AddGeometry(nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(GeometryBagClient, InterfacesOfOneFaceAnswerTheSamePointer) {
  bag = NewBag();
  struct Pair {
    const IID* a;
    const IID* b;
  } pairs[] = {
      {&IID_IGeometry, &IID_IGeometry5}, {&IID_IGeometry2, &IID_IGeometry4}, {&IID_IGeometry3, &IID_IGeometry},
      {&IID_IKOVAShape, &IID_IKOVAShape2}, {&IID_IPersist, &IID_IPersistStream},
  };
  // The second argument of As names the interface to ask for, while the result is held as
  // IUnknown, which each COM interface starts with. Equal raw pointers therefore mean that one
  // interface pointer serves both identifiers of the pair.
  for (const Pair& p : pairs) {
    SCOPED_TRACE(GuidText(*p.a));
    ComPtr<IUnknown> a = As<IUnknown>(bag.Get(), *p.a);
    ComPtr<IUnknown> b = As<IUnknown>(bag.Get(), *p.b);
    EXPECT_EQ(a.Get(), b.Get());
  }
  for (const IID* iid : {&IID_IGeometryBag, &IID_IRelationalOperator, &IID_ITopologicalOperator, &IID_IEnumGeometry,
                         &IID_IWkb, &IID_IClone, &IID_ITransform2D, &IID_ISpatialIndex, &IID_IDocumentVersionSupport})
    As<IUnknown>(bag.Get(), *iid);
  ComPtr<IUnknown> none;
  EXPECT_EQ(bag->QueryInterface(IID_IPointCollection, none.VoidAddress()), E_NOINTERFACE);
}

// A client object that aggregates a bag.
class Outer final : public IUnknown {
 public:
  // Under COM's aggregation rules the outer object answers IUnknown itself and passes other
  // identifiers to the inner one. Forwarding IUnknown as well would expose the bag's own identity.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    // No AddRef is made here: the pointer the bag returns counts its references on the outer
    // object, which is why the test sees refs go to 2.
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  // Reaching zero deletes nothing, because the object lives on the test's stack. The count exists
  // to be inspected and starts at 1 for the test itself.
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  // The bag's own IUnknown, the one that does not delegate to the outer object. It holds one
  // reference, which the test releases by hand.
  IUnknown* inner = nullptr;
  LONG refs = 1;
};

TEST_F(GeometryBagClient, AnAggregatedBagAnswersForItsOuterObject) {
  Outer outer;
  {
    ComPtr<IClassFactory> factory = Factory(CLSID_GeometryBag);
    // COM allows only IID_IUnknown to be requested when an outer object is given, since the outer
    // needs the pointer that controls the inner object's lifetime.
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
  }
  {
    ComPtr<IGeometryCollection> c;
    ASSERT_EQ(outer.QueryInterface(IID_IGeometryCollection, c.VoidAddress()), S_OK);
    // The count was 1 for the test; c adds one, counted on the outer object and not on the bag.
    EXPECT_EQ(outer.refs, 2);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(c->QueryInterface(IID_IUnknown, identity.VoidAddress()), S_OK);
    // Asked through one of its interfaces, the bag leads back to the outer object, so a client
    // sees a single identity.
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    EXPECT_EQ(c->AddGeometry(NewPoint(1, 2).Get(), nullptr, nullptr), S_OK);
    LONG n = 0;
    EXPECT_EQ(c->get_GeometryCount(&n), S_OK);
    EXPECT_EQ(n, 1);
  }
  // c and identity have gone out of scope. A count of 1 also shows that the bag keeps no counted
  // reference to its outer object; with one, the two would hold each other.
  EXPECT_EQ(outer.refs, 1);
  // This gives back the reference from CreateInstance while outer still exists, so the bag can
  // reach it during its own destruction.
  outer.inner->Release();
}

TEST_F(GeometryBagClient, MembersAreSharedNotCopied) {
  bag = NewBag();
  ComPtr<IGeometry> p = NewPoint(1, 1);
  ASSERT_EQ(bag->AddGeometry(p.Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry> held;
  ASSERT_EQ(bag->get_Geometry(0, held.Address()), S_OK);
  // The same pointer comes back. The change made next through p, X from 1 to 7, must then be
  // visible through the bag.
  EXPECT_EQ(held.Get(), p.Get());
  ASSERT_EQ(As<IPoint>(p.Get())->PutCoords(7, 8), S_OK);
  EXPECT_EQ(Xs(bag.Get()), std::vector<double>({7}));
}

// The rows fit one rule: the target position is before, or after + 1, and -1 stands for the end.
// So after 0 inserts at 1, after -2 becomes -1 and appends, and after 2 gives 3, which is the
// count and appends too. VT_EMPTY reads as 0, and a VT_ERROR argument counts as not given.
TEST_F(GeometryBagClient, AddGeometryPlacesByBeforeOrAfter) {
  // Into the bag of points 0, 1, 2 goes the point 9.
  struct Case {
    const char* name;
    VARTYPE beforeType;  // c_noVariant: no VARIANT at all
    LONG before;
    VARTYPE afterType;
    LONG after;
    std::vector<double> xs;
  } cases[] = {
      {"neither", c_noVariant, 0, c_noVariant, 0, {0, 1, 2, 9}},
      {"before 0", VT_I4, 0, c_noVariant, 0, {9, 0, 1, 2}},
      {"after 0", c_noVariant, 0, VT_I4, 0, {0, 9, 1, 2}},
      {"before -1", VT_I4, -1, c_noVariant, 0, {0, 1, 2, 9}},
      {"after -2", c_noVariant, 0, VT_I4, -2, {0, 1, 2, 9}},
      {"before 3", VT_I4, 3, c_noVariant, 0, {0, 1, 2, 9}},
      {"after 2", c_noVariant, 0, VT_I4, 2, {0, 1, 2, 9}},
      {"empty before", VT_EMPTY, 0, c_noVariant, 0, {9, 0, 1, 2}},
      {"before 1, after missing", VT_I4, 1, VT_ERROR, 0, {0, 9, 1, 2}},
      {"before missing, after 1", VT_ERROR, 0, VT_I4, 1, {0, 1, 9, 2}},
      {"before 1 as a short", VT_I2, 1, c_noVariant, 0, {0, 9, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bag = NewBag();
    FillPoints(bag.Get(), 3);
    VARIANT before, after;
    VariantInit(&before);
    VariantInit(&after);
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation marks an omitted optional argument. The
    // c_noVariant mark is stored as a type too, but a VARIANT holding it is never passed: the call
    // gets a null pointer in its place.
    auto fill = [](VARIANT& v, VARTYPE t, LONG value) {
      V_VT(&v) = t;
      if (t == VT_I4) V_I4(&v) = value;
      if (t == VT_I2) V_I2(&v) = static_cast<short>(value);
      if (t == VT_ERROR) V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
    };
    fill(before, c.beforeType, c.before);
    fill(after, c.afterType, c.after);
    EXPECT_EQ(bag->AddGeometry(NewPoint(9, 0).Get(), c.beforeType == c_noVariant ? nullptr : &before,
                               c.afterType == c_noVariant ? nullptr : &after),
              S_OK);
    EXPECT_EQ(Xs(bag.Get()), c.xs);
  }
}

TEST_F(GeometryBagClient, AddGeometryRefusesWithARecordAndChangesNothing) {
  // With both positions given the call fails on the argument count, even in an empty bag where an
  // index error might be expected. VT_EMPTY counts as given. The other limits follow from the
  // target position: with 2 members, before 3 lies past the end and after -3 becomes -2; in an
  // empty bag after 0 becomes 1.
  struct Case {
    const char* name;
    int members;
    VARTYPE beforeType;
    LONG before;
    VARTYPE afterType;
    LONG after;
    HRESULT hr;
    std::wstring text;
  } cases[] = {
      {"both given, empty bag", 0, VT_I4, 0, VT_I4, 0, DISP_E_BADPARAMCOUNT,
       L"Only one of the two positions, before or after, may be given."},
      {"both given, one empty", 2, VT_EMPTY, 0, VT_I4, 0, DISP_E_BADPARAMCOUNT,
       L"Only one of the two positions, before or after, may be given."},
      {"before past the end", 2, VT_I4, 3, c_noVariant, 0, c_outOfCollection, L"The index is outside the collection."},
      {"before -2", 2, VT_I4, -2, c_noVariant, 0, c_outOfCollection, L"The index is outside the collection."},
      {"after 0 in an empty bag", 0, c_noVariant, 0, VT_I4, 0, c_outOfCollection,
       L"The index is outside the collection."},
      {"after -3", 2, c_noVariant, 0, VT_I4, -3, c_outOfCollection, L"The index is outside the collection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bag = NewBag();
    FillPoints(bag.Get(), c.members);
    VARIANT before, after;
    VariantInit(&before);
    VariantInit(&after);
    V_VT(&before) = c.beforeType;
    V_VT(&after) = c.afterType;
    if (c.beforeType == VT_I4) V_I4(&before) = c.before;
    if (c.afterType == VT_I4) V_I4(&after) = c.after;
    ComPtr<IGeometry> p = NewPoint(9, 0);
    // This clears the thread's error object, so the record taken below can only come from this
    // call.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(bag->AddGeometry(p.Get(), c.beforeType == c_noVariant ? nullptr : &before,
                               c.afterType == c_noVariant ? nullptr : &after),
              c.hr);
    ErrorRecordTaken record = TakeErrorRecord();
    EXPECT_EQ(record.description, c.text);
    EXPECT_TRUE(IsEqualGUID(record.iid, IID_IGeometryCollection));
    EXPECT_EQ(record.source, L"\"kova.GeometryBag\"");
    LONG n = -1;
    bag->get_GeometryCount(&n);
    // Point 9 must not have been added: a refused call leaves the count as FillPoints made it.
    EXPECT_EQ(n, c.members);
  }
  // A position that is no number fails with the conversion's answer.
  bag = NewBag();
  VARIANT text;
  VariantInit(&text);
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = SysAllocString(L"first");
  HRESULT hr = bag->AddGeometry(NewPoint(9, 0).Get(), &text, nullptr);
  // The exact code belongs to the conversion of the text to a number, so the test asks only for a
  // failure with some error text.
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(TakeErrorText(), L"");
  // VariantClear frees the string allocated above. It comes after the call, which reads the
  // string.
  VariantClear(&text);
  LONG n = -1;
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 0);
}

TEST_F(GeometryBagClient, IndexesOutsideTheMembersFailWithTheirRecord) {
  bag = NewBag();
  FillPoints(bag.Get(), 5);
  // The QueryGeometries rows share this array. It must still be all null at the end, since a
  // refused query may not hand out part of a range.
  std::vector<IGeometry*> out(8, nullptr);
  // There are 5 members. Start 4 with count 2 would need index 5; a count of -1 means "to the end"
  // for QueryGeometries, but start 6 is already past it, and -2 has no such meaning.
  // RemoveGeometries takes no -1 count, and its start of -1 does not go with a count of 2. For
  // insertion 6 is one past the last allowed position.
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
  } cases[] = {
      {"get_Geometry -1", [&] { ComPtr<IGeometry> g; return bag->get_Geometry(-1, g.Address()); }},
      {"get_Geometry 5", [&] { ComPtr<IGeometry> g; return bag->get_Geometry(5, g.Address()); }},
      {"QueryGeometries 4, 2", [&] { return bag->QueryGeometries(4, 2, out.data()); }},
      {"QueryGeometries -1, 1", [&] { return bag->QueryGeometries(-1, 1, out.data()); }},
      {"QueryGeometries 6, -1", [&] { return bag->QueryGeometries(6, -1, out.data()); }},
      {"QueryGeometries 0, -2", [&] { return bag->QueryGeometries(0, -2, out.data()); }},
      {"RemoveGeometries -1, 2", [&] { return bag->RemoveGeometries(-1, 2); }},
      {"RemoveGeometries 5, 1", [&] { return bag->RemoveGeometries(5, 1); }},
      {"RemoveGeometries 2, -1", [&] { return bag->RemoveGeometries(2, -1); }},
      {"InsertGeometries 6", [&] { IGeometry* one[1] = {NewPoint(9, 9).Get()}; return bag->InsertGeometries(6, 1, one); }},
      {"InsertGeometries -2", [&] { IGeometry* one[1] = {NewPoint(9, 9).Get()}; return bag->InsertGeometries(-2, 1, one); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(), c_outOfCollection);
    ErrorRecordTaken record = TakeErrorRecord();
    EXPECT_EQ(record.description, L"The index is outside the collection.");
    EXPECT_TRUE(IsEqualGUID(record.iid, IID_IGeometryCollection));
    // All rows work on the same bag, so this check also guards the starting state of the next row.
    EXPECT_EQ(Xs(bag.Get()), std::vector<double>({0, 1, 2, 3, 4}));
  }
  for (IGeometry* g : out) EXPECT_EQ(g, nullptr);
}

TEST_F(GeometryBagClient, QueryInsertAndRemoveRanges) {
  bag = NewBag();
  FillPoints(bag.Get(), 5);
  IGeometry* out[3] = {};
  // From index 2 to the end of 5 members makes 3 pointers, exactly the size of the array. The
  // caller sizes the array, so a -1 count needs the member count known beforehand.
  ASSERT_EQ(bag->QueryGeometries(2, -1, out), S_OK);
  for (int i = 0; i < 3; ++i) {
    ComPtr<IGeometry> g;
    // QueryGeometries hands over a counted reference for each pointer. Attach takes that reference
    // without adding another, so each is released once.
    g.Attach(out[i]);
    double x = NAN;
    As<IPoint>(g.Get())->get_X(&x);
    EXPECT_EQ(x, 2 + i);
  }
  // Each row starts from the points 0 to 4. RemoveGeometries reads -1 with a count of 1 as the
  // last member, and a count of 0 succeeds even at index 7, so an empty range is not checked
  // against the end.
  struct Case {
    const char* name;
    std::function<HRESULT(IGeometryCollection*)> call;
    std::vector<double> xs;
  } cases[] = {
      {"remove the last", [](IGeometryCollection* c) { return c->RemoveGeometries(-1, 1); }, {0, 1, 2, 3}},
      {"remove none past the end", [](IGeometryCollection* c) { return c->RemoveGeometries(7, 0); }, {0, 1, 2, 3, 4}},
      {"remove a run", [](IGeometryCollection* c) { return c->RemoveGeometries(1, 3); }, {0, 4}},
      {"insert a block at 1",
       [this](IGeometryCollection* c) {
         // The array holds raw pointers, so a and b keep the two points alive until
         // InsertGeometries has returned.
         ComPtr<IGeometry> a = NewPoint(7, 0), b = NewPoint(8, 0);
         IGeometry* two[2] = {a.Get(), b.Get()};
         return c->InsertGeometries(1, 2, two);
       },
       {0, 7, 8, 1, 2, 3, 4}},
      {"add another collection",
       [this](IGeometryCollection* c) {
         // The other bag is gone when this function returns. Its point must survive on the
         // reference held by the receiving bag.
         ComPtr<IGeometryCollection> other = NewBag();
         other->AddGeometry(NewPoint(7, 0).Get(), nullptr, nullptr);
         return c->AddGeometryCollection(other.Get());
       },
       {0, 1, 2, 3, 4, 7}},
      {"insert another collection at 0",
       [this](IGeometryCollection* c) {
         ComPtr<IGeometryCollection> other = NewBag();
         FillPoints(other.Get(), 2);
         return c->InsertGeometryCollection(0, other.Get());
       },
       {0, 1, 0, 1, 2, 3, 4}},
      {"set from the own members",
       [](IGeometryCollection* c) {
         IGeometry* mine[2] = {};
         // The references obtained here keep points 3 and 4 alive while SetGeometries drops the
         // old members, which include these two. They are given back afterwards.
         c->QueryGeometries(3, 2, mine);
         HRESULT hr = c->SetGeometries(2, mine);
         mine[0]->Release();
         mine[1]->Release();
         return hr;
       },
       {3, 4}},
      {"set from itself", [](IGeometryCollection* c) { return c->SetGeometryCollection(c); }, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bag = NewBag();
    FillPoints(bag.Get(), 5);
    EXPECT_EQ(c.call(bag.Get()), S_OK);
    EXPECT_EQ(Xs(bag.Get()), c.xs);
  }
  // A large collection goes through the heap: every member arrives, in order.
  bag = NewBag();
  ComPtr<IGeometryCollection> many = NewBag();
  FillPoints(many.Get(), 40);
  ASSERT_EQ(bag->AddGeometryCollection(many.Get()), S_OK);
  std::vector<double> xs = Xs(bag.Get());
  // The size is asserted first, because the loop below indexes 40 elements without checking.
  ASSERT_EQ(xs.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(xs[static_cast<size_t>(i)], i);
}

TEST_F(GeometryBagClient, EmptinessAndEnvelopeComeFromTheMembers) {
  bag = NewBag();
  ComPtr<IGeometry> a = New<IGeometry>(CLSID_Polygon), b = New<IGeometry>(CLSID_Polygon);
  bag->AddGeometry(a.Get(), nullptr, nullptr);
  bag->AddGeometry(b.Get(), nullptr, nullptr);
  ComPtr<IGeometry> g = As<IGeometry>(bag.Get());
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
  // Two members are present, but both are empty polygons, so the bag is empty as well. IsEmpty
  // looks at the content of the members and not at their count.
  EXPECT_EQ(empty, VARIANT_TRUE);
  bag->AddGeometry(NewPoint(1, 1).Get(), nullptr, nullptr);
  // S_FALSE is a success code, so SUCCEEDED would not tell the two answers apart; the value and
  // the code both say "not empty".
  EXPECT_EQ(g->get_IsEmpty(&empty), S_FALSE);
  EXPECT_EQ(empty, VARIANT_FALSE);
  kovaGeometryDimension dimension = kovaGeometryNoDimension;
  EXPECT_EQ(g->get_Dimension(&dimension), S_OK);
  // The polygons hold no points and still count here: the largest of 2, 2 and 0 is 2.
  EXPECT_EQ(dimension, kovaGeometry2Dimension);  // the largest of the members

  bag = NewBag();
  g = As<IGeometry>(bag.Get());
  bag->AddGeometry(NewPoint(1, 1).Get(), nullptr, nullptr);
  bag->AddGeometry(NewPolyline({{2, 5}, {4, 3}}).Get(), nullptr, nullptr);
  // The point gives (1, 1) and the line spans X 2 to 4 and Y 3 to 5, so the union runs from (1, 1)
  // to (4, 5).
  WKSEnvelope box = Box(g.Get());
  EXPECT_EQ(box.XMin, 1);
  EXPECT_EQ(box.YMin, 1);
  EXPECT_EQ(box.XMax, 4);
  EXPECT_EQ(box.YMax, 5);
  EXPECT_EQ(g->get_Dimension(&dimension), S_OK);
  EXPECT_EQ(dimension, kovaGeometry1Dimension);
  // Index 1 is the line. The box has to shrink back to the point, so an envelope computed earlier
  // must not outlive a removal.
  ASSERT_EQ(bag->RemoveGeometries(1, 1), S_OK);
  box = Box(g.Get());
  EXPECT_EQ(box.XMin, 1);
  EXPECT_EQ(box.YMax, 1);
  // A member changed through the caller's pointer shows once the bag is told.
  ComPtr<IGeometry> p;
  bag->get_Geometry(0, p.Address());
  As<IPoint>(p.Get())->PutCoords(3, 3);
  // The point moved without the bag taking part. This call is what makes the bag look at its
  // members again, and the box then follows from 1 to 3.
  ASSERT_EQ(bag->GeometriesChanged(), S_OK);
  box = Box(g.Get());
  EXPECT_EQ(box.XMax, 3);
  WKSEnvelope direct{};
  // The same box read without an envelope object in between; both ways must see the moved point.
  EXPECT_EQ(As<IGeometry5>(bag.Get())->QueryWKSEnvelope(&direct), S_OK);
  EXPECT_EQ(direct.XMin, 3);
  // SetEmpty drops every member and the envelope with them.
  ASSERT_EQ(g->SetEmpty(), S_OK);
  box = Box(g.Get());
  EXPECT_TRUE(std::isnan(box.XMin));
  EXPECT_EQ(g->get_Dimension(&dimension), S_OK);
  EXPECT_EQ(dimension, kovaGeometryNoDimension);
}

TEST_F(GeometryBagClient, TheSpatialReferenceGoesToEveryMember) {
  bag = NewBag();
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IGeometry> early = NewPoint(1, 1);
  bag->AddGeometry(early.Get(), nullptr, nullptr);
  ComPtr<IGeometry> g = As<IGeometry>(bag.Get());
  // One point is already a member and the polyline comes later, so the test covers both ways a
  // reference reaches a member: pushed out when it is set, and given when a member is added.
  ASSERT_EQ(g->putref_SpatialReference(sr.Get()), S_OK);
  // Added later, a member without a spatial reference takes the bag's.
  ComPtr<IGeometry> late = NewPolyline({{0, 0}, {1, 1}});
  bag->AddGeometry(late.Get(), nullptr, nullptr);
  for (IGeometry* member : {g.Get(), early.Get(), late.Get()}) {
    ComPtr<ISpatialReference> its;
    EXPECT_EQ(member->get_SpatialReference(its.Address()), S_OK);
    EXPECT_TRUE(Same(its.Get(), sr.Get()));
  }
}

TEST_F(GeometryBagClient, TheEnumeratorWalksTheMembersWithOneCursor) {
  bag = NewBag();
  FillPoints(bag.Get(), 3);
  ComPtr<IEnumGeometry> e = As<IEnumGeometry>(bag.Get());
  LONG n = 0;
  EXPECT_EQ(e->get_Count(&n), S_OK);
  EXPECT_EQ(n, 3);
  std::vector<double> seen;
  ComPtr<IGeometry> g;
  // The loop stops at the first answer other than S_OK. That last call also leaves g null, as
  // checked below.
  while (e->Next(g.Address()) == S_OK) {
    double x = NAN;
    As<IPoint>(g.Get())->get_X(&x);
    seen.push_back(x);
  }
  EXPECT_EQ(seen, std::vector<double>({0, 1, 2}));
  EXPECT_FALSE(g);
  // Another user of the face shares the cursor: it stays at the end until Reset.
  ComPtr<IEnumGeometry> again = As<IEnumGeometry>(bag.Get());
  // The position belongs to the bag, not to the pointer, so a second IEnumGeometry starts where
  // the first stopped. Code that enumerates a bag handed to it should call Reset first.
  EXPECT_EQ(again->Next(g.Address()), S_FALSE);
  EXPECT_EQ(again->Reset(), S_OK);
  // Reset went through the other pointer, and this one restarts at point 0 as well.
  EXPECT_EQ(e->Next(g.Address()), S_OK);
  double x = NAN;
  As<IPoint>(g.Get())->get_X(&x);
  EXPECT_EQ(x, 0);
}

TEST_F(GeometryBagClient, CloneCopiesTheMembersAndSharesTheSpatialReference) {
  bag = NewBag();
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  As<IGeometry>(bag.Get())->putref_SpatialReference(sr.Get());
  FillPoints(bag.Get(), 3);
  // A new bag has indexing off, so finding it on in the copy shows that Clone carried it over.
  ASSERT_EQ(As<ISpatialIndex>(bag.Get())->put_AllowIndexing(VARIANT_TRUE), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(As<IClone>(bag.Get())->Clone(copy.Address()), S_OK);
  ComPtr<IGeometryCollection> other = As<IGeometryCollection>(copy.Get());
  EXPECT_EQ(Xs(other.Get()), Xs(bag.Get()));
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IGeometry> mine, theirs;
    bag->get_Geometry(i, mine.Address());
    other->get_Geometry(i, theirs.Address());
    // Equal labels with different pointers mean that each member was copied, unlike the sharing
    // that AddGeometry does.
    EXPECT_NE(mine.Get(), theirs.Get());
  }
  ComPtr<ISpatialReference> its;
  As<IGeometry>(copy.Get())->get_SpatialReference(its.Address());
  EXPECT_TRUE(Same(its.Get(), sr.Get()));
  VARIANT_BOOL allow = VARIANT_FALSE;
  EXPECT_EQ(As<ISpatialIndex>(copy.Get())->get_AllowIndexing(&allow), S_OK);
  EXPECT_EQ(allow, VARIANT_TRUE);
  VARIANT_BOOL equal = VARIANT_FALSE;
  // The bag does not implement comparison through IClone, which is why this test compares the
  // labels and pointers itself.
  EXPECT_EQ(As<IClone>(bag.Get())->IsEqual(copy.Get(), &equal), E_NOTIMPL);
  EXPECT_EQ(As<IClone>(bag.Get())->IsIdentical(copy.Get(), &equal), E_NOTIMPL);
}

TEST_F(GeometryBagClient, AssignTakesCopiesOfAnyCollectionsParts) {
  // A polyline of two paths gives a bag of two paths.
  ComPtr<IGeometryCollection> line = New<IGeometryCollection>(CLSID_Polyline);
  for (double y : {0.0, 5.0}) {
    ComPtr<IPointCollection> path = New<IPointCollection>(CLSID_Path);
    WKSPoint pts[] = {{0, y}, {1, y}};
    path->AddWKSPoints(2, pts);
    ASSERT_EQ(line->AddGeometry(As<IGeometry>(path.Get()).Get(), nullptr, nullptr), S_OK);
  }
  bag = NewBag();
  // The bag starts with two points and should end with two paths. The count is 2 either way, so
  // the type check in the loop is what proves the replacement.
  FillPoints(bag.Get(), 2);
  ASSERT_EQ(As<IClone>(bag.Get())->Assign(As<IClone>(line.Get()).Get()), S_OK);
  LONG n = 0;
  bag->get_GeometryCount(&n);
  ASSERT_EQ(n, 2);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IGeometry> g, part;
    bag->get_Geometry(i, g.Address());
    line->get_Geometry(i, part.Address());
    kovaGeometryType type = kovaGeometryNull;
    g->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPath);
    // The members are copies; the polyline keeps its own paths.
    EXPECT_NE(g.Get(), part.Get());
  }
  WKSEnvelope box = Box(As<IGeometry>(bag.Get()).Get());
  // The value 5 comes from the second path, so the envelope is built from the new members and not
  // from the points at Y = 0.
  EXPECT_EQ(box.YMax, 5);
  // Assigning the bag to itself keeps it; a source without parts empties it and is refused.
  ASSERT_EQ(As<IClone>(bag.Get())->Assign(As<IClone>(bag.Get()).Get()), S_OK);
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 2);
  // A point has no parts to take. The bag has already lost its members when the refusal is
  // returned, so a caller cannot count on a failed Assign leaving the bag as it was. This case
  // stands last because it empties the bag.
  EXPECT_EQ(As<IClone>(bag.Get())->Assign(As<IClone>(NewPoint(1, 1).Get()).Get()), E_POINTER);
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 0);
}

TEST_F(GeometryBagClient, TheIndexingSwitchReachesTheMembers) {
  bag = NewBag();
  ComPtr<IGeometry> before = NewPolyline({{0, 0}, {1, 1}});
  bag->AddGeometry(before.Get(), nullptr, nullptr);
  ComPtr<ISpatialIndex> index = As<ISpatialIndex>(bag.Get());
  VARIANT_BOOL allow = VARIANT_TRUE;
  EXPECT_EQ(index->get_AllowIndexing(&allow), S_OK);
  EXPECT_EQ(allow, VARIANT_FALSE);
  EXPECT_EQ(As<ISpatialIndex>(before.Get())->get_AllowIndexing(&allow), S_OK);
  EXPECT_EQ(allow, VARIANT_FALSE);  // the bag gave its own switch
  ASSERT_EQ(index->put_AllowIndexing(VARIANT_TRUE), S_OK);
  EXPECT_EQ(As<ISpatialIndex>(before.Get())->get_AllowIndexing(&allow), S_OK);
  EXPECT_EQ(allow, VARIANT_TRUE);
  ComPtr<IGeometry> after = NewPolyline({{0, 0}, {2, 2}});
  // Turned off by hand first, so the value found after AddGeometry can only have come from the
  // bag.
  As<ISpatialIndex>(after.Get())->put_AllowIndexing(VARIANT_FALSE);
  bag->AddGeometry(after.Get(), nullptr, nullptr);
  EXPECT_EQ(As<ISpatialIndex>(after.Get())->get_AllowIndexing(&allow), S_OK);
  EXPECT_EQ(allow, VARIANT_TRUE);
  EXPECT_EQ(index->Invalidate(), S_OK);
  ASSERT_EQ(index->put_AllowIndexing(VARIANT_FALSE), S_OK);
  // Switching off reaches the member present at the start and the one added later.
  for (IGeometry* member : {before.Get(), after.Get()}) {
    EXPECT_EQ(As<ISpatialIndex>(member)->get_AllowIndexing(&allow), S_OK);
    EXPECT_EQ(allow, VARIANT_FALSE);
  }
}

// The WKB form: a geometry collection of the members' own forms, byte for byte.
TEST_F(GeometryBagClient, WkbIsACollectionOfTheMembersOwnForms) {
  bag = NewBag();
  ComPtr<IWkb> form = As<IWkb>(bag.Get());
  LONG size = 0;
  ASSERT_EQ(form->get_WkbSize(&size), S_OK);
  // The header alone: 1 byte for the byte order, 4 for the type and 4 for the count.
  EXPECT_EQ(size, 9);
  // The filler byte occurs nowhere in the expected result, so a byte that ExportToWkb left
  // unwritten would show.
  std::vector<BYTE> empty(9, 0xEE);
  ASSERT_EQ(form->ExportToWkb(&size, empty.data()), S_OK);
  // In WKB a leading 1 means little-endian and type 7 is a geometry collection; the count is 0.
  EXPECT_EQ(empty, (std::vector<BYTE>{1, 7, 0, 0, 0, 0, 0, 0, 0}));

  ComPtr<IGeometry> point = NewPoint(1, 2);
  ComPtr<IGeometry> line = NewPolyline({{0, 0}, {3, 4}});
  ASSERT_EQ(As<ITopologicalOperator>(line.Get())->Simplify(), S_OK);  // only a simple polyline has a form
  bag->AddGeometry(point.Get(), nullptr, nullptr);
  bag->AddGeometry(line.Get(), nullptr, nullptr);
  // This exports one member through its own IWkb. The collection's form must contain exactly these
  // bytes, so the expected value needs no knowledge of how a member is encoded.
  auto own = [](IGeometry* g) {
    ComPtr<IWkb> w = As<IWkb>(g);
    LONG n = 0;
    EXPECT_EQ(w->get_WkbSize(&n), S_OK);
    std::vector<BYTE> b(static_cast<size_t>(n));
    EXPECT_EQ(w->ExportToWkb(&n, b.data()), S_OK);
    return b;
  };
  // The same header with a count of 2; the members' bytes follow in the order in which they were
  // added.
  std::vector<BYTE> expected{1, 7, 0, 0, 0, 2, 0, 0, 0};
  for (IGeometry* g : {point.Get(), line.Get()}) {
    std::vector<BYTE> b = own(g);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  ASSERT_EQ(form->get_WkbSize(&size), S_OK);
  ASSERT_EQ(size, static_cast<LONG>(expected.size()));
  std::vector<BYTE> bytes(expected.size());
  ASSERT_EQ(form->ExportToWkb(&size, bytes.data()), S_OK);
  EXPECT_EQ(bytes, expected);
  // The size argument states the room in the buffer. One byte too few must be refused, not
  // answered with a shortened form.
  LONG tooSmall = size - 1;
  EXPECT_TRUE(FAILED(form->ExportToWkb(&tooSmall, bytes.data())));

  // Read back into another bag: the same members, the same bytes once more.
  ComPtr<IGeometryCollection> other = NewBag();
  ComPtr<IWkb> otherForm = As<IWkb>(other.Get());
  // The argument goes in as the bytes available and comes back as the bytes used, here all of
  // them.
  LONG read = size;
  ASSERT_EQ(otherForm->ImportFromWkb(&read, bytes.data()), S_OK);
  EXPECT_EQ(read, size);
  EXPECT_EQ(Xs(other.Get())[0], 1);
  // Each member read is a whole object: its IGeometry the one it answers, released with the bag.
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IGeometry> member;
    ASSERT_EQ(other->get_Geometry(i, member.Address()), S_OK);
    EXPECT_EQ(As<IGeometry>(member.Get()).Get(), member.Get());
  }
  std::vector<BYTE> again(expected.size());
  LONG room = size;
  ASSERT_EQ(otherForm->ExportToWkb(&room, again.data()), S_OK);
  EXPECT_EQ(again, expected);
}

TEST_F(GeometryBagClient, DamagedWkbLeavesTheBagAsItWas) {
  bag = NewBag();
  FillPoints(bag.Get(), 3);
  ComPtr<IWkb> form = As<IWkb>(bag.Get());
  LONG size = 0;
  ASSERT_EQ(form->get_WkbSize(&size), S_OK);
  std::vector<BYTE> good(static_cast<size_t>(size));
  ASSERT_EQ(form->ExportToWkb(&size, good.data()), S_OK);

  // WKB sizes give 9 header bytes and 21 per point, 72 in all. Byte 0 is the byte order, bytes 1
  // to 4 the type and 5 to 8 the count, so the second row claims 2,147,483,647 members. The first
  // member begins at byte 9, which puts its type at byte 10. The last row ends inside the count.
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> damage;
  } cases[] = {
      {"cut in the last member", [](std::vector<BYTE>& b) { b.erase(b.end() - 3, b.end()); }},
      {"count beyond the bytes", [](std::vector<BYTE>& b) { b[5] = 0xFF; b[6] = 0xFF; b[7] = 0xFF; b[8] = 0x7F; }},
      {"not a collection", [](std::vector<BYTE>& b) { b[1] = 4; }},
      {"no byte order", [](std::vector<BYTE>& b) { b[0] = 2; }},
      {"a nested collection", [](std::vector<BYTE>& b) { b[10] = 7; }},
      {"header only", [](std::vector<BYTE>& b) { b.resize(8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes = good;
    c.damage(bytes);
    ComPtr<IGeometryCollection> target = NewBag();
    // The target already holds a point, so a failed import that cleared the bag or added some of
    // the members before stopping would change the labels.
    ASSERT_EQ(target->AddGeometry(NewPoint(9, 9).Get(), nullptr, nullptr), S_OK);
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_TRUE(FAILED(As<IWkb>(target.Get())->ImportFromWkb(&n, bytes.data())));
    EXPECT_EQ(Xs(target.Get()), std::vector<double>({9}));
  }
}

// The stream form: version, count, the cached envelope, the members, the spatial reference and
// the indexing switch, read whole before the bag changes.
TEST_F(GeometryBagClient, StreamsRoundTripAndDamagedOnesChangeNothing) {
  bag = NewBag();
  FillPoints(bag.Get(), 2);
  ComPtr<IGeometry> line = NewPolyline({{0, 0}, {3, 4}});
  bag->AddGeometry(line.Get(), nullptr, nullptr);
  As<ISpatialIndex>(bag.Get())->put_AllowIndexing(VARIANT_TRUE);
  ComPtr<IPersistStream> persist = As<IPersistStream>(bag.Get());
  ULARGE_INTEGER bound{};
  // The bound is taken before saving, as a caller would do to reserve room. It may exceed what is
  // written but not fall below it.
  ASSERT_EQ(persist->GetSizeMax(&bound), S_OK);

  IStream* raw = nullptr;
  ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, &raw), S_OK);
  ComPtr<IStream> stream;
  // Attach takes over the reference that VxCreateMemoryStream returned, so the stream is released
  // once, with the ComPtr.
  stream.Attach(raw);
  ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  ULARGE_INTEGER end{};
  LARGE_INTEGER zero{};
  // Moving by zero from the current position reports that position, which is the number of bytes
  // Save wrote.
  stream->Seek(zero, STREAM_SEEK_CUR, &end);
  EXPECT_LE(end.QuadPart, bound.QuadPart);  // the bound holds what is written
  std::vector<BYTE> bytes(static_cast<size_t>(end.QuadPart));
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG got = 0;
  ASSERT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got), S_OK);
  ASSERT_EQ(got, bytes.size());
  // The version takes two bytes and holds 1; the count takes four and holds 3, low byte first.
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 6), (std::vector<BYTE>{1, 0, 3, 0, 0, 0}));
  // The form ends with the indexing switch, turned on above.
  EXPECT_EQ(bytes.back(), 1);

  // Each call wraps the bytes in a new stream that is read from its start, so one load cannot
  // affect the position of the next.
  auto loadInto = [&](const std::vector<BYTE>& form, IGeometryCollection* target) {
    IStream* s = nullptr;
    EXPECT_EQ(VxCreateMemoryStream(form.data(), static_cast<ULONG>(form.size()), &s), S_OK);
    ComPtr<IStream> in;
    in.Attach(s);
    return As<IPersistStream>(target)->Load(in.Get());
  };
  ComPtr<IGeometryCollection> other = NewBag();
  ASSERT_EQ(loadInto(bytes, other.Get()), S_OK);
  EXPECT_EQ(Xs(other.Get()).size(), 3u);
  // The members are checked one by one because the third is a polyline: its label is NaN, and
  // comparing whole lists would fail.
  EXPECT_EQ(Xs(other.Get())[1], 1);
  VARIANT_BOOL allow = VARIANT_FALSE;
  As<ISpatialIndex>(other.Get())->get_AllowIndexing(&allow);
  EXPECT_EQ(allow, VARIANT_TRUE);

  // Byte 0 is the low byte of the version and bytes 2 to 5 are the count. Setting byte 5 to 0x80
  // sets the sign bit, and 9 in byte 2 promises nine members where three follow. Dropping the last
  // byte loses only the switch, after all the members have been read, and the bag must still stay
  // unchanged.
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> damage;
  } cases[] = {
      {"newer version", [](std::vector<BYTE>& b) { b[0] = 2; }},
      {"negative count", [](std::vector<BYTE>& b) { b[5] = 0x80; }},
      {"count beyond the members", [](std::vector<BYTE>& b) { b[2] = 9; }},
      {"cut before the indexing switch", [](std::vector<BYTE>& b) { b.pop_back(); }},
      {"cut inside a member", [](std::vector<BYTE>& b) { b.resize(b.size() / 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> damaged = bytes;
    c.damage(damaged);
    ComPtr<IGeometryCollection> target = NewBag();
    ASSERT_EQ(target->AddGeometry(NewPoint(9, 9).Get(), nullptr, nullptr), S_OK);
    EXPECT_TRUE(FAILED(loadInto(damaged, target.Get())));
    EXPECT_EQ(Xs(target.Get()), std::vector<double>({9}));
  }
}

TEST_F(GeometryBagClient, NoStreamFormAtTheFirstDocumentVersion) {
  bag = NewBag();
  FillPoints(bag.Get(), 1);
  VARIANT_BOOL supported = VARIANT_TRUE;
  ComPtr<IDocumentVersionSupport> versions = As<IDocumentVersionSupport>(bag.Get());
  EXPECT_EQ(versions->IsSupportedAtVersion(0, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_FALSE);
  EXPECT_EQ(versions->IsSupportedAtVersion(1, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_TRUE);
  IStream* raw = nullptr;
  ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, &raw), S_OK);
  ComPtr<IStream> stream;
  stream.Attach(raw);
  // The document version travels with the stream, so Save learns from its target which version it
  // writes for.
  ASSERT_EQ(As<IVxDocumentVersion>(stream.Get())->SetDocumentVersion(0), S_OK);
  EXPECT_TRUE(FAILED(As<IPersistStream>(bag.Get())->Save(stream.Get(), TRUE)));
  ULARGE_INTEGER end{};
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_CUR, &end);
  // Save must refuse before its first byte; otherwise the caller's stream would be left with the
  // beginning of a form that nobody can load.
  EXPECT_EQ(end.QuadPart, 0u);  // nothing written
}

// GEOS reads the bag's WKB as a geometry collection and writes the same bytes back.
TEST_F(GeometryBagClient, GeosReadsTheWkbAndWritesTheSameBytes) {
  bag = NewBag();
  ComPtr<IGeometry> line = NewPolyline({{0, 0}, {3, 4}, {6, 0}});
  ComPtr<IPointCollection> ring = New<IPointCollection>(CLSID_Polygon);
  // The ring is closed by repeating its first point, so the square takes five points.
  std::vector<WKSPoint> square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  ring->AddWKSPoints(5, square.data());
  ComPtr<IGeometry> polygon = As<IGeometry>(ring.Get());
  // A polyline has a WKB form only once it is simple, so Simplify comes before the export; the
  // polygon gets the same treatment.
  for (IGeometry* g : {line.Get(), polygon.Get()}) ASSERT_EQ(As<ITopologicalOperator>(g)->Simplify(), S_OK);
  bag->AddGeometry(NewPoint(1, 2).Get(), nullptr, nullptr);
  bag->AddGeometry(line.Get(), nullptr, nullptr);
  bag->AddGeometry(polygon.Get(), nullptr, nullptr);
  ComPtr<IWkb> form = As<IWkb>(bag.Get());
  LONG size = 0;
  ASSERT_EQ(form->get_WkbSize(&size), S_OK);
  std::vector<BYTE> ours(static_cast<size_t>(size));
  ASSERT_EQ(form->ExportToWkb(&size, ours.data()), S_OK);

  // The context is declared before the GEOS objects and outlives them, since each call that
  // destroys one needs it.
  vxtest::Context geos;
  GEOSWKBReader* reader = GEOSWKBReader_create_r(geos);
  GEOSGeometry* read = GEOSWKBReader_read_r(geos, reader, ours.data(), ours.size());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(GEOSGeomTypeId_r(geos, read), GEOS_GEOMETRYCOLLECTION);
  EXPECT_EQ(GEOSGetNumGeometries_r(geos, read), 3);
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(geos);
  // Two dimensions and little-endian order (NDR) match the bag's own form. With other settings
  // GEOS could write an equal geometry in different bytes.
  GEOSWKBWriter_setOutputDimension_r(geos, writer, 2);
  GEOSWKBWriter_setByteOrder_r(geos, writer, GEOS_WKB_NDR);
  size_t n = 0;
  unsigned char* theirs = GEOSWKBWriter_write_r(geos, writer, read, &n);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(std::vector<BYTE>(theirs, theirs + n), ours);
  // The buffer was allocated by GEOS and goes back through GEOSFree_r, not through free or delete.
  GEOSFree_r(geos, theirs);
  GEOSWKBWriter_destroy_r(geos, writer);
  GEOSGeom_destroy_r(geos, read);
  GEOSWKBReader_destroy_r(geos, reader);
}

// A bag inside itself, directly or through bags it holds, made every walk over the members
// (the indexing switch already, on the insertion itself) recurse until the stack ran out.
TEST_F(GeometryBagClient, ABagIsRefusedInsideItselfAndKeepsItsMembers) {
  // The chain is inner holding middle holding bag, and each row tries to close it. The rows that
  // pass a whole collection count as well: taking over the members of inner would put middle into
  // the bag, and middle holds the bag.
  struct Case {
    const char* name;
    // Inserts into outer what must be refused; inner holds outer, middle holds inner.
    std::function<HRESULT(IGeometryCollection* outer, IGeometry* self, IGeometry* inner)> call;
  } cases[] = {
      {"AddGeometry of itself", [](IGeometryCollection* o, IGeometry* self, IGeometry*) {
         return o->AddGeometry(self, nullptr, nullptr);
       }},
      {"AddGeometry of a bag two levels up", [](IGeometryCollection* o, IGeometry*, IGeometry* inner) {
         return o->AddGeometry(inner, nullptr, nullptr);
       }},
      {"InsertGeometries with itself last", [&](IGeometryCollection* o, IGeometry* self, IGeometry*) {
         ComPtr<IGeometry> point = NewPoint(7, 0);
         // The acceptable point comes first and the bag itself last. The whole block must be
         // refused, so point 7 may not stay behind.
         IGeometry* two[2] = {point.Get(), self};
         return o->InsertGeometries(0, 2, two);
       }},
      {"AddGeometries of the holder", [](IGeometryCollection* o, IGeometry*, IGeometry* inner) {
         IGeometry* one[1] = {inner};
         return o->AddGeometries(1, one);
       }},
      {"SetGeometries of itself", [](IGeometryCollection* o, IGeometry* self, IGeometry*) {
         IGeometry* one[1] = {self};
         return o->SetGeometries(1, one);
       }},
      {"AddGeometryCollection of a bag holding it",
       [](IGeometryCollection* o, IGeometry*, IGeometry* inner) {
         return o->AddGeometryCollection(As<IGeometryCollection>(inner).Get());
       }},
      {"InsertGeometryCollection of a bag holding it",
       [](IGeometryCollection* o, IGeometry*, IGeometry* inner) {
         return o->InsertGeometryCollection(0, As<IGeometryCollection>(inner).Get());
       }},
      {"SetGeometryCollection of a bag holding it",
       [](IGeometryCollection* o, IGeometry*, IGeometry* inner) {
         // A call that replaces the members has to check for a cycle before it drops the old ones;
         // the labels 0 and 1 must still be there afterwards.
         return o->SetGeometryCollection(As<IGeometryCollection>(inner).Get());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chain is built anew for each row, so a bag changed by one row cannot affect another.
    bag = NewBag();
    FillPoints(bag.Get(), 2);
    ComPtr<IGeometryCollection> middle = NewBag();
    ASSERT_EQ(middle->AddGeometry(As<IGeometry>(bag.Get()).Get(), nullptr, nullptr), S_OK);
    ComPtr<IGeometryCollection> inner = NewBag();
    ASSERT_EQ(inner->AddGeometry(As<IGeometry>(middle.Get()).Get(), nullptr, nullptr), S_OK);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(bag.Get(), As<IGeometry>(bag.Get()).Get(), As<IGeometry>(inner.Get()).Get()), E_INVALIDARG);
    ErrorRecordTaken record = TakeErrorRecord();
    EXPECT_EQ(record.description, L"A geometry bag cannot hold itself, nor a bag that holds it.");
    EXPECT_TRUE(IsEqualGUID(record.iid, IID_IGeometryCollection));
    EXPECT_EQ(Xs(bag.Get()), std::vector<double>({0, 1}));
    // The walks over the members still end.
    EXPECT_EQ(As<ISpatialIndex>(inner.Get())->put_AllowIndexing(VARIANT_TRUE), S_OK);
    // The walk goes through three levels down to the points 0 and 1, which give the largest X of
    // 1.
    EXPECT_EQ(Box(As<IGeometry>(inner.Get()).Get()).XMax, 1);
  }
  // One bag shared by two members of a bag is no cycle.
  bag = NewBag();
  ComPtr<IGeometryCollection> shared = NewBag();
  FillPoints(shared.Get(), 1);
  ComPtr<IGeometryCollection> left = NewBag(), right = NewBag();
  ASSERT_EQ(left->AddGeometry(As<IGeometry>(shared.Get()).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(right->AddGeometry(As<IGeometry>(shared.Get()).Get(), nullptr, nullptr), S_OK);
  // The temporary ComPtrs end with this statement, but left and right keep the two bags alive, so
  // the raw pointers remain valid for the call.
  IGeometry* two[2] = {As<IGeometry>(left.Get()).Get(), As<IGeometry>(right.Get()).Get()};
  EXPECT_EQ(bag->AddGeometries(2, two), S_OK);
  // The shared bag is now reachable by three routes, through left, through right and directly.
  // Meeting a bag twice is therefore no ground for refusal; only finding the receiving bag below
  // the new member is.
  EXPECT_EQ(bag->AddGeometry(As<IGeometry>(shared.Get()).Get(), nullptr, nullptr), S_OK);
  LONG n = 0;
  bag->get_GeometryCount(&n);
  // The count covers direct members only: left, right and shared.
  EXPECT_EQ(n, 3);
}

}  // namespace
