// The start-up check of the slots a lower library leaves for a higher one to fill: the story
// engine's (the frontend's menus, the title's "me" flag) and the engine core's field scene and
// effect runtime. An empty one does nothing when called, so start-up names each in the log.
#pragma once

#include <string>
#include <vector>

namespace tovrane::shell {

// The names of the checked slots that are empty.
std::vector<std::string> empty_slots();
// One log line for each empty slot: "start-up: empty slot <name>".
void log_empty_slots();

}  // namespace tovrane::shell
