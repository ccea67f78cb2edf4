// The story engine's record.
#include "core/lua/story_engine.h"

namespace tovrane::story {

story_engine_t& story_engine() {
  static story_engine_t record;
  return record;
}

int character_voice_volume(const std::u16string& speaker, const bool flag) {
  const auto answer = story_engine().character_voice_volume;
  return answer ? answer(speaker, flag) : 100;
}

}  // namespace tovrane::story
