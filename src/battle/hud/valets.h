// The ally column's one-shot relocation: requests made within one frame share one relocater,
// which lays the column out once when it is removed, by its first advance or by the end of the
// chain it drives in. Main thread only.
#pragma once

#include <memory>

#include "core/driver/driver_node.h"
#include "core/node/advancer.h"
#include "core/node/suicider.h"

namespace tovrane::Interface {

class cockpit_t;

class valet_relocater_t : public advancer::node_t,
                          public suicider::node_t,
                          public suicider::has_on_suicide,
                          public driver::has_on_drive_t {
 public:
  valet_relocater_t(std::weak_ptr<cockpit_t> cockpit, bool immediate)
      : cockpit(std::move(cockpit)), immediate(immediate) {}

  // Both remove the relocater (and so lay the column out).
  void advance(const advancer::state_t& state) override;
  void on_drive() override;
  // Removed while pending, and not because its owner went: the column is laid out, with the
  // immediate flag.
  void on_suicide(bool owner_gone) override;

  std::weak_ptr<cockpit_t> cockpit;
  bool pending = true;
  bool immediate;
};

}  // namespace tovrane::Interface
