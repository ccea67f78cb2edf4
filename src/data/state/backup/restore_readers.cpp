// The restore readers over the object member lookups and the tagged number reader.
#include "data/state/backup/restore_readers.h"

#include <algorithm>

#include "data/tagged_numbers.h"
#include "data/tagged_raw.h"

namespace tovrane::data {

bool read_seeds_value(std::uint8_t* const out, const value_node& map) {
  constexpr std::size_t seeds_size = 16;
  const std::span<const std::uint8_t> bytes = object_find_binary(map, "seeds");
  if (!out || bytes.size() != seeds_size) return false;
  std::copy(bytes.begin(), bytes.end(), out);
  return true;
}

bool read_number_value(std::int64_t& out, const value_node& map, const char* const key) {
  const value_node* const member = key ? map.find(key) : nullptr;
  return member && tdl_read_int64(out, *member);
}

}  // namespace tovrane::data
