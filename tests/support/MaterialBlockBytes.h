// Builds multipatch material sections record by record, for the tests of their readers.
#pragma once

#include <cstdint>
#include <vector>

namespace vxtest {

class MaterialBytes {
 public:
  // Opens the next material.
  MaterialBytes& Material() {
    starts_.push_back(static_cast<int32_t>(data_.size()));
    return *this;
  }
  MaterialBytes& Color(uint8_t r, uint8_t g, uint8_t b) { return Bytes({1, r, g, b}); }
  MaterialBytes& Transparency(uint8_t percent) { return Bytes({3, percent}); }
  MaterialBytes& Cull() { return Bytes({6}); }
  MaterialBytes& Shared(int32_t material) {
    Bytes({5});
    return Int32(material);
  }
  // A texture record holding `stored` as its data, declared of the given compression type.
  MaterialBytes& Texture(uint8_t bytesPerPixel, int16_t columns, int16_t rows, int32_t type,
                         const std::vector<uint8_t>& stored) {
    Bytes({2, bytesPerPixel});
    Int16(columns);
    Int16(rows);
    Int32(static_cast<int32_t>(stored.size()));
    Int32(type);
    data_.insert(data_.end(), stored.begin(), stored.end());
    return *this;
  }
  MaterialBytes& Bytes(std::initializer_list<uint8_t> bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  MaterialBytes& Int32(int32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  MaterialBytes& Int16(int16_t v) {
    data_.push_back(static_cast<uint8_t>(v));
    data_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    return *this;
  }

  int32_t Count() const { return static_cast<int32_t>(starts_.size()); }
  // count + 1 offsets, the last the data length.
  std::vector<int32_t> Offsets() const {
    std::vector<int32_t> offsets = starts_;
    offsets.push_back(static_cast<int32_t>(data_.size()));
    return offsets;
  }
  const std::vector<uint8_t>& Data() const { return data_; }

  // The section as a buffer stores it: count, compression type, offsets, data.
  std::vector<uint8_t> Section(int32_t compressionType = 3) const {
    std::vector<uint8_t> out;
    auto put = [&out](int32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    put(Count());
    if (Count() == 0) return out;
    put(compressionType);
    for (int32_t o : Offsets()) put(o);
    out.insert(out.end(), data_.begin(), data_.end());
    return out;
  }

 private:
  std::vector<int32_t> starts_;
  std::vector<uint8_t> data_;
};

inline void PutInt32At(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace vxtest
