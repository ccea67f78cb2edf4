// The story the save, load, restart and quit tests run (header only: the frontend's and the
// shell's tests share it): a "_global" whose "system_voice" hooks write "hook <name>" into the log
// and answer as the test asks, a script "story" that marks a save point in its first step and
// shows one page a step, a start script that notes the label it was entered at, the 2.3 s voice
// "_farewell", and the reset of everything they leave behind.
#pragma once

#include <string>
#include <vector>

#include "app/process/process.h"
#include "data/state/state_fixture.h"
#include "script/engine/script_engine.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/save/memory_variables.h"
#include "script/save/save_game.h"
#include "script/save/load_markers.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/sound/story_voices.h"
#include "script/variables/script_variables.h"
#include "support/sound_fixtures.h"

namespace story_hooks {

inline constexpr const char* kGlobalHead = R"(
function reload() end
function init() end
function initialized(first) end
function load_init() end
function SpiritInit() return 1 end
function ItemMaxInit() return 40 end
function DAT_GetStorageSettings() return 50, 240, 10 end
)";

// Every hook writes its name into the log and answers from `hook_answers`.
inline constexpr const char* kHooks = R"(
system_voice = {}
for _, name in ipairs({'pre_save', 'pre_save_no_ask', 'post_save', 'pre_load', 'pre_load_no_ask', 'post_load',
                       'pre_restart', 'post_restart', 'pre_quit', 'post_quit'}) do
  if hook_answers[name] ~= 'absent' then
    system_voice[name] = function()
      print('hook ' .. name)
      local answer = hook_answers[name]
      if answer == 'raise' then error('the hook ' .. name .. ' fails') end
      if answer == 'voice' then
        _playvoice('_farewell', true)
        return true
      end
      if answer == 'last_true' then return false, nil, true end
      if answer == 'last_false' then return true, false end
      return answer
    end
  end
end
)";

// One page a step; the save point in the first step names the label the story was entered at.
inline constexpr const char* kStory = R"(
function _story_exist_(label) return true end
function _story_jump_(label)
  entered = label
  step = 0
end
function _story_loop_(label)
  step = step + 1
  if step == 1 then _save('Harbour, evening', entered, false) end
  _text('Page ' .. step .. '.')
  _page(step, 0, false)
  return nil
end
)";

// The start script: the story starts again from its "restart".
inline constexpr const char* kStart = R"(
function _start_exist_(label) return true end
function _start_jump_(label) entered = 'start ' .. label end
function _start_loop_(label) return nil end
)";

// The story engine shut down and everything the story leaves behind put back (the message
// windows hold the device's fonts and planes: this runs before the device goes).
inline void ResetStory() {
  using namespace tovrane::script;
  ShutdownScriptEngine();
  test::ResetInitOnceFlag();
  test::ClearMemoryVarNames();
  ResetScriptErrorCount();
  while (tovrane::CProcess* top = tovrane::GetTopProcess()) delete top;
  test::ResetSaveState();
  test::ResetLoadMarkers();
  test::ResetSceneState();
  test::ResetVoiceState();
  test::ResetMessageWindows();
  test::ResetMessageSystem();
  test::ResetSceneObjects();
  test::ResetSceneFrame();
  data_test::GameStateTest::Forget();
  file_number_base = 1;
  slot_table_valid() = false;
  save_slots() = slot_table_t{};
}

// The "_global" script whose hooks answer as `answers` says (a Lua table body).
inline std::string GlobalScript(const std::string& answers) {
  return std::string(kGlobalHead) + "hook_answers = {" + answers + "}\n" + kHooks;
}

// The voice "_farewell": 2.3 s, 50,715 frames at 22,050 Hz.
inline std::string FarewellVoice() {
  std::vector<std::uint8_t> voice;
  for (int f = 0; f < 50715; ++f) test_support::PutLe16(voice, 2000);
  const auto file = test_support::MakeWave(1, 22050, 16, voice);
  return std::string(file.begin(), file.end());
}

// A global of the story engine as text ("nil" for nil, "<no state>" without an engine).
inline std::string Global(const std::string& name) {
  lua_State* const state = tovrane::script::GetScriptState();
  if (!state) return "<no state>";
  lua_getglobal(state, name.c_str());
  const char* const text = lua_tostring(state, -1);
  const std::string value = text ? text : (lua_isnil(state, -1) ? "nil" : "?");
  lua_pop(state, 1);
  return value;
}

// The hooks named in `log` after `seen` (moved past them), in order.
inline std::vector<std::string> HooksIn(const std::string& log, std::size_t& seen) {
  std::vector<std::string> hooks;
  const std::string mark = "hook ";
  for (std::size_t at = log.find(mark, seen); at != std::string::npos; at = log.find(mark, at + 1)) {
    const std::size_t end = log.find_first_of("\r\n", at);
    hooks.push_back(log.substr(at + mark.size(), end - at - mark.size()));
    seen = end;
  }
  return hooks;
}

}  // namespace story_hooks
