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

}  // namespace tovrane::battle::visit
