// The controller records a battle unit carries, as far as the units themselves need them: the
// plain record of three values, and the player and computer controllers (completed with the
// battle logic).
#pragma once

#include <array>
#include <cstdint>

namespace tovrane::battle::logic {

// The plain controller record of a unit: three 32-bit values; the third is the controller flag.
struct log_t {
  std::array<std::int32_t, 3> values{};
};

// The player controller.
class pc_t {
 public:
  virtual ~pc_t() = default;
};

// The computer controller.
class ai_t {
 public:
  virtual ~ai_t() = default;
};

}  // namespace tovrane::battle::logic
