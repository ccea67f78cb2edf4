// The save and load operations' test environment.
#include "frontend/menus/save_load_fixture.h"

#include "frontend/menus/story_hooks.h"
#include "frontend/menus/toplevel_calls.h"
#include "platform/files/files.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/strings.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "script/system_menus/system_menu_calls.h"

namespace toplevel_test {

using namespace tovrane::script;
using namespace story_hooks;

void SaveLoadTest::SetUp() {
  SystemMenuTest::SetUp();
  platform::test::RecordSleeps(true);
  ResetStory();
  WriteLoose("voice/_farewell.wav", FarewellVoice());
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
  WriteLoose("script/_global.scb", GlobalScript(answers));
  StartStoryEngine();
  TakeHooks();
}

std::vector<std::string> SaveLoadTest::TakeHooks() { return HooksIn(platform::Utf16ToUtf8(Log()), hooks_seen_); }

bool SaveLoadTest::EnterStory(const char* label) { return exec_script_label(u"story", label); }

std::string SaveLoadTest::Entered() { return Global("entered"); }

std::string SaveLoadTest::Global(const std::string& name) { return story_hooks::Global(name); }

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
