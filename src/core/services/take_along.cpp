// The take-along implement.
#include "core/services/take_along.h"

#include "core/node/pre_shared.h"
#include "core/scene/core.h"

namespace tovrane::core {
namespace TAKE_ALONG_HOLDER {

// Runs a take-along holder as a node of a scene: each advance purges it, whether or not the scene
// is running, and ends the node once the holder is empty.
void implement_t::advance(const advancer::state_t& /*state*/) {
  holder_->purge();
  if (holder_->empty()) suicide();
}

}  // namespace TAKE_ALONG_HOLDER

// The holder must not be null, and one passed in empty ends at its first advance.
std::shared_ptr<TAKE_ALONG_HOLDER::implement_i> take_along(core_t& core,
                                                           std::shared_ptr<TAKE_ALONG_HOLDER::holder_i> holder) {
  const auto implement = pre_shared::make<TAKE_ALONG_HOLDER::implement_t>(std::move(holder));
  core.advance_list().add(implement);
  suicider::adopt(core.holder_list(), implement);
  return implement;
}

}  // namespace tovrane::core
