// The skills a master offers between two levels, the valets' skill sets and the devil skill
// list with its rewritten records, counters and tail.
#include "data/progress/skill_lists.h"

#include <climits>
#include <string>

#include "data/progress/progress_fixture.h"
#include "data/progress/valet_table.h"
#include "support/test_names.h"

namespace skill_lists_test {

using namespace tovrane::data;

namespace {

using progress_test::ProgressTest;
using test_support::FldRecord;

// Also used as a unit id below, since a valet's skills come from the master record with the
// valet's own id.
constexpr std::int32_t kMaster = 50;

// A 12-byte skill entry at `offset` of a record.
void SetEntry(FldRecord& record, std::size_t offset, std::int32_t skill, std::int16_t low, std::int16_t high,
              float factor = 1.0f) {
  record.Set<std::int32_t>(offset, skill)
      .Set<std::int16_t>(offset + 4, low)
      .Set<std::int16_t>(offset + 6, high)
      .Set<float>(offset + 8, factor);
}

// The master's four entries start at byte 8 and are 12 bytes apart, so skills 100, 200 and 300 are
// entries 0, 2 and 3.
class SkillLists : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    FldRecord master(128);
    master.Set<std::int32_t>(0, kMaster);
    SetEntry(master, 8, 100, 5, 10);
    SetEntry(master, 20, 0, 0, 99);  // empty slot
    // A low value of 0x7FFF turns the entry into a rank entry: the 20 is then the rank to reach,
    // not the end of a level range.
    SetEntry(master, 32, 200, 0x7FFF, 20);
    SetEntry(master, 44, 300, 1, 3);
    WriteTable("btMaster", test_support::Fld1(128, {master}));
  }
  static std::vector<std::int32_t> Skills(const std::vector<skill_slot_t>& slots) {
    std::vector<std::int32_t> skills;
    for (const skill_slot_t& slot : slots) skills.push_back(slot.entry->skill_id());
    return skills;
  }
};

struct SlotCase {
  std::string name;
  std::int32_t a;
  std::int32_t b;
  std::vector<std::int32_t> skills;
};

class MasterSlots : public SkillLists, public testing::WithParamInterface<SlotCase> {};

// The argument a is a level, tested against level entries, and b is a rank, tested against rank
// entries.
TEST_P(MasterSlots, InSlotOrder) {
  const SlotCase& c = GetParam();
  EXPECT_EQ(Skills(master_skill_slots(kMaster, c.a, c.b)), c.skills);
}

// The low level is included and the high one is not: 100 is offered from 5 to 9. Rank 20 itself is
// enough for skill 200. A rank of 0x7FFF lifts the level test too, so level 40 still gets 100 and
// 300. The empty slot never shows up, though its range 0 to 99 would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterSlots,
    testing::Values(SlotCase{"a 4 before the range", 4, 0, {}}, SlotCase{"a 5 opens the range", 5, 0, {100}},
                    SlotCase{"a 9 last in the range", 9, 0, {100}}, SlotCase{"a 10 past the range", 10, 0, {}},
                    SlotCase{"rank entry below its rank", 7, 19, {100}},
                    SlotCase{"rank entry at its rank", 7, 20, {100, 200}},
                    SlotCase{"b 0x7FFF offers every level entry", 40, 0x7FFF, {100, 200, 300}},
                    SlotCase{"level 2", 2, 0, {300}}),
    test_support::ByName());

// Entries are referenced, not copied, so a slot is of use only while the master table stays
// loaded. Entry 1, the empty slot, is passed over, which is why the second slot points at entry 2.
TEST_F(SkillLists, SlotsPointIntoTheLoadedMasterRecord) {
  const auto slots = master_skill_slots(kMaster, 5, 20);
  ASSERT_EQ(slots.size(), 2u);
  const tovrane::info::masterinf_t* const master = tovrane::info::masterinf_find(kMaster);
  EXPECT_EQ(slots[0].entry, &master->learn_entry(0));
  EXPECT_EQ(slots[1].entry, &master->learn_entry(2));
  EXPECT_EQ(slots[1].value, 0);
  EXPECT_TRUE(slots[1].enabled);
  EXPECT_FLOAT_EQ(slots[1].entry->factor(), 1.0f);
}

// The rank of 0x7FFF would offer all the skills of a known master, so the empty results come from
// the id alone.
TEST_F(SkillLists, MasterZeroOrUnknownOffersNothing) {
  EXPECT_TRUE(master_skill_slots(0, 5, 0x7FFF).empty());
  EXPECT_TRUE(master_skill_slots(51, 5, 0x7FFF).empty());
}

// The default level 6 lies within 5 to 10 but past the range 1 to 3 of skill 300. The rank is kept
// in a table of its own, so raising it to 20 adds skill 200 without touching the valet's level.
TEST_F(SkillLists, AValetsSkillsFollowItsLevelAndYourikiRank) {
  WriteThreeLevels();
  WriteUnits({progress_test::Unit(kMaster, 6)});
  EXPECT_TRUE(valet_skill_set(kMaster).empty()) << "absent: level 0, rank 0";
  add_valet(kMaster, 99);
  EXPECT_EQ(valet_skill_set(kMaster), (std::vector<std::int32_t>{100}));
  lazy_change(game_tables().valet_youriki_rank)[kMaster] = 20;
  EXPECT_EQ(valet_skill_set(kMaster), (std::vector<std::int32_t>{100, 200}));
}

// Skills: 200 (group 3), 100 (group 1), 300 (group 6), 400 and 500 (tail), 600, in this file
// order, which is their record order. Deviltry: 100, 150 (no skill), 200 (rebuilt), 300 (its
// entry names skill 999, which has no record), 400, 500 and 600 (above the limit).
class DevilList : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // The flag 0x20 puts a skill in the tail, whatever its group.
    const auto skill = [](std::int32_t id, std::int16_t group, std::uint8_t flags2 = 0) {
      return FldRecord(88).Set<std::int32_t>(0, id).Set<std::int16_t>(6, group).Set<std::uint8_t>(80, flags2);
    };
    WriteTable("btSkill", test_support::Fld1(88, {skill(200, 3), skill(100, 1), skill(300, 6), skill(400, 2, 0x20),
                                                   skill(500, 9, 0x20), skill(600, 4)}));
    const auto devil = [](std::int32_t id, std::uint16_t level, std::uint16_t order, std::int32_t entry_skill,
                          std::int32_t rebuild = 0) {
      FldRecord record(28);
      record.Set<std::int32_t>(0, id).Set<std::uint16_t>(6, level).Set<std::uint16_t>(10, order);
      record.Set<std::int32_t>(12, rebuild);
      // 3, 7 and 2.5 are set so that a rewritten entry can be told from an untouched one.
      SetEntry(record, 16, entry_skill, 3, 7, 2.5f);
      return record;
    };
    WriteTable("btDeviltry", test_support::Fld1(28, {devil(100, 1, 0, 100), devil(150, 1, 0, 150),
                                                      devil(200, 2, 5, 0, 1), devil(300, 3, 0, 999),
                                                      devil(400, 1, 0, 400), devil(500, 1, 0, 500),
                                                      devil(600, 50, 0, 600)}));
  }
  static std::vector<std::int32_t> Skills(const std::vector<skill_slot_t>& slots) {
    std::vector<std::int32_t> skills;
    for (const skill_slot_t& slot : slots) skills.push_back(slot.entry->skill_id());
    return skills;
  }
  // Holds the list that devil_skill_list builds and returns by reference. A later call builds
  // again for its own limit, so take what is needed from a list before asking for the next.
  std::unique_ptr<devil_skill_list_t> owner_;
};

// A record needs a skill with its own id: 150 has none and is dropped, while 300 has one and
// stays, although its entry names 999. That missing skill sorts as INT_MAX, behind the known ones
// but still ahead of the tail.
TEST_F(DevilList, SortedByRecordOrderWithTheTailLastInTableOrder) {
  const devil_skill_list_t& list = devil_skill_list(owner_, 10);
  EXPECT_EQ(&list, owner_.get());
  EXPECT_EQ(Skills(list.entries), (std::vector<std::int32_t>{200, 100, 999, 400, 500}))
      << "999 has no record: INT_MAX; 150 has no skill; 600 lies above the limit";
  EXPECT_EQ(Skills(list.tail), (std::vector<std::int32_t>{400, 500}));
  // The 6 is the group of skill 300, taken by the record's id and not by the 999 in its entry.
  EXPECT_EQ(list.max_group, 6) << "the tail's group 9 does not count";
}

// A step is the rise in counter per group up to the next group present: (5 - 1) / (3 - 1) = 2 for
// group 1 and (6 - 5) / (6 - 3) = 1/3 for group 3. Group 6 has no next group and so no step. Group
// 2 is missing because skill 400 is in the tail.
TEST_F(DevilList, GroupCountersAndTheirSteps) {
  const devil_skill_list_t& list = devil_skill_list(owner_, 10);
  EXPECT_EQ(list.counters, (std::map<std::int32_t, std::int32_t>{{1, 1}, {3, 5}, {6, 6}}))
      << "1: the first entry; 3: its list order 5; 6: the previous counter + 1";
  ASSERT_EQ(list.counter_steps.size(), 2u);
  EXPECT_FLOAT_EQ(list.counter_steps.at(1), 2.0f);
  EXPECT_FLOAT_EQ(list.counter_steps.at(3), 1.0f / 3.0f);
}

// The lowest record level is 1, so a limit of 0 leaves out the whole table.
TEST_F(DevilList, NoOfferedSkillGivesAnEmptyList) {
  const devil_skill_list_t& list = devil_skill_list(owner_, 0);
  EXPECT_TRUE(list.entries.empty());
  EXPECT_TRUE(list.counter_steps.empty());
  EXPECT_EQ(list.max_group, 0);
}

// A record whose level equals the limit is included, as level 1 and level 50 show. Skill 600 comes
// after 400 and 500 in the file, yet goes before them here because they are in the tail.
TEST_F(DevilList, ALowLimitLeavesOutHigherRecords) {
  EXPECT_EQ(Skills(devil_skill_list(owner_, 1).entries), (std::vector<std::int32_t>{100, 400, 500}));
  EXPECT_EQ(Skills(devil_skill_list(owner_, 50).entries), (std::vector<std::int32_t>{200, 100, 600, 999, 400, 500}));
}

TEST_F(DevilList, ARebuildRecordIsRewrittenInPlaceOnce) {
  // Called for its side effect: building the list rewrites the loaded record 200.
  devil_skill_list(owner_, 10);
  const tovrane::info::deviltryinf_t* const record = tovrane::master_table<tovrane::info::deviltryinf_t>().find(200);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->rebuild(), 0);
  // The entry named skill 0 before; the rewrite puts in the record's own id.
  EXPECT_EQ(record->entry().skill_id(), 200);
  // Both level fields in one read: the low half at offset 20 is 0 and the high half at 22 is
  // 0x7FFF, a range open to nearly any level.
  EXPECT_EQ(record->field<std::int32_t>(20), 0x7FFF0000);
  EXPECT_FLOAT_EQ(record->entry().factor(), 1.0f);
  EXPECT_EQ(Skills(devil_skill_list(owner_, 10).entries), (std::vector<std::int32_t>{200, 100, 999, 400, 500}))
      << "a second build sees rebuild 0";
  const tovrane::info::deviltryinf_t* const untouched = tovrane::master_table<tovrane::info::deviltryinf_t>().find(100);
  EXPECT_EQ(untouched->entry().level_high(), 7);
  EXPECT_FLOAT_EQ(untouched->entry().factor(), 2.5f);
  // The rewrite lives only in the loaded image, so the table read afresh has the rebuild mark
  // again. Pointers taken before this line, such as record, must not be used after it.
  tovrane::master_table<tovrane::info::deviltryinf_t>().reset();
  EXPECT_EQ(tovrane::master_table<tovrane::info::deviltryinf_t>().find(200)->rebuild(), 1) << "a reset reloads";
  const tovrane::info::deviltryinf_t outside{};
  EXPECT_EQ(tovrane::master_table<tovrane::info::deviltryinf_t>().for_change(&outside), nullptr)
      << "only records of the loaded image are writable";
}

}  // namespace

}  // namespace skill_lists_test
