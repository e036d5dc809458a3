// The geometry bag's stream load and WKB reader on arbitrary bytes (the first byte chooses): a
// refusal leaves the bag as it was, an acceptance saves within its size bound and reads back
// to the same bytes, and the WKB reader reads no more than it is given. A bag whose polygon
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t which = data[0];
  ++data;
  --size;
  if (which & 1) {
    vxfuzz::FuzzBufferForm(CLSID_GeometryBag, vxfuzz::c_wkb, data, size, MemberRefusesAsNotSimple);
  } else {
    vxfuzz::FuzzStreamLoad(CLSID_GeometryBag, data, size, true);
  }
  return 0;
}
