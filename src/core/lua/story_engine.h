// What the engine core needs of the story engine, which sits above it: the story engine fills
// this record when it starts; until then every entry answers its neutral value.
#pragma once

#include <string>

#include <lua.hpp>

namespace tovrane::story {

struct story_engine_t {
  // The script engine's error handler, placed below every function the core calls; may be null.
  lua_CFunction error_handler = nullptr;
  // A speaker's voice volume in percent (0 to 100); null answers 100.
  int (*character_voice_volume)(const std::u16string& speaker, bool flag) = nullptr;
};

// The one record; the story engine fills it, tests replace it.
story_engine_t& story_engine();

// The speaker's voice volume: 100 until the story engine answers.
int character_voice_volume(const std::u16string& speaker, bool flag);

}  // namespace tovrane::story
