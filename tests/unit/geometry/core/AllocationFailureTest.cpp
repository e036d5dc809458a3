// Interface methods of the point, the envelope and the multipoint that allocate answer
// E_OUTOFMEMORY with a record when any one of their allocations fails, and leave the geometry
// as it was. The allocator of this binary fails the k-th allocation of the calling thread in a
// window, from the C++ heap or the platform's heaps alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/FailingAllocator.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "support/ErrorRecord.h"
#include "support/TestStreams.h"
#include "unit/geometry/core/multipoint/MultipointTesting.h"

using KOVA::DeleteGlobals;

namespace {

using KOVA::Envelope;
using KOVA::Multipoint;
using KOVA::Point;

// Flattens what the point's getters report into one string, so the state before and after a failed
// call can be compared in one step. Text also lets a NaN match itself, which two doubles holding
// NaN would not.
std::string PointState(Point* p) {
  std::ostringstream s;
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  LONG aware = 0;
  p->get_AttributeAwareness(&aware);
  _kovaPointAttributes rec{};
  p->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &rec);
  double x = NAN, y = NAN;
  p->QueryCoords(&x, &y);
  s << int(empty) << ' ' << x << ' ' << y << ' ' << aware << ' ' << rec.z << ' ' << rec.m << ' ' << rec.id;
  return s.str();
}

// Same idea as PointState. The four Z and M values start as NaN, so a query that writes nothing
// shows up as NaN and not as leftover memory.
std::string EnvelopeState(Envelope* e) {
  std::ostringstream s;
  WKSEnvelope box{};
  e->QueryWKSCoords(&box);
  LONG aware = 0;
  e->get_AttributeAwareness(&aware);
  double z0 = NAN, z1 = NAN, m0 = NAN, m1 = NAN;
  e->QueryZCoords(&z0, &z1);
  e->QueryMCoords(&m0, &m1);
  s << box.XMin << ' ' << box.YMin << ' ' << box.XMax << ' ' << box.YMax << ' ' << aware << ' ' << z0 << ' ' << z1
    << ' ' << m0 << ' ' << m1;
  return s.str();
}

Point* PlainPoint() {
  Point* p = new Point(static_cast<IUnknown*>(nullptr));
  p->PutCoords(1, 2);
  return p;
}

// A point that already carries a Z value, used as the source for Assign and Load and as the target
// of Clone.
Point* ZPoint() {
  Point* p = PlainPoint();
  p->put_ZAware(VARIANT_TRUE);
  p->put_Z(7);
  return p;
}

Envelope* PlainBox() { return new Envelope(0, 0, 4, 3, nullptr); }

Envelope* ZBox() {
  Envelope* e = PlainBox();
  e->put_ZAware(VARIANT_TRUE);
  e->PutZCoords(-1, 5);
  return e;
}

// Runs op on a fresh target for every k until it no longer meets a failing allocation.
template <class T>
void EveryAllocationFails(const char* name, const std::function<T*()>& make, const std::function<std::string(T*)>& state,
                          const std::function<HRESULT(T*)>& op) {
  // Holds the one reference that make() hands over and gives it back when the run for one k ends,
  // whether or not op failed.
  struct Owner {
    T* p;
    explicit Owner(T* target) : p(target) {}
    // The move empties the source, so the reference is released once however often the owner is
    // passed along. Declaring it also rules out copies, which would release twice.
    Owner(Owner&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    ~Owner() {
      if (p) p->Release();
    }
  };
  vxtest::EveryAllocationFails(
      name, [&] { return Owner(make()); }, [&](const Owner& o) { return state(o.p); },
      [&](const Owner& o) { return op(o.p); }, vxtest::ErrorDescription);
}

// The object's stream form in a stream made outside the failing window.
vxtest::UniqueCom<IStream> Saved(IPersistStream* object) {
  // A function that returns a value cannot use ASSERT_EQ, which returns without one, so a failed
  // save is recorded and the stream is still handed back.
  vxtest::UniqueCom<IStream> stream = vxtest::MemoryStream();
  EXPECT_EQ(object->Save(stream.get(), FALSE), S_OK);
  return stream;
}

HRESULT LoadFrom(IPersistStream* object, IStream* stream) {
  LARGE_INTEGER zero{};
  // The same stream serves every k. Saving, and each load before this one, moved its position, so
  // without the rewind the next load would start where the last one stopped.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return object->Load(stream);
}

// A clone that fails hands out nothing.
template <class T>
HRESULT CloneOf(T* original) {
  // A non-null marker that is never followed. After a failure the pointer must be null, which
  // proves that Clone wrote it and did not merely leave the caller's value alone.
  IClone* copy = reinterpret_cast<IClone*>(1);
  HRESULT hr = original->Clone(&copy);
  if (FAILED(hr)) {
    EXPECT_EQ(copy, nullptr);
  } else {
    copy->Release();
  }
  return hr;
}

// Each case pairs a method with the function that makes its target, so every k starts from an
// untouched point. The setters begin with a plain point, Clone with one that has Z.
TEST(AllocationFailure, PointMethodsReportItAndKeepThePoint) {
  using Op = std::function<HRESULT(Point*)>;
  Point* source = ZPoint();  // made outside the failing window
  vxtest::UniqueCom<IStream> stream = Saved(source);
  struct Case {
    const char* name;
    Point* (*make)();
    Op op;
  } cases[] = {
      {"put_Z", PlainPoint, [](Point* p) { return p->put_Z(3); }},
      {"put_ZAware", PlainPoint, [](Point* p) { return p->put_ZAware(VARIANT_TRUE); }},
      {"put_AttributeAwareness", PlainPoint, [](Point* p) { return p->put_AttributeAwareness(kovaAttrZ | kovaAttrM); }},
      {"PutAttributes", PlainPoint,
       [](Point* p) {
         _kovaPointAttributes rec{4, 5, 6, static_cast<BYTE>(kovaAttrZ | kovaAttrM)};
         return p->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &rec);
       }},
      {"Assign", PlainPoint, [source](Point* p) { return p->Assign(static_cast<IClone*>(source)); }},
      {"Clone", ZPoint, CloneOf<Point>},
      {"Load", PlainPoint, [&stream](Point* p) { return LoadFrom(p, stream.get()); }},
  };
  for (const Case& c : cases)
    EveryAllocationFails<Point>(c.name, c.make, PointState, c.op);
  // The Assign case captured the raw pointer, so the source has to outlive the whole loop.
  source->Release();
}

TEST(AllocationFailure, EnvelopeMethodsReportItAndKeepTheEnvelope) {
  using Op = std::function<HRESULT(Envelope*)>;
  Envelope* source = ZBox();  // made outside the failing window
  vxtest::UniqueCom<IStream> stream = Saved(source);
  // The size is asked for first, because the export writes into a buffer that the caller provides.
  LONG size = 0;
  source->get_KOVAShapeSize(&size);
  std::vector<BYTE> shape(static_cast<size_t>(size));
  ASSERT_EQ(source->ExportToKOVAShape(&size, shape.data()), S_OK);
  struct Case {
    const char* name;
    Envelope* (*make)();
    Op op;
  } cases[] = {
      {"put_ZAware", PlainBox, [](Envelope* e) { return e->put_ZAware(VARIANT_TRUE); }},
      {"put_AttributeAwareness", PlainBox, [](Envelope* e) { return e->put_AttributeAwareness(kovaAttrM); }},
      {"Assign", PlainBox, [source](Envelope* e) { return e->Assign(static_cast<IClone*>(source)); }},
      {"Clone", ZBox, CloneOf<Envelope>},
      {"Load", PlainBox, [&stream](Envelope* e) { return LoadFrom(e, stream.get()); }},
      {"ImportFromKOVAShape", PlainBox,
       [&shape](Envelope* e) {
         // The size goes in by address, so each run passes a fresh copy and nothing the import
         // writes there can reach the next run.
         LONG n = static_cast<LONG>(shape.size());
         return e->ImportFromKOVAShape(&n, shape.data());
       }},
      {"get_Envelope", ZBox,
       [](Envelope* e) {
         // Starts as null so that a failed call which writes nothing leaves nothing to release.
         IEnvelope* copy = nullptr;
         HRESULT hr = e->get_Envelope(&copy);
         if (copy) copy->Release();
         return hr;
       }},
  };
  for (const Case& c : cases)
    EveryAllocationFails<Envelope>(c.name, c.make, EnvelopeState, c.op);
  source->Release();
}

// The target holds the single point -1,-1 and the stream holds three others. A load that fails
// must leave the text "-1,-1 "; any part of "1,2 3,4 5,6 " would show that points were replaced
// too early.
TEST(AllocationFailure, MultipointLoadReportsItAndKeepsThePoints) {
  vxtest::core::Mp source;
  WKSPoint xy[3] = {{1, 2}, {3, 4}, {5, 6}};
  source->AddWKSPoints(3, xy);
  vxtest::UniqueCom<IStream> stream = Saved(source.p);
  auto one = [] {
    Multipoint* m = new Multipoint(static_cast<IUnknown*>(nullptr));
    WKSPoint keep{-1, -1};
    m->AddWKSPoints(1, &keep);
    return m;
  };
  auto state = [](Multipoint* m) {
    std::ostringstream s;
    for (const WKSPoint& p : vxtest::core::Coords(m)) s << p.X << ',' << p.Y << ' ';
    return s.str();
  };
  // The template argument is spelled out because a lambda is not a std::function, so the type
  // could not be deduced from these arguments.
  EveryAllocationFails<Multipoint>("Load", one, state, [&stream](Multipoint* m) { return LoadFrom(m, stream.get()); });
}

}  // namespace

namespace {

// Runs op on a thread of its own, whose k-th allocation fails; *failed tells whether one did.
HRESULT OnAFreshThread(long k, const std::function<HRESULT()>& op, bool* thrown, bool* failed) {
  // Stays in place when op throws, so the caller never mistakes an escaped exception for a
  // success.
  HRESULT hr = E_UNEXPECTED;
  std::thread([&] {
    // Built inside the new thread because the failing allocation is counted for the calling
    // thread.
    vxtest::FailAllocation fail(k);
    try {
      // An exception that left the thread's function would end the whole program through
      // std::terminate, so it is caught here and reported by flag.
      hr = op();
    } catch (...) {
      *thrown = true;
    }
    *failed = vxtest::FailAllocation::Happened();
    DeleteGlobals();  // no thread-end step runs in this program
  }).join();
  return hr;
}

}  // namespace

// The tolerance scopes of these entries make the calling thread's record on first use; when
// that allocation fails, the entry answers E_OUTOFMEMORY instead of letting it escape.
TEST(AllocationFailure, ToleranceScopesOnAThreadWithoutItsRecordReportIt) {
  // The operands are made on the test's own thread, so their allocations are not among those
  // counted on the fresh threads.
  Point* a = PlainPoint();
  Point* b = PlainPoint();
  Envelope* box = PlainBox();
  Envelope* other = PlainBox();
  vxtest::core::Mp mp, mq;
  WKSPoint xy{1, 2};
  mp->AddWKSPoints(1, &xy);
  mq->AddWKSPoints(1, &xy);
  struct Case {
    const char* name;
    std::function<HRESULT()> op;
  } cases[] = {
      {"Point::IsEqual", [&] { VARIANT_BOOL eq; return a->IsEqual(static_cast<IClone*>(b), &eq); }},
      {"Point::Equals", [&] { VARIANT_BOOL eq; return a->Equals(static_cast<IGeometry5*>(b), &eq); }},
      {"Point::ConstrainDistance", [&] { return a->ConstrainDistance(3, static_cast<IPoint*>(b)); }},
      {"Envelope::IsEqual", [&] { VARIANT_BOOL eq; return box->IsEqual(static_cast<IClone*>(other), &eq); }},
      {"Multipoint::IsEqual", [&] { VARIANT_BOOL eq; return mp->IsEqual(static_cast<IClone*>(mq.p), &eq); }},
  };
  for (const Case& c : cases) {
    // Each k needs another thread, since one that already has its record would not allocate it
    // again. An op with two allocations fails at k 0 and 1, meets no failure at k 2, and the loop
    // ends there.
    for (long k = 0;; ++k) {
      SCOPED_TRACE(testing::Message() << c.name << ", allocation " << k);
      // Bounds the loop in case some allocation fails at every k.
      ASSERT_LT(k, 1000);
      bool thrown = false, failed = false;
      HRESULT hr = OnAFreshThread(k, c.op, &thrown, &failed);
      EXPECT_FALSE(thrown) << "an exception left the entry";
      if (!failed) break;
      // Success is accepted too, since an op may get by without the allocation that failed.
      EXPECT_TRUE(hr == E_OUTOFMEMORY || SUCCEEDED(hr)) << std::hex << hr;
    }
  }
  a->Release();
  b->Release();
  box->Release();
  other->Release();
}
