// The scripts' resets and test set-ups through the script module: the bag brought back to its
// state outside a dungeon, the player set to test values, the resets' answers and the argument
// errors of the shared pattern.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "data/item/containers/item_tables.h"
#include "data/item/record/item_record.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "script/bindings/game_data_fixture.h"

namespace status_reset_commands_test {
namespace {

namespace data = tovrane::data;

// Reset and test set-up commands run here on game data prepared in C++, and the tests then read
// the tables back. Of the two owner ids below, only kStaying is put into the player table, so the
// other stands for a wearer who has left the party. The bag, the player's record and status, and
// the battle state are shared data, which the fixture sets up and clears around each test.
// Argument errors are checked by their text and by the data staying unchanged.
constexpr std::int32_t kStaying = 10, kLeft = 11;

class StatusResetCommandsTest : public script_test::GameDataScriptTest {
 protected:
  void SetUp() override {
    GameDataScriptTest::SetUp();
    // The entries are the experience at which each level starts, indexed by level: level 2 starts
    // at 10 and level 3 at 30.
    WriteLevels({0, 0, 10, 30});
  }
  void TearDown() override {
    // The item test creates a battle state, and another test expects to find none, so it is
    // dropped after every test.
    data::discard_battle_state();
    GameDataScriptTest::TearDown();
  }

  static data::item_t Record(const std::int32_t id, const std::uint32_t flags, const std::int32_t owner = 0) {
    data::item_t item;
    item.id = id;
    item.flags = flags;
    item.set_owner(owner);
    return item;
  }
  static std::vector<data::item_t>& Bag() { return data::item_table_for_change(data::item_box::belongings).records; }
};

TEST_F(StatusResetCommandsTest, ResetItemIdentifiesUnlocksAndTakesOffWhatLeftTheParty) {
  data::lazy_change(data::game_tables().player_table).insert(kStaying);
  // One record for each path: a piece whose wearer left, a piece whose wearer stays, an item that
  // is not equipment, and an empty record with id 0 that must stay untouched.
  Bag() = {Record(0x07000001, data::item_equipment | data::item_locked | data::item_unidentified, kLeft),
           Record(0x07000002, data::item_equipment | data::item_locked, kStaying),
           Record(0x06000001, data::item_unidentified | data::item_locked), Record(0, data::item_unidentified)};
  // The bag is marked as stored before the command runs, so the cleared valid mark checked below
  // shows that the command changed it.
  data::lazy_stored(data::item_tables().belongings);
  data::floor_item_memo_for_change(data::battle_state())[0x06000001] = {1, false};

  EXPECT_EQ(Evaluate("BTL_ResetItem()"), "true");
  // Read through the plain accessor rather than Bag(), which asks for the table in order to change
  // it.
  const std::vector<data::item_t>& bag = data::item_table(data::item_box::belongings).records;
  EXPECT_EQ(data::item_tables().belongings.valid, 0) << "the bag is written again";
  EXPECT_EQ(bag[0].owner(), 0) << "its wearer left the party";
  EXPECT_EQ(bag[0].flags, data::item_equipment | data::item_identified);
  EXPECT_EQ(bag[1].owner(), kStaying);
  EXPECT_EQ(bag[1].flags, data::item_equipment | data::item_identified);
  EXPECT_EQ(bag[2].flags, data::item_identified | data::item_locked) << "the lock is a piece's only";
  EXPECT_EQ(bag[3].flags, data::item_unidentified) << "an empty record";
  EXPECT_TRUE(data::floor_item_memo(data::battle_state()).empty());
}

TEST_F(StatusResetCommandsTest, ResetItemMakesNoBattleState) {
  EXPECT_EQ(Evaluate("BTL_ResetItem()"), "true");
  // find_battle_state() only looks, so a null answer proves that the reset did not create a state
  // just to empty its memo.
  EXPECT_EQ(data::find_battle_state(), nullptr);
}

TEST_F(StatusResetCommandsTest, TestStatus2SetsTheLevelFromItsStartAndTheStatus) {
  // The level 2.9 is cut to 2, and the experience becomes that level's start, 10. The third,
  // fourth and fifth numbers reach mp, gauge and tp, with the gauge 7.9 cut to 7.
  ASSERT_TRUE(Run("_BTL_TestStatus2(2.9, 1.0, 5, 7.9, 3, 0, 0, 0, 0)"));
  EXPECT_EQ(data::player_record(), (data::level_state_t{2, 2, 10}));
  const data::player_status_t& status = data::player_status(data::status_store());
  EXPECT_EQ(status.hp, DBL_MAX);
  EXPECT_EQ(status.mp, 5);
  EXPECT_EQ(status.tp, 3);
  EXPECT_EQ(status.gauge, 7.0f) << "the gauge as a whole number";

  // Level 0 is raised to 1, whose start is 0, and a second argument of 0 still leaves 1 hp.
  ASSERT_TRUE(Run("_BTL_TestStatus2(0, 0, 1, 0, 0, 0, 0, 0, 0)"));
  EXPECT_EQ(data::player_record().level, 1);
  EXPECT_EQ(data::player_record().exp, 0);
  EXPECT_EQ(data::player_status(data::status_store()).hp, 1.0);
  ASSERT_TRUE(Run("_BTL_TestStatus2(0/0, 0/0, 1e300, -1e300, 0/0, 0, 0, 0, 0)"));
  EXPECT_EQ(data::player_status(data::status_store()).hp, 1.0);
}

TEST_F(StatusResetCommandsTest, TestStatusPassesItsNumbersInTheirOrder) {
  // Here tp comes from the seventh number, and the gauge keeps its fraction. The two 99s fill
  // places that must not reach any of the checked fields.
  ASSERT_TRUE(Run("_BTL_TestStatus(3, 1.0, 4, 2.5, 99, 99, 6, 1, 1.0)"));
  EXPECT_EQ(data::player_record().level, 3);
  const data::player_status_t& status = data::player_status(data::status_store());
  EXPECT_EQ(status.mp, 4);
  EXPECT_EQ(status.tp, 6);
  EXPECT_EQ(status.gauge, 2.5f);
  ASSERT_TRUE(Run("_BTL_TestStatus(0/0, 0/0, 0/0, 1e300, 0/0, 0/0, 0/0, 0/0, 0/0)"));
  EXPECT_EQ(data::player_status(data::status_store()).gauge, FLT_MAX) << "held at the float range";
}

TEST_F(StatusResetCommandsTest, TheResetsAnswerTrueAndTheTestsFalseOrNothing) {
  EXPECT_EQ(Evaluate("_BTL_ResetStatus(nil)"), "true");
  EXPECT_EQ(Evaluate("_BTL_ResetStatus(true)"), "true");
  EXPECT_EQ(Evaluate("BTL_ResetGameData()"), "true");
  EXPECT_EQ(Evaluate("BTL_TestLatestValetLevel(3)"), "false");
  // select('#') counts the results, which tells a command that returns nothing from one that
  // returns nil.
  EXPECT_EQ(Evaluate("select('#', _BTL_TestPoint(1, 2, 3, 4))"), "0") << "no results";
}

TEST_F(StatusResetCommandsTest, SurplusAndMissingNumbersAreErrors) {
  std::string error;
  // '[no object]' marks the end of the argument list, on the expected side for a surplus argument
  // and on the given side for a missing one.
  EXPECT_FALSE(Run("BTL_TestLatestValetLevel(3, 4)", &error));
  EXPECT_NE(error.find("error in function 'BTL_TestLatestValetLevel'.\n     argument #2 is 'number'; '[no object]' "
                       "expected."),
            std::string::npos)
      << error;
  EXPECT_FALSE(Run("_BTL_TestStatus2(1, 1, 1, 1, 1, 1, 1, 1)", &error));
  EXPECT_NE(error.find("argument #9 is '[no object]'; 'number' expected."), std::string::npos) << error;
  // An explicit nil is refused as well. The player's record still has its default value
  // afterwards, so none of the refused calls reached the data.
  EXPECT_FALSE(Run("_BTL_TestPoint(1, 2, 3, nil)", &error));
  EXPECT_EQ(data::player_record(), data::level_state_t{}) << "no body ran";
}

}  // namespace
}  // namespace status_reset_commands_test
