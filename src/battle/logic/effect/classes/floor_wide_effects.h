// Floor-wide effects, each acting once per action before the targets: loss (type 56), alert (31)
// and silence (81) with their ends (52, 82), darkness (72) and time stop (76); and the traits that
// bind the common alert code to the alert or the silence state (one shared instance each).
// Shells until their effects land: a global step does nothing and answers false.
#pragma once

#include <cstdint>

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

// What tells the alert from the silence: their effect types and battle-text messages.
class alert_like_traits_t {
 public:
  virtual ~alert_like_traits_t();
  virtual std::int32_t start_type() const = 0;
  virtual std::int32_t end_type() const = 0;
  virtual std::int32_t start_message() const = 0;
  virtual std::int32_t renew_message() const = 0;  // a running state renewed
  virtual std::int32_t end_message() const = 0;
};

class alert_traits_t final : public alert_like_traits_t {
 public:
  std::int32_t start_type() const override { return 31; }
  std::int32_t end_type() const override { return 52; }
  std::int32_t start_message() const override { return 148; }
  std::int32_t renew_message() const override { return 147; }
  std::int32_t end_message() const override { return 149; }
};

class anacoustic_traits_t final : public alert_like_traits_t {
 public:
  std::int32_t start_type() const override { return 81; }
  std::int32_t end_type() const override { return 82; }
  std::int32_t start_message() const override { return 262; }
  std::int32_t renew_message() const override { return 261; }
  std::int32_t end_message() const override { return 263; }
};

// The shared instances.
const alert_traits_t& alert_traits();
const anacoustic_traits_t& anacoustic_traits();

class global_bad_t : public action_t {
 public:
  using action_t::action_t;
};

class loss_t : public global_bad_t, public has_global_before_compute_t {
 public:
  using global_bad_t::global_bad_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class alert_like_t : public global_bad_t {
 public:
  alert_like_t(const alert_like_traits_t& traits, act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
               action_context_t& context, const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : global_bad_t(act, user, shared, context, record, lead_record), traits(&traits) {}

  const alert_like_traits_t* traits;
};

class alert_t : public alert_like_t, public has_global_before_compute_t {
 public:
  alert_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
          const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : alert_like_t(alert_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class anacoustic_t : public alert_like_t, public has_global_before_compute_t {
 public:
  anacoustic_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
               const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : alert_like_t(anacoustic_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class dealert_like_t : public action_t {
 public:
  dealert_like_t(const alert_like_traits_t& traits, act::action_t& act, status_snapshot_t& user,
                 shared_set_t& shared, action_context_t& context, const info::skillinf_t& record,
                 const info::skillinf_t* lead_record)
      : action_t(act, user, shared, context, record, lead_record), traits(&traits) {}

  const alert_like_traits_t* traits;
};

class dealert_t : public dealert_like_t, public has_global_before_compute_t {
 public:
  dealert_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
            const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : dealert_like_t(alert_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class deanacoustic_t : public dealert_like_t, public has_global_before_compute_t {
 public:
  deanacoustic_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
                 const info::skillinf_t& record, const info::skillinf_t* lead_record)
      : dealert_like_t(anacoustic_traits(), act, user, shared, context, record, lead_record) {}
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class darkness_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class time_stop_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

}  // namespace tovrane::battle::logic
