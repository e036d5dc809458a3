/*
 * Turns srsName texts into spatial references and back, and decides whether X and Y trade places.
 * A writer names its geometry through CreateSRSAttribute and asks SwapAxis for the order; a reader
 * gets the reference, the swap and the name form from GetDeserializationSpatialReference in one
 * call. Both sides put the factory code to XmlUtils::GmlSwapAxis first, so the axis order option
 * is looked at only for systems it answers true for. NamedReference is the one state carried
 * between calls, and it belongs to the caller.
 */
#include "gml/GmlNames.h"

#include "gml/GmlOptions.h"
#include "vexa/clsid.h"
#include "vexa/srfactory.h"
#include "xml/XmlUtils.h"
#include "xml/xml.h"

namespace KOVA::gml {

namespace {

// A null reference and a failed call both give 0, which the callers take as "no code".
LONG FactoryCode(ISpatialReference* sr) {
  LONG code = 0;
  if (!sr || FAILED(sr->get_FactoryCode(&code))) return 0;
  return code;
}

ComPtr<ISpatialReference> GeometryReference(IGeometry* geometry) {
  ComPtr<ISpatialReference> sr;
  if (geometry) geometry->get_SpatialReference(sr.Address());
  return sr;
}

// A plain substring test in two casings: "Epsg:4326" is not recognised.
bool HasEpsgAuthority(const std::wstring& name) {
  // The authority stands before the code: "EPSG:4326", "urn:ogc:def:crs:EPSG::4326",
  // "urn:ogc:def:crs:EPSG:6.9:4326", ".../def/crs/EPSG/0/4326".
  return name.find(L"EPSG") != std::wstring::npos || name.find(L"epsg") != std::wstring::npos;
}

}  // namespace

bool SrsNameCode(const std::wstring& name, LONG* code) {
  *code = 0;
  // For "urn:ogc:def:crs:EPSG::4326" the cut is the last colon: the authority is sought before it
  // and the digits 4326 are read after it. "EPSG:" fails because nothing follows the cut.
  const size_t cut = name.find_last_of(L":/#");
  if (cut == std::wstring::npos || cut + 1 >= name.size() || !HasEpsgAuthority(name.substr(0, cut))) return false;
  int64_t value = 0;
  for (size_t i = cut + 1; i < name.size(); ++i) {
    if (name[i] < L'0' || name[i] > L'9') return false;
    value = value * 10 + (name[i] - L'0');
    // Tested after each digit, so the 64-bit value cannot overflow however many digits follow.
    if (value > 0x7FFFFFFF) return false;
  }
  if (value < 1) return false;
  *code = static_cast<LONG>(value);
  return true;
}

LONG SrsNameForm(const std::wstring& name) {
  if (name.size() < 2) return 0;
  // The search starts at 1, so a colon in first place does not count.
  const size_t colon = name.find(L':', 1);
  if (colon == std::wstring::npos) return 0;
  // An http name may hold a single colon and would otherwise come out as form 1 below.
  if (name.compare(0, 7, L"http://") == 0 || name.compare(0, 8, L"https://") == 0) return 2;
  // "EPSG:4326" has its colon at 4 and none from 6 on: form 1. "EPSG::4326" is also form 1, as its
  // second colon at 5 is skipped. "urn:ogc:..." has colons at 3 and 7: form 2.
  return name.find(L':', colon + 2) != std::wstring::npos ? 2 : 1;
}

HRESULT MapSRToSRSName(ISpatialReference* sr, LONG form, std::wstring& name) {
  name.clear();
  if (!sr || vxAnswers(sr, IID_IUnknownCoordinateSystem)) return SetErrorInfoRes(c_msgSrsName);
  const LONG code = FactoryCode(sr);
  // A coordinate system without a code is not 4326: naming it so would move its coordinates.
  if (code <= 0) return SetErrorInfoRes(c_msgSrsName);
  // Code 4326 gives "EPSG:4326" or "urn:ogc:def:crs:EPSG:6.9:4326"; SrsNameCode reads 4326 back
  // from either.
  name = (form == 1 ? L"EPSG:" : L"urn:ogc:def:crs:EPSG:6.9:") + std::to_wstring(code);
  return S_OK;
}

HRESULT CreateSRSAttribute(IGeometry* geometry, IPropertySet* options, ComPtr<IXMLAttributes>& attributes) {
  attributes.Reset();
  ComPtr<ISpatialReference> sr = GeometryReference(geometry);
  if (!sr) return SetErrorInfoRes(c_msgSrsName);
  LONG form = 0;
  HRESULT hr = RequestSrsFormat(options, &form);
  if (FAILED(hr)) return hr;
  // With no form requested the URN is written. SwapAxis treats 0 differently: there
  // defaultAxisOrder decides.
  if (form == 0) form = 2;
  std::wstring name;
  if (FAILED(hr = MapSRToSRSName(sr.Get(), form, name))) return hr;
  ComPtr<IXMLAttributes> list;
  if (FAILED(hr = NewAttributes(list))) return hr;
  Bstr local(L"srsName"), empty(L""), value(name);
  if (!local.Get() || !empty.Get() || !value.Get()) return E_OUTOFMEMORY;
  if (FAILED(hr = list->AddAttribute(local.Get(), empty.Get(), value.Get()))) return hr;
  attributes = std::move(list);
  return S_OK;
}

// No reference, no code or a system without swapped axes ends in S_OK and no swap before the
// options are touched. Missing options or flags are therefore an error (489) only where there is a
// choice to make.
HRESULT SwapAxis(IPropertySet* options, IXMLFlags* flags, IGeometry* geometry, bool* swap) {
  *swap = false;
  ComPtr<ISpatialReference> sr = GeometryReference(geometry);
  if (!sr) return S_OK;
  const LONG code = FactoryCode(sr.Get());
  if (code == 0 || !XmlUtils::GmlSwapAxis(code)) return S_OK;
  if (!options || !flags) return SetErrorInfoRes(c_msgNoAxisChoice);
  LONG order = 0, form = 0;
  HRESULT hr = DefaultAxisOrder(options, &order);
  if (FAILED(hr)) return hr;
  // Both options are validated even though one of them decides, so a bad requestSRSFormat is
  // refused with the flag off too.
  if (FAILED(hr = RequestSrsFormat(options, &form))) return hr;
  if (Flag(flags, L"determineAOFromSRSFormat") && form != 0) {
    *swap = form != 1;
  } else {
    *swap = order == 1;
  }
  return S_OK;
}

HRESULT MapSRSNameToSR(const std::wstring& name, ComPtr<ISpatialReference>& sr) {
  sr.Reset();
  LONG code = 0;
  if (!SrsNameCode(name, &code)) return SetErrorInfoRes(c_msgSrsName);
  ComPtr<ISpatialReferenceFactory3> factory;
  HRESULT hr = factory.CreateInstance(CLSID_SpatialReferenceEnvironment);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> made;
  if (FAILED(hr = factory->CreateSpatialReference(code, made.Address()))) return hr;
  ComPtr<ISpatialReferenceResolution> resolution;
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (FAILED(hr = resolution.QueryFrom(made.Get()))) return hr;
  if (FAILED(hr = tolerance.QueryFrom(made.Get()))) return hr;
  if (FAILED(hr = resolution->ConstructFromHorizon())) return hr;
  if (FAILED(hr = resolution->SetDefaultXYResolution())) return hr;
  if (FAILED(hr = tolerance->SetDefaultXYTolerance())) return hr;
  // Handed out only after resolution and tolerance are set; any failure before this leaves `sr`
  // null.
  sr = std::move(made);
  return S_OK;
}

// `form` is written only when a non-empty srsName is read, so the caller must give it a value
// beforehand.
HRESULT GetDeserializationSpatialReference(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags,
                                           NamedReference& last, ComPtr<ISpatialReference>& sr, bool* swap,
                                           LONG* form) {
  sr.Reset();
  *swap = false;
  std::wstring name;
  bool fromName = false;
  LONG nameForm = 0;
  // An empty srsName counts as absent and falls through to the option; a non-empty one without a
  // usable colon is refused instead.
  if (XmlUtils::GetAttribute(reader, L"srsName", c_xml_ns_gml, name) && !name.empty()) {
    nameForm = SrsNameForm(name);
    if (nameForm == 0) return SetErrorInfoRes(c_msgSrsName);
    *form = nameForm;
    LONG code = 0;
    // Compared by code, not by text: "EPSG:4326" after "urn:ogc:def:crs:EPSG::4326" shares the
    // same object, so a change made to it shows in every holder.
    if (SrsNameCode(name, &code) && code == last.code && last.sr) {
      sr = last.sr;
    } else {
      HRESULT hr = MapSRSNameToSR(name, sr);
      if (FAILED(hr)) return hr;
      // Updated only after success, so a refused name leaves the earlier entry usable. The code is
      // at least 1 here, since MapSRSNameToSR refuses what SrsNameCode refuses.
      last.code = code;
      last.sr = sr;
    }
    fromName = true;
  } else if (options) {
    Bstr key(L"spatialRef");
    VARIANT value;
    VariantInit(&value);
    if (key.Get() && options->GetProperty(key.Get(), &value) == S_OK && V_VT(&value) == VT_UNKNOWN && V_UNKNOWN(&value))
      sr.QueryFrom(V_UNKNOWN(&value));
    VariantClear(&value);
  }
  if (!sr) return SetErrorInfoRes(c_msgNoSpatialReference);
  const LONG code = FactoryCode(sr.Get());
  if (code == 0 || !XmlUtils::GmlSwapAxis(code)) return S_OK;
  if (!options || !flags) return SetErrorInfoRes(c_msgNoAxisChoice);
  LONG order = 0;
  HRESULT hr = DefaultAxisOrder(options, &order);
  if (FAILED(hr)) return hr;
  *swap = order == 1;
  VARIANT_BOOL determine = VARIANT_FALSE;
  Bstr flagName(L"determineAOFromSRSFormat");
  if (flagName.Get()) flags->GetFlag(flagName.Get(), &determine);
  // The name's form overrides defaultAxisOrder, but not for a reference from the option, which has
  // no name. With order 1, "EPSG:4326" is read X first and its URN Y first.
  if (determine == VARIANT_TRUE && fromName) *swap = nameForm == 2;
  return S_OK;
}

}  // namespace KOVA::gml
