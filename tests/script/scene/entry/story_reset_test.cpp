// The story state reset with menus, processes and effects open, its flags and start values, the
// message windows' reset with the keep-objects flag, and a process that will not end.
#include "script/scene/entry/story_reset.h"

#include <gtest/gtest.h>

#include "app/process/process.h"
#include "app/shell_state.h"
#include "core/scene3d/effect_runtime.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/framed/framed_menu.h"
#include "script/engine/script_engine.h"
#include "script/message/message_fixture.h"
#include "script/save/load_markers.h"
#include "script/save/scene_calls.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/scene_objects.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/scene/frame/system_flags.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/variables/global_variables.h"
#include "script/variables/script_variables.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/log.h"

namespace story_reset_test {

using namespace tovrane::script;

namespace {

// An effect runtime that only counts its clearings.
struct CountingEffects : tovrane::core::effect_runtime_t {
  void update_view() override {}
  void apply_lights() override {}
  void update_all(double) override {}
  void draw_layer(std::int32_t, std::uint32_t) override {}
  // A count rather than a flag, so that a reset clearing the effects twice would be noticed.
  void clear_all() override { ++cleared; }
  int cleared = 0;
};

// A process holding a second reference, so one release leaves it standing.
struct Stubborn : tovrane::CProcess {
  // The object starts with two references, its own and this one. One release takes it from 2 to 1,
  // so it is not destroyed.
  Stubborn() : CProcess("Stubborn") { AddRef(); }
};

// Kept outside the test because the closing hook, a lambda without captures, deletes the process
// and sets this to null; null afterwards proves that the hook ran.
tovrane::CProcess* system_menu = nullptr;

// The reset touches menus, processes, effects and the script engine, so `TearDown` has more to
// undo than the message fixture does by itself.
class StoryResetTest : public message_test::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    ASSERT_TRUE(GdiplusStartupShared());
    test::ResetSceneObjects();
    test::ResetLoadMarkers();
    // The runtime is a member of this fixture, so the pointer must be taken out in `TearDown`,
    // before the fixture is destroyed.
    tovrane::core::install_effect_runtime(&effects_);
  }
  void TearDown() override {
    tovrane::core::install_effect_runtime(nullptr);
    test::ResetLoadMarkers();
    test::ResetSceneObjects();
    // A reset leaves a new engine running. It is shut down here so that the next test does not
    // begin with this one's variables.
    ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    tovrane::ShellState().system_menu_command = 0;
    GdiplusShutdownShared();
    MessageTest::TearDown();
  }

  static void AddObject(const char16_t* name) {
    scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, name, nullptr, 0));
  }

  CountingEffects effects_;
};

TEST_F(StoryResetTest, NoMenuProcessOrEffectIsLeft) {
  ASSERT_NE(CMenu::Open(new CMenu, 200, 30, nullptr, nullptr, 0), nullptr);
  system_menu = new tovrane::CProcess("SystemMenu");
  system_menu_calls().close_all_top_menus = [] {
    delete system_menu;
    system_menu = nullptr;
  };
  // The processes are not kept in variables: construction puts them on the process stack, and the
  // reset has to end them from there.
  new tovrane::CProcess("Battle");
  new tovrane::CProcess("Script");
  reset_story_state();
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_EQ(system_menu, nullptr);
  EXPECT_TRUE(tovrane::ProcessStack().empty());
  EXPECT_EQ(effects_.cleared, 1);
  EXPECT_NE(GetScriptEngine(), nullptr) << "the variables are initialised in a new engine";
}

TEST_F(StoryResetTest, FlagsTakeTheirStartValuesAndNineTenAndTwentySixKeepTheirs) {
  tovrane::Settings().AdvEffectEnable = 0;
  tovrane::Settings().MovieSkip = 1;
  const bool log_switch = GetLogSwitch();
  // Flags 0 and 2 are set to 0 and the others to 1. After the reset 0, 1 and 2 must be on and the
  // rest off, so flag 2 has to change from 0 to 1 and flag 3 from 1 to 0. Numbers without a word
  // of their own are passed over.
  for (int n = 0; n < kSystemFlagNumbers; ++n)
    if (std::int32_t* const word = system_flag(n)) *word = n == 0 || n == 2 ? 0 : 1;
  tovrane::ShellState().skip_draw = 1;
  reset_story_state();
  for (int n = 0; n < kSystemFlagNumbers; ++n) {
    if (n == 9 || n == 10 || n == 22 || n == 26) continue;  // 22 is read below
    EXPECT_EQ(get_system_flag(n), n <= 2) << system_flag_name(n);
  }
  EXPECT_EQ(tovrane::Settings().AdvEffectEnable, 0);
  EXPECT_EQ(tovrane::Settings().MovieSkip, 1);
  EXPECT_EQ(GetLogSwitch(), log_switch);
  EXPECT_EQ(scene_state().flags.StrictWaitSkipped, -1) << "a marker that was set reads as cut short";
}

TEST_F(StoryResetTest, StartValuesAndTheSystemMenuCommand) {
  // These references are taken before the reset and read after it, so the reset has to clear the
  // state in place.
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  s.page_count = 9;
  s.link_choices = {{1, 2}};
  s.saved_label = "chapter";
  set_global_var("Kept", 5);
  s.fast_forward = s.skip_ahead = s.skip_stop = true;
  s.page_text = u"text";
  waits.page_wait = 1;
  waits.curtain_time = 2.0;
  background_color() = 0xFF123456u;
  waits.restart_request = true;
  AddObject(u"BG");
  tovrane::ShellState().system_menu_command = 0;
  reset_story_state();
  EXPECT_EQ(s.page_count, 0);
  EXPECT_TRUE(s.link_choices.empty());
  EXPECT_TRUE(s.saved_label.empty());
  EXPECT_EQ(get_global_var("Kept"), 5) << "the global variables last the program run";
  // The reset keeps global variables, so the test removes "Kept" itself; otherwise later tests
  // would see it.
  clear_global_vars();
  EXPECT_FALSE(s.fast_forward || s.skip_ahead || s.skip_stop);
  EXPECT_TRUE(s.page_text.empty());
  EXPECT_EQ(waits.page_wait, 0);
  EXPECT_EQ(waits.curtain_time, 0.0);
  EXPECT_EQ(background_color(), 0xFF000000u);
  EXPECT_FALSE(waits.restart_request);
  EXPECT_TRUE(scene_object_list().empty());
  EXPECT_EQ(tovrane::ShellState().system_menu_command, 1);
}

TEST_F(StoryResetTest, TheWindowResetAfterALoadKeepsTheObjectsOnce) {
  AddObject(u"BG");
  // The marker is good for one full reset: the first call keeps the object and sets the marker to
  // 0, and the last call, full again but without it, empties the list.
  load_markers().keep_objects = 1;
  reset_message_windows(true);
  EXPECT_EQ(scene_object_list().size(), 1u);
  EXPECT_EQ(load_markers().keep_objects, 0);
  reset_message_windows(false);
  EXPECT_EQ(scene_object_list().size(), 1u) << "a window reset that is not full keeps them";
  reset_message_windows(true);
  EXPECT_TRUE(scene_object_list().empty());
}

TEST_F(StoryResetTest, AProcessThatDoesNotEndIsLoggedAndLeft) {
  Stubborn* const stubborn = new Stubborn;
  // A second, ordinary process shows that one which will not end does not keep the reset from
  // ending the others.
  new tovrane::CProcess("Battle");
  reset_story_state();
  ASSERT_EQ(tovrane::ProcessStack().size(), 1u);
  EXPECT_EQ(tovrane::ProcessStack().front(), stubborn);
  // The count is 1, not 0 or 2: the reset released the process exactly once and then gave up on it
  // rather than trying for ever.
  EXPECT_EQ(stubborn->reference_count, 1);
  EXPECT_NE(platform::Utf16ToUtf8(Log()).find("Stubborn stays on the stack"), std::string::npos);
  delete stubborn;
}

}  // namespace

}  // namespace story_reset_test
