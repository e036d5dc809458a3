// Attribute and namespace lists, the type mapper, property sets and flag sets.
#include "xml/xmlobjects.h"

#include "xml/xml.h"
#include "xml/xmlkeyed.h"
#include "xml/xmltext.h"

namespace KOVA {

namespace vxxml {

namespace {

// Copies an index's entry out; E_INVALIDARG for an index outside 0..count-1.
template <class V>
bool InRange(const V& entries, LONG index) {
  // The sign is tested first, so the cast only ever sees a non-negative index. With three entries,
  // 0 to 2 pass while -1 and 3 fail, and an empty list refuses every index.
  return index >= 0 && static_cast<size_t>(index) < entries.size();
}

// Saturates at the largest 32-bit signed value, because a bigger size cast straight to LONG could
// come out negative.
LONG CountOf(size_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(n); }

// Shared by the GetCount methods of the four list classes. A null pointer gives E_POINTER without
// an error record, and nothing here allocates, so those methods run without vxGuard.
HRESULT CountTo(LONG* count, size_t n) {
  if (!count) return E_POINTER;
  *count = CountOf(n);
  return S_OK;
}

// The key at `index` as a new BSTR; an index outside the list is recorded for `iid`.
template <class Pairs>
HRESULT KeyAt(UnknownErrorBase& object, REFIID iid, const Pairs& entries, LONG index, BSTR* key) {
  if (!key) return E_POINTER;
  *key = nullptr;
  // The error is recorded on the object passed in, since this helper is a free function serving
  // both PropertySet and XMLFlags. The key is already null by then, so a caller that ignores the
  // result holds no stray pointer.
  if (!InRange(entries, index)) return object.Error(E_INVALIDARG, c_msgBadIndex, 0, iid);
  return MakeBstr(entries[static_cast<size_t>(index)].first, key);
}

}  // namespace

// ---- XMLAttributes ---------------------------------------------------------------------

HRESULT XMLAttributes::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLAttributes>(this, iid, out);
  // Only an iid that the class's own interface list does not answer reaches the base class, whose
  // result is then final. The other classes below use the same order.
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

// Adds an attribute, or replaces the value of the one with the same name and namespace. All checks
// come before the list is touched, so a refused call leaves it as it was.
HRESULT XMLAttributes::AddAttribute(BSTR name, BSTR ns, BSTR value) {
  return vxGuard(this, IID_IXMLAttributes, [&]() -> HRESULT {
    std::wstring n = BstrText(name), u = BstrText(ns), v = BstrText(value);
    if (!IsNCName(n)) return Error(E_INVALIDARG, c_msgBadName, 0, IID_IXMLAttributes);
    if (!IsXmlText(v.data(), v.size()) || !IsXmlText(u.data(), u.size()))
      return Error(E_INVALIDARG, c_msgBadText, 0, IID_IXMLAttributes);
    // Identity is the pair of name and namespace, compared exactly. Adding (a, u, 1) and then (a,
    // u, 2) leaves one entry with value 2 at its old index, while (a, v, 3) appends a second
    // entry.
    for (auto& e : entries)
      if (e.name == n && e.ns == u) {
        e.value = std::move(v);
        return S_OK;
      }
    entries.push_back({std::move(n), std::move(u), std::move(v)});
    return S_OK;
  });
}

HRESULT XMLAttributes::GetCount(LONG* count) { return CountTo(count, entries.size()); }

// Returns the three strings of one entry as new BSTRs that the caller frees, or none of them: a
// failure part-way hands back nulls.
HRESULT XMLAttributes::GetAttribute(LONG index, BSTR* name, BSTR* ns, BSTR* value) {
  return vxGuard(this, IID_IXMLAttributes, [&]() -> HRESULT {
    if (!name || !ns || !value) return E_POINTER;
    *name = *ns = *value = nullptr;
    if (!InRange(entries, index)) return Error(E_INVALIDARG, c_msgBadIndex, 0, IID_IXMLAttributes);
    const Entry& e = entries[static_cast<size_t>(index)];
    HRESULT hr;
    // The strings are made in order and the first failure stops the chain. Value comes last, so
    // when the cleanup runs only name and ns can hold a finished string, and SysFreeString accepts
    // the null of one not yet made.
    if (FAILED(hr = MakeBstr(e.name, name)) || FAILED(hr = MakeBstr(e.ns, ns)) ||
        FAILED(hr = MakeBstr(e.value, value))) {
      SysFreeString(*name);
      SysFreeString(*ns);
      *name = *ns = nullptr;
      return hr;
    }
    return S_OK;
  });
}

// A missing attribute is not an error: the index is set to -1 and the result is S_FALSE, which
// SUCCEEDED also accepts, so callers must compare with S_OK or look at the index.
HRESULT XMLAttributes::FindAttribute(BSTR name, BSTR ns, LONG* index) {
  return vxGuard(this, IID_IXMLAttributes, [&]() -> HRESULT {
    if (!index) return E_POINTER;
    *index = -1;
    std::wstring n = BstrText(name), u = BstrText(ns);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == n && entries[i].ns == u) {
        *index = static_cast<LONG>(i);
        return S_OK;
      }
    return S_FALSE;
  });
}

HRESULT XMLAttributes::Clear() {
  entries.clear();
  return S_OK;
}

// ---- XMLNamespaces ---------------------------------------------------------------------

HRESULT XMLNamespaces::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLNamespaces>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

// Binds a prefix to a URI. The prefix and URI are judged together by IsDeclarable before the URI's
// characters are checked, and a refusal changes nothing.
HRESULT XMLNamespaces::AddNamespace(BSTR prefix, BSTR ns) {
  return vxGuard(this, IID_IXMLNamespaces, [&]() -> HRESULT {
    std::wstring p = BstrText(prefix), u = BstrText(ns);
    if (!IsDeclarable(p, u)) return Error(E_INVALIDARG, c_msgBadName, 0, IID_IXMLNamespaces);
    if (!IsXmlText(u.data(), u.size())) return Error(E_INVALIDARG, c_msgBadText, 0, IID_IXMLNamespaces);
    // A prefix has at most one entry, so declaring it again overwrites its URI and keeps its
    // position in the list.
    SlotFor(entries, std::move(p)) = std::move(u);
    return S_OK;
  });
}

HRESULT XMLNamespaces::GetCount(LONG* count) { return CountTo(count, entries.size()); }

HRESULT XMLNamespaces::GetNamespace(LONG index, BSTR* prefix, BSTR* ns) {
  return vxGuard(this, IID_IXMLNamespaces, [&]() -> HRESULT {
    if (!prefix || !ns) return E_POINTER;
    *prefix = *ns = nullptr;
    if (!InRange(entries, index)) return Error(E_INVALIDARG, c_msgBadIndex, 0, IID_IXMLNamespaces);
    const auto& e = entries[static_cast<size_t>(index)];
    HRESULT hr = MakeBstr(e.first, prefix);
    // The second string is tried only if the first succeeded. If it fails, the prefix already made
    // is freed, so the caller gets both or neither.
    if (SUCCEEDED(hr) && FAILED(hr = MakeBstr(e.second, ns))) {
      SysFreeString(*prefix);
      *prefix = nullptr;
    }
    return hr;
  });
}

// Searches by URI, which need not be unique. If prefixes a and b were added in that order for the
// same URI, the answer is a. An unknown URI gives E_FAIL with no error record.
HRESULT XMLNamespaces::LookupPrefix(BSTR ns, BSTR* prefix) {
  return vxGuard(this, IID_IXMLNamespaces, [&]() -> HRESULT {
    if (!prefix) return E_POINTER;
    *prefix = nullptr;
    std::wstring u = BstrText(ns);
    for (const auto& e : entries)
      if (e.second == u) return MakeBstr(e.first, prefix);
    return E_FAIL;
  });
}

HRESULT XMLNamespaces::LookupNamespace(BSTR prefix, BSTR* ns) {
  return vxGuard(this, IID_IXMLNamespaces, [&]() -> HRESULT {
    if (!ns) return E_POINTER;
    *ns = nullptr;
    // Prefixes are unique in the list, so the first match is the only one.
    auto it = FindKey(entries, BstrText(prefix));
    return it != entries.end() ? MakeBstr(it->second, ns) : E_FAIL;
  });
}

HRESULT XMLNamespaces::Clear() {
  entries.clear();
  return S_OK;
}

// ---- XMLTypeMapper ---------------------------------------------------------------------

HRESULT XMLTypeMapper::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLTypeMapper>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT XMLTypeMapper::FromBoolean(VARIANT_BOOL value, BSTR* text) {
  // Formatting builds a string and may throw, so it happens inside the guard, as in the other
  // conversions of this class.
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!text) return E_POINTER;
    return MakeBstr(FormatBoolean(value), text);
  });
}
HRESULT XMLTypeMapper::FromInteger(LONG value, BSTR* text) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!text) return E_POINTER;
    return MakeBstr(FormatInteger(value), text);
  });
}
HRESULT XMLTypeMapper::FromFloat(FLOAT value, BSTR* text) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!text) return E_POINTER;
    return MakeBstr(FormatFloat(value), text);
  });
}
HRESULT XMLTypeMapper::FromDouble(double value, BSTR* text) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!text) return E_POINTER;
    return MakeBstr(FormatDouble(value), text);
  });
}

HRESULT XMLTypeMapper::ToBoolean(BSTR text, VARIANT_BOOL* value) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    return ParseBoolean(BstrText(text), value) ? S_OK : BadValue();
  });
}
HRESULT XMLTypeMapper::ToInteger(BSTR text, LONG* value) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    int64_t n;
    // The text is parsed into 64 bits with the 32-bit limits as bounds, so the cast below loses
    // nothing. For example, 2147483648 is one past the upper bound. The caller's value is written
    // only after a successful parse.
    if (!ParseInteger(BstrText(text), INT32_MIN, INT32_MAX, &n)) return BadValue();
    *value = static_cast<LONG>(n);
    return S_OK;
  });
}
HRESULT XMLTypeMapper::ToDouble(BSTR text, double* value) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    return ParseDouble(BstrText(text), value) ? S_OK : BadValue();
  });
}
HRESULT XMLTypeMapper::ToFloat(BSTR text, FLOAT* value) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    return ParseFloat(BstrText(text), value) ? S_OK : BadValue();
  });
}

HRESULT XMLTypeMapper::FromBinary(SAFEARRAY* value, BSTR* text) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!text) return E_POINTER;
    *text = nullptr;
    std::vector<BYTE> bytes;
    HRESULT hr = BytesFromSafeArray(value, bytes);
    // E_POINTER passes through without a record; any other failure to read the array is reported
    // as a bad value.
    if (FAILED(hr)) return hr == E_POINTER ? hr : BadValue();
    return MakeBstr(Base64Encode(bytes.data(), bytes.size()), text);
  });
}

HRESULT XMLTypeMapper::ToBinary(BSTR text, SAFEARRAY** value) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    *value = nullptr;
    std::vector<BYTE> bytes;
    // Decoding finishes before an array is created, so text that is refused leaves the caller with
    // null.
    if (!Base64Decode(BstrText(text), bytes)) return BadValue();
    return SafeArrayFromBytes(bytes, value);
  });
}

HRESULT XMLTypeMapper::FromVariant(VARIANT* value, BSTR* text) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!value || !text) return E_POINTER;
    *text = nullptr;
    // VariantToText also reports a type, which is dropped here. The caller gets the text alone and
    // must remember the type to turn it back with ToVariant.
    std::wstring t, type;
    if (FAILED(VariantToText(*value, t, type))) return BadValue();
    return MakeBstr(t, text);
  });
}

HRESULT XMLTypeMapper::ToVariant(BSTR text, VARTYPE type, VARIANT* value) {
  return vxGuard(this, IID_IXMLTypeMapper, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    // The VARTYPE asked for selects the schema type the text is read as; a null name means there
    // is none for it, and the call fails before the text is looked at.
    const wchar_t* xsd = XsdTypeReadAs(type);
    if (!xsd) return BadValue();
    HRESULT hr = VariantFromText(BstrText(text), xsd, value);
    // Only E_INVALIDARG is turned into a recorded bad value. Other results, success included, are
    // returned unchanged.
    return hr == E_INVALIDARG ? BadValue() : hr;
  });
}

// ---- PropertySet -----------------------------------------------------------------------

PropertySet::~PropertySet() { Clear(); }

HRESULT PropertySet::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IPropertySet>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

// Stores a copy of the value under the name, replacing an earlier one in its place. The copy is
// made first, so if VariantCopy fails the stored value is untouched.
HRESULT PropertySet::SetProperty(BSTR name, VARIANT* value) {
  return vxGuard(this, IID_IPropertySet, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, value);
    if (FAILED(hr)) return hr;
    try {
      VARIANT& slot = SlotFor(m_entries, BstrText(name));
      // Releases what the entry held before. A new entry is value-initialised, which is VT_EMPTY,
      // so clearing it does nothing.
      VariantClear(&slot);
      // This is a plain structure assignment that hands the copy's string, array or reference to
      // the list. The local must therefore not be cleared afterwards.
      slot = copy;
    } catch (...) {
      VariantClear(&copy);  // the copy is this call's own: it goes before the guard reports
      throw;
    }
    return S_OK;
  });
}

// The caller's VARIANT must be initialised on entry, because its old content is cleared before the
// result goes in. An unknown name leaves it empty and returns S_FALSE.
HRESULT PropertySet::GetProperty(BSTR name, VARIANT* value) {
  return vxGuard(this, IID_IPropertySet, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    auto it = FindKey(m_entries, BstrText(name));
    if (it == m_entries.end()) {
      VariantClear(value);
      return S_FALSE;
    }
    VARIANT copy;
    VariantInit(&copy);
    // Copying into a local first means that a failed copy leaves the caller's old value intact.
    HRESULT hr = VariantCopy(&copy, &it->second);
    if (FAILED(hr)) return hr;
    VariantClear(value);
    *value = copy;
    return S_OK;
  });
}

HRESULT PropertySet::GetCount(LONG* count) { return CountTo(count, m_entries.size()); }

HRESULT PropertySet::GetPropertyName(LONG index, BSTR* name) {
  return vxGuard(this, IID_IPropertySet, [&]() -> HRESULT {
    return KeyAt(*this, IID_IPropertySet, m_entries, index, name);
  });
}

HRESULT PropertySet::RemoveProperty(BSTR name) {
  return vxGuard(this, IID_IPropertySet, [&]() -> HRESULT {
    auto it = FindKey(m_entries, BstrText(name));
    if (it == m_entries.end()) return S_FALSE;
    // VARIANT has no destructor, so erasing the entry alone would leak its content. Entries behind
    // the removed one move down an index, which matters to a caller looping over GetPropertyName.
    VariantClear(&it->second);
    m_entries.erase(it);
    return S_OK;
  });
}

HRESULT PropertySet::Clear() {
  // Each value is released by hand before the list is emptied. The destructor relies on this too.
  for (auto& e : m_entries) VariantClear(&e.second);
  m_entries.clear();
  return S_OK;
}

// ---- XMLFlags --------------------------------------------------------------------------

HRESULT XMLFlags::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLFlags>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT XMLFlags::SetFlag(BSTR name, VARIANT_BOOL value) {
  return vxGuard(this, IID_IXMLFlags, [&]() -> HRESULT {
    // Any non-zero input is stored as VARIANT_TRUE, so passing 1 reads back as -1.
    SlotFor(m_entries, BstrText(name)) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT XMLFlags::GetFlag(BSTR name, VARIANT_BOOL* value) {
  return vxGuard(this, IID_IXMLFlags, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    auto it = FindKey(m_entries, BstrText(name));
    // An unset flag reads as false, and only the result tells it from a flag stored as false:
    // S_FALSE here, S_OK there.
    if (it == m_entries.end()) {
      *value = VARIANT_FALSE;
      return S_FALSE;
    }
    *value = it->second;
    return S_OK;
  });
}

HRESULT XMLFlags::GetCount(LONG* count) { return CountTo(count, m_entries.size()); }

HRESULT XMLFlags::GetFlagName(LONG index, BSTR* name) {
  return vxGuard(this, IID_IXMLFlags, [&]() -> HRESULT { return KeyAt(*this, IID_IXMLFlags, m_entries, index, name); });
}

HRESULT XMLFlags::RemoveFlag(BSTR name) {
  return vxGuard(this, IID_IXMLFlags, [&]() -> HRESULT {
    auto it = FindKey(m_entries, BstrText(name));
    if (it == m_entries.end()) return S_FALSE;
    // Flag values own nothing, so erasing the entry is enough, unlike in PropertySet. Later flags
    // move down one index.
    m_entries.erase(it);
    return S_OK;
  });
}

HRESULT XMLFlags::Clear() {
  m_entries.clear();
  return S_OK;
}

}  // namespace vxxml

}  // namespace KOVA
