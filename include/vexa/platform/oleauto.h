// BSTR, VARIANT and SAFEARRAY. A BSTR is a wchar_t string preceded by a 32-bit byte count
// (characters x 4) and followed by a terminator.
#pragma once

#include "vexa/platform/com.h"

struct IDispatch;
struct IRecordInfo;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_PTR = 26,
  VT_SAFEARRAY = 27,
  VT_CARRAY = 28,
  VT_USERDEFINED = 29,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_RECORD = 36,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF
};

typedef union tagCY {
  struct {
    ULONG Lo;
    LONG Hi;
  } s;
  LONGLONG int64;
} CY;

typedef struct tagDEC {
  USHORT wReserved;
  BYTE scale;
  BYTE sign;
  ULONG Hi32;
  ULONGLONG Lo64;
} DECIMAL;

typedef struct tagSAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
} SAFEARRAYBOUND;

typedef struct tagSAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  PVOID pvData;
  SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800

typedef struct tagVARIANT VARIANT;
struct tagVARIANT {
  union {
    struct {
      VARTYPE vt;
      WORD wReserved1;
      WORD wReserved2;
      WORD wReserved3;
      union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        struct {
          PVOID pvRecord;
          IRecordInfo* pRecInfo;
        } brecVal;
      } n3;
    } n2;
    DECIMAL decVal;
  } n1;
};
typedef VARIANT VARIANTARG;
static_assert(sizeof(VARIANT) == 24, "VARIANT layout on LP64");

// Short member access as Win32 code writes it (V_VT(&v), V_R8(&v), ...).
#define V_VT(v) ((v)->n1.n2.vt)
#define V_I2(v) ((v)->n1.n2.n3.iVal)
#define V_I4(v) ((v)->n1.n2.n3.lVal)
#define V_I8(v) ((v)->n1.n2.n3.llVal)
#define V_UI1(v) ((v)->n1.n2.n3.bVal)
#define V_UI2(v) ((v)->n1.n2.n3.uiVal)
#define V_UI4(v) ((v)->n1.n2.n3.ulVal)
#define V_UI8(v) ((v)->n1.n2.n3.ullVal)
#define V_I1(v) ((v)->n1.n2.n3.cVal)
#define V_INT(v) ((v)->n1.n2.n3.intVal)
#define V_UINT(v) ((v)->n1.n2.n3.uintVal)
#define V_R4(v) ((v)->n1.n2.n3.fltVal)
#define V_R8(v) ((v)->n1.n2.n3.dblVal)
#define V_CY(v) ((v)->n1.n2.n3.cyVal)
#define V_DATE(v) ((v)->n1.n2.n3.date)
#define V_BOOL(v) ((v)->n1.n2.n3.boolVal)
#define V_ERROR(v) ((v)->n1.n2.n3.scode)
#define V_BSTR(v) ((v)->n1.n2.n3.bstrVal)
#define V_UNKNOWN(v) ((v)->n1.n2.n3.punkVal)
#define V_DISPATCH(v) ((v)->n1.n2.n3.pdispVal)
#define V_ARRAY(v) ((v)->n1.n2.n3.parray)
#define V_BYREF(v) ((v)->n1.n2.n3.byref)
#define V_VARIANTREF(v) ((v)->n1.n2.n3.pvarVal)
#define V_DECIMAL(v) ((v)->n1.decVal)

// VariantChangeType flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// BSTR
// A new BSTR copying the text; null for null text or when out of memory. Free it with SysFreeString.
VXAPI BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of length characters, copied from text when given (else uninitialised); free it with SysFreeString.
VXAPI BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// A new BSTR of byteCount bytes copied from bytes (when given) plus a terminator; free it with SysFreeString.
VXAPI BSTR SysAllocStringByteLen(LPCSTR bytes, UINT byteCount);
// Replaces *target (freed) with a new copy of text; FALSE, *target kept, when out of memory.
VXAPI INT SysReAllocString(BSTR* target, const OLECHAR* text);
// Replaces *target with length characters of text, as SysReAllocString.
VXAPI INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
// Frees a BSTR; null is allowed.
VXAPI void SysFreeString(BSTR text);
// The length in characters (0 for null), not counting the terminator.
VXAPI UINT SysStringLen(BSTR text);
// The length in bytes (0 for null).
VXAPI UINT SysStringByteLen(BSTR text);

// VARIANT. Conversions follow the OLE rules with the invariant locale: numbers are written
// and parsed with '.' as the decimal separator, booleans convert to -1/0.
// Sets v to VT_EMPTY without freeing what it held.
VXAPI void VariantInit(VARIANTARG* v);
// Frees what v holds (BSTR, array, reference) and sets it to VT_EMPTY; DISP_E_BADVARTYPE for an unknown type.
VXAPI HRESULT VariantClear(VARIANTARG* v);
// Clears dest, then copies source deeply (BSTR and arrays copied, interfaces AddRef'd).
VXAPI HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source);
// Converts source into dest as vt (dest may be source); DISP_E_TYPEMISMATCH when no conversion exists, DISP_E_OVERFLOW out of range.
VXAPI HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt);
// As VariantChangeType; the locale is ignored, conversions are locale-independent.
VXAPI HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID lcid, USHORT flags,
                                  VARTYPE vt);

// SAFEARRAY. Bounds are given in dimension order and stored reversed (rgsabound[0] is the
// last dimension); indices are given in dimension order and the first dimension varies
// fastest in memory. For BSTR and interface arrays PutElement takes the BSTR or pointer
// itself, for every other type a pointer to the value; both copy (BSTR copy, AddRef).
// A new array of dims dimensions (at most 64, 2 GiB of data), zeroed; null when invalid or out of memory. Destroy it with SafeArrayDestroy.
VXAPI SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
// A new one-dimensional array of count elements from lowerBound, as SafeArrayCreate.
VXAPI SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Frees the array and what its elements hold; DISP_E_ARRAYISLOCKED while locked.
VXAPI HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A deep copy in *dest (null for a null source) that the caller destroys.
VXAPI HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** dest);
// The number of dimensions (0 for null).
VXAPI UINT SafeArrayGetDim(SAFEARRAY* array);
// The size of one element in bytes (0 for null).
VXAPI UINT SafeArrayGetElemsize(SAFEARRAY* array);
// The element type; E_INVALIDARG for an array made without one.
VXAPI HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
// The lower bound of dimension dim (from 1); DISP_E_BADINDEX for another dim.
VXAPI HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound);
// The upper bound of dimension dim (from 1); DISP_E_BADINDEX for another dim.
VXAPI HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound);
// Counts a lock that keeps the data in place (SafeArrayDestroy and Redim refuse while locked).
VXAPI HRESULT SafeArrayLock(SAFEARRAY* array);
// Drops one lock; E_UNEXPECTED when not locked.
VXAPI HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Locks the array and hands out its data; release with SafeArrayUnaccessData.
VXAPI HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
// Ends a SafeArrayAccessData: drops its lock.
VXAPI HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// Copies out the element at indices (BSTR copied, interfaces AddRef'd: the caller frees them); DISP_E_BADINDEX out of bounds.
VXAPI HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
// Stores a copy of value at indices, freeing the element's old content; DISP_E_BADINDEX out of bounds.
VXAPI HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
// Changes the last dimension's bounds, zeroing new elements and freeing cut ones; DISP_E_ARRAYISLOCKED while locked.
VXAPI HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastBound);

// Error records of the calling thread.
// A new empty error record to fill through ICreateErrorInfo; the caller releases it.
VXAPI HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Makes info (AddRef'd; null clears) the calling thread's error record, releasing the old one.
VXAPI HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Takes the calling thread's error record: *info holds it for the caller to release, and the thread has none after. S_FALSE and null when there is none.
VXAPI HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
