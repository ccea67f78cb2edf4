// The staff roll as the player sees it halfway through: lines of the five sizes in white with
// their grey shadows on black, the harbour rising with them, and the logo at the top half faded
// in, drawn by the staff roll process with the states it sets itself.
#include <gtest/gtest.h>

#include "frontend/staff_roll/staff_roll_fixture.h"
#include "frontend/staff_roll/staff_process.h"
#include "support/golden_picture.h"

namespace staff_roll_test {
namespace {

using StaffRollDrawing = StaffRollTest;

TEST_F(StaffRollDrawing, LinesAndPicturesHalfwayThroughTheRoll) {
  CopyProjectPicture("title/logo");
  CopyProjectPicture("staff/harbour_small");
  WriteRoll("golden", {Value(srw::kStart, 0), Value(srw::kDuration, 60000), Line(0, "Zerin"), Value(srw::kSpace, 16),
                       Line(1, "An evening at the harbour"), Value(srw::kSpace, 24), Line(2, "Story", 'L'),
                       Line(3, "The Zerin team", 'L'), Value(srw::kSpace, 16), Line(2, "Pictures", 'R'),
                       Line(3, "Drawn in code", 'R'), Value(srw::kSpace, 16), Line(4, "Lua 5.1, SDL2, FreeType, ICU"),
                       Value(srw::kSpace, 24), Picture(srw::kScrollingCentre, "staff\\harbour_small"),
                       Value(srw::kSpace, 200), Picture(srw::kFixedCentre, "title\\logo", 2000),
                       Value(srw::kLastSpace, 880)});
  ASSERT_TRUE(tovrane::frontend::begin_staff_roll(u"golden", true));
  const tovrane::frontend::CStaffRoll& roll = *tovrane::frontend::staff_roll_state().rolls.at(0);
  ASSERT_EQ(roll.pending_pictures.size(), 2u);
  // A second into the logo's two-second fade-in.
  music_ms_ = static_cast<std::uint32_t>(roll.pending_pictures[1].start_time) + 1000;
  ASSERT_TRUE(StepProcess(0.0));
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "staff_roll_mid.png", 8, 0.002));
}

}  // namespace
}  // namespace staff_roll_test
