// The lookups and rules of the master records, over one set of fixture tables.
#include <gtest/gtest.h>

#include <functional>

#include "data/info/master_tables_fixture.h"
#include "data/script_variable_reader.h"
#include "support/test_names.h"

namespace master_records_test {

using namespace tovrane::info;

namespace {

using test_support::Fld1;
using test_support::FldRecord;

// Runs the lookups and rules for units, items, skills, shops, drops, floors and difficulties
// against small tables and compares each answer with a number worked out by hand. The
// parameterised cases share one set of tables, written afresh before each case and read when a
// lookup first needs them. The later difficulty tests write their own tables, because they depend
// on missing keys, changed files and a cached current record. A changed fixture row can therefore
// alter several expected values at once.
constexpr std::int32_t kGrownUnit = 0x10, kUngrownUnit = 0x11, kPricedItem = 0x02000001, kStackItem = 0x02000002;
constexpr std::int32_t kGoodA = 0x02000010, kGoodB = 0x02000011, kGoodWithoutRecord = 0x02000099;
constexpr std::int32_t kStage = 0x25000001;

// Offset 40 links a unit to its growth row and the four base values follow from offset 44. An
// empty base list gives zeros, which is enough for the item rows.
FldRecord Unit(std::int32_t id, std::int32_t type, std::int32_t growth, std::array<float, 4> base) {
  FldRecord unit(76);
  unit.Set(0, id).Set(12, type).Set(40, growth);
  for (std::size_t i = 0; i < 4; ++i) unit.Set(44 + 4 * i, base[i]);
  return unit;
}

FldRecord Skill(std::int32_t id, std::int32_t effect_type, std::int32_t value1 = 0, std::int32_t value2 = 0) {
  return FldRecord(88).Set(0, id).Set(28, effect_type).Set(32, value1).Set(36, value2);
}

// A band is four 16-bit numbers: first level, last level, and the weights at those two levels in
// hundredths. An all-zero second band covers no level that the cases ask for.
FldRecord Drop(std::int32_t id, std::array<std::int16_t, 4> band0, std::array<std::int16_t, 4> band1) {
  FldRecord drop(36);
  drop.Set(0, id).Set(16, band0).Set(24, band1);
  return drop;
}

// The second number serves as a label: the tests read it back to tell which record a lookup chose.
FldRecord DifficultyRecord(std::int32_t key, std::int32_t tp_minimum) {
  return FldRecord(196).Set(0, key).Set(4, tp_minimum);
}

// The writer comes in as a callback because the fixture's own table writer is a protected member
// that this free function cannot call.
void WriteFixtureTables(const std::function<void(const std::string&, const test_support::FldFile&)>& write) {
  // The second unit points to growth 99, which has no row. The priced item's low 22 bits are all
  // ones with mixed bits above them: the price reads them as a signed -1 and, times ten, gives
  // -10. The stack item's 25 gives 250 by the same factor.
  write("btUnit", Fld1(76, {Unit(kGrownUnit, 1, 7, {10, 20, 30, 40}), Unit(kUngrownUnit, 1, 99, {5, 6, 7, 8}),
                            Unit(kPricedItem, 7, 0, {}).Set(20, static_cast<std::int32_t>(0x5A3FFFFF)),
                            Unit(kStackItem, 6, 0, {}).Set(32, 7).Set(20, 25), Unit(kGoodA, 7, 0, {}),
                            Unit(kGoodB, 8, 0, {})}));
  FldRecord grow(72);
  grow.Set(0, 7);
  // Stat i gets a rate of 0.1 * (i + 1) and a per-level step of i + 1, so mixing up two stats or
  // the two groups changes the result.
  for (std::size_t i = 0; i < 4; ++i) grow.Set(8 + 8 * i, 0.1 * (i + 1)).Set(40 + 8 * i, 1.0 * (i + 1));
  write("btGrow", Fld1(72, {grow}));
  // Levels index the rows directly, so level 3 reads 300. Level 4 equals the row count and gives
  // the largest 32-bit number, a requirement no smaller experience value can meet.
  write("btLevel", Fld1(12, {FldRecord(12).Set(8, 0), FldRecord(12).Set(8, 0), FldRecord(12).Set(8, 100),
                             FldRecord(12).Set(8, 300)}));
  // The two 16-bit halves together read as 0x00010040. The cases change one half at a time, to
  // 0x00020040 and 0x00010041, and each must miss and give 0.
  write("btRaceNo", Fld1(12, {FldRecord(12).Set(0, std::uint16_t{0x40}).Set(2, std::uint16_t{1}).Set(4, 0x10u).Set(8, 3)}));
  // Bits 12 and 13 of the argument choose the row: 0x5000 still gives row 1 because bit 14 does
  // not count, while 0x3000 asks for row 3 of two and gives 0.
  write("btExpansion", Fld1(4, {FldRecord(4).Set(0, 1000), FldRecord(4).Set(0, 2000)}));
  // Skill 200 interrupts the three records of skill 100, so its run is contiguous only after a
  // stable sort, which also keeps the effects in the order 2, 4, 8.
  write("btSkill", Fld1(88, {Skill(100, 2), Skill(200, 3), Skill(100, 4, 0x24000001), Skill(100, 8, 5, -1),
                             Skill(300, 4, 0x24000002)}));
  // A condition effect is judged by byte 51 of the condition it names. Bit 0 is set in the first
  // row, which counts as hostile, and clear in 0x84, which does not, although other bits are set
  // there.
  write("btCondition", Fld1(54, {FldRecord(54).Set(0, 0x24000001).Set(51, std::uint8_t{0x01}),
                                 FldRecord(54).Set(0, 0x24000002).Set(51, std::uint8_t{0x84})}));
  // Learning entries take 12 bytes each from offset 8. A skill of 0 marks an empty entry. In the
  // second entry 32767 stands where a first level would be and turns the next number, 3, into a
  // rank. The third is an ordinary level range from 2 to 5, both ends included.
  write("btMaster", Fld1(128, {FldRecord(128).Set(0, kGrownUnit).Set(8, 0).Set(20, 300).Set(24, std::int16_t{32767})
                                   .Set(26, std::int16_t{3}).Set(32, 301).Set(36, std::int16_t{2}).Set(38, std::int16_t{5})}));
  // Skill 400 has two superseding skills, and the case owns just the second, so a check that
  // stopped at the first row would miss it.
  write("btRemover", Fld1(8, {FldRecord(8).Set(0, 400).Set(4, 401), FldRecord(8).Set(0, 400).Set(4, 402)}));
  // Shop 1 is spread over two rows and has an empty place at offset 8 of the first. Its list is A,
  // B, A: rows are joined in order, empty places and goods without a unit record are left out, and
  // a repeated good stays.
  write("btShop", Fld1(20, {FldRecord(20).Set(0, 1).Set(4, kGoodA).Set(12, kGoodB),
                            FldRecord(20).Set(0, 2).Set(4, kGoodB),
                            FldRecord(20).Set(0, 1).Set(4, kGoodWithoutRecord).Set(8, kGoodA)}));
  write("btExchange", Fld1(20, {FldRecord(20).Set(0, 1).Set(4, kGoodB)}));
  // For the first row level 4 lies 3/9 of the way from level 1 to level 10, giving 1.0 + 1.0 * 3 /
  // 9. The second row's band starts and ends at level 5, so there is no span to divide by and the
  // closing weight, 0.9, is used. The third row's negative weights give 0.
  write("btDroppednormal", Fld1(36, {Drop(1, {1, 10, 100, 200}, {20, 30, 50, 50}), Drop(2, {5, 5, 40, 90}, {}),
                                     Drop(3, {1, 10, -50, -50}, {})}));
  // Three floors share one stage and the smallest serial is not stored first, so returning the
  // first match in file order would give 2003 instead of 2001.
  write("btFloorZerin", Fld1(160, {FldRecord(160).Set(0, 2003).Set(8, kStage), FldRecord(160).Set(0, 1005).Set(8, 0x25000002),
                                   FldRecord(160).Set(0, 2001).Set(8, kStage), FldRecord(160).Set(0, 2002).Set(8, kStage)}));
  write("btDifficulty", Fld1(196, {DifficultyRecord(-5, 1), DifficultyRecord(3, 2), DifficultyRecord(7, 3)}));
}

// The answer is a function because the cases are built before any test has written its tables. A
// double holds the 32-bit ids exactly and carries yes or no as 1 or 0, so one type of comparison
// serves all cases.
struct RecordCase {
  std::string name;
  std::function<double()> actual;
  double expected;
};
// GoogleTest calls this to print a parameter; the name says more than a dump of the object's
// bytes.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class MasterRecords : public test_support::MasterTablesTest, public testing::WithParamInterface<RecordCase> {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    WriteFixtureTables([this](const std::string& name, const test_support::FldFile& file) { WriteTable(name, file); });
  }
};

TEST_P(MasterRecords, Answer) { EXPECT_DOUBLE_EQ(GetParam().actual(), GetParam().expected); }

// Growth adds up level by level, always from the base: stat 0 at level 3 is 10, plus 10 * 0.1 + 2
// for level 2, plus 10 * 0.1 + 3 for level 3, which makes 17. The rate does not compound. The unit
// must exist, as the result of the search is dereferenced.
double Stat(std::int32_t unit, std::int32_t level, int stat) { return status_at_level(*unitinf_find(unit), level)[stat]; }
double RunEffect(std::int32_t skill, std::size_t index) { return skillinf_run(skill)[index].effect_type(); }
double Learn(int index, bool by_rank, std::int32_t at) {
  const learn_entry_t entry = masterinf_find(kGrownUnit)->learn(index);
  return by_rank ? entry.teaches_at_rank(at) : entry.teaches_at_level(at);
}
// An index past the list gives -1, which is no good's id, so a list that is too short fails the
// comparison instead of being read out of bounds.
double Goods(std::int32_t shop, std::int32_t mode, std::size_t index) {
  const auto goods = shop_goods(shop, mode);
  return index < goods.size() ? goods[index]->id() : -1;
}
// The id must have a row in the normal drop table, since the found record is used at once.
double DropWeight(std::int32_t id, std::int32_t level) {
  return tovrane::master_table<droppedinf_normal_t>().find(id)->weight_at(level);
}
// With keys -5, 3 and 7, a positive value takes the nearest key at or below it, so 5 gives 3 and 1
// gives -5. A negative value takes the nearest key at or above it, so -7 gives -5 and -2 gives 3.
double DifficultyAt(std::int32_t value) { return difficulty_for(value).tp_minimum(); }

// Expected values with fractions are written as the steps of the calculation, not as rounded
// results, because the comparison allows a difference of just a few units in the last place.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterRecords,
    testing::Values(
        RecordCase{"growth at level 1 is the base", [] { return Stat(kGrownUnit, 1, 2); }, 30},
        RecordCase{"growth below level 1 is the base", [] { return Stat(kGrownUnit, -3, 0); }, 10},
        RecordCase{"growth at level 2", [] { return Stat(kGrownUnit, 2, 1); }, 20 + 20 * 0.2 + 2 * 2.0},
        RecordCase{"growth at level 3 step by step", [] { return Stat(kGrownUnit, 3, 0); },
                   (10 + 10 * 0.1 + 1.0 * 2) + 10 * 0.1 + 1.0 * 3},
        RecordCase{"no growth record keeps the base", [] { return Stat(kUngrownUnit, 50, 3); }, 8},
        RecordCase{"price of all low bits set", [] { return item_price(*unitinf_find(kPricedItem)); }, -10},
        RecordCase{"price in units of ten", [] { return item_price(*unitinf_find(kStackItem)); }, 250},
        RecordCase{"subkind of a stackable item", [] { return item_subkind(*unitinf_find(kStackItem)); }, 7},
        RecordCase{"subkind of a weapon", [] { return item_subkind(*unitinf_find(kPricedItem)); }, 0},
        RecordCase{"level lookup below level 1", [] { return level_table_exp(0); }, 0},
        RecordCase{"level lookup inside", [] { return level_table_exp(3); }, 300},
        RecordCase{"level lookup at the row count", [] { return level_table_exp(4); }, 2147483647},
        RecordCase{"race key exact", [] { return race_number(race_key(current_game_part, 0x10)); }, 3},
        RecordCase{"race key other version", [] { return race_number(race_key(0x00020040, 0x10)); }, 0},
        RecordCase{"race key other code", [] { return race_number(race_key(0x00010041, 0x10)); }, 0},
        RecordCase{"expansion first", [] { return expansion_price(0x00000FFF); }, 1000},
        RecordCase{"expansion second", [] { return expansion_price(0x1000 | 0x4000); }, 2000},
        RecordCase{"expansion past the rows", [] { return expansion_price(0x3000); }, 0},
        RecordCase{"skill run length across an interleaved record", [] { return skillinf_run(100).size(); }, 3},
        RecordCase{"skill run first effect", [] { return RunEffect(100, 0); }, 2},
        RecordCase{"skill run last effect", [] { return RunEffect(100, 2); }, 8},
        RecordCase{"skill without records", [] { return skillinf_run(999).size(); }, 0},
        RecordCase{"hostile attack", [] { return is_hostile_effect(skillinf_run(100)[0]); }, 1},
        RecordCase{"hostile condition", [] { return is_hostile_effect(skillinf_run(100)[1]); }, 1},
        RecordCase{"hostile negative level value", [] { return is_hostile_effect(skillinf_run(100)[2]); }, 1},
        RecordCase{"harmless condition", [] { return is_hostile_effect(*skillinf_find(300)); }, 0},
        RecordCase{"harmless repair", [] { return is_hostile_effect(*skillinf_find(200)); }, 0},
        RecordCase{"empty learning entry", [] { return Learn(0, false, 1); }, 0},
        RecordCase{"learning by rank at its rank", [] { return Learn(1, true, 3); }, 1},
        RecordCase{"learning by rank at another rank", [] { return Learn(1, true, 2); }, 0},
        RecordCase{"learning by rank is no level", [] { return Learn(1, false, 3); }, 0},
        RecordCase{"learning by level inside", [] { return Learn(2, false, 5); }, 1},
        RecordCase{"learning by level above", [] { return Learn(2, false, 6); }, 0},
        RecordCase{"superseded skill", [] { return is_superseded(400, std::vector<std::int32_t>{7, 402}); }, 1},
        RecordCase{"superseding skill absent", [] { return is_superseded(400, std::vector<std::int32_t>{7}); }, 0},
        RecordCase{"shop goods count", [] { return shop_goods(1, 0).size(); }, 3},
        RecordCase{"shop goods first", [] { return Goods(1, 0, 0); }, kGoodA},
        RecordCase{"shop goods second skips the empty place", [] { return Goods(1, 0, 1); }, kGoodB},
        RecordCase{"shop goods skip a good without record", [] { return Goods(1, 0, 2); }, kGoodA},
        RecordCase{"exchange mode 2", [] { return Goods(1, 2, 0); }, kGoodB},
        RecordCase{"unknown mode", [] { return shop_goods(1, 3).size(); }, 0},
        RecordCase{"drop band start", [] { return DropWeight(1, 1); }, 1.0},
        RecordCase{"drop band inside", [] { return DropWeight(1, 4); }, 1.0 + (2.0 - 1.0) * 3 / 9},
        RecordCase{"drop second band flat", [] { return DropWeight(1, 25); }, 0.5},
        RecordCase{"drop between bands", [] { return DropWeight(1, 15); }, 0},
        RecordCase{"drop above every band", [] { return DropWeight(1, 31); }, 0},
        RecordCase{"drop band of one level", [] { return DropWeight(2, 5); }, 0.9},
        RecordCase{"drop negative weight", [] { return DropWeight(3, 2); }, 0},
        RecordCase{"floor by stage gives the smallest serial", [] { return floorinf_find_by_id(kStage)->serial(); }, 2001},
        RecordCase{"floor by serial", [] { return floorinf_find_by_id(2003)->stage_id(); }, kStage},
        RecordCase{"floor by unknown stage", [] { return floorinf_find_by_id(0x25000009) == nullptr; }, 1},
        RecordCase{"difficulty above the largest key", [] { return DifficultyAt(100); }, 3},
        RecordCase{"difficulty between keys", [] { return DifficultyAt(5); }, 2},
        RecordCase{"difficulty between a negative and a positive key", [] { return DifficultyAt(1); }, 1},
        RecordCase{"difficulty negative at or above", [] { return DifficultyAt(-7); }, 1},
        RecordCase{"difficulty negative between", [] { return DifficultyAt(-2); }, 2},
        RecordCase{"difficulty 0 without a record", [] { return &difficulty_for(0) == &default_difficulty(); }, 1},
        RecordCase{"built-in record factor", [] { return difficulty_for(0).factor(2); }, 1.0}),
    test_support::ByName());

class Difficulty : public test_support::MasterTablesTest {
 protected:
  void TearDown() override {
    // A test's reader refers to local variables of its body, which are gone by now, so it is
    // removed before anything can call it again.
    tovrane::data::set_script_int_reader({});
    MasterTablesTest::TearDown();
  }
};

TEST_F(Difficulty, AnEmptyTableGivesTheBuiltInRecordForEveryValue) {
  // Comparing addresses shows that the one built-in object is returned, not a record that merely
  // looks like it.
  for (const std::int32_t value : {-3, 0, 4}) EXPECT_EQ(&difficulty_for(value), &default_difficulty()) << value;
}

TEST_F(Difficulty, APositiveValueBelowEveryKeyGivesTheLastRecord) {
  WriteTable("btDifficulty", Fld1(196, {DifficultyRecord(3, 10), DifficultyRecord(7, 20)}));
  // No key is at or below 1, so the search falls back to the last record, key 7, and not to the
  // nearest one.
  EXPECT_EQ(difficulty_for(1).tp_minimum(), 20);
  EXPECT_EQ(difficulty_for(-1).tp_minimum(), 10);
}

TEST_F(Difficulty, TheCurrentRecordIsLookedUpOnlyWhenTheVariableChanges) {
  std::int32_t variable = 3;
  std::string asked;
  tovrane::data::set_script_int_reader([&](std::string_view name) {
    asked = name;
    return variable;
  });
  WriteTable("btDifficulty", Fld1(196, {DifficultyRecord(3, 10)}));
  EXPECT_EQ(current_difficulty().tp_minimum(), 10);
  EXPECT_EQ(asked, "Difficulty");
  WriteTable("btDifficulty", Fld1(196, {DifficultyRecord(3, 20)}));
  // The file and the table are now both new while the variable still reads 3, so the old answer of
  // 10 shows that the cache is tied to the variable's value and not to the table.
  tovrane::master_table<difficultyinf_t>().reset();
  EXPECT_EQ(current_difficulty().tp_minimum(), 10);  // same value: the cached record
  variable = 4;
  // Value 4 has no record of its own and falls back to key 3, whose number is 20 in the new file.
  EXPECT_EQ(current_difficulty().tp_minimum(), 20);
  // Without this reset the step from 4 to 2147483647 would count as a change, and the lookup would
  // fall back to key 3 instead of giving the built-in record.
  reset_current_difficulty();
  variable = 2147483647;  // the starting key: the built-in record without a lookup
  EXPECT_EQ(current_difficulty().difficulty(), 0);
  EXPECT_EQ(current_difficulty().factor(0), 1.0f);
}

TEST_F(Difficulty, ThresholdTablesStopAtAZeroThreshold) {
  FldRecord record = DifficultyRecord(1, 0);
  // Each pair is a threshold and the offset for levels up to and including it; the first threshold
  // that reaches the level decides. Level 4 falls under 5 and gets 2, and level 10 still gets 4.
  record.Set(28, std::array<std::int16_t, 2>{5, 2}).Set(32, std::array<std::int16_t, 2>{10, 4});
  record.Set(36, std::array<std::int16_t, 2>{0, 0}).Set(40, std::array<std::int16_t, 2>{50, 9});
  // The same scheme holds for floors: threshold 3 carries four signed shifts, so floor 2 gets
  // them, while floor 4 runs into the zero threshold after it and gets none.
  record.Set(76, std::int16_t{3}).Set(78, std::array<std::int8_t, 4>{1, -2, 3, -4});
  WriteTable("btDifficulty", Fld1(196, {record}));
  const difficultyinf_t& d = difficulty_for(1);
  EXPECT_EQ(d.level_offset(4), 2);
  EXPECT_EQ(d.level_offset(10), 4);
  EXPECT_EQ(d.level_offset(11), 0);  // the entry after the zero threshold is never reached
  EXPECT_EQ(d.floor_shifts(2), (floor_shifts_t{1, -2, 3, -4}));
  EXPECT_EQ(d.floor_shifts(4), floor_shifts_t{});
  EXPECT_EQ(stage_shift_group(0x25100009), 2);
  EXPECT_EQ(stage_shift_group(0x25000001), 0);
}

// Each field gets a value of its own, so an accessor that reads a neighbour's bytes or mixes up
// two groups returns a number that belongs elsewhere.
TEST_F(Difficulty, TheDropAndRewardFieldsKeepToTheirOwnBytes) {
  difficultyinf_t record{};
  for (int group = 0; group < 4; ++group) {
    record.set_field<float>(156 + 4 * static_cast<std::size_t>(group), 10.0f + static_cast<float>(group));
    record.set_field<float>(172 + 4 * static_cast<std::size_t>(group), 20.0f + static_cast<float>(group));
  }
  // The four bytes become 38 to 41, which ties the two percent pairs to 188 and 189, then 190 and
  // 191.
  for (std::size_t at = 188; at < 192; ++at) record.bytes[at] = static_cast<std::uint8_t>(at - 150);
  record.bytes[192] = 0x40;
  record.bytes[193] = 0x0F;
  for (int group = 0; group < 4; ++group) {
    EXPECT_EQ(record.special_reward_chance(group), 10.0f + static_cast<float>(group)) << group;
    EXPECT_EQ(record.special_drop_chance(group), 20.0f + static_cast<float>(group)) << group;
  }
  EXPECT_EQ(record.boss_youkon_percent(0), 38);
  EXPECT_EQ(record.boss_youkon_percent(1), 39);
  EXPECT_EQ(record.boss_youriki_percent(0), 40);
  EXPECT_EQ(record.boss_youriki_percent(1), 41);
  EXPECT_EQ(record.difficulty_flags(), 0x40);
  EXPECT_EQ(record.reveal_flags(), 0x0F);
}

}  // namespace

}  // namespace master_records_test
