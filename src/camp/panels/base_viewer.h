// The base of the camp's panels (the description balloon, the status panel, the amount panels,
// the shortcut panel): a root drawing node registered weakly in the camp core's draw list, the
// objects the panel keeps alive, and the weak self reference that pre-shared construction sets
// before the constructor runs. A panel whose last reference goes takes its root with it, and
// the draw list drops the expired root on its next walk: nothing is unregistered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/node/bone.h"
#include "core/node/pre_shared.h"

namespace tovrane::camp {

class system_t;

// The panel's root: places the panel through its matrix and hides it through its alpha.
class panel_root_t final : public draw::has_children_t {
 public:
  using has_children_t::has_children_t;
};

class base_viewer_t : public pre_shared::enable_pre_shared_from_this<base_viewer_t> {
 public:
  base_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner, draw::priority_id priority);
  ~base_viewer_t() override;
  base_viewer_t(const base_viewer_t&) = delete;
  base_viewer_t& operator=(const base_viewer_t&) = delete;

  const std::shared_ptr<panel_root_t>& root() const { return root_; }
  system_t& owner() const { return *owner_; }

 protected:
  std::shared_ptr<panel_root_t> root_;
  // The root first, then what derived panels make and must keep alive.
  std::vector<std::shared_ptr<void>> kept_;
  system_t* owner_;  // borrowed: the camp system outlives its panels
};

}  // namespace tovrane::camp
