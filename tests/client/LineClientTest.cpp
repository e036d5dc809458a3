// The line through COM only: created by class identifier, asked through every interface it
// answers, given end points with Z, M and ID, measured, and written to and read from its
// curve record.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

const double c_NaN = std::nan("");

class LineClient : public VexaClient {
 protected:
  ComPtr<ILine2> NewLine() { return New<ILine2>(CLSID_Line); }

  ComPtr<ILine2> LineFrom(double fx, double fy, double tx, double ty) {
    ComPtr<ILine2> line = NewLine();
    WKSPoint f{fx, fy}, t{tx, ty};
    EXPECT_EQ(line->PutWKSCoords(&f, &t), S_OK);
    return line;
  }

  ComPtr<IPoint> NewPoint(double x, double y, double z = c_NaN, double m = c_NaN, LONG id = 0) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    As<IAttributeAwareness>(p)->put_AttributeAwareness(kovaAttrZ | kovaAttrM | kovaAttrPointID);
    p->PutCoords(x, y);
    p->put_Z(z);
    p->put_M(m);
    p->put_ID(id);
    return p;
  }

  static WKSPoint Coords(IPoint* p) {
    WKSPoint c{c_NaN, c_NaN};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }
};

TEST_F(LineClient, AnswersItsInterfacesWithTheirSubObjects) {
  ComPtr<ILine2> line = NewLine();
  ASSERT_TRUE(line);
  ComPtr<IUnknown> identity = As<IUnknown>(line);
  // Identifiers that share one sub-object, group by group.
  const std::vector<std::vector<const IID*>> groups = {
      {&IID_ITopologicalSegment2, &IID_ITopologicalSegment, &IID_ISegment, &IID_IGeometry},
      {&IID_ICurve, &IID_ILine, &IID_ILine2},
      {&IID_ICurve2, &IID_ICurve3},
      {&IID_ISegmentZ, &IID_ISegmentZ2},
      {&IID_IKOVASegment, &IID_IKOVASegment2},
      {&IID_IAttributeAwareness},
      {&IID_IConstructLine},
      {&IID_ITransform2D},
      {&IID_IProximityOperator},
      {&IID_IProximityOperator3D},
      {&IID_IClone},
      {&IID_ISegmentM},
      {&IID_ISegmentID},
      {&IID_ICurve3D},
  };
  std::vector<IUnknown*> parts;
  for (const auto& group : groups) {
    IUnknown* first = nullptr;
    for (const IID* iid : group) {
      ComPtr<IUnknown> part;
      ASSERT_EQ(line->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
      if (!first) first = part.Get();
      EXPECT_EQ(part.Get(), first) << GuidText(*iid).c_str() << " shares its group's sub-object";
      EXPECT_EQ(As<IUnknown>(part).Get(), identity.Get()) << "one identity";
    }
    for (IUnknown* other : parts) EXPECT_NE(other, first) << GuidText(*group[0]).c_str() << " has its own";
    parts.push_back(first);
  }
  for (const IID* iid : {&IID_IWin32Shape, &IID_IWkbSegment, &IID_IPoint, &IID_IEnvelope}) {
    ComPtr<IUnknown> none;
    EXPECT_EQ(line->QueryInterface(*iid, none.VoidAddress()), E_NOINTERFACE) << GuidText(*iid).c_str();
    EXPECT_FALSE(none);
  }
  ComPtr<IClassID> id = As<IClassID>(line);
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(id->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Line));
}

// The curve and geometry operations sit in three tables (the segment chain, ILine2 and
// ICurve3); each must answer the same from every one.
template <class I>
void CheckCurveTable(I* c, IUnknown* owner) {
  SCOPED_TRACE(GuidText(VX_IID_OF(I)).c_str());
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(c->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryLine);
  kovaGeometryDimension dimension = kovaGeometryNoDimension;
  EXPECT_EQ(c->get_Dimension(&dimension), S_OK);
  EXPECT_EQ(dimension, kovaGeometry1Dimension);
  ComPtr<ISpatialReference> sr;
  EXPECT_EQ(c->get_SpatialReference(sr.Address()), S_OK);
  EXPECT_FALSE(sr);
  EXPECT_EQ(c->putref_SpatialReference(nullptr), S_OK);
  VARIANT_BOOL empty = VARIANT_TRUE;
  EXPECT_EQ(c->get_IsEmpty(&empty), S_FALSE);
  ComPtr<IEnvelope> envelope;
  ASSERT_EQ(c->get_Envelope(envelope.Address()), S_OK);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
  EXPECT_EQ(xmin, 0);
  EXPECT_EQ(ymax, 4);
  EXPECT_EQ(c->SnapToSpatialReference(), S_OK);
  double length = 0;
  EXPECT_EQ(c->get_Length(&length), S_OK);
  EXPECT_EQ(length, 5);
  ComPtr<IPoint> from, to;
  ASSERT_EQ(c->get_FromPoint(from.Address()), S_OK);
  ASSERT_EQ(c->get_ToPoint(to.Address()), S_OK);
  double x = 0, y = 0;
  from->QueryCoords(&x, &y);
  EXPECT_EQ(x, 0);
  to->QueryCoords(&x, &y);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(c->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, to.Get()), S_OK);
  to->QueryCoords(&x, &y);
  EXPECT_EQ(x, 1.5);
  double along = 0, distance = 0;
  VARIANT_BOOL right = VARIANT_FALSE;
  EXPECT_EQ(c->QueryPointAndDistance(kovaNoExtension, to.Get(), VARIANT_FALSE, nullptr, &along, &distance, &right),
            S_OK);
  EXPECT_DOUBLE_EQ(along, 2.5);
  VARIANT_BOOL closed = VARIANT_TRUE;
  EXPECT_EQ(c->get_IsClosed(&closed), S_FALSE);
  EXPECT_EQ(c->ReverseOrientation(), S_OK);
  EXPECT_EQ(c->ReverseOrientation(), S_OK);
  EXPECT_EQ(As<IUnknown>(owner).Get(), As<IUnknown>(c).Get());
}

TEST_F(LineClient, EveryTableOfTheCurveOperationsAnswersAlike) {
  ComPtr<ILine2> line = LineFrom(0, 0, 3, 4);
  CheckCurveTable(As<ITopologicalSegment2>(line).Get(), line.Get());
  CheckCurveTable(line.Get(), line.Get());
  CheckCurveTable(As<ICurve3>(line).Get(), line.Get());
  // The Z pair sits in ISegmentZ2's table as in the segment's own.
  ComPtr<ISegmentZ2> z2 = As<ISegmentZ2>(line);
  EXPECT_EQ(z2->SetZs(1, 2), S_OK);
  double a = 0, b = 0;
  EXPECT_EQ(As<ISegment>(line)->QueryVertexAttributes(kovaAttrZ, &a, &b), S_OK);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(LineClient, EndPointsCarryZMAndIDOntoQueriedPoints) {
  ComPtr<ILine2> line = NewLine();
  ComPtr<IAttributeAwareness> aware = As<IAttributeAwareness>(line);
  ASSERT_EQ(aware->put_AttributeAwareness(kovaAttrZ | kovaAttrM | kovaAttrPointID), S_OK);
  ComPtr<IPoint> from = NewPoint(0, 0, 10, 100, 7), to = NewPoint(10, 0, 20, 200, 7);
  ASSERT_EQ(line->PutCoords(from.Get(), to.Get()), S_OK);

  double z0 = 0, z1 = 0, m0 = 0, m1 = 0;
  LONG id0 = 0, id1 = 0;
  EXPECT_EQ(As<ISegmentZ>(line)->GetZs(&z0, &z1), S_OK);
  EXPECT_EQ(As<ISegmentM>(line)->GetMs(&m0, &m1), S_OK);
  EXPECT_EQ(As<ISegmentID>(line)->GetIDs(&id0, &id1), S_OK);
  EXPECT_EQ(z0, 10);
  EXPECT_EQ(z1, 20);
  EXPECT_EQ(m0, 100);
  EXPECT_EQ(m1, 200);
  EXPECT_EQ(id0, 7);
  EXPECT_EQ(id1, 7);

  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  ASSERT_EQ(line->QueryPoint(kovaNoExtension, 2.5, VARIANT_FALSE, p.Get()), S_OK);
  double z = 0, m = 0;
  LONG id = 0;
  EXPECT_EQ(p->get_Z(&z), S_OK);
  EXPECT_EQ(p->get_M(&m), S_OK);
  EXPECT_EQ(p->get_ID(&id), S_OK);
  EXPECT_EQ(z, 12.5);
  EXPECT_EQ(m, 125);
  EXPECT_EQ(id, 7);

  // The queried end point carries the end's values and the line's awareness.
  ComPtr<IPoint> end;
  ASSERT_EQ(line->get_ToPoint(end.Address()), S_OK);
  EXPECT_EQ(end->get_Z(&z), S_OK);
  EXPECT_EQ(z, 20);

  // The envelope takes the Z and M ranges.
  ComPtr<IEnvelope> box;
  ASSERT_EQ(line->get_Envelope(box.Address()), S_OK);
  double lo = 0, hi = 0;
  box->get_ZMin(&lo);
  box->get_ZMax(&hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);

  // Reversal exchanges the values; the attributes stay with their points.
  EXPECT_EQ(line->ReverseOrientation(), S_OK);
  As<ISegmentZ>(line)->GetZs(&z0, &z1);
  EXPECT_EQ(z0, 20);
  EXPECT_EQ(z1, 10);

  // PutWKSCoords drops values and awareness.
  WKSPoint a{0, 0}, b{1, 1};
  EXPECT_EQ(line->PutWKSCoords(&a, &b), S_OK);
  LONG mask = -1;
  EXPECT_EQ(aware->get_AttributeAwareness(&mask), S_FALSE);
  EXPECT_EQ(mask, 0);
}

TEST_F(LineClient, PointsAlongTheLine) {
  ComPtr<ILine2> line = LineFrom(0, 0, 3, 4);
  struct Case {
    kovaSegmentExtension extension;
    double distance;
    bool asRatio;
    double x, y;
  };
  const Case cases[] = {
      {kovaNoExtension, 0.5, true, 1.5, 2},           {kovaNoExtension, 10, false, 3, 4},
      {kovaExtendEmbeddedAtTo, 10, false, 6, 8},     {kovaExtendTangentAtFrom, -5, false, -3, -4},
      {kovaNoExtension, 1e-12, true, 0, 0},           {kovaNoExtension, 1 - 1e-12, true, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    ASSERT_EQ(line->QueryPoint(c.extension, c.distance, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE, p.Get()), S_OK);
    WKSPoint q = Coords(p.Get());
    EXPECT_DOUBLE_EQ(q.X, c.x);
    EXPECT_DOUBLE_EQ(q.Y, c.y);
  }
  // Exactly the ends, not merely close to them.
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  line->QueryPoint(kovaNoExtension, 1e-12, VARIANT_TRUE, p.Get());
  EXPECT_EQ(Coords(p.Get()).X, 0.0);
}

TEST_F(LineClient, NearestPointsAndDistances) {
  ComPtr<ILine2> line = LineFrom(0, 0, 10, 0);
  struct Case {
    kovaSegmentExtension extension;
    double px, py;
    double nx, ny, along, from;
    VARIANT_BOOL right;
  };
  const Case cases[] = {
      {kovaNoExtension, 5, 5, 5, 0, 0.5, 5, VARIANT_FALSE},
      {kovaNoExtension, 5, -5, 5, 0, 0.5, 5, VARIANT_TRUE},
      {kovaNoExtension, -5, 1, 0, 0, 0, std::sqrt(26.0), VARIANT_FALSE},
      {kovaExtendEmbeddedAtFrom, -5, 1, -5, 0, -0.5, 1, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.px);
    ComPtr<IPoint> in = NewPoint(c.px, c.py), out = New<IPoint>(CLSID_Point);
    double along = c_NaN, from = c_NaN;
    VARIANT_BOOL right = VARIANT_TRUE;
    ASSERT_EQ(line->QueryPointAndDistance(c.extension, in.Get(), VARIANT_TRUE, out.Get(), &along, &from, &right), S_OK);
    WKSPoint n = Coords(out.Get());
    EXPECT_DOUBLE_EQ(n.X, c.nx);
    EXPECT_DOUBLE_EQ(n.Y, c.ny);
    EXPECT_DOUBLE_EQ(along, c.along);
    EXPECT_DOUBLE_EQ(from, c.from);
    EXPECT_EQ(right, c.right);

    ComPtr<IPoint> nearest;
    ASSERT_EQ(As<IProximityOperator>(line)->ReturnNearestPoint(in.Get(), c.extension, nearest.Address()), S_OK);
    EXPECT_DOUBLE_EQ(Coords(nearest.Get()).X, c.nx);
  }
  ComPtr<ILine2> empty = NewLine();
  ComPtr<IPoint> in = NewPoint(1, 1);
  double along = 0, from = 0;
  EXPECT_EQ(empty->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_FALSE, nullptr, &along, &from, nullptr),
            VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(along) && std::isnan(from));
  ComPtr<IPoint> nearest;
  EXPECT_EQ(As<IProximityOperator>(empty)->ReturnNearestPoint(in.Get(), kovaNoExtension, nearest.Address()),
            VX_E_EMPTY);
  EXPECT_FALSE(nearest);
}

TEST_F(LineClient, TangentsAndTheirRefusals) {
  ComPtr<ILine2> line = LineFrom(0, 0, 10, 0);
  ComPtr<ILine2> tangent = NewLine();
  ASSERT_EQ(line->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1, tangent.Get()), S_OK);
  WKSPoint a{}, b{};
  tangent->QueryWKSCoords(&a, &b);
  EXPECT_EQ(a.X, 5);
  EXPECT_EQ(b.X, 6);
  EXPECT_EQ(b.Y, 0);

  ComPtr<ILine2> point = LineFrom(1, 1, 1, 1);
  EXPECT_EQ(point->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1, tangent.Get()), VX_E_ZERO_LENGTH);
  VARIANT_BOOL empty = VARIANT_FALSE;
  tangent->get_IsEmpty(&empty);
  EXPECT_TRUE(empty);
  ErrorRecordTaken r = TakeErrorRecord(VX_E_ZERO_LENGTH);
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_ICurve));
  EXPECT_EQ(r.source, L"\"kova.Line\"");
}

TEST_F(LineClient, EmptinessIsKeptByEveryOperationThatMovesThePoints) {
  ComPtr<ILine2> line = NewLine();
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(line->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(line->ReverseOrientation(), S_OK);
  EXPECT_EQ(As<ITransform2D>(line)->Move(1, 2), S_OK);
  EXPECT_EQ(line->get_IsEmpty(&empty), S_OK);
  WKSPoint a{}, b{};
  line->QueryWKSCoords(&a, &b);
  EXPECT_TRUE(std::isnan(a.X) && std::isnan(a.Y) && std::isnan(b.X) && std::isnan(b.Y));

  // A zero-length line from put_FromPoint on an empty line; an empty point empties it again.
  ComPtr<IPoint> p = NewPoint(3, 4);
  EXPECT_EQ(line->put_FromPoint(p.Get()), S_OK);
  EXPECT_EQ(line->get_IsEmpty(&empty), S_FALSE);
  line->QueryWKSCoords(&a, &b);
  EXPECT_EQ(b.X, 3);
  EXPECT_EQ(b.Y, 4);
  ComPtr<IPoint> nothing = New<IPoint>(CLSID_Point);
  EXPECT_EQ(line->put_ToPoint(nothing.Get()), S_OK);
  EXPECT_EQ(line->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(line->PutCoords(p.Get(), nullptr), E_POINTER);

  // Equality looks at emptiness before anything else.
  ComPtr<ILine2> full = LineFrom(0, 0, 1, 1), other = NewLine();
  VARIANT_BOOL equal = VARIANT_TRUE;
  ComPtr<IClone> clone = As<IClone>(line);
  EXPECT_EQ(clone->IsEqual(As<IClone>(other).Get(), &equal), S_OK);
  EXPECT_EQ(clone->IsEqual(As<IClone>(full).Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(LineClient, CloneAssignAndEquality) {
  ComPtr<ILine2> line = LineFrom(0, 0, 3, 4);
  As<IAttributeAwareness>(line)->put_AttributeAwareness(kovaAttrZ);
  As<ISegmentZ>(line)->SetZs(1, 2);
  ComPtr<IClone> source = As<IClone>(line);
  ComPtr<IClone> copy;
  ASSERT_EQ(source->Clone(copy.Address()), S_OK);
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(source->IsEqual(copy.Get(), &is), S_OK);
  EXPECT_EQ(source->IsIdentical(copy.Get(), &is), S_FALSE);
  EXPECT_EQ(source->IsIdentical(source.Get(), &is), S_OK);
  // The copy has its own values, which count as the line is Z aware.
  As<ISegmentZ>(copy)->SetZs(5, 6);
  double z0 = 0, z1 = 0;
  As<ISegmentZ>(line)->GetZs(&z0, &z1);
  EXPECT_EQ(z0, 1);
  EXPECT_EQ(source->IsEqual(copy.Get(), &is), S_FALSE);

  ComPtr<ILine2> reversed = LineFrom(3, 4, 0, 0);
  As<ISegmentZ>(reversed)->SetZs(1, 2);
  EXPECT_EQ(source->IsEqual(As<IClone>(reversed).Get(), &is), S_FALSE);
  ComPtr<IPoint> point = NewPoint(1, 1);
  EXPECT_EQ(source->IsEqual(As<IClone>(point).Get(), &is), S_FALSE);

  // Without spatial references the lines' extent gives the tolerance, a fine grid near the
  // origin: a line moved by 0.2 is another line, one moved by 1e-7 the same.
  ComPtr<IClone> plain = As<IClone>(LineFrom(0, 0, 10, 0));
  EXPECT_EQ(plain->IsEqual(As<IClone>(LineFrom(0, 0.2, 10, 0.2)).Get(), &is), S_FALSE);
  EXPECT_EQ(is, VARIANT_FALSE);
  EXPECT_EQ(plain->IsEqual(As<IClone>(LineFrom(0, 1e-7, 10, 1e-7)).Get(), &is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);

  ComPtr<IClone> target = As<IClone>(NewLine());
  EXPECT_EQ(target->Assign(As<IClone>(point).Get()), VX_E_WRONG_TYPE);
  ErrorRecordTaken r = TakeErrorRecord(VX_E_WRONG_TYPE);
  EXPECT_EQ(r.description, L"The geometry type or shape type is wrong for this operation.");
  EXPECT_EQ(target->Assign(source.Get()), S_OK);
  EXPECT_EQ(target->IsEqual(source.Get(), &is), S_OK);
}

TEST_F(LineClient, CurveRecordRoundTripsAndRefusesShortRoom) {
  ComPtr<ILine2> line = LineFrom(1, 2, 3, 4);
  ComPtr<IKOVASegment2> record = As<IKOVASegment2>(line);
  LONG size = -1;
  EXPECT_EQ(record->get_KOVASegmentSize(&size), S_OK);
  EXPECT_EQ(size, 0);

  BYTE bytes[8];
  std::memset(bytes, 0xAB, sizeof bytes);
  LONG room = 3;
  EXPECT_EQ(record->ExportToKOVASegment2(0, bytes, &room), VX_E_BAD_VALUE);
  EXPECT_EQ(room, 0);
  EXPECT_EQ(bytes[0], 0xAB) << "nothing written into too little room";
  room = sizeof bytes;
  ASSERT_EQ(record->ExportToKOVASegment(bytes, &room), S_OK);
  ASSERT_EQ(room, 4);
  const BYTE expected[4] = {2, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 4), 0);
  EXPECT_EQ(bytes[4], 0xAB);

  // Import into another line with only M values, then export again: the same bytes.
  ComPtr<ILine2> other = LineFrom(9, 9, 8, 8);
  ComPtr<IKOVASegment2> otherRecord = As<IKOVASegment2>(other);
  WKSPoint f{5, 6}, t{7, 8};
  double ms[2] = {10, 20};
  LONG read = -1;
  EXPECT_EQ(otherRecord->ImportFromKOVASegment(&f, &t, nullptr, ms, nullptr, 3, bytes, &read), VX_E_BAD_VALUE);
  ErrorRecordTaken r = TakeErrorRecord(VX_E_BAD_VALUE);
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_IKOVASegment));
  EXPECT_EQ(r.description, L"The value is out of range, or the record does not describe a valid segment.");
  WKSPoint a{}, b{};
  other->QueryWKSCoords(&a, &b);
  EXPECT_EQ(a.X, 9) << "a refused record changes nothing";
  ASSERT_EQ(otherRecord->ImportFromKOVASegment(&f, &t, nullptr, ms, nullptr, 4, bytes, &read), S_OK);
  EXPECT_EQ(read, 4);
  other->QueryWKSCoords(&a, &b);
  EXPECT_EQ(a.X, 5);
  EXPECT_EQ(b.Y, 8);
  LONG mask = 0;
  As<IAttributeAwareness>(other)->get_AttributeAwareness(&mask);
  EXPECT_EQ(mask, kovaAttrM);
  BYTE again[4] = {};
  room = 4;
  ASSERT_EQ(otherRecord->ExportToKOVASegment(again, &room), S_OK);
  EXPECT_EQ(std::memcmp(again, bytes, 4), 0);

  // A record of another segment type.
  BYTE arc[4] = {1, 0, 0, 0};
  EXPECT_EQ(otherRecord->ImportFromKOVASegment(&t, &f, nullptr, nullptr, nullptr, 128, arc, &read), VX_E_WRONG_TYPE);
  other->QueryWKSCoords(&a, &b);
  EXPECT_EQ(a.X, 5);
  As<IAttributeAwareness>(other)->get_AttributeAwareness(&mask);
  EXPECT_EQ(mask, kovaAttrM);
  EXPECT_EQ(otherRecord->ImportFromKOVASegment(&t, &f, nullptr, nullptr, nullptr, 128, nullptr, &read), E_POINTER);
}

TEST_F(LineClient, ErrorRecordsNameTheSourceHelpFileInterfaceAndMessage) {
  ComPtr<ILine2> empty = NewLine();
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT hr;
    const IID* iid;
    const wchar_t* description;
  };
  const wchar_t* emptyText = L"The operation cannot be performed on an empty geometry.";
  const std::vector<Case> cases = {
      {"angle of an empty line",
       [&] {
         double a = 0;
         return empty->get_Angle(&a);
       },
       VX_E_EMPTY, &IID_ILine, emptyText},
      {"length of an empty line",
       [&] {
         double l = 0;
         return empty->get_Length(&l);
       },
       VX_E_EMPTY, &IID_ILine, emptyText},
      {"awareness bits above the byte",
       [&] { return As<IAttributeAwareness>(empty)->put_AttributeAwareness(256); }, E_INVALIDARG,
       &IID_IAttributeAwareness, L"The attribute awareness mask is not valid."},
      {"subcurve of an empty line",
       [&] {
         ComPtr<ICurve> part;
         HRESULT hr = empty->GetSubcurve(0, 1, VARIANT_TRUE, part.Address());
         EXPECT_FALSE(part);
         return hr;
       },
       VX_E_EMPTY, &IID_ICurve, emptyText},
      {"shift without a geographic system",
       [&] { return As<ISegment>(empty)->GeographicShift(0); }, VX_E_NO_GEOGRAPHIC_SYSTEM, &IID_IGeometry,
       L"The geometry has no geographic coordinate system."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorRecordTaken r = TakeErrorRecord(c.call());
    EXPECT_EQ(r.hr, c.hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid));
    EXPECT_EQ(r.source, L"\"kova.Line\"");
    EXPECT_EQ(r.help, L"\"Vexa.hlp\"");
    EXPECT_EQ(r.description, c.description);
  }
}

TEST_F(LineClient, SegmentAttributeOperations) {
  ComPtr<ILine2> line = LineFrom(0, 0, 10, 0);
  ComPtr<ISegment> segment = As<ISegment>(line);
  ComPtr<IAttributeAwareness> aware = As<IAttributeAwareness>(line);
  ASSERT_EQ(segment->PutVertexAttributes(kovaAttrM, 0, 10), S_OK);
  LONG where = -1;
  EXPECT_EQ(segment->VertexAttributeOn(kovaAttrM, 5, &where), S_OK);
  EXPECT_EQ(where, 1);
  double d = 0;
  EXPECT_EQ(segment->GetDistanceAtVertexAttribute(kovaAttrM, 4, VARIANT_FALSE, &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 4);
  EXPECT_EQ(segment->GetVertexAttributeAtDistance(kovaAttrM, 0.25, VARIANT_TRUE, &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 2.5);
  // Setting values does not make the line aware of them.
  LONG mask = -1;
  EXPECT_EQ(aware->get_AttributeAwareness(&mask), S_FALSE);
  EXPECT_EQ(aware->get_AttributeDefined(&mask), S_OK);
  EXPECT_EQ(mask, kovaAttrM);

  // Points at a value, made through the line's own point query.
  aware->put_AttributeAwareness(kovaAttrM);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(segment->GetPointsAtVertexAttribute(kovaAttrM, 4, 0, points.Address()), S_OK);
  ASSERT_TRUE(points);
  LONG count = 0;
  points->get_PointCount(&count);
  EXPECT_EQ(count, 1);
  ComPtr<IPoint> p;
  points->get_Point(0, p.Address());
  EXPECT_DOUBLE_EQ(Coords(p.Get()).X, 4);

  // IDs: saturated and given back as stored.
  As<ISegmentID>(line)->SetIDs(3, -4);
  LONG id0 = 0, id1 = 0;
  As<ISegmentID>(line)->GetIDs(&id0, &id1);
  EXPECT_EQ(id0, 3);
  EXPECT_EQ(id1, -4);
  EXPECT_EQ(segment->PutVertexAttributes(kovaAttrPointID, 1e12, c_NaN), S_OK);
  As<ISegmentID>(line)->GetIDs(&id0, &id1);
  EXPECT_EQ(id0, 2147483647);
  EXPECT_EQ(id1, 0);
}

}  // namespace

// The operations every segment inherits from the base: rotation and scaling about a point,
// moving by a vector, the normal and the turn into the next line.
TEST_F(LineClient, InheritedMovesNormalAndTurn) {
  const double c_eps = 1e-12;
  struct Case {
    const char* name;
    std::function<HRESULT(ITransform2D*)> apply;
    WKSPoint from, to;
  } cases[] = {
      {"rotate a quarter turn about (1,0)",
       [&](ITransform2D* t) { return t->Rotate(NewPoint(1, 0).Get(), std::acos(-1.0) / 2); }, {1, 0}, {1, 2}},
      {"scale by (2,-1) about (1,0)", [&](ITransform2D* t) { return t->Scale(NewPoint(1, 0).Get(), 2, -1); },
       {1, 0}, {5, 0}},
      {"move by the vector (0,0)-(3,4)",
       [&](ITransform2D* t) { return t->MoveVector(As<ILine>(LineFrom(0, 0, 3, 4)).Get()); }, {4, 4}, {6, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ILine2> line = LineFrom(1, 0, 3, 0);
    ASSERT_EQ(c.apply(As<ITransform2D>(line).Get()), S_OK);
    WKSPoint f{}, t{};
    ASSERT_EQ(line->QueryWKSCoords(&f, &t), S_OK);
    EXPECT_NEAR(f.X, c.from.X, c_eps);
    EXPECT_NEAR(f.Y, c.from.Y, c_eps);
    EXPECT_NEAR(t.X, c.to.X, c_eps);
    EXPECT_NEAR(t.Y, c.to.Y, c_eps);
  }
  // A null origin changes nothing.
  ComPtr<ILine2> line = LineFrom(1, 0, 3, 0);
  EXPECT_EQ(As<ITransform2D>(line)->Rotate(nullptr, 1.0), E_POINTER);

  // The normal at the middle points right of travel.
  ComPtr<ILine2> normal = NewLine();
  ASSERT_EQ(line->QueryNormal(kovaNoExtension, 0.5, VARIANT_TRUE, 1.0, As<ILine>(normal).Get()), S_OK);
  WKSPoint a{}, b{};
  ASSERT_EQ(normal->QueryWKSCoords(&a, &b), S_OK);
  EXPECT_NEAR(a.X, 2, c_eps);
  EXPECT_NEAR(b.Y, -1, c_eps);

  // Turning from (1,0)-(3,0) into a line that goes up is a left turn, down a right turn.
  LONG left = 0, right = 0;
  EXPECT_EQ(As<ISegment>(line)->ReturnTurnDirection(As<ISegment>(LineFrom(3, 0, 4, 1)).Get(), &left), S_OK);
  EXPECT_EQ(As<ISegment>(line)->ReturnTurnDirection(As<ISegment>(LineFrom(3, 0, 4, -1)).Get(), &right), S_OK);
  EXPECT_EQ(left, kovaTurnLeft);
  EXPECT_EQ(right, kovaTurnRight);
}

// A line without Z, M or ID hands out nearest points without them, whatever the caller's
// point held before.
TEST_F(LineClient, NearestPointOfABareLineCarriesNoAttributes) {
  ComPtr<ILine2> line = LineFrom(0, 0, 4, 0);
  ComPtr<IPoint> out = NewPoint(9, 9, 5, 6, 7);
  ComPtr<IPoint> query = NewPoint(1, 2);
  ASSERT_EQ(As<IProximityOperator>(line)->QueryNearestPoint(query.Get(), kovaNoExtension, out.Get()), S_OK);
  WKSPoint c = Coords(out.Get());
  EXPECT_EQ(c.X, 1);
  EXPECT_EQ(c.Y, 0);
  LONG aware = -1;
  ASSERT_TRUE(SUCCEEDED(As<IAttributeAwareness>(out)->get_AttributeAwareness(&aware)));
  EXPECT_EQ(aware, 0);
  double z = 0, m = 0;
  out->get_Z(&z);
  out->get_M(&m);
  EXPECT_TRUE(std::isnan(z));
  EXPECT_TRUE(std::isnan(m));

  // QueryPointAndDistance takes the same path.
  ComPtr<IPoint> out2 = NewPoint(9, 9, 5, 6, 7);
  double along = 0, from = 0;
  VARIANT_BOOL right = VARIANT_FALSE;
  ASSERT_EQ(line->QueryPointAndDistance(kovaNoExtension, query.Get(), VARIANT_FALSE, out2.Get(), &along, &from, &right),
            S_OK);
  ASSERT_TRUE(SUCCEEDED(As<IAttributeAwareness>(out2)->get_AttributeAwareness(&aware)));
  EXPECT_EQ(aware, 0);
  EXPECT_EQ(along, 1);
  EXPECT_EQ(from, 2);
}
