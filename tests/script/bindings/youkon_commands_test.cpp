// The scripts' youkon, youriki and shortcut functions through the script module: the party's
// youkon within its limit, a valet's slots within the pool and what a rise costs, youriki and
// its ranks with the skills a rank teaches, the shortcut slots, and the answers for id 0 and
// for ids that name nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/bridge/record_helpers.h"
#include "data/progress/valet_table.h"
#include "data/progress/youriki.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "script/bindings/game_data_fixture.h"

namespace youkon_commands_test {
namespace {

namespace data = tovrane::data;
using test_support::FldRecord;

// kMissing has neither a unit record nor a valet entry, so it tests ids that look valid but name
// nothing.
constexpr std::int32_t kValet = 3, kNoYouriki = 4, kMissing = 99;

class YoukonCommandsTest : public script_test::GameDataScriptTest {
 protected:
  void SetUp() override {
    GameDataScriptTest::SetUp();
    WriteLevels({0, 0, 10, 30, 60, 100});
    // Unit records are 76 bytes long with the id at offset 0. For the two item ids the number at
    // offset 12 repeats the top byte of the id, 6 and 7. Bit 0x04 of the byte at 73 is what makes
    // youriki inactive for kNoYouriki.
    WriteTable("btUnit", test_support::Fld1(76, {FldRecord(76).Set<std::int32_t>(0, kValet).Set<std::int32_t>(12, 1),
                                                  FldRecord(76)
                                                      .Set<std::int32_t>(0, kNoYouriki)
                                                      .Set<std::int32_t>(12, 1)
                                                      .Set<std::uint8_t>(73, 0x04),
                                                  FldRecord(76).Set<std::int32_t>(0, 0x06000001).Set<std::int32_t>(12, 6),
                                                  FldRecord(76).Set<std::int32_t>(0, 0x07000001).Set<std::int32_t>(12, 7)}));
  }

  // A valet with the youkon slots {0, 10, 20, 15} at level 1.
  static data::valet_record_t& Valet(const std::int32_t id = kValet) {
    // Indexing creates the entry when it is absent, so a second call for the same id puts the
    // slots back but keeps the other fields, such as the level. The slots add up to 45, which
    // leaves 5 free in the pool of 50 that WriteRules sets.
    data::valet_record_t& record = data::valet_table_mut()[id];
    record.master_id = id;
    record.youkon = {0, 10, 20, 15};
    return record;
  }
  // The pool 50, the valet cap 4, two youriki ranks (needing 40 and 60) and, with `price`, the
  // price of one youkon point.
  void WriteRules(const bool price) const {
    // Entry 7 is the valet cap, 187 the party's limit, 188 the pool and 198 the number of ranks.
    // The needs of the ranks stand at 199 and 201, two entries apart. The table has to be 203 long
    // to reach entry 202.
    std::map<int, std::int32_t> entries{{7, 4}, {187, 999}, {188, 50}, {198, 2},
                                        {199, 40}, {200, 100}, {201, 60}, {202, 200}};
    if (price) entries[189] = 7;
    WriteConfig(203, entries);
  }
};

TEST_F(YoukonCommandsTest, ThePartysYoukonStaysWithinItsLimit) {
  // The table is too short to hold entry 187, and the limit then falls back to 999.
  WriteConfig(10, {});
  EXPECT_EQ(Evaluate("BTL_GetYoukon()"), "0") << "a short store";
  EXPECT_EQ(Evaluate("BTL_GetYoukonLimit()"), "999");
  data::set_ivalue(4, 100);
  // The setters answer the change and not the new value: 5000 is held at 999, and 999 - 100 = 899.
  EXPECT_EQ(Evaluate("BTL_SetYoukon(5000)"), "899");
  EXPECT_EQ(Evaluate("BTL_GetYoukon()"), "999");
  // The store is marked as stored before the call, so the mark still standing afterwards shows
  // that a change of 0 writes nothing. The amount 0.9 is cut to 0.
  data::lazy_stored(data::game_tables().signed_values);
  EXPECT_EQ(Evaluate("BTL_AddYoukon(0.9)"), "0");
  EXPECT_EQ(data::game_tables().signed_values.valid, 1) << "nothing stored";
  EXPECT_EQ(Evaluate("BTL_AddYoukon(-2000)"), "-999");
  EXPECT_EQ(Evaluate("BTL_AddYoukon(0/0)"), "0") << "NaN asks for the least";
  EXPECT_EQ(Evaluate("BTL_SetYoukon(1e300)"), "0") << "a number beyond 32 bits cuts as the processor cuts it";

  WriteConfig(188, {{187, -5}});
  // The table read earlier stays loaded until it is dropped. Without this the limit would still be
  // 999 instead of the new -5, which counts as 0.
  tovrane::btconfig_unload();
  EXPECT_EQ(Evaluate("BTL_GetYoukonLimit()"), "0");
  EXPECT_EQ(Evaluate("BTL_SetYoukon(10)"), "0");
}

TEST_F(YoukonCommandsTest, AValetsSlotsShareThePool) {
  WriteRules(false);
  Valet();
  // A slot may grow by what the pool has left: 50 - (0 + 10 + 20 + 15) = 5, so slot 1 reaches 10 +
  // 5 = 15 and slot 0 reaches 5.
  EXPECT_EQ(Evaluate("_BTL_GetValetYoukonLimit(3, 1)"), "15");
  EXPECT_EQ(Evaluate("_BTL_GetValetYoukonLimit(3, 0)"), "5");
  // Slot number 4 lies past the four slots and stands for the valet as a whole: its limit is the
  // full pool and its value the sum, 45.
  EXPECT_EQ(Evaluate("_BTL_GetValetYoukonLimit(3, 4)"), "50");
  EXPECT_EQ(Evaluate("_BTL_GetValetYoukon(3, 4)"), "45");
  EXPECT_EQ(Evaluate("BTL_SetValetYoukon(3, 1, 100)"), "5");
  EXPECT_EQ(Evaluate("_BTL_GetValetYoukon(3, 1)"), "15");
  // The slots go back to their first values, so that the fall to 0 is counted from 10 again and
  // answers -10.
  Valet();
  EXPECT_EQ(Evaluate("BTL_SetValetYoukon(3, 1, -3)"), "-10");
  EXPECT_EQ(Evaluate("_BTL_GetValetYoukon(3, 1)"), "0");
  EXPECT_EQ(Evaluate("BTL_AddValetYoukon(3, 1, 4)"), "4");
  EXPECT_EQ(Evaluate("BTL_AddValetYoukon(3, 1, 0)"), "0");
  for (const char* const call : {"_BTL_GetValetYoukon(0, 1)", "_BTL_GetValetYoukonLimit(99, 1)",
                                 "BTL_SetValetYoukon(0, 1, 5)", "BTL_AddValetYoukon(99, 1, 5)",
                                 "BTL_SetValetYoukon(0/0, 0/0, 0/0)", "BTL_ComputeSetYoukonCost(0, 1, 5)"}) {
    EXPECT_EQ(Evaluate(call), "0") << call;
  }
  // Asking about an unknown id must not create an entry for it, which plain indexing of the table
  // would do.
  EXPECT_FALSE(data::valet_exists(kMissing));
}

TEST_F(YoukonCommandsTest, ARiseCostsThePricePerPointAndNothingWithoutIt) {
  WriteRules(false);
  Valet();
  EXPECT_EQ(Evaluate("BTL_ComputeSetYoukonCost(3, 1, 13)"), "0");
  WriteRules(true);
  tovrane::btconfig_unload();
  // Three points above the present 10 at 7 each make 21. Computing a cost stores nothing: the
  // later calls still count from 10, and 2 more points cost 14.
  EXPECT_EQ(Evaluate("BTL_ComputeSetYoukonCost(3, 1, 13)"), "21");
  EXPECT_EQ(Evaluate("BTL_ComputeSetYoukonCost(3, 1, 10)"), "0") << "no rise";
  // A fall costs nothing and gives nothing back; the answer is 0, not a negative price.
  EXPECT_EQ(Evaluate("BTL_ComputeSetYoukonCost(3, 1, 2)"), "0");
  EXPECT_EQ(Evaluate("BTL_ComputeAddYoukonCost(3, 1, 2)"), "14");
  EXPECT_EQ(Evaluate("BTL_ComputeAddYoukonCost(3, 1, 0)"), "0");
  EXPECT_EQ(Evaluate("BTL_ComputeAddYoukonCost(0, 1, 2)"), "0");
}

TEST_F(YoukonCommandsTest, YourikiStaysWithinItsLimitAndZeroRemovesIt) {
  WriteRules(false);
  Valet();
  // The limit is the need of the last rank, 60, and not a number of its own in the table.
  EXPECT_EQ(Evaluate("BTL_GetValetYourikiLimit()"), "60");
  EXPECT_EQ(Evaluate("BTL_SetValetYouriki(3, 100)"), "60");
  EXPECT_EQ(Evaluate("BTL_AddValetYouriki(3, -10)"), "-10");
  EXPECT_EQ(Evaluate("BTL_GetValetYouriki(3)"), "50");
  EXPECT_EQ(Evaluate("BTL_AddValetYouriki(3, 0)"), "0");
  EXPECT_EQ(Evaluate("BTL_SetValetYouriki(3, 0)"), "-50");
  // Reaching 0 erases the valet's entry instead of storing a 0, and reading a valet without an
  // entry answers 0 again.
  EXPECT_EQ(data::valet_youriki_map(data::game_tables().valet_youriki).count(kValet), 0u);
  EXPECT_EQ(Evaluate("BTL_GetValetYouriki(3)"), "0");
  EXPECT_EQ(Evaluate("BTL_SetValetYouriki(0, 5)"), "0");
  EXPECT_EQ(Evaluate("BTL_AddValetYouriki(0, 5)"), "0");
  // Id 0 must not leave an entry behind either, so the map ends up empty.
  EXPECT_TRUE(data::valet_youriki_map(data::game_tables().valet_youriki).empty());
}

TEST_F(YoukonCommandsTest, ARankTeachesTheFirstSkillTaughtAtIt) {
  WriteRules(false);
  FldRecord master(128);
  master.Set<std::int32_t>(0, kValet);
  // {skill, low, high}: by rank 1, by level 5-10, by rank 2, by rank 1 again.
  const std::int32_t entries[][3] = {{501, 32767, 1}, {502, 5, 10}, {503, 32767, 2}, {504, 32767, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    // Entries are 12 bytes apart from offset 8, with the skill in the first four bytes and the two
    // limits in the next four. The fourth entry therefore starts at 8 + 12 * 3 = 44.
    master.Set<std::int32_t>(8 + 12 * i, entries[i][0])
        .Set<std::int16_t>(12 + 12 * i, static_cast<std::int16_t>(entries[i][1]))
        .Set<std::int16_t>(14 + 12 * i, static_cast<std::int16_t>(entries[i][2]));
  }
  WriteTable("btMaster", test_support::Fld1(128, {master}));
  // Skills 501 and 504 are both taught at rank 1, and the earlier entry wins.
  EXPECT_EQ(Evaluate("BTL_GetValetYourikiRankSkill(3, 1)"), "501");
  EXPECT_EQ(Evaluate("BTL_GetValetYourikiRankSkill(3, 2)"), "503");
  for (const char* const call : {"BTL_GetValetYourikiRankSkill(3, 0)", "BTL_GetValetYourikiRankSkill(3, 16)",
                                 "BTL_GetValetYourikiRankSkill(3, 3)", "BTL_GetValetYourikiRankSkill(0, 1)",
                                 "BTL_GetValetYourikiRankSkill(99, 1)", "BTL_GetValetYourikiRankSkill(0/0, 1e300)"}) {
    EXPECT_EQ(Evaluate(call), "0") << call;
  }
  EXPECT_EQ(Evaluate("BTL_GetValetYourikiRankLimit(3)"), "2");
  // Rank 5 is held at the limit of 2 that the table gives, and the answer is again the change,
  // here from rank 0.
  EXPECT_EQ(Evaluate("BTL_SetValetYourikiRank(3, 5)"), "2");
  EXPECT_EQ(Evaluate("BTL_AddValetYourikiRank(3, -1)"), "-1");
  EXPECT_EQ(Evaluate("BTL_GetValetYourikiRank(3)"), "1");
  EXPECT_EQ(Evaluate("BTL_AddValetYourikiRank(3, 0)"), "0");
  EXPECT_EQ(Evaluate("BTL_SetValetYourikiRank(0, 1)"), "0");
  EXPECT_EQ(Evaluate("BTL_AddValetYourikiRank(0, 1)"), "0");
  EXPECT_EQ(Evaluate("BTL_GetValetYourikiRank(0)"), "0");
}

TEST_F(YoukonCommandsTest, YourikiIsActiveForUnitsWithoutTheInactiveFlag) {
  // Id 0 counts as active although it has no unit record, while 99, which has none either, does
  // not.
  EXPECT_EQ(Evaluate("_BTL_IsActiveYouriki(0)"), "true");
  EXPECT_EQ(Evaluate("_BTL_IsActiveYouriki(3)"), "true");
  EXPECT_EQ(Evaluate("_BTL_IsActiveYouriki(4)"), "false");
  EXPECT_EQ(Evaluate("_BTL_IsActiveYouriki(99)"), "false") << "no unit record";
  // select('#', ...) counts the results, so a function that returned nil would give 1 and fail
  // here.
  EXPECT_EQ(Evaluate("select('#', BTL_ActivateYouriki())"), "0") << "no results";
  EXPECT_EQ(Evaluate("select('#', BTL_InactivateYouriki())"), "0");
}

TEST_F(YoukonCommandsTest, CheckYourikiAsksForAValetAtTheLevelCap) {
  WriteRules(false);
  EXPECT_EQ(Evaluate("BTL_CheckYouriki()"), "false");
  Valet().level.level = 3;
  EXPECT_EQ(Evaluate("BTL_CheckYouriki()"), "false");
  // One valet at the cap of 4 is enough, even with the other still at 3. This one carries the
  // inactive flag in its unit record, and the check counts it all the same.
  Valet(kNoYouriki).level.level = 4;
  EXPECT_EQ(Evaluate("BTL_CheckYouriki()"), "true");
  EXPECT_EQ(Evaluate("BTL_IsDemoMode()"), "false");
}

TEST_F(YoukonCommandsTest, AShortcutKeepsWhatItsIdNames) {
  ASSERT_EQ(Evaluate("_BTL_SetShortcut(0, 0, 117440513, 9)"), "true");   // 0x07000001, equipment
  // Owner 10 is accepted next to owner 0, and its shortcut lands in the same row, as row[1] shows
  // below.
  ASSERT_EQ(Evaluate("_BTL_SetShortcut(10, 1, 100663297, 9)"), "true");  // 0x06000001
  ASSERT_EQ(Evaluate("_BTL_SetShortcut(0, 2, 5, 9)"), "true");
  ASSERT_EQ(Evaluate("_BTL_SetShortcut(0, 3, 268435457, 9)"), "true");   // 0x10000001
  ASSERT_EQ(Evaluate("_BTL_SetShortcut(0, 9, 335544321, -4)"), "true");  // 0x14000001
  const data::shortcut_row& row = data::shortcut_table();
  EXPECT_EQ(data::unpack_shortcut(row[0]), (data::shortcut_pair_t{0x07000001, 0}));
  EXPECT_EQ(data::unpack_shortcut(row[1]), (data::shortcut_pair_t{0x06000001, 0}));
  EXPECT_EQ(data::unpack_shortcut(row[2]), (data::shortcut_pair_t{5, 0}));
  // The last number is kept for the top bytes 0x10 and 0x14, negative values included. For the
  // other ids above it is dropped, and 0 is stored in place of the 9.
  EXPECT_EQ(data::unpack_shortcut(row[3]), (data::shortcut_pair_t{0x10000001, 9}));
  EXPECT_EQ(data::unpack_shortcut(row[9]), (data::shortcut_pair_t{0x14000001, -4}));
  ASSERT_EQ(Evaluate("_BTL_SetShortcut(0, 3, 0, 9)"), "true");
  EXPECT_EQ(data::shortcut_table()[3], 0) << "id 0 clears the slot";
}

TEST_F(YoukonCommandsTest, AShortcutOfAnotherOwnerSlotOrKindIsRefused) {
  // The table is marked as stored first, so that a write by a refused call would show in the mark
  // checked after the loop.
  data::lazy_stored(data::game_tables().shortcuts);
  for (const char* const call :
       {"_BTL_SetShortcut(0, 10, 5, 0)", "_BTL_SetShortcut(1, 0, 5, 0)", "_BTL_SetShortcut(0, -1, 5, 0)",
        "_BTL_SetShortcut(0, 0, 285212673, 0)",  // top byte 17
        "_BTL_SetShortcut(0, 0, 16777217, 0)",   // top byte 1
        "_BTL_SetShortcut(0, 0, 117440665, 0)",  // an item without a unit record
        "_BTL_SetShortcut(0/0, 0/0, 0/0, 0/0)", "_BTL_SetShortcut(0, 1e300, 5, 0)"}) {
    EXPECT_EQ(Evaluate(call), "false") << call;
  }
  EXPECT_EQ(data::game_tables().shortcuts.valid, 1) << "nothing stored";
  EXPECT_EQ(data::shortcut_table(), data::shortcut_row{});
}

TEST_F(YoukonCommandsTest, EveryNumberIsRequired) {
  std::string error;
  // The fourth number has to be given even for an id that does not keep it; it is not filled in
  // with 0.
  EXPECT_FALSE(Run("_BTL_SetShortcut(0, 0, 5)", &error));
  EXPECT_NE(error.find("error in function '_BTL_SetShortcut'.\n     argument #4 is '[no object]'; 'number' expected."),
            std::string::npos)
      << error;
  // The check works the other way too: an argument too many is refused, not ignored.
  EXPECT_FALSE(Run("BTL_IsDemoMode(1)", &error));
  EXPECT_NE(error.find("argument #1 is 'number'; '[no object]' expected."), std::string::npos) << error;
}

}  // namespace
}  // namespace youkon_commands_test
