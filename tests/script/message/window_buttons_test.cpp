// The window buttons: one table of enable rules, hovering (disabled buttons, forced states, the
// hover sound), presses and their sounds, the log toggle and the animations played.
#include "script/message/window_buttons.h"

#include <gtest/gtest.h>

#include "app/cursor_glide.h"
#include "core/sprite/sprite.h"
#include "message_fixture.h"
#include "platform/windows/cursor.h"
#include "script/save/slot_table.h"
#include "script/state/scene_waits.h"

namespace window_buttons_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

// Starts from a state in which every button is enabled, so a test only has to take away the
// condition it is about.
class ButtonsTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    SoundEffects();
    ScriptOnTop();
    system_menu_calls().system_menu_may_open = [] { return true; };
    // Left null, this callback counts as an empty log and system_menu_may_open as a refusal, so
    // both need an answer here before LOG, MENU, SAVE and LOAD are enabled.
    test::message_doubles().log_is_empty = [] { return false; };
    scene_state().flags.SaveEnable = 1;
    slot_table_valid() = true;
    // Slot 0 is the one the quick load depends on: without it only QLOAD is disabled.
    save_slots()[0].used = true;
  }
  void TearDown() override {
    save_slots()[0].used = false;
    slot_table_valid() = false;
    MessageTest::TearDown();
  }
  // Window 0 with its frame and buttons, showing text.
  void ShowingText() {
    Frame();
    // A failed ASSERT in a helper leaves the helper only; the calling test would go on without a
    // frame.
    ASSERT_TRUE(message_window_create_frame());
    MessageWindow& w = message_windows()[0];
    w.state = 2;
    w.has_texture = true;
    w.page_counter = 1;
  }
  // Puts the cursor at the middle of the button's rectangle. The tests call ShowingText first, so
  // that the frame and its buttons exist.
  static void PointAt(const int button) {
    RECT r;
    ASSERT_TRUE(button_rect(button, false, &r));
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Tests compare this count before and after an action, which shows how many sounds were started
  // and not just that one is playing.
  static int Buffers() { return platform::test::LiveSoundBufferCount(); }
};

// Expected answers in the order SKIP AUTO LOG MENU SAVE QSAVE LOAD QLOAD and run-ahead.
struct EnableCase {
  const char* name;
  // A plain function pointer, so the setup lambdas cannot capture anything and work on the global
  // state.
  void (*setup)();
  const char* expected;
};

class EnableRulesTest : public ButtonsTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableRulesTest, AnswersOfEveryButton) {
  GetParam().setup();
  std::string answers;
  // Index 8 is left out because it is not a button; the ninth digit is therefore the answer for 9,
  // the run-ahead.
  for (const int i : {0, 1, 2, 3, 4, 5, 6, 7, 9}) answers += button_enabled(i) ? '1' : '0';
  EXPECT_EQ(answers, GetParam().expected);
  // Removes the menu that the MenuWindowActive case opens, so that it does not stay current for
  // the next case.
  delete CMenu::Current();
}

SceneSystemFlags& Flags() { return scene_state().flags; }

// Read each string by position. InputLocked gives 000111110: SKIP, AUTO, LOG and the run-ahead are
// off, the menu, save and load buttons stay on. A mode that is already on keeps its own button
// enabled even under another process, and an open backlog leaves LOG enabled, which is the button
// that closes it.
INSTANTIATE_TEST_SUITE_P(
    Rules, EnableRulesTest,
    ::testing::Values(
        EnableCase{"Everything", [] {}, "111111111"},
        EnableCase{"AnotherProcessOnTop", [] { new tovrane::CProcess("Camp"); }, "000000000"},
        EnableCase{"SystemMenuOpen",
                   [] {
                     new tovrane::CProcess("SystemMenu");
                     // Script is created after SystemMenu and the answers are still all 0, so the
                     // rule cannot rest on the newest process alone.
                     new tovrane::CProcess("Script");
                   },
                   "000000000"},
        EnableCase{"TopMenuOpen", [] { system_menu_calls().top_menu_open = [] { return true; }; }, "000000000"},
        EnableCase{"SkipRequestedWithoutC",
                   [] {
                     new tovrane::CProcess("Camp");
                     Flags().MsgSkipMode = 1;
                   },
                   "100000000"},
        EnableCase{"AutoOnWithoutC",
                   [] {
                     new tovrane::CProcess("Camp");
                     Flags().MsgAutoMode = 1;
                   },
                   "010000000"},
        EnableCase{"InputLocked", [] { Flags().DisableInput = 1; }, "000111110"},
        EnableCase{"SkipForbidden", [] { Flags().DisableSkip = 1; }, "011111111"},
        EnableCase{"BacklogForbidden", [] { Flags().DisableLog = 1; }, "110111111"},
        EnableCase{"LogEmpty", [] { test::message_doubles().log_is_empty = nullptr; }, "110111111"},
        EnableCase{"BacklogOpen", [] { test::message_doubles().backlog_is_open = [] { return true; }; }, "001111110"},
        EnableCase{"MenuWindowActive",
                   [] { CMenu::Open(new CMenu(), framed_menu::kAutomatic, 30, nullptr, nullptr, 0); }, "001111110"},
        EnableCase{"SystemMenuMayNotOpen", [] { system_menu_calls().system_menu_may_open = nullptr; }, "111001011"},
        EnableCase{"SavingNotAllowed", [] { Flags().SaveEnable = 0; }, "111100111"},
        EnableCase{"LoadingNotAllowed", [] { Flags().LoadEnable = 0; }, "111111001"},
        EnableCase{"NoQuickSave", [] { save_slots()[0].used = false; }, "111111101"},
        EnableCase{"SelectionSkipForbidden", [] { Flags().DisableSelSkip = 1; }, "111111110"},
        EnableCase{"SceneBlocked", [] { scene_waits().advance_block_time = 1.0; }, "111111110"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonsTest, ButtonsPlayTheirStateAnimations) {
  ShowingText();
  EXPECT_EQ(button_bar().buttons[3].sprite->animation_name, "MENU_ENABLE");
  system_menu_calls().system_menu_may_open = nullptr;
  // The refresh applies the changed rule to the buttons: MENU changes its animation, while LOG,
  // whose rule still holds, keeps LOG_ENABLE.
  buttons_refresh_enabled();
  EXPECT_EQ(button_bar().buttons[3].sprite->animation_name, "MENU_DISABLE");
  EXPECT_EQ(button_bar().buttons[2].sprite->animation_name, "LOG_ENABLE");
  EXPECT_TRUE(button_set_state(2, 2));
  EXPECT_EQ(button_bar().buttons[2].sprite->animation_name, "LOG_DOWN");
  // False means that nothing was set: the button already has state 2, there is no state 4 (the
  // tests use 0 to 3), and 8 is no button.
  EXPECT_FALSE(button_set_state(2, 2));
  EXPECT_FALSE(button_set_state(2, 4));
  EXPECT_FALSE(button_set_state(8, 1));
}

TEST_F(ButtonsTest, HoverSetsOverAndSounds) {
  ShowingText();
  PointAt(kButtonLog);
  EXPECT_EQ(buttons_hover(true, false), kButtonLog);
  EXPECT_EQ(button_bar().buttons[kButtonLog].state, 1);
  EXPECT_EQ(button_bar().buttons[kButtonLog].sprite->animation_name, "LOG_OVER");
  EXPECT_TRUE(Sounding());
  PointAt(kButtonMenu);
  EXPECT_EQ(buttons_hover(true, false), kButtonMenu);
  EXPECT_EQ(button_bar().buttons[kButtonLog].state, 0);
  // kButtonCount is the answer for "no button". The cursor is still over MENU here, so it is the
  // first argument that turns hovering off and puts the state back to 0.
  EXPECT_EQ(buttons_hover(false, false), kButtonCount);
  EXPECT_EQ(button_bar().buttons[kButtonMenu].state, 0);
}

TEST_F(ButtonsTest, HoveringADisabledButtonNeverChangesItsState) {
  ShowingText();
  system_menu_calls().system_menu_may_open = nullptr;
  buttons_refresh_enabled();
  const int before = Buffers();
  PointAt(kButtonMenu);
  EXPECT_EQ(buttons_hover(true, false), kButtonCount);
  EXPECT_EQ(button_bar().buttons[kButtonMenu].state, 0);
  // The cursor is on the button, so an unchanged count proves that the hover sound was not even
  // started.
  EXPECT_EQ(Buffers(), before);
  EXPECT_FALSE(Sounding());
}

TEST_F(ButtonsTest, NoHoverSoundWhileSkipping) {
  ShowingText();
  scene_state().flags.MsgSkipFlag = 1;
  PointAt(kButtonLog);
  buttons_hover(true, false);
  EXPECT_EQ(button_bar().buttons[kButtonLog].state, 1);
  // The skip flag forces its button to state 3 with the cursor elsewhere; LOG still gets its hover
  // state, only the sound is left out.
  EXPECT_EQ(button_bar().buttons[kButtonSkip].state, 3);
  EXPECT_FALSE(Sounding());
}

TEST_F(ButtonsTest, AutoButtonSilentWhileAutoIsOnAndForcedOn) {
  ShowingText();
  scene_state().flags.MsgAutoMode = 1;
  PointAt(kButtonAuto);
  EXPECT_EQ(buttons_hover(true, false), kButtonAuto);
  // The forced state 3 wins over the hover state 1, although the call still answers that AUTO is
  // under the cursor.
  EXPECT_EQ(button_bar().buttons[kButtonAuto].state, 3);
  EXPECT_FALSE(Sounding());
  PointAt(kButtonLog);
  buttons_hover(true, false);
  EXPECT_TRUE(Sounding());  // another button still sounds
}

TEST_F(ButtonsTest, NoHoverWhileTheBarIsMostlyHidden) {
  ShowingText();
  button_bar().shown = 0.8;
  PointAt(kButtonLog);
  EXPECT_EQ(buttons_hover(true, false), kButtonCount);
  EXPECT_EQ(button_bar().buttons[kButtonLog].state, 0);
}

TEST_F(ButtonsTest, RefusedPressPlaysSe003Once) {
  ShowingText();
  scene_state().flags.SaveEnable = 0;
  const int before = Buffers();
  EXPECT_FALSE(button_press(kButtonSave, true));
  // Each refused press makes one new sound buffer, so the three refusals in this test end at
  // before + 3. Clearing SaveEnable refuses both SAVE and QSAVE.
  EXPECT_EQ(Buffers(), before + 1);
  EXPECT_TRUE(Sounding());
  EXPECT_FALSE(button_press(kButtonQuickSave, true));
  EXPECT_FALSE(button_press(kActionRunAhead, true));  // the run-ahead refuses until the scene has it
  EXPECT_EQ(Buffers(), before + 3);
}

TEST_F(ButtonsTest, SkipAndAutoToggleTheirModes) {
  ShowingText();
  EXPECT_TRUE(button_press(kButtonAuto, true));
  EXPECT_EQ(scene_state().flags.MsgAutoMode, 1);
  EXPECT_EQ(button_bar().buttons[kButtonAuto].state, 3);
  EXPECT_TRUE(button_press(kButtonAuto, true));
  EXPECT_EQ(scene_state().flags.MsgAutoMode, 0);
  EXPECT_TRUE(button_press(kButtonSkip, true));
  // The press sets the requested mode, MsgSkipMode, which is a different flag from the MsgSkipFlag
  // that the hover tests set.
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 1);
}

TEST_F(ButtonsTest, LogOpensWhenAllowedAndClosesWithoutOpen) {
  static int opened = 0, closed = 0;
  // The counters are static so that lambdas without captures can reach them, and they are reset
  // because statics outlive a single run of the test.
  opened = closed = 0;
  test::message_doubles().backlog_open = [] { return ++opened > 0; };
  test::message_doubles().backlog_close = [] { ++closed; };
  EXPECT_TRUE(button_press(kButtonLog, true));
  // With false as the second argument the press closes the log instead of opening it.
  EXPECT_TRUE(button_press(kButtonLog, false));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  scene_state().flags.DisableLog = 1;
  EXPECT_FALSE(button_press(kButtonLog, true));
  EXPECT_EQ(opened, 1);
}

TEST_F(ButtonsTest, LogToggleOpensAClosedBacklogAndClosesAnOpenOne) {
  static bool open = false;
  open = false;
  test::message_doubles().backlog_is_open = [] { return open; };
  // The assignment is also the answer: it marks the backlog open and returns true.
  test::message_doubles().backlog_open = [] { return open = true; };
  test::message_doubles().backlog_close = [] { open = false; };
  log_toggle();
  EXPECT_TRUE(open);
  log_toggle();
  EXPECT_FALSE(open);
  // The backlog is closed at this point, so the toggle tries to open it, and an empty log must
  // prevent that.
  test::message_doubles().log_is_empty = nullptr;
  log_toggle();
  EXPECT_FALSE(open);
}

TEST_F(ButtonsTest, MenuOpensTheSystemMenuAndEndsTheGlide) {
  system_menu_calls().open_system_menu = [] { return true; };
  tovrane::SetCursorGlideTarget(5, 5);
  EXPECT_TRUE(button_press(kButtonMenu, true));
  // A target of -1 means that no glide is under way; otherwise the cursor would still be heading
  // for the 5, 5 set above.
  EXPECT_EQ(tovrane::CursorGlide().target_x, -1);
  system_menu_calls().open_system_menu = nullptr;
  EXPECT_FALSE(button_press(kButtonMenu, true));
}

}  // namespace

}  // namespace window_buttons_test
