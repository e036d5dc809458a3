// The 3D affine transformation's automation forms over SAFEARRAYs of any element type, number
// of dimensions, bounds and size, filled from the input: every operation checks its arrays
// before reading them, answers without crashing or leaking, and leaves each array unlocked.
#include "FuzzLibrary.h"
#include "vexa/geometry3d.h"

namespace {

// Reads values off the input, zero past its end.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return v;
  }
};

const VARTYPE c_types[] = {VT_R8, VT_I4, VT_UNKNOWN, VT_DISPATCH, VT_R4, VT_I2, VT_UI1, VT_BSTR, VT_VARIANT, VT_RECORD};

// An array of the input's choosing (null for a choice that makes none): up to 3 dimensions of up
// to 64 elements each, its bytes from the input. Object arrays get point objects or nulls.
SAFEARRAY* MakeArray(Reader& r, IUnknown* point) {
  const VARTYPE vt = c_types[r.Byte() % (sizeof(c_types) / sizeof(c_types[0]))];
  const UINT dims = 1 + r.Byte() % 3;
  SAFEARRAYBOUND bounds[3];
  for (UINT d = 0; d < dims; ++d) bounds[d] = {r.Byte() % 65u, static_cast<LONG>(static_cast<int8_t>(r.Byte()))};
  SAFEARRAY* a = vt == VT_RECORD ? nullptr : SafeArrayCreate(vt, dims, bounds);
  if (!a) return nullptr;
  void* raw = nullptr;
  if (FAILED(SafeArrayAccessData(a, &raw))) return a;
  ULONG elements = 1;
  for (UINT d = 0; d < dims; ++d) elements *= bounds[d].cElements;
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    auto** objects = static_cast<IUnknown**>(raw);
    for (ULONG i = 0; i < elements; ++i)
      if (r.Byte() % 4 != 0) {
        objects[i] = point;
        point->AddRef();
      }
  } else if (vt == VT_R8 || vt == VT_I4 || vt == VT_R4 || vt == VT_I2 || vt == VT_UI1) {
    auto* bytes = static_cast<uint8_t*>(raw);
    const size_t n = static_cast<size_t>(elements) * SafeArrayGetElemsize(a);
    for (size_t i = 0; i < n; ++i) bytes[i] = r.Byte();
  }
  SafeArrayUnaccessData(a);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Reader r{data, size};
  vxfuzz::Ref<IUnknown> object = vxfuzz::Create<IUnknown>(CLSID_AffineTransformation3D, IID_IUnknown);
  vxfuzz::Ref<IUnknown> point = vxfuzz::Create<IUnknown>(CLSID_Point, IID_IUnknown);
  IAffineTransformation3DGEN* gen = nullptr;
  ITransformation3DGEN* t3 = nullptr;
  vxfuzz::Check(object.get()->QueryInterface(IID_IAffineTransformation3DGEN, reinterpret_cast<void**>(&gen)) == S_OK);
  vxfuzz::Check(object.get()->QueryInterface(IID_ITransformation3DGEN, reinterpret_cast<void**>(&t3)) == S_OK);
  t3->Scale(2, 3, 0.5);
  while (r.at < r.size) {
    SAFEARRAY* in = MakeArray(r, point.get());
    SAFEARRAY* out = r.Byte() % 4 == 0 ? in : MakeArray(r, point.get());
    const kovaTransformDirection direction = static_cast<kovaTransformDirection>(r.Byte() % 2);
    SAFEARRAY** pin = r.Byte() % 16 == 0 ? nullptr : &in;
    switch (r.Byte() % 11) {
      case 0: gen->TransformMeasuresFF(direction, pin, &out); break;
      case 1: gen->TransformMeasuresFI(direction, pin, &out); break;
      case 2: gen->TransformMeasuresIF(direction, pin, &out); break;
      case 3: gen->TransformMeasuresII(direction, pin, &out); break;
      case 4: gen->TransformPointsFF(direction, pin, &out); break;
      case 5: gen->TransformPointsFI(direction, pin, &out); break;
      case 6: gen->TransformPointsIF(direction, pin, &out); break;
      case 7: gen->TransformPointsII(direction, pin, &out); break;
      case 8: t3->Transform(pin, &out); break;
      case 9: gen->DefineFromControlPoints(pin, &out); break;
      default: {
        double reverse = 0, forward = 0;
        gen->GetRMSError(&reverse, &forward);
        gen->GetControlPointError(static_cast<LONG>(r.Byte()) - 2, &reverse, &forward);
      }
    }
    // Every array is unlocked again: it can be destroyed.
    if (out && out != in) vxfuzz::Check(SafeArrayDestroy(out) == S_OK);
    if (in) vxfuzz::Check(SafeArrayDestroy(in) == S_OK);
  }
  gen->Release();
  t3->Release();
  return 0;
}
