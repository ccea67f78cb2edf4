// The white screen flash: its phases by speed, frame by frame, and its end.
#include "battle/presentation/callbacks/screen_flash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "gui/widget/boxes.h"
#include "presentation_rig/rig.h"

namespace {

namespace ui = tovrane::Interface;

// The box's alpha after each frame of 1/16 s while the flash lives.
std::vector<double> AlphaPerFrame(ui::ScreenFlashSpeed speed, double fade_out) {
  presentation_rig::rig_t rig;
  // Held weakly so that the flash's end can be observed; the core's holder list is what keeps it
  // alive.
  std::weak_ptr<ui::white_t> flash = ui::make_white(rig.core(), speed, fade_out);
  std::vector<double> alphas;
  // Forty frames make 2.5 s, a bound that ends the loop even if a flash never finished.
  for (int frame = 0; frame < 40; ++frame) {
    std::weak_ptr<tovrane::widget::solid_box_t> box;
    // The strong pointer lives just for this block, so it cannot prolong the flash through the
    // step below.
    if (const std::shared_ptr<ui::white_t> live = flash.lock()) {
      box = live->box;
    } else {
      break;
    }
    rig.step(1.0 / 16);
    // A flash that ends within the frame takes its box with it, and -1 marks that frame.
    alphas.push_back(box.expired() ? -1.0 : box.lock()->alpha());
  }
  return alphas;
}

TEST(ScreenFlash, CoversTheScreenInOpaqueWhiteAboveTheScene) {
  presentation_rig::rig_t rig;
  const std::shared_ptr<ui::white_t> flash = ui::make_white(rig.core(), ui::ScreenFlashSpeed::slow, 0.3);
  EXPECT_EQ(flash->box->priority(), 0x7FFFFFFC);
  EXPECT_EQ(flash->box->depth(), 1.0f);
  EXPECT_EQ(flash->box->color(), 0xFFFFFFFFu);
  EXPECT_EQ(flash->box->rect(), (tovrane::widget::rect_t{0.0f, 0.0f, 1280.0f, 720.0f}));
}

TEST(ScreenFlash, WhitensTheWholePictureWhileItHolds) {
  presentation_rig::rig_t rig(presentation_rig::rig_t::form_t::full);
  ui::playScreenFlash(rig.core(), ui::ScreenFlashSpeed::slow, 0.25);
  rig.step(1.0 / 16);  // the fade-in starts clear
  // Taken at alpha 0, this picture shows the bare scene and serves as the reference for the end of
  // the test.
  const presentation_rig::picture_t clear = rig.picture();
  ASSERT_FALSE(clear.pixels.empty());
  EXPECT_NE(clear.pixels[clear.pixels.size() / 2], 0xFFFFFFFFu);
  // Four frames after the first, the slow flash is at full alpha with its hold still running.
  rig.run(0.25, 1.0 / 16);  // holding
  const presentation_rig::picture_t white = rig.picture();
  EXPECT_EQ(std::count(white.pixels.begin(), white.pixels.end(), 0xFFFFFFFFu),
            static_cast<std::ptrdiff_t>(white.pixels.size()));
  rig.run(1.0, 1.0 / 16);
  const presentation_rig::picture_t after = rig.picture();
  EXPECT_EQ(after.pixels, clear.pixels);
}

// Frames of 1/16 s keep the sums exact, so alphas compare with plain equality. The fade-in lasts
// 0.1 s: 0.0625 / 0.1 = 0.625 after one frame. A fade-out of 0.25 s spans four frames and loses
// 0.25 in each.
TEST(ScreenFlash, EachSpeedKeepsItsTimetable) {
  // The first frame starts the fade-in; the frame that ends a phase shows the next one's start.
  EXPECT_EQ(AlphaPerFrame(ui::ScreenFlashSpeed::slow, 0.25),
            (std::vector<double>{0.0, 0.625, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.75, 0.5, 0.25, -1.0}));
  // Three opaque frames in place of the slow speed's six: the speed shortens the hold and leaves
  // both fades alone.
  EXPECT_EQ(AlphaPerFrame(ui::ScreenFlashSpeed::normal, 0.25),
            (std::vector<double>{0.0, 0.625, 1.0, 1.0, 1.0, 0.75, 0.5, 0.25, -1.0}));
}

TEST(ScreenFlash, TheFastSpeedWithoutFadeOutEndsOnItsFirstFrame) {
  EXPECT_EQ(AlphaPerFrame(ui::ScreenFlashSpeed::fast, 0.0), (std::vector<double>{-1.0}));
}

TEST(ScreenFlash, AFadeOutThatIsNoNumberOrNegativeCountsAsNone) {
  // Comparisons with NaN are false, so a phase waiting for its time to reach NaN would never end;
  // it has to be treated as zero.
  EXPECT_EQ(AlphaPerFrame(ui::ScreenFlashSpeed::fast, std::numeric_limits<double>::quiet_NaN()),
            (std::vector<double>{-1.0}));
  EXPECT_EQ(AlphaPerFrame(ui::ScreenFlashSpeed::fast, -2.0), (std::vector<double>{-1.0}));
}

TEST(ScreenFlash, AStartedFlashLivesOnWithoutAReferenceAndFrozenFramesDoNotCount) {
  presentation_rig::rig_t rig;
  const std::size_t before = rig.core().holder_list().size();
  ui::playScreenFlash(rig.core(), ui::ScreenFlashSpeed::normal, 0.3);
  EXPECT_EQ(rig.core().holder_list().size(), before + 1);
  rig.halt(true);
  // Two seconds are well beyond the flash's whole length, so it would be gone had the halted
  // frames counted.
  rig.run(2.0);
  EXPECT_EQ(rig.core().holder_list().size(), before + 1);
  rig.halt(false);
  rig.run(1.0);
  EXPECT_EQ(rig.core().holder_list().size(), before);
}

}  // namespace
