// The bag's operations for the library's own code: the member array's growth, an adopted
// buffer, the enumerator constructor, sorting by area and the caches.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/collections/GeometryBag.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "vexa/results.h"

namespace {

using KOVA::GeometryBag;

IGeometry* NewPoint(double x) { return static_cast<IGeometry5*>(new KOVA::Point(x, 0, nullptr)); }
IGeometry* NewBox(double w, double h) {
  return static_cast<IGeometry5*>(new KOVA::Envelope(0.0, 0.0, w, h, nullptr));
}
LONG Refs(IUnknown* p) {
  p->AddRef();
  return static_cast<LONG>(p->Release());
}
// A bag made by the library's own code, released at the end of the scope.
struct Bag {
  Bag() : bag(new GeometryBag(static_cast<IUnknown*>(nullptr))) {}
  explicit Bag(GeometryBag* made) : bag(made) {}
  ~Bag() { static_cast<IGeometryCollection*>(bag)->Release(); }
  GeometryBag* operator->() const { return bag; }
  GeometryBag* bag;
};

double XOf(GeometryBag* bag, LONG i) {
  double x = NAN;
  IPoint* p = nullptr;
  if (SUCCEEDED(bag->Member(i)->QueryInterface(IID_IPoint, reinterpret_cast<void**>(&p)))) {
    p->get_X(&x);
    p->Release();
  }
  return x;
}

TEST(GeometryBag, MemberRoomGrowsInStepsOfTheArrayRule) {
  Bag bag;
  EXPECT_EQ(bag->MemberRoom(), 16);
  // (needed x 4 + 67) rounded down to 64 bytes up to 256 entries, then to 1024 bytes.
  const std::vector<std::pair<int, LONG>> steps = {{16, 16}, {17, 32}, {33, 48}, {257, 512}};
  size_t step = 0;
  for (int i = 0; i < 300; ++i) {
    IGeometry* p = NewPoint(i);
    ASSERT_EQ(bag->AddGeometry(p, nullptr, nullptr), S_OK);
    p->Release();
    if (step < steps.size() && i + 1 == steps[step].first) {
      EXPECT_EQ(bag->MemberRoom(), steps[step].second) << i;
      ++step;
    }
  }
  // Every member stays where it went, and each holds one reference of the bag's.
  for (LONG i = 0; i < 300; i += 37) {
    EXPECT_EQ(XOf(bag.bag, i), i);
    EXPECT_EQ(Refs(bag->Member(i)), 1);
  }
  // Removing most of them gives the room back.
  ASSERT_EQ(bag->RemoveGeometries(1, 298), S_OK);
  EXPECT_EQ(XOf(bag.bag, 0), 0);
  EXPECT_EQ(XOf(bag.bag, 1), 299);
  LONG n = 0;
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(bag->MemberRoom(), 16);
}

TEST(GeometryBag, AnAdoptedBufferIsNeverGrownAndComesBackOnDetach) {
  Bag bag;
  IGeometry* members[3] = {NewPoint(0), NewPoint(1), NewPoint(2)};
  ASSERT_EQ(bag->Attach(members, 3), S_OK);
  LONG n = 0;
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 3);
  IGeometry* fourth = NewPoint(3);
  SetErrorInfo(0, nullptr);
  EXPECT_TRUE(FAILED(bag->AddGeometry(fourth, nullptr, nullptr)));
  EXPECT_EQ(Refs(fourth), 1);  // not taken
  IGeometry* two[2] = {fourth, fourth};
  EXPECT_TRUE(FAILED(bag->InsertGeometries(0, 2, two)));
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(XOf(bag.bag, 2), 2);
  fourth->Release();
  // Removal works in place.
  ASSERT_EQ(bag->RemoveGeometries(0, 1), S_OK);  // releases members[0]
  EXPECT_EQ(XOf(bag.bag, 0), 1);
  IGeometry** buffer = bag->Detach();
  EXPECT_EQ(buffer, members);
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 0);
  // The references came back with the buffer.
  EXPECT_EQ(Refs(members[0]), 1);
  members[0]->Release();
  members[1]->Release();
  // An empty bag grows again into a buffer of its own.
  IGeometry* p = NewPoint(5);
  EXPECT_EQ(bag->AddGeometry(p, nullptr, nullptr), S_OK);
  p->Release();
}

// Hands out three points, a null between them, then ends.
class ThreePoints final : public IEnumGeometry {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Next(IGeometry** g) override {
    if (step >= 4) {
      *g = nullptr;
      return S_FALSE;
    }
    *g = step == 1 ? nullptr : NewPoint(step);
    ++step;
    return S_OK;
  }
  HRESULT Reset() override {
    step = 0;
    return S_OK;
  }
  HRESULT get_Count(LONG* count) override {
    *count = 4;
    return S_OK;
  }
  int step = 3;  // not at the start: the bag resets it
};

TEST(GeometryBag, TheEnumeratorConstructorKeepsEveryGeometryHandedOut) {
  ThreePoints source;
  Bag bag(new GeometryBag(static_cast<IEnumGeometry*>(&source)));
  LONG n = 0;
  bag->get_GeometryCount(&n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(XOf(bag.bag, 0), 0);
  EXPECT_EQ(XOf(bag.bag, 1), 2);
  EXPECT_EQ(XOf(bag.bag, 2), 3);
  EXPECT_EQ(Refs(bag->Member(0)), 1);
}

TEST(GeometryBag, SortByAreaOrdersAscendingAndPutsMembersWithoutAreaLast) {
  struct Case {
    const char* name;
    std::vector<double> widths;  // 0: a point, which has no area
    std::vector<double> sorted;
  } cases[] = {
      {"three boxes", {2, 1, 3}, {1, 2, 3}},
      {"equal areas keep their order", {2, 2, 1}, {1, 2, 2}},
      {"points last", {0, 3, 0, 1}, {1, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag bag;
    for (double w : c.widths) {
      IGeometry* g = w > 0 ? NewBox(w, w) : NewPoint(-1);
      ASSERT_EQ(bag->AddGeometry(g, nullptr, nullptr), S_OK);
      g->Release();
    }
    ASSERT_EQ(bag->SortByArea(), S_OK);
    for (size_t i = 0; i < c.sorted.size(); ++i) {
      WKSEnvelope box{};
      IGeometry5* g5 = nullptr;
      ASSERT_EQ(bag->Member(static_cast<LONG>(i))->QueryInterface(IID_IGeometry5, reinterpret_cast<void**>(&g5)), S_OK);
      g5->QueryWKSEnvelope(&box);
      g5->Release();
      const double width = c.sorted[i] > 0 ? box.XMax - box.XMin : 0;
      EXPECT_EQ(width, c.sorted[i]) << i;
    }
  }
}

TEST(GeometryBag, TheCachedEnvelopeFollowsEveryChangeOfMembers) {
  Bag bag;
  IGeometry* a = NewBox(2, 2);
  bag->AddGeometry(a, nullptr, nullptr);
  IEnvelope* first = nullptr;
  ASSERT_EQ(bag->CachedEnvelope(&first), S_OK);
  IEnvelope* again = nullptr;
  ASSERT_EQ(bag->CachedEnvelope(&again), S_OK);
  EXPECT_EQ(first, again);  // built once
  again->Release();
  IGeometry* b = NewBox(5, 1);
  bag->AddGeometry(b, nullptr, nullptr);
  IEnvelope* grown = nullptr;
  ASSERT_EQ(bag->CachedEnvelope(&grown), S_OK);
  EXPECT_NE(first, grown);
  double xmax = 0, ymax = 0;
  grown->get_XMax(&xmax);
  grown->get_YMax(&ymax);
  EXPECT_EQ(xmax, 5);
  EXPECT_EQ(ymax, 2);
  // The spatial reference keeps the envelope; the shape geometry goes.
  bag->SetShapeGeometry(a);
  bag->putref_SpatialReference(nullptr);
  EXPECT_EQ(bag->ShapeGeometry(), nullptr);
  IEnvelope* kept = nullptr;
  bag->CachedEnvelope(&kept);
  EXPECT_EQ(kept, grown);
  kept->Release();
  grown->Release();
  first->Release();
  a->Release();
  b->Release();
  // No index without leave to index.
  EXPECT_EQ(bag->SpatialIndex(), nullptr);
}

}  // namespace
