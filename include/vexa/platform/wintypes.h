// Win32 scalar types with their Win32 widths on LP64, result codes and helper macros.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(VEXA_PLATFORM_BUILD)
// Default visibility keeps these functions exported even when the library is compiled with hidden
// symbols. C linkage means no name mangling, so two VXAPI functions can't share a name.
#define VXAPI extern "C" __attribute__((visibility("default")))
#else
#define VXAPI extern "C"
#endif

#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define WINAPI
#define CALLBACK
// The parameter list follows the macro: `STDMETHOD(Foo)(LONG x) PURE;` expands to `virtual HRESULT
// Foo(LONG x) = 0;`.
#define STDMETHOD(name) virtual HRESULT name
#define STDMETHOD_(type, name) virtual type name
#define PURE = 0

typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef char CHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef int32_t INT;
typedef uint32_t UINT;
// Not `long`, which is 64 bits wide on LP64, so a `long*` can't stand in for a `LONG*`.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef size_t SIZE_T;
typedef float FLOAT;
typedef double DOUBLE;
typedef double DATE;
typedef int32_t HRESULT;
typedef int32_t SCODE;
// Half the width of BOOL, so an out parameter of one type can't take the address of the other.
typedef int16_t VARIANT_BOOL;
typedef uint16_t VARTYPE;
typedef uint16_t LANGID;
typedef uint32_t LCID;
typedef uint32_t REGSAM;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;

// Four bytes here, so one unit holds any code point, and a buffer's byte count is four times its
// character count.
typedef wchar_t WCHAR;
typedef wchar_t OLECHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef OLECHAR* BSTR;

static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4, "Win32 widths");
static_assert(sizeof(VARIANT_BOOL) == 2 && sizeof(WCHAR) == 4, "Win32 widths");

// Opaque handles: each is a pointer to a record owned by the platform layer.
struct VxModuleRecord;
// Distinct incomplete types let the compiler reject an HKEY passed where an HHEAP is expected,
// which `void*` handles would not.
struct VxHeapRecord;
struct VxKeyRecord;
typedef VxModuleRecord* HMODULE;
typedef VxModuleRecord* HINSTANCE;
typedef VxHeapRecord* HHEAP;
typedef VxKeyRecord* HKEY;
typedef HKEY* PHKEY;

// Both views share the same eight bytes. On a little-endian machine QuadPart 0x100000002 reads as
// HighPart 1 and LowPart 2.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER;

// Only 4-byte aligned, so build the 64-bit value by shifting and combining the halves, not by
// casting the pointer.
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// All bits set, hence unequal to TRUE (1); test against VARIANT_FALSE.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
#define MAX_PATH 260

// S_FALSE also passes, so a yes/no answer has to be compared with S_OK.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
// The mask drops the sign bits that the right shift of a negative result brings down: 0x80070057
// gives 7.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
// The fields are combined unmasked, so the code must fit in 16 bits or it alters the facility.
#define MAKE_HRESULT(sev, fac, code) \
  ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
// Zero and negative values pass through unchanged; 2 becomes 0x80070002. The argument is evaluated
// twice, so it must have no side effects.
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((uint32_t)(x) & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000)))

#define VX_HR(x) ((HRESULT)(uint32_t)(x))
#define S_OK VX_HR(0x00000000)
#define S_FALSE VX_HR(0x00000001)
#define E_NOTIMPL VX_HR(0x80004001)
#define E_NOINTERFACE VX_HR(0x80004002)
#define E_POINTER VX_HR(0x80004003)
#define E_ABORT VX_HR(0x80004004)
#define E_FAIL VX_HR(0x80004005)
#define E_UNEXPECTED VX_HR(0x8000FFFF)
#define E_ACCESSDENIED VX_HR(0x80070005)
#define E_HANDLE VX_HR(0x80070006)
// Equals HRESULT_FROM_WIN32(ERROR_OUTOFMEMORY), as 14 is 0xE; ERROR_NOT_ENOUGH_MEMORY converts to
// 0x80070008 instead.
#define E_OUTOFMEMORY VX_HR(0x8007000E)
#define E_INVALIDARG VX_HR(0x80070057)
#define CLASS_E_NOAGGREGATION VX_HR(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE VX_HR(0x80040111)
#define REGDB_E_READREGDB VX_HR(0x80040150)
#define REGDB_E_WRITEREGDB VX_HR(0x80040151)
#define REGDB_E_CLASSNOTREG VX_HR(0x80040154)
#define REGDB_E_IIDNOTREG VX_HR(0x80040155)
#define CO_E_CLASSSTRING VX_HR(0x800401F3)
#define CO_E_DLLNOTFOUND VX_HR(0x800401F8)
#define CO_E_ERRORINDLL VX_HR(0x800401F9)
#define CO_E_IIDSTRING VX_HR(0x800401F4)
#define SELFREG_E_TYPELIB VX_HR(0x80040200)
#define SELFREG_E_CLASS VX_HR(0x80040201)
#define DISP_E_PARAMNOTFOUND VX_HR(0x80020004)
#define DISP_E_TYPEMISMATCH VX_HR(0x80020005)
#define DISP_E_OVERFLOW VX_HR(0x8002000A)
#define DISP_E_BADVARTYPE VX_HR(0x80020008)
#define DISP_E_BADINDEX VX_HR(0x8002000B)
#define DISP_E_ARRAYISLOCKED VX_HR(0x8002000D)
#define DISP_E_BADPARAMCOUNT VX_HR(0x8002000E)
#define STG_E_INVALIDFUNCTION VX_HR(0x80030001)
#define STG_E_FILENOTFOUND VX_HR(0x80030002)
#define STG_E_ACCESSDENIED VX_HR(0x80030005)
#define STG_E_INVALIDPOINTER VX_HR(0x80030009)
#define STG_E_INSUFFICIENTMEMORY VX_HR(0x80030008)
#define STG_E_INVALIDPARAMETER VX_HR(0x80030057)
#define STG_E_READFAULT VX_HR(0x8003001E)
#define STG_E_WRITEFAULT VX_HR(0x8003001D)
#define STG_E_MEDIUMFULL VX_HR(0x80030070)
#define STG_E_INVALIDHEADER VX_HR(0x800300FB)
#define STG_E_SEEKERROR VX_HR(0x80030019)

// Win32 error codes (registry and kernel functions answer these).
#define ERROR_SUCCESS 0L
// These codes are positive, so FAILED() is false for them; convert with HRESULT_FROM_WIN32 before
// returning one as an HRESULT.
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BADKEY 1010L
#define ERROR_CANTWRITE 1013L
#define ERROR_CANTREAD 1012L
#define ERROR_REGISTRY_CORRUPT 1015L

// Depends on T, so a static_assert on it in a template branch fires only when that branch is
// instantiated; a plain `false` may be rejected at once.
template <class T>
constexpr bool vx_always_false = false;
