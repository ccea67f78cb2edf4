// Saving and loading with their questions, hooks, sounds and notices; the quick save and load of
// the main window's commands replaying a story to its saved page; the return to the title.
#include "frontend/menus/save_load_operations.h"

#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "frontend/menus/save_load_fixture.h"
#include "platform/files/files.h"
#include "platform/kernel/strings.h"
#include "platform/windows/message_box.h"
#include "script/protocol/script_stack.h"
#include "script/save/save_game.h"
#include "script/save/scene_calls.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/scene/entry/entry_points.h"
#include "script/state/scene_state.h"
#include "script/system_menus/system_menu_calls.h"
#include "tlib/language/localize.h"
#include "tlib/sys/product_info.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;
using Strings = std::vector<std::string>;
namespace script = tovrane::script;

constexpr const char* kSaved = "The game has been saved.";
constexpr const char* kSaveFailed =
    "The game could not be saved.\n \nSecurity software may be keeping the game from saving.\n"
    "Please stop it for a moment or add an exception for the game.\n"
    "For details, see the manual of your security software.";
constexpr const char* kLoaded = "The game has been loaded.";
constexpr const char* kLoadFailed = "The game could not be loaded.";

std::vector<int>& Results() {
  static std::vector<int> results;
  return results;
}
void Record(const SAVELOAD_RESULT result) { Results().push_back(result); }

load_and_notify_t Options(const bool from_file = false) {
  return {::get_localize_info().codepage, from_file};
}

class SaveLoadOperations : public SaveLoadTest {
 protected:
  void SetUp() override {
    SaveLoadTest::SetUp();
    Results().clear();
  }
  void TearDown() override {
    platform::test::ClearMessageBoxes();
    SaveLoadTest::TearDown();
  }
  // The title of the slot's save as the slot table reads it ("<empty>" without one).
  static std::string SlotTitle(const int slot) {
    script::slot_table_valid() = false;
    script::refresh_slot_table(true);
    const script::SaveSlotInfo& info = script::save_slots()[static_cast<std::size_t>(slot)];
    return info.used ? platform::Utf16ToUtf8(info.header.title.data()) : "<empty>";
  }
};

// ---- Saving ------------------------------------------------------------------------------------

struct SaveCase {
  const char* name;
  int slot;
  bool used;       // the slot holds the save "Old" beforehand
  int ask;
  int notify;
  int answer;      // the answer to the question (0: none is expected)
  bool disk_full;  // the save cannot be written
  Strings hooks;
  int result;
  Strings sounds;
  std::string notice;  // the text of the notice opened afterwards (empty: none)
  std::string title;   // the slot's save title afterwards
};

class SaveCases : public SaveLoadOperations, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCases, AskHookSoundAndNotice) {
  const SaveCase& c = GetParam();
  if (c.used) { ASSERT_EQ(SaveInto(c.slot, u"Old"), 0); }
  const std::u16string now = u"Now";
  ASSERT_EQ(script::build_save_image(&now, nullptr, false, false, script::kRegularImage), 0);
  script::slot_table_valid() = false;
  TakeSounds();
  if (c.disk_full) platform::test::SetDiskSpace(0);

  SaveAndNotify(c.slot, 0, false, c.ask, c.notify, true, Record);
  if (c.answer != 0) {
    ASSERT_NE(Box(), nullptr) << "the question opens";
    EXPECT_EQ(Text(*Box()), "   Save \"Now\"\nover 004 \"Old\"?");
    EXPECT_TRUE(Results().empty()) << "nothing is saved before the answer";
    Answer(*Box(), c.answer);
  }
  platform::test::SetDiskSpace(-1);
  EXPECT_EQ(TakeHooks(), c.hooks);
  EXPECT_EQ(Results(), std::vector<int>{c.result});
  EXPECT_EQ(TakeSounds(), c.sounds);
  if (c.notice.empty()) {
    EXPECT_FALSE(toplevel_menu_open());
  } else {
    ASSERT_NE(Box(), nullptr);
    EXPECT_TRUE(Box()->text_only);
    EXPECT_EQ(Text(*Box()), c.notice);
    Answer(*Box(), 1);
    EXPECT_FALSE(toplevel_menu_open());
  }
  EXPECT_EQ(SlotTitle(c.slot), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Saving, SaveCases,
    ::testing::Values(
        SaveCase{"EmptyManualSlotIsNotAsked", 3, false, 1, 0, 0, false, {"pre_save_no_ask", "post_save"}, 0,
                 {"se001"}, kSaved, "Now"},
        SaveCase{"UsedManualSlotIsAskedFirst", 3, true, 1, 0, 6, false, {"pre_save", "post_save"}, 0,
                 {"se001", "se001"}, kSaved, "Now"},
        SaveCase{"NoKeepsTheSave", 3, true, 1, 0, 7, false, {"pre_save"}, -1, {"se001", "se002"}, "", "Old"},
        SaveCase{"AutomaticSlotIsNotAsked", 105, true, 1, 0, 0, false, {"pre_save_no_ask", "post_save"}, 0,
                 {"se001"}, kSaved, "Now"},
        SaveCase{"AskMinusOneNeverAsksAndNotifyMinusOneShowsNothing", 3, true, -1, -1, 0, false,
                 {"pre_save_no_ask", "post_save"}, 0, {"se001"}, "", "Now"},
        SaveCase{"AFailedWriteWarns", 3, false, 1, -1, 0, true, {"pre_save_no_ask"}, script::kSaveWriteFailed,
                 {"se003"}, kSaveFailed, "<empty>"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(SaveLoadOperations, TheQuestionCarriesTheProductAndTheFailureNoticeTheWarningCaption) {
  ASSERT_EQ(SaveInto(3, u"Old"), 0);
  script::slot_table_valid() = false;
  script::scene_state().flags.DisableSystemMenu = 1;  // the platform's boxes show them
  platform::test::ScriptMessageBox(6);
  platform::test::ScriptMessageBox(1);
  SaveAndNotify(3, 0, true, 1, 0, true, Record);
  platform::test::SetDiskSpace(0);
  EXPECT_EQ(DeliverPosted(kNativeBoxAnsweredMessage), 2) << "the question's answer, then the notice's";
  platform::test::SetDiskSpace(-1);
  EXPECT_EQ(Results(), std::vector<int>{script::kSaveWriteFailed});
  const auto shown = platform::test::MessageBoxCalls();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, ::GetProductInfoString());
  EXPECT_EQ(shown[0].type, kMessageBoxSilent | 4u);
  EXPECT_EQ(shown[1].caption, u"Warning");
  EXPECT_EQ(shown[1].type, 0u);
  EXPECT_EQ(platform::Utf16ToUtf8(shown[1].text).substr(0, 28), "The game could not be saved.");
  EXPECT_FALSE(toplevel_menu_open());
}

// ---- Hooks -------------------------------------------------------------------------------------

struct HookCase {
  const char* name;
  const char* answer;
  bool sound;  // "se001" plays after the save
};

class SaveHooks : public SaveLoadOperations, public ::testing::WithParamInterface<HookCase> {};

TEST_P(SaveHooks, OnlyAHookAnsweringTrueSilencesTheDefaultSound) {
  UseHooks(std::string("post_save = ") + GetParam().answer);
  TakeSounds();
  SaveAndNotify(3, 0, false, -1, -1, true, Record);
  EXPECT_EQ(Results(), std::vector<int>{0});
  EXPECT_EQ(TakeSounds(), GetParam().sound ? Strings{"se001"} : Strings{});
  EXPECT_EQ(Sounding(), GetParam().sound) << "what the mixer hears";
}

INSTANTIATE_TEST_SUITE_P(Hooks, SaveHooks,
                         ::testing::Values(HookCase{"True", "true", false}, HookCase{"LastOfSeveralTrue", "'last_true'", false},
                                           HookCase{"LastOfSeveralFalse", "'last_false'", true},
                                           HookCase{"False", "false", true}, HookCase{"Raising", "'raise'", true},
                                           HookCase{"Absent", "'absent'", true}, HookCase{"Nil", "nil", true}),
                         [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

// ---- Loading -----------------------------------------------------------------------------------

TEST_F(SaveLoadOperations, ASlotLoadsAfterItsQuestionWithTheNoticeOnlyForNotifyOne) {
  for (const int notify : {0, 1}) {
    ASSERT_TRUE(EnterStory("saved"));
    ASSERT_EQ(SaveInto(3, u"Harbour"), 0);
    ASSERT_TRUE(EnterStory("running"));
    TakeHooks();
    TakeSounds();
    Events().clear();
    LoadAndNotify(3, 0, false, 1, notify, true, Record, Options());
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Text(*Box()), "Load\n004 \"Harbour\"?");
    Answer(*Box(), 6);
    EXPECT_EQ(Entered(), "saved") << "the saved scene runs";
    EXPECT_EQ(TakeHooks(), (Strings{"pre_load", "post_load"}));
    if (notify == 1) {
      ASSERT_NE(Box(), nullptr);
      EXPECT_EQ(Text(*Box()), kLoaded);
      Answer(*Box(), 1);
    }
    EXPECT_FALSE(toplevel_menu_open());
    EXPECT_EQ(Events().back(), "closed:1:-") << "the menus closed over a new scene";
    EXPECT_TRUE(TakeCommands().empty());
  }
  EXPECT_EQ(Results(), (std::vector<int>{0, 0}));
}

TEST_F(SaveLoadOperations, ADamagedSaveWarnsAndTheStoryGoesOn) {
  ASSERT_EQ(SaveInto(3, u"Harbour"), 0);
  const std::u16string path = script::slot_save_path(3);
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "damaged", 7, &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(EnterStory("running"));
  TakeSounds();
  LoadAndNotify(3, 0, false, -1, 1, true, Record, Options());
  EXPECT_EQ(Results(), std::vector<int>{script::kSaveUnreadable});
  EXPECT_EQ(TakeSounds(), Strings{"se003"});
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), kLoadFailed);
  Answer(*Box(), 1);
  EXPECT_TRUE(TakeCommands().empty()) << "the story is not started again";
  EXPECT_EQ(script::ScriptLabelAt(0), "running");
}

TEST_F(SaveLoadOperations, NoKeepsTheRunningStory) {
  ASSERT_EQ(SaveInto(3, u"Harbour"), 0);
  ASSERT_TRUE(EnterStory("running"));
  TakeSounds();
  LoadAndNotify(3, 0, false, 0, 1, true, Record, Options());
  Answer(*Box(), 7);
  EXPECT_EQ(Results(), std::vector<int>{-1});
  EXPECT_EQ(TakeSounds(), (Strings{"se001", "se002"}));
  EXPECT_EQ(script::ScriptLabelAt(0), "running");
  EXPECT_FALSE(toplevel_menu_open());
}

struct AskCase {
  const char* name;
  int slot;
  bool from_file;
  const char* question;  // null: no question
};

class LoadQuestions : public SaveLoadOperations, public ::testing::WithParamInterface<AskCase> {};

TEST_P(LoadQuestions, WhichSlotsAreAsked) {
  const AskCase& c = GetParam();
  ASSERT_EQ(SaveInto(105, u"Auto"), 0);
  LoadAndNotify(c.slot, 0, false, 1, 0, true, Record, Options(c.from_file));
  if (!c.question) {
    EXPECT_EQ(TakeHooks().front(), "pre_load_no_ask");
    EXPECT_EQ(Results().size(), 1u) << "loaded (or refused) at once";
    return;
  }
  EXPECT_EQ(TakeHooks(), Strings{"pre_load"});
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), c.question);
  EXPECT_TRUE(Results().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Loading, LoadQuestions,
    ::testing::Values(AskCase{"AutomaticSlot", 105, false, "Load\n106 \"Auto\"?"},
                      AskCase{"InterruptSlot", 110, false, "Load\n111 \"\"?"},
                      AskCase{"InterruptSlotFromAnotherGame", 110, true, nullptr},
                      AskCase{"PastTheInterruptSlot", 111, false, nullptr},
                      AskCase{"ChosenSlotFromAnotherGame", 3, true, "Take over the data of\n\"\"?"},
                      AskCase{"EmptyQuickSlot", 0, false, "Load\n001 \"\"?"}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

TEST_F(SaveLoadOperations, AQuickLoadOfAnEmptySlotAsksThenWarnsAndTheStoryGoesOn) {
  ASSERT_TRUE(EnterStory("running"));
  EXPECT_TRUE(command_save_load(static_cast<int>(script::kLoadSlotId), 1, -1));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), "Load\n001 \"\"?");
  Answer(*Box(), 6);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), kLoadFailed);
  Answer(*Box(), 1);
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(script::ScriptLabelAt(0), "running");
}

// No save file fails after the running game is gone (a file is proven whole first), so the load
// is replaced: it discards the game and fails, as running out of memory would.
int FailAfterTheReset(UINT, bool, int) {
  script::reset_story_state();
  return kLoadFailedAfterReset;
}

TEST_F(SaveLoadOperations, ALoadThatFailedAfterTheResetStartsTheStoryAgainOnceTheNoticeIsAnswered) {
  tovrane::frontend::test::SetLoadGameData(FailAfterTheReset);
  ASSERT_TRUE(EnterStory("running"));
  Events().clear();
  LoadAndNotify(3, 0, false, 1, 1, true, Record, Options());
  Answer(*Box(), 6);
  tovrane::frontend::test::SetLoadGameData(nullptr);
  EXPECT_EQ(Results(), std::vector<int>{kLoadFailedAfterReset});
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), kLoadFailed);
  EXPECT_TRUE(TakeCommands().empty()) << "nothing before the notice is answered";
  Answer(*Box(), 1);
  EXPECT_EQ(TakeCommands(), std::vector<UINT>{41036});
  EXPECT_EQ(Events(), (Strings{"opened:0:-", "closed:1:-"})) << "one run of menus from the question to the notice";
}

TEST_F(SaveLoadOperations, OtherCommandsAreRefused) {
  TakeSounds();
  for (const int command : {0, 40199, 40311, 40399, 40511}) EXPECT_FALSE(command_save_load(command, 1, 0));
  EXPECT_EQ(TakeSounds(), Strings(5, "se003"));
  EXPECT_FALSE(toplevel_menu_open());
}

// The quick save (41001) and the quick load (41000) of a story with a save point: the saved page
// comes back.
TEST_F(SaveLoadOperations, QuickSaveThenQuickLoadReplaysToTheSavedPage) {
  install_save_load_calls();
  StartDevice();  // the message window opens on the device: the replay stops at the page it holds
  ASSERT_TRUE(EnterStory("top"));
  for (int i = 0; i < 2; ++i) script::settle_scene();
  ASSERT_EQ(Global("step"), "2");
  const int saved_pages = script::scene_state().page_count;
  TakeSounds();
  EXPECT_TRUE(script::run_quick_save());
  EXPECT_FALSE(toplevel_menu_open()) << "no question, and no notice";
  EXPECT_EQ(TakeSounds(), Strings{"se001"});
  EXPECT_EQ(TakeHooks(), (Strings{"pre_save_no_ask", "post_save"}));
  for (int i = 0; i < 3; ++i) script::settle_scene();
  ASSERT_EQ(Global("step"), "5");

  EXPECT_TRUE(script::run_quick_load());
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), "Load\n001 \"Harbour, evening\"?");
  Answer(*Box(), 6);
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_EQ(Entered(), "top");
  EXPECT_EQ(Global("step"), "2") << "replayed to the saved page";
  EXPECT_EQ(script::scene_state().page_count, saved_pages);
  EXPECT_FALSE(script::scene_state().fast_forward);
}

// ---- Returning to the title -------------------------------------------------------------------

TEST_F(SaveLoadOperations, ReturningToTheTitleAsksThenStartsTheStoryAgainWithTheFinalClose) {
  ASSERT_TRUE(EnterStory("running"));
  TakeSounds();
  Events().clear();
  restart_with_confirmation();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), "Return to the title screen?");
  EXPECT_FALSE(Box()->family);
  Answer(*Box(), 6);
  EXPECT_EQ(Entered(), "start restart");
  EXPECT_EQ(TakeHooks(), (Strings{"pre_restart", "post_restart"}));
  EXPECT_EQ(TakeSounds(), (Strings{"se001", "se001"}));
  EXPECT_EQ(Events().back(), "closed:1:-");

  restart_with_confirmation();
  Answer(*Box(), 7);
  EXPECT_EQ(TakeHooks(), Strings{"pre_restart"});
  EXPECT_EQ(TakeSounds(), (Strings{"se001", "se002"}));
  EXPECT_EQ(Events().back(), "closed:0:-");
}

// Going back to the title throws away the play since the last save: a stray Enter keeps playing.
TEST_F(SaveLoadOperations, TheQuestionOfReturningToTheTitleStartsOnNo) {
  ASSERT_TRUE(EnterStory("running"));
  restart_with_confirmation();
  ASSERT_NE(Box(), nullptr);
  menu2::CMenu2Item* const chosen = Box()->menu->GetCursorItem();
  ASSERT_NE(chosen, nullptr);
  ASSERT_TRUE(chosen->data.is_integer());
  EXPECT_EQ(chosen->data.integer(), 7) << "No";
  Answer(*Box(), 7);
}

TEST_F(SaveLoadOperations, FromTheSystemMenuTheQuestionsJoinItsFamily) {
  OpenTestMenu(true, "system");
  restart_with_confirmation();
  ASSERT_NE(Box(), nullptr);
  EXPECT_TRUE(Box()->family);
  close_system_family(false);
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_EQ(TakeHooks(), Strings{"pre_restart"}) << "the closed box dropped its request";
}

// ---- Final close and disguises ---------------------------------------------------------------

TEST_F(SaveLoadOperations, MarkingTheFinalCloseNeedsALivingCaller) {
  mark_final_close();
  EXPECT_EQ(current_caller(), nullptr) << "none is made";
  auto menu = OpenTestMenu();
  mark_final_close();
  ASSERT_NE(current_caller(), nullptr);
  EXPECT_TRUE(current_caller()->final);
  menu->close(false);
  menu.reset();
  EXPECT_EQ(Events().back(), "closed:1:-");
}

struct DisguiseCase {
  const char* name;
  int windowed;
  int window_type;
  int full_screen_type;
  bool available;
};

class DisguiseAvailability : public SaveLoadOperations, public ::testing::WithParamInterface<DisguiseCase> {};

TEST_P(DisguiseAvailability, TheCurrentModesTypeDecides) {
  const DisguiseCase& c = GetParam();
  tovrane::ShellState().windowed = static_cast<std::uint8_t>(c.windowed);
  tovrane::Settings().WindowDisguiseType = c.window_type;
  tovrane::Settings().FullScreenDisguiseType = c.full_screen_type;
  EXPECT_EQ(disguise_available(), c.available);
}

INSTANTIATE_TEST_SUITE_P(Disguises, DisguiseAvailability,
                         ::testing::Values(DisguiseCase{"WindowWithType", 1, 3, 0, true},
                                           DisguiseCase{"WindowWithout", 1, 0, 2, false},
                                           DisguiseCase{"FullScreenWithType", 0, 0, 1, true},
                                           DisguiseCase{"FullScreenWithout", 0, 2, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace toplevel_test
