// The title process on hand-placed items and recording scripts: the pointer's hover, press and
// click, the chosen item's label and the memory menu's choice called at the next advance, the
// sleep under the story and the wake, the exit with its capture, and the keys the memory menu's
// Enter leaves behind.
#include "frontend/title/title_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "app/typed_text.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "frontend/menus/system_menu_fixture.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_install.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_memory_menu.h"
#include "frontend/title/title_pad.h"
#include "platform/input/keyboard.h"
#include "platform/windows/windows.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_call.h"
#include "script/engine/script_engine.h"
#include "script/save/memory_variables.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/scene_objects.h"
#include "script/scene/scene_hooks.h"
#include "script/variables/script_variables.h"

namespace title_test {
namespace {

using namespace tovrane::frontend;
using Strings = std::vector<std::string>;

// Passed straight to the process's advance, so no test waits for real time.
constexpr double kFrame = 1.0 / 60.0;

// A script whose labels are listed in `labels` (",a,b,") and whose entry appends "name:label"
// and the variable "Result" to the global list `called`.
std::string RecordingScript(const std::string& name, const std::string& labels) {
  // The commas around the label make the search match whole names: "art" is not found in
  // ",start,". The final true turns pattern matching off. Result is read when the label runs, so a
  // click on quit records "menu:quit=2".
  return "function _" + name + "_exist_(label) return string.find('" + labels +
         "', ',' .. label .. ',', 1, true) ~= nil end\n"
         "function _" + name + "_jump_(label) called[#called + 1] = '" + name +
         ":' .. label .. '=' .. GetVar('Result') end\n"
         "function _" + name + "_loop_(label) return nil end\n";
}

// Fixture that drives the title process directly: Send hands it messages, Advance gives it a
// frame, and Called reports which labels the scripts ran. The pointer is the real one, so its
// position must be set before a message that depends on it.
class TitleProcessTest : public toplevel_test::SystemMenuTest {
 protected:
  void SetUp() override {
    SystemMenuTest::SetUp();
    StartDevice();
    ResetEngine();
    title_pad_state() = {};
    tovrane::ClearTypedText();
    // The global script creates the `called` list that the recording scripts append to, so it has
    // to be written before the engine starts.
    WriteLoose("script/_global.scb", "function reload() end function init() end called = {}\n");
    WriteLoose("script/menu.scb", RecordingScript("menu", ",start,quit,cell,"));
    WriteLoose("script/title.scb", RecordingScript("title", ",_mecall,"));
    install_title();
    tovrane::script::InitScriptEngine();
    create_title_data();
    // Two buttons side by side, a decorative picture below them and a button with a right result.
    AddItem({100, 100, 300, 160}, 1, -1, "start");
    // The order of adding gives the indices the tests compare with hover, press and decided: start
    // is 0, quit 1, the picture 2 and cell 3. Result takes the item's own number instead, so quit
    // is index 1 with result 2.
    AddItem({400, 100, 600, 160}, 2, -1, "quit");
    AddItem({100, 300, 600, 400}, -1, -1, "");
    AddItem({700, 100, 900, 160}, 3, 7, "cell");
    // Works from the title data, so the items are added first.
    build_cursor_frames(*title_data());
    // The tests move the user's real pointer; TearDown puts it back here.
    GetCursorPos(&saved_pointer_);
    PointerAt({1000, 600});
  }
  void TearDown() override {
    // The title process goes first, by its own release; the loop after it removes processes a test
    // left on the stack when it stopped early.
    release_title_process();
    while (tovrane::CProcess* top = tovrane::GetTopProcess()) delete top;
    close_me_menu();
    me_menu_state() = {};
    close_title_balloon();
    release_title_data();
    title_flags() = {};
    title_pad_state() = {};
    tovrane::ClearTypedText();
    tovrane::script::test::ResetSceneObjects();
    ResetEngine();
    tovrane::script::test::ClearBindingFamilies();
    tovrane::script::scene_hooks().set_me_flag = nullptr;
    tovrane::script::clear_script_vars();
    SetCursorPos(saved_pointer_.x, saved_pointer_.y);
    SystemMenuTest::TearDown();
  }
  // Runs before each engine start as well as after each test, because the init-once flag, the
  // remembered names and the error count would otherwise carry over from one engine to the next.
  static void ResetEngine() {
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    tovrane::script::test::ClearMemoryVarNames();
    tovrane::script::ResetScriptErrorCount();
  }

  // A result of -1 means that the button does nothing on this item. The script is fixed to menu,
  // so item labels run in menu.scb, while the memory choice runs in title.scb.
  static void AddItem(const RECT rect, const std::int32_t left, const std::int32_t right, const std::string& label) {
    auto item = std::make_unique<CTitleItem>();
    item->rect = rect;
    item->left_result = left;
    item->right_result = right;
    item->label = label;
    item->script = u"menu";
    title_data()->items.push_back(std::move(item));
  }
  static CTitleProcess& Start() {
    exec_title_process();
    // An EXPECT and not an ASSERT, because ASSERT needs a function that returns void.
    EXPECT_NE(title_process(), nullptr);
    return *title_process();
  }

  // The rectangles are in client coordinates while SetCursorPos takes screen ones, hence the
  // conversion.
  void PointerAt(const POINT client) const {
    POINT p = client;
    ClientToScreen(window_, &p);
    SetCursorPos(p.x, p.y);
  }
  // Calls the handler directly instead of going through the queue and returns its answer. lParam
  // is 0, so the position comes from the real pointer and not from the message.
  int Send(const UINT message, const WPARAM wparam = 0) { return title_process()->message(window_, message, wparam, 0); }
  void MoveTo(const POINT client) {
    PointerAt(client);
    Send(WM_MOUSEMOVE);
  }
  void Click(const POINT at) {
    MoveTo(at);
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
  }
  static void Advance() { title_process()->advance(kFrame); }

  // Joins the recorded calls and empties the list, so each use reports what ran since the last
  // one. The text is copied before the pop, after which Lua may free it.
  static std::string Called() {
    lua_State* const state = tovrane::script::GetScriptState();
    luaL_dostring(state, "return table.concat(called, ' ')");
    std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "";
    lua_pop(state, 1);
    luaL_dostring(state, "called = {}");
    return text;
  }

  POINT saved_pointer_{};
};

// One point inside each item, and one outside them all.
constexpr POINT kOnStart{200, 130}, kOnQuit{500, 130}, kOnPicture{300, 350}, kOnCell{800, 130}, kNowhere{1000, 600};

TEST_F(TitleProcessTest, ExecTitleStartsOneProcessAndSetsResultToZero) {
  // A value other than zero, so the zero expected below must come from the start of the title.
  tovrane::script::set_script_var("Result", 5);
  CTitleProcess& process = Start();
  EXPECT_EQ(process.name, "Title");
  EXPECT_TRUE(tovrane::IsTopProcess("Title"));
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 0);
  exec_title_process();
  EXPECT_EQ(title_process(), &process) << "one process";
  EXPECT_EQ(tovrane::ProcessStack().size(), 1u);
}

TEST_F(TitleProcessTest, ClickingAnItemSetsResultAndItsLabelRunsAtTheNextAdvance) {
  Start();
  TakeSounds();
  Click(kOnQuit);
  EXPECT_EQ(title_data()->decided, 1);
  EXPECT_EQ(title_data()->selected, 1);
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 2);
  EXPECT_EQ(TakeSounds(), (Strings{"se004", "se001"}));
  // The click has set the result, but the label waits for the next advance.
  EXPECT_EQ(Called(), "");
  Advance();
  EXPECT_EQ(Called(), "menu:quit=2");
  EXPECT_EQ(title_data()->decided, -1);
  EXPECT_NE(tovrane::script::find_layer(u"BG"), nullptr) << "the title captured for the story";
}

TEST_F(TitleProcessTest, PressingOnOneItemAndReleasingOnAnotherClicksNeither) {
  Start();
  MoveTo(kOnStart);
  Send(WM_LBUTTONDOWN);
  // The press remembers the index of the item under the pointer, here 0; a release counts as a
  // click just on that same item.
  EXPECT_EQ(title_data()->press, 0);
  MoveTo(kOnQuit);
  Send(WM_LBUTTONUP);
  EXPECT_EQ(title_data()->decided, -1);
  EXPECT_EQ(title_data()->press, -1);
  EXPECT_EQ(title_data()->hover, 1) << "the release only moves the hover";
  Advance();
  EXPECT_EQ(Called(), "");
}

TEST_F(TitleProcessTest, MovingOffAHeldItemClearsTheHoverAndMovingBackRestoresIt) {
  Start();
  MoveTo(kOnStart);
  Send(WM_LBUTTONDOWN);
  MoveTo(kOnQuit);
  // The pointer is on quit, yet hover is -1 and not 1 while the button is down on start.
  EXPECT_EQ(title_data()->hover, -1) << "only the pressed item can be hovered";
  MoveTo(kOnStart);
  EXPECT_EQ(title_data()->hover, 0);
  Send(WM_LBUTTONUP);
  EXPECT_EQ(title_data()->decided, 0);
}

TEST_F(TitleProcessTest, ARightClickActsOnlyOnAnItemWithARightResult) {
  Start();
  TakeSounds();
  MoveTo(kOnStart);
  Send(WM_RBUTTONDOWN);
  Send(WM_RBUTTONUP);
  EXPECT_EQ(title_data()->decided, -1);
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 0);
  MoveTo(kOnCell);
  // The right click acts on the press, without waiting for the release. It picks index 3 and sets
  // Result to the right result 7, not the left result 3.
  Send(WM_RBUTTONDOWN);
  EXPECT_EQ(title_data()->decided, 3);
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 7);
  // A second press with no release between them adds no sound, so the list holds two hover sounds
  // and a single click.
  Send(WM_RBUTTONDOWN);
  EXPECT_EQ(TakeSounds(), (Strings{"se004", "se004", "se002"})) << "a held button clicks once";
  Send(WM_RBUTTONUP);
  Advance();
  EXPECT_EQ(Called(), "menu:cell=7");
}

TEST_F(TitleProcessTest, TheCursorShapeAndTheHoverSoundFollowThePointer) {
  Start();
  TakeSounds();
  MoveTo(kOnStart);
  EXPECT_EQ(tovrane::GetCursorShape(), 2);
  // Still inside the start item, so the hover does not change and no second sound plays.
  MoveTo({250, 140});
  EXPECT_EQ(TakeSounds(), Strings{"se004"}) << "once per item";
  MoveTo(kOnPicture);
  EXPECT_EQ(tovrane::GetCursorShape(), 1) << "a picture without a result";
  MoveTo(kOnQuit);
  MoveTo(kOnStart);
  // The picture is silent; the two sounds belong to quit and to start, which sounds again because
  // the pointer had left it.
  EXPECT_EQ(TakeSounds(), (Strings{"se004", "se004"}));
  MoveTo(kNowhere);
  EXPECT_EQ(tovrane::GetCursorShape(), 1);
  EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(TitleProcessTest, TypingTheWordMarksEveryNameSeenUntilTheFlagsLoadAgain) {
  // The first entry joins two names with a plus sign, so the test can check that a name inside an
  // entry is found as well.
  title_flags().names.assign({"harbour+harbour_night", "ferry"});
  Start();
  EXPECT_FALSE(FindFlag("ferry"));
  for (const char c : std::string("xBriskTan")) tovrane::AppendTypedText(c);
  Advance();
  EXPECT_TRUE(FindFlag("ferry"));
  EXPECT_TRUE(FindFlag("harbour_night"));
  EXPECT_TRUE(tovrane::TypedText().empty());
  // The names read as seen while their stored flags stay unmarked, so the saved progress is not
  // altered by the typed word.
  EXPECT_FALSE(save_title_flags()) << "nothing to save: no name was marked";
}

TEST_F(TitleProcessTest, ExitLeavesTheTitleAsTheStorysBackgroundAndNoProcess) {
  Start();
  title_data()->exit_requested = true;
  // The process ends itself during this call and takes its data along, so nothing below may use
  // either.
  Advance();
  EXPECT_EQ(title_process(), nullptr);
  EXPECT_EQ(title_data(), nullptr) << "the data went with the process";
  EXPECT_FALSE(tovrane::FindProcess("Title"));
  EXPECT_NE(tovrane::script::find_layer(u"BG"), nullptr);
}

TEST_F(TitleProcessTest, UnderTheStoryTheTitleCapturesItselfAndSleepsUntilWoken) {
  CTitleProcess& process = Start();
  Advance();
  EXPECT_EQ(process.alive, 1) << "on top it stays awake";
  // Constructing a process puts it on top of the stack and deleting it takes it off again, which
  // is how the story is made to come and go here.
  auto* const story = new tovrane::CProcess("Script");
  Advance();
  EXPECT_EQ(process.alive, 0);
  EXPECT_EQ(process.draw_flag, 0);
  EXPECT_NE(tovrane::script::find_layer(u"BG"), nullptr);
  delete story;
  // Waking also suppresses input, so a button still down from the story cannot click an item. The
  // flag falls at an advance that finds the watched buttons up.
  activate_title_mouse();
  EXPECT_EQ(process.alive, 1);
  EXPECT_EQ(process.draw_flag, 1);
  EXPECT_TRUE(title_pad_state().input_suppressed);
  MoveTo(kOnStart);
  EXPECT_EQ(Send(WM_LBUTTONDOWN), 1) << "ignored until the buttons are up";
  EXPECT_EQ(Send(WM_LBUTTONUP), 1);
  EXPECT_EQ(title_data()->decided, -1);
  Advance();  // every watched button is up
  EXPECT_FALSE(title_pad_state().input_suppressed);
  Send(WM_LBUTTONDOWN);
  Send(WM_LBUTTONUP);
  EXPECT_EQ(title_data()->decided, 0);
}

TEST_F(TitleProcessTest, TheSystemMenuAboveKeepsTheTitleAwake) {
  CTitleProcess& process = Start();
  // The same arrangement as with the story above, but a process of this name does not send the
  // title to sleep.
  auto* const menu = new tovrane::CProcess("SystemMenu");
  Advance();
  EXPECT_EQ(process.alive, 1);
  delete menu;
}

TEST_F(TitleProcessTest, TheEnterThatChoseAMemoryLineDoesNotReachTheTitleUntilReleased) {
  Start();
  PointerAt(kOnQuit);
  me_menu_state().key_held = true;
  TakePosted();
  // This Enter counts as the one that chose the line, so it posts nothing. Its release clears the
  // mark, and the next press gets through as a click.
  Send(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(TakePosted().empty());
  Send(WM_KEYUP, VK_RETURN);
  Send(WM_KEYDOWN, VK_RETURN);
  const auto posted = TakePosted();
  // Searches the list instead of comparing it whole, because the key may post other messages
  // beside the click.
  EXPECT_NE(std::find(posted.begin(), posted.end(), std::pair<UINT, WPARAM>{WM_LBUTTONDOWN, 0}), posted.end())
      << "the keyboard cursor clicks";
}

// A title ends (closing its memory menu marks a key held) and a later one starts: its first key
// press moves the keyboard cursor at once.
TEST_F(TitleProcessTest, ANewTitleTakesItsFirstKeyPressAfterAnEarlierTitleEnded) {
  Start();
  release_title_process();
  EXPECT_TRUE(me_menu_state().key_held) << "the ended title's menu was closed";
  // Ending the process released the data too, so the second title needs new items and cursor
  // frames.
  create_title_data();
  AddItem({100, 100, 300, 160}, 1, -1, "start");
  build_cursor_frames(*title_data());
  // Starting must clear the key_held left by the first title; otherwise the Enter below would be
  // swallowed as if still held.
  Start();
  PointerAt(kNowhere);
  TakePosted();
  Send(WM_KEYDOWN, VK_RETURN);
  const auto posted = TakePosted();
  EXPECT_NE(std::find(posted.begin(), posted.end(), std::pair<UINT, WPARAM>{WM_LBUTTONDOWN, 0}), posted.end())
      << "the first key press clicks";
}

TEST_F(TitleProcessTest, AMemoryChoiceCallsMecallWithTheLineAsResult) {
  Start();
  // Sets what the menu would report for its third line. The next advance uses it up: it calls the
  // label with Result 2 and puts chosen back to -1, so the choice runs once.
  me_menu_state().chosen = 2;
  Advance();
  EXPECT_EQ(Called(), "title:_mecall=2");
  EXPECT_EQ(me_menu_state().chosen, -1);
  EXPECT_TRUE(me_menu_state().key_held);
  EXPECT_EQ(tovrane::script::find_layer(u"BG"), nullptr) << "only an item's call captures";
}

TEST_F(TitleProcessTest, ALabelThatMakesNewTitleDataEndsTheProcessSafely) {
  // The jump replaces the title data while the process is in the middle of its advance. The
  // process must then end without touching the data it began with and without releasing the new
  // data.
  WriteLoose("script/menu.scb", "function _menu_exist_(label) return true end\n"
                                "function _menu_jump_(label) InitTitle() end\n"
                                "function _menu_loop_(label) return nil end\n");
  Start();
  Click(kOnStart);
  Advance();
  EXPECT_EQ(title_process(), nullptr);
  EXPECT_NE(title_data(), nullptr) << "the new data stays";
  EXPECT_FALSE(tovrane::FindProcess("Title"));
}

TEST_F(TitleProcessTest, MessagesWaitWhileADialogBoxIsOpen) {
  Start();
  tovrane::ShellState().dialog_box_mode = 1;
  MoveTo(kOnStart);
  EXPECT_EQ(title_data()->hover, -1);
  // Put back by hand, as this fixture's own TearDown does not reset the dialog state.
  tovrane::ShellState().dialog_box_mode = 0;
}

TEST_F(TitleProcessTest, ActiveMouseAndExitTitleWithoutAProcessOrDataDoNothing) {
  release_title_data();
  // luaL_dostring gives 0 when the script ran without an error, so none of the three calls may
  // fail for want of a title. ActiveMouse must not leave input suppressed either, since no process
  // is there to lift it.
  ASSERT_TRUE(luaL_dostring(tovrane::script::GetScriptState(), "ExitTitle() ActiveMouse() InterruptSkip()") == 0);
  EXPECT_EQ(title_process(), nullptr);
  EXPECT_FALSE(title_pad_state().input_suppressed);
}

}  // namespace
}  // namespace title_test
