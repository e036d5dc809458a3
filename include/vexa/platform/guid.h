// GUID, IID and CLSID with their comparison.
#pragma once

#include <cstdint>
#include <cstring>

#include "vexa/platform/wintypes.h"

typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;

static_assert(sizeof(GUID) == 16, "GUID layout");

typedef GUID IID;
typedef GUID CLSID;
typedef GUID CATID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
#define REFGUID const GUID&
#define REFIID const IID&
#define REFCLSID const CLSID&
#define REFCATID const CATID&

// True when the two identifiers are the same 16 bytes: two 64-bit loads a side, inline, since
// every QueryInterface compares the asked identifier with each one an object answers.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, &a, 8);
  std::memcpy(&a1, reinterpret_cast<const unsigned char*>(&a) + 8, 8);
  std::memcpy(&b0, &b, 8);
  std::memcpy(&b1, reinterpret_cast<const unsigned char*>(&b) + 8, 8);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

// Defines an identifier constant, one definition for the whole program (inline).
#define VX_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

VX_DEFINE_GUID(GUID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// Lets an interface name its identifier: __uuidof-like lookup for templates.
template <class I>
struct VxIID;
#define VX_INTERFACE_IID(iface, iidname) \
  template <>                             \
  struct VxIID<iface> {                   \
    static constexpr const GUID& value = iidname; \
  }
#define VX_IID_OF(iface) (VxIID<iface>::value)
