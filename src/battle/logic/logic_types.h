// The controller records a battle unit carries, as far as the units themselves need them: the
// plain record of three values, and the player and computer controllers (completed with the
// battle logic); and the order lists and turn context the units hand on without reading them.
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
  bool hidden = false;  // the unit's figure is hidden: the hide orders set it, the show orders clear it
};

// The act orders and suborders a turn appends to, and the turn's context: the battle logic's.
class order_list_t;
class suborder_list_t;
class turn_context_t;

}  // namespace tovrane::battle::logic
