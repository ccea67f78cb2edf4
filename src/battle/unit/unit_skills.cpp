// A unit's attack skill and skill list: the kind-94 attack, the master's learning entries, the
// removal of superseded skills and the floor tier's skill of a leading enemy.
#include <cstring>

#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::unit {
namespace {

constexpr std::int32_t plain_attack_kind = 0x22000001;
constexpr std::int32_t plain_attack_skill_id = 0x220000F1;
constexpr std::int32_t attack_slot_skill = 0x10000001;

// Fills the entry by offset: id at 0, the two 16-bit levels at 4 and 6, the factor at 8.
// Everything else stays zero.
info::skill_entry_t make_entry(std::int32_t id, std::int16_t low, std::int16_t high, float factor) {
  info::skill_entry_t entry{};
  entry.set_field<std::int32_t>(0, id);
  entry.set_field<std::int16_t>(4, low);
  entry.set_field<std::int16_t>(6, high);
  entry.set_field<float>(8, factor);
  return entry;
}

}  // namespace

// Takes the first entry that fits, so the order of the master's entries decides between
// overlapping ranges. The best level is tested, not the current one. The result is 0 without a
// master record or a fitting entry.
std::int32_t unit_t::attack_skill_from_master() {
  const std::int32_t master_id = info != nullptr ? info->id() : 0;
  const info::masterinf_t* master = master_id != 0 ? info::masterinf_find(master_id) : nullptr;
  if (master == nullptr) return 0;
  const std::int32_t level_now = best_level();
  for (int i = 0; i < info::masterinf_t::learn_count; ++i) {
    const info::skill_entry_t& entry = master->learn_entry(i);
    // The highest level is exclusive here, unlike `teaches_at_level`.
    if (entry.skill_id() != 0 && entry.level_low() <= level_now && level_now < entry.level_high()) {
      return entry.skill_id();
    }
  }
  return 0;
}

// Keeps attack_record until the unit gains or loses kind 94. Nothing else is compared, so a change
// of level or of the skill the passive names needs attack_record reset by whoever makes it. The
// returned reference ends with the next rebuild.
const attack_record_t& unit_t::refresh_passive_flag() {
  const std::int32_t f = has_passive(94) ? 1 : 0;
  if (attack_flag != f) {
    attack_flag = f;
    attack_record.reset();
  }
  if (attack_record) return *attack_record;
  std::int32_t id = 0;
  if (f == 1) {
    for (const auto& [record, count] : collect_passives(94)) {
      // The first record with a non-zero parameter wins. If none has one, id stays 0 and the
      // master's skill is used, as for a unit without kind 94.
      if (record->passive_param() != 0) {
        id = record->passive_param();
        break;
      }
    }
  }
  if (id == 0) id = attack_skill_from_master();
  const info::skillinf_t* record = info::skillinf_find(id);
  // An id without a skill record is still cached. It gets the plain attack kind and a null record,
  // which attack_with_kind takes as its sign for the plain attack.
  attack_record = std::make_unique<attack_record_t>(
      attack_record_t{id, record, record != nullptr ? record->attack_kind() : plain_attack_kind});
  return *attack_record;
}

// Kind-86 passives count only for skills with bit 0x20 in their first flags. Otherwise the result
// is empty, whatever passives the unit holds.
data::passive_counts_t unit_t::kind86_entries_for(const info::skillinf_t* record) {
  if (record == nullptr || (record->skill_flags1() & 0x20u) == 0) return {};
  return collect_passives(86);
}

data::passive_counts_t unit_t::attack_kind86_entries() {
  const attack_record_t& record = refresh_passive_flag();
  return kind86_entries_for(record.skill_record != nullptr ? record.skill_record : info::skillinf_find(record.skill));
}

void unit_t::attack_with_kind(attack_summary_t& out, std::int32_t& kind) {
  // Copied, since attack_kind86_entries below calls refresh_passive_flag again and may replace the
  // cached record.
  const attack_record_t record = refresh_passive_flag();
  if (record.skill_record != nullptr) {
    kind = record.skill_record->linked_skill_id();
    out = {(record.skill_record->skill_flags5() & 0x40u) != 0, record.skill_record->attack_kind(),
           attack_kind86_entries(), 0, 1};
  } else {
    kind = 0;
    out = {true, plain_attack_skill_id, {}, 0, 1};
  }
}

attack_summary_t unit_t::attack_summary() {
  attack_summary_t out;
  attack(out);
  return out;
}

// Swaps the skill in attack slots for the unit's current attack skill. A slot qualifies by the
// fixed id or by bit 0x80 in the fifth flags. Its level range and factor are kept.
void unit_t::replace_attack_slots(skill_cache_t& cache, std::vector<data::skill_slot_t>& slots) {
  for (data::skill_slot_t& slot : slots) {
    const std::int32_t id = slot.entry->skill_id();
    const info::skillinf_t* record = info::skillinf_find(id);
    if (id != attack_slot_skill && (record == nullptr || (record->skill_flags5() & 0x80u) == 0)) continue;
    cache.replacement = make_entry(refresh_passive_flag().skill, slot.entry->level_low(), slot.entry->level_high(),
                                   slot.entry->factor());
    // The slot holds a bare pointer, so the new entry lives in the same cache that stores the
    // finished list.
    slot.entry = &cache.replacement;
  }
}

// Each slot is tested against those still left, so a removed skill no longer supersedes others. If
// two skills supersede each other, the earlier goes and the later stays.
void unit_t::remove_superseded(std::vector<data::skill_slot_t>& slots) const {
  for (std::size_t i = 0; i < slots.size();) {
    std::vector<std::int32_t> others;
    for (std::size_t j = 0; j < slots.size(); ++j) {
      if (j != i) others.push_back(slots[j].entry->skill_id());
    }
    if (info::is_superseded(slots[i].entry->skill_id(), others)) {
      // The index stays put after the erase, because the next slot has moved into this position.
      slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void unit_t::add_tier_skill(std::vector<data::skill_slot_t>& slots) {
  if ((type & type_bits::leader) == 0 || info == nullptr || (info->bytes[75] & 0x04u) != 0) return;
  const std::int32_t tier = system != nullptr ? system->floor_tier : 0;
  if (tier < 2 || tier > 4) return;
  // Tiers 2, 3 and 4 give the ids 0x10080007, 0x10080008 and 0x10080009. The level range 0 to
  // 32767 spans all non-negative 16-bit levels. The unit owns the entry and the slot only points
  // to it.
  extra_skill = std::make_unique<info::skill_entry_t>(make_entry(0x10080005 + tier, 0, 32767, 100.0f));
  slots.push_back({extra_skill.get(), 0, true});
}

// Builds the list on first use and caches it. The depth counter separates the outermost call from
// one made while it is still running, such as from the summary service: the inner call works on
// plain_skills in mode 0, so it leaves the half-built outer list alone.
const skill_slots_t& unit_t::skill_list() {
  const bool outer = skills.depth++ == 0;
  skill_cache_t& cache = outer ? skills : plain_skills;
  const std::int32_t mode = outer && has_passive(94) ? 1 : 0;
  if (cache.mode != mode) {
    cache.mode = mode;
    cache.list.reset();
  }
  if (!cache.list) {
    std::vector<data::skill_slot_t> slots =
        data::master_skill_slots(info != nullptr ? info->id() : 0, best_level_b(), master_lookup_value());
    // The order matters. Replacement comes first so that the superseding test sees the skill
    // really used, and the tier skill comes last so that the test cannot remove it.
    if (mode == 1) replace_attack_slots(cache, slots);
    remove_superseded(slots);
    add_tier_skill(slots);
    auto list = std::make_unique<skill_slots_t>();
    list->slots = std::move(slots);
    if (system != nullptr && system->services != nullptr) {
      // The service receives the list before it is cached. Without services the summary keeps its
      // default value.
      list->summary = system->services->skill_list_summary(*this, *list);
    }
    cache.list = std::move(list);
  }
  --skills.depth;
  return *cache.list;
}

}  // namespace tovrane::battle::unit
