#include "spatialref/UnknownCoordinateSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/OwnClasses.h"
#include "framework/ResultCodes.h"
#include "obcore/obstream.h"
#include "obcore/obxml.h"
#include "obcore/wks.h"
#include "qn/QNSection.h"
#include "xml/GeometryXmlTypes.h"
#include "spatialref/Answers.h"
#include "spatialref/ComponentImpl.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "vexa/clsid.h"
#include "vexa/geometry.h"
#include "vexa/platform/utf8.h"
#include "vexa/srcomponents.h"

namespace KOVA {

namespace {

// Stored "no value" doubles carry the library's own NaN.
constexpr double c_nan = c_WKSNaN;
constexpr double cOneMM = 0.001;
constexpr double cOneTenthMM = 0.0001;

// Characters of the class's text form (the CLSID string) and its byte count with terminator.
constexpr LONG cCLSIDChars = 38;
constexpr LONG c_textFormBytes = (cCLSIDChars + 1) * 4;

constexpr unsigned short c_msgInvalidArg = 87;
constexpr unsigned short c_msgNotPersistable = 419;
constexpr unsigned short c_msgOtherClass = 429;
constexpr unsigned short c_msgBadVersion = 452;
constexpr unsigned short c_msgDamagedStream = 60101;

// The dimensions of a precision pair, in the order of the model's tolerances.
enum Dimension { XY, Z, M };

constexpr uint8_t FlagOf(Dimension d) { return d == XY ? HX_PRECISION_XY : d == Z ? HX_PRECISION_Z : HX_PRECISION_M; }

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

bool Is64(const _HxCoordRefRecord* reference) {
  int word = 0;
  return reference && HxCoordRefGetPrecision(reference, &word) == 0 && (word & c_hxPrecision64Bit);
}

bool Has(const HxCoordRefEx& pair, Dimension d) { return pair.reference && (pair.flags & FlagOf(d)); }

double Units(const HxCoordRefEx& pair, Dimension d) {
  double origin = c_nan, origin2 = c_nan, units = c_nan;
  if (!pair.reference) return c_nan;
  if (d == XY)
    HxCoordRefGetXY(pair.reference, &origin, &origin2, &units);
  else if (d == Z)
    HxCoordRefGetZ(pair.reference, &origin, &units);
  else
    HxCoordRefGetM(pair.reference, &origin, &units);
  return units;
}

// The default tolerance of a dimension: 1 mm, or twice the grid's resolution when larger.
double DefaultTolerance(const HxCoordRefEx& pair, Dimension d) {
  double tolerance = cOneMM;
  if (Has(pair, d)) {
    double minimum = 2.0 / Units(pair, d);
    if (minimum > tolerance) tolerance = minimum;
  }
  return tolerance;
}

// A BSTR copy of a stored string; E_OUTOFMEMORY when the copy fails.
HRESULT CopyOut(const BString& from, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(from.Get(), from.Length());
  return *out || !from.Get() ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Everything a stream holds, read before any of it is applied.
struct UnknownCoordinateSystem::StreamContent {
  short version = 0;
  BString name, abbreviation, alias, remarks;
  short kind64 = 0;
  double values[7] = {c_nan, c_nan, c_nan, c_nan, c_nan, c_nan, c_nan};  // x y xyu z zu m mu
  double tolerance[3] = {c_nan, c_nan, c_nan};
};

UnknownCoordinateSystem::UnknownCoordinateSystem(IUnknown* outer)
    : Unknown(outer), m_precision(this, this), m_alias(L""), m_abbreviation(L""), m_remarks(L""), m_name(L"Unknown") {}

UnknownCoordinateSystem::~UnknownCoordinateSystem() = default;

HRESULT UnknownCoordinateSystem::InternalQueryInterface(REFIID iid, void** out) {
  if (IsEqualGUID(iid, IID_ISpatialReferenceTolerance))
    g_EnterOwnClass<UnknownCoordinateSystem, ISpatialReference2, ISpatialReferenceTolerance>(this, OwnClassKind::SpatialReference);
  // The tolerance first: every pairwise operation asks for it.
  HRESULT hr = vxQueryInterfaces<
      ISpatialReferenceTolerance, IClone, ICompareCoordinateSystems,
      vxPart<ISpatialReference2, ISpatialReference, ISpatialReferenceInfo>, ISpatialReference2GEN,
      IUnknownCoordinateSystem, IKOVASpatialReference, IKOVASpatialReferenceGEN, vxPart<IPersistStream, IPersist>,
      vxPart<IControlPrecision3, IControlPrecision, IControlPrecision2>, IXMLSerialize, IXMLVersionSupport,
      ISpatialReferenceResolution,
      IConstructUnknownCoordinateSystem, IKOVAPrecisionImpl>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT UnknownCoordinateSystem::GetCLSID(CLSID* out) { return vxAnswer(out, CLSID_UnknownCoordinateSystem); }

// ---- IClone --------------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::Clone(IClone** copy) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    std::unique_ptr<UnknownCoordinateSystem> clone(new (std::nothrow) UnknownCoordinateSystem(nullptr));
    if (!clone) return E_OUTOFMEMORY;
    if (FAILED(clone->m_precision.CopyFrom(m_precision))) return E_OUTOFMEMORY;
    clone->m_alias = m_alias;
    clone->m_abbreviation = m_abbreviation;
    clone->m_remarks = m_remarks;
    clone->m_name = m_name;
    // The reference count of 1 from construction becomes the caller's.
    *copy = static_cast<IClone*>(clone.release());
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::Assign(IClone* source) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!source) return E_POINTER;
    ComPtr<IPersistStream> persist;
    if (FAILED(persist.QueryFrom(source))) return Error(E_INVALIDARG, c_msgNotPersistable, 0, IID_IClone);
    CLSID clsid = GUID_NULL;
    if (FAILED(persist->GetClassID(&clsid)) || clsid != CLSID_UnknownCoordinateSystem)
      return Error(E_INVALIDARG, c_msgOtherClass, 0, IID_IClone);
    // The pair is read from inside the source: only this library's own objects are trusted.
    ComPtr<IKOVAPrecisionImpl> impl;
    ComPtr<ISpatialReferenceTolerance> tolerance;
    ComPtr<ISpatialReference> info;
    if (FAILED(impl.QueryFrom(source)) || FAILED(tolerance.QueryFrom(source)) || FAILED(info.QueryFrom(source)))
      return Error(E_INVALIDARG, c_msgOtherClass, 0, IID_IClone);

    // The whole new state first; it replaces this object's only when every read succeeded.
    PrecisionModel::State state;
    const HxCoordRefEx* pair = impl->GetPrecisionPair();
    state.pair.flags = static_cast<uint8_t>((m_precision.Pair().flags & 0xF0) | (pair->flags & 0x0F));
    if (pair->reference) {
      if (HxCoordRefCreate(&state.pair.reference) != 0) return E_OUTOFMEMORY;
      HxCoordRefDuplicate(pair->reference, state.pair.reference);
    }
    HRESULT hr = tolerance->get_XYTolerance(&state.tolerance[XY]);
    if (SUCCEEDED(hr)) hr = tolerance->get_ZTolerance(&state.tolerance[Z]);
    if (SUCCEEDED(hr)) hr = tolerance->get_MTolerance(&state.tolerance[M]);
    if (FAILED(hr)) return hr;
    BString alias, abbreviation, remarks, name;
    hr = info->get_Alias(alias.Address());
    if (SUCCEEDED(hr)) hr = info->get_Abbreviation(abbreviation.Address());
    if (SUCCEEDED(hr)) hr = info->get_Remarks(remarks.Address());
    if (SUCCEEDED(hr)) hr = info->get_Name(name.Address());
    if (FAILED(hr)) return hr;

    m_precision.Swap(state);
    m_alias = std::move(alias);
    m_abbreviation = std::move(abbreviation);
    m_remarks = std::move(remarks);
    m_name = std::move(name);
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  if (other == static_cast<IClone*>(this)) {
    if (equal) *equal = VARIANT_TRUE;
    return S_OK;
  }
  if (!other) return S_FALSE;
  ComPtr<IPersist> persist;
  if (FAILED(persist.QueryFrom(other))) return S_FALSE;
  CLSID clsid = GUID_NULL;
  if (FAILED(persist->GetClassID(&clsid)) || clsid != CLSID_UnknownCoordinateSystem) return S_FALSE;
  if (equal) *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!identical) return E_POINTER;
  *identical = VARIANT_FALSE;
  if (!other) return S_FALSE;
  ComPtr<IUnknown> mine, theirs;
  mine.QueryFrom(static_cast<IClone*>(this));
  theirs.QueryFrom(other);
  if (!mine || mine.Get() != theirs.Get()) return S_FALSE;
  *identical = VARIANT_TRUE;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) {
  ComPtr<IClone> clone;
  if (other) clone.QueryFrom(other);
  return IsEqual(clone.Get(), equal);
}

HRESULT UnknownCoordinateSystem::IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL /*leftLongitude*/,
                                                      VARIANT_BOOL* equal) {
  return IsEqualNoVCS(other, equal);
}

// ---- Information ---------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::get_Name(BSTR* name) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_name, name); });
}
HRESULT UnknownCoordinateSystem::get_Alias(BSTR* alias) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_alias, alias); });
}
HRESULT UnknownCoordinateSystem::get_Abbreviation(BSTR* abbreviation) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_abbreviation, abbreviation); });
}
HRESULT UnknownCoordinateSystem::get_Remarks(BSTR* remarks) {
  return vxGuard(this, IID_ISpatialReferenceInfo, [&]() -> HRESULT { return CopyOut(m_remarks, remarks); });
}

HRESULT UnknownCoordinateSystem::get_FactoryCode(LONG* code) { return vxAnswer(code, 0); }

HRESULT UnknownCoordinateSystem::get_SpatialReferenceImpl(LONG_PTR* impl) { return vxAnswer(impl, 0); }

HRESULT UnknownCoordinateSystem::get_ZCoordinateUnit(ILinearUnit** unit) { return vxAnswer(unit, nullptr); }

HRESULT UnknownCoordinateSystem::put_ZCoordinateUnit(ILinearUnit* unit) {
  if (!unit) return E_POINTER;
  // Nothing is kept, but a unit that is not this library's object is refused as elsewhere.
  ComPtr<IKOVAComponentImpl> impl;
  if (FAILED(impl.QueryFrom(unit)))
    return Error(E_INVALIDARG, c_msgInvalidArg, 0, IID_ISpatialReference);
  return S_OK;
}

HRESULT UnknownCoordinateSystem::Changed() { return S_OK; }

// ---- Precision policy ----------------------------------------------------------------------

// The model's own grid and the horizon of 2^31 or 2^53 steps of the default resolution about
// the origin.
HRESULT UnknownCoordinateSystem::ConstructFromHorizon() {
  VARIANT_BOOL high = VARIANT_FALSE;
  HRESULT hr = m_precision.get_IsHighPrecision(&high);
  if (FAILED(hr)) return hr;
  double half = HxCoordRefGridLimit(m_precision.Pair().reference) * (high ? cOneTenthMM : cOneMM) * 0.5;
  hr = m_precision.SetDomain(-half, half, -half, half);
  if (SUCCEEDED(hr)) m_horizonOrigin = {-half, -half};
  return hr;
}

double UnknownCoordinateSystem::DefaultXYResolution(bool highPrecision) {
  return highPrecision ? cOneTenthMM : cOneMM;
}

// The messages carry the low 16 bits of the result: 87 for bad arguments, 515 for a refusal.
unsigned short UnknownCoordinateSystem::SetFalseOriginMessage(HRESULT hr) {
  return static_cast<unsigned short>(static_cast<uint32_t>(hr) & 0xFFFFu);
}

HRESULT UnknownCoordinateSystem::ConstructFromEnvelope(IEnvelope* envelope) {
  return vxGuard(this, IID_IConstructUnknownCoordinateSystem, [&]() -> HRESULT {
    if (!envelope) return E_POINTER;
    VARIANT_BOOL empty = VARIANT_TRUE;
    HRESULT hr = envelope->get_IsEmpty(&empty);
    if (FAILED(hr)) return hr;
    WKSEnvelope box{-100000, -100000, 100000, 100000};
    if (!empty) {
      hr = envelope->QueryWKSCoords(&box);
      if (FAILED(hr)) return hr;
    }
    ISpatialReference* grid = nullptr;
    g_SelectDefaultGrid(box, &grid);
    if (!grid) return E_OUTOFMEMORY;
    ComPtr<IClone> source;
    hr = source.QueryFrom(grid);
    grid->Release();
    if (FAILED(hr)) return hr;
    return Assign(source.Get());
  });
}

// ---- Text form -----------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::get_KOVASpatialReferenceSize(LONG* bytes) { return vxAnswer(bytes, c_textFormBytes); }

HRESULT UnknownCoordinateSystem::ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) {
  CLSID clsid = GUID_NULL;
  if (!text || FAILED(CLSIDFromString(text, &clsid)) || clsid != CLSID_UnknownCoordinateSystem) return E_FAIL;
  if (!bytesRead) return E_POINTER;
  *bytesRead = c_textFormBytes;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) {
  if (!buffer || !bytes) return E_POINTER;
  StringFromGUID2(CLSID_UnknownCoordinateSystem, buffer, cCLSIDChars + 1);
  *bytes = c_textFormBytes;
  return S_OK;
}

HRESULT UnknownCoordinateSystem::ExportToKOVASpatialReference(BSTR* text, LONG* bytes) {
  return vxGuard(this, IID_IKOVASpatialReferenceGEN, [&]() -> HRESULT {
    if (!text || !bytes) return E_POINTER;
    wchar_t buffer[cCLSIDChars + 1];
    StringFromGUID2(CLSID_UnknownCoordinateSystem, buffer, cCLSIDChars + 1);
    *text = SysAllocString(buffer);
    if (!*text) return E_OUTOFMEMORY;
    *bytes = c_textFormBytes;
    return S_OK;
  });
}

// ---- Stream form ---------------------------------------------------------------------------

HRESULT UnknownCoordinateSystem::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }

HRESULT UnknownCoordinateSystem::IsDirty() { return S_OK; }

HRESULT UnknownCoordinateSystem::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // Version, four String records (count and 4-byte characters), grid kind, seven values and
  // three tolerances.
  uint64_t chars = uint64_t{m_name.Length()} + m_alias.Length() + m_abbreviation.Length() + m_remarks.Length();
  size->QuadPart = 2 + 4 * 4 + 4 * chars + 2 + 7 * 8 + 3 * 8;
  return S_OK;
}

namespace {

HRESULT WriteText(IStream* stream, const BString& text) {
  UINT length = text.Length();
  int count = static_cast<int>(length);
  HRESULT hr = ObStreamWriteValue(stream, count);
  if (SUCCEEDED(hr) && length) hr = ObStreamWrite(stream, text.Get(), length * 4, nullptr);
  return hr;
}

// A String record of at most `limit` characters, each a Unicode scalar.
HRESULT ReadText(IStream* stream, ULONG limit, BString& out) {
  unsigned int count = 0;
  HRESULT hr = ObStreamReadValue(stream, count);
  if (FAILED(hr)) return hr;
  if (count > limit) return STG_E_INVALIDHEADER;
  return vxReadStreamChars(stream, count, out);
}

}  // namespace

HRESULT UnknownCoordinateSystem::Save(IStream* stream, BOOL /*clearDirty*/) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    return SaveChecked(stream);
  });
}

HRESULT UnknownCoordinateSystem::SaveChecked(IStream* stream) {
  LONG document = ObStreamGetDocumentVersion(stream);
  short version = ObStreamGetSaveVersion(document, 3, cSupportedVersions);
  HRESULT hr = ObStreamWriteValue(stream, version);
  if (FAILED(hr)) return hr;
  // The alias travels in the fourth record, so that a round trip keeps it.
  for (const BString* text : {&m_name, &m_abbreviation, &m_alias, &m_remarks}) {
    hr = WriteText(stream, *text);
    if (FAILED(hr)) return hr;
  }
  double v[7] = {c_nan, c_nan, c_nan, c_nan, c_nan, c_nan, c_nan};
  short kind64 = 0;
  const HxCoordRefEx& pair = m_precision.Pair();
  if (Has(pair, XY)) {
    if (Has(pair, M)) HxCoordRefGetM(pair.reference, &v[5], &v[6]);
    if (Has(pair, Z)) HxCoordRefGetZ(pair.reference, &v[3], &v[4]);
    HxCoordRefGetXY(pair.reference, &v[0], &v[1], &v[2]);
    kind64 = Is64(pair.reference) ? 1 : 0;
  }
  if (document <= 1) {
    // The old layout knows only 32-bit grids: a 64-bit one is written as no grid at all, all
    // seven values NaN, as a load of it leaves the object and its next save writes it.
    if (kind64)
      for (double& value : v) value = c_nan;
    return ObStreamWrite(stream, v, sizeof v, nullptr);
  }
  hr = ObStreamWriteValue(stream, kind64);
  if (SUCCEEDED(hr)) hr = ObStreamWrite(stream, v, sizeof v, nullptr);
  // A load replaces a tolerance that is not positive by its default on the grids it reads (no
  // grid without XY): that default is written in its place, so what loads saves the same bytes.
  const HxCoordRefEx loaded = Has(pair, XY) ? pair : HxCoordRefEx{};
  double tolerances[3] = {m_precision.XYTolerance(), m_precision.ZTolerance(), m_precision.MTolerance()};
  for (Dimension d : {XY, Z, M})
    if (tolerances[d] <= 0) tolerances[d] = DefaultTolerance(loaded, d);
  if (SUCCEEDED(hr)) hr = ObStreamWrite(stream, tolerances, sizeof tolerances, nullptr);
  return hr;
}

HRESULT UnknownCoordinateSystem::ReadStream(IStream* stream, StreamContent& c) {
  HRESULT hr = S_OK;
  for (BString* text : {&c.name, &c.abbreviation, &c.alias, &c.remarks}) {
    hr = ReadText(stream, c_maxStoredChars, *text);
    if (FAILED(hr)) return hr;
  }
  if (c.version >= 2) {
    hr = ObStreamReadValue(stream, c.kind64);
    if (FAILED(hr)) return hr;
  }
  if (c.version >= 1) {
    hr = ObStreamRead(stream, c.values, sizeof c.values, nullptr);
    if (FAILED(hr)) return hr;
  }
  if (c.version >= 3) {
    hr = ObStreamRead(stream, c.tolerance, sizeof c.tolerance, nullptr);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT UnknownCoordinateSystem::Load(IStream* stream) {
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    StreamContent c;
    HRESULT hr = ObStreamReadValue(stream, c.version);
    if (FAILED(hr)) return Error(hr, c_msgDamagedStream, 0, IID_IPersistStream);
    if (c.version < 0 || c.version > 3) return Error(E_FAIL, c_msgBadVersion, 0, IID_IPersistStream);
    hr = ReadStream(stream, c);
    if (FAILED(hr)) return Error(hr, c_msgDamagedStream, 0, IID_IPersistStream);

    // The new state is built on a copy and replaces the object's only when it is sound.
    PrecisionModel::State state;
    hr = m_precision.SaveTo(state);
    if (FAILED(hr)) return hr;
    HxCoordRefEx& pair = state.pair;
    const double* v = c.values;
    if (c.version >= 1) {
      if (!std::isnan(v[0])) {
        if (!pair.reference && HxCoordRefCreate(&pair.reference) != 0) return E_OUTOFMEMORY;
        // The stored kind applies: the grid's values mean nothing on the other range.
        HxCoordRefSetPrecision(pair.reference, c.kind64 ? 64 : 32);
        bool hasZ = !std::isnan(v[3]) && !std::isnan(v[4]);
        bool hasM = !std::isnan(v[5]) && !std::isnan(v[6]);
        pair.flags = static_cast<uint8_t>((pair.flags & ~0x07) | HX_PRECISION_XY | (hasZ ? HX_PRECISION_Z : 0) |
                                          (hasM ? HX_PRECISION_M : 0));
        if (HxCoordRefSetM(pair.reference, hasM ? v[5] : c_nan, hasM ? v[6] : c_nan) != 0 ||
            HxCoordRefSetZ(pair.reference, hasZ ? v[3] : c_nan, hasZ ? v[4] : c_nan) != 0 ||
            HxCoordRefSetXY(pair.reference, v[0], v[1], v[2]) != 0)
          return Error(STG_E_INVALIDHEADER, c_msgDamagedStream, 0, IID_IPersistStream);
      } else {
        HxCoordRefFree(pair.reference);
        pair.reference = nullptr;
        pair.flags &= static_cast<uint8_t>(~0x07);
      }
    }
    if (c.version <= 2) {
      // Old layouts carry no tolerances: each becomes twice its grid's resolution (NaN where
      // there is no grid).
      for (Dimension d : {XY, Z, M}) state.tolerance[d] = 2.0 / Units(pair, d);
    } else {
      for (Dimension d : {XY, Z, M}) {
        state.tolerance[d] = c.tolerance[d];
        if (state.tolerance[d] <= 0) state.tolerance[d] = DefaultTolerance(pair, d);
      }
    }

    m_precision.Swap(state);
    m_name = std::move(c.name);
    m_abbreviation = std::move(c.abbreviation);
    m_alias = std::move(c.alias);
    m_remarks = std::move(c.remarks);
    return S_OK;
  });
}

// ---- XML form ------------------------------------------------------------------------------

namespace {

HRESULT WriteDouble(IXMLSerializeData* data, const wchar_t* name, double value) {
  BString n(name);
  return data->WriteDoubleElement(n.Get(), value);
}

// Reads a double element when present: S_OK and found, S_OK and not found, or the failure.
HRESULT ReadDouble(IXMLSerializeData* data, const wchar_t* name, double& value, bool& found) {
  found = false;
  BString n(name);
  LONG index = -1;
  if (data->FindElement(n.Get(), &index) != S_OK) return S_OK;
  HRESULT hr = data->ReadDoubleElement(index, &value);
  if (FAILED(hr)) return hr;
  found = true;
  return S_OK;
}


}  // namespace

HRESULT UnknownCoordinateSystem::Serialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    BString ns;
    if (FAILED(data->GetDocumentNamespace(ns.Address())) || !ns.Get()) ns = L"";
    // A new object reports a 64-bit grid; asking does not create its reference here.
    const HxCoordRefEx& pair = m_precision.Pair();
    bool high = !pair.reference || Is64(pair.reference);
    bool ns90 = XmlNamespaceUtil::MapNamespaceToVersion(ns.Get()) == 1;
    bool case90 = ns90 && high;
    BString typeName(c_xml_type_UnknownCoordinateSystem);
    HRESULT hr = data->SetTypeName(typeName.Get());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(ns.Get());
    if (FAILED(hr)) return hr;
    if (!case90) {
      double a, b, c;
      if (SUCCEEDED(hr) && Has(pair, XY)) {
        HxCoordRefGetXY(pair.reference, &a, &b, &c);
        hr = WriteDouble(data, c_xml_element_XOrigin, a);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_YOrigin, b);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_XYScale, c);
      }
      if (SUCCEEDED(hr) && Has(pair, Z)) {
        HxCoordRefGetZ(pair.reference, &a, &c);
        hr = WriteDouble(data, c_xml_element_ZOrigin, a);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_ZScale, c);
      }
      if (SUCCEEDED(hr) && Has(pair, M)) {
        HxCoordRefGetM(pair.reference, &a, &c);
        hr = WriteDouble(data, c_xml_element_MOrigin, a);
        if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_MScale, c);
      }
    }
    if (!ns90) {
      const wchar_t* names[3] = {c_xml_element_XYTolerance, c_xml_element_ZTolerance, c_xml_element_MTolerance};
      double tolerances[3] = {m_precision.XYTolerance(), m_precision.ZTolerance(), m_precision.MTolerance()};
      for (Dimension d : {XY, Z, M}) {
        // A reader gives a grid without a tolerance its minimum, twice the resolution: that
        // is written in place of NaN, so that what reads writes the same document.
        if (std::isnan(tolerances[d]) && Has(pair, d)) tolerances[d] = 2.0 / Units(pair, d);
        if (SUCCEEDED(hr) && !std::isnan(tolerances[d])) hr = WriteDouble(data, names[d], tolerances[d]);
      }
      if (SUCCEEDED(hr)) {
        BString name(c_xml_element_HighPrecision);
        hr = data->WriteBooleanElement(name.Get(), Bool(high));
      }
    }
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT UnknownCoordinateSystem::Deserialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    double xy[3] = {c_nan, c_nan, c_nan}, z[2] = {c_nan, c_nan}, m[2] = {c_nan, c_nan};
    double tolerance[3] = {c_nan, c_nan, c_nan};
    bool found[3] = {false, false, false};
    bool takeXY = false, takeZ = false, takeM = false, tolFound[3] = {false, false, false};
    HRESULT hr = ReadDouble(data, c_xml_element_XOrigin, xy[0], found[0]);
    if (SUCCEEDED(hr) && found[0]) hr = ReadDouble(data, c_xml_element_YOrigin, xy[1], found[1]);
    if (SUCCEEDED(hr) && found[1]) hr = ReadDouble(data, c_xml_element_XYScale, xy[2], found[2]);
    takeXY = found[2];
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_ZOrigin, z[0], found[0]);
    if (SUCCEEDED(hr) && found[0]) {
      hr = ReadDouble(data, c_xml_element_ZScale, z[1], found[1]);
      takeZ = found[1];
    }
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_MOrigin, m[0], found[0]);
    if (SUCCEEDED(hr) && found[0]) {
      hr = ReadDouble(data, c_xml_element_MScale, m[1], found[1]);
      takeM = found[1];
    }
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_XYTolerance, tolerance[XY], tolFound[XY]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_ZTolerance, tolerance[Z], tolFound[Z]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_MTolerance, tolerance[M], tolFound[M]);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL high = VARIANT_FALSE;
    {
      BString name(c_xml_element_HighPrecision);
      LONG index = -1;
      if (data->FindElement(name.Get(), &index) == S_OK) {
        hr = data->ReadBooleanElement(index, &high);
        if (FAILED(hr)) return hr;
      }
    }

    // Applied as a whole: a grid the setters refuse leaves the object as it was.
    PrecisionModel::Transaction guard(m_precision);
    if (FAILED(guard.Status())) return guard.Status();
    put_IsHighPrecision(VARIANT_FALSE);
    if (high == VARIANT_TRUE) put_IsHighPrecision(VARIANT_TRUE);
    if (takeXY) hr = SetFalseOriginAndUnits(xy[0], xy[1], xy[2]);
    if (SUCCEEDED(hr) && takeZ) hr = SetZFalseOriginAndUnits(z[0], z[1]);
    if (SUCCEEDED(hr) && takeM) hr = SetMFalseOriginAndUnits(m[0], m[1]);
    if (FAILED(hr)) return hr;
    for (Dimension d : {XY, Z, M})
      if (tolFound[d]) (d == XY ? m_precision.XYTolerance() : d == Z ? m_precision.ZTolerance() : m_precision.MTolerance()) = tolerance[d];
    hr = Changed();
    if (FAILED(hr)) return hr;
    guard.Commit();
    return S_OK;
  });
}

HRESULT UnknownCoordinateSystem::get_MinNamespaceSupported(BSTR* ns) { return vxAnswerText(ns, c_xml_ns_kova_90); }

// ---- Default grids -------------------------------------------------------------------------

// Before the grids: it outlives their release at unload.
SmallestDefaultGrid g_smallestDefaultGrid;

namespace {

constexpr int c_defaultGridCount = 5;

// The library keeps these for itself: they do not count as live objects, so they never keep
// the library loaded, and they are released when it unloads.
struct DefaultGrids {
  UnknownCoordinateSystem* grids[c_defaultGridCount] = {};
  // Each grid's XY domain as made (empty when it could not be read): the squares never move.
  // And where each keeps its XY tolerance, which a client holding the grid may change.
  WKSEnvelope domains[c_defaultGridCount] = {};
  const double* tolerances[c_defaultGridCount] = {};
  // Set, under the lock, once the grid and its domain are in place; read without it.
  std::atomic<bool> made[c_defaultGridCount] = {};
  ~DefaultGrids() {
    g_smallestDefaultGrid.made.store(false);
    for (std::atomic<bool>& m : made) m.store(false);
    for (UnknownCoordinateSystem*& g : grids) {
      if (!g) continue;
      vxCountObject(static_cast<Unknown*>(g), 1);  // the destructor takes it off again
      static_cast<ISpatialReference2*>(g)->Release();
      g = nullptr;
    }
  }
};

DefaultGrids s_defaultGrids;

// The half-widths of the shared squares: 2^33, 2^37, ..., 2^49.
constexpr int c_defaultGridExponents[c_defaultGridCount] = {33, 37, 41, 45, 49};

UnknownCoordinateSystem* MakeGrid() { return new (std::nothrow) UnknownCoordinateSystem(nullptr); }

UnknownCoordinateSystem* SharedGrid(int i) {
  UnknownCoordinateSystem*& g = s_defaultGrids.grids[i];
  if (g) return g;
  g = MakeGrid();
  if (!g) return nullptr;
  vxCountObject(static_cast<Unknown*>(g), -1);
  const double half = std::ldexp(1.0, c_defaultGridExponents[i]);
  g->SetDomain(-half, half, -half, half);
  g->SetZDomain(-half, half);
  g->SetMDomain(-half, half);
  double xMin, xMax, yMin, yMax;
  s_defaultGrids.domains[i] = g->GetDomain(&xMin, &xMax, &yMin, &yMax) == S_OK ? WKSEnvelope{xMin, yMin, xMax, yMax}
                                                                                : WKS::EmptyEnvelope();
  s_defaultGrids.tolerances[i] = g->XYToleranceCell();
  s_defaultGrids.made[i].store(true, std::memory_order_release);
  if (i == 0 && !WKS::IsEmpty(s_defaultGrids.domains[0])) {
    g_smallestDefaultGrid.domain = s_defaultGrids.domains[0];
    g_smallestDefaultGrid.xyTolerance = s_defaultGrids.tolerances[0];
    g_smallestDefaultGrid.made.store(true, std::memory_order_release);
  }
  return g;
}

bool Holds(UnknownCoordinateSystem& grid, const WKSEnvelope& e) {
  double xMin, xMax, yMin, yMax;
  return grid.GetDomain(&xMin, &xMax, &yMin, &yMax) == S_OK && WKS::Contains(WKSEnvelope{xMin, yMin, xMax, yMax}, e);
}

bool Finite(const WKSEnvelope& e) {
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
}

// A grid of its own for an extent beyond every square: its XY domain set from the extent (one
// wider than the 64-bit grid can span starts at the extent's lower left), its Z and M domains
// the X range read back, or the largest square's where that range has no width in doubles;
// its tolerances are what the domain setters give a new grid. Null when it cannot be made.
ISpatialReference* GridOfItsOwn(const WKSEnvelope& extent) {
  UnknownCoordinateSystem* own = MakeGrid();
  if (!own) return nullptr;
  ISpatialReference* answer = static_cast<ISpatialReference2*>(own);  // the reference construction gave
  double x0, x1, y0, y1;
  if (FAILED(own->SetDomain(extent.XMin, extent.XMax, extent.YMin, extent.YMax)) ||
      own->GetDomain(&x0, &x1, &y0, &y1) != S_OK) {
    answer->Release();
    return nullptr;
  }
  if (FAILED(own->SetZDomain(x0, x1)) || FAILED(own->SetMDomain(x0, x1))) {
    const double half = std::ldexp(1.0, c_defaultGridExponents[c_defaultGridCount - 1]);
    own->SetZDomain(-half, half);
    own->SetMDomain(-half, half);
  }
  return answer;
}

}  // namespace

void g_SelectDefaultGrid(const WKSEnvelope& extent, ISpatialReference** grid) {
  if (!grid) return;
  *grid = nullptr;
  ObAutoLock lock(QNSection());
  for (int i = 0; i < c_defaultGridCount; ++i) {
    UnknownCoordinateSystem* g = SharedGrid(i);
    if (g && Holds(*g, extent)) {
      *grid = static_cast<ISpatialReference2*>(g);
      (*grid)->AddRef();
      return;
    }
  }
  // The shared grids are held by geometries everywhere and never move: a finite extent beyond
  // every square gets a grid of its own. Anything else (NaN, infinite bounds) has no grid to
  // fit and gets the largest square as it is.
  if (Finite(extent) && (*grid = GridOfItsOwn(extent))) return;
  if (UnknownCoordinateSystem* largest = s_defaultGrids.grids[c_defaultGridCount - 1]) {
    *grid = static_cast<ISpatialReference2*>(largest);
    (*grid)->AddRef();
  }
}

double g_DefaultGridXYTolerance(const WKSEnvelope& extent) {
  double tolerance = NumericConstants::TheNaN;
  // The squares the selection has made so far, smallest first (it makes each on its way to a
  // larger one); the first that holds the extent is the one it would choose.
  for (int i = 0; i < c_defaultGridCount && s_defaultGrids.made[i].load(std::memory_order_acquire); ++i)
    if (!WKS::IsEmpty(s_defaultGrids.domains[i]) && WKS::Contains(s_defaultGrids.domains[i], extent))
      return *s_defaultGrids.tolerances[i];
  // A square not made yet, beyond every square, or not a number: the selection itself.
  ErrorRecordScope keep;
  ComPtr<ISpatialReference> grid;
  g_SelectDefaultGrid(extent, grid.Address());
  ComPtr<ISpatialReferenceTolerance> face;
  if (grid && SUCCEEDED(face.QueryFrom(grid.Get())) && FAILED(face->get_XYTolerance(&tolerance)))
    tolerance = NumericConstants::TheNaN;
  return tolerance;
}

void g_DefineDensificationTolerances(ISpatialReference* sr, double& tolerance1, double& tolerance2) {
  tolerance1 = tolerance2 = NumericConstants::TheNaN;
  if (!sr) return;
  ComPtr<ISpatialReferenceTolerance> given;
  if (FAILED(given.QueryFrom(sr))) return;
  double current = NumericConstants::TheNaN;
  given->get_XYTolerance(&current);
  // The default is read on a private copy: the caller's reference, which geometries share,
  // never holds another tolerance, not even for a moment.
  ComPtr<IClone> source, copy;
  ComPtr<ISpatialReferenceTolerance> probe;
  if (FAILED(source.QueryFrom(sr)) || FAILED(source->Clone(copy.Address())) || !copy ||
      FAILED(probe.QueryFrom(copy.Get())))
    return;
  double fallback = NumericConstants::TheNaN;
  probe->SetDefaultXYTolerance();
  probe->get_XYTolerance(&fallback);
  if (std::isnan(current)) {
    tolerance1 = 0.5 * fallback;
    tolerance2 = fallback;
    return;
  }
  tolerance1 = 0.5 * std::min(current, fallback);
  tolerance2 = std::max(current, fallback);
}

}  // namespace KOVA
