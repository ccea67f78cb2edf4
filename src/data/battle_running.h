// Whether a battle runs, as game data asks it. The battle system sits above this library, so
// it installs its query at start-up; until then no battle runs.
#pragma once

#include <functional>

namespace tovrane::data {

using battle_running_query = std::function<bool()>;

// Installs the query (an empty function removes it). Main thread only.
void set_battle_running_query(battle_running_query query);
// The query's answer, false without one.
bool battle_running();

}  // namespace tovrane::data
