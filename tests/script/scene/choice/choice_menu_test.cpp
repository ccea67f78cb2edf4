// The choice menu: `_select` and `_param` filling it (the callback name, the marks, shortcuts,
// the default), its placement above the message window and by `_SetMenuPos`, `_SetMenuColor`,
// the backdrop under a drawn battle, the replay's answers, and the events through the framed
// menu's advance: decisions, cancels, shortcuts and the clean-up.
#include "script/scene/choice/choice_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/process/adapters.h"
#include "core/scene/core.h"
#include "device/d3d/d3d_application.h"
#include "script/engine/script_engine.h"
#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/records/choice_record.h"
#include "script/scene/choice/choice_replay.h"
#include "script/message/scene_calls.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/scene_device_fixture.h"
#include "script/sound/sound_limit.h"
#include "script/state/scene_state.h"
#include "script/variables/script_variables.h"
#include "tlib/language/text_table.h"
#include "platform/windows/window_internal.h"

namespace choice_menu_test {

using namespace tovrane::script;

namespace {

using framed_menu::kAutomatic;

// Tests fill a menu through Select and Param, look at it through Shown, and drive it with Key and
// Advance. The menus, the message system, the choice record and the script variables are shared by
// the whole process, so they are reset before and after each test; otherwise an open menu or an
// old variable would pass into the next one.
class ChoiceMenuTest : public scene_test::SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(false));
    test::ResetChoiceMenu();
    test::ResetMessageSystem();
    test::ResetChoiceRecord();
    clear_script_vars();
  }
  void TearDown() override {
    // The menus and messages are reset while the script engine and the device still exist; the
    // device closes after them and the base fixture goes last.
    test::ResetChoiceMenu();
    test::ResetMessageSystem();
    test::ResetChoiceRecord();
    clear_script_vars();
    // Several tests end with a key still down, such as Return or keypad 1, and the next test would
    // start with it held.
    platform::test::ResetKeyboardState();
    ShutdownScriptEngine();
    test::ResetInitOnceFlag();
    CloseDevice();
    SceneDeviceTest::TearDown();
  }

  // With no items the call passes a count of 0, which shows the menu already built by Param. The
  // pointers in items must stay valid until the call returns.
  static void Select(std::vector<const char*> items, const std::int32_t cursor = 0, const bool cancel = false,
                     const std::int32_t id = 3) {
    choice_select(id, cancel, cursor, items.data(), items.size());
  }
  static void Param(const std::u16string& text, const std::int32_t value = 0) { choice_param(text, value, nullptr); }
  // The last choice menu opened.
  static CMenu* Shown() { return CMenu::OpenMenus().empty() ? nullptr : CMenu::OpenMenus().back(); }
  // The height of one menu row: 1.2 times the message line, with the fraction cut off, so a line
  // of 24 gives 28. Expected heights multiply this rounded value, not the exact one.
  static std::int32_t Line() { return static_cast<std::int32_t>(static_cast<float>(message_metrics().line) * 1.2f); }

  // The input layer's key for the framed menu's advance, and the taken key state for shortcuts.
  static void Key(const UINT vk, const bool down) {
    // 0x80 marks a key as down. Both key states change together, so the cursor keys and the
    // shortcuts see the same keyboard in a frame.
    In().keys[vk] = down ? 0x80 : 0;
    platform::win::apply_key_change(platform::win::key_change(vk, down));
  }
  static tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }
  // Copying the keys after the step makes a key set before this call a new press for one frame
  // only; in later frames it counts as held.
  static void Advance() {
    CMenu::AdvanceCurrent(1.0 / 60.0);
    std::memcpy(In().previous_keys, In().keys, sizeof In().keys);
  }
  // A frame with every key up, so the menu's wait for released keys is over.
  static void Settle() { Advance(); }
  // An empty log, or an entry without lines, gives an empty string, so a comparison fails cleanly
  // instead of calling back() on an empty container.
  static std::u16string LastLogLine() {
    const auto& log = message_system_instance().log;
    return log.empty() || log.back().lines.empty() ? u"" : log.back().lines.back();
  }
};

// "$cb" names the callback and takes no item index, so "b" gets value 1. The empty string ends the
// list, and "c" after it is dropped. Each text is shown with a space on both sides.
TEST_F(ChoiceMenuTest, SelectReadsTheCallbackNameAndItemsUpToTheFirstEmptyOne) {
  Select({"$cb", "a", "b", "", "c"});
  CMenu* const menu = Shown();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0]->text, u" a ");
  EXPECT_EQ(menu->items[1]->value, 1);
  EXPECT_EQ(choice_state().callback_name, "cb");
  EXPECT_TRUE(choice_state().menu_open);
  EXPECT_EQ(choice_state().current, nullptr) << "the next _param starts a new menu";
  EXPECT_EQ(CMenu::Current(), menu);
}

TEST_F(ChoiceMenuTest, MovingTheCursorCallsTheScriptFunctionWithIndexAndValue) {
  InitScriptEngine();
  lua_State* const state = GetScriptState();
  // The callback appends "index,value;" at each call, so the string shows how often it ran as well
  // as with what.
  ASSERT_EQ(luaL_dostring(state, "told = '' function cb(i, v) told = told .. i .. ',' .. v .. ';' end"), 0);
  Select({"$cb", "a", "b"});
  ASSERT_EQ(luaL_dostring(state, "told = ''"), 0);  // the focus on showing told (0, 0)
  Shown()->MoveCursor(1);
  lua_getglobal(state, "told");
  EXPECT_STREQ(lua_tostring(state, -1), "1,1;");
  lua_pop(state, 1);
}

// One row of the table below. The keys have to be listed in the order in which the menu's
// shortcuts are iterated, because the two lists are compared element by element.
struct ParamCase {
  const char* name;
  std::u16string text;
  std::u16string shown;
  std::uint32_t flags;
  std::uint32_t colour;
  bool is_default;
  std::vector<std::uint8_t> keys;
};

class ChoiceParamTest : public ChoiceMenuTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(ChoiceParamTest, MarksSetTheItem) {
  const ParamCase& c = GetParam();
  // A plain item takes index 0 first, so the item under test sits at index 1 and its index cannot
  // be mistaken for a value left at zero.
  Param(u"first");
  Param(c.text, 9);
  auto* const menu = dynamic_cast<CSelectMenu*>(choice_state().current);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 2u);
  const CMenu::Item& item = *menu->items[1];
  EXPECT_EQ(item.text, c.shown);
  EXPECT_EQ(item.flags, c.flags);
  EXPECT_EQ(item.word, c.colour);
  EXPECT_EQ(item.value, 9);
  // -1 means that no item was marked as the default.
  EXPECT_EQ(choice_state().default_cursor, c.is_default ? 1 : -1);
  std::vector<std::uint8_t> keys;
  // Without any shortcut the pointer may be null; keys then stays empty, as the rows without a key
  // expect.
  if (menu->shortcuts)
    for (const auto& [key, entry] : *menu->shortcuts) {
      keys.push_back(key);
      EXPECT_EQ(entry.index, 1);
    }
  EXPECT_EQ(keys, c.keys);
}

// In "&-1word" the minus keeps the key out of the text, and the digit is bound twice, as 0x31 on
// the main row and 0x61 on the keypad. In "&yword" the text keeps the small letter while the bound
// key is the capital. Both rows with a plus expect the colour 0xFF0090FF, the others white.
INSTANTIATE_TEST_SUITE_P(
    Marks, ChoiceParamTest,
    ::testing::Values(ParamCase{"DefaultShortcutShownStar", u"!&+Y*word", u" word(Y) ", 8, 0xFF0090FFu, true, {'Y'}},
                      ParamCase{"HiddenDigitAlsoOnTheKeypad", u"&-1word", u" word ", 0, 0xFFFFFFFFu, false,
                                {0x31, 0x61}},
                      ParamCase{"LowerCaseKeyMapsUpper", u"&yword", u" word(y) ", 0, 0xFFFFFFFFu, false, {'Y'}},
                      ParamCase{"AtAndPlus", u"@+word", u" word ", 0x14, 0xFF0090FFu, false, {}},
                      ParamCase{"Plain", u"word", u" word ", 0, 0xFFFFFFFFu, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChoiceMenuTest, AnEmptyParamTextDiscardsTheMenuBeingBuilt) {
  Param(u"one");
  // Shows that a menu was really being built; without this the null check below could pass for
  // nothing.
  ASSERT_NE(choice_state().current, nullptr);
  Param(u"");
  EXPECT_EQ(choice_state().current, nullptr);
  EXPECT_TRUE(CMenu::OpenMenus().empty());
}

// A choice needs its text: a nil text is an argument error, and the menu being built stays.
TEST_F(ChoiceMenuTest, ANilParamTextIsRefusedAndKeepsTheMenu) {
  InitScriptEngine();
  lua_State* const state = GetScriptState();
  ASSERT_EQ(luaL_dostring(state, "_param('one', 0, nil)"), 0);
  CMenu* const menu = choice_state().current;
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(luaL_dostring(state, "_param(nil, 1, nil)"), 0);
  // lua_tostring gives null for a value that is no string, and a std::string must not be built
  // from null.
  const std::string error = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
  lua_pop(state, 1);
  EXPECT_NE(error.find("_param"), std::string::npos) << error;
  // The same pointer with one item shows that the failed call neither replaced the menu nor added
  // a blank item.
  EXPECT_EQ(choice_state().current, menu);
  EXPECT_EQ(menu->items.size(), 1u);
}

TEST_F(ChoiceMenuTest, AMenuDeletedWhileBeingFilledLeavesNoCurrentMenu) {
  Param(u"one");
  delete choice_state().current;  // as every framed menu goes in a story reset
  // Deleting the menu must itself clear this pointer, since a later _param would otherwise add its
  // item to freed memory.
  EXPECT_EQ(choice_state().current, nullptr);
  EXPECT_TRUE(choice_state().positions.empty());
}

// Cursor 0 also stands for no choice of cursor: the item marked with an exclamation mark wins,
// here index 1, and only without one does the first item get the cursor. A cursor of 2 is taken as
// it is.
TEST_F(ChoiceMenuTest, CursorZeroKeepsTheDefaultElseTheFirst) {
  Param(u"a");
  Param(u"!b");
  Param(u"c");
  Select({});
  EXPECT_EQ(Shown()->current, 1);
  test::ResetChoiceMenu();
  Select({"a", "b", "c"});
  EXPECT_EQ(Shown()->current, 0);
  test::ResetChoiceMenu();
  Select({"a", "b", "c"}, 2);
  EXPECT_EQ(Shown()->current, 2);
}

class ChoiceLayoutTest : public ChoiceMenuTest {
 protected:
  // Window 0 open and showing text, its frame top known.
  void OpenWindow(const std::int32_t frame_top) {
    Frame();
    ASSERT_TRUE(message_window_create_frame());
    MessageWindow& w = current_message_window();
    // The window's fields are set by hand, so no text has to be typed, and the bottom limit is an
    // exact number the tests can calculate with.
    w.state = 2;
    w.has_texture = true;
    w.page_counter = 1;
    w.lines_drawn = 1;
    window_limits().choice_area_bottom = frame_top;
  }
  static std::vector<std::string> Items(const int n) {
    std::vector<std::string> items;
    for (int i = 0; i < n; ++i) items.push_back("item " + std::to_string(i));
    return items;
  }
  static void SelectItems(const int n) {
    // Select gets pointers into these strings, so the list is filled completely before the first
    // c_str is taken; moving a short string would move its characters too.
    static std::vector<std::string> texts;
    texts = Items(n);
    std::vector<const char*> items;
    for (const auto& t : texts) items.push_back(t.c_str());
    Select(items);
  }
};

TEST_F(ChoiceLayoutTest, ALongListGetsFourLinesFewerThanFitAboveTheWindow) {
  OpenWindow(500);
  SelectItems(16);
  // The division drops a partial row. With a scene top of 0 and a row of 36, 500 / 36 is 13, less
  // 4 is 9 rows, a height of 324. Sixteen items are more than that, so the limit applies.
  const std::int32_t room = (500 - message_metrics().scene.top) / Line() - 4;
  EXPECT_EQ(Shown()->fixed_height, room * Line());
}

TEST_F(ChoiceLayoutTest, AShortListGetsItsLines) {
  OpenWindow(500);
  SelectItems(3);
  EXPECT_EQ(Shown()->fixed_height, 3 * Line());
}

TEST_F(ChoiceLayoutTest, SetMenuPosMovesTheMenuByTheSceneSize) {
  // A position counts from the centre at 0.5, so 0.25 moves the menu left and 0.75 moves it down
  // by a quarter of the scene: 320 and 180 in a scene of 1280 by 720.
  set_menu_position(0.25f, 0.75f);
  SelectItems(3);
  const CMenu& menu = *Shown();
  const RECT scene = message_metrics().scene;
  const std::int32_t width = menu.client_rect.right - menu.client_rect.left;
  EXPECT_EQ(menu.x, (1280 - width) / 2 + static_cast<std::int32_t>((scene.right - scene.left) * -0.25f));
  EXPECT_EQ(menu.y, (720 - menu.fixed_height) / 2 + static_cast<std::int32_t>((scene.bottom - scene.top) * 0.25f));
  // 0.5 means no shift, so the position serves one menu and does not move the next one.
  EXPECT_EQ(choice_state().pending_x, 0.5f) << "taken by the menu";
}

TEST_F(ChoiceLayoutTest, AMenuWiderThanTheScreenIsCentredBySignedArithmetic) {
  const std::string wide(400, 'W');
  Select({wide.c_str()});
  const CMenu& menu = *Shown();
  // The case needs a menu wider than the screen. A width of 3000 gives (1280 - 3000) / 2 = -860,
  // which unsigned arithmetic would turn into a huge positive number. x keeps the negative value
  // while the client area is moved to the left margin.
  ASSERT_GT(menu.client_rect.right - menu.client_rect.left, 1280);
  EXPECT_LT(menu.x, 0);
  EXPECT_EQ(menu.client_rect.left, menu.margin_left) << "kept on the screen";
}

TEST_F(ChoiceLayoutTest, AHugeOrNaNPositionKeepsTheMenuOnTheScreen) {
  // Converting either value to an integer is undefined in C++, so both have to be dealt with
  // before the cast.
  set_menu_position(1e30f, std::nanf(""));
  SelectItems(3);
  const CMenu& menu = *Shown();
  EXPECT_GE(menu.frame_rect.left, 0);
  EXPECT_LE(menu.frame_rect.right, 1280);
  EXPECT_EQ(menu.y, (720 - menu.fixed_height) / 2) << "NaN: no shift";
}

TEST_F(ChoiceMenuTest, SetMenuColorTintsTheNextMenu) {
  InitScriptEngine();
  ASSERT_EQ(luaL_dostring(GetScriptState(), "_SetMenuColor(255, 300, 0, 0) _SetMenuPos(0.5, 0.5)"), 0);
  Select({"a"});
  // Each part keeps its low eight bits and is not limited to 255: 300 is 0x12C, so the red part
  // becomes 0x2C.
  EXPECT_EQ(Shown()->tint, 0xFF2C0000u);
}

TEST_F(ChoiceMenuTest, ADrawnBattleGivesTheMenuABackdrop) {
  ASSERT_EQ(tovrane::process::start_stepping([] { return tovrane::pre_shared::make<tovrane::core::stepping::core_t>(); }),
            1);
  auto* const body = tovrane::process::stepping::owner().body;
  ASSERT_NE(body, nullptr);
  body->draw_flag = 0;
  Select({"a"});
  EXPECT_FALSE(Shown()->flags & framed_menu::kMakeBackdrop);
  // The flag is checked on a newly opened menu, so the first one has to go before the draw flag
  // changes.
  test::ResetChoiceMenu();
  body->draw_flag = 1;
  Select({"a"});
  EXPECT_TRUE(Shown()->flags & framed_menu::kMakeBackdrop);
  while (tovrane::process::stepping::owner().body) tovrane::process::stepping::owner().body->Release();
  // The owner outlives this test, so it is marked as not started again once its body is released.
  tovrane::process::stepping::owner().started = false;
}

TEST_F(ChoiceMenuTest, ReplayAnswersFromTheRecordAndLogsWhenItRunsOut) {
  scene_state().fast_forward = true;
  // Each pair is an index and a value. The first call takes {1, 10}, the second {0, 20}; the third
  // finds nothing left and leaves Code at 20.
  scene_state().link_choices = {{1, 10}, {0, 20}};
  Select({"a", "b"}, 0, false, 41);
  EXPECT_EQ(get_script_var("Code"), 10);
  Select({"a", "b"}, 0, false, 42);
  EXPECT_EQ(get_script_var("Result"), 0);
  EXPECT_EQ(get_script_var("Code"), 20);
  Select({"a", "b"}, 0, false, 43);
  EXPECT_EQ(get_script_var("Code"), 20) << "kept";
  // The position also moves past the end, to 3 with two pairs recorded, so it must be compared
  // with the size before it is used as an index.
  EXPECT_EQ(scene_state().link_choice_position, 3u);
  EXPECT_TRUE(CMenu::OpenMenus().empty());
}

TEST_F(ChoiceMenuTest, SkippingAheadStopsAtTheChoiceAndShowsIt) {
  scene_state().fast_forward = true;
  // This flag makes the difference from the replay above: the choice is shown to the player
  // instead of being answered.
  scene_state().skip_ahead = true;
  Select({"a", "b"});
  EXPECT_TRUE(scene_state().skip_stop);
  EXPECT_NE(Shown(), nullptr);
}

TEST_F(ChoiceMenuTest, TheSkipToTheNextChoiceStopsWithTheChoiceShownAndTheSoundBack) {
  WriteLoose("script/_global.scb", "function reload() end function init() end function initialized() end steps = 0");
  // The first two steps open nothing, so the skip has to run the story on to the third. The nil
  // arguments add no items.
  WriteLoose("script/story.scb", R"(
function _story_jump_(label) end
function _story_exist_(label) return true end
function _story_loop_(label)
  steps = steps + 1
  if steps == 3 then _select(1, false, 0, 'a', 'b', nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil) end
  return nil
end
)");
  InitScriptEngine();
  ASSERT_TRUE(exec_script_label(u"story", "top"));
  // A limit other than 0 shows that the skip puts back the earlier value and not just the default.
  DSSound_SetVolumeLimit(-300);
  EXPECT_TRUE(skip_to_next_choice());
  EXPECT_TRUE(scene_state().skip_stop);
  EXPECT_FALSE(scene_state().fast_forward);
  EXPECT_EQ(DSSound_VolumeLimit(), -300);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->items.size(), 2u);
  DSSound_SetVolumeLimit(0);
}

TEST_F(ChoiceMenuTest, DecidingSetsResultCodeRecordsLogsAndCloses) {
  SoundEffects();
  Param(u"a", 5);
  Param(u"b", 6);
  // The marked item takes the cursor, so Return decides index 2 with value 7 without any movement,
  // and index and value cannot be confused.
  Param(u"!c", 7);
  Select({}, 0, false, 2);
  // The menu ignores keys until it has seen a frame with all of them up; without this frame Return
  // would have no effect.
  Settle();
  Key(VK_RETURN, true);
  Advance();
  EXPECT_EQ(get_script_var("Result"), 2);
  EXPECT_EQ(get_script_var("Code"), 7);
  ASSERT_EQ(scene_state().link_choices.size(), 1u);
  EXPECT_EQ(scene_state().link_choices[0], std::make_pair(2, 7));
  EXPECT_EQ(LastLogLine(), u" c ");
  EXPECT_EQ(message_system_instance().log.back().name, text_table_get(SystemTexts(), 0x80));
  EXPECT_TRUE(Sounding()) << "se001";
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_FALSE(choice_state().menu_open);
  ASSERT_FALSE(choice_record().entries.empty());
  // What is recorded is the value 7. at() throws if the key 2 is absent, which fails the test.
  EXPECT_EQ(choice_record().entries[0].menus.at(2), std::vector<std::uint32_t>{7});
}

TEST_F(ChoiceMenuTest, ACancelCountsOnlyWhileAllowed) {
  Select({"a", "b"}, 0, false);
  Settle();
  Key(VK_ESCAPE, true);
  Advance();
  EXPECT_EQ(CMenu::OpenMenus().size(), 1u);
  EXPECT_TRUE(scene_state().link_choices.empty());
  test::ResetChoiceMenu();
  // Escape has to come up first, or the second menu would wait for its release and see no new
  // press.
  Key(VK_ESCAPE, false);
  Select({"a", "b"}, 0, true);
  Settle();
  Key(VK_ESCAPE, true);
  Advance();
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  ASSERT_EQ(scene_state().link_choices.size(), 1u);
  // A cancel is recorded like a decision, with -1 for both index and value, so it takes its own
  // place in the list.
  EXPECT_EQ(scene_state().link_choices[0], std::make_pair(-1, -1));
  EXPECT_EQ(get_script_var("Result"), -1);
  EXPECT_EQ(LastLogLine(), text_table_get(SystemTexts(), 0x81));
}

TEST_F(ChoiceMenuTest, AShortcutDecidesItsItemOnceAndNeverAStarredOne) {
  Param(u"&1a", 10);
  Param(u"*&2b", 20);
  Select({});
  Settle();
  Key('2', true);
  Advance();
  EXPECT_EQ(CMenu::OpenMenus().size(), 1u) << "a starred item";
  Key('2', false);
  // The item was given the main-row digit; the keypad key decides it through the second binding.
  Key(VK_NUMPAD1, true);
  Advance();
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_EQ(get_script_var("Code"), 10);
  EXPECT_EQ(scene_state().link_choices.size(), 1u);
}

TEST_F(ChoiceMenuTest, AShortcutHeldWhenTheMenuOpensWaitsForItsRelease) {
  Key('1', true);
  Param(u"&1a", 10);
  Select({});
  // The key is down from before the menu opened, so none of these frames may count it as a press.
  for (int frame = 0; frame < 3; ++frame) Advance();
  EXPECT_EQ(CMenu::OpenMenus().size(), 1u);
  Key('1', false);
  Advance();
  Key('1', true);
  Advance();
  // The key is still down in this second frame, which must not record the decision again.
  Advance();
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_EQ(scene_state().link_choices.size(), 1u) << "once";
}

TEST_F(ChoiceMenuTest, AnotherWindowInFrontIgnoresShortcuts) {
  Param(u"&1a", 10);
  Select({});
  Settle();
  const HWND other = CreateWindowExW(0, u"MessageTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
  ShowWindow(other, SW_SHOW);
  // The choice window is no longer the active one, though the key state still shows the press.
  SetActiveWindow(other);
  Key('1', true);
  Advance();
  // An expectation that fails here lets the test go on, so the extra window is still destroyed.
  EXPECT_EQ(CMenu::OpenMenus().size(), 1u);
  DestroyWindow(other);
}

}  // namespace

}  // namespace choice_menu_test
