// The player's room scope on the two-room floor: a lit room without a scope refreshes nothing
// unless asked; the corridor opens the scope and hides what lies outside it; the room lets the
// scope go and shows everything; a new range in the corridor replaces the scope in one step; a
// blind player in a room is in the corridor's case with range 0. Order dumps of each.
#include "battle/logic/view/room_scope.h"

#include <gtest/gtest.h>

#include <string>

#include "battle/act/action.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/view/follow_fixture.h"
#include "battle/logic/view/view_batch.h"

namespace follow_test {
namespace {

class RoomScopeTest : public FollowTest {
 protected:
  void SetUp() override {
    FollowTest::SetUp();
    player_ = MakePlayer({5, 2});
    room_enemy_ = EnemyAt({2, 2});
    far_enemy_ = EnemyAt({12, 2});
  }
  // The orders of the scope at `at` with the view pair, neither initial nor forced unless asked.
  std::string ScopeAt(cell_t at, unit::sight_t view, bool initial = false, bool force = true) {
    MoveTo(*player_, at);
    logic::order_list orders;
    logic::room_scope_orders(orders, *player_, Cell(at), view, initial, force);
    return order_dump::dump_orders(orders);
  }
  logic::pc_t& Pc() { return logic::get_pc(*player_); }
  std::string Id(const std::shared_ptr<unit::enemy_unit_t>& unit) const { return std::to_string(unit->id); }
  std::string PlayerId() const { return std::to_string(player_->id); }

  std::shared_ptr<unit::player_unit_t> player_;
  std::shared_ptr<unit::enemy_unit_t> room_enemy_, far_enemy_;
};

TEST_F(RoomScopeTest, ALitRoomWithoutAScopeRefreshesNothingButStillHandsOnItsBatch) {
  int entered = 0;
  int scoped = 0;
  logic::room_scope(
      Cell({5, 2}), *player_, {2, false}, false, false,
      [&entered](unit::player_unit_t&, std::int32_t, const std::shared_ptr<unsigned int>&, bool) { ++entered; },
      [&scoped](logic::scoped_t&& batch) {
        ++scoped;
        EXPECT_TRUE(batch.hide_list.empty());
        EXPECT_TRUE(batch.show_list.empty());
        EXPECT_TRUE(batch.marker_ids.empty());
        EXPECT_FALSE(batch.marker_dirty);
      });
  EXPECT_EQ(entered, 0);
  EXPECT_EQ(scoped, 1);
  EXPECT_EQ(Pc().scope_token, nullptr);
}

TEST_F(RoomScopeTest, TheCorridorOpensOneScopeAndHidesWhatLiesOutsideIt) {
  EXPECT_EQ(ScopeAt({9, 2}, {2, false}),
            "scope_t 0 [] 0 1 0 2 set 0\n"
            "hides_t " + PlayerId() + " [] 0 1 0 2 " + Id(room_enemy_) + " 0 set " + Id(far_enemy_) + " 0 set 0\n"
            "marker_blind_t " + PlayerId() + " [] 0 1 0 0\n"
            "marker_t " + PlayerId() + " [] 0 1 0 0\n");
  ASSERT_NE(Pc().scope_token, nullptr);
  EXPECT_EQ(*Pc().scope_token, 2u);
  // A second step in the corridor opens no new scope; the far enemy comes into view.
  EXPECT_EQ(ScopeAt({10, 2}, {2, false}),
            "discard_t " + PlayerId() + " [] 1 0 0 1 set\n"
            "marker_t " + PlayerId() + " [] 0 1 0 1 " + Id(far_enemy_) + "\n");
}

TEST_F(RoomScopeTest, TheRoomLetsTheScopeGoAndShowsEveryFigure) {
  ScopeAt({9, 2}, {2, false});
  const std::weak_ptr<unsigned int> token = Pc().scope_token;
  EXPECT_EQ(ScopeAt({6, 2}, {2, false}),
            "discard_t " + PlayerId() + " [] 1 0 0 3 set set set\n"
            "marker_t " + PlayerId() + " [] 0 1 0 1 " + Id(room_enemy_) + "\n");
  EXPECT_EQ(Pc().scope_token, nullptr);
  EXPECT_TRUE(token.expired());
}

TEST_F(RoomScopeTest, ANewRangeInTheCorridorReplacesTheScopeInOneStep) {
  ScopeAt({9, 2}, {2, false});
  const std::weak_ptr<unsigned int> old_token = Pc().scope_token;
  // The old token goes with the far enemy's figure token, which the wider range shows.
  EXPECT_EQ(ScopeAt({9, 2}, {3, false}),
            "scope_t 0 [] 0 1 0 3 set 0\n"
            "discard_t " + PlayerId() + " [] 1 0 0 2 set set\n"
            "marker_t " + PlayerId() + " [] 0 1 0 1 " + Id(far_enemy_) + "\n");
  EXPECT_TRUE(old_token.expired());
  ASSERT_NE(Pc().scope_token, nullptr);
  EXPECT_EQ(*Pc().scope_token, 3u);
}

TEST_F(RoomScopeTest, ABlindPlayerInALitRoomSeesAsInTheCorridorWithRangeZero) {
  EXPECT_EQ(ScopeAt({5, 2}, {0, true}, true, false),
            "scope_t " + PlayerId() + " [] 0 0 0 0 set 1\n"
            "hides_t " + PlayerId() + " [] 1 0 0 2 " + Id(room_enemy_) + " 0 set " + Id(far_enemy_) + " 0 set 1\n"
            "marker_blind_t " + PlayerId() + " [] 1 0 0 1\n"
            "marker_t " + PlayerId() + " [] 1 0 0 0\n");
  EXPECT_EQ(Pc().blind.mode, 1);
}

TEST_F(RoomScopeTest, TheActionFormOpensTheScopeAsASuborder) {
  MoveTo(*player_, {9, 2});
  act::action_t action;
  logic::room_scope_action(action, *player_, Cell({9, 2}), {2, false}, false, true);
  EXPECT_EQ(order_dump::dump_suborders(action), "scope_so 2 set 0\n"
                                                 "hides_so 5 2 " + Id(room_enemy_) + " 0 set " + Id(far_enemy_) +
                                                 " 0 set 0 0 -1\n"
                                                 "marker_blind_so 0\n"
                                                 "marker_so 0 0\n");
  ASSERT_NE(Pc().scope_token, nullptr);
}

}  // namespace
}  // namespace follow_test
