// A valet for the status panel and gain list tests: its unit record (stats 100, 20, 10, 5
// without growth, default level 3), its master's learning rows (a trait row and a basic row at
// level 1, Fire at 3, Late at 5, rank rows 1 and 2, the basic id again at rank 2), the passives
// of those rows and of the valet, two listed conditions and one unlisted, the level table, two
// youriki ranks, and a camp whose data bridge can hide stats or stand in the dungeon.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "camp/describe/describe_fixture.h"
#include "camp/menu/buildup_flags.h"
#include "data/progress/progress_fixture.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"

namespace valet_test {

using describe_test::EffectRow;
using describe_test::PassiveRecord;
using test_support::FldRecord;

enum : std::int32_t {
  kValet = 0x10000005,
  kTraitRow = 0x13000001,
  kBasicRow = 0x12000030,
  kFireRow = 0x12000010,
  kLateRow = 0x12000011,
  kRankOne = 0x12000020,
  kFireSkill = 0x12000040,
  kPoison = 0x24000015,
  kSleep = 0x24000016,
  kUnlisted = 0x24000017,
};

// A passive of the valet itself: kind, first parameter and required row (flag bit 2: inverted).
inline FldRecord ValetPassive(std::int32_t kind, std::int32_t first, std::int32_t required, std::uint32_t flags = 0) {
  return PassiveRecord(kValet, kind, first).Set(8, required).Set(44, flags);
}

// A data bridge whose stats may be hidden and which may stand in the dungeon.
class valet_io_t final : public tovrane::camp::camp_io_t {
 public:
  bool stats_visible() override { return visible; }
  bool in_dungeon() override { return dungeon; }
  bool visible = true;
  bool dungeon = false;
};

class ValetTest : public describe_test::DescribeTest {
 protected:
  void SetUp() override {
    DescribeTest::SetUp();
    ResetValetTables();
    general_texts_ = {{4, {"->"}}, {16, {"", ", "}}, {17, {"??"}}};
    names_ = {{kValet, {"Kobold"}},
              {kTraitRow, {"Traits"}},
              {kBasicRow, {"Basic", "", "", "@Late basic"}},
              {kFireRow, {"Fire"}},
              {kLateRow, {"Late"}},
              {kRankOne, {"Rank one"}},
              {kFireSkill, {"Fireball"}},
              {kPoison, {"Poison", "", "Poi"}},
              {kSleep, {"Sleep", "", "Slp"}},
              {kUnlisted, {"Hidden", "", "Hid"}}};
    WriteTexts({}, PanelLabels());
    FldRecord unit = FldRecord(76).Set(0, static_cast<std::int32_t>(kValet)).Set<std::int8_t>(33, 3);
    unit.Set(44, 100.0f).Set(48, 20.0f).Set(52, 10.0f).Set(56, 5.0f);
    WriteMasters({unit});
    WriteTable("btMaster", {progress_test::LearningMaster(kValet, {{kTraitRow, 1, 99},
                                                    {kBasicRow, 1, 99},
                                                    {kFireRow, 3, 99},
                                                    {kLateRow, 5, 99},
                                                    {kRankOne, 32767, 1},
                                                    {kBasicRow, 32767, 2}})},
               128);
    WriteSkills({EffectRow(kTraitRow, 0, 0).Set<std::uint8_t>(84, 0x80)});
    WritePassives({PassiveRecord(kFireRow, 3, kPoison, 0, 0, 0.0f, 0.5f),
                   PassiveRecord(kFireRow, 138, 150),
                   PassiveRecord(kLateRow, 3, kPoison, 0, 0, 0.0f, 1.0f),
                   PassiveRecord(kLateRow, 5, 0, 0, 0, 0.0f, -0.8f),
                   PassiveRecord(0x2C010101, 1, 1, 0, 0, 3.0f, 0.0f),
                   PassiveRecord(0x2C010102, 1, 1, 0, 0, 3.0f, 0.0f),
                   PassiveRecord(0x2C010201, 1, 2, 0, 0, 4.0f, 0.0f),
                   ValetPassive(19, 0, 0),
                   ValetPassive(19, 0, kTraitRow),
                   ValetPassive(2, kFireSkill, 0),
                   ValetPassive(50, 0, kBasicRow),
                   ValetPassive(51, 0, kLateRow)});
    WriteTable("btCondition", {Condition(kPoison, 1), Condition(kSleep, 1), Condition(kUnlisted, 0)}, 54);
    std::vector<FldRecord> levels;
    for (const std::int32_t start : {0, 0, 10, 30, 60, 100, 150, 210}) levels.push_back(FldRecord(12).Set(8, start));
    WriteTable("btLevel", levels, 12);
    WriteConfigEntries({{6, 100}, {7, 99}, {8, 99}, {188, 50}, {198, 2}, {199, 10}, {200, 100}, {201, 30}, {202, 200}});
    ASSERT_NE(tovrane::data::add_valet(kValet, 3).first, nullptr);
    tovrane::data::raise_valet_best_exp(kValet);
  }
  void TearDown() override {
    DescribeTest::TearDown();
    ResetValetTables();
    tovrane::camp::buildup_flag_list().clear();
  }
  static void ResetValetTables() {
    data_test::GameStateTest::Forget();
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    tovrane::master_table<tovrane::info::levelinf_t>().reset();
    tovrane::data::test::reset_valet_max_level();
    tovrane::info::reset_current_difficulty();
    tovrane::btconfig_unload();
  }
  // The labels of the panel's blocks.
  static std::vector<std::pair<std::int32_t, std::string>> PanelLabels() {
    return {{149, "Pts"}, {163, "Yrk"}, {201, "Lv"}, {202, "Now"}, {203, "Next"}, {208, "Res"}};
  }
  static FldRecord Condition(std::int32_t id, std::uint8_t flags) {
    return FldRecord(54).Set(0, id).Set<std::uint8_t>(50, flags);
  }
  // A configuration of signed entries from 0 to the highest given (0 where not given).
  void WriteConfigEntries(const std::map<std::int32_t, std::int32_t>& entries) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
    for (std::int32_t id = 0; id <= entries.rbegin()->first; ++id) {
      const auto found = entries.find(id);
      doc.Signed(found == entries.end() ? 0 : found->second);
    }
    WriteFile("data/btConfig.dat", doc.Bytes());
    tovrane::btconfig_unload();
  }
  // Opens the camp over the test's data bridge.
  void OpenValetCamp() {
    ASSERT_EQ(tovrane::camp::start_camp_process(io_, std::make_shared<camp_test::balloon_facility_t>()), 1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    balloon_ = camp_->balloon_panel.get();
    ASSERT_NE(balloon_, nullptr);
  }

  std::shared_ptr<valet_io_t> io_ = std::make_shared<valet_io_t>();
};

}  // namespace valet_test
