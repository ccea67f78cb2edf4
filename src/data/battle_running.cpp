// The installed battle query.
#include "data/battle_running.h"

#include <utility>

namespace tovrane::data {
namespace {
// Keeps the query in a function-local static, built on first use, which the setter replaces and
// battle_running calls only when it is not empty.
battle_running_query& installed_query() {
  static battle_running_query query;
  return query;
}
}  // namespace

void set_battle_running_query(battle_running_query query) { installed_query() = std::move(query); }

bool battle_running() {
  const battle_running_query& query = installed_query();
  return query ? query() : false;
}

}  // namespace tovrane::data
