// Standard COM interfaces. Each is a pure abstract class in standard slot order with no
// virtual destructor, so its vtable is the COM layout.
#pragma once

#include "vexa/platform/guid.h"

#define VX_DECLARE_INTERFACE(iface) struct iface

VX_DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_IStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_ISequentialStream, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D);
VX_DEFINE_GUID(IID_IPersist, 0x0000010C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_IPersistStream, 0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_ISupportErrorInfo, 0xDF0B3D60, 0x548F, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
VX_DEFINE_GUID(IID_IErrorInfo, 0x1CF2B120, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
VX_DEFINE_GUID(IID_ICreateErrorInfo, 0x22F03340, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
VX_DEFINE_GUID(IID_IRunnableObject, 0x00000126, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_ICatRegister, 0x0002E012, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(IID_ICatInformation, 0x0002E013, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(CLSID_StdComponentCategoriesMgr, 0x0002E005, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
VX_DEFINE_GUID(CATID_Programmable, 0x40FC6ED5, 0x2438, 0x11CF, 0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02);

// Identity and lifetime of every COM object.
struct IUnknown {
  // The object's interface riid in *ppv, with a reference the caller releases; E_NOINTERFACE (and null) when it has none.
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  // Adds a reference; answers the new count, meant for debugging only.
  virtual ULONG AddRef() = 0;
  // Drops a reference; the object frees itself at zero.
  virtual ULONG Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

// Makes the objects of one class.
struct IClassFactory : public IUnknown {
  // A new object as riid in *ppv (the caller releases it); CLASS_E_NOAGGREGATION when outer is given with riid other than IID_IUnknown or the class cannot be aggregated.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  // TRUE keeps the library loaded (DllCanUnloadNow answers S_FALSE) until the matching FALSE.
  virtual HRESULT LockServer(BOOL lock) = 0;
};

// Tells whether an interface's failures leave an error record.
struct ISupportErrorInfo : public IUnknown {
  // S_OK when calls through riid leave an error record on failure, else S_FALSE.
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

// A failure's error record, taken from the failing thread with GetErrorInfo.
struct IErrorInfo : public IUnknown {
  // The identifier of the interface whose call failed.
  virtual HRESULT GetGUID(GUID* guid) = 0;
  // The source (the failing class's program identifier); the caller frees it with SysFreeString.
  virtual HRESULT GetSource(BSTR* source) = 0;
  // The message text in the user's language; the caller frees it with SysFreeString.
  virtual HRESULT GetDescription(BSTR* description) = 0;
  // The help file's path, empty when none; the caller frees it with SysFreeString.
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  // The help topic number within the help file.
  virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};

// Fills an error record made by CreateErrorInfo; each setter copies its text.
struct ICreateErrorInfo : public IUnknown {
  // Sets the identifier of the failing interface.
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  // Sets the source text.
  virtual HRESULT SetSource(LPOLESTR source) = 0;
  // Sets the message text.
  virtual HRESULT SetDescription(LPOLESTR description) = 0;
  // Sets the help file's path.
  virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
  // Sets the help topic number.
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

// Stream seek origins, statistics flags and access modes.
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_CREATE 0x00001000L
#define STGM_FAILIFTHERE 0x00000000L
#define STGTY_STREAM 2

// A stream's statistics; pwcsName, when filled, is freed by the caller with CoTaskMemFree.
typedef struct tagSTATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
} STATSTG;

// Reads and writes bytes at the stream's position.
struct ISequentialStream : public IUnknown {
  // Reads up to cb bytes; S_OK also for a short read at the end, *pcbRead (may be null) says how many.
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  // Writes cb bytes; STG_E_MEDIUMFULL past the 2 GiB limit or a full disk.
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

// A seekable byte stream: the platform's memory and file streams, or the caller's own.
struct IStream : public ISequentialStream {
  // Moves the position from STREAM_SEEK_SET/CUR/END; STG_E_INVALIDFUNCTION for a bad origin or a position before 0.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
  // Grows (with zeros) or cuts the stream to newSize bytes.
  virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
  // Copies up to cb bytes from the position into target, both positions advancing.
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                         ULARGE_INTEGER* pcbWritten) = 0;
  // Makes written data durable; the platform's streams write through, so S_OK.
  virtual HRESULT Commit(DWORD flags) = 0;
  // Drops uncommitted changes; the platform's streams have none.
  virtual HRESULT Revert() = 0;
  // Byte-range locks: the platform's streams answer STG_E_INVALIDFUNCTION.
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
  // Releases a byte-range lock: STG_E_INVALIDFUNCTION, as LockRegion.
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
  // The stream's size, mode and (unless STATFLAG_NONAME) name, which the caller frees with CoTaskMemFree.
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  // An independent stream on the same data at the same position; the caller releases it.
  virtual HRESULT Clone(IStream** clone) = 0;
};

// Names the class that restores an object's saved form.
struct IPersist : public IUnknown {
  // The class identifier to create before Load.
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

// Saves an object into a stream and restores it from one.
struct IPersistStream : public IPersist {
  // S_OK when the object changed since its last save with clearDirty, else S_FALSE.
  virtual HRESULT IsDirty() = 0;
  // Replaces the object's content with what stream holds; a short or damaged stream fails with STG_E_* and leaves the object as it was.
  virtual HRESULT Load(IStream* stream) = 0;
  // Writes the object at the stream's position; clearDirty resets IsDirty.
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  // An upper bound of the bytes Save writes.
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};

// Running state of an embedded object, for hosts; the library's classes do not implement it.
struct IRunnableObject : public IUnknown {
  // The class identifier of the running object.
  virtual HRESULT GetRunningClass(CLSID* clsid) = 0;
  // Puts the object into the running state.
  virtual HRESULT Run(void* bindContext) = 0;
  // TRUE while the object runs.
  virtual BOOL IsRunning() = 0;
  // Keeps the object running until unlocked.
  virtual HRESULT LockRunning(BOOL lock, BOOL lastUnlockCloses) = 0;
  // Tells the object it is embedded in a container.
  virtual HRESULT SetContainedObject(BOOL contained) = 0;
};

// A component category: identifier, locale and description.
typedef struct tagCATEGORYINFO {
  CATID catid;
  LCID lcid;
  OLECHAR szDescription[128];
} CATEGORYINFO;

// The registry's component categories, served by CLSID_StdComponentCategoriesMgr of the platform.
struct ICatRegister : public IUnknown {
  // Registers count categories, each description as the value named by its locale in hexadecimal.
  virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* info) = 0;
  // Removes count categories.
  virtual HRESULT UnRegisterCategories(ULONG count, CATID* catids) = 0;
  // Records that clsid implements the count categories.
  virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  // Removes the class's implemented categories.
  virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  // Records that clsid requires the count categories of its container.
  virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  // Removes the class's required categories.
  virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
};

// Platform-private: the document version a stream carries, read by the core framework's
// stream helpers. Memory and file streams of the platform layer answer it.
VX_DEFINE_GUID(IID_IVxDocumentVersion, 0x6B1D4E0A, 0x3C52, 0x4F7E, 0x9A, 0x1B, 0x2D, 0x47, 0x5E, 0x0C, 0x81, 0x93);
struct IVxDocumentVersion : public IUnknown {
  // The document version the stream carries; the current version unless one was set.
  virtual HRESULT GetDocumentVersion(LONG* version) = 0;
  // Sets the document version that readers and writers of this stream follow.
  virtual HRESULT SetDocumentVersion(LONG version) = 0;
};

VX_INTERFACE_IID(IUnknown, IID_IUnknown);
VX_INTERFACE_IID(IClassFactory, IID_IClassFactory);
VX_INTERFACE_IID(ISupportErrorInfo, IID_ISupportErrorInfo);
VX_INTERFACE_IID(IErrorInfo, IID_IErrorInfo);
VX_INTERFACE_IID(ICreateErrorInfo, IID_ICreateErrorInfo);
VX_INTERFACE_IID(ISequentialStream, IID_ISequentialStream);
VX_INTERFACE_IID(IStream, IID_IStream);
VX_INTERFACE_IID(IPersist, IID_IPersist);
VX_INTERFACE_IID(IPersistStream, IID_IPersistStream);
VX_INTERFACE_IID(IRunnableObject, IID_IRunnableObject);
VX_INTERFACE_IID(ICatRegister, IID_ICatRegister);
VX_INTERFACE_IID(IVxDocumentVersion, IID_IVxDocumentVersion);
