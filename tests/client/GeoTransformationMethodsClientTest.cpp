// The ten datum-transformation methods as a client sees them: made by class identifier, with
// their identities, interfaces, default definitions (checked against PROJ's EPSG database),
// parameters, class checks, copies, and the array forms of the point transformation.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/geotransformation.h"
#include "vexa/srcomponents.h"

namespace {

// A null BSTR reads as an empty string. The length comes from SysStringLen, so embedded null
// characters are kept. The BSTR is only read here; the caller still owns it and has to pass it to
// SysFreeString.
std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// The interface when the object has it, else null (no expectation).
template <class I>
ComPtr<I> Probe(IUnknown* object) {
  // The HRESULT is not needed: COM requires a refused QueryInterface to leave null in the out
  // pointer, so the returned pointer alone tells the caller the answer.
  ComPtr<I> out;
  if (object) object->QueryInterface(VX_IID_OF(I), out.VoidAddress());
  return out;
}

// The shape of a method's parameters, which decides how the helpers below reach them. Three and
// Seven each cover two unrelated interfaces, so those cases have to probe the object, while Ten
// and Rotation have one interface each.
enum class Kind { Three, Seven, Ten, Rotation, Grid };

// One row of the table that most tests loop over: a class together with what a client may expect
// of it.
struct Member {
  const char* name;
  const CLSID* clsid;
  const IID* method;  // the method interface (IGridTransformation for the grid methods)
  Kind kind;
  int defaultCode;    // EPSG code of the default definition, 0 for the "undefined" zero shift
  // Error text expected when IsEqual or Assign of this class is handed an object of another class.
  const wchar_t* otherClassText;
};

// The order matters. The class-check test pairs each row with the next one and wraps from index 9
// to index 0, so a row added at the end needs that index changed, or the new last row would look
// past the array. The two rows that share IID_IMolodenskyTransformation must stay neighbours for
// that test to set them against each other.
const Member c_members[] = {
    {"GeocentricTranslation", &CLSID_GeocentricTranslation, &IID_IGeocentricTranslation, Kind::Three, 1170,
     L"The object is not a geocentric translation."},
    {"CoordinateFrameTransformation", &CLSID_CoordinateFrameTransformation, &IID_ICoordinateFrameTransformation,
     Kind::Seven, 1308, L"The object is not a coordinate frame transformation."},
    {"PositionVectorTransformation", &CLSID_PositionVectorTransformation, &IID_IPositionVectorTransformation,
     Kind::Seven, 1237, L"The object is not a position vector transformation."},
    {"MolodenskyTransformation", &CLSID_MolodenskyTransformation, &IID_IMolodenskyTransformation, Kind::Three, 0,
     L"The object is not a Molodensky transformation."},
    {"AbridgedMolodenskyTransformation", &CLSID_AbridgedMolodenskyTransformation, &IID_IMolodenskyTransformation,
     Kind::Three, 0, L"The object is not an abridged Molodensky transformation."},
    {"MolodenskyBadekasTransformation", &CLSID_MolodenskyBadekasTransformation,
     &IID_IMolodenskyBadekasTransformation, Kind::Ten, 0, L"The object is not a Molodensky-Badekas transformation."},
    {"NADCONTransformation", &CLSID_NADCONTransformation, &IID_IGridTransformation, Kind::Grid, 1241,
     L"The object is not a NADCON transformation."},
    {"HARNTransformation", &CLSID_HARNTransformation, &IID_IGridTransformation, Kind::Grid, 1474,
     L"The object is not a HARN transformation."},
    {"NTv2Transformation", &CLSID_NTv2Transformation, &IID_IGridTransformation, Kind::Grid, 1313,
     L"The object is not an NTv2 transformation."},
    {"LongitudeRotationTransformation", &CLSID_LongitudeRotationTransformation,
     &IID_ILongitudeRotationTransformation, Kind::Rotation, 1755,
     L"The object is not a longitude rotation transformation."},
};

// Parameter values through the member's own interface; empty for the grid methods.
std::vector<double> GetParameters(IUnknown* object, Kind kind, HRESULT* hr) {
  // Ten slots are enough for the largest kind. The odd filler makes a slot that the object never
  // wrote show up in a comparison, where a zero could pass for a real default.
  std::vector<double> v(10, -12345.0);
  double* p = v.data();
  *hr = E_NOINTERFACE;
  switch (kind) {
    // Either interface will do, as both take three doubles. When the object has neither, hr keeps
    // E_NOINTERFACE and the filler values are returned.
    case Kind::Three: {
      if (ComPtr<IGeocentricTranslation> g = Probe<IGeocentricTranslation>(object))
        *hr = g->GetParameters(p, p + 1, p + 2);
      else if (ComPtr<IMolodenskyTransformation> m = Probe<IMolodenskyTransformation>(object))
        *hr = m->GetParameters(p, p + 1, p + 2);
      // Cut to the method's own count, so that the vector can be compared whole with one of three
      // expected values.
      v.resize(3);
      break;
    }
    case Kind::Seven: {
      if (ComPtr<ICoordinateFrameTransformation> c = Probe<ICoordinateFrameTransformation>(object))
        *hr = c->GetParameters(p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6);
      else if (ComPtr<IPositionVectorTransformation> pv = Probe<IPositionVectorTransformation>(object))
        *hr = pv->GetParameters(p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6);
      v.resize(7);
      break;
    }
    case Kind::Ten:
      *hr = As<IMolodenskyBadekasTransformation>(object)->GetParameters(p, p + 1, p + 2, p + 3, p + 4, p + 5,
                                                                         p + 6, p + 7, p + 8, p + 9);
      break;
    case Kind::Rotation:
      *hr = As<ILongitudeRotationTransformation>(object)->get_Rotation(p);
      v.resize(1);
      break;
    // Nothing is numeric here, so success with an empty vector lets callers treat grid methods
    // like the others; comparing two of them compares empty with empty.
    case Kind::Grid:
      *hr = S_OK;
      v.clear();
      break;
  }
  return v;
}

// The vector must hold at least as many values as the kind takes: 3, 7 or 10. Extra values are
// ignored, which lets the clone test pass ten to every kind. Rotation and grid methods get
// E_NOTIMPL, so callers skip them.
HRESULT PutParameters(IUnknown* object, Kind kind, const std::vector<double>& v) {
  switch (kind) {
    case Kind::Three:
      if (ComPtr<IGeocentricTranslation> g = Probe<IGeocentricTranslation>(object)) return g->PutParameters(v[0], v[1], v[2]);
      return As<IMolodenskyTransformation>(object)->PutParameters(v[0], v[1], v[2]);
    case Kind::Seven:
      if (ComPtr<ICoordinateFrameTransformation> c = Probe<ICoordinateFrameTransformation>(object))
        return c->PutParameters(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
      return As<IPositionVectorTransformation>(object)->PutParameters(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    case Kind::Ten:
      return As<IMolodenskyBadekasTransformation>(object)->PutParameters(v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                                                          v[7], v[8], v[9]);
    default:
      return E_NOTIMPL;
  }
}

// The parameter values of an EPSG operation in SI units (metres, radians, unitless scale), in
// EPSG order, as PROJ's database holds them.
std::vector<double> EpsgParameters(int code) {
  // An operation that the database does not yield leaves this empty, and the caller's size check
  // then fails before anything is indexed.
  std::vector<double> values;
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* op = proj_create_from_database(ctx, "EPSG", std::to_string(code).c_str(), PJ_CATEGORY_COORDINATE_OPERATION, 0,
                                     nullptr);
  if (op) {
    int n = proj_coordoperation_get_param_count(ctx, op);
    for (int i = 0; i < n; ++i) {
      // The factor starts at 1, so a value is passed on as it is if PROJ writes no factor.
      double value = 0, toSI = 1;
      proj_coordoperation_get_param(ctx, op, i, nullptr, nullptr, nullptr, &value, nullptr, &toSI, nullptr, nullptr,
                                    nullptr, nullptr);
      // The factor converts from the unit of the database record: a rotation of 1 arc-second
      // becomes about 4.848e-6 radians, and a scale of 2 parts per million becomes 2e-6.
      values.push_back(value * toSI);
    }
    // The operation was made in this context, so it is destroyed before the context is.
    proj_destroy(op);
  }
  proj_context_destroy(ctx);
  return values;
}

// An IClone that has no stream form.
struct NotPersistable final : IClone {
  // Only IUnknown and IClone are answered. The refusal of every other interface, IPersistStream
  // among them, is what makes the object unfit as a copy source.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClone)) {
      *out = static_cast<IClone*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts, because the object lives on the test's stack and must not delete itself. This is
  // also why QueryInterface can hand out a pointer without counting it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Clone(IClone**) override { return E_NOTIMPL; }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

class GeoTransformationMethodsClient : public VexaClient {};

TEST_F(GeoTransformationMethodsClient, EveryMemberAnswersItsIdentityAndInterfaces) {
  for (const Member& m : c_members) {
    // Names the class in a failure message, since all rows run through the same lines. A failed
    // ASSERT ends the whole test, so later rows are then not run; a failed EXPECT lets the loop go
    // on.
    SCOPED_TRACE(m.name);
    ComPtr<IUnknown> object = New<IUnknown>(*m.clsid);
    ASSERT_TRUE(object);
    const bool grid = m.kind == Kind::Grid;

    // ITransformation, IGeoTransformation and the method interface are one part.
    ComPtr<IUnknown> method, geo, transformation;
    ASSERT_EQ(object->QueryInterface(*m.method, method.VoidAddress()), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IGeoTransformation, geo.VoidAddress()), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_ITransformation, transformation.VoidAddress()), S_OK);
    // Equal addresses mean that the method interface extends the other two in one vtable. The cast
    // to IGeoTransformation further down depends on this, because it calls through the method
    // pointer without another QueryInterface.
    EXPECT_EQ(method.Get(), geo.Get());
    EXPECT_EQ(method.Get(), transformation.Get());

    for (const IID* iid : {&IID_ITransformationGEN, &IID_IClone, &IID_IPersistStream, &IID_IPersist, &IID_IXMLSerialize,
                           &IID_IXMLVersionSupport, &IID_IGeoTransformationImpl}) {
      ComPtr<IUnknown> part;
      EXPECT_EQ(object->QueryInterface(*iid, part.VoidAddress()), S_OK);
    }
    // Only the base class answers these.
    for (const IID* iid : {&IID_ISpatialReferenceAuthority, &IID_IDocumentVersionSupportGEN}) {
      ComPtr<IUnknown> part;
      EXPECT_EQ(object->QueryInterface(*iid, part.VoidAddress()), E_NOINTERFACE);
    }
    ComPtr<IUnknown> gridPart;
    EXPECT_EQ(object->QueryInterface(IID_IGridTransformation, gridPart.VoidAddress()), grid ? S_OK : E_NOINTERFACE);
    ComPtr<IUnknown> versions;
    // Molodensky-Badekas is the one class here expected to answer for document versions; two later
    // tests show how it treats version 0.
    EXPECT_EQ(object->QueryInterface(IID_IDocumentVersionSupport, versions.VoidAddress()),
              m.kind == Kind::Ten ? S_OK : E_NOINTERFACE);

    // Starts as GUID_NULL so that a call that succeeds without writing the identifier fails the
    // comparison.
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(As<IPersistStream>(object.Get())->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, *m.clsid));

    // Slots of the method interface reach the object: get_Name is IGeoTransformation's 11th.
    BSTR name = nullptr;
    EXPECT_EQ(reinterpret_cast<IGeoTransformation*>(method.Get())->get_Name(&name), S_OK);
    EXPECT_FALSE(Text(name).empty());
    // Only the zero-shift defaults have a fixed name; for the others it is enough that the name is
    // not empty.
    if (m.defaultCode == 0) {
      EXPECT_EQ(Text(name), L"undefined");
    }
    SysFreeString(name);

    // The value is opaque to the client, so the test asks only that it is not zero.
    LONG_PTR impl = 0;
    EXPECT_EQ(As<IGeoTransformationImpl>(object.Get())->get_GeoTransformationImpl(&impl), S_OK);
    EXPECT_NE(impl, 0);
  }
}

TEST_F(GeoTransformationMethodsClient, DefaultDefinitionsHoldTheirMethodsParameters) {
  for (const Member& m : c_members) {
    SCOPED_TRACE(m.name);
    ComPtr<IUnknown> object = New<IUnknown>(*m.clsid);
    ASSERT_TRUE(object);
    HRESULT hr = E_FAIL;
    std::vector<double> values = GetParameters(object.Get(), m.kind, &hr);
    ASSERT_EQ(hr, S_OK);
    // Grid methods have no numbers to compare, so the name of the default grid dataset is checked
    // instead.
    if (m.kind == Kind::Grid) {
      BSTR grid = nullptr;
      EXPECT_EQ(As<IGridTransformation>(object.Get())->get_GridDatasetName(&grid), S_OK);
      EXPECT_FALSE(Text(grid).empty());
      SysFreeString(grid);
    } else if (m.kind == Kind::Rotation) {
      // A default of zero would turn nothing and would hide a value that was never set.
      EXPECT_TRUE(std::isfinite(values[0]));
      EXPECT_NE(values[0], 0.0);
    } else if (m.defaultCode == 0) {
      for (double v : values) EXPECT_EQ(v, 0.0);
    } else {
      // The library's units: metres, then arc-seconds and parts per million.
      const double arcSecond = 3.14159265358979323846 / 648000.0;
      // EPSG values arrive in SI units and the object's do not, so the object's values are
      // converted before they are compared.
      std::vector<double> epsg = EpsgParameters(m.defaultCode);
      // Has to stop the test on a mismatch, because the loop indexes both vectors with the same i.
      ASSERT_EQ(epsg.size(), values.size());
      for (size_t i = 0; i < values.size(); ++i) {
        // Indices 0 to 2 are shifts in metres, 3 to 5 rotations in arc-seconds and 6 the scale in
        // parts per million. A three-parameter method never gets past the first case.
        const double toSI = i < 3 ? 1.0 : (i < 6 ? arcSecond : 1e-6);
        // The tolerance is relative, with a tiny floor for parameters that are zero. A shift of
        // 100 m may differ by about 1e-10 m, while a zero may differ by only 1e-18.
        EXPECT_NEAR(values[i] * toSI, epsg[i], 1e-12 * std::fabs(epsg[i]) + 1e-18) << i;
      }
    }
  }
}

TEST_F(GeoTransformationMethodsClient, ParametersRoundTripAndRefuseNullPointers) {
  for (const Member& m : c_members) {
    // PutParameters has no form for these two kinds and would return E_NOTIMPL.
    if (m.kind == Kind::Grid || m.kind == Kind::Rotation) continue;
    SCOPED_TRACE(m.name);
    ComPtr<IUnknown> object = New<IUnknown>(*m.clsid);
    const size_t n = m.kind == Kind::Three ? 3 : (m.kind == Kind::Seven ? 7 : 10);
    std::vector<double> put;
    // Gives 2.25, -3, 6.75, -6 and so on: all different and alternating in sign, so that swapped
    // or negated slots are noticed. Binary floating point holds each value exactly, which is why
    // the vectors can be compared with ==.
    for (size_t i = 0; i < n; ++i) put.push_back(static_cast<double>(i + 1) * (i % 2 ? -1.5 : 2.25));
    ASSERT_EQ(PutParameters(object.Get(), m.kind, put), S_OK);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(GetParameters(object.Get(), m.kind, &hr), put);
    EXPECT_EQ(hr, S_OK);
  }
  ComPtr<IGeocentricTranslation> g = New<IGeocentricTranslation>(CLSID_GeocentricTranslation);
  double a = 0, b = 0;
  // The null comes last, after valid pointers, so an object that checks only its first arguments
  // would not pass.
  EXPECT_EQ(g->GetParameters(&a, &b, nullptr), E_POINTER);
  ComPtr<IMolodenskyBadekasTransformation> mb =
      New<IMolodenskyBadekasTransformation>(CLSID_MolodenskyBadekasTransformation);
  // Two variables serve nine slots, because only the status matters here.
  EXPECT_EQ(mb->GetParameters(&a, &b, &a, &b, &a, &b, &a, &b, &a, nullptr), E_POINTER);
  ComPtr<ILongitudeRotationTransformation> r =
      New<ILongitudeRotationTransformation>(CLSID_LongitudeRotationTransformation);
  EXPECT_EQ(r->get_Rotation(nullptr), E_POINTER);
}

TEST_F(GeoTransformationMethodsClient, ClassChecksRefuseOtherClassesWithTheirMessages) {
  for (const Member& m : c_members) {
    SCOPED_TRACE(m.name);
    ComPtr<IClone> object = New<IClone>(*m.clsid);
    // Every member is "another class" to the next one in the table; the Molodensky pair share
    // an interface but not a class.
    const Member& other = (&m == &c_members[9]) ? c_members[0] : *(&m + 1);
    ComPtr<IClone> foreign = New<IClone>(*other.clsid);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(object->IsEqual(foreign.Get(), &equal), E_INVALIDARG);
    // A foreign class and a source that is not persistable both return E_INVALIDARG, so the text
    // is what tells the two refusals apart.
    EXPECT_EQ(TakeErrorText(), m.otherClassText);
    EXPECT_EQ(object->Assign(foreign.Get()), E_INVALIDARG);
    EXPECT_EQ(TakeErrorText(), m.otherClassText);

    NotPersistable plain;
    EXPECT_EQ(object->IsEqual(&plain, &equal), E_INVALIDARG);
    EXPECT_EQ(TakeErrorText(), L"The source object cannot be copied: it is not persistable.");
    EXPECT_EQ(object->Assign(&plain), E_INVALIDARG);
    // Null is a case of its own: E_POINTER, not the E_INVALIDARG given for a wrong object.
    EXPECT_EQ(object->IsEqual(nullptr, &equal), E_POINTER);
    EXPECT_EQ(object->Assign(nullptr), E_POINTER);
  }
}

TEST_F(GeoTransformationMethodsClient, ClonesAreEqualNotIdenticalAndKeepTheirClass) {
  for (const Member& m : c_members) {
    SCOPED_TRACE(m.name);
    ComPtr<IClone> object = New<IClone>(*m.clsid);
    if (m.kind != Kind::Grid && m.kind != Kind::Rotation) {
      // Ten values suit every kind, as each takes only the first 3, 7 or 10. They differ from the
      // defaults, so a clone that merely started afresh would not match.
      std::vector<double> put(10, 3.5);
      ASSERT_EQ(PutParameters(object.Get(), m.kind, put), S_OK);
    }
    ComPtr<IClone> copy;
    ASSERT_EQ(object->Clone(copy.Address()), S_OK);
    ASSERT_TRUE(copy);
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(As<IPersistStream>(copy.Get())->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, *m.clsid));
    HRESULT hr = E_FAIL;
    // For grid methods both vectors are empty, so the IsEqual call below is what compares their
    // content.
    EXPECT_EQ(GetParameters(copy.Get(), m.kind, &hr), GetParameters(object.Get(), m.kind, &hr));

    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(copy->IsEqual(object.Get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // Equal content is not identity: the copy is another object, so the answer is S_FALSE with the
    // flag cleared.
    EXPECT_EQ(copy->IsIdentical(object.Get(), &flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // Identity is the object's, whichever of its interfaces is given.
    ComPtr<IClone> same = As<IClone>(As<IGeoTransformation>(object.Get()).Get());
    EXPECT_EQ(object->IsIdentical(same.Get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // Both pointers may be null here: the answer is carried by the return value, and no object is
    // identical to null. Clone, in contrast, has to have somewhere to put its result.
    EXPECT_EQ(object->IsIdentical(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(object->Clone(nullptr), E_POINTER);
  }
}

TEST_F(GeoTransformationMethodsClient, MolodenskyBadekasStartsAsAZeroShiftAndKnowsItsDocumentVersions) {
  ComPtr<IMolodenskyBadekasTransformation> mb =
      New<IMolodenskyBadekasTransformation>(CLSID_MolodenskyBadekasTransformation);
  double v[10];
  // The array is not initialised, so the test must stop here if the call fails instead of reading
  // it.
  ASSERT_EQ(mb->GetParameters(v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8, v + 9), S_OK);
  for (double x : v) EXPECT_EQ(x, 0.0);
  ASSERT_EQ(mb->PutParameters(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), S_OK);
  ASSERT_EQ(mb->GetParameters(v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8, v + 9), S_OK);
  // Slot i holds i + 1, from 1 in the first to 10 in the last, so any two swapped parameters are
  // noticed. Small whole numbers compare exactly.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(v[i], i + 1.0);

  ComPtr<IDocumentVersionSupport> versions = As<IDocumentVersionSupport>(mb.Get());
  ASSERT_TRUE(versions);
  const struct {
    LONG version;
    VARIANT_BOOL supported;
  } cases[] = {{0, VARIANT_FALSE}, {1, VARIANT_TRUE}, {2, VARIANT_TRUE}, {3, VARIANT_TRUE}};
  for (const auto& c : cases) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the flag
    // unwritten fails whichever answer is expected.
    VARIANT_BOOL supported = 7;
    EXPECT_EQ(versions->IsSupportedAtVersion(c.version, &supported), S_OK);
    EXPECT_EQ(supported, c.supported) << c.version;
  }
  EXPECT_EQ(versions->IsSupportedAtVersion(1, nullptr), E_POINTER);
  EXPECT_EQ(versions->ConvertToSupportedObject(0, nullptr), E_POINTER);
  // A deliberately invalid, non-null start value: finding null afterwards proves that the call
  // wrote it. It is held in a raw pointer because a smart pointer would try to release it. The
  // expected outcome for version 0 is success with no substitute object.
  IUnknown* converted = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(versions->ConvertToSupportedObject(0, &converted), S_OK);
  EXPECT_EQ(converted, nullptr);
}

// The bytes an object saves into a stream of the document version.
std::vector<BYTE> SavedAt(IUnknown* object, LONG document) {
  ComPtr<IStream> s;
  EXPECT_EQ(VxCreateMemoryStream(nullptr, 0, s.Address()), S_OK);
  // The version belongs to the stream, not to the object, and has to be set before Save, which is
  // given nothing else to tell it the version.
  EXPECT_EQ(As<IVxDocumentVersion>(s.Get())->SetDocumentVersion(document), S_OK);
  EXPECT_EQ(As<IPersistStream>(object)->Save(s.Get(), TRUE), S_OK);
  LARGE_INTEGER zero{};
  // Save leaves the position after the last byte written; without going back to the start the loop
  // would read nothing.
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  std::vector<BYTE> all;
  BYTE chunk[512];
  // The count ends the loop, since a read at the end of a stream may still return a success code.
  // 700 bytes arrive as 512, then 188, then 0.
  ULONG got = 0;
  while (SUCCEEDED(s->Read(chunk, sizeof chunk, &got)) && got) all.insert(all.end(), chunk, chunk + got);
  return all;
}

TEST_F(GeoTransformationMethodsClient, MolodenskyBadekasIsNotWrittenForDocumentVersionZero) {
  ComPtr<IUnknown> mb = New<IUnknown>(CLSID_MolodenskyBadekasTransformation);
  ComPtr<IUnknown> gt = New<IUnknown>(CLSID_GeocentricTranslation);
  // Save itself still succeeds, as SavedAt checks, but writes no bytes. The geocentric translation
  // beside it shows that a version 0 stream does accept other methods.
  EXPECT_TRUE(SavedAt(mb.Get(), 0).empty());
  EXPECT_FALSE(SavedAt(gt.Get(), 0).empty());
  for (LONG document : {1, 2, 3}) {
    SCOPED_TRACE(document);
    std::vector<BYTE> bytes = SavedAt(mb.Get(), document);
    // Guards the indexing below: an empty result, as version 0 gives, must end the test here.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], 1);  // the save version
    EXPECT_EQ(bytes[1], 0);
  }
  // What version 3 holds reads back into an equal object of the class.
  As<IMolodenskyBadekasTransformation>(mb.Get())->PutParameters(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  // Saved again after PutParameters, so that the bytes carry the values 1 to 10 and not the zero
  // default.
  std::vector<BYTE> bytes = SavedAt(mb.Get(), 3);
  ComPtr<IStream> s;
  ASSERT_EQ(VxCreateMemoryStream(bytes.data(), static_cast<ULONG>(bytes.size()), s.Address()), S_OK);
  // A new object starts as a zero shift, so it can equal the saved one only if Load brought the
  // values across.
  ComPtr<IUnknown> read = New<IUnknown>(CLSID_MolodenskyBadekasTransformation);
  ASSERT_EQ(As<IPersistStream>(read.Get())->Load(s.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(As<IClone>(read.Get())->IsEqual(As<IClone>(mb.Get()).Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
}

// A SAFEARRAY of doubles, released at the end of the test.
struct Array {
  // Public because the array forms take a SAFEARRAY**, which the tests form as &x.a.
  SAFEARRAY* a = nullptr;
  // Makes a one-dimensional array with lower bound 0. SafeArrayCreateVector returns null when it
  // fails, which the destructor allows for.
  Array(VARTYPE vt, ULONG n) : a(SafeArrayCreateVector(vt, 0, n)) {}
  // Takes ownership of an array made elsewhere, such as the two-dimensional one.
  explicit Array(SAFEARRAY* array) : a(array) {}
  ~Array() {
    if (a) SafeArrayDestroy(a);
  }
  // Two copies would destroy the same SAFEARRAY twice.
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  // Valid only for a VT_R8 array that was really created: neither the element type nor null is
  // checked.
  double* Doubles() { return static_cast<double*>(a->pvData); }
};

TEST_F(GeoTransformationMethodsClient, ArrayFormsCheckTheirArraysBeforeAnyPointMoves) {
  ComPtr<ITransformationGEN> gen = New<ITransformationGEN>(CLSID_GeocentricTranslation);
  ASSERT_TRUE(gen);
  Array in(VT_R8, 4), out(VT_R8, 4), shortOut(VT_R8, 3), ints(VT_I4, 4);
  // Two by two makes four elements, as many as the valid arrays hold, so only the number of
  // dimensions can be the reason for the refusal.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  Array twoDims(SafeArrayCreate(VT_R8, 2, bounds));
  // Its address is a valid pointer to a null array, a different case from passing no pointer at
  // all.
  SAFEARRAY* none = nullptr;
  for (int i = 0; i < 4; ++i) in.Doubles()[i] = -100.0 + i;
  // Marker values: if a point were written before the length check refused the call, one of them
  // would change.
  for (int i = 0; i < 3; ++i) shortOut.Doubles()[i] = 7.0;

  // Each row spoils one argument and keeps the other valid, so the status can be traced to a
  // single check.
  const struct {
    const char* what;
    SAFEARRAY** in;
    SAFEARRAY** out;
    HRESULT hr;
  } cases[] = {
      {"null input pointer", nullptr, &out.a, E_POINTER},
      {"null output pointer", &in.a, nullptr, E_POINTER},
      {"null input array", &none, &out.a, E_POINTER},
      {"null output array", &in.a, &none, E_POINTER},
      {"two dimensions", &twoDims.a, &out.a, E_INVALIDARG},
      {"integers for doubles", &ints.a, &out.a, E_INVALIDARG},
      {"integer output", &in.a, &ints.a, E_INVALIDARG},
      {"output shorter than input", &in.a, &shortOut.a, E_INVALIDARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gen->TransformPointsFF(kovaTransformForward, c.in, c.out), c.hr);
    EXPECT_FALSE(TakeErrorText().empty());
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shortOut.Doubles()[i], 7.0);
  // The variants that datum transformations do not take answer E_NOTIMPL after the checks.
  EXPECT_EQ(gen->TransformMeasuresFF(kovaTransformForward, &in.a, &out.a), E_NOTIMPL);
  EXPECT_EQ(gen->TransformPointsFI(kovaTransformForward, &in.a, &ints.a), E_NOTIMPL);
  EXPECT_EQ(gen->TransformPointsII(kovaTransformForward, &ints.a, &ints.a), E_NOTIMPL);
  EXPECT_FALSE(TakeErrorText().empty());
}

// The default definitions (EPSG 1170, 1237, 1308), both directions, beside PROJ's own operation
// of the same code; a seven-element array holds three points.
TEST_F(GeoTransformationMethodsClient, SevenElementArrayMovesThreePointsAsPROJDoes) {
  // Longitude comes before latitude, in degrees. The seventh value has no partner and must be left
  // alone.
  const double points[7] = {-100.0, 40.0, -90.5, 35.25, -120.0, 48.0, 99.0};
  const struct {
    const CLSID* clsid;
    const char* code;
  } cases[] = {{&CLSID_GeocentricTranslation, "1170"},
               {&CLSID_PositionVectorTransformation, "1237"},
               {&CLSID_CoordinateFrameTransformation, "1308"}};
  PJ_CONTEXT* ctx = proj_context_create();
  for (const auto& m : cases) {
    SCOPED_TRACE(m.code);
    ComPtr<ITransformationGEN> gen = New<ITransformationGEN>(*m.clsid);
    ASSERT_TRUE(gen);
    PJ* op = proj_create_from_database(ctx, "EPSG", m.code, PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
    ASSERT_TRUE(op);
    // EPSG definitions may put latitude first; normalising gives longitude, latitude order to
    // match the arrays. The result is a separate object, so both it and op have to be destroyed.
    PJ* norm = proj_normalize_for_visualization(ctx, op);
    ASSERT_TRUE(norm);
    for (kovaTransformDirection direction : {kovaTransformForward, kovaTransformReverse}) {
      SCOPED_TRACE(direction);
      // The output is one element longer than the input, which is allowed; only a shorter one is
      // refused.
      Array in(VT_R8, 7), out(VT_R8, 8);
      for (int i = 0; i < 7; ++i) in.Doubles()[i] = points[i];
      for (int i = 0; i < 8; ++i) out.Doubles()[i] = -1.0;
      ASSERT_EQ(gen->TransformPointsFF(direction, &in.a, &out.a), S_OK);
      for (int p = 0; p < 3; ++p) {
        // Point p sits at elements 2p and 2p + 1, so the third one is -120 and 48 from elements 4
        // and 5. Height and time are zero, as the arrays carry only two coordinates.
        PJ_COORD c = proj_coord(points[2 * p], points[2 * p + 1], 0, 0);
        c = proj_trans(norm, direction == kovaTransformForward ? PJ_FWD : PJ_INV, c);
        // After normalisation these fields hold degrees, whatever their names suggest for radians.
        // A difference of 1e-9 degrees is about 0.1 mm on the ground.
        EXPECT_NEAR(out.Doubles()[2 * p], c.lp.lam, 1e-9) << p;
        EXPECT_NEAR(out.Doubles()[2 * p + 1], c.lp.phi, 1e-9) << p;
      }
      EXPECT_EQ(out.Doubles()[6], -1.0);  // the odd element is not a point
      EXPECT_EQ(out.Doubles()[7], -1.0);
      // The input array must come back unchanged, as the result goes only to the output.
      for (int i = 0; i < 7; ++i) EXPECT_EQ(in.Doubles()[i], points[i]);
    }
    proj_destroy(norm);
    proj_destroy(op);
  }
  proj_context_destroy(ctx);
}

// The pointer form through the method interface's own slot reaches the same arithmetic.
TEST_F(GeoTransformationMethodsClient, TheMethodInterfacesPointSlotMovesAsPROJDoes) {
  const double points[2] = {-100.0, 40.0};
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* op = proj_create_from_database(ctx, "EPSG", "1170", PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
  ASSERT_TRUE(op);
  PJ* norm = proj_normalize_for_visualization(ctx, op);
  ASSERT_TRUE(norm);
  ComPtr<ITransformationGEN> gen = New<ITransformationGEN>(CLSID_GeocentricTranslation);
  // The pointer form through the method interface's own slot reaches the same arithmetic.
  ComPtr<IGeocentricTranslation> method = As<IGeocentricTranslation>(gen.Get());
  double p[2] = {points[0], points[1]};
  // The count is in points, not in doubles, so 1 covers both elements. The same buffer serves as
  // input and output, which also tests the transformation in place.
  ASSERT_EQ(method->TransformPointsFF(kovaTransformForward, 1, p, p), S_OK);
  // Starts from the untouched points array, because p already holds the result.
  PJ_COORD c = proj_trans(norm, PJ_FWD, proj_coord(points[0], points[1], 0, 0));
  EXPECT_NEAR(p[0], c.lp.lam, 1e-9);
  EXPECT_NEAR(p[1], c.lp.phi, 1e-9);
  proj_destroy(norm);
  proj_destroy(op);
  proj_context_destroy(ctx);
}

}  // namespace
