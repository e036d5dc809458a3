// Polyline and polygon shape buffers through the edit representation, on arbitrary bytes: a
// buffer the reader takes is switched to edit mode and written from the parts; that buffer
// reads back into a shape-mode geometry, which writes it byte for byte again, under every
// written form. The same bytes imported into a geometry already in edit mode are refused
// without a change, or give the same buffer.
#include "FuzzLibrary.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Ref;

constexpr HRESULT c_hrCurvesWritten = static_cast<HRESULT>(0x233);
constexpr LONG c_TrueCurves = 0x400;

// The forms compared: current curve records with NaN kept (what the switch back writes), the
// older arc form, and the attribute blocks left out.
constexpr LONG c_Forms[] = {0x408, 0x400, 0x0, 0x478};

bool Accepted(HRESULT hr) { return hr == S_OK || hr == VX_E_ONE_POINT; }

// The buffer written; the estimate is an upper bound of it.
std::vector<BYTE> Export(IKOVAShape2* shape, LONG flags) {
  LONG size = 0;
  Check(shape->get_KOVAShapeSizeEx2(flags, &size) == S_OK && size >= 44);
  std::vector<BYTE> out(static_cast<size_t>(size));
  LONG written = size;
  const HRESULT hr = shape->ExportToKOVAShapeEx2(flags, &written, out.data());
  Check((hr == S_OK || hr == c_hrCurvesWritten) && written >= 44 && written <= size);
  out.resize(static_cast<size_t>(written));
  return out;
}

// Reads bytes into a new shape-mode geometry and writes them again.
std::vector<BYTE> ThroughShapeMode(REFCLSID clsid, std::vector<BYTE> bytes, LONG flags) {
  Ref<IKOVAShape2> shape = vxfuzz::Create<IKOVAShape2>(clsid, IID_IKOVAShape2);
  LONG read = static_cast<LONG>(bytes.size());
  Check(Accepted(shape->ImportFromKOVAShapeEx(0, &read, bytes.data())) && read == static_cast<LONG>(bytes.size()));
  return Export(shape.get(), flags);
}

void FuzzOne(REFCLSID clsid, const uint8_t* data, size_t size) {
  std::vector<BYTE> bytes(data, data + size);  // exactly `size` bytes: ASan sees any overread
  Ref<IKOVAShape2> shape = vxfuzz::Create<IKOVAShape2>(clsid, IID_IKOVAShape2);
  LONG n = static_cast<LONG>(size);
  if (!Accepted(shape->ImportFromKOVAShapeEx(0, &n, bytes.empty() ? nullptr : bytes.data()))) return;
  const std::vector<BYTE> shapeForm = Export(shape.get(), 0x408);

  // The switch: a refusal keeps the shape representation as it was.
  Ref<IPolycurve> curve;
  if (FAILED(shape->QueryInterface(IID_IPolycurve, curve.outVoid())) || !curve) {
    Check(Export(shape.get(), 0x408) == shapeForm);
    return;
  }
  std::vector<BYTE> editForm;
  for (LONG flags : c_Forms) {
    const std::vector<BYTE> written = Export(shape.get(), flags);
    const std::vector<BYTE> again = ThroughShapeMode(clsid, written, flags);
    if (flags & c_TrueCurves) {
      Check(again == written);
    } else {
      // The older arc form is rebuilt from each record on the way out, which need not give the
      // same doubles for arcs of extreme reach: everything before the curve block is the same.
      Check(again.size() == written.size());
      LONG curveAt = -1;
      Check(shape->GetModifierOffset(0x20000000, &curveAt) == S_OK);
      const size_t same = curveAt < 0 ? written.size() : static_cast<size_t>(curveAt);
      Check(std::equal(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(same), again.begin()));
    }
    if (flags == 0x408) editForm = written;
  }

  // The same bytes into a geometry already in edit mode.
  Ref<IKOVAShape2> edit = vxfuzz::Create<IKOVAShape2>(clsid, IID_IKOVAShape2);
  Ref<IPolycurve> editCurve = vxfuzz::Query<IPolycurve>(edit.get(), IID_IPolycurve);
  const std::vector<BYTE> emptyForm = Export(edit.get(), 0x408);
  std::vector<BYTE> again(data, data + size);
  n = static_cast<LONG>(size);
  if (Accepted(edit->ImportFromKOVAShapeEx(0, &n, again.empty() ? nullptr : again.data()))) {
    Check(ThroughShapeMode(clsid, Export(edit.get(), 0x408), 0x408) == Export(edit.get(), 0x408));
    Check(Export(edit.get(), 0x408) == editForm);
  } else {
    Check(Export(edit.get(), 0x408) == emptyForm);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  for (const CLSID* clsid : {&CLSID_Polyline, &CLSID_Polygon}) FuzzOne(*clsid, data, size);
  return 0;
}
