// The routines around a unit's turn step: the turn-tracking reset, the double action's motion
// marks, a double action cut short by its user's fall or a pending result, an action that moves
// its user, a floor object's effect on the player, and the automatic use of an equipped item.
#include "battle/logic/resolver/turn_routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/resolver/strike_fixture.h"
#include "battle/support/bridge_doubles.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_record.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/lazy.h"

namespace turn_routines_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;

using strike_test::kStrike;
constexpr std::int32_t kBlade = 0x14000071;  // a weapon (master type 7)

class TurnRoutines : public strike_test::StrikeTest {
 protected:
  void TearDown() override {
    // The system points at this fixture's lists, a member that is destroyed before the base class,
    // so the pointer is cleared while both still exist.
    system.lists = nullptr;
    StrikeTest::TearDown();
  }
  // Looks the skill up on each call, so UseStrike has to come first. The answer is 1 for an action
  // carried out in place and -1 for one that moved the user.
  std::int32_t Strike() {
    const tovrane::info::skillinf_t* const skill = tovrane::info::skillinf_find(kStrike);
    logic::action_context_t request(skill);
    const std::int32_t result = logic::run_unit_action(orders, *player, request, nullptr, nullptr, false);
    EXPECT_TRUE(request.automatic);
    return result;
  }
  static std::shared_ptr<act::action_t> ActOrder(const unit::unit_t& user, std::int32_t motion, bool plain) {
    auto action = std::make_shared<act::action_t>();
    action->user.unit = static_cast<tovrane::gameid::UNIT_ID>(user.id);
    action->motion_id = motion;
    // The same two marks UseStrike sets in the row, bit 0 of byte 85 and bit 3 of byte 86, here as
    // whole bytes: 1 << 3 is 0x08.
    if (plain) {
      action->skill.bytes[85] = 0x01;
      action->skill.bytes[86] = 0x08;
    }
    return action;
  }

  // WearBlade looks the blade up in the unit masters, so its row has to be there.
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {test_support::FldRecord(76).Set(0, kBlade).Set(12, 7)};
  }
  // The blade worn by the hero, appended to the bag.
  static void WearBlade() {
    tovrane::data::item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(kBlade), 2);
    // Set before the push, which stores a copy of the record.
    item.set_owner(unit_test::kHero);
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(item);
  }
  // The bridge's choice answers `usable`, with the player using the strike; the facing the unit
  // showed while it chose is kept.
  void ChooseStrike(bool usable) {
    system.lists = &lists;
    // The choice runs after this function has returned, so usable is captured by value.
    lists.choose_item = [this, usable](std::int32_t, tovrane::battle::item_use_choice_t& choice) {
      facing_at_choice = player->dir;
      if (!usable) return false;
      choice.user = player;
      choice.skill = tovrane::info::skillinf_find(kStrike);
      choice.item_skill = choice.skill;
      return true;
    };
  }

  std::int32_t facing_at_choice = -1;
  battle_test::RecordingLists lists;
};

TEST_F(TurnRoutines, TheResetRaisesBothCountersAndEmptiesTheMapAndThePlayersSet) {
  tovrane::data::global_object_t& tracking = tovrane::data::global_object();
  // The second pass hands over no player, and the set must be emptied all the same, which takes
  // the player found through the system. The state is filled again for each pass, since the first
  // one cleared it.
  for (const bool through_system : {false, true}) {
    tracking.step_count = 3;
    tracking.step_count_b = 7;
    tracking.step_flag = true;
    tracking.step_map[5] = {1, 2};
    player->marks = {4, 9};
    logic::reset_turn_tracking(&system, through_system ? nullptr : player.get());
    EXPECT_EQ(tracking.step_count, 4);
    EXPECT_EQ(tracking.step_count_b, 8);
    EXPECT_FALSE(tracking.step_flag);
    EXPECT_TRUE(tracking.step_map.empty());
    EXPECT_TRUE(player->marks.empty()) << through_system;
  }
}

TEST_F(TurnRoutines, OnlyTheOneActOrderOfTheUserWithTheDoubleMotionIsMarked) {
  struct case_t {
    const char* name;
    std::int32_t motion;
    bool plain;
    bool other_user;
    bool extra_order;
    bool first;
    bool marked;
    std::int32_t after;
  };
  const std::int32_t plain_motion = logic::double_action_motion;
  // The mark replaces the motion: plain actions start at 0x23020000 and others at 0x23020002, and
  // the second of a pair is one higher. A refused order keeps the motion it had, as with
  // 0x23000002.
  for (const case_t c : {case_t{"first", plain_motion, false, false, false, true, true, 0x23020002},
                         case_t{"second", plain_motion, false, false, false, false, true, 0x23020003},
                         case_t{"plain first", plain_motion, true, false, false, true, true, 0x23020000},
                         case_t{"plain second", plain_motion, true, false, false, false, true, 0x23020001},
                         case_t{"other motion", 0x23000002, false, false, false, true, false, 0x23000002},
                         case_t{"other user", plain_motion, false, true, false, true, false, plain_motion},
                         case_t{"two orders", plain_motion, false, false, true, true, false, plain_motion}}) {
    orders.clear();
    // Goes in ahead of the act order. The action is then no longer the only order, and its motion
    // stays as it was.
    if (c.extra_order) orders.push_back(logic::make_log_order(tovrane::wstring_t()));
    const auto action = ActOrder(c.other_user ? static_cast<unit::unit_t&>(*foe) : *player, c.motion, c.plain);
    orders.push_back(action);
    EXPECT_EQ(logic::mark_double_action(orders, *player, 0, c.first), c.marked) << c.name;
    EXPECT_EQ(action->motion_id, c.after) << c.name;
  }
}

TEST_F(TurnRoutines, ADoubleActionActsTwiceAndMarksBothMotions) {
  for (const bool plain : {false, true}) {
    orders.clear();
    applied = 0;
    UseStrike(true, plain);
    EXPECT_EQ(Strike(), 1);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(Motions(), plain ? (std::vector<std::int32_t>{0x23020000, 0x23020001})
                               : (std::vector<std::int32_t>{0x23020002, 0x23020003}));
  }
}

TEST_F(TurnRoutines, NoSecondActionAfterTheUsersFallOrWithAResultPending) {
  UseStrike(true, false);
  struct case_t {
    const char* name;
    std::function<void()> hook;
  };
  // The hook runs inside the first use, so its change is in place when the second action would be
  // due. 0.5 hit points already count as a fall.
  for (const case_t& c : {case_t{"user fell", [this] { player->set_hp_capped(0.5, false, player->max_hp()); }},
                          case_t{"result pending", [] {
                                   tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = 1;
                                 }}}) {
    orders.clear();
    applied = 0;
    // The first case leaves the player fallen, so health and result are put back before each case.
    player->set_hp_capped(player->max_hp(), false, player->max_hp());
    tovrane::data::reset_latest_result();
    on_apply = c.hook;
    EXPECT_EQ(Strike(), 1) << c.name;
    EXPECT_EQ(applied, 1) << c.name;
    // The first motion carries its mark even though no second action follows.
    EXPECT_EQ(Motions(), (std::vector<std::int32_t>{0x23020002})) << c.name;
  }
}

TEST_F(TurnRoutines, AFirstActionWithMoreThanItsActOrderKeepsBothMotions) {
  UseStrike(true, false);
  // The hook adds a log order within each use, so neither action leaves its act order alone and no
  // mark is made. The second action still happens: the marking does not decide it.
  on_apply = [this] { orders.push_back(logic::make_log_order(tovrane::wstring_t())); };
  EXPECT_EQ(Strike(), 1);
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(Motions(), (std::vector<std::int32_t>{logic::double_action_motion, logic::double_action_motion}));
}

TEST_F(TurnRoutines, AnActionThatMovesItsUserAnswersMinusOne) {
  UseStrike(false, false);
  on_apply = [this] { player->has_area_t::area = {2, 2, 3, 3}; };
  EXPECT_EQ(Strike(), -1);
  EXPECT_EQ(applied, 1);
  // The player stays at (2, 2), with the foe at (4, 3) out of reach. The answer is 1 again, since
  // only a move during the action itself counts.
  on_apply = nullptr;
  orders.clear();
  EXPECT_EQ(Strike(), 1) << "standing still";
}

TEST_F(TurnRoutines, AFloorObjectsEffectResetsTheTrackingAndActsOnThePlayer) {
  UseStrike(false, false);
  tovrane::data::global_object_t& tracking = tovrane::data::global_object();
  tracking.step_count = 0;
  const std::uint64_t sequence = system.order_sequence;
  const tovrane::info::skillinf_t* const skill = tovrane::info::skillinf_find(kStrike);
  // The skill is dereferenced for the call, so a failed lookup must end the test here.
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(logic::run_trap_action(orders, *player, 77, nullptr, *skill, true), 1);
  EXPECT_EQ(tracking.step_count, 1);
  EXPECT_EQ(system.order_sequence, sequence + 1);
  EXPECT_EQ(Motions().size(), 1u);
}

TEST_F(TurnRoutines, TheAutomaticItemUseFacesAwayWhileChoosingAndRestoresTheFacing) {
  UseStrike(false, false);
  WearBlade();
  for (const bool usable : {false, true}) {
    SCOPED_TRACE(usable ? "usable" : "refused");
    ChooseStrike(usable);
    orders.clear();
    lists.steps.clear();
    const std::uint64_t sequence = system.order_sequence;
    EXPECT_EQ(logic::auto_item_action(orders, *player), usable);
    // The player faces 2, and the opposite of eight directions is 2 + 4 = 6.
    EXPECT_EQ(facing_at_choice, 6);
    EXPECT_EQ(player->dir, 2);
    // The sequence goes up even when the choice is refused.
    EXPECT_EQ(system.order_sequence, sequence + 1);
    EXPECT_EQ(lists.steps, std::vector<std::string>{"choose item 0"});
    EXPECT_EQ(Motions().size(), usable ? 1u : 0u);
  }
  // The count is not cleared between the passes, so 1 covers both: none from the refusal and one
  // from the accepted choice.
  EXPECT_EQ(applied, 1) << "one use, through the resolver";
}

TEST_F(TurnRoutines, NoAutomaticItemUseWithoutAnEquippedItem) {
  UseStrike(false, false);
  // The choice would agree, so the false answer comes from the missing blade; the empty steps show
  // that it was not even asked.
  ChooseStrike(true);
  EXPECT_FALSE(logic::auto_item_action(orders, *player));
  EXPECT_EQ(player->dir, 2);
  EXPECT_TRUE(lists.steps.empty());
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(applied, 0);
}

}  // namespace
}  // namespace turn_routines_test
