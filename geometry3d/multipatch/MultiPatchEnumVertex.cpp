/*
 * Turns a position in the part-by-part walk into an index into the multipatch's one point
 * sequence, and reads or writes the vertex there through the owning multipatch. The cursor
 * supplies a part's start and length, Flat adds the position within the part, and reads and writes
 * both go through Flat. Each enumerator, copies included, holds one reference on its owner from
 * construction to destruction. The walk's totals are taken once in the constructor, so Flat tests
 * its index against the point count the buffer has now.
 */
#include "geometry3d/multipatch/MultiPatchEnumVertex.h"

#include <new>

#include "geometry/core/GeometryErrors.h"
#include "geometry3d/multipatch/MultiPatch.h"

namespace KOVA {

namespace {

// What a write changes, as MultiPatch::WriteVertex names it.
enum : int { c_writeX = 0, c_writeY = 1, c_writeZ = 2, c_writeM = 3, c_writeID = 4 };

IUnknown* OwnerUnknown(MultiPatch& owner) { return static_cast<IGeometry5*>(&owner); }

}  // namespace

// Takes the length as the distance to the next part's start. With starts 0 and 4 and 10 points,
// entering part 1 sets start to 4 and returns 6, because PartStart gives the point count for the
// part past the last.
LONG MultiPatchPartCursor::Enter(LONG part) {
  const MultiPatchFormat::MultiPatchBuffer& b = owner->BufferValues();
  if (part < 0 || part >= b.Sections().parts) {
    entered = -1;
    return 0;
  }
  entered = part;
  start = b.PartStart(part);
  const LONG n = b.PartStart(part + 1) - start;
  return n > 0 ? n : 0;
}

IEnumVertex* NewMultiPatchEnumVertex(MultiPatch& owner) {
  return new (std::nothrow) MultiPatchEnumVertex(owner);
}

MultiPatchEnumVertex::MultiPatchEnumVertex(MultiPatch& owner) noexcept {
  m_walk.cursor.owner = &owner;
  m_walk.parts = owner.BufferValues().Sections().parts;
  m_walk.total = owner.BufferValues().Sections().points;
  if (m_walk.total != 0) Reset();
  OwnerUnknown(owner)->AddRef();
}

MultiPatchEnumVertex::MultiPatchEnumVertex(const MultiPatchEnumVertex& other) noexcept : PartsEnumVertex(other) {
  // The base copy carries over the owner pointer alone, so the copy needs a reference to match the
  // Release in its own destructor.
  OwnerUnknown(*m_walk.cursor.owner)->AddRef();
}

MultiPatchEnumVertex::~MultiPatchEnumVertex() { OwnerUnknown(*m_walk.cursor.owner)->Release(); }

HRESULT MultiPatchEnumVertex::Clone(IEnumVertex** copy) { return CopyEnumerator(*this, IID_IEnumVertex, copy); }

LONG MultiPatchEnumVertex::Flat() const {
  if (!OnVertex()) return -1;
  // The sum is made in 64 bits so that it cannot overflow before it is compared with the point
  // count.
  const int64_t i = static_cast<int64_t>(m_walk.cursor.start) + m_walk.index;
  return i < m_walk.cursor.owner->BufferValues().Sections().points ? static_cast<LONG>(i) : -1;
}

void MultiPatchEnumVertex::ReadVertex(IPoint* point) {
  const LONG i = Flat();
  if (i < 0)
    point->SetEmpty();
  else
    m_walk.cursor.owner->QueryPoint(i, point);
}

void MultiPatchEnumVertex::ReadWKS(WKSPoint* point) {
  const LONG i = Flat();
  if (i < 0)
    point->X = point->Y = NumericConstants::TheNaN;
  else
    m_walk.cursor.owner->QueryWKSPoints(i, 1, point);
}

HRESULT MultiPatchEnumVertex::Write(int what, double value) {
  const LONG i = Flat();
  if (i < 0) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
  return m_walk.cursor.owner->WriteVertex(i, what, value);
}

HRESULT MultiPatchEnumVertex::put_X(double x) { return Write(c_writeX, x); }
HRESULT MultiPatchEnumVertex::put_Y(double y) { return Write(c_writeY, y); }
HRESULT MultiPatchEnumVertex::put_Z(double z) { return Write(c_writeZ, z); }

HRESULT MultiPatchEnumVertex::put_M(double m) {
  if (!(m_walk.cursor.owner->Awareness() & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IEnumVertex);
  return Write(c_writeM, m);
}

HRESULT MultiPatchEnumVertex::put_ID(LONG id) {
  if (!(m_walk.cursor.owner->Awareness() & kovaAttrPointID))
    return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IEnumVertex);
  // A double holds every 32-bit ID exactly, so the shared Write path loses nothing.
  return Write(c_writeID, static_cast<double>(id));
}

// An attribute without its section is not written.
HRESULT MultiPatchEnumVertex::put_Attribute(kovaGeometryAttributes attribute, double value) {
  switch (attribute) {
    case kovaAttrZ:
      return Write(c_writeZ, value);
    case kovaAttrM:
      return Write(c_writeM, value);
    case kovaAttrPointID:
      return Write(c_writeID, value);
    default:
      return S_OK;
  }
}

}  // namespace KOVA
