// The pick-up report on the hand-drawn floor: the orders of an item taken and one left, and no
// order when nothing lies underfoot.
#include "battle/turn/pick_up_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "battle/logic/records/act_orders.h"
#include "battle/logic/support/order_dump.h"
#include "battle/turn/floor_phases_fixture.h"

namespace pick_up_report_test {
namespace {

using PickUpReport = battle_test::FloorPhasesTest;

TEST_F(PickUpReport, AnItemTakenAndOneLeftGiveTheirOrdersInTurn) {
  LayNamedItem(unit_test::kHerb, 2, {3, 4});
  auto ring = LayNamedItem(battle_test::kRing, 1, {3, 4});
  ring->item.set_owner(1);  // a piece someone wears stays on the floor
  tovrane::battle::logic::act_orders_t orders;
  EXPECT_FALSE(tovrane::battle::pick_up_and_report(orders, *player));
  const std::string dump = order_dump::dump_orders(orders.entries);
  const std::string golden_path = std::string(ZERIN_TEST_DATA) + "/battle/logic/phase/pick_up_report.txt";
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::ofstream(golden_path, std::ios::binary) << dump;
  }
  std::ifstream golden(golden_path, std::ios::binary);
  ASSERT_TRUE(golden.good()) << golden_path;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()), dump);
  ASSERT_EQ(orders.entries.size(), 5u);
  EXPECT_NE(dump.find("Picked up"), std::string::npos) << dump;
  EXPECT_NE(dump.find("lies here"), std::string::npos) << dump;
}

TEST_F(PickUpReport, NothingUnderfootAppendsNothingAndAnswersTheFlag) {
  tovrane::battle::logic::act_orders_t orders;
  EXPECT_FALSE(tovrane::battle::pick_up_and_report(orders, *player));
  EXPECT_TRUE(orders.entries.empty());
  LayNamedItem(unit_test::kHerb, 1, {3, 4});
  LayTrap(battle_test::kSpike, {3, 4});  // a trap on the cell blocks the pick-up
  system.last_step_cell = -1;
  EXPECT_TRUE(tovrane::battle::pick_up_and_report(orders, *player));
  EXPECT_TRUE(orders.entries.empty());
}

}  // namespace
}  // namespace pick_up_report_test
