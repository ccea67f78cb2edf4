// The click waits and the manual in the presentation rig, answered through the input object's
// key, mouse and pad states as a player's input reaches them: what closes them, their sounds,
// their one completion call, a failed predicate, a time-out, a core teardown and the manual's table.
#include "battle/hud/click_wait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/guide_texts_fixture.h"
#include "battle/hud/hud_rig_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/plays.h"
#include "support/golden_picture.h"

namespace click_wait_test {

namespace ui = tovrane::Interface;

enum class device_t { key, mouse, pad };

// The meaning of the code depends on the device: a key code for Press, or an index into the mouse
// or pad button array.
struct close_case_t {
  const char* name;
  device_t device;
  int code;
  std::u16string sound;
};

class ClickWaitTest : public hud_rig_fixture::HudRigTest {
 protected:
  std::vector<std::u16string> Sounds() const {
    std::vector<std::u16string> names;
    for (const auto& play : rig_->sounds.plays) names.push_back(play.name);
    return names;
  }
  // The input newly down for one frame, then up again.
  void PressOn(const device_t device, const int code) {
    // Keys go through the fixture's own Press. For the other devices the press is written into the
    // input states here.
    if (device == device_t::key) return Press(code);
    if (device == device_t::mouse) {
      // A press is new when the button is down in the current state and up in the previous one.
      // 0x80 is the bit DirectInput sets for a button that is down.
      In().mouse_state.buttons[code] = 0x80;
      In().previous_mouse.buttons[code] = 0;
    } else {
      In().pad.joy.rgbButtons[code] = 0x80;
      In().previous_pad.joy.rgbButtons[code] = 0;
    }
    Frames(1);
    // Clears both states together, so the next frame sees neither a held button nor a change, and
    // one call counts as one press.
    In().mouse_state = In().previous_mouse = {};
    In().pad = In().previous_pad = {};
  }
  // The callback refers to the caller's counter, so the counter has to outlive the manual or the
  // manual has to end without calling back.
  std::weak_ptr<ui::manual_t> OpenManual(int& calls) {
    return ui::hud_cockpit(rig_->facade)->open_operation_guide([&calls] { ++calls; });
  }
};

class ManualClose : public ClickWaitTest, public testing::WithParamInterface<close_case_t> {};

// The manual is held weakly, so expired() means the cockpit side has let go of it. The counter and
// the list of sounds together show that one press led to exactly one ending.
TEST_P(ManualClose, TheInputClosesTheManualWithItsSoundAndCallsBackOnce) {
  const close_case_t& c = GetParam();
  int calls = 0;
  const std::weak_ptr<ui::manual_t> manual = OpenManual(calls);
  ASSERT_FALSE(manual.expired());
  Frames(2);
  PressOn(c.device, c.code);
  Frames(2);
  EXPECT_TRUE(manual.expired());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Sounds(), std::vector<std::u16string>{c.sound});
}

// The first six inputs decide and the last six cancel. On the pad, buttons 0 and 3 decide while 1
// and 2 cancel. Both groups run the completion call once and differ only in the sound.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ManualClose,
    testing::Values(close_case_t{"Enter", device_t::key, 0x0D, u"se001"},
                    close_case_t{"KeypadEnter", device_t::key, 0xC3, u"se001"},
                    close_case_t{"F2", device_t::key, 0x71, u"se001"},
                    close_case_t{"LeftClick", device_t::mouse, 0, u"se001"},
                    close_case_t{"PadZero", device_t::pad, 0, u"se001"},
                    close_case_t{"PadThree", device_t::pad, 3, u"se001"},
                    close_case_t{"Escape", device_t::key, 0x1B, u"se002"},
                    close_case_t{"Backspace", device_t::key, 0x08, u"se002"},
                    close_case_t{"Space", device_t::key, 0x20, u"se002"},
                    close_case_t{"RightClick", device_t::mouse, 1, u"se002"},
                    close_case_t{"PadOne", device_t::pad, 1, u"se002"},
                    close_case_t{"PadTwo", device_t::pad, 2, u"se002"}),
    [](const testing::TestParamInfo<close_case_t>& info) { return std::string(info.param.name); });

TEST_F(ClickWaitTest, TheManualDrawsItsOwnTableOutsideTheScriptsList) {
  int calls = 0;
  const std::weak_ptr<ui::manual_t> manual = OpenManual(calls);
  ASSERT_FALSE(manual.expired());
  // Held weakly, so that this test doesn't itself keep the table alive past the manual.
  const std::weak_ptr<ui::manual_t::drawer_t> table = manual.lock()->drawer;
  EXPECT_EQ(static_cast<tovrane::draw::node_t&>(*table.lock()).priority(), 0x7FFF800F);
  EXPECT_EQ(table.lock()->opacity, 1.0) << "shown at once";
  // No frame has run yet, so there is no last time. NaN marks that, and it needs isnan because NaN
  // compares unequal even to itself.
  EXPECT_TRUE(std::isnan(table.lock()->last_time));
  EXPECT_TRUE(ui::operation_guides().empty()) << "not in the scripts' list";
  Frames(1);
  Press(0x1B);
  Frames(2);
  EXPECT_TRUE(table.expired()) << "released with the manual";
}

TEST_F(ClickWaitTest, PadButtonsCountOnlyWithoutAPadMode) {
  int calls = 0;
  const std::weak_ptr<ui::manual_t> manual = OpenManual(calls);
  In().xinput = std::make_unique<tovrane::DIXInputRecord>();
  // PressOn clears the mouse and pad states but not this record, so the mode stays on through both
  // presses below.
  In().xinput->mode = 1;  // the left trigger held: pad mode 1
  ASSERT_NE(In().GetPadMode(), 0);
  PressOn(device_t::pad, 0);
  // Buttons 0 and 1 would decide and cancel without a mode, so both kinds of ending are shown to
  // be blocked.
  PressOn(device_t::pad, 1);
  EXPECT_FALSE(manual.expired());
  In().xinput.reset();
  // The same button closes the manual once the record is gone, which shows that only the mode had
  // held it back.
  PressOn(device_t::pad, 1);
  EXPECT_TRUE(manual.expired());
  EXPECT_EQ(calls, 1);
}

TEST_F(ClickWaitTest, F2DecidesOnlyTheManual) {
  int calls = 0;
  // A plain wait without a predicate, built directly instead of through the cockpit. The time-out
  // of 1e9 seconds is too long to matter here.
  const auto wait = tovrane::pre_shared::make<ui::click_wait_t>(Core(), [&calls] { ++calls; }, nullptr, 1e9);
  const std::weak_ptr<ui::click_wait_t> weak = wait;
  Press(0x71);
  EXPECT_FALSE(weak.expired());
  Press(0x0D);
  Frames(1);
  // The local pointer still owns the wait, so its end shows as a use count of 1: the owner on the
  // core's side has let go.
  EXPECT_TRUE(weak.expired() || weak.use_count() == 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(ClickWaitTest, AFailedPredicateEndsTheWaitWithoutCallingBack) {
  int calls = 0;
  bool valid = true;
  // Only a weak pointer is kept, so it's the core that must hold the wait through the first two
  // frames. The predicate reads the local flag by reference, which lets the test turn it off
  // midway.
  std::weak_ptr<ui::click_wait_t> wait = tovrane::pre_shared::make<ui::click_wait_t>(
      Core(), [&calls] { ++calls; }, [&valid](const tovrane::inputter::state_t&) { return valid; }, 1e9);
  Frames(2);
  EXPECT_FALSE(wait.expired());
  valid = false;
  Frames(2);
  EXPECT_TRUE(wait.expired());
  // A failed predicate is neither a decision nor a cancel, and unlike a time-out it doesn't report
  // an end either.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Sounds().empty());
}

// The time-out removes the wait like any other ending, so its completion still runs (once), but
// silently: nothing was decided or cancelled.
TEST_F(ClickWaitTest, ATimeOutRemovesTheWaitAndReportsItsEnd) {
  int calls = 0;
  std::weak_ptr<ui::click_wait_t> wait =
      tovrane::pre_shared::make<ui::click_wait_t>(Core(), [&calls] { ++calls; }, nullptr, 0.05);
  // Two frames have to fall short of 0.05 s and five have to pass it, which holds for frames of
  // 1/60 s: 2/60 is about 0.033 and 5/60 about 0.083. A frame of 0.025 s or longer would break the
  // first check.
  Frames(2);
  EXPECT_FALSE(wait.expired());
  EXPECT_EQ(calls, 0);
  Frames(3);
  EXPECT_TRUE(wait.expired());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(ClickWaitTest, ATeardownEndsTheManualSilently) {
  int calls = 0;
  const std::weak_ptr<ui::manual_t> manual = OpenManual(calls);
  Frames(1);
  // Destroys the whole rig rather than one list. The sounds live in the rig, so they can't be read
  // after this, and only the manual and its counter are checked.
  rig_.reset();
  EXPECT_TRUE(manual.expired());
  EXPECT_EQ(calls, 0);
}

// The manual's table over the rig's floor at the rig's screen scale, with the guide's texts and
// pad buttons bound to the commands 1-5.
TEST_F(ClickWaitTest, TheManualsTableOverTheFloor) {
  WriteLoose("data/btText.dat", guide_texts_fixture::GuideTextBytes());
  // Drops the battle text already loaded, so the guide texts written above are read on next use.
  tovrane::invalidate_bt_text();
  // A reference to the one shared configuration, so the assignments below change what the manual's
  // table reads.
  tovrane::data::KEYCFG& config = tovrane::data::KEYCFG::instance();
  config = tovrane::data::KEYCFG::defaults();
  // Each of the five commands gets the pad button with its own index, 0 to 4, so the table has a
  // different button to show in each place.
  for (int command = 0; command < 5; ++command) config.group_a(command).set_pad_button(command);
  ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
  D3DXVECTOR3 middle;
  ASSERT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle));
  int calls = 0;
  const std::weak_ptr<ui::manual_t> manual = OpenManual(calls);
  rig_->run(0.1);
  const test_support::Picture shot = Shot();
  // The shot is already taken, so the defaults can return before the comparison without changing
  // the picture.
  config = tovrane::data::KEYCFG::defaults();
  EXPECT_TRUE(test_support::MatchesGolden(shot, "hud_operation_guide.png", 8, 1.0 / 200));
  EXPECT_FALSE(manual.expired());
}

}  // namespace click_wait_test
