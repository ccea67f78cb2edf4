// The global state of a dungeon visit.
#include "battle/visit/visit_globals.h"

namespace tovrane::battle::visit {

bool& first_run_done() {
  static bool done = false;
  return done;
}

std::string& current_save_name() {
  static std::string name;
  return name;
}

std::int32_t& debug_save() {
  static std::int32_t on = 0;
  return on;
}

}  // namespace tovrane::battle::visit
