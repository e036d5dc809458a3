// Kernel, registry and COM activation functions of the platform layer.
#pragma once

#include "vexa/platform/oleauto.h"

// ---- Threads, TLS, interlocked counters ------------------------------------------------
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
// A new thread-local slot whose value is null on every thread; TLS_OUT_OF_INDEXES when all 1088 are taken.
VXAPI DWORD TlsAlloc(void);
// Frees a slot; its old values read as null if the index is handed out again.
VXAPI BOOL TlsFree(DWORD index);
// The calling thread's value of the slot, null when unset.
VXAPI LPVOID TlsGetValue(DWORD index);
// Sets the calling thread's value of the slot; FALSE for a slot not allocated.
VXAPI BOOL TlsSetValue(DWORD index, LPVOID value);
// The calling thread's identifier.
VXAPI DWORD GetCurrentThreadId(void);
// The process identifier.
VXAPI DWORD GetCurrentProcessId(void);
// The calling thread's last error code, set by the platform functions that fail.
VXAPI DWORD GetLastError(void);
// Sets the calling thread's last error code.
VXAPI void SetLastError(DWORD error);

// Atomic counters (sequentially consistent): increment and decrement answer the new value, exchange and exchange-add the old one, compare-exchange the value found.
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
// Prepares a recursive lock.
VXAPI void InitializeCriticalSection(LPCRITICAL_SECTION cs);
// Frees the lock's resources; no thread may hold it.
VXAPI void DeleteCriticalSection(LPCRITICAL_SECTION cs);
// Waits for the lock; the owning thread may enter again and leaves as often as it entered.
VXAPI void EnterCriticalSection(LPCRITICAL_SECTION cs);
// Takes the lock only if free or already owned; TRUE when taken.
VXAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
// Leaves the lock once.
VXAPI void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// ---- Heaps ---------------------------------------------------------------------------
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_NO_SERIALIZE 0x00000001
// The process's heap, never destroyed.
VXAPI HHEAP GetProcessHeap(void);
// A private heap (options and sizes are ignored); null when out of memory.
VXAPI HHEAP HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
// Frees a private heap with every block in it; FALSE for the process heap or an unknown one.
VXAPI BOOL HeapDestroy(HHEAP heap);
// A block of the heap (zeroed with HEAP_ZERO_MEMORY), freed with HeapFree on the same heap; null when out of memory.
VXAPI LPVOID HeapAlloc(HHEAP heap, DWORD flags, SIZE_T bytes);
// The block resized, possibly moved; null (the old block kept) when out of memory.
VXAPI LPVOID HeapReAlloc(HHEAP heap, DWORD flags, LPVOID memory, SIZE_T bytes);
// Frees a block of the heap; null is allowed.
VXAPI BOOL HeapFree(HHEAP heap, DWORD flags, LPVOID memory);
// The usable size of a block of the heap.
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
// Loads a library (names mapped as above), counting loads; null with ERROR_MOD_NOT_FOUND. Each success needs one FreeLibrary.
VXAPI HMODULE LoadLibraryW(LPCWSTR fileName);
// Drops one load; the library unloads at the last. FALSE with ERROR_INVALID_HANDLE for an unknown handle.
VXAPI BOOL FreeLibrary(HMODULE module);
// The exported symbol name of the module; null with ERROR_PROC_NOT_FOUND.
VXAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The module's file path (the program's for a null module), cut to size - 1 characters: answers the length, or size with ERROR_INSUFFICIENT_BUFFER when cut, 0 for an unknown module.
VXAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The module that holds the given code or data address (a shared object or the program);
// the handle stays valid while that module is loaded and needs no FreeLibrary.
VXAPI HMODULE VxModuleFromAddress(const void* address);
// A module's entry: called with DLL_THREAD_DETACH on every thread that ends after it used
// thread-local storage, until VxUnregisterDllMain.
VXAPI void VxRegisterDllMain(HMODULE module, VxDllMainProc entry);
// Stops the module's thread-detach calls.
VXAPI void VxUnregisterDllMain(HMODULE module);

// ---- Message texts ---------------------------------------------------------------------
// A module's message table: the text of a number, or null when it has none.
typedef const wchar_t* (*VxStringLookupProc)(UINT id);
// A resource library exports this function by name to serve its table.
#define VX_RESOURCE_STRINGS_EXPORT "VxResourceStrings"
// Registers (null lookup: removes) the message table LoadStringW serves for module.
VXAPI void VxRegisterModuleStrings(HMODULE module, VxStringLookupProc lookup);
// Removes the module's message table.
VXAPI void VxUnregisterModuleStrings(HMODULE module);
// Copies the text (cut to size - 1 characters) and answers its length; 0 when there is none.
VXAPI INT LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, INT size);

// ---- Environment, language, debug output, text conversion -------------------------------
// The variable's value copied into buffer: answers its length, or the size needed with the terminator when it does not fit, 0 when unset.
VXAPI DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// Sets the variable (a null value removes it).
VXAPI BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// From VEXA_LANGID (a number) when set, else from LC_ALL, LC_MESSAGES or LANG; C and POSIX are
// English (language 9, sublanguage 1).
VXAPI LANGID GetUserDefaultLangID(void);
// The user's locale, from the same sources as GetUserDefaultLangID.
VXAPI LCID GetUserDefaultLCID(void);
// Written to standard error, only when VEXA_DEBUG is set.
VXAPI void OutputDebugStringW(LPCWSTR text);
// As OutputDebugStringW, for 8-bit text.
VXAPI void OutputDebugStringA(LPCSTR text);
// Wide to UTF-8 and back, at most `size` output units, answers the units written without the
// terminator, or (size_t)-1 for text that cannot be converted.
VXAPI size_t Mwwcstombs(char* dest, const wchar_t* source, size_t size);
// UTF-8 to wide, as Mwwcstombs.
VXAPI size_t Mwmbstowcs(wchar_t* dest, const char* source, size_t size);
#define _MAX_DRIVE 3
#define _MAX_DIR 4096
#define _MAX_FNAME 4096
#define _MAX_EXT 4096
#define _MAX_PATH 4096
// Splits a path into folder (with its trailing '/'), file name and extension (with its '.'); the drive is always empty; null parts are skipped.
VXAPI void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);
// Joins folder, file name and extension (adding '/' and '.' where missing), cut to _MAX_PATH.
VXAPI void _wmakepath(wchar_t* path, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname,
                      const wchar_t* ext);
// The temporary folder ($TMPDIR, else /tmp/) with a trailing '/'.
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
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist. Close the handle with RegCloseKey.
VXAPI LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens a key, creating it and its missing parents; disposition says which. Close the handle with RegCloseKey.
VXAPI LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                           REGSAM access, SECURITY_ATTRIBUTES* security, PHKEY result, DWORD* disposition);
// Closes a key handle.
VXAPI LONG RegCloseKey(HKEY key);
// Writes are durable once they return, so there is nothing to flush.
VXAPI LONG RegFlushKey(HKEY key);
// Deletes a subkey that has no subkeys of its own.
VXAPI LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a subkey with everything below it; a null subkey empties the key itself.
VXAPI LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// Deletes a value; ERROR_FILE_NOT_FOUND when there is none of that name.
VXAPI LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Sets a value of the given type to size bytes of data (texts include their terminator).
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
// Enumerates the key's values by index, as RegEnumKeyExW; data as in RegQueryValueExW.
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
// Ends the calling thread's batch, writing it when commit (see above).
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

// Accepted for portability: the platform needs no initialisation, so these answer S_OK and do nothing.
VXAPI HRESULT CoInitialize(LPVOID reserved);
// As CoInitialize.
VXAPI HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
// Does nothing.
VXAPI void CoUninitialize(void);
// Looks first at the class-object entries that loaded libraries registered, then at the
// registry's CLSID\{...}\InprocServer32, whose library it loads and keeps loaded.
VXAPI HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* ppv);
// Creates an object through the class's factory (as CoGetClassObject finds it) as iid; REGDB_E_CLASSNOTREG for an unknown class, CO_E_DLLNOTFOUND when its library does not load. The caller releases *ppv.
VXAPI HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* ppv);
// A module may register several providers; unregistering a module removes all of them.
// Adds a class-object entry that CoGetClassObject asks before the registry.
VXAPI void VxRegisterClassProvider(HMODULE module, LPFNGETCLASSOBJECT getClassObject);
// Removes the module's class-object entries.
VXAPI void VxUnregisterClassProvider(HMODULE module);
// Runs an object that implements IRunnableObject; S_OK for one that does not.
VXAPI HRESULT OleRun(IUnknown* object);

// Task memory: what one side allocates and the other frees with CoTaskMemFree. Null when out of memory.
VXAPI LPVOID CoTaskMemAlloc(SIZE_T bytes);
// Resizes task memory, possibly moving it; null (the old block kept) when out of memory.
VXAPI LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T bytes);
// Frees task memory; null is allowed.
VXAPI void CoTaskMemFree(LPVOID memory);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case; answers characters written with the
// terminator, 0 when the buffer is too small (fewer than 39 characters).
VXAPI INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT size);
// The identifier's text as task memory the caller frees with CoTaskMemFree.
VXAPI HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
// As StringFromCLSID.
VXAPI HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Parses "{...}" text (null text gives GUID_NULL); E_INVALIDARG for text that is no identifier.
VXAPI HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// As CLSIDFromString.
VXAPI HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
// The class's versioned program identifier as task memory the caller frees with CoTaskMemFree; REGDB_E_CLASSNOTREG when none is registered.
VXAPI HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progID);
// The class of a program identifier, following CurVer; CO_E_CLASSSTRING when none is registered.
VXAPI HRESULT CLSIDFromProgID(LPCOLESTR progID, LPCLSID clsid);

// ---- Streams ---------------------------------------------------------------------------
// A growable memory stream, empty or holding a copy of the given bytes, position 0.
VXAPI HRESULT VxCreateMemoryStream(const void* data, ULONG size, IStream** stream);
// A new empty memory stream (a non-null global is E_INVALIDARG); the caller releases it.
VXAPI HRESULT CreateStreamOnHGlobal(void* global, BOOL deleteOnRelease, IStream** stream);
// A file stream; mode is STGM_READ, STGM_WRITE or STGM_READWRITE, with STGM_CREATE to create
// or truncate.
VXAPI HRESULT SHCreateStreamOnFileW(LPCWSTR path, DWORD mode, IStream** stream);
// The document version a stream of this layer starts with.
#define VX_DEFAULT_DOCUMENT_VERSION 0x7FFFFFFF
