// The long and double arrays as a client meets them: made by class identifier, filled and read
// by index, every index and out-pointer checked, values kept exactly.
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"

namespace {

template <class I, class T>
struct ArrayKind {
  using Interface = I;
  using Value = T;
};
struct LongKind : ArrayKind<ILongArray, LONG> {
  static const CLSID& Clsid() { return CLSID_LongArray; }
  static std::vector<LONG> Samples() { return {7, -1, 0x7FFFFFFF, static_cast<LONG>(0x80000000u), 0}; }
};
struct DoubleKind : ArrayKind<IDoubleArray, double> {
  static const CLSID& Clsid() { return CLSID_DoubleArray; }
  static std::vector<double> Samples() {
    return {0.1, -0.0, std::numeric_limits<double>::denorm_min(), 1e308, std::numeric_limits<double>::infinity()};
  }
};

template <class Kind>
class ValueArrayClient : public VexaClient {
 protected:
  using I = typename Kind::Interface;
  using T = typename Kind::Value;

  void SetUp() override {
    VexaClient::SetUp();
    array = New<I>(Kind::Clsid());
    ASSERT_TRUE(array);
  }
  void TearDown() override {
    array = nullptr;
    VexaClient::TearDown();
  }
  std::vector<T> Contents() {
    LONG n = -1;
    EXPECT_EQ(array->get_Count(&n), S_OK);
    std::vector<T> out;
    for (LONG i = 0; i < n; ++i) {
      T v{};
      EXPECT_EQ(array->get_Element(i, &v), S_OK);
      out.push_back(v);
    }
    return out;
  }
  // Bitwise equality: -0.0 and the denormal must come back as they went in.
  static bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return false;
    return true;
  }

  ComPtr<I> array;
};

using Kinds = ::testing::Types<LongKind, DoubleKind>;
TYPED_TEST_SUITE(ValueArrayClient, Kinds);

TYPED_TEST(ValueArrayClient, KeepsValuesInOrderExactly) {
  const auto samples = TypeParam::Samples();
  for (auto v : samples) ASSERT_EQ(this->array->Add(v), S_OK);
  EXPECT_TRUE(this->Same(this->Contents(), samples));
}

TYPED_TEST(ValueArrayClient, InsertRemoveAndReplaceByIndex) {
  using T = typename TypeParam::Value;
  const auto s = TypeParam::Samples();
  ASSERT_EQ(this->array->Insert(-1, s[0]), S_OK);   // append to empty
  ASSERT_EQ(this->array->Insert(0, s[1]), S_OK);    // before the first
  ASSERT_EQ(this->array->Insert(2, s[2]), S_OK);    // at the count: append
  ASSERT_EQ(this->array->Insert(1, s[3]), S_OK);    // in the middle
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[1], s[3], s[0], s[2]}));
  ASSERT_EQ(this->array->Remove(0), S_OK);
  ASSERT_EQ(this->array->Remove(2), S_OK);
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[3], s[0]}));
  ASSERT_EQ(this->array->put_Element(1, s[4]), S_OK);
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[3], s[4]}));
  ASSERT_EQ(this->array->RemoveAll(), S_OK);
  EXPECT_TRUE(this->Contents().empty());
}

TYPED_TEST(ValueArrayClient, RefusesIndicesOutsideAndChangesNothing) {
  using T = typename TypeParam::Value;
  const auto s = TypeParam::Samples();
  ASSERT_EQ(this->array->Add(s[0]), S_OK);
  ASSERT_EQ(this->array->Add(s[1]), S_OK);
  T v{};
  for (LONG bad : {-2, -1, 2, 3, 0x7FFFFFFF, static_cast<LONG>(0x80000000u)}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(this->array->get_Element(bad, &v), E_INVALIDARG);
    EXPECT_EQ(this->array->put_Element(bad, s[2]), E_INVALIDARG);
    EXPECT_EQ(this->array->Remove(bad), E_INVALIDARG);
    if (bad != -1 && bad != 2) {
      EXPECT_EQ(this->array->Insert(bad, s[2]), E_INVALIDARG);
    }
  }
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[0], s[1]}));
  EXPECT_EQ(this->array->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(this->array->get_Element(0, nullptr), E_POINTER);
  // An empty array has no element 0.
  ASSERT_EQ(this->array->RemoveAll(), S_OK);
  EXPECT_EQ(this->array->get_Element(0, &v), E_INVALIDARG);
  EXPECT_EQ(this->array->Remove(0), E_INVALIDARG);
}

TYPED_TEST(ValueArrayClient, AnswersItsInterfaceAndClass) {
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(this->array->QueryInterface(IID_IUnknown, unknown.VoidAddress()), S_OK);
  // The two arrays are distinct kinds: neither answers the other's interface.
  ComPtr<IUnknown> other;
  const IID& otherIid = std::is_same_v<TypeParam, LongKind> ? IID_IDoubleArray : IID_ILongArray;
  EXPECT_EQ(this->array->QueryInterface(otherIid, other.VoidAddress()), E_NOINTERFACE);
}

}  // namespace
