/*
 * Exercises Set through ISet, judging ownership by reference counts. The fixture keeps one
 * reference on each widget until teardown, so a count of 2 means the set holds it too and 1 that
 * the set let go. Next and Reset work on one cursor inside the set; SetUp builds a new set for
 * each test, so the cursor starts at the first entry.
 */
#include "framework/Set.h"

#include <gtest/gtest.h>

#include "unit/framework/TestObjects.h"

using KOVA::Set;

namespace {

// References a test holds on an object, read back through AddRef/Release.
ULONG RefCount(IUnknown* object) {
  // Release returns the count left, so the pair reads it without changing it; the caller must
  // already hold a reference.
  object->AddRef();
  return object->Release();
}

struct SetFixture : ::testing::Test {
  void SetUp() override {
    set = new Set(nullptr);
    for (auto*& w : widgets) w = new Widget(nullptr);
  }
  void TearDown() override {
    // A test that releases the set itself must null the pointer, or the set would be released
    // twice.
    if (set) set->Release();
    for (auto* w : widgets) w->Release();
  }
  ISet* set = nullptr;
  Widget* widgets[3] = {};
  IUnknown* Id(int i) { return static_cast<ITestWidget*>(widgets[i]); }
};

TEST_F(SetFixture, KeepsDistinctObjectsInOrderWithOneReferenceEach) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(set->Add(Id(i)), S_OK);
  // The same object through another interface is the same member.
  ITestWidget* other = nullptr;
  ASSERT_EQ(widgets[1]->QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&other)), S_OK);
  EXPECT_EQ(set->Add(other), S_OK);
  other->Release();
  LONG count = 0;
  ASSERT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  // One reference from the fixture and one from the set: the second Add took none.
  EXPECT_EQ(RefCount(Id(1)), 2u);

  for (int i = 0; i < 3; ++i) {
    IUnknown* next = nullptr;
    ASSERT_EQ(set->Next(&next), S_OK);
    IUnknown* identity = nullptr;
    // COM gives one IUnknown pointer per object, whichever interface is asked, so this is the
    // pointer to compare.
    Id(i)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(next, identity) << i;
    identity->Release();
    next->Release();
  }
  // Starts non-null so that the check below proves Next cleared it.
  IUnknown* past = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(set->Next(&past), S_FALSE);
  EXPECT_EQ(past, nullptr);
  ASSERT_EQ(set->Reset(), S_OK);
  IUnknown* first = nullptr;
  ASSERT_EQ(set->Next(&first), S_OK);
  first->Release();
}

TEST_F(SetFixture, RemoveKeepsTheCursorOnItsEntryAndReleases) {
  for (int i = 0; i < 3; ++i) set->Add(Id(i));
  IUnknown* next = nullptr;
  set->Next(&next);
  next->Release();
  set->Next(&next);  // the cursor now stands on the third
  next->Release();
  // Removing an entry before the cursor moves the third from position 2 to 1; the cursor must
  // follow, or Next would report the end.
  EXPECT_EQ(set->Remove(Id(0)), S_OK);
  EXPECT_EQ(RefCount(Id(0)), 1u);
  EXPECT_EQ(set->Remove(Id(0)), S_FALSE);
  EXPECT_EQ(set->Find(Id(0)), S_FALSE);
  EXPECT_EQ(set->Find(Id(2)), S_OK);
  ASSERT_EQ(set->Next(&next), S_OK);
  IUnknown* third = nullptr;
  Id(2)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&third));
  EXPECT_EQ(next, third);
  third->Release();
  next->Release();
}

TEST_F(SetFixture, RemoveAllAndDestructionGiveEveryReferenceBack) {
  for (int i = 0; i < 3; ++i) set->Add(Id(i));
  ASSERT_EQ(set->RemoveAll(), S_OK);
  LONG count = -1;
  set->get_Count(&count);
  EXPECT_EQ(count, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RefCount(Id(i)), 1u);
  // The set grows again after being emptied, and its end releases what it holds.
  for (int i = 0; i < 3; ++i) set->Add(Id(i));
  set->Release();
  set = nullptr;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RefCount(Id(i)), 1u);
}

TEST_F(SetFixture, NullArgumentsAreRefused) {
  EXPECT_EQ(set->Add(nullptr), E_POINTER);
  EXPECT_EQ(set->Remove(nullptr), E_POINTER);
  EXPECT_EQ(set->Find(nullptr), E_POINTER);
  EXPECT_EQ(set->Next(nullptr), E_POINTER);
  EXPECT_EQ(set->get_Count(nullptr), E_POINTER);
  CLSID clsid{};
  EXPECT_EQ(static_cast<Set*>(set)->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Set));
}

}  // namespace
