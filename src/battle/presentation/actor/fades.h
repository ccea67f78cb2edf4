// The nodes of an actor's fade (`actor_t::fade`): each moves one opacity factor of the figure at
// `rate` per second of running frames and ends itself once the factor is at its end. Owned by
// the core's holder list. Main thread only.
#pragma once

#include <memory>

#include "core/node/advancer.h"
#include "core/node/suicider.h"

namespace tovrane::Interface {

// Raises the factor to 1, then lets it go: a finished fade-in leaves no factor behind.
class fadein_t : public suicider::node_t, public suicider::has_on_suicide, public advancer::node_t {
 public:
  explicit fadein_t(std::shared_ptr<double> factor) : advancer::node_t(0), factor(std::move(factor)) {}
  void advance(const advancer::state_t& state) override;
  void on_suicide(bool owner_gone) override;

  std::shared_ptr<double> factor;
  double rate = 2.0;
};

// Lowers the factor to 0, then lets its own reference go; the actor keeps the factor, so the
// figure stays hidden until it fades in.
class fadeout_t : public suicider::node_t, public suicider::has_on_suicide, public advancer::node_t {
 public:
  explicit fadeout_t(std::shared_ptr<double> factor) : advancer::node_t(0), factor(std::move(factor)) {}
  void advance(const advancer::state_t& state) override;
  void on_suicide(bool owner_gone) override;

  std::shared_ptr<double> factor;
  double rate = 2.0;
};

}  // namespace tovrane::Interface
