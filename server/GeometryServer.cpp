/*
 * Routes geometry requests arriving by name to member functions and provides steps for reading,
 * limiting and preparing their input. Construct comes first: it builds the transformation set and
 * flattens it into m_entries. HandleMessage then looks the request name up in a fixed table,
 * checks it against the host's capability list and calls the matching member. The helpers at the
 * end copy arrays into vectors while counting vertices, complete spatial references and turn
 * failures into error texts. Results travel as HRESULTs throughout, so an output argument counts
 * only after success.
 */
#include "server/GeometryServer.h"

#include <cmath>
#include <cwctype>
#include <string>

#include "framework/Messages.h"
#include "obcore/obstring.h"
#include "server/ServerVocabulary.h"
#include "server/framework/ServerMessages.h"
#include "vexa/clsid.h"
#include "vexa/geotransformation.h"
#include "vexa/multipoint.h"
#include "vexa/srfactory.h"

namespace KOVA {

namespace server {

namespace {

// Case-insensitive equality of whole texts, no trimming.
bool SameName(const wchar_t* a, size_t n, const wchar_t* b) {
  // Text a is bounded by n and needs no terminator, which lets CapabilityAllows pass a slice of a
  // longer list; b must be null-terminated.
  size_t i = 0;
  for (; i < n && b[i]; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  // Both texts must end together, or a prefix would match: "Buffer" against "Buffers" stops at i =
  // 6 with b[6] = 's' and gives false.
  return i == n && b[i] == 0;
}

bool SameName(const std::wstring& a, const wchar_t* b) { return SameName(a.c_str(), a.size(), b); }

// The geographic transformations the server carries for the Project request; the first reads a
// grid, which Construct loads once.
constexpr LONG c_serverTransformations[] = {1241, 1188, 1173};
// Must equal one of the codes above, since Construct calls Load only when the loop reaches this
// value.
constexpr LONG c_gridTransformation = 1241;

}  // namespace

GeometryServer::GeometryServer(IUnknown* outer) : Unknown(outer), ServerObjectBase(L"GeometryServer", L"") {
  // A set that cannot be made leaves the server without transformations; Project still runs.
  if (FAILED(m_transformations.CreateInstance(CLSID_GeoTransformationOperationSet))) m_transformations.Reset();
}

GeometryServer::~GeometryServer() = default;

HRESULT GeometryServer::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IGeometryServer, IObjectConstruct, vxPart<IRequestHandler2, IRequestHandler>,
                                 IObjectActivate>(this, iid, out);
  // Any result other than S_OK falls through to the base class, so interfaces missing from this
  // list are still looked up there.
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT GeometryServer::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_GeometryServerImpl;
  return S_OK;
}

HRESULT GeometryServer::Construct(IPropertySet* properties) {
  return vxGuard(this, IID_IObjectConstruct, [&]() -> HRESULT {
    Logger().LogMessage(3, c_methodNameConstruct, c_logConstructing, vxMessageText(c_msgConstructing).c_str());
    // The property set is only tested for null; no setting is read from it.
    if (!properties) return E_POINTER;
    if (!m_transformations) return E_OUTOFMEMORY;
    ComPtr<ISpatialReferenceFactory> factory;
    HRESULT hr = factory.CreateInstance(CLSID_SpatialReferenceEnvironment);
    if (FAILED(hr)) return hr;
    for (LONG code : c_serverTransformations) {
      // A transformation that cannot be made or whose grid is not installed is skipped and
      // logged: the set never holds one that would fail every projection through it.
      ErrorRecordScope skipped;
      // Declared inside the loop so that each code starts with empty pointers and nothing carries
      // over from the code before.
      ComPtr<ITransformation> made;
      ComPtr<IGeoTransformation> transformation;
      hr = factory->CreateGeoTransformation(code, made.Address());
      if (SUCCEEDED(hr) && made) hr = transformation.QueryFrom(made.Get());
      // A failed query or load lands in hr, so the grid transformation takes the same skip path
      // below as one that could not be created.
      if (SUCCEEDED(hr) && code == c_gridTransformation) {
        ComPtr<IGridTransformation> grid;
        hr = grid.QueryFrom(made.Get());
        if (SUCCEEDED(hr)) hr = grid->Load();
      }
      // The second test catches a factory call that reports success but yields no object.
      if (FAILED(hr) || !transformation) {
        std::wstring text = vxMessageText(c_msgTransformationSkipped) + L": " + std::to_wstring(code);
        Logger().LogMessage(2, c_methodNameConstruct, c_logTransformationSkipped, text.c_str());
        continue;
      }
      // The same object is registered once per direction. Unlike a skipped code, a failure here
      // ends Construct, and Keep is called because the error is going back to the caller.
      if (FAILED(hr = m_transformations->Set(kovaTransformForward, transformation.Get())) ||
          FAILED(hr = m_transformations->Set(kovaTransformReverse, transformation.Get()))) {
        skipped.Keep();
        return hr;
      }
    }
    // The set's entries as the requests will read them.
    std::vector<std::pair<kovaTransformDirection, ComPtr<IGeoTransformation>>> entries;
    // The arrow calls the set's own Reset ahead of the Next loop; a dot would act on the smart
    // pointer, as in the constructor.
    if (FAILED(hr = m_transformations->Reset())) return hr;
    for (;;) {
      kovaTransformDirection direction = kovaTransformForward;
      ComPtr<IGeoTransformation> entry;
      if (m_transformations->Next(&direction, entry.Address()) != S_OK || !entry) break;
      entries.emplace_back(direction, std::move(entry));
    }
    // Entries are gathered in a local vector and swapped in last, so an earlier failure leaves
    // m_entries as it was.
    m_entries.swap(entries);
    Logger().LogMessage(3, c_methodNameConstruct, c_logConstructed, vxMessageText(c_msgConstructed).c_str());
    return S_OK;
  });
}

// ---- dispatch ------------------------------------------------------------------------------

bool GeometryServer::CapabilityAllows(BSTR capabilities, const std::wstring& request) {
  const wchar_t* text = capabilities ? capabilities : L"";
  const size_t length = capabilities ? SysStringLen(capabilities) : 0;
  bool any = false;
  // The bound is inclusive so the last item ends the loop cleanly. For "Project, Buffer" (length
  // 15) the first item ends at 7, the second starts at 8, is trimmed to 9..15, and start becomes
  // 16.
  for (size_t start = 0; start <= length;) {
    size_t end = start;
    while (end < length && text[end] != L',') ++end;
    size_t a = start, b = end;
    while (a < b && std::iswspace(text[a])) ++a;
    while (b > a && std::iswspace(text[b - 1])) --b;
    if (b > a) {
      any = true;
      if (SameName(text + a, b - a, request.c_str()) && request.size() == b - a) return true;
    }
    start = end + 1;
  }
  return !any;
}

HRESULT GeometryServer::HandleMessage(BSTR capabilities, IMessage* request, IMessage* response) {
  if (!request || !response) return E_POINTER;
  BString name;
  HRESULT hr = request->get_Name(name.Address());
  if (FAILED(hr)) return hr;
  // A null name becomes an empty string, which matches no table entry and ends as an unknown
  // request.
  const std::wstring requestName = name.Get() ? std::wstring(name.Get(), name.Length()) : std::wstring();
  using Handler = HRESULT (GeometryServer::*)(IMessage*, IMessage*);
  struct Entry {
    const wchar_t* name;
    Handler handler;
  };
  // A new request needs a row here and a member with the Handler signature; names are matched
  // without regard to case.
  static constexpr Entry c_requests[] = {
      {L"Project", &GeometryServer::ProjectMessage},
      {L"Buffer", &GeometryServer::BufferMessage},
      {L"Relation", &GeometryServer::RelationMessage},
      {L"Densify", &GeometryServer::DensifyMessage},
      {L"Simplify", &GeometryServer::SimplifyMessage},
      {L"FindSRByWKID", &GeometryServer::FindSRByWKIDMessage},
      {L"FindSRByWKT", &GeometryServer::FindSRByWKTMessage},
      {L"FindUnitsByWKID", &GeometryServer::FindUnitsByWKIDMessage},
      {L"FindUnitsByWKT", &GeometryServer::FindUnitsByWKTMessage},
      {L"GetAreasAndLengths", &GeometryServer::GetAreasAndLengthsMessage},
      {L"GetLengths", &GeometryServer::GetLengthsMessage},
      {L"GetLabelPoints", &GeometryServer::GetLabelPointsMessage},
  };
  for (const Entry& entry : c_requests) {
    if (!SameName(requestName, entry.name)) continue;
    // The host's capabilities are honoured before any parameter is read.
    if (!CapabilityAllows(capabilities, entry.name)) return RequestError(E_ACCESSDENIED, c_msgCapabilityRefused);
    return (this->*entry.handler)(request, response);
  }
  return RequestError(E_FAIL, c_msgUnknownRequest);
}

LONG GeometryServer::AsKovaSpatialRelationEnum(const std::wstring& name) {
  static constexpr const wchar_t* c_relations[] = {
      L"kovaGeometryRelationDisjoint",     L"kovaGeometryRelationIntersection", L"kovaGeometryRelationInteriorIntersection",
      L"kovaGeometryRelationIn",           L"kovaGeometryRelationWithin",       L"kovaGeometryRelationPointTouch",
      L"kovaGeometryRelationLineTouch",    L"kovaGeometryRelationTouch",        L"kovaGeometryRelationLineCoincidence",
      L"kovaGeometryRelationCross",        L"kovaGeometryRelationOverlap",      L"kovaGeometryRelationRelation",
  };
  // The position in the table is the returned value, so the order must not change: the Disjoint
  // name gives 0, the last name gives 11, and an unknown name gives -1.
  for (LONG i = 0; i < static_cast<LONG>(std::size(c_relations)); ++i)
    if (SameName(name, c_relations[i])) return i;
  return -1;
}

// ---- shared steps of the requests ------------------------------------------------------------

HRESULT GeometryServer::ErrorMissingParameter(const wchar_t* name) {
  std::wstring text = vxMessageText(c_msgMissingParameter);
  text += L": ";
  text += name ? name : L"";
  return Error(E_FAIL, text.c_str(), 0, IID_IRequestHandler);
}

HRESULT GeometryServer::ServerError(HRESULT hr, unsigned short message, LONG index) {
  // The index tells the client which array element failed; ReadElements passes its zero-based loop
  // counter.
  std::wstring text = vxMessageText(message);
  text += L": index ";
  text += std::to_wstring(index);
  return Error(hr, text.c_str(), 0, IID_IGeometryServer);
}

HRESULT GeometryServer::CheckDefineSR(ISpatialReference* sr, ComPtr<ISpatialReference>& copy) {
  copy.Reset();
  if (!sr) return ServerError(E_FAIL, c_msgNoSpatialReference);
  // The caller's spatial reference stays as it came: the precision is completed on a copy.
  ComPtr<IClone> source, cloned;
  HRESULT hr = source.QueryFrom(sr);
  if (FAILED(hr) || FAILED(hr = source->Clone(cloned.Address())) || FAILED(hr = copy.QueryFrom(cloned.Get())))
    return hr;
  // A reference that already has XY precision keeps it, and its tolerance is replaced only when it
  // is NaN. Otherwise high precision is switched on first, then the horizon sets the resolution,
  // and the default tolerance comes last. A failure along the way can leave copy filled, so test
  // the result, not the pointer.
  VARIANT_BOOL hasPrecision = VARIANT_FALSE;
  if (FAILED(hr = copy->HasXYPrecision(&hasPrecision))) return hr;
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (FAILED(hr = tolerance.QueryFrom(copy.Get()))) return hr;
  if (hasPrecision) {
    double xyTolerance = 0;
    if (FAILED(hr = tolerance->get_XYTolerance(&xyTolerance))) return hr;
    if (std::isnan(xyTolerance) && FAILED(hr = tolerance->SetDefaultXYTolerance())) return hr;
    return S_OK;
  }
  ComPtr<IControlPrecision2> control;
  ComPtr<ISpatialReferenceResolution> resolution;
  if (FAILED(hr = control.QueryFrom(copy.Get())) || FAILED(hr = control->put_IsHighPrecision(VARIANT_TRUE)) ||
      FAILED(hr = resolution.QueryFrom(copy.Get())) || FAILED(hr = resolution->ConstructFromHorizon()) ||
      FAILED(hr = tolerance->SetDefaultXYTolerance()))
    return hr;
  return S_OK;
}

// Changes the given reference in place, unlike CheckDefineSR, and reports no failure. If either
// interface is missing, nothing is touched. The two flags govern XY only; Z and M defaults are set
// regardless.
void GeometryServer::InitializeSR(ISpatialReference* sr, short defaultXYResolution, short defaultXYTolerance) {
  ComPtr<ISpatialReferenceResolution> resolution;
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (FAILED(resolution.QueryFrom(sr)) || FAILED(tolerance.QueryFrom(sr))) return;
  // Runs before the defaults so that they are applied on top of it, not overwritten by it.
  resolution->ConstructFromHorizon();
  if (defaultXYResolution) resolution->SetDefaultXYResolution();
  if (defaultXYTolerance) tolerance->SetDefaultXYTolerance();
  resolution->SetDefaultZResolution();
  tolerance->SetDefaultZTolerance();
  resolution->SetDefaultMResolution();
  tolerance->SetDefaultMTolerance();
}

// Adds to *vertices without clearing it, so the caller must initialise it and can total several
// arrays before calling CheckVertices. On failure, elements and *vertices may hold a partial
// result.
template <class Array, class Element>
HRESULT GeometryServer::ReadElements(Array* array, std::vector<ComPtr<Element>>& elements, double* vertices,
                                     unsigned short nullMessage) {
  elements.clear();
  LONG count = 0;
  HRESULT hr = array->get_Count(&count);
  if (FAILED(hr)) return hr;
  // Checked before reserve, where a negative count cast to size_t would become enormous.
  if (count < 0 || count > c_maxArrayGeometries) return ServerError(E_INVALIDARG, c_msgTooManyGeometries);
  elements.reserve(static_cast<size_t>(count));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<Element> element;
    if (FAILED(hr = array->get_Element(i, element.Address()))) return hr;
    if (!element) return ServerError(E_INVALIDARG, nullMessage, i);
    ComPtr<IPointCollection> points;
    // An element without IPointCollection counts as one vertex: with a second element of five
    // points the total grows by 6.
    LONG n = 1;
    if (SUCCEEDED(points.QueryFrom(element.Get())) && FAILED(hr = points->get_PointCount(&n))) return hr;
    *vertices += n;
    // Nothing is skipped, so positions in the vector match positions in the array.
    elements.push_back(std::move(element));
  }
  return S_OK;
}

// The template body lives in this source file, so other sources can link only to the
// instantiations listed here; a new array type needs its own line.
template HRESULT GeometryServer::ReadElements(IGeometryArray*, std::vector<ComPtr<IGeometry>>&, double*,
                                              unsigned short);
template HRESULT GeometryServer::ReadElements(IPolygonArray*, std::vector<ComPtr<IPolygon>>&, double*,
                                              unsigned short);
template HRESULT GeometryServer::ReadElements(IPolylineArray*, std::vector<ComPtr<IPolyline>>&, double*,
                                              unsigned short);

HRESULT GeometryServer::CheckVertices(double vertices) {
  // The limit itself is still accepted; only a larger total is refused.
  return vertices > c_maxRequestVertices ? ServerError(E_INVALIDARG, c_msgTooManyVertices) : S_OK;
}

// The clone receives sr, so the caller's geometry keeps its own reference. If that last call
// fails, copy is already set.
HRESULT GeometryServer::CopyWith(IGeometry* geometry, ISpatialReference* sr, ComPtr<IGeometry>& copy) {
  copy.Reset();
  ComPtr<IClone> source, cloned;
  HRESULT hr = source.QueryFrom(geometry);
  if (FAILED(hr) || FAILED(hr = source->Clone(cloned.Address())) || FAILED(hr = copy.QueryFrom(cloned.Get())))
    return hr;
  return copy->putref_SpatialReference(sr);
}

}  // namespace server

}  // namespace KOVA
