// The save and load operations' test environment.
#include "frontend/menus/save_load_fixture.h"

#include "app/process/process.h"
#include "data/state/state_fixture.h"
#include "frontend/menus/toplevel_calls.h"
#include "platform/files/files.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_engine.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/protocol/script_stack.h"
#include "script/save/save_game.h"
#include "script/save/save_hooks.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/scene/entry_points.h"
#include "script/scene/object_list.h"
#include "script/scene/scene_frame.h"
#include "script/scene/scene_hooks.h"
#include "script/scene/scene_state.h"
#include "script/sound/story_voices.h"
#include "script/story_start.h"
#include "script/system_menu_calls.h"
#include "script/variables/script_variables.h"
#include "support/sound_fixtures.h"

namespace toplevel_test {
namespace {

using namespace tovrane::script;

constexpr const char* kGlobalHead = R"(
function reload() end
function init() end
function initialized(first) end
function load_init() end
function SpiritInit() return 1 end
function ItemMaxInit() return 40 end
function DAT_GetStorageSettings() return 50, 240, 10 end
)";

// Every hook writes its name into the log and answers from `hook_answers`.
constexpr const char* kHooks = R"(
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
constexpr const char* kStory = R"(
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
constexpr const char* kStart = R"(
function _start_exist_(label) return true end
function _start_jump_(label) entered = 'start ' .. label end
function _start_loop_(label) return nil end
)";

void ResetStory() {
  ShutdownScriptEngine();
  test::ResetInitOnceFlag();
  test::ClearMemoryVarNames();
  ResetScriptErrorCount();
  while (tovrane::CProcess* top = tovrane::GetTopProcess()) delete top;
  test::ResetSaveState();
  test::ResetSaveHooks();
  test::ResetSceneState();
  test::ResetVoiceState();
  // The message windows hold the device's fonts and planes: they go before the device does.
  test::ResetMessageWindows();
  test::ResetMessageSystem();
  test::ResetSceneObjects();
  test::ResetSceneFrame();
  scene_hooks().build_save_image = nullptr;
  data_test::GameStateTest::Forget();
  file_number_base = 1;
  slot_table_valid() = false;
  save_slots() = slot_table_t{};
}

}  // namespace

void SaveLoadTest::SetUp() {
  SystemMenuTest::SetUp();
  platform::test::RecordSleeps(true);
  ResetStory();
  // A voice of 2.3 s: 50,715 frames at 22,050 Hz.
  std::vector<std::uint8_t> voice;
  for (int f = 0; f < 50715; ++f) test_support::PutLe16(voice, 2000);
  const auto file = test_support::MakeWave(1, 22050, 16, voice);
  WriteLoose("voice/_farewell.wav", std::string(file.begin(), file.end()));
  WriteLoose("script/story.scb", kStory);
  WriteLoose("script/start.scb", kStart);
  tovrane::frontend::install_toplevel_menu_calls();
  UseHooks("");
}

void SaveLoadTest::TearDown() {
  tovrane::frontend::close_all_toplevel_menus();
  ResetStory();
  system_menu_calls() = {};
  platform::test::SetDiskSpace(-1);
  platform::test::ClearFileFailures();
  platform::test::RecordSleeps(false);
  SystemMenuTest::TearDown();
}

void SaveLoadTest::UseHooks(const std::string& answers) {
  ShutdownScriptEngine();
  WriteLoose("script/_global.scb", std::string(kGlobalHead) + "hook_answers = {" + answers + "}\n" + kHooks);
  StartStoryEngine();
  TakeHooks();
}

std::vector<std::string> SaveLoadTest::TakeHooks() {
  const std::string log = platform::Utf16ToUtf8(Log());
  std::vector<std::string> hooks;
  const std::string mark = "hook ";
  for (std::size_t at = log.find(mark, hooks_seen_); at != std::string::npos; at = log.find(mark, at + 1)) {
    const std::size_t end = log.find_first_of("\r\n", at);
    hooks.push_back(log.substr(at + mark.size(), end - at - mark.size()));
    hooks_seen_ = end;
  }
  return hooks;
}

bool SaveLoadTest::EnterStory(const char* label) { return exec_script_label(u"story", label); }

std::string SaveLoadTest::Entered() { return Global("entered"); }

std::string SaveLoadTest::Global(const std::string& name) {
  lua_State* const state = GetScriptState();
  if (!state) return "<no state>";
  lua_getglobal(state, name.c_str());
  const char* const text = lua_tostring(state, -1);
  const std::string value = text ? text : (lua_isnil(state, -1) ? "nil" : "?");
  lua_pop(state, 1);
  return value;
}

int SaveLoadTest::SaveInto(const int slot, const std::u16string& title) {
  const int built = build_save_image(&title, nullptr, false, false, kRegularImage);
  if (built != 0) return built;
  return SaveGameData(kSaveSlotId + static_cast<UINT>(slot), true);
}

tovrane::frontend::messagebox_t* SaveLoadTest::Box() {
  const auto& stack = tovrane::frontend::toplevel_menu_stack();
  return stack.empty() ? nullptr : dynamic_cast<tovrane::frontend::messagebox_t*>(stack.front().get());
}

std::string SaveLoadTest::Text(const tovrane::frontend::messagebox_t& box) {
  std::string text;
  for (const menu2::CMenu2Item& row : box.menu->GetCurrentItems()) {
    if (row.data.is_integer()) continue;
    if (!text.empty()) text += "\n";
    text += platform::Utf16ToUtf8(row.text);
  }
  return text;
}

void SaveLoadTest::Answer(tovrane::frontend::messagebox_t& box, const int result) {
  const auto& rows = box.menu->GetCurrentItems();
  int row = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (rows[static_cast<std::size_t>(i)].data.is_integer() && rows[static_cast<std::size_t>(i)].data.integer() == result)
      row = i;
  const menu2::GridT<int, int> position{0, row};
  box.menu->on_select(*box.menu, true, &position, false);
}

std::vector<UINT> SaveLoadTest::TakeCommands() {
  std::vector<UINT> commands;
  for (const auto& [message, wparam] : TakePosted())
    if (message == WM_COMMAND) commands.push_back(LOWORD(wparam));
  return commands;
}

}  // namespace toplevel_test
