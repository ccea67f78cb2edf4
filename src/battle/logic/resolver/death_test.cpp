// The death test of the resolver and the fall handling of one unit.
#include "battle/logic/action_context.h"
#include "battle/logic/falls/boss_fall.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/logic/resolver/per_target.h"
#include "battle/logic/turn_end/darkness.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/resolver/resolver_rows.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t kDarknessPassive = 131;

}  // namespace

bool target_pass_t::death_test(act::unit_t& view, unit::unit_t* killer, unit::unit_t& unit, const bool given,
                               const std::shared_ptr<unit::unit_t>& responsible) {
  if (view.doa == act::doa_alive) return false;
  const std::int32_t reason = dead_reason_for(view.doa, given, killer, skill_, responsible != nullptr);
  view.dead_reason = static_cast<act::dead_reason>(reason);
  fall(killer, unit, reason);
  return true;
}

void target_pass_t::fall(unit::unit_t* killer, unit::unit_t& unit, const std::int32_t reason) {
  const std::shared_ptr<unit::unit_t> keep = resolver_rows::shared_unit(unit);
  const bool first = falls.handled.insert(unit.id).second;
  if (first && keep) falls.fallen.push_back(keep);
  if ((enemy_byte(unit) & 0x02) != 0) falls.fallen_foe_ids.insert(unit.id);
  if ((party_byte(unit) & 0x02) != 0) falls.valet_fell = true;
  push_unhide_so(in_.action, unit);
  in_.system.units.erase(unit.id);
  if (!first) return;
  if (dynamic_cast<unit::player_unit_t*>(&unit) != nullptr) {
    record_player_fall(killer, unit, reason, nullptr);
  } else if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(&unit)) {
    const bool darkens = valet->has_passive(kDarknessPassive);
    record_valet_fall(*valet);
    if (darkens) add_show_dark_so(in_.system, in_.action);
  } else if (auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) {
    if (enemy_fall) enemy_fall(in_.action, killer, *enemy, skill_, reason, in_.warp);
  }
  // Any other unit has had its fall record and left the unit map: nothing more is owed to it.
}

void target_pass_t::hand_on_falls(unit::unit_t& user) {
  // Only a boss-class fall (or capture) hands on: the routine ends the floor's foes when no boss
  // lives, which a plain fall on a floor without bosses must not do.
  if (falls.fallen_foe_ids.empty()) return;
  const death_sink_t sink = [this](act::action_t& /*action*/, act::subject_t& subject, act::doa /*doa*/,
                                   act::dead_reason /*reason*/, unit::unit_t& killer, unit::unit_t& unit,
                                   const bool given, std::shared_ptr<void>& /*handle*/) {
    death_test(subject, &killer, unit, given, nullptr);
  };
  push_dead_to_hide_like(in_.action, user, falls.fallen_foe_ids, sink);
}

void target_pass_t::test_death(act::action_t& /*act*/, act::subject_t& subject, status_snapshot_t& target,
                               status_snapshot_t& user, const bool given) {
  death_test(subject, user.unit.get(), *target.unit, given, target.responsible);
}

void target_pass_t::test_chained_deaths(act::action_t& /*act*/, act::subject_t& subject, status_snapshot_t& user,
                                        const bool given) {
  // The chained units in walk order: the subject's own pile record, then each pile entry's.
  std::vector<const act::pile_record_t*> chained;
  if (subject.pile) chained.push_back(subject.pile.get());
  for (const act::pileup_t* entry = subject.chain.get(); entry != nullptr; entry = entry->chain.get()) {
    if (entry->pile) chained.push_back(entry->pile.get());
  }
  for (const act::pile_record_t* record : chained) {
    if (record->doa == act::doa_alive) continue;
    const auto found = in_.system.units.find(static_cast<std::int32_t>(record->unit));
    if (found == in_.system.units.end() || !found->second) continue;
    const std::shared_ptr<unit::unit_t> unit = found->second;
    fall(user.unit.get(), *unit, dead_reason_for(record->doa, given, user.unit.get(), skill_, false));
  }
}

}  // namespace tovrane::battle::logic
