// Skill list tests: the command tests' camp over a recording dungeon bridge (each character's
// skills and how often they were fetched, the devil rows, which skills and valets the battle
// accepts, the acts it was asked for and their answer, the radar token), skill records with
// costs, rates and flags, valets with and without unit records, sweets foods, and the texts of
// the lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/skills/skill_lists.h"
#include "camp/skills/summon_sweets.h"
#include "data/bridge/data_io.h"
#include "data/progress/valet_table.h"

namespace skill_test {

using tovrane::camp::io_t;
using tovrane::camp::itemlike_menu_t;
using list_test::kHero;
using tovrane::info::skillinf_t;

enum : std::int32_t {
  kOther = 12,              // a second active character
  kFire = 0x10000100,       // cost 5
  kHeal = 0x10000101,       // cost 12
  kSurge = 0x10000102,      // cost -3: all that is left
  kGrouped = 0x10000103,    // byte 84 bit 7, cost 2
  kUnknown = 0x10000199,    // not in the table
  kSummon = 0x1000002c,
  kSweets = 0x100000a1,
  kPlace = 0x10000200,      // repositioning, effect 55, word 32 = kPlaceAttack
  kShift = 0x10000201,      // repositioning, effect 3
  kArt = 0x12000001,        // rate 50
  kFreeArt = 0x12000002,    // byte 80 bit 0x20
  kQuietArt = 0x12000003,   // rate 0
  kPlaceAttack = 0x22000011,
  kFox = 0x10000010,        // unit record third in the file
  kBear = 0x10000011,       // first
  kCrow = 0x10000012,       // second
  kGhost = 0x10000013,      // no unit record
  kWisp = 0x10000014,       // no unit record
  kHidden = 0x10000015,     // flag byte set
  kCake = 610,              // type 6, class 0x21000060
  kGem = 611,               // type 8, class 0x21000060
  kOddCake = 612,           // type 11, class 0x21000060
};

inline const skillinf_t* Skill(const std::int32_t id) { return tovrane::info::skillinf_find(id); }

// A skill record: id, cost (byte 4), rate (16 bits at 6), effect type and the flag bytes 80,
// 82 and 84.
inline test_support::FldRecord SkillRecord(std::int32_t id, std::int8_t cost = 0, std::int16_t rate = 0,
                                           std::int32_t effect = 0, std::uint8_t flags80 = 0,
                                           std::uint8_t flags82 = 0, std::uint8_t flags84 = 0) {
  return test_support::FldRecord(88)
      .Set(0, id)
      .Set<std::int8_t>(4, cost)
      .Set<std::int16_t>(6, rate)
      .Set(28, effect)
      .Set<std::uint8_t>(80, flags80)
      .Set<std::uint8_t>(82, flags82)
      .Set<std::uint8_t>(84, flags84);
}

// The dungeon's bridge as the lists meet it, recording what they ask.
class skill_io_t : public command_test::command_io_t {
 public:
  std::vector<tovrane::camp::skill_row_t>* active_skills(std::vector<tovrane::camp::skill_row_t>* out) override {
    const std::int32_t character = tovrane::data::io_t::active_character();
    ++fetches[character];
    out->clear();
    for (const std::int32_t id : skills[character]) out->push_back({Entry(id), 0, true});
    return out;
  }
  std::vector<tovrane::camp::devil_row_t>* devil_rows(std::vector<tovrane::camp::devil_row_t>* out) override {
    ++devil_fetches;
    out->clear();
    for (const auto& [id, enabled] : devils) out->push_back({Entry(id), 0, enabled});
    return out;
  }
  bool skill_usable(const skill_t* skill) override { return skill && usable.contains(skill->id()); }
  bool devil_usable(const skill_t* skill) override { return skill && usable.contains(skill->id()); }
  bool can_summon_valet(std::int32_t valet_id) override { return summonable.contains(valet_id); }
  bool valet_on_floor(std::int32_t valet_id) override { return on_floor.contains(valet_id); }
  tovrane::camp::token_t* squeeze_youkai(tovrane::camp::token_t* out) override {
    auto token = std::make_shared<int>(1);
    radar = token;
    *out = token;
    return out;
  }
  tovrane::camp::overlay_t* skill_range_overlay(tovrane::camp::overlay_t* out, const skill_t* skill) override {
    overlays.push_back(skill ? *skill : skillinf_t{});
    out->token = std::make_shared<int>(3);
    return out;
  }
  result_id act_skill(const skill_t* skill, tovrane::camp::completion_ptr) override {
    return Act("skill", skill, 0);
  }
  result_id act_devil(const skill_t* skill, tovrane::camp::completion_ptr) override { return Act("devil", skill, 0); }
  result_id act_summon(const skill_t* skill, std::int32_t valet_id, tovrane::camp::completion_ptr) override {
    return Act("summon", skill, valet_id);
  }
  result_id act_food2sweets(const skill_t* skill, std::int32_t index, tovrane::camp::completion_ptr) override {
    return Act("sweets", skill, index);
  }

  std::map<std::int32_t, std::vector<std::int32_t>> skills;  // by character
  std::map<std::int32_t, int> fetches;
  std::vector<std::pair<std::int32_t, bool>> devils;
  int devil_fetches = 0;
  std::set<std::int32_t> usable, summonable, on_floor;
  std::weak_ptr<int> radar;
  std::vector<skillinf_t> overlays;
  std::vector<std::string> acts;
  result_id skill_answer = started;

 private:
  result_id Act(const std::string& kind, const skill_t* skill, const std::int32_t value) {
    acts.push_back(kind + " " + std::to_string(skill ? skill->id() : 0) + " " + std::to_string(value));
    return skill_answer;
  }
  const tovrane::info::skill_entry_t* Entry(const std::int32_t id) {
    tovrane::info::skill_entry_t& entry = entries_.emplace_back();
    entry.set_field<std::int32_t>(0, id);
    return &entry;
  }
  std::deque<tovrane::info::skill_entry_t> entries_;
};

// Every command the lists are opened from, each enabled.
class skill_commands_t : public command_test::fake_commands_t {
 public:
  skill_commands_t() { commands = {{37, true}, {38, true}, {60, true}, {93, true}, {43, true}}; }
};

class SkillListTest : public command_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    skill_io_ = std::make_shared<skill_io_t>();
    io_ = skill_io_;
    items_.insert(items_.end(), {{kFire, "Fire"}, {kHeal, "Heal"}, {kSurge, "Surge"}, {kGrouped, "Grouped"},
                                 {kSummon, "Summon"}, {kSweets, "Sweets"}, {kPlace, "Place"}, {kShift, "Shift"},
                                 {kArt, "Art"}, {kFreeArt, "Free art"}, {kQuietArt, "Quiet art"}, {kFox, "Fox"},
                                 {kBear, "Bear"}, {kCrow, "Crow"}, {kGhost, "Ghost"}, {kWisp, "Wisp"},
                                 {kHidden, "Hidden"}, {kCake, "Cake"}, {kGem, "Gem"}, {kOddCake, "Odd cake"}});
    general_texts_.insert(general_texts_.end(), {{93, {"L93"}},
                                                 {128, {"Cost"}},
                                                 {129, {"Level"}},
                                                 {130, {"Lv%d"}},
                                                 {132, {"No allies"}},
                                                 {137, {"Free%%"}},
                                                 {169, {"All"}}});
    WriteCommandTexts();
    WriteSkills({SkillRecord(kSummon), SkillRecord(kSweets), SkillRecord(kFire, 5), SkillRecord(kHeal, 12),
                 SkillRecord(kSurge, -3), SkillRecord(kGrouped, 2, 0, 0, 0, 0, 0x80),
                 SkillRecord(kPlace, 0, 0, 55, 0, 0x20).Set(32, static_cast<std::int32_t>(kPlaceAttack)),
                 SkillRecord(kShift, 0, 0, 3, 0, 0x20), SkillRecord(kArt, 0, 50), SkillRecord(kFreeArt, 0, 50, 0, 0x20),
                 SkillRecord(kQuietArt)});
    tovrane::master_table<skillinf_t>().reset();
    // Unit records in file order Bear, Crow, Fox: their order fields are 0, 1, 2.
    WriteMasters({test_support::FldRecord(76).Set(0, static_cast<std::int32_t>(kBear)),
                  test_support::FldRecord(76).Set(0, static_cast<std::int32_t>(kCrow)),
                  test_support::FldRecord(76).Set(0, static_cast<std::int32_t>(kFox)),
                  describe_test::ItemMaster(kHero, 0, 0, 0),
                  describe_test::ItemMaster(list_test::kHerb, 6, 5, 0x01).Set(8, 2),
                  describe_test::ItemMaster(kCake, 6, 5, 0x01).Set(8, 0x21000060),
                  describe_test::ItemMaster(kGem, 8, 0, 0x01).Set(8, 0x21000060),
                  describe_test::ItemMaster(kOddCake, 11, 1, 0x01).Set(8, 0x21000060)});
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
  }

  // Puts valets into the table at `level`; `hidden` set for kHidden.
  static void AddValets(const std::vector<std::int32_t>& ids, const std::int32_t level = 4) {
    for (const std::int32_t id : ids) {
      tovrane::data::valet_record_t record = tovrane::data::make_valet_record(id);
      record.master_id = id;
      record.level.level = level;
      record.hidden = id == kHidden ? 1 : 0;
      tovrane::data::valet_table_mut()[id] = record;
    }
  }

  // Starts the camp's command menu over the skill bridge, in the dungeon or not.
  std::shared_ptr<tovrane::camp::command_menu_t> StartSkills(const bool dungeon = true) {
    skill_io_->dungeon = dungeon;
    return StartCommands(std::make_shared<skill_commands_t>());
  }
  // Chooses the command and takes the list it opened as the list the helpers drive.
  itemlike_menu_t* OpenFromCommands(tovrane::camp::command_menu_t& menu, const std::int64_t command) {
    Choose(menu, command);
    list_ = Newest<itemlike_menu_t>();
    menu2::CWidgets::instance().Refresh();
    return list_.get();
  }
  // Lets go of the menus the test holds; whether no camp node is left.
  bool ChainClosed(std::shared_ptr<tovrane::camp::command_menu_t>& menu) {
    menu.reset();
    list_.reset();
    return tovrane::camp::live_camp_nodes() == 0;
  }
  // The row of the list at `row`.
  template <class Row>
  const Row* RowAt(const std::int32_t row) const {
    menu2::CMenu2Item* const item = list_->widget->control().GetItemAt(0, row);
    const auto* payload = item ? tovrane::camp::row_payload_of(list_->widget->get_payload(item)) : nullptr;
    return payload ? dynamic_cast<const Row*>(payload->first.get()) : nullptr;
  }

  std::shared_ptr<skill_io_t> skill_io_;
};

}  // namespace skill_test
