// What the engine core needs of the story engine, which sits above it: the story engine fills
// this record when it starts; until then every entry answers its neutral value (no Lua state,
// an empty script stack, no script started, skip mode off).
#pragma once

#include <string>
#include <vector>

#include <lua.hpp>

namespace tovrane::story {

struct story_engine_t {
  // The script engine's Lua state; null before it starts.
  lua_State* state = nullptr;
  // The script engine's error handler, placed below every function the core calls; may be null.
  lua_CFunction error_handler = nullptr;
  // A speaker's voice volume in percent (0 to 100).
  int (*character_voice_volume)(const std::u16string& speaker, bool flag) = nullptr;
  // The file names of the script stack, the top entry last.
  std::vector<std::u16string> (*script_stack)() = nullptr;
  // Starts a script (empty: the current one) at a label; whether a script started.
  bool (*call_script_label)(const std::u16string& script, const std::u16string& label) = nullptr;
  // Switches auto mode off.
  void (*clear_auto_mode)() = nullptr;
  // Whether skip mode is on, and the switch of skip mode.
  bool (*skip_mode)() = nullptr;
  void (*toggle_skip_mode)() = nullptr;
};

// The one record; the story engine fills it, tests replace it.
story_engine_t& story_engine();

// The calls over the record, each with its neutral answer while the entry is empty.
int character_voice_volume(const std::u16string& speaker, bool flag);  // 100
std::vector<std::u16string> script_stack();                             // empty
bool call_script_label(const std::u16string& script, const std::u16string& label);  // false
void clear_auto_mode();
bool skip_mode();  // false
void toggle_skip_mode();

}  // namespace tovrane::story
