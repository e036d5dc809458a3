// The transformation services of the environment: transformations by code, the default
// operation set, the default transformation between two systems, the predefined set and the
// custom transformation files.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/Set.h"
#include "obcore/obfile.h"
#include "obcore/obstream.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "spatialref/transformations/GeoTransformationMethods.h"
#include "spatialref/transformations/GeoTransformationOperationSet.h"
#include "vexa/coordsys.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace {

constexpr unsigned short kMsgGeoTransformationUnknown = 407;
constexpr unsigned short kMsgNoGeographicSystem = 447;

// Custom transformation files are small; anything larger is not one.
constexpr size_t kCustomFileCap = 1u << 20;

struct TableDeleter {
  void operator()(qv_table_row_t* table) const { qv_table_del(table); }
};
using TablePtr = std::unique_ptr<qv_table_row_t, TableDeleter>;

// The transformation of a code as iid, without an error record: E_INVALIDARG when the engine
// does not know the code or no class serves its method. Internal callers skip such codes.
HRESULT NewGeoTransformation(LONG code, REFIID iid, void** out) {
  *out = nullptr;
  qv_struct_t* definition = qv_factory_geogtran(code);
  if (!definition) return E_INVALIDARG;
  GeoTransformation* object = vxNewGeoTransformationForMethod(definition);
  if (!object) {
    qv_geogtran_del(definition);
    return E_INVALIDARG;
  }
  HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

// The factory code of the geographic system of a spatial reference (itself, or a projected
// system's); false when it has none.
bool GeographicCode(ISpatialReference* reference, LONG* code) {
  ComPtr<IGeographicCoordinateSystem> gcs;
  if (FAILED(reference->QueryInterface(IID_IGeographicCoordinateSystem, gcs.VoidAddress()))) {
    ComPtr<IProjectedCoordinateSystem> pcs;
    if (FAILED(reference->QueryInterface(IID_IProjectedCoordinateSystem, pcs.VoidAddress()))) return false;
    if (FAILED(pcs->get_GeographicCoordinateSystem(gcs.Address())) || !gcs) return false;
  }
  ComPtr<ISpatialReferenceInfo> info;
  if (FAILED(gcs->QueryInterface(IID_ISpatialReferenceInfo, info.VoidAddress()))) return false;
  *code = 0;
  return SUCCEEDED(info->get_FactoryCode(code));
}

bool IsGtfExtension(const std::wstring& extension) {
  static constexpr wchar_t kGtf[] = L".gtf";
  if (extension.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const wchar_t c = extension[i];
    const wchar_t lower = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    if (lower != kGtf[i]) return false;
  }
  return true;
}

}  // namespace

HRESULT SpatialReferenceEnvironment::CreateGeoTransformation(LONG code, ITransformation** transformation) {
  if (!transformation) return E_POINTER;
  *transformation = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory, [&]() -> HRESULT {
    // A code the engine does not know and a method no class serves fail alike: a null
    // transformation is never handed out as a success.
    HRESULT hr = NewGeoTransformation(code, IID_ITransformation, reinterpret_cast<void**>(transformation));
    if (hr == E_INVALIDARG) return Error(E_INVALIDARG, kMsgGeoTransformationUnknown, 0, IID_ISpatialReferenceFactory);
    return hr;
  });
}

HRESULT SpatialReferenceEnvironment::get_GeoTransformationDefaults(IGeoTransformationOperationSet** defaults) {
  if (!defaults) return E_POINTER;
  *defaults = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory2, [&]() -> HRESULT {
    if (!m_defaultOperationSet) {
      auto* set = new GeoTransformationOperationSet(nullptr);
      HRESULT hr = set->QueryInterface(IID_IGeoTransformationOperationSet,
                                       reinterpret_cast<void**>(&m_defaultOperationSet));
      set->Release();
      if (FAILED(hr)) {
        m_defaultOperationSet = nullptr;
        return hr;
      }
    }
    m_defaultOperationSet->AddRef();
    *defaults = m_defaultOperationSet;
    return S_OK;
  });
}

HRESULT SpatialReferenceEnvironment::GetDefaultGeoTransformation(ISpatialReference* from, ISpatialReference* to,
                                                                 IGeoTransformation** transformation) {
  if (!from || !to || !transformation) return E_POINTER;
  *transformation = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactoryImpl, [&]() -> HRESULT {
    LONG fromCode = 0, toCode = 0;
    if (!GeographicCode(from, &fromCode) || !GeographicCode(to, &toCode))
      return Error(E_INVALIDARG, kMsgNoGeographicSystem, 0, IID_ISpatialReferenceFactoryImpl);
    if (fromCode == toCode) return S_FALSE;
    const qv_default_geogtran_t* rows = nullptr;
    const int count = qv_default_geogtran_list(&rows);
    for (int i = 0; rows && i < count; ++i) {
      const qv_default_geogtran_t& row = rows[i];
      const bool matches = (row.geogcs1 == fromCode && row.geogcs2 == toCode) ||
                           (row.geogcs1 == toCode && row.geogcs2 == fromCode);
      if (!matches) continue;
      if (SUCCEEDED(NewGeoTransformation(row.geogtran, IID_IGeoTransformation, reinterpret_cast<void**>(transformation))) &&
          *transformation)
        return S_OK;
    }
    return S_FALSE;
  });
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedGeographicTransformations(ISet** transformations) {
  if (!transformations) return E_POINTER;
  *transformations = nullptr;
  return vxGuard(this, IID_ISpatialReferenceFactory2, [&]() -> HRESULT {
    ComPtr<ISet> set;
    set.Attach(new Set(nullptr));
    int count = 0;
    TablePtr table(qv_predefined_geogtran(&count));
    for (int i = 0; table && i < count; ++i) {
      ComPtr<IGeoTransformation> transformation;
      // Codes that cannot be made are left out.
      if (FAILED(NewGeoTransformation(table.get()[i].code, IID_IGeoTransformation, transformation.VoidAddress())) ||
          !transformation)
        continue;
      HRESULT hr = set->Add(transformation.Get());
      if (FAILED(hr)) return hr;
    }
    table.reset();
    AddCustomGTs(set.Get());
    set->Reset();
    *transformations = set.Detach();
    return S_OK;
  });
}

HRESULT SpatialReferenceEnvironment::GetPredefinedGeographicTransformations(ISet** transformations) {
  if (!transformations) return E_POINTER;
  *transformations = nullptr;
  if (!m_predefinedTransformations) {
    ISet* made = nullptr;
    HRESULT hr = CreatePredefinedGeographicTransformations(&made);
    if (FAILED(hr)) return hr;
    m_predefinedTransformations = made;
  }
  m_predefinedTransformations->Reset();
  m_predefinedTransformations->AddRef();
  *transformations = m_predefinedTransformations;
  return S_OK;
}

// ---- custom transformation files ---------------------------------------------------------------

void SpatialReferenceEnvironment::AddCustomGTs(ISet* set) {
  if (!set) return;
  // Every file that cannot be read is skipped without a trace: the caller's record stays.
  ErrorRecordScope scope;
  try {
    FileSystemPath folder(ObUserConfigFolder());
    if (folder.IsEmpty()) return;
    folder.AppendFile(L"KOVA");
    folder.AppendFile(L"Quillmarsh");
    folder.AppendFile(L"CustomTransformations");
    DirectoryCursor cursor(folder);
    while (cursor.Next()) {
      if (cursor.IsDots()) continue;
      const FileSystemPath path = cursor.GetPathName();
      if (!IsGtfExtension(path.GetExtension())) continue;
      IGeoTransformation* transformation = nullptr;
      if (!GetCustomGT(path.Text().c_str(), &transformation)) continue;
      set->Add(transformation);
      transformation->Release();
    }
    cursor.Close();
  } catch (...) {
    // Out of memory while listing: the set keeps what it gained.
  }
}

bool SpatialReferenceEnvironment::GetCustomGT(const wchar_t* path, IGeoTransformation** result) {
  if (!result) return false;
  *result = nullptr;
  if (!path) return false;
  ErrorRecordScope scope;
  try {
    // Read whole and capped first: a subfolder, a device or an oversized file is refused
    // before any byte is interpreted.
    std::vector<char> bytes;
    if (FAILED(ObReadWholeFile(path, kCustomFileCap, bytes))) return false;
    ComPtr<IStream> stream;
    if (FAILED(ObCreateStreamOnBytes(bytes, stream.Address()))) return false;
    GUID clsid{};
    ULONG read = 0;
    if (FAILED(ObStreamRead(stream.Get(), &clsid, static_cast<ULONG>(sizeof(GUID)), &read)) || read != sizeof(GUID))
      return false;
    // Only the library's own transformation classes are made, and in process.
    if (!vxIsGeoTransformationClass(clsid)) return false;
    ComPtr<IGeoTransformation> transformation;
    if (FAILED(vxCreateGeoTransformationByClass(clsid, transformation.Address())) || !transformation) return false;
    ComPtr<IPersistStream> persist;
    if (FAILED(transformation->QueryInterface(IID_IPersistStream, persist.VoidAddress()))) return false;
    if (FAILED(persist->Load(stream.Get()))) return false;
    *result = transformation.Detach();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace KOVA
