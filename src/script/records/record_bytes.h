// The raw little-endian form shared by the read-text and choice records: a cursor that reads a
// u32 or a name (UTF-16 units up to a 16-bit 0) only when its bytes are there, and the writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::script::records {

class ByteCursor {
 public:
  ByteCursor(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::size_t remaining() const { return size_ - at_; }
  // False, reading nothing, when the bytes are not all there.
  bool u32(std::uint32_t& value);
  bool name(std::u16string& value);
  bool bytes(std::size_t count, std::vector<std::uint8_t>& value);

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);
void put_name(std::vector<std::uint8_t>& out, const std::u16string& name);

// The file-name part of a script path (name and extension, without its folders).
std::u16string script_file_name(const std::u16string& path);
// Names compared ignoring case.
bool same_script(const std::u16string& a, const std::u16string& b);

}  // namespace tovrane::script::records
