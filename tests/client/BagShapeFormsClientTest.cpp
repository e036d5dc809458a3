// The bag's shape-buffer forms: one geometry stands for the members (the only member itself, or
// their union as a multipoint, polyline or polygon), and only a bag of one member reads a
// shape buffer, into that member.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bag.h"
#include "vexa/envelope.h"
#include "vexa/environment.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class BagShapeForms : public VexaClient {
 protected:
  ComPtr<IGeometryCollection> NewBag(std::vector<ComPtr<IGeometry>> members) {
    ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
    for (ComPtr<IGeometry>& m : members) EXPECT_EQ(bag->AddGeometry(m.Get(), nullptr, nullptr), S_OK);
    return bag;
  }
  ComPtr<IGeometry> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return As<IGeometry>(p.Get());
  }
  ComPtr<IGeometry> NewPoints(REFCLSID clsid, std::vector<WKSPoint> points) {
    ComPtr<IPointCollection> c = New<IPointCollection>(clsid);
    EXPECT_EQ(c->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    ComPtr<ITopologicalOperator> t;
    if (SUCCEEDED(c->QueryInterface(IID_ITopologicalOperator, t.VoidAddress()))) {
      EXPECT_EQ(t->Simplify(), S_OK);
    }
    return As<IGeometry>(c.Get());
  }
  static std::vector<BYTE> Shape(IUnknown* g) {
    ComPtr<IKOVAShape> shape = As<IKOVAShape>(g);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(std::max<LONG>(size, 0)));
    LONG written = size;
    EXPECT_EQ(shape->ExportToKOVAShape(&written, bytes.data()), S_OK);
    EXPECT_EQ(written, size);
    return bytes;
  }
  static std::vector<WKSPoint> Points(IUnknown* g) {
    ComPtr<IPointCollection> c = As<IPointCollection>(g);
    LONG n = 0;
    EXPECT_EQ(c->get_PointCount(&n), S_OK);
    std::vector<WKSPoint> points(static_cast<size_t>(n));
    if (n > 0) {
      EXPECT_EQ(c->QueryWKSPoints(0, n, points.data()), S_OK);
    }
    return points;
  }
};

// A bag of one member writes that member's buffer byte for byte, whatever its type.
TEST_F(BagShapeForms, OneMemberWritesItsOwnBuffer) {
  std::vector<std::pair<const char*, ComPtr<IGeometry>>> members = {
      {"point", NewPoint(3, 4)},
      {"polyline", NewPoints(CLSID_Polyline, {{0, 0}, {2, 1}, {4, 0}})},
      {"polygon", NewPoints(CLSID_Polygon, {{0, 0}, {0, 3}, {3, 3}, {3, 0}, {0, 0}})},
      {"multipoint", NewPoints(CLSID_Multipoint, {{1, 1}, {5, 2}})},
  };
  for (auto& [name, member] : members) {
    SCOPED_TRACE(name);
    ComPtr<IGeometryCollection> bag = NewBag({member});
    LONG type = -1, modifiers = -1, ownType = -2, ownModifiers = -2;
    EXPECT_EQ(As<IKOVAShape>(bag.Get())->QueryKOVAShapeType(&type, &modifiers), S_OK);
    EXPECT_EQ(As<IKOVAShape>(member.Get())->QueryKOVAShapeType(&ownType, &ownModifiers), S_OK);
    EXPECT_EQ(type, ownType);
    EXPECT_EQ(modifiers, ownModifiers);
    EXPECT_EQ(Shape(bag.Get()), Shape(member.Get()));
  }
}

// Several members write their union: points a multipoint, polylines one polyline, polygons one
// polygon; the form follows the members as they change.
TEST_F(BagShapeForms, SeveralMembersWriteTheirUnion) {
  ComPtr<IGeometryCollection> bag = NewBag({NewPoint(1, 2)});
  LONG type = 0, modifiers = 0;
  ASSERT_EQ(As<IKOVAShape>(bag.Get())->QueryKOVAShapeType(&type, &modifiers), S_OK);
  EXPECT_EQ(type & 0xFF, kovaShapePoint);
  ASSERT_EQ(bag->AddGeometry(NewPoint(7, 5).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(As<IKOVAShape>(bag.Get())->QueryKOVAShapeType(&type, &modifiers), S_OK);
  EXPECT_EQ(type & 0xFF, kovaShapeMultipoint);
  ComPtr<IGeometry> read;
  ComPtr<IGeometryFactory> factory = New<IGeometryFactory>(CLSID_GeometryEnvironment);
  std::vector<BYTE> bytes = Shape(bag.Get());
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(factory->CreateGeometry(&size, bytes.data(), read.Address()), S_OK);
  std::vector<WKSPoint> points = Points(read.Get());
  ASSERT_EQ(points.size(), 2u);
  std::sort(points.begin(), points.end(), [](WKSPoint a, WKSPoint b) { return a.X < b.X; });
  EXPECT_EQ(points[0].X, 1);
  EXPECT_EQ(points[0].Y, 2);
  EXPECT_EQ(points[1].X, 7);
  EXPECT_EQ(points[1].Y, 5);

  // Two squares sharing an edge write one polygon of their joint area; two disjoint lines one
  // polyline of both lengths.
  ComPtr<IGeometryCollection> squares =
      NewBag({NewPoints(CLSID_Polygon, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}),
              NewPoints(CLSID_Polygon, {{1, 0}, {1, 1}, {3, 1}, {3, 0}, {1, 0}})});
  bytes = Shape(squares.Get());
  size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(factory->CreateGeometry(&size, bytes.data(), read.Address()), S_OK);
  double area = 0;
  EXPECT_EQ(As<IArea>(read.Get())->get_Area(&area), S_OK);
  EXPECT_NEAR(area, 3.0, 1e-9);
  LONG parts = 0;
  EXPECT_EQ(As<IGeometryCollection>(read.Get())->get_GeometryCount(&parts), S_OK);
  EXPECT_EQ(parts, 1);

  ComPtr<IGeometryCollection> lines = NewBag(
      {NewPoints(CLSID_Polyline, {{0, 0}, {3, 4}}), NewPoints(CLSID_Polyline, {{10, 0}, {10, 2}})});
  bytes = Shape(lines.Get());
  size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(factory->CreateGeometry(&size, bytes.data(), read.Address()), S_OK);
  double length = 0;
  EXPECT_EQ(As<ICurve>(read.Get())->get_Length(&length), S_OK);
  EXPECT_NEAR(length, 7.0, 1e-9);
}

// No shape can stand for an empty bag, nor for a single member without a shape form.
TEST_F(BagShapeForms, BagsWithoutAShapeRefuseWithARecord) {
  ComPtr<ILine> segment = New<ILine>(CLSID_Line);
  ComPtr<IPoint> from = New<IPoint>(CLSID_Point), to = New<IPoint>(CLSID_Point);
  ASSERT_EQ(from->PutCoords(0, 0), S_OK);
  ASSERT_EQ(to->PutCoords(1, 1), S_OK);
  ASSERT_EQ(segment->PutCoords(from.Get(), to.Get()), S_OK);
  struct Case {
    const char* name;
    ComPtr<IGeometryCollection> bag;
    HRESULT hr;
  } cases[] = {
      {"empty", NewBag({}), E_FAIL},
      {"one segment", NewBag({As<IGeometry>(segment.Get())}), E_NOINTERFACE},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(c.bag.Get());
    LONG size = 77, type = 0, modifiers = 0;
    std::vector<BYTE> room(64, 0xAB);
    std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"type", [&] { return shape->QueryKOVAShapeType(&type, &modifiers); }},
        {"size", [&] { return shape->get_KOVAShapeSize(&size); }},
        {"export", [&] {
           size = 64;
           return shape->ExportToKOVAShape(&size, room.data());
         }},
    };
    for (auto& [name, call] : calls) {
      SCOPED_TRACE(name);
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(call(), c.hr);
      ErrorRecordTaken record = TakeErrorRecord();
      EXPECT_TRUE(IsEqualGUID(record.iid, IID_IKOVAShape2));
      EXPECT_FALSE(record.description.empty());
    }
    EXPECT_EQ(room, std::vector<BYTE>(64, 0xAB));
  }
}

// The member of a one-member bag reads the buffer and the bag's envelope follows; a bag of
// several members refuses (an import into their union would be lost); the plain imports are
// not offered; a damaged buffer leaves the member as it was.
TEST_F(BagShapeForms, OnlyTheOneMemberReadsABuffer) {
  ComPtr<IGeometry> member = NewPoints(CLSID_Polyline, {{0, 0}, {1, 1}});
  ComPtr<IGeometryCollection> bag = NewBag({member});
  ComPtr<IEnvelope> before;
  ASSERT_EQ(As<IGeometry>(bag.Get())->get_Envelope(before.Address()), S_OK);
  std::vector<BYTE> other = Shape(NewPoints(CLSID_Polyline, {{5, 5}, {9, 6}, {9, 9}}).Get());
  ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(bag.Get());
  LONG size = static_cast<LONG>(other.size());
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, other.data()), S_OK);
  EXPECT_EQ(size, static_cast<LONG>(other.size()));
  EXPECT_EQ(Points(member.Get()).size(), 3u);
  EXPECT_EQ(Shape(bag.Get()), other);
  ComPtr<IEnvelope> after;
  ASSERT_EQ(As<IGeometry>(bag.Get())->get_Envelope(after.Address()), S_OK);
  WKSEnvelope box{};
  after->QueryWKSCoords(&box);
  EXPECT_EQ(box.XMin, 5);
  EXPECT_EQ(box.YMax, 9);

  // A damaged buffer: the member's own reader refuses it and keeps what it had.
  std::vector<BYTE> cut(other.begin(), other.begin() + 20);
  size = static_cast<LONG>(cut.size());
  EXPECT_TRUE(FAILED(shape->ImportFromKOVAShapeEx(kovaShapeImportNonTrusted, &size, cut.data())));
  EXPECT_EQ(Shape(member.Get()), other);

  size = static_cast<LONG>(other.size());
  EXPECT_EQ(shape->ImportFromKOVAShape(&size, other.data()), E_NOTIMPL);
  EXPECT_EQ(shape->NonTrustedImportFromKOVAShape(&size, other.data()), E_NOTIMPL);
  EXPECT_EQ(shape->AttachToKOVAShape(&size, other.data()), E_NOTIMPL);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, nullptr, other.data()), E_POINTER);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, nullptr), E_POINTER);

  ComPtr<IGeometry> second = NewPoints(CLSID_Polyline, {{20, 0}, {21, 0}});
  ASSERT_EQ(bag->AddGeometry(second.Get(), nullptr, nullptr), S_OK);
  SetErrorInfo(0, nullptr);
  size = static_cast<LONG>(other.size());
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, other.data()), E_FAIL);
  EXPECT_TRUE(IsEqualGUID(TakeErrorRecord().iid, IID_IKOVAShape2));
  EXPECT_EQ(Points(second.Get()).size(), 2u);
  EXPECT_EQ(Shape(member.Get()), other);
}

}  // namespace
