// The table of the enemies carried over to the next floor.
#include "data/state/tables/carried_enemies.h"

#include <memory>

namespace tovrane::data {
namespace {

std::unique_ptr<carried_enemies_t>& CarriedEnemiesHolder() {
  static std::unique_ptr<carried_enemies_t> holder;
  return holder;
}

}  // namespace

carried_enemies_t& carried_enemies() {
  std::unique_ptr<carried_enemies_t>& holder = CarriedEnemiesHolder();
  if (!holder) holder = std::make_unique<carried_enemies_t>();
  return *holder;
}

carried_enemies_t* find_carried_enemies() { return CarriedEnemiesHolder().get(); }

void discard_carried_enemies() { CarriedEnemiesHolder().reset(); }

}  // namespace tovrane::data
