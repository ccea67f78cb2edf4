// Floor-wide effects, each acting once per action before the targets: loss (type 56), alert (31)
// and silence (81) with their ends (52, 82), darkness (72) and time stop (76); and the traits that
// bind the common alert code to the alert or the silence state (one shared instance each).
// Each records its state in the battle system's floor-wide effect record (`battle_flags_t`),
// switches the matching screen state with a sub-order and logs a line; a new effect never
// shortens a running state (turns take the larger).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/effect/action_base.h"
#include "battle/system/battle_flags.h"

namespace tovrane::battle::act {
class order_t;
}

namespace tovrane::battle::logic {

using floor_wide_orders_t = std::vector<std::shared_ptr<act::order_t>>;

// What tells the alert from the silence: their effect types and battle-text messages.
class alert_like_traits_t {
 public:
  virtual ~alert_like_traits_t();
  virtual std::int32_t start_type() const = 0;
  virtual std::int32_t end_type() const = 0;
  virtual std::int32_t start_message() const = 0;
  virtual std::int32_t renew_message() const = 0;  // a running state renewed
  virtual std::int32_t end_message() const = 0;
  // The state's slot in the floor-wide record.
  virtual std::unique_ptr<alert_state_t>& state(battle_flags_t& flags) const = 0;
  // Appends the screen sub-order that switches the state on or off.
  virtual void push_screen_suborder(act::action_t& action, bool on) const = 0;
};

class alert_traits_t final : public alert_like_traits_t {
 public:
  std::int32_t start_type() const override { return 31; }
  std::int32_t end_type() const override { return 52; }
  std::int32_t start_message() const override { return 148; }
  std::int32_t renew_message() const override { return 147; }
  std::int32_t end_message() const override { return 149; }
  std::unique_ptr<alert_state_t>& state(battle_flags_t& flags) const override { return flags.alert; }
  void push_screen_suborder(act::action_t& action, bool on) const override;
};

class anacoustic_traits_t final : public alert_like_traits_t {
 public:
  std::int32_t start_type() const override { return 81; }
  std::int32_t end_type() const override { return 82; }
  std::int32_t start_message() const override { return 262; }
  std::int32_t renew_message() const override { return 261; }
  std::int32_t end_message() const override { return 263; }
  std::unique_ptr<alert_state_t>& state(battle_flags_t& flags) const override { return flags.silence; }
  void push_screen_suborder(act::action_t& action, bool on) const override;
};

// The shared instances.
const alert_traits_t& alert_traits();
const anacoustic_traits_t& anacoustic_traits();

class global_bad_t : public action_t {
 public:
  using action_t::action_t;
};

// Effect type 56: the loss state for record 0x20 turns.
class loss_t : public global_bad_t, public has_global_before_compute_t {
 public:
  using global_bad_t::global_bad_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

class alert_like_t : public global_bad_t {
 public:
  alert_like_t(const alert_like_traits_t& traits, act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
               action_context_t& context, const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : global_bad_t(act, user, shared, context, record, lead_record), traits(&traits) {}

  // Starts or renews the state: turns 0x20, count bonus 0x24, line 0x28 (0x80000000: the traits'
  // message), interval bonus 0x34.
  bool start_state();

  const alert_like_traits_t* traits;
};

class alert_t : public alert_like_t, public has_global_before_compute_t {
 public:
  alert_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
          const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : alert_like_t(alert_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t& targets) override;
};

class anacoustic_t : public alert_like_t, public has_global_before_compute_t {
 public:
  anacoustic_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
               const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : alert_like_t(anacoustic_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t& targets) override;

  // Where the refresh of every unit's marks goes after the silence started: the use's order
  // list, set by the resolver (null: the units are refreshed without orders).
  floor_wide_orders_t* marks_orders = nullptr;
};

class dealert_like_t : public action_t {
 public:
  dealert_like_t(const alert_like_traits_t& traits, act::action_t& act, status_snapshot_t& user,
                 shared_set_t& shared, action_context_t& context, const info::skillinf_t& record,
                 const info::skillinf_t* lead_record)
      : action_t(act, user, shared, context, record, lead_record), traits(&traits) {}

  // Ends a running state (true); false when it is off.
  bool end_state();

  const alert_like_traits_t* traits;
};

class dealert_t : public dealert_like_t, public has_global_before_compute_t {
 public:
  dealert_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
            const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : dealert_like_t(alert_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t& targets) override;
};

class deanacoustic_t : public dealert_like_t, public has_global_before_compute_t {
 public:
  deanacoustic_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
                 const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : dealert_like_t(anacoustic_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t& targets) override;

  // As `anacoustic_t::marks_orders`, after the silence ended.
  floor_wide_orders_t* marks_orders = nullptr;
};

// Effect type 72: the user's side darkens the floor to level 0x34 (float).
class darkness_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Effect type 76: time stands still for record 0x20 player turns.
class time_stop_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

}  // namespace tovrane::battle::logic
