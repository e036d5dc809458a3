// The SAFEARRAY forms of the datum transformations: one-dimensional arrays of doubles (VT_R8)
// or 32-bit integers (VT_I4), checked before the pointer form runs on their data.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "spatialref/transformations/GeoTransformation.h"
#include "vexa/platform/oleauto.h"

namespace KOVA {

namespace vx_transformation_arrays {

// A SAFEARRAY's data opened for the call and closed on every way out.
class ArrayAccess {
 public:
  ArrayAccess() = default;
  ~ArrayAccess() {
    if (m_array && m_data) SafeArrayUnaccessData(m_array);
  }
  ArrayAccess(const ArrayAccess&) = delete;
  ArrayAccess& operator=(const ArrayAccess&) = delete;

  HRESULT Open(SAFEARRAY* array) {
    m_array = array;
    if (FAILED(SafeArrayAccessData(array, &m_data)) || !m_data) {
      m_data = nullptr;
      return E_INVALIDARG;
    }
    return S_OK;
  }
  void* Data() const { return m_data; }

 private:
  SAFEARRAY* m_array = nullptr;
  void* m_data = nullptr;
};

// Element count of a one-dimensional array of the element type, or -1 when it is not one.
inline int64_t ElementCount(SAFEARRAY* array, VARTYPE type, ULONG size) {
  if (SafeArrayGetDim(array) != 1) return -1;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &vt)) || vt != type) return -1;
  if (SafeArrayGetElemsize(array) != size) return -1;
  LONG low = 0, high = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &low)) || FAILED(SafeArrayGetUBound(array, 1, &high))) return -1;
  const int64_t n = int64_t{high} - int64_t{low} + 1;
  return n < 0 ? -1 : n;
}

}  // namespace vx_transformation_arrays

// The checks of a SAFEARRAY form, then `call(count, in, out)`, the pointer form of the same name
// (which the caller reaches through the object, so that a class's override applies). Points
// take n / 2 pairs of the input's n elements; the output must hold at least n elements.
template <class In, class Out, class Call>
HRESULT vxTransformationArrayForm(UnknownErrorBase* self, SAFEARRAY** in, SAFEARRAY** out, bool points, Call&& call) {
  using namespace vx_transformation_arrays;
  if (!in || !out || !*in || !*out) return self->Error(E_POINTER, VX_MSG_GT_POINTS_MISSING, 0, IID_ITransformationGEN);
  constexpr VARTYPE inType = std::is_same_v<In, double> ? VT_R8 : VT_I4;
  constexpr VARTYPE outType = std::is_same_v<Out, double> ? VT_R8 : VT_I4;
  const int64_t n = ElementCount(*in, inType, sizeof(In));
  const int64_t m = ElementCount(*out, outType, sizeof(Out));
  if (n < 0 || m < 0) return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_TYPE, 0, IID_ITransformationGEN);
  if (n > m) return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_SHORT, 0, IID_ITransformationGEN);
  const int64_t count = points ? n / 2 : n;
  if (count > std::numeric_limits<LONG>::max())
    return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_TYPE, 0, IID_ITransformationGEN);
  ArrayAccess inData, outData;
  if (FAILED(inData.Open(*in)) || FAILED(outData.Open(*out)))
    return self->Error(E_INVALIDARG, VX_MSG_GT_ARRAY_TYPE, 0, IID_ITransformationGEN);
  return call(static_cast<LONG>(count), static_cast<In*>(inData.Data()), static_cast<Out*>(outData.Data()));
}

// One pointer form that Class does not run: E_NOTIMPL with its record.
#define VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, Name, In, Out) \
  HRESULT Class::Name(kovaTransformDirection, LONG, In*, Out*) {          \
    return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITransformation); \
  }

// What a transformation class does not run: integer and mixed point arrays, and measures.
#define VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED(Class)                                      \
  VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, TransformPointsFI, double, LONG)       \
  VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, TransformPointsIF, LONG, double)       \
  VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, TransformPointsII, LONG, LONG)         \
  VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, TransformMeasuresFF, double, double)   \
  VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, TransformMeasuresFI, double, LONG)     \
  VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, TransformMeasuresIF, LONG, double)     \
  VX_DEFINE_TRANSFORMATION_NOT_IMPLEMENTED_ONE(Class, TransformMeasuresII, LONG, LONG)

// One SAFEARRAY form of Class: the checks, then the pointer form of the same name through a
// virtual call, so that a derived class's override applies.
#define VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, Name, In, Out, Points)                                 \
  HRESULT Class::Name(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) {                \
    return vxTransformationArrayForm<In, Out>(this, in, out, Points, [&](LONG count, In* a, Out* b) {     \
      return this->Name(direction, count, a, b);                                                          \
    });                                                                                                   \
  }

// The eight SAFEARRAY forms of ITransformationGEN for Class.
#define VX_DEFINE_TRANSFORMATION_ARRAY_FORMS(Class)                                     \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformMeasuresFF, double, double, false) \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformMeasuresFI, double, LONG, false)   \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformMeasuresIF, LONG, double, false)   \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformMeasuresII, LONG, LONG, false)     \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformPointsFF, double, double, true)    \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformPointsFI, double, LONG, true)      \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformPointsIF, LONG, double, true)      \
  VX_DEFINE_TRANSFORMATION_ARRAY_FORM(Class, TransformPointsII, LONG, LONG, true)

}  // namespace KOVA
