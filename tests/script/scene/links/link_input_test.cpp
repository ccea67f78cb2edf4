// The script process's link input on fixture sprites and layers: the wheel's key presses, the
// hover under the pointer, the arrow keys' choice, the decision and the cancel with its keys.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "app/shell_calls.h"
#include "core/sound/sound_recorder.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "script/protocol/script_process.h"
#include "script/scene/frame/scene_frame_steps.h"
#include "script/scene/links/link_fixture.h"
#include "script/variables/script_variables.h"

namespace link_test {
namespace {

using tovrane::script::decide_link;
using tovrane::script::get_script_var;
using tovrane::script::start_link_mode;

// Adds to the link frame the two ways these tests talk to the input code: messages sent straight
// to the handler, whose return value is checked, and keys the handler itself posts, which are read
// back from the window's queue.
class LinkInputTest : public LinkTest {
 protected:
  // Link mode with nothing selected.
  static void Start(const bool cancel_allowed = false) { start_link_mode(cancel_allowed, u"", u""); }
  // The keys posted to the window, taken off its queue.
  std::vector<WPARAM> PostedKeys() const {
    // Both filter bounds are WM_KEYDOWN, so other messages stay queued. PM_REMOVE empties the
    // queue of keys, so a second call returns only what was posted since.
    std::vector<WPARAM> keys;
    MSG msg{};
    while (PeekMessageW(&msg, window_, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) keys.push_back(msg.wParam);
    return keys;
  }
  // The default data of 1 is a repeat count of one with bit 30 clear, a fresh press. Passing
  // 0x40000001 sets bit 30, which Windows uses for a key that was already down, so the press
  // counts as an auto-repeat.
  int Key(const WPARAM key, const LPARAM data = 1) const { return Send(WM_KEYDOWN, key, data); }
};

// One wheel message and its outcome: the keys posted for it and the signed remainder left in
// wheel_rest for the next message.
struct WheelCase {
  const char* name;
  int delta;
  std::vector<WPARAM> keys;
  std::int32_t rest;
};

class WheelTest : public LinkInputTest, public testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, OneKeyPerMessageAndTheRestKeptWithItsSign) {
  const WheelCase& c = GetParam();
  // The delta travels as a signed 16-bit value in the high word. Going through uint16 keeps a
  // negative one to its own 16 bits: -130 becomes 0xFF7E and the parameter 0xFF7E0000.
  EXPECT_EQ(Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(c.delta)) << 16), 0);
  EXPECT_EQ(PostedKeys(), c.keys);
  EXPECT_EQ(State().wheel_rest, c.rest);
}

// A notch is 120. Two notches at once (-240) still give a single key and leave nothing; -130
// leaves -10 and 250 leaves 10, the remainders by 120 with the delta's sign; -119 is short of a
// notch, so no key comes and all of it is kept.
INSTANTIATE_TEST_SUITE_P(Deltas, WheelTest,
                         testing::Values(WheelCase{"Minus240", -240, {VK_DOWN}, 0},
                                         WheelCase{"Minus130", -130, {VK_DOWN}, -10},
                                         WheelCase{"Minus119", -119, {}, -119},
                                         WheelCase{"Plus250", 250, {VK_UP}, 10}),
                         [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

// The pictures are 40 wide, so "a" spans x 80 to 120 and "b" 90 to 130, and both contain the
// pointer. At 103 the centres are 3 and 7 away, at 108 they are 8 and 2. link_selected is a
// position in link_list, not a group number.
TEST_F(LinkInputTest, TheNearerOfTwoOverlappingSpritesWinsAndALaterLayerWinsOverBoth) {
  AddSprite(u"a", 100, 100);
  AddSprite(u"b", 110, 100);
  Link(u"a", 1);
  Link(u"b", 2);
  Start();
  MoveTo(103, 100);
  EXPECT_EQ(State().link_selected, 0);
  MoveTo(108, 100);
  EXPECT_EQ(State().link_selected, 1);
  EXPECT_EQ(tovrane::GetCursorShape(), 2) << "the pointing shape over a link";
  // The panel spans 70 to 130 and its centre is as far from x = 104 as that of "a", 4 pixels, so
  // distance alone would not choose it.
  AddLayer(u"panel", 100, 100, 60, 60);
  LinkLayer(u"panel", 3);
  MoveTo(104, 100);
  EXPECT_EQ(State().link_selected, 2);
  MoveTo(500, 500);
  EXPECT_EQ(State().link_selected, -1);
  EXPECT_EQ(tovrane::GetCursorShape(), 1);
}

// Hover animations belong to the group, selection to the single link. HOVER_IN and HOVER_OUT
// therefore play only when the pointer crosses from one group to another, while link_selected
// changes with each link.
TEST_F(LinkInputTest, MovingWithinOneGroupChangesTheSelectionWithoutUnhover) {
  tovrane::script::CSprite* a = AddSprite(u"a", 100, 100);
  tovrane::script::CSprite* b = AddSprite(u"b", 200, 100);
  tovrane::script::CSprite* c = AddSprite(u"c", 300, 100);
  Link(u"a", 1);
  Link(u"b", 1);
  Link(u"c", 2);
  Start();
  MoveTo(100, 100);
  EXPECT_EQ(State().link_selected, 0);
  EXPECT_EQ(a->animation_name, "HOVER_IN") << "the whole group lights up";
  EXPECT_EQ(b->animation_name, "HOVER_IN");
  EXPECT_EQ(c->animation_name, "NORMAL") << "another group is untouched";
  a->advance(0.15);  // the hover start ends and the hover loops
  EXPECT_EQ(a->animation_name, "HOVER");
  MoveTo(200, 100);
  EXPECT_EQ(State().link_selected, 1);
  EXPECT_EQ(a->animation_name, "HOVER") << "no unhover within the group";
  MoveTo(300, 100);
  EXPECT_EQ(a->animation_name, "HOVER_OUT");
  EXPECT_EQ(c->animation_name, "HOVER_IN");
  // HOVER_OUT also runs to its end before the sprite is back on NORMAL; the test moves the
  // animation clock by hand.
  a->advance(0.15);
  EXPECT_EQ(a->animation_name, "NORMAL");
}

// LinkLayer records no labels, so there is no animation to play and the shake is the sign of the
// hover. Leaving the layer lowers it to 0.5, not to zero.
TEST_F(LinkInputTest, ALayerLinkShakesWhileHovered) {
  tovrane::script::CLayer* layer = AddLayer(u"panel", 300, 300, 100, 100);
  LinkLayer(u"panel", 1);
  Start();
  MoveTo(300, 300);
  EXPECT_EQ(layer->shake_x, 3.0f);
  EXPECT_EQ(layer->shake_y, 3.0f);
  MoveTo(600, 600);
  EXPECT_EQ(layer->shake_x, 0.5f);
}

// The pointer's start, the centres of the links in list order, the arrow pressed and the client
// position where the pointer must end.
struct ArrowCase {
  const char* name;
  POINT pointer;
  std::vector<POINT> links;
  WPARAM key;
  POINT expected;
};

class ArrowTest : public LinkInputTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowTest, ThePointerGoesToTheCheapestLinkThatWay) {
  const ArrowCase& c = GetParam();
  for (std::size_t i = 0; i < c.links.size(); ++i) {
    // The name's suffix is a single character counted up from '0', so the names run s0, s1 and on.
    // The groups count from 1, which puts each link in a group of its own.
    const std::u16string name = u"s" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    AddSprite(name, static_cast<float>(c.links[i].x), static_cast<float>(c.links[i].y));
    Link(name, static_cast<std::int32_t>(i + 1));
  }
  Start();
  // The pointer is placed without a WM_MOUSEMOVE, so nothing is selected and the key measures from
  // the pointer itself.
  PointerAt(c.pointer.x, c.pointer.y);
  // Any target other than -1 will do here; it stands for a glide under way that the key has to
  // stop.
  tovrane::CursorGlide().target_x = 50;
  EXPECT_EQ(Key(c.key), 0);
  const POINT now = PointerInClient();
  EXPECT_EQ(now.x, c.expected.x);
  EXPECT_EQ(now.y, c.expected.y);
  EXPECT_EQ(tovrane::CursorGlide().target_x, -1) << "the glide stops";
  EXPECT_EQ(tovrane::GetCursorShape(), 2);
}

// The cost is the squared distance times 1.01 less the squared cosine of the angle off the arrow:
// for (50, 60) that is 3600 / 6100 = 0.590. With nothing below, plain distance decides, 16400
// against 92500. LeftOnly passes over a nearer link on the wrong side, and of two equal costs the
// earlier link wins.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArrowTest,
    testing::Values(
        // Costs 0.01 x 40000 = 400 against about (1.01 - 0.590) x 6100 = 2561.
        ArrowCase{"DownPrefersStraightAhead", {100, 100}, {{100, 300}, {150, 160}}, VK_DOWN, {100, 300}},
        ArrowCase{"NothingBelowTakesTheNearest", {100, 100}, {{400, 50}, {200, 20}}, VK_DOWN, {200, 20}},
        ArrowCase{"LeftOnly", {500, 300}, {{600, 300}, {200, 320}}, VK_LEFT, {200, 320}},
        ArrowCase{"UpOnTies", {300, 300}, {{250, 200}, {350, 200}}, VK_UP, {250, 200}}),
    [](const testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST_F(LinkInputTest, WithALinkSelectedAndNothingThatWayTheArrowDoesNothing) {
  AddSprite(u"a", 100, 100);
  AddSprite(u"b", 300, 100);
  Link(u"a", 1);
  Link(u"b", 2);
  Start();
  MoveTo(300, 100);
  ASSERT_EQ(State().link_selected, 1);
  // No mouse move is sent, so "b" stays selected while the pointer sits 10 right and 5 below its
  // centre. Measured from the pointer, VK_LEFT would find "b" itself cheapest, about 26 against
  // 466 for "a", and end at 300.
  PointerAt(310, 105);
  Key(VK_RIGHT);
  EXPECT_EQ(PointerInClient().x, 310);
  Key(VK_LEFT);
  EXPECT_EQ(PointerInClient().x, 100) << "measured from the selected sprite";
}

// The pointer of an inactive window lies at (-2147483648, -2147483648): its distances need more
// than 32 bits, and it lies under no link.
TEST_F(LinkInputTest, AnInactiveWindowsPointerSelectsNothingAndMeasuresIn64Bits) {
  AddSprite(u"a", 100, 300);
  AddSprite(u"b", 600, 200);
  Link(u"a", 1);
  Link(u"b", 2);
  Start();
  MoveTo(100, 300);
  ASSERT_EQ(State().link_selected, 0);
  const HWND other = CreateWindowExW(0, u"MessageTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
  SetActiveWindow(other);
  // This move drops the selection, so the key that follows measures from the inactive window's
  // pointer and not from sprite "a".
  Send(WM_MOUSEMOVE);
  EXPECT_EQ(State().link_selected, -1);
  Key(VK_DOWN);
  SetActiveWindow(window_);
  EXPECT_EQ(PointerInClient().x, 100) << "both lie below and right; the first is nearer the diagonal";
  EXPECT_EQ(PointerInClient().y, 300);
  DestroyWindow(other);
}

// A decision needs a selected link and a fresh press. It sets Code to the link's group, and
// link_choices records the pair of list position and group, here 1 and 8.
TEST_F(LinkInputTest, ReturnAndTheLeftButtonDecideTheSelectedLink) {
  AddSprite(u"a", 100, 100);
  AddSprite(u"b", 300, 100);
  Link(u"a", 7);
  Link(u"b", 8);
  const tovrane::core::test::RecordSoundPlays sounds;
  Start();
  EXPECT_EQ(Waits().link_hold, 1);
  Key(VK_RETURN);
  EXPECT_EQ(State().link_mode, 1) << "nothing selected";
  MoveTo(300, 100);
  Key(VK_RETURN, 0x40000001);
  EXPECT_EQ(State().link_mode, 1) << "a repeat does not decide";
  Key(VK_RETURN);
  EXPECT_EQ(State().link_mode, 0);
  EXPECT_EQ(get_script_var("Code"), 8);
  EXPECT_EQ(State().link_selected, -1);
  EXPECT_EQ(Waits().link_hold, 1) << "link mode's hold gone, the decide animation's running";
  EXPECT_EQ(sounds.effects, (std::vector<std::u16string>{u"se001"}));
  ASSERT_EQ(State().link_choices.size(), 1u);
  EXPECT_EQ(State().link_choices[0], std::make_pair(1, 8));
  EXPECT_EQ(State().link_list.size(), 2u) << "a decision leaves the links in place";

  // The decide animation of "b" never runs to its end in this test, so its hold is cleared by hand
  // before the second round.
  tovrane::script::clear_links();
  Waits().link_hold = 0;
  Link(u"a", 7);
  Start();
  MoveTo(100, 100);
  EXPECT_EQ(Send(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(get_script_var("Code"), 7);
}

// Only "b" is under the pointer, yet its whole group is decided and each of the three sprites adds
// a hold. "other" is in group 2 and adds none.
TEST_F(LinkInputTest, ADecidedGroupOfThreeHoldsTheScriptUntilEveryDecideAnimationEnded) {
  tovrane::script::CSprite* sprites[3] = {AddSprite(u"a", 100, 100), AddSprite(u"b", 200, 100),
                                          AddSprite(u"c", 300, 100)};
  for (const char16_t* name : {u"a", u"b", u"c"}) Link(name, 1);
  AddSprite(u"other", 500, 100);
  Link(u"other", 2);
  Start();
  MoveTo(200, 100);
  Key(VK_RETURN);
  EXPECT_EQ(Waits().link_hold, 3);
  EXPECT_TRUE(tovrane::script::script_process_blocked());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sprites[i]->animation_name, "DECIDE");
    // DECIDE lasts 0.2 s, so one step of 0.25 s ends it and releases that sprite's hold: 2, 1,
    // then 0.
    sprites[i]->advance(0.25);
    EXPECT_EQ(Waits().link_hold, 2 - i);
  }
  EXPECT_FALSE(tovrane::script::script_process_blocked());
  EXPECT_EQ(sprites[0]->end_callback, nullptr) << "the end releases its hold once";
}

// A decide animation may end while it starts: its hold is released all the same.
TEST_F(LinkInputTest, ADecideAnimationThatEndsAsItStartsHoldsNothing) {
  tovrane::script::CSprite* sprite = AddSprite(u"a", 100, 100);
  // The labels come in the order normal, hover, decide, hover start, hover end; the last two are
  // left empty.
  tovrane::script::set_link(u"a", 1, {"NORMAL", "HOVER", "DECIDE_AT_ONCE", "", ""});
  Start();
  MoveTo(100, 100);
  Key(VK_RETURN);
  EXPECT_EQ(sprite->animation_name, "DECIDE_AT_ONCE");
  EXPECT_EQ(Waits().link_hold, 0);
  EXPECT_EQ(sprite->end_callback, nullptr);
}

// The Escape that was down when the links appeared must not cancel them. Starting link mode sets
// link_cancel_held, and frame_pad_keys clears it once it sees the key up; until then a fresh
// WM_KEYDOWN is ignored.
TEST_F(LinkInputTest, EscapeHeldSinceLinkModeBeganCancelsOnlyOnceReleased) {
  AddSprite(u"a", 100, 100);
  Link(u"a", 1);
  tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
  // The high bit marks a key as down. The input object is shared through Instance(), so the key
  // has to be let go again before the test ends.
  in.keys[VK_ESCAPE] = 0x80;
  Start(true);
  Key(VK_ESCAPE);
  EXPECT_EQ(State().link_mode, 1);
  tovrane::script::FrameInput frame;
  frame.in = &in;
  tovrane::script::frame_pad_keys(frame);
  EXPECT_TRUE(State().link_cancel_held) << "still held";
  in.keys[VK_ESCAPE] = 0;
  tovrane::script::frame_pad_keys(frame);
  EXPECT_FALSE(State().link_cancel_held);
  Key(VK_ESCAPE, 0x40000001);
  EXPECT_EQ(State().link_mode, 1) << "a repeat does not cancel";
  Key(VK_ESCAPE);
  EXPECT_EQ(State().link_mode, 0);
  EXPECT_EQ(get_script_var("Code"), -1);
  // A cancel without a cancel link plays no decide animation, so no hold remains, and unlike a
  // decision it empties the link list.
  EXPECT_EQ(Waits().link_hold, 0);
  EXPECT_TRUE(State().link_list.empty());
}

TEST_F(LinkInputTest, ARightClickCancelsOnlyWhenCancellingIsAllowed) {
  AddSprite(u"a", 100, 100);
  Link(u"a", 1);
  // Code starts at 5 so that a refused cancel can be told from one that wrote -1.
  tovrane::script::set_script_var("Code", 5);
  const tovrane::core::test::RecordSoundPlays sounds;
  Start(false);
  EXPECT_EQ(Send(WM_RBUTTONDOWN), 0);
  EXPECT_EQ(State().link_mode, 1);
  EXPECT_EQ(get_script_var("Code"), 5);
  EXPECT_TRUE(sounds.effects.empty());
  Start(true);
  // Starting sets the held flag again. No frame step runs here to clear it, so the test does, or
  // the click would be ignored.
  State().link_cancel_held = false;
  Send(WM_RBUTTONDOWN);
  EXPECT_EQ(get_script_var("Code"), -1);
  EXPECT_EQ(sounds.effects, (std::vector<std::u16string>{u"se002"}));
  ASSERT_EQ(State().link_choices.size(), 1u);
  EXPECT_EQ(State().link_choices[0], std::make_pair(-1, -1));
}

// With a cancel link named, a cancel becomes a decision for that link: Code is its group 9 instead
// of -1, and the links stay.
TEST_F(LinkInputTest, ACancelWithACancelLinkDecidesThatLink) {
  AddSprite(u"a", 100, 100);
  AddSprite(u"back", 300, 100);
  Link(u"a", 1);
  Link(u"back", 9);
  start_link_mode(true, u"", u"back");
  State().link_cancel_held = false;
  Send(WM_RBUTTONDOWN);
  EXPECT_EQ(get_script_var("Code"), 9);
  EXPECT_EQ(Waits().link_hold, 1) << "the decide animation holds; link mode's hold is gone";
  EXPECT_EQ(State().link_list.size(), 2u);
}

// A return of 0 means the message was taken, 1 that it goes on to the window. With DisableInput
// set even 'A' is taken, and neither decision nor cancel gets through.
TEST_F(LinkInputTest, DisabledInputTakesEveryKeyAndLeavesOnlyTheHover) {
  AddSprite(u"a", 100, 100);
  Link(u"a", 1);
  Start(true);
  State().link_cancel_held = false;
  State().flags.DisableInput = 1;
  MoveTo(100, 100);
  EXPECT_EQ(State().link_selected, 0) << "the hover still follows";
  EXPECT_EQ(Key('A'), 0);
  Key(VK_RETURN);
  Send(WM_LBUTTONDOWN);
  Send(WM_RBUTTONDOWN);
  EXPECT_EQ(State().link_mode, 1);
  State().flags.DisableInput = 0;
  EXPECT_EQ(Key('A'), 1) << "other keys go on to the window";
  EXPECT_EQ(Send(WM_LBUTTONUP), 1);
}

// A link's hint is the sprite named "_" plus the link's name, compared without case, so "_B"
// serves "b".
TEST_F(LinkInputTest, HintsShowWhileThePointerMovesAndTheSelectedLinksHintGoes) {
  AddSprite(u"a", 100, 100);
  AddSprite(u"b", 300, 100);
  tovrane::script::CSprite* hint_a = AddSprite(u"_a", 100, 60);
  tovrane::script::CSprite* hint_b = AddSprite(u"_B", 300, 60);
  // Starts fully transparent, so the alpha of 255 seen later must come from the mouse move.
  hint_b->colour = 0x00FFFFFFu;
  Link(u"a", 1);
  Link(u"b", 2);
  Start();
  MoveTo(100, 100);
  EXPECT_EQ(hint_a->colour >> 24, 0u);
  EXPECT_EQ(hint_b->colour >> 24, 255u);
  ASSERT_EQ(hint_b->tweens.size(), 2u);
  EXPECT_EQ(hint_b->tweens[0].type, 7);
  EXPECT_EQ(hint_b->tweens[0].duration, 2.0);
  EXPECT_EQ(hint_b->tweens[1].type, 4);
  EXPECT_EQ(hint_b->tweens[1].a.as_int(), 0);
  EXPECT_EQ(hint_b->tweens[1].duration, 1.0);
}

TEST_F(LinkInputTest, TheScriptProcessAnswersThroughTheLinkInput) {
  tovrane::script::CScriptProcess process;
  EXPECT_EQ(process.message(window_, WM_MOUSEMOVE, 0, 0), 0);
  EXPECT_EQ(process.message(window_, WM_CHAR, 'a', 0), 1);
  tovrane::ShellState().dialog_box_mode = 1;
  EXPECT_EQ(process.message(window_, WM_MOUSEMOVE, 0, 0), 1) << "a modal dialog of the shell is open";
  // The shell state is shared, so the dialog mode is put back for the tests that follow.
  tovrane::ShellState().dialog_box_mode = 0;
}

}  // namespace
}  // namespace link_test
