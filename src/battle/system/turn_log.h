// The turn log for tests: once per turn pair the running battle acknowledges, one line with the
// turn counters, the player, every enemy and the battle-log lines shown since the line before.
// Nothing is kept or written until a test sets a sink.
#pragma once

#include <functional>
#include <string>

#include "tlib/text/basic_string.h"

namespace tovrane::battle {

// Whether a sink takes the turn lines.
bool turn_log_wanted();
// A line the battle log shows; kept for the next turn line while a sink is set.
void note_turn_log_line(const wstring_t& text);
// Hands `units` followed by the kept log lines to the sink, then forgets those lines.
void write_turn_log(const std::string& units);

namespace test {
// The sink of the turn lines; an empty function stops the log and drops the kept lines.
void set_turn_log_sink(std::function<void(const std::string&)> sink);
}  // namespace test

}  // namespace tovrane::battle
