// The parts of polylines and polygons through COM only: reading, adding by position (every
// VARIANT rule), inserting, replacing and removing whole paths and rings on geometries with
// empty and one-point parts, the refusals with their codes and messages, assignment, copies,
// the changed flag, and what the parts keep across the switch (awareness, empty values, the
// spatial reference).
#include <cmath>
#include <string>
#include <vector>

#include "EditCoreClient.h"
#include "PolycurveClient.h"
#include "support/PolyShapeBytes.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

// Drives polylines and polygons through their COM interfaces and checks what a caller can observe:
// result codes, part counts, object identity, error records and point values. Most tests import a
// small shape buffer, get the geometry's parts, edit them, and then read the count or the parts
// back. Whether a geometry is still in shape mode or already holds parts is state that carries
// through a test, since fetching a part or removing one switches it. Refusals are checked twice
// over, by the code returned and by the geometry being left as it was.
const std::wstring c_outOfCollection = L"The index is outside the collection.";
const std::wstring c_wrongType = L"The geometry type or shape type is wrong for this operation.";

// Builds the geometries and parts the tests share and wraps the reads they repeat. The helpers use
// EXPECT rather than ASSERT, so a failed call is reported but the test goes on with whatever value
// came back.
class EditCoreParts : public EditCoreClient {
 protected:
  // Parts of 3, 0, 1 and 4 points (a polygon reads them as rings of those points).
  ComPtr<IGeometryCollection> Mixed(bool polygon) {
    vxtest::Form f;
    f.type = polygon ? 5 : 3;
    f.box[2] = 7;
    // These are start indices into the eight points, and a part ends where the next begins: 3-0=3,
    // 3-3=0, 4-3=1 and 8-4=4 points. The repeated 3 is what makes the second part empty.
    f.parts = {0, 3, 3, 4};
    for (int i = 0; i < 8; ++i) {
      // Point i lies at (i, i % 2), so its x tells which point it is. The one-point part is
      // therefore (3, 1), which the envelope test relies on.
      f.xy.push_back(i);
      f.xy.push_back(i % 2);
    }
    return Read<IGeometryCollection>(polygon, f);
  }

  // A new path (or ring) through the given points.
  ComPtr<IGeometry> Part(bool ring, std::vector<WKSPoint> points) {
    ComPtr<IPointCollection> made = New<IPointCollection>(ring ? CLSID_Ring : CLSID_Path);
    // With no points the setter is skipped, and the path or ring is returned empty, just as it was
    // created.
    if (!points.empty()) {
      EXPECT_EQ(made->SetWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    }
    ComPtr<IGeometry> g;
    EXPECT_EQ(made->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
    return g;
  }

  // Starts from -1 so that a call that fails without writing can't pass for an empty geometry.
  static LONG Count(IGeometryCollection* parts) {
    LONG n = -1;
    EXPECT_EQ(parts->get_GeometryCount(&n), S_OK);
    return n;
  }

  // Returns -1 when the part doesn't offer IPointCollection, which keeps that case apart from a
  // part of zero points. The pointer itself must not be null, as it is used unchecked.
  static LONG PointsOf(IUnknown* part) {
    ComPtr<IPointCollection> points;
    LONG n = -1;
    if (SUCCEEDED(part->QueryInterface(IID_IPointCollection, points.VoidAddress()))) points->get_PointCount(&n);
    return n;
  }

  // Fetching a part makes a geometry in shape mode build its parts, so a check that the mode is
  // unchanged has to come before the first call of this.
  static ComPtr<IGeometry> At(IGeometryCollection* parts, LONG i) {
    ComPtr<IGeometry> g;
    EXPECT_EQ(parts->get_Geometry(i, g.Address()), S_OK) << i;
    return g;
  }

  // COM promises one fixed pointer per object only for IUnknown, so both sides are asked for it
  // before comparing; other interface pointers of one object may differ. If the first query fails,
  // the result is false rather than two nulls matching.
  static bool Same(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> x, y;
    a->QueryInterface(IID_IUnknown, x.VoidAddress());
    b->QueryInterface(IID_IUnknown, y.VoidAddress());
    return x && x.Get() == y.Get();
  }

  // Checks which interface raised the error as well as its text. Call it straight after the
  // refused call, before another COM call can replace the record.
  static void ExpectRecord(REFIID iid, const std::wstring& text) {
    const ErrorRecordTaken record = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(record.iid, iid));
    EXPECT_EQ(record.description, text);
  }
};

// Wraps a number as a VT_I4 position. It owns no memory, so unlike the string variants it needs no
// VariantClear.
VARIANT Int(LONG v) {
  VARIANT x;
  VariantInit(&x);
  V_VT(&x) = VT_I4;
  V_I4(&x) = v;
  return x;
}

TEST_F(EditCoreParts, PartsAreReadWithTheirPointsEmptyAndOnePointOnesIncluded) {
  for (bool polygon : {false, true}) {
    ComPtr<IGeometryCollection> parts = Mixed(polygon);
    // The count has to be read before any part is fetched, because the next check wants the
    // geometry still in shape mode. The loop over the parts then causes the switch that is
    // asserted after it.
    EXPECT_EQ(Count(parts.Get()), 4);
    EXPECT_TRUE(PolycurveInShapeMode(parts.Get())) << "the count needs no parts";
    const LONG expected[] = {3, 0, 1, 4};
    for (LONG i = 0; i < 4; ++i) EXPECT_EQ(PointsOf(At(parts.Get(), i).Get()), expected[i]) << polygon << i;
    EXPECT_FALSE(PolycurveInShapeMode(parts.Get()));
    kovaGeometryType type = kovaGeometryNull;
    At(parts.Get(), 0)->get_GeometryType(&type);
    EXPECT_EQ(type, polygon ? kovaGeometryRing : kovaGeometryPath);
    // The valid indices are 0 to 3, so 4 is the first one past the end. Here -1 is refused,
    // although as a position for adding it means the end.
    for (LONG bad : {4, -1, 100}) {
      // Starts as a non-null dummy, so finding null afterwards proves that the refused call
      // cleared the output itself.
      IGeometry* out = reinterpret_cast<IGeometry*>(1);
      EXPECT_EQ(parts->get_Geometry(bad, &out), VX_E_INDEX_OUT_OF_RANGE) << bad;
      EXPECT_EQ(out, nullptr);
      ExpectRecord(IID_IGeometryCollection, c_outOfCollection);
    }
    EXPECT_EQ(parts->get_Geometry(0, nullptr), E_POINTER);
    EXPECT_EQ(parts->get_GeometryCount(nullptr), E_POINTER);
    // A part is the geometry's own object, not a copy.
    EXPECT_TRUE(Same(At(parts.Get(), 3).Get(), At(parts.Get(), 3).Get()));
  }
}

TEST_F(EditCoreParts, AddGeometryPlacesByBeforeOrAfter) {
  VARIANT empty;
  VariantInit(&empty);
  VARIANT omitted;
  VariantInit(&omitted);
  // VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation callers leave out an optional argument.
  // It must act like a null pointer, whereas VT_EMPTY is a value that counts as 0: "empty before"
  // lands at 0, "both omitted" at 4.
  V_VT(&omitted) = VT_ERROR;
  V_ERROR(&omitted) = DISP_E_PARAMNOTFOUND;
  VARIANT text;
  VariantInit(&text);
  V_VT(&text) = VT_BSTR;
  // The string belongs to the variant and is freed by VariantClear at the end of the test.
  V_BSTR(&text) = SysAllocString(L"1");
  VARIANT word;
  VariantInit(&word);
  V_VT(&word) = VT_BSTR;
  V_BSTR(&word) = SysAllocString(L"first");
  VARIANT zero = Int(0), four = Int(4), five = Int(5), three = Int(3), last = Int(-1);
  // With four parts, "before n" lands at n and "after n" at n + 1: after 0 gives 1, after 3 gives
  // 4. Before 4 equals the count and appends, before 5 is out of range, and before -1 appends too.
  // An `at` of -1 marks a case that must be refused.
  struct Case {
    const char* name;
    VARIANT* before;
    VARIANT* after;
    HRESULT hr;
    LONG at;  // where the new part lands on the four-part geometry
  } cases[] = {
      {"after 0", nullptr, &zero, S_OK, 1},
      {"before 0", &zero, nullptr, S_OK, 0},
      {"empty before", &empty, nullptr, S_OK, 0},
      {"neither", nullptr, nullptr, S_OK, 4},
      {"both omitted", &omitted, &omitted, S_OK, 4},
      {"before the count", &four, nullptr, S_OK, 4},
      {"after the last", nullptr, &three, S_OK, 4},
      {"before -1", &last, nullptr, S_OK, 4},
      {"text that is a number", &text, nullptr, S_OK, 1},
      {"before past the end", &five, nullptr, VX_E_INDEX_OUT_OF_RANGE, -1},
      {"both", &zero, &zero, DISP_E_BADPARAMCOUNT, -1},
      {"text that is no number", &word, nullptr, DISP_E_TYPEMISMATCH, -1},
  };
  for (const Case& c : cases) {
    // Each case starts from a new four-part geometry, since a part added by an earlier case would
    // shift the positions in the table.
    ComPtr<IGeometryCollection> parts = Mixed(false);
    ComPtr<IGeometry> path = Part(false, {{9, 9}, {10, 10}});
    // Clears the thread's error object, so that a record found afterwards can only come from the
    // call under test.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(parts->AddGeometry(path.Get(), c.before, c.after), c.hr) << c.name;
    if (c.at < 0) {
      EXPECT_EQ(Count(parts.Get()), 4) << c.name;
      // The message is compared only for the case with both positions; the other refusals are
      // checked by code and count.
      if (c.hr == DISP_E_BADPARAMCOUNT) {
        ExpectRecord(IID_IGeometryCollection, L"Only one of the two positions, before or after, may be given.");
      }
      continue;
    }
    ASSERT_EQ(Count(parts.Get()), 5) << c.name;
    // Held as it is: the caller's path is the part.
    EXPECT_TRUE(Same(At(parts.Get(), c.at).Get(), path.Get())) << c.name;
  }
  VariantClear(&text);
  VariantClear(&word);
}

TEST_F(EditCoreParts, PartsOfAnotherKindAreRefusedAndNothingChanges) {
  for (bool polygon : {false, true}) {
    ComPtr<IGeometryCollection> parts = Mixed(polygon);
    // Has the same four closed points as `same` below, so only the kind, path against ring, can be
    // the reason for the refusal.
    ComPtr<IGeometry> other = Part(!polygon, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    ComPtr<IGeometry> line = New<IGeometry>(CLSID_Line);
    ComPtr<IGeometry> point = New<IGeometry>(CLSID_Point);
    ComPtr<IGeometry> same = Part(polygon, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    // A null part is refused with the wrong-type code too, not with E_POINTER as null arguments
    // are elsewhere in these tests.
    for (IGeometry* refused : {other.Get(), line.Get(), point.Get(), static_cast<IGeometry*>(nullptr)}) {
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(parts->AddGeometry(refused, nullptr, nullptr), VX_E_WRONG_TYPE) << polygon;
      ExpectRecord(IID_IGeometryCollection, c_wrongType);
      EXPECT_EQ(Count(parts.Get()), 4);
    }
    // A batch with one refused part adds none of them, and leaves the good one untouched.
    ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    ComPtr<IGeometry> geometry;
    ASSERT_EQ(parts->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
    ASSERT_EQ(geometry->putref_SpatialReference(sr.Get()), S_OK);
    // The good part comes first on purpose: code that checked and added one part at a time would
    // already have taken it before meeting the bad one.
    IGeometry* batch[] = {same.Get(), other.Get()};
    EXPECT_EQ(parts->AddGeometries(2, batch), VX_E_WRONG_TYPE);
    EXPECT_EQ(Count(parts.Get()), 4);
    ComPtr<ISpatialReference> its;
    same->get_SpatialReference(its.Address());
    EXPECT_FALSE(its) << "a refused batch gave its parts the spatial reference";
    // So does a whole replacement: the old parts stay.
    EXPECT_EQ(parts->SetGeometries(2, batch), VX_E_WRONG_TYPE);
    EXPECT_EQ(Count(parts.Get()), 4);
    // A count of 1 passes only the good part, which shows that its neighbour was what made the
    // batch fail.
    EXPECT_EQ(parts->AddGeometries(1, batch), S_OK);
    same->get_SpatialReference(its.Address());
    EXPECT_EQ(its.Get(), sr.Get()) << "an added part carries the geometry's spatial reference";
  }
}

TEST_F(EditCoreParts, RangesOfQueryRemoveAndInsert) {
  ComPtr<IGeometryCollection> parts = Mixed(false);
  IGeometry* out[4] = {};
  // A count of -1 means through to the end. From index 3 of 4 that is one part, so the second slot
  // must stay null.
  EXPECT_EQ(parts->QueryGeometries(3, -1, out), S_OK);
  ASSERT_NE(out[0], nullptr);
  EXPECT_EQ(PointsOf(out[0]), 4);
  EXPECT_EQ(out[1], nullptr);
  // The caller owns a reference to each part handed out. The slot is nulled as well, so the next
  // check can show that a count of 0 writes nothing.
  out[0]->Release();
  out[0] = nullptr;
  EXPECT_EQ(parts->QueryGeometries(0, 0, out), S_OK);
  EXPECT_EQ(out[0], nullptr);
  // In order: 3 + 2 = 5 passes the four parts, the index is negative, -2 is not the special count
  // -1, and index 5 lies beyond the end even with "to the end".
  for (auto [index, count] : {std::pair{3, 2}, {-1, 1}, {0, -2}, {5, -1}}) {
    EXPECT_EQ(parts->QueryGeometries(index, count, out), VX_E_INDEX_OUT_OF_RANGE) << index << " " << count;
    ExpectRecord(IID_IGeometryCollection, c_outOfCollection);
  }
  EXPECT_EQ(parts->QueryGeometries(0, 1, nullptr), E_POINTER);

  ComPtr<IGeometryCollection> other = Mixed(false);
  EXPECT_EQ(parts->InsertGeometryCollection(5, other.Get()), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(Count(parts.Get()), 4);
  EXPECT_EQ(parts->InsertGeometryCollection(1, nullptr), E_POINTER);
  // The order becomes the first old part, the four inserted ones, then the other three old parts.
  // Old part 1, the empty one, moves to 1 + 4 = 5, as checked below.
  EXPECT_EQ(parts->InsertGeometryCollection(1, other.Get()), S_OK);
  ASSERT_EQ(Count(parts.Get()), 8);
  EXPECT_TRUE(Same(At(parts.Get(), 1).Get(), At(other.Get(), 0).Get())) << "parts are shared, not copied";
  EXPECT_EQ(PointsOf(At(parts.Get(), 5).Get()), 0);  // the first part's old neighbour

  EXPECT_EQ(parts->RemoveGeometries(0, 0), S_OK);
  EXPECT_EQ(Count(parts.Get()), 8);
  // 7 + 2 = 9 passes the eight parts. The range is refused as a whole, so the one part that does
  // exist at index 7 is not removed either.
  EXPECT_EQ(parts->RemoveGeometries(7, 2), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(parts->RemoveGeometries(-2, 1), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(Count(parts.Get()), 8);
  // Removes from index 2 to the end, six of the eight parts.
  EXPECT_EQ(parts->RemoveGeometries(2, -1), S_OK);
  EXPECT_EQ(Count(parts.Get()), 2);

  // A collection set from itself keeps its parts.
  EXPECT_EQ(parts->SetGeometryCollection(parts.Get()), S_OK);
  EXPECT_EQ(Count(parts.Get()), 2);
  // Source and target are the same collection, so the source's two parts must be settled before
  // appending starts; the result is exactly 2 + 2 = 4.
  EXPECT_EQ(parts->AddGeometryCollection(parts.Get()), S_OK);
  EXPECT_EQ(Count(parts.Get()), 4);
  EXPECT_EQ(parts->AddGeometryCollection(nullptr), E_POINTER);
  EXPECT_EQ(parts->GeometriesChanged(), S_OK);
  // A null array is accepted when the count is 0, and replacing the content with no parts empties
  // the geometry.
  EXPECT_EQ(parts->SetGeometries(0, nullptr), S_OK);
  EXPECT_EQ(Count(parts.Get()), 0);
}

TEST_F(EditCoreParts, EditsMarkTheGeometryChanged) {
  ComPtr<IGeometryCollection> parts = Mixed(true);
  ComPtr<IGeometry4> geometry;
  ASSERT_EQ(parts->QueryInterface(IID_IGeometry4, geometry.VoidAddress()), S_OK);
  // Set to the opposite of what is expected, so a call that wrote nothing would fail the check.
  VARIANT_BOOL changed = VARIANT_TRUE;
  EXPECT_EQ(geometry->get_Changed(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);
  ASSERT_EQ(parts->RemoveGeometries(1, 1), S_OK);
  EXPECT_EQ(geometry->get_Changed(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_TRUE);
  EXPECT_EQ(geometry->put_Changed(VARIANT_FALSE), S_OK);
  EXPECT_EQ(geometry->get_Changed(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE. It counts as true and must read back as
  // VARIANT_TRUE, not as the 7 that was stored.
  EXPECT_EQ(geometry->put_Changed(7), S_OK);
  EXPECT_EQ(geometry->get_Changed(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_TRUE);
}

TEST_F(EditCoreParts, EnvelopeAndEmptinessComeFromTheParts) {
  ComPtr<IGeometryCollection> parts = Mixed(false);
  ComPtr<IGeometry> geometry;
  ASSERT_EQ(parts->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
  ASSERT_EQ(parts->RemoveGeometries(3, 1), S_OK);  // parts of 3, 0 and 1 points remain
  ComPtr<IEnvelope> box;
  ASSERT_EQ(geometry->get_Envelope(box.Address()), S_OK);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_EQ(box->QueryCoords(&x0, &y0, &x1, &y1), S_OK);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(x1, 3);  // the one-point part counts
  EXPECT_EQ(y1, 1);
  VARIANT_BOOL empty = VARIANT_TRUE;
  // A geometry that isn't empty answers S_FALSE, which is still a success code, so SUCCEEDED can't
  // tell the two answers apart.
  EXPECT_EQ(geometry->get_IsEmpty(&empty), S_FALSE);
  ASSERT_EQ(parts->RemoveGeometries(0, 1), S_OK);
  // The removal before this one shifted the rest down: the empty part is now at 0 and the
  // one-point part at 1.
  ASSERT_EQ(parts->RemoveGeometries(1, 1), S_OK);  // only the empty part is left
  EXPECT_EQ(geometry->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  // Fills the caller's envelope, which still holds the earlier box, so that box has to be replaced
  // by an empty one.
  EXPECT_EQ(geometry->QueryEnvelope(box.Get()), S_OK);
  EXPECT_EQ(box->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(geometry->QueryEnvelope(nullptr), E_POINTER);
}

// The parts keep the attributes of the buffer: awareness, the values, and empty values as empty.
TEST_F(EditCoreParts, PartsKeepAwarenessAndEmptyValues) {
  vxtest::Form f;
  f.type = 13;  // polyline with Z and M
  f.box[2] = 2;
  f.parts = {0};
  f.xy = {0, 0, 1, 0, 2, 0};
  f.z = f.m = true;
  // The NaN at the second vertex stands for no Z, and the stored range of 1 to 3 covers just the
  // two numbers.
  f.zs = {1, NAN, 3};
  f.zRange[0] = 1;
  f.zRange[1] = 3;
  f.ms = {-1.7976931348623157e308, 5, 6};  // the no-data M
  f.mRange[0] = 5;
  f.mRange[1] = 6;
  ComPtr<IGeometryCollection> parts = Read<IGeometryCollection>(false, f);
  ComPtr<IGeometry> path = At(parts.Get(), 0);
  ComPtr<IAttributeAwareness> aware;
  ASSERT_EQ(path->QueryInterface(IID_IAttributeAwareness, aware.VoidAddress()), S_OK);
  LONG mask = 0;
  EXPECT_EQ(aware->get_AttributeAwareness(&mask), S_OK);
  // Masked to three flags, so the comparison also proves that point IDs are off while other bits
  // may be anything.
  EXPECT_EQ(mask & (kovaAttrZ | kovaAttrM | kovaAttrPointID), kovaAttrZ | kovaAttrM);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(path->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  // A NaN here means the value must read back as NaN. It needs its own branch below because NaN
  // never equals itself.
  struct Want {
    LONG i;
    double z, m;
  } wants[] = {{0, 1, NAN}, {1, NAN, 5}, {2, 3, 6}};
  for (const Want& w : wants) {
    ComPtr<IPoint> p;
    ASSERT_EQ(points->get_Point(w.i, p.Address()), S_OK);
    double z = 0, m = 0;
    p->get_Z(&z);
    p->get_M(&m);
    if (std::isnan(w.z)) {
      EXPECT_TRUE(std::isnan(z)) << w.i;
    } else {
      EXPECT_EQ(z, w.z) << w.i;
    }
    if (std::isnan(w.m)) {
      EXPECT_TRUE(std::isnan(m)) << w.i;
    } else {
      EXPECT_EQ(m, w.m) << w.i;
    }
  }
}

// A buffer whose stored Z or M range is empty over values that are numbers keeps the values,
// whether it is read in shape mode and then edited, or read in edit mode. A block that holds
// no number still gives aware parts without values.
TEST_F(EditCoreParts, ValuesUnderAnEmptyStoredRangeAreKept) {
  struct Case {
    const char* what;
    bool zEmpty, mEmpty;
    std::vector<double> zs, ms;
  } cases[] = {
      {"Z range empty", true, false, {1, 2, 3}, {4, 5, 6}},
      {"M range empty", false, true, {1, 2, 3}, {4, 5, 6}},
      {"both empty, one value each", true, true, {NAN, 2, NAN}, {-1.7976931348623157e308, NAN, 6}},
      {"both empty, no values", true, true, {NAN, NAN, NAN}, {NAN, -1.7976931348623157e308, NAN}},
  };
  for (const Case& c : cases) {
    for (bool polygon : {false, true}) {
      for (bool editFirst : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (polygon ? " polygon" : " polyline") + (editFirst ? " edit" : " shape"));
        vxtest::Form f;
        f.type = polygon ? 15 : 13;  // with Z and M
        f.box[2] = f.box[3] = 1;
        f.parts = {0};
        f.xy = {0, 0, 1, 1, 0, 0};
        if (polygon) f.xy = {0, 0, 0, 1, 1, 1, 0, 0};
        f.z = f.m = true;
        f.zs = c.zs;
        f.ms = c.ms;
        // The ring has four vertices where the line has three, so the first vertex's values are
        // repeated for the closing one. The check below reads the first three.
        if (polygon) {
          f.zs.push_back(c.zs[0]);
          f.ms.push_back(c.ms[0]);
        }
        // A NaN pair makes the stored range empty; otherwise it is the true range of the case's
        // numbers, 1 to 3 for Z and 4 to 6 for M.
        f.zRange[0] = c.zEmpty ? NAN : 1;
        f.zRange[1] = c.zEmpty ? NAN : 3;
        f.mRange[0] = c.mEmpty ? NAN : 4;
        f.mRange[1] = c.mEmpty ? NAN : 6;
        ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
        ComPtr<IPolycurve> curve;
        ASSERT_EQ(shape->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
        if (editFirst) {
          ASSERT_FALSE(PolycurveInShapeMode(shape.Get()));
        }
        std::vector<unsigned char> bytes = vxtest::Build(f);
        LONG size = static_cast<LONG>(bytes.size());
        ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
        ComPtr<IGeometryCollection> parts;
        ASSERT_EQ(shape->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
        ComPtr<IPointCollection> points;
        ASSERT_EQ(At(parts.Get(), 0)->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
        ASSERT_FALSE(PolycurveInShapeMode(shape.Get()));
        for (LONG i = 0; i < 3; ++i) {
          ComPtr<IPoint> p;
          ASSERT_EQ(points->get_Point(i, p.Address()), S_OK);
          double z = 0, m = 0;
          p->get_Z(&z);
          p->get_M(&m);
          const double wantZ = c.zs[static_cast<size_t>(i)], wantM = c.ms[static_cast<size_t>(i)];
          if (std::isnan(wantZ)) {
            EXPECT_TRUE(std::isnan(z)) << i;
          } else {
            EXPECT_EQ(z, wantZ) << i;
          }
          // The cutoff catches the no-data M of about -1.8e308, which must come back as NaN like a
          // stored NaN. The real values, 4 to 6, are far above it.
          if (std::isnan(wantM) || wantM < -1e38) {
            EXPECT_TRUE(std::isnan(m)) << i;
          } else {
            EXPECT_EQ(m, wantM) << i;
          }
        }
      }
    }
  }
}

TEST_F(EditCoreParts, AssignRefusesTheOtherKindAndCopiesHaveOwnParts) {
  ComPtr<IGeometryCollection> source = Mixed(false);
  ComPtr<IGeometryCollection> target = Mixed(false);
  // Leaves the parts of one and four points, whose different sizes let the copy check below notice
  // swapped parts.
  ASSERT_EQ(target->RemoveGeometries(0, 2), S_OK);  // edit mode, two parts
  ComPtr<IClone> clone;
  ASSERT_EQ(target->QueryInterface(IID_IClone, clone.VoidAddress()), S_OK);
  ComPtr<IClone> from;
  ASSERT_EQ(source->QueryInterface(IID_IClone, from.VoidAddress()), S_OK);
  ComPtr<IClone> polygon = New<IClone>(CLSID_Polygon);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(clone->Assign(polygon.Get()), VX_E_NOT_A_POLYLINE);
  ExpectRecord(IID_IClone, L"The source geometry is not a polyline.");
  EXPECT_EQ(Count(target.Get()), 2);
  // Assigning a geometry to itself keeps it whole.
  clone->Assign(clone.Get());
  EXPECT_EQ(Count(target.Get()), 2);
  // The copy of an edit-mode geometry has parts of its own.
  ComPtr<IClone> copied;
  ASSERT_EQ(clone->Clone(copied.Address()), S_OK);
  ComPtr<IGeometryCollection> copy;
  ASSERT_EQ(copied->QueryInterface(IID_IGeometryCollection, copy.VoidAddress()), S_OK);
  EXPECT_FALSE(PolycurveInShapeMode(copy.Get()));
  ASSERT_EQ(Count(copy.Get()), 2);
  for (LONG i = 0; i < 2; ++i) {
    EXPECT_FALSE(Same(At(copy.Get(), i).Get(), At(target.Get(), i).Get())) << i;
    EXPECT_EQ(PointsOf(At(copy.Get(), i).Get()), PointsOf(At(target.Get(), i).Get())) << i;
  }

  ComPtr<IClone> polygonTarget = New<IClone>(CLSID_Polygon);
  ComPtr<IPolygon> switched;
  // Asking for IPolygon switches the still empty target to edit mode first, so the refusal is met
  // there.
  ASSERT_EQ(polygonTarget->QueryInterface(IID_IPolygon, switched.VoidAddress()), S_OK);
  EXPECT_EQ(polygonTarget->Assign(from.Get()), VX_E_NOT_A_POLYGON);
  ExpectRecord(IID_IClone, L"The source geometry is not a polygon.");
}

// A buffer read in edit mode rebuilds the parts; one the reader refuses leaves the parts as
// they were, as in shape mode, still in edit mode, with the reader's error.
TEST_F(EditCoreParts, ShapeImportInEditModeRebuildsTheParts) {
  ComPtr<IGeometryCollection> parts = Mixed(false);
  ASSERT_EQ(parts->RemoveGeometries(0, 1), S_OK);
  ASSERT_FALSE(PolycurveInShapeMode(parts.Get()));
  ComPtr<IKOVAShape2> shape;
  ASSERT_EQ(parts->QueryInterface(IID_IKOVAShape2, shape.VoidAddress()), S_OK);
  vxtest::Form two;
  two.type = 3;
  two.box[2] = two.box[3] = 3;
  // Five points split at index 2, giving parts of 2 and 3 points. The geometry held three parts
  // before, so a count of 2 shows they were replaced and not added to.
  two.parts = {0, 2};
  two.xy = {0, 0, 1, 1, 2, 2, 3, 3, 3, 0};
  std::vector<unsigned char> bytes = vxtest::Build(two);
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  EXPECT_FALSE(PolycurveInShapeMode(parts.Get()));
  ASSERT_EQ(Count(parts.Get()), 2);
  EXPECT_EQ(PointsOf(At(parts.Get(), 1).Get()), 3);

  // Only the type changes and the points stay the same, so the refusal can come only from the kind
  // of shape.
  two.type = 5;  // a polygon's buffer
  bytes = vxtest::Build(two);
  size = static_cast<LONG>(bytes.size());
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), VX_E_WRONG_TYPE);
  ExpectRecord(IID_IKOVAShape2, c_wrongType);
  // Still the two parts of the accepted import, the second with 3 points.
  ASSERT_EQ(Count(parts.Get()), 2);
  EXPECT_EQ(PointsOf(At(parts.Get(), 1).Get()), 3);
  EXPECT_FALSE(PolycurveInShapeMode(parts.Get()));
}

// A spatial reference given in edit mode reaches every part, and parts added later get it.
TEST_F(EditCoreParts, TheSpatialReferenceReachesEveryPart) {
  ComPtr<IGeometryCollection> parts = Mixed(true);
  ComPtr<IGeometry> geometry;
  ASSERT_EQ(parts->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
  ComPtr<IPolygon> switched;
  // Switches to edit mode before the reference is set, so it has to reach parts that already
  // exist.
  ASSERT_EQ(parts->QueryInterface(IID_IPolygon, switched.VoidAddress()), S_OK);
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(geometry->putref_SpatialReference(sr.Get()), S_OK);
  // Covers the empty and the one-point part as well, at indices 1 and 2.
  for (LONG i = 0; i < 4; ++i) {
    ComPtr<ISpatialReference> its;
    At(parts.Get(), i)->get_SpatialReference(its.Address());
    EXPECT_EQ(its.Get(), sr.Get()) << i;
  }
  ComPtr<ISpatialReference> mine;
  EXPECT_EQ(geometry->get_SpatialReference(mine.Address()), S_OK);
  EXPECT_EQ(mine.Get(), sr.Get());
  // Null is a valid argument that takes the reference away; reading it afterwards succeeds and
  // hands back null.
  EXPECT_EQ(geometry->putref_SpatialReference(nullptr), S_OK);
  EXPECT_EQ(geometry->get_SpatialReference(mine.Address()), S_OK);
  EXPECT_FALSE(mine);
}

}  // namespace
