/*
 * Keeps a multipatch as one shape buffer and lets callers size, export, import, clone, compare,
 * save and load it as bytes. Export is the central path: Assign, IsEqual and Save size a byte
 * array first, export into it and then use the length the export reports. Assign and Load read
 * incoming bytes into a staged buffer and swap it in once nothing can fail any more, while a
 * direct import reads straight into the member buffer. Whatever replaces the buffer here calls
 * Changed() afterwards, because the triangles, volume, footprint and part objects are derived from
 * it. The section offsets are separate state: they describe the last successful export, not the
 * buffer.
 */
#include "geometry3d/multipatch/MultiPatch.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/formats/StreamFrame.h"
#include "geometry3d/multipatch/Compression.h"
#include "geometry3d/multipatch/MultiPatchUtility.h"
#include "obcore/obcore.h"
#include "obcore/obstream.h"
#include "vexa/clsid.h"
#include "vexa/patches.h"
#include "vexa/polycurve.h"

namespace KOVA {

using MultiPatchFormat::ReadStatus;

namespace {

enum : unsigned short {
  c_msgNotAGeometry = 249,
  c_msgOtherGeometry = 251,
  c_msgMultiPatchType = 285,
  c_msgMultiPatchModifier = 336,
  c_msgMultiPatchExportFlags = 370,
  c_msgMultiPatchTooFewPoints = 249,
};

constexpr HRESULT c_eWrongShapeType = VX_E_WRONG_TYPE;
constexpr HRESULT c_eOnePoint = VX_E_ONE_POINT;
constexpr HRESULT c_eOtherGeometry = VX_E_OTHER_GEOMETRY_TYPE;

// Stream versions by document version: 1 for the oldest documents, 2 for later ones.
constexpr short c_saveVersions[] = {1, 2};
// The classic form with Z only, which the oldest documents read.
constexpr LONG c_oldDocumentFlags = 994;

// VARIANT_TRUE is -1, so a bool converted directly would give 1 and fail a comparison with
// VARIANT_TRUE, such as the one in ScaledMaterials.
VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// Stripping Zs is refused even where the flags are otherwise valid, since a multipatch always
// carries Z (see Awareness).
bool ValidFlags(LONG flags) { return Shape::ValidExportFlags(flags) && !(flags & kovaShapeExportStripZs); }

// The material block an export writes in place of the multipatch's own when the thread's
// texture settings ask for scaled textures (VARIANT_TRUE exactly, a factor above 1): textures
// above 64 x 64 scaled down by the factor and stored in the block's compression type where that
// comes out smaller. Nothing else re-encodes a texture: the multipatch's compression type is the
// block's own (taken on read), and our codec is lossless, so quality changes no byte. False:
// the block is written as stored.
bool ScaledMaterials(const MultiPatchFormat::MultiPatchBuffer& buffer, LONG flags,
                     MultiPatchFormat::MaterialSection& out) {
  // Nothing is rescaled when this export's flags leave out the materials or the textures: the
  // modifiers that survive the filter decide, not those of the stored buffer.
  const MultiPatchFormat::Layout& l = buffer.Sections();
  uint32_t type = 0, kept = 0;
  if (l.materialCount < 1 || !buffer.Base() || buffer.FilteredType(Shape::AllowedModifiers(flags), &type, &kept) ||
      !(kept & kovaShapeHasMaterials) || !(kept & kovaShapeHasTextures))
    return false;
  ComPtr<ITexturePersistenceProperties> settings;
  VARIANT_BOOL scaled = VARIANT_FALSE;
  double factor = 1.0;
  if (FAILED(settings.CreateInstance(CLSID_TexturePersistenceProperties)) ||
      FAILED(settings->get_SaveScaledTextures(&scaled)) || FAILED(settings->get_TextureScaleFactor(&factor)))
    return false;
  // Written as a negated comparison so that a NaN factor is turned away along with factors of 1
  // and below.
  if (scaled != VARIANT_TRUE || !(factor > 1.0)) return false;
  // The offset table has one entry more than there are materials, the last being the end of the
  // data: 3 materials have 4 offsets, 16 bytes.
  const size_t count = static_cast<size_t>(l.materialCount);
  try {
    // The table may sit unaligned in the buffer.
    std::vector<int32_t> table(count + 1);
    std::memcpy(table.data(), buffer.Base() + l.materialOffsets, 4 * table.size());
    MultiPatchUtility materials;
    if (FAILED(materials.InitMaterialInfo(l.materialCount, table.data(), buffer.Base() + l.materialData,
                                          l.materialLength)) ||
        !materials.HasMaterialTextures())
      return false;
    materials.PutTextureCompressionType(l.compressionType);
    Compression codec(nullptr);
    // A scaled texture is kept only when smaller; the length word is the only growth.
    out.offsets.assign(count + 1, 0);
    // Scratch room for the stored block plus one 4-byte length word; the resize below trims it to
    // what was really used.
    out.data.assign(static_cast<size_t>(l.materialLength) + 4, 0);
    if (!materials.ScaleMaterialBlocks(out.offsets.data(), out.data.data(), out.data.size(), &codec, factor))
      return false;
    // The final offset is the total length of the new block, so with 3 materials offsets[3] gives
    // the size to keep.
    out.data.resize(static_cast<size_t>(out.offsets[count]));
  } catch (const std::bad_alloc&) {
    // Running out of memory here does not fail the export: the caller falls back to the block as
    // stored.
    return false;
  }
  return true;
}

// A buffer of stream version 1 in today's form: unpacked when packed, its material block (which
// had no compression word, and other texture records) in the current layout. E_FAIL when the
// packed bytes do not unpack; VX_E_WRONG_TYPE when the block cannot be converted, so that it is
// never read as a block of today's layout.
HRESULT FromFirstRevision(std::vector<BYTE>& shape) {
  // The size test comes first because the type word is read from the start of the buffer; a buffer
  // no longer than the packed header goes on unexamined.
  if (shape.size() > static_cast<size_t>(MultiPatchFormat::c_packedHeaderBytes)) {
    const uint32_t word = Shape::UInt32At(shape.data());
    if ((word & MultiPatchFormat::c_packedBit) || Shape::BasicType(word) == 56) {
      std::vector<BYTE> unpacked;
      uint64_t consumed = 0;
      if (!MultiPatchFormat::Unpack(shape.data(), shape.size(), unpacked, &consumed)) return E_FAIL;
      // From here on the unpacked bytes stand in for the packed ones, so the type test below looks
      // at the inner shape's own type word.
      shape.swap(unpacked);
    }
  }
  // Only the general type had materials; anything else (the classic form, an empty buffer) is
  // read as it is.
  if (shape.size() < static_cast<size_t>(MultiPatchFormat::c_headerBytes) ||
      Shape::BasicType(Shape::UInt32At(shape.data())) != MultiPatchFormat::c_currentCode)
    return S_OK;
  std::vector<unsigned char> converted;
  const HRESULT hr = MultiPatchUtility::ConvertFromRev1(shape.data(), shape.size(), converted);
  if (FAILED(hr)) return hr;
  // Only S_OK brings a converted buffer. Any other success code leaves the shape as it was, and
  // the empty result must not replace it.
  if (hr == S_OK) shape.swap(converted);
  return S_OK;
}

}  // namespace

MultiPatch::MultiPatch(IUnknown* outer) : Unknown(outer) {}

// The copy stands alone, without an outer object, and shares the spatial reference under its own
// reference. Only the buffer and that pointer are copied: caches, recorded offsets, the changed
// flag and known simplicity start from their initial values, so a clone has to export before its
// offsets mean anything.
MultiPatch::MultiPatch(const MultiPatch& other) : Unknown(nullptr), m_buffer(other.m_buffer), m_sr(other.m_sr) {
  if (m_sr) m_sr->AddRef();
}

// Both raw pointers hold a counted reference or are null; the other members clean up after
// themselves.
MultiPatch::~MultiPatch() {
  if (m_triangleIndex) m_triangleIndex->Release();
  if (m_sr) m_sr->Release();
}

// Scans the table for the first matching identifier and hands out the pointer with a reference
// added. Identifiers not in the table go to the base class.
HRESULT MultiPatch::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Tested in this order; chain bases are answered with their most derived interface. The
  // interfaces of the part editing (the multipatch's own) are not answered yet.
  struct Entry {
    const IID* iid;
    IUnknown* (*part)(MultiPatch*);
  };
// The cast goes through a named interface because the class inherits IUnknown along many paths,
// which makes a direct cast ambiguous. Each interface also sits at its own address within the
// object, so the entry must name the one that answers to the identifier.
#define VX_PART(I) [](MultiPatch* m) -> IUnknown* { return static_cast<I*>(m); }
  static const Entry entries[] = {
      {&IID_IVRXShape, VX_PART(IVRXShape)},
      {&IID_IWin32Shape, VX_PART(IWin32Shape)},
      {&IID_IKOVAShape, VX_PART(IKOVAShape2)},
      {&IID_IKOVAShape2, VX_PART(IKOVAShape2)},
      {&IID_IGeometry, VX_PART(IGeometry5)},
      {&IID_IGeometry2, VX_PART(IGeometry5)},
      {&IID_IGeometry3, VX_PART(IGeometry5)},
      {&IID_IGeometry4, VX_PART(IGeometry5)},
      {&IID_IGeometry5, VX_PART(IGeometry5)},
      {&IID_IZAware, VX_PART(IZAware)},
      {&IID_IMAware, VX_PART(IMAware)},
      {&IID_IZCollection, VX_PART(IZCollection)},
      {&IID_IMCollection, VX_PART(IMCollection)},
      {&IID_IPointIDAware, VX_PART(IPointIDAware)},
      {&IID_IAttributeAwareness, VX_PART(IAttributeAwareness)},
      {&IID_IPersistStream, VX_PART(IPersistStream)},
      {&IID_IPersist, VX_PART(IPersistStream)},
      {&IID_IClone, VX_PART(IClone)},
      {&IID_IOpenGLShape, VX_PART(IOpenGLShape)},
      {&IID_ITriangulatedShape, VX_PART(ITriangulatedShape)},
      {&IID_ITransform3D, VX_PART(ITransform3D)},
      {&IID_ITransform2D, VX_PART(ITransform2D)},
      // The points of all parts as one sequence.
      {&IID_IPointCollection, VX_PART(IPointCollection4)},
      {&IID_IPointCollection4, VX_PART(IPointCollection4)},
      {&IID_IGeneralMultiPatchInfo, VX_PART(IGeneralMultiPatchInfo)},
      {&IID_IXMLSerialize, VX_PART(IXMLSerialize)},
      {&IID_IXMLVersionSupport, VX_PART(IXMLVersionSupport)},
      {&IID_IHitTest, VX_PART(IHitTest)},
      {&IID_ITopologicalOperator, VX_PART(ITopologicalOperator3)},
      {&IID_ITopologicalOperator2, VX_PART(ITopologicalOperator3)},
      {&IID_ITopologicalOperator3, VX_PART(ITopologicalOperator3)},
      {&IID_IArea, VX_PART(IArea)},
      {&IID_IArea3D, VX_PART(IArea3D)},
      {&IID_IVolume, VX_PART(IVolume)},
      {&IID_IProximityOperator3D, VX_PART(IProximityOperator3D)},
      {&IID_IRelationalOperator3D, VX_PART(IRelationalOperator3D)},
      {&IID_IConstructMultiPatch, VX_PART(IConstructMultiPatch)},
      // Buffer runs: the footprint handed to the engine
      {&IID_IKOVAFootprintImpl, VX_PART(IKOVAFootprintImpl)},
      {&IID_IKOVATriangleIndexOwner, VX_PART(IKOVATriangleIndexOwner)},
      // parts and rings
      {&IID_IGeometryCollection, VX_PART(IGeometryCollection)},
      {&IID_IMultiPatch, VX_PART(IMultiPatch2)},
      {&IID_IMultiPatch2, VX_PART(IMultiPatch2)},
  };
#undef VX_PART
  for (const Entry& e : entries) {
    if (!IsEqualGUID(iid, *e.iid)) continue;
    IUnknown* found = e.part(this);
    found->AddRef();
    *out = found;
    return S_OK;
  }
  return Unknown::InternalQueryInterface(iid, out);
}

// ---- Buffer runs: the footprint handed to the engine ----
HRESULT MultiPatch::CopyXYFootprint(IGeometry** footprint) {
  if (!footprint) return E_POINTER;
  *footprint = nullptr;
  // Makes the cached footprint if there is none yet; after a success m_footprint can be used.
  if (HRESULT hr = UpdateFootprint(IID_ITopologicalOperator); FAILED(hr)) return hr;
  ComPtr<IClone> source, copy;
  HRESULT hr = source.QueryFrom(m_footprint.Get());
  // The caller gets a clone, so edits to the result cannot reach the cached footprint that other
  // operations share.
  if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
  if (SUCCEEDED(hr)) hr = copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(footprint));
  return hr;
}

// The answer is given twice, as the value and as S_OK or S_FALSE, so a caller testing only with
// SUCCEEDED learns nothing from the return code.
HRESULT MultiPatch::get_IsKnownSimple(VARIANT_BOOL* knownSimple) {
  if (!knownSimple) return E_POINTER;
  *knownSimple = Bool(m_knownSimple);
  return m_knownSimple ? S_OK : S_FALSE;
}
// Takes the caller's word without checking the geometry. Any nonzero value counts as true, and the
// mark lasts until the next Changed().
HRESULT MultiPatch::put_IsKnownSimple(VARIANT_BOOL knownSimple) {
  m_knownSimple = knownSimple != VARIANT_FALSE;
  return S_OK;
}

HRESULT MultiPatch::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_MultiPatch;
  return S_OK;
}

// Z is added whatever the type word says. With Ms present as well the result includes 128 | 64 =
// 192.
LONG MultiPatch::Awareness() const { return Shape::AwarenessFromModifiers(m_buffer.TypeWord()) | kovaAttrZ; }

// Must run after the buffer's content is replaced, or later calls would answer from the old
// surface. It leaves m_offsets and m_changed alone: the first belongs to the last export, the
// second to the caller.
void MultiPatch::Changed() {
  m_knownSimple = false;
  m_info.Drop();
  m_triangles.Drop();
  if (m_triangleIndex) m_triangleIndex->Release();
  // Cleared after the release so that the destructor does not release the index a second time and
  // the next use makes a new one.
  m_triangleIndex = nullptr;
  // A negative volume marks it as unknown.
  m_volume = -1.0;
  m_footprint.Reset();
  m_partObjects.clear();
}

// ---- IGeometry5 --------------------------------------------------------------------------

HRESULT MultiPatch::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryMultiPatch;
  return S_OK;
}
HRESULT MultiPatch::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry2Dimension;
  return S_OK;
}
HRESULT MultiPatch::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_sr;
  if (m_sr) m_sr->AddRef();
  return S_OK;
}
// Exchanges the pointer only; the coordinates are not projected. It returns S_OK on every path,
// which is why Assign and Load can call it after their swap without checking.
HRESULT MultiPatch::putref_SpatialReference(ISpatialReference* sr) {
  if (sr == m_sr) return S_OK;
  // The new reference is taken before the old one is given up, in case the old object holds the
  // last reference to the new one.
  if (sr) sr->AddRef();
  if (m_sr) m_sr->Release();
  m_sr = sr;
  return S_OK;
}
// Emptiness means no points, and it is reported both in the value and as S_OK or S_FALSE.
HRESULT MultiPatch::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  const bool is = m_buffer.Sections().points == 0;
  *empty = Bool(is);
  return is ? S_OK : S_FALSE;
}
HRESULT MultiPatch::SetEmpty() {
  m_buffer.SetEmpty();
  Changed();
  return S_OK;
}

// Fills an envelope the caller owns, which may have been used before: the spatial reference and
// awareness are set first, then the ranges. A failure part way leaves it partly filled.
HRESULT MultiPatch::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  HRESULT hr = envelope->putref_SpatialReference(m_sr);
  if (FAILED(hr)) return hr;
  const bool ms = m_buffer.Sections().mCount > 0;
  ComPtr<IAttributeAwareness> aware;
  // An envelope without this interface is not an error; the awareness step is simply skipped.
  if (SUCCEEDED(aware.QueryFrom(envelope))) {
    if (FAILED(hr = aware->ClearAttributesAndAwareness())) return hr;
    // Awareness becomes 128 for Z alone, or 128 | 64 = 192 when the buffer has Ms.
    if (FAILED(hr = aware->put_AttributeAwareness(kovaAttrZ | (ms ? kovaAttrM : 0)))) return hr;
  }
  // An empty multipatch has no ranges to copy, so the envelope is emptied, though it has already
  // taken on the spatial reference and awareness.
  if (m_buffer.Sections().points == 0) return envelope->SetEmpty();
  WKSEnvelope e = m_buffer.Envelope();
  if (FAILED(hr = envelope->PutWKSCoords(&e))) return hr;
  if (FAILED(hr = envelope->put_ZMin(m_buffer.ZMin())) || FAILED(hr = envelope->put_ZMax(m_buffer.ZMax()))) return hr;
  // The M range is touched only when the buffer has Ms; otherwise the test stops at its first
  // operand.
  if (ms && (FAILED(hr = envelope->put_MMin(m_buffer.MMin())) || FAILED(hr = envelope->put_MMax(m_buffer.MMax()))))
    return hr;
  return S_OK;
}

HRESULT MultiPatch::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  // Allocated without exceptions, so a lack of memory becomes a return code.
  Envelope* e = new (std::nothrow) Envelope(static_cast<IUnknown*>(nullptr));
  if (!e) return E_OUTOFMEMORY;
  IEnvelope* out = static_cast<IEnvelope3*>(e);
  HRESULT hr = QueryEnvelope(out);
  if (FAILED(hr)) {
    // Gives up the only reference, so a failed query leaves no envelope behind and the caller's
    // pointer stays null.
    out->Release();
    return hr;
  }
  *envelope = out;
  return S_OK;
}

// SnapToSpatialReference and the projections: MultiPatchTransform.cpp.
HRESULT MultiPatch::GeoNormalize() { return S_OK; }
// Like GeoNormalize, succeeds and leaves the coordinates as they are.
HRESULT MultiPatch::GeoNormalizeFromLongitude(double) { return S_OK; }
HRESULT MultiPatch::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  *envelope = m_buffer.Envelope();
  return S_OK;
}
HRESULT MultiPatch::get_Changed(VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  *changed = m_changed;
  return S_OK;
}
// Holds what the caller last set, VARIANT_FALSE at first. Changed() drops caches and does not
// raise this flag.
HRESULT MultiPatch::put_Changed(VARIANT_BOOL changed) {
  m_changed = changed;
  return S_OK;
}
HRESULT MultiPatch::get_CentroidEx(IPoint** centroid) { return get_Centroid(centroid); }

// ---- IKOVAShape2 -------------------------------------------------------------------------

HRESULT MultiPatch::QueryKOVAShapeType(LONG* type, LONG* modifiers) {
  if (!type || !modifiers) return E_POINTER;
  *type = kovaShapeGeneralMultiPatch;
  uint32_t m = kovaShapeHasZs;
  if (m_offsets.m != -1) m |= kovaShapeHasMs;
  if (m_offsets.ids != -1) m |= kovaShapeHasIDs;
  if (m_offsets.textures != -1) m |= kovaShapeHasTextures;
  if (m_offsets.normals != -1) m |= kovaShapeHasNormals;
  if (m_offsets.materials != -1) m |= kovaShapeHasMaterials;
  *modifiers = static_cast<LONG>(m);
  return S_OK;
}

// Looks up a section's position in the last successful export. A modifier without a supported bit
// gives -1, not an error.
HRESULT MultiPatch::GetModifierOffset(LONG modifier, LONG* offset) {
  if (!offset) return E_POINTER;
  // Modifiers live in the top byte; any bit in the lower 24, such as a basic type code, makes the
  // argument invalid.
  if (modifier & 0x00FFFFFF) return Error(E_INVALIDARG, c_msgMultiPatchModifier, 0, IID_IKOVAShape);
  const uint32_t m = static_cast<uint32_t>(modifier);
  if (!(m & Shape::c_SupportedMultiPatchModifiers))
    *offset = -1;
  else if (m == kovaShapeHasMs)
    *offset = m_offsets.m;
  else if (m == kovaShapeHasIDs)
    *offset = m_offsets.ids;
  else if (m == kovaShapeHasNormals)
    *offset = m_offsets.normals;
  else if (m == kovaShapeHasTextures)
    *offset = m_offsets.textures;
  else if (m == kovaShapeHasMaterials)
    *offset = m_offsets.materials;
  else
    *offset = m_offsets.z;
  return S_OK;
}

// The interface forms report sizes as a signed LONG, so 2147483647 bytes is the largest answer and
// one byte more is refused. A size of 0 means the buffer cannot be written under these flags.
HRESULT MultiPatch::ShapeSize(LONG flags, LONG* size, REFIID iid) {
  if (!ValidFlags(flags)) return Error(E_INVALIDARG, c_msgMultiPatchExportFlags, 0, iid);
  const uint64_t n = m_buffer.SizeOf(flags);
  if (n == 0) return Error(c_eWrongShapeType, c_msgMultiPatchType, 0, IID_IKOVAShape);
  if (n > 0x7FFFFFFF) return Error(E_OUTOFMEMORY, c_msgShortBuffer, 0, iid);
  *size = static_cast<LONG>(n);
  return S_OK;
}

HRESULT MultiPatch::get_KOVAShapeSizeEx2(LONG flags, LONG* size) {
  if (!size) return E_POINTER;
  return ShapeSize(flags, size, IID_IKOVAShape2);
}

// On entry *size is the capacity of the buffer, on return the bytes written. The count can be
// below the capacity, so callers must go on with the returned one.
HRESULT MultiPatch::ExportToKOVAShapeEx2(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  // A negative capacity counts as 0. The capacity is saved before *size is cleared, so a failure
  // from here on reports 0 bytes.
  const uint64_t capacity = *size > 0 ? static_cast<uint64_t>(*size) : 0;
  *size = 0;
  if (!ValidFlags(flags)) return Error(E_INVALIDARG, c_msgMultiPatchExportFlags, 0, IID_IKOVAShape2);
  uint64_t written = 0;
  MultiPatchFormat::SectionOffsets offsets;
  MultiPatchFormat::MaterialSection scaled;
  const bool rescaled = ScaledMaterials(m_buffer, flags, scaled);
  HRESULT hr = m_buffer.Write(flags, buffer, capacity, &written, &offsets, rescaled ? &scaled : nullptr);
  // An invalid argument from the write is reported as too short a buffer, the flags having been
  // checked above; other failures carry the out-of-memory text.
  if (hr == E_INVALIDARG) return Error(hr, c_msgShortBuffer, 0, IID_IKOVAShape2);
  if (FAILED(hr)) return Error(hr, c_outOfMemoryText, 0, IID_IKOVAShape2);
  // Recorded only after success, so a failed export keeps the offsets of the one before.
  // QueryKOVAShapeType and GetModifierOffset answer from these.
  m_offsets = offsets;
  *size = static_cast<LONG>(written);
  return S_OK;
}

// Reads straight into the member buffer, unlike Load and Assign, which stage the bytes first.
HRESULT MultiPatch::ImportFromKOVAShapeEx(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  const uint64_t bytes = *size > 0 ? static_cast<uint64_t>(*size) : 0;
  LONG taken = 0;
  const ReadStatus status = m_buffer.Read(buffer, bytes, flags, &taken);
  // Runs before the status is looked at, so that no cache outlives a read that failed.
  Changed();
  if (status == ReadStatus::Malformed) {
    *size = 0;
    return Error(c_eWrongShapeType, c_msgMultiPatchType, 0, IID_IKOVAShape);
  }
  *size = taken;
  // Too few points is an error to the caller, yet *size already tells how many bytes were taken,
  // which lets it step past the shape.
  if (status == ReadStatus::TooFewPoints) return Error(c_eOnePoint, c_msgMultiPatchTooFewPoints, 0, IID_IKOVAShape2);
  return S_OK;
}

// ---- IClone ------------------------------------------------------------------------------

HRESULT MultiPatch::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  MultiPatch* m = nullptr;
  try {
    // The copy constructor duplicates the buffer; the reference the new object starts with passes
    // to the caller, hence no AddRef.
    m = new MultiPatch(*this);
  } catch (const std::bad_alloc&) {
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IClone);
  }
  *copy = static_cast<IClone*>(m);
  return S_OK;
}

// Works with any object that reports itself as a multipatch and exports a shape buffer, not just
// this class.
HRESULT MultiPatch::Assign(IClone* other) {
  if (!other) return E_POINTER;
  ComPtr<IGeometry> g;
  if (FAILED(g.QueryFrom(other))) return Error(c_eOnePoint, c_msgNotAGeometry, 0, IID_IClone);
  kovaGeometryType type = kovaGeometryNull;
  if (FAILED(g->get_GeometryType(&type)) || type != kovaGeometryMultiPatch)
    return Error(c_eOtherGeometry, c_msgOtherGeometry, 0, IID_IClone);
  // Comes after the type checks and before any copying: assigning to itself keeps the caches and
  // known simplicity.
  if (static_cast<IClone*>(this) == other) return S_OK;
  ComPtr<IKOVAShape2> shape;
  HRESULT hr = shape.QueryFrom(other);
  if (FAILED(hr)) return Error(hr, VX_MSG_MISSING_INTERFACE, 0, IID_IClone);
  // Through the other's shape buffer, every step checked: a failure leaves this one as it was.
  constexpr LONG flags = kovaShapeExportNoNaNReplace | kovaShapeExportMultiPatchOwn;
  LONG n = 0;
  if (FAILED(hr = shape->get_KOVAShapeSizeEx2(flags, &n))) return hr;
  std::vector<BYTE> bytes;
  try {
    bytes.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IClone);
  }
  // Sets n to the bytes written, and the read below is given that length, not the size of the
  // array.
  if (FAILED(hr = shape->ExportToKOVAShapeEx2(flags, &n, bytes.data()))) return hr;
  MultiPatchFormat::MultiPatchBuffer staged;
  LONG taken = 0;
  // Only malformed bytes are refused here; a shape with too few points is taken over as it is.
  if (staged.Read(bytes.data(), static_cast<uint64_t>(n), 0, &taken) == ReadStatus::Malformed)
    return Error(c_eWrongShapeType, c_msgMultiPatchType, 0, IID_IClone);
  ComPtr<ISpatialReference> sr;
  // Fetched before the swap because it can fail; after the swap no step can.
  if (FAILED(hr = g->get_SpatialReference(sr.Address()))) return hr;
  m_buffer.Swap(staged);
  putref_SpatialReference(sr.Get());
  Changed();
  return S_OK;
}

// Equal means the same spatial reference and the same exported bytes, so the same surface with its
// parts in another order is not equal. An operand that is no multipatch or cannot be exported
// gives S_FALSE, not an error; only null pointers and lack of memory are errors.
HRESULT MultiPatch::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> g;
  kovaGeometryType type = kovaGeometryNull;
  if (FAILED(g.QueryFrom(other)) || FAILED(g->get_GeometryType(&type)) || type != kovaGeometryMultiPatch) return S_FALSE;
  ComPtr<ISpatialReference> sr;
  if (FAILED(g->get_SpatialReference(sr.Address()))) return S_FALSE;
  if (!g_SpatialReferencesAreEqual(m_sr, sr.Get(), false, false)) return S_FALSE;
  ComPtr<IKOVAShape2> shape;
  if (FAILED(shape.QueryFrom(other))) return S_FALSE;
  constexpr LONG flags = kovaShapeExportDistanceDensify | kovaShapeExportNoNaNReplace | kovaShapeExportMultiPatchOwn;
  LONG mine = 0, theirs = 0;
  if (FAILED(get_KOVAShapeSizeEx2(flags, &mine)) || FAILED(shape->get_KOVAShapeSizeEx2(flags, &theirs))) return S_FALSE;
  std::vector<BYTE> a, b;
  try {
    a.resize(static_cast<size_t>(mine));
    b.resize(static_cast<size_t>(theirs));
  } catch (const std::bad_alloc&) {
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IClone);
  }
  // Written without recording offsets: comparing leaves no trace on either object.
  uint64_t na = 0;
  MultiPatchFormat::SectionOffsets ignored;
  MultiPatchFormat::MultiPatchBuffer copy(m_buffer);
  if (FAILED(copy.Write(flags, a.data(), a.size(), &na, &ignored))) return S_FALSE;
  if (FAILED(shape->ExportToKOVAShapeEx2(flags, &theirs, b.data()))) return S_FALSE;
  // The lengths are compared first, so the byte comparison never runs past the shorter array.
  if (na != static_cast<uint64_t>(theirs) || std::memcmp(a.data(), b.data(), static_cast<size_t>(na)) != 0)
    return S_FALSE;
  *equal = VARIANT_TRUE;
  return S_OK;
}

// ---- IPersistStream ----------------------------------------------------------------------

HRESULT MultiPatch::Save(IStream* stream, BOOL clearDirty) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    const LONG document = ObStreamGetDocumentVersion(stream);
    const short version = ObStreamGetSaveVersion(document, 2, c_saveVersions);
    // Document version 0 gets the classic form, every other version the general export.
    const LONG flags = document == 0 ? c_oldDocumentFlags : kovaShapeExportDistanceDensify;
    LONG n = 0;
    HRESULT hr = get_KOVAShapeSizeEx2(flags, &n);
    if (FAILED(hr)) return hr;
    std::vector<BYTE> shape;
    try {
      shape.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (FAILED(hr = ExportToKOVAShapeEx2(flags, &n, shape.data()))) return hr;
    if (FAILED(hr = StreamFrame::WriteHeader(stream, version, shape.data(), static_cast<ULONG>(n)))) return hr;
    return StreamFrame::WriteSpatialReference(stream, m_sr, clearDirty);
  });
}

// Takes everything from the stream before judging the shape, then converts and stages it. A
// failure at any step leaves the multipatch as it was, though the stream has moved on.
HRESULT MultiPatch::Load(IStream* stream) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    short version = 0;
    HRESULT hr = StreamFrame::ReadVersion(stream, &version);
    // S_FALSE is a success code, so a FAILED test alone would let a stream that ended early pass
    // with version 0.
    if (hr == S_FALSE) return Error(STG_E_READFAULT, c_msgDamagedStream, 0, IID_IPersistStream);
    if (FAILED(hr)) return hr;
    if (version != 1 && version != 2) return Error(E_FAIL, c_msgStreamVersion, 0, IID_IPersistStream);
    std::vector<BYTE> shape;
    hr = StreamFrame::ReadShape(stream, 0, 0x7FFFFFFF, shape);
    if (hr == STG_E_INVALIDHEADER) return Error(hr, c_msgFrameLength, 0, IID_IPersistStream);
    if (hr == E_OUTOFMEMORY) return Error(hr, c_outOfMemoryText, 0, IID_IPersistStream);
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sr;
    if (FAILED(hr = StreamFrame::ReadSpatialReference(stream, sr.Address()))) return hr;
    if (version == 1) {
      // An E_FAIL, meaning the packed bytes did not unpack, goes back without an error record;
      // lack of memory keeps its own code, and the remaining failures become the wrong-type error.
      hr = FromFirstRevision(shape);
      if (hr == E_FAIL) return hr;
      if (hr == E_OUTOFMEMORY) return Error(hr, c_outOfMemoryText, 0, IID_IPersistStream);
      if (FAILED(hr)) return Error(c_eWrongShapeType, c_msgMultiPatchType, 0, IID_IPersistStream);
    }
    // Everything is read: only now does the multipatch take it.
    // A stream of the oldest documents holds the classic form, which even an empty multipatch
    // writes: its few points are taken.
    MultiPatchFormat::MultiPatchBuffer staged;
    LONG taken = 0;
    const ReadStatus status = staged.Read(shape.data(), shape.size(), 0, &taken, true);
    // Too few points is let through, so a stream holding such a shape still loads.
    if (status == ReadStatus::Malformed) return Error(c_eWrongShapeType, c_msgMultiPatchType, 0, IID_IPersistStream);
    m_buffer.Swap(staged);
    putref_SpatialReference(sr.Get());
    // Last, so that the caches are dropped once the new content is in place.
    Changed();
    return S_OK;
  });
}

HRESULT MultiPatch::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  LONG n = 0;
  HRESULT hr = get_KOVAShapeSize(&n);
  if (FAILED(hr)) return hr;
  ULONGLONG sr = 0;
  if (FAILED(hr = SpatialReferenceSizeMax(m_sr, &sr))) return hr;
  // Two bytes of version, four of length, the shape and the largest size of the spatial reference:
  // a 100-byte shape with 60 for the reference gives 166. The sum is 64 bits wide, so a shape near
  // the LONG limit does not overflow it.
  size->QuadPart = 2 + 4 + static_cast<ULONGLONG>(n) + sr;
  return S_OK;
}

}  // namespace KOVA
