// Skill effects (btSkill), passive abilities (btPassive), conditions (btCondition), the skills
// units learn (btMaster), skills superseded by others (btRemover), the camp's special skill list
// (btDeviltry) and what captured units become (btCapture).
#pragma once

#include <cstdint>
#include <span>

#include "platform/kernel/types.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::info {

// One effect of a skill; the skill is the run of records with its id, carried out in file order.
struct skillinf_t : fld_record<88> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  // What using the skill costs (a negative value: everything left, at least its size).
  std::int8_t cost() const { return field<std::int8_t>(4); }
  // One field with three readings: the group of a deviltry skill in the devil list, the art
  // gauge a deviltry skill spends, and the rate the devil list shows beside its name.
  std::int16_t skill_group() const { return field<std::int16_t>(6); }
  // The kind of the attack the skill makes.
  std::int32_t attack_kind() const { return field<std::int32_t>(12); }
  std::int32_t linked_skill_id() const { return field<std::int32_t>(16); }
  std::int32_t record_order() const { return field<std::int32_t>(24); }
  std::int32_t effect_type() const { return field<std::int32_t>(28); }
  std::int32_t effect_value1() const { return field<std::int32_t>(32); }
  std::int32_t effect_value2() const { return field<std::int32_t>(36); }
  std::int32_t effect_value3() const { return field<std::int32_t>(40); }
  std::uint8_t skill_flags0() const { return bytes[76]; }
  std::uint8_t skill_flags1() const { return bytes[78]; }
  std::uint8_t skill_flags2() const { return bytes[80]; }
  std::uint8_t skill_flags3() const { return bytes[81]; }
  std::uint8_t skill_flags4() const { return bytes[82]; }
  std::uint8_t skill_flags5() const { return bytes[84]; }

  // Writes each record's position in the file into `record_order`, before the sort.
  struct recorde_order_t {
    void operator()(skillinf_t* first, skillinf_t* last) const;
  };

  static constexpr const WCHAR* file_name = u"btSkill";
  using fld_less = fld_by_key;
  using operate = recorde_order_t;
};
static_assert(sizeof(skillinf_t) == 88 && alignof(skillinf_t) == 1);

// A passive granted by the thing whose id is `grant_id`.
struct passiveinf_t : fld_record<48> {
  std::int32_t grant_id() const { return field<std::int32_t>(0); }
  std::int32_t passive_value() const { return field<std::int32_t>(4); }
  // The condition that gates the passive (0: none); see `passive_flags` bit 2.
  std::int32_t gating_condition() const { return field<std::int32_t>(8); }
  std::int32_t passive_kind() const { return field<std::int32_t>(12); }
  std::int32_t passive_param() const { return field<std::int32_t>(16); }
  // Slot 0-2 of the id pattern that starts at `passive_param`.
  std::int32_t id_pattern(int slot) const { return field<std::int32_t>(16 + 4 * static_cast<std::size_t>(slot)); }
  // The skill the passive names (a weapon's attack skill for kind 58).
  std::int32_t passive_skill() const { return field<std::int32_t>(28); }
  // The four integer parameters (0x80000000 not set) and the four rates (NaN not set), i = 0-3.
  std::int32_t param(int i) const { return field<std::int32_t>(16 + 4 * static_cast<std::size_t>(i)); }
  float rate(int i) const { return field<float>(32 + 4 * static_cast<std::size_t>(i)); }
  float weapon_bonus() const { return field<float>(32); }
  float protector_bonus() const { return field<float>(36); }
  std::uint32_t passive_flags() const { return field<std::uint32_t>(44); }

  static constexpr const WCHAR* file_name = u"btPassive";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(passiveinf_t) == 48 && alignof(passiveinf_t) == 1);

struct conditioninf_t : fld_record<54> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  std::int32_t condition_link() const { return field<std::int32_t>(16); }
  std::uint8_t condition_flags0() const { return bytes[50]; }
  std::uint8_t condition_flags1() const { return bytes[51]; }
  std::uint8_t condition_flags2() const { return bytes[52]; }

  static constexpr const WCHAR* file_name = u"btCondition";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(conditioninf_t) == 54 && alignof(conditioninf_t) == 1);

// A skill entry as it lies inside a loaded record (a master's learning entry, a deviltry
// record's list entry): the skill, the levels it is offered between and its factor.
struct skill_entry_t : fld_record<12> {
  std::int32_t skill_id() const { return field<std::int32_t>(0); }
  std::int16_t level_low() const { return field<std::int16_t>(4); }
  std::int16_t level_high() const { return field<std::int16_t>(6); }
  float factor() const { return field<float>(8); }
};
static_assert(sizeof(skill_entry_t) == 12 && alignof(skill_entry_t) == 1);

// A skill a unit learns: by level (`level_low`..`level_high`), or with `level_low` 32767 at the
// youriki rank `level_high`. Skill 0 is an empty entry.
struct learn_entry_t {
  static constexpr std::int16_t by_rank_marker = 32767;
  std::int32_t skill_id = 0;
  std::int16_t level_low = 0;
  std::int16_t level_high = 0;

  bool empty() const { return skill_id == 0; }
  bool by_rank() const { return level_low == by_rank_marker; }
  bool teaches_at_level(std::int32_t level) const {
    return !empty() && !by_rank() && level_low <= level && level <= level_high;
  }
  bool teaches_at_rank(std::int32_t rank) const { return !empty() && by_rank() && level_high == rank; }
};

struct masterinf_t : fld_record<128> {
  static constexpr int learn_count = 10;
  std::int32_t id() const { return field<std::int32_t>(0); }
  learn_entry_t learn(int index) const;
  // The learning entry in place, for lists that point into the loaded record.
  const skill_entry_t& learn_entry(int index) const {
    return *reinterpret_cast<const skill_entry_t*>(bytes + 8 + 12 * static_cast<std::size_t>(index));
  }

  static constexpr const WCHAR* file_name = u"btMaster";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(masterinf_t) == 128 && alignof(masterinf_t) == 1);

// A unit's skill list omits `skill_id` when it also holds `superseded_by`.
struct removerinf_t : fld_record<8> {
  std::int32_t skill_id() const { return field<std::int32_t>(0); }
  std::int32_t superseded_by() const { return field<std::int32_t>(4); }

  static constexpr const WCHAR* file_name = u"btRemover";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(removerinf_t) == 8 && alignof(removerinf_t) == 1);

// A skill of the camp's special skill list, walked in key order.
struct deviltryinf_t : fld_record<28> {
  std::int32_t skill_id() const { return field<std::int32_t>(0); }
  std::uint16_t required_level() const { return field<std::uint16_t>(6); }
  std::uint16_t deviltry_value() const { return field<std::uint16_t>(8); }
  std::uint16_t list_order() const { return field<std::uint16_t>(10); }
  std::int32_t rebuild() const { return field<std::int32_t>(12); }
  // The entry the camp's list points at (bytes 16-27).
  const skill_entry_t& entry() const { return *reinterpret_cast<const skill_entry_t*>(bytes + 16); }

  static constexpr const WCHAR* file_name = u"btDeviltry";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(deviltryinf_t) == 28 && alignof(deviltryinf_t) == 1);

struct captureinf_t : fld_record<32> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  std::int32_t captured_as() const { return field<std::int32_t>(4); }
  float capture_factor() const { return field<float>(28); }

  static constexpr const WCHAR* file_name = u"btCapture";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(captureinf_t) == 32 && alignof(captureinf_t) == 1);

// The effects of a skill in file order; empty for an id without records.
std::span<const skillinf_t> skillinf_run(std::int32_t skill_id);
// The first effect of a skill, or null.
const skillinf_t* skillinf_find(std::int32_t skill_id);
// The passives granted by an id.
std::span<const passiveinf_t> passiveinf_run(std::int32_t grant_id);
std::span<const removerinf_t> removerinf_run(std::int32_t skill_id);
const conditioninf_t* conditioninf_find(std::int32_t id);
const masterinf_t* masterinf_find(std::int32_t id);
const captureinf_t* captureinf_find(std::int32_t id);
const deviltryinf_t* deviltryinf_find(std::int32_t skill_id);

// Whether a skill in a list that also holds `list` is omitted (a remover names one of them).
bool is_superseded(std::int32_t skill_id, std::span<const std::int32_t> list);

// An effect is hostile when its type is 2, 9, 11, 18 or 34; when it is 4 and the condition it
// adds is hostile (bit 0 of `condition_flags1`); or when it is 8 with a negative value.
bool is_hostile_effect(const skillinf_t& effect);

}  // namespace tovrane::info
