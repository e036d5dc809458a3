// Extrusion as values: the per-vertex rule, the vertices of a polyline or polygon read from one
// shape-buffer export, and the current-form multipatch buffer the walls and caps make. Heights
// of surfaces are asked through IFunctionalSurface, the only outside objects the rule meets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "obcore/wks.h"
#include "vexa/environment.h"
#include "vexa/platform/windows.h"

namespace KOVA::MultiPatchFormat {

// How the base and the top of each vertex are found.
struct ExtrusionInfo {
  enum : int32_t { c_fromOwnZ = 0, c_fromValue = 1, c_fromSurface = 2 };
  enum : int32_t { c_toValue = 0, c_toSurface = 1, c_toOwnZPlus = 2 };
  enum : int32_t { c_above = 0, c_shifted = 1 };
  int32_t fromKind = -1, toKind = -1, offsetKind = -1;
  double from = 0, to = 0;
  // Used only while one extrusion runs; not counted.
  IFunctionalSurface* fromSurface = nullptr;
  IFunctionalSurface* toSurface = nullptr;
  double dx = 0, dy = 0;
};

// The rule of the given kinds and values.
inline ExtrusionInfo Rule(int32_t fromKind, int32_t toKind, int32_t offsetKind, double from, double to) {
  ExtrusionInfo r;
  r.fromKind = fromKind;
  r.toKind = toKind;
  r.offsetKind = offsetKind;
  r.from = from;
  r.to = to;
  return r;
}

// Sets base's Z by the from kind and computes top; false for a kind that names no rule.
bool ExtrudeVertex(const ExtrusionInfo& rule, WKSPointZ& base, WKSPointZ& top);

// The vertices of a polyline or polygon shape buffer without curve records.
struct PolyVertices {
  std::vector<int32_t> starts;  // one per part, ascending, the first 0
  std::vector<WKSPointZ> points;
  std::vector<double> ms;       // per vertex; empty without Ms
  std::vector<int32_t> ids;     // per vertex; empty without IDs
  bool hasZs = false;
};

// Reads an exported polyline or polygon shape buffer: every count, part start and section
// checked against the bytes. False for a buffer that does not hold one (or holds curve records).
// Throws std::bad_alloc.
bool ReadPolyShape(const BYTE* data, size_t size, PolyVertices& out);

// The base and the top of every vertex by the rule, each surface asked once a vertex. False
// for a kind that names no rule. Throws std::bad_alloc.
bool ExtrudeEnds(const ExtrusionInfo& rule, const PolyVertices& input, std::vector<WKSPointZ>& bases,
                 std::vector<WKSPointZ>& tops);

// The first vertex whose top differs from its base (or holds a NaN) decides the direction.
struct Direction {
  bool moved = false;
  bool downward = false;
};
Direction FindDirection(const std::vector<WKSPointZ>& bases, const std::vector<WKSPointZ>& tops);

struct ExtrusionResult {
  std::vector<BYTE> bytes;  // a current-form multipatch buffer
  bool moved = false;       // some vertex's top differs from its base
  bool downward = false;    // the first vertex that moves goes down
};

// The multipatch of the extrusion: one triangle strip per part (top, base per vertex), and
// for polygons a top cap (the tops in the ring's order) and a bottom cap (the bases reversed),
// each one ring group, unless noTops or noBottoms. A polygon none of whose vertices moves
// gives its rings at the tops instead. Tops carry their base's M and ID. False when the counts
// do not fit a shape buffer, or a kind names no rule. Throws std::bad_alloc.
bool BuildExtrusion(const ExtrusionInfo& rule, const PolyVertices& input, bool polygon, bool noTops, bool noBottoms,
                    ExtrusionResult& result);

// The same from ends already found (ExtrudeEnds): `flat` writes the polygon's rings at the tops.
bool WriteExtrusion(const PolyVertices& input, const std::vector<WKSPointZ>& bases, const std::vector<WKSPointZ>& tops,
                    bool polygon, bool flat, bool noTops, bool noBottoms, ExtrusionResult& result);

}  // namespace KOVA::MultiPatchFormat
