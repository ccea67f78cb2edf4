// The screen flash: its fade over running frame time, its end, a paused camp, overlapping
// flashes and its place in the top-level draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/top_level_draw.h"
#include "camp/camp_fixture.h"
#include "camp/effects/solid_flash.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"

namespace solid_flash_test {

namespace camp = tovrane::camp;

// A paused frame still carries its seconds in frame_time but has a delta of 0, so a flash that
// ignored the pause and counted frame_time would be caught.
tovrane::advancer::state_t FlashFrame(double seconds, bool running = true) {
  tovrane::advancer::state_t state;
  state.running = running;
  state.frame_time = seconds;
  state.delta = running ? seconds : 0.0;
  return state;
}

// Constructing the object is enough to enter it in the top-level list, and destroying it takes it
// out. The tests never register it by hand.
class counted_draw_t final : public camp::has_toplevel_draw_t {
 public:
  void draw() override { ++draws; }
  int draws = 0;
};

// The holder list is the flash's only lasting owner. The struct keeps just a weak pointer, so
// expired() shows that the flash has let go of itself.
struct HeldFlash {
  tovrane::suicider::holder_list_t holders;
  std::weak_ptr<camp::solid_flash_t> flash;
  HeldFlash() {
    const auto made = tovrane::pre_shared::make<camp::solid_flash_t>();
    tovrane::suicider::adopt(holders, made);
    flash = made;
  }
  ~HeldFlash() { tovrane::suicider::release_all(holders); }
  void Advance(double seconds, bool running = true) {
    // The lock keeps the flash alive during its own advance, in which it may drop out of the list.
    // Once it has ended, the call does nothing.
    if (const auto held = flash.lock()) held->advance(FlashFrame(seconds, running));
  }
};

// Alpha falls linearly and is cut to a whole number: at 0.25 s, 255 x 0.5 = 127.5 gives 127, and
// at 0.375 s, 255 x 0.25 = 63.75 gives 63.
TEST(SolidFlash, FadesOverHalfASecond) {
  HeldFlash held;
  ASSERT_FALSE(held.flash.expired());
  EXPECT_EQ(held.flash.lock()->alpha(), 255u);
  held.Advance(0.25);
  EXPECT_EQ(held.flash.lock()->alpha(), 127u);
  held.Advance(0.125);
  EXPECT_EQ(held.flash.lock()->alpha(), 63u);
  held.Advance(0.125);  // reaches 0.5: the flash ends in this frame
  EXPECT_TRUE(held.flash.expired());
  EXPECT_TRUE(held.holders.empty());
}

TEST(SolidFlash, PausedCampKeepsTheAlpha) {
  HeldFlash held;
  held.Advance(0.25);
  // These frames add up to 10 seconds, twenty times the flash's life, and must not count at all.
  for (int i = 0; i < 100; ++i) held.Advance(0.1, false);
  ASSERT_FALSE(held.flash.expired());
  EXPECT_EQ(held.flash.lock()->alpha(), 127u);
}

// Every ordered comparison with NaN is false, so a plain "time has reached the end" check would
// keep such a flash forever.
TEST(SolidFlash, NanFrameTimeEndsTheFlash) {
  HeldFlash held;
  held.Advance(std::nan(""));
  EXPECT_TRUE(held.flash.expired());
}

TEST(SolidFlash, TopLevelEntriesLiveWithTheirObjects) {
  // A draw also unlinks entries marked as ended, so this first call clears leftovers before the
  // counting starts.
  tovrane::DrawTopLevelList();
  auto first = std::make_unique<counted_draw_t>();
  auto second = std::make_unique<counted_draw_t>();
  tovrane::DrawTopLevelList();
  EXPECT_EQ(first->draws, 1);  // two at once both draw
  EXPECT_EQ(second->draws, 1);
  counted_draw_t* const kept = second.get();
  first.reset();
  tovrane::DrawTopLevelList();
  EXPECT_EQ(kept->draws, 2);
  second.reset();
  tovrane::DrawTopLevelList();
  // The answer is false because the entry went together with its object, and nothing is left to
  // remove under that address.
  EXPECT_FALSE(tovrane::RemoveTopLevelDraw(nullptr, kept));
}

TEST(SolidFlash, EndedFlashLeavesTheDrawList) {
  tovrane::DrawTopLevelList();
  // Other tests may have left entries, so the end state is compared with this one and not with an
  // empty list.
  const bool was_empty = tovrane::TopLevelDrawListEmpty();
  {
    HeldFlash held;
    EXPECT_FALSE(tovrane::TopLevelDrawListEmpty());
    held.Advance(0.5);
    EXPECT_TRUE(held.flash.expired());
  }
  tovrane::DrawTopLevelList();  // unlinks the entry marked at the end
  EXPECT_EQ(tovrane::TopLevelDrawListEmpty(), was_empty);
}

class SolidFlashCampTest : public camp_test::CampTest {};

TEST_F(SolidFlashCampTest, CampKeepsTwoFlashesUntilTheyEnd) {
  StartCamp();
  const std::shared_ptr<camp::system_t> system = camp::current_camp_system();
  ASSERT_NE(system, nullptr);
  // The camp may hold nodes of its own, so the flashes are counted as a difference from this
  // number.
  const std::size_t held_before = system->holder_list().size();
  camp::make_solid_flash(*system);
  system->advance_list().advance(FlashFrame(0.25));
  camp::make_solid_flash(*system);
  EXPECT_EQ(system->holder_list().size(), held_before + 2);
  system->advance_list().advance(FlashFrame(0.25));  // the first ends, the second is half way
  EXPECT_EQ(system->holder_list().size(), held_before + 1);
  // The second flash has now had 0.25 + 0.25 = 0.5 seconds and ends as well, independently of the
  // first.
  system->advance_list().advance(FlashFrame(0.25));
  EXPECT_EQ(system->holder_list().size(), held_before);
}

}  // namespace solid_flash_test
