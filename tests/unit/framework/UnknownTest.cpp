/*
 * Exercises the reference-counted object base through small widgets: identity, aggregation,
 * tear-offs, destruction, error records, exception guards, the right-to-left switch and smart
 * pointers. The error tests share one piece of state, the calling thread's error record, so they
 * plant or clear it first, run the call, and then take the record out to inspect it. Reading is
 * destructive: once taken, the record is gone from the thread. The object tests compare reference
 * counts and the library's lock count before and after, so a leaked or doubly released reference
 * shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "framework/Exceptions.h"
#include "framework/Messages.h"

#include <functional>
#include <stdexcept>

using KOVA::ComPtr;
using KOVA::ErrorRecordScope;
using KOVA::GetRTLEnvVarBool;
using KOVA::VX_MSG_NOT_IMPLEMENTED;
using KOVA::VxOutOfMemory;
using KOVA::VxUsageError;
using KOVA::c_internalFailureText;
using KOVA::c_outOfMemoryText;
using KOVA::g_kovaLangID;
using KOVA::s_Error;
using KOVA::vxBuiltInMessage;
using KOVA::vxGuard;
using KOVA::vxGuardRecord;

namespace {

// The length comes from SysStringLen, so embedded null characters survive the copy. A null BSTR
// reads as "<null>", which keeps it apart from an empty text in the comparisons.
std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : L"<null>"; }

// Plain copies of the record's fields, so tests can compare them after the COM object and its
// strings are freed.
struct Record {
  std::wstring source, description, helpFile;
  GUID iid{};
};

// GetErrorInfo hands over the thread's record and clears it, so a second call without a new
// failure returns false. On false, r stays as the caller passed it.
bool TakeRecord(Record& r) {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return false;
  BSTR s = nullptr, d = nullptr, h = nullptr;
  info->GetSource(&s);
  info->GetDescription(&d);
  info->GetHelpFile(&h);
  info->GetGUID(&r.iid);
  // The GUID was already written into r.iid above. It is listed again because the assignment
  // replaces the whole struct, and an omitted member would be reset to zero.
  r = {Text(s), Text(d), Text(h), r.iid};
  SysFreeString(s);
  SysFreeString(d);
  SysFreeString(h);
  info->Release();
  return true;
}

}  // namespace

TEST(ObjectBase, ReferenceCountAndLockCount) {
  // The lock count is shared by the process, so the test checks the change against this baseline
  // and not an absolute value.
  LONG before = LockCount();
  auto* w = new Widget(nullptr);
  EXPECT_EQ(w->RefCount(), 1);
  EXPECT_EQ(LockCount(), before + 1);
  IUnknown* unk = nullptr;
  // The count goes 1, 2 for unk, 3 for widget, 4 for again. The three releases below bring it back
  // to 1, and the last one on w destroys the object.
  ASSERT_EQ(w->InternalQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
  EXPECT_EQ(unk, w->NonDelegatingUnknown());
  EXPECT_EQ(w->RefCount(), 2);
  ITestWidget* widget = nullptr;
  ASSERT_EQ(unk->QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&widget)), S_OK);
  EXPECT_EQ(widget->Value(), 42);
  // Every interface leads back to the same identity.
  IUnknown* again = nullptr;
  widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again));
  EXPECT_EQ(again, unk);
  again->Release();
  widget->Release();
  unk->Release();
  EXPECT_EQ(w->RefCount(), 1);
  w->Release();
  EXPECT_EQ(LockCount(), before);
}

TEST(ObjectBase, RefusesUnknownInterfacesAndNullOut) {
  auto* w = new Widget(nullptr);
  // Starts out non-null, so the null check below proves that the refused query wrote to the
  // pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(w->InternalQueryInterface(IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(w->InternalQueryInterface(IID_IUnknown, nullptr), E_POINTER);
  w->Release();
}

TEST(ObjectBase, AggregatedObjectDelegatesToItsOuter) {
  // Lives on the stack: its Release just counts down and deletes nothing. The count starts at 1,
  // so one interface handed out makes it 2.
  Aggregator outer;
  auto* inner = new Widget(&outer);
  // Must be set before the first query, because until then the outer object answers E_NOINTERFACE
  // for anything but IUnknown. The pointer takes over the reference that the new widget was born
  // with.
  outer.inner = inner->NonDelegatingUnknown();
  ITestWidget* widget = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&widget)), S_OK);
  EXPECT_EQ(outer.refs, 2);         // the interface part counts on the outer object
  EXPECT_EQ(inner->RefCount(), 1);  // not on itself
  IUnknown* identity = nullptr;
  widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();
  widget->Release();
  EXPECT_EQ(outer.refs, 1);
  // The inner object's own reference has to be dropped through the non-delegating unknown. Release
  // on its interfaces would lower the outer's count instead and leave the widget alive.
  inner->NonDelegatingUnknown()->Release();
}

TEST(ObjectBase, TearOffs) {
  auto* w = new Widget(nullptr);
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(w->InternalQueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  EXPECT_EQ(w->RefCount(), 2);  // the tear-off keeps its owner
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IStream), S_OK);
  ISupportErrorInfo* second = nullptr;
  w->InternalQueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&second));
  EXPECT_NE(second, support);  // two requests give two tear-offs
  second->Release();
  support->Release();
  EXPECT_EQ(w->RefCount(), 1);

  IClassID* classID = nullptr;
  // The class identifier comes from the widget's GetCLSID override, reached through a second kind
  // of tear-off.
  ASSERT_EQ(w->InternalQueryInterface(IID_IClassID, reinterpret_cast<void**>(&classID)), S_OK);
  CLSID clsid{};
  EXPECT_EQ(classID->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_TestWidget));
  BSTR progID = nullptr;
  EXPECT_TRUE(FAILED(classID->GetProgID(&progID)));  // not registered
  // The null check on the out pointer wins over the failing lookup, so the result is exactly
  // E_POINTER.
  EXPECT_EQ(classID->GetProgID(nullptr), E_POINTER);
  classID->Release();
  w->Release();
}

// Tear-offs are interfaces of the aggregate like any other: identity and count are the outer
// object's, and a QueryInterface through them reaches the outer's other interfaces.
TEST(ObjectBase, TearOffsOfAnAggregatedObjectAnswerForTheOuter) {
  // Both tear-off kinds go through the same steps, each with a fresh outer and inner object so
  // that the counts start from 1.
  for (const GUID* tearOff : {&IID_ISupportErrorInfo, &IID_IClassID}) {
    Aggregator outer;
    auto* inner = new Widget(&outer);
    outer.inner = inner->NonDelegatingUnknown();
    IUnknown* part = nullptr;
    ASSERT_EQ(outer.QueryInterface(*tearOff, reinterpret_cast<void**>(&part)), S_OK);
    EXPECT_EQ(outer.refs, 2);
    EXPECT_EQ(inner->RefCount(), 1);

    IUnknown* identity = nullptr;
    ASSERT_EQ(part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    // One reference is for part and one for identity, on top of the initial one. Releasing
    // identity returns the count to 2.
    EXPECT_EQ(outer.refs, 3);
    identity->Release();

    ITestWidget* widget = nullptr;
    ASSERT_EQ(part->QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&widget)), S_OK);
    EXPECT_EQ(widget->Value(), 42);
    widget->Release();

    // From 2, the extra AddRef gives 3, and the return value is the outer's count, not one private
    // to the tear-off. Two releases follow: one for this AddRef and one for the query that
    // produced part.
    EXPECT_EQ(part->AddRef(), 3u);
    EXPECT_EQ(outer.refs, 3);
    part->Release();
    part->Release();  // frees the tear-off: leak checking sees it go
    EXPECT_EQ(outer.refs, 1);
    EXPECT_EQ(inner->RefCount(), 1);
    inner->NonDelegatingUnknown()->Release();
  }
}

namespace {
// Hands itself out during its own destruction, as a final-release step that notifies an
// observer does: the count must not reach zero a second time.
class SelfHolder : public Widget {
 public:
  explicit SelfHolder(int* destroyed) : Widget(nullptr), m_destroyed(destroyed) {}
  // The Widget part is still intact while this body runs, so the query inside Touch can still be
  // answered. The counter proves that the destructor runs exactly once.
  ~SelfHolder() override {
    Touch();
    ++*m_destroyed;
  }
  void FinalRelease() override { Touch(); }

 private:
  // Takes two references, one from the query and one from AddRef, and gives both back. During
  // destruction this moves the count up and down again, which would start a second destruction if
  // the base treated that return as a final release.
  void Touch() {
    ITestWidget* self = nullptr;
    NonDelegatingUnknown()->QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&self));
    self->AddRef();
    self->Release();
    self->Release();
  }
  int* m_destroyed;
};
}  // namespace

TEST(ObjectBase, ReleaseIsSafeAgainstReferencesTakenDuringDestruction) {
  int destroyed = 0;
  auto* object = new SelfHolder(&destroyed);
  // Read after construction, so it includes this object. Hence live - 1 is expected at the end.
  LONG live = LockCount();
  // An ordinary pair first, 1 to 2 and back to 1, shows that a non-final Release leaves the object
  // alive. The next Release is the final one.
  object->AddRef();
  object->Release();
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(LockCount(), live - 1);
}

TEST(ObjectBase, ClassWithoutIdentifiers) {
  auto* p = new Plain(nullptr);
  void* out = reinterpret_cast<void*>(1);
  // Unlike Widget, a class without identifiers refuses ISupportErrorInfo, yet it still hands out
  // IClassID, whose lookups then fail.
  EXPECT_EQ(p->InternalQueryInterface(IID_ISupportErrorInfo, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  IClassID* classID = nullptr;
  ASSERT_EQ(p->InternalQueryInterface(IID_IClassID, reinterpret_cast<void**>(&classID)), S_OK);
  // The base writes no identifier: the program identifier lookup must not read one.
  BSTR progID = nullptr;
  EXPECT_EQ(classID->GetProgID(&progID), E_FAIL);
  EXPECT_EQ(progID, nullptr);
  classID->Release();
  // The wide string on the right makes this compare characters, not two pointers.
  EXPECT_EQ(p->GetClassNameW(), std::wstring(L"Unknown"));
  p->Release();
}

TEST(ErrorRecords, CarryQuotedSourceHelpFileAndText) {
  auto* w = new Widget(nullptr);
  // Clears the thread first, so a record found below must come from the Error call.
  SetErrorInfo(0, nullptr);
  // Error returns the result it was given, which lets a method report and return in one statement.
  EXPECT_EQ(w->Error(E_INVALIDARG, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITestWidget), E_INVALIDARG);
  Record r;
  ASSERT_TRUE(TakeRecord(r));
  EXPECT_EQ(r.source, L"\"kova.Envelope\"");
  EXPECT_EQ(r.helpFile, L"\"Vexa.hlp\"");
  EXPECT_EQ(r.description, vxBuiltInMessage(VX_MSG_NOT_IMPLEMENTED));
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_ITestWidget));
  // A given text is used as it stands, even when empty.
  EXPECT_EQ(w->Error(E_FAIL, L"", 0, IID_ITestWidget), E_FAIL);
  ASSERT_TRUE(TakeRecord(r));
  EXPECT_EQ(r.description, L"");
  w->Release();
}

// A failure leaves a record of its own even when its number has no text: the thread's older
// record describes another failure.
TEST(ErrorRecords, NumberWithoutTextGetsAGenericRecordNotThePreviousOne) {
  auto* w = new Widget(nullptr);
  for (bool objectBound : {true, false}) {
    SCOPED_TRACE(objectBound ? "Error" : "s_Error");
    // Planted on each pass, so a call that recorded nothing would be caught by finding "first"
    // below.
    w->Error(E_FAIL, L"first", 0, IID_ITestWidget);
    const unsigned short noText = 59999;
    HRESULT hr = objectBound ? w->Error(E_POINTER, noText, 0, IID_ITestWidget)
                             : s_Error(L"kovaGeometry.Test", L"vexa.hlp", E_POINTER, noText, 0, IID_ITestWidget);
    EXPECT_EQ(hr, E_POINTER);
    Record r;
    ASSERT_TRUE(TakeRecord(r));
    EXPECT_NE(r.description, L"first");
    // The generic text must name both the result, E_POINTER as 0x80004003, and the message number
    // 59999.
    EXPECT_NE(r.description.find(L"0x80004003"), std::wstring::npos) << r.description;
    EXPECT_NE(r.description.find(L"59999"), std::wstring::npos) << r.description;
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_ITestWidget));
  }
  w->Release();
}

// Plants a record with a known text on this thread. The widget is released at once, as the thread
// keeps the record independently of the object that made it.
std::wstring SetRecord(const wchar_t* text) {
  auto* w = new Widget(nullptr);
  w->Error(E_FAIL, text, 0, IID_ITestWidget);
  w->Release();
  return text;
}

// A method that succeeds after an internal call failed leaves the thread's record as it found
// it; one that fails keeps the record of its failure.
TEST(ErrorRecords, ScopeRestoresThePreviousRecordOnSuccessAndKeepsAFailuresRecord) {
  auto* w = new Widget(nullptr);
  struct Case {
    const char* name;
    const wchar_t* previous;  // null: the thread has no record before the method
    HRESULT result;
    const wchar_t* expected;  // null: no record after
  } cases[] = {
      {"success restores the previous record", L"before", S_OK, L"before"},
      {"success with no previous record leaves none", nullptr, S_FALSE, nullptr},
      {"failure keeps its own record", L"before", E_INVALIDARG, L"inner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetErrorInfo(0, nullptr);
    if (c.previous) SetRecord(c.previous);
    {
      // The scope opens after the older record is in place and closes before the record is read.
      // In the first case the thread goes from "before" to "inner", and Finish(S_OK) brings
      // "before" back. S_FALSE counts as success too.
      ErrorRecordScope scope;
      w->Error(E_FAIL, L"inner", 0, IID_ITestWidget);  // the internal call that failed
      EXPECT_EQ(scope.Finish(c.result), c.result);
    }
    Record r;
    if (c.expected) {
      ASSERT_TRUE(TakeRecord(r));
      EXPECT_EQ(r.description, c.expected);
    } else {
      EXPECT_FALSE(TakeRecord(r)) << "left: " << std::string(r.description.begin(), r.description.end());
    }
  }
  SetErrorInfo(0, nullptr);
  {
    ErrorRecordScope scope;
    w->Error(E_FAIL, L"reported", 0, IID_ITestWidget);
    // Keep stands in for Finish: the scope ends without restoring, so "reported" survives.
    scope.Keep();
  }
  Record r;
  ASSERT_TRUE(TakeRecord(r));
  EXPECT_EQ(r.description, L"reported");
  w->Release();
}

// No exception leaves a guarded method: each becomes a result with a record of its own. The
// record-keeping form also leaves a success the record it found, whatever the body recorded on
// the way, and gives a failure that recorded nothing (a stream's answer passed on) a generic
// record, never the older one.
TEST(ExceptionGuard, TurnsEveryExceptionIntoAResultWithARecord) {
  auto* w = new Widget(nullptr);
  // The comma expression records a failure and then answers S_OK, like a method that recovered
  // from a failed internal call.
  auto inner = [w]() -> HRESULT { return w->Error(E_FAIL, L"inner", 0, IID_ITestWidget), S_OK; };
  struct Case {
    const char* name;
    bool keepsRecord;  // vxGuardRecord, else vxGuard
    // A std::function lets capturing and non-capturing bodies share one table. Those that capture
    // w hold a bare pointer, so w is released after the loop.
    std::function<HRESULT()> body;
    HRESULT expected;
    const wchar_t* text;  // null: a generic text naming the result
  } cases[] = {
      {"bad_alloc", false, []() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY, c_outOfMemoryText},
      {"library out of memory", false, []() -> HRESULT { throw VxOutOfMemory("no slot"); }, E_OUTOFMEMORY,
       c_outOfMemoryText},
      {"library usage error", false, []() -> HRESULT { throw VxUsageError("not owned"); }, E_FAIL,
       c_internalFailureText},
      {"standard exception", false, []() -> HRESULT { throw std::runtime_error("x"); }, E_FAIL, c_internalFailureText},
      {"not an exception class", false, []() -> HRESULT { throw 7; }, E_FAIL, c_internalFailureText},
      {"result passes through", false, []() -> HRESULT { return S_FALSE; }, S_FALSE, L"older"},
      {"out-of-memory answer", false, []() -> HRESULT { return E_OUTOFMEMORY; }, E_OUTOFMEMORY, c_outOfMemoryText},
      {"kept: success after an internal failure", true, inner, S_OK, L"older"},
      {"kept: failure with its own record", true,
       [w]() -> HRESULT { return w->Error(E_INVALIDARG, L"own", 0, IID_ITestWidget); }, E_INVALIDARG, L"own"},
      {"kept: failure without a record", true, []() -> HRESULT { return STG_E_MEDIUMFULL; }, STG_E_MEDIUMFULL, nullptr},
      {"kept: exception", true, []() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY, c_outOfMemoryText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an older record, so "older" in the table means the guard left it
    // alone, and any other text means it was replaced.
    SetRecord(L"older");
    HRESULT hr = c.keepsRecord ? vxGuardRecord(w, IID_ITestWidget, c.body) : vxGuard(w, IID_ITestWidget, c.body);
    EXPECT_EQ(hr, c.expected);
    Record r;
    ASSERT_TRUE(TakeRecord(r));
    if (c.text)
      EXPECT_EQ(r.description, c.text);
    else
      EXPECT_NE(r.description.find(L"0x80030070"), std::wstring::npos);
    // A replaced record must carry the widget's program identifier and the interface passed to the
    // guard.
    if (r.description != L"older") {
      EXPECT_EQ(r.source, L"\"kova.Envelope\"");
      EXPECT_TRUE(IsEqualGUID(r.iid, IID_ITestWidget));
    }
  }
  w->Release();
}

TEST(ErrorRecords, StaticErrorTakesSourceAndHelpFileAsGiven) {
  SetErrorInfo(0, nullptr);
  // Without an object to ask, source and help file come straight from the arguments, with no
  // quotes added.
  EXPECT_EQ(s_Error(L"kovaGeometry.GeometryEnvironment", L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0,
                    IID_ITestWidget),
            E_NOTIMPL);
  Record r;
  ASSERT_TRUE(TakeRecord(r));
  EXPECT_EQ(r.source, L"kovaGeometry.GeometryEnvironment");
  EXPECT_EQ(r.helpFile, L"vexa.hlp");
}

// Languages 13 and 1 follow the variable; 9 and 7 give false even for "true". Unset or empty falls
// back to the default, "false" is matched in any case, and another text such as "yes" counts as
// true.
TEST(LanguageSwitches, RightToLeftOnlyForArabicAndHebrew) {
  struct Case {
    uint16_t lang;
    const char* value;  // null = unset
    bool defaultValue;
    bool expected;
  } cases[] = {
      {13, nullptr, false, false}, {13, nullptr, true, true},  {13, "FALSE", true, false},
      {13, "yes", false, true},    {1, "", true, true},        {1, "False", true, false},
      {9, "true", true, false},    {7, "true", true, false},
  };
  // The language is a global, so it is saved here and put back at the end for later tests.
  uint16_t saved = g_kovaLangID;
  for (const Case& c : cases) {
    g_kovaLangID = c.lang;
    c.value ? setenv("VEXA_TEST_RTL", c.value, 1) : unsetenv("VEXA_TEST_RTL");
    EXPECT_EQ(GetRTLEnvVarBool(L"VEXA_TEST_RTL", c.defaultValue), c.expected)
        << c.lang << " " << (c.value ? c.value : "<unset>");
  }
  unsetenv("VEXA_TEST_RTL");
  g_kovaLangID = saved;
}

TEST(SmartPointers, ConvertAndReleaseOnFailure) {
  auto* w = new Widget(nullptr);
  ComPtr<ITestWidget> widget;
  EXPECT_EQ(widget.QueryFrom(w->NonDelegatingUnknown()), S_OK);
  EXPECT_EQ(widget->Value(), 42);
  ComPtr<IStream> stream;
  // The failed query leaves the pointer empty. After widget is reset the count is 1 again, so
  // neither pointer kept a reference.
  EXPECT_EQ(stream.QueryFrom(widget.Get()), E_NOINTERFACE);
  EXPECT_FALSE(stream);
  widget.Reset();
  EXPECT_EQ(w->RefCount(), 1);
  w->Release();
}
