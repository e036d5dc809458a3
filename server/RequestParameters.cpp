/*
 * Turns named request parameters into typed values and fills the response's parameter list. Open
 * must succeed before a reader is called, because the readers work through the list it fetches.
 * Each reader lets Find settle whether the parameter is there, then reads by the index Find
 * returned; ReadObject also checks the recorded type first. On the response side Begin fetches the
 * list that Add writes to, so Begin comes first.
 */
#include "server/RequestParameters.h"

#include <cwchar>
#include <string>

#include "framework/Messages.h"
#include "server/framework/ServerMessages.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

namespace server {

HRESULT RequestParameters::Open() { return m_request->get_Parameters(m_data.Address()); }

HRESULT RequestParameters::Find(BSTR name, bool required, LONG* index) {
  *index = -1;
  HRESULT hr = m_data->FindElement(name, index);
  if (FAILED(hr)) return hr;
  // Both tests are needed: a lookup that succeeds with another code, or leaves the index at its
  // preset -1, counts as absent.
  if (hr == S_OK && *index >= 0) return S_OK;
  return required ? m_server->ErrorMissingParameter(name) : S_FALSE;
}

HRESULT RequestParameters::Text(BSTR name, bool required, BString& value) {
  LONG index;
  HRESULT hr = Find(name, required, &index);
  // S_FALSE is a success code, so a FAILED test here would let an absent optional parameter
  // through and read at index -1.
  if (hr != S_OK) return hr;
  return m_data->ReadStringElement(index, value.Address());
}

HRESULT RequestParameters::Boolean(BSTR name, bool required, VARIANT_BOOL* value) {
  LONG index;
  HRESULT hr = Find(name, required, &index);
  if (hr != S_OK) return hr;
  return m_data->ReadBooleanElement(index, value);
}

HRESULT RequestParameters::Integer(BSTR name, bool required, LONG* value) {
  LONG index;
  HRESULT hr = Find(name, required, &index);
  if (hr != S_OK) return hr;
  return m_data->ReadIntegerElement(index, value);
}

HRESULT RequestParameters::Double(BSTR name, bool required, double* value) {
  LONG index;
  HRESULT hr = Find(name, required, &index);
  if (hr != S_OK) return hr;
  return m_data->ReadDoubleElement(index, value);
}

HRESULT RequestParameters::ReadObject(BSTR name, bool required, std::initializer_list<const wchar_t*> types,
                                      ComPtr<IUnknown>& object) {
  LONG index;
  HRESULT hr = Find(name, required, &index);
  if (hr != S_OK) return hr;
  // The recorded type decides which class the reader creates: only the types this parameter
  // takes may be created at all. No recorded type reads as the parameter's first type.
  BString typeName, typeNs;
  if (FAILED(hr = m_data->GetElementType(index, typeName.Address(), typeNs.Address()))) return hr;
  const wchar_t* recorded = typeName.Get() ? typeName.Get() : L"";
  // An element with no recorded type passes at once and skips the namespace test below, having no
  // type name to qualify.
  bool allowed = *recorded == 0;
  for (const wchar_t* type : types) allowed = allowed || std::wcscmp(type, recorded) == 0;
  // A matching local name is not enough: the same name in a foreign namespace is refused, and a
  // null namespace is tested as empty text.
  if (allowed && *recorded != 0) allowed = VxXmlIsLibraryNamespace(typeNs.Get() ? typeNs.Get() : L"");
  if (!allowed) {
    std::wstring text = vxMessageText(c_msgWrongParameterType);
    text += L": ";
    text += name;
    return m_server->Error(E_INVALIDARG, text.c_str(), 0, IID_IRequestHandler);
  }
  // Dereferencing begin() needs a non-empty list, and the order of the list matters: moving
  // another type to the front changes what an untyped element is read as.
  BString declared(*types.begin());
  return m_data->ReadObjectElement(index, c_bstr_xml_ns_kova, declared.Get(), object.Address());
}

HRESULT ResponseWriter::Begin(BSTR name, bool geometries, VARIANT_BOOL xmlBinary) {
  HRESULT hr = m_response->put_Name(name);
  if (FAILED(hr) || FAILED(hr = m_response->get_Parameters(m_data.Address()))) return hr;
  // The geometries' writers read the flag: FALSE asks for their element-by-element forms.
  return geometries ? m_data->SetSerializeFlag(c_bstr_xml_serialize_XMLBinary, xmlBinary) : S_OK;
}

HRESULT ResponseWriter::Add(BSTR name, IUnknown* object) { return m_data->WriteObjectElement(name, object); }

}  // namespace server

}  // namespace KOVA
