// The battle log as a player meets it in the rig: the band with three lines and, while the
// narrowing token lives, with one line in its narrow form; the log window driven by keys alone
// and closed by its close button.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/hud/battle_log.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/hud_rig_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "gui/widget/menu/aux_button.h"
#include "platform/input/keyboard.h"
#include "presentation_rig/plays.h"
#include "support/golden_picture.h"

namespace hud_log_picture_test {

namespace ui = tovrane::Interface;

// Adds the cockpit's log to the rig's window and input, and counts closings, so that a window
// closing twice would show up as well as one that stays open.
class LogInRig : public hud_rig_fixture::HudRigTest {
 protected:
  // The token is reached without the rig and could outlive it, so it is cleared here; otherwise
  // the next test's band could start out narrow.
  void TearDown() override {
    ui::narrowing_token().reset();
    HudRigTest::TearDown();
  }
  ui::cockpit_t& Cockpit() { return *ui::hud_cockpit(rig_->facade); }
  void Log(const std::int32_t first, const char16_t* text) {
    Cockpit().log(first, 0, tovrane::to_basic_string_t(text), {});
  }
  // A log window over three lines with its cursor on the first; its close callback counts.
  std::weak_ptr<ui::stable_log_t> OpenWindow() {
    Log(1, u"Mirelle strikes.");
    Log(2, u"The golem reels.");
    Log(3, u"The golem falls.");
    return Cockpit().open_log_window([this] { ++closed_; }, 1);
  }

  int closed_ = 0;
};

TEST_F(LogInRig, ThreeLinesInTheWideBandAndOneInTheNarrowBand) {
  ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
  D3DXVECTOR3 middle;
  ASSERT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle));
  Log(1, u"[ff8000]Mirelle[] strikes the golem.");
  Log(2, u"The golem takes [ff4040]12[] damage.");
  Log(3, u"The golem falls.");
  rig_->run(0.5);
  const test_support::Picture wide = Shot();
  // Held weakly, so that the test itself does not keep the log alive and the expiry below proves
  // that the cockpit let it go.
  const std::weak_ptr<ui::dynamic_log_t> first = Cockpit().dynamic_log;
  rig_->run(8.0);
  ASSERT_TRUE(first.expired()) << "the lines have left and the log with them";
  // The band is narrow for as long as this local lives, so it has to stay in scope until the
  // second picture is taken.
  const std::shared_ptr<int> token = Cockpit().shared_counter_setup();
  Log(4, u"Mirelle picks up a [80ffff]gem[].");
  rig_->run(0.5);
  const test_support::Picture narrow = Shot();
  // Both shots are 640 wide, which stacking needs; 360 rows over 360 make one picture of 720 rows.
  EXPECT_TRUE(test_support::MatchesGolden(Stacked(wide, narrow), "hud_log.png", 8, 1.0 / 200));
}

TEST_F(LogInRig, TheWindowsCursorFollowsTheArrowKeysAndEscapeClosesIt) {
  const std::weak_ptr<ui::stable_log_t> window = OpenWindow();
  ASSERT_FALSE(window.expired());
  Frames(2);
  // A reference into the window's menu, which ends with the window: it may be used up to the
  // Escape press and not after it.
  const menu2::CMenu2& control = window.lock()->menu->control();
  EXPECT_EQ(window.lock()->menu->control().GetCursor().y, 0);
  // Three presses over three lines take the cursor from 0 to 1 to 2, and the third must leave it
  // at 2.
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_DOWN);
  Frames(1);
  EXPECT_EQ(window.lock()->menu->control().GetCursor().y, 2) << "no wrap past the last line";
  EXPECT_EQ(control.show_cursor, 1);
  Press(VK_RETURN);
  Frames(2);
  EXPECT_FALSE(window.expired()) << "deciding does nothing";
  Press(VK_ESCAPE);
  Frames(2);
  EXPECT_TRUE(window.expired());
  EXPECT_EQ(closed_, 1);
  // One sound for the whole test: the arrow keys and Return must have asked for none.
  ASSERT_EQ(rig_->sounds.plays.size(), 1u);
  EXPECT_EQ(rig_->sounds.plays[0].name, u"se002");
}

TEST_F(LogInRig, TheWindowsCloseButtonClosesItByMouse) {
  const std::weak_ptr<ui::stable_log_t> window = OpenWindow();
  // The button needs to have been drawn before its rectangle can be used for a click.
  Frames(3);
  const auto& button = *window.lock()->menu->close_button;
  ASSERT_NE(button.current(), nullptr) << "the close button is drawn";
  const tovrane::widget::rect_t& hit = button.hit_rect();
  // The centre is worked out before the click closes the window that owns the rectangle. Rig and
  // window are both 640 x 360, so the button's coordinates serve as client coordinates unchanged.
  ClickAt(static_cast<int>((hit.left + hit.right) / 2.0f), static_cast<int>((hit.top + hit.bottom) / 2.0f));
  Frames(2);
  EXPECT_TRUE(window.expired());
  EXPECT_EQ(closed_, 1);
}

}  // namespace hud_log_picture_test
