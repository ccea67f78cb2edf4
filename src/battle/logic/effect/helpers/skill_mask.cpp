// The skill mask test of passive entries.
#include "battle/logic/effect/helpers/skill_mask.h"

#include "battle/logic/restrictions/skill_restriction_flags.h"
#include "data/info/unit_records.h"
#include "data/rules/effect_flags.h"

namespace tovrane::battle::logic {
namespace {

bool row_bit(const info::skillinf_t& row, const std::size_t byte, const int bit) {
  return (row.bytes[byte] & (1u << bit)) != 0;
}

}  // namespace

// One held property is enough to answer false: with mask 0x18 (bits 3 and 4), a row that has only
// byte 0x55 bit 0 set is not missed. Mask bits without a test here have no effect.
bool skill_mask_misses(const info::skillinf_t& row, const std::int32_t mask) {
  if (mask == 0) return true;
  const auto named = [mask](const int bit) { return (static_cast<std::uint32_t>(mask) & (1u << bit)) != 0; };
  if (named(3) && row_bit(row, 0x54, 7)) return false;
  if (named(4) && row_bit(row, 0x55, 0)) return false;
  if (named(5) && row_bit(row, 0x55, 3)) return false;
  if (named(7) && data::effect_record_flag(row)) return false;
  if (named(8) && row.effect_type() == 1) return false;
  // The unit record is looked up only when the row carries the marking bit and the mask asks for
  // one of the three tests. If no record is found, those tests count as not met and the row is
  // missed.
  if (row_bit(row, 0x55, 2) && (named(9) || named(10) || named(11))) {
    if (const info::unitinf_t* unit = info::unitinf_find(skill_restriction_flags::summoned_record(row))) {
      if (named(9) && summon_record_tests::first(*unit)) return false;
      if (named(10) && summon_record_tests::second(*unit)) return false;
      if (named(11) && summon_record_tests::third(*unit)) return false;
    }
  }
  return true;
}

}  // namespace tovrane::battle::logic
