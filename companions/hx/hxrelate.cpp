// Relations of shape records: the matrix of a pair computed once on the thread's own GEOS
// context, relation texts compiled by a strict, bounded parser, and the patterns matched here
// (GEOS's own pattern match is never handed a text).
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "hx/hx.h"
#include "hx/hx_geos.h"

// The nine characters carry no terminator, so the pattern must not be handed to string functions.
// Letters are stored in upper case.
struct _HxRelationCode {
  char pattern[9];  // T F * 0 1 2
  bool transposed;  // RELATE(G2, G1, ...)
};

namespace {

// The shape library's own context per thread: it shares nothing with the topology engine's.
struct ThreadContext {
  GEOSContextHandle_t handle = nullptr;
  ThreadContext() : handle(GEOS_init_r()) {}
  ~ThreadContext() {
    if (handle) GEOS_finish_r(handle);
  }
  // A copy would hold the same handle, and the two destructors would finish it twice.
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;
};

// The reentrant GEOS calls need the context, so each pointer carries the handle its geometry was
// made with.
struct GeomDeleter {
  GEOSContextHandle_t h;
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(h, g);
  }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// T and * belong to patterns only; a computed matrix never holds them.
bool MatrixChar(char c) { return c == 'F' || c == '0' || c == '1' || c == '2'; }

// The parser: a cursor over the text's bytes, which are known to be printable ASCII.
class Parser {
 public:
  // The parser keeps pointers into the caller's text, which must outlive it. Each token method
  // skips blanks first and moves past the token only when it matches.
  Parser(const char* text, size_t length) : m_p(text), m_end(text + length) {}
  void Spaces() {
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\t')) ++m_p;
  }
  bool Take(char c) {
    Spaces();
    if (m_p < m_end && *m_p == c) {
      ++m_p;
      return true;
    }
    return false;
  }
  // Only the text is raised to upper case, so `word` must be given in capitals.
  bool Keyword(const char* word) {
    Spaces();
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(m_end - m_p) < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::toupper(static_cast<unsigned char>(m_p[i])) != word[i]) return false;
    m_p += n;
    return true;
  }
  // G1 or G2: 1 or 2; 0 for anything else.
  int Operand() {
    Spaces();
    // Just two bytes are taken, so for "G12" this answers 1 and the comma expected next meets the
    // 2, which refuses the text.
    if (m_end - m_p < 2 || (m_p[0] != 'G' && m_p[0] != 'g') || (m_p[1] != '1' && m_p[1] != '2')) return 0;
    const int n = m_p[1] - '0';
    m_p += 2;
    return n;
  }
  // A failure can leave `out` partly filled, so it counts only when the answer is true. Blanks
  // between the nine characters are refused.
  bool Pattern(char out[9]) {
    Spaces();
    if (m_end - m_p < 9) return false;
    for (int i = 0; i < 9; ++i) {
      char c = m_p[i];
      if (c == 't') c = 'T';
      if (c == 'f') c = 'F';
      if (c != 'T' && c != 'F' && c != '*' && c != '0' && c != '1' && c != '2') return false;
      out[i] = c;
    }
    m_p += 9;
    return true;
  }
  bool AtEnd() {
    Spaces();
    return m_p == m_end;
  }

 private:
  const char* m_p;
  const char* m_end;
};

bool Parse(const char* text, size_t length, _HxRelationCode& code) {
  code.transposed = false;
  {
    // The bare form is tried with a parser of its own, so the RELATE form below starts again from
    // the first byte. Whatever a failed try left in the pattern is overwritten before the second
    // form can succeed.
    Parser bare(text, length);
    if (bare.Pattern(code.pattern) && bare.AtEnd()) return true;
  }
  Parser p(text, length);
  if (!p.Keyword("RELATE") || !p.Take('(')) return false;
  const int first = p.Operand();
  if (!first || !p.Take(',')) return false;
  const int second = p.Operand();
  // Naming the same operand twice, as in RELATE(G1, G1, ...), is refused.
  if (!second || second == first || !p.Take(',')) return false;
  if (!p.Take('"') || !p.Pattern(code.pattern) || !p.Take('"') || !p.Take(')')) return false;
  code.transposed = first == 2;
  return p.AtEnd();
}

// The entry of the matrix that pattern position i asks about.
char EntryFor(const char* matrix, int i, bool transposed) {
  // The matrix is stored row by row, so transposing swaps i / 3 and i % 3: position 1 reads entry
  // 3, position 5 reads entry 7, and the diagonal 0, 4, 8 stays put.
  return transposed ? matrix[(i % 3) * 3 + i / 3] : matrix[i];
}

}  // namespace

GEOSContextHandle_t HxGeosContext() {
  // Built once per thread, so a failed start stays null for that thread and is not tried again.
  // The context keeps ownership, and callers must not finish the handle.
  thread_local ThreadContext context;
  return context.handle;
}

int HxShapeFindRelation(const _HxShapeRecord* a, const _HxShapeRecord* b, HxRelationRecord* relation, int32_t* flags) {
  if (!a || !b || !relation) return HX_SHAPE_E_NULL;
  GEOSContextHandle_t h = HxGeosContext();
  if (!h) return HX_SHAPE_E_INTERNAL;
  try {
    // Declared in this order, `ga` is still destroyed if building `gb` runs out of memory.
    Geom ga(HxShapeGeometry(h, a), GeomDeleter{h}), gb(HxShapeGeometry(h, b), GeomDeleter{h});
    if (!ga || !gb) return HX_SHAPE_E_GEOMETRY;
    char* m = GEOSRelate_r(h, ga.get(), gb.get());
    if (!m) return HX_SHAPE_E_GEOMETRY;
    // The length is checked before copying, since the record has room for exactly nine characters
    // and the zero.
    const bool ok = std::strlen(m) == 9;
    if (ok) {
      std::memcpy(relation->matrix, m, 9);
      relation->matrix[9] = '\0';
    }
    // GEOS allocated the string, so GEOS must free it, and this happens before the length verdict
    // so that both outcomes release it.
    GEOSFree_r(h, m);
    if (!ok) return HX_SHAPE_E_GEOMETRY;
    if (flags) *flags = HxShapeIsEmptyRecord(a) || HxShapeIsEmptyRecord(b) ? 1 : 0;
    return HX_SHAPE_OK;
  } catch (const std::bad_alloc&) {
    return HX_SHAPE_E_MEMORY;
  }
}

int HxCompareCompile(const char* text, _HxRelationCode** code) {
  if (!code) return HX_SHAPE_E_NULL;
  *code = nullptr;
  if (!text) return HX_SHAPE_E_NULL;
  // Read no further than the cap and its terminator.
  size_t length = 0;
  while (length <= static_cast<size_t>(HX_RELATION_TEXT_CAP) && text[length] != '\0') ++length;
  // The count stops at 257 at the latest, so a text of exactly 256 bytes is still accepted.
  if (length > static_cast<size_t>(HX_RELATION_TEXT_CAP)) return HX_SHAPE_E_RELATION_LENGTH;
  for (size_t i = 0; i < length; ++i) {
    // Without the unsigned conversion, bytes from 0x80 up could turn negative where char is
    // signed.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return HX_SHAPE_E_RELATION_SYNTAX;
  }
  // Parsing into a local means that a refused text allocates nothing and `*code` stays null.
  _HxRelationCode parsed{};
  if (!Parse(text, length, parsed)) return HX_SHAPE_E_RELATION_SYNTAX;
  *code = new (std::nothrow) _HxRelationCode(parsed);
  return *code ? HX_SHAPE_OK : HX_SHAPE_E_MEMORY;
}

void HxCodeFree(_HxRelationCode* code) { delete code; }

int HxEvaluateRelation(int32_t, int32_t, int32_t flags, const HxRelationRecord* relation, const _HxRelationCode* code) {
  if (!relation || !code) return HX_SHAPE_E_NULL;
  // Comes before the empty test, so a malformed matrix is reported even when the flags would
  // settle the answer.
  for (int i = 0; i < 9; ++i)
    if (!MatrixChar(relation->matrix[i])) return HX_SHAPE_E_BADBUFFER;
  if (flags & 1) return 0;
  for (int i = 0; i < 9; ++i) {
    const char want = code->pattern[i], have = EntryFor(relation->matrix, i, code->transposed);
    // T accepts 0, 1 or 2, and the other characters must match exactly. For matrix 212101212, the
    // pattern T*F**F*** passes position 0 and fails at position 2, where F meets 2, so the answer
    // is 0.
    const bool ok = want == '*' || (want == 'T' ? have != 'F' : have == want);
    if (!ok) return 0;
  }
  return 1;
}

// Failures also answer 0, so a zero does not prove that b lies outside a.
int HxShapeIsContaining(const _HxShapeRecord* a, const _HxShapeRecord* b) {
  if (!a || !b || HxShapeIsEmptyRecord(a) || HxShapeIsEmptyRecord(b)) return 0;
  GEOSContextHandle_t h = HxGeosContext();
  if (!h) return 0;
  try {
    Geom ga(HxShapeGeometry(h, a), GeomDeleter{h}), gb(HxShapeGeometry(h, b), GeomDeleter{h});
    if (!ga || !gb) return 0;
    // GEOS answers 2 when the test itself fails, so only an exact 1 counts as containing.
    return GEOSContains_r(h, ga.get(), gb.get()) == 1 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
