// The story engine's record and the calls over it.
#include "core/lua/story_engine.h"

namespace tovrane::story {

// Built on the first call, so code running during static initialisation can use it too. The
// reference is mutable, and a replaced entry takes effect at the next call.
story_engine_t& story_engine() {
  static story_engine_t record;
  return record;
}

int character_voice_volume(const std::u16string& speaker, const bool flag) {
  // Copied once, so that the pointer tested is the pointer called.
  const auto answer = story_engine().character_voice_volume;
  return answer ? answer(speaker, flag) : 100;
}

std::vector<std::u16string> script_stack() {
  const auto answer = story_engine().script_stack;
  return answer ? answer() : std::vector<std::u16string>{};
}

bool call_script_label(const std::u16string& script, const std::u16string& label) {
  const auto call = story_engine().call_script_label;
  // False for an empty entry too: callers cannot tell that from a script that did not start.
  return call && call(script, label);
}

void clear_auto_mode() {
  if (const auto clear = story_engine().clear_auto_mode) clear();
}

bool skip_mode() {
  const auto answer = story_engine().skip_mode;
  return answer && answer();
}

void toggle_skip_mode() {
  if (const auto toggle = story_engine().toggle_skip_mode) toggle();
}

}  // namespace tovrane::story
