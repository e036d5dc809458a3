#include "spatialref/Unit.h"

#include <cmath>
#include <cstring>

#include "obcore/obxml.h"
#include "xml/GeometryXmlTypes.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

const QvKindFunctions c_unitKind = VX_QV_KIND_FUNCTIONS(unit, QV_KIND_UNIT);

const SpatialReferenceComponent::Traits c_angularTraits = {
    &c_unitKind, L"AngularUnit", L"\"kova.AngularUnit\"", &CLSID_AngularUnit, &IID_IAngularUnit, {1, 1, 1, 1},
    4100,        true};
const SpatialReferenceComponent::Traits c_linearTraits = {
    &c_unitKind, L"LinearUnit", L"\"kova.LinearUnit\"", &CLSID_LinearUnit, &IID_ILinearUnit, {1, 1, 1, 1},
    4100,        true};

// Whether reading `code` back gives the unit whose extended text is `text`. The reader takes a
// code before the text, so a code is written only when it names this very unit: a unit read
// from a text whose factor or name differs from its code's, a unit defined anew, or one whose
// code names no unit at all is written by its text alone.
bool CodeReadsBackAs(LONG code, const char* text) {
  if (code == 0 || code == -1) return false;
  qv_struct_t* known = qv_factory_unit(code);
  char knownText[QV_TEXT_SIZE] = {};
  bool same = known && qv_unit_to_string_ext(known, 1, knownText) == 0 && std::strcmp(knownText, text) == 0;
  if (known) qv_unit_del(known);
  return same;
}

}  // namespace

Unit::Unit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit, const Traits& traits)
    : SpatialReferenceComponent(outer, factoryCode, unit, traits) {}

HRESULT Unit::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLSerialize, IXMLVersionSupport>(this, iid, out);
  if (hr != S_FALSE) return hr;
  return SpatialReferenceComponent::InternalQueryInterface(iid, out);
}

HRESULT Unit::UnitFactor(double* factor) { return vxAnswer(factor, qv_unit_factor(m_definition)); }

HRESULT Unit::UnitDefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* factor, REFIID editIID) {
  return vxGuard(this, editIID, [&]() -> HRESULT {
    double value = factor ? *factor : qv_unit_factor(m_definition);
    // A factor the engine refuses (not finite, not positive) leaves the unit as it was.
    return TakeDefinition(qv_unit_new(NewName(name, "Unit").text, value), alias, abbreviation, remarks, editIID);
  });
}

HRESULT Unit::UnitDefine(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* factor,
                         REFIID editIID) {
  DefineStrings<4> strings;
  HRESULT hr = ConvertStrings(strings, {name, alias, abbreviation, remarks},
                              {VX_MSG_UNIT_NAME, VX_MSG_UNIT_ALIAS, VX_MSG_UNIT_ABBREVIATION, VX_MSG_UNIT_REMARKS},
                              editIID);
  if (FAILED(hr)) return hr;
  double value = 0;
  bool hasFactor = false;
  if (FAILED(vxVariantToDouble(factor, value, hasFactor))) return Error(E_INVALIDARG, VX_MSG_UNIT_FACTOR, 0, editIID);
  return UnitDefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), hasFactor ? &value : nullptr,
                      editIID);
}

HRESULT Unit::Serialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    BString ns;
    {
      ErrorRecordScope keep;  // a data object without a document namespace writes 9.2
      if (FAILED(XmlNamespaceUtil::GetDocumentNamespace(data, ns.Address())) || !ns.Get()) ns = c_xml_ns_kova_92;
    }
    if (!ns.Get()) return E_OUTOFMEMORY;
    CLSID clsid = CLSID_NULL;
    GetClassID(&clsid);
    BString typeName(IsEqualGUID(clsid, CLSID_LinearUnit) ? c_xml_type_LinearUnit : c_xml_type_AngularUnit);
    HRESULT hr = data->SetTypeName(typeName.Get());
    if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(ns.Get());
    if (FAILED(hr)) return hr;
    LONG code = 0;
    InfoFactoryCode(&code);
    char text[QV_TEXT_SIZE] = {};
    if (m_definition && qv_unit_to_string_ext(m_definition, 1, text) != 0) text[0] = 0;
    BString wkt;
    if (!vxUtf8ToBSTR(text, wkt.Address())) wkt = L"";
    BString wktName(c_xml_element_WKT), wkidName(c_xml_element_WKID), factorName(c_xml_element_StandardUnitsPerUnit);
    hr = data->WriteStringElement(wktName.Get(), wkt.Get());
    if (SUCCEEDED(hr) && CodeReadsBackAs(code, text)) hr = data->WriteIntegerElement(wkidName.Get(), code);
    if (FAILED(hr)) return hr;
    double factor = 0;
    UnitFactor(&factor);
    hr = data->WriteDoubleElement(factorName.Get(), factor);
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT Unit::Deserialize(IXMLSerializeData* data) {
  return vxGuardRecord(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    BString wktName(c_xml_element_WKT), wkidName(c_xml_element_WKID);
    LONG index = -1;
    BString wkt;
    bool hasWkt = data->FindElement(wktName.Get(), &index) == S_OK;
    if (hasWkt) {
      HRESULT hr = data->ReadStringElement(index, wkt.Address());
      if (FAILED(hr)) return hr;
    }
    LONG code = 0;
    index = -1;
    bool hasWkid = data->FindElement(wkidName.Get(), &index) == S_OK;
    if (hasWkid) {
      HRESULT hr = data->ReadIntegerElement(index, &code);
      if (FAILED(hr)) return hr;
    }
    if (!hasWkt && !hasWkid) return Error(VX_E_NO_DEFINITION, VX_MSG_XML_NO_DEFINITION, 0, IID_IXMLSerialize);
    // The new definition is built first: an unknown code or text leaves the unit as it was. A
    // code wins over the text beside it; a code that names no unit leaves the text to decide.
    qv_struct_t* definition = hasWkid ? qv_factory_unit(code) : nullptr;
    bool byCode = definition != nullptr;
    if (!definition && hasWkt) {
      // An empty text is what an undefined unit writes.
      if (!hasWkid && SysStringLen(wkt.Get()) == 0) {
        ReplaceDefinition(nullptr);
        m_factoryCode = 0;
        return S_OK;
      }
      std::string utf8;
      if (vxWideToUtf8(wkt.Get(), c_maxTextBytes, false, utf8)) definition = qv_unit_from_string(utf8.c_str());
    }
    if (definition && !IsWritable(definition)) {
      qv_unit_del(definition);
      definition = nullptr;
    }
    if (!definition) return Error(VX_E_WRONG_TYPE, VX_MSG_XML_DEFINITION_UNKNOWN, 0, IID_IXMLSerialize);
    ReplaceDefinition(definition);
    m_factoryCode = byCode ? code : -1;
    return S_OK;
  });
}

HRESULT Unit::get_MinNamespaceSupported(BSTR* ns) { return vxAnswerText(ns, c_xml_ns_kova_92); }

// ---- AngularUnit, LinearUnit -----------------------------------------------------------

AngularUnit::AngularUnit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit)
    : ComponentClass(outer, factoryCode, unit, c_angularTraits) {}

LinearUnit::LinearUnit(IUnknown* outer, LONG factoryCode, qv_struct_t* unit)
    : ComponentClass(outer, factoryCode, unit, c_linearTraits) {}

}  // namespace KOVA
