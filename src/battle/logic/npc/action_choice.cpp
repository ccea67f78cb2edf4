/*
 * Picks and performs one action for a computer-run unit, returning the action's outcome or 0 when
 * nothing was done. A run copies the unit's skill slots into a candidate list, filters it, gives
 * up early if nobody is in reach or view, then expands and orders what is left. Its loop takes one
 * candidate at a time through the chance roll, the usability screens and the target search, and
 * erases it when one of them fails. The run draws from copies of two of the unit's generators; the
 * stored ones move on once an action has gone through.
 */
#include "battle/logic/npc/action_choice.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <set>

#include "battle/act/unit_helpers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/effect_rows.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/npc/choice_memory.h"
#include "battle/logic/npc/choice_screens.h"
#include "battle/logic/npc/choice_terms.h"
#include "battle/logic/npc/target_groups.h"
#include "battle/logic/npc/target_search.h"
#include "battle/logic/npc/usability_memo.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/warp/mischance.h"
#include "battle/logic/warp/warpable.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "data/info/floor_records.h"
#include "data/random/uniform_shuffle.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle::logic {
namespace {

using namespace choice;

// Skill ids of this value are treated like 0, as no skill.
constexpr std::int32_t no_id = std::numeric_limits<std::int32_t>::min();  // 0x80000000
constexpr std::int32_t attack_type = 2;
constexpr std::int32_t sub_skill_type = 40;
constexpr std::int32_t chained_type = 50;
// A skill of this attack kind takes the unit's own kind, which `view_test` looks up.
constexpr std::int32_t own_reach_kind = 0x22FFFFFF;
constexpr std::int32_t touch_kind = 0x22000001;

// The skill row of a candidate, or null.
const info::skillinf_t* row_of(const action_candidate_t& c) { return candidate_first_record(c); }

bool perceivable(const unit::unit_t& u) { return !act::is_unit_free(u); }

// x0 < grown x1, grown x0 < x1 and the same for y, in 64 bits.
bool meets_grown(const h_rect_t<int>& own, const std::int64_t reach, const h_rect_t<int>& r) {
  return r.left < own.right + reach && own.left - reach < r.right && r.top < own.bottom + reach &&
         own.top - reach < r.bottom;
}

// Candidates without a skill row go as well, whatever the test says.
template <class Test>
void keep_rows(action_candidates_t& candidates, Test keep) {
  std::erase_if(candidates, [&](const action_candidate_t& c) {
    const info::skillinf_t* const row = row_of(c);
    return row == nullptr || !keep(*row);
  });
}

// The state of a single choice, built for one call of `run`. It holds references to the caller's
// orders, unit and warp, and candidates may point into its own rows, so it must neither outlive
// the call nor be copied.
class choice_run_t {
 public:
  choice_run_t(order_list& orders, std::shared_ptr<act::action_t>* action_out, unit::npc_unit_t& unit,
               unit::unit_t* player, std::int32_t move_mode, warpable_t& warp, bool sightless,
               reserve_release_t* reserve_release, std::int32_t minimum_list_size, action_choice_options options)
      : orders_(orders), action_out_(action_out), unit_(unit), player_(player), move_mode_(move_mode), warp_(warp),
        sightless_(sightless), reserve_release_(reserve_release), minimum_(minimum_list_size), options_(options),
        ai_(get_ai(unit)), system_(unit.system), g2_(ai_.randoms[2]), g3_(ai_.randoms[3]) {}

  std::int32_t run();

 private:
  std::int32_t npc_turn() const { return system_ != nullptr ? system_->en : 0; }
  void set_up();
  void filter();
  void replace_by_passive_123();
  bool reach_test();
  bool view_test();
  void expand_and_order();
  std::vector<std::int32_t> facings_to_try();
  // The candidate's rate after the passives; false when the roll fails.
  bool roll(const action_candidate_t& candidate, const info::skillinf_t& row);
  std::int32_t carry_out(const info::skillinf_t& row, const target_choice_t& choice);
  void follow_up(const info::skillinf_t* next, const std::shared_ptr<unit::unit_t>& given_target);

  order_list& orders_;
  std::shared_ptr<act::action_t>* action_out_;
  unit::npc_unit_t& unit_;
  unit::unit_t* player_;
  std::int32_t move_mode_;
  warpable_t& warp_;
  bool sightless_;
  reserve_release_t* reserve_release_;
  std::int32_t minimum_;
  action_choice_options options_;
  ai_t& ai_;
  system_t* system_;

  // True when the facing is given or the unit is sightless; the run then takes attack-type skills
  // and, for a valet, counts enemies it cannot perceive.
  bool directed_ = false;
  bool forced_facing_ = false;
  bool free_walker_ = false;
  bool flagged_ = false;
  std::shared_ptr<warping_t> warping_;
  action_candidates_t candidates_;
  // A deque, because adding at its end leaves the addresses of earlier rows valid; a vector could
  // move them and leave candidates dangling.
  std::deque<info::skill_entry_t> own_rows_;  // rows the choice makes; candidates point here
  std::int32_t reach_ = 0;
  // A skill forced by passive 98, 0 for none. It lets the run past the reach and view tests, and
  // the skill itself past the chance roll.
  std::int32_t forced_id_ = 0;
  // Copies, so the draws of a choice that comes to nothing leave the stored generators where they
  // were.
  Xorshift::xorshift_t<64> g2_;
  Xorshift::xorshift_t<64> g3_;
  usability_memos_t memos_;
  kind_conditions_t kind_conditions_;  // the unit's unit-kind condition table
};

void choice_run_t::set_up() {
  directed_ = sightless_ || options_.facing != -1;
  forced_facing_ = options_.facing != -1;
  free_walker_ = unit_.has_passive(26);
  flagged_ = is_flagged_enemy(unit_);
  kind_conditions_ = unit_kind_conditions(unit_);
  if (warp_.is_active()) warping_ = warp_.get_warping();
  const unit::skill_slots_t& list = unit_.skill_list();
  for (const data::skill_slot_t& slot : list.slots) candidates_.push_back({slot.entry, slot.value, 0});
  // The slot list's summary is the distance by which `reach_test` grows the unit's area.
  reach_ = list.summary;
}

// Lets the entries of passive 123 swap skills: one that applies may remove the skill of
// `param(1)`, add that of `param(2)`, or do both.
void choice_run_t::replace_by_passive_123() {
  struct set_aside_t {
    const info::skill_entry_t* row;
    std::uint8_t mark;
  };
  // Additions wait until the entries have been gone through, so a skill added by one entry cannot
  // be removed by a later one.
  std::vector<set_aside_t> set_aside;
  // Bits 16 to 23 of the serial: 0x00051234 gives 5. Without a floor record the value is -1, which
  // no masked parameter can equal, so mode 1 does not apply.
  const std::int32_t floor_byte =
      system_ != nullptr && system_->floor_record() != nullptr ? (system_->floor_record()->serial() >> 16) & 0xFF : -1;
  // Without a system no unit counts as alive, so mode 2 fails and mode 3 applies.
  const auto unit_alive_of_kind = [&](std::int32_t kind) {
    if (system_ == nullptr) return false;
    return std::any_of(system_->units.begin(), system_->units.end(), [kind](const auto& pair) {
      const auto& u = pair.second;
      return u != nullptr && is_alive(*u) && u->info != nullptr && u->info->id() == kind;
    });
  };
  unit_.test_passives(123, [&](const info::passiveinf_t& entry) {
    // The 0.1 guards the truncation against a float just under a whole number: 1.9999 still
    // becomes 2.
    const std::int32_t mode = static_cast<std::int32_t>(entry.rate(1) + 0.1f);
    bool applies = false;
    switch (mode) {
      case 0: applies = true; break;
      case 1: applies = (entry.param(0) & 0xFF) == floor_byte; break;
      case 2: applies = unit_alive_of_kind(entry.param(0)); break;
      case 3: applies = !unit_alive_of_kind(entry.param(0)); break;
      default: break;
    }
    if (!applies) return false;
    const std::int32_t remove_id = entry.param(1);
    const std::int32_t add_id = entry.param(2);
    // The new row's mark is 0 only when it replaces skills that were found and all unmarked. An
    // addition without a removal, or whose removal found nothing, is marked 1.
    std::uint8_t mark = 1;
    if (remove_id != 0 && remove_id != no_id) {
      bool found = false;
      bool marked = false;
      std::erase_if(candidates_, [&](const action_candidate_t& c) {
        if (candidate_skill_id(c) != remove_id || c.entry == nullptr) return false;
        found = true;
        marked = marked || c.tag != 0;
        return true;
      });
      mark = !found || marked ? 1 : 0;
    }
    if (add_id != 0 && add_id != no_id) {
      info::skill_entry_t& row = own_rows_.emplace_back();
      row.set_field<std::int32_t>(0, add_id);
      row.set_field<std::int16_t>(4, entry.field<std::int16_t>(28));
      row.set_field<std::int16_t>(6, entry.field<std::int16_t>(30));
      row.set_field<float>(8, entry.rate(0));
      set_aside.push_back({&row, mark});
    }
    return false;
  });
  for (const set_aside_t& row : set_aside) candidates_.push_back({row.row, 0, row.mark});
}

// The order matters: the warp and basic filters run before passive 123 adds its rows.
// `expand_and_order` repeats the warp filter for these, but not the basic one.
void choice_run_t::filter() {
  const auto warp_filter = [&] {
    keep_rows(candidates_, [](const info::skillinf_t& row) { return is_foe_skill(row) && !row_bit(row, 81, 1); });
  };
  if (warp_.is_active()) warp_filter();
  if (sightless_ || (forced_facing_ && options_.basic_only)) keep_rows(candidates_, is_basic);
  replace_by_passive_123();
  if (npc_turn() <= 1 && unit_.has_passive(98)) {
    // A further copy, so these rolls move neither the stored generator nor `g3_`. Entries whose
    // skill is not a candidate are skipped without a draw, and the first success ends the search.
    Xorshift::xorshift_t<64> copy = ai_.randoms[3];
    for (const auto& [entry, count] : unit_.collect_passives(98)) {
      const std::int32_t id = entry->param(0);
      if (id == 0 || find_candidate_by_id(candidates_.begin(), candidates_.end(), id) == candidates_.end()) continue;
      if (Xorshift::xorshift_chance(copy, entry->rate(0))) {
        forced_id_ = id;
        break;
      }
    }
  }
  if (flagged_ && unit_.has_passive(141)) {
    std::set<std::int32_t> once_only;
    unit_.test_passives(141, make_passive_filter_g(once_only));
    ai_.used_skills_active = true;
    // A skill goes only when passive 141 names it and it has already been used; being in one of
    // the two sets is not enough.
    std::erase_if(candidates_, [&](const action_candidate_t& c) {
      const std::int32_t id = candidate_skill_id(c);
      return once_only.contains(id) && ai_.used_skills.contains(id);
    });
  }
  drop_suppressed_skills(unit_, candidates_);
  // Bit 6 of byte 77 ties a skill to move mode 1 and bit 7 to mode 2, so a row with both goes in
  // any mode but 0, which skips the test.
  if (move_mode_ != 0) {
    std::erase_if(candidates_, [&](const action_candidate_t& c) {
      const info::skillinf_t* const row = row_of(c);
      return row != nullptr && ((row_bit(*row, 77, 6) && move_mode_ != 1) || (row_bit(*row, 77, 7) && move_mode_ != 2));
    });
  }
  const auto* const player = dynamic_cast<const unit::player_unit_t*>(player_);
  if (is_valet_unit(unit_) && player != nullptr && player->valet_hold != 0) {
    // The helper returns the new end of the kept candidates, and the erase cuts off what lies
    // behind it.
    candidates_.erase(drop_attack_candidates(candidates_.begin(), candidates_.end()), candidates_.end());
  }
}

// A quick refusal before the costly search: somebody must stand within the grown area. Exempt
// units, a reach at the integer maximum and a forced skill pass at once.
bool choice_run_t::reach_test() {
  if (screens_exempt(unit_) || reach_ >= std::numeric_limits<std::int32_t>::max() || forced_id_ != 0) return true;
  const h_rect_t<int> own = unit_.area();
  const auto meets = [&](const unit::unit_t& u) { return meets_grown(own, reach_, u.area()); };
  if (enemy_byte(unit_) != 0) {
    bool passes = player_ != nullptr && perceivable(*player_) && meets(*player_);
    if (!passes && system_ != nullptr) {
      passes = std::any_of(system_->guarded_units.begin(), system_->guarded_units.end(), [&](const auto& weak) {
        const std::shared_ptr<unit::unit_t> u = weak.lock();
        return u != nullptr && perceivable(*u) && meets(*u);
      });
    }
    if (passes) return true;
    if (!flagged_) return false;
    // A flagged enemy with nobody in reach may still go on, but with its preferred skills alone.
    // The test thus narrows the list that the later steps see.
    keep_rows(candidates_, [](const info::skillinf_t& row) { return row_bit(row, 78, 0); });
    return !candidates_.empty();
  }
  // Apart from enemies, only valets that are not warping need a living enemy in reach.
  if (warp_.is_active() || !is_valet_unit(unit_)) return true;
  if (system_ == nullptr) return false;
  return std::any_of(system_->units.begin(), system_->units.end(), [&](const auto& pair) {
    const auto& u = pair.second;
    return u != nullptr && enemy_byte(*u) != 0 && is_alive(*u) && !is_neutral_or_held(*u) &&
           (directed_ || perceivable(*u)) && meets(*u);
  });
}

// Sight is asked of ordinary enemies holding at least one skill beyond touch. If the whole list is
// touch skills, or empty, the test passes, since the reach test has already dealt with distance.
bool choice_run_t::view_test() {
  if (enemy_byte(unit_) == 0 || flagged_ || screens_exempt(unit_) || forced_id_ != 0) return true;
  const std::int32_t own_kind = unit_.refresh_passive_flag().kind;
  const bool any_ranged = std::any_of(candidates_.begin(), candidates_.end(), [&](const action_candidate_t& c) {
    const info::skillinf_t* const row = row_of(c);
    if (row == nullptr) return false;
    const std::int32_t kind = row->attack_kind() == own_reach_kind ? own_kind : row->attack_kind();
    return kind != touch_kind;
  });
  if (!any_ranged) return true;
  if (system_ == nullptr) return false;
  const h_rect_t<int> area = unit_.area();
  const std::int32_t room = stratum::room_index_of_cell(system_->floor, stratum::grid_index({area.left, area.top}));
  unit::sight_t view{};
  unit_.sight(view);
  const auto sees = [&](const unit::unit_t& u) { return perceivable(u) && is_in_view(unit_, u, room, view); };
  if (const std::shared_ptr<unit::unit_t> player = system_->player(); player != nullptr && sees(*player)) return true;
  return std::any_of(system_->guarded_units.begin(), system_->guarded_units.end(), [&](const auto& weak) {
    const std::shared_ptr<unit::unit_t> u = weak.lock();
    return u != nullptr && sees(*u);
  });
}

// Settles the order in which `run` looks at the candidates. The steps build on one another: each
// reordering works on the result of the one before, so moving one changes which skill comes first.
void choice_run_t::expand_and_order() {
  if (info_bit(unit_, 69, 7)) {
    const auto found = std::find_if(candidates_.begin(), candidates_.end(), [](const action_candidate_t& c) {
      const info::skillinf_t* const row = row_of(c);
      return row != nullptr && row->effect_type() == sub_skill_type;
    });
    if (found != candidates_.end()) {
      // The entry and its row are read before the erase, which invalidates `found`.
      const info::skill_entry_t removed = *found->entry;
      const info::skillinf_t& row = *row_of(*found);
      candidates_.erase(found);
      // Up to four sub-skills take the place of the removed one: ids from offset 32, weights from
      // offset 52, four bytes apart. A factor of 60 with a weight of 0.5 becomes 30; a NaN weight
      // leaves it at 60.
      for (int i = 0; i < 4; ++i) {
        const std::int32_t id = row.field<std::int32_t>(32 + 4 * static_cast<std::size_t>(i));
        if (id == 0 || id == no_id) continue;
        const float weight = row.field<float>(52 + 4 * static_cast<std::size_t>(i));
        info::skill_entry_t& sub = own_rows_.emplace_back(removed);
        sub.set_field<std::int32_t>(0, id);
        sub.set_field<float>(8, std::isnan(weight) ? removed.factor() : removed.factor() * weight);
        candidates_.push_back({&sub, 0, 1});
      }
    }
  }
  // The steps below dereference `row_of` without a check, so candidates without a row must be gone
  // by here.
  std::erase_if(candidates_, [](const action_candidate_t& c) { return row_of(c) == nullptr; });
  if (warp_.is_active()) {
    // Run again because passive 123 and the sub-skills may have added rows since the first pass.
    keep_rows(candidates_, [](const info::skillinf_t& row) { return is_foe_skill(row) && !row_bit(row, 81, 1); });
  }
  // Two bits of the generator's state pick the order without a draw: 0 keeps the list, 2 reverses
  // it, 1 and 3 shuffle it.
  switch ((g2_.state() >> 32) & 3u) {
    case 2: std::reverse(candidates_.begin(), candidates_.end()); break;
    case 1:
    case 3: Xorshift::uniform_shuffle(candidates_, g2_); break;
    default: break;
  }
  bool forget_last = false;
  if (unit_.has_passive(93)) {
    forget_last = true;
    // Class a skills move behind the others, and both groups keep their order.
    std::stable_partition(candidates_.begin(), candidates_.end(),
                          [](const action_candidate_t& c) { return !is_class_a(*row_of(c)); });
  }
  // Each class b skill changes places with the nearest class a skill before it, which then waits
  // for the next one. A, B1, B2 becomes B1, B2, A, while A1, A2, B becomes A1, B, A2, so an
  // earlier class a skill stays put.
  if (info_bit(unit_, 74, 4) && candidates_.size() >= 2) {
    std::optional<std::size_t> p;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      const info::skillinf_t* const row = row_of(candidates_[i]);
      if (row == nullptr) continue;
      if (is_class_a(*row)) {
        p = i;
      } else if (is_class_b(*row) && p) {
        std::swap(candidates_[i], candidates_[*p]);
        p = i;
      }
    }
  }
  if (flagged_) {
    forget_last = false;
    // Skills that cannot fail on their factor move to the front, class a apart. The partition
    // swaps from both ends and does not keep the order: factors 50, 100, 30, 100 become 100, 100,
    // 30, 50.
    const auto sure = [](const action_candidate_t& c) { return c.entry->factor() >= 100.0f && !is_class_a(*row_of(c)); };
    auto front = candidates_.begin();
    auto back = candidates_.end();
    while (true) {
      while (front != back && sure(*front)) ++front;
      while (front != back && !sure(*std::prev(back))) --back;
      if (front == back) break;
      std::iter_swap(front, std::prev(back));
      ++front;
      --back;
      if (front == back) break;
    }
  }
  // Skills with no chance are dropped, class a excepted; a minimum of 2 keeps them.
  if (minimum_ != 2) {
    std::erase_if(candidates_,
                  [](const action_candidate_t& c) { return c.entry->factor() <= 0.0f && !is_class_a(*row_of(c)); });
  }
  // Stops the unit from repeating its last skill, provided the list has the minimum length. With a
  // minimum of 2, a list holding just that skill keeps it; with 0 it ends up empty.
  if (candidates_.size() >= static_cast<std::size_t>(std::max(minimum_, 0)) && ai_.last_skill_id != 0) {
    const std::int32_t last = ai_.last_skill_id;
    std::erase_if(candidates_, [last](const action_candidate_t& c) { return candidate_skill_id(c) == last; });
    // One time in five the memory is wiped, so the skill is open again at a later choice. The draw
    // happens only under passive 93 and not for flagged enemies, for whom `forget_last` was reset.
    if (forget_last && Xorshift::xorshift_chance(g2_, 0.2)) ai_.last_skill_id = 0;
  }
}

std::vector<std::int32_t> choice_run_t::facings_to_try() {
  if (warp_.is_active()) return {warp_.to_edge.facing};
  if (options_.facing != -1) return {options_.facing};
  if (sightless_) return {unit_.dir};
  std::vector<std::int32_t> facings = {0, 1, 2, 3, 4, 5, 6, 7};
  Xorshift::uniform_shuffle(facings, g2_);
  // Party units try the way they already face first; the facing that was in front takes its place.
  if (party_byte(unit_) != 0) {
    const auto own = std::find(facings.begin(), facings.end(), unit_.dir);
    if (own != facings.end() && own != facings.begin()) std::iter_swap(facings.begin(), own);
  }
  return facings;
}

bool choice_run_t::roll(const action_candidate_t& candidate, const info::skillinf_t& row) {
  const std::int32_t id = row.id();
  // The factor is a percentage, the rate a fraction. A factor of 30 with a passive 103 entry of
  // rate 0.1 held twice gives 0.5.
  double rate = static_cast<double>(candidate.entry->factor()) / 100.0;
  for (const auto& [entry, count] : unit_.collect_passives(103)) {
    if (entry->param(0) == id) rate += static_cast<double>(static_cast<float>(count) * entry->rate(0));
  }
  if (flagged_ && npc_turn() <= 2 && unit_.has_passive(28) && ai_.alternate_turn != 0 &&
      !unit_.test_passives(27, [](const info::passiveinf_t& entry) { return entry.param(0) < 1; })) {
    // Adds a quarter, but not beyond 0.75 unless the rate was higher already: 0.3 becomes 0.55,
    // 0.6 becomes 0.75 and 0.9 stays.
    rate = std::min(rate + 0.25, std::max(0.75, rate));
  }
  if (unit_.lock_held_by() != nullptr && row_bit(row, 87, 4)) rate *= 2.0;
  if (unit_.has_passive(93) && !is_basic(row)) {
    bool kind_p = false;
    bool kind_q = false;
    // Sorts the skill by its effects into two kinds, which may both apply; they decide which
    // parameters of passive 93 count below.
    for (const info::skillinf_t* const effect : skill_effect_list(row)) {
      if (effect == nullptr) continue;
      if (effect->effect_type() == 2) {
        (row_bit(*effect, 32, 1) ? kind_q : kind_p) = true;
      } else if (effect->effect_type() == 3) {
        if (effect->effect_value3() == 2) kind_p = true;
        if (effect->effect_value3() == 4) kind_q = true;
      }
      if (kind_p && kind_q) break;
    }
    // The largest percentage of the entries whose condition holds. The start value of 100 gives
    // way to 0 at the first such entry, so with none the rate is untouched. Entries of 50 and 80
    // turn a rate of 0.5 into 0.4.
    std::uint32_t pct = 100;
    bool first = true;
    for (const auto& held : unit_.collect_passives(93)) {
      const info::passiveinf_t& entry = *held.first;
      if (entry.param(0) != 0 && !unit_.has_condition(entry.param(0))) continue;
      if (first) pct = 0;
      first = false;
      const auto value = [&entry](int i) { return static_cast<std::uint32_t>(entry.param(i)); };
      if (kind_p) pct = std::max(pct, value(1));
      if (kind_q) pct = std::max(pct, value(2));
      if (!kind_p && !kind_q) pct = std::max(pct, value(3));
    }
    rate = static_cast<double>(pct) * rate / 100.0;
  }
  // Flagged enemies draw uncertain rates through a memory that stays in `ai_` between choices.
  // Rates at or beyond 0 and 1 have nothing to balance and take the plain roll.
  if (flagged_ && rate > 0.0 && rate < 1.0) {
    if (ai_.rate_memory == nullptr) ai_.rate_memory = make_choice_memory();
    std::vector<choice_option_t> options = {{rate, 1}, {1.0 - rate, 0}};
    return pick_with_memory(*ai_.rate_memory, g3_, options, 0) == 1;
  }
  return Xorshift::xorshift_chance(g3_, rate);
}

std::int32_t choice_run_t::carry_out(const info::skillinf_t& row, const target_choice_t& choice) {
  // Cleared after the call, so that a later candidate of the same run does not release the reserve
  // twice.
  if (reserve_release_ != nullptr && *reserve_release_) {
    (*reserve_release_)();
    *reserve_release_ = nullptr;
  }
  const bool user_flag = unit_.dir != choice.facing;
  if (user_flag) unit_.dir = choice.facing;
  action_context_t request(&row, 0, choice.aim(), false);
  // Looked up before the action, because the single flag may be set only when no chained skill
  // follows.
  const info::skillinf_t* const next = row_bit(row, 80, 1) ? next_chained_skill(row, unit_) : nullptr;
  const std::uint8_t flags = static_cast<std::uint8_t>(action_flag_announce | (next == nullptr ? action_flag_single : 0));
  subject_hook_t hook;
  // Watching needs a given facing and a set memory b that this action is not about to clear. If
  // the unit is not sightless either, the hook stays empty.
  const bool watch = forced_facing_ && options_.watch_memory_b && !options_.clear_memory_b && ai_.memory_b.is_set();
  if ((watch || sightless_) && system_ != nullptr) {
    hook = [sink = make_subjects_sink(unit_, watch, sightless_, *system_)](std::vector<act::subject_t> subjects) {
      sink(subjects);
    };
  }
  const std::int32_t id = row.id();
  // 1 when a passive of the kind names this skill in its second parameter, else -1.
  const auto switch_for = [&](std::int32_t kind) {
    return unit_.test_passives(kind, [id](const info::passiveinf_t& entry) { return entry.param(1) == id; }) ? 1 : -1;
  };
  const std::int32_t forced = row_bit(row, 87, 6) || directed_ ? 1 : 0;
  const std::int32_t outcome =
      perform_action(orders_, action_out_, unit_, user_flag, request, nullptr, forced, move_mode_ == 2 ? 1 : 0,
                     nullptr, &flags, nullptr, nullptr, choice.held_partner, warping_, switch_for(116),
                     switch_for(130), hook);
  // A refused action leaves the last skill and memory b as they were, and `run` goes on to the
  // next candidate.
  if (outcome == 0) return 0;
  if (options_.clear_memory_b) ai_.memory_b.clear();
  // Only a remembered skill is barred from repetition in `expand_and_order`. Basic skills, rows
  // with bit 0 of byte 76 and the foe skills of units that are not flagged reset the memory to 0.
  const bool forgotten = is_basic(row) || row_bit(row, 76, 0) || (is_foe_skill(row) && !flagged_);
  ai_.last_skill_id = forgotten ? 0 : id;
  follow_up(next, choice.held_partner);
  // The run drew from copies, so without these steps the next choice could start from the same
  // states and repeat the same draws.
  ai_.randoms[2].next();
  ai_.randoms[3].next();
  return outcome;
}

// Performs the chained skills one by one while the unit lives, against the partner of the first
// action. Each link gets its own mischance test, and the link after it is fetched first so that
// the last one carries the single flag.
void choice_run_t::follow_up(const info::skillinf_t* next, const std::shared_ptr<unit::unit_t>& given_target) {
  while (next != nullptr && is_alive(unit_)) {
    const info::skillinf_t* const following = next_chained_skill(*next, unit_);
    action_context_t request(next, 0, {}, false);
    const mischance_t mischance = mischance_test(unit_, request);
    const std::uint8_t flags = following == nullptr ? action_flag_single : 0;
    perform_action(orders_, action_out_, unit_, false, request, &mischance, row_bit(*next, 87, 6) ? 1 : 0, 0, nullptr,
                   &flags, nullptr, nullptr, given_target, nullptr, 0, 0, {});
    next = following;
  }
}

std::int32_t choice_run_t::run() {
  if (!usability_runner().evaluate_effect_targets) install_usability_memo();
  if (!warp_.free && !warp_.may_warp(unit_)) return 0;
  set_up();
  filter();
  // The reach test must come first, since it may thin out the list that the view test examines.
  if (!reach_test() || !view_test()) return 0;
  expand_and_order();
  // Drawn once before the loop, so every candidate is searched with the same order of facings.
  const std::vector<std::int32_t> facings = facings_to_try();
  const bool turn_freely = party_byte(unit_) == 0 && !free_walker_ && !warp_.is_active() && options_.facing == -1 &&
                           !sightless_;
  unit::sight_t view{};
  unit_.sight(view);
  // Every pass either returns or erases one candidate, which is what ends the loop.
  while (!candidates_.empty()) {
    const auto by_row = [&](auto test) {
      return std::find_if(candidates_.begin(), candidates_.end(), [&](const action_candidate_t& c) {
        const info::skillinf_t* const row = row_of(c);
        return row != nullptr && row->id() != 0 && test(*row);
      });
    };
    // The order of preference: a flagged enemy's preferred skill, then ally skills before foe
    // skills, both without the basic ones. A directed run looks for foe skills of the attack type
    // instead. Basic foe skills are left for the fallback further down.
    auto picked = candidates_.end();
    if (flagged_) picked = find_preferred_candidate_a(candidates_.begin(), candidates_.end());
    if (picked == candidates_.end()) {
      if (directed_) {
        picked = by_row([](const info::skillinf_t& r) { return is_foe_skill(r) && !is_basic(r) && r.effect_type() == attack_type; });
      } else {
        picked = by_row([](const info::skillinf_t& r) { return is_ally_skill(r) && !is_basic(r); });
        if (picked == candidates_.end()) picked = by_row([](const info::skillinf_t& r) { return is_foe_skill(r) && !is_basic(r); });
      }
    }
    if (picked != candidates_.end()) {
      const info::skillinf_t* const row = row_of(*picked);
      const bool preferred = flagged_ && row != nullptr && row_bit(*row, 78, 0);
      // Forced and preferred skills pass without a draw, so `g3_` does not move for them.
      if (row != nullptr && row->id() != forced_id_ && !preferred && !roll(*picked, *row)) {
        candidates_.erase(picked);
        continue;
      }
    }
    bool given_up = false;
    if (!directed_ && picked != candidates_.end() && row_bit(*row_of(*picked), 80, 4)) {
      // A skill with bit 4 of byte 80 yields to the basic attack when somebody attackable is
      // within reach. It stays in the list, so it can be picked again if the basic attack fails.
      given_up = find_attackable_in_reach(unit_, {view.range, view.whole_floor}) != nullptr;
    }
    if (picked == candidates_.end() || given_up) {
      // The fallback needs no chance roll. Without a basic foe skill the whole choice ends, even
      // if other candidates remain.
      picked = by_row([](const info::skillinf_t& r) { return is_foe_skill(r) && is_basic(r); });
      if (picked == candidates_.end()) return 0;
    }
    const info::skillinf_t* const row = row_of(*picked);
    if (row == nullptr) {
      candidates_.erase(picked);
      continue;
    }
    const bool preferred = flagged_ && row_bit(*row, 78, 0);
    // Exempt units and preferred skills skip the warp, usability and attack-type checks, but still
    // need a target from the search.
    if (!screens_exempt(unit_) && !preferred) {
      const bool passes = warp_.allows_skill(unit_, *row) && skill_usable(unit_, *row) &&
                          (!directed_ || row->effect_type() == attack_type);
      if (!passes) {
        candidates_.erase(picked);
        continue;
      }
    }
    const target_search_t search{unit_,        *row,         player_,       warp_,  directed_, free_walker_,
                                 turn_freely,  options_.facing, facings,     g2_,    memos_,    kind_conditions_};
    const target_choice_t choice = search_target_and_facing(search);
    // A facing of -1 means the search found no target for this skill.
    if (choice.facing == -1) {
      candidates_.erase(picked);
      continue;
    }
    // Erased before the attempt, so a refused action is not tried again; `row` points at the skill
    // row and not into the list.
    candidates_.erase(picked);
    if (const std::int32_t outcome = carry_out(*row, choice); outcome != 0) return outcome;
  }
  return 0;
}

}  // namespace

std::int32_t choose_npc_action(order_list& orders, std::shared_ptr<act::action_t>* action_out, unit::npc_unit_t& unit,
                               unit::unit_t* player, std::int32_t move_mode, warpable_t& warp, bool sightless,
                               reserve_release_t* reserve_release, std::int32_t minimum_list_size,
                               action_choice_options options) {
  return choice_run_t(orders, action_out, unit, player, move_mode, warp, sightless, reserve_release,
                      minimum_list_size, options)
      .run();
}

// The skill that follows, from the first chained effect row: one of its two ids, or null at the
// chain's end. A first id equal to the skill's own ends the chain too.
const info::skillinf_t* next_chained_skill(const info::skillinf_t& skill, unit::npc_unit_t& unit) {
  const effect_row_list_t effects = skill_effect_list(skill);
  const auto chained = std::find_if(effects.begin(), effects.end(), [](const info::skillinf_t* row) {
    return row != nullptr && row->effect_type() == chained_type;
  });
  if (chained == effects.end()) return nullptr;
  const std::int32_t first_id = (*chained)->effect_value1();
  if (first_id == skill.id()) return nullptr;
  const info::skillinf_t* const a = info::skillinf_find(first_id);
  const std::int32_t second_id = (*chained)->effect_value2();
  const info::skillinf_t* const b = second_id != 0 ? info::skillinf_find(second_id) : nullptr;
  if (b == nullptr) return a;
  if (a == nullptr) return b;
  // The coin is tossed only when both skills exist, and on the stored generator, not on the run's
  // copy.
  return Xorshift::xorshift_chance(get_ai(unit).randoms[2], 0.5) ? b : a;
}

}  // namespace tovrane::battle::logic
