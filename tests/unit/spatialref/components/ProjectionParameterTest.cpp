// Parameter and projection: ownership, value and name in place, the fixed index, and the
// projection's default parameters in both forms.
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentTestUtil.h"

using KOVA::ClassCreator;
using KOVA::ComPtr;
using KOVA::IKOVAComponentImpl;
using KOVA::Parameter;
using KOVA::Projection;

using namespace vxtest::spatialref;

namespace {

// A parameter made with no definition still answers its getters: value 0.0 and code 0. The refused
// NaN must leave 500000.25 in place, so a setter that fails may not touch the stored value.
TEST(Parameter, EmptyParameterFromTheClassFactory) {
  ComPtr<IParameterEdit> p = Own<IParameterEdit>(ClassCreator<Parameter>::New(nullptr));
  EXPECT_EQ(Name(p.Get()), L"new parameter");
  // Starts at -1 so that the 0.0 read next must have been written by get_Value.
  double value = -1;
  EXPECT_EQ(p->get_Value(&value), S_OK);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(Code(p.Get()), 0);
  EXPECT_EQ(p->put_Value(500000.25), S_OK);
  EXPECT_EQ(p->get_Value(&value), S_OK);
  EXPECT_EQ(value, 500000.25);
  EXPECT_EQ(p->put_Value(std::nan("")), E_INVALIDARG);  // the engine keeps finite values only
  EXPECT_EQ(p->get_Value(&value), S_OK);
  EXPECT_EQ(value, 500000.25);

  // Under the name False_Northing the index reads 1, and put_Index cannot move it: -1 is accepted
  // with S_OK but has no effect, 3 is refused with E_FAIL.
  EXPECT_EQ(p->put_Name(BString(L"False_Northing").Get()), S_OK);
  LONG index = -5;
  EXPECT_EQ(p->get_Index(&index), S_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(p->put_Index(-1), S_OK);
  EXPECT_EQ(p->put_Index(3), E_FAIL);
  EXPECT_EQ(p->get_Index(&index), S_OK);
  EXPECT_EQ(index, 1);
  // A name that is too long is cut without an error: of 100 characters, 63 remain.
  EXPECT_EQ(p->put_Name(BString(std::wstring(100, L'n').c_str()).Get()), S_OK);
  EXPECT_EQ(Name(p.Get()), std::wstring(63, L'n'));
  BString alias;
  EXPECT_EQ(p->get_Alias(alias.Address()), S_OK);
  EXPECT_EQ(alias.Get(), nullptr);
}

TEST(Parameter, ABorrowedDefinitionChangesInPlaceOnly) {
  // The test owns this definition. The false passed to the constructor below tells the parameter
  // not to delete it.
  qv_struct_t* borrowed = qv_parameter_new("Scale_Factor", 0.9996);
  {
    ComPtr<IParameterEdit> p = Own<IParameterEdit>(new Parameter(nullptr, -1, borrowed, false));
    // Import, Load and Assign would each replace the whole definition, which a borrower may not
    // do, so all three give E_FAIL. The value and name setters write into the existing struct and
    // are allowed.
    EXPECT_EQ(Import(p.Get(), L"PARAMETER[\"False_Easting\",1.0]"), E_FAIL);
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(persist.QueryFrom(p.Get()), S_OK);
    ComPtr<IStream> stream = MemoryStream(StreamBytes(1, "PARAMETER[\"False_Easting\",1.0]"));
    EXPECT_EQ(persist->Load(stream.Get()), E_FAIL);
    ComPtr<IClone> source = Own<IClone>(new Parameter(nullptr, 0, nullptr, true));
    ComPtr<IClone> clone;
    ASSERT_EQ(clone.QueryFrom(p.Get()), S_OK);
    EXPECT_EQ(clone->Assign(source.Get()), E_FAIL);
    EXPECT_EQ(p->put_Value(1.5), S_OK);
    EXPECT_EQ(p->put_Name(BString(L"Scale").Get()), S_OK);
    // Read through the raw pointer: 1.5 here shows that put_Value changed the borrowed struct and
    // not a private copy.
    EXPECT_EQ(qv_parameter_value(borrowed), 1.5);
    // Saving is allowed; the clone owns its own copy and takes everything.
    ComPtr<IStream> out = MemoryStream();
    EXPECT_EQ(persist->Save(out.Get(), TRUE), S_OK);
    ComPtr<IClone> copy;
    ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
    // The same import that failed on the borrowing parameter succeeds on its clone.
    EXPECT_EQ(Import(copy.Get(), L"PARAMETER[\"False_Easting\",1.0]"), S_OK);
  }
  // The parameter left its borrowed definition alone.
  EXPECT_EQ(qv_parameter_value(borrowed), 1.5);
  qv_parameter_del(borrowed);
}

TEST(Projection, DefaultParametersInBothForms) {
  ComPtr<IProjection> empty = Own<IProjection>(ClassCreator<Projection>::New(nullptr));
  IParameter* array[16];
  EXPECT_EQ(empty->GetDefaultParameters(array), E_FAIL);
  LONG_PTR impl = 1;
  EXPECT_EQ(empty->get_ProjectionImpl(&impl), S_OK);
  EXPECT_EQ(impl, 0);
  ComPtr<IProjectionGEN> emptyGen;
  ASSERT_EQ(emptyGen.QueryFrom(empty.Get()), S_OK);
  // A non-null start value, never dereferenced, shows that the failing call still sets its output
  // to null.
  SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(emptyGen->GetDefaultParameters(&none), E_FAIL);
  EXPECT_EQ(none, nullptr);

  ComPtr<IProjection> tm = Own<IProjection>(new Projection(nullptr, 43001, qv_factory_projection(43001)));
  ASSERT_EQ(tm->GetDefaultParameters(array), S_OK);
  qv_struct_t* defaults[16] = {};
  ComPtr<IKOVAComponentImpl> impl2;
  ASSERT_EQ(impl2.QueryFrom(tm.Get()), S_OK);
  // The engine's own list is the reference for both forms. It may have null gaps between its 16
  // slots, while count gives the number of parameters.
  int count = qv_parameter_projection_defaults(impl2->GetDefinition(), defaults);
  ASSERT_GT(count, 2);
  // Packed from entry 0 in the engine's slot order, the rest null.
  int entry = 0;
  // entry advances only on filled slots: with slots 0 and 2 filled, they are compared with
  // array[0] and array[1].
  for (qv_struct_t* d : defaults) {
    if (!d) continue;
    ASSERT_NE(array[entry], nullptr);
    char name[QV_NAME_SIZE];
    qv_parameter_name(d, name);
    EXPECT_EQ(Name(array[entry]), std::wstring(name, name + strlen(name)));
    double value = 0;
    array[entry]->get_Value(&value);
    EXPECT_EQ(value, qv_parameter_value(d));
    // Each owns its own copy: the import works on it.
    EXPECT_EQ(Import(array[entry], L"PARAMETER[\"False_Easting\",7.0]"), S_OK);
    ++entry;
  }
  for (int i = entry; i < 16; ++i) EXPECT_EQ(array[i], nullptr);
  // The plain array holds one reference per filled entry, and the caller has to release each.
  for (int i = 0; i < entry; ++i) array[i]->Release();

  ComPtr<IProjectionGEN> gen;
  ASSERT_EQ(gen.QueryFrom(tm.Get()), S_OK);
  SAFEARRAY* sa = nullptr;
  ASSERT_EQ(gen->GetDefaultParameters(&sa), S_OK);
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(sa, 1, &lower);
  SafeArrayGetUBound(sa, 1, &upper);
  EXPECT_EQ(lower, 0);
  // Bounds run from 0 to count - 1, so the array has no null padding, unlike the 16-entry form.
  EXPECT_EQ(upper + 1, count);
  SafeArrayDestroy(sa);  // releases the parameters

  // Both getters succeed with a null string here, so a caller must accept null beside S_OK.
  BString usage(L"x"), classification(L"x");
  EXPECT_EQ(tm->get_Usage(usage.Address()), S_OK);
  EXPECT_EQ(tm->get_Classification(classification.Address()), S_OK);
  EXPECT_EQ(usage.Get(), nullptr);
  EXPECT_EQ(classification.Get(), nullptr);

  // A clone has its own engine handle.
  ComPtr<IClone> clone;
  ASSERT_EQ(clone.QueryFrom(tm.Get()), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
  ComPtr<IProjection> copyProjection;
  ASSERT_EQ(copyProjection.QueryFrom(copy.Get()), S_OK);
  LONG_PTR a = 0, b = 0;
  tm->get_ProjectionImpl(&a);
  copyProjection->get_ProjectionImpl(&b);
  // Equal handles would mean that the clone shares the engine object of its source.
  EXPECT_NE(a, b);
  EXPECT_EQ(Code(copy.Get()), 43001);
}

}  // namespace
