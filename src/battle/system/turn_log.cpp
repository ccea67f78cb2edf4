/*
 * Collects text lines in one process-wide record and joins them onto a caller's string when the
 * turn line is written. Without a sink, lines are neither kept nor written, and changing the sink
 * drops whatever was waiting.
 */
#include "battle/system/turn_log.h"

#include <utility>
#include <vector>

namespace tovrane::battle {
namespace {

struct turn_log_t {
  std::function<void(const std::string&)> sink;
  std::vector<std::string> lines;
};

turn_log_t& turn_log() {
  static turn_log_t log;
  return log;
}

}  // namespace

bool turn_log_wanted() { return static_cast<bool>(turn_log().sink); }

void note_turn_log_line(const wstring_t& text) {
  if (!turn_log_wanted() || text.empty()) return;
  const u8string_t line = wstring_to_u8string(text);
  turn_log().lines.emplace_back(reinterpret_cast<const char*>(line.c_str()), static_cast<std::size_t>(line.length()));
}

void write_turn_log(const std::string& units) {
  turn_log_t& log = turn_log();
  if (!log.sink) return;
  std::string line = units;
  for (const std::string& shown : log.lines) line += " | " + shown;
  // Cleared before the call, so a line noted by the sink itself survives for the next turn line.
  log.lines.clear();
  log.sink(line);
}

namespace test {
void set_turn_log_sink(std::function<void(const std::string&)> sink) {
  turn_log().sink = std::move(sink);
  turn_log().lines.clear();
}
}  // namespace test

}  // namespace tovrane::battle
