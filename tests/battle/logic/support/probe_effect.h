// An effect that only counts its applications and runs the test's hook, and the effect maker
// that gives it for chosen skill ids: tests of the resolver's callers see an action take place
// without the effect classes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/effect/action_base.h"
#include "battle/logic/effect/effect_factory.h"

namespace logic_test {

class ProbeEffect : public tovrane::battle::logic::action_t {
 public:
  ProbeEffect(tovrane::battle::act::action_t& act, tovrane::battle::logic::status_snapshot_t& user,
              tovrane::battle::logic::shared_set_t& shared, tovrane::battle::logic::action_context_t& request,
              const tovrane::info::skillinf_t& row, int& applied, const std::function<void()>& on_apply)
      : action_t(act, user, shared, request, row, nullptr), applied_(applied), on_apply_(on_apply) {}
  bool apply(tovrane::battle::act::subject_t&, tovrane::battle::logic::status_snapshot_t&,
             const tovrane::battle::logic::snapshot_list_t&) override {
    ++applied_;
    if (on_apply_) on_apply_();
    return true;
  }

 private:
  int& applied_;
  const std::function<void()>& on_apply_;
};

// The probe for the skills of `ids`; `applied` and `on_apply` must outlive the maker.
inline tovrane::battle::logic::test::effect_maker_t ProbeMaker(std::vector<std::int32_t> ids, int& applied,
                                                              const std::function<void()>& on_apply) {
  return [ids = std::move(ids), &applied, &on_apply](
             tovrane::battle::act::action_t& act, tovrane::battle::logic::status_snapshot_t& user,
             tovrane::battle::logic::shared_set_t& shared, tovrane::battle::logic::action_context_t& request,
             const tovrane::info::skillinf_t& row,
             const tovrane::info::skillinf_t*) -> std::unique_ptr<tovrane::battle::logic::action_t> {
    if (std::find(ids.begin(), ids.end(), row.id()) == ids.end()) return nullptr;
    return std::make_unique<ProbeEffect>(act, user, shared, request, row, applied, on_apply);
  };
}

}  // namespace logic_test
