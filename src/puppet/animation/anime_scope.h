// What the events of the playing animation show: one show handle per accessory slot and the
// trail the animation draws. The record goes with the player, and with it the handles, so what
// an animation showed ends with that animation.
#pragma once

#include <memory>
#include <vector>

#include "puppet/implement/implement.h"

namespace tovrane::puppet {

struct anime_scope_t {
  // Indexed by accessory slot; made by the first show event.
  std::unique_ptr<std::vector<std::shared_ptr<void>>> show_handles;
  std::weak_ptr<implement_t::locus_t> trail;
};

}  // namespace tovrane::puppet
