// Polygons of square rings for the ring-structure and component client tests: clockwise rings
// are exterior, counter-clockwise ones interior; the rings keep their input order until a query
// needs the canonical one.
#pragma once

#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"

namespace vxtest::client {
inline namespace polygon_rings_h {

struct Square {
  double x, y, size;
  bool clockwise;
};

inline Square Shell(double x, double y, double size) { return {x, y, size, true}; }
inline Square Hole(double x, double y, double size) { return {x, y, size, false}; }

inline void AddSquare(vxtest::Form& f, const Square& s) {
  f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
  const double x0 = s.x, y0 = s.y, x1 = s.x + s.size, y1 = s.y + s.size;
  const std::vector<double> cw = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
  const std::vector<double> ccw = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
  const std::vector<double>& ring = s.clockwise ? cw : ccw;
  f.xy.insert(f.xy.end(), ring.begin(), ring.end());
}

// A polygon form of these rings (each a list of x y pairs, closed), the box their extent.
inline vxtest::Form FormOf(const std::vector<std::vector<double>>& parts) {
  vxtest::Form f;
  f.type = 5;
  bool first = true;
  for (const auto& part : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (size_t k = 0; k + 1 < part.size(); k += 2) {
      const double x = part[k], y = part[k + 1];
      if (first || x < f.box[0]) f.box[0] = x;
      if (first || y < f.box[1]) f.box[1] = y;
      if (first || x > f.box[2]) f.box[2] = x;
      if (first || y > f.box[3]) f.box[3] = y;
      first = false;
      f.xy.push_back(x);
      f.xy.push_back(y);
    }
  }
  return f;
}

inline std::vector<double> Coords(const Square& s) {
  vxtest::Form f;
  AddSquare(f, s);
  return f.xy;
}

class RingsClient : public VexaClient {
 protected:
  // A polygon read from a trusted buffer (so known simple) of these rings in this order.
  ComPtr<IPolygon4> Read(const std::vector<std::vector<double>>& parts) {
    std::vector<unsigned char> bytes = vxtest::Build(FormOf(parts));
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polygon);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    return As<IPolygon4>(shape.Get());
  }
  ComPtr<IPolygon4> Squares(const std::vector<Square>& squares) {
    std::vector<std::vector<double>> parts;
    for (const Square& s : squares) parts.push_back(Coords(s));
    return Read(parts);
  }

  static ComPtr<IRing> RingAt(IUnknown* polygon, LONG index) {
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(polygon);
    ComPtr<IGeometry> part;
    EXPECT_EQ(parts->get_Geometry(index, part.Address()), S_OK);
    return part ? As<IRing>(part.Get()) : ComPtr<IRing>();
  }
  static LONG PartCount(IUnknown* polygon) {
    LONG n = -1;
    As<IGeometryCollection>(polygon)->get_GeometryCount(&n);
    return n;
  }
  // The rings of the polygon, in their present order, as its own ring objects.
  static std::vector<ComPtr<IRing>> RingsOf(IUnknown* polygon) {
    std::vector<ComPtr<IRing>> out;
    for (LONG i = 0; i < PartCount(polygon); ++i) out.push_back(RingAt(polygon, i));
    return out;
  }
  static bool Same(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> x, y;
    if (!a || !b) return a == b;
    a->QueryInterface(IID_IUnknown, x.VoidAddress());
    b->QueryInterface(IID_IUnknown, y.VoidAddress());
    return x.Get() == y.Get();
  }
  // Where each ring of `now` stood among `before`: -1 for a ring that was not there.
  static std::vector<int> Positions(const std::vector<ComPtr<IRing>>& before, const std::vector<ComPtr<IRing>>& now) {
    std::vector<int> out;
    for (const auto& ring : now) {
      int at = -1;
      for (size_t k = 0; k < before.size(); ++k)
        if (Same(ring.Get(), before[k].Get())) at = static_cast<int>(k);
      out.push_back(at);
    }
    return out;
  }
  static void MarkKnownSimple(IUnknown* g) {
    ASSERT_EQ(As<ITopologicalOperator2>(g)->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  }
  static bool KnownSimple(IUnknown* g) {
    VARIANT_BOOL simple = VARIANT_FALSE;
    return As<ITopologicalOperator2>(g)->get_IsKnownSimple(&simple) == S_OK && simple == VARIANT_TRUE;
  }

  // The failure expected, with its record's interface and a word of its message.
  static ::testing::AssertionResult Fails(HRESULT got, HRESULT expected, REFIID iid, const wchar_t* words) {
    ErrorRecordTaken r = TakeErrorRecord(got);
    if (got != expected)
      return ::testing::AssertionFailure() << std::hex << "answered 0x" << static_cast<unsigned>(got) << ", not 0x"
                                           << static_cast<unsigned>(expected);
    if (!IsEqualGUID(r.iid, iid))
      return ::testing::AssertionFailure() << "record for " << std::string(GuidText(r.iid).begin(), GuidText(r.iid).end());
    if (r.description.find(words) == std::wstring::npos)
      return ::testing::AssertionFailure() << "message " << std::string(r.description.begin(), r.description.end());
    return ::testing::AssertionSuccess();
  }
};

inline constexpr HRESULT kNotKnownSimple = VX_E_NOT_KNOWN_SIMPLE;
inline constexpr HRESULT kRingNotInPolygon = VX_E_RING_NOT_IN_POLYGON;
inline constexpr HRESULT kRingIsExterior = VX_E_RING_IS_EXTERIOR;
inline constexpr HRESULT kCountOutOfRange = VX_E_RING_COUNT_OUT_OF_RANGE;
inline constexpr const wchar_t* kNotSimpleText = L"not known to be simple";
inline constexpr const wchar_t* kNotPartText = L"not a part of this polygon";
inline constexpr const wchar_t* kExteriorText = L"is an exterior ring";
inline constexpr const wchar_t* kCountText = L"count is negative or greater";

}  // namespace polygon_rings_h
}  // namespace vxtest::client
