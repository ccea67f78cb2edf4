// The handles through which the battle's turn builds presentation chains: a place on a command
// chain where the next command goes, and a command made for a chain. Both are the
// presentation's objects, opaque to everything below it.
#pragma once

#include <memory>

namespace tovrane::battle {

using chain_t = std::shared_ptr<void const>;
using command_t = std::shared_ptr<void const>;

}  // namespace tovrane::battle
