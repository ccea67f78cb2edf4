// The kind-25 test of one skill.
#include "battle/logic/restrictions/skill_passive_match.h"

#include <cstdint>

#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/restrictions/skill_restriction_flags.h"

namespace tovrane::battle::logic {

// Judges by the restriction word alone: unlike `skill_usable`, it does not ask about the block
// code, links, HP or the pair passive. Without such passives the word stays 0.
bool skill_passive_match(unit::unit_t& unit, const info::skillinf_t& skill) {
  std::uint32_t word = 0;
  unit.test_passives(restriction_passive_kind, [&word](const info::passiveinf_t& entry) {
    word |= restriction_word(entry);
    return false;  // every entry
  });
  return skill_allowed_by_word(word, skill);
}

}  // namespace tovrane::battle::logic
