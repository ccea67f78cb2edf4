// The byte layout of a master-data record: a fixed number of little-endian bytes, used in place
// inside the table's file image. Fields are read and written at their offsets with memcpy, so
// a record may start at any byte and its type has alignment 1.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tovrane {

static_assert(std::endian::native == std::endian::little, "records are read in place as little-endian bytes");

template <std::size_t Size>
struct fld_record {
  static constexpr std::size_t size = Size;
  std::uint8_t bytes[Size];

  template <class T>
  T field(std::size_t offset) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  }
  template <class T>
  void set_field(std::size_t offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(bytes + offset, &value, sizeof value);
  }

  // The common key: a signed 32-bit id in the first four bytes.
  std::int32_t key() const { return field<std::int32_t>(0); }
};

// The ascending order of records by their `key()`.
struct fld_by_key {
  template <class Record>
  bool operator()(const Record& a, const Record& b) const {
    return a.key() < b.key();
  }
};

}  // namespace tovrane
