// The marker and radar suborders: their moments, the delayed refresh after moment 7, the marker
// hidden from 0.1 s before moment 3 but never before the start, the detection's own wait just
// before moment 3, and a reset of no units that still sets the mode.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/suborders/suborders_fixture.h"

namespace marker_suborders_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using suborders_fixture::kFrame;
using suborders_fixture::UNIT_ID;

class MarkerSuborders : public suborders_fixture::SubordersTest {
 protected:
  // The clock when the facade's marker mode word becomes `mode` (stepping until then), or -1.
  double ModeTime(std::uint32_t mode) {
    return When([&] { return Impl().mode == mode; });
  }
};

TEST_F(MarkerSuborders, ADelayedRefreshComesThatLongAfterMomentSevenAndWithoutDelayAtMomentThree) {
  act::update_marker_t delayed;
  delayed.set_mode = true;
  delayed.mode = 3;
  delayed.delay = 0.5;
  Run(delayed);
  EXPECT_EQ(WaitA(0.6), nullptr);
  EXPECT_EQ(Followers(WaitA(1.2)), 1u);
  EXPECT_NEAR(ModeTime(3), 1.7, 2 * kFrame);

  act::update_marker_t at_three;
  at_three.set_mode = true;
  at_three.mode = 6;
  Run(at_three);
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
}

TEST_F(MarkerSuborders, AMarkerHiddenJustAfterTheStartIsHiddenAtTheStart) {
  timing.moment3 = 0.05;
  act::hide_marker_t hide;
  hide.unit = UNIT_ID{2};
  Run(hide);
  EXPECT_EQ(Ctx().a.waits.size(), 1u);
  EXPECT_EQ(Followers(WaitA(0.0)), 1u);
  timing.moment3 = 0.6;
  Run(hide);
  EXPECT_EQ(Followers(WaitA(0.6 - 0.1)), 1u);
}

TEST_F(MarkerSuborders, TheDetectionModeHasItsOwnWaitJustBeforeMomentThreeAndComesFirst) {
  Impl().mode = 0;
  act::update_detect_so detect;
  detect.mode = 4;
  act::reset_marker_t at_three;
  at_three.set_mode = true;
  at_three.mode = 9;
  Run(detect);
  Run(at_three);
  const double before = std::nextafter(0.6, 0.0);
  ASSERT_NE(WaitA(before), nullptr);
  EXPECT_NE(WaitA(before), WaitA(0.6));
  std::vector<std::uint32_t> modes;
  WaitA(before)->push(std::make_shared<ui::callback_t>(Impl(), [&] { modes.push_back(Impl().mode); }));
  WaitA(0.6)->push(std::make_shared<ui::callback_t>(Impl(), [&] { modes.push_back(Impl().mode); }));
  Steps(0.7);
  EXPECT_EQ(modes, (std::vector<std::uint32_t>{4, 9}));
}

TEST_F(MarkerSuborders, AResetOfNoUnitsStillSetsTheMode) {
  act::reset_marker_t reset;
  reset.set_mode = true;
  reset.mode = 7;
  Run(reset);
  EXPECT_NEAR(ModeTime(7), 0.6, 2 * kFrame);
}

TEST_F(MarkerSuborders, MarkersTheBlindSwitchAndTheRadarComeAtTheirMoments) {
  act::marker_so early, late;
  early.marker = {UNIT_ID{2}};
  early.early = true;
  late.marker = {UNIT_ID{3}};
  act::marker_blind_so blind;
  act::touch_ladar_so radar;
  radar.cells = {1, 2};
  Run(early);
  Run(late);
  Run(blind);
  Run(radar);
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
  EXPECT_EQ(Followers(WaitA(0.8)), 2u);
  EXPECT_EQ(Followers(WaitA(std::nextafter(0.9, 0.0))), 1u);
  EXPECT_EQ(WaitA(0.9), nullptr);
}

}  // namespace marker_suborders_test
