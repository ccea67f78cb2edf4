// Shortcut tests: the skill tests' camp over a bridge that also answers the item questions of
// the shortcut rows (usable state, equip and take-off, the act checks) and records the item acts
// and the overlays; item masters with ids of the item kind (top byte 2) beside the list tests'
// ones, the player's master record, and the texts of the list, the menu and the panel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "camp/lists/itemlike_menu.h"
#include "camp/panels/shortcut_viewer.h"
#include "camp/skills/register_shortcut.h"
#include "camp/skills/shortcuts.h"
#include "camp/skills/skill_fixture.h"
#include "data/bridge/record_helpers.h"
#include "data/info/skill_records.h"
#include "data/state/functions/battle_data_functions.h"
#include "data/state/tables/game_tables.h"

namespace shortcut_test {

using skill_test::kFire;
using skill_test::kGrouped;
using skill_test::kSummon;
using tovrane::camp::itemlike_menu_t;
using tovrane::data::shortcut_pair_t;

enum : std::int32_t {
  kBlade = 0x02000700,     // a weapon of class 1, which the player wields
  kCleaver = 0x02000701,   // a weapon of class 2, which the player cannot wield
  kTonic = 0x02000600,     // usable, stacks of 5
  kLens = 0x02000601,      // usable kind 10, use kind 1: appraises
  kMissing = 0x02000999,   // no master record
  kTaught = 0x10000300,    // one of the player's own skills
  kStranger = 0x10000301,  // a skill the player's record does not hold
};

// The bridge as the shortcut rows meet it: states per belongings index and the acts asked for.
class shortcut_io_t : public skill_test::skill_io_t {
 public:
  std::int32_t usable_state(std::int32_t index) override { return usable_states.contains(index) ? usable_states[index] : 0; }
  bool can_equip(const std::int32_t& index, bool) override { return equippable.contains(index); }
  bool can_unequip(const std::int32_t& index, bool) override { return unequippable.contains(index); }
  bool can_throw_item(std::int32_t index, bool) override { return throwable.contains(index); }
  bool throw_is_clear(std::int32_t, std::int32_t mode) override { return clear_modes.contains(mode); }
  bool throw_has_target(std::int32_t, std::int32_t mode) override { return target_modes.contains(mode); }
  tovrane::camp::token_t* unit_cells_scope(tovrane::camp::token_t* out) override {
    ++guards;
    *out = std::make_shared<int>(4);
    return out;
  }
  tovrane::camp::token_t* player_overlay(tovrane::camp::token_t* out) override {
    item_overlays.push_back("player");
    *out = std::make_shared<int>(5);
    return out;
  }
  result_id use_item(std::int32_t index, tovrane::camp::completion_ptr, item_t*, item_t*) override {
    return Item("use", index);
  }
  result_id equip_item(const std::int32_t& index, tovrane::camp::completion_ptr) override { return Item("equip", index); }
  result_id unequip_item(const std::int32_t& index) override { return Item("unequip", index); }
  result_id throw_item(std::int32_t index, tovrane::camp::completion_ptr, std::int32_t mode) override {
    return Item("throw" + std::to_string(mode), index);
  }

  std::map<std::int32_t, std::int32_t> usable_states;
  std::set<std::int32_t> equippable, unequippable, throwable, clear_modes, target_modes;
  std::vector<std::string> item_acts, item_overlays;
  int guards = 0;
  result_id item_answer = used;

 private:
  result_id Item(const std::string& kind, const std::int32_t index) {
    item_acts.push_back(kind + " " + std::to_string(index));
    return item_answer;
  }
};

class ShortcutTest : public skill_test::SkillListTest {
 protected:
  void SetUp() override {
    SkillListTest::SetUp();
    shortcut_io_ = std::make_shared<shortcut_io_t>();
    skill_io_ = shortcut_io_;
    io_ = shortcut_io_;
    items_.insert(items_.end(), {{kBlade, "Blade"}, {kCleaver, "Cleaver"}, {kTonic, "Tonic"}, {kLens, "Lens"},
                                 {kTaught, "Taught"}, {kStranger, "Stranger"}, {list_test::kHero, "Hero"}});
    general_texts_.insert(general_texts_.end(), {{50, {"Shortcuts"}},
                                                 {78, {"Register for %s"}},
                                                 {79, {"Clear for %s"}},
                                                 {106, {"(none)"}},
                                                 {196, {"Shortcut keys"}}});
    WriteCommandTexts();
    WriteMasters({describe_test::ItemMaster(list_test::kHero, 0, 0, 0).Set(20, 0x01),
                  describe_test::ItemMaster(list_test::kHerb, 6, 5, 0x01).Set(8, 2),
                  describe_test::ItemMaster(list_test::kSword, 7, 1, 0).Set(8, 1),
                  describe_test::ItemMaster(kTonic, 6, 5, 0x01).Set(8, 2),
                  describe_test::ItemMaster(kLens, 10, 1, 0x01).Set(8, 4).Set(32, 1),
                  describe_test::ItemMaster(kBlade, 7, 1, 0).Set(8, 1),
                  describe_test::ItemMaster(kCleaver, 7, 2, 0).Set(8, 1)});
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    // The player's record: its second learning entry is the taught skill.
    WriteTable("btMaster",
               {test_support::FldRecord(128).Set(0, list_test::kHero).Set(8 + 12, static_cast<std::int32_t>(kTaught))},
               128);
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
  }
  void TearDown() override {
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
    SkillListTest::TearDown();
  }

  static void SetSlot(const std::int32_t slot, const shortcut_pair_t value) {
    tovrane::data::store_shortcut(slot, tovrane::data::pack_shortcut(value));
  }
  static shortcut_pair_t Slot(const std::int32_t slot) {
    return tovrane::data::unpack_shortcut(tovrane::data::shortcut_table()[static_cast<std::size_t>(slot)]);
  }
  // Starts the camp over the shortcut bridge with the test facility (no command menu).
  void StartCamp(const bool dungeon = true) {
    shortcut_io_->dungeon = dungeon;
    ASSERT_EQ(tovrane::camp::start_camp_process(io_, std::make_shared<camp_test::balloon_facility_t>()), 1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    balloon_ = camp_->balloon_panel.get();
    sounds_.effects.clear();
  }
  // Opens the shortcut list on `slot` as the list the helpers drive.
  itemlike_menu_t& OpenShortcuts(const std::int32_t slot = 0) {
    list_ = tovrane::camp::open_shortcut_list(*camp_, slot);
    menu2::CWidgets::instance().Refresh();
    return *list_;
  }

  std::shared_ptr<shortcut_io_t> shortcut_io_;
};

}  // namespace shortcut_test
