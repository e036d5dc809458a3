// The ten datum-transformation methods: each is a GeoTransformation with its own class
// identity, default definition, method interface (or IGridTransformation for the grid methods)
// and class check in IsEqual and Assign.
#pragma once

#include "spatialref/transformations/GeoTransformation.h"

// A new object of the method class that the definition's method name selects, owning the
// definition; null (the definition not taken) when no class serves that method.
GeoTransformation* vxNewGeoTransformationForMethod(qv_struct_t* definition);

// Placeholder declarations: each class is rewritten with its method interface.

class GeocentricTranslation : public GeoTransformation {
 public:
  explicit GeocentricTranslation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit GeocentricTranslation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"GeocentricTranslation"; }
  const wchar_t* GetProgID() override { return L"\"kova.GeocentricTranslation\""; }
};

class CoordinateFrameTransformation : public GeoTransformation {
 public:
  explicit CoordinateFrameTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit CoordinateFrameTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"CoordinateFrameTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.CoordinateFrameTransformation\""; }
};

class PositionVectorTransformation : public GeoTransformation {
 public:
  explicit PositionVectorTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit PositionVectorTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"PositionVectorTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.PositionVectorTransformation\""; }
};

class MolodenskyTransformation : public GeoTransformation {
 public:
  explicit MolodenskyTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit MolodenskyTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"MolodenskyTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.MolodenskyTransformation\""; }
};

class AbridgedMolodenskyTransformation : public GeoTransformation {
 public:
  explicit AbridgedMolodenskyTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit AbridgedMolodenskyTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"AbridgedMolodenskyTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.AbridgedMolodenskyTransformation\""; }
};

class MolodenskyBadekasTransformation : public GeoTransformation {
 public:
  explicit MolodenskyBadekasTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit MolodenskyBadekasTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"MolodenskyBadekasTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.MolodenskyBadekasTransformation\""; }
};

class NADCONTransformation : public GeoTransformation {
 public:
  explicit NADCONTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit NADCONTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"NADCONTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.NADCONTransformation\""; }
};

class HARNTransformation : public GeoTransformation {
 public:
  explicit HARNTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit HARNTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"HARNTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.HARNTransformation\""; }
};

class NTv2Transformation : public GeoTransformation {
 public:
  explicit NTv2Transformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit NTv2Transformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"NTv2Transformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.NTv2Transformation\""; }
};

class LongitudeRotationTransformation : public GeoTransformation {
 public:
  explicit LongitudeRotationTransformation(IUnknown* outer) : GeoTransformation(outer) {}
  explicit LongitudeRotationTransformation(qv_struct_t* definition) : GeoTransformation(definition) {}
  const wchar_t* GetClassNameW() override { return L"LongitudeRotationTransformation"; }
  const wchar_t* GetProgID() override { return L"\"kova.LongitudeRotationTransformation\""; }
};
