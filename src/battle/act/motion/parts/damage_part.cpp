// The damage part: the subjects hit flinch and turn, one after another along a pile; the missed
// ones turn and dodge; felled units keep their damage pose; stopped figures are shown while they
// react. Every command hangs off the show head, so every time counts from the part's moment.
#include "battle/act/motion/parts/damage_part.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "battle/act/action.h"
#include "battle/act/motion/parts.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/commands/steps.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// These are bits of the part's `mode` and combine: mode 3 turns the units and plays the damage
// motion, and mode 11 does the same but leaves out the felled pose, since bit 8 switches something
// off.
constexpr std::int32_t damage_bit_motion = 1;
constexpr std::int32_t damage_bit_turn = 2;
constexpr std::int32_t damage_bit_no_pose = 8;
constexpr std::int32_t felled_pose_code = 6;
constexpr double least_reaction = 0.5;
constexpr double least_dodge_hold = 0.625;
constexpr double pile_display_lag = 1.0 / 15.0;
constexpr double stopped_shown_ahead = 0.25;
constexpr double dodge_out = 0.1;
constexpr double dodge_back = 0.2;
constexpr float dodge_height = 0.3f;

// What one emit works with; nothing of it outlives the call but the commands.
class damage_staging_t {
 public:
  // `pile_end_` starts from `reaction_`, so `reaction_` must stay declared before it: members are
  // initialised in declaration order, whatever order this list has.
  damage_staging_t(const damage_t& part, Interface::interface_t& iface, action_t& action, const double moment,
                   const timing_t& timing)
      : part_(part),
        iface_(iface),
        action_(action),
        moment_(moment),
        timing_(timing),
        reaction_(reaction_seconds(timing, moment)),
        pile_end_(reaction_) {}

  void display(const Interface::node_handle_t& head, unit_t& view, pre_subject_t& subject, const bool felled,
               const bool flinch, const double delay) {
    display_unit(head, view, subject, felled, flinch, delay);
  }
  // A pile entry serves as both view and subject and always flinches. Its delay is 0.0, which is a
  // number and not NaN, so its motion is held by a timed token from `holds_` and not by
  // `part_token_`.
  void display(const Interface::node_handle_t& head, pileup_t& entry, const bool felled) {
    display_unit(head, entry, entry, felled, true, 0.0);
  }

  // Does nothing for a figure that is not stopped. The first stopped one creates the token and
  // later ones share it, so `close` needs a single release for all of them. With moment 3 at 1.0
  // and the part at 0.5, the wait is 0.25 s; a negative result becomes 0.
  void show(const Interface::node_handle_t& head, const pre_unit_t& view) {
    if (!view.stopped && !view.stopped_copy) return;
    if (!show_token_) show_token_ = std::make_shared<int>(0);
    head->push(iface_.wait_time(std::max(0.0, timing_.moment3 - moment_ - stopped_shown_ahead)))
        ->push(Interface::make_show_actor_callback(*iface_.impl, view.unit, show_token_, Interface::fade_speed_t(true),
                                                   Interface::fade_speed_t(false), 0));
  }

  void raise_pile_end(const double seconds) { pile_end_ = std::max(pile_end_, seconds); }
  double reaction() const { return reaction_; }

  // Must run once, after the last `display` or `show`: it moves the tokens out, and it needs the
  // final `pile_end_` and the complete `holds_`.
  void close(const Interface::node_handle_t& head) {
    if (show_token_) {
      // The release comes no later than 0.075 s before the reaction ends, so a reaction of 0.5 s
      // caps it at 0.425 s.
      const double until = std::max(
          0.0, std::min(std::max(timing_.moment6 - 0.25, timing_.moment5), reaction_ - 0.075));
      head->push(iface_.wait_time(until))->push(Interface::release_at(*iface_.impl, std::move(show_token_)));
    }
    head->push(iface_.wait_time(pile_end_))->push(Interface::release_at(*iface_.impl, std::move(part_token_)));
    for (auto& [seconds, token] : holds_)
      head->push(iface_.wait_time(seconds))->push(Interface::release_at(*iface_.impl, std::move(token)));
    holds_.clear();
  }

 private:
  bool has(const std::int32_t bit) const { return (part_.mode & bit) != 0; }

  // Pushes the turn first, then the damage motion, the felled pose and the showing of a stopped
  // figure. A `turn_to` of -1 leaves the facing alone. A felled unit plays the motion even when
  // `flinch` is false.
  void display_unit(const Interface::node_handle_t& head, const pre_unit_t& view, pre_subject_t& subject,
                    const bool felled, const bool flinch, const double delay) {
    if (has(damage_bit_turn) && subject.turn_to != -1)
      head->push(iface_.set_facing(view.unit, subject.turn_to, false, false));
    if (has(damage_bit_motion) && (flinch || felled)) {
      const std::int32_t code = damage_motion_code(part_.extra);
      // When the user is among those hit, its motion gets a fixed length instead of a token, and
      // the puppet event callback follows once that time has passed.
      if (view.unit == action_.user.unit) {
        const double seconds = std::isnan(delay) ? reaction_ : std::max(timing_.moment7 + delay, reaction_);
        head->push(iface_.play_motion_code(view.unit, code, seconds, nullptr))
            ->push(iface_.wait_time(seconds))
            ->push(Interface::make_puppet_event_callback(*iface_.impl, view.unit));
      } else {
        // `shown` is still false the first time a subject comes here, so the last argument is true
        // then and false on later calls; the flag must be set after this push, not before.
        head->push(iface_.animate_and_watch(view.unit, code, hold_token(delay), nullptr, !subject.shown));
      }
    }
    subject.shown = true;
    // The pose has its own token, handed to `keep_alive` and kept out of `holds_`, so `close` does
    // not release it with the damage motions.
    if (felled && !has(damage_bit_no_pose)) {
      auto pose = std::make_shared<int>(0);
      head->push(iface_.animate_and_watch(view.unit, felled_pose_code, pose, nullptr, false))
          ->push(iface_.keep_alive(view.unit, pose));
    }
    show(head, view);
  }

  // The token that holds a damage motion: the part's own without delay, else one per hold time.
  std::shared_ptr<const void> hold_token(const double delay) {
    // NaN stands for no delay. It has to be sorted out before the map lookup, because NaN has no
    // order and would break the map's keys. Subjects whose hold times come out equal share one
    // token and so one release.
    if (std::isnan(delay)) return part_token_;
    std::shared_ptr<int>& token = holds_[std::max(timing_.moment7 + delay, reaction_)];
    if (!token) token = std::make_shared<int>(0);
    return token;
  }

  const damage_t& part_;
  Interface::interface_t& iface_;
  action_t& action_;
  const double moment_;
  const timing_t& timing_;
  const double reaction_;
  double pile_end_;
  std::shared_ptr<int> part_token_ = std::make_shared<int>(0);
  std::shared_ptr<int> show_token_;
  std::map<double, std::shared_ptr<int>> holds_;
};

// A null record counts as not felled, so callers can pass an empty pile pointer.
bool record_felled(const pile_record_t* record) { return record != nullptr && record->doa == doa_felled; }

// A bound on the pile entries one subject reacts through (a chain that loops ends there).
constexpr std::size_t most_reacting_entries = 1024;

}  // namespace

std::int32_t damage_motion_code(const std::int32_t extra) {
  // Added in 64 bits so that a very large `extra` cannot overflow before the clamp: 5 gives 16, -3
  // gives 11 and 200 gives 111.
  const std::int64_t code = 11 + static_cast<std::int64_t>(extra);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(code, 11, 111));
}

double reaction_seconds(const timing_t& timing, const double moment) {
  // With moment 5 at 1.2 and the part at 1.0 the difference of 0.2 is raised to 0.5.
  const double seconds = timing.moment5 - moment;
  return seconds > least_reaction ? seconds : least_reaction;
}

double dodge_hold_seconds(const timing_t& timing, const double delay) {
  // Without a delay, moments 3 and 5 at 1.0 and 1.5 give 0.5, raised to 0.625. With moment 7 at
  // 2.0 and a delay of 0.5 the hold is 1.5.
  const double until = std::isnan(delay) ? timing.moment5 : timing.moment7 + delay;
  const double hold = until - timing.moment3;
  return hold > least_dodge_hold ? hold : least_dodge_hold;
}

void damage_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, const double moment,
                    timing_t& timing, const motion_t& /*motion*/, bool /*companion*/) const {
  // Mode 0 looks at all subjects, other modes at the effective and missed lists. Returning before
  // the staging exists means no release commands are pushed for nothing.
  if (mode == 0 ? action.subjects.empty() : action.effective.empty() && action.missed.empty()) return;
  const Interface::node_handle_t& head = heads.show_head;
  damage_staging_t staging(*this, iface, action, moment, timing);
  if (mode != 0) {
    for (subject_t* const subject : action.effective) {
      if (subject->chain) {
        // Felled units are collected over the whole chain before anything is displayed, because
        // the record that fells a unit may sit on a different entry than the unit's own.
        std::set<gameid::UNIT_ID> felled;
        if (subject->doa == doa_felled) felled.insert(subject->unit);
        if (record_felled(subject->pile.get())) felled.insert(subject->pile->unit);
        std::size_t count = 0;
        for (pileup_t* entry = subject->chain.get(); entry != nullptr && count < most_reacting_entries;
             entry = entry->chain.get(), ++count) {
          if (record_felled(entry->pile.get())) felled.insert(entry->pile->unit);
          if (record_felled(entry->pile_more.get())) felled.insert(entry->pile_more->unit);
        }
        staging.display(head, *subject, *subject, felled.contains(subject->unit), true, subject->delay);
        count = 0;
        for (pileup_t* entry = subject->chain.get(); entry != nullptr && count < most_reacting_entries;
             entry = entry->chain.get(), ++count) {
          // Keeps `part_token_` held until the last entry has had a full reaction: with a reaction
          // of 0.8 and an entry at 0.4 it is released at 1.2. The entry itself starts 1/15 s after
          // its time, at about 0.467.
          staging.raise_pile_end(staging.reaction() + entry->time);
          staging.display(head->push(iface.wait_time(entry->time + pile_display_lag)), *entry,
                          felled.contains(entry->unit));
        }
        continue;
      }
      const bool felled = subject->doa == doa_felled || record_felled(subject->pile.get());
      // A subject without a chain may skip the flinch through `no_damage_motion`, but a pile
      // record overrides that.
      staging.display(head, *subject, *subject, felled, !subject->no_damage_motion || subject->pile != nullptr,
                      subject->delay);
    }
    for (subject_t* const subject : action.missed) {
      if ((mode & damage_bit_turn) != 0 && subject->turn_to != -1)
        head->push(iface.set_facing(subject->unit, subject->turn_to, false, false));
      if ((mode & damage_bit_motion) == 0) continue;
      const double hold = dodge_hold_seconds(timing, subject->delay);
      head->push(iface.play_animation_switched(subject->unit, string_t("FIRE"), 3, true, 0.0, nullptr));
      // The direction opposite to the turn, among eight: 2 gives 6 and 5 gives 1. The unsigned
      // cast makes negative values large, so -1 fails the range test and stays -1.
      const std::int32_t away =
          static_cast<std::uint32_t>(subject->turn_to) <= 7u ? (subject->turn_to + 4) % 8 : -1;
      head->push(Interface::make_step_plain(*iface.impl, subject->unit,
                                            {subject->area_after.left, subject->area_after.top}, away,
                                            std::numeric_limits<float>::quiet_NaN(), dodge_out, dodge_back, 0.0f,
                                            dodge_height, nullptr, hold));
    }
  } else {
    // Mode 0 plays no motion and turns nobody; it just brings stopped figures into view, and
    // `close` still has to release their token.
    for (const subject_t& subject : action.subjects) staging.show(head, subject);
  }
  staging.close(head);
}

}  // namespace tovrane::battle::act
