// Waits: sustained commands that hold a chain for a time, until watched objects are gone, or
// until the battle main has taken every queued entry. None finishes when it starts; the
// earliest finish is its first advance.
#pragma once

#include <memory>
#include <vector>

#include "battle/presentation/chains/command.h"
#include "core/node/advancer.h"

namespace tovrane::Interface {

// Counts its seconds down in live steps (gate true) or running steps (gate false); a wait of
// no time, of less or of NaN seconds ends in its first such step.
class wait_time_t : public sustained_command_t, public advancer::node_t {
 public:
  wait_time_t(implement_t& owner, const double seconds, const bool gate)
      : sustained_command_t(owner), advancer::node_t(0), remaining(seconds), gate(gate) {}
  void advance(const advancer::state_t& state) override;

  double remaining;
  bool gate;
};

// Finishes in the first live step in which the watched object is gone.
class wait_watch_t : public sustained_command_t, public advancer::node_t {
 public:
  wait_watch_t(implement_t& owner, std::weak_ptr<const void> watched)
      : sustained_command_t(owner), advancer::node_t(0), watched(std::move(watched)) {}
  void advance(const advancer::state_t& state) override;

  std::weak_ptr<const void> watched;
};

// Finishes in the first live step in which every watched object is gone (expired entries are
// dropped from the back up to a live one).
class waits_watch_t : public sustained_command_t, public advancer::node_t {
 public:
  waits_watch_t(implement_t& owner, std::vector<std::weak_ptr<const void>> watched)
      : sustained_command_t(owner), advancer::node_t(0), watched(std::move(watched)) {}
  void advance(const advancer::state_t& state) override;

  std::vector<std::weak_ptr<const void>> watched;
};

// Finishes in the first running step in which the battle queue holds no entry.
class wait_adv_t : public sustained_command_t, public advancer::node_t {
 public:
  explicit wait_adv_t(implement_t& owner) : sustained_command_t(owner), advancer::node_t(0) {}
  void advance(const advancer::state_t& state) override;
};

}  // namespace tovrane::Interface
