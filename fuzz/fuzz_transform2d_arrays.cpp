// The automation forms of the planar transformations on SAFEARRAYs of arbitrary element type,
// dimensions, bounds and sizes. Every call must come back cleanly: an array that is not one
// dimension of the expected type is refused with E_INVALIDARG, and a refused call leaves the
// transformation's parameters as they were.
//
// Input: byte 0 picks the class (even: affine, odd: projective), then per call: one byte picks
// the operation, one the direction, and each array it takes is described by a type byte (a row
// of c_types), a dimension count (1 to 3), a lower bound (signed byte) and a count per dimension
// (0 to 31), followed by its elements' bytes; missing bytes read as 0.
#include <array>
#include <cstring>
#include <vector>

#include "FuzzLibrary.h"
#include "vexa/transform2d.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Ref;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  bool Done() const { return at >= size; }
};

constexpr VARTYPE c_types[] = {VT_R8, VT_I4, VT_R4, VT_I2, VT_UNKNOWN, VT_DISPATCH, VT_VARIANT, VT_BSTR, VT_UI1};

// An array as the input describes it; null for a type byte past the table's end.
SAFEARRAY* MakeArray(Reader& in, IUnknown* point, bool* oneDimensional) {
  const uint8_t type = in.Byte();
  if (type >= std::size(c_types)) return nullptr;
  const VARTYPE vt = c_types[type];
  const UINT dims = 1 + in.Byte() % 3;
  const LONG lower = static_cast<int8_t>(in.Byte());
  SAFEARRAYBOUND bounds[3];
  ULONG total = 1;
  for (UINT d = 0; d < dims; ++d) {
    bounds[d].cElements = in.Byte() % 32;
    bounds[d].lLbound = lower;
    total *= bounds[d].cElements;
  }
  *oneDimensional = dims == 1;
  SAFEARRAY* a = SafeArrayCreate(vt, dims, bounds);
  if (!a || total == 0) return a;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(a, &data)) || !data) return a;
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    // Points, or empty elements (a point array's element is not always a point).
    auto** items = static_cast<IUnknown**>(data);
    for (ULONG i = 0; i < total; ++i) {
      if (in.Byte() & 1) {
        items[i] = point;
        point->AddRef();
      }
    }
  } else if (vt != VT_BSTR && vt != VT_VARIANT) {
    auto* bytes = static_cast<uint8_t*>(data);
    const size_t n = static_cast<size_t>(total) * SafeArrayGetElemsize(a);
    for (size_t i = 0; i < n; ++i) bytes[i] = in.Byte();
  }
  SafeArrayUnaccessData(a);
  return a;
}

// The parameters that a refused call must leave alone.
std::vector<double> Parameters(IUnknown* t, bool affine) {
  std::vector<double> p(8, 0);
  if (affine) {
    Ref<IAffineTransformation2D3> a = vxfuzz::Query<IAffineTransformation2D3>(t, IID_IAffineTransformation2D3);
    a->QueryLinearCoefficients(kovaTransformForward, p.data());
  } else {
    Ref<IProjectiveTransformation2D> q = vxfuzz::Query<IProjectiveTransformation2D>(t, IID_IProjectiveTransformation2D);
    q->QueryTransformationParameters(kovaTransformForward, p.data());
  }
  return p;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Reader in{data, size};
  const bool affine = (in.Byte() & 1) == 0;
  Ref<IUnknown> t = vxfuzz::Create<IUnknown>(affine ? CLSID_AffineTransformation2D : CLSID_ProjectiveTransformation2D,
                                             IID_IUnknown);
  Ref<IUnknown> point = vxfuzz::Create<IUnknown>(CLSID_Point, IID_IUnknown);
  Ref<ITransformationGEN> plain = vxfuzz::Query<ITransformationGEN>(t.get(), IID_ITransformationGEN);
  Ref<IAffineTransformation2D3GEN> a;
  Ref<IProjectiveTransformation2DGEN> p;
  if (affine)
    a = vxfuzz::Query<IAffineTransformation2D3GEN>(t.get(), IID_IAffineTransformation2D3GEN);
  else
    p = vxfuzz::Query<IProjectiveTransformation2DGEN>(t.get(), IID_IProjectiveTransformation2DGEN);
  // Something to keep: a move (and, for the projective one, a perspective part).
  if (affine) {
    vxfuzz::Query<IAffineTransformation2D3>(t.get(), IID_IAffineTransformation2D3)->Move(3, 4);
  } else {
    double q[9] = {1, 0, 3, 0, 1, 4, 0.001, 0, 0};
    vxfuzz::Query<IProjectiveTransformation2D>(t.get(), IID_IProjectiveTransformation2D)
        ->SetTransformationParameters(kovaTransformForward, q);
  }

  for (int call = 0; call < 16 && !in.Done(); ++call) {
    const uint8_t op = in.Byte() % 13;
    const auto direction = static_cast<kovaTransformDirection>(in.Byte() & 1);
    bool firstOk = false, secondOk = false;
    SAFEARRAY* first = MakeArray(in, point.get(), &firstOk);
    SAFEARRAY* second = op < 10 ? MakeArray(in, point.get(), &secondOk) : nullptr;
    const std::vector<double> before = Parameters(t.get(), affine);
    HRESULT hr = S_OK;
    switch (op) {
      case 0: hr = plain->TransformMeasuresFF(direction, &first, &second); break;
      case 1: hr = plain->TransformMeasuresFI(direction, &first, &second); break;
      case 2: hr = plain->TransformMeasuresIF(direction, &first, &second); break;
      case 3: hr = plain->TransformMeasuresII(direction, &first, &second); break;
      case 4: hr = plain->TransformPointsFF(direction, &first, &second); break;
      case 5: hr = plain->TransformPointsFI(direction, &first, &second); break;
      case 6: hr = plain->TransformPointsIF(direction, &first, &second); break;
      case 7: hr = plain->TransformPointsII(direction, &first, &second); break;
      case 8: hr = affine ? a->DefineFromControlPoints(&first, &second) : p->DefineFromControlPoints(&first, &second); break;
      case 9:
        hr = affine ? a->DefineConformalFromControlPoints(&first, &second) : p->DefineFromControlPoints(&second, &first);
        break;
      case 10:
        hr = affine ? a->QueryLinearCoefficients(direction, &first) : p->QueryTransformationParameters(direction, &first);
        break;
      case 11:
        hr = affine ? a->SetLinearCoefficients(direction, &first) : p->SetTransformationParameters(direction, &first);
        break;
      default:
        hr = affine ? a->TransformPointsFF(direction, &first, &first) : p->TransformPointsFF(direction, &first, &first);
        break;
    }
    const bool arraysGiven = first && (op >= 10 || second);
    // An array of more than one dimension never gets through.
    if (arraysGiven && (!firstOk || (op < 10 && !secondOk))) Check(hr == E_INVALIDARG);
    if (!arraysGiven) Check(hr == E_POINTER || hr == E_INVALIDARG);
    if (FAILED(hr) && hr != VX_E_CANNOT_FIT && hr != VX_E_TOO_FEW_CONTROL_POINTS &&
        hr != VX_E_NOT_A_POINT)
      Check(SameBits(before, Parameters(t.get(), affine)));
    if (first) SafeArrayDestroy(first);
    if (second) SafeArrayDestroy(second);
  }
  return 0;
}
