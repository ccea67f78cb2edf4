// The enemies carried over to the next floor: per enemy (by unit id) the HP it keeps, the items
// it carries and the money it holds. Made on first use; the game-data reset destroys it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "data/item/record/item_record.h"

namespace tovrane::data {

struct carried_enemy_t {
  double hp = 0.0;
  std::vector<item_t> items;
  bool has_money = false;
  std::int32_t money = 0;
};
using carried_enemies_t = std::map<std::int32_t, carried_enemy_t>;

// The table, made empty when there is none.
carried_enemies_t& carried_enemies();
carried_enemies_t* find_carried_enemies();
void discard_carried_enemies();

}  // namespace tovrane::data
