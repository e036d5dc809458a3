// Text codec of definitions: the bracketed one-line grammar
//   node   := KEYWORD '[' item (',' item)* ']'
//   item   := "string" | number | node
// with blanks allowed between tokens, "" for a quote inside a string, and AUTHORITY[...] as
// the last item of a node. The reader first builds a bounded tree, then a definition of the
// asked kind from it, so new keywords only add a builder.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qv/qv.h"
#include "qv/qv_model.h"
#include "qv/qv_tables.h"

namespace qv {
namespace {

constexpr int kMaxDepth = 8;
constexpr size_t kMaxKeyword = 32;
constexpr size_t kMaxItems = 32;
constexpr int kAllRecords = kMaxDepth + 1;

// ---------------------------------------------------------------- writer

const char* Keyword(int kind) {
  switch (kind) {
    case QV_KIND_UNIT: return "UNIT";
    case QV_KIND_SPHEROID: return "SPHEROID";
    case QV_KIND_DATUM: return "DATUM";
    case QV_KIND_PRIMEM: return "PRIMEM";
    case QV_KIND_PARAMETER: return "PARAMETER";
    case QV_KIND_PROJECTION: return "PROJECTION";
    case QV_KIND_VDATUM: return "VDATUM";
    case QV_KIND_VERTCS: return "VERTCS";
    case QV_KIND_GEOGCS: return "GEOGCS";
    case QV_KIND_PROJCS: return "PROJCS";
    case QV_KIND_GEOGTRAN: return "GEOGTRAN";
    case QV_KIND_METHOD: return "METHOD";
    default: return nullptr;
  }
}

void PutString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Shortest text that reads back as the same double: positional for ordinary magnitudes,
// with an exponent beyond them; integral values keep a ".0".
void PutNumber(std::string& out, double d) {
  char buffer[64];
  double magnitude = std::fabs(d);
  bool positional = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
  auto result = positional ? std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed)
                           : std::to_chars(buffer, buffer + sizeof buffer, d);
  std::string_view s(buffer, static_cast<size_t>(result.ptr - buffer));
  out += s;
  if (s.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void PutAuthority(std::string& out, const qv_authority_t& a) {
  out += ",AUTHORITY[";
  PutString(out, a.name);
  out += ',';
  out += std::to_string(a.code);
  if (!a.version.empty()) {
    out += ',';
    PutString(out, a.version);
  }
  out += ']';
}

// `ext` is how many levels of nodes, from this one down, write their records.
bool PutNode(std::string& out, const qv_struct_t& d, int ext) {
  const char* keyword = Keyword(d.kind);
  if (!keyword) return false;
  out += keyword;
  out += '[';
  PutString(out, d.name);
  switch (d.kind) {
    case QV_KIND_UNIT:
    case QV_KIND_PRIMEM:
    case QV_KIND_PARAMETER:
      out += ',';
      PutNumber(out, d.value[0]);
      break;
    case QV_KIND_SPHEROID:
      out += ',';
      PutNumber(out, d.value[0]);
      out += ',';
      PutNumber(out, d.value[2]);
      break;
    case QV_KIND_DATUM: {
      const qv_struct_t* s = d.parts[kDatumSpheroid].get();
      if (!s) return false;
      out += ',';
      if (!PutNode(out, *s, ext - 1)) return false;
      break;
    }
    case QV_KIND_VERTCS: {
      const qv_struct_t* datum = d.parts[kVertcsDatum].get();
      const qv_struct_t* unit = d.parts[kVertcsUnit].get();
      if (!datum || !unit) return false;
      out += ',';
      if (!PutNode(out, *datum, ext - 1)) return false;
      for (const auto& p : d.params) {
        if (!p) continue;
        out += ',';
        if (!PutNode(out, *p, ext - 1)) return false;
      }
      out += ',';
      if (!PutNode(out, *unit, ext - 1)) return false;
      break;
    }
    case QV_KIND_GEOGCS:
    case QV_KIND_PROJCS: {
      // GEOGCS: datum, prime meridian, unit. PROJCS: geogcs, projection, parameters, unit.
      for (size_t slot = 0; slot < 2; ++slot) {
        const qv_struct_t* part = d.parts[slot].get();
        if (!part) return false;
        out += ',';
        if (!PutNode(out, *part, ext - 1)) return false;
      }
      if (d.kind == QV_KIND_PROJCS) {
        for (const auto& p : d.params) {
          if (!p) continue;
          out += ',';
          if (!PutNode(out, *p, ext - 1)) return false;
        }
      }
      const qv_struct_t* unit = d.parts[2].get();
      if (!unit) return false;
      out += ',';
      if (!PutNode(out, *unit, ext - 1)) return false;
      break;
    }
    case QV_KIND_GEOGTRAN: {
      // The two systems, the method, then the parameters in slot order.
      // Short of every record, the method and the parameters give theirs up first.
      const int inner = ext >= kAllRecords ? ext - 1 : 0;
      for (int slot : {kGeogtranGeogcs1, kGeogtranGeogcs2, kGeogtranMethod}) {
        const qv_struct_t* part = d.parts[static_cast<size_t>(slot)].get();
        if (!part) return false;
        out += ',';
        if (!PutNode(out, *part, slot == kGeogtranMethod ? inner : ext - 1)) return false;
      }
      for (const auto& p : d.params) {
        if (!p) continue;
        out += ',';
        if (!PutNode(out, *p, inner)) return false;
      }
      break;
    }
    default:
      break;
  }
  if (ext > 0 && d.authority) PutAuthority(out, *d.authority);
  out += ']';
  return out.size() <= kMaxText;
}

// ---------------------------------------------------------------- reader

struct Node;

struct Item {
  enum Type { String, Number, Child } type = String;
  std::string text;  // the string, or the number's token
  double number = 0.0;
  std::unique_ptr<Node> node;
};

struct Node {
  std::string keyword;
  std::vector<Item> items;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::unique_ptr<Node> Document() {
    auto node = ReadNode(1);
    if (!node) return nullptr;
    SkipBlanks();
    if (pos_ != text_.size()) return nullptr;  // nothing may follow the definition
    return node;
  }

  // One or two definitions separated by a comma (a coordinate system and its vertical
  // system); false for anything else.
  bool Documents(std::unique_ptr<Node>& first, std::unique_ptr<Node>& second) {
    first = ReadNode(1);
    if (!first) return false;
    SkipBlanks();
    if (pos_ == text_.size()) return true;
    if (text_[pos_] != ',') return false;
    ++pos_;
    second = ReadNode(1);
    if (!second) return false;
    SkipBlanks();
    return pos_ == text_.size();
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
      ++pos_;
  }

  static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::unique_ptr<Node> ReadNode(int depth) {
    if (depth > kMaxDepth) return nullptr;
    SkipBlanks();
    size_t start = pos_;
    while (pos_ < text_.size() && (IsAlpha(text_[pos_]) || IsDigit(text_[pos_]) || text_[pos_] == '_'))
      ++pos_;
    size_t length = pos_ - start;
    if (length == 0 || length > kMaxKeyword || !IsAlpha(text_[start])) return nullptr;
    auto node = std::make_unique<Node>();
    node->keyword.assign(text_.substr(start, length));
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '[') return nullptr;
    ++pos_;
    for (;;) {
      if (node->items.size() >= kMaxItems) return nullptr;
      Item item;
      if (!ReadItem(item, depth)) return nullptr;
      node->items.push_back(std::move(item));
      SkipBlanks();
      if (pos_ >= text_.size()) return nullptr;
      char c = text_[pos_++];
      if (c == ']') return node;
      if (c != ',') return nullptr;
    }
  }

  bool ReadItem(Item& item, int depth) {
    SkipBlanks();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '"') {
      item.type = Item::String;
      return ReadString(item.text);
    }
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
      item.type = Item::Number;
      return ReadNumber(item);
    }
    item.type = Item::Child;
    item.node = ReadNode(depth + 1);
    return item.node != nullptr;
  }

  bool ReadString(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= text_.size()) return false;
      char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          ++pos_;
        } else {
          return true;
        }
      }
      if (out.size() >= kMaxName) return false;  // every string is a name or an authority field
      out += c;
    }
  }

  bool ReadNumber(Item& item) {
    size_t start = pos_;
    while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.' || text_[pos_] == '-' ||
                                   text_[pos_] == '+' || text_[pos_] == 'e' || text_[pos_] == 'E'))
      ++pos_;
    std::string_view token = text_.substr(start, pos_ - start);
    item.text.assign(token);
    // from_chars takes no '+'; one leading '+' before a digit or point is allowed here.
    std::string_view digits = token;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || !(IsDigit(digits[0]) || digits[0] == '.' || digits[0] == '-') ||
        (digits[0] == '-' && token[0] == '+'))
      return false;
    const char* end = digits.data() + digits.size();
    auto result = std::from_chars(digits.data(), end, item.number, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(item.number);
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// ---------------------------------------------------------------- builders

bool Is(const Item& item, const char* keyword) {
  return item.type == Item::Child && EqualNoCase(item.node->keyword, keyword);
}

bool ReadCode(const Item& item, int& code) {
  std::string_view s = item.text;
  if (s.empty() || (item.type != Item::Number && item.type != Item::String)) return false;
  const char* end = s.data() + s.size();
  auto result = std::from_chars(s.data(), end, code);
  return result.ec == std::errc() && result.ptr == end;
}

std::unique_ptr<qv_authority_t> BuildAuthority(const Node& node) {
  const auto& it = node.items;
  if (it.size() < 2 || it.size() > 3 || it[0].type != Item::String) return nullptr;
  auto a = std::make_unique<qv_authority_t>();
  a->name = it[0].text;
  if (!ReadCode(it[1], a->code)) return nullptr;
  if (it.size() == 3) {
    if (it[2].type != Item::String) return nullptr;
    a->version = it[2].text;
  }
  return a;
}

Ptr Build(const Node& node, int kind);

// The items of a node after its name, without a trailing authority record, which goes into
// the definition. False when the node has no name or a malformed record.
bool Split(const Node& node, qv_struct_t& def, size_t& count) {
  const auto& it = node.items;
  if (it.empty() || it[0].type != Item::String) return false;
  def.name = it[0].text;
  count = it.size();
  if (count > 1 && Is(it[count - 1], "AUTHORITY")) {
    def.authority = BuildAuthority(*it[count - 1].node);
    if (!def.authority) return false;
    --count;
  }
  return true;
}

Ptr BuildVertcs(const Node& node, Ptr def, size_t count) {
  const auto& it = node.items;
  if (count < 3) return nullptr;
  if (Is(it[1], "DATUM")) {
    def->parts[kVertcsDatum] = Build(*it[1].node, QV_KIND_DATUM);
  } else if (Is(it[1], "VDATUM")) {
    def->parts[kVertcsDatum] = Build(*it[1].node, QV_KIND_VDATUM);
  }
  if (!def->parts[kVertcsDatum] || !Is(it[count - 1], "UNIT")) return nullptr;
  def->parts[kVertcsUnit] = Build(*it[count - 1].node, QV_KIND_UNIT);
  if (!def->parts[kVertcsUnit]) return nullptr;
  def->parts[kVertcsUnit]->unitType = QV_UNIT_LINEAR;
  size_t next = 2;
  for (size_t i = 2; i + 1 < count; ++i) {
    if (!Is(it[i], "PARAMETER")) return nullptr;
    Ptr p = Build(*it[i].node, QV_KIND_PARAMETER);
    if (!p) return nullptr;
    int slot = VertcsSlot(p->name);
    size_t at = slot >= 0 ? static_cast<size_t>(slot) : next++;
    if (at >= def->params.size() || def->params[at]) return nullptr;  // too many or twice
    def->params[at] = std::move(p);
  }
  return def;
}

// The slot a projected system gives a parameter read from text, -1 for a name without one.
int ProjectionSlot(std::string_view name);

// GEOGCS: name, DATUM, PRIMEM, UNIT. PROJCS: name, GEOGCS, PROJECTION, PARAMETER..., UNIT.
Ptr BuildCoordsys(const Node& node, Ptr def, size_t count) {
  const auto& it = node.items;
  const bool projected = def->kind == QV_KIND_PROJCS;
  if (count < 4 || (!projected && count != 4)) return nullptr;
  const char* first = projected ? "GEOGCS" : "DATUM";
  const char* second = projected ? "PROJECTION" : "PRIMEM";
  if (!Is(it[1], first) || !Is(it[2], second) || !Is(it[count - 1], "UNIT")) return nullptr;
  def->parts[0] = Build(*it[1].node, projected ? QV_KIND_GEOGCS : QV_KIND_DATUM);
  def->parts[1] = Build(*it[2].node, projected ? QV_KIND_PROJECTION : QV_KIND_PRIMEM);
  def->parts[2] = Build(*it[count - 1].node, QV_KIND_UNIT);
  if (!def->parts[0] || !def->parts[1] || !def->parts[2]) return nullptr;
  def->parts[2]->unitType = projected ? QV_UNIT_LINEAR : QV_UNIT_ANGULAR;
  for (size_t i = 3; i + 1 < count; ++i) {
    if (!Is(it[i], "PARAMETER")) return nullptr;
    Ptr p = Build(*it[i].node, QV_KIND_PARAMETER);
    if (!p) return nullptr;
    int slot = ProjectionSlot(p->name);
    if (slot < 0 || def->params[static_cast<size_t>(slot)]) return nullptr;  // unknown or twice
    def->params[static_cast<size_t>(slot)] = std::move(p);
  }
  return def;
}

// GEOGTRAN: name, GEOGCS, GEOGCS, METHOD, PARAMETER... Each parameter goes to the slot its
// method gives its name (a grid method's one parameter, the grid file, to slot 15); a name
// the method lacks, or a slot given twice, refuses the text.
Ptr BuildGeogtran(const Node& node, Ptr def, size_t count) {
  const auto& it = node.items;
  if (count < 4 || !Is(it[1], "GEOGCS") || !Is(it[2], "GEOGCS") || !Is(it[3], "METHOD"))
    return nullptr;
  def->parts[kGeogtranGeogcs1] = Build(*it[1].node, QV_KIND_GEOGCS);
  def->parts[kGeogtranGeogcs2] = Build(*it[2].node, QV_KIND_GEOGCS);
  def->parts[kGeogtranMethod] = Build(*it[3].node, QV_KIND_METHOD);
  if (!def->parts[kGeogtranGeogcs1] || !def->parts[kGeogtranGeogcs2] ||
      !def->parts[kGeogtranMethod])
    return nullptr;
  const TransformMethod* method = FindTransformMethod(def->parts[kGeogtranMethod]->name);
  if (!method) return nullptr;
  for (size_t i = 4; i < count; ++i) {
    if (!Is(it[i], "PARAMETER")) return nullptr;
    Ptr p = Build(*it[i].node, QV_KIND_PARAMETER);
    if (!p) return nullptr;
    int slot = TransformSlot(*method, p->name);
    if (slot < 0 || def->params[static_cast<size_t>(slot)]) return nullptr;
    def->params[static_cast<size_t>(slot)] = std::move(p);
  }
  return def;
}

Ptr Build(const Node& node, int kind) {
  const char* keyword = Keyword(kind);
  if (!keyword || !EqualNoCase(node.keyword, keyword)) return nullptr;
  Ptr def(new qv_struct_t);
  def->kind = kind;
  size_t count = 0;
  if (!Split(node, *def, count)) return nullptr;
  const auto& it = node.items;
  auto number = [&](size_t i) { return i < count && it[i].type == Item::Number; };
  switch (kind) {
    case QV_KIND_UNIT:
      if (count != 2 || !number(1) || !UnitFactorOk(it[1].number)) return nullptr;
      def->value[0] = it[1].number;
      return def;
    case QV_KIND_PRIMEM:
    case QV_KIND_PARAMETER:
      if (count != 2 || !number(1)) return nullptr;
      def->value[0] = it[1].number;
      return def;
    case QV_KIND_SPHEROID:
      if (count != 3 || !number(1) || !number(2) || !SpheroidAxisOk(it[1].number) ||
          !SetInverseFlattening(*def, it[2].number))
        return nullptr;
      def->value[0] = it[1].number;
      return def;
    case QV_KIND_DATUM:
      if (count != 2 || !Is(it[1], "SPHEROID")) return nullptr;
      def->parts[kDatumSpheroid] = Build(*it[1].node, QV_KIND_SPHEROID);
      return def->parts[kDatumSpheroid] ? std::move(def) : nullptr;
    case QV_KIND_PROJECTION:
      if (count != 1) return nullptr;
      FillProjectionDefaults(*def);
      return def;
    case QV_KIND_VDATUM:
      return count == 1 ? std::move(def) : nullptr;
    case QV_KIND_VERTCS:
      return BuildVertcs(node, std::move(def), count);
    case QV_KIND_GEOGCS:
    case QV_KIND_PROJCS:
      return BuildCoordsys(node, std::move(def), count);
    case QV_KIND_GEOGTRAN:
      return BuildGeogtran(node, std::move(def), count);
    case QV_KIND_METHOD: {
      // Only the methods of our table, under the table's spelling.
      const TransformMethod* method = FindTransformMethod(def->name);
      if (count != 1 || !method) return nullptr;
      def->name = method->name;
      return def;
    }
    default:
      return nullptr;
  }
}

int ProjectionSlot(std::string_view name) {
  const ParameterInfo* info = FindParameter(name);
  return info ? info->slot : -1;
}

// A coordinate system of either kind from a node.
Ptr BuildHorizontal(const Node& node) {
  if (EqualNoCase(node.keyword, "GEOGCS")) return Build(node, QV_KIND_GEOGCS);
  if (EqualNoCase(node.keyword, "PROJCS")) return Build(node, QV_KIND_PROJCS);
  return nullptr;
}

}  // namespace

bool ToText(const qv_struct_t& def, bool extended, std::string& out) {
  out.clear();
  const int ext = extended ? kAllRecords : 0;
  if (def.kind == QV_KIND_GEOGTRAN) {
    if (PutNode(out, def, ext)) return true;
    if (!extended) return false;
    // A transformation whose every record does not fit keeps its own and its two systems'
    // records only; the systems' components follow from the systems' codes.
    out.clear();
    return PutNode(out, def, 2);
  }
  if (def.kind != QV_KIND_HVCOORDSYS) return PutNode(out, def, ext);
  // A pair: its coordinate system, then its vertical system when it has one.
  const qv_struct_t* horizontal = def.parts[kPairCoordsys].get();
  const qv_struct_t* vertical = def.parts[kPairVertcs].get();
  if (!horizontal || !PutNode(out, *horizontal, ext)) return false;
  if (!vertical) return true;
  out += ',';
  return PutNode(out, *vertical, ext);
}

Ptr FromText(std::string_view text, int kind) {
  if (text.size() > kMaxText) return nullptr;
  Reader reader(text);
  if (kind != QV_KIND_GEOGCS && kind != QV_KIND_PROJCS && kind != QV_KIND_HVCOORDSYS) {
    std::unique_ptr<Node> root = reader.Document();
    if (!root) return nullptr;
    return Build(*root, kind);
  }
  std::unique_ptr<Node> first, second;
  if (!reader.Documents(first, second)) return nullptr;
  Ptr horizontal = kind == QV_KIND_HVCOORDSYS ? BuildHorizontal(*first) : Build(*first, kind);
  if (!horizontal) return nullptr;
  Ptr vertical;
  if (second) {
    // A plain reader keeps only the horizontal part, but the whole text must be sound.
    vertical = Build(*second, QV_KIND_VERTCS);
    if (!vertical) return nullptr;
  }
  if (kind != QV_KIND_HVCOORDSYS) return horizontal;
  Ptr pair(new qv_struct_t);
  pair->kind = QV_KIND_HVCOORDSYS;
  pair->parts[kPairCoordsys] = std::move(horizontal);
  pair->parts[kPairVertcs] = std::move(vertical);
  return pair;
}

}  // namespace qv
