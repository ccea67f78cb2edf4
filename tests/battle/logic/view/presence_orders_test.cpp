// The show-and-hide orders of computer-controlled units on the party fixture: the hide at the
// unit's weight (none while the level stands), its addressing with and without a viewer and
// while the figure fades, the actions already listed decided hidden or shown, the show forms
// against reference dumps, and the take-turn calls hiding and showing an enemy as it comes and
// goes.
#include "battle/logic/view/presence_orders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "battle/act/action.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/view/view_fixture.h"
#include "battle/support/bridge_doubles.h"

namespace view_test {
namespace {

// SetUp writes this one id into both tables, as a btPassive record holding 0.5 and as a
// btCondition record, so a single added condition is enough to raise an ally's weight to 0.5.
constexpr std::int32_t kPresenceHalfWeight = 0x24000210;  // kind-0x5B value 0.5

class PresenceOrdersTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kPresenceHalfWeight, 0x5B, 0).Set(32, 0.5f)}));
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kPresenceHalfWeight)}));
    // Both tables are written before the resets, the order that lets the next lookup find the new
    // records.
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    // The system gets the plain address of a fixture member, so TearDown must clear it before the
    // base TearDown runs and the double goes away.
    system.presentation = &presentation_;
    player_ = MakePlayer({3, 4});
  }
  void TearDown() override {
    system.presentation = nullptr;
    ViewTest::TearDown();
  }

  // The dump with the unit ids named, so the reference does not depend on id allocation.
  std::string Named(std::string dump) const {
    // The number is matched with a space on both sides, so id 3 is not found inside 13. The search
    // resumes at at + 1, so the closing space of one replacement can open the next match, as in "
    // 7 7 ".
    for (const auto& [id, name] : names_) {
      const std::string number = " " + std::to_string(id) + " ";
      for (std::size_t at = dump.find(number); at != std::string::npos; at = dump.find(number, at + 1)) {
        dump.replace(at, number.size(), " " + name + " ");
      }
    }
    return dump;
  }

  battle_test::RecordingPresentation presentation_;
  std::shared_ptr<unit::player_unit_t> player_;
  std::map<std::int32_t, std::string> names_;
};

// A live token together with a factor equal to the enemy's weight of 0 means the level stands.
// Neither the order form nor the suborder form then appends anything, yet push_hide still stops
// the controller.
TEST_F(PresenceOrdersTest, AHideAtTheSameLevelAppendsNothing) {
  auto enemy = PeekingEnemy({4, 4});
  enemy->hide_counter = std::make_shared<std::int32_t>(0);
  enemy->factor = 0.0;
  logic::act_orders_t orders;
  logic::push_hide(*enemy, orders, nullptr);
  EXPECT_TRUE(orders.entries.empty());
  EXPECT_TRUE(enemy->ai_stopped());
  tovrane::battle::act::action_t action;
  logic::push_hides(*enemy, action);
  EXPECT_TRUE(action.suborders.empty());
}

// The unit already holds a token, but its factor of 0.0 no longer equals its weight of 0.5, so a
// new hide is due. The order carries 0.5 and the unit's factor follows it. With no viewer the
// order is addressed to the ally itself.
TEST_F(PresenceOrdersTest, AnAllyWhoseWeightRoseGetsANewHideAtIt) {
  auto ally = PeekingAlly({3, 5});
  ally->hide_counter = std::make_shared<std::int32_t>(0);
  ally->factor = 0.0;
  AddCondition(ally->conditions_for_change(), kPresenceHalfWeight);
  ally->drop_caches();
  logic::act_orders_t orders;
  logic::push_hide(*ally, orders, nullptr);
  ASSERT_EQ(orders.entries.size(), 1u);
  EXPECT_EQ(order_dump::dump_orders(orders.entries),
            "hide_t " + std::to_string(ally->id) + " [] 0 1 0 set 0.5 " + std::to_string(ally->id) + " 2 0 0\n");
  EXPECT_EQ(ally->factor, 0.5);
}

// Both orders lead with the player's id because a viewer is given. The dump is taken after the
// unit dropped its first token, so the first order reads empty: an order does not keep the token
// alive. The second reads set because the unit still holds that one.
TEST_F(PresenceOrdersTest, AHideWithAViewerFollowsItAndClosesOnlyWhileTheFigureFades) {
  auto enemy = PeekingEnemy({4, 4});
  logic::act_orders_t orders;
  logic::push_hide(*enemy, orders, player_.get());
  ASSERT_TRUE(enemy->hide_counter);
  enemy->hide_counter.reset();  // hidden again from scratch, now while fading
  // The fading set is filled between the two calls, so only the second order carries the closing
  // flags, seen as 0 1 0 after the brackets and as the 1 near the end.
  presentation_.fading.insert(enemy->id);
  logic::push_hide(*enemy, orders, player_.get());
  names_ = {{player_->id, "player"}, {enemy->id, "enemy"}};
  EXPECT_EQ(Named(order_dump::dump_orders(orders.entries)),
            "hide_t player [] 0 0 0 empty 0 enemy 2 0 0\n"
            "hide_t player [] 0 1 0 set 0 enemy 2 1 0\n");
}

// push_hide and push_show also go through the actions already in the list and mark the user and
// each subject that is still undecided. The first decision wins: subjects[1] escapes the hide, and
// listed->user stays stopped through the later show.
TEST_F(PresenceOrdersTest, ShowAndHideDecideTheActionsAlreadyListedOnce) {
  auto enemy = PeekingEnemy({4, 4});
  logic::act_orders_t orders;
  auto listed = std::make_shared<tovrane::battle::act::action_t>();
  listed->subjects.emplace_back();
  listed->subjects.emplace_back();
  listed->subjects[1].visibility_decided = true;  // decided before: left alone
  orders.entries.push_back(listed);
  logic::push_hide(*enemy, orders, nullptr);
  EXPECT_TRUE(listed->user.visibility_decided);
  EXPECT_TRUE(listed->user.stopped);
  EXPECT_TRUE(listed->subjects[0].stopped);
  EXPECT_FALSE(listed->subjects[1].stopped);
  auto later = std::make_shared<tovrane::battle::act::action_t>();
  // Preset to true so that the false expected after the show proves push_show wrote it; a fresh
  // action could read false without being touched.
  later->user.stopped = true;
  orders.entries.push_back(later);
  logic::push_show(*enemy, orders, false, nullptr);
  EXPECT_TRUE(listed->user.stopped);  // already decided hidden
  EXPECT_TRUE(later->user.visibility_decided);
  EXPECT_FALSE(later->user.stopped);
  EXPECT_FALSE(enemy->ai_stopped());
  EXPECT_FALSE(enemy->hide_counter);
  EXPECT_EQ(enemy->factor, 1.0);
}

TEST_F(PresenceOrdersTest, AShowWithoutATokenAppendsNothingButResumes) {
  auto enemy = PeekingEnemy({4, 4});
  // The flag is set directly instead of through push_hide, which leaves the unit stopped but
  // without a token. The show then has nothing to let go and only resumes the controller.
  logic::get_ai(*enemy).hidden = true;
  logic::act_orders_t orders;
  logic::push_show(*enemy, orders, true, player_.get());
  EXPECT_TRUE(orders.entries.empty());
  EXPECT_FALSE(enemy->ai_stopped());
  tovrane::battle::act::action_t action;
  logic::push_show_so(*enemy, action, true);
  EXPECT_TRUE(action.suborders.empty());
}

// The dump has seven sections: for immediate 1 and then 0, push_show without a viewer, push_show
// with one and push_show_so, and at the end one push_hides. Changing the loop order changes the
// reference file.
TEST_F(PresenceOrdersTest, TheShowFormsMatchTheirReference) {
  auto enemy = PeekingEnemy({4, 4});
  names_ = {{player_->id, "player"}, {enemy->id, "enemy"}};
  std::string dump;
  // A show drops the token and puts the factor back to 1.0, so the hidden state must be rebuilt
  // before each form or the next show would append nothing.
  const auto hide = [&] {
    enemy->hide_counter = std::make_shared<std::int32_t>(0);
    enemy->factor = 0.0;
  };
  for (const bool immediate : {true, false}) {
    // The casts give both list elements the same pointer type, without which the braced list could
    // not be deduced.
    for (unit::unit_t* viewer : {static_cast<unit::unit_t*>(nullptr), static_cast<unit::unit_t*>(player_.get())}) {
      hide();
      logic::act_orders_t orders;
      logic::push_show(*enemy, orders, immediate, viewer);
      dump += std::string("# push_show immediate=") + (immediate ? "1" : "0") + " viewer=" + (viewer ? "1" : "0") + "\n";
      dump += Named(order_dump::dump_orders(orders.entries));
    }
    hide();
    tovrane::battle::act::action_t action;
    logic::push_show_so(*enemy, action, immediate);
    dump += std::string("# push_show_so immediate=") + (immediate ? "1" : "0") + "\n";
    dump += Named(order_dump::dump_suborders(action));
  }
  // Moves the factor away from the enemy's weight of 0 so that push_hides has a change to report.
  enemy->factor = 1.0;
  tovrane::battle::act::action_t action;
  logic::push_hides(*enemy, action);
  dump += "# push_hides\n" + Named(order_dump::dump_suborders(action));
  const std::string golden_path = std::string(ZERIN_TEST_DATA) + "/battle/logic/view/presence_orders.txt";
  // With the variable set to 1 the reference is rewritten and then read back, so such a run
  // records the forms instead of checking them. The stream is a temporary, closed before the file
  // is opened again below.
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::ofstream(golden_path, std::ios::binary) << dump;
  }
  std::ifstream golden(golden_path, std::ios::binary);
  ASSERT_TRUE(golden.good()) << golden_path;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()), dump);
}

// One enemy goes through the whole cycle: in reach it is hidden and take_turn answers -1, out of
// reach it is shown and the answer is 1. The steps build on each other, since the show must clear
// the token and factor before the last hide can count as new.
TEST_F(PresenceOrdersTest, TheTakeTurnCallsHideAnEnemyInReachAndShowItOnceGone) {
  auto enemy = PeekingEnemy({5, 4});
  EnemyTurn(4);
  logic::act_orders_t orders;
  logic::turn_context_t context{player_.get()};
  EXPECT_EQ(enemy->take_turn(orders, false, context), -1);
  EXPECT_TRUE(enemy->ai_stopped());
  EXPECT_FALSE(enemy->can_act());
  ASSERT_EQ(orders.entries.size(), 1u);
  EXPECT_NE(dynamic_cast<tovrane::battle::act::hide_t*>(orders.entries[0].get()), nullptr);
  // Still in reach: the level stands, so no second hide.
  EXPECT_EQ(enemy->take_turn(orders, false, context), -1);
  EXPECT_EQ(orders.entries.size(), 1u);
  // Gone out of reach for two enemy turns: shown again, the token handed to the viewer's discard.
  enemy->has_area_t::area = {20, 4, 21, 5};
  // The stamp was last set at counter 4. At 5 it would still be fresh and nothing would happen; at
  // 6 it is two turns old and the show is due.
  EnemyTurn(6);
  EXPECT_EQ(enemy->take_turn(orders, false, context), 1);
  EXPECT_FALSE(enemy->ai_stopped());
  ASSERT_EQ(orders.entries.size(), 2u);
  names_ = {{player_->id, "player"}, {enemy->id, "enemy"}};
  EXPECT_EQ(Named(order_dump::dump_order(*orders.entries[1])), "discard_t player [] 0 1 0 1 set\n");
  // The action form: back in reach, hidden by a suborder at moment 7.
  enemy->has_area_t::area = {5, 4, 6, 5};
  EnemyTurn(7);
  tovrane::battle::act::action_t action;
  EXPECT_EQ(enemy->take_turn_sub(action), -1);
  EXPECT_EQ(Named(order_dump::dump_suborders(action)), "hides_so 7 1 enemy 0 set 0 0 2\n");
}

}  // namespace
}  // namespace view_test
