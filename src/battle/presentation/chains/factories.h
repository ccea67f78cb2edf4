// The presentation's small factories: a keep-alive holder for a time, an empty join node and
// the shared unit set an actor-set predicate reads.
#pragma once

#include <memory>
#include <set>

#include "battle/gameid.h"
#include "core/driver/driver_node.h"
#include "core/node/pre_shared.h"
#include "core/services/general_holders.h"

namespace tovrane::Interface {

// Keeps `object` alive for `seconds` of running steps of the core.
inline std::shared_ptr<general::unsell_t> make_unsell(core::core_t& core, const double seconds,
                                                      std::shared_ptr<void> object) {
  return pre_shared::make<general::unsell_t>(core, seconds, std::move(object));
}

inline std::shared_ptr<driver::dummy_t> make_dummy() { return std::make_shared<driver::dummy_t>(); }

inline std::shared_ptr<const std::set<gameid::UNIT_ID>> make_unit_set(std::set<gameid::UNIT_ID>&& units) {
  return std::make_shared<const std::set<gameid::UNIT_ID>>(std::move(units));
}

}  // namespace tovrane::Interface
