// The party chain: the player and the allies of the ally registry that stand in one unbroken
// line of neighbouring cells with a given member.
#pragma once

#include "battle/unit/unit.h"

namespace tovrane::battle::unit {

// The live party members (the player first, then the allies in registry order, each with at
// least 1 HP), cut at the first gap of more than one cell on either side of `asker`; the empty
// chain with index -1 when `asker` is not among them.
unit_chain_t party_chain(const unit_t& asker);

}  // namespace tovrane::battle::unit
