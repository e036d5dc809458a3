// VARIANT lifetime and conversion. Conversions follow the OLE rules with the invariant
// locale: '.' decimal point, booleans -1/0, floating values rounded half to even.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "internal.h"

namespace {

bool IsValidBase(VARTYPE t) {
  switch (t) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_VARIANT:
    case VT_UNKNOWN: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8:
    case VT_UI8: case VT_INT: case VT_UINT: case VT_RECORD:
      return true;
    default:
      return false;
  }
}

// A type a VARIANT may hold.
bool IsValidVariantType(VARTYPE vt) {
  VARTYPE base = vt & VT_TYPEMASK;
  // Refuses flags other than array and by-reference, such as VT_VECTOR.
  if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  if (!IsValidBase(base)) return false;
  // A VARIANT cannot hold another by value; it can only point at one or hold an array of them.
  if (base == VT_VARIANT && !(vt & (VT_BYREF | VT_ARRAY))) return false;
  if ((vt & VT_ARRAY) && (base == VT_EMPTY || base == VT_NULL || base == VT_RECORD)) return false;
  if ((vt & VT_BYREF) && (base == VT_EMPTY || base == VT_NULL)) return false;
  return true;
}

// Works because every COM interface starts with the IUnknown methods.
IUnknown* AsUnknown(IDispatch* d) { return reinterpret_cast<IUnknown*>(d); }

// Copying by byte length keeps embedded nulls and odd lengths. A null BSTR is a valid empty string
// and stays null, so callers must look at hr, not the result, to detect failure.
BSTR CopyBstr(BSTR b, HRESULT& hr) {
  hr = S_OK;
  if (!b) return nullptr;
  BSTR c = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(b), SysStringByteLen(b));
  if (!c) hr = E_OUTOFMEMORY;
  return c;
}

// The value a by-reference VARIANT points at, as a by-value VARIANT that borrows it.
HRESULT Dereference(const VARIANT* src, VARIANT& out) {
  VARTYPE vt = V_VT(src);
  VariantInit(&out);
  if (!(vt & VT_BYREF)) {
    // A bitwise copy without new references or strings, so out must never be passed to
    // VariantClear.
    out = *src;
    return S_OK;
  }
  void* p = V_BYREF(src);
  if (!p) return E_INVALIDARG;
  // A source of VT_BYREF | VT_I4 leaves VT_I4 here.
  VARTYPE base = vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    const VARIANT* inner = static_cast<const VARIANT*>(p);
    if (V_VT(inner) & VT_BYREF) return DISP_E_TYPEMISMATCH;  // one level only, as on Win32
    out = *inner;
    return S_OK;
  }
  V_VT(&out) = base;
  if (base & VT_ARRAY) {
    V_ARRAY(&out) = *static_cast<SAFEARRAY**>(p);
    return S_OK;
  }
  // The values share one union, so copying the right number of bytes to its start sets whichever
  // member applies. memcpy also spares p any alignment demand.
  switch (base) {
    case VT_I1: case VT_UI1: std::memcpy(&out.n1.n2.n3, p, 1); break;
    case VT_I2: case VT_UI2: case VT_BOOL: std::memcpy(&out.n1.n2.n3, p, 2); break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: std::memcpy(&out.n1.n2.n3, p, 4); break;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH:
      std::memcpy(&out.n1.n2.n3, p, 8);
      break;
    case VT_DECIMAL: {
      DECIMAL d;
      std::memcpy(&d, p, sizeof d);
      out.n1.decVal = d;
      // A DECIMAL covers the whole VARIANT including the type field, so the assignment above
      // overwrote it and the type must be set again.
      V_VT(&out) = VT_DECIMAL;
      break;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

// ---- numbers ----

struct Number {
  // Says which one of i, u and d counts. Integers have their own fields because a double cannot
  // hold every 64-bit value exactly.
  enum Kind { Signed, Unsigned, Real } kind = Signed;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
};

// An exact half goes up only from an odd floor: 2.5 has floor 2 and stays 2, 3.5 becomes 4, and
// -2.5 has floor -3 and becomes -2.
double RoundHalfEven(double d) {
  double r = std::floor(d);
  double diff = d - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

// Lists the types that NumberOf can read and NumberTo can write. VT_DECIMAL and VT_ERROR are not
// among them, so Convert can only copy those or turn them into empty or null.
bool IsNumericType(VARTYPE t) {
  switch (t) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_UI8: case VT_UINT: case VT_R4: case VT_R8: case VT_BOOL: case VT_CY: case VT_DATE:
      return true;
    default:
      return false;
  }
}

Number NumberOf(const VARIANT& v) {
  Number n;
  switch (V_VT(&v)) {
    case VT_I1: n.i = V_I1(&v); break;
    case VT_I2: n.i = V_I2(&v); break;
    case VT_I4: n.i = V_I4(&v); break;
    case VT_INT: n.i = V_INT(&v); break;
    case VT_I8: n.i = V_I8(&v); break;
    // Any nonzero boolean becomes -1, so a stray value such as 5 does not leak into the result.
    case VT_BOOL: n.i = V_BOOL(&v) ? -1 : 0; break;
    case VT_UI1: n.kind = Number::Unsigned, n.u = V_UI1(&v); break;
    case VT_UI2: n.kind = Number::Unsigned, n.u = V_UI2(&v); break;
    case VT_UI4: n.kind = Number::Unsigned, n.u = V_UI4(&v); break;
    case VT_UINT: n.kind = Number::Unsigned, n.u = V_UINT(&v); break;
    case VT_UI8: n.kind = Number::Unsigned, n.u = V_UI8(&v); break;
    case VT_R4: n.kind = Number::Real, n.d = V_R4(&v); break;
    case VT_R8: n.kind = Number::Real, n.d = V_R8(&v); break;
    case VT_DATE: n.kind = Number::Real, n.d = V_DATE(&v); break;
    // Currency is an integer count of ten-thousandths: 12345 stands for 1.2345.
    case VT_CY: n.kind = Number::Real, n.d = static_cast<double>(V_CY(&v).int64) / 10000.0; break;
    default: break;  // VT_EMPTY: zero
  }
  return n;
}

// The number as an integer within [lo, hi]; floating values round half to even.
HRESULT ToInteger(const Number& n, int64_t lo, uint64_t hi, int64_t& si, uint64_t& ui, bool& negative) {
  // Tells the caller where the result is: in si when true, in ui otherwise.
  negative = false;
  if (n.kind == Number::Real) {
    if (std::isnan(n.d)) return DISP_E_OVERFLOW;
    // Rounding comes before the range test. For VT_I1, 127.4 becomes 127 and fits, while 127.5
    // becomes 128 and overflows; -0.5 becomes 0, which even unsigned types accept.
    double r = RoundHalfEven(n.d);
    if (r < 0) {
      // The range is checked while the value is still a double, because casting one that does not
      // fit is undefined.
      if (r < -9223372036854775808.0 || r < static_cast<double>(lo)) return DISP_E_OVERFLOW;
      si = static_cast<int64_t>(r);
      if (si < lo) return DISP_E_OVERFLOW;
      negative = true;
      return S_OK;
    }
    // UINT64_MAX has no exact double, so the test is against 2 to the 64th, the first value that
    // does not fit. It catches infinity as well.
    if (r >= 18446744073709551616.0) return DISP_E_OVERFLOW;
    ui = static_cast<uint64_t>(r);
  } else if (n.kind == Number::Signed && n.i < 0) {
    // Unsigned targets pass 0 as lo, so any negative number fails here.
    if (n.i < lo) return DISP_E_OVERFLOW;
    si = n.i;
    negative = true;
    return S_OK;
  } else {
    ui = n.kind == Number::Signed ? static_cast<uint64_t>(n.i) : n.u;
  }
  if (ui > hi) return DISP_E_OVERFLOW;
  return S_OK;
}

// On failure out may already carry the target type with a zero value, so callers must ignore it
// unless the call succeeds.
HRESULT NumberTo(const Number& n, VARTYPE vt, VARIANT& out) {
  VariantInit(&out);
  V_VT(&out) = vt;
  if (vt == VT_BOOL) {
    // Nothing is rounded here: 0.3 is true although it would become 0 as an integer.
    bool on = n.kind == Number::Real ? n.d != 0 : n.kind == Number::Signed ? n.i != 0 : n.u != 0;
    V_BOOL(&out) = on ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  if (vt == VT_R4 || vt == VT_R8 || vt == VT_DATE || vt == VT_CY) {
    double d = n.kind == Number::Real ? n.d : n.kind == Number::Signed ? static_cast<double>(n.i) : static_cast<double>(n.u);
    if (vt == VT_R4) {
      // Only finite values can overflow; infinity and NaN exist in float too and pass through.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      V_R4(&out) = static_cast<float>(d);
    } else if (vt == VT_CY) {
      // Rounding happens at the fourth decimal: 1.23456 scales to 12345.6, becomes 12346 and reads
      // as 1.2346.
      double scaled = RoundHalfEven(d * 10000.0);
      // Written as a negated range so that NaN, which fails every comparison, is refused as well.
      if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return DISP_E_OVERFLOW;
      V_CY(&out).int64 = static_cast<int64_t>(scaled);
    } else if (vt == VT_DATE) {
      V_DATE(&out) = d;
    } else {
      V_R8(&out) = d;
    }
    return S_OK;
  }
  // The lower bound is signed and the upper unsigned, so one pair can describe both VT_I8 and
  // VT_UI8.
  int64_t lo;
  uint64_t hi;
  switch (vt) {
    case VT_I1: lo = INT8_MIN, hi = INT8_MAX; break;
    case VT_I2: lo = INT16_MIN, hi = INT16_MAX; break;
    case VT_I4: case VT_INT: lo = INT32_MIN, hi = INT32_MAX; break;
    case VT_I8: lo = INT64_MIN, hi = INT64_MAX; break;
    case VT_UI1: lo = 0, hi = UINT8_MAX; break;
    case VT_UI2: lo = 0, hi = UINT16_MAX; break;
    case VT_UI4: case VT_UINT: lo = 0, hi = UINT32_MAX; break;
    case VT_UI8: lo = 0, hi = UINT64_MAX; break;
    default: return DISP_E_TYPEMISMATCH;
  }
  int64_t si = 0;
  uint64_t ui = 0;
  bool negative;
  HRESULT hr = ToInteger(n, lo, hi, si, ui, negative);
  if (FAILED(hr)) return hr;
  // For signed targets ui is at most INT64_MAX by now, so the cast keeps the value, and the
  // narrowing casts below lose nothing.
  int64_t s = negative ? si : static_cast<int64_t>(ui);
  switch (vt) {
    case VT_I1: V_I1(&out) = static_cast<CHAR>(s); break;
    case VT_I2: V_I2(&out) = static_cast<SHORT>(s); break;
    case VT_I4: V_I4(&out) = static_cast<LONG>(s); break;
    case VT_INT: V_INT(&out) = static_cast<INT>(s); break;
    case VT_I8: V_I8(&out) = s; break;
    case VT_UI1: V_UI1(&out) = static_cast<BYTE>(ui); break;
    case VT_UI2: V_UI2(&out) = static_cast<USHORT>(ui); break;
    case VT_UI4: V_UI4(&out) = static_cast<ULONG>(ui); break;
    case VT_UINT: V_UINT(&out) = static_cast<UINT>(ui); break;
    case VT_UI8: V_UI8(&out) = ui; break;
    default: break;
  }
  return S_OK;
}

// ---- text ----

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

// The BSTR trimmed, as ASCII; false when it holds anything else.
bool TrimmedAscii(BSTR b, std::string& out) {
  out.clear();
  // A text of nothing but white space succeeds with an empty result, which ParseNumber then
  // rejects itself.
  UINT n = SysStringLen(b);
  UINT first = 0, last = n;
  while (first < last && IsSpace(b[first])) ++first;
  while (last > first && IsSpace(b[last - 1])) --last;
  for (UINT i = first; i < last; ++i) {
    // The lower test refuses embedded nulls, and negative values where wchar_t is signed.
    if (b[i] <= 0 || b[i] > 0x7E) return false;
    out += static_cast<char>(b[i]);
  }
  return true;
}

// Only a is folded, so b must be given in lower case. The folding is done by hand to stay
// independent of the C locale.
bool EqualsNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// Tries an exact integer first and a double second, so large integers keep all their digits. "42"
// gives Unsigned 42, "-5" gives Signed -5 and "1.5" gives Real.
HRESULT ParseNumber(BSTR b, Number& n) {
  std::string t;
  if (!b || !TrimmedAscii(b, t) || t.empty()) return DISP_E_TYPEMISMATCH;
  const char* first = t.data();
  const char* last = first + t.size();
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts no plus sign, and no minus for
  // unsigned types.
  if (*first == '+' || *first == '-') {
    negative = *first == '-';
    ++first;
  }
  // A second sign is refused here, since from_chars would accept the minus in "+-5" when reading a
  // double.
  if (first == last || *first == '+' || *first == '-') return DISP_E_TYPEMISMATCH;
  uint64_t u;
  auto [p, ec] = std::from_chars(first, last, u);
  // The whole text must be used up: "1.5" stops at the point and goes on to the floating-point
  // attempt, as does an integer too large for 64 bits.
  if (ec == std::errc() && p == last) {
    if (!negative) {
      n.kind = Number::Unsigned, n.u = u;
      return S_OK;
    }
    if (u <= static_cast<uint64_t>(INT64_MAX) + 1) {
      n.kind = Number::Signed;
      // The magnitude of INT64_MIN is one more than int64_t can hold, so it cannot be made by
      // negating a positive value.
      n.i = u == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(u);
      return S_OK;
    }
  }
  double d;
  auto [q, ec2] = std::from_chars(first, last, d);
  if (q != last || (ec2 != std::errc() && ec2 != std::errc::result_out_of_range)) return DISP_E_TYPEMISMATCH;
  if (ec2 == std::errc::result_out_of_range) {
    // from_chars leaves d untouched here: tell huge from tiny by the exponent's sign
    const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
    // "1e-400" becomes 0 and is accepted, while "1e400" becomes infinity and is reported below as
    // an overflow.
    d = (e != last && e + 1 != last && e[1] == '-') ? 0.0 : HUGE_VAL;
  }
  if (std::isnan(d) || std::isinf(d)) {
    // Spelled-out infinities and NaNs are not numbers to OLE; overflowed exponents are.
    bool digitsOnly = std::isdigit(static_cast<unsigned char>(*first)) || *first == '.';
    // from_chars also reads words such as "inf" and "nan", which begin with a letter.
    if (!digitsOnly) return DISP_E_TYPEMISMATCH;
    if (std::isinf(d)) return DISP_E_OVERFLOW;
  }
  n.kind = Number::Real;
  n.d = negative ? -d : d;
  return S_OK;
}

// Widens character by character, which is right only for ASCII. The caller owns the string in out.
HRESULT MakeBstr(const std::string& ascii, VARIANT& out) {
  std::wstring w(ascii.begin(), ascii.end());
  VariantInit(&out);
  V_VT(&out) = VT_BSTR;
  V_BSTR(&out) = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  return V_BSTR(&out) ? S_OK : E_OUTOFMEMORY;
}

// Kept as a template so a float is printed with the digits a float needs: 0.1f gives "0.1", where
// widening it to double first would print many more. An exponent gets a capital E, as in "1E+20".
template <class T>
std::string Shortest(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, ec == std::errc() ? p : buf);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

HRESULT NumberToText(const VARIANT& v, USHORT flags, VARIANT& out) {
  switch (V_VT(&v)) {
    case VT_EMPTY: return MakeBstr("", out);
    case VT_BOOL:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return MakeBstr(V_BOOL(&v) ? "True" : "False", out);
      return MakeBstr(V_BOOL(&v) ? "-1" : "0", out);
    case VT_R4: return MakeBstr(Shortest(V_R4(&v)), out);
    case VT_R8: return MakeBstr(Shortest(V_R8(&v)), out);
    case VT_CY: {
      // Currency: exact decimal with up to four places.
      int64_t c = V_CY(&v).int64;
      bool neg = c < 0;
      // Negating in unsigned arithmetic also works for INT64_MIN, whose negation would overflow
      // int64_t.
      uint64_t m = neg ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
      std::string s = std::to_string(m / 10000);
      uint64_t frac = m % 10000;
      if (frac) {
        // Adding 10000 keeps leading zeros. An amount of 10050 has the fraction 50, which becomes
        // "10050", then "0050", then "005", so the text is "1.005".
        std::string f = std::to_string(frac + 10000).substr(1);
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += "." + f;
      }
      return MakeBstr(neg ? "-" + s : s, out);
    }
    case VT_DATE: return DISP_E_TYPEMISMATCH;  // calendar text is locale-bound: not offered
    default: {
      // VT_R4, VT_R8 and VT_CY were handled above, so the number is an integer and only i or u
      // matters.
      Number n = NumberOf(v);
      return MakeBstr(n.kind == Number::Signed ? std::to_string(n.i) : std::to_string(n.u), out);
    }
  }
}

HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out) {
  // Needed before VariantCopy below, which clears its destination and would otherwise release
  // whatever bytes were there.
  VariantInit(&out);
  VARTYPE from = V_VT(&src);
  if (vt == VT_EMPTY) return S_OK;
  if (vt == VT_NULL) {
    V_VT(&out) = VT_NULL;
    return S_OK;
  }
  // Makes a full copy, so out owns its content even though src may only borrow it. Arrays can pass
  // only here, when the types are the same.
  if (from == vt) return VariantCopy(&out, &src);
  if (from == VT_NULL) return DISP_E_TYPEMISMATCH;
  if ((from & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;

  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    if (from != VT_UNKNOWN && from != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    IUnknown* u = from == VT_UNKNOWN ? V_UNKNOWN(&src) : AsUnknown(V_DISPATCH(&src));
    if (!u) return DISP_E_TYPEMISMATCH;
    void* p = nullptr;
    // QueryInterface adds the reference that out will own. It is used for IUnknown too, since only
    // that gives the object's identity pointer.
    HRESULT hr = u->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &p);
    if (FAILED(hr)) return hr;
    V_VT(&out) = vt;
    // Only the shared pointer member is used here; the type carries no by-reference flag, so
    // VariantClear will release the object.
    V_BYREF(&out) = p;
    return S_OK;
  }
  // An object is not asked for a default value, so converting one to text or a number fails.
  if (from == VT_UNKNOWN || from == VT_DISPATCH) return DISP_E_TYPEMISMATCH;

  if (vt == VT_BSTR) {
    if (from != VT_EMPTY && !IsNumericType(from)) return DISP_E_TYPEMISMATCH;
    return NumberToText(src, flags, out);
  }
  if (!IsNumericType(vt)) return DISP_E_TYPEMISMATCH;

  Number n;
  if (from == VT_BSTR) {
    // The two words count only for a boolean target, in any letter case; other text must parse as
    // a number, so "1" is true and "yes" is a mismatch.
    if (vt == VT_BOOL) {
      std::string t;
      if (V_BSTR(&src) && TrimmedAscii(V_BSTR(&src), t)) {
        if (EqualsNoCase(t, "true") || EqualsNoCase(t, "false")) {
          V_VT(&out) = VT_BOOL;
          V_BOOL(&out) = EqualsNoCase(t, "true") ? VARIANT_TRUE : VARIANT_FALSE;
          return S_OK;
        }
      }
    }
    HRESULT hr = ParseNumber(V_BSTR(&src), n);
    if (FAILED(hr)) return hr;
  } else if (from == VT_EMPTY || IsNumericType(from)) {
    n = NumberOf(src);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return NumberTo(n, vt, out);
}

}  // namespace

// Overwrites without releasing anything, so it is for fresh memory or for a VARIANT whose content
// is already released or moved elsewhere.
VXAPI void VariantInit(VARIANTARG* v) {
  if (!v) return;
  std::memset(v, 0, sizeof *v);
  V_VT(v) = VT_EMPTY;
}

VXAPI HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  VARTYPE vt = V_VT(v);
  if (!IsValidVariantType(vt) && vt != VT_EMPTY && vt != VT_NULL) return DISP_E_BADVARTYPE;
  // A by-reference VARIANT does not own what it points at, so only its own fields are reset.
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(V_ARRAY(v));
      // Returns before the reset, so v still refers to its array when destroying it fails.
      if (FAILED(hr)) return hr;
    } else if (vt == VT_BSTR) {
      SysFreeString(V_BSTR(v));
    } else if (vt == VT_UNKNOWN) {
      if (V_UNKNOWN(v)) V_UNKNOWN(v)->Release();
    } else if (vt == VT_DISPATCH) {
      if (V_DISPATCH(v)) AsUnknown(V_DISPATCH(v))->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

VXAPI HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  if (dest == source) return S_OK;
  VARTYPE vt = V_VT(source);
  if (!IsValidVariantType(vt) && vt != VT_EMPTY && vt != VT_NULL) return DISP_E_BADVARTYPE;
  // Build the copy first so a failure leaves dest as it was.
  VARIANT copy = *source;
  // The bitwise copy still shares strings, arrays and objects with the source, so each gets its
  // own copy or reference here. A by-reference source is left sharing its target.
  if (!(vt & VT_BYREF)) {
    HRESULT hr = S_OK;
    if (vt & VT_ARRAY) {
      hr = SafeArrayCopy(V_ARRAY(source), &V_ARRAY(&copy));
    } else if (vt == VT_BSTR) {
      V_BSTR(&copy) = CopyBstr(V_BSTR(source), hr);
    } else if (vt == VT_UNKNOWN) {
      if (V_UNKNOWN(source)) V_UNKNOWN(source)->AddRef();
    } else if (vt == VT_DISPATCH) {
      if (V_DISPATCH(source)) AsUnknown(V_DISPATCH(source))->AddRef();
    } else if (vt == VT_RECORD) {
      return DISP_E_BADVARTYPE;  // records are not served by this layer
    }
    if (FAILED(hr)) return hr;
  }
  // Releases the old content, so dest must have been initialised before the call.
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    // The finished copy has no owner if dest cannot be cleared, so its string, array or reference
    // is given back.
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

// The locale argument is not used, so results are the same for every LCID. A failed conversion
// leaves dest as it was.
VXAPI HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID, USHORT flags, VARTYPE vt) {
  if (!dest || !source) return E_INVALIDARG;
  VARTYPE from = V_VT(source);
  if (!IsValidVariantType(from) && from != VT_EMPTY && from != VT_NULL) return DISP_E_BADVARTYPE;
  if (vt != VT_EMPTY && vt != VT_NULL && !IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
  if (vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
  if ((vt & VT_TYPEMASK) == VT_RECORD || from == VT_RECORD) return DISP_E_TYPEMISMATCH;
  VARIANT value;
  // value only borrows from the source and is therefore never cleared, on any path.
  HRESULT hr = Dereference(source, value);
  if (FAILED(hr)) return hr;
  VARIANT out;
  hr = Convert(value, flags, vt, out);
  if (FAILED(hr)) return hr;
  // The result is independent of the source, so clearing dest is safe even when dest == source.
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&out);
    return hr;
  }
  *dest = out;
  return S_OK;
}

VXAPI HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, source, 0x0409, flags, vt);
}
