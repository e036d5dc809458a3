// The edit interfaces of polylines and polygons through COM only: which identifiers switch a
// shape-mode geometry to its parts, which the parts then answer (and which interfaces share a
// pointer), which stay refused in both modes, and that everything handed out is one object
// with the facade.
#include <iterator>
#include <map>

#include "EditCoreClient.h"
#include "PolycurveClient.h"
#include "support/PolyShapeBytes.h"
#include "vexa/polycurve.h"

namespace {

struct EditLookup {
  const IID* iid;
  const char* name;
  int polygon;   // 0: refused in both modes; else the polygon answers, one pointer per number
  int polyline;  // the same for the polyline
  bool switches = true;  // false: answered in shape mode without building the parts
};

#define VX_ID(name, polygon, polyline) {&IID_##name, #name, polygon, polyline}
#define VX_ID_IN_PLACE(name, polygon, polyline) {&IID_##name, #name, polygon, polyline, false}

// Every identifier the edit representations know, and a few they must not answer.
const EditLookup c_editLookup[] = {
    VX_ID(IHitTest, 1, 1),
    VX_ID_IN_PLACE(IAttributeAwareness, 2, 2),
    VX_ID(IPolygon, 3, 0), VX_ID(IPolygon2, 3, 0), VX_ID(IPolygon3, 3, 0), VX_ID(IPolygon4, 3, 0),
    VX_ID(IPolyline, 0, 4), VX_ID(IPolyline2, 0, 4), VX_ID(IPolyline3, 0, 4), VX_ID(IPolyline4, 0, 4),
    VX_ID(IPolyline5, 0, 4),
    VX_ID(ICurve, 3, 5), VX_ID(ICurve2, 0, 5), VX_ID(ICurve3, 0, 5),
    VX_ID(IConstructCurve, 6, 6), VX_ID(IConstructCurve2, 6, 6), VX_ID(IConstructCurve3, 0, 6),
    VX_ID(IPolycurve, 7, 7), VX_ID(IPolycurve2, 7, 7), VX_ID(IPolycurve3, 7, 7),
    VX_ID(IPolycurve4, 8, 8),
    VX_ID(IArea, 9, 0),
    VX_ID(IMCollection, 10, 10), VX_ID(IMSegmentation, 10, 10), VX_ID(IMSegmentation2, 0, 10),
    VX_ID(IMSegmentation3, 0, 10),
    VX_ID(IZCollection, 11, 11), VX_ID(IZ, 11, 11), VX_ID(IZ2, 11, 11),
    VX_ID(IVertexAttribute, 12, 12), VX_ID(IVertexAttribute2, 12, 12),
    VX_ID(ISegment, 0, 0), VX_ID(IEnvelope, 0, 0), VX_ID(IRing, 0, 0), VX_ID(IPath, 0, 0),
};

#undef VX_ID
#undef VX_ID_IN_PLACE

int ExpectedGroup(const EditLookup& e, bool polygon) { return polygon ? e.polygon : e.polyline; }

class EditCoreLookup : public EditCoreClient {
 protected:
  // A two-part geometry in shape mode, so that the parts have something to answer.
  ComPtr<IUnknown> Loaded(bool polygon) {
    vxtest::Form f;
    f.type = polygon ? 5 : 3;
    f.box[2] = f.box[3] = 10;
    f.parts = {0, 4};
    f.xy = {0, 0, 0, 10, 10, 10, 0, 0, 2, 2, 2, 8, 8, 8, 2, 2};
    return Read<IUnknown>(polygon, f);
  }

  void ExpectEditTable(bool polygon) {
    const char* kind = polygon ? "polygon" : "polyline";
    // Shape mode: an answered identifier switches the geometry (unless it only reads), a
    // refused one leaves it.
    for (const EditLookup& e : c_editLookup) {
      ComPtr<IUnknown> g = Loaded(polygon);
      ASSERT_TRUE(PolycurveInShapeMode(g.Get()));
      void* out = reinterpret_cast<void*>(1);
      const HRESULT hr = g->QueryInterface(*e.iid, &out);
      if (ExpectedGroup(e, polygon)) {
        ASSERT_EQ(hr, S_OK) << kind << " " << e.name;
        static_cast<IUnknown*>(out)->Release();
        EXPECT_NE(PolycurveInShapeMode(g.Get()), e.switches) << kind << " " << e.name << " switched wrongly";
      } else {
        EXPECT_EQ(hr, E_NOINTERFACE) << kind << " " << e.name;
        EXPECT_EQ(out, nullptr) << kind << " " << e.name;
        EXPECT_TRUE(PolycurveInShapeMode(g.Get())) << kind << " " << e.name << " switched";
      }
    }
    // Edit mode: the same answers, aliases share their pointer, and every interface belongs
    // to the facade (its IUnknown, its reference count).
    ComPtr<IUnknown> g = Loaded(polygon);
    ComPtr<IPolycurve> first;
    ASSERT_EQ(g->QueryInterface(IID_IPolycurve, first.VoidAddress()), S_OK);
    ASSERT_FALSE(PolycurveInShapeMode(g.Get()));
    std::map<int, void*> shared;
    for (const EditLookup& e : c_editLookup) {
      void* out = reinterpret_cast<void*>(1);
      const HRESULT hr = g->QueryInterface(*e.iid, &out);
      const int group = ExpectedGroup(e, polygon);
      if (!group) {
        EXPECT_EQ(hr, E_NOINTERFACE) << kind << " " << e.name;
        EXPECT_EQ(out, nullptr) << kind << " " << e.name;
        continue;
      }
      ASSERT_EQ(hr, S_OK) << kind << " " << e.name;
      auto* face = static_cast<IUnknown*>(out);
      ComPtr<IUnknown> identity;
      EXPECT_EQ(face->QueryInterface(IID_IUnknown, identity.VoidAddress()), S_OK);
      EXPECT_EQ(identity.Get(), g.Get()) << kind << " " << e.name << " is another object";
      auto [it, fresh] = shared.emplace(group, out);
      if (!fresh) {
        EXPECT_EQ(it->second, out) << kind << " " << e.name << " differs from its aliases";
      }
      // One count: a reference taken through the part side is the facade's.
      const ULONG before = g->AddRef();
      g->Release();
      face->AddRef();
      EXPECT_EQ(g->AddRef(), before + 1) << kind << " " << e.name;
      g->Release();
      face->Release();
      face->Release();
    }
    // The facade's own interfaces are still its own.
    ComPtr<IGeometryCollection> parts;
    ASSERT_EQ(first->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    LONG count = 0;
    EXPECT_EQ(parts->get_GeometryCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(first->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, polygon ? kovaGeometryPolygon : kovaGeometryPolyline);
  }
};

TEST_F(EditCoreLookup, PolygonSwitchesOnItsListAndAnswersItsTable) { ExpectEditTable(true); }

TEST_F(EditCoreLookup, PolylineSwitchesOnItsListAndAnswersItsTable) { ExpectEditTable(false); }

// An empty geometry switches as well, and the switch is for good.
TEST_F(EditCoreLookup, EmptyGeometriesSwitchAndStaySwitched) {
  for (const CLSID* clsid : {&CLSID_Polygon, &CLSID_Polyline}) {
    ComPtr<IGeometryCollection> parts = New<IGeometryCollection>(*clsid);
    ASSERT_TRUE(parts);
    ComPtr<IPolycurve4> polycurve;
    ASSERT_EQ(parts->QueryInterface(IID_IPolycurve4, polycurve.VoidAddress()), S_OK);
    EXPECT_FALSE(PolycurveInShapeMode(parts.Get()));
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(polycurve->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    LONG count = -1;
    EXPECT_EQ(parts->get_GeometryCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    ComPtr<IClone> clone;
    ASSERT_EQ(parts->QueryInterface(IID_IClone, clone.VoidAddress()), S_OK);
    ComPtr<IClone> copy;
    ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
    EXPECT_FALSE(PolycurveInShapeMode(copy.Get())) << "a copy keeps the mode";
    EXPECT_FALSE(PolycurveInShapeMode(parts.Get()));
  }
}

}  // namespace
