// The document reader: a parsed tree of our own, walked element by element; or, in forward mode,
// the chain of elements the cursor stands in, read from a stream as the cursor moves.
#include <algorithm>

#include "framework/Messages.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"
#include "xml/xmltext.h"

namespace KOVA {

namespace vxxml {

// Interfaces the template doesn't know go on to the base class, so the S_OK test must come first:
// a failure here is not yet the final answer.
HRESULT XMLReader::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLReader, IXMLStream, IXMLForwardStream, IXMLReaderText>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

// Parsing goes into a local root, and the members change only once it has succeeded. A failed Load
// therefore leaves the previous document, or a forward reading in progress, with its cursor where
// it was.
HRESULT XMLReader::Load(const char* bytes, size_t length) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    std::unique_ptr<XmlNode> root;
    unsigned short message = c_msgMalformed;
    std::wstring detail;
    HRESULT hr = ParseDocument(bytes, length, root, message, detail);
    if (FAILED(hr)) {
      if (hr == E_OUTOFMEMORY) return hr;
      // The message's text with the parser's detail (line and cause).
      std::wstring text = vxMessageText(message);
      if (!detail.empty()) text += L" (" + detail + L")";
      return ErrorInternal(hr, message, text.c_str(), 0, IID_IXMLStream);
    }
    // The walk goes before the stream because its read callback holds the stream as a plain
    // pointer, kept alive only by m_stream's reference.
    m_forward.reset();
    DropStream();
    m_root = std::move(root);
    m_current = m_root.get();
    return S_OK;
  });
}

void XMLReader::DropStream() {
  if (m_stream) m_stream->Release();
  m_stream = nullptr;
}

// Turns a failed walk step into an error record. The message and detail are read from m_forward,
// so it has to be called while the failed walk is still in place.
HRESULT XMLReader::ForwardFailure(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) return hr;
  const unsigned short message = m_forward->Message();
  std::wstring text = vxMessageText(message);
  if (!m_forward->Detail().empty()) text += L" (" + m_forward->Detail() + L")";
  return ErrorInternal(hr, message, text.c_str(), 0, IID_IXMLReader);
}

// Builds the new walk completely before touching any member: if its start fails, the old document,
// stream and cursor remain. The iid names the interface the error is reported under, as both
// LoadFromStream and Reset come through here.
HRESULT XMLReader::StartForward(IStream* stream, bool seekable, ULARGE_INTEGER start, REFIID iid) {
  auto walk = std::make_unique<XmlForward>();
  HRESULT hr = walk->Start([stream](char* buffer, size_t capacity, size_t* got) -> HRESULT {
    ULONG read = 0;
    // The cap keeps the cast to ULONG from cutting off a larger size_t. S_FALSE from Read becomes
    // S_OK below, so a short or empty read shows only in the count.
    HRESULT r = stream->Read(buffer, static_cast<ULONG>(std::min<size_t>(capacity, 1u << 30)), &read);
    *got = FAILED(r) ? 0 : read;
    return FAILED(r) ? r : S_OK;
  });
  if (FAILED(hr)) {
    if (hr == E_OUTOFMEMORY) return hr;
    std::wstring text = vxMessageText(walk->Message());
    if (!walk->Detail().empty()) text += L" (" + walk->Detail() + L")";
    return ErrorInternal(hr, walk->Message(), text.c_str(), 0, iid);
  }
  stream->AddRef();  // before the old one goes: it may be the same
  DropStream();
  m_stream = stream;
  m_seekable = seekable;
  m_streamStart = start;
  m_root.reset();
  m_forward = std::move(walk);
  m_current = m_forward->Top();
  return S_OK;
}

// The stream's present position counts as the document's start, not offset 0: with a stream handed
// over at offset 100, Reset seeks back to 100. A stream that can't tell its position is still
// read, but only once.
HRESULT XMLReader::LoadFromStream(IStream* stream) {
  return vxGuard(this, IID_IXMLForwardStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    LARGE_INTEGER none{};
    ULARGE_INTEGER start{};
    const bool seekable = SUCCEEDED(stream->Seek(none, STREAM_SEEK_CUR, &start));
    return StartForward(stream, seekable, start, IID_IXMLForwardStream);
  });
}

HRESULT XMLReader::LoadFromString(BSTR document) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    // Encoded from the caller's string itself: a document of many MiB is not copied first.
    const size_t length = document ? SysStringLen(document) : 0;
    // UTF-8 never takes fewer bytes than UTF-16 has units (a surrogate pair, two units, takes four
    // bytes), so a string with too many units is surely too long and is refused before any
    // encoding.
    if (length > c_maxDocumentBytes) return Fail(E_INVALIDARG, c_msgLimit, IID_IXMLStream);
    std::string utf8;
    if (length && !AppendUtf8(document, length, utf8)) return Fail(E_INVALIDARG, c_msgBadText, IID_IXMLStream);
    return Load(utf8.data(), utf8.size());
  });
}

HRESULT XMLReader::LoadFromBytes(SAFEARRAY* utf8) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    // Parsed where the array holds them: a document of many MiB is not copied first.
    const BYTE* bytes = nullptr;
    size_t count = 0;
    HRESULT hr = AccessSafeArrayBytes(utf8, &bytes, &count);
    // A null array is reported as a bare E_POINTER, like other missing arguments, while other
    // access failures get a message.
    if (hr == E_POINTER) return hr;
    if (FAILED(hr)) return Fail(hr, c_msgLimit, IID_IXMLStream);
    hr = Load(reinterpret_cast<const char*>(bytes), count);
    // Load has its own guard and comes back with a result code, so the array is unlocked after a
    // failed parse too. The bytes must stay locked until Load has returned.
    SafeArrayUnaccessData(utf8);
    return hr;
  });
}

// The reader only takes documents in; the saving half of IXMLStream is answered with E_NOTIMPL.
HRESULT XMLReader::SaveToString(BSTR*) { return E_NOTIMPL; }
HRESULT XMLReader::SaveToBytes(SAFEARRAY**) { return E_NOTIMPL; }

// With a loaded document this only moves the cursor back to the root. A forward reading has to
// seek the stream and parse again from the recorded start.
HRESULT XMLReader::Reset() {
  if (m_forward) {
    return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
      // A forward reading starts again only where the stream can be taken back to its start.
      if (!m_seekable) return Fail(E_FAIL, c_msgNotSeekable);
      LARGE_INTEGER start{};
      start.QuadPart = static_cast<LONGLONG>(m_streamStart.QuadPart);
      if (HRESULT hr = m_stream->Seek(start, STREAM_SEEK_SET, nullptr); FAILED(hr)) return Fail(hr, c_msgNotSeekable);
      IStream* stream = m_stream;
      // StartForward releases m_stream, which is this same stream. The extra reference keeps it
      // alive for the whole call and is given back below on success and failure alike.
      stream->AddRef();
      HRESULT hr = StartForward(stream, true, m_streamStart, IID_IXMLReader);
      if (FAILED(hr)) {
        // The old walk's place in the stream is gone with the seek.
        m_forward.reset();
        // With no walk, no tree and no current element left, later calls report that there is no
        // document instead of reading from a wrong position.
        DropStream();
        m_current = nullptr;
      }
      stream->Release();
      return hr;
    });
  }
  if (!m_root) return Fail(E_FAIL, c_msgNoDocument);
  m_current = m_root.get();
  return S_OK;
}

// Hands out a borrowed pointer to the current element, valid until the cursor's element is dropped
// by a move or a new load. Having no document is reported here once for all the accessors.
HRESULT XMLReader::Current(XmlNode** node) {
  if (!m_current) return Fail(E_FAIL, c_msgNoDocument);
  *node = m_current;
  return S_OK;
}

// Checks the out pointer, then declares node as the current element. It returns from whatever
// function or lambda it stands in, so that one must return HRESULT and can use it once per scope.
#define VX_READER_CURRENT(out)             \
  if (!(out)) return E_POINTER;            \
  XmlNode* node = nullptr;                 \
  if (HRESULT hr_ = Current(&node); FAILED(hr_)) return hr_;

HRESULT XMLReader::GetNamespaceURI(BSTR* ns) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(ns)
    return MakeBstr(node->ns, ns);
  });
}

HRESULT XMLReader::GetLocalName(BSTR* name) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(name)
    return MakeBstr(node->localName, name);
  });
}

// Joins prefix and name as written in the document: prefix "a" and name "b" give "a:b", and
// without a prefix there is no colon.
HRESULT XMLReader::GetQualifiedName(BSTR* name) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(name)
    return MakeBstr(node->prefix.empty() ? node->localName.str() : node->prefix.str() + L":" + node->localName.str(),
                    name);
  });
}

HRESULT XMLReader::GetPrefix(BSTR* prefix) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(prefix)
    return MakeBstr(node->prefix, prefix);
  });
}

// In a forward reading the children may not have been read yet, so the walk is asked and may fail
// on the way. An element whose content is kept is answered from its node, like one of a loaded
// tree.
HRESULT XMLReader::HasChildren(VARIANT_BOOL* value) {
  VX_READER_CURRENT(value)
  if (AtFrame() && !m_forward->TopKept()) {
    return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
      bool children = false;
      if (HRESULT hr = m_forward->HasChildren(children); FAILED(hr)) return ForwardFailure(hr);
      *value = children ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    });
  }
  *value = node->children.empty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT XMLReader::GetAttributes(IXMLAttributes** attributes) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(attributes)
    *attributes = nullptr;
    ComPtr<XMLAttributes> list;
    // Attach takes over the reference the construction made. Until Detach hands it to the caller,
    // the list is released on every way out and the caller's pointer stays null.
    list.Attach(new (std::nothrow) XMLAttributes(nullptr));
    if (!list) return E_OUTOFMEMORY;
    for (const auto& a : node->attributes) list->entries.push_back({a.localName, a.ns, a.value});
    *attributes = list.Detach();  // the construction's reference
    return S_OK;
  });
}

HRESULT XMLReader::ReadText(BSTR* text) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(text)
    return MakeBstr(node->text, text);
  });
}

// Gives a view into the node's own text, with no BSTR made. The caller must not free it or use it
// after the element is gone; the length, not a terminator, marks its end.
HRESULT XMLReader::ReadTextView(const wchar_t** text, size_t* length) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    // The macro on the next line checks only the text pointer, so the length is checked here.
    if (!length) return E_POINTER;
    VX_READER_CURRENT(text)
    *text = node->text.data();
    *length = node->text.size();
    return S_OK;
  });
}

HRESULT XMLReader::GetDepth(LONG* depth) {
  VX_READER_CURRENT(depth)
  LONG d = 0;
  // Counts the parents up to the top: the root has depth 0, its child 1, a grandchild 2.
  for (XmlNode* n = node->parent; n; n = n->parent) ++d;
  *depth = d;
  return S_OK;
}

// The root has no parent and counts as last. Among three children, index 2 is last because 2 + 1
// >= 3; adding on the left avoids subtracting from an unsigned size.
HRESULT XMLReader::IsLastChild(VARIANT_BOOL* value) {
  VX_READER_CURRENT(value)
  if (AtFrame()) {
    return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
      bool last = true;
      if (HRESULT hr = m_forward->IsLast(last); FAILED(hr)) return ForwardFailure(hr);
      *value = last ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    });
  }
  *value = !node->parent || node->indexInParent + 1 >= node->parent->children.size() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// One move of the forward walk: S_OK makes its new top current; S_FALSE (nowhere to go) is E_FAIL.
#define VX_FORWARD_MOVE(call)                                                   \
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {                       \
    HRESULT hr = m_forward->call();                                             \
    m_current = m_forward->Top(); /* also after a failure: the old top may be gone */ \
    if (hr == E_FAIL && m_forward->Message() == ::vxxml::c_msgPassed)           \
      return Fail(E_FAIL, ::vxxml::c_msgPassed);                                \
    if (FAILED(hr)) return ForwardFailure(hr);                                  \
    return hr == S_OK ? S_OK : E_FAIL;                                          \
  });

// At the last sibling the result is a bare E_FAIL and the cursor stays. Callers who must tell the
// end from a real failure ask IsLastChild first, as CopyFrom does.
HRESULT XMLReader::NextSibling() {
  XmlNode* node = nullptr;
  if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
  // The macro contains a return and its own semicolon: when the branch is taken, nothing below
  // runs, and the node fetched above is not used again.
  if (AtFrame()) VX_FORWARD_MOVE(Next)
  if (!node->parent || node->indexInParent + 1 >= node->parent->children.size()) return E_FAIL;
  m_current = node->parent->children[node->indexInParent + 1].get();
  return S_OK;
}

HRESULT XMLReader::OpenElement() {
  XmlNode* node = nullptr;
  if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
  // An element whose content is kept is entered through its node's children below, even in a
  // forward reading; only otherwise does the walk have to read on.
  if (AtFrame() && !m_forward->TopKept()) VX_FORWARD_MOVE(Open)
  if (node->children.empty()) return E_FAIL;
  m_current = node->children.front().get();
  return S_OK;
}

HRESULT XMLReader::CloseElement() {
  XmlNode* node = nullptr;
  if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
  // Elements below a kept one are left through their parent pointers, which may lead back to the
  // walk's own element.
  if (AtFrame()) VX_FORWARD_MOVE(Close)
  if (!node->parent) return E_FAIL;
  m_current = node->parent;
  return S_OK;
}

// One body for the typed readers: parse gets the text and the out pointer and returns false for
// text that is no such value, which becomes E_INVALIDARG with a message.
template <class T, class Parse>
HRESULT XMLReader::ParseCurrent(T* value, Parse parse) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    return parse(node->text, value) ? S_OK : Fail(E_INVALIDARG, c_msgBadValue);
  });
}

HRESULT XMLReader::ReadBoolean(VARIANT_BOOL* value) { return ParseCurrent(value, ParseBoolean); }
HRESULT XMLReader::ReadByte(BYTE* value) { return ParseCurrent(value, ParseWhole<BYTE>); }
HRESULT XMLReader::ReadShort(SHORT* value) { return ParseCurrent(value, ParseWhole<SHORT>); }
HRESULT XMLReader::ReadInteger(LONG* value) { return ParseCurrent(value, ParseWhole<LONG>); }
HRESULT XMLReader::ReadFloat(FLOAT* value) { return ParseCurrent(value, ParseFloat); }
// DATE is a double counting days from 30 December 1899, and the text is parsed as that plain
// number: "2.5" is noon on 1 January 1900.
HRESULT XMLReader::ReadDate(DATE* value) { return ParseCurrent(value, ParseDouble); }
HRESULT XMLReader::ReadDouble(double* value) { return ParseCurrent(value, ParseDouble); }

HRESULT XMLReader::ReadBinary(SAFEARRAY** value) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    *value = nullptr;
    std::vector<BYTE> bytes;
    if (!Base64Decode(node->text, bytes)) return Fail(E_INVALIDARG, c_msgBadValue);
    return SafeArrayFromBytes(bytes, value);
  });
}

HRESULT XMLReader::ReadVariant(VARIANT* value) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    std::wstring typeName, typeNs;
    // Only a type from the XML Schema namespace steers the conversion. Without a type attribute,
    // or with a type from another namespace, the text is returned as a string.
    if (!node->TypeAttribute(typeName, typeNs) || typeNs != c_xml_ns_xsd) typeName = L"string";
    HRESULT hr = VariantFromText(node->text, typeName, value);
    return hr == E_INVALIDARG ? Fail(hr, c_msgBadValue) : hr;
  });
}

HRESULT XMLReader::LookupNamespace(BSTR prefix, BSTR* ns) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(ns)
    *ns = nullptr;
    std::wstring uri;
    // A prefix bound to an empty URI counts as not bound, and both cases give E_FAIL with a null
    // result.
    if (!node->LookupNamespace(BstrText(prefix), uri) || uri.empty()) return E_FAIL;
    return MakeBstr(uri, ns);
  });
}

HRESULT XMLReader::GetAttribute(BSTR name, BSTR ns, BSTR* value) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    *value = nullptr;
    const XmlAttribute* a = node->FindAttribute(BstrText(name), BstrText(ns));
    // An absent attribute is S_FALSE with a null string, which SUCCEEDED accepts. Callers must
    // compare with S_OK, or look at the string, to tell it from a present one.
    if (!a) return S_FALSE;
    return MakeBstr(a->value, value);
  });
}

HRESULT XMLReader::GetTypeAttribute(BSTR* typeName, BSTR* typeNamespace) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    if (!typeName || !typeNamespace) return E_POINTER;
    *typeName = *typeNamespace = nullptr;
    XmlNode* node = nullptr;
    if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
    std::wstring name, ns;
    // The returned bool is not looked at: an element without a type attribute is no error for this
    // method.
    node->TypeAttribute(name, ns);
    HRESULT hr = MakeBstr(name, typeName);
    if (SUCCEEDED(hr) && FAILED(hr = MakeBstr(ns, typeNamespace))) {
      // The two strings come as a pair: if the second can't be made the first is freed, so a
      // failing call leaves the caller nothing to release.
      SysFreeString(*typeName);
      *typeName = nullptr;
    }
    return hr;
  });
}

}  // namespace vxxml

}  // namespace KOVA
