/*
 * Checks how an envelope writes itself to XML serialization data and reads itself back, in both
 * the element form and the binary form. An in-memory recorder stands in for the XML document:
 * Serialize appends named elements to it, and Deserialize looks them up by name and reads them by
 * index. Some tests pass one recorder through both calls, while others fill it by hand with
 * missing, NaN or damaged elements. The hand-made cases check which values are accepted and that a
 * refused read leaves the earlier box in place.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/core/Envelope.h"
#include "support/ErrorRecord.h"
#include "xml/xml.h"

using KOVA::Envelope;
using KOVA::c_bstr_xml_serialize_XMLBinary;

namespace {

// A serialization data object that keeps written elements in order and reads them back:
// what an XML document holds between Serialize and Deserialize.
class RecordingData : public IXMLSerializeData {
 public:
  // The binary flag says which member counts: bytes when it is true, value when it is false. Both
  // read methods check it, so an element cannot be read as the other kind.
  struct Element {
    std::wstring name;
    double value = 0;
    std::vector<BYTE> bytes;
    bool binary = false;
  };
  std::vector<Element> elements;
  std::wstring typeName;
  std::map<std::wstring, VARIANT_BOOL> flags;

  HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  // The count is constant and nothing is deleted on Release, because the tests keep this object on
  // the stack and its scope decides its lifetime.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeName(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTypeNamespace(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetTypeName(BSTR name) override { return typeName = name, S_OK; }
  HRESULT SetTypeNamespace(BSTR) override { return S_OK; }
  HRESULT GetElementCount(LONG* n) override { return *n = static_cast<LONG>(elements.size()), S_OK; }
  HRESULT GetElementName(LONG, BSTR*) override { return E_NOTIMPL; }
  // The first element of that name wins if there are duplicates. A missing name yields S_FALSE,
  // which still passes SUCCEEDED, so a caller has to look at the exact code or at the index of -1.
  HRESULT FindElement(BSTR name, LONG* index) override {
    for (size_t i = 0; i < elements.size(); ++i)
      if (elements[i].name == name) return *index = static_cast<LONG>(i), S_OK;
    return *index = -1, S_FALSE;
  }
  HRESULT GetElementType(LONG, BSTR*, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReadStringElement(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReadBooleanElement(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ReadByteElement(LONG, BYTE*) override { return E_NOTIMPL; }
  HRESULT ReadShortElement(LONG, SHORT*) override { return E_NOTIMPL; }
  HRESULT ReadIntegerElement(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT ReadFloatElement(LONG, FLOAT*) override { return E_NOTIMPL; }
  HRESULT ReadDoubleElement(LONG i, double* v) override {
    if (i < 0 || static_cast<size_t>(i) >= elements.size() || elements[i].binary) return E_INVALIDARG;
    return *v = elements[i].value, S_OK;
  }
  HRESULT ReadDateElement(LONG, DATE*) override { return E_NOTIMPL; }
  HRESULT ReadObjectElement(LONG, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
  // Each call creates a new array, which the caller owns and must destroy; the recorded bytes stay
  // here, so the same element can be read again.
  HRESULT ReadBinaryElement(LONG i, SAFEARRAY** value) override {
    if (i < 0 || static_cast<size_t>(i) >= elements.size() || !elements[i].binary) return E_INVALIDARG;
    const std::vector<BYTE>& b = elements[i].bytes;
    *value = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(b.size()));
    void* p = nullptr;
    SafeArrayAccessData(*value, &p);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    SafeArrayUnaccessData(*value);
    return S_OK;
  }
  HRESULT ReadVariantElement(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT WriteStringElement(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT WriteBooleanElement(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT WriteByteElement(BSTR, BYTE) override { return E_NOTIMPL; }
  HRESULT WriteShortElement(BSTR, SHORT) override { return E_NOTIMPL; }
  HRESULT WriteIntegerElement(BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT WriteFloatElement(BSTR, FLOAT) override { return E_NOTIMPL; }
  HRESULT WriteDoubleElement(BSTR name, double v) override {
    elements.push_back({name, v, {}, false});
    return S_OK;
  }
  HRESULT WriteDateElement(BSTR, DATE) override { return E_NOTIMPL; }
  HRESULT WriteObjectElement(BSTR, IUnknown*) override { return E_NOTIMPL; }
  // The bytes are copied out while the array is locked, so the caller keeps ownership and may
  // destroy it afterwards. The length comes from the first dimension's element count, which equals
  // the byte count only for one-dimensional arrays of single-byte elements.
  HRESULT WriteBinaryElement(BSTR name, SAFEARRAY** value) override {
    void* p = nullptr;
    SafeArrayAccessData(*value, &p);
    const BYTE* b = static_cast<const BYTE*>(p);
    elements.push_back({name, 0, std::vector<BYTE>(b, b + (*value)->rgsabound[0].cElements), true});
    SafeArrayUnaccessData(*value);
    return S_OK;
  }
  HRESULT WriteVariantElement(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SetSerializeFlag(BSTR flag, VARIANT_BOOL v) override { return flags[flag] = v, S_OK; }
  // A flag that was never set reads as VARIANT_FALSE with S_OK, so a fresh recorder asks for the
  // element form.
  HRESULT GetSerializeFlag(BSTR flag, VARIANT_BOOL* v) override {
    auto it = flags.find(flag);
    *v = it == flags.end() ? VARIANT_FALSE : it->second;
    return S_OK;
  }
  HRESULT GetDocumentNamespace(BSTR*) override { return E_NOTIMPL; }

  void Put(const wchar_t* name, double v) { elements.push_back({name, v, {}, false}); }
};

struct Local : Envelope {
  // The cast names the constructor overload that takes an IUnknown pointer.
  Local() : Envelope(static_cast<IUnknown*>(nullptr)) {}
  Local(double x0, double y0, double x1, double y1) : Envelope(x0, y0, x1, y1, nullptr) {}
};

TEST(EnvelopeXml, BothFormsRoundTrip) {
  for (bool binary : {false, true}) {
    Local e(1, 2, 3, 4);
    e.put_AttributeAwareness(kovaAttrZ | kovaAttrM);
    e.PutZCoords(5, 6);  // M stays undefined: NaN travels
    RecordingData data;
    if (binary) data.flags[c_bstr_xml_serialize_XMLBinary] = VARIANT_TRUE;
    ASSERT_EQ(e.Serialize(&data), S_OK);
    EXPECT_EQ(data.typeName, binary ? L"EnvelopeB" : L"EnvelopeN");
    if (binary) {
      ASSERT_EQ(data.elements.size(), 1u);
      EXPECT_EQ(data.elements[0].bytes.size(), 240u);
      double m;
      // In the binary form the undefined M is stored as -DBL_MAX, not as NaN. Reading has to turn
      // it back, which the isnan check on mmin below confirms. The copy avoids reading a double
      // through a byte pointer.
      std::memcpy(&m, data.elements[0].bytes.data() + 184, 8);
      EXPECT_EQ(m, -DBL_MAX);
    } else {
      ASSERT_EQ(data.elements.size(), 8u);
    }
    // Starts without the awareness or ranges of e, so the Z and M values checked below must come
    // from the recorded data.
    Local back;
    ASSERT_EQ(back.Deserialize(&data), S_OK) << binary;
    VARIANT_BOOL eq = VARIANT_FALSE;
    EXPECT_EQ(back.IsEqual(static_cast<IClone*>(&e), &eq), S_OK) << binary;
    double zmin = 0, mmin = 0;
    back.get_ZMin(&zmin);
    back.get_MMin(&mmin);
    EXPECT_EQ(zmin, 5);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(mmin));
  }
}

TEST(EnvelopeXml, RangeElementsDecideAwareness) {
  {
    RecordingData data;
    for (const wchar_t* corner : {L"XMin", L"YMin", L"XMax", L"YMax"}) data.Put(corner, 0);
    data.Put(L"ZMin", NAN);
    data.Put(L"ZMax", 7);
    Local e;
    ASSERT_EQ(e.Deserialize(&data), S_OK);
    VARIANT_BOOL aware = VARIANT_TRUE;
    EXPECT_EQ(e.get_ZAware(&aware), S_FALSE);  // ZMax not read
    double z = 0;
    e.get_ZMax(&z);
    EXPECT_TRUE(std::isnan(z));
  }
  {
    // No corner is present at all, and the read still succeeds; only a partial set is refused.
    // With ZMin 1 and ZMax NaN, the range collapses to the known end, giving 1 to 1.
    RecordingData data;
    data.Put(L"ZMin", 1);
    data.Put(L"ZMax", NAN);
    Local e;
    ASSERT_EQ(e.Deserialize(&data), S_OK);
    VARIANT_BOOL aware = VARIANT_TRUE;
    EXPECT_EQ(e.get_ZAware(&aware), S_FALSE);
    double lo = 0, hi = 0;
    e.QueryZCoords(&lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 1);
  }
  {
    // A damaged binary element fails and leaves the envelope as it was.
    RecordingData data;
    std::vector<BYTE> cut(20, 0);
    cut[0] = 5;  // a polygon cut short
    // The XML binary flag is not set on this recorder, so the element's presence alone has to lead
    // the read to the binary form.
    data.elements.push_back({L"Bytes", 0, cut, true});
    Local e(1, 1, 2, 2);
    EXPECT_TRUE(FAILED(e.Deserialize(&data)));
    // XMax keeps the 2 it was constructed with, so the failed read did not reset the box first.
    EXPECT_EQ(e.Box().XMax, 2);
  }
}

// The corners come together: a missing one is refused and the envelope stays; a NaN one
// empties the whole box, so what is written reads back as the same envelope.
TEST(EnvelopeXml, CornersComeTogether) {
  const wchar_t* names[4] = {L"XMin", L"YMin", L"XMax", L"YMax"};
  for (int missing = 0; missing < 4; ++missing) {
    SCOPED_TRACE(missing);
    RecordingData data;
    // The values are 10, 11, 12 and 13 in the order of names, all different from the starting box.
    // With missing at 2, XMin, YMin and YMax are there and XMax is not.
    for (int i = 0; i < 4; ++i)
      if (i != missing) data.Put(names[i], 10 + i);
    Local e(1, 2, 3, 4);
    // Clears the thread's error record, so the description checked below can only come from this
    // Deserialize.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(e.Deserialize(&data), E_INVALIDARG);
    EXPECT_NE(vxtest::ErrorDescription().find(L"corner"), std::wstring::npos);
    // The first and last corners are checked because a read that stored values as it went would
    // leave 10 or 13 in one of them.
    EXPECT_EQ(e.Box().XMin, 1);
    EXPECT_EQ(e.Box().YMax, 4);
  }
  for (int nan = 0; nan < 4; ++nan) {
    SCOPED_TRACE(nan);
    RecordingData data;
    // With nan at 1 the corners are 10, NaN, 12 and 13, and the three good numbers must be dropped
    // too.
    for (int i = 0; i < 4; ++i) data.Put(names[i], i == nan ? NAN : 10 + i);
    Local e(1, 2, 3, 4);
    ASSERT_EQ(e.Deserialize(&data), S_OK);
    const WKSEnvelope& b = e.Box();
    EXPECT_TRUE(std::isnan(b.XMin) && std::isnan(b.YMin) && std::isnan(b.XMax) && std::isnan(b.YMax));
    // Written back and read again: still the same empty envelope.
    RecordingData again;
    ASSERT_EQ(e.Serialize(&again), S_OK);
    // Starts from a real box, so the NaN corners below prove that reading emptied it, not that it
    // began empty.
    Local back(5, 6, 7, 8);
    ASSERT_EQ(back.Deserialize(&again), S_OK);
    EXPECT_TRUE(std::isnan(back.Box().XMin) && std::isnan(back.Box().YMax));
  }
}

}  // namespace
