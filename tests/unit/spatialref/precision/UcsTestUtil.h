// Helpers of the precision-model tests: owned objects, streams and error records.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Unknown.h"
#include "hx/hx.h"
#include "obcore/obstream.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/TestStreams.h"

namespace vxtest::spatialref {
inline namespace ucs_test_util_h {

constexpr double kNaN = __builtin_nan("");
constexpr double N32 = 2147483645.0;
constexpr double N64 = 9007199254740990.0;

// One new object without an outer unknown, released at the end of the scope.
class Ucs {
 public:
  Ucs() : m_p(new KOVA::UnknownCoordinateSystem(nullptr)) {}
  explicit Ucs(KOVA::UnknownCoordinateSystem* adopted) : m_p(adopted) {}
  ~Ucs() {
    if (m_p) static_cast<IClone*>(m_p)->Release();
  }
  Ucs(const Ucs&) = delete;
  Ucs& operator=(const Ucs&) = delete;
  KOVA::UnknownCoordinateSystem* operator->() const { return m_p; }
  KOVA::UnknownCoordinateSystem* get() const { return m_p; }
  ISpatialReference2* sr() const { return static_cast<ISpatialReference2*>(m_p); }
  IClone* clone() const { return static_cast<IClone*>(m_p); }

 private:
  KOVA::UnknownCoordinateSystem* m_p;
};

inline IStream* NewStream(const std::vector<uint8_t>& bytes = {}) {
  IStream* s = nullptr;
  EXPECT_EQ(VxCreateMemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()), &s), S_OK);
  return s;
}

using vxtest::Contents;
using vxtest::Rewind;

// The stream form of an object for a document version (-1: a stream that carries none).
inline std::vector<uint8_t> SavedBytes(KOVA::UnknownCoordinateSystem* o, int documentVersion = -1) {
  IStream* s = NewStream();
  if (documentVersion >= 0) ObStreamSetDocumentVersion(s, static_cast<kovaVemoraVersion>(documentVersion));
  EXPECT_EQ(static_cast<IPersistStream*>(o)->Save(s, TRUE), S_OK);
  std::vector<uint8_t> bytes = Contents(s);
  s->Release();
  return bytes;
}

inline HRESULT LoadBytes(KOVA::UnknownCoordinateSystem* o, const std::vector<uint8_t>& bytes) {
  IStream* s = NewStream(bytes);
  HRESULT hr = static_cast<IPersistStream*>(o)->Load(s);
  s->Release();
  return hr;
}

// Little-endian stream builder.
struct Bytes {
  std::vector<uint8_t> b;
  template <class T>
  Bytes& put(T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
    return *this;
  }
  Bytes& text(const std::wstring& t) {
    put<int32_t>(static_cast<int32_t>(t.size()));
    for (wchar_t c : t) put<int32_t>(static_cast<int32_t>(c));
    return *this;
  }
};

// The description and the interface of the calling thread's error record; clears it.
struct ErrorRecord {
  bool present = false;
  GUID iid = GUID_NULL;
  std::wstring source, description;
};
inline ErrorRecord TakeError() {
  ErrorRecord r;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return r;
  r.present = true;
  info->GetGUID(&r.iid);
  BSTR text = nullptr;
  if (SUCCEEDED(info->GetSource(&text)) && text) r.source = text;
  SysFreeString(text);
  text = nullptr;
  if (SUCCEEDED(info->GetDescription(&text)) && text) r.description = text;
  SysFreeString(text);
  info->Release();
  return r;
}
inline void ClearError() { SetErrorInfo(0, nullptr); }

// Bitwise equality that lets NaN match NaN.
inline bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace ucs_test_util_h
}  // namespace vxtest::spatialref
