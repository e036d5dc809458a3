// Spatial references from engine text, PRJ text and PRJ files, and PRJ files written.
#include <cfenv>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "obcore/obfile.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "vexa/clsid.h"
#include "vexa/platform/utf8.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// The longest engine text, in bytes, without its terminator.
constexpr size_t c_maxTextBytes = QV_TEXT_SIZE - 1;
// Characters of the text form that coordinate systems report (4096 bytes).
constexpr size_t c_textFormChars = 1024;
constexpr HRESULT c_prjBlank = VX_E_PRJ_BLANK;

enum TextMessage : unsigned short {
  c_msgNoReference = 401,
  c_msgPrjBlank = 286,
  c_msgPrjNotText = 484,
  c_msgPrjNul = 60970,
  c_msgPrjTooLarge = 60971,
  c_msgPrjNotUtf8 = 60972,
  c_msgPathNul = 60973,
};

struct StructDeleter {
  void operator()(qv_struct_t* s) const { qv_struct_del(s); }
};
using Definition = std::unique_ptr<qv_struct_t, StructDeleter>;

// The caller's text as the engine reads it: false when a character has no UTF-8 form. A text
// longer than the engine reads is cut to an empty string, which the engine refuses as it
// would refuse the whole.
bool EngineText(const wchar_t* text, std::string& utf8) {
  utf8.clear();
  if (!text) return true;
  for (const wchar_t* p = text; *p; ++p)
    if (!vx::IsUnicodeScalar(static_cast<uint32_t>(*p))) return false;
  if (!vxWideToUtf8(text, c_maxTextBytes, false, utf8)) utf8.clear();
  return true;
}

// Whether the definitions write engine text, plain and extended, alone and as a pair: a
// spatial reference that cannot write its text could not be saved or exported.
bool Writable(const qv_struct_t* horizontal, const qv_struct_t* vertical) {
  char buffer[QV_TEXT_SIZE];
  if (!horizontal) return !vertical || (qv_vertcs_to_string(vertical, buffer) == 0 &&
                                        qv_vertcs_to_string_ext(vertical, 1, buffer) == 0);
  const bool projected = qv_projcs_p(horizontal) != 0;
  for (int flag = 0; flag <= 1; ++flag) {
    int rc = projected ? qv_projcs_to_string_ext(horizontal, flag, buffer)
                       : qv_geogcs_to_string_ext(horizontal, flag, buffer);
    if (rc != 0) return false;
  }
  if (!vertical) return true;
  Definition pair(qv_hvcoordsys_new(qv_coordsys_clone(horizontal), qv_vertcs_clone(vertical)));
  return pair && qv_hvcoordsys_to_string_ext(pair.get(), 0, buffer) == 0 &&
         qv_hvcoordsys_to_string_ext(pair.get(), 1, buffer) == 0;
}

// The class identifier of the unknown coordinate system as its text form writes it.
std::wstring UnknownSystemText() {
  wchar_t buffer[64] = {};
  StringFromGUID2(CLSID_UnknownCoordinateSystem, buffer, 64);
  return buffer;
}

}  // namespace

// ---- the paths ------------------------------------------------------------------------------

std::wstring SpatialReferenceEnvironment::VerifyPRJExtension(const std::wstring& path) {
  // The extension belongs to the last component only: a dot in a folder name does not count.
  const size_t slash = path.find_last_of(L"/\\");
  const size_t dot = path.find_last_of(L'.');
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) return path;
  return path + L".prj";
}

HRESULT SpatialReferenceEnvironment::PrjPath(BSTR path, std::wstring& name) {
  const size_t length = path ? SysStringLen(path) : 0;
  std::wstring text(path ? path : L"", length);
  if (text.find(L'\0') != std::wstring::npos)
    return Error(E_INVALIDARG, c_msgPathNul, 0, IID_ISpatialReferenceFactory);
  name = VerifyPRJExtension(text);
  return S_OK;
}

// ---- from an engine pair ---------------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::InfoFromPair(qv_struct_t* pair, ISpatialReferenceInfo** info) {
  *info = nullptr;
  Definition horizontal, vertical;
  {
    Definition owned(pair);
    if (pair) {
      if (const qv_struct_t* h = qv_hvcoordsys_coordsys(pair)) horizontal.reset(qv_coordsys_clone(h));
      if (const qv_struct_t* v = qv_hvcoordsys_vertcs(pair)) vertical.reset(qv_vertcs_clone(v));
    }
  }
  return InfoFromParts(horizontal.release(), vertical.release(), info);
}

HRESULT SpatialReferenceEnvironment::InfoFromParts(qv_struct_t* horizontalPart, qv_struct_t* verticalPart,
                                                   ISpatialReferenceInfo** info) {
  *info = nullptr;
  Definition horizontal(horizontalPart), vertical(verticalPart);
  if (!Writable(horizontal.get(), vertical.get())) return S_FALSE;
  ComPtr<IVerticalCoordinateSystem> vcs;
  if (vertical) {
    auto* made = new VerticalCoordinateSystem(-1, vertical.release());
    vcs.Attach(static_cast<IVerticalCoordinateSystem*>(made));
  }
  if (!horizontal) {
    if (!vcs) return S_FALSE;
    return vcs->QueryInterface(IID_ISpatialReferenceInfo, reinterpret_cast<void**>(info));
  }
  // A definition already in use on the thread is shared; the copy then goes.
  QV_COORDSYS_EX* entry = m_cache.FindCS(horizontal.get());
  if (!entry) throw std::bad_alloc();
  if (entry->coordSys == horizontal.get())
    horizontal.release();
  else
    horizontal.reset();
  HRESULT hr;
  try {
    if (qv_projcs_p(entry->coordSys)) {
      auto* pcs = new ProjectedCoordinateSystem(entry, vcs.Get());
      hr = pcs->QueryInterface(IID_ISpatialReferenceInfo, reinterpret_cast<void**>(info));
      pcs->Release();
    } else {
      auto* gcs = new GeographicCoordinateSystem(entry, vcs.Get());
      hr = gcs->QueryInterface(IID_ISpatialReferenceInfo, reinterpret_cast<void**>(info));
      gcs->Release();
    }
  } catch (...) {
    m_cache.ReleaseCoordSys(entry);
    throw;
  }
  m_cache.ReleaseCoordSys(entry);
  if (FAILED(hr)) *info = nullptr;
  return hr;
}

// ---- engine and PRJ text ---------------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfo(BSTR text, ISpatialReferenceInfo** info, LONG*) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    std::string utf8;
    if (!EngineText(text, utf8)) return Error(E_INVALIDARG, c_msgNoReference, 0, IID_ISpatialReferenceFactory);
    HRESULT hr = S_FALSE;
    try {
      qv_struct_t* pair = qv_hvcoordsys_from_string(utf8.c_str());
      // The pair reader wants a horizontal part; a vertical system alone is read as itself.
      hr = pair ? InfoFromPair(pair, info) : InfoFromParts(nullptr, qv_vertcs_from_string(utf8.c_str()), info);
      if (hr == S_FALSE && text && UnknownSystemText() == text) {
        auto* unknown = new UnknownCoordinateSystem(nullptr);
        hr = unknown->QueryInterface(IID_ISpatialReferenceInfo, reinterpret_cast<void**>(info));
        unknown->Release();
      }
    } catch (...) {
      std::feclearexcept(FE_ALL_EXCEPT);
      throw;
    }
    if (hr == S_FALSE) return Error(E_FAIL, c_msgNoReference, 0, IID_ISpatialReferenceFactoryImpl);
    return hr;
  });
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfoFromPRJ(BSTR text, ISpatialReferenceInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    std::string utf8;
    if (!EngineText(text, utf8)) return Error(E_FAIL, c_msgPrjNotText, 0, IID_ISpatialReferenceFactoryImpl);
    int status = QV_PRJ_UNREADABLE;
    qv_struct_t* pair = qv_hvcoordsys_from_prjstring(utf8.c_str(), &status);
    qv_struct_t* vertical = nullptr;
    if (status != QV_PRJ_OK) {
      qv_hvcoordsys_del(pair);
      pair = nullptr;
      if (status == QV_PRJ_BLANK) return Error(c_prjBlank, c_msgPrjBlank, 0, IID_ISpatialReferenceFactory3);
      vertical = qv_vertcs_from_string(utf8.c_str());
      if (!vertical) return Error(E_INVALIDARG, c_msgNoReference, 0, IID_ISpatialReferenceFactory);
    }
    HRESULT hr = pair ? InfoFromPair(pair, info) : InfoFromParts(nullptr, vertical, info);
    if (hr == S_FALSE) return Error(E_FAIL, c_msgNoReference, 0, IID_ISpatialReferenceFactoryImpl);
    return hr;
  });
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfoFromQV(LONG_PTR pair, ISpatialReferenceInfo** info) {
  auto* definition = reinterpret_cast<qv_struct_t*>(pair);
  // The pair is the caller's to give up whatever the answer.
  if (!info) {
    qv_hvcoordsys_del(definition);
    return E_POINTER;
  }
  *info = nullptr;
  bool taken = false;
  HRESULT hr = vxGuard(this, IID_ISpatialReferenceFactoryImpl, [&]() -> HRESULT {
    taken = true;
    HRESULT r = InfoFromPair(definition, info);
    if (r == S_FALSE) return Error(E_FAIL, c_msgNoReference, 0, IID_ISpatialReferenceFactoryImpl);
    return r;
  });
  if (!taken) qv_hvcoordsys_del(definition);
  return hr;
}

// The reference side of an info operation's result; null (S_OK) for a vertical system.
#define VX_REFERENCE_FROM_INFO(call, reference)                                                   \
  do {                                                                                             \
    if (!(reference)) return E_POINTER;                                                            \
    *(reference) = nullptr;                                                                        \
    ISpatialReferenceInfo* info = nullptr;                                                         \
    HRESULT hr = call;                                                                             \
    if (FAILED(hr)) return hr;                                                                     \
    if (FAILED(info->QueryInterface(IID_ISpatialReference, reinterpret_cast<void**>(reference)))) \
      *(reference) = nullptr;                                                                      \
    info->Release();                                                                               \
    return S_OK;                                                                                   \
  } while (false)

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReference(BSTR text, ISpatialReference** reference,
                                                                LONG* count) {
  VX_REFERENCE_FROM_INFO(CreateKOVASpatialReferenceInfo(text, &info, count), reference);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceFromPRJ(BSTR text, ISpatialReference** reference) {
  VX_REFERENCE_FROM_INFO(CreateKOVASpatialReferenceInfoFromPRJ(text, &info), reference);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceFromPRJFile(BSTR path, ISpatialReference** reference) {
  VX_REFERENCE_FROM_INFO(CreateKOVASpatialReferenceInfoFromPRJFile(path, &info), reference);
}

#undef VX_REFERENCE_FROM_INFO

HRESULT SpatialReferenceEnvironment::CreateVerticalCoordinateSystemFromKOVASpatialReference(
    BSTR text, IVerticalCoordinateSystem** vcs) {
  if (!vcs) return E_POINTER;
  *vcs = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    ComPtr<IVerticalCoordinateSystem> made;
    made.Attach(static_cast<IVerticalCoordinateSystem*>(new VerticalCoordinateSystem(static_cast<IUnknown*>(nullptr))));
    // Text the engine cannot read leaves the system undefined, which is the answer then.
    ComPtr<IKOVASpatialReference> text_form;
    if (SUCCEEDED(text_form.QueryFrom(made.Get()))) {
      ErrorRecordScope keep;
      LONG read = 0;
      text_form->ImportFromKOVASpatialReference(text, &read);
    }
    *vcs = made.Detach();
    return S_OK;
  });
}

// ---- PRJ files -------------------------------------------------------------------------------

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfoFromPRJFile(BSTR path, ISpatialReferenceInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    std::wstring name;
    HRESULT hr = PrjPath(path, name);
    if (FAILED(hr)) return hr;
    std::vector<char> bytes;
    hr = ObReadWholeFile(name, c_maxPrjFileBytes, bytes);
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE))
      return Error(hr, c_msgPrjTooLarge, 0, IID_ISpatialReferenceFactory);
    if (FAILED(hr)) return Error(hr, L"", 0, IID_ISpatialReferenceFactory);
    // A NUL would end the text early and hide what follows it.
    for (char c : bytes)
      if (c == 0) return Error(E_INVALIDARG, c_msgPrjNul, 0, IID_ISpatialReferenceFactory);
    bytes.push_back(0);
    // Editors may lead UTF-8 text with a byte-order mark; it is no part of the text.
    const size_t start = bytes.size() > 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF' ? 3 : 0;
    std::wstring wide;
    if (!vxUtf8ToWide(bytes.data() + start, wide)) return Error(E_INVALIDARG, c_msgPrjNotUtf8, 0, IID_ISpatialReferenceFactory);
    BString text(wide.c_str());
    if (!text.Get() && !wide.empty()) return E_OUTOFMEMORY;
    hr = CreateKOVASpatialReferenceInfo(text.Get(), info, nullptr);
    if (SUCCEEDED(hr)) return hr;
    return CreateKOVASpatialReferenceInfoFromPRJ(text.Get(), info);
  });
}

HRESULT SpatialReferenceEnvironment::ExportKOVASpatialReferenceInfoToPRJFile(BSTR path, ISpatialReferenceInfo* info) {
  if (!info) return E_POINTER;
  return vxGuard(this, IID_ISpatialReferenceFactory3, [&]() -> HRESULT {
    std::wstring name;
    HRESULT hr = PrjPath(path, name);
    if (FAILED(hr)) return hr;
    ComPtr<IKOVASpatialReference> form;
    hr = form.QueryFrom(info);
    if (FAILED(hr)) return Error(E_INVALIDARG, c_msgNoReference, 0, IID_ISpatialReferenceFactory);
    LONG size = 0;
    form->get_KOVASpatialReferenceSize(&size);
    // Room for what the object reports, never less than the text form's own limit.
    std::vector<wchar_t> buffer(std::max<size_t>(c_textFormChars, size > 0 ? static_cast<size_t>(size) / 4 : 0) + 1,
                                L'\0');
    LONG bytes = static_cast<LONG>((buffer.size() - 1) * sizeof(wchar_t));
    hr = form->ExportToKOVASpatialReference(buffer.data(), &bytes);
    if (FAILED(hr)) return hr;
    buffer.back() = L'\0';
    std::string utf8;
    if (!vxWideToUtf8(buffer.data(), buffer.size() * 4, false, utf8))
      return Error(E_FAIL, c_msgNoReference, 0, IID_ISpatialReferenceFactory);
    // The text alone: no terminator, no line end. The file appears only when it is whole.
    hr = ObWriteWholeFile(name, utf8.data(), utf8.size());
    if (FAILED(hr)) return Error(hr, L"", 0, IID_ISpatialReferenceFactory);
    return S_OK;
  });
}

HRESULT SpatialReferenceEnvironment::ExportKOVASpatialReferenceToPRJFile(BSTR path, ISpatialReference* reference) {
  if (!reference) return E_POINTER;
  return ExportKOVASpatialReferenceInfoToPRJFile(path, reference);
}

}  // namespace KOVA
