// The geometry bag's stream load, WKB reader and shape reader on arbitrary bytes (the first byte
// chooses): a refusal leaves the bag as it was, an acceptance saves within its size bound and
// reads back to the same bytes, and the readers read no more than they are given. The shape
// reader fills the only member of a bag of one point; a bag of two refuses without reading. A bag whose polygon
// cannot place its rings refuses to write its WKB, as that polygon does.
#include "FuzzForms.h"

namespace {

// A bag writes its members' own forms: it refuses its WKB as not simple only where a member, a
// polygon whose rings the writer cannot place, refuses its own.
bool MemberRefusesAsNotSimple(IUnknown* bag) {
  vxfuzz::Ref<IGeometryCollection> members = vxfuzz::Query<IGeometryCollection>(bag, IID_IGeometryCollection);
  LONG count = 0;
  vxfuzz::Check(members->get_GeometryCount(&count) == S_OK);
  for (LONG i = 0; i < count; ++i) {
    vxfuzz::Ref<IGeometry> member;
    vxfuzz::Check(members->get_Geometry(i, member.out()) == S_OK && member);
    if (vxfuzz::WriterRefusesAsNotSimple(member.get(), vxfuzz::c_wkb)) return true;
  }
  return false;
}

// The shape buffer read into the member of a one-point bag by the flagged import (the plain
// ones are not offered), written back and read by another such bag to the same bytes.
void FuzzShapeForm(int which, const uint8_t* data, size_t size) {
  vxfuzz::BufferForm form = vxfuzz::ShapeForm(2 + which % 4);
  std::vector<BYTE> bytes(data, data + size);
  vxfuzz::Ref<IUnknown> bag = vxfuzz::SeededGeometry(CLSID_GeometryBag);
  std::vector<uint8_t> before = vxfuzz::State(bag.get());
  LONG n = static_cast<LONG>(size);
  HRESULT hr = form.read(bag.get(), &n, bytes.empty() ? nullptr : bytes.data());
  vxfuzz::Check(std::equal(bytes.begin(), bytes.end(), data));
  if (FAILED(hr)) {
    vxfuzz::Check(vxfuzz::State(bag.get()) == before);
  } else {
    vxfuzz::Check(n >= 0 && static_cast<size_t>(n) <= size);
    std::vector<BYTE> out = vxfuzz::Written(bag.get(), form);
    vxfuzz::Ref<IUnknown> back = vxfuzz::SeededGeometry(CLSID_GeometryBag);
    LONG m = static_cast<LONG>(out.size());
    vxfuzz::Check(form.read(back.get(), &m, out.empty() ? nullptr : out.data()) == S_OK &&
                  m == static_cast<LONG>(out.size()));
    vxfuzz::Check(vxfuzz::Written(back.get(), form) == out);
  }
  vxfuzz::Check(vxfuzz::ShapeForm(1).read(bag.get(), &n, bytes.data()) == E_NOTIMPL);

  vxfuzz::Ref<IGeometryCollection> two = vxfuzz::Query<IGeometryCollection>(bag.get(), IID_IGeometryCollection);
  vxfuzz::Ref<IUnknown> point = vxfuzz::SeededGeometry(CLSID_Point);
  vxfuzz::Check(two->AddGeometry(vxfuzz::Query<IGeometry>(point.get(), IID_IGeometry).get(), nullptr, nullptr) == S_OK);
  before = vxfuzz::State(bag.get());
  n = static_cast<LONG>(size);
  if (!bytes.empty()) vxfuzz::Check(FAILED(form.read(bag.get(), &n, bytes.data())));
  vxfuzz::Check(vxfuzz::State(bag.get()) == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t which = data[0];
  ++data;
  --size;
  if (which & 2) {
    FuzzShapeForm(which >> 2, data, size);
  } else if (which & 1) {
    vxfuzz::FuzzBufferForm(CLSID_GeometryBag, vxfuzz::c_wkb, data, size, MemberRefusesAsNotSimple);
  } else {
    vxfuzz::FuzzStreamLoad(CLSID_GeometryBag, data, size, true);
  }
  return 0;
}
