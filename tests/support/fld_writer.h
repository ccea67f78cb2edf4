// Master-data files built in code: a header form, a record size, a stated count and raw
// records, so tests can state both sound and damaged files.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace test_support {

// One record's bytes: zeros with fields set at their offsets (little-endian, as stored).
class FldRecord {
 public:
  explicit FldRecord(std::size_t size) : bytes_(size, '\0') {}
  template <class T>
  FldRecord& Set(std::size_t offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

enum class FldHeader { none, fld0, fld1 };

struct FldFile {
  FldHeader header = FldHeader::fld1;
  std::uint32_t record_size = 0;
  std::optional<std::uint32_t> stated_count;  // FLD1's element count; the records' count if unset
  std::string records;                         // raw record bytes

  FldFile& Add(const FldRecord& record) {
    records += record.Bytes();
    return *this;
  }

  // The whole file; the stated file size is the real one.
  std::string Bytes() const {
    std::string out;
    const auto put = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    if (header == FldHeader::fld0) {
      out = "FLD0";
      put(static_cast<std::uint32_t>(8 + records.size()));
    } else if (header == FldHeader::fld1) {
      out = "FLD1";
      put(static_cast<std::uint32_t>(16 + records.size()));
      put(record_size);
      put(stated_count.value_or(record_size ? static_cast<std::uint32_t>(records.size() / record_size) : 0));
    }
    return out + records;
  }
};

// An FLD1 file of `size`-byte records.
inline FldFile Fld1(std::uint32_t size, const std::vector<FldRecord>& records) {
  FldFile file{FldHeader::fld1, size, std::nullopt, {}};
  for (const FldRecord& record : records) file.Add(record);
  return file;
}

}  // namespace test_support
