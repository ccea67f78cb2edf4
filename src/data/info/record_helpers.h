// Small helpers over master records that several callers share: the item-kind test of a unit
// master record and the value slot of a record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/info/unit_records.h"

namespace tovrane::info {

// Type 6, or a weapon (type 7) whose byte 24 has bit 4 (0x10) clear.
inline bool master_kind_test(const unitinf_t& master) {
  const std::int32_t type = master.type();
  return type == 6 || (type == 7 && (master.bytes[24] & 0x10) == 0);
}

// Stores `value` in the record's fourth 32-bit field and gives it back.
template <std::size_t Size>
std::int32_t set_value_slot(fld_record<Size>& record, std::int32_t value) {
  static_assert(Size >= 16, "the slot is the fourth 32-bit field");
  record.set_field(12, value);
  return value;
}

}  // namespace tovrane::info
