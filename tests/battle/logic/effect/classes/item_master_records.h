// Item master records made in place, for tests whose items need a master that the unit table
// (already read by the fixture's units) does not hold.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/info/unit_records.h"

namespace effect_test {

// An item master: its id, type (7-9 equipment, 6 and 10 stackable) and class, a stack limit of
// 99, known from the start.
inline tovrane::info::unitinf_t ItemMasterRecord(std::int32_t id, std::int32_t type, std::int32_t item_class) {
  tovrane::info::unitinf_t record{};
  const std::int32_t stack_limit = 99;
  std::memcpy(&record.bytes[0], &id, 4);
  std::memcpy(&record.bytes[8], &item_class, 4);
  std::memcpy(&record.bytes[12], &type, 4);
  std::memcpy(&record.bytes[24], &stack_limit, 4);
  record.bytes[68] = 0x01;
  return record;
}

}  // namespace effect_test
