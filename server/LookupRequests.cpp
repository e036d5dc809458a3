// The lookups: spatial references and units by factory code or engine text.
#include <cwctype>
#include <string>

#include "framework/ResultCodes.h"
#include "server/GeometryServer.h"
#include "server/RequestParameters.h"
#include "server/ServerVocabulary.h"
#include "server/framework/ServerMessages.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "vexa/srfactory.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

namespace server {

namespace {

// Null and empty texts both measure 0, so the lookups below treat them alike: an optional
// authority or wktZ that is null or empty is simply left out. The length is the BSTR's own count,
// so characters behind an embedded null count against the limits too.
size_t TextLength(BSTR text) { return text ? SysStringLen(text) : 0; }

// Each lookup asks for its own factory pointer and releases it on return. Nothing is kept in a
// member, so lookups share no state through the server object.
HRESULT Factory(ComPtr<ISpatialReferenceFactory3>& factory) {
  return factory.CreateInstance(CLSID_SpatialReferenceEnvironment);
}

// Compares one wide character at a time through towlower, so "DEGREE" equals "degree", while
// "degree" and "degrees" already part at the length test. That test also keeps both indexes in
// range and makes two null or empty texts equal without reading either.
bool SameText(BSTR a, BSTR b) {
  const size_t n = TextLength(a);
  if (n != TextLength(b)) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// Whether a unit read from text names one of the factory's angular units: the text form of a
// unit does not say its kind, its name does.
bool NamesAngularUnit(ISpatialReferenceFactory3* factory, BSTR name) {
  ErrorRecordScope lookup;
  ComPtr<ISet> units;
  // Without the list there is nothing to match. The answer is then false, and FindUnitsByWKT keeps
  // its linear reading instead of failing.
  if (FAILED(factory->CreatePredefinedAngularUnits(units.Address())) || !units) return false;
  units->Reset();
  // Walks the set until a name matches, or until Next returns something other than S_OK or gives
  // no item, which ends the search with false. An item whose name cannot be read is passed over.
  for (;;) {
    ComPtr<IUnknown> item;
    if (units->Next(item.Address()) != S_OK || !item) return false;
    ComPtr<ISpatialReferenceInfo> info;
    BString itemName;
    if (SUCCEEDED(info.QueryFrom(item.Get())) && SUCCEEDED(info->get_Name(itemName.Address())) &&
        SameText(itemName.Get(), name))
      return true;
  }
}

}  // namespace

// Builds the reference in a fixed order: create it by wkid, complete its precision model, write
// the authority onto it, attach the vertical system. The work stays in a local pointer that is
// handed over only at the end, so a failure at any step leaves *result null and releases the
// half-built object.
HRESULT GeometryServer::FindSRByWKID(BSTR authority, LONG wkid, LONG wkidZ, short defaultXYResolution,
                                     short defaultXYTolerance, ISpatialReference** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    // Exactly 63 characters still pass; 64 are refused before a factory is created.
    if (TextLength(authority) > c_maxAuthorityChars)
      return ServerError(VX_E_SERVER_AUTHORITY_TOO_LONG, c_msgAuthorityTooLong);
    ComPtr<ISpatialReferenceFactory3> factory;
    HRESULT hr = Factory(factory);
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sr;
    if (FAILED(hr = factory->CreateSpatialReference(wkid, sr.Address()))) return hr;
    InitializeSR(sr.Get(), defaultXYResolution, defaultXYTolerance);
    // The authority takes no part in the search: wkid alone selects the system, and the text is
    // then defined on the result together with the same code.
    if (TextLength(authority) > 0) {
      ComPtr<ISpatialReferenceAuthority> named;
      if (FAILED(hr = named.QueryFrom(sr.Get())) || FAILED(hr = named->Define(authority, wkid, nullptr))) return hr;
    }
    // A wkidZ of zero or below means that no vertical system is wanted. With a positive one,
    // failing to create or attach it fails the whole lookup, so the caller never receives a
    // reference that silently lacks its vertical part.
    if (wkidZ > 0) {
      ComPtr<IVerticalCoordinateSystem> vcs;
      ComPtr<ISpatialReference3> withVertical;
      if (FAILED(hr = factory->CreateVerticalCoordinateSystem(wkidZ, vcs.Address())) ||
          FAILED(hr = withVertical.QueryFrom(sr.Get())) ||
          FAILED(hr = withVertical->putref_VerticalCoordinateSystem(vcs.Get())))
        return hr;
    }
    *result = sr.Detach();
    return S_OK;
  });
}

// Follows the steps of FindSRByWKID with texts in place of codes and without the authority. A null
// wkt is refused, whereas a null or empty wktZ only means that there is no vertical system.
HRESULT GeometryServer::FindSRByWKT(BSTR wkt, BSTR wktZ, short defaultXYResolution, short defaultXYTolerance,
                                    ISpatialReference** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!wkt) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    // Both texts are measured before either is parsed, so an overlong wktZ is refused even when
    // wkt is fine. 1023 characters pass, 1024 do not.
    if (TextLength(wkt) > c_maxWktChars || TextLength(wktZ) > c_maxWktChars)
      return ServerError(VX_E_SERVER_TEXT_TOO_LONG, c_msgTextTooLong);
    ComPtr<ISpatialReferenceFactory3> factory;
    HRESULT hr = Factory(factory);
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sr;
    LONG count = 0;
    // The call also reports a count through its last argument; success is judged by hr alone.
    if (FAILED(hr = factory->CreateKOVASpatialReference(wkt, sr.Address(), &count))) return hr;
    InitializeSR(sr.Get(), defaultXYResolution, defaultXYTolerance);
    if (TextLength(wktZ) > 0) {
      ComPtr<IVerticalCoordinateSystem> vcs;
      ComPtr<ISpatialReference3> withVertical;
      if (FAILED(hr = factory->CreateVerticalCoordinateSystemFromKOVASpatialReference(wktZ, vcs.Address())) ||
          FAILED(hr = withVertical.QueryFrom(sr.Get())) ||
          FAILED(hr = withVertical->putref_VerticalCoordinateSystem(vcs.Get())))
        return hr;
    }
    *result = sr.Detach();
    return S_OK;
  });
}

// Unlike FindUnitsByWKT, this makes no choice between linear and angular: the code goes to the
// factory as it is, and whatever unit comes back is the answer.
HRESULT GeometryServer::FindUnitsByWKID(BSTR authority, LONG wkid, IUnit** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    if (TextLength(authority) > c_maxAuthorityChars)
      return ServerError(VX_E_SERVER_AUTHORITY_TOO_LONG, c_msgAuthorityTooLong);
    ComPtr<ISpatialReferenceFactory3> factory;
    HRESULT hr = Factory(factory);
    if (FAILED(hr)) return hr;
    ComPtr<IUnit> unit;
    if (FAILED(hr = factory->CreateUnit(wkid, unit.Address()))) return hr;
    if (TextLength(authority) > 0) {
      ComPtr<ISpatialReferenceAuthority> named;
      if (FAILED(hr = named.QueryFrom(unit.Get())) || FAILED(hr = named->Define(authority, wkid, nullptr))) return hr;
    }
    *result = unit.Detach();
    return S_OK;
  });
}

// May import the same text twice. If the unit is called "Degree", say, the first import makes a
// linear unit of that name; when the factory's angular list holds the name, a second import makes
// an angular unit, which replaces the first. A name that is not on the list stays linear.
HRESULT GeometryServer::FindUnitsByWKT(BSTR wkt, IUnit** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!wkt) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    if (TextLength(wkt) > c_maxWktChars) return ServerError(VX_E_SERVER_TEXT_TOO_LONG, c_msgTextTooLong);
    ComPtr<ISpatialReferenceFactory3> factory;
    HRESULT hr = Factory(factory);
    if (FAILED(hr)) return hr;
    // Read as a linear unit first; a text that names an angular unit is read again as one.
    ComPtr<IKOVASpatialReferenceGEN> text;
    LONG read = 0;
    if (FAILED(hr = text.CreateInstance(CLSID_LinearUnit)) ||
        FAILED(hr = text->ImportFromKOVASpatialReference(wkt, &read)))
      return hr;
    ComPtr<IUnit> unit;
    if (FAILED(hr = unit.QueryFrom(text.Get()))) return hr;
    BString name;
    // A name that cannot be read is not an error here; the linear unit then stands.
    if (SUCCEEDED(unit->get_Name(name.Address())) && NamesAngularUnit(factory.Get(), name.Get())) {
      ComPtr<IKOVASpatialReferenceGEN> angular;
      if (FAILED(hr = angular.CreateInstance(CLSID_AngularUnit)) ||
          FAILED(hr = angular->ImportFromKOVASpatialReference(wkt, &read)) || FAILED(hr = unit.QueryFrom(angular.Get())))
        return hr;
    }
    *result = unit.Detach();
    return S_OK;
  });
}

// ---- message handlers ---------------------------------------------------------------------------

HRESULT GeometryServer::FindSRByWKIDMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  BString authority;
  LONG wkid = 0, wkidZ = 0;
  // These start values stand for the optional parameters: both flags true, and wkidZ 0, which
  // FindSRByWKID takes as no vertical system.
  VARIANT_BOOL resolution = VARIANT_TRUE, tolerance = VARIANT_TRUE;
  HRESULT hr;
  // The chain stops at the first parameter that fails, so hr holds that parameter's error and the
  // lookup is not run.
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Text(c_authority, false, authority)) ||
      FAILED(hr = in.Integer(c_wkid, true, &wkid)) || FAILED(hr = in.Integer(c_wkidZ, false, &wkidZ)) ||
      FAILED(hr = in.Boolean(c_defaultXYResolution, false, &resolution)) ||
      FAILED(hr = in.Boolean(c_defaultXYTolerance, false, &tolerance)))
    return hr;
  ComPtr<ISpatialReference> sr;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->FindSRByWKID(authority.Get(), wkid, wkidZ, resolution,
                                                                     tolerance, sr.Address())))
    return hr;
  // The response is begun only once the lookup has succeeded; a failed one has returned above
  // without adding anything to it.
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_FindSRByWKID, false, m_xmlBinary))) return hr;
  return out.Add(c_result, sr.Get());
}

HRESULT GeometryServer::FindSRByWKTMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  BString wkt, wktZ;
  VARIANT_BOOL resolution = VARIANT_TRUE, tolerance = VARIANT_TRUE;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Text(c_wkt, true, wkt)) || FAILED(hr = in.Text(c_wktZ, false, wktZ)) ||
      FAILED(hr = in.Boolean(c_defaultXYResolution, false, &resolution)) ||
      FAILED(hr = in.Boolean(c_defaultXYTolerance, false, &tolerance)))
    return hr;
  // An empty WKT element reads as an empty text, which the factory refuses with its record.
  if (!wkt.Get()) wkt = L"";
  ComPtr<ISpatialReference> sr;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->FindSRByWKT(wkt.Get(), wktZ.Get(), resolution, tolerance,
                                                                    sr.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_FindSRByWKT, false, m_xmlBinary))) return hr;
  return out.Add(c_result, sr.Get());
}

HRESULT GeometryServer::FindUnitsByWKIDMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  BString authority;
  LONG wkid = 0;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Text(c_authority, false, authority)) ||
      FAILED(hr = in.Integer(c_wkid, true, &wkid)))
    return hr;
  ComPtr<IUnit> unit;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->FindUnitsByWKID(authority.Get(), wkid, unit.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_FindUnitsByWKID, false, m_xmlBinary))) return hr;
  return out.Add(c_result, unit.Get());
}

HRESULT GeometryServer::FindUnitsByWKTMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  BString wkt;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Text(c_wkt, true, wkt))) return hr;
  // FindUnitsByWKT answers a null text with a bare E_POINTER before its guard. The empty text
  // passes that test and goes on to the import, whose own result then decides.
  if (!wkt.Get()) wkt = L"";
  ComPtr<IUnit> unit;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->FindUnitsByWKT(wkt.Get(), unit.Address()))) return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_FindUnitsByWKT, false, m_xmlBinary))) return hr;
  return out.Add(c_result, unit.Get());
}

}  // namespace server

}  // namespace KOVA
