// Kernel, registry and COM activation functions of the platform layer.
#pragma once

#include "vexa/platform/oleauto.h"

// ---- Threads, TLS, interlocked counters ------------------------------------------------
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
VXAPI DWORD TlsAlloc(void);
VXAPI BOOL TlsFree(DWORD index);
VXAPI LPVOID TlsGetValue(DWORD index);
VXAPI BOOL TlsSetValue(DWORD index, LPVOID value);
VXAPI DWORD GetCurrentThreadId(void);
VXAPI DWORD GetCurrentProcessId(void);
VXAPI DWORD GetLastError(void);
VXAPI void SetLastError(DWORD error);

inline LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

// ---- Critical sections: recursive, as on Win32 -----------------------------------------
typedef struct _CRITICAL_SECTION {
  alignas(8) unsigned char opaque[64];  // holds a recursive pthread mutex
} CRITICAL_SECTION;
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
VXAPI void InitializeCriticalSection(LPCRITICAL_SECTION cs);
VXAPI void DeleteCriticalSection(LPCRITICAL_SECTION cs);
VXAPI void EnterCriticalSection(LPCRITICAL_SECTION cs);
VXAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
VXAPI void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// ---- Heaps ---------------------------------------------------------------------------
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_NO_SERIALIZE 0x00000001
VXAPI HHEAP GetProcessHeap(void);
VXAPI HHEAP HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
VXAPI BOOL HeapDestroy(HHEAP heap);
VXAPI LPVOID HeapAlloc(HHEAP heap, DWORD flags, SIZE_T bytes);
VXAPI LPVOID HeapReAlloc(HHEAP heap, DWORD flags, LPVOID memory, SIZE_T bytes);
VXAPI BOOL HeapFree(HHEAP heap, DWORD flags, LPVOID memory);
VXAPI SIZE_T HeapSize(HHEAP heap, DWORD flags, LPCVOID memory);

// ---- Modules ---------------------------------------------------------------------------
// A module name "Name.dll" without a folder is looked up as libName.so; one with a folder is
// looked up as libName.so in that folder.
typedef BOOL (*VxDllMainProc)(HINSTANCE module, DWORD reason, LPVOID reserved);
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
typedef void* FARPROC;
VXAPI HMODULE LoadLibraryW(LPCWSTR fileName);
VXAPI BOOL FreeLibrary(HMODULE module);
VXAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name);
VXAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The module that holds the given code or data address (a shared object or the program);
// the handle stays valid while that module is loaded and needs no FreeLibrary.
VXAPI HMODULE VxModuleFromAddress(const void* address);
// A module's entry: called with DLL_THREAD_DETACH on every thread that ends after it used
// thread-local storage, until VxUnregisterDllMain.
VXAPI void VxRegisterDllMain(HMODULE module, VxDllMainProc entry);
VXAPI void VxUnregisterDllMain(HMODULE module);

// ---- Message texts ---------------------------------------------------------------------
// A module's message table: the text of a number, or null when it has none.
typedef const wchar_t* (*VxStringLookupProc)(UINT id);
// A resource library exports this function by name to serve its table.
#define VX_RESOURCE_STRINGS_EXPORT "VxResourceStrings"
VXAPI void VxRegisterModuleStrings(HMODULE module, VxStringLookupProc lookup);
VXAPI void VxUnregisterModuleStrings(HMODULE module);
// Copies the text (cut to size - 1 characters) and answers its length; 0 when there is none.
VXAPI INT LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, INT size);

// ---- Environment, language, debug output, text conversion -------------------------------
VXAPI DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
VXAPI BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// From VEXA_LANGID (a number) when set, else from LC_ALL, LC_MESSAGES or LANG; C and POSIX are
// English (language 9, sublanguage 1).
VXAPI LANGID GetUserDefaultLangID(void);
VXAPI LCID GetUserDefaultLCID(void);
// Written to standard error, only when VEXA_DEBUG is set.
VXAPI void OutputDebugStringW(LPCWSTR text);
VXAPI void OutputDebugStringA(LPCSTR text);
// Wide to UTF-8 and back, at most `size` output units, answers the units written without the
// terminator, or (size_t)-1 for text that cannot be converted.
VXAPI size_t Mwwcstombs(char* dest, const wchar_t* source, size_t size);
VXAPI size_t Mwmbstowcs(wchar_t* dest, const char* source, size_t size);
#define _MAX_DRIVE 3
#define _MAX_DIR 4096
#define _MAX_FNAME 4096
#define _MAX_EXT 4096
#define _MAX_PATH 4096
VXAPI void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);
VXAPI void _wmakepath(wchar_t* path, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname,
                      const wchar_t* ext);
VXAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer);

// ---- Registry --------------------------------------------------------------------------
// Hierarchical, case-insensitive, file-backed: the file named by VEXA_REGISTRY, else
// $XDG_CONFIG_HOME/vexa/registry, else ~/.config/vexa/registry. Every write is atomic.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003)
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11
typedef struct _SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES;
VXAPI LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
VXAPI LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                           REGSAM access, SECURITY_ATTRIBUTES* security, PHKEY result, DWORD* disposition);
VXAPI LONG RegCloseKey(HKEY key);
VXAPI LONG RegFlushKey(HKEY key);
// Deletes a subkey that has no subkeys of its own.
VXAPI LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a subkey with everything below it; a null subkey empties the key itself.
VXAPI LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
VXAPI LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
VXAPI LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                          DWORD size);
// As on Win32: data may be null to learn type and size; ERROR_MORE_DATA when it does not fit.
VXAPI LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                            DWORD* size);
// Enumerates subkeys in case-insensitive name order; `nameLength` is the buffer's size in
// characters on entry and the name's length (without terminator) on return, also with
// ERROR_MORE_DATA when the name does not fit. Values enumerate the same way.
VXAPI LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                         LPWSTR keyClass, DWORD* classLength, FILETIME* lastWrite);
VXAPI LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                         DWORD* type, BYTE* data, DWORD* dataSize);
// For tests and tools: forget the cached registry so the next call reads the file again.
VXAPI LONG VxRegistryReload(void);
// Groups the calling thread's registry changes into one write of the file. Begin takes the
// file's exclusive lock and holds it to the end; meanwhile the thread's changes stay in memory
// (its reads see them), and other threads' registry calls wait for the batch to end. End with
// commit writes them all at once; without commit it drops them. Batches nest: only the
// outermost End writes, and a nested End without commit makes the outer commit fail
// (ERROR_CANTWRITE, nothing written). End on a thread with no open batch is
// ERROR_INVALID_FUNCTION. A damaged registry file fails Begin as it fails every call.
VXAPI LONG VxRegistryBeginBatch(void);
VXAPI LONG VxRegistryEndBatch(BOOL commit);

// ---- COM -------------------------------------------------------------------------------
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0

typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID clsid, REFIID iid, LPVOID* ppv);
typedef HRESULT (*LPFNCANUNLOADNOW)(void);

VXAPI HRESULT CoInitialize(LPVOID reserved);
VXAPI HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
VXAPI void CoUninitialize(void);
// Looks first at the class-object entries that loaded libraries registered, then at the
// registry's CLSID\{...}\InprocServer32, whose library it loads and keeps loaded.
VXAPI HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* ppv);
VXAPI HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* ppv);
// A module may register several providers; unregistering a module removes all of them.
VXAPI void VxRegisterClassProvider(HMODULE module, LPFNGETCLASSOBJECT getClassObject);
VXAPI void VxUnregisterClassProvider(HMODULE module);
VXAPI HRESULT OleRun(IUnknown* object);

VXAPI LPVOID CoTaskMemAlloc(SIZE_T bytes);
VXAPI LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T bytes);
VXAPI void CoTaskMemFree(LPVOID memory);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case; answers characters written with the
// terminator, 0 when the buffer is too small (fewer than 39 characters).
VXAPI INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT size);
VXAPI HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
VXAPI HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
VXAPI HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
VXAPI HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
VXAPI HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progID);
VXAPI HRESULT CLSIDFromProgID(LPCOLESTR progID, LPCLSID clsid);

// ---- Streams ---------------------------------------------------------------------------
// A growable memory stream, empty or holding a copy of the given bytes, position 0.
VXAPI HRESULT VxCreateMemoryStream(const void* data, ULONG size, IStream** stream);
VXAPI HRESULT CreateStreamOnHGlobal(void* global, BOOL deleteOnRelease, IStream** stream);
// A file stream; mode is STGM_READ, STGM_WRITE or STGM_READWRITE, with STGM_CREATE to create
// or truncate.
VXAPI HRESULT SHCreateStreamOnFileW(LPCWSTR path, DWORD mode, IStream** stream);
// The document version a stream of this layer starts with.
#define VX_DEFAULT_DOCUMENT_VERSION 0x7FFFFFFF
