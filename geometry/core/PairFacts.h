// What a pairwise call reads of each operand before it picks a kernel: the type, emptiness,
// spatial reference and box, whether it carries Z, and a point's coordinates. The library's
// own points, envelopes, polylines and polygons hand them over in one call of a private
// interface; any other geometry answers the same questions through its public interfaces,
// each asked only when the call needs the answer. Either way the answers are the same, so a
// dispatcher reads each operand once and the kernels take what it read.
#pragma once

#include "framework/OwnClasses.h"
#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/platform/com.h"

namespace KOVA {

struct PairFacts {
  IGeometry* geometry = nullptr;  // the operand read, as the dispatcher holds it
  int type = 0;                   // 0 when the geometry does not answer
  bool empty = true;
  bool zAware = false;
  // Borrowed: the geometry holds it for as long as the call holds the geometry.
  ISpatialReference* spatialReference = nullptr;
  WKSEnvelope box = WKS::EmptyEnvelope();  // empty for an empty geometry
  bool hasPoint = false;                   // a non-empty point: point is its X and Y
  bool hasPointZ = false;                  // point.Z read too (NaN where the point has none)
  WKSPointZ point{c_WKSNaN, c_WKSNaN, c_WKSNaN};
};

// {6A0C8E21-4B7D-4F0E-9C53-2D1E7A90B4C6}: answered by the library's own geometries alone, so
// another maker's object is always read through its public interfaces.
VX_DEFINE_GUID(IID_IKOVAPairFacts, 0x6A0C8E21, 0x4B7D, 0x4F0E, 0x9C, 0x53, 0x2D, 0x1E, 0x7A, 0x90, 0xB4, 0xC6);
struct IKOVAPairFacts : public IUnknown {
  // Fills every field; a point's Z only with z (it is what get_Z answers, its record included).
  virtual void ReadPairFacts(bool z, PairFacts* facts) = 0;  // 3
};

// The pair-facts interface of face when face is the IGeometry pointer of an unaggregated object
// of one of the library's own geometry classes (framework/OwnClasses.h), uncounted; null
// otherwise. kind (may be null) receives the class's kind.
inline IKOVAPairFacts* g_OwnPairFacts(const void* face, OwnClassKind* kind = nullptr) {
  OwnClassKind k = OwnClassKind::SpatialReference;
  void* own = g_OwnClassFace(face, &k);
  if (!own || k == OwnClassKind::SpatialReference) return nullptr;
  if (kind) *kind = k;
  return static_cast<IKOVAPairFacts*>(own);
}

// Enters T, whose IGeometry pointer is its IGeometry5 part.
template <class T>
void g_EnterOwnGeometry(T* self, OwnClassKind kind) {
  g_EnterOwnClass<T, IGeometry5, IKOVAPairFacts>(self, kind);
}

// The source the pair dispatch's records name.
inline constexpr wchar_t c_PairDispatchSource[] = L"kovaGeometry.GeometryEnvironment";

// One operand of a pairwise call. The library's geometries are read at construction; another
// geometry is asked each question on first need, as the dispatchers always asked it.
class PairOperand {
 public:
  PairOperand(IGeometry* g, bool z);
  PairOperand(const PairOperand&) = delete;
  PairOperand& operator=(const PairOperand&) = delete;

  IGeometry* Geometry() const { return m_geometry; }
  bool Own() const { return m_own; }
  int Type();
  bool IsEmpty();
  ISpatialReference* SpatialReference();
  // The box; for another geometry read under an error scope, so a refusal on the way leaves
  // the caller's record alone (the tolerance scopes' reading).
  WKSEnvelope BoxInScope();
  // What the library's geometries handed over; null for another geometry.
  const PairFacts* Facts() const { return m_own ? &m_facts : nullptr; }

 private:
  IGeometry* m_geometry;
  bool m_own = false;
  bool m_typeRead = false, m_emptyRead = false, m_referenceRead = false;
  ComPtr<ISpatialReference> m_heldReference;  // another geometry's, counted
  PairFacts m_facts;
};

// Whether the operands' references agree (a missing one agrees with any), as
// g_SpatialReferencesAreEqual of the two geometries answers; common (may be null) receives the
// reference the pair carries, borrowed.
bool g_PairReferencesAreEqual(PairOperand& a, PairOperand& b, ISpatialReference** common);

// The facts when they are g's, else null: a kernel handed another operand's facts reads g.
inline const PairFacts* g_FactsOf(const PairFacts* facts, IGeometry* g) {
  return facts && facts->geometry == g ? facts : nullptr;
}

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAPairFacts, KOVA::IID_IKOVAPairFacts);
