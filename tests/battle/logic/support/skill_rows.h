// Skill rows built in code: an id, an effect type and an order key, with flag bits named as the
// rules name them ("byte m bit n"), as an in-memory row or as a record of a "btSkill" file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/info/skill_records.h"
#include "support/fld_writer.h"

namespace logic_test {

class SkillRow {
 public:
  SkillRow(std::int32_t id, std::int32_t type, std::int32_t key = 0) : row_{} {
    row_.set_field<std::int32_t>(0, id);
    row_.set_field<std::int32_t>(24, key);
    row_.set_field<std::int32_t>(28, type);
  }
  // Sets bit `bit` (0 to 7) of byte `byte`.
  SkillRow& Bit(std::size_t byte, int bit) {
    row_.bytes[byte] = static_cast<std::uint8_t>(row_.bytes[byte] | (1u << bit));
    return *this;
  }
  template <class T>
  SkillRow& Set(std::size_t offset, T value) {
    row_.set_field<T>(offset, value);
    return *this;
  }

  const tovrane::info::skillinf_t& Row() const { return row_; }
  test_support::FldRecord Record() const {
    test_support::FldRecord record(sizeof row_);
    for (std::size_t i = 0; i < sizeof row_; ++i) record.Set<std::uint8_t>(i, row_.bytes[i]);
    return record;
  }

 private:
  tovrane::info::skillinf_t row_;
};

// The id of an effect row of the skill `id`.
constexpr std::int32_t EffectRowId(std::int32_t id) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) | 0x800000u); }

}  // namespace logic_test
