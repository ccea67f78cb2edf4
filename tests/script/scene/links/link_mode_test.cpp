// Link mode's start and the replay of a recorded decision, `_setlink`'s record, the commands as a
// script calls them, and the move of the hover with a moving link sprite.
#include <gtest/gtest.h>

#include <string>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/strings.h"
#include "script/scene/links/link_fixture.h"
#include "script/scene/objects/layer_commands.h"
#include "script/scene/objects/link_hover.h"
#include "script/variables/script_variables.h"

namespace link_test {
namespace {

using tovrane::script::get_script_var;
using tovrane::script::start_link_mode;

using LinkModeTest = LinkTest;

// The pointer begins at (5, 5), away from both links, so ending at (640, 360) can only come from
// the focus name "b". link_cancel_held is set although no key is down; a later frame step clears
// it.
TEST_F(LinkModeTest, StartingLinkModeClosesTheWindowHoldsTheScriptAndPutsThePointerOnTheFocus) {
  AddSprite(u"a", 100, 100);
  AddSprite(u"b", 640, 360);
  Link(u"a", 1);
  Link(u"b", 2);
  tovrane::Settings().CursorAutoMove = 1;
  PointerAt(5, 5);
  start_link_mode(true, u"b", u"a");
  EXPECT_EQ(Waits().link_hold, 1);
  EXPECT_EQ(State().link_mode, 1);
  EXPECT_TRUE(State().link_cancel_ok);
  EXPECT_TRUE(State().link_cancel_held);
  EXPECT_EQ(State().cancel_link_name, u"a");
  EXPECT_EQ(tovrane::CursorGlide().follow, 1);
  EXPECT_EQ(State().snapshot_wanted, 1) << "a save snapshot is asked for";
  const POINT pointer = PointerInClient();
  EXPECT_EQ(pointer.x, 640);
  EXPECT_EQ(pointer.y, 360);
}

// The same focus as above with the setting off. Settings are shared between tests, so each test
// that depends on this one sets it itself.
TEST_F(LinkModeTest, WithoutCursorAutoMoveThePointerStays) {
  AddSprite(u"b", 640, 360);
  Link(u"b", 2);
  tovrane::Settings().CursorAutoMove = 0;
  PointerAt(5, 5);
  start_link_mode(false, u"b", u"");
  EXPECT_EQ(PointerInClient().x, 5);
}

// In fast forward the decision comes from link_choices at link_choice_position, which then moves
// on by one. The recorded group 4 differs from the link's group 1, which shows that Code is taken
// from the record.
TEST_F(LinkModeTest, AReplayTakesTheRecordedDecisionWithoutWaiting) {
  AddSprite(u"a", 100, 100);
  Link(u"a", 1);
  State().fast_forward = true;
  State().link_choices = {{0, 4}};
  start_link_mode(false, u"", u"");
  EXPECT_EQ(get_script_var("Code"), 4);
  EXPECT_EQ(Waits().link_hold, 0) << "the script goes on at once";
  EXPECT_EQ(State().link_mode, 0);
  EXPECT_TRUE(State().link_list.empty());
  EXPECT_EQ(State().link_choice_position, 1u);
  EXPECT_EQ(State().link_choices.size(), 1u) << "a replay records nothing";

  // The position now equals the record's length, so a second start finds no decision left: it logs
  // an error and drops the links.
  Link(u"a", 1);
  start_link_mode(false, u"", u"");
  EXPECT_NE(LogText().find("Script Loading Error. startlink"), std::string::npos) << LogText();
  EXPECT_TRUE(State().link_list.empty());
}

// A load's replay of a decision leaves the decided group's sprites on their decided look, played
// to its end, as the reader's decision left them; the other groups stay as they were.
TEST_F(LinkModeTest, AReplayedDecisionShowsTheDecidedGroupsLook) {
  tovrane::script::CSprite* const left = AddSprite(u"left", 100, 100);
  tovrane::script::CSprite* const right = AddSprite(u"right", 300, 100);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  Link(u"left", 1);
  Link(u"right", 2);
  State().fast_forward = true;
  // Position 1 and group 2, the link "right". The focus name "left" given below has no say in a
  // replay.
  State().link_choices = {{1, 2}};
  start_link_mode(false, u"left", u"");
  EXPECT_EQ(get_script_var("Code"), 2);
  EXPECT_EQ(right->animation_name, "DECIDE");
  // The test never advances the sprite, so the replay itself must have taken the animation to its
  // last cell.
  EXPECT_EQ(right->cell, 5) << "the decided look's last cell";
  EXPECT_EQ(left->animation_name, "NORMAL");
  EXPECT_EQ(Waits().link_hold, 0) << "nothing waits on the look";
}

// A replayed cancel writes -1 like a live one but leaves the link list alone, and link_cancel_ok
// ends false although link mode was started with true.
TEST_F(LinkModeTest, AReplayedCancelKeepsTheLinksWhenCancellingIsAllowed) {
  AddSprite(u"a", 100, 100);
  Link(u"a", 1);
  State().fast_forward = true;
  State().link_choices = {{-1, -1}};
  start_link_mode(true, u"", u"");
  EXPECT_EQ(get_script_var("Code"), -1);
  EXPECT_EQ(State().link_list.size(), 1u);
  EXPECT_FALSE(State().link_cancel_ok);
}

// skip_ahead overrides the replay: with both flags set, link mode starts as it does for a reader,
// takes its hold and raises skip_stop.
TEST_F(LinkModeTest, SkippingAheadStopsAtTheLinksAndWaitsForTheReader) {
  AddSprite(u"a", 100, 100);
  Link(u"a", 1);
  State().fast_forward = State().skip_ahead = true;
  start_link_mode(false, u"", u"");
  EXPECT_TRUE(State().skip_stop);
  EXPECT_EQ(Waits().link_hold, 1);
  EXPECT_EQ(State().link_mode, 1);
}

// Labels are stored under their place in the list, 0 for "N" and 1 for "H". The empty third one
// ends the list, so "S" and "E" are dropped though they are not empty.
TEST_F(LinkModeTest, SetLinkTakesTheLabelsUpToTheFirstEmptyOneAndEndsLinkMode) {
  AddSprite(u"a", 100, 100);
  State().link_mode = 1;
  tovrane::script::set_link(u"a", 3, {"N", "H", "", "S", "E"});
  ASSERT_EQ(State().link_list.size(), 1u);
  const tovrane::script::LinkEntry& link = State().link_list[0];
  EXPECT_EQ(link.group, 3);
  EXPECT_EQ(link.labels, (std::map<std::int32_t, std::string>{{0, "N"}, {1, "H"}}));
  EXPECT_EQ(State().link_mode, 0);
  tovrane::script::set_link(u"nosuch", 1, {"N", "", "", "", ""});
  EXPECT_EQ(State().link_list.size(), 1u) << "no sprite, no link";
}

// The chunk runs through to its end: _startlink takes its hold without stopping the lines after
// it. _clearlink empties the list but does not give that hold back, so link_hold is still 1.
TEST_F(LinkModeTest, TheCommandsAsAScriptCallsThem) {
  AddSprite(u"lamp", 100, 100);
  ASSERT_TRUE(RunScript("before = _haslink(nil)\n"
                        "_setlink('lamp', 2, 'NORMAL', 'HOVER', 'DECIDE', nil, '')\n"
                        "any, empty, named, other = _haslink(nil), _haslink(''), _haslink('LAMP'), _haslink('other')\n"
                        "_startlink(false, 'lamp', '')\n"
                        "_clearlink()\n"
                        "after = _haslink('')\n"));
  EXPECT_EQ(Global("before"), "false");
  EXPECT_EQ(Global("any"), "true");
  EXPECT_EQ(Global("empty"), "true") << "the empty name asks whether any link exists";
  EXPECT_EQ(Global("named"), "true") << "names compare without case";
  EXPECT_EQ(Global("other"), "false");
  EXPECT_EQ(Global("after"), "false");
  EXPECT_EQ(Waits().link_hold, 1);
}

TEST_F(LinkModeTest, TheSpriteCommandPlacesAShownSprite) {
  // An empty name is replaced by a numbered one, so the counter must start over for the first
  // sprite to be sp0000.
  tovrane::script::test::ResetSpriteNameCounter();
  ASSERT_TRUE(RunScript("_sprite('link', '', 0.25, 0.5, 'NORMAL', true)\n_sprite('link', 'named', 0, 0, '', false)"));
  const tovrane::script::SceneObject* first = tovrane::script::find_sprite(u"sp0000");
  ASSERT_NE(first, nullptr);
  // Script positions are fractions of the 1280 x 720 screen: 0.25 x 1280 = 320 and 0.5 x 720 =
  // 360.
  EXPECT_EQ(first->sprite->position.x, 320.0f);
  EXPECT_EQ(first->sprite->position.y, 360.0f);
  EXPECT_EQ(first->sprite->flags, 0x19u) << "shown, playing and looping";
  const tovrane::script::SceneObject* named = tovrane::script::find_sprite(u"named");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->sprite->flags & 1u, 0u) << "no animation, nothing shown";
  EXPECT_EQ(tovrane::script::current_object_name(), u"named");
  // A float ends near 3.4e38, so 1e300 cannot be stored as it is; the command has to accept it
  // without a script error.
  EXPECT_TRUE(RunScript("_sprite('link', nil, 1e300, -1e300, 'NORMAL', false)")) << "huge numbers are held";
}

TEST_F(LinkModeTest, AMovingLinkSpritePostsAMouseMoveSoTheHoverFollows) {
  tovrane::script::CSprite* sprite = AddSprite(u"a", 100, 100);
  tovrane::script::CSprite* other = AddSprite(u"b", 300, 100);
  Link(u"a", 1);
  // Counts the mouse moves waiting for the window and removes them, so each call reports only
  // those posted since the last.
  const auto moves = [this] {
    int count = 0;
    MSG msg{};
    while (PeekMessageW(&msg, window_, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) ++count;
    return count;
  };
  // Empties the queue first, so that moves left from the setup are not counted.
  moves();
  tovrane::script::refresh_link_hover(*other);
  EXPECT_EQ(moves(), 0) << "not a link's sprite";
  tovrane::script::refresh_link_hover(*sprite);
  EXPECT_EQ(moves(), 1);
}

}  // namespace
}  // namespace link_test
