// Whether a unit may act, move and use a skill: its state (held, linked), its conditions and its
// restriction passives (kind 54 stops normal action, kind 25 forbids categories of skills). The
// NPC turns, the action resolver, the player's menus and the target evaluation ask these.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/logic/meddling/reach_tests.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// 0 the unit may act; 1 it cannot act; 6 a party unit while the battle blocks the party; with a
// kind-54 passive 2-5 by its conditions (3: 0x24000004 or 0x24000039, 4: 0x24000002, 5: both).
std::int32_t action_block_code(unit::unit_t& unit);
bool can_move(unit::unit_t& unit);
// Some skill category is left that the unit's kind-25 passives do not forbid.
bool can_use_skills(unit::unit_t& unit);
bool skill_usable(unit::unit_t& unit, const info::skillinf_t& skill);
// The category tests of the restriction word alone (a zero word allows every skill).
bool skill_allowed_by_word(std::uint32_t word, const info::skillinf_t& skill);
// `skill_usable`, and the player's points cover the skill's costs.
bool skill_usable_now(unit::unit_t& unit, const info::skillinf_t& skill);
// A devil skill: the restriction steps of `skill_usable` alone; its price is the battle's devil
// list's (the row's enabled byte), not the unit's points.
bool devil_skill_usable(unit::unit_t& unit, const info::skillinf_t& skill);
// No kind-25 passive forbids skills of type 1 (high bit 0): the unit may throw and use items.
bool no_blocking_kind25(unit::unit_t& unit);

// The watched-unit scans of the menu test. The battle's rules for them are not fixed here: the
// defaults find no qualifying unit and answer false.
struct watched_scan_result_t {
  bool qualifying = false;  // some watched unit qualifies for the row
  bool matching = false;    // one of them matches it
};
struct menu_scans_t {
  std::function<watched_scan_result_t(unit::unit_t&, const info::skillinf_t& row)> effect_row_scan;
  std::function<bool(unit::unit_t&, const info::skillinf_t& skill)> refusing_scan;
};
// The usability test of the player's skill lists (`dp_only`: the DP display's, the DP cost only).
bool skill_usable_in_menu(unit::unit_t& unit, const info::skillinf_t& skill, bool dp_only,
                          const menu_scans_t& scans = {});

// Target predicates of the target evaluation.
// A living unit that counts for the actor under the relation and lies reachable on the area.
bool target_unit_counts(const unit::unit_t& actor, const unit::unit_t& unit, std::int32_t relation, bool line_check,
                        const meddling_area_t& area);
// The cell lies on a row, column or diagonal of the reference cell with no wall between
// (neighbouring cells always pass).
bool straight_line_clear(const unit::unit_t& actor, horizontal_t<int> from, horizontal_t<int> to);
// The cell's 1 x 1 rectangle lies within the actor's attack reach over every facing.
bool cell_in_attack_reach(unit::unit_t& actor, horizontal_t<int> cell);

}  // namespace tovrane::battle::logic
