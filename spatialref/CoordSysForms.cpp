// Text, PRJ, stream and XML forms of the geographic and the projected coordinate system. One
// implementation serves both classes: CoordSysForms<T> holds it, FormsClass<T> what differs.
//
// Every reader builds what it read apart from the object (definition, entry, vertical system,
// grid) and puts it in only when all of it is sound, so that a refusal leaves the object as it
// was. A definition is taken only when the engine can write every text form of it again, so
// that what was read can be saved and read back.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "obcore/obstream.h"
#include "obcore/obxml.h"
#include "spatialref/Answers.h"
#include "spatialref/CoordSysErrors.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "spatialref/Unit.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "vexa/platform/utf8.h"
#include "vexa/results.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

namespace {

constexpr double c_nan = NumericConstants::TheNaN;

// Sizes the text interfaces report: 1024 and 2048 wide characters.
constexpr LONG c_textFormBytes = 4 * QV_TEXT_SIZE;
constexpr LONG c_prjFormBytes = 8 * QV_TEXT_SIZE;
// Longest engine text, in bytes without terminator.
constexpr ULONG c_maxTextBytes = QV_TEXT_SIZE - 1;
// Longest descriptive text (alias, abbreviation, remarks, usage) a stream record holds, in
// characters: a bound for the reader's allocation, which the writer keeps too.
constexpr ULONG c_maxRecordChars = 65535;
// The short precision block: seven doubles.
constexpr LONG c_shortBlockBytes = 7 * 8;

// An engine text buffer, zero-filled so that a refusal reads as "".
struct TextBuffer {
  char text[QV_TEXT_SIZE] = {};
};

LONG ByteCount(size_t characters) {
  uint64_t bytes = (static_cast<uint64_t>(characters) + 1) * sizeof(wchar_t);
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(bytes);
}

bool Is64(const _HxCoordRefRecord* reference) {
  int word = 0;
  return reference && HxCoordRefGetPrecision(reference, &word) == 0 && (word & c_hxPrecision64Bit);
}

// A vertical coordinate system over `vertcs` (taken over); false when none can be made.
bool MakeVertical(qv_struct_t* vertcs, IVerticalCoordinateSystem*& out) {
  out = nullptr;
  if (!vertcs) return false;
  auto* made = new (std::nothrow) VerticalCoordinateSystem(-1, vertcs);
  if (!made) {
    qv_struct_del(vertcs);
    return false;
  }
  out = made;
  return true;
}

// A definition read from outside and not yet the object's: the horizontal part, the vertical
// coordinate system that came with it and the factory code (each owned until taken).
struct NewDefinition {
  qv_struct_t* coordSys = nullptr;
  IVerticalCoordinateSystem* vcs = nullptr;
  int32_t code = -1;
  NewDefinition() = default;
  NewDefinition(const NewDefinition&) = delete;
  NewDefinition& operator=(const NewDefinition&) = delete;
  ~NewDefinition() {
    qv_struct_del(coordSys);
    if (vcs) vcs->Release();
  }
  void TakeVertical(IVerticalCoordinateSystem*& other) {
    if (vcs) vcs->Release();
    vcs = other;
    other = nullptr;
  }
};

// Writes one after another and keeps the first failure.
struct StreamWriter {
  IStream* stream;
  HRESULT hr = S_OK;
  template <class V>
  void Value(const V& value) {
    if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, value);
  }
  template <class E>
  void Array(const E* values, ULONG bytes) {
    if (SUCCEEDED(hr) && bytes) hr = ObStreamWrite(stream, values, bytes, nullptr);
  }
};

// A text record: byte count, then the 4-byte characters. The count is checked before the
// characters are read, and each must be a Unicode scalar.
HRESULT ReadTextRecord(IStream* stream, BString& out) {
  int bytes = 0;
  HRESULT hr = ObStreamReadValue(stream, bytes);
  if (FAILED(hr)) return hr;
  if (bytes < 0 || bytes % 4 != 0 || static_cast<ULONG>(bytes) / 4 > c_maxRecordChars) return STG_E_INVALIDHEADER;
  return vxReadStreamChars(stream, static_cast<ULONG>(bytes) / 4, out);
}

// The linear unit a stream stores for the Z coordinates, as the vertical coordinate system it
// stands for.
HRESULT ReadZUnit(IStream* stream, IVerticalCoordinateSystem*& out) {
  out = nullptr;
  auto* unit = new (std::nothrow) LinearUnit(nullptr, 0, nullptr);
  if (!unit) return E_OUTOFMEMORY;
  HRESULT hr = unit->Load(stream);
  if (SUCCEEDED(hr)) {
    qv_struct_t* definition = unit->GetDefinition();
    if (!definition || qv_unit_type(definition) == QV_UNIT_ANGULAR) {
      hr = STG_E_INVALIDHEADER;
    } else {
      auto* made = new (std::nothrow) VerticalCoordinateSystem(definition);
      if (!made) {
        hr = E_OUTOFMEMORY;
      } else {
        out = made;
        if (!VerticalCoordinateSystem::DefinitionOf(out)) {
          out->Release();
          out = nullptr;
          hr = STG_E_INVALIDHEADER;
        }
      }
    }
  }
  static_cast<ILinearUnit*>(unit)->Release();
  return hr;
}

}  // namespace

// What tells the two classes apart.
template <class T>
struct FormsClass;

template <>
struct FormsClass<GeographicCoordinateSystem> {
  static constexpr bool c_geographic = true;
  // Stream versions by document version, the highest read, and from which version on the
  // text is a pair, the precision block long and the tolerances stored.
  static constexpr short c_versions[4] = {3, 4, 7, 7};
  static constexpr short c_highest = 8;
  static constexpr short c_pairFrom = 7;
  static constexpr short c_shortBlock = 4;
  static constexpr short c_longFrom = 5;
  static constexpr short c_tolerancesFrom = 6;
  static constexpr unsigned short c_textMessage = VX_MSG_GCS_TEXT_REFUSED;
  // The stored text the engine does not take.
  static constexpr unsigned short c_storedMessage = VX_MSG_GCS_STORED_TEXT;
  // What the XML reader answers for a code or text of no geographic system (VX_E_ROTATE_UNSUPPORTED).
  static constexpr HRESULT c_xmlRefused = VX_E_ROTATE_UNSUPPORTED;
  // The geographic grid's policy looks at the definition: the grids follow it.
  static constexpr bool c_gridsAfterDefinition = true;
  static const IID& ClassIID() { return IID_IGeographicCoordinateSystem; }
  static const wchar_t* XmlType() { return c_xml_type_GeographicCoordinateSystem; }
  static int IsKind(const qv_struct_t* d) { return qv_geogcs_p(d); }
  static int ToString(const qv_struct_t* d, char* b) { return qv_geogcs_to_string(d, b); }
  static int ToStringExt(const qv_struct_t* d, int flag, char* b) { return qv_geogcs_to_string_ext(d, flag, b); }
  static qv_struct_t* FromString(const char* text) { return qv_geogcs_from_string(text); }
  static qv_struct_t* Factory(int code) { return qv_factory_geogcs(code); }
};

template <>
struct FormsClass<ProjectedCoordinateSystem> {
  static constexpr bool c_geographic = false;
  static constexpr short c_versions[4] = {2, 3, 6, 6};
  static constexpr short c_highest = 7;
  static constexpr short c_pairFrom = 6;
  static constexpr short c_shortBlock = 3;
  static constexpr short c_longFrom = 4;
  static constexpr short c_tolerancesFrom = 5;
  static constexpr unsigned short c_textMessage = VX_MSG_PCS_TEXT_REFUSED;
  static constexpr unsigned short c_storedMessage = VX_MSG_STORED_COMPONENT_DAMAGED;
  // VX_E_TRANSFORM_UNSUPPORTED.
  static constexpr HRESULT c_xmlRefused = VX_E_TRANSFORM_UNSUPPORTED;
  static constexpr bool c_gridsAfterDefinition = false;
  static const IID& ClassIID() { return IID_IProjectedCoordinateSystem; }
  static const wchar_t* XmlType() { return c_xml_type_ProjectedCoordinateSystem; }
  static int IsKind(const qv_struct_t* d) { return qv_projcs_p(d); }
  static int ToString(const qv_struct_t* d, char* b) { return qv_projcs_to_string(d, b); }
  static int ToStringExt(const qv_struct_t* d, int flag, char* b) { return qv_projcs_to_string_ext(d, flag, b); }
  static qv_struct_t* FromString(const char* text) { return qv_projcs_from_string(text); }
  static qv_struct_t* Factory(int code) { return qv_factory_projcs(code); }
};

template <class T>
struct CoordSysForms {
  using C = FormsClass<T>;

  // ---- definitions and their texts ---------------------------------------------------

  static const qv_struct_t* Definition(T& o) { return o.m_entry ? o.m_entry->coordSys : nullptr; }

  // The text of a definition with an optional vertical part: flag -1 the plain writer, 0 or 1
  // the extended writer with that flag. 0, or -1 when the engine refuses.
  static int WriteDefinition(const qv_struct_t* definition, const qv_struct_t* vertical, int flag, char* buffer) {
    buffer[0] = 0;
    if (!vertical) return flag < 0 ? C::ToString(definition, buffer) : C::ToStringExt(definition, flag, buffer);
    qv_struct_t* pair = qv_hvcoordsys_new(qv_coordsys_clone(definition), qv_vertcs_clone(vertical));
    if (!pair) return -1;
    int rc = flag < 0 ? qv_hvcoordsys_to_string(pair, buffer) : qv_hvcoordsys_to_string_ext(pair, flag, buffer);
    qv_hvcoordsys_del(pair);
    if (rc != 0) buffer[0] = 0;
    return rc;
  }

  // The object's text; an undefined object writes the empty text.
  static int DefinitionText(T& o, bool withVertical, int flag, char* buffer) {
    buffer[0] = 0;
    const qv_struct_t* definition = Definition(o);
    if (!definition) return 0;
    const qv_struct_t* vertical = withVertical && o.m_vcs ? VerticalCoordinateSystem::DefinitionOf(o.m_vcs) : nullptr;
    return WriteDefinition(definition, vertical, flag, buffer);
  }

  // Whether every form the object writes can be written of this definition.
  static bool IsWritable(const qv_struct_t* definition, IVerticalCoordinateSystem* vcs) {
    if (!definition) return true;
    const qv_struct_t* vertical = vcs ? VerticalCoordinateSystem::DefinitionOf(vcs) : nullptr;
    TextBuffer buffer;
    if (WriteDefinition(definition, nullptr, -1, buffer.text) != 0) return false;
    if (WriteDefinition(definition, nullptr, 1, buffer.text) != 0) return false;
    if (!vertical) return true;
    return WriteDefinition(definition, vertical, -1, buffer.text) == 0 &&
           WriteDefinition(definition, vertical, 1, buffer.text) == 0;
  }

  // Engine text through the pair reader: the horizontal part when it is of the class's kind,
  // and, when asked, the vertical part.
  static bool ReadPair(const char* text, bool takeVertical, NewDefinition& out) {
    return TakePair(qv_hvcoordsys_from_string(text), takeVertical, out);
  }

  static bool TakePair(qv_struct_t* pair, bool takeVertical, NewDefinition& out) {
    if (!pair) return false;
    const qv_struct_t* horizontal = qv_hvcoordsys_coordsys(pair);
    bool ok = C::IsKind(horizontal) != 0;
    if (ok) {
      qv_struct_del(out.coordSys);
      out.coordSys = qv_coordsys_clone(horizontal);
      ok = out.coordSys != nullptr;
    }
    const qv_struct_t* vertical = qv_hvcoordsys_vertcs(pair);
    if (ok && takeVertical && vertical) {
      IVerticalCoordinateSystem* vcs = nullptr;
      ok = MakeVertical(qv_vertcs_clone(vertical), vcs);
      out.TakeVertical(vcs);
    }
    qv_hvcoordsys_del(pair);
    return ok;
  }

  // Settles the factory codes still to be looked up, so that the extended text carries them.
  static void LookUpCodes(T& o) {
    LONG code = 0;
    if (o.m_vcs) o.m_vcs->get_FactoryCode(&code);
    o.get_FactoryCode(&code);
  }

  // ---- putting a new definition in ---------------------------------------------------

  // What the object held before a new definition went in, until the change is kept or undone.
  struct Previous {
    QV_COORDSYS_EX* entry = nullptr;
    IVerticalCoordinateSystem* vcs = nullptr;
    bool swapped = false;
  };

  // Gives the object a new private entry over d's definition (texts when given, else empty)
  // and d's vertical coordinate system; the old ones wait in `previous`. False when out of
  // memory, with nothing changed.
  static bool Swap(T& o, NewDefinition& d, const BString* texts, Previous& previous) {
    QV_COORDSYS_EX* entry = g_NewCoordSysEntry(d.coordSys, d.code);
    d.coordSys = nullptr;  // the entry has it (or freed it)
    if (!entry) return false;
    if (texts) {
      BSTR* fields[4] = {&entry->alias, &entry->abbreviation, &entry->remarks, &entry->usage};
      for (int i = 0; i < 4; ++i) {
        if (!g_SetEntryText(*fields[i], texts[i].Get())) {
          g_FreeCoordSysEntry(entry);
          return false;
        }
      }
    }
    previous.entry = o.m_entry;
    previous.vcs = o.m_vcs;
    previous.swapped = true;
    o.m_entry = entry;
    o.m_vcs = d.vcs;
    d.vcs = nullptr;
    return true;
  }

  // Keeps the change: the old entry goes back to the cache, the old vertical system is released.
  static void Keep(Previous& previous) {
    if (!previous.swapped) return;
    g_ReleaseCoordSys(previous.entry);
    if (previous.vcs) previous.vcs->Release();
    previous = Previous{};
  }

  // Undoes it: the new entry, never shared, is freed.
  static void Undo(T& o, Previous& previous) {
    if (!previous.swapped) return;
    g_FreeCoordSysEntry(o.m_entry);
    if (o.m_vcs) o.m_vcs->Release();
    o.m_entry = previous.entry;
    o.m_vcs = previous.vcs;
    previous = Previous{};
  }

  // The values derived from the definition go with it; the geographic window is set anew.
  static void DropWindow(T& o) {
    if constexpr (C::c_geographic) {
      o.m_halfTurn = c_nan;
      o.m_smallAngle = c_nan;
      o.m_leftLongitude = c_nan;
      o.m_rightLongitude = c_nan;
      o.m_horizonOrigin = WKSPoint{c_nan, c_nan};
    }
  }

  // ---- text and PRJ forms ------------------------------------------------------------

  static HRESULT Import(T& o, const wchar_t* text, LONG* bytesRead, bool prj) {
    const IID& iid = prj ? IID_IPRJSpatialReference : IID_IKOVASpatialReference;
    return vxGuard(&o, iid, [&]() -> HRESULT {
      if (!bytesRead) return E_POINTER;
      size_t characters = text ? std::wcslen(text) : 0;
      // A text is taken whole or not at all: an over-long one is refused, not cut.
      std::string utf8;
      NewDefinition d;
      bool ok = vxWideToUtf8(text, c_maxTextBytes, false, utf8);
      if (ok && prj) {
        int status = QV_PRJ_UNREADABLE;
        qv_struct_t* pair = qv_hvcoordsys_from_prjstring(utf8.c_str(), &status);
        if (status != QV_PRJ_OK) {
          qv_hvcoordsys_del(pair);
          pair = nullptr;
        }
        ok = TakePair(pair, true, d);
      } else if (ok) {
        ok = ReadPair(utf8.c_str(), true, d);
      }
      if (ok) ok = IsWritable(d.coordSys, d.vcs);
      if (!ok) return o.Error(E_INVALIDARG, C::c_textMessage, 0, iid);
      Previous previous;
      if (!Swap(o, d, nullptr, previous)) return E_OUTOFMEMORY;
      Keep(previous);
      // The grids belonged to the old definition; tolerances and UsePrecision stay.
      HxCoordRefEx none;
      PutGrid(o, none);
      DropWindow(o);
      HRESULT hr = o.Changed();
      if (FAILED(hr)) return hr;
      *bytesRead = ByteCount(characters);
      return S_OK;
    });
  }

  // The engine text into the caller's buffer of get_KOVASpatialReferenceSize bytes.
  static HRESULT ExportToBuffer(T& o, wchar_t* buffer, LONG* bytes) {
    return vxGuardRecord(&o, IID_IKOVASpatialReference, [&]() -> HRESULT {
      if (!buffer || !bytes) return E_POINTER;
      TextBuffer text;
      std::wstring wide;
      if (DefinitionText(o, true, -1, text.text) != 0 || !vxUtf8ToWide(text.text, wide)) return E_FAIL;
      // At most 1023 bytes of UTF-8 give at most 1023 characters and the terminator.
      if (ByteCount(wide.size()) > c_textFormBytes) return E_FAIL;
      std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
      *bytes = ByteCount(wide.size());
      return S_OK;
    });
  }

  static HRESULT ExportToBSTR(T& o, bool extended, BSTR* text, LONG* bytes) {
    const IID& iid = extended ? IID_IKOVASpatialReferenceGEN2 : IID_IKOVASpatialReferenceGEN;
    return vxGuardRecord(&o, iid, [&]() -> HRESULT {
      if (!text || !bytes) return E_POINTER;
      *text = nullptr;
      if (extended) LookUpCodes(o);
      TextBuffer buffer;
      if (DefinitionText(o, true, extended ? 1 : 0, buffer.text) != 0) return E_FAIL;
      if (!vxUtf8ToBSTR(buffer.text, text)) return *text ? E_FAIL : E_OUTOFMEMORY;
      *bytes = ByteCount(SysStringLen(*text));
      return S_OK;
    });
  }

  // The PRJ text, or the refusal with its record.
  static HRESULT PrjText(T& o, REFIID iid, TextBuffer& buffer) {
    const qv_struct_t* definition = Definition(o);
    const qv_struct_t* vertical = o.m_vcs ? VerticalCoordinateSystem::DefinitionOf(o.m_vcs) : nullptr;
    int status = QV_PRJ_UNREADABLE;
    int rc = -1;
    if (vertical && definition) {
      qv_struct_t* pair = qv_hvcoordsys_new(qv_coordsys_clone(definition), qv_vertcs_clone(vertical));
      if (pair) rc = qv_hvcoordsys_to_prjstring(pair, buffer.text, &status);
      qv_hvcoordsys_del(pair);
    } else {
      rc = qv_coordsys_to_prjstring(definition, 0, buffer.text, &status);
    }
    if (rc != 0 || status != QV_PRJ_OK) return o.Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, iid);
    return S_OK;
  }

  static HRESULT ExportPrjToBuffer(T& o, wchar_t* buffer, LONG* bytes) {
    return vxGuardRecord(&o, IID_IPRJSpatialReference, [&]() -> HRESULT {
      if (!buffer || !bytes) return E_POINTER;
      TextBuffer text;
      HRESULT hr = PrjText(o, IID_IPRJSpatialReference, text);
      if (FAILED(hr)) return hr;
      std::wstring wide;
      if (!vxUtf8ToWide(text.text, wide) || ByteCount(wide.size()) > c_prjFormBytes) return E_FAIL;
      std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
      *bytes = ByteCount(wide.size());
      return S_OK;
    });
  }

  static HRESULT ExportPrjToBSTR(T& o, BSTR* text, LONG* bytes) {
    return vxGuardRecord(&o, IID_IPRJSpatialReferenceGEN, [&]() -> HRESULT {
      if (!text || !bytes) return E_POINTER;
      *text = nullptr;
      TextBuffer buffer;
      HRESULT hr = PrjText(o, IID_IPRJSpatialReferenceGEN, buffer);
      if (FAILED(hr)) return hr;
      if (!vxUtf8ToBSTR(buffer.text, text)) return *text ? E_FAIL : E_OUTOFMEMORY;
      *bytes = ByteCount(SysStringLen(*text));
      return S_OK;
    });
  }

  // ---- stream form -------------------------------------------------------------------

  // The seven values of a precision block (NaN for a grid that is not set) and whether the
  // grid is 64-bit.
  static void GridValues(T& o, double values[7], short& high) {
    for (int i = 0; i < 7; ++i) values[i] = c_nan;
    high = 0;
    const HxCoordRefEx& pair = o.m_precision.Pair();
    if (!pair.reference || !(pair.flags & HX_PRECISION_XY)) return;
    HxCoordRefGetXY(pair.reference, &values[0], &values[1], &values[2]);
    if (pair.flags & HX_PRECISION_Z) HxCoordRefGetZ(pair.reference, &values[3], &values[4]);
    if (pair.flags & HX_PRECISION_M) HxCoordRefGetM(pair.reference, &values[5], &values[6]);
    high = Is64(pair.reference) ? 1 : 0;
  }

  static void WriteShortBlock(T& o, StreamWriter& w) {
    double values[7];
    short high = 0;
    GridValues(o, values, high);
    // The short form knows only 32-bit grids: a 64-bit one is written as none at all (a NaN
    // falseX alone would say the same to a reader, but would not read back to the same bytes).
    if (high)
      for (double& v : values) v = c_nan;
    w.Array(values, c_shortBlockBytes);
  }

  static HRESULT Save(T& o, IStream* stream) {
    return vxGuardRecord(&o, IID_IPersistStream, [&]() -> HRESULT {
      if (!stream) return E_POINTER;
      kovaVemoraVersion document = ObStreamGetDocumentVersion(stream);
      short version = ObStreamGetSaveVersion(document, 4, C::c_versions);
      if (document >= 3) LookUpCodes(o);
      // Everything is prepared before the first byte goes out.
      TextBuffer text;
      int rc = document <= 1 ? DefinitionText(o, false, -1, text.text)
                             : DefinitionText(o, true, document == 2 ? -1 : 1, text.text);
      if (rc != 0) return E_FAIL;
      unsigned int length = static_cast<unsigned int>(strnlen(text.text, c_maxTextBytes));
      BSTR texts[4] = {};
      if (o.m_entry) {
        BSTR stored[4] = {o.m_entry->alias, o.m_entry->abbreviation, o.m_entry->remarks, o.m_entry->usage};
        for (int i = 0; i < 4; ++i) texts[i] = stored[i];
      }
      for (BSTR t : texts)
        if (SysStringLen(t) > c_maxRecordChars) return E_FAIL;

      StreamWriter w{stream};
      w.Value(version);
      w.Value(length);
      w.Array(text.text, length);
      for (BSTR t : texts) {
        int bytes = static_cast<int>(SysStringLen(t) * sizeof(wchar_t));
        w.Value(bytes);
        w.Array(t, static_cast<ULONG>(bytes));
      }
      w.Value(static_cast<unsigned char>(0));  // no Z unit of its own: the vertical system says
      if constexpr (C::c_geographic) {
        w.Value(o.m_leftLongitude);
        w.Value(o.m_rightLongitude);
      }
      if (document == 1) {
        WriteShortBlock(o, w);
      } else if (document >= 2) {
        double values[7];
        short high = 0;
        GridValues(o, values, high);
        w.Value(high);
        w.Array(values, sizeof values);
        double tolerances[3] = {o.m_precision.XYTolerance(), o.m_precision.ZTolerance(), o.m_precision.MTolerance()};
        w.Array(tolerances, sizeof tolerances);
      }
      return w.hr;
    });
  }

  // Everything a stream holds, read and checked before any of it is used.
  struct StreamContent {
    short version = 0;
    TextBuffer text;
    ULONG length = 0;
    BString texts[4];
    IVerticalCoordinateSystem* zVcs = nullptr;
    double window[2] = {c_nan, c_nan};
    int block = 0;  // 0 none, 1 short, 2 long
    short high = 0;
    double grid[7] = {c_nan, c_nan, c_nan, c_nan, c_nan, c_nan, c_nan};
    bool hasTolerances = false;
    double tolerance[3] = {c_nan, c_nan, c_nan};
    StreamContent() = default;
    StreamContent(const StreamContent&) = delete;
    StreamContent& operator=(const StreamContent&) = delete;
    ~StreamContent() {
      if (zVcs) zVcs->Release();
    }
  };

  static HRESULT ReadContent(IStream* stream, StreamContent& c) {
    unsigned int length = 0;
    HRESULT hr = ObStreamReadValue(stream, length);
    if (FAILED(hr)) return hr;
    if (length > c_maxTextBytes) return STG_E_INVALIDHEADER;
    if (length) {
      hr = ObStreamRead(stream, c.text.text, length, nullptr);
      if (FAILED(hr)) return hr;
    }
    c.text.text[length] = 0;
    std::wstring check;
    if (strnlen(c.text.text, length) != length || !vxUtf8ToWide(c.text.text, check)) return STG_E_INVALIDHEADER;
    c.length = length;
    short v = c.version;
    if (v >= 2) {
      for (BString& t : c.texts) {
        hr = ReadTextRecord(stream, t);
        if (FAILED(hr)) return hr;
      }
      unsigned char zUnit = 0;
      hr = ObStreamReadValue(stream, zUnit);
      if (FAILED(hr)) return hr;
      if (zUnit) {
        hr = ReadZUnit(stream, c.zVcs);
        if (FAILED(hr)) return hr;
      }
    }
    if (C::c_geographic && v >= 3) {
      hr = ObStreamRead(stream, c.window, sizeof c.window, nullptr);
      if (FAILED(hr)) return hr;
      // An unset window (NaN on the left) is derived again; a set one must be finite.
      if (!std::isnan(c.window[0]) && !(std::isfinite(c.window[0]) && std::isfinite(c.window[1])))
        return STG_E_INVALIDHEADER;
    }
    if (v == C::c_shortBlock) {
      c.block = 1;
      hr = ObStreamRead(stream, c.grid, sizeof c.grid, nullptr);
      if (FAILED(hr)) return hr;
    } else if (v >= C::c_longFrom) {
      c.block = 2;
      hr = ObStreamReadValue(stream, c.high);
      if (SUCCEEDED(hr)) hr = ObStreamRead(stream, c.grid, sizeof c.grid, nullptr);
      if (FAILED(hr)) return hr;
    }
    if (v >= C::c_tolerancesFrom) {
      c.hasTolerances = true;
      // Any double, as the tolerance setters take it: what Save wrote must read back.
      hr = ObStreamRead(stream, c.tolerance, sizeof c.tolerance, nullptr);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // A new grid record of the seven values (none when falseX is NaN); the UsePrecision bit is
  // kept from `flags`. A Z or M grid needs both of its values. False for values that make no
  // grid.
  static bool MakeGrid(const double g[7], bool high, const _HxCoordRefRecord* keepWidthOf, uint8_t flags,
                       HxCoordRefEx& out) {
    out.reference = nullptr;
    out.flags = static_cast<uint8_t>(flags & HX_USE_PRECISION);
    if (std::isnan(g[0])) return true;
    _HxCoordRefRecord* reference = nullptr;
    if (HxCoordRefCreate(&reference) != 0) throw std::bad_alloc();
    bool ok = keepWidthOf ? HxCoordRefDuplicate(keepWidthOf, reference) == 0
                          : HxCoordRefSetPrecision(reference, high ? 64 : 32) == 0;
    bool hasZ = !std::isnan(g[3]) && !std::isnan(g[4]);
    bool hasM = !std::isnan(g[5]) && !std::isnan(g[6]);
    ok = ok && HxCoordRefSetM(reference, hasM ? g[5] : c_nan, hasM ? g[6] : c_nan) == 0 &&
         HxCoordRefSetZ(reference, hasZ ? g[3] : c_nan, hasZ ? g[4] : c_nan) == 0 &&
         HxCoordRefSetXY(reference, g[0], g[1], g[2]) == 0;
    if (!ok) {
      HxCoordRefFree(reference);
      return false;
    }
    out.reference = reference;
    out.flags = static_cast<uint8_t>(out.flags | HX_PRECISION_XY | (hasZ ? HX_PRECISION_Z : 0) |
                                     (hasM ? HX_PRECISION_M : 0));
    return true;
  }

  // Replaces the object's grid record and Z, M, XY bits by `grid`'s.
  static void PutGrid(T& o, HxCoordRefEx& grid) {
    HxCoordRefEx& mine = o.m_precision.Pair();
    HxCoordRefFree(mine.reference);
    mine.reference = grid.reference;
    mine.flags = static_cast<uint8_t>((mine.flags & HX_USE_PRECISION) | (grid.flags & 0x07));
    grid.reference = nullptr;
  }

  static HRESULT Load(T& o, IStream* stream) {
    return vxGuardRecord(&o, IID_IPersistStream, [&]() -> HRESULT {
      if (!stream) return E_POINTER;
      if constexpr (C::c_geographic)
        if (o.HasOwner()) return o.Error(E_FAIL, VX_MSG_GCS_ASSIGN_PART, 0, IID_IPersistStream);
      StreamContent c;
      HRESULT hr = ObStreamReadValue(stream, c.version);
      if (FAILED(hr)) return o.Error(hr, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
      if (c.version < 0 || c.version > C::c_highest)
        return o.Error(E_FAIL, VX_MSG_STREAM_VERSION, 0, IID_IPersistStream);
      hr = ReadContent(stream, c);
      if (FAILED(hr)) return o.Error(hr, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);

      // An empty text is what an undefined object saves.
      NewDefinition d;
      if (c.length) {
        bool ok = c.version >= C::c_pairFrom ? ReadPair(c.text.text, true, d)
                                              : (d.coordSys = C::FromString(c.text.text)) != nullptr;
        if (c.zVcs) d.TakeVertical(c.zVcs);
        if (ok) ok = IsWritable(d.coordSys, d.vcs);
        if (!ok) return o.Error(E_FAIL, C::c_storedMessage, 0, IID_IPersistStream);
      } else if (c.zVcs) {
        d.TakeVertical(c.zVcs);
      }
      HxCoordRefEx grid;
      if (!MakeGrid(c.grid, c.block == 2 && c.high != 0, nullptr, o.m_precision.Pair().flags, grid))
        return o.Error(STG_E_INVALIDHEADER, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);

      Previous previous;
      if (!Swap(o, d, c.texts, previous)) {
        HxCoordRefFree(grid.reference);
        return E_OUTOFMEMORY;
      }
      Keep(previous);
      PutGrid(o, grid);
      if (c.hasTolerances) {
        o.m_precision.XYTolerance() = c.tolerance[0];
        o.m_precision.ZTolerance() = c.tolerance[1];
        o.m_precision.MTolerance() = c.tolerance[2];
      } else {
        // Layouts without tolerances: twice each resolution.
        uint8_t bits = o.m_precision.Pair().flags;
        if (bits & HX_PRECISION_XY) o.m_precision.SetMinimumXYTolerance();
        if (bits & HX_PRECISION_Z) o.m_precision.SetMinimumZTolerance();
        if (bits & HX_PRECISION_M) o.m_precision.SetMinimumMTolerance();
      }
      DropWindow(o);
      hr = o.Changed();
      if (FAILED(hr)) return hr;
      if constexpr (C::c_geographic) {
        if (c.version >= 3) {
          o.UpdateGCSParams();
          if (std::isnan(c.window[0])) {
            o.m_leftLongitude = -o.m_halfTurn;
            o.m_rightLongitude = o.m_leftLongitude + 2 * o.m_halfTurn;
          } else {
            o.m_leftLongitude = c.window[0];
            o.m_rightLongitude = c.window[1];
          }
        }
      }
      return S_OK;
    });
  }

  static HRESULT GetSizeMax(T& o, ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    uint64_t chars = 0;
    if (o.m_entry)
      for (BSTR t : {o.m_entry->alias, o.m_entry->abbreviation, o.m_entry->remarks, o.m_entry->usage})
        chars += SysStringLen(t);
    // Version, text length and the longest text, four text records, the Z-unit flag, the
    // window, the long precision block and the tolerances.
    size->QuadPart = 2 + 4 + c_maxTextBytes + 4 * 4 + 4 * chars + 1 + (C::c_geographic ? 16 : 0) + 2 + 7 * 8 + 3 * 8;
    return S_OK;
  }

  static HRESULT SavePrecision(T& o, IStream* stream) {
    return vxGuardRecord(&o, IID_IPersistStream, [&]() -> HRESULT {
      if (!stream) return E_POINTER;
      StreamWriter w{stream};
      WriteShortBlock(o, w);
      return w.hr;
    });
  }

  static HRESULT LoadPrecision(T& o, IStream* stream) {
    return vxGuardRecord(&o, IID_IPersistStream, [&]() -> HRESULT {
      if (!stream) return E_POINTER;
      double g[7];
      HRESULT hr = ObStreamRead(stream, g, sizeof g, nullptr);
      if (FAILED(hr)) return o.Error(hr, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
      // An existing record keeps its width; a new one is 32-bit.
      HxCoordRefEx& mine = o.m_precision.Pair();
      HxCoordRefEx grid;
      if (!MakeGrid(g, false, mine.reference, mine.flags, grid))
        return o.Error(STG_E_INVALIDHEADER, VX_MSG_STORED_COMPONENT_DAMAGED, 0, IID_IPersistStream);
      PutGrid(o, grid);
      return S_OK;
    });
  }

  // ---- XML form ----------------------------------------------------------------------

  struct XmlContent {
    bool hasWkt = false;
    BString wkt;
    bool hasWkid = false;
    LONG wkid = 0;
    double xy[3] = {c_nan, c_nan, c_nan};
    double z[2] = {c_nan, c_nan};
    double m[2] = {c_nan, c_nan};
    bool takeXY = false, takeZ = false, takeM = false;
    double tolerance[3] = {c_nan, c_nan, c_nan};
    bool hasTolerance[3] = {false, false, false};
    VARIANT_BOOL high = VARIANT_FALSE;
    bool hasLeft = false;
    double left = c_nan;
  };

  static HRESULT Find(IXMLSerializeData* data, const wchar_t* name, LONG& index) {
    BString n(name);
    if (!n.Get()) return E_OUTOFMEMORY;
    index = -1;
    return data->FindElement(n.Get(), &index) == S_OK ? S_OK : S_FALSE;
  }

  // A double element when present: S_OK with found set, or the read's failure.
  static HRESULT ReadDouble(IXMLSerializeData* data, const wchar_t* name, double& value, bool& found) {
    found = false;
    LONG index = -1;
    HRESULT hr = Find(data, name, index);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    hr = data->ReadDoubleElement(index, &value);
    if (FAILED(hr)) return hr;
    found = true;
    return S_OK;
  }

  static HRESULT ReadXml(IXMLSerializeData* data, XmlContent& x) {
    LONG index = -1;
    HRESULT hr = Find(data, c_xml_element_WKT, index);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) {
      hr = data->ReadStringElement(index, x.wkt.Address());
      if (FAILED(hr)) return hr;
      x.hasWkt = true;
    }
    bool f[3] = {false, false, false};
    hr = ReadDouble(data, c_xml_element_XOrigin, x.xy[0], f[0]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_YOrigin, x.xy[1], f[1]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_XYScale, x.xy[2], f[2]);
    if (FAILED(hr)) return hr;
    x.takeXY = f[0] && f[1] && f[2];
    hr = ReadDouble(data, c_xml_element_ZOrigin, x.z[0], f[0]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_ZScale, x.z[1], f[1]);
    if (FAILED(hr)) return hr;
    x.takeZ = f[0] && f[1];
    hr = ReadDouble(data, c_xml_element_MOrigin, x.m[0], f[0]);
    if (SUCCEEDED(hr)) hr = ReadDouble(data, c_xml_element_MScale, x.m[1], f[1]);
    if (FAILED(hr)) return hr;
    x.takeM = f[0] && f[1];
    const wchar_t* tolerances[3] = {c_xml_element_XYTolerance, c_xml_element_ZTolerance, c_xml_element_MTolerance};
    for (int i = 0; i < 3; ++i) {
      // Stored as read, as the tolerance setters store what they are given.
      hr = ReadDouble(data, tolerances[i], x.tolerance[i], x.hasTolerance[i]);
      if (FAILED(hr)) return hr;
    }
    hr = Find(data, c_xml_element_HighPrecision, index);
    if (FAILED(hr)) return hr;
    if (hr == S_OK && FAILED(data->ReadBooleanElement(index, &x.high))) x.high = VARIANT_FALSE;
    if constexpr (C::c_geographic) {
      hr = ReadDouble(data, c_xml_element_LeftLongitude, x.left, x.hasLeft);
      if (FAILED(hr)) return hr;
      if (x.hasLeft && std::isinf(x.left)) return E_INVALIDARG;
    }
    hr = Find(data, c_xml_element_WKID, index);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) {
      hr = data->ReadIntegerElement(index, &x.wkid);
      if (FAILED(hr)) return hr;
      x.hasWkid = true;
    }
    return S_OK;
  }

  // The definition the document holds: by code when it has one (with the vertical part of
  // the text beside it), else by text; an empty text is what an undefined object writes.
  static HRESULT XmlDefinition(T& o, XmlContent& x, NewDefinition& d) {
    std::string utf8;
    bool textRead = x.hasWkt && vxWideToUtf8(x.wkt.Get(), c_maxTextBytes, false, utf8);
    bool ok = true;
    if (x.hasWkid) {
      d.coordSys = C::Factory(x.wkid);
      d.code = x.wkid;
      ok = d.coordSys != nullptr;
      NewDefinition beside;
      if (ok && textRead && !utf8.empty() && ReadPair(utf8.c_str(), true, beside)) d.TakeVertical(beside.vcs);
    } else if (SysStringLen(x.wkt.Get()) != 0) {
      ok = textRead && ReadPair(utf8.c_str(), true, d);
    }
    if (ok) ok = IsWritable(d.coordSys, d.vcs);
    if (!ok) return o.Error(C::c_xmlRefused, C::c_textMessage, 0, IID_IXMLSerialize);
    return S_OK;
  }

  // Tolerances, grid width and grids, in the order the precision model expects them.
  static HRESULT PutXmlGrids(T& o, const XmlContent& x) {
    double* tolerances[3] = {&o.m_precision.XYTolerance(), &o.m_precision.ZTolerance(), &o.m_precision.MTolerance()};
    for (int i = 0; i < 3; ++i)
      if (x.hasTolerance[i]) *tolerances[i] = x.tolerance[i];
    HRESULT hr = o.m_precision.put_IsHighPrecision(VARIANT_FALSE);
    if (SUCCEEDED(hr) && x.high == VARIANT_TRUE) hr = o.m_precision.put_IsHighPrecision(VARIANT_TRUE);
    if (SUCCEEDED(hr) && x.takeXY) hr = o.m_precision.SetFalseOriginAndUnits(x.xy[0], x.xy[1], x.xy[2]);
    if (SUCCEEDED(hr) && x.takeZ) hr = o.m_precision.SetZFalseOriginAndUnits(x.z[0], x.z[1]);
    if (SUCCEEDED(hr) && x.takeM) hr = o.m_precision.SetMFalseOriginAndUnits(x.m[0], x.m[1]);
    return hr;
  }

  static HRESULT Deserialize(T& o, IXMLSerializeData* data) {
    return vxGuardRecord(&o, IID_IXMLSerialize, [&]() -> HRESULT {
      if (!data) return E_POINTER;
      XmlContent x;
      HRESULT hr = ReadXml(data, x);
      if (FAILED(hr)) return hr;
      bool define = x.hasWkid || x.hasWkt;
      NewDefinition d;
      if (define) {
        hr = XmlDefinition(o, x, d);
        if (FAILED(hr)) return hr;
      }
      // The grids are set through the precision model, whose checks may refuse them: they are
      // set on the object and undone from this copy on a refusal.
      PrecisionModel before(&o, static_cast<PrecisionPolicy*>(&o));
      hr = before.CopyFrom(o.m_precision);
      if (FAILED(hr)) return hr;
      Previous previous;
      auto undo = [&](HRESULT failure) {
        o.m_precision.CopyFrom(before);
        Undo(o, previous);
        return failure;
      };
      if (!C::c_gridsAfterDefinition) {
        hr = PutXmlGrids(o, x);
        if (FAILED(hr)) return undo(hr);
      }
      if (define && !Swap(o, d, nullptr, previous)) return undo(E_OUTOFMEMORY);
      if (C::c_gridsAfterDefinition) {
        hr = PutXmlGrids(o, x);
        if (FAILED(hr)) return undo(hr);
      }
      Keep(previous);
      if (define) DropWindow(o);
      bool window = false;
      if constexpr (C::c_geographic) {
        window = x.hasLeft && !std::isnan(x.left);
        // Without a window in the document Changed derives the default one.
        if (!window) o.m_leftLongitude = o.m_rightLongitude = c_nan;
      }
      hr = o.Changed();
      if (FAILED(hr)) return hr;
      if constexpr (C::c_geographic) {
        if (window) {
          o.UpdateGCSParams();
          o.m_leftLongitude = x.left;
          o.m_rightLongitude = x.left + 2 * o.m_halfTurn;
        }
      }
      return S_OK;
    });
  }

  static HRESULT WriteDouble(IXMLSerializeData* data, const wchar_t* name, double value) {
    BString n(name);
    if (!n.Get()) return E_OUTOFMEMORY;
    return data->WriteDoubleElement(n.Get(), value);
  }

  static HRESULT Serialize(T& o, IXMLSerializeData* data) {
    return vxGuardRecord(&o, IID_IXMLSerialize, [&]() -> HRESULT {
      if (!data) return E_POINTER;
      BString ns;
      {
        ErrorRecordScope keep;  // a data object that names no namespace writes the current one
        if (FAILED(XmlNamespaceUtil::GetDocumentNamespace(data, ns.Address())) || !ns.Get()) ns = L"";
      }
      if (!ns.Get()) return E_OUTOFMEMORY;
      const int version = XmlNamespaceUtil::MapNamespaceToVersion(ns.Get());
      bool ns90 = version == 1;
      // The namespaces after 9.2 carry the extended text and the factory code.
      bool extended = version > 2;
      VARIANT_BOOL high = VARIANT_FALSE;
      o.m_precision.get_IsHighPrecision(&high);
      bool grids = !(ns90 && high == VARIANT_TRUE);

      BString typeName(C::XmlType());
      if (!typeName.Get()) return E_OUTOFMEMORY;
      HRESULT hr = data->SetTypeName(typeName.Get());
      if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(ns.Get());
      if (FAILED(hr)) return hr;
      if (extended) LookUpCodes(o);
      TextBuffer text;
      if (DefinitionText(o, !ns90, extended ? 1 : -1, text.text) != 0) return E_FAIL;
      BString wkt, wktName(c_xml_element_WKT);
      if (!vxUtf8ToBSTR(text.text, wkt.Address()) || !wktName.Get()) return E_FAIL;
      hr = data->WriteStringElement(wktName.Get(), wkt.Get());
      if (grids) {
        VARIANT_BOOL has = VARIANT_FALSE;
        double a = c_nan, b = c_nan, u = c_nan;
        if (SUCCEEDED(hr) && o.m_precision.HasXYPrecision(&has) == S_OK && has == VARIANT_TRUE &&
            SUCCEEDED(o.m_precision.GetFalseOriginAndUnits(&a, &b, &u))) {
          hr = WriteDouble(data, c_xml_element_XOrigin, a);
          if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_YOrigin, b);
          if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_XYScale, u);
        }
        has = VARIANT_FALSE;
        if (SUCCEEDED(hr) && o.m_precision.HasZPrecision(&has) == S_OK && has == VARIANT_TRUE &&
            SUCCEEDED(o.m_precision.GetZFalseOriginAndUnits(&a, &u))) {
          hr = WriteDouble(data, c_xml_element_ZOrigin, a);
          if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_ZScale, u);
        }
        has = VARIANT_FALSE;
        if (SUCCEEDED(hr) && o.m_precision.HasMPrecision(&has) == S_OK && has == VARIANT_TRUE &&
            SUCCEEDED(o.m_precision.GetMFalseOriginAndUnits(&a, &u))) {
          hr = WriteDouble(data, c_xml_element_MOrigin, a);
          if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_MScale, u);
        }
      }
      if (!ns90) {
        const wchar_t* names[3] = {c_xml_element_XYTolerance, c_xml_element_ZTolerance, c_xml_element_MTolerance};
        double values[3] = {o.m_precision.XYTolerance(), o.m_precision.ZTolerance(), o.m_precision.MTolerance()};
        for (int i = 0; i < 3; ++i)
          if (SUCCEEDED(hr) && !std::isnan(values[i])) hr = WriteDouble(data, names[i], values[i]);
        if (SUCCEEDED(hr)) {
          BString name(c_xml_element_HighPrecision);
          hr = name.Get() ? data->WriteBooleanElement(name.Get(), high == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE)
                          : E_OUTOFMEMORY;
        }
        if constexpr (C::c_geographic)
          if (SUCCEEDED(hr)) hr = WriteDouble(data, c_xml_element_LeftLongitude, o.m_leftLongitude);
      }
      if (SUCCEEDED(hr) && extended) {
        LONG code = 0;
        if (SUCCEEDED(o.get_FactoryCode(&code)) && code != 0 && code != -1) {
          BString name(c_xml_element_WKID);
          hr = name.Get() ? data->WriteIntegerElement(name.Get(), code) : E_OUTOFMEMORY;
        }
      }
      return FAILED(hr) ? hr : S_OK;
    });
  }
};

// ---- the two classes' members --------------------------------------------------------

#define VX_COORDSYS_FORMS(T)                                                                                     \
  HRESULT T::get_KOVASpatialReferenceSize(LONG* bytes) { return vxAnswer(bytes, c_textFormBytes); }             \
  HRESULT T::ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) {                                        \
    return CoordSysForms<T>::Import(*this, text, bytesRead, false);                                              \
  }                                                                                                              \
  HRESULT T::ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytesWritten) {                                 \
    return CoordSysForms<T>::ExportToBuffer(*this, buffer, bytesWritten);                                        \
  }                                                                                                              \
  HRESULT T::ExportToKOVASpatialReference(BSTR* text, LONG* bytesWritten) {                                      \
    return CoordSysForms<T>::ExportToBSTR(*this, false, text, bytesWritten);                                     \
  }                                                                                                              \
  HRESULT T::ExportToKOVASpatialReference2(BSTR* text, LONG* bytesWritten) {                                     \
    return CoordSysForms<T>::ExportToBSTR(*this, true, text, bytesWritten);                                      \
  }                                                                                                              \
  HRESULT T::get_PRJSpatialReferenceSize(LONG* bytes) { return vxAnswer(bytes, c_prjFormBytes); }               \
  HRESULT T::ImportSpatialReferenceFromPRJ(wchar_t* text, LONG* bytesRead) {                                     \
    return CoordSysForms<T>::Import(*this, text, bytesRead, true);                                               \
  }                                                                                                              \
  HRESULT T::ExportSpatialReferenceToPRJ(wchar_t* buffer, LONG* bytesWritten) {                                  \
    return CoordSysForms<T>::ExportPrjToBuffer(*this, buffer, bytesWritten);                                     \
  }                                                                                                              \
  HRESULT T::ExportSpatialReferenceToPRJ(BSTR* text, LONG* bytesWritten) {                                       \
    return CoordSysForms<T>::ExportPrjToBSTR(*this, text, bytesWritten);                                         \
  }                                                                                                              \
  HRESULT T::GetClassID(CLSID* clsid) { return GetCLSID(clsid); }                                                \
  HRESULT T::IsDirty() { return S_OK; }                                                                          \
  HRESULT T::Load(IStream* stream) { return CoordSysForms<T>::Load(*this, stream); }                             \
  HRESULT T::Save(IStream* stream, BOOL) { return CoordSysForms<T>::Save(*this, stream); }                       \
  HRESULT T::GetSizeMax(ULARGE_INTEGER* size) { return CoordSysForms<T>::GetSizeMax(*this, size); }              \
  HRESULT T::GetPrecisionSizeMax(LONG* size) { return vxAnswer(size, c_shortBlockBytes); }                       \
  HRESULT T::LoadPrecision(IStream* stream) { return CoordSysForms<T>::LoadPrecision(*this, stream); }           \
  HRESULT T::SavePrecision(IStream* stream, LONG) { return CoordSysForms<T>::SavePrecision(*this, stream); }     \
  HRESULT T::Serialize(IXMLSerializeData* data) { return CoordSysForms<T>::Serialize(*this, data); }             \
  HRESULT T::Deserialize(IXMLSerializeData* data) { return CoordSysForms<T>::Deserialize(*this, data); }         \
  HRESULT T::get_MinNamespaceSupported(BSTR* ns) { return vxAnswerText(ns, c_xml_ns_kova_90); }

VX_COORDSYS_FORMS(GeographicCoordinateSystem)
VX_COORDSYS_FORMS(ProjectedCoordinateSystem)

}  // namespace KOVA
