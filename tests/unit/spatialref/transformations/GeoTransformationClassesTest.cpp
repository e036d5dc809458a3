// The allow-list of stored transformation classes: the twelve are made in process, as the
// class they name; anything else is refused before anything is made.
#include <gtest/gtest.h>

#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "vexa/clsid.h"

using KOVA::vxCreateGeoTransformationByClass;
using KOVA::vxIsGeoTransformationClass;

namespace {

const CLSID* const c_allowed[] = {
    &CLSID_GeoTransformation,           &CLSID_GeocentricTranslation,     &CLSID_CoordinateFrameTransformation,
    &CLSID_PositionVectorTransformation, &CLSID_MolodenskyTransformation,  &CLSID_AbridgedMolodenskyTransformation,
    &CLSID_MolodenskyBadekasTransformation, &CLSID_NADCONTransformation,  &CLSID_HARNTransformation,
    &CLSID_NTv2Transformation,          &CLSID_LongitudeRotationTransformation, &CLSID_CompositeGeoTransformation,
};

TEST(GeoTransformationClasses, TheTwelveAreMadeAsTheClassTheyName) {
  for (const CLSID* clsid : c_allowed) {
    EXPECT_TRUE(vxIsGeoTransformationClass(*clsid));
    IGeoTransformation* t = nullptr;
    ASSERT_EQ(vxCreateGeoTransformationByClass(*clsid, &t), S_OK);
    ASSERT_NE(t, nullptr);
    IPersist* persist = nullptr;
    ASSERT_EQ(t->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID made = GUID_NULL;
    EXPECT_EQ(persist->GetClassID(&made), S_OK);
    EXPECT_TRUE(IsEqualGUID(made, *clsid));
    persist->Release();
    // The caller holds the only reference.
    EXPECT_EQ(t->Release(), 0u);
  }
}

TEST(GeoTransformationClasses, OtherClassesAreRefused) {
  for (const CLSID* clsid : {&CLSID_Point, &CLSID_GeoTransformationOperationSet, &CLSID_GeographicCoordinateSystem,
                             &GUID_NULL}) {
    EXPECT_FALSE(vxIsGeoTransformationClass(*clsid));
    IGeoTransformation* t = reinterpret_cast<IGeoTransformation*>(1);
    EXPECT_EQ(vxCreateGeoTransformationByClass(*clsid, &t), E_INVALIDARG);
    EXPECT_EQ(t, nullptr);
  }
  EXPECT_EQ(vxCreateGeoTransformationByClass(CLSID_GeoTransformation, nullptr), E_POINTER);
}

}  // namespace
