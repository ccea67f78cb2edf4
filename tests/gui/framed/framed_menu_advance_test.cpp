// The current framed menu's advance: one decision for a held Enter, the wait for the keys to be
// let go after opening, page and wheel steps, no wheel input without a wheel, key repeat, the
// mouse (clicks, scroll arrows, thumb drag), and owners deleting their menu inside the callback.
#include <cstdint>

#include "device/ui/balloon.h"
#include "gui/framed/framed_menu_fixture.h"
#include "support/picture_files.h"

namespace framed_menu_advance_test {

using namespace framed_menu;

namespace {

using framed_test::FramedMenuTest;

class FramedAdvanceTest : public FramedMenuTest {
 protected:
  // A current menu of `count` items showing `visible` of them.
  CMenu* CurrentMenu(const int count, const int visible, const std::uint32_t flags = kNoKeyWait) {
    // The fixed height is a whole number of rows, and Layout has to run after it is set for the
    // new height to count. The messages told while opening and activating are dropped, so a test
    // counts only what its own frames cause.
    CMenu* const menu = OpenMenu(count, flags);
    menu->fixed_height = visible * menu->item_height;
    menu->Layout();
    menu->Activate();
    owner_.told.clear();
    return menu;
  }
  // A frame with the key pressed, then one with it let go.
  void Tap(const UINT vk) {
    Key(vk, true);
    Advance();
    // The frame with the key up ends the press. Without it a second Tap of the same key would be
    // seen as one long hold.
    Key(vk, false);
    Advance();
  }
};

TEST_F(FramedAdvanceTest, HoldingEnterDecidesOnce) {
  CurrentMenu(3, 3);
  Key(VK_RETURN, true);
  for (int frame = 0; frame < 60; ++frame) Advance();
  EXPECT_EQ(owner_.Count(kDecided), 1);
  // The message comes once a frame, which shows that all 60 frames did take input and that the
  // single decision is not due to an advance that stopped early.
  EXPECT_EQ(owner_.Count(kAfterInput), 60);
}

TEST_F(FramedAdvanceTest, AMenuOpenedWhileAKeyIsHeldWaitsUntilEveryKeyIsUp) {
  // The key goes down a frame before the menu exists, so the menu finds it already held. Passing 0
  // for the flags leaves out kNoKeyWait, which the other tests use to skip this wait.
  Key(VK_DOWN, true);
  Advance();
  CMenu* const menu = CurrentMenu(5, 5, 0);
  for (int frame = 0; frame < 3; ++frame) Advance();
  EXPECT_EQ(menu->current, 0);
  EXPECT_EQ(owner_.Count(kDown), 0);
  // While it waits the menu does not even report the end of its input, so not one of the three
  // frames counts.
  EXPECT_EQ(owner_.Count(kAfterInput), 0);
  Key(VK_DOWN, false);
  Advance();
  EXPECT_EQ(owner_.Count(kAfterInput), 1);
  Tap(VK_DOWN);
  EXPECT_EQ(menu->current, 1);
  EXPECT_EQ(owner_.Count(kDown), 1);
}

TEST_F(FramedAdvanceTest, HeldArrowsRepeatAfterTheFirstDelay) {
  CMenu* const menu = CurrentMenu(20, 20);
  // The press moves the cursor at once, even in a frame of no length. At 0.4 seconds the delay of
  // 0.5 is not over yet, at 0.55 it is and the cursor goes to 2, and 0.1 later the interval brings
  // it to 3.
  Input().repeat_delay = 0.5;
  Input().repeat_interval = 0.1;
  Key(VK_DOWN, true);
  Advance(0.0);
  EXPECT_EQ(menu->current, 1);
  Advance(0.4);
  EXPECT_EQ(menu->current, 1);
  Advance(0.15);
  EXPECT_EQ(menu->current, 2);
  Advance(0.1);
  EXPECT_EQ(menu->current, 3);
}

TEST_F(FramedAdvanceTest, PageDownMovesByTheVisibleItems) {
  CMenu* const menu = CurrentMenu(20, 5);
  Tap(VK_NEXT);
  EXPECT_EQ(menu->current, 5);
  EXPECT_EQ(owner_.Count(kPageDown), 1);
  // Row 5 ends at 6 * 30 = 180 pixels and the window is 150 high, so a scroll of 30 is just enough
  // to bring the row in as the lowest one.
  EXPECT_EQ(menu->scroll, 6 * 30 - 5 * 30);
}

TEST_F(FramedAdvanceTest, OneWheelNotchScrollsOneItemHeight) {
  CMenu* const menu = CurrentMenu(20, 5);
  // A negative turn scrolls down the list and a positive one back up.
  Input().mouse_state.wheel = -120;
  Advance();
  EXPECT_EQ(menu->scroll, 30);
  ASSERT_EQ(owner_.Count(kWheel), 1);
  Input().mouse_state.wheel = 120;
  Advance();
  EXPECT_EQ(menu->scroll, 0);
  EXPECT_EQ(owner_.Count(kWheel), 2);
}

TEST_F(FramedAdvanceTest, WithoutAWheelThereIsNoWheelInput) {
  // Zero in these values stands for a mouse without a wheel.
  Input().wheel_notch = Input().wheel_threshold = Input().wheel_offset = 0;
  CMenu* const menu = CurrentMenu(20, 5);
  Input().mouse_state.wheel = -240;
  Advance();
  // Four notches of the usual 120 have come in after this frame, so even a menu that only adds up
  // turns over several frames would have scrolled.
  Input().mouse_state.wheel = -240;
  Advance();
  EXPECT_EQ(menu->scroll, 0);
  EXPECT_EQ(owner_.Count(kWheel), 0);
}

TEST_F(FramedAdvanceTest, AnOwnersNonZeroAnswerStopsTheWheelsScrolling) {
  CMenu* const menu = CurrentMenu(20, 5);
  // The owner is still asked once, but its answer of 1 takes the place of the menu's own
  // scrolling.
  owner_.answer = [](CMenu*, const int message, std::intptr_t) { return message == kWheel ? 1 : 0; };
  Input().mouse_state.wheel = -120;
  Advance();
  EXPECT_EQ(owner_.Count(kWheel), 1);
  EXPECT_EQ(menu->scroll, 0);
}

// Owners that delete their menu while answering: the advance ends there (clean under ASan).
struct deleting_case_t {
  const char* name;
  // The message during which the owner deletes the menu.
  int message;
  UINT key;  // 0: a wheel notch
};

// WithParamInterface adds only the parameter, since the fixture already brings the gtest base
// class with it.
class FramedDeletingOwnerTest : public FramedAdvanceTest, public testing::WithParamInterface<deleting_case_t> {};

TEST_P(FramedDeletingOwnerTest, EndsTheAdvanceSafely) {
  CMenu* menu = CurrentMenu(20, 5);
  // Opened but not activated, so the first menu stays current until it is deleted. Then this one
  // must take over.
  CMenu* const other = OpenMenu(2);
  const int deleting = GetParam().message;
  // The menu is captured by reference, so the callback can clear the test's pointer, and that
  // shows the deletion took place. Comparing with it also protects the other menu: the key is
  // still held in the second frame, and a message about that menu must not delete it.
  owner_.answer = [deleting, &menu](CMenu* const asked, const int message, std::intptr_t) {
    if (message == deleting && asked == menu) {
      delete asked;
      menu = nullptr;
    }
    // Zero is the answer that lets a menu carry on with its own handling, so the advance has to
    // find out by itself that the menu is gone.
    return 0;
  };
  if (GetParam().key != 0) Key(GetParam().key, true);
  else Input().mouse_state.wheel = -120;
  Advance();
  EXPECT_EQ(menu, nullptr);
  // This message ends a normal advance, so a count of zero shows that nothing was told after the
  // deletion.
  EXPECT_EQ(owner_.Count(kAfterInput), 0);
  EXPECT_EQ(CMenu::Current(), other);
  // A second frame with the input still set runs on the surviving menu and must not reach for the
  // deleted one.
  Advance();
  EXPECT_EQ(CMenu::OpenMenus().size(), 1u);
}

// Each message is paired with the input that causes it. The name becomes part of the test's name,
// so it has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Messages, FramedDeletingOwnerTest,
                         testing::Values(deleting_case_t{"Decided", kDecided, VK_RETURN},
                                         deleting_case_t{"Wheel", kWheel, 0},
                                         deleting_case_t{"Cancelled", kCancelled, VK_ESCAPE},
                                         deleting_case_t{"Down", kDown, VK_DOWN},
                                         deleting_case_t{"PageDown", kPageDown, VK_NEXT}),
                         [](const testing::TestParamInfo<deleting_case_t>& info) { return info.param.name; });

TEST_F(FramedAdvanceTest, AnIdleCurrentMenuTakesNoInput) {
  CMenu* const menu = CurrentMenu(3, 3);
  menu->flags |= kIdle;
  Tap(VK_DOWN);
  EXPECT_EQ(menu->current, 0);
  // An idle menu tells its owner nothing, not even the message that closes each frame's input.
  EXPECT_TRUE(owner_.told.empty());
}

TEST_F(FramedAdvanceTest, TheHelpBalloonComesAfterBalloonTime) {
  // Opened empty because the item needs a help text, which is added by hand below.
  CMenu* const menu = CurrentMenu(0, 3);
  CBalloon::SetFramePicturePath(test_support::U16Path(program() / "bmp" / "frame0.png"));
  CMenu::ItemDesc desc;
  desc.text = u"With help";
  desc.help = u"A help text";
  menu->AddItem(desc);
  const std::size_t before = CBalloon::List().size();
  // The waiting time adds up over frames: 0.3 seconds are too few, and 0.6 are enough.
  Advance(0.3);
  EXPECT_EQ(CBalloon::List().size(), before);
  Advance(0.3);
  ASSERT_EQ(CBalloon::List().size(), before + 1);
  // The balloon is anchored to the middle of the top edge of the item area.
  EXPECT_EQ(CBalloon::List().back()->anchor_x, (menu->client_rect.left + menu->client_rect.right) / 2);
  EXPECT_EQ(CBalloon::List().back()->anchor_y, menu->client_rect.top);
  // Turning balloons off also takes down the one already shown, at the next frame.
  tovrane::Settings().BalloonEnable = 0;
  Advance();
  EXPECT_EQ(CBalloon::List().size(), before);
  // The path is set for the class and not for one balloon, so it is cleared here to keep it from
  // reaching later tests.
  CBalloon::SetFramePicturePath(u"");
}

// A help balloon shown for the current menu goes when that menu is deleted (at once: at the
// program's end no frame follows) or hidden, even when no other menu takes the current role.
struct balloon_end_t {
  const char* name;
  bool deleted;  // else the menu turns idle
};

class FramedBalloonEndTest : public FramedAdvanceTest, public testing::WithParamInterface<balloon_end_t> {};

TEST_P(FramedBalloonEndTest, TheHelpBalloonGoesWithItsMenu) {
  CBalloon::SetFramePicturePath(test_support::U16Path(program() / "bmp" / "frame0.png"));
  // With no waiting time the balloon is there after a single frame.
  tovrane::Settings().BalloonTime = 0;
  CMenu* const menu = CurrentMenu(0, 3);
  CMenu::ItemDesc desc;
  desc.text = u"With help";
  desc.help = u"A help text";
  menu->AddItem(desc);
  const std::size_t before = CBalloon::List().size();
  Advance();
  ASSERT_EQ(CBalloon::List().size(), before + 1);
  if (GetParam().deleted) {
    // No frame follows here, so deleting the menu has to remove the balloon by itself.
    delete menu;
  } else {
    // Setting the flag alone runs no code, so the balloon goes only with the next advance.
    menu->flags |= kIdle;
    Advance();
  }
  EXPECT_EQ(CBalloon::List().size(), before);
  CBalloon::SetFramePicturePath(u"");
}

INSTANTIATE_TEST_SUITE_P(Ends, FramedBalloonEndTest,
                         testing::Values(balloon_end_t{"Deleted", true}, balloon_end_t{"Idle", false}),
                         [](const testing::TestParamInfo<balloon_end_t>& info) { return info.param.name; });

class FramedMouseTest : public FramedAdvanceTest {
 protected:
  void SetUp() override {
    FramedAdvanceTest::SetUp();
    CMenu::SetDefaultFramePictures(u"frame.png");
  }
  // A pressed button has the high bit set, 0x80. Index 0 is the left button and 1 the right.
  void Button(const int index, const bool down) { Input().mouse_state.buttons[index] = down ? 0x80 : 0; }
  void Click(const int index) {
    Button(index, true);
    Advance();
    Button(index, false);
    Advance();
  }
  // A draw sets the rectangles of the scroll arrows and the thumb, so a test that points at them
  // has to draw first.
  void Draw() {
    Device()->BeginScene();
    CMenu::DrawAll();
    Device()->EndScene();
  }
  static POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(FramedMouseTest, AClickOnTheCurrentItemDecidesIt) {
  CMenu* const menu = CurrentMenu(5, 5);
  // Ten pixels in and five down is still within the first row, which is 30 high, so the item
  // decided is number 0.
  PointerAt(menu->client_rect.left + 10, menu->client_rect.top + 5);
  Click(0);
  ASSERT_EQ(owner_.Count(kDecided), 1);
  for (const framed_test::told_t& t : owner_.told)
    if (t.message == kDecided) { EXPECT_EQ(t.argument, 0); }
}

TEST_F(FramedMouseTest, AClickOffTheItemsDecidesMinusOneOnlyWhenTheMenuAsksForIt) {
  CurrentMenu(5, 5);
  // This point in the corner of the screen lies on none of the items.
  PointerAt(5, 5);
  Click(0);
  EXPECT_EQ(owner_.Count(kDecided), 0);
  // The first menu stays open, but the new one becomes current, and CurrentMenu empties the list
  // of messages, so the count below belongs to this click alone.
  CMenu* const asking = CurrentMenu(5, 5, kNoKeyWait | kClickOffDecides);
  ASSERT_EQ(CMenu::Current(), asking);
  Click(0);
  ASSERT_EQ(owner_.Count(kDecided), 1);
  EXPECT_EQ(owner_.told.front().argument, -1);
}

TEST_F(FramedMouseTest, TheRightButtonCancels) {
  CurrentMenu(5, 5);
  Click(1);
  EXPECT_EQ(owner_.Count(kCancelled), 1);
}

TEST_F(FramedMouseTest, HoldingTheDownArrowMovesTheCursor) {
  CMenu* const menu = CurrentMenu(20, 5);
  Draw();
  ASSERT_GT(menu->down_arrow.right, menu->down_arrow.left);
  const POINT at = Centre(menu->down_arrow);
  PointerAt(at.x, at.y);
  // The draw has told the owner messages too, and they are dropped before the button goes down.
  owner_.told.clear();
  Button(0, true);
  Advance();
  EXPECT_EQ(owner_.Count(kArrowDown), 1);
  // One frame with the button down gives both messages: the arrow's own and the one for the cursor
  // step it causes.
  EXPECT_EQ(owner_.Count(kDown), 1);
  EXPECT_EQ(menu->current, 1);
}

TEST_F(FramedMouseTest, DraggingTheThumbScrollsByWholeItemsAndTheCursorFollows) {
  CMenu* const menu = CurrentMenu(20, 5);
  Draw();
  ASSERT_GT(menu->thumb.bottom, menu->thumb.top);
  const POINT at = Centre(menu->thumb);
  PointerAt(at.x, at.y);
  Button(0, true);
  // This frame only takes hold of the thumb. The drag is then measured from here, so the press
  // needs a frame before the pointer moves.
  Advance();
  PointerAt(at.x, at.y + 31);
  Advance();
  // The scroll lands on a multiple of the row height, 4 * 30 = 120. Row 4 is then the topmost one
  // shown, and the cursor has moved from 0 to it to stay in sight.
  EXPECT_EQ(menu->scroll, 4 * 30);
  EXPECT_EQ(menu->current, 4);
}

}  // namespace

}  // namespace framed_menu_advance_test
