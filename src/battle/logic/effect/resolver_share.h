// What the effect assembly and the after-compute pass ask of the action resolver's own share
// (the presence check of passive 160 and the death tests); the resolver fills it.
#pragma once

#include "battle/logic/status_snapshot.h"

namespace tovrane::battle::act {
class action_t;
class subject_t;
}  // namespace tovrane::battle::act

namespace tovrane::battle::logic {

class resolver_share_t {
 public:
  virtual ~resolver_share_t() = default;
  // The presence check of passive 160 on a snapshot.
  virtual void check_presence(status_snapshot_t& snapshot) = 0;
  // The death test of a target's subject: the user as killer, `given` when the request has a
  // floor-object source, the target's responsible unit.
  virtual void test_death(act::action_t& act, act::subject_t& subject, status_snapshot_t& target,
                          status_snapshot_t& user, bool given) = 0;
  // The chained death test of the subject's chained units (its first one, then both units of
  // each link of its chain).
  virtual void test_chained_deaths(act::action_t& act, act::subject_t& subject, status_snapshot_t& user,
                                   bool given) = 0;
};

}  // namespace tovrane::battle::logic
