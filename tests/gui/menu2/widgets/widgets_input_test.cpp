// The registry's input: presses, releases and auto-repeat (with the late-frame rule), the long
// press of Cancel, the wheel, opposite keys, pointer moves and the pointer's shape.
#include <cmath>

#include "gui/menu2/widgets/long_cancel.h"
#include "gui/menu2_fixture.h"

namespace {

using menu2::kEventPress;
using menu2::kEventRepeat;
using menu2_test::Count;
using menu2_test::Ids;
using menu2_test::Keys;
using menu2_test::MakeWidget;
using menu2_test::Menu2Test;
using menu2_test::test_clock_t;

// Feeds made-up key, wheel, stick and pointer states through the registry and checks which events
// reach a recording widget. The tests write straight into the input object, and nothing arrives
// until Frame moves the hand-driven clock and runs one registry frame; then the widget's event
// list is read. SetUp draws the widget once and empties its list, so a test starts with a widget
// that already takes input. The list keeps growing from frame to frame unless a test clears it, so
// later counts include earlier events.
class WidgetsInputTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
    clock_ = std::make_unique<test_clock_t>();
    menu_ = MakeWidget();
    Frame(0.0);  // drawn once, so it takes input from now on
    menu_->events.clear();
  }
  void TearDown() override {
    // The widget and the long-press holder go first, while the clock, the device and the registry
    // still stand; the base class takes the last two down.
    menu_.reset();
    holder_.reset();
    clock_.reset();
    Menu2Test::TearDown();
  }
  // One frame after `seconds` of the clock.
  void Frame(const double seconds) {
    // The clock and the registry get the same step, so both agree on how much time has passed.
    // This overload hides Menu2Test::Frame(), which returns a picture.
    clock_->Advance(seconds);
    RunFrame(seconds);
  }
  std::vector<std::int32_t> KeyIds() { return Ids(Keys(menu_->events)); }
  // Only sets the state, with 0x80 as the down bit; the event comes with the next Frame.
  void Press(const UINT vk) { Input().keys[vk] = 0x80; }
  void Release(const UINT vk) { Input().keys[vk] = 0; }

  std::unique_ptr<test_clock_t> clock_;
  std::shared_ptr<menu2_test::test_widget_t> menu_;
  // Passed to CLongCancel::instance by the long-press tests and left empty by the others.
  std::shared_ptr<menu2::CWidget::CLongCancel> holder_;
};

TEST_F(WidgetsInputTest, AHeldKeyPressesThenRepeatsAndALateFrameMeetsTheIntervalHalfWay) {
  Input().repeat_delay = 0.5;
  Input().repeat_interval = 0.1;
  Press(VK_DOWN);
  Frame(0.0);
  ASSERT_EQ(Count(menu_->events, menu2::Down, kEventPress), 1);
  // The press sets the deadline to its own time plus the delay of 0.5, so taking 0.5 off gives the
  // press time back. The array is indexed by key id minus one.
  const double pressed = Registry().next_repeat[menu2::Down - 1] - 0.5;
  Frame(0.4);
  EXPECT_EQ(Count(menu_->events, menu2::Down, kEventRepeat), 0);
  Frame(0.2);  // 0.1 s late
  EXPECT_EQ(Count(menu_->events, menu2::Down, kEventRepeat), 1);
  // The repeat was due at 0.5 and came at 0.6. The old schedule would put the next one at 0.6, a
  // fresh start at 0.7; half of the 0.1 lateness is kept, which gives 0.65.
  EXPECT_NEAR(Registry().next_repeat[menu2::Down - 1] - pressed, 0.5 + 0.1 + 0.1 * 0.5, 1e-6);
  Release(VK_DOWN);
  Frame(0.0);
  EXPECT_EQ(Count(menu_->events, menu2::Down, 0), 1);
}

TEST_F(WidgetsInputTest, AKeyHeldWhenTheRegistryStartedIsSilentUntilReleased) {
  // Up goes down before the new registry's first frame, so the registry has not seen it released.
  // A second of holding then gives neither a press nor a repeat.
  menu2::test::ResetWidgetRegistry();
  Press(VK_UP);
  Frame(0.0);
  Frame(1.0);
  EXPECT_EQ(Count(menu_->events, menu2::Up), 0);
  Release(VK_UP);
  Frame(0.0);
  Press(VK_UP);
  Frame(0.0);
  EXPECT_EQ(Count(menu_->events, menu2::Up, kEventPress), 1);
}

TEST_F(WidgetsInputTest, UpWithDownGivesNeither) {
  Press(VK_UP);
  Press(VK_DOWN);
  Frame(0.0);
  // A second of holding shows that the pair gives no repeat either.
  Frame(1.0);
  EXPECT_TRUE(KeyIds().empty());
}

TEST_F(WidgetsInputTest, ShiftTurnsPagesSideways) {
  Press(VK_LSHIFT);
  Press(VK_NEXT);
  Frame(0.0);
  EXPECT_EQ(KeyIds(), std::vector<std::int32_t>({menu2::PageRight}));
  // The match is exact within the low 16 bits, so no other mark may stand beside the shift one.
  EXPECT_EQ(menu_->events.back().flags & 0xFFFF, menu2::kShiftDown);
}

TEST_F(WidgetsInputTest, OneWheelNotchDownGivesOneWheelDownAndLeaves59) {
  Input().mouse_state.wheel = -120;
  Frame(0.0);
  EXPECT_EQ(KeyIds(), std::vector<std::int32_t>({menu2::WheelDown, menu2::WheelDown}));
  EXPECT_EQ(Count(menu_->events, menu2::WheelDown, kEventPress), 1);
  // The remainder equals the wheel_offset of 59 that the fixture sets, beside a notch of 120 and a
  // threshold of 60.
  EXPECT_EQ(Registry().wheel_accumulator, 59);
  Input().mouse_state.wheel = 0;
  Frame(0.0);
  EXPECT_EQ(Count(menu_->events, menu2::WheelDown), 2);
}

TEST_F(WidgetsInputTest, TheWheelIsSilentWhenSwitchedOff) {
  tovrane::Settings().WheelEnable = 0;
  Input().mouse_state.wheel = 240;
  Frame(0.0);
  EXPECT_TRUE(KeyIds().empty());
}

TEST_F(WidgetsInputTest, InALongPressMenuCancelArrivesOnlyOnRelease) {
  menu_->long_cancel = true;
  menu2::CWidget::CLongCancel::instance(holder_, true);
  Frame(0.0);
  Press(VK_ESCAPE);
  Frame(0.1);
  Frame(0.1);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel), 0);
  Release(VK_ESCAPE);
  Frame(0.1);
  // Let go after 0.2 s, short of the half second, Cancel comes as a single press with no release
  // event after it.
  EXPECT_EQ(KeyIds(), std::vector<std::int32_t>({menu2::Cancel}));
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventPress), 1);
}

TEST_F(WidgetsInputTest, InALongPressMenuCancelHeldHalfASecondFiresThenEveryFrame) {
  menu_->long_cancel = true;
  menu2::CWidget::CLongCancel::instance(holder_, true);
  Frame(0.0);
  Press(VK_ESCAPE);
  Frame(0.1);
  // Counted from the frame that first saw the key this is 0.3 s, still too early; the 0.2 s frame
  // below makes it 0.5 s and fires.
  Frame(0.3);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel), 0);
  Frame(0.2);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventPress), 1);
  Frame(0.016);
  Frame(0.016);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventPress), 3);
  Release(VK_ESCAPE);
  Frame(0.1);
  // This count ignores the press bits, so it would also catch a release event: once the long press
  // has fired, letting go adds nothing.
  EXPECT_EQ(Count(menu_->events, menu2::Cancel), 3);
}

TEST_F(WidgetsInputTest, DisarmStopsTheLongPressUntilCancelIsReleased) {
  menu_->long_cancel = true;
  menu2::CWidget::CLongCancel::instance(holder_, true);
  Frame(0.0);
  Press(VK_ESCAPE);
  Frame(0.1);
  Frame(0.5);
  ASSERT_EQ(Count(menu_->events, menu2::Cancel), 1);
  // Escape stays down to the end, so without this call each of the two frames below would add a
  // press, as in the test before.
  menu2::CWidget::CLongCancel::Disarm();
  Frame(0.1);
  Frame(0.1);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel), 1);
}

TEST_F(WidgetsInputTest, InOtherMenusCancelGoesDownAtOnceAndTheLongPressAddsPresses) {
  // long_cancel stays false here, so the first press is not held back. The long press adds its own
  // at 0.5 s and another in the next frame, all with plain press bits.
  menu2::CWidget::CLongCancel::instance(holder_, true);
  Frame(0.0);
  Press(VK_ESCAPE);
  Frame(0.1);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventPress), 1);
  Frame(0.5);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventPress), 2);
  Frame(0.016);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventPress), 3);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventRepeat), 0);
}

TEST_F(WidgetsInputTest, WithoutTheLongPressObjectCancelOnlyRepeats) {
  Input().repeat_delay = 0.5;
  Input().repeat_interval = 0.1;
  Press(VK_ESCAPE);
  Frame(0.0);
  Frame(0.6);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventPress), 1);
  EXPECT_EQ(Count(menu_->events, menu2::Cancel, kEventRepeat), 1);
}

TEST_F(WidgetsInputTest, TheStickCountsFromHalfItsRange) {
  Input().pad.stick_y = 499;
  Frame(0.0);
  EXPECT_TRUE(KeyIds().empty());
  // The limit is inclusive: 499 gives nothing and 500 gives Down. Positive y means Down, negative
  // x means Left.
  Input().pad.stick_y = 500;
  Frame(0.0);
  EXPECT_EQ(KeyIds(), std::vector<std::int32_t>({menu2::Down}));
  Input().pad.stick_y = 0;
  Input().pad.stick_x = -800;
  Frame(0.0);
  EXPECT_EQ(Count(menu_->events, menu2::Left, kEventPress), 1);
}

TEST_F(WidgetsInputTest, APointerMoveIsSentOnMovesAndWhenForced) {
  PointerAt(10, 20);
  Frame(0.0);
  ASSERT_EQ(Count(menu_->events, menu2::PointerMove), 1);
  EXPECT_EQ(menu_->events.back().x, 10);
  EXPECT_EQ(menu_->events.back().y, 20);
  Frame(0.0);
  EXPECT_EQ(Count(menu_->events, menu2::PointerMove), 1);
  // Asks for a pointer event although the pointer rests; the unmoved flag lets a receiver tell it
  // from a real move.
  Registry().force_pointer_event = 1;
  Frame(0.0);
  ASSERT_EQ(Count(menu_->events, menu2::PointerMove), 2);
  EXPECT_EQ(menu_->events.back().flags & menu2::kEventUnmoved, menu2::kEventUnmoved);
}

TEST_F(WidgetsInputTest, TheShapeShowsChoosableOverAWidgetAndNormalAfterwards) {
  menu_->pointer_over = true;
  PointerAt(30, 30);
  Frame(0.0);
  EXPECT_EQ(menu2_test::RecordedShapes().back(), 2);
  menu_->pointer_over = false;
  // One pixel is enough. The widget is asked again only with a pointer event, and a resting
  // pointer sends none.
  PointerAt(31, 30);
  Frame(0.0);
  EXPECT_EQ(menu2_test::RecordedShapes().back(), 1);
}

TEST_F(WidgetsInputTest, AWidgetsCursorHookChoosesTheShapeItself) {
  std::vector<bool> calls;
  menu2_test::RecordedShapes().clear();
  menu_->cursor_hook = [&calls](const bool over) {
    calls.push_back(over);
    // True means the hook has dealt with the shape, so the registry asks for none and the recorded
    // list stays empty.
    return true;
  };
  menu_->pointer_over = true;
  PointerAt(30, 30);
  Frame(0.0);
  menu_->pointer_over = false;
  PointerAt(31, 30);
  Frame(0.0);
  EXPECT_EQ(calls, std::vector<bool>({true, false}));
  EXPECT_TRUE(menu2_test::RecordedShapes().empty());
}

TEST_F(WidgetsInputTest, ATakenEventReachesNoLaterWidget) {
  const auto upper = MakeWidget();
  upper->take_events = true;
  // Draws the upper widget once, because an undrawn widget is not fed. Being newer it stands
  // before menu_ and sees the key first.
  Frame(0.0);
  menu_->events.clear();
  Press(VK_RETURN);
  Frame(0.0);
  EXPECT_EQ(Count(upper->events, menu2::Decide), 1);
  EXPECT_EQ(Count(menu_->events, menu2::Decide), 0);
}

TEST_F(WidgetsInputTest, APendingWarpIsServedByTheTopWidgetOnceDrawn) {
  menu_->RequestPointerWarp(menu2::kWarpToCursor, false);
  Frame(0.0);
  EXPECT_EQ(menu_->warps, 1);
  EXPECT_EQ(Registry().warp_phase, 0);
  Frame(0.0);
  EXPECT_EQ(menu_->warps, 1);
}

}  // namespace
