// Laying traps for the trap effects: scattered over free room cells (`place_traps_around`), on a
// gathered list of cells (`lay_traps_on_cells`), and the cell list's growth. Each call makes a
// completion token that every new trap gets and that a moment-4 discard suborder keeps alive, and
// logs the effect's text with the acting unit's name. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"

namespace tovrane::info {
struct unitinf_t;
}

namespace tovrane::battle::act {
class action_t;
}

namespace tovrane::battle::unit {
class lower_t;
class unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// How a trap is laid: hidden (when its kind allows) or visible.
inline constexpr std::int32_t trap_state_hidden = 1;
inline constexpr std::int32_t trap_state_visible = -1;

// The battle system's creation of a floor object, as the trap effects call it: a trap of the kind
// on the cell, hidden or visible (`trap_state_*`), whose presentation keeps a weak reference to
// the token. Null when nothing was made.
class trap_factory_t {
 public:
  virtual ~trap_factory_t() = default;
  virtual std::shared_ptr<unit::lower_t> create_trap(const info::unitinf_t& kind, horizontal_t<int> cell,
                                                     std::int32_t value, std::int32_t hidden_state,
                                                     const std::shared_ptr<int>& token, std::int32_t mode) = 0;
};

// The scattering's inputs, prepared by the effect: the number of room cells of the floor, the
// shuffled candidate cell indices (x + y * width), the grid size, the trap kind, the two ratios and
// the acting unit.
struct trap_scatter_t {
  std::uint32_t room_cells = 0;
  std::vector<std::int32_t> candidates;  // taken from the back
  std::int32_t width = 0;
  std::int32_t height = 0;
  const info::unitinf_t* kind = nullptr;
  float hidden_ratio = 0.0f;   // of the room cells, laid hidden
  float visible_ratio = 0.0f;  // then laid visible
  const unit::unit_t* actor = nullptr;
};

// The nearest whole number of `count` x `ratio` in single precision, ties to even; 0 for NaN or a
// negative product, saturated above.
std::uint32_t trap_share(std::uint32_t count, float ratio);

// Lays up to trap_share(room cells, hidden ratio) hidden traps, then up to trap_share(room cells,
// visible ratio) visible ones, each on the last remaining candidate. A candidate off the grid, or
// a creation that fails, still uses up its repetition. Then the token's suborder, and the text
// (`text_id` not 0) as a moment-5 log line.
void place_traps_around(trap_factory_t& factory, act::action_t& action, trap_scatter_t& inputs, std::int32_t text_id);

// One trap per cell in list order, visible inside `room` (right and bottom exclusive), hidden
// elsewhere; then the token's suborder and the text as above.
void lay_traps_on_cells(trap_factory_t& factory, act::action_t& action, const std::vector<horizontal_t<int>>& cells,
                        const info::unitinf_t& kind, const h_rect_t<int>& room, const unit::unit_t& actor,
                        std::int32_t text_id);

// Resizes the list to `n` cells, new ones (0, 0).
void grow_cell_list(std::vector<horizontal_t<int>>& list, std::size_t n);

}  // namespace tovrane::battle::logic
