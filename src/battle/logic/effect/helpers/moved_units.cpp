// The process-wide list of moved units.
#include "battle/logic/effect/helpers/moved_units.h"

#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

moved_unit_list_t& moved_unit_list() {
  static moved_unit_list_t list;
  return list;
}

void queue_moved_unit(unit::unit_t& unit) {
  // weak_from_this never throws: a unit no shared pointer owns gives an empty reference.
  const std::shared_ptr<unit::object_t> owner = unit.weak_from_this().lock();
  moved_unit_list().push_back(std::static_pointer_cast<unit::unit_t>(owner));
}

namespace test {
void reset_moved_units() { moved_unit_list().clear(); }
}  // namespace test

}  // namespace tovrane::battle::logic
