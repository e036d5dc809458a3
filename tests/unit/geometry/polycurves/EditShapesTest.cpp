// Rectangles, circles and moves on the edit representation itself: which caches each
// operation leaves valid, and that refused input changes nothing, flags included.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "unit/geometry/polycurves/EditEnumFixture.h"

namespace {

using vxtest::polycurves::Coords;
using vxtest::polycurves::HeldPolygon;
using vxtest::polycurves::HeldPolyline;
using KOVA::EditPolyBase;

constexpr uint16_t c_Caches = EditPolyBase::c_EnvelopeValid | EditPolyBase::c_LengthValid |
                              EditPolyBase::c_AttributesValid | EditPolyBase::c_KnownSimple;

WKSPoint FromOf(KOVA::PathBase* part, LONG segment) {
  IPoint* p = nullptr;
  part->SegmentAt(segment)->get_FromPoint(&p);
  WKSPoint w = Coords(p);
  p->Release();
  return w;
}

// A move keeps length and simplicity: only the envelope is recomputed.
TEST(EditShapesRep, MovesInvalidateTheEnvelopeOnly) {
  HeldPolyline held({3, 2}, kovaAttrZ);
  EditPolyBase* rep = held.rep;
  rep->m_flags |= c_Caches;
  EXPECT_EQ(rep->Move(1, 2), S_OK);
  EXPECT_EQ(rep->m_flags & c_Caches, c_Caches & ~EditPolyBase::c_EnvelopeValid);
  EXPECT_EQ(FromOf(held.PartAt(1), 0).X, 101.0);
  EXPECT_EQ(FromOf(held.PartAt(1), 0).Y, 3.0);

  rep->m_flags |= c_Caches;
  EXPECT_EQ(rep->Move3D(-1, -2, 5), S_OK);
  EXPECT_EQ(rep->m_flags & c_Caches, c_Caches & ~EditPolyBase::c_EnvelopeValid);
  IPoint* p = nullptr;
  held.PartAt(0)->SegmentAt(1)->get_ToPoint(&p);
  double z = 0;
  p->get_Z(&z);
  EXPECT_EQ(Coords(p).X, 2.0);
  EXPECT_EQ(Coords(p).Y, 0.0);
  EXPECT_EQ(z, 5.0);
  p->Release();
}

// SetRectangle and SetCircle make the figure aside: a refusal leaves the parts (the same
// objects) and the flags, the known-simple mark among them, as they were.
TEST(EditShapesRep, RefusedFiguresChangeNothing) {
  HeldPolygon held({{{0, 0}, {0, 4}, {4, 4}, {0, 0}}, {{9, 9}, {9, 12}, {12, 12}, {9, 9}}}, 0);
  EditPolyBase* rep = held.rep;
  rep->m_flags = static_cast<uint16_t>(rep->m_flags & ~EditPolyBase::c_KnownSimple);
  const uint16_t flags = rep->m_flags;
  KOVA::Point* center = new KOVA::Point(1, 1, nullptr);
  for (double radius : {-2.0, std::nan("")}) {
    EXPECT_NE(rep->SetCircle(center, radius), S_OK) << radius;
    ASSERT_EQ(rep->PartCount(), 2);
    EXPECT_EQ(rep->Part(0), held.parts[0]);
    EXPECT_EQ(rep->Part(1), held.parts[1]);
    EXPECT_EQ(rep->m_flags, flags);
  }
  static_cast<IPoint*>(center)->Release();

  // Accepted, the circle replaces both parts and is known simple.
  center = new KOVA::Point(1, 1, nullptr);
  EXPECT_EQ(rep->SetCircle(center, 3), S_OK);
  static_cast<IPoint*>(center)->Release();
  ASSERT_EQ(rep->PartCount(), 1);
  EXPECT_NE(rep->m_flags & EditPolyBase::c_KnownSimple, 0);
  kovaGeometryType type = kovaGeometryNull;
  rep->Part(0)->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryRing);
}

TEST(EditShapesRep, TransformRefusesANullTransformation) {
  HeldPolyline held({3});
  const uint16_t flags = held.rep->m_flags;
  EXPECT_EQ(held.rep->Transform(kovaTransformForward, nullptr), E_POINTER);
  EXPECT_EQ(held.rep->m_flags, flags);
  EXPECT_EQ(held.rep->Part(0), held.parts[0]);
}

}  // namespace
