/*
 * Limits how often entry lines play, through one function-local static record: a permitted call
 * overwrites the id and time, a refused one changes neither, so repeated refusals do not lengthen
 * the wait.
 */
#include "battle/party/entry_voice.h"

#include <optional>

#include "tlib/sys/clock.h"

namespace tovrane::battle::party {
namespace {

constexpr double same_voice_gap = 5.0;
constexpr double other_voice_gap = 3.0;

struct last_entry_voice_t {
  std::int32_t record_id = 0;
  std::optional<double> time;  // none until a first line played
};
last_entry_voice_t& last_entry_voice() {
  static last_entry_voice_t last;
  return last;
}

}  // namespace

bool take_entry_voice_turn(const std::int32_t record_id) {
  last_entry_voice_t& last = last_entry_voice();
  const double now = GetHighResolutionTime();
  if (last.time) {
    const double gap = last.record_id == record_id ? same_voice_gap : other_voice_gap;
    // A gap of exactly 5.0 or 3.0 is still refused.
    if (!(now - *last.time > gap)) return false;
  }
  last.record_id = record_id;
  last.time = now;
  return true;
}

namespace test {
void reset_entry_voice() { last_entry_voice() = {}; }
}  // namespace test

}  // namespace tovrane::battle::party
