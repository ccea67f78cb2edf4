// The camp panel base: the root in the owner's draw list and the kept objects.
#include "camp/panels/base_viewer.h"

#include "camp/system/system.h"

namespace tovrane::camp {

base_viewer_t::base_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner,
                             const draw::priority_id priority)
    : owner_(&owner) {
  weak_this_ = self;
  root_ = std::make_shared<panel_root_t>(priority);
  kept_.push_back(root_);
  owner.draw_list().add(root_);
}

base_viewer_t::~base_viewer_t() {
  kept_.clear();
  root_.reset();
  weak_this_.reset();
}

}  // namespace tovrane::camp
