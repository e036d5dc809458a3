/*
 * Walks a multipatch shape buffer to its material block, binds to that block in place, and writes
 * re-encoded copies of it into arrays the caller supplies. Binding comes first: the queries and
 * the block operations work from the count, offset table and data pointer that it sets, and see no
 * materials without it. Lookups go through one bounded record walk. The four block operations
 * share one rewriting loop and differ in the callback that decides, texture by texture, whether to
 * replace the bytes or keep them. The first-revision conversion stands apart: it is static,
 * measures before it writes, and binds a temporary object to its result as a final check.
 */
#include "geometry3d/multipatch/MultiPatchUtility.h"

#include <cstring>
#include <new>

#include "geometry3d/multipatch/TextureCodec.h"
#include "vexa/results.h"

namespace KOVA {

namespace MB = MaterialBlock;

namespace {

// The fixed header ends with the part count at byte 36 and the point count at byte 40, so byte 44
// starts the per-part arrays.
constexpr size_t c_HeaderLength = 44;
constexpr uint32_t c_TexturesBit = 0x04000000;
constexpr int c_MaxRecords = 11;

// Where the material count word of a multipatch buffer sits, walking its sections within
// length; 0 for a buffer without a material section (types 31 and 32), -1 when the buffer ends
// early or a count is out of its range. `type` receives the low byte of the type word.
int64_t LocateMaterials(const unsigned char* buffer, size_t length, int* type) {
  if (!buffer || length < c_HeaderLength) return -1;
  uint32_t word = static_cast<uint32_t>(MB::ReadInt32(buffer));
  *type = static_cast<int>(word & 0xFF);
  if (*type != 31 && *type != 32 && *type != 54) return 0;
  int32_t parts = MB::ReadInt32(buffer + 36), points = MB::ReadInt32(buffer + 40);
  // Negative counts must go before the casts below, where they would turn into huge unsigned
  // values.
  if (parts < 0 || points < 0) return -1;
  const uint64_t P = uint64_t(parts), N = uint64_t(points);
  // Two words per part, two doubles per point, then a Z range of 16 bytes and one double per
  // point. One part and four points give 44 + 8 + 64 + 16 + 32 = 164. Both counts are below 2^31,
  // so the 64-bit sums here and below cannot wrap.
  uint64_t at = c_HeaderLength + 8 * P + 16 * N + 16 + 8 * N;
  if (at > length) return -1;
  // The simpler types end after their Z values, so 0 is answered only once that geometry is known
  // to fit.
  if (*type != 54) return 0;
  // Reads the count word at the current position and steps past it; false when its four bytes are
  // not all within length. Because the position only grows, a section that runs past the end is
  // caught by the next read or by the last check.
  auto count = [&](int64_t* value) {
    if (at + 4 > length) return false;
    *value = MB::ReadInt32(buffer + at);
    at += 4;
    return true;
  };
  int64_t ms, ids, normals, textures;
  if (!count(&ms)) return -1;
  // The M section is a range and one double per point, present only for a positive count. A
  // negative count is taken as no Ms, while the later sections refuse one.
  if (ms > 0) at += 16 + 8 * N;
  if (!count(&ids) || ids < 0) return -1;
  at += 4 * uint64_t(ids);
  if (!count(&normals) || normals < 0) return -1;
  at += 12 * uint64_t(normals);
  if (!count(&textures) || textures < 0) return -1;
  // The texture block is there when the textures bit is set or its count is not 0.
  if ((word & c_TexturesBit) || textures != 0) {
    int64_t dimension;
    if (!count(&dimension) || dimension < 1 || dimension > 3) return -1;
    // One word per part comes before the coordinates, and each coordinate takes as many 4-byte
    // values as the dimension. Two parts with 10 coordinates of dimension 2 take 8 + 80 = 88
    // bytes.
    at += 4 * P + 4 * uint64_t(dimension) * uint64_t(textures);
  }
  // Only the material count word itself is known to fit here; Init leaves the table and data
  // behind it to the block validator.
  if (at + 4 > length) return -1;
  return static_cast<int64_t>(at);
}

}  // namespace

// Every bind starts here, so a failed bind leaves no materials. The compression type falls back to
// raw as well, which means a type set through PutTextureCompressionType has to be set again after
// each bind.
void MultiPatchUtility::Clear() {
  m_count = 0;
  m_offsets = nullptr;
  m_data = nullptr;
  m_dataLength = 0;
  m_compressionType = MB::c_Raw;
  m_table.clear();
}

// The offset table is copied into the object but the data pointer stays inside the buffer, so the
// buffer must outlive every query. S_FALSE means there is no block to bind, S_OK with a count of 0
// that the block is empty.
HRESULT MultiPatchUtility::Init(const unsigned char* buffer, size_t length) {
  Clear();
  if (!buffer) return S_FALSE;
  int type = 0;
  int64_t at = LocateMaterials(buffer, length, &type);
  if (at < 0) return VX_E_WRONG_TYPE;
  if (at == 0) return S_FALSE;
  size_t used = 0;
  // Nothing of the table or data is read before this passes; the loops and pointer sums below rely
  // on it.
  HRESULT hr = MB::Validate(buffer + at, length - size_t(at), &used);
  if (FAILED(hr)) return hr;
  LONG count = MB::ReadInt32(buffer + at);
  if (count == 0) return S_OK;
  try {
    m_table.resize(size_t(count) + 1);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The block starts with the count word and the compression word, so the table is 8 bytes in.
  // With two materials it has three entries and the data area starts at 8 + 12 = 20.
  const unsigned char* table = buffer + at + 8;
  for (LONG i = 0; i <= count; ++i) m_table[size_t(i)] = MB::ReadInt32(table + 4 * size_t(i));
  m_count = count;
  m_offsets = m_table.data();
  m_data = table + 4 * (size_t(count) + 1);
  // The table's extra last entry is the end of the last material, and so the length of the data
  // area.
  m_dataLength = size_t(m_table[size_t(count)]);
  m_compressionType = MB::ReadInt32(buffer + at + 4);
  return S_OK;
}

// Keeps the caller's pointers, table included, so both arrays must stay alive while bound. There
// is no compression word in this form: the type is raw until PutTextureCompressionType changes it.
HRESULT MultiPatchUtility::InitMaterialInfo(LONG count, const int32_t* offsets, const unsigned char* data,
                                            size_t dataLength) {
  Clear();
  HRESULT hr = MB::ValidateMaterials(count, offsets, data, dataLength);
  if (FAILED(hr)) return hr;
  m_count = count;
  m_offsets = count > 0 ? offsets : nullptr;
  m_data = count > 0 ? data : nullptr;
  m_dataLength = count > 0 ? dataLength : 0;
  return S_OK;
}

// ---- Record walk -------------------------------------------------------------------------

const unsigned char* MultiPatchUtility::Find(LONG material, MB::RecordType type, bool rev1Types) const {
  // Relies on the table having one entry more than there are materials, which makes material + 1 a
  // valid index for the last one.
  if (material < 0 || material >= m_count || !m_offsets || !m_data) return nullptr;
  size_t at = size_t(m_offsets[material]), end = size_t(m_offsets[material + 1]);
  // Ends at the material's end, after c_MaxRecords records, or at a record whose length cannot be
  // told, since the next one could not be found from it.
  for (int examined = 0; at < end && examined < c_MaxRecords; ++examined) {
    const unsigned char* record = m_data + at;
    size_t length = MB::RecordLength(record, end - at, rev1Types);
    if (length == 0) return nullptr;
    if (record[0] == type) return record;
    at += length;
  }
  return nullptr;
}

// The block-wide queries and Rewrite look records up this way; the getters for a single material
// use FindByMaterialType.
const unsigned char* MultiPatchUtility::FindMaterialType(LONG material, MB::RecordType type) const {
  return Find(material, type, true);
}
const unsigned char* MultiPatchUtility::FindByMaterialType(LONG material, MB::RecordType type) const {
  return Find(material, type, false);
}

ULONG MultiPatchUtility::GetMaterialColor(LONG material) const {
  const unsigned char* r = FindByMaterialType(material, MB::c_Color);
  // Bytes 255, 128, 0 give 255 + 128 * 256 = 33023.
  return r ? ULONG(r[1]) | ULONG(r[2]) << 8 | ULONG(r[3]) << 16 : 0;
}
LONG MultiPatchUtility::GetMaterialTransparency(LONG material) const {
  const unsigned char* r = FindByMaterialType(material, MB::c_Transparency);
  return r ? r[1] : 0;
}
bool MultiPatchUtility::GetMaterialCullBackFaces(LONG material) const {
  // The record's presence is the whole answer; no value is read from it.
  return FindByMaterialType(material, MB::c_CullBackFaces) != nullptr;
}

// One level of sharing only, so references cannot cycle.
const unsigned char* MultiPatchUtility::TextureOf(LONG material) const {
  if (const unsigned char* own = FindByMaterialType(material, MB::c_Texture)) return own;
  const unsigned char* shared = FindByMaterialType(material, MB::c_SharedTexture);
  if (!shared) return nullptr;
  int32_t named = MB::ReadInt32(shared + 1);
  // An index past the last material is turned away by Find, so it too ends as no texture.
  return named < 0 ? nullptr : FindByMaterialType(named, MB::c_Texture);
}

void MultiPatchUtility::GetMaterialTextureInfo(LONG material, LONG& columns, LONG& rows, LONG& bytesPerPixel) const {
  columns = rows = bytesPerPixel = 0;
  const unsigned char* r = TextureOf(material);
  if (!r) return;
  bytesPerPixel = r[MB::c_TextureBytesPerPixel];
  columns = MB::ReadInt16(r + MB::c_TextureColumns);
  rows = MB::ReadInt16(r + MB::c_TextureRows);
}

// The data pointer leads into the bound block and is valid only as long as that block is.
void MultiPatchUtility::GetMaterialTextureMap(LONG material, LONG& length, LONG& type,
                                              const unsigned char*& data) const {
  length = 0;
  type = MB::c_Raw;
  data = nullptr;
  const unsigned char* r = TextureOf(material);
  if (!r) return;
  length = MB::ReadInt32(r + MB::c_TextureSize);
  type = MB::ReadInt32(r + MB::c_TextureCompression);
  data = r + MB::c_TextureData;
}

bool MultiPatchUtility::HasMaterialTextures() const {
  for (LONG i = 0; i < m_count; ++i)
    if (FindMaterialType(i, MB::c_Texture)) return true;
  return false;
}

bool MultiPatchUtility::IsTextureCompressed(const unsigned char* record) {
  return record && MB::IsCompressedType(MB::ReadInt32(record + MB::c_TextureCompression));
}

bool MultiPatchUtility::IsMaterialBlockCompressed() const {
  for (LONG i = 0; i < m_count; ++i)
    if (IsTextureCompressed(FindMaterialType(i, MB::c_Texture))) return true;
  return false;
}

// Takes each material's span and swaps the stored length of a compressed texture for its raw one.
// A material of 54 bytes whose texture stores 40 and has a raw length of 300 counts 54 + 300 - 40
// = 314. Spans are differences of offsets, so bytes ahead of the first material are not counted.
int64_t MultiPatchUtility::UncompressedDataLength() const {
  if (m_count < 1) return 0;
  int64_t total = 0;
  for (LONG i = 0; i < m_count; ++i) {
    total += m_offsets[i + 1] - m_offsets[i];
    const unsigned char* r = FindMaterialType(i, MB::c_Texture);
    if (!IsTextureCompressed(r)) continue;
    int64_t raw = MB::RawTextureLength(r[MB::c_TextureBytesPerPixel], MB::ReadInt16(r + MB::c_TextureColumns),
                                       MB::ReadInt16(r + MB::c_TextureRows));
    total += raw - MB::ReadInt32(r + MB::c_TextureSize);
  }
  return total > INT32_MAX ? -1 : total;
}

// ---- Block operations --------------------------------------------------------------------

namespace {

// Writes into the caller's data area, refusing to pass its capacity.
class Output {
 public:
  Output(unsigned char* data, size_t capacity) : m_data(data), m_capacity(capacity) {}
  bool Put(const void* bytes, size_t n) {
    // Written as a subtraction because m_at never exceeds the capacity, so it cannot wrap, whereas
    // m_at + n could.
    if (n > m_capacity - m_at) return false;
    // An empty vector may hand over a null pointer, which memcpy must not be given even for no
    // bytes.
    if (n) std::memcpy(m_data + m_at, bytes, n);
    m_at += n;
    return true;
  }
  bool PutInt32(int32_t v) {
    unsigned char b[4];
    MB::WriteInt32(b, v);
    return Put(b, 4);
  }
  size_t At() const { return m_at; }
  unsigned char* Base() const { return m_data; }

 private:
  unsigned char* m_data;
  size_t m_capacity;
  size_t m_at = 0;
};

// What a recode hands back for a texture: its new stored bytes, type and dimensions.
struct Recoded {
  std::vector<uint8_t> stored;
  int32_t type = 0;
  int columns = 0, rows = 0;
};

// The raw pixels of a texture record, decoded through the component when compressed.
bool RawPixels(const unsigned char* r, ITextureCompression* codec, std::vector<uint8_t>& pixels) {
  int bpp = r[MB::c_TextureBytesPerPixel], columns = MB::ReadInt16(r + MB::c_TextureColumns),
      rows = MB::ReadInt16(r + MB::c_TextureRows);
  int64_t raw = MB::RawTextureLength(bpp, columns, rows);
  int32_t size = MB::ReadInt32(r + MB::c_TextureSize), type = MB::ReadInt32(r + MB::c_TextureCompression);
  if (raw < 0 || raw > INT32_MAX) return false;
  try {
    pixels.resize(size_t(raw));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!MB::IsCompressedType(type)) {
    // A raw record may store more than its dimensions need, and the surplus is dropped; one that
    // stores less is refused, as the copy would run past it.
    if (size < raw) return false;
    if (raw) std::memcpy(pixels.data(), r + MB::c_TextureData, size_t(raw));
    return true;
  }
  // Only S_OK counts, so another success code such as S_FALSE leaves the texture as it was.
  return codec->UncompressTexture(type, columns, rows, bpp, size, r + MB::c_TextureData, LONG(raw),
                                  pixels.data()) == S_OK;
}

// Encodes through the component; the bytes are copied out and its buffer released.
bool Encode(ITextureCompression* codec, int32_t type, int columns, int rows, int bpp,
            const std::vector<uint8_t>& pixels, std::vector<uint8_t>& stored) {
  // Goes in as the pixel length and comes back as the length of the encoded bytes.
  LONG size = LONG(pixels.size());
  BYTE* buffer = nullptr;
  HRESULT hr = codec->CompressTexture(type, columns, rows, bpp, pixels.data(), &size, &buffer);
  bool ok = hr == S_OK && buffer && size >= 0;
  if (ok) {
    try {
      stored.assign(buffer, buffer + size);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  // Runs on failure too: any buffer the component handed out goes back to it, whether or not its
  // bytes were used.
  if (buffer) codec->ReleaseBuffer(buffer);
  return ok;
}

}  // namespace

// Copies the bound block material by material, replacing at most the first texture record of each.
// The output arrays must not overlap the bound block, which is still being read while they are
// written. Only the spans named by the table are copied, so a leading length word in the source is
// not carried over.
template <class Recode>
bool MultiPatchUtility::Rewrite(int32_t* offsets, unsigned char* data, size_t capacity, bool lengthWord,
                                Recode&& recode) const {
  if (!offsets || !data || m_count < 1 || !m_offsets || !m_data) return false;
  Output out(data, capacity);
  // Holds the place of the length word, whose value is known only at the end. The first material's
  // offset is therefore 4 instead of 0.
  if (lengthWord && !out.PutInt32(0)) return false;
  for (LONG i = 0; i < m_count; ++i) {
    offsets[i] = int32_t(out.At());
    const unsigned char* begin = m_data + m_offsets[i];
    const unsigned char* end = m_data + m_offsets[i + 1];
    const unsigned char* r = FindMaterialType(i, MB::c_Texture);
    Recoded recoded;
    // Materials without a texture and textures the callback declines share this path, so a failed
    // decode or encode costs nothing but the saving.
    if (!r || !recode(r, recoded)) {
      if (!out.Put(begin, size_t(end - begin))) return false;
      continue;
    }
    unsigned char head[MB::c_TextureHeadLength];
    // The head holds the record type, bytes per pixel and dimensions. Only the dimensions can
    // change, and the size and compression words that follow are written anew.
    std::memcpy(head, r, sizeof head);
    MB::WriteInt16(head + MB::c_TextureColumns, int16_t(recoded.columns));
    MB::WriteInt16(head + MB::c_TextureRows, int16_t(recoded.rows));
    // Found from the old stored size, as the new texture may be of another length.
    const unsigned char* after = r + MB::c_TextureData + MB::ReadInt32(r + MB::c_TextureSize);
    // The order is the record layout: earlier records, head, size, type, pixels, later records.
    // With 4 bytes ahead of a texture going from 100 stored bytes to 60, and nothing after it, the
    // material goes from 4 + 14 + 100 = 118 bytes to 78.
    if (!out.Put(begin, size_t(r - begin)) || !out.Put(head, sizeof head) ||
        !out.PutInt32(int32_t(recoded.stored.size())) || !out.PutInt32(recoded.type) ||
        !out.Put(recoded.stored.data(), recoded.stored.size()) || !out.Put(after, size_t(end - after)))
      return false;
  }
  offsets[m_count] = int32_t(out.At());
  // The offsets were narrowed to 32 bits as they were written; a total beyond that range makes
  // them meaningless, so the whole result is refused.
  if (out.At() > size_t(INT32_MAX)) return false;
  if (lengthWord) {
    // The data area's length once every texture in it is raw, without this word.
    MultiPatchUtility written;
    // Binding to the output also validates what was just written. Its offsets start at 4, which
    // keeps the length word out of the sum.
    if (FAILED(written.InitMaterialInfo(m_count, offsets, data, out.At()))) return false;
    int64_t raw = written.UncompressedDataLength();
    if (raw < 0) return false;
    MB::WriteInt32(data, int32_t(raw));
  }
  return true;
}

bool MultiPatchUtility::CompressMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity,
                                               ITextureCompression* codec) const {
  // A fresh bind through InitMaterialInfo has the raw type, so a target must be set before this
  // can succeed.
  if (!codec || !MB::IsCompressedType(m_compressionType)) return false;
  const int32_t target = m_compressionType;
  return Rewrite(offsets, data, capacity, true, [&](const unsigned char* r, Recoded& to) {
    if (IsTextureCompressed(r)) return false;
    std::vector<uint8_t> pixels;
    if (!RawPixels(r, codec, pixels)) return false;
    to.columns = MB::ReadInt16(r + MB::c_TextureColumns);
    to.rows = MB::ReadInt16(r + MB::c_TextureRows);
    to.type = target;
    // The new bytes must be strictly fewer than those stored now; with 300 stored, an encoding of
    // 300 is dropped and the record copied.
    return Encode(codec, target, to.columns, to.rows, r[MB::c_TextureBytesPerPixel], pixels, to.stored) &&
           to.stored.size() < size_t(MB::ReadInt32(r + MB::c_TextureSize));
  });
}

// Needs no length word and no size test, since growth is expected. UncompressedDataLength tells
// beforehand how many bytes the data area takes when every texture decodes.
bool MultiPatchUtility::UnCompressMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity,
                                                 ITextureCompression* codec) const {
  if (!codec) return false;
  return Rewrite(offsets, data, capacity, false, [&](const unsigned char* r, Recoded& to) {
    if (!IsTextureCompressed(r)) return false;
    if (!RawPixels(r, codec, to.stored)) return false;
    to.columns = MB::ReadInt16(r + MB::c_TextureColumns);
    to.rows = MB::ReadInt16(r + MB::c_TextureRows);
    to.type = MB::c_Raw;
    return true;
  });
}

bool MultiPatchUtility::ScaleMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity,
                                            ITextureCompression* codec, double factor) const {
  // Written as a negated comparison so that NaN fails it too; the upper bound turns infinity away.
  if (!codec || !(factor >= 1.0) || factor > 1e300) return false;
  const int32_t target = m_compressionType;
  return Rewrite(offsets, data, capacity, true, [&](const unsigned char* r, Recoded& to) {
    int bpp = r[MB::c_TextureBytesPerPixel], columns = MB::ReadInt16(r + MB::c_TextureColumns),
        rows = MB::ReadInt16(r + MB::c_TextureRows);
    // Both sides must be above 64: 64 by 512 is kept, 65 by 65 is scaled.
    if (columns <= 64 || rows <= 64) return false;
    std::vector<uint8_t> pixels, scaled;
    if (!RawPixels(r, codec, pixels)) return false;
    if (FAILED(TextureCodec::Scale(columns, rows, bpp, pixels.data(), pixels.size(), factor, &to.columns, &to.rows,
                                   scaled)))
      return false;
    to.type = target;
    // The scaled dimensions, not the record's, go to the encoder and into the new head.
    return Encode(codec, target, to.columns, to.rows, bpp, scaled, to.stored) && to.stored.size() < pixels.size();
  });
}

bool MultiPatchUtility::ReCompressMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity,
                                                 ITextureCompression* codec) const {
  if (!codec) return false;
  const int32_t target = m_compressionType;
  return Rewrite(offsets, data, capacity, true, [&](const unsigned char* r, Recoded& to) {
    // Raw textures and those already of the target type are kept, so only a change from one
    // compression to another costs a decode and an encode.
    if (!IsTextureCompressed(r) || MB::ReadInt32(r + MB::c_TextureCompression) == target) return false;
    std::vector<uint8_t> pixels;
    if (!RawPixels(r, codec, pixels)) return false;
    // Dimensions that are no powers of two stay as they are: our box filter at factor 1 keeps
    // every pixel, so it is not run for them.
    to.columns = MB::ReadInt16(r + MB::c_TextureColumns);
    to.rows = MB::ReadInt16(r + MB::c_TextureRows);
    to.type = target;
    return Encode(codec, target, to.columns, to.rows, r[MB::c_TextureBytesPerPixel], pixels, to.stored) &&
           to.stored.size() < pixels.size();
  });
}

// ---- Union and the first revision --------------------------------------------------------

HRESULT MultiPatchUtility::UpdateSharedTextures(LONG first, LONG count, int32_t* offsets, unsigned char* data,
                                                size_t dataLength) {
  HRESULT hr = InitMaterialInfo(count, offsets, data, dataLength);
  if (FAILED(hr)) return hr;
  if (first < 0) return E_INVALIDARG;
  for (LONG i = first; i < count; ++i) {
    const unsigned char* r = FindByMaterialType(i, MB::c_SharedTexture);
    if (!r) continue;
    int32_t named = MB::ReadInt32(r + 1);
    // A negative index names no texture, and stays so.
    if (named >= 0) MB::WriteInt32(data + (r - m_data) + 1, named + first);
  }
  return S_OK;
}

// The first revision has no compression word after the count, no size or type word in raw textures
// and no type word in compressed ones. One pass checks every record and adds up the growth, and
// the second writes without checking again, so both must step over records in the same way.
HRESULT MultiPatchUtility::ConvertFromRev1(const unsigned char* buffer, size_t size,
                                           std::vector<unsigned char>& converted) {
  int type = 0;
  int64_t at = LocateMaterials(buffer, size, &type);
  if (at < 0) return VX_E_WRONG_TYPE;
  if (type != 54 || at == 0) return S_FALSE;
  int32_t count = MB::ReadInt32(buffer + at);
  if (count < 0) return VX_E_WRONG_TYPE;
  if (count == 0) return S_FALSE;
  // The table follows the count word directly here, 4 bytes earlier than in the current layout.
  const uint64_t table = uint64_t(at) + 4, data = table + 4 * (uint64_t(count) + 1);
  if (data > size) return VX_E_WRONG_TYPE;
  auto offset = [&](int32_t i) { return MB::ReadInt32(buffer + table + 4 * size_t(i)); };
  // With the first offset not negative, the last one inside the buffer and each larger than the
  // one before, which the loop below checks, every material lies within the data area. Offsets 0,
  // 20, 20 are refused for the empty second material.
  if (offset(0) < 0 || data + uint64_t(uint32_t(offset(count))) > size) return VX_E_WRONG_TYPE;
  for (int32_t i = 0; i < count; ++i)
    // A material without records, or with offsets that fall back: not converted.
    if (offset(i + 1) <= offset(i)) return VX_E_WRONG_TYPE;

  // Size pass.
  uint64_t growth = 4;
  // A single raw texture anywhere changes this for the whole block, whatever the order of the
  // materials.
  int32_t compression = MB::c_Codec;
  for (int32_t i = 0; i < count; ++i) {
    const unsigned char* p = buffer + data + offset(i);
    const unsigned char* end = buffer + data + offset(i + 1);
    while (p < end) {
      size_t available = size_t(end - p), length = 0;
      switch (p[0]) {
        case MB::c_Texture: {
          if (available < MB::c_TextureHeadLength) return VX_E_WRONG_TYPE;
          // No length is stored with these pixels, so it is worked out from the dimensions and
          // must fit in what is left of the material.
          int64_t raw = MB::RawTextureLength(p[1], MB::ReadInt16(p + 2), MB::ReadInt16(p + 4));
          if (raw < 0 || uint64_t(raw) > available - MB::c_TextureHeadLength) return VX_E_WRONG_TYPE;
          length = MB::c_TextureHeadLength + size_t(raw);
          growth += 8;
          compression = MB::c_RawRev1;
          break;
        }
        case MB::c_CompressedTextureRev1:
          length = MB::RecordLength(p, available, true);
          growth += 4;
          break;
        case MB::c_Color:
        case MB::c_Transparency:
        case MB::c_Record4:
        case MB::c_SharedTexture:
        case MB::c_CullBackFaces:
        case MB::c_SharedCompressedTextureRev1:
          length = MB::RecordLength(p, available, true);
          break;
        default:
          // A record of unknown type has no known length, so nothing after it could be found.
          return VX_E_WRONG_TYPE;
      }
      // Besides refusing a record that does not fit, this keeps the loop from standing still.
      if (length == 0) return VX_E_WRONG_TYPE;
      p += length;
    }
  }
  // An upper bound: bytes ahead of the first material are counted here but not copied, so the
  // buffer is cut to its true length at the end.
  const uint64_t total = data + uint64_t(offset(count)) + growth;
  if (total > uint64_t(INT32_MAX)) return VX_E_WRONG_TYPE;
  try {
    converted.assign(buffer, buffer + table);  // through the count word
    converted.resize(size_t(total));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Taken only after the resize, which may move the vector's storage.
  unsigned char* out = converted.data();
  MB::WriteInt32(out + table, compression);
  const size_t newTable = size_t(table) + 4, newData = newTable + 4 * (size_t(count) + 1);
  size_t w = newData;
  for (int32_t i = 0; i < count; ++i) {
    // Offsets are rebuilt from the write position, since each earlier texture has pushed the later
    // materials on.
    MB::WriteInt32(out + newTable + 4 * size_t(i), int32_t(w - newData));
    const unsigned char* p = buffer + data + offset(i);
    const unsigned char* end = buffer + data + offset(i + 1);
    while (p < end) {
      size_t length = 0;
      if (p[0] == MB::c_Texture) {
        int64_t raw = MB::RawTextureLength(p[1], MB::ReadInt16(p + 2), MB::ReadInt16(p + 4));
        // The 6 head bytes stay, size and type go in at 6 and 10, and the pixels move from 6 to
        // 14. The source advances by 6 + raw and the output by 14 + raw: 306 and 314 for 300 bytes
        // of pixels.
        std::memcpy(out + w, p, MB::c_TextureHeadLength);
        MB::WriteInt32(out + w + 6, int32_t(raw));
        MB::WriteInt32(out + w + 10, MB::c_RawRev1);
        std::memcpy(out + w + 14, p + 6, size_t(raw));
        length = MB::c_TextureHeadLength + size_t(raw);
        w += 14 + size_t(raw);
      } else if (p[0] == MB::c_CompressedTextureRev1) {
        int32_t stored = MB::ReadInt32(p + 6);
        // Head and size word are copied together, then the type byte is replaced and the
        // compression word put in ahead of the data. With 100 stored bytes, 110 become 114.
        std::memcpy(out + w, p, MB::c_TextureHeadLength + 4);
        out[w] = MB::c_Texture;
        MB::WriteInt32(out + w + 10, MB::c_Codec);
        std::memcpy(out + w + 14, p + 10, size_t(stored));
        length = MB::c_Rev1TextureData + size_t(stored);
        w += 14 + size_t(stored);
      } else {
        length = MB::RecordLength(p, size_t(end - p), true);
        std::memcpy(out + w, p, length);
        // Only the type byte changes; materials keep their order, so the index inside stays right.
        if (p[0] == MB::c_SharedCompressedTextureRev1) out[w] = MB::c_SharedTexture;
        w += length;
      }
      p += length;
    }
  }
  MB::WriteInt32(out + newTable + 4 * size_t(count), int32_t(w - newData));
  converted.resize(w);
  // What is handed out is a block the reader takes: anything the conversion let through that the
  // validator refuses is no conversion.
  MultiPatchUtility check;
  if (FAILED(check.Init(converted.data(), converted.size()))) {
    // Emptied so that a caller cannot take a refused block for a result.
    converted.clear();
    return VX_E_WRONG_TYPE;
  }
  return S_OK;
}

}  // namespace KOVA
