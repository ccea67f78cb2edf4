/*
 * Keeps one shared, replaceable function, created empty on first use.
 */
#include "battle/system/effect_range_hook.h"

namespace tovrane::battle {

effect_range_cells_t& effect_range_cells_hook() {
  static effect_range_cells_t hook;
  return hook;
}

}  // namespace tovrane::battle
