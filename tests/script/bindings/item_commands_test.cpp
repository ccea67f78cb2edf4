// The scripts' item container functions on the bag through the script module: a made item added
// once the script has asked, the answers without a master record or a selection, and the
// argument errors of the shared pattern.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/state/state_fixture.h"
#include "script/script_test_fixture.h"
#include "support/fld_writer.h"

namespace {

using test_support::FldRecord;

// Runs script calls against a unit table of three rows and checks the bag they leave behind. SetUp
// writes the table file before the engine starts. A made item then becomes the selection that the
// asking and adding commands work on, and Bag() reads the result straight from the item tables.
// The master table and the game state are shared, so both are dropped before and after each test.
constexpr std::int32_t kWearer = 10, kBlade = 0x07000001, kSalve = 0x06000001;

class ItemCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    data_test::GameStateTest::Forget();
    WriteLoose("data/btUnit.dat",
               test_support::Fld1(76, {FldRecord(76).Set(0, kWearer).Set(12, 1).Set(20, 0x02),
                                       FldRecord(76).Set(0, kBlade).Set(12, 7).Set(24, 0x02),
                                       FldRecord(76).Set(0, kSalve).Set(12, 6).Set(24, 9).Set<std::uint8_t>(68, 0x01)})
                   .Bytes());
    StartEngine();
  }
  void TearDown() override {
    data_test::GameStateTest::Forget();
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    ScriptTest::TearDown();
  }
  static const std::vector<tovrane::data::item_t>& Bag() {
    return tovrane::data::item_table(tovrane::data::item_box::belongings).records;
  }
};

TEST_F(ItemCommandsTest, AMadeItemGoesIntoTheBagOnce) {
  // The order inside the chunk matters: the blade is made first, then the question answers 0, and
  // only then is it added. The salve is made and added without asking.
  ASSERT_TRUE(Run("assert(not DAT_HasItem(" + std::to_string(kBlade) + "))"
                  "assert(_DAT_MakeItem(" + std::to_string(kBlade) + ", 1, 2.9, 16))"
                  "assert(DAT_CanAddItem() == 0) assert(DAT_AddItem())"
                  "assert(_DAT_MakeItem(" + std::to_string(kSalve) + ", 3, 0, 0)) assert(DAT_AddItem())"));
  ASSERT_EQ(Bag().size(), 2u);
  EXPECT_EQ(Bag()[0].id, kBlade);
  EXPECT_EQ(Bag()[0].level(), 2) << "cut toward zero";
  EXPECT_EQ(Bag()[0].owner(), 0);
  EXPECT_NE(Bag()[0].flags & tovrane::data::item_identified, 0u) << "mode 2 of flag 16";
  // For the salve the second argument, 3, is read back as the stack, while the blade's third
  // argument became its level.
  EXPECT_EQ(Bag()[1].stack(), 3);
  EXPECT_EQ(Evaluate("DAT_HasItem(" + std::to_string(kSalve) + ")"), "true");
  EXPECT_EQ(Evaluate("DAT_HasItem(0)"), "false");
}

TEST_F(ItemCommandsTest, NoMasterRecordAndNoSelectionAnswerWithoutAdding) {
  // 12345 matches none of the three ids in the table, so nothing is made or selected, and the next
  // two calls meet an empty selection.
  EXPECT_EQ(Evaluate("_DAT_MakeItem(12345, 1, 0, 0)"), "false");
  EXPECT_EQ(Evaluate("DAT_CanAddItem()"), "2");
  EXPECT_EQ(Evaluate("DAT_AddItem()"), "false");
  // In Lua 0/0 is NaN. Together with values far outside the integer range it must still end in a
  // plain false.
  EXPECT_EQ(Evaluate("_DAT_MakeItem(0/0, 1e300, -1e300, 0/0)"), "false");
  EXPECT_TRUE(Bag().empty());
}

TEST_F(ItemCommandsTest, MissingArgumentsAreErrors) {
  std::string error;
  // Three arguments are given where the other calls pass four.
  EXPECT_FALSE(Run("_DAT_MakeItem(1, 1, 0)", &error));
  EXPECT_NE(error.find("error in function '_DAT_MakeItem'."), std::string::npos) << error;
  EXPECT_FALSE(Run("DAT_HasItem('blade')", &error));
  EXPECT_NE(error.find("error in function 'DAT_HasItem'."), std::string::npos) << error;
}

}  // namespace
