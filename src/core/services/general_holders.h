// Holders that keep a shared object alive inside a scene for a span and then let go of it by
// themselves: for a time (`unsell_t`) or while another object lives (`watcher_1_t`). Each is an
// advance node owned by its scene's holder list, so it also ends with the scene. Made through
// `pre_shared::make`.
#pragma once

#include <memory>
#include <vector>

#include "core/node/advancer.h"
#include "core/node/suicider.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::general {
namespace detail {

// An advance node owned by the scene's holder list. The most derived constructor calls `join`
// as its last step, so a constructor that throws leaves nothing listed in the core.
class base_holder_t : public advancer::node_t, public suicider::node_t {
 public:
  base_holder_t() : advancer::node_t(0) {}

 protected:
  // Joins the scene's advance list and its holder list, which owns the holder from then on.
  static void join(core::core_t& core, const std::shared_ptr<base_holder_t>& self);
};

class holder_t : public base_holder_t {
 public:
  explicit holder_t(std::shared_ptr<void> object);

 protected:
  // Drops the held objects, then leaves the holder list (which may end this holder).
  void let_go();

  std::vector<std::shared_ptr<void>> objects_;
};

}  // namespace detail

// Holds its object for a number of seconds of running steps.
class unsell_t : public detail::holder_t {
 public:
  unsell_t(const std::weak_ptr<unsell_t>& self, core::core_t& core, double seconds, std::shared_ptr<void> object);
  void advance(const advancer::state_t& state) override;

  double remaining;
};

// Holds its object while the watched object lives (noticed in running steps).
class watcher_1_t : public detail::holder_t {
 public:
  watcher_1_t(const std::weak_ptr<watcher_1_t>& self, core::core_t& core, std::weak_ptr<const void> watched,
              std::shared_ptr<void> object);
  void advance(const advancer::state_t& state) override;

  std::weak_ptr<const void> watched;
};

}  // namespace tovrane::general
