// The engine's relations through COM only: polylines and polygons made through their classes,
// related through the geometry environment's pairwise face, beside GEOS's predicates on the same
// linear inputs; a run the engine refuses is a failure with its record, never "false"; relation
// strings are taken with their true length.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <string>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "support/GeosBuild.h"
#include "vexa/clsid.h"
#include "vexa/environment.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace vxtest::engine {
namespace {

using Flat = std::vector<double>;

// Builds a single-part form whose box starts as the first vertex and then grows over each x, y
// pair; {-5, 5, 15, 5} gives the box -5, 5, 15, 5. The list must hold at least one pair, because
// the first is read before the loop.
vxtest::Form Part(uint32_t type, const Flat& xy) {
  vxtest::Form f;
  f.type = type;
  f.parts = {0};
  f.xy = xy;
  f.box[0] = f.box[2] = xy[0];
  f.box[1] = f.box[3] = xy[1];
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    f.box[0] = std::min(f.box[0], xy[i]), f.box[2] = std::max(f.box[2], xy[i]);
    f.box[1] = std::min(f.box[1], xy[i + 1]), f.box[3] = std::max(f.box[3], xy[i + 1]);
  }
  return f;
}

// Type 5 becomes a ring wrapped in a polygon without holes, and any other type a line string. GEOS
// hands ownership upwards, sequence to ring to polygon, so the caller has one geometry to destroy.
// A linear ring must be closed, which is why the type 5 lists repeat their first point.
GEOSGeometry* GeosOf(GEOSContextHandle_t h, uint32_t type, const Flat& xy) {
  GEOSCoordSequence* s = vxtest::FlatSequence(h, xy);
  return type == 5 ? GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0)
                   : GEOSGeom_createLineString_r(h, s);
}

class EngineRelationsClient : public EditCoreClient {
 protected:
  void SetUp() override {
    EditCoreClient::SetUp();
    m_env = New<IRelationalOperatorImpl>(CLSID_GeometryEnvironment);
    // A fatal failure in SetUp makes gtest skip the test body, so no test calls through an empty
    // m_env.
    ASSERT_TRUE(m_env);
  }
  void TearDown() override {
    m_env = ComPtr<IRelationalOperatorImpl>();  // before the library goes
    EditCoreClient::TearDown();
  }
  // The same type == 5 test picks the polygon flag here and the GEOS ring in GeosOf, so both sides
  // are built as the same kind of shape.
  ComPtr<IGeometry> Make(uint32_t type, const Flat& xy) { return Read<IGeometry>(type == 5, Part(type, xy)); }
  ComPtr<IRelationalOperatorImpl> m_env;
};

// One relation asked: answered, true or false.
template <class Ask>
bool Holds(Ask&& ask) {
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the answer
  // unwritten fails the second check below instead of passing as false.
  VARIANT_BOOL answer = 7;
  const HRESULT hr = ask(&answer);
  EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
  EXPECT_TRUE(answer == VARIANT_TRUE || answer == VARIANT_FALSE);
  return answer == VARIANT_TRUE;
}

TEST_F(EngineRelationsClient, PolylinesAndPolygonsAgreeWithGeos) {
  vxtest::Context h;
  const Flat square = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  struct Case {
    const char* name;
    uint32_t typeA;
    Flat a;
    uint32_t typeB;
    Flat b;
  };
  const std::vector<Case> cases = {
      {"lines crossing", 3, {0, 0, 10, 10}, 3, {0, 10, 10, 0}},
      {"lines touching end to end", 3, {0, 0, 5, 5}, 3, {5, 5, 10, 0}},
      {"lines overlapping", 3, {0, 0, 6, 6}, 3, {4, 4, 10, 10}},
      {"a line crossing a polygon", 3, {-5, 5, 15, 5}, 5, square},
      {"a line inside a polygon", 3, {2, 2, 8, 8}, 5, square},
      {"a line touching a polygon", 3, {10, 5, 15, 5}, 5, square},
      {"polygons overlapping", 5, square, 5, {5, 5, 5, 15, 15, 15, 15, 5, 5, 5}},
      {"polygons sharing a side", 5, square, 5, {10, 0, 10, 10, 20, 10, 20, 0, 10, 0}},
      {"a polygon inside a polygon", 5, {2, 2, 2, 4, 4, 4, 4, 2, 2, 2}, 5, square},
      {"polygons apart", 5, square, 5, {20, 0, 20, 5, 25, 5, 25, 0, 20, 0}},
  };
  // Each row is built twice from the same numbers, once as COM geometries and once for GEOS, so a
  // difference can only come from the predicates or from how the inputs were read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> a = Make(c.typeA, c.a), b = Make(c.typeB, c.b);
    vxtest::Geom ga(h, GeosOf(h, c.typeA, c.a)), gb(h, GeosOf(h, c.typeB, c.b));
    using Op = HRESULT (IRelationalOperatorImpl::*)(IGeometry*, IGeometry*, VARIANT_BOOL*);
    // Taking the method as a member pointer lets one lambda put every relation through the checks
    // in Holds before its answer is compared.
    auto ask = [&](Op op, IGeometry* x, IGeometry* y) {
      return Holds([&](VARIANT_BOOL* r) { return (m_env.Get()->*op)(x, y, r); });
    };
    // The GEOS predicates return a char, 1 for true and 0 for false, so the comparison with 1
    // turns it into the bool that Holds returns.
    EXPECT_EQ(ask(&IRelationalOperatorImpl::Touches, a.Get(), b.Get()), GEOSTouches_r(h, ga, gb) == 1);
    EXPECT_EQ(ask(&IRelationalOperatorImpl::Overlaps, a.Get(), b.Get()), GEOSOverlaps_r(h, ga, gb) == 1);
    if (c.typeA != 5 || c.typeB != 3) {
      EXPECT_EQ(ask(&IRelationalOperatorImpl::Crosses, a.Get(), b.Get()), GEOSCrosses_r(h, ga, gb) == 1);
    }
    // Within(a, b) and Contains(b, a) are the same question asked from both ends, so the operands
    // swap on both sides. The line {2, 2, 8, 8} in the square answers true to both, while {10, 5,
    // 15, 5}, which meets only the side at x = 10, answers false to both.
    if (c.typeA <= c.typeB) {
      EXPECT_EQ(ask(&IRelationalOperatorImpl::Within, a.Get(), b.Get()), GEOSWithin_r(h, ga, gb) == 1);
      EXPECT_EQ(ask(&IRelationalOperatorImpl::Contains, b.Get(), a.Get()), GEOSContains_r(h, gb, ga) == 1);
    }
  }
}

TEST_F(EngineRelationsClient, ARefusedRunIsAFailure) {
  ComPtr<IGeometry> wild = Make(5, {0, 0, 0, 1, 1e300, 1, 1, 0, 0, 0});
  ComPtr<IGeometry> b = Make(5, {0.5, 0.5, 0.5, 2, 2, 2, 2, 0.5, 0.5, 0.5});
  VARIANT_BOOL r = 7;
  const HRESULT hr = m_env->Overlaps(wild.Get(), b.Get(), &r);
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  // The out value started as 7, so this shows that the failing call itself wrote VARIANT_FALSE.
  EXPECT_EQ(r, VARIANT_FALSE);
  EXPECT_FALSE(TakeErrorText().empty());
}

TEST_F(EngineRelationsClient, RelationStringsKeepTheirTrueLength) {
  ComPtr<IGeometry> a = Make(5, {0, 0, 0, 10, 10, 10, 10, 0, 0, 0});
  ComPtr<IGeometry> b = Make(5, {5, 5, 5, 15, 15, 15, 15, 5, 5, 5});
  struct Case {
    const char* name;
    std::wstring text;
    HRESULT hr;
  };
  // The first pattern asks that the interiors meet and that each has some interior outside the
  // other; the two squares share 5 to 10 on both axes, so it holds. Swapping the operands swaps
  // its third and seventh places, both T, so the second row holds too. The row with a zero needs
  // the explicit count of 9, or the wstring would end at the zero. The last row is 309 characters
  // long and ends in the first row's valid pattern.
  const std::vector<Case> cases = {
      {"overlapping areas", L"T*T***T**", S_OK},
      {"the relate form, transposed", L"RELATE(G2, G1, \"T*T***T**\")", S_OK},
      {"disjoint", L"FF*FF****", S_FALSE},
      {"a zero inside", std::wstring(L"T*T*\0*T**", 9), VX_E_KERNEL_FAILURE},
      {"beyond ASCII", L"T*T***T*\u00e9", VX_E_KERNEL_FAILURE},
      {"over the cap", std::wstring(300, L' ') + L"T*T***T**", VX_E_KERNEL_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Allocating by count keeps an embedded zero and everything after it; SysAllocString would
    // stop at the zero and pass on only T*T*.
    BSTR text = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
    VARIANT_BOOL r = 7;
    // These are EXPECT checks rather than ASSERT, so a mismatch still reaches SysFreeString and
    // the remaining rows still run.
    EXPECT_EQ(m_env->Relation(a.Get(), b.Get(), text, &r), c.hr);
    EXPECT_EQ(r, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    SysFreeString(text);
  }
}

}  // namespace
}  // namespace vxtest::engine
