// Two lifetime tokens kept alive together as one.
#pragma once

#include <memory>
#include <utility>

#include "data/bridge/io_records.h"

namespace tovrane::camp {

using token_pair_t = std::pair<token_t, token_t>;

// One token that keeps both alive.
inline token_t make_shared_pair(token_t first, token_t second) {
  return std::make_shared<const token_pair_t>(std::move(first), std::move(second));
}

}  // namespace tovrane::camp
