// Lookups over the skill, passive, condition, master, remover and capture tables.
#include "data/info/skill_records.h"

#include <algorithm>

namespace tovrane::info {
namespace {

// The span views the loaded table without copying records, and is empty when the key has no run.
template <class Record>
std::span<const Record> run_of(std::int32_t key) {
  const auto [first, last] = master_table<Record>().equal_range(key);
  return {first, last};
}

}  // namespace

void skillinf_t::recorde_order_t::operator()(skillinf_t* first, skillinf_t* last) const {
  std::int32_t position = 0;
  // Positions count from 0 across the whole range and do not restart for each skill, so no two
  // records share one.
  for (skillinf_t* record = first; record != last; ++record) record->set_field<std::int32_t>(24, position++);
}

// Copies the ids and levels out of the record and leaves the factor behind. The index is not
// checked and must be 0-9: entry 9 ends exactly at byte 128.
learn_entry_t masterinf_t::learn(int index) const {
  const skill_entry_t& entry = learn_entry(index);
  return {entry.skill_id(), entry.level_low(), entry.level_high()};
}

std::span<const skillinf_t> skillinf_run(std::int32_t skill_id) { return run_of<skillinf_t>(skill_id); }
const skillinf_t* skillinf_find(std::int32_t skill_id) { return master_table<skillinf_t>().find(skill_id); }
std::span<const passiveinf_t> passiveinf_run(std::int32_t grant_id) { return run_of<passiveinf_t>(grant_id); }
std::span<const removerinf_t> removerinf_run(std::int32_t skill_id) { return run_of<removerinf_t>(skill_id); }
const conditioninf_t* conditioninf_find(std::int32_t id) { return master_table<conditioninf_t>().find(id); }
const masterinf_t* masterinf_find(std::int32_t id) { return master_table<masterinf_t>().find(id); }
const captureinf_t* captureinf_find(std::int32_t id) { return master_table<captureinf_t>().find(id); }
const deviltryinf_t* deviltryinf_find(std::int32_t skill_id) { return master_table<deviltryinf_t>().find(skill_id); }

// One match among the skill's removers is enough. If skill 7 has removers naming 9 and 12, a list
// holding only 12 omits it; a skill without removers is never omitted.
bool is_superseded(std::int32_t skill_id, std::span<const std::int32_t> list) {
  for (const removerinf_t& remover : removerinf_run(skill_id))
    if (std::find(list.begin(), list.end(), remover.superseded_by()) != list.end()) return true;
  return false;
}

bool is_hostile_effect(const skillinf_t& effect) {
  switch (effect.effect_type()) {
    case 2:
    case 9:
    case 11:
    case 18:
    case 34: return true;
    case 4: {
      const conditioninf_t* const condition = conditioninf_find(effect.effect_value1());
      // A condition id without a record counts as not hostile.
      return condition && (condition->condition_flags1() & 0x01) != 0;
    }
    // One negative value decides, whatever the others hold: 10, -5, 0 is hostile.
    case 8: return effect.effect_value1() < 0 || effect.effect_value2() < 0 || effect.effect_value3() < 0;
    default: return false;
  }
}

}  // namespace tovrane::info
